// Pointer lists: the untyped TList and its typed forms for objects (owning or not), class
// references and counted interface references. An index out of range raises EListError.
#pragma once

#include <vector>

#include "platform/base/exceptions.h"
#include "platform/base/interface.h"
#include "platform/base/object.h"
#include "platform/base/types.h"

namespace quillary {

// Answers < 0, 0 or > 0 as Item1 sorts before, with or after Item2.
using TListSortCompare = Integer (*)(Pointer Item1, Pointer Item2);

enum TListNotification : Byte { lnAdded, lnExtracted, lnDeleted };

class TList : public TObject {
  QUILLARY_CLASS(TList, TObject)
 public:
  TList() = default;
  TList(const TList&) = delete;
  TList& operator=(const TList&) = delete;
  // Leaves the items alone; descendants that own their items release them in their own destructor.
  ~TList() override = default;

  Integer Add(Pointer Item);
  // aIndex may be Count (append).
  void Insert(Integer aIndex, Pointer Item);
  void Delete(Integer aIndex);
  // Removes the first occurrence; answers its former index, -1 when absent.
  Integer Remove(Pointer Item);
  // Removes the first occurrence without releasing it; answers Item, nullptr when absent.
  Pointer Extract(Pointer Item);
  Integer IndexOf(Pointer Item) const;
  // Deletes every entry from the last; when one notification fails, the others still run and the
  // first error is raised afterwards.
  virtual void Clear();

  Integer Count() const { return static_cast<Integer>(FList.size()); }
  // Growing pads with nullptr; shrinking deletes from the end.
  void SetCount(Integer aNewCount);
  Pointer Items(Integer aIndex) const;
  void SetItems(Integer aIndex, Pointer Item);
  Integer Capacity() const { return static_cast<Integer>(FList.capacity()); }
  // Raises EListError below Count.
  void SetCapacity(Integer aNewCapacity);

  void Exchange(Integer aIndex1, Integer aIndex2);
  void Move(Integer aCurIndex, Integer aNewIndex);
  Pointer First() const;
  Pointer Last() const;
  // Sorts with aCompare; items that compare equal keep their order. An inconsistent aCompare
  // gives some order of the same items.
  void Sort(TListSortCompare aCompare);
  // Removes every nullptr entry.
  void Pack();

  // The raw entries, for fast read-only walks.
  const std::vector<Pointer>& List() const { return FList; }

 protected:
  // Called after an item entered (lnAdded) or left the list, extracted or deleted.
  virtual void Notify(Pointer Item, TListNotification Action);
  [[noreturn]] static void Error(const Char* aMessage, Integer aValue);
  void CheckIndex(Integer aIndex) const;

 private:
  std::vector<Pointer> FList;
};

// A list of objects that frees them on Delete, Remove, Clear, SetItems, SetCount and destruction
// while OwnsObjects is on (the default). Extract hands the object back without freeing it.
class TObjectList : public TList {
  QUILLARY_CLASS(TObjectList, TList)
 public:
  TObjectList() = default;
  explicit TObjectList(bool aOwnsObjects) : FOwnsObjects(aOwnsObjects) {}
  ~TObjectList() override;

  Integer Add(TObject* aObject) { return TList::Add(aObject); }
  void Insert(Integer aIndex, TObject* aObject) { TList::Insert(aIndex, aObject); }
  Integer Remove(TObject* aObject) { return TList::Remove(aObject); }
  TObject* Extract(TObject* aObject) { return static_cast<TObject*>(TList::Extract(aObject)); }
  Integer IndexOf(const TObject* aObject) const { return TList::IndexOf(const_cast<TObject*>(aObject)); }
  TObject* Items(Integer aIndex) const { return static_cast<TObject*>(TList::Items(aIndex)); }
  void SetItems(Integer aIndex, TObject* aObject) { TList::SetItems(aIndex, aObject); }
  TObject* First() const { return static_cast<TObject*>(TList::First()); }
  TObject* Last() const { return static_cast<TObject*>(TList::Last()); }
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool aValue) { FOwnsObjects = aValue; }

 protected:
  void Notify(Pointer Item, TListNotification Action) override;

 private:
  bool FOwnsObjects = true;
};

// A list of class references.
class TClassList : public TList {
  QUILLARY_CLASS(TClassList, TList)
 public:
  Integer Add(TClass aClass) { return TList::Add(ToPtr(aClass)); }
  void Insert(Integer aIndex, TClass aClass) { TList::Insert(aIndex, ToPtr(aClass)); }
  Integer Remove(TClass aClass) { return TList::Remove(ToPtr(aClass)); }
  TClass Extract(TClass aClass) { return static_cast<TClass>(TList::Extract(ToPtr(aClass))); }
  Integer IndexOf(TClass aClass) const { return TList::IndexOf(ToPtr(aClass)); }
  TClass Items(Integer aIndex) const { return static_cast<TClass>(TList::Items(aIndex)); }
  void SetItems(Integer aIndex, TClass aClass) { TList::SetItems(aIndex, ToPtr(aClass)); }
  TClass First() const { return static_cast<TClass>(TList::First()); }
  TClass Last() const { return static_cast<TClass>(TList::Last()); }

 private:
  static Pointer ToPtr(TClass aClass) { return const_cast<MetaClass*>(aClass); }
};

// A list of counted interface references: an entry holds one reference (_AddRef on entering,
// _Release on leaving by Delete, Remove, SetItems, Clear or destruction). nullptr entries are allowed.
class TInterfaceList : public TObject {
  QUILLARY_CLASS(TInterfaceList, TObject)
 public:
  TInterfaceList() = default;
  TInterfaceList(const TInterfaceList&) = delete;
  TInterfaceList& operator=(const TInterfaceList&) = delete;
  ~TInterfaceList() override;

  Integer Add(IInterface* aItem);
  void Insert(Integer aIndex, IInterface* aItem);
  void Delete(Integer aIndex);
  Integer Remove(IInterface* aItem);
  // Removes the first occurrence and hands its reference to the caller, who must release it;
  // nullptr when absent.
  IInterface* Extract(IInterface* aItem);
  Integer IndexOf(IInterface* aItem) const;
  // Releases every entry; when one release fails, the others still run and the first error is
  // raised afterwards.
  void Clear();
  void Exchange(Integer aIndex1, Integer aIndex2);
  IInterface* First() const;
  IInterface* Last() const;

  Integer Count() const { return static_cast<Integer>(FList.size()); }
  IInterface* Items(Integer aIndex) const;
  void SetItems(Integer aIndex, IInterface* aItem);

 private:
  void CheckIndex(Integer aIndex) const;
  std::vector<IInterface*> FList;
};

}  // namespace quillary
