/*
 * Carries messages between linked nodes and keeps both ends of a link in step. AddNotify and
 * RemoveNotify change this node's list first and then call themselves on the partner, whose call
 * back finds the work done and stops. SendNotify copies the list, registers the running walk in
 * the block and hands the message to the partners, whose Notify fires the handler and may drop the
 * link. Erase and the end of a walk go through Release, which can free the block, so code that
 * follows them has to look at FLinks again.
 */
#include "script/compiler/vqComm.h"

#include <algorithm>
#include <array>

#include "platform/base/exceptions.h"

namespace quillary {

// Registers a running send on the sender, so that a receiver freeing the sender ends the walk
// before it touches the freed object.
class TvqCommunicator::TWalkScope {
 public:
  explicit TWalkScope(TvqCommunicator* aOwner) : FOwner(aOwner) {
    TLinks& links = aOwner->Links();
    FWalk.Next = links.Walks;
    links.Walks = &FWalk;
  }
  // Scopes nest like the calls that made them, so putting back Next unhooks exactly this walk.
  // While it was hooked, Release could not free the block; a block emptied during the send is
  // therefore freed here.
  ~TWalkScope() {
    if (FWalk.Dead) return;
    FOwner->FLinks->Walks = FWalk.Next;
    FOwner->Release();
  }
  TWalkScope(const TWalkScope&) = delete;
  TWalkScope& operator=(const TWalkScope&) = delete;
  bool Dead() const { return FWalk.Dead; }

 private:
  TvqCommunicator* FOwner;
  TWalk FWalk;
};

TvqCommunicator::~TvqCommunicator() = default;

// Empty Places means that List has no holes and is searched directly. The 33rd partner is the
// first to exceed cIndexFrom and gets the index built for the whole list.
void TvqCommunicator::TLinks::Add(TvqCommunicator* aCommunicator) {
  List.push_back(aCommunicator);
  if (!Places.empty()) {
    Places.emplace(aCommunicator, List.size() - 1);
  } else if (List.size() > cIndexFrom) {
    Compact();
    for (std::size_t i = 0; i < List.size(); ++i) Places.emplace(List[i], i);
  }
}

bool TvqCommunicator::TLinks::Contains(const TvqCommunicator* aCommunicator) const {
  if (!aCommunicator) return false;
  if (!Places.empty()) return Places.count(aCommunicator) != 0;
  return std::find(List.begin(), List.end(), aCommunicator) != List.end();
}

void TvqCommunicator::TLinks::Drop(const TvqCommunicator* aCommunicator) {
  if (!aCommunicator) return;
  if (Places.empty()) {
    auto it = std::find(List.begin(), List.end(), aCommunicator);
    if (it != List.end()) List.erase(it);
    return;
  }
  auto place = Places.find(aCommunicator);
  if (place == Places.end()) return;
  List[place->second] = nullptr;
  Places.erase(place);
  ++Holes;
  while (!List.empty() && !List.back()) {
    List.pop_back();
    --Holes;
  }
  // In a list of 100 the 51st hole triggers this: 49 partners are left, above 32, so their places
  // are renumbered. In a list of 40 it comes at the 21st hole, and the 19 left go back to plain
  // searching.
  if (Holes * 2 > List.size()) {
    Compact();
    if (List.size() <= cIndexFrom) {
      Places.clear();
    } else {
      for (std::size_t i = 0; i < List.size(); ++i) Places[List[i]] = i;
    }
  }
}

void TvqCommunicator::TLinks::Compact() {
  if (Holes == 0) return;
  List.erase(std::remove(List.begin(), List.end(), nullptr), List.end());
  Holes = 0;
}

TvqCommunicator::TLinks& TvqCommunicator::Links() {
  if (!FLinks) FLinks = std::make_unique<TLinks>();
  return *FLinks;
}

void TvqCommunicator::Release() {
  if (FLinks && FLinks->Live() == 0 && !FLinks->OnNotify && !FLinks->Walks) FLinks.reset();
}

void TvqCommunicator::Erase(TvqCommunicator* aCommunicator) {
  if (!FLinks) return;
  FLinks->Drop(aCommunicator);
  Release();
}

bool TvqCommunicator::IsLinkedTo(const TvqCommunicator* aCommunicator) const {
  return FLinks && FLinks->Contains(aCommunicator);
}

void TvqCommunicator::AddNotify(TvqCommunicator* aCommunicator) {
  if (!aCommunicator || IsLinkedTo(aCommunicator)) return;
  Links().Add(aCommunicator);
  aCommunicator->AddNotify(this);
}

void TvqCommunicator::RemoveNotify(TvqCommunicator* aCommunicator) {
  if (!aCommunicator || !IsLinkedTo(aCommunicator)) return;
  Erase(aCommunicator);
  aCommunicator->RemoveNotify(this);
}

void TvqCommunicator::SendNotify(TvqCommunicator* aCommunicator, TkwOperationType aOperation) {
  if (!FLinks || FLinks->Live() == 0) return;
  // A snapshot, kept on the stack for the usual handful of partners.
  std::array<TvqCommunicator*, 8> small;
  std::vector<TvqCommunicator*> large;
  TvqCommunicator** snapshot = small.data();
  const std::size_t count = FLinks->List.size();
  if (count > small.size()) {
    large = FLinks->List;
    snapshot = large.data();
  } else {
    std::copy(FLinks->List.begin(), FLinks->List.end(), small.begin());
  }
  TWalkScope walk(this);
  for (std::size_t i = count; i-- > 0;) {
    TvqCommunicator* partner = snapshot[i];
    // A partner unlinked since the copy was made may already be freed, so its address is looked up
    // in the live list before it is called.
    if (!partner || !IsLinkedTo(partner)) continue;
    partner->Notify(aCommunicator, aOperation);
    if (walk.Dead()) return;
  }
}

void TvqCommunicator::Notify(TvqCommunicator* aCommunicator, TkwOperationType aOperation) {
  if (FLinks && FLinks->OnNotify) {
    // The copy keeps the handler usable if it replaces itself or causes the block to be freed
    // while it runs.
    TvqNotifyEvent handler = FLinks->OnNotify;
    handler(this, aCommunicator, aOperation);
  }
  if (aOperation == kwopRemove) Erase(aCommunicator);
}

void TvqCommunicator::BeforeDestruction() {
  inherited::BeforeDestruction();
  if (!FLinks) return;
  SendNotify(this, kwopRemove);
  if (!FLinks) return;
  // A partner whose Notify kept the link must not keep a pointer to a freed node.
  std::vector<TvqCommunicator*> rest = std::move(FLinks->List);
  FLinks->List.clear();
  FLinks->Places.clear();
  FLinks->Holes = 0;
  for (TvqCommunicator* partner : rest)
    if (partner) partner->Erase(this);
  // Outer sends of this node may still be on the call stack; the mark makes them return without
  // touching it.
  for (TWalk* w = FLinks->Walks; w; w = w->Next) w->Dead = true;
  FLinks.reset();
}

Integer TvqCommunicator::NotifyCount() const {
  return FLinks ? static_cast<Integer>(FLinks->Live()) : 0;
}

TvqCommunicator* TvqCommunicator::GetNotifyForIndex(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= NotifyCount()) throw EListError(SysConst::SListIndexError, {aIndex});
  if (FLinks->Holes > 0) {
    // Positions count partners: close the holes and renumber the places.
    FLinks->Compact();
    // Dropped partners have left Places already, so overwriting the remaining keys brings it fully
    // up to date.
    for (std::size_t i = 0; i < FLinks->List.size(); ++i) FLinks->Places[FLinks->List[i]] = i;
  }
  return FLinks->List[static_cast<std::size_t>(aIndex)];
}

TvqNotifyEvent TvqCommunicator::OnNotify() const {
  return FLinks ? FLinks->OnNotify : TvqNotifyEvent();
}

void TvqCommunicator::SetOnNotify(TvqNotifyEvent aValue) {
  if (aValue) {
    Links().OnNotify = aValue;
  } else if (FLinks) {
    FLinks->OnNotify = aValue;
    Release();
  }
}

}  // namespace quillary
