#include <gtest/gtest.h>

#include "core/corelib.h"

namespace quillary {
namespace {

class TTestComponents : public TkwComponentCollectionBase {
  QUILLARY_CLASS(TTestComponents, TkwComponentCollectionBase)
 public:
  void Add(TComponent* c) { FInnerList->Add(c); }
};

TEST(kwComponentCollection, ForgetsFreedComponentsAndNeverOwns) {
  TOwned<TTestComponents> list(NewObject<TTestComponents>());
  TComponent* a = NewObject<TComponent>(nullptr);
  TComponent* b = NewObject<TComponent>(nullptr);
  list->Add(a);
  list->Add(b);
  a->Free();
  EXPECT_EQ(list->Count(), 1);
  list->Clear();
  EXPECT_EQ(list->Count(), 0);
  b->Free();  // still alive after Clear: the list does not own it
}

}  // namespace
}  // namespace quillary
