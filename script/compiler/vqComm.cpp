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

TvqCommunicator::TLinks& TvqCommunicator::Links() {
  if (!FLinks) FLinks = std::make_unique<TLinks>();
  return *FLinks;
}

void TvqCommunicator::Release() {
  if (FLinks && FLinks->List.empty() && !FLinks->OnNotify && !FLinks->Walks) FLinks.reset();
}

void TvqCommunicator::Erase(TvqCommunicator* aCommunicator) {
  if (!FLinks) return;
  auto& list = FLinks->List;
  auto it = std::find(list.begin(), list.end(), aCommunicator);
  if (it != list.end()) list.erase(it);
  Release();
}

bool TvqCommunicator::IsLinkedTo(const TvqCommunicator* aCommunicator) const {
  if (!FLinks) return false;
  const auto& list = FLinks->List;
  return std::find(list.begin(), list.end(), aCommunicator) != list.end();
}

void TvqCommunicator::AddNotify(TvqCommunicator* aCommunicator) {
  if (!aCommunicator || IsLinkedTo(aCommunicator)) return;
  Links().List.push_back(aCommunicator);
  aCommunicator->AddNotify(this);
}

void TvqCommunicator::RemoveNotify(TvqCommunicator* aCommunicator) {
  if (!aCommunicator || !IsLinkedTo(aCommunicator)) return;
  Erase(aCommunicator);
  aCommunicator->RemoveNotify(this);
}

void TvqCommunicator::SendNotify(TvqCommunicator* aCommunicator, TkwOperationType aOperation) {
  if (!FLinks || FLinks->List.empty()) return;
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
    if (!IsLinkedTo(partner)) continue;
    partner->Notify(aCommunicator, aOperation);
    if (walk.Dead()) return;
  }
}

void TvqCommunicator::Notify(TvqCommunicator* aCommunicator, TkwOperationType aOperation) {
  if (FLinks && FLinks->OnNotify) {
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
  for (TvqCommunicator* partner : rest) partner->Erase(this);
  for (TWalk* w = FLinks->Walks; w; w = w->Next) w->Dead = true;
  FLinks.reset();
}

Integer TvqCommunicator::NotifyCount() const {
  return FLinks ? static_cast<Integer>(FLinks->List.size()) : 0;
}

TvqCommunicator* TvqCommunicator::GetNotifyForIndex(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= NotifyCount()) throw EListError(SysConst::SListIndexError, {aIndex});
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
