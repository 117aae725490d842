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

// Sameness ignoring case must agree with the collator's order ignoring case, whichever way it
// is worked out.
TEST(CollationTest, SameTextAgreesWithCompareText) {
  for (Char x = u' '; x <= u'~'; ++x)
    for (Char y = u' '; y <= u'~'; ++y) {
      const String a(1, x), b(1, y);
      ASSERT_EQ(AnsiSameText(a, b), AnsiCompareText(a, b) == 0) << int(x) << ' ' << int(y);
    }
  const struct {
    const Char* A;
    const Char* B;
    bool Same;
  } cases[] = {
      {u"Caption", u"CAPTION", true},
      {u"Font.Size", u"font.size", true},
      {u"Width", u"Widths", false},
      {u"", u"", true},
      {u"a b", u"ab", false},
      {u"a-b", u"ab", false},
      {u"Größe", u"GROSSE", false},
      {u"a\x01"
       u"b",
       u"ab", true},
      {u"Élan", u"élan", true},
      {u"Elan", u"élan", false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(AnsiSameText(cases[i].A, cases[i].B), cases[i].Same) << "case " << i;
    EXPECT_EQ(AnsiSameText(cases[i].A, cases[i].B), AnsiCompareText(cases[i].A, cases[i].B) == 0)
        << "case " << i;
  }
}

}  // namespace
}  // namespace quillary
