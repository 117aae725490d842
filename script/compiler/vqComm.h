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
#include <unordered_map>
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
  // The partners in linking order. A node with many partners (a variable named by thousands of
  // statements) also keeps each partner's place, so finding and dropping one costs no walk over
  // the list; a dropped partner then leaves a hole (nil) until the holes are half the list.
  struct TLinks {
    std::vector<TvqCommunicator*> List;
    std::unordered_map<const TvqCommunicator*, std::size_t> Places;  // only beyond cIndexFrom
    std::size_t Holes = 0;
    TvqNotifyEvent OnNotify;
    TWalk* Walks = nullptr;
    static constexpr std::size_t cIndexFrom = 32;
    std::size_t Live() const { return List.size() - Holes; }
    void Add(TvqCommunicator* aCommunicator);
    bool Contains(const TvqCommunicator* aCommunicator) const;
    void Drop(const TvqCommunicator* aCommunicator);
    // Closes the holes, so that positions count partners again.
    void Compact();
  };
  class TWalkScope;

  TLinks& Links();
  void Erase(TvqCommunicator* aCommunicator);
  // Frees the block once nothing needs it: no partner, no handler, no send running.
  void Release();

  std::unique_ptr<TLinks> FLinks;
};

}  // namespace quillary
