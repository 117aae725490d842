#include "platform/classes/collection.h"

#include <gtest/gtest.h>

#include "stream_samples.h"

namespace quillary {
namespace {

using samples::TSampleColumn;

TEST(Collection, ItemsBelongToTheirCollection) {
  TOwned<TCollection> columns(NewObject<TCollection>(&TSampleColumn::StaticClass()));
  auto* first = As<TSampleColumn>(columns->Add());
  auto* second = As<TSampleColumn>(columns->Add());
  second->SetTitle(u"b");
  EXPECT_EQ(second->Index(), 1);
  EXPECT_NE(first->ID(), second->ID());
  first->Free();  // an item freed by itself leaves the collection
  EXPECT_EQ(columns->Count(), 1);
  EXPECT_EQ(columns->Items(0), second);
  EXPECT_EQ(columns->FindItemID(second->ID()), second);
  EXPECT_THROW(columns->Items(1), EListError);
  EXPECT_THROW(columns->Insert(5), EListError);

  TOwned<TCollection> copy(NewObject<TCollection>(&TSampleColumn::StaticClass()));
  copy->Add();
  copy->Add();
  EXPECT_THROW(copy->Assign(columns.get()), EConvertError);  // the items know no Assign
  TOwned<TCollection> plain(NewObject<TCollection>(&TCollection::StaticClass()));
  EXPECT_THROW(plain->Add(), EInvalidCast);  // not an item class
}

// Freeing a large collection costs one step per item (before, each item's removal searched the
// list, so a million items took many minutes; the test's time-out catches that).
TEST(Collection, ALargeCollectionIsFreedWhole) {
  TOwned<TCollection> items(NewObject<TCollection>(&TCollectionItem::StaticClass()));
  constexpr Integer count = 1000000;
  for (Integer i = 0; i < count; ++i) items->Add();
  TCollectionItem* middle = items->Items(count / 2);
  middle->Free();
  EXPECT_EQ(items->Count(), count - 1);
  EXPECT_EQ(items->Items(count / 2)->ID(), count / 2 + 1);
  items->Clear();
  EXPECT_EQ(items->Count(), 0);
  for (Integer i = 0; i < count; ++i) items->Add();
}  // the destructor frees the second million

}  // namespace
}  // namespace quillary
