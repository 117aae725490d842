/*
 * Links components to one another, passes notices along those links and cuts them when a component
 * is freed; numbered events, design states, property-change messages and user names build on this.
 * A link is mutual, so AddNotify and RemoveNotify update both sides, while an event subscription
 * is one-sided and rests on a link. Handlers may unlink or free partners, or the sender itself, so
 * notices walk a snapshot and check each entry again before calling it. User names are looked up
 * by climbing to the topmost parent communicator and searching its owner's components.
 */
#include "core/kwComm.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <unordered_map>

#include "core/kwDesignEventHub.h"
#include "core/kwDsIntf.h"
#include "core/kwUtilsNaming.h"
#include "core/kwUtilsText.h"
#include "platform/base/exceptions.h"
#include "platform/base/strings.h"
#include "platform/classes/datamodules.h"
#include "platform/text/numbers.h"

namespace quillary {

namespace {

// Gives each communicator a number of its own, starting at 1, which tells a new object from a
// freed one that had the same address. The counter is atomic, so two threads cannot draw the same
// number.
std::uint64_t NextSerial() {
  static std::atomic<std::uint64_t> serial{0};
  return ++serial;
}

bool IsDigit(Char c) {
  return c >= u'0' && c <= u'9';
}

// aName when it is free; else aPrefix followed by the next number after the one aName carries
// behind aPrefix (none counts as 0) that is free. A name that does not start with aPrefix is
// stepped as its own prefix.
String StepUntilFree(const String& aPrefix, const String& aName,
                     const std::function<bool(const String&)>& aTaken) {
  if (!aTaken(aName)) return aName;
  String prefix = aPrefix;
  Integer number = 0;
  // With prefix "Label", a taken "Label3" leads to "Label4", then "Label5"; a taken "Label" leads
  // to "Label1". A taken "Title" does not carry the prefix and leads to "Title1".
  if (aName.size() >= prefix.size() && aName.compare(0, prefix.size(), prefix) == 0) {
    String rest = aName.substr(prefix.size());
    // "LabelX" has the prefix but no number behind it, so the whole name becomes the prefix and
    // "LabelX1" is tried first. The number is reset so that counting starts at 1 whatever the
    // failed parse left in it.
    if (!rest.empty() && !TryStrToInt(rest, number)) {
      prefix = aName;
      number = 0;
    }
  } else {
    prefix = aName;
  }
  String candidate;
  do {
    candidate = prefix + IntToStr(++number);
  } while (aTaken(candidate));
  return candidate;
}

}  // namespace

// Removed entries leave a hole that a later pass squeezes out, so removing a partner from a long
// list (a report's links when its components are freed) costs no shift and no search; long lists
// also keep each partner's position by address.
class TkwCommunicator::TLinks {
 public:
  Integer Count() const { return static_cast<Integer>(FLive); }
  bool Contains(const TkwCommunicator* aPartner) const { return Find(aPartner) != kNone; }

  // Add does not look for duplicates; callers make sure that aPartner is not in the list yet.
  void Add(TkwCommunicator* aPartner) {
    FItems.push_back(aPartner);
    ++FLive;
    // The index is first built when the list grows to 17 slots, holes included. It is then kept up
    // to date even if the list becomes short again.
    if (FIndex)
      FIndex->emplace(aPartner, FItems.size() - 1);
    else if (FItems.size() > kIndexed)
      Reindex();
  }

  bool Remove(const TkwCommunicator* aPartner) {
    const size_t at = Find(aPartner);
    if (at == kNone) return false;
    // Nulling the slot instead of erasing it keeps the later positions, and so the entries in
    // FIndex, correct. Holes at the end can be dropped at once because nothing lies behind them,
    // so removing from the back, as SendRemoveNotice does, leaves none.
    FItems[at] = nullptr;
    if (FIndex) FIndex->erase(const_cast<TkwCommunicator*>(aPartner));
    --FLive;
    while (!FItems.empty() && !FItems.back()) FItems.pop_back();
    // With 10 live partners the list is squeezed once it has more than 36 slots. Waiting for that
    // many holes spreads the cost of a squeeze over many removals.
    if (FItems.size() > 2 * FLive + kIndexed) Squeeze();
    return true;
  }

  // Raises EListError for an index outside the list.
  TkwCommunicator* Items(Integer aIndex) {
    if (aIndex < 0 || aIndex >= Count()) throw EListError(SysConst::SListIndexError, {aIndex});
    // aIndex counts live partners, which matches the slot positions only when there are no holes.
    if (FItems.size() != FLive) Squeeze();
    return FItems[static_cast<size_t>(aIndex)];
  }

  void Clear() {
    FItems.clear();
    FLive = 0;
    if (FIndex) FIndex->clear();
  }

  // Visits the live partners in list order, directly over the vector, so aVisit must not add or
  // remove entries. Code that calls handlers takes a Snapshot first.
  template <class F>
  void ForEach(F aVisit) const {
    for (TkwCommunicator* p : FItems)
      if (p) aVisit(p);
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  static constexpr size_t kIndexed = 16;  // shorter lists are searched

  size_t Find(const TkwCommunicator* aPartner) const {
    // nullptr marks a hole, so without this test a search for it could match a removed entry.
    if (!aPartner) return kNone;
    if (FIndex) {
      auto it = FIndex->find(const_cast<TkwCommunicator*>(aPartner));
      return it == FIndex->end() ? kNone : it->second;
    }
    for (size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i] == aPartner) return i;
    return kNone;
  }

  void Squeeze() {
    // The live entries keep their relative order, which event delivery relies on, but their
    // positions move, so the index is built anew.
    FItems.erase(std::remove(FItems.begin(), FItems.end(), nullptr), FItems.end());
    if (FIndex) Reindex();
  }

  void Reindex() {
    if (!FIndex) FIndex = std::make_unique<std::unordered_map<TkwCommunicator*, size_t>>();
    FIndex->clear();
    for (size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i]) FIndex->emplace(FItems[i], i);
  }

  std::vector<TkwCommunicator*> FItems;  // nullptr: a removed entry
  // The number of entries in FItems that are not nullptr; it equals the size of FItems only while
  // there are no holes.
  size_t FLive = 0;
  std::unique_ptr<std::unordered_map<TkwCommunicator*, size_t>> FIndex;
};

TkwCommunicator::TkwCommunicator(TComponent* aOwner) : TComponent(aOwner), FSerial(NextSerial()) {}

// Defined after TLinks because destroying the two lists needs the complete class.
TkwCommunicator::~TkwCommunicator() = default;

void TkwCommunicator::BeforeDestruction() {
  // Marks the walks still running on this object, further up the call stack, so that their loops
  // return without touching it again.
  for (TWalk* w = FWalks; w; w = w->Next) w->Dead = true;
  FWalks = nullptr;
  Destroying();
  SendRemoveNotice();
  // A partner that linked during the notice is made to forget this object now, without further
  // calls.
  for (TLinks* list : {FNotifyList.get(), FEventNotifyList.get()}) {
    if (!list) continue;
    // An object linked to itself is skipped, because Forget would then change the very lists this
    // loop works on.
    for (const TSnapEntry& e : Snapshot(list))
      if (e.Partner != this) e.Partner->Forget(this);
  }
  FNotifyList.reset();
  FEventNotifyList.reset();
  // The hub needs no RemoveNotify at this point, since the steps above have already cut the links
  // on both sides.
  FDesignEventHub = nullptr;
  SetComponentDesigner(nullptr);
  TComponent::BeforeDestruction();
}

void TkwCommunicator::SendRemoveNotice() {
  if (!FNotifyList) return;
  std::vector<TSnapEntry> snap = Snapshot(FNotifyList.get());
  for (auto it = snap.rbegin(); it != snap.rend(); ++it) {
    // Telling one partner can unlink or free others, so each entry is checked again just before
    // its turn.
    if (!StillIn(FNotifyList.get(), *it)) continue;
    TkwCommunicator* partner = it->Partner;
    // The partner leaves this object's lists before it is told: once told it drops its own link,
    // so a partner freed after that (by itself or by anyone) could no longer tell this object.
    FNotifyList->Remove(partner);
    if (FEventNotifyList) FEventNotifyList->Remove(partner);
    // The scope watches the partner and not this object: Notify may free the partner, and Forget
    // must not be called on it then.
    TWalkScope watch(partner);
    partner->Notify(this, kwopRemove);
    // A partner whose Notify did not pass the news on still holds this object.
    if (!watch.Dead()) partner->Forget(this);
  }
}

std::vector<TkwCommunicator::TSnapEntry> TkwCommunicator::Snapshot(const TLinks* aList) {
  std::vector<TSnapEntry> snap;
  if (!aList) return snap;
  snap.reserve(static_cast<size_t>(aList->Count()));
  // The serial is copied while the partner is still alive, so that StillIn can compare it later.
  aList->ForEach([&](TkwCommunicator* c) { snap.push_back(TSnapEntry{c, c->FSerial}); });
  return snap;
}

bool TkwCommunicator::StillIn(const TLinks* aList, const TSnapEntry& aEntry) {
  // Contains compares addresses only, so the serial is read only once the partner is known to be
  // in the list. If partner 41 was freed and number 57 was created and linked at the same address,
  // the address matches but the serial does not, and the entry is skipped.
  return aList && aList->Contains(aEntry.Partner) && aEntry.Partner->FSerial == aEntry.Serial;
}

// Drops aPartner on this side only. Unlike RemoveNotify it does not call the partner back, and
// unlike Notify it raises no OnNotify event.
void TkwCommunicator::Forget(TkwCommunicator* aPartner) {
  if (FDesignEventHub == aPartner) FDesignEventHub = nullptr;
  if (FNotifyList) {
    FNotifyList->Remove(aPartner);
    if (FNotifyList->Count() == 0) FNotifyList.reset();
  }
  if (FEventNotifyList) {
    FEventNotifyList->Remove(aPartner);
    if (FEventNotifyList->Count() == 0) FEventNotifyList.reset();
  }
}

// ---------------------------------------------------------------------------------------------
// Links

void TkwCommunicator::AddNotify(TkwCommunicator* aCommunicator) {
  if (!aCommunicator) return;
  if (!FNotifyList) FNotifyList = std::make_unique<TLinks>();
  // This test ends the mutual recursion. A adds B and calls B, B adds A and calls A again, and A
  // returns here because B is already listed; the entry must therefore be added before the partner
  // is called.
  if (FNotifyList->Contains(aCommunicator)) return;
  FNotifyList->Add(aCommunicator);
  aCommunicator->AddNotify(this);
}

void TkwCommunicator::RemoveNotify(TkwCommunicator* aCommunicator) {
  if (!aCommunicator) return;
  // A subscription needs the link; without it a subscriber freed later would stay behind.
  if (FEventNotifyList) {
    FEventNotifyList->Remove(aCommunicator);
    if (FEventNotifyList->Count() == 0) FEventNotifyList.reset();
  }
  if (!FNotifyList) return;
  // The entry is gone before the partner is called, so when the partner calls back, Remove finds
  // nothing and the recursion stops. The partner's own call also drops a subscription held in the
  // other direction.
  if (FNotifyList->Remove(aCommunicator)) aCommunicator->RemoveNotify(this);
  // The pointer is tested again because the partner's call back into this method may already have
  // freed the emptied list.
  if (FNotifyList && FNotifyList->Count() == 0) FNotifyList.reset();
}

void TkwCommunicator::SendNotify(TkwCommunicator* aCommunicator, TkwOperationType aOperation) {
  if (!FNotifyList) return;
  std::vector<TSnapEntry> snap = Snapshot(FNotifyList.get());
  TWalkScope walk(this);
  for (auto it = snap.rbegin(); it != snap.rend(); ++it) {
    // This test must come before any use of a member, because the previous Notify may have freed
    // this object.
    if (walk.Dead()) return;
    // Partners are told newest first. One that was unlinked during the walk is skipped, and one
    // linked during it is not in the snapshot and hears nothing.
    if (StillIn(FNotifyList.get(), *it)) it->Partner->Notify(aCommunicator, aOperation);
  }
}

void TkwCommunicator::Notify(TkwCommunicator* aCommunicator, TkwOperationType aOperation) {
  if (aOperation == kwopRemove) {
    if (aCommunicator == FDesignEventHub) FDesignEventHub = nullptr;
    if (FNotifyList) FNotifyList->Remove(aCommunicator);
    if (FEventNotifyList) FEventNotifyList->Remove(aCommunicator);
  }
  // The event comes last, so its handler finds a removed communicator already gone from the lists,
  // and no member is used after it returns.
  if (FOnNotify) FOnNotify(this, aCommunicator, aOperation);
}

TkwCommunicator* TkwCommunicator::GetNotifyCommunicator(Integer aIndex) const {
  // Without a list the answer is nullptr for any index; with one, an index outside it raises
  // EListError.
  if (!FNotifyList) return nullptr;
  return FNotifyList->Items(aIndex);
}

Integer TkwCommunicator::GetNotifyCommunicatorCount() const {
  return FNotifyList ? FNotifyList->Count() : 0;
}

// ---------------------------------------------------------------------------------------------
// Numbered events

void TkwCommunicator::AddEventNotify(TkwCommunicator* aCommunicator) {
  if (!aCommunicator) return;
  if (!FEventNotifyList) FEventNotifyList = std::make_unique<TLinks>();
  if (FEventNotifyList->Contains(aCommunicator)) return;
  // A subscriber with an empty order goes to the end. The next one with an order sorts the whole
  // list, including the entries whose order is empty.
  if (aCommunicator->EventOrder().empty())
    FEventNotifyList->Add(aCommunicator);
  else
    InsertByOrder(aCommunicator);
  AddNotify(aCommunicator);
}

void TkwCommunicator::InsertByOrder(TkwCommunicator* aCommunicator) {
  TOwned<TStringList> order(new TStringList());
  std::vector<TkwCommunicator*> subscribers;
  // The subscribers are copied out first, so that the calls to EventOrder do not run inside the
  // walk over the list.
  FEventNotifyList->ForEach([&](TkwCommunicator* c) { subscribers.push_back(c); });
  for (TkwCommunicator* c : subscribers) order->AddObject(c->EventOrder(), c);
  order->AddObject(aCommunicator->EventOrder(), aCommunicator);
  // Orders are compared as text, so "10" comes before "9"; numbers need leading zeros to sort by
  // value.
  order->Sort();
  if (!FEventNotifyList) FEventNotifyList = std::make_unique<TLinks>();
  FEventNotifyList->Clear();
  for (Integer i = 0; i < order->Count(); ++i)
    FEventNotifyList->Add(static_cast<TkwCommunicator*>(order->Objects(i)));
}

void TkwCommunicator::RemoveEventNotify(TkwCommunicator* aCommunicator) {
  if (!FEventNotifyList) return;
  // Ending a subscription cuts the whole link, and with it any subscription the other way. A
  // partner that is linked but not subscribed is left alone.
  if (FEventNotifyList->Remove(aCommunicator)) RemoveNotify(aCommunicator);
  // RemoveNotify frees an emptied subscription list itself, hence the second test of the pointer.
  if (FEventNotifyList && FEventNotifyList->Count() == 0) FEventNotifyList.reset();
}

void TkwCommunicator::SendEventNotify(TkwCommunicator* aCommunicator, Integer aEventID,
                                      TvqParamList* aParams) {
  if (!FEventNotifyList) return;
  // Seen as unsigned, -1 becomes 4294967295, so one comparison refuses negative ids as well as
  // those above 255, which would not fit the byte used to look in FEvents.
  if (static_cast<Cardinal>(aEventID) > 255) return;
  const Byte id = static_cast<Byte>(aEventID);
  std::vector<TSnapEntry> snap = Snapshot(FEventNotifyList.get());
  TWalkScope walk(this);
  // This walk runs forwards, unlike SendNotify, so that subscribers are called in the order set by
  // EventOrder.
  for (const TSnapEntry& e : snap) {
    if (walk.Dead()) return;
    if (!StillIn(FEventNotifyList.get(), e)) continue;
    if (e.Partner->FEvents.Contains(id)) e.Partner->EventNotify(aCommunicator, aEventID, aParams);
  }
}

void TkwCommunicator::EventNotify(TkwCommunicator* aCommunicator, Integer aEventID, TvqParamList* aParams) {
  if (FOnEventNotify) FOnEventNotify(this, aCommunicator, aEventID, aParams);
}

// Asks the linked partners, subscribed or not, so True does not mean that SendEventNotify would
// reach one of them.
bool TkwCommunicator::IsActiveNotify(Integer aEventID) const {
  if (static_cast<Cardinal>(aEventID) > 255 || !FNotifyList) return false;
  bool active = false;
  FNotifyList->ForEach(
      [&](TkwCommunicator* c) { active = active || c->FEvents.Contains(static_cast<Byte>(aEventID)); });
  return active;
}

Integer TkwCommunicator::GetEventNotifyCount() const {
  return FEventNotifyList ? FEventNotifyList->Count() : 0;
}

TkwCommunicator* TkwCommunicator::GetEventNotifyCommunicator(Integer aIndex) const {
  if (!FEventNotifyList) return nullptr;
  return FEventNotifyList->Items(aIndex);
}

// ---------------------------------------------------------------------------------------------
// Design states

void TkwCommunicator::DSInclude(TkwDesignStates aDesignStateSet) {
  // Nothing is reported when all the given states are already present. Otherwise DSChanged gets
  // the whole given set, including states that were there before.
  if ((aDesignStateSet - FDesignState).Empty()) return;
  FDesignState += aDesignStateSet;
  DSChanged(aDesignStateSet);
}

void TkwCommunicator::DSExclude(TkwDesignStates aDesignStateSet) {
  // An empty intersection means that none of the given states is present, so there is nothing to
  // take out or report.
  if ((aDesignStateSet * FDesignState).Empty()) return;
  FDesignState -= aDesignStateSet;
  DSChanged(aDesignStateSet);
}

// ---------------------------------------------------------------------------------------------
// Parent, hub and designer

TkwCommunicator* TkwCommunicator::GetParentCommunicator() const {
  if (!HasParent()) return nullptr;
  TComponent* parent = GetParentComponent();
  // A parent that is not a communicator counts as none, so lookups that climb through parents end
  // there.
  return Is<TkwCommunicator>(parent) ? static_cast<TkwCommunicator*>(parent) : nullptr;
}

TkwCommunicator* TkwCommunicator::GetDesignEventHub() const {
  // The topmost communicator decides: a hub set on a nested one is not used while it has a
  // communicator as parent.
  if (TkwCommunicator* parent = GetParentCommunicator()) return parent->GetDesignEventHub();
  return FDesignEventHub;
}

void TkwCommunicator::SetDesignEventHub(TkwCommunicator* aValue) {
  if (aValue == FDesignEventHub) return;
  // The type is checked before anything changes, so a refused value leaves the old hub in place
  // and linked.
  if (aValue && !Is<TkwDesignEventHub>(aValue))
    throw EQuillaryError(
        String(u"TkwCommunicator.SetDesignEventHub: Value must be of type TkwDesignEventHub"));
  if (FDesignEventHub) FDesignEventHub->RemoveNotify(this);
  FDesignEventHub = aValue;
  // The link lets Notify reset FDesignEventHub when the hub is freed; without it the pointer would
  // dangle.
  if (aValue) aValue->AddNotify(this);
}

void TkwCommunicator::SendDesignMessage(Integer aMsg, Integer aWParam, TObject* aOParam) {
  if (auto* hub = As<TkwDesignEventHub>(GetDesignEventHub()))
    hub->DesignEventNotify(static_cast<Cardinal>(aMsg), aOParam);
}

void TkwCommunicator::BeforePropertyChange(const String& aPropertyName) {
  auto* hub = As<TkwDesignEventHub>(GetDesignEventHub());
  // A hub being destroyed has freed, or is freeing, its event groups.
  if (!hub || hub->ComponentState().Contains(csDestroying)) return;
  TkwDesignComponentEvents* group = hub->ComponentEvents();
  if (!group) return;
  TkwPropertyChangeEventParams* params = group->GetPropertyChangeEventParams(this, aPropertyName);
  group->mcBeforePropertyChange()->Notify(this, params);
}

void TkwCommunicator::AfterPropertyChange() {
  if (ComponentState().Contains(csDestroying)) return;
  auto* hub = As<TkwDesignEventHub>(GetDesignEventHub());
  if (!hub || hub->ComponentState().Contains(csDestroying)) return;
  if (TkwDesignComponentEvents* group = hub->ComponentEvents())
    group->mcAfterPropertyChange()->Notify(this, nullptr);
}

void TkwCommunicator::SetComponentDesigner(IkwComponentDesigner* aValue) {
  if (aValue == FComponentDesigner) return;
  // The new designer is referenced and stored before the old one is released, so code run by that
  // release already finds the new one.
  if (aValue) aValue->_AddRef();
  IkwComponentDesigner* old = FComponentDesigner;
  FComponentDesigner = aValue;
  if (old) old->_Release();
}

TkwFormDesigner* TkwCommunicator::GetFormDesigner() {
  // A designer of its own comes first and the parent is only a fallback, the reverse of
  // GetDesignEventHub.
  if (IkwComponentDesigner* designer = GetComponentDesigner()) return designer->GetFormDesignerObject();
  if (TkwCommunicator* parent = GetParentCommunicator()) return parent->GetFormDesigner();
  return nullptr;
}

HRESULT TkwCommunicator::QueryInterface(const TGUID& aIID, void** aObj) {
  if (aIID == IInterface::IID) {
    if (aObj) *aObj = static_cast<IInterface*>(this);
    return S_OK;
  }
  if (aObj) *aObj = nullptr;
  return E_NOINTERFACE;
}

// ---------------------------------------------------------------------------------------------
// User names

String TkwCommunicator::GetDefaultUserName() {
  const String& name = Name();
  const String& className = ClassName();
  String result;
  // Compares the first two characters of the name with the second and third of the class name. For
  // class TkwLabel, "kwLabel1" gives "Label1", while "Title" stays as it is. The min keeps substr
  // from throwing on an empty class name.
  if (name.substr(0, 2) == className.substr(std::min<size_t>(1, className.size()), 2))
    result = name.size() > 2 ? name.substr(2) : String();
  else
    result = name;
  // A shortened name can be empty, no identifier, or already taken; a generated one replaces it
  // then.
  if (!IsValidUserName(result)) result = GetUniqueUserName(this);
  return result;
}

bool TkwCommunicator::IsValidUserName(const String& aUserName) {
  if (!IsValidIdent(aUserName)) return false;
  TkwCommunicator* found = FindUserObject(aUserName);
  // A name that this object itself holds counts as free, so setting the same name again is
  // accepted.
  return !found || found == this;
}

TkwCommunicator* TkwCommunicator::FindUserObject(const String& aUserName) {
  if (TkwCommunicator* parent = GetParentCommunicator()) return parent->FindUserObject(aUserName);
  // Only the topmost communicator searches, among its owner's direct components. Without an owner
  // no name counts as taken.
  if (Owner()) return FindUserObjectInComponent(aUserName, Owner());
  return nullptr;
}

TkwCommunicator* TkwCommunicator::FindUserObjectInComponent(const String& aUserName, TComponent* aComponent) {
  if (!aComponent) return nullptr;
  for (Integer i = 0; i < aComponent->ComponentCount(); ++i) {
    TComponent* c = aComponent->Components(i);
    if (Is<TkwCommunicator>(c) && kwEqual(static_cast<TkwCommunicator*>(c)->UserName(), aUserName))
      return static_cast<TkwCommunicator*>(c);
  }
  return nullptr;
}

String TkwCommunicator::GetUniqueUserName(TComponent* aComponent) {
  if (TkwCommunicator* parent = GetParentCommunicator()) return parent->GetUniqueUserName(aComponent);
  if (!aComponent) return String();
  String prefix = kwGetUserNamePrefix(aComponent);
  String name = kwUtilsRTL::kwGetUniqueName(aComponent->Owner(), prefix, aComponent);
  // The number is judged by component names; a user name given by hand may still hold it.
  return StepUntilFree(prefix, name, [&](const String& aCandidate) {
    TkwCommunicator* found = FindUserObject(aCandidate);
    return found && found != aComponent;
  });
}

void TkwCommunicator::SetUserName(const String& aValue) {
  if (!IsValidIdent(aValue)) return;
  BeforePropertyChange(u"UserName");
  if (IsValidUserName(aValue)) {
    FUserName = aValue;
  } else {
    // A taken name that ends in a number is refused; another gets the first free number appended.
    if (IsDigit(aValue.back()) && aValue.back() != u'0') return;
    // A taken "Title" is tried as "Title1", then "Title2". A name ending in 0 also gets here, so a
    // taken "Title10" is tried as "Title101".
    String candidate;
    for (Integer n = 1;; ++n) {
      candidate = aValue + IntToStr(n);
      TkwCommunicator* found = FindUserObject(candidate);
      if (!found || found == this) break;
    }
    FUserName = candidate;
  }
  // Sent after the name is stored, so partners that read UserName in their handler get the new
  // one.
  SendNotify(this, kwopUserNameChange);
  PropertyChange();
}

void TkwCommunicator::SetName(const String& aNewName) {
  const String current = Name();
  // Must be worked out before the rename, since it compares with the old name. The user name
  // follows while it is empty, equals the name, or equals it without its first two characters, as
  // "Label1" does for "kwLabel1"; a name chosen by hand is kept.
  const bool follows =
      FUserName.empty() || FUserName == current || (current.size() > 2 && FUserName == current.substr(2));
  TComponent::SetName(aNewName);
  const TComponentState& state = ComponentState();
  // While a component is being read, its user name is not derived here; Loaded supplies one if it
  // is still empty afterwards. Pasting is the exception and goes on.
  if ((state.Contains(csReading) || state.Contains(csLoading)) && !FDesignState.Contains(kwpcPasting)) return;
  if (follows) SetUserName(GetDefaultUserName());
  SendEventNotify(this, kwNameChangeEventID, nullptr);
}

void TkwCommunicator::Loaded() {
  TComponent::Loaded();
  // Only a class that has UserName as a property gets a default one.
  if (FUserName.empty() && TvqRTTI::Class()->IsValidPropName(&ClassType(), u"UserName"))
    SetUserName(GetDefaultUserName());
}

void TkwCommunicator::ChangeOwner(TComponent* aNewOwner) {
  TComponent* oldOwner = Owner();
  if (aNewOwner == oldOwner) return;
  // Kept so that the handler below can undo a renaming if the new owner refuses the component.
  const String oldUserName = FUserName;
  if (oldOwner) oldOwner->RemoveComponent(this);
  if (!aNewOwner) return;
  // The component is not in aNewOwner yet, so the name from GetUniqueUserName is only a starting
  // point, and each candidate is checked among that owner's components.
  if (FindUserObjectInComponent(GetPropUserName(), aNewOwner)) {
    FUserName =
        StepUntilFree(kwGetUserNamePrefix(this), GetUniqueUserName(this), [&](const String& aCandidate) {
          return FindUserObjectInComponent(aCandidate, aNewOwner) != nullptr;
        });
  }
  try {
    aNewOwner->InsertComponent(this);
  } catch (...) {
    // The new owner refused the component (its name is taken there): it stays where it was.
    FUserName = oldUserName;
    if (oldOwner) oldOwner->InsertComponent(this);
    throw;
  }
}

String TkwCommunicator::GetValidName(TComponent* aComponent) {
  String prefix = kwGetStdNamingPrefix(aComponent);
  // A component without an owner serves as the naming scope itself, as a form does for the
  // components it owns.
  return kwUtilsRTL::kwGetUniqueName(Owner() ? Owner() : this, prefix, aComponent);
}

// ---------------------------------------------------------------------------------------------
// Pick list

TkwCommunicatorPickList::TkwCommunicatorPickList(TkwCommunicator* aParent,
                                                 TkwCommunicatorClass aComponentClass)
    : FComponentClass(aComponentClass) {
  SetParent(aParent);
}

void TkwCommunicatorPickList::SetParent(TkwCommunicator* aValue) {
  FParent = aValue;
  // The designer is fetched before BuildList runs, because BuildList chooses its source by it.
  FFormDesigner = aValue ? aValue->GetFormDesigner() : nullptr;
  BuildList();
}

void TkwCommunicatorPickList::BuildList() {
  Clear();
  if (!FParent) return;
  // With a designer, the names come from it, already limited to FComponentClass. Without one, the
  // parent's owner and the data modules are scanned and AddComponent does the filtering.
  if (FFormDesigner) {
    FFormDesigner->GetComponentNames(FComponentClass, MakeMethod<&TkwCommunicatorPickList::AddName>(this));
    return;
  }
  if (TComponent* owner = FParent->Owner())
    for (Integer i = 0; i < owner->ComponentCount(); ++i) AddComponent(owner->Components(i));
  for (Integer m = 0; m < DataModuleCount(); ++m) {
    TComponent* module = DataModules(m);
    for (Integer i = 0; i < module->ComponentCount(); ++i) AddComponent(module->Components(i));
  }
}

void TkwCommunicatorPickList::AddName(const String& aName) {
  // Reached only through the designer branch of BuildList, so FFormDesigner is set. The designer
  // gives component names, while the list shows user names, so the component is looked up first.
  TComponent* c = FFormDesigner->GetComponent(aName);
  if (Is<TkwCommunicator>(c)) AddObject(static_cast<TkwCommunicator*>(c)->UserName(), c);
}

void TkwCommunicatorPickList::AddComponent(TComponent* aComponent) {
  if (Is<TkwCommunicator>(aComponent) && aComponent->InheritsFrom(FComponentClass))
    AddObject(static_cast<TkwCommunicator*>(aComponent)->UserName(), aComponent);
}

TkwCommunicator* TkwCommunicatorPickList::GetComponentForName(const String& aName) const {
  Integer index = IndexOf(aName);
  // The cast holds because AddName and AddComponent store communicators only.
  return index >= 0 ? static_cast<TkwCommunicator*>(Objects(index)) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Type class

bool TvqTkwCommunicatorRTTI::GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const {
  // Only UserName is described here; other names go to the ancestor's type class.
  if (!kwEqual(aPropName, u"UserName")) return TvqTComponentRTTI::GetPropRec(aClass, aPropName, aPropRec);
  PropToRec(aPropName, daString, false, aPropRec);
  return true;
}

bool TvqTkwCommunicatorRTTI::GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const {
  if (Is<TkwCommunicator>(aObject) && aValue && kwEqual(aPropName, u"UserName")) {
    *static_cast<String*>(aValue) = static_cast<TkwCommunicator*>(aObject)->UserName();
    return true;
  }
  return TvqTComponentRTTI::GetPropValue(aObject, aPropName, aValue);
}

bool TvqTkwCommunicatorRTTI::SetPropValue(TObject* aObject, const String& aPropName,
                                          const void* aValue) const {
  if (Is<TkwCommunicator>(aObject) && aValue && kwEqual(aPropName, u"UserName")) {
    static_cast<TkwCommunicator*>(aObject)->SetUserName(*static_cast<const String*>(aValue));
    // True says that the property was recognised; SetUserName may still have refused the value.
    return true;
  }
  return TvqTComponentRTTI::SetPropValue(aObject, aPropName, aValue);
}

void InitializeKwComm() {
  vqRegisterRTTI(TvqTkwCommunicatorRTTI::Class());
}

void FinalizeKwComm() {
  // Takes out the same type class that InitializeKwComm registered, so the two calls belong
  // together.
  vqUnRegisterRTTI(TvqTkwCommunicatorRTTI::Class());
}

}  // namespace quillary
