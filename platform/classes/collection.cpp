/*
 * Keeps an ordered list of items that the collection owns, with each item pointing back to it.
 * Membership changes go through InsertItem and RemoveItem, which update the list and the item's
 * FCollection together. Freeing an item detaches it through BeforeDestruction, and Delete and
 * Clear rely on that rather than editing the list themselves.
 */
#include "platform/classes/collection.h"

#include <algorithm>

#include "platform/base/exceptions.h"
#include "platform/base/strings.h"

namespace quillary {

void TCollectionItem::BeforeDestruction() {
  SetCollection(nullptr);
  TPersistent::BeforeDestruction();
}

void TCollectionItem::SetCollection(TCollection* aValue) {
  if (aValue == FCollection) return;
  // Leaves the old collection first, because InsertItem overwrites FCollection. The item gets a
  // new ID in the new one.
  if (FCollection) FCollection->RemoveItem(this);
  if (aValue) aValue->InsertItem(this, aValue->Count());
}

// Found by a linear search, so the cost grows with the collection; -1 means the item belongs to
// none.
Integer TCollectionItem::Index() const {
  if (!FCollection) return -1;
  auto& items = FCollection->FItems;
  return static_cast<Integer>(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(Integer aValue) {
  Integer current = Index();
  if (current < 0 || aValue == current) return;
  auto& items = FCollection->FItems;
  // Out-of-range targets move to the nearest end. The target is the final position: in A B C D,
  // moving A to 2 gives B C A D. The ID stays the same.
  aValue = std::clamp(aValue, 0, static_cast<Integer>(items.size()) - 1);
  items.erase(items.begin() + current);
  items.insert(items.begin() + aValue, this);
}

String TCollectionItem::GetNamePath() const {
  if (!FCollection) return ClassName();
  return FCollection->GetNamePath() + u"[" + IntToStr(Index()) + u"]";
}

TPersistent* TCollectionItem::GetOwner() const {
  return FCollection;
}

TCollection::TCollection(TCollectionItemClass aItemClass, TPersistent* aOwner)
    : FItemClass(aItemClass), FOwner(aOwner) {}

TCollection::~TCollection() {
  Clear();
}

TCollectionItem* TCollection::Items(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= Count()) throw EListError(SysConst::SListIndexError, {aIndex});
  return FItems[static_cast<size_t>(aIndex)];
}

TCollectionItem* TCollection::Add() {
  return Insert(Count());
}

TCollectionItem* TCollection::Insert(Integer aIndex) {
  if (aIndex < 0 || aIndex > Count()) throw EListError(SysConst::SListIndexError, {aIndex});
  // Checked before creation, as the static_cast below does no checking of its own.
  if (!FItemClass || !FItemClass->InheritsFrom(TCollectionItem::StaticClass()))
    throw EInvalidCast(SysConst::SInvalidCast);
  auto* item = static_cast<TCollectionItem*>(FItemClass->Create());
  InsertItem(item, aIndex);
  return item;
}

void TCollection::Delete(Integer aIndex) {
  // Items raises EListError for a bad index before anything is freed.
  Items(aIndex)->Free();
}

void TCollection::Clear() {
  while (!FItems.empty()) FItems.back()->Free();
}

TCollectionItem* TCollection::FindItemID(Integer aID) const {
  for (TCollectionItem* item : FItems)
    if (item->FID == aID) return item;
  return nullptr;
}

void TCollection::Assign(TPersistent* Source) {
  if (auto* source = Is<TCollection>(Source) ? static_cast<TCollection*>(Source) : nullptr) {
    BeginUpdate();
    try {
      Clear();
      // Copies are made in this collection's item class and receive new IDs, since Clear does not
      // reset FNextID.
      for (TCollectionItem* item : source->FItems) Add()->Assign(item);
    } catch (...) {
      // Balances BeginUpdate when a copy fails; the old items are already gone by then.
      EndUpdate();
      throw;
    }
    EndUpdate();
    return;
  }
  TPersistent::Assign(Source);
}

String TCollection::GetNamePath() const {
  return ClassName();
}

// Does not check aIndex; callers pass 0 to Count(). IDs count up and are unaffected by later
// moves.
void TCollection::InsertItem(TCollectionItem* aItem, Integer aIndex) {
  FItems.insert(FItems.begin() + aIndex, aItem);
  aItem->FCollection = this;
  aItem->FID = FNextID++;
}

// The item must be in the list, because erasing at end() is undefined. It is detached, not freed.
void TCollection::RemoveItem(TCollectionItem* aItem) {
  // Clear frees from the back: that item leaves in constant time, so freeing all is linear.
  if (!FItems.empty() && FItems.back() == aItem)
    FItems.pop_back();
  else
    FItems.erase(std::find(FItems.begin(), FItems.end(), aItem));
  aItem->FCollection = nullptr;
}

}  // namespace quillary
