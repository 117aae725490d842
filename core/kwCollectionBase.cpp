/*
 * Wraps platform lists in typed collections and adds three mechanisms: integers packed into
 * pointer slots, a key index that is rebuilt on demand, and a locked name-to-class dictionary with
 * a cached array of its values. In the indexed list the Internal methods change the items and drop
 * a validity flag, and lookups go through GetIndex, which rebuilds the table while that flag is
 * down. In the dictionary a change empties the cached array under the lock, and the next
 * GetValueArray fills it again.
 */
#include "core/kwCollectionBase.h"

namespace quillary {
namespace {

// The dictionary's string list carries each class in its object slot; the list never owns or
// dereferences it.
TObject* ClassAsObject(TClass aClass) {
  // The const is cast away only to fit the slot's type; ObjectAsClass restores it on the way out.
  return reinterpret_cast<TObject*>(const_cast<MetaClass*>(aClass));
}
TClass ObjectAsClass(TObject* aObject) {
  return reinterpret_cast<TClass>(aObject);
}

// The value is widened to pointer size with its sign before the cast, so -1 survives the round
// trip through PointerAsInteger.
Pointer IntegerAsPointer(Integer aValue) {
  return reinterpret_cast<Pointer>(static_cast<intptr_t>(aValue));
}
Integer PointerAsInteger(Pointer aValue) {
  return static_cast<Integer>(reinterpret_cast<intptr_t>(aValue));
}

}  // namespace

// ---- TkwCollectionBase

TkwCollectionBase::TkwCollectionBase() : FInnerList(new TObjectList(false)) {}

void TkwCollectionBase::Clear() {
  FInnerList->Clear();
}

// ---- TkwInterfaceCollectionBase

TkwInterfaceCollectionBase::TkwInterfaceCollectionBase() : FInnerList(new TInterfaceList) {}

void TkwInterfaceCollectionBase::Clear() {
  FInnerList->Clear();
}

// ---- TkwIntegerCollection

Integer TkwIntegerCollection::Add(Integer aValue) {
  // The qualified call reaches the untyped list beneath TObjectList, because the slot holds a
  // number and not an object.
  return FInnerList->TList::Add(IntegerAsPointer(aValue));
}

void TkwIntegerCollection::Delete(Integer aIndex) {
  // The base constructor made the list non-owning, so deleting an entry does not try to free the
  // number as an object.
  FInnerList->Delete(aIndex);
}

void TkwIntegerCollection::Insert(Integer aIndex, Integer aValue) {
  FInnerList->TList::Insert(aIndex, IntegerAsPointer(aValue));
}

Integer TkwIntegerCollection::GetItems(Integer aIndex) const {
  return PointerAsInteger(FInnerList->TList::Items(aIndex));
}

void TkwIntegerCollection::SetItems(Integer aIndex, Integer aValue) {
  // With three entries, index 1 replaces the second one, while index 7 appends at index 3 and
  // leaves no gap.
  if (aIndex < Count())
    FInnerList->TList::SetItems(aIndex, IntegerAsPointer(aValue));
  else
    Add(aValue);
}

// ---- TkwIndexedCollectionBase

TkwIndexedCollectionBase::TkwIndexedCollectionBase() : FIndex(new TkwHashTable(256)) {}

void TkwIndexedCollectionBase::Clear() {
  // The table and the list are emptied together, so an index that was valid still matches and the
  // flag can stay as it is.
  FIndex->Clear();
  TkwCollectionBase::Clear();
}

void TkwIndexedCollectionBase::BeginUpdate() {
  ++FUpdateState;
}

void TkwIndexedCollectionBase::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored, which keeps the nesting count from
  // going below zero.
  if (FUpdateState <= 0) return;
  if (--FUpdateState == 0) RebuildIndex();
}

TObject* TkwIndexedCollectionBase::GetItemForKey(const String& aKey) {
  Integer index = GetIndex().ValueOf(aKey);
  return index < 0 ? nullptr : FInnerList->Items(index);
}

Integer TkwIndexedCollectionBase::IndexOfKey(const String& aKey) {
  return GetIndex().ValueOf(aKey);
}

void TkwIndexedCollectionBase::SetCaseSensitive(bool Value) {
  FCaseSensitive = Value;
}

Integer TkwIndexedCollectionBase::InternalAdd(TObject* aItem) {
  Integer index = FInnerList->Add(aItem);
  FIndexValid = false;
  return index;
}

void TkwIndexedCollectionBase::InternalInsert(Integer aIndex, TObject* aItem) {
  FInnerList->Insert(aIndex, aItem);
  FIndexValid = false;
}

Integer TkwIndexedCollectionBase::InternalRemove(TObject* aItem) {
  Integer index = FInnerList->Remove(aItem);
  // Removal shifts the items behind the gap, so their stored positions no longer hold and the
  // table is rebuilt as a whole.
  FIndexValid = false;
  return index;
}

void TkwIndexedCollectionBase::RebuildIndex() {
  // Invalid until the new table is complete, so a failing key leaves a later lookup to retry.
  FIndexValid = false;
  const Integer count = FInnerList->Count();
  FIndex.reset(new TkwHashTable(count > 0 ? static_cast<Cardinal>(count) : 256));
  for (Integer i = 0; i < count; ++i) FIndex->Add(GetItemKey(FInnerList->Items(i)), i);
  FIndexValid = true;
}

TkwHashTable& TkwIndexedCollectionBase::GetIndex() {
  // RebuildIndex replaces the table object, so the returned reference must not be kept across a
  // later rebuild.
  if (!FIndexValid) RebuildIndex();
  return *FIndex;
}

// ---- TkwClassCollectionBase

TkwClassCollectionBase::TkwClassCollectionBase() : FInnerList(new TClassList) {}

bool TkwClassCollectionBase::IsValidClassType(TClass aClass) const {
  if (!FValidClassType) return true;
  // Once a valid class is set, nullptr is refused; without one it is accepted like any other
  // value.
  return aClass && aClass->InheritsFrom(*FValidClassType);
}

void TkwClassCollectionBase::Add(TClass aClass) {
  if (IsValidClassType(aClass)) FInnerList->Add(aClass);
}

void TkwClassCollectionBase::Clear() {
  FInnerList->Clear();
}

Integer TkwClassCollectionBase::IndexOf(TClass aClass) const {
  return FInnerList->IndexOf(aClass);
}

Integer TkwClassCollectionBase::Remove(TClass aClass) {
  if (!IsValidClassType(aClass)) return -1;
  return FInnerList->Remove(aClass);
}

// ---- TClassArray

TClassArray::TClassArray(std::vector<TClass> aItems) {
  // An empty vector leaves FItems null, so begin and end are both nullptr and two empty arrays
  // count as the same array.
  if (!aItems.empty()) FItems = std::make_shared<const std::vector<TClass>>(std::move(aItems));
}

// ---- TkwClassDictionary

TkwClassDictionary::TkwClassDictionary() : FInnerList(new TStringList) {}

void TkwClassDictionary::Add(const String& aKey, TClass aClass) {
  TCriticalSectionLock lock(FLock);
  FInnerList->AddObject(aKey, ClassAsObject(aClass));
  // This drops only the dictionary's own reference; arrays handed out earlier keep their storage.
  FValueArray = TClassArray();
}

void TkwClassDictionary::Clear() {
  TCriticalSectionLock lock(FLock);
  FInnerList->Clear();
  FValueArray = TClassArray();
}

bool TkwClassDictionary::ContainsKey(const String& aKey) const {
  TCriticalSectionLock lock(FLock);
  return FInnerList->IndexOf(aKey) >= 0;
}

void TkwClassDictionary::Remove(const String& aKey) {
  TCriticalSectionLock lock(FLock);
  Integer index = FInnerList->IndexOf(aKey);
  if (index >= 0) FInnerList->Delete(index);
  FValueArray = TClassArray();
}

bool TkwClassDictionary::TryGetValue(const String& aKey, TClass& aClass) const {
  TCriticalSectionLock lock(FLock);
  Integer index = FInnerList->IndexOf(aKey);
  // A key stored with nullptr looks absent here, though ContainsKey still finds it.
  aClass = index >= 0 ? ObjectAsClass(FInnerList->Objects(index)) : nullptr;
  return aClass != nullptr;
}

TClass TkwClassDictionary::GetItems(const String& Key) const {
  // TryGetValue assigns the result on both outcomes, so it needs no starting value.
  TClass result;
  TryGetValue(Key, result);
  return result;
}

String TkwClassDictionary::GetKeys(Integer Index) const {
  TCriticalSectionLock lock(FLock);
  return FInnerList->Strings(Index);
}

Integer TkwClassDictionary::GetCount() const {
  TCriticalSectionLock lock(FLock);
  return FInnerList->Count();
}

TClassArray TkwClassDictionary::GetValueArray() const {
  TCriticalSectionLock lock(FLock);
  // An empty dictionary looks the same as a cache not yet built, so it runs this block on each
  // call, with no lines to copy.
  if (FValueArray.IsEmpty()) {
    std::vector<TClass> values;
    values.reserve(static_cast<size_t>(FInnerList->Count()));
    for (Integer i = 0; i < FInnerList->Count(); ++i) values.push_back(ObjectAsClass(FInnerList->Objects(i)));
    FValueArray = TClassArray(std::move(values));
  }
  return FValueArray;
}

}  // namespace quillary
