/*
 * Pins down how Variant stores, converts, computes and compares values, mostly with tables: a
 * struct names the operands and the expected outcome, and one loop checks each row. Failures go
 * through ErrorOf, which turns an exception into text holding its class and message, so a table
 * can expect both. Expected texts use a decimal point and month-first dates, so the test that
 * changes the global format settings restores them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/platform.h"

namespace quillary {
namespace {

// Takes the amount in ten-thousandths, the raw unit of Currency: 15000 is 1.5 and 1 is 0.0001.
Variant Cur(Int64 raw) {
  return Variant(Currency::FromRaw(raw));
}

// Runs f and answers the message of the EVariantError (or other Exception) it raises, or "" when it
// raises nothing.
template <class E = Exception>
String ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const E& e) {
    // Caught by reference, so ClassName() names the class actually raised, not E. An exception
    // that is not an E passes on to the test.
    return e.ClassName() + u": " + e.Message();
  }
  return String();
}

TEST(Variant, TypeCodesOfConstructedValues) {
  // A Char and UTF-16 text are both stored as varUString and narrow text as varString; varOleStr
  // has to be asked for by type.
  struct Case {
    Variant v;
    TVarType type;
  } cases[] = {
      {Variant(), varEmpty},
      {Unassigned(), varEmpty},
      {Null(), varNull},
      {Variant(true), varBoolean},
      {Variant(ShortInt(-1)), varShortInt},
      {Variant(Byte(1)), varByte},
      {Variant(SmallInt(1)), varSmallint},
      {Variant(Word(1)), varWord},
      {Variant(Integer(1)), varInteger},
      {Variant(LongWord(1)), varLongWord},
      {Variant(Int64(1)), varInt64},
      {Variant(UInt64(1)), varUInt64},
      {Variant(1.5f), varSingle},
      {Variant(1.5), varDouble},
      {Cur(15000), varCurrency},
      {VarFromDateTime(34762), varDate},
      {Variant(u"text"), varUString},
      {Variant(String(u"text")), varUString},
      {Variant(Char(u'x')), varUString},
      {Variant("8-bit"), varString},
      {Variant::FromText(u"ole", varOleStr), varOleStr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VarType(c.v), c.type) << UTF8Encode(VarTypeAsText(c.type));
    EXPECT_EQ(VarIsNull(c.v), c.type == varNull);
    EXPECT_EQ(VarIsEmpty(c.v), c.type == varEmpty);
    EXPECT_EQ(VarIsStr(c.v), c.type == varUString || c.type == varString || c.type == varOleStr);
  }
}

// Variant arithmetic applies to Variant operands only: other types' operators stay their own.
template <class T>
concept AddsInt = requires(T x) {
  x + 1;
};
// Cur shows that a Variant can be made from a Currency, so a loosely declared Variant operator
// could accept this sum by conversion. The build fails here if one ever does.
static_assert(!AddsInt<Currency>);
static_assert(AddsInt<Variant>);

TEST(Variant, CopiesAreIndependent) {
  Variant a = u"abc";
  Variant b = a;
  // Giving a new text to a must leave b as it was, so a copy may not see later changes.
  a = a + u"d";
  EXPECT_EQ(b.AsString(), u"abc");
  EXPECT_EQ(a.AsString(), u"abcd");
  Variant c = std::move(a);
  EXPECT_EQ(c.AsString(), u"abcd");
  c = 5;
  EXPECT_EQ(VarType(c), varInteger);
  EXPECT_EQ(c.AsString(), u"5");
}

TEST(Variant, ConversionsToNumbers) {
  // One expected value serves AsInt64 and AsInteger, so the rows stay within Integer range. Halves
  // round to even for a Currency as for a Double; the text 3.7 gives 4 and the date 1.75 gives 2.
  // True counts as -1, both as a Boolean and as text.
  struct Case {
    Variant v;
    Int64 asInt64;  // AsInt64
    double asDouble;
  } cases[] = {
      {Variant(2.5), 2, 2.5},  // halves to even
      {Variant(3.5), 4, 3.5},     {Variant(-2.5), -2, -2.5},  {Cur(25000), 2, 2.5},
      {Cur(35000), 4, 3.5},       {Variant(u"42"), 42, 42},   {Variant(u"3.7"), 4, 3.7},
      {Variant(u"True"), -1, -1}, {Variant(true), -1, -1},    {Variant(false), 0, 0},
      {Variant(), 0, 0},          {Variant(UInt64(7)), 7, 7}, {VarFromDateTime(1.75), 2, 1.75},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(UTF8Encode(VarToStr(c.v)));
    EXPECT_EQ(c.v.AsInt64(), c.asInt64);
    EXPECT_EQ(c.v.AsInteger(), c.asInt64);
    EXPECT_DOUBLE_EQ(c.v.AsDouble(), c.asDouble);
  }
  // Currency keeps four decimals: 1.23456 times 10000 is 12345.6, which rounds to 12346.
  EXPECT_EQ(Variant(1.23456).AsCurrency(), Currency::FromRaw(12346));
  EXPECT_EQ(Variant(u"12.5").AsCurrency(), Currency::FromRaw(125000));
  EXPECT_EQ(Variant(7).AsCurrency(), Currency::FromRaw(70000));
  EXPECT_EQ(Variant(UInt64(UINT64_MAX)).AsUInt64(), UINT64_MAX);
}

TEST(Variant, FailedConversionsRaise) {
  const String nan = u"EVariantTypeCastError: Could not convert variant of type (Double) into type (Integer)";
  // Two kinds of failure are kept apart. A value that cannot be read as the target type, such as
  // "abc", Null or NaN as an Integer, raises EVariantTypeCastError; a number that does not fit
  // raises EVariantOverflowError, as 2^40 does for Integer and -1 for UInt64.
  struct Case {
    std::function<void()> f;
    String error;
  } cases[] = {
      {[] { Variant(u"abc").AsInteger(); },
       u"EVariantTypeCastError: Could not convert variant of type (UnicodeString) into type (Integer)"},
      {[] { Null().AsInteger(); },
       u"EVariantTypeCastError: Could not convert variant of type (Null) into type (Integer)"},
      {[] { Null().AsString(); },
       u"EVariantTypeCastError: Could not convert variant of type (Null) into type (UnicodeString)"},
      {[] { Variant("x").AsDouble(); },
       u"EVariantTypeCastError: Could not convert variant of type (String) into type (Double)"},
      {[] { Variant(u"yes").AsBoolean(); },
       u"EVariantTypeCastError: Could not convert variant of type (UnicodeString) into type (Boolean)"},
      {[] { Variant(u"x").AsDateTime(); },
       u"EVariantTypeCastError: Could not convert variant of type (UnicodeString) into type (Date)"},
      {[] { Variant(std::nan("")).AsInteger(); }, nan},
      {[] { Variant(Int64(1) << 40).AsInteger(); },
       u"EVariantOverflowError: Range check error while converting variant of type (Int64) into type "
       u"(Integer)"},
      {[] { Variant(1e30).AsInt64(); },
       u"EVariantOverflowError: Range check error while converting variant of type (Double) into type "
       u"(Int64)"},
      {[] { Variant(-1).AsUInt64(); },
       u"EVariantOverflowError: Range check error while converting variant of type (Integer) into type "
       u"(UInt64)"},
      {[] { Variant(1e20).AsCurrency(); },
       u"EVariantOverflowError: Range check error while converting variant of type (Double) into type "
       u"(Currency)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.f), c.error);
}

TEST(Variant, Booleans) {
  // A number other than zero is true, even Cur(1), which is 0.0001 and must not be rounded to zero
  // first. Text may be a Boolean word in lower or upper case or a number, so "0" is false and
  // "1.5" true.
  struct Case {
    Variant v;
    bool value;
  } cases[] = {{Variant(0), false},      {Variant(2), true},     {Variant(u"false"), false},
               {Variant(u"TRUE"), true}, {Variant(u"0"), false}, {Variant(u"1.5"), true},
               {Variant(), false},       {Variant(0.0), false},  {Cur(1), true}};
  for (const auto& c : cases) EXPECT_EQ(c.v.AsBoolean(), c.value) << UTF8Encode(VarToStr(c.v));
}

TEST(Variant, Texts) {
  // A date without a time part prints the date alone; half a day adds 12:00:00 PM. A Single prints
  // as 0.1, not with the longer digits its value has as a Double. Null gives empty text here,
  // although AsString on a Null raises.
  struct Case {
    Variant v;
    const char16_t* text;
  } cases[] = {
      {Variant(5), u"5"},
      {Variant(-5), u"-5"},
      {Variant(1.5), u"1.5"},
      {Variant(1e20), u"1E20"},
      {Variant(0.1f), u"0.1"},
      {Cur(15000), u"1.5"},
      {Variant(true), u"True"},
      {Variant(false), u"False"},
      {VarFromDateTime(34762), u"3/4/1995"},
      {VarFromDateTime(34762.5), u"3/4/1995 12:00:00 PM"},
      {Variant(UInt64(UINT64_MAX)), u"18446744073709551615"},
      {Variant(), u""},
      {Null(), u""},
      {Variant(u"as is"), u"as is"},
  };
  for (const auto& c : cases) EXPECT_EQ(VarToStr(c.v), c.text);
  EXPECT_EQ(Variant(34762).AsDateTime(), 34762);
  EXPECT_EQ(Variant(u"3/4/1995").AsDateTime(), 34762);
}

TEST(Variant, TextsFollowTheGlobalRecord) {
  // FormatSettings() hands out the global record by reference. Without this copy and the
  // assignment at the end, later tests would read and write numbers with a comma.
  const TFormatSettings saved = FormatSettings();
  FormatSettings().DecimalSeparator = u',';
  EXPECT_EQ(VarToStr(Variant(1.5)), u"1,5");
  EXPECT_EQ(Variant(u"2,25").AsDouble(), 2.25);
  FormatSettings() = saved;
}

// Keeps the expected type beside the value, because VarCompareValue alone would let an Integer 5
// pass for a Double 5.
struct OpCase {
  const char* name;
  Variant result;
  TVarType type;
  Variant expected;
};

TEST(Variant, Arithmetic) {
  // The date 3/4/1995, one day after the text 3/3/1995 used below, so their difference is the date
  // value 1.
  const Variant date = VarFromDateTime(34762);
  // Integer results widen before they overflow: 2147483647 + 1 becomes Int64 and the top Int64
  // plus 1 becomes UInt64. Division with / gives Double even for 6 / 2. VarIntDiv cuts toward
  // zero, so -7 by 2 gives -3, and % leaves -1, since -3 * 2 - 1 = -7. VarIntDiv(7.5, 2) rounds
  // 7.5 to 8 first and gives 4. Empty acts as zero or as empty text, depending on the other
  // operand.
  OpCase cases[] = {
      {"int + int", Variant(2) + Variant(3), varInteger, 5},
      {"int overflow widens", Variant(2147483647) + Variant(1), varInt64, Int64(2147483648)},
      {"int64 stays", Variant(Int64(2)) + Variant(3), varInt64, 5},
      {"byte + byte", Variant(Byte(200)) + Variant(Byte(100)), varInteger, 300},
      {"past int64", Variant(INT64_MAX) + Variant(1), varUInt64, UInt64(9223372036854775808ull)},
      {"int / int", Variant(7) / Variant(2), varDouble, 3.5},
      {"even quotient", Variant(6) / Variant(2), varDouble, 3},
      {"div", VarIntDiv(7, 2), varInteger, 3},
      {"negative div", VarIntDiv(-7, 2), varInteger, -3},
      {"mod", Variant(-7) % Variant(2), varInteger, -1},
      {"div rounds floats", VarIntDiv(7.5, 2), varInteger, 4},
      {"text + text", Variant(u"x") + Variant(u"y"), varUString, u"xy"},
      {"8-bit texts", Variant("x") + Variant("y"), varString, u"xy"},
      {"text + number", Variant(u"3") + Variant(4), varDouble, 7},
      {"text - text", Variant(u"3") - Variant(u"1"), varDouble, 2},
      {"float * int", Variant(0.5) * Variant(4), varDouble, 2},
      {"currency * int", Cur(25000) * Variant(2), varCurrency, Cur(50000)},
      {"currency + float", Cur(10000) + Variant(0.5), varCurrency, Cur(15000)},
      {"date + int", date + Variant(1), varDate, VarFromDateTime(34763)},
      {"date - date", date - date, varDate, VarFromDateTime(0)},
      {"date - date text", date - Variant(u"3/3/1995"), varDate, VarFromDateTime(1)},
      {"empty + int", Variant() + Variant(5), varInteger, 5},
      {"empty + text", Variant() + Variant(u"a"), varUString, u"a"},
      {"empty + empty", Variant() + Variant(), varInteger, 0},
      {"and", Variant(true) & Variant(false), varBoolean, false},
      {"or", Variant(true) | Variant(false), varBoolean, true},
      {"xor", Variant(true) ^ Variant(true), varBoolean, false},
      {"text and Boolean", Variant(u"True") & Variant(true), varBoolean, true},
      {"bitwise and", Variant(12) & Variant(10), varInteger, 8},
      {"bitwise or", Variant(12) | Variant(3), varInteger, 15},
      {"Boolean counts -1", Variant(true) + Variant(1), varInteger, 0},
      {"not Boolean", !Variant(true), varBoolean, false},
      {"not integer", !Variant(5), varInteger, -6},
      {"not empty", !Variant(), varInteger, -1},
      {"negate", -Variant(5), varInteger, -5},
      {"negate lowest", -Variant(INT32_MIN), varInt64, Int64(2147483648)},
      {"negate currency", -Cur(15000), varCurrency, Cur(-15000)},
      {"negate empty", -Variant(), varEmpty, Variant()},
  };
  // Two Booleans stay Boolean under &, | and ^, but in a sum True counts as -1, so adding 1 gives
  // 0. On integers the operators work bit by bit: 12 & 10 is 8 and !5 is -6.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VarType(c.result), c.type) << UTF8Encode(VarTypeAsText(VarType(c.result)));
    EXPECT_EQ(VarCompareValue(c.result, c.expected), vrEqual) << UTF8Encode(VarToStr(c.result));
  }
}

TEST(Variant, NullPropagates) {
  // One Null operand is enough to make a row Null. It also comes before the zero check:
  // VarIntDiv(Null(), 0) answers Null where 5 by 0 raises.
  const Variant results[] = {Variant(5) + Null(),
                             Null() * Variant(2),
                             Variant(u"a") + Null(),
                             VarIntDiv(Null(), 0),
                             Null() & Variant(true),
                             -Null(),
                             !Null(),
                             Variant() - Null()};
  for (const auto& r : results) EXPECT_TRUE(VarIsNull(r));
}

TEST(Variant, ArithmeticErrors) {
  // Division with / raises the floating point errors, EZeroDivide for 5 / 0 and EInvalidOp for 0 /
  // 0, while VarIntDiv and % raise EDivByZero. A divisor of 0.4 is rounded to 0 first and fails
  // the same way. UINT64_MAX + 1 has no wider integer type to move to, so widening ends there in
  // an error.
  struct Case {
    std::function<void()> f;
    String error;
  } cases[] = {
      {[] { Variant(5) / Variant(0); }, u"EZeroDivide: Floating point division by zero"},
      {[] { Variant(0.0) / Variant(0); }, u"EInvalidOp: Invalid floating point operation"},
      {[] { VarIntDiv(5, 0); }, u"EDivByZero: Division by zero"},
      {[] { Variant(5) % Variant(0); }, u"EDivByZero: Division by zero"},
      {[] { VarIntDiv(5, 0.4); }, u"EDivByZero: Division by zero"},
      {[] { Variant(u"abc") + Variant(1); },
       u"EVariantTypeCastError: Could not convert variant of type (UnicodeString) into type (Double)"},
      {[] { Variant(UInt64(UINT64_MAX)) + Variant(1); }, u"EVariantOverflowError: Variant overflow"},
      {[] { Variant(INT64_MAX) * Variant(INT64_MAX); }, u"EVariantOverflowError: Variant overflow"},
      {[] { Variant(1e308) * Variant(10); }, u"EOverflow: Floating point overflow"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.f), c.error);
}

TEST(Variant, Comparisons) {
  // VarCompareValue and the operators disagree about Null and Empty. VarCompareValue calls Null
  // and 5 merely not equal, while the operators place Null below 5 and below Empty; Empty equals 0
  // and empty text for the operators only. NaN is not equal even to itself and has no order.
  struct Case {
    Variant a, b;
    TVariantRelationship relation;  // VarCompareValue
    bool equal, less, greater;      // the operators
  } cases[] = {
      {3, 3.0, vrEqual, true, false, false},
      {2, 3, vrLessThan, false, true, false},
      {Int64(1) << 40, 1, vrGreaterThan, false, false, true},
      {u"10", 9, vrGreaterThan, false, false, true},  // read as a number
      {u"abc", u"abd", vrLessThan, false, true, false},
      {u"a", u"B", vrLessThan, false, true, false},  // the locale's order, not code order
      {u"abc", u"ABC", vrLessThan, false, true, false},
      {true, false, vrGreaterThan, false, false, true},
      {u"True", true, vrEqual, true, false, false},
      {Cur(15000), 1.5, vrEqual, true, false, false},
      {VarFromDateTime(34762), u"3/4/1995", vrEqual, true, false, false},
      {Null(), Null(), vrEqual, true, false, false},
      {Null(), 5, vrNotEqual, false, true, false},
      {5, Null(), vrNotEqual, false, false, true},
      {Null(), Variant(), vrNotEqual, false, true, false},
      {Variant(), 0, vrNotEqual, true, false, false},  // Empty stands for zero in the operators
      {Variant(), u"", vrNotEqual, true, false, false},
      {Variant(), Variant(), vrEqual, true, false, false},
      {std::nan(""), std::nan(""), vrNotEqual, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(UTF8Encode(VarToStr(c.a) + u" ? " + VarToStr(c.b)));
    EXPECT_EQ(VarCompareValue(c.a, c.b), c.relation);
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.a != c.b, !c.equal);
    EXPECT_EQ(c.a < c.b, c.less);
    EXPECT_EQ(c.a > c.b, c.greater);
    EXPECT_EQ(c.a <= c.b, c.less || c.equal);
    EXPECT_EQ(c.a >= c.b, c.greater || c.equal);
  }
  // Text against a number is compared as numbers, so text that does not read as one raises. The
  // cast to void discards the unused result.
  EXPECT_EQ(ErrorOf([] { (void)(Variant(u"abc") < Variant(5)); }),
            u"EVariantTypeCastError: Could not convert variant of type (UnicodeString) into type (Double)");
}

TEST(Variant, TypeNamesAndTypeChanges) {
  // The array and by-reference flags are named in front of the element type, and the unknown code
  // appears as a dollar sign with its hex digits.
  struct Name {
    TVarType type;
    const char16_t* text;
  } names[] = {{varEmpty, u"Empty"},
               {varNull, u"Null"},
               {varUString, u"UnicodeString"},
               {varString, u"String"},
               {varOleStr, u"OleStr"},
               {varInt64, u"Int64"},
               {varDate, u"Date"},
               {varArray | varVariant, u"Array of Variant"},
               {varByRef | varInteger, u"Ref to Integer"},
               {0x0999, u"$0999"}};
  for (const auto& n : names) EXPECT_EQ(VarTypeAsText(n.type), n.text);

  // Converting to varNull or varEmpty drops the value. Converting to an integer type rounds, so
  // 5.7 becomes the SmallInt 6.
  struct Change {
    Variant v;
    TVarType to;
    Variant expected;
  } changes[] = {
      {5.7, varSmallint, 6}, {u"12", varInteger, 12},        {5, varOleStr, u"5"},
      {5, varNull, Null()},  {5, varEmpty, Variant()},       {u"3/4/1995", varDate, VarFromDateTime(34762)},
      {1, varBoolean, true}, {2.5, varCurrency, Cur(25000)}, {Int64(7), varByte, 7},
  };
  for (const auto& c : changes) {
    const Variant r = VarAsType(c.v, c.to);
    EXPECT_EQ(VarType(r), c.to);
    EXPECT_EQ(VarCompareValue(r, c.expected), vrEqual) << UTF8Encode(VarToStr(r));
  }
  // A Byte ends at 255, so 300 is a range error and is not cut down to its low byte.
  EXPECT_EQ(ErrorOf([] { VarAsType(300, varByte); }),
            u"EVariantOverflowError: Range check error while converting variant of type (Integer) into type "
            u"(Byte)");
  EXPECT_EQ(ErrorOf([] { VarAsType(Null(), varInteger); }),
            u"EVariantTypeCastError: Could not convert variant of type (Null) into type (Integer)");
  // A finite Double beyond the Single range, about 3.4e38, raises instead of turning into
  // infinity.
  EXPECT_EQ(ErrorOf([] { VarAsType(1e40, varSingle); }),
            u"EVariantOverflowError: Range check error while converting variant of type (Double) into type "
            u"(Single)");
}

}  // namespace
}  // namespace quillary
