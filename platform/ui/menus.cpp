/*
 * Keeps a tree of menu items in which a parent lists and frees its sub-items while each item
 * points back to its parent. Insert and Remove change both links together, and destruction goes
 * through Remove too. Insertion and the setters for checked, radio and group share one helper that
 * unchecks rival siblings, so a radio group holds at most one checked item. A click settles the
 * check mark before the handler or action runs.
 */
#include "platform/ui/menus.h"

#include <algorithm>

#include "platform/ui/child_list.h"

namespace quillary {

void TMenuItem::BeforeDestruction() {
  if (FParent) FParent->Remove(this);
  Clear();
  FActionLink.reset();
  inherited::BeforeDestruction();
}

TMenuItem* TMenuItem::Items(Integer aIndex) const {
  return detail::ChildAt(FItems, aIndex);
}

Integer TMenuItem::IndexOf(const TMenuItem* aItem) const {
  return detail::IndexOfChild(FItems, aItem);
}

void TMenuItem::Add(TMenuItem* aItem) {
  Insert(Count(), aItem);
}

void TMenuItem::Insert(Integer aIndex, TMenuItem* aItem) {
  if (!aItem) return;
  // Both checks come before anything moves, so an insert that throws leaves the item under its old
  // parent.
  if (detail::IsSelfOrParent(this, aItem)) throw EMenuError(u"A menu item cannot be put under itself");
  if (aIndex < 0 || aIndex > Count()) throw EListError(u"List index out of bounds (%d)", {aIndex});
  if (aItem->FParent) aItem->FParent->Remove(aItem);
  FItems.insert(FItems.begin() + aIndex, aItem);
  aItem->FParent = this;
  // The newcomer wins: a checked radio item already here in the same group loses its mark.
  if (aItem->FRadioItem && aItem->FChecked) aItem->TurnSiblingsOff();
}

void TMenuItem::Remove(TMenuItem* aItem) {
  auto it = std::find(FItems.begin(), FItems.end(), aItem);
  if (it == FItems.end()) return;
  FItems.erase(it);
  aItem->FParent = nullptr;
}

void TMenuItem::Delete(Integer aIndex) {
  // The item is only detached, not freed; the caller has to keep hold of it or free it.
  Remove(Items(aIndex));
}

void TMenuItem::Clear() {
  while (!FItems.empty()) FItems.back()->Free();  // each one leaves the list as it goes
}

TMenuItem* TMenuItem::Find(const String& aCaption) const {
  for (TMenuItem* item : FItems)
    if (SameText(item->FCaption, aCaption)) return item;
  return nullptr;
}

void TMenuItem::TurnSiblingsOff() {
  if (!FParent) return;
  // Group 0 is a group like the others here. FChecked is written directly, so unchecking a sibling
  // does not come back through SetChecked.
  for (TMenuItem* other : FParent->FItems)
    if (other != this && other->FRadioItem && other->FGroupIndex == FGroupIndex) other->FChecked = false;
}

void TMenuItem::SetChecked(bool aValue) {
  if (aValue == FChecked) return;
  FChecked = aValue;
  if (FChecked && FRadioItem) TurnSiblingsOff();
}

void TMenuItem::SetRadioItem(bool aValue) {
  if (aValue == FRadioItem) return;
  FRadioItem = aValue;
  if (FChecked && FRadioItem) TurnSiblingsOff();
}

void TMenuItem::SetGroupIndex(Byte aValue) {
  if (aValue == FGroupIndex) return;
  FGroupIndex = aValue;
  if (FChecked && FRadioItem) TurnSiblingsOff();
}

void TMenuItem::Click() {
  if (!FEnabled) return;
  if (FAutoCheck) SetChecked(FRadioItem ? true : !FChecked);
  if (FOnClick)
    FOnClick(this);
  else if (FActionLink)
    FActionLink->Execute();
}

void TMenuItem::SetAction(TBasicAction* aValue) {
  if (!aValue) {
    FActionLink.reset();
    return;
  }
  if (!FActionLink) FActionLink.reset(NewObject<TActionLink>(this));
  FActionLink->SetAction(aValue);
}

// The root gets no owner, so the menu has to free it itself in BeforeDestruction.
TMainMenu::TMainMenu(TComponent* AOwner) : TComponent(AOwner), FItems(NewObject<TMenuItem>(nullptr)) {}

void TMainMenu::BeforeDestruction() {
  FreeAndNil(FItems);
  inherited::BeforeDestruction();
}

}  // namespace quillary
