/*
 * Exercises pointer lists, owning object lists, interface lists, class lists and the string hash,
 * with most weight on what happens to an item when it leaves its list. Plain lists are filled with
 * small integers cast to pointers, which are cast back for comparison. Where ownership matters,
 * the items count their own frees or references in places that outlive the list, so the counts can
 * still be read after its destruction. Items that raise or call back into the list while being
 * released check that the others are still let go and that the list stays usable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/platform.h"

namespace quillary {
namespace {

// An object that records how often it is freed.
class TTracked : public TObject {
  QUILLARY_CLASS(TTracked, TObject)
 public:
  explicit TTracked(int& aFrees) : FFrees(aFrees) {}
  // Counts when destruction begins, so an object that was freed twice would show as 2.
  void BeforeDestruction() override { ++FFrees; }

 private:
  // The counter belongs to the test and must outlive the object, which writes to it while being
  // destroyed.
  int& FFrees;
};

std::vector<int> Values(const TList& aList) {
  std::vector<int> result;
  for (Pointer p : aList.List()) result.push_back(static_cast<int>(reinterpret_cast<intptr_t>(p)));
  return result;
}

// P(0) is the null pointer, so an item made from 0 cannot be told from an empty slot; the result
// of Pack below depends on this.
Pointer P(intptr_t v) {
  return reinterpret_cast<Pointer>(v);
}

TEST(ListTest, IndexErrorsNameTheIndex) {
  TList list;
  list.Add(P(1));
  list.Add(P(2));
  struct Case {
    const char* what;
    void (*call)(TList&);
    const char* message;
  };
  // With two items the valid indexes are 0 and 1. Insert also accepts 2, the end, so its failing
  // case starts at 3.
  const Case cases[] = {
      {"Items", [](TList& l) { l.Items(2); }, "List index out of bounds (2)"},
      {"negative", [](TList& l) { l.Items(-1); }, "List index out of bounds (-1)"},
      {"SetItems", [](TList& l) { l.SetItems(5, nullptr); }, "List index out of bounds (5)"},
      {"Delete", [](TList& l) { l.Delete(2); }, "List index out of bounds (2)"},
      {"Insert past end", [](TList& l) { l.Insert(3, nullptr); }, "List index out of bounds (3)"},
      {"Exchange", [](TList& l) { l.Exchange(0, 7); }, "List index out of bounds (7)"},
      {"Move", [](TList& l) { l.Move(0, 2); }, "List index out of bounds (2)"},
  };
  for (const Case& c : cases) {
    try {
      c.call(list);
      ADD_FAILURE() << c.what << " did not raise";
    } catch (const EListError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.what;
    }
  }
  // The failed calls must change nothing, not even Exchange and Move, whose first index was valid.
  EXPECT_EQ(Values(list), (std::vector<int>{1, 2}));

  TList empty;
  EXPECT_THROW(empty.First(), EListError);
  EXPECT_THROW(empty.Last(), EListError);
}

TEST(ListTest, EditingOperations) {
  TList list;
  for (int v : {1, 2, 3}) list.Add(P(v));
  list.Insert(0, P(0));
  list.Insert(4, P(4));  // at Count appends
  EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 3, 4}));
  // The target is the index the item has afterwards: 0 leaves the front, the others close up, and
  // it ends at index 4.
  list.Move(0, 4);
  EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3, 4, 0}));
  list.Exchange(0, 4);
  EXPECT_EQ(Values(list), (std::vector<int>{0, 2, 3, 4, 1}));
  // Remove answers the index the item had, or -1 when it is not in the list; Extract answers the
  // item itself, or nullptr.
  EXPECT_EQ(list.Remove(P(3)), 2);
  EXPECT_EQ(list.Remove(P(3)), -1);
  EXPECT_EQ(list.Extract(P(4)), P(4));
  EXPECT_EQ(list.Extract(P(4)), nullptr);
  EXPECT_EQ(list.First(), P(0));
  EXPECT_EQ(list.Last(), P(1));
  list.Sort([](Pointer a, Pointer b) {
    return static_cast<Integer>(reinterpret_cast<intptr_t>(a) - reinterpret_cast<intptr_t>(b));
  });
  EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2}));
  // Growing fills up with nulls, giving 0, 1, 2, null, null. Pack then drops every null, and P(0)
  // with them, so 1 and 2 remain.
  list.SetCount(5);
  EXPECT_EQ(list.Items(4), nullptr);
  list.Pack();
  EXPECT_EQ(Values(list), (std::vector<int>{1, 2}));
  EXPECT_THROW(list.SetCapacity(1), EListError);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

// Compares by the tens digit only, so items with equal keys show whether their order is kept.
Integer ByTens(Pointer a, Pointer b) {
  return static_cast<Integer>(reinterpret_cast<intptr_t>(a) / 10 - reinterpret_cast<intptr_t>(b) / 10);
}
unsigned gSortSeed = 1;
// Answers -1, 0 or 1 without looking at the items. The fixed starting seed makes the sequence of
// answers the same on each run.
Integer Arbitrary(Pointer, Pointer) {
  gSortSeed = gSortSeed * 1103515245u + 12345u;
  return static_cast<Integer>((gSortSeed >> 16) % 3) - 1;
}
// Claims a < b and b < a at once, so a sort that relies on the compare to stop a scan would run
// past the ends.
Integer AlwaysLess(Pointer, Pointer) {
  return -1;
}

TEST(ListTest, SortIsStableAndSafeWithAnyCompare) {
  TList list;
  for (int v : {31, 10, 22, 11, 30, 20, 12, 32, 21}) list.Add(P(v));
  list.Sort(&ByTens);
  // Equal tens keep the order in which they were added: 22, 20, 21 for the twenties and 31, 30, 32
  // for the thirties.
  EXPECT_EQ(Values(list), (std::vector<int>{10, 11, 12, 22, 20, 21, 31, 30, 32}));

  // A compare that is no order at all must still leave the same items, read within bounds.
  for (TListSortCompare compare : {&Arbitrary, &AlwaysLess}) {
    TList many;
    std::vector<int> expected;
    for (int v = 1; v <= 300; ++v) {
      many.Add(P(v));
      expected.push_back(v);
    }
    many.Sort(compare);
    std::vector<int> got = Values(many);
    // Any order is acceptable after such a compare, so the result is sorted by value first. A lost
    // or duplicated item then shows as a difference from 1 to 300.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
  }
}

TEST(ObjectListTest, OwningListFreesWhatLeavesItExceptExtracted) {
  int frees[5] = {};
  auto* extracted = new TTracked(frees[4]);
  {
    TObjectList list;
    EXPECT_TRUE(list.OwnsObjects());
    for (int i = 0; i < 4; ++i) list.Add(new TTracked(frees[i]));
    list.Add(extracted);
    list.Delete(0);
    EXPECT_EQ(frees[0], 1);
    // Object 1 moved to index 0 when object 0 was deleted.
    list.Remove(list.Items(0));
    EXPECT_EQ(frees[1], 1);
    EXPECT_EQ(list.Extract(extracted), extracted);
    EXPECT_EQ(frees[4], 0);
    // Declared after the list, this counter is gone before the list is destroyed, so the Clear
    // below has to free the replacement while the counter still exists.
    int replacedFrees = 0;
    list.SetItems(0, new TTracked(replacedFrees));
    EXPECT_EQ(frees[2], 1);  // the replaced object
    list.Clear();
    EXPECT_EQ(replacedFrees, 1);
    EXPECT_EQ(frees[3], 1);
    // A second object shares counter 3, which therefore reaches 1 + 1 = 2 once the list is
    // destroyed.
    list.Add(new TTracked(frees[3]));
  }  // destruction frees the rest
  EXPECT_EQ(frees[3], 2);
  EXPECT_EQ(frees[4], 0);
  // Extract handed the object back to the test, which now has to free it.
  extracted->Free();
}

TEST(ObjectListTest, NonOwningListFreesNothing) {
  int frees = 0;
  TOwned<TTracked> a(new TTracked(frees));
  TOwned<TTracked> b(new TTracked(frees));
  {
    TObjectList list(false);
    list.Add(a.get());
    list.Add(b.get());
    list.Delete(0);
    list.Clear();
    // One entry is left in on purpose, so that destroying the list is covered as well as Delete
    // and Clear.
    list.Add(a.get());
  }
  EXPECT_EQ(frees, 0);
}

TEST(ObjectListTest, ClearFreesAllEvenWhenOneFails) {
  class TFailing : public TObject {
   public:
    void BeforeDestruction() override { throw EInvalidOperation(String(u"cannot free")); }
  };
  int frees = 0;
  TObjectList list;
  list.Add(new TTracked(frees));
  // The failing object sits between two tracked ones. A count of 2 is reached just when Clear
  // carries on past the error and raises it afterwards, with the list already empty.
  list.Add(new TFailing);
  list.Add(new TTracked(frees));
  EXPECT_THROW(list.Clear(), EInvalidOperation);
  EXPECT_EQ(frees, 2);
  EXPECT_EQ(list.Count(), 0);
}

// A counted interface that records its reference count.
class TCounted : public IInterface {
 public:
  HRESULT QueryInterface(const TGUID&, void**) override { return E_NOINTERFACE; }
  Integer _AddRef() override { return ++refs; }
  // Reaching zero does not delete the object, so items can live on the stack and be inspected
  // after their release.
  Integer _Release() override { return --refs; }
  int refs = 0;
};

TEST(InterfaceListTest, EveryEntryHoldsOneReference) {
  TCounted a, b, c;
  {
    TInterfaceList list;
    list.Add(&a);
    list.Add(&a);
    list.Insert(0, &b);
    // A null entry is allowed, and the list must not call _AddRef or _Release through it.
    list.Add(nullptr);
    EXPECT_EQ(a.refs, 2);
    EXPECT_EQ(b.refs, 1);
    list.SetItems(0, &c);  // takes c, releases b
    EXPECT_EQ(b.refs, 0);
    EXPECT_EQ(c.refs, 1);
    EXPECT_EQ(list.Remove(&a), 1);
    EXPECT_EQ(a.refs, 1);
    EXPECT_EQ(list.Extract(&a), &a);
    EXPECT_EQ(a.refs, 1);  // the caller now holds it
    a._Release();
    list.Add(&a);
    list.Delete(list.IndexOf(&a));
    EXPECT_EQ(a.refs, 0);
    list.Add(&b);
    // The list now holds c, null and b, so index 3 is the first one past the end.
    EXPECT_THROW(list.Items(3), EListError);
  }  // destruction releases c and b
  EXPECT_EQ(b.refs, 0);
  EXPECT_EQ(c.refs, 0);
}

TEST(InterfaceListTest, ReleaseThatReentersTheListSeesItConsistent) {
  // Releasing the last reference destroys the item, which looks at the list it was in.
  struct TSelfRemoving : public IInterface {
    TInterfaceList* list = nullptr;
    int seenCount = -1;
    int refs = 0;
    HRESULT QueryInterface(const TGUID&, void**) override { return E_NOINTERFACE; }
    Integer _AddRef() override { return ++refs; }
    Integer _Release() override {
      if (--refs == 0) seenCount = list->IndexOf(this);
      return refs;
    }
  } item;
  TInterfaceList list;
  item.list = &list;
  list.Add(&item);
  // This drops the only reference, so _Release runs in the middle of Clear and calls IndexOf on
  // the same list.
  list.Clear();
  EXPECT_EQ(item.seenCount, -1);
}

TEST(InterfaceListTest, ReleaseThatFailsLeavesNoReferenceHeld) {
  // The last reference of an item whose destruction raises.
  struct TFailingRelease : public TCounted {
    Integer _Release() override {
      // The count drops before the error is raised, so refs shows whether the list called _Release
      // at all.
      --refs;
      throw EInvalidOperation(String(u"cannot free"));
    }
  } failing;
  TCounted a, b;
  {
    TInterfaceList list;
    list.Add(&a);
    list.Add(&failing);
    list.Add(&b);
    EXPECT_THROW(list.Clear(), EInvalidOperation);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(a.refs, 0);
    EXPECT_EQ(b.refs, 0);
    // The same failure is now met by the destructor. An exception leaving a destructor would end
    // the program, so here it must not get out.
    list.Add(&a);
    list.Add(&failing);
  }  // destruction swallows the failure and still releases a
  EXPECT_EQ(a.refs, 0);
  EXPECT_EQ(failing.refs, 0);
}

TEST(ClassListTest, HoldsClassReferences) {
  TClassList list;
  list.Add(&TObject::StaticClass());
  list.Add(&TList::StaticClass());
  // Entries are compared by address, so this relies on StaticClass answering the same object on
  // each call.
  EXPECT_EQ(list.IndexOf(&TList::StaticClass()), 1);
  EXPECT_EQ(list.Items(0), &TObject::StaticClass());
  EXPECT_EQ(list.Remove(&TObject::StaticClass()), 0);
  EXPECT_EQ(list.First(), &TList::StaticClass());
}

TEST(StringHashTest, LookupsFindTheLastAddedExactKey) {
  TStringHash hash(4);
  hash.Add(u"a", 1);
  hash.Add(u"b", 2);
  hash.Add(u"a", 3);
  hash.Add(u"", 9);
  // Of two pairs with the same key the later one answers. Keys are case-sensitive, the empty
  // string is a valid key, and -1 means not found.
  EXPECT_EQ(hash.ValueOf(u"a"), 3);
  EXPECT_EQ(hash.ValueOf(u"A"), -1);
  EXPECT_EQ(hash.ValueOf(u"c"), -1);
  EXPECT_EQ(hash.ValueOf(u""), 9);
  hash.Remove(u"a");
  EXPECT_EQ(hash.ValueOf(u"a"), 1);  // the earlier pair shows again
  EXPECT_TRUE(hash.Modify(u"b", 5));
  // Modify changes an existing pair and answers false for an unknown key.
  EXPECT_FALSE(hash.Modify(u"z", 5));
  EXPECT_EQ(hash.ValueOf(u"b"), 5);
  hash.Clear();
  EXPECT_EQ(hash.ValueOf(u"b"), -1);
}

TEST(StringHashTest, ZeroBucketsStillWork) {
  TStringHash hash(0);
  // A request for no buckets is raised to one, so that there is a place to put a pair.
  EXPECT_EQ(hash.BucketCount(), 1u);
  hash.Add(u"x", 7);
  EXPECT_EQ(hash.ValueOf(u"x"), 7);
}

}  // namespace
}  // namespace quillary
