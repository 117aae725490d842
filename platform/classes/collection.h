// Collections of persistent items: the form in which component streams store a list of like
// objects (vaCollection).
#pragma once

#include <vector>

#include "platform/classes/component.h"

namespace quillary {

class TCollection;

class TCollectionItem : public TPersistent {
  QUILLARY_CLASS(TCollectionItem, TPersistent)
 public:
  TCollectionItem() = default;
  // Leaves its collection.
  void BeforeDestruction() override;

  TCollection* Collection() const { return FCollection; }
  // Moves the item into aValue (nil: out of any collection).
  void SetCollection(TCollection* aValue);
  // The position in the collection; -1 outside one.
  Integer Index() const;
  void SetIndex(Integer aValue);
  Integer ID() const { return FID; }
  String GetNamePath() const override;

 protected:
  ~TCollectionItem() override = default;
  TPersistent* GetOwner() const override;

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  Integer FID = 0;
};

using TCollectionItemClass = const MetaClass*;

class TCollection : public TPersistent {
  QUILLARY_CLASS(TCollection, TPersistent)
 public:
  // aItemClass must descend from TCollectionItem and be creatable without arguments.
  explicit TCollection(TCollectionItemClass aItemClass = &TCollectionItem::StaticClass(),
                       TPersistent* aOwner = nullptr);
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;
  ~TCollection() override;

  TCollectionItemClass ItemClass() const { return FItemClass; }
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  // Raises EListError for an index out of range.
  TCollectionItem* Items(Integer aIndex) const;
  TCollectionItem* Add();
  TCollectionItem* Insert(Integer aIndex);
  void Delete(Integer aIndex);
  void Clear();
  TCollectionItem* FindItemID(Integer aID) const;
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate() { --FUpdateCount; }
  // Copies the items of another collection, item by item through Assign.
  void Assign(TPersistent* Source) override;
  TPersistent* Owner() const { return FOwner; }
  String GetNamePath() const override;

 protected:
  TPersistent* GetOwner() const override { return FOwner; }

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* aItem, Integer aIndex);
  void RemoveItem(TCollectionItem* aItem);

  TCollectionItemClass FItemClass;
  TPersistent* FOwner;
  std::vector<TCollectionItem*> FItems;
  Integer FNextID = 0;
  Integer FUpdateCount = 0;
};

}  // namespace quillary
