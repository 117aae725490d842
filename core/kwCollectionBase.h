// Small typed list classes over the platform containers. They are bases: descendants add the
// typed accessors they need.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/interface.h"
#include "platform/base/object.h"
#include "platform/base/sync.h"
#include "platform/base/types.h"
#include "platform/classes/lists.h"
#include "platform/classes/stringhash.h"
#include "platform/classes/stringlist.h"

namespace quillary {

// A list of objects. The inner list does not own its items; a descendant that owns them switches
// ownership on in its constructor, and then Clear, deleting an entry and destruction free them.
class TkwCollectionBase : public TObject {
  QUILLARY_CLASS(TkwCollectionBase, TObject)
 public:
  TkwCollectionBase();
  TkwCollectionBase(const TkwCollectionBase&) = delete;
  TkwCollectionBase& operator=(const TkwCollectionBase&) = delete;
  ~TkwCollectionBase() override = default;

  virtual void Clear();
  Integer Count() const { return FInnerList->Count(); }

 protected:
  TOwned<TObjectList> FInnerList;
};

// A list of counted interface references: adding takes a reference, removing and clearing
// release it.
class TkwInterfaceCollectionBase : public TObject {
  QUILLARY_CLASS(TkwInterfaceCollectionBase, TObject)
 public:
  TkwInterfaceCollectionBase();
  TkwInterfaceCollectionBase(const TkwInterfaceCollectionBase&) = delete;
  TkwInterfaceCollectionBase& operator=(const TkwInterfaceCollectionBase&) = delete;
  ~TkwInterfaceCollectionBase() override = default;

  virtual void Clear();
  Integer Count() const { return FInnerList->Count(); }

 protected:
  TOwned<TInterfaceList> FInnerList;
};

// 32-bit signed integers kept as pointer-sized entries of the inner list.
class TkwIntegerCollection : public TkwCollectionBase {
  QUILLARY_CLASS(TkwIntegerCollection, TkwCollectionBase)
 public:
  // Answers the new index.
  Integer Add(Integer aValue);
  void Delete(Integer aIndex);
  void Insert(Integer aIndex, Integer aValue);
  Integer Items(Integer aIndex) const { return GetItems(aIndex); }
  Integer GetItems(Integer aIndex) const;
  // Replaces the entry when aIndex is below Count; otherwise appends aValue, whatever aIndex was.
  void SetItems(Integer aIndex, Integer aValue);
};

// A string-to-integer hash table; keys compare exactly.
class TkwHashTable : public TStringHash {
  QUILLARY_CLASS(TkwHashTable, TStringHash)
 public:
  explicit TkwHashTable(Cardinal aSize = 256) : TStringHash(aSize) {}
};

// A list with a key index that is rebuilt only when a lookup needs it. Additions, insertions and
// removals just mark the index invalid. When several items share a key, lookups answer the last.
class TkwIndexedCollectionBase : public TkwCollectionBase {
  QUILLARY_CLASS(TkwIndexedCollectionBase, TkwCollectionBase)
 public:
  TkwIndexedCollectionBase();

  void Clear() override;
  // The rebuild waits until the outermost EndUpdate; lookups in between still rebuild an
  // invalid index.
  void BeginUpdate();
  void EndUpdate();
  // nullptr when absent.
  virtual TObject* GetItemForKey(const String& aKey);
  // -1 when absent.
  Integer IndexOfKey(const String& aKey);

  // Kept for descendants, which normalise their keys themselves; the index compares exactly.
  bool CaseSensitive() const { return FCaseSensitive; }
  virtual void SetCaseSensitive(bool Value);

 protected:
  // The key of an item.
  virtual String GetItemKey(TObject* aItem) = 0;
  // Answers the new index.
  virtual Integer InternalAdd(TObject* aItem);
  void InternalInsert(Integer aIndex, TObject* aItem);
  // Answers the former index, -1 when absent.
  virtual Integer InternalRemove(TObject* aItem);
  // A new table with a bucket per item (256 for an empty list), filled in list order.
  virtual void RebuildIndex();
  TkwHashTable& GetIndex();

  bool FCaseSensitive = false;
  TOwned<TkwHashTable> FIndex;
  bool FIndexValid = true;
  Integer FUpdateState = 0;
};

// A list of class references restricted to one class and its descendants.
class TkwClassCollectionBase : public TObject {
  QUILLARY_CLASS(TkwClassCollectionBase, TObject)
 public:
  // True when no valid class is set, else whether aClass is that class or descends from it.
  virtual bool IsValidClassType(TClass aClass) const;
  TkwClassCollectionBase();
  TkwClassCollectionBase(const TkwClassCollectionBase&) = delete;
  TkwClassCollectionBase& operator=(const TkwClassCollectionBase&) = delete;
  ~TkwClassCollectionBase() override = default;

  // Appends a valid class (duplicates are kept); an invalid class is ignored.
  virtual void Add(TClass aClass);
  virtual void Clear();
  // The first occurrence; -1 when absent.
  virtual Integer IndexOf(TClass aClass) const;
  // Removes the first occurrence and answers its former index; -1 when absent or invalid.
  virtual Integer Remove(TClass aClass);
  Integer Count() const { return FInnerList->Count(); }

 protected:
  TClass FValidClassType = nullptr;  // set by descendants in their constructor; nullptr accepts all
  TOwned<TClassList> FInnerList;
};

// An immutable array of class references. Copies share the same storage.
class TClassArray {
 public:
  TClassArray() = default;
  explicit TClassArray(std::vector<TClass> aItems);

  Integer Length() const { return FItems ? static_cast<Integer>(FItems->size()) : 0; }
  bool IsEmpty() const { return Length() == 0; }
  // aIndex must be below Length.
  TClass operator[](Integer aIndex) const { return (*FItems)[static_cast<size_t>(aIndex)]; }
  const TClass* begin() const { return FItems ? FItems->data() : nullptr; }
  const TClass* end() const { return FItems ? FItems->data() + FItems->size() : nullptr; }
  // Whether both refer to the same storage.
  bool SameArray(const TClassArray& aOther) const { return FItems == aOther.FItems; }

 private:
  std::shared_ptr<const std::vector<TClass>> FItems;
};

// A thread-safe dictionary from names to classes, keyed ignoring case by the locale-aware
// comparison. Every operation holds the dictionary's lock for its whole duration.
class TkwClassDictionary : public TObject {
  QUILLARY_CLASS(TkwClassDictionary, TObject)
 public:
  TkwClassDictionary();
  TkwClassDictionary(const TkwClassDictionary&) = delete;
  TkwClassDictionary& operator=(const TkwClassDictionary&) = delete;
  ~TkwClassDictionary() override = default;

  // A key already present is added again; lookups find the first line.
  void Add(const String& aKey, TClass aClass);
  void Clear();
  bool ContainsKey(const String& aKey) const;
  // Deletes the first line with aKey, if any.
  void Remove(const String& aKey);
  // aClass gets the class of the first line with aKey (nullptr when absent); answers whether it
  // is not nullptr.
  bool TryGetValue(const String& aKey, TClass& aClass) const;
  TClass GetItems(const String& Key) const;
  String GetKeys(Integer Index) const;
  Integer GetCount() const;
  // The classes of all lines in list order, built once per change. The caller shares the array;
  // later changes make a new one and leave this one as it is.
  TClassArray GetValueArray() const;

  Integer Count() const { return GetCount(); }
  TClassArray ValueArray() const { return GetValueArray(); }
  TClass Items(const String& Key) const { return GetItems(Key); }
  String Keys(Integer Index) const { return GetKeys(Index); }

 private:
  TOwned<TStringList> FInnerList;
  mutable TCriticalSection FLock;
  mutable TClassArray FValueArray;
};

}  // namespace quillary
