#include <gtest/gtest.h>

#include <thread>

#include "platform/base/strings.h"

namespace quillary {
namespace {

// Comparisons made while a thread ends, after its own thread-local objects are gone. The main
// thread is in this state when the libraries' unit shut-down runs at exit.
struct TCompareAtThreadExit {
  int* Result;
  ~TCompareAtThreadExit() { *Result = AnsiCompareText(u"TkwUnitType", u"TKWUNITTYPE"); }
};

TEST(CollationTest, WorksWhileAThreadEnds) {
  int result = 99;
  int during = 99;
  std::thread([&] {
    // Constructed before the thread's first comparison, so destroyed after its collators.
    thread_local TCompareAtThreadExit probe{&result};
    during = AnsiCompareText(u"a", u"B");
  }).join();
  EXPECT_LT(during, 0);
  EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace quillary
