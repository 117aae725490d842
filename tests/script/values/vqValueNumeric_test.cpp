/*
 * Checks arithmetic, comparison, assignment and text forms of the numeric script values, mostly
 * through tables of operand specs. CombineValue and CompareValue return a new temporary value that
 * goes into the bin of the owning program, or null when the operands do not fit. SetValue instead
 * converts into the existing target and returns false when it refuses the source. Numbers that
 * cannot be represented raise exceptions in several of these paths, so refusal and failure are
 * tested apart. Table loops that need a program build a new fixture for each case, which keeps bin
 * counts and values independent.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/exceptions.h"
#include "script/script_nodes.h"
#include "script/values/vqValue.h"

namespace quillary {
namespace {

using testing::Describe;
using testing::TValueFixture;

// An operand is a kind, a colon and its text: i is Integer, l Int64, f Single, d Double, e
// Extended and c Currency. The word nil stands for a missing operand, as unary operators have.
struct TCombineCase {
  const char* left;
  TvqTokenType op;
  const char* right;
  const char* result;  // "<class> <text>" or "nil"
};

TEST(NumericValues, CombineChoosesTheResultClassByOperandsAndValue) {
  // A whole result becomes an Integer while its size stays below 2147483647; at that size it
  // becomes an Int64, so 2147483646 + 1 already changes class. Two Int64 operands keep Int64 even
  // for 5 + 3, whereas Int64 with Integer gives Integer 8. A fraction, or a whole number too large
  // for Int64, gives Extended. For ttDiv the operands are cut first: 7.9 div 2 is 7 div 2, which
  // is 3. Dividing by an exact zero gives 0.
  const TCombineCase cases[] = {
      {"i:2147483646", ttPlus, "i:0", "TvqIntegerValue 2147483646"},
      {"i:2147483646", ttPlus, "i:1", "TvqInt64Value 2147483647"},
      {"i:2147483647", ttUnaryMinus, "nil", "TvqInt64Value -2147483647"},
      {"i:-2147483646", ttMinus, "i:1", "TvqInt64Value -2147483647"},
      {"i:7", ttDiv, "i:2", "TvqIntegerValue 3"},
      {"i:-7", ttDiv, "i:2", "TvqIntegerValue -3"},
      {"i:-7", ttMod, "i:2", "TvqIntegerValue -1"},
      {"d:7.9", ttDiv, "i:2", "TvqIntegerValue 3"},
      {"i:6", ttSlash, "i:2", "TvqIntegerValue 3"},
      {"i:7", ttSlash, "i:2", "TvqExtendedValue 3.5"},
      {"i:1", ttSlash, "i:3", "TvqExtendedValue 0.333333333333333"},
      {"d:0.5", ttStar, "i:4", "TvqIntegerValue 2"},
      {"d:1.5", ttPlus, "d:1.5", "TvqIntegerValue 3"},
      {"c:2.5", ttStar, "i:2", "TvqIntegerValue 5"},
      {"i:5", ttSlash, "i:0", "TvqIntegerValue 0"},
      {"i:5", ttDiv, "i:0", "TvqIntegerValue 0"},
      {"d:5", ttDiv, "d:0", "TvqIntegerValue 0"},
      {"l:5", ttPlus, "i:3", "TvqIntegerValue 8"},
      {"l:5", ttPlus, "l:3", "TvqInt64Value 8"},
      {"l:5", ttUnaryPlus, "nil", "TvqIntegerValue 5"},
      {"l:9007199254740993", ttPlus, "i:0", "TvqInt64Value 9007199254740993"},
      {"l:4611686018427387904", ttStar, "i:-2", "TvqInt64Value -9223372036854775808"},
      {"d:1e20", ttPlus, "i:0", "TvqExtendedValue 1E20"},
      {"l:9223372036854775807", ttPlus, "d:1", "TvqExtendedValue 9.22337203685478E18"},
      {"dt:45000.5", ttPlus, "i:1", "TvqExtendedValue 45001.5"},
      {"dt:45000", ttPlus, "i:1", "TvqIntegerValue 45001"},
      {"i:1", ttPlus, "b:1", "TvqIntegerValue 2"},
      {"i:3", ttStar, "en:2", "TvqIntegerValue 6"},
      {"i:1", ttPlus, "v:5", "TvqIntegerValue 6"},
      {"f:0.25", ttPlus, "f:0.5", "TvqExtendedValue 0.75"},
      {"i:5", ttAnd, "i:3", "TvqIntegerValue 0"},
      {"l:5", ttXor, "l:3", "TvqInt64Value 0"},
      {"i:5", ttNot, "nil", "nil"},
      {"i:5", ttPlus, "nil", "nil"},
      {"i:5", ttPlus, "s:a", "nil"},
      {"i:5", ttPlus, "ch:a", "nil"},
  };
  for (const TCombineCase& c : cases) {
    TValueFixture f;
    TvqValue* left = f.Literal(c.left);
    TvqValue* right = f.Literal(c.right);
    TvqValue* result = left->CombineValue(right, c.op);
    EXPECT_EQ(Describe(result), c.result) << c.left << " " << int(c.op) << " " << c.right;
    if (result) {
      // The caller does not free the result, because the bin holds it. A count of exactly 1 also
      // shows that no intermediate value was filed.
      EXPECT_TRUE(result->IsTemporary());
      EXPECT_EQ(f.Bin()->Count(), 1);
    }
  }
}

TEST(NumericValues, EdgesRaiseDefinedErrors) {
  struct TCase {
    const char* left;
    TvqTokenType op;
    const char* right;
    const MetaClass& error;
  };
  // A divisor of 0.5 is not zero, so it misses the rule that answers 0, but it is cut to 0 and
  // then raises. The lowest Int64 has no positive counterpart, which makes division by -1 and
  // negation overflow. Doubling 4611686018427387904 gives 2 to the power 63, one above the highest
  // Int64. NaN, infinity and 1e300 have no integer form.
  const TCase cases[] = {
      {"i:5", ttMod, "i:0", EDivByZero::StaticClass()},
      {"d:5", ttDiv, "d:0.5", EDivByZero::StaticClass()},
      {"d:5", ttMod, "d:0.5", EDivByZero::StaticClass()},
      {"l:-9223372036854775808", ttDiv, "i:-1", EIntOverflow::StaticClass()},
      {"l:-9223372036854775808", ttMod, "i:-1", EIntOverflow::StaticClass()},
      {"l:-9223372036854775808", ttUnaryMinus, "nil", EIntOverflow::StaticClass()},
      {"l:9223372036854775807", ttPlus, "i:1", EIntOverflow::StaticClass()},
      {"l:4611686018427387904", ttStar, "l:2", EIntOverflow::StaticClass()},
      {"d:nan", ttDiv, "i:1", EInvalidOp::StaticClass()},
      {"d:inf", ttMod, "i:7", EInvalidOp::StaticClass()},
      {"d:1e300", ttMod, "i:7", EInvalidOp::StaticClass()},
  };
  for (const TCase& c : cases) {
    TValueFixture f;
    TvqValue* left = f.Literal(c.left);
    try {
      left->CombineValue(f.Literal(c.right), c.op);
      // This line is reached just when nothing was thrown, so a silent result counts as a failure.
      ADD_FAILURE() << c.left << " " << int(c.op) << " " << c.right << " did not raise";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.InheritsFrom(c.error)) << c.left << ": " << e.what();
      EXPECT_FALSE(e.Message().empty());
    }
    // The failure must come before a temporary is filed, otherwise a half-made result would stay
    // in the bin.
    EXPECT_EQ(f.Bin()->Count(), 0);
  }
}

TEST(NumericValues, CompareGivesABooleanAndIntegersCompareExactly) {
  struct TCase {
    const char* left;
    TvqTokenType op;
    const char* right;
    const char* result;
  };
  // 9007199254740993 is 2 to the power 53 plus 1, which a Double would round to its neighbour; the
  // greater-than row therefore fails if integers are compared as floating point. An operator that
  // is no comparison, such as ttIs, gives False, while an operand that does not fit gives no value
  // at all.
  const TCase cases[] = {
      {"i:3", ttEqual, "e:3", "TvqBooleanValue True"},
      {"i:3", ttNe, "i:3", "TvqBooleanValue False"},
      {"i:1", ttLt, "d:1.5", "TvqBooleanValue True"},
      {"d:1.5", ttGe, "c:1.5", "TvqBooleanValue True"},
      {"i:2", ttLe, "i:1", "TvqBooleanValue False"},
      {"l:9007199254740993", ttGt, "l:9007199254740992", "TvqBooleanValue True"},
      {"l:9007199254740993", ttEqual, "i:0", "TvqBooleanValue False"},
      {"i:1", ttEqual, "b:1", "TvqBooleanValue True"},
      {"da:2", ttLt, "t:2.5", "TvqBooleanValue True"},
      {"i:2", ttIs, "i:2", "TvqBooleanValue False"},
      {"i:1", ttEqual, "s:1", "nil"},
      {"i:1", ttEqual, "nil", "nil"},
  };
  for (const TCase& c : cases) {
    TValueFixture f;
    EXPECT_EQ(Describe(f.Literal(c.left)->CompareValue(f.Literal(c.right), c.op)), c.result)
        << c.left << " " << int(c.op) << " " << c.right;
  }
}

TEST(NumericValues, ValuesOutsideAProgramCannotMakeTemporaries) {
  // These two have no program above them and hence no bin. A comparison has a result to file and
  // raises, but ttNot on a number yields nothing, so it never needs the bin.
  TOwned<TvqValue> a(testing::MakeValue("i:1")), b(testing::MakeValue("i:2"));
  try {
    a->CompareValue(b.get(), ttEqual);
    ADD_FAILURE() << "no error";
  } catch (const ECodeError& e) {
    EXPECT_EQ(e.Message(), u"TvqValue.SetThrowAwayBin: aThrowAwayBin is nil");
  }
  EXPECT_EQ(a->CombineValue(nullptr, ttNot), nullptr);  // nothing to make, nothing raised
}

struct TAssignCase {
  const char* target;
  const char* source;
  bool accepted;
  // For a refused source this is the starting value, which proves that the target was left alone.
  const char* text;  // the target's text afterwards
};

TEST(NumericValues, AssignmentConvertsByTheAcceptanceLists) {
  // Conversion to a whole number cuts toward zero, so -3.99 becomes -3. An Int64 put into an
  // Integer keeps its low 32 bits: 4294967297 is 2 to the power 32 plus 1 and becomes 1. Currency
  // has four decimals and rounds halves to the even digit, hence 0.00025 gives 0.0002 and 0.00035
  // gives 0.0004. The floating classes differ over dates: Double and Extended take a date-time,
  // Single does not, and Double refuses a plain date or time.
  const TAssignCase cases[] = {
      {"i:7", "d:3.99", true, "3"},
      {"i:7", "d:-3.99", true, "-3"},
      {"i:7", "c:1.23", true, "1"},
      {"i:7", "c:-1.99", true, "-1"},
      {"i:7", "l:4294967297", true, "1"},
      {"i:7", "b:1", true, "1"},
      {"i:7", "en:2", true, "2"},
      {"i:7", "v:42", true, "42"},
      {"i:7", "dt:45000", false, "7"},
      {"i:7", "da:45000", false, "7"},
      {"i:7", "s:5", false, "7"},
      {"i:7", "ch:5", false, "7"},
      {"l:7", "i:-5", true, "-5"},
      {"l:7", "d:1e18", true, "1000000000000000000"},
      {"l:7", "c:12.5", true, "12"},
      {"c:0", "d:1.23456", true, "1.2346"},
      {"c:0", "d:0.00025", true, "0.0002"},
      {"c:0", "d:0.00035", true, "0.0004"},
      {"c:0", "i:3", true, "3"},
      {"c:0", "b:1", true, "1"},
      {"c:0", "dt:2", false, "0"},
      {"d:0", "dt:45000.25", true, "45000.25"},
      {"d:0", "da:45000", false, "0"},
      {"d:0", "t:0.5", false, "0"},
      {"d:0", "c:1.5", true, "1.5"},
      {"d:0", "f:0.5", true, "0.5"},
      {"e:0", "dt:2.5", true, "2.5"},
      {"f:0", "d:0.1", true, "0.1"},
      {"f:0", "dt:2.5", false, "0"},
      {"f:0", "v:3", true, "3"},
  };
  for (const TAssignCase& c : cases) {
    TValueFixture f;
    TvqValue* target = f.Literal(c.target);
    EXPECT_EQ(target->SetValue(f.Literal(c.source)), c.accepted) << c.target << " := " << c.source;
    EXPECT_EQ(UTF8Encode(target->AsString()), c.text) << c.target << " := " << c.source;
  }
}

// These sources are of an accepted class, so SetValue does not return false; the number itself is
// what fails. Currency is an Int64 scaled by 10000, so the highest Int64 is far beyond its range.
TEST(NumericValues, AssignmentsThatCannotBeRepresentedRaise) {
  struct TCase {
    const char* target;
    const char* source;
    const MetaClass& error;
  };
  const TCase cases[] = {
      {"l:0", "d:1e19", EInvalidOp::StaticClass()},
      {"i:0", "d:nan", EInvalidOp::StaticClass()},
      {"c:0", "d:1e300", EOverflow::StaticClass()},
      {"c:0", "l:9223372036854775807", EOverflow::StaticClass()},
      {"c:0", "d:nan", EInvalidOp::StaticClass()},
      {"i:0", "vnull", EVariantError::StaticClass()},
  };
  for (const TCase& c : cases) {
    TValueFixture f;
    TvqValue* target = f.Literal(c.target);
    try {
      target->SetValue(f.Literal(c.source));
      ADD_FAILURE() << c.target << " := " << c.source << " did not raise";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.InheritsFrom(c.error)) << c.target << " := " << c.source << ": " << e.what();
    }
  }
}

// A Single ends near 3.4e38. Larger numbers become an infinity with the same sign and do not
// raise, both through SetValue and through the typed setter.
TEST(NumericValues, SingleBeyondItsRangeIsAnInfinity) {
  TValueFixture f;
  auto* single = static_cast<TvqSingleValue*>(f.Literal("f:0"));
  EXPECT_TRUE(single->SetValue(f.Literal("d:1e300")));
  EXPECT_TRUE(std::isinf(single->Value()));
  single->SetSingleValue(-1e39);
  EXPECT_TRUE(std::isinf(single->Value()) && single->Value() < 0);
}

TEST(NumericValues, TextForms) {
  struct TCase {
    const char* value;
    const char* text;
  };
  // A Double shows at most 15 significant digits and then switches to an exponent. A Single shows
  // fewer, so 0.1 does not reveal the digits that widening would add. Currency prints its four
  // decimals exactly, even with 16 digits in all.
  const TCase cases[] = {
      {"i:-5", "-5"},
      {"l:-9223372036854775808", "-9223372036854775808"},
      {"d:0.1", "0.1"},
      {"d:123456789012345678", "1.23456789012346E17"},
      {"f:0.1", "0.1"},
      {"f:3.14159265", "3.1415927"},
      {"e:0.1", "0.1"},
      {"c:1.2346", "1.2346"},
      {"c:-123456789012.3456", "-123456789012.3456"},
      {"c:-5", "-5"},
  };
  for (const TCase& c : cases) {
    TOwned<TvqValue> v(testing::MakeValue(c.value));
    EXPECT_EQ(UTF8Encode(v->AsString()), c.text) << c.value;
  }
}

TEST(NumericValues, CloneAndPointerAndSetters) {
  TValueFixture f;
  auto* source = static_cast<TvqInt64Value*>(f.Literal("l:12345678901"));
  TOwned<TvqValue> copy = vqCopyValue(source);
  EXPECT_EQ(Describe(copy.get()), "TvqInt64Value 12345678901");
  *static_cast<Int64*>(copy->GetPointerToValue()) = 5;
  EXPECT_EQ(source->Value(), 12345678901);
  EXPECT_EQ(copy->DataType(), daInt64);

  auto* integer = static_cast<TvqIntegerValue*>(f.Literal("i:0"));
  // Clone also takes a source of another class; the value is then converted as in an assignment,
  // and 2.7 is cut to 2.
  integer->Clone(f.Literal("d:2.7"));  // through the converter
  EXPECT_EQ(integer->Value(), 2);
}

}  // namespace
}  // namespace quillary
