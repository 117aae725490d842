/*
 * Tests the collection classes of corelib: object, interface, integer, keyed and class lists, and
 * the class dictionary. Small descendants open up the inner lists and count frees, references,
 * rebuilds and key reads, so that a test can check when something happens as well as the result.
 * The last tests cover the dictionary's array snapshots and its use from several threads.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/corelib.h"

namespace quillary {
namespace {

// Counts its destruction in an integer of the test, held by reference, so that counter must
// outlive the object.
class TTracked : public TObject {
  QUILLARY_CLASS(TTracked, TObject)
 public:
  explicit TTracked(int& aFrees, String aKey = String()) : Key(std::move(aKey)), FFrees(aFrees) {}
  void BeforeDestruction() override { ++FFrees; }
  String Key;

 private:
  int& FFrees;
};

// A plain collection and an owning one, as a parameter list would be.
class TPlainCollection : public TkwCollectionBase {
  QUILLARY_CLASS(TPlainCollection, TkwCollectionBase)
 public:
  void Add(TObject* aItem) { FInnerList->Add(aItem); }
  void Delete(Integer aIndex) { FInnerList->Delete(aIndex); }
};

class TOwningCollection : public TPlainCollection {
  QUILLARY_CLASS(TOwningCollection, TPlainCollection)
 public:
  // This switch alone makes Delete, Clear and the destructor free the items.
  TOwningCollection() { FInnerList->SetOwnsObjects(true); }
};

TEST(kwCollectionBaseTest, OwningDescendantFreesItsItemsPlainBaseDoesNot) {
  int frees = 0;
  {
    TOwningCollection owning;
    owning.Add(new TTracked(frees));
    owning.Add(new TTracked(frees));
    owning.Add(new TTracked(frees));
    // Deleting frees one item at once; Clear then frees the other two, which makes 3.
    owning.Delete(0);
    EXPECT_EQ(frees, 1);
    owning.Clear();
    EXPECT_EQ(frees, 3);
    EXPECT_EQ(owning.Count(), 0);
    // Added after Clear so that the destructor has an item to free at the end of the block: the
    // fourth.
    owning.Add(new TTracked(frees));
  }
  EXPECT_EQ(frees, 4);

  int kept = 0;
  // The item belongs to this pointer, so a free by the plain list would be a second one. The count
  // has to stay 0 through both Clear and the list's destruction.
  TOwned<TTracked> item(new TTracked(kept));
  {
    TPlainCollection plain;
    plain.Add(item.get());
    plain.Clear();
    plain.Add(item.get());
  }
  EXPECT_EQ(kept, 0);
}

TEST(kwCollectionBaseTest, VirtualConstructorThroughTheClassReference) {
  // Creates the object from its class reference alone, without naming the constructor.
  TOwned<TObject> made(TOwningCollection::StaticClass().Create());
  ASSERT_TRUE(Is<TOwningCollection>(made.get()));
  EXPECT_FALSE(TkwIndexedCollectionBase::StaticClass().CanCreate());  // abstract
}

// Starts at 0 and does not delete itself on the last release, so it can live on the stack and its
// count can be read after the list is gone.
class TCounted : public IInterface {
 public:
  HRESULT QueryInterface(const TGUID&, void**) override { return E_NOINTERFACE; }
  Integer _AddRef() override { return ++refs; }
  Integer _Release() override { return --refs; }
  int refs = 0;
};

class TInterfaces : public TkwInterfaceCollectionBase {
  QUILLARY_CLASS(TInterfaces, TkwInterfaceCollectionBase)
 public:
  void Add(IInterface* aItem) { FInnerList->Add(aItem); }
};

TEST(kwInterfaceCollectionTest, HoldsOneReferencePerEntry) {
  TCounted a, b;
  {
    TInterfaces list;
    list.Add(&a);
    // The same object entered twice holds two references, and Clear has to give back both.
    list.Add(&a);
    EXPECT_EQ(a.refs, 2);
    list.Clear();
    EXPECT_EQ(a.refs, 0);
    list.Add(&b);
    EXPECT_EQ(list.Count(), 1);
  }
  EXPECT_EQ(b.refs, 0);
}

TEST(kwIntegerCollectionTest, SetItemsReplacesBelowCountAndAppendsOtherwise) {
  TkwIntegerCollection list;
  EXPECT_EQ(list.Add(10), 0);
  EXPECT_EQ(list.Add(-20), 1);
  // Index 5 is beyond the two items, so 7 is appended at index 2 and no gap is filled.
  list.SetItems(5, 7);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Items(2), 7);
  list.SetItems(0, 0);
  // An index equal to Count also appends. The list goes from 10, -20, 7 to 0, -20, 7, then gains
  // the largest Integer at the end and the smallest in front.
  list.SetItems(3, 2147483647);
  list.Insert(0, -2147483647 - 1);
  std::vector<Integer> values;
  for (Integer i = 0; i < list.Count(); ++i) values.push_back(list.GetItems(i));
  EXPECT_EQ(values, (std::vector<Integer>{-2147483647 - 1, 0, -20, 7, 2147483647}));
  // Removes the 0, so -20 moves to index 1. Four items remain, which makes 4 the first invalid
  // index. A negative index raises an error and does not append.
  list.Delete(1);
  EXPECT_EQ(list.Items(1), -20);
  EXPECT_THROW(list.Items(4), EListError);
  EXPECT_THROW(list.SetItems(-1, 3), EListError);
}

// Items keyed by their Key field; it counts rebuilds and key reads.
class TKeyedCollection : public TkwIndexedCollectionBase {
  QUILLARY_CLASS(TKeyedCollection, TkwIndexedCollectionBase)
 public:
  TKeyedCollection() { FInnerList->SetOwnsObjects(true); }
  using TkwIndexedCollectionBase::InternalAdd;
  using TkwIndexedCollectionBase::InternalInsert;
  using TkwIndexedCollectionBase::InternalRemove;
  Cardinal Buckets() { return GetIndex().BucketCount(); }
  int rebuilds = 0;
  int keyReads = 0;

 protected:
  String GetItemKey(TObject* aItem) override {
    ++keyReads;
    return static_cast<TTracked*>(aItem)->Key;
  }
  // Counts the call and leaves the work to the base class.
  void RebuildIndex() override {
    ++rebuilds;
    TkwIndexedCollectionBase::RebuildIndex();
  }
};

TEST(kwIndexedCollectionTest, LookupsAnswerTheLastItemWithTheKey) {
  int frees = 0;
  TKeyedCollection list;
  auto* first = new TTracked(frees, u"A");
  auto* second = new TTracked(frees, u"A");
  list.InternalAdd(first);
  list.InternalAdd(new TTracked(frees, u"B"));
  list.InternalAdd(second);
  EXPECT_EQ(list.keyReads, 0);  // nothing is hashed on change
  // Key "A" stands at 0 and 2, and the later item wins.
  EXPECT_EQ(list.GetItemForKey(u"A"), second);
  EXPECT_EQ(list.IndexOfKey(u"A"), 2);
  EXPECT_EQ(list.IndexOfKey(u"a"), -1);  // the index compares exactly
  EXPECT_EQ(list.GetItemForKey(u"C"), nullptr);
  EXPECT_EQ(list.Buckets(), 3u);
  // Returns the index the item had and also frees it, since the list owns its items; second must
  // not be used after this. The earlier "A" is then found again.
  EXPECT_EQ(list.InternalRemove(second), 2);
  EXPECT_EQ(list.GetItemForKey(u"A"), first);
  // Inserting in front moves "B" from index 1 to 2, so the lookup must not answer from the old
  // index.
  list.InternalInsert(0, new TTracked(frees, u"C"));
  EXPECT_EQ(list.IndexOfKey(u"B"), 2);
  list.Clear();
  // One item was freed by InternalRemove and three by Clear.
  EXPECT_EQ(frees, 4);
  EXPECT_EQ(list.GetItemForKey(u"A"), nullptr);
  TTracked* lone = new TTracked(frees, u"D");
  list.InternalAdd(lone);
  list.InternalRemove(lone);
  EXPECT_EQ(list.Buckets(), 256u);  // rebuilt for an empty list
}

TEST(kwIndexedCollectionTest, UpdatesRebuildOnceAtTheOutermostEnd) {
  int frees = 0;
  TKeyedCollection list;
  list.BeginUpdate();
  list.BeginUpdate();
  list.InternalAdd(new TTracked(frees, u"A"));
  // Closes only the inner level, so no rebuild may happen yet.
  list.EndUpdate();
  EXPECT_EQ(list.rebuilds, 0);
  list.InternalAdd(new TTracked(frees, u"B"));
  EXPECT_EQ(list.IndexOfKey(u"B"), 1);  // a lookup during an update still sees the change
  EXPECT_EQ(list.rebuilds, 1);
  // The outermost end rebuilds even though the lookup has just done so, hence 2.
  list.EndUpdate();
  EXPECT_EQ(list.rebuilds, 2);
  list.EndUpdate();  // unbalanced: nothing happens
  EXPECT_EQ(list.rebuilds, 2);
  EXPECT_EQ(list.IndexOfKey(u"A"), 0);
  EXPECT_EQ(list.rebuilds, 2);  // still valid
  list.SetCaseSensitive(true);
  EXPECT_TRUE(list.CaseSensitive());
}

// Together with TObject these two form a chain of three classes: an ancestor to refuse, the valid
// class itself and a descendant to accept.
class TBasePersistent : public TObject {
  QUILLARY_CLASS(TBasePersistent, TObject)
};
class TBaseComponent : public TBasePersistent {
  QUILLARY_CLASS(TBaseComponent, TBasePersistent)
};

class TPersistentClasses : public TkwClassCollectionBase {
  QUILLARY_CLASS(TPersistentClasses, TkwClassCollectionBase)
 public:
  explicit TPersistentClasses(TClass aValid) { FValidClassType = aValid; }
};

TEST(kwClassCollectionTest, OnlyValidClassesEnter) {
  TPersistentClasses list(&TBasePersistent::StaticClass());
  // A class above the valid one and nil are both dropped without an error.
  list.Add(&TObject::StaticClass());
  list.Add(nullptr);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Remove(&TObject::StaticClass()), -1);
  list.Add(&TBaseComponent::StaticClass());
  list.Add(&TBasePersistent::StaticClass());
  // Duplicates are allowed, and IndexOf and Remove take the first. After the removal the remaining
  // entry has moved from index 2 to 1.
  list.Add(&TBaseComponent::StaticClass());
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.IndexOf(&TBaseComponent::StaticClass()), 0);
  EXPECT_EQ(list.Remove(&TBaseComponent::StaticClass()), 0);
  EXPECT_EQ(list.IndexOf(&TBaseComponent::StaticClass()), 1);
  EXPECT_EQ(list.IndexOf(&TObject::StaticClass()), -1);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);

  // With nil as the valid class there is no restriction.
  TPersistentClasses any(nullptr);
  any.Add(&TObject::StaticClass());
  EXPECT_TRUE(any.IsValidClassType(&TBaseComponent::StaticClass()));
  EXPECT_EQ(any.Count(), 1);
}

TEST(kwClassDictionaryTest, KeysIgnoreCaseAndTheFirstLineWins) {
  TkwClassDictionary dict;
  dict.Add(u"TBase", &TBasePersistent::StaticClass());
  dict.Add(u"tbase", &TObject::StaticClass());
  EXPECT_TRUE(dict.ContainsKey(u"TBASE"));
  EXPECT_EQ(dict.GetItems(u"tBase"), &TBasePersistent::StaticClass());
  // Starts with a class so that the test can see a failed lookup reset it to nil.
  TClass found = &TObject::StaticClass();
  EXPECT_FALSE(dict.TryGetValue(u"missing", found));
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(dict.Keys(1), u"tbase");
  EXPECT_EQ(dict.Count(), 2);
  EXPECT_THROW(dict.GetKeys(2), EStringListError);
  // Removes only the first matching line, so the second one, hidden until now, answers the next
  // lookup.
  dict.Remove(u"TBASE");
  EXPECT_EQ(dict.Items(u"TBase"), &TObject::StaticClass());
  // A key with a nil class is present, yet TryGetValue reports it as not found.
  dict.Add(u"none", nullptr);
  EXPECT_TRUE(dict.ContainsKey(u"none"));
  EXPECT_FALSE(dict.TryGetValue(u"none", found));
}

TEST(kwClassDictionaryTest, ValueArrayFollowsChangesAndHandedOutArraysStay) {
  TkwClassDictionary dict;
  EXPECT_TRUE(dict.GetValueArray().IsEmpty());
  dict.Add(u"a", &TBasePersistent::StaticClass());
  dict.Add(u"b", &TBaseComponent::StaticClass());
  TClassArray before = dict.ValueArray();
  ASSERT_EQ(before.Length(), 2);
  EXPECT_TRUE(before.SameArray(dict.ValueArray()));  // built once per change
  // The change makes the next call build a new array, while the one handed out before still lists
  // both classes.
  dict.Remove(u"A");
  TClassArray after = dict.ValueArray();
  ASSERT_EQ(after.Length(), 1);
  EXPECT_EQ(after[0], &TBaseComponent::StaticClass());
  EXPECT_EQ(std::vector<TClass>(before.begin(), before.end()),
            (std::vector<TClass>{&TBasePersistent::StaticClass(), &TBaseComponent::StaticClass()}));
  dict.Clear();
  EXPECT_TRUE(dict.ValueArray().IsEmpty());
  EXPECT_EQ(after.Length(), 1);
}

// Each thread puts its own number into its keys, so no two threads touch the same key.
TEST(kwClassDictionaryTest, ConcurrentUse) {
  TkwClassDictionary dict;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&dict, t] {
      for (int i = 0; i < 200; ++i) {
        String key = IntToStr(t) + u"-" + IntToStr(i);
        dict.Add(key, &TBaseComponent::StaticClass());
        // Walks a snapshot while the other threads add and remove.
        for (TClass c : dict.ValueArray()) ASSERT_EQ(c, &TBaseComponent::StaticClass());
        // Drops the odd numbers, 100 of each thread's 200 keys, which leaves 4 * 100 = 400.
        if (i % 2) dict.Remove(key);
      }
    });
  }
  // All threads must have ended before the totals are checked and dict goes out of scope.
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(dict.Count(), 400);
  EXPECT_EQ(dict.ValueArray().Length(), 400);
}

}  // namespace
}  // namespace quillary
