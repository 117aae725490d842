/*
 * Keeps pointers in a vector and reports what enters and leaves through the virtual Notify, which
 * runs after the vector has changed; reordering and Pack do not notify. Ownership rests on that
 * hook: the TObjectList override frees an item on lnDeleted, so deleting, clearing, replacing and
 * shrinking all free through one place. The interface list shares none of this, but has its own
 * vector and counts references directly.
 */
#include "platform/classes/lists.h"

#include <algorithm>
#include <exception>

namespace quillary {

// ---- TList

void TList::Error(const Char* aMessage, Integer aValue) {
  throw EListError(aMessage, {aValue});
}

void TList::CheckIndex(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= Count()) Error(SysConst::SListIndexError, aIndex);
}

void TList::Notify(Pointer, TListNotification) {}

Integer TList::Add(Pointer Item) {
  FList.push_back(Item);
  if (Item) Notify(Item, lnAdded);
  return Count() - 1;
}

void TList::Insert(Integer aIndex, Pointer Item) {
  if (aIndex < 0 || aIndex > Count()) Error(SysConst::SListIndexError, aIndex);
  FList.insert(FList.begin() + aIndex, Item);
  if (Item) Notify(Item, lnAdded);
}

void TList::Delete(Integer aIndex) {
  CheckIndex(aIndex);
  Pointer item = FList[aIndex];
  FList.erase(FList.begin() + aIndex);
  if (item) Notify(item, lnDeleted);
}

Integer TList::Remove(Pointer Item) {
  Integer index = IndexOf(Item);
  if (index >= 0) Delete(index);
  return index;
}

Pointer TList::Extract(Pointer Item) {
  Integer index = IndexOf(Item);
  if (index < 0) return nullptr;
  FList.erase(FList.begin() + index);
  // lnExtracted rather than lnDeleted keeps an owning list from freeing the object.
  Notify(Item, lnExtracted);
  return Item;
}

Integer TList::IndexOf(Pointer Item) const {
  auto it = std::find(FList.begin(), FList.end(), Item);
  return it == FList.end() ? -1 : static_cast<Integer>(it - FList.begin());
}

void TList::Clear() {
  std::exception_ptr firstError;
  // Takes one entry off per turn and looks at the list afresh, so a notification that itself
  // changes the list meets no stale iterator.
  while (!FList.empty()) {
    Pointer item = FList.back();
    FList.pop_back();
    if (!item) continue;
    try {
      Notify(item, lnDeleted);
    } catch (...) {
      if (!firstError) firstError = std::current_exception();
    }
  }
  FList.shrink_to_fit();
  if (firstError) std::rethrow_exception(firstError);
}

void TList::SetCount(Integer aNewCount) {
  if (aNewCount < 0) Error(SysConst::SListCountError, aNewCount);
  if (aNewCount >= Count()) {
    FList.resize(static_cast<size_t>(aNewCount), nullptr);
    return;
  }
  // Counts down so that each Delete takes the last entry and shifts nothing: going from 5 to 3
  // deletes index 4, then 3.
  for (Integer i = Count() - 1; i >= aNewCount; --i) Delete(i);
}

Pointer TList::Items(Integer aIndex) const {
  CheckIndex(aIndex);
  return FList[aIndex];
}

void TList::SetItems(Integer aIndex, Pointer Item) {
  CheckIndex(aIndex);
  Pointer old = FList[aIndex];
  // Without this an owning list would free the object it goes on holding.
  if (old == Item) return;
  FList[aIndex] = Item;
  if (old) Notify(old, lnDeleted);
  if (Item) Notify(Item, lnAdded);
}

void TList::SetCapacity(Integer aNewCapacity) {
  if (aNewCapacity < Count()) Error(SysConst::SListCapacityError, aNewCapacity);
  // A value between Count and Capacity is not met exactly: with 3 items and room for 8, asking for
  // 5 requests a shrink to 3, which the library may decline.
  if (aNewCapacity > Capacity())
    FList.reserve(static_cast<size_t>(aNewCapacity));
  else
    FList.shrink_to_fit();
}

void TList::Exchange(Integer aIndex1, Integer aIndex2) {
  CheckIndex(aIndex1);
  CheckIndex(aIndex2);
  std::swap(FList[aIndex1], FList[aIndex2]);
}

void TList::Move(Integer aCurIndex, Integer aNewIndex) {
  if (aCurIndex == aNewIndex) return;
  CheckIndex(aCurIndex);
  CheckIndex(aNewIndex);
  Pointer item = FList[aCurIndex];
  // aNewIndex is the position in the finished list, so the erase needs no correction: Move(0, 2)
  // on A B C D leaves B C D, then inserts at 2 for B C A D.
  FList.erase(FList.begin() + aCurIndex);
  FList.insert(FList.begin() + aNewIndex, item);
}

Pointer TList::First() const {
  return Items(0);
}
Pointer TList::Last() const {
  // An empty list asks for index -1, which raises EListError.
  return Items(Count() - 1);
}

void TList::Sort(TListSortCompare aCompare) {
  if (!aCompare || FList.size() < 2) return;
  // A bottom-up merge sort of our own: the library's sorts may run past the ends when aCompare
  // is not a consistent order, this one only ever reads inside the runs it merges. Each pass
  // writes a whole permutation, so a failing aCompare loses no item.
  const size_t n = FList.size();
  std::vector<Pointer> merged(n);
  // width is the length of the runs already in order; five items take passes of 1, 2 and 4.
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      // The clamps handle a short tail: with n = 5, width = 2 and lo = 4, both mid and hi are 5
      // and the lone item is just copied.
      const size_t mid = std::min(lo + width, n);
      const size_t hi = std::min(lo + 2 * width, n);
      // The right run wins only on a result below 0, so on a tie the left item goes first.
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) merged[k++] = aCompare(FList[j], FList[i]) < 0 ? FList[j++] : FList[i++];
      while (i < mid) merged[k++] = FList[i++];
      while (j < hi) merged[k++] = FList[j++];
    }
    FList.swap(merged);
  }
}

void TList::Pack() {
  std::erase(FList, nullptr);
}

// ---- TObjectList

TObjectList::~TObjectList() {
  // Must run here: once this destructor ends, Notify resolves to the TList version, which frees
  // nothing.
  try {
    Clear();
  } catch (...) {
    // Destructors never throw; every owned object has been freed by now.
  }
}

void TObjectList::Notify(Pointer Item, TListNotification Action) {
  if (FOwnsObjects && Action == lnDeleted) static_cast<TObject*>(Item)->Free();
  TList::Notify(Item, Action);
}

// ---- TInterfaceList

TInterfaceList::~TInterfaceList() {
  try {
    Clear();
  } catch (...) {
    // Destructors never throw; every reference has been released by now.
  }
}

void TInterfaceList::CheckIndex(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= Count()) throw EListError(SysConst::SListIndexError, {aIndex});
}

Integer TInterfaceList::Add(IInterface* aItem) {
  FList.push_back(aItem);
  // Counted after the push_back, so that a failed allocation leaves no reference behind.
  if (aItem) aItem->_AddRef();
  return Count() - 1;
}

void TInterfaceList::Insert(Integer aIndex, IInterface* aItem) {
  if (aIndex < 0 || aIndex > Count()) throw EListError(SysConst::SListIndexError, {aIndex});
  FList.insert(FList.begin() + aIndex, aItem);
  if (aItem) aItem->_AddRef();
}

void TInterfaceList::Delete(Integer aIndex) {
  CheckIndex(aIndex);
  IInterface* item = FList[aIndex];
  // Out of the list first: releasing may destroy the item, which may look at this list.
  FList.erase(FList.begin() + aIndex);
  if (item) item->_Release();
}

Integer TInterfaceList::Remove(IInterface* aItem) {
  Integer index = IndexOf(aItem);
  if (index >= 0) Delete(index);
  return index;
}

IInterface* TInterfaceList::Extract(IInterface* aItem) {
  Integer index = IndexOf(aItem);
  if (index < 0) return nullptr;
  FList.erase(FList.begin() + index);
  return aItem;
}

Integer TInterfaceList::IndexOf(IInterface* aItem) const {
  auto it = std::find(FList.begin(), FList.end(), aItem);
  return it == FList.end() ? -1 : static_cast<Integer>(it - FList.begin());
}

void TInterfaceList::Clear() {
  std::vector<IInterface*> items;
  // The list is empty before the first release, so an item whose destruction reaches back into it
  // cannot disturb the vector being walked.
  items.swap(FList);
  // A release that fails (an item whose destruction raises) does not keep the others.
  std::exception_ptr firstError;
  for (IInterface* item : items) {
    if (!item) continue;
    try {
      item->_Release();
    } catch (...) {
      if (!firstError) firstError = std::current_exception();
    }
  }
  if (firstError) std::rethrow_exception(firstError);
}

void TInterfaceList::Exchange(Integer aIndex1, Integer aIndex2) {
  CheckIndex(aIndex1);
  CheckIndex(aIndex2);
  std::swap(FList[aIndex1], FList[aIndex2]);
}

IInterface* TInterfaceList::First() const {
  return Items(0);
}
IInterface* TInterfaceList::Last() const {
  return Items(Count() - 1);
}

IInterface* TInterfaceList::Items(Integer aIndex) const {
  CheckIndex(aIndex);
  return FList[aIndex];
}

void TInterfaceList::SetItems(Integer aIndex, IInterface* aItem) {
  CheckIndex(aIndex);
  IInterface* old = FList[aIndex];
  // The new reference comes first: when aItem is already the entry and this list holds its last
  // reference, releasing first would destroy it.
  if (aItem) aItem->_AddRef();
  FList[aIndex] = aItem;
  if (old) old->_Release();
}

}  // namespace quillary
