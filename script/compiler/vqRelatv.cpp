/*
 * Keeps the tree consistent while nodes are moved, reordered and destroyed. SetParent calls
 * RemoveChild on the old parent and AddChild on the new one; the base versions edit the child
 * vector and then call ChildListChanged. Destruction uses the same path, since a child being freed
 * detaches itself through SetParent and so shrinks the list that FreeChildren is emptying.
 */
#include "script/compiler/vqRelatv.h"

#include <algorithm>
#include <exception>

#include "platform/base/exceptions.h"
#include "script/compiler/vqClass.h"

namespace quillary {

namespace {
[[noreturn]] void RaiseIndex(Integer aIndex) {
  throw EListError(SysConst::SListIndexError, {aIndex});
}
}  // namespace

TvqRelative::~TvqRelative() = default;

// The bin and the parent let go first, so neither still lists this node while its children are
// being freed. The partners are told last, by the inherited call.
void TvqRelative::BeforeDestruction() {
  if (FBinSlot >= 0 && FThrowAwayBin) FThrowAwayBin->Remove(this);
  SetParent(nullptr);
  FreeChildren();
  FChildren.reset();
  inherited::BeforeDestruction();
}

Integer TvqRelative::GetAllChildCount() {
  return GetChildCount();
}

TvqRelative* TvqRelative::GetAllChildForIndex(Integer aIndex) {
  return GetChildForIndex(aIndex);
}

TvqRelative* TvqRelative::GetChildForIndex(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= GetChildCount()) RaiseIndex(aIndex);
  return (*FChildren)[static_cast<std::size_t>(aIndex)];
}

void TvqRelative::SetParent(TvqRelative* aParent) {
  if (FParent) FParent->RemoveChild(this);
  // A remembered bin belongs to the old place in the tree; the new place has its own.
  if (FBinSlot < 0) FThrowAwayBin = nullptr;
  FParent = aParent;
  if (aParent) aParent->AddChild(this);
}

void TvqRelative::AddChild(TvqRelative* aChild) {
  if (!FChildren) FChildren = std::make_unique<std::vector<TvqRelative*>>();
  FChildren->push_back(aChild);
  ChildListChanged();
}

void TvqRelative::InsertChild(Integer aPosition, TvqRelative* aChild) {
  if (aPosition < 0 || aPosition > GetChildCount()) RaiseIndex(aPosition);
  if (!FChildren) FChildren = std::make_unique<std::vector<TvqRelative*>>();
  FChildren->insert(FChildren->begin() + aPosition, aChild);
  ChildListChanged();
}

Integer TvqRelative::IndexOfChild(TvqRelative* aChild) {
  if (!FChildren) return -1;
  auto it = std::find(FChildren->begin(), FChildren->end(), aChild);
  return it == FChildren->end() ? -1 : static_cast<Integer>(it - FChildren->begin());
}

Integer TvqRelative::RemoveChild(TvqRelative* aChild) {
  // Searched from the end: children are freed last first, so the one leaving is found at once.
  if (!FChildren) return -1;
  auto it = std::find(FChildren->rbegin(), FChildren->rend(), aChild);
  if (it == FChildren->rend()) return -1;
  // A reverse iterator's base lies one element further on, hence the step before converting it
  // below. For the last of three children the distance to rend is 3, which gives index 2.
  const auto index = static_cast<Integer>(FChildren->rend() - it - 1);
  FChildren->erase(std::next(it).base());
  ChildListChanged();
  return index;
}

void TvqRelative::FreeChildren() {
  // A child whose destruction raises is gone all the same; the others are still freed and the
  // first failure goes on afterwards.
  if (!FChildren || FChildren->empty()) return;
  FFreeingChildren = true;
  std::exception_ptr failure;
  while (FChildren && !FChildren->empty()) {
    TvqRelative* child = FChildren->back();
    try {
      child->Free();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
    // The child normally took itself off the list while being freed. If it failed before that, it
    // is removed here, or the loop would free it again.
    if (FChildren && !FChildren->empty() && FChildren->back() == child) FChildren->pop_back();
  }
  FFreeingChildren = false;
  if (failure) std::rethrow_exception(failure);
}

void TvqRelative::SetChildType(Integer aValue) {
  TvqRelative* parent = FParent;
  // The node must leave under its old type, because an overriding RemoveChild may choose its list
  // by ChildType. In the base list it ends up last.
  if (parent) parent->RemoveChild(this);
  FChildType = aValue;
  if (parent) parent->AddChild(this);
}

Integer TvqRelative::Index() {
  return FParent ? FParent->IndexOfChild(this) : -1;
}

void TvqRelative::SetPosition(Integer aPosition) {
  if (!FParent) return;
  TvqRelative* parent = FParent;
  const Integer count = parent->GetChildCount();
  // Moving the first of three children to 5 gives target 2; removal leaves two, and inserting at 2
  // puts it last. The inner max keeps the clamp bounds valid for an empty list.
  const Integer target = std::clamp(aPosition, 0, std::max(count - 1, 0));
  const Integer current = parent->IndexOfChild(this);
  if (current == target) return;
  if (current >= 0) parent->RemoveChild(this);
  parent->InsertChild(std::min(target, parent->GetChildCount()), this);
}

}  // namespace quillary
