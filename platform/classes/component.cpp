#include "platform/classes/component.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "platform/base/ascii_fold.h"
#include "platform/base/exceptions.h"
#include "platform/base/strings.h"

namespace quillary {

namespace {

constexpr const Char* SInvalidName = u"Component name \"%s\" is not valid";
constexpr const Char* SDuplicateName = u"A component named %s already exists";
constexpr const Char* SOwnCycle = u"A component cannot own itself or its owner";

template <class T>
bool Contains(const std::vector<T*>& list, const T* c) {
  return std::find(list.begin(), list.end(), c) != list.end();
}

template <class T>
void Erase(std::vector<T*>& list, const T* c) {
  auto it = std::find(list.begin(), list.end(), c);
  if (it != list.end()) list.erase(it);
}

[[noreturn]] void RaiseIndex(Integer aIndex) {
  throw EListError(SysConst::SListIndexError, {aIndex});
}

}  // namespace

// TComponent

// Names of owned components, folded the way FindComponent compares them. A name that several
// components share (a descendant's ValidateRename may allow it) is looked up in the list, so the
// first in list order still wins.
struct TComponent::TNameIndex {
  struct TSlot {
    TComponent* First;
    Integer Count;
  };
  std::unordered_map<String, TSlot, TAsciiFoldHash, TAsciiFoldEqual> Names;
};

// A notice under way over the owned list. It walks the live list from the end by position and
// follows removals and appends; only a move inside the list (SetComponentIndex) makes it copy the
// part still to visit, so a notice costs no copy and no search per receiver.
struct TComponent::TNoticeWalk {
  TNoticeWalk* Next = nullptr;
  size_t Pos = 0;                                  // components [0, Pos) are still to be told
  std::unique_ptr<std::vector<TComponent*>> Rest;  // after a move: the components still to be told
  std::vector<TComponent*> Left;                   // after a move: who left since
};

TComponent::~TComponent() = default;

bool TComponent::MayHear(const TComponent* aComponent) {
  if (!aComponent->FComponents.empty() || !aComponent->FFreeNotifies.empty()) return true;
#if defined(__GXX_ABI_VERSION)
  // The Itanium C++ ABI (GCC and Clang on Linux) stores a pointer to a virtual member as one plus
  // its offset in the table of virtual functions: comparing that entry of the component's table
  // with a plain component's tells whether its class overrides Notification.
  using TNotice = void (TComponent::*)(TComponent*, TOperation);
  static const std::ptrdiff_t slot = [] {
    TNotice notice = &TComponent::Notification;
    std::uintptr_t word;
    std::memcpy(&word, &notice, sizeof word);
    return (word & 1) ? static_cast<std::ptrdiff_t>((word - 1) / sizeof(void*)) : std::ptrdiff_t(-1);
  }();
  static void* const plain = [] {
    if (slot < 0) return static_cast<void*>(nullptr);
    TComponent probe(nullptr);  // never inserted anywhere
    return (*reinterpret_cast<void* const* const*>(&probe))[slot];
  }();
  if (!plain) return true;
  return (*reinterpret_cast<void* const* const*>(aComponent))[slot] != plain;
#else
  return true;
#endif
}

void TComponent::Hears(TComponent* aComponent) {
  auto it = std::find(FComponents.rbegin(), FComponents.rend(), aComponent);
  if (it == FComponents.rend()) return;
  const size_t index = static_cast<size_t>(FComponents.rend() - it) - 1;
  if (!FHears[index]) {
    FHears[index] = true;
    ++FHearing;
  }
}

bool IsValidIdent(std::u16string_view aName) {
  auto alpha = [](Char c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; };
  if (aName.empty() || !alpha(aName[0])) return false;
  for (Char c : aName.substr(1))
    if (!alpha(c) && !(c >= u'0' && c <= u'9')) return false;
  return true;
}

TComponent::TComponent(TComponent* AOwner) : FPendingOwner(AOwner) {}

void TComponent::AfterConstruction() {
  TPersistent::AfterConstruction();
  if (TComponent* owner = FPendingOwner) {
    FPendingOwner = nullptr;
    owner->InsertComponent(this);
  }
}

void TComponent::BeforeDestruction() {
  Destroying();
  detail::ForgetLoadingComponent(this);
  // Each partner is told once, and only while it is still linked.
  std::vector<TComponent*> partners = FFreeNotifies;
  for (auto it = partners.rbegin(); it != partners.rend(); ++it) {
    TComponent* partner = *it;
    if (!Contains(FFreeNotifies, partner)) continue;
    partner->Notification(this, opRemove);
    UnlinkFreeNotification(partner);
  }
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
  TPersistent::BeforeDestruction();
}

void TComponent::SetName(const String& aNewName) {
  if (FName == aNewName) return;
  if (!aNewName.empty() && !IsValidIdent(aNewName)) throw EComponentError(SInvalidName, {aNewName});
  if (FOwner)
    FOwner->ValidateRename(this, FName, aNewName);
  else
    ValidateRename(nullptr, FName, aNewName);
  if (TComponent* owner = FOwner) {
    owner->UnindexName(this, FName);
    FName = aNewName;
    owner->IndexName(this);
  } else {
    FName = aNewName;
  }
}

void TComponent::ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName) {
  if (AComponent && !SameText(CurName, NewName) && AComponent->FOwner == this) {
    TComponent* other = FindComponent(NewName);
    if (other && other != AComponent) throw EComponentError(SDuplicateName, {NewName});
  }
}

TComponent* TComponent::Components(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= ComponentCount()) RaiseIndex(aIndex);
  return FComponents[static_cast<size_t>(aIndex)];
}

Integer TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto& list = FOwner->FComponents;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<Integer>(it - list.begin());
}

void TComponent::SetComponentIndex(Integer aValue) {
  if (!FOwner) return;
  auto& list = FOwner->FComponents;
  Integer current = ComponentIndex();
  if (current < 0) return;
  Integer last = static_cast<Integer>(list.size()) - 1;
  if (aValue < 0) aValue = 0;
  if (aValue > last) aValue = last;
  if (aValue == current) return;
  // A notice under way stops following positions: it keeps the components it has still to tell.
  for (TNoticeWalk* walk = FOwner->FWalks; walk; walk = walk->Next)
    if (!walk->Rest)
      walk->Rest = std::make_unique<std::vector<TComponent*>>(
          list.begin(), list.begin() + static_cast<std::ptrdiff_t>(walk->Pos));
  auto& hears = FOwner->FHears;
  const bool hearing = hears[static_cast<size_t>(current)];
  list.erase(list.begin() + current);
  list.insert(list.begin() + aValue, this);
  hears.erase(hears.begin() + current);
  hears.insert(hears.begin() + aValue, hearing);
}

TComponent* TComponent::FindComponent(std::u16string_view aName) const {
  if (aName.empty()) return nullptr;
  if (FNameIndex) {
    auto it = FNameIndex->Names.find(aName);
    if (it == FNameIndex->Names.end()) return nullptr;
    if (it->second.Count == 1 && it->second.First) return it->second.First;
  }
  for (TComponent* c : FComponents)
    if (SameText(c->FName, aName)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* aComponent) {
  if (!aComponent || aComponent->FOwner == this) return;
  for (const TComponent* c = this; c; c = c->FOwner)
    if (c == aComponent) throw EComponentError(String(SOwnCycle));
  aComponent->ValidateContainer(this);
  ValidateRename(aComponent, String(), aComponent->FName);
  if (FindComponent(aComponent->FName)) throw EComponentError(SDuplicateName, {aComponent->FName});
  if (aComponent->FOwner) aComponent->FOwner->RemoveComponent(aComponent);
  Insert(aComponent);
  if (FComponentState.Contains(csDesigning)) aComponent->SetDesigning(true);
  Notification(aComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* aComponent) {
  if (!aComponent || aComponent->FOwner != this) return;
  Notification(aComponent, opRemove);
  Remove(aComponent);
}

void TComponent::Insert(TComponent* aComponent) {
  const bool hears = MayHear(aComponent);
  FComponents.push_back(aComponent);
  FHears.push_back(hears);
  FHearing += hears;
  aComponent->FOwner = this;
  IndexName(aComponent);
  // With its first component this one passes notices on.
  if (FComponents.size() == 1 && FOwner) FOwner->Hears(this);
}

void TComponent::Remove(TComponent* aComponent) {
  aComponent->FOwner = nullptr;
  // Components mostly leave last first (DestroyComponents, frees in reverse order of creation).
  auto it = std::find(FComponents.rbegin(), FComponents.rend(), aComponent);
  if (it != FComponents.rend()) {
    const size_t index = static_cast<size_t>(FComponents.rend() - it) - 1;
    FComponents.erase(FComponents.begin() + static_cast<std::ptrdiff_t>(index));
    FHearing -= FHears[index];
    FHears.erase(FHears.begin() + static_cast<std::ptrdiff_t>(index));
    for (TNoticeWalk* walk = FWalks; walk; walk = walk->Next) {
      if (walk->Rest)
        walk->Left.push_back(aComponent);
      else if (index < walk->Pos)
        --walk->Pos;
    }
  }
  UnindexName(aComponent, aComponent->FName);
}

void TComponent::IndexName(TComponent* aComponent) {
  if (!FNameIndex) {
    // A few components are searched; the index pays from a few dozen on.
    constexpr size_t kIndexed = 32;
    if (FComponents.size() <= kIndexed) return;
    FNameIndex = std::make_unique<TNameIndex>();
    for (TComponent* c : FComponents)
      if (c != aComponent) IndexName(c);
  }
  if (aComponent->FName.empty()) return;
  auto [it, added] = FNameIndex->Names.try_emplace(aComponent->FName, TNameIndex::TSlot{aComponent, 0});
  ++it->second.Count;
}

void TComponent::UnindexName(TComponent* aComponent, const String& aName) {
  if (aName.empty() || !FNameIndex) return;
  auto it = FNameIndex->Names.find(std::u16string_view(aName));
  if (it == FNameIndex->Names.end()) return;
  if (--it->second.Count == 0) {
    FNameIndex->Names.erase(it);
  } else if (it->second.First == aComponent) {
    it->second.First = nullptr;  // looked up in the list from now on
  }
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* instance = FComponents.back();
    // Removing with notice keeps the remaining components from holding a freed sibling.
    RemoveComponent(instance);
    if (instance->FOwner == this) Remove(instance);
    instance->Free();
  }
}

void TComponent::Destroying() {
  if (FComponentState.Contains(csDestroying)) return;
  FComponentState.Include(csDestroying);
  // Marking changes no list.
  for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
  if (FHearing == 0) return;
  // Components that leave during the walk are not told, nor those that join.
  TNoticeWalk walk;
  walk.Next = FWalks;
  walk.Pos = FComponents.size();
  FWalks = &walk;
  struct Unlink {
    TComponent* Self;
    TNoticeWalk* Walk;
    ~Unlink() { Self->FWalks = Walk->Next; }
  } unlink{this, &walk};
  while (walk.Pos > 0) {
    TComponent* c;
    if (walk.Rest) {
      c = (*walk.Rest)[--walk.Pos];
      if (Contains(walk.Left, c)) continue;
    } else {
      if (!FHears[--walk.Pos]) continue;
      c = FComponents[walk.Pos];
    }
    c->Notification(AComponent, Operation);
  }
}

void TComponent::FreeNotification(TComponent* aComponent) {
  if (!aComponent || aComponent == this) return;
  // Components of the same owner hear of each other through the owner.
  if (FOwner && aComponent->FOwner == FOwner) return;
  if (!Contains(FFreeNotifies, aComponent)) FFreeNotifies.push_back(aComponent);
  if (!Contains(aComponent->FFreeNotifies, this)) aComponent->FFreeNotifies.push_back(this);
  FComponentState.Include(csFreeNotification);
  // Both now pass removal notices on to their partner.
  if (FOwner) FOwner->Hears(this);
  if (aComponent->FOwner) aComponent->FOwner->Hears(aComponent);
}

void TComponent::RemoveFreeNotification(TComponent* aComponent) {
  if (aComponent) UnlinkFreeNotification(aComponent);
}

void TComponent::UnlinkFreeNotification(TComponent* aComponent) {
  if (FFreeNotifies.empty() && aComponent->FFreeNotifies.empty()) return;  // every sibling's notice asks
  Erase(FFreeNotifies, aComponent);
  Erase(aComponent->FFreeNotifies, this);
  if (FFreeNotifies.empty()) FComponentState.Exclude(csFreeNotification);
  if (aComponent->FFreeNotifies.empty()) aComponent->FComponentState.Exclude(csFreeNotification);
}

void TComponent::SetDesigning(bool aValue, bool aSetChildren) {
  if (aValue)
    FComponentState.Include(csDesigning);
  else
    FComponentState.Exclude(csDesigning);
  if (aSetChildren)
    for (TComponent* c : FComponents) c->SetDesigning(aValue);
}

void TComponent::SetInline(bool aValue) {
  if (aValue)
    FComponentState.Include(csInline);
  else
    FComponentState.Exclude(csInline);
}

void TComponent::SetAncestor(bool aValue) {
  if (aValue)
    FComponentState.Include(csAncestor);
  else
    FComponentState.Exclude(csAncestor);
  for (TComponent* c : FComponents) c->SetAncestor(aValue);
}

void TComponent::Loaded() {
  FComponentState.Exclude(csLoading);
}

// TComponentList

// Receives the free notices of the listed components.
class TComponentList::TNexus : public TComponent {
  QUILLARY_CLASS(TNexus, TComponent)
 public:
  explicit TNexus(TComponentList* aList) : TComponent(nullptr), FList(aList) {}

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == opRemove && FList) FList->Forget(AComponent);
    TComponent::Notification(AComponent, Operation);
  }

 private:
  friend class TComponentList;
  TComponentList* FList;
};

TComponentList::TComponentList(bool aOwnsObjects) : FOwnsObjects(aOwnsObjects) {
  FNexus = NewObject<TNexus>(this);
}

TComponentList::~TComponentList() {
  Clear();
  FNexus->FList = nullptr;
  FNexus->Free();
}

void TComponentList::CheckIndex(Integer aIndex, bool aAllowEnd) const {
  if (aIndex < 0 || aIndex > Count() || (aIndex == Count() && !aAllowEnd)) RaiseIndex(aIndex);
}

TComponent* TComponentList::Items(Integer aIndex) const {
  CheckIndex(aIndex, false);
  return FItems[static_cast<size_t>(aIndex)];
}

void TComponentList::SetItems(Integer aIndex, TComponent* aComponent) {
  CheckIndex(aIndex, false);
  TComponent* old = FItems[static_cast<size_t>(aIndex)];
  if (old == aComponent) return;
  FItems[static_cast<size_t>(aIndex)] = aComponent;
  if (aComponent) FNexus->FreeNotification(aComponent);
  if (old) {
    Unwatch(old);
    if (FOwnsObjects) old->Free();
  }
}

Integer TComponentList::Add(TComponent* aComponent) {
  Insert(Count(), aComponent);
  return Count() - 1;
}

void TComponentList::Insert(Integer aIndex, TComponent* aComponent) {
  CheckIndex(aIndex, true);
  FItems.insert(FItems.begin() + aIndex, aComponent);
  if (aComponent) FNexus->FreeNotification(aComponent);
}

Integer TComponentList::IndexOf(const TComponent* aComponent) const {
  auto it = std::find(FItems.begin(), FItems.end(), aComponent);
  return it == FItems.end() ? -1 : static_cast<Integer>(it - FItems.begin());
}

Integer TComponentList::Remove(TComponent* aComponent) {
  Integer index = IndexOf(aComponent);
  if (index >= 0) Delete(index);
  return index;
}

void TComponentList::Delete(Integer aIndex) {
  CheckIndex(aIndex, false);
  TComponent* c = FItems[static_cast<size_t>(aIndex)];
  FItems.erase(FItems.begin() + aIndex);
  if (c) {
    Unwatch(c);
    if (FOwnsObjects) c->Free();
  }
}

TComponent* TComponentList::Extract(TComponent* aComponent) {
  Integer index = IndexOf(aComponent);
  if (index < 0) return nullptr;
  FItems.erase(FItems.begin() + index);
  Unwatch(aComponent);
  return aComponent;
}

void TComponentList::Clear() {
  while (!FItems.empty()) Delete(Count() - 1);
}

void TComponentList::Forget(TComponent* aComponent) {
  FItems.erase(std::remove(FItems.begin(), FItems.end(), aComponent), FItems.end());
}

void TComponentList::Unwatch(TComponent* aComponent) {
  // The same component may stand in the list more than once.
  if (IndexOf(aComponent) < 0) FNexus->RemoveFreeNotification(aComponent);
}

}  // namespace quillary
