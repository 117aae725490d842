// kwComm: the communicator, the component from which every report object derives. It adds mutual
// notification links, numbered events to ordered and filtered subscribers, design states, a unique
// user name and access to the designer (component designer, form designer, design event hub).
//
// Links and subscriptions are non-owning; they stay valid because a communicator that is freed
// tells every partner (kwopRemove) while it is still whole, and partners drop it. Every send walks
// a snapshot of its list and calls only the entries still present, each at most once, so receivers
// may link, unlink, subscribe, unsubscribe or free partners while a send is running.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/kwRTTIClasses.h"
#include "core/kwTypes.h"
#include "platform/base/interface.h"
#include "platform/base/method.h"
#include "platform/classes/component.h"
#include "platform/classes/lists.h"
#include "platform/classes/stringlist.h"

namespace quillary {

class TvqParamList;
class TkwFormDesigner;
class IkwComponentDesigner;
class TkwCommunicator;

using TkwCommunicatorClass = const MetaClass*;

// The communicator's notice handler. kwMulticast has a handler type of the same name; it lives in
// namespace kwMulticast.
using TkwNotifyEvent =
    Method<void(TObject* Sender, TkwCommunicator* aCommunicator, TkwOperationType aOperation)>;
using TkwEventNotifyEvent =
    Method<void(TObject* Sender, TkwCommunicator* aCommunicator, Integer aEventID, TvqParamList* aParams)>;
namespace kwComm {
using quillary::TkwEventNotifyEvent;
using quillary::TkwNotifyEvent;
}  // namespace kwComm

// The event id sent to subscribers after a communicator was renamed.
inline constexpr Integer kwNameChangeEventID = 111;

class TkwCommunicator : public TComponent, public IInterface {
  QUILLARY_CLASS(TkwCommunicator, TComponent)
 public:
  explicit TkwCommunicator(TComponent* aOwner);

  // Sends kwopRemove to every partner while the whole object is alive, then cuts what is left.
  void BeforeDestruction() override;

  // Links (mutual).
  void AddNotify(TkwCommunicator* aCommunicator);
  // Also drops any subscription between the two, in either direction.
  void RemoveNotify(TkwCommunicator* aCommunicator);
  // Calls Notify(aCommunicator, aOperation) on every linked communicator, last linked first.
  void SendNotify(TkwCommunicator* aCommunicator, TkwOperationType aOperation);
  virtual void Notify(TkwCommunicator* aCommunicator, TkwOperationType aOperation);
  // Raises EListError for an index outside an existing list; nil when there is no list.
  TkwCommunicator* GetNotifyCommunicator(Integer aIndex) const;
  Integer GetNotifyCommunicatorCount() const;
  Integer NotifyCommunicatorCount() const { return GetNotifyCommunicatorCount(); }

  // Numbered events.
  void AddEventNotify(TkwCommunicator* aCommunicator);
  void RemoveEventNotify(TkwCommunicator* aCommunicator);
  // Delivers the event to the subscribers whose EventNotifies hold aEventID (0 to 255).
  void SendEventNotify(TkwCommunicator* aCommunicator, Integer aEventID, TvqParamList* aParams);
  virtual void EventNotify(TkwCommunicator* aCommunicator, Integer aEventID, TvqParamList* aParams);
  // Whether a linked communicator wants aEventID.
  bool IsActiveNotify(Integer aEventID) const;
  // The subscriber's delivery order key; empty means unordered.
  virtual String EventOrder() { return String(); }
  Integer GetEventNotifyCount() const;
  TkwCommunicator* GetEventNotifyCommunicator(Integer aIndex) const;
  const TkwEvents& EventNotifies() const { return FEvents; }
  void SetEventNotifies(const TkwEvents& aValue) { FEvents = aValue; }

  // Design states.
  virtual void DSChanged(TkwDesignStates aDesignStateSet) {}
  virtual TkwDesignStates GetDesignState() { return FDesignState; }
  TkwDesignStates DesignState() { return GetDesignState(); }
  virtual void DSExclude(TkwDesignStates aDesignStateSet);
  virtual void DSInclude(TkwDesignStates aDesignStateSet);

  // User names.
  virtual String GetDefaultUserName();
  virtual String GetPropUserName() const { return FUserName; }
  String UserName() const { return GetPropUserName(); }
  virtual void SetUserName(const String& aValue);
  virtual void ChangeOwner(TComponent* aNewOwner);
  virtual String GetValidName(TComponent* aComponent);
  virtual bool IsValidUserName(const String& aUserName);
  virtual TkwCommunicator* FindUserObject(const String& aUserName);
  virtual String GetUniqueUserName(TComponent* aComponent);
  TkwCommunicator* FindUserObjectInComponent(const String& aUserName, TComponent* aComponent);
  TkwCommunicator* GetParentCommunicator() const;

  // Designer.
  virtual IkwComponentDesigner* GetComponentDesigner() { return FComponentDesigner; }
  // Holds one reference to the interface.
  virtual void SetComponentDesigner(IkwComponentDesigner* aValue);
  IkwComponentDesigner* ComponentDesigner() { return GetComponentDesigner(); }
  TkwFormDesigner* GetFormDesigner();
  TkwFormDesigner* FormDesigner() { return GetFormDesigner(); }
  TkwCommunicator* GetDesignEventHub() const;
  TkwCommunicator* DesignEventHub() const { return GetDesignEventHub(); }
  // Raises EQuillaryError for an object that is not a design event hub.
  void SetDesignEventHub(TkwCommunicator* aValue);
  virtual void SendDesignMessage(Integer aMsg, Integer aWParam, TObject* aOParam);
  virtual void BeforePropertyChange(const String& aPropertyName);
  virtual void AfterPropertyChange();
  virtual void PropertyChange() { AfterPropertyChange(); }

  TkwNotifyEvent OnNotify() const { return FOnNotify; }
  void SetOnNotify(TkwNotifyEvent aValue) { FOnNotify = aValue; }
  TkwEventNotifyEvent OnEventNotify() const { return FOnEventNotify; }
  void SetOnEventNotify(TkwEventNotifyEvent aValue) { FOnEventNotify = aValue; }

  void SetName(const String& aNewName) override;
  void Loaded() override;
  // A communicator ignores being given a parent component.
  void SetParentComponent(TComponent* Value) override {}

  // Interfaces without reference counting: the component's lifetime is its own.
  HRESULT QueryInterface(const TGUID& aIID, void** aObj) override;
  Integer _AddRef() override { return -1; }
  Integer _Release() override { return -1; }

 protected:
  ~TkwCommunicator() override;

  // A send in progress over one of this object's lists. When a receiver frees this object, the
  // send learns it (Dead) and stops before it touches the freed object.
  struct TWalk {
    TWalk* Next = nullptr;
    bool Dead = false;
  };
  class TWalkScope {
   public:
    explicit TWalkScope(TkwCommunicator* aOwner) : FOwner(aOwner) {
      FWalk.Next = aOwner->FWalks;
      aOwner->FWalks = &FWalk;
    }
    ~TWalkScope() {
      if (!FWalk.Dead) FOwner->FWalks = FWalk.Next;
    }
    TWalkScope(const TWalkScope&) = delete;
    TWalkScope& operator=(const TWalkScope&) = delete;
    bool Dead() const { return FWalk.Dead; }

   private:
    TkwCommunicator* FOwner;
    TWalk FWalk;
  };

 private:
  // One entry of a snapshot: the partner and the serial it had, so that another object created at
  // the same address during the walk is never taken for it.
  struct TSnapEntry {
    TkwCommunicator* Partner;
    std::uint64_t Serial;
  };

  // A list of partners in the order they came: constant-time membership, appending and removal.
  class TLinks;

  static std::vector<TSnapEntry> Snapshot(const TLinks* aList);
  static bool StillIn(const TLinks* aList, const TSnapEntry& aEntry);
  void InsertByOrder(TkwCommunicator* aCommunicator);
  // Sends kwopRemove to every partner, last linked first, while this object is being freed.
  void SendRemoveNotice();
  // Drops every reference to aPartner without telling anyone; used while aPartner is being freed.
  void Forget(TkwCommunicator* aPartner);

  IkwComponentDesigner* FComponentDesigner = nullptr;
  TkwDesignStates FDesignState;
  std::unique_ptr<TLinks> FNotifyList;
  std::unique_ptr<TLinks> FEventNotifyList;
  TkwEvents FEvents;
  TkwCommunicator* FDesignEventHub = nullptr;
  String FUserName;
  TkwNotifyEvent FOnNotify;
  TkwEventNotifyEvent FOnEventNotify;
  std::uint64_t FSerial;
  TWalk* FWalks = nullptr;
};

// The communicators of one class around a parent, by user name: from the form designer when one is
// active, else the components of the parent's owner and of the registered data modules.
class TkwCommunicatorPickList : public TStringList {
  QUILLARY_CLASS(TkwCommunicatorPickList, TStringList)
 public:
  TkwCommunicatorPickList(TkwCommunicator* aParent, TkwCommunicatorClass aComponentClass);

  TkwCommunicator* Parent() const { return FParent; }
  void SetParent(TkwCommunicator* aValue);
  void Refresh() { BuildList(); }
  // The communicator listed under aName (ignoring case); nil when absent.
  TkwCommunicator* GetComponentForName(const String& aName) const;

 protected:
  void BuildList();

 private:
  void AddName(const String& aName);
  void AddComponent(TComponent* aComponent);

  TkwCommunicator* FParent = nullptr;
  TkwFormDesigner* FFormDesigner = nullptr;
  TkwCommunicatorClass FComponentClass;
};

// Exposes UserName to scripts.
class TvqTkwCommunicatorRTTI : public TvqTComponentRTTI {
  QUILLARY_RTTI_CLASS(TvqTkwCommunicatorRTTI, TvqTComponentRTTI)
  TClass RefClass() const override { return &TkwCommunicator::StaticClass(); }
  bool GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const override;
  // aValue points to a String.
  bool GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const override;
  // aValue points to a String. Answers True for UserName also when the name was refused.
  bool SetPropValue(TObject* aObject, const String& aPropName, const void* aValue) const override;
};

void InitializeKwComm();
void FinalizeKwComm();

}  // namespace quillary
