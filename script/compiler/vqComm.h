// vqComm: the notification links between the nodes of a compiled program. Links are symmetric and
// never owning: a node that goes away tells every partner (kwopRemove) while it is still whole, and
// partners drop it.
//
// A send walks a snapshot of the list and calls only partners that are still linked, each at most
// once, so a receiver may unlink itself, link others or free the sender while a send is running.
// The list and the handler live in a block made on the first link, so a node that is never linked
// (most temporaries) carries one pointer for both.
#pragma once

#include <memory>
#include <vector>

#include "core/kwTypes.h"
#include "platform/base/method.h"
#include "platform/classes/persistent.h"

namespace quillary {

class TvqCommunicator;

using TvqNotifyEvent =
    Method<void(TObject* Sender, TvqCommunicator* aCommunicator, TkwOperationType aOperation)>;

class TvqCommunicator : public TPersistent {
  QUILLARY_CLASS(TvqCommunicator, TPersistent)
 public:
  TvqCommunicator() = default;

  // Tells every partner kwopRemove, then cuts whatever link a partner kept.
  void BeforeDestruction() override;

  // Links both ways; linking a partner twice keeps one link.
  void AddNotify(TvqCommunicator* aCommunicator);
  // Unlinks both ways.
  void RemoveNotify(TvqCommunicator* aCommunicator);
  // Calls Notify(aCommunicator, aOperation) on every partner, last linked first.
  void SendNotify(TvqCommunicator* aCommunicator, TkwOperationType aOperation);
  // Fires OnNotify; on kwopRemove drops aCommunicator from this node's own list (no call back).
  virtual void Notify(TvqCommunicator* aCommunicator, TkwOperationType aOperation);

  Integer NotifyCount() const;
  // Raises EListError for an index outside the list.
  TvqCommunicator* GetNotifyForIndex(Integer aIndex) const;
  bool IsLinkedTo(const TvqCommunicator* aCommunicator) const;

  TvqNotifyEvent OnNotify() const;
  void SetOnNotify(TvqNotifyEvent aValue);

 protected:
  ~TvqCommunicator() override;

 private:
  struct TWalk {
    TWalk* Next = nullptr;
    bool Dead = false;
  };
  struct TLinks {
    std::vector<TvqCommunicator*> List;
    TvqNotifyEvent OnNotify;
    TWalk* Walks = nullptr;
  };
  class TWalkScope;

  TLinks& Links();
  void Erase(TvqCommunicator* aCommunicator);
  // Frees the block once nothing needs it: no partner, no handler, no send running.
  void Release();

  std::unique_ptr<TLinks> FLinks;
};

}  // namespace quillary
