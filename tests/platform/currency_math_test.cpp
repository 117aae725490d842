/*
 * Pins down the numeric edges of the platform layer: fixed-point Currency, its conversion to and
 * from double, rounding, and checked arithmetic. Tables and single assertions hold the expected
 * values, and bad input must raise a named exception type, so a change that swaps one error class
 * for an unrelated one fails here. Two tie rules are covered: halves go to even, except in
 * SimpleRoundTo, where they go away from zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/platform.h"

namespace quillary {
namespace {

constexpr Int64 kMax = std::numeric_limits<Int64>::max();
constexpr Int64 kMin = std::numeric_limits<Int64>::min();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Takes the raw count of ten-thousandths, not whole units: C(15000) is 1.5 and C(1) is 0.0001.
Currency C(Int64 raw) {
  return Currency{raw};
}

TEST(CurrencyArithmetic, ProductsAndQuotientsRoundHalvesToEven) {
  struct Case {
    Int64 a, b;
    char op;
    Int64 expected;
  };
  // In raw units a product is a * b / 10000 and a quotient is a * 10000 / b. So 3 * 5000 gives
  // 1.5, which rounds to 2, while 1 * 5000 gives 0.5, which rounds to 0. For kMax * 10000 the
  // result fits although the raw product exceeds 64 bits.
  const Case cases[] = {
      {15000, 22500, '*', 33750},                                                       // 1.5 * 2.25 = 3.375
      {1, 5000, '*', 0},                                                                // 0.00005 -> 0.0000
      {3, 5000, '*', 2},                                                                // 0.00015 -> 0.0002
      {-3, 5000, '*', -2},        {-1, 5000, '*', 0},       {10000, 30000, '/', 3333},  // 1 / 3
      {20000, 30000, '/', 6667},                                                        // 2 / 3
      {1, 20000, '/', 0},  // 0.0001 / 2 = 0.00005 -> 0
      {3, 20000, '/', 2},         {-3, 20000, '/', -2},     {kMax, 10000, '*', kMax},
      {kMin, 10000, '/', kMin},   {kMax - 1, 1, '+', kMax}, {10000, 25000, '-', -15000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << c.op << c.b);
    Currency r = c.op == '*'   ? C(c.a) * C(c.b)
                 : c.op == '/' ? C(c.a) / C(c.b)
                 : c.op == '+' ? C(c.a) + C(c.b)
                               : C(c.a) - C(c.b);
    EXPECT_EQ(r.Value, c.expected);
  }
  Currency total = DoubleToCurrency(19.99);
  total *= IntToCurrency(3);
  EXPECT_EQ(total.Value, 599700);
  EXPECT_TRUE(C(1) < C(2));
  EXPECT_EQ(-C(5), C(-5));
}

TEST(CurrencyArithmetic, OverflowAndDivisionErrors) {
  EXPECT_THROW(C(kMax) + C(1), EOverflow);
  EXPECT_THROW(C(kMin) - C(1), EOverflow);
  EXPECT_THROW(-C(kMin), EOverflow);
  EXPECT_THROW(C(kMax) * C(20000), EOverflow);
  EXPECT_THROW(C(kMax) / C(1), EOverflow);  // dividing by 0.0001
  EXPECT_THROW(C(10000) / C(0), EZeroDivide);
  EXPECT_THROW(C(0) / C(0), EInvalidOp);
  // Scaled by 10000 this is 9223372036854780000, just above kMax.
  EXPECT_THROW(IntToCurrency(922337203685478), EOverflow);
  EXPECT_EQ(IntToCurrency(-922337203685477).Value, -9223372036854770000);
}

TEST(CurrencyConversion, ToAndFromDouble) {
  EXPECT_EQ(DoubleToCurrency(0.1).Value, 1000);
  EXPECT_EQ(DoubleToCurrency(-0.00005).Value, 0);
  EXPECT_EQ(DoubleToCurrency(2.00015).Value, 20002);
  EXPECT_THROW(DoubleToCurrency(kNaN), EInvalidOp);
  EXPECT_THROW(DoubleToCurrency(kInf), EOverflow);
  EXPECT_THROW(DoubleToCurrency(-1E16), EOverflow);
  // Compared exactly, so the conversion must yield the very double that the decimal literal
  // denotes.
  EXPECT_EQ(CurrencyToDouble(C(1)), 0.0001);
  EXPECT_EQ(CurrencyToDouble(C(-12345)), -1.2345);
  EXPECT_EQ(CurrencyToDouble(C(kMax)), 922337203685477.5807);
}

TEST(Rounding, RoundAndTruncToInt64) {
  struct Case {
    double value;
    Int64 round, trunc;
  };
  // The value 4503599627370497 is 2^52 + 1, where doubles are 1 apart, so adding one half would
  // already round it up to the next even number.
  const Case cases[] = {
      {2.5, 2, 2},
      {3.5, 4, 3},
      {-2.5, -2, -2},
      {-3.5, -4, -3},
      {-2.7, -3, -2},
      {0.49999999999999994, 0, 0},  // adding one half first would give 1
      {4503599627370497.0, 4503599627370497, 4503599627370497},
      {-9223372036854775808.0, kMin, kMin},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Round(c.value), c.round);
    EXPECT_EQ(Trunc(c.value), c.trunc);
  }
  // 2^63 is one past kMax and is refused, while -2^63 equals kMin and is accepted above.
  for (double bad : {kNaN, kInf, -kInf, 9223372036854775808.0, -1E19}) {
    EXPECT_THROW(Round(bad), EInvalidOp) << bad;
    EXPECT_THROW(Trunc(bad), EInvalidOp) << bad;
  }
  EXPECT_EQ(Int(-2.75), -2.0);
  EXPECT_EQ(Frac(-2.75), -0.75);
  EXPECT_THROW(Frac(kInf), EInvalidOp);
}

TEST(Rounding, RoundToAndSimpleRoundTo) {
  EXPECT_EQ(RoundTo(2.5, 0), 2);
  EXPECT_EQ(RoundTo(1234, 2), 1200);
  // 1250 / 100 is 12.5, a tie that goes to the even 12; SimpleRoundTo below takes the same tie to
  // 13.
  EXPECT_EQ(RoundTo(1250, 2), 1200);
  EXPECT_EQ(RoundTo(1350, 2), 1400);
  EXPECT_EQ(RoundTo(1.125, -2), 1.12);
  EXPECT_EQ(RoundTo(1.135, -2), 1.14);
  EXPECT_EQ(SimpleRoundTo(1250, 2), 1300);
  EXPECT_EQ(SimpleRoundTo(-2.5, 0), -3);
  EXPECT_EQ(SimpleRoundTo(1.125), 1.13);
  EXPECT_EQ(SimpleRoundTo(-1.125), -1.13);
  EXPECT_THROW(RoundTo(1, 38), ERangeError);
  EXPECT_THROW(SimpleRoundTo(1, -38), ERangeError);
  EXPECT_THROW(RoundTo(kNaN, 0), EInvalidOp);
}

TEST(CheckedArithmetic, OverflowAndDivisionByZero) {
  EXPECT_EQ(IntAdd(kMax - 1, 1), kMax);
  EXPECT_THROW(IntAdd(kMax, 1), EIntOverflow);
  EXPECT_THROW(IntSub(kMin, 1), EIntOverflow);
  EXPECT_THROW(IntMul(kMax / 2 + 1, 2), EIntOverflow);
  EXPECT_EQ(IntDiv(-7, 2), -3);
  EXPECT_EQ(IntMod(-7, 2), -1);
  EXPECT_THROW(IntDiv(1, 0), EDivByZero);
  EXPECT_THROW(IntMod(1, 0), EDivByZero);
  EXPECT_THROW(IntDiv(kMin, -1), EIntOverflow);
  // The remainder is 0 even though the matching quotient overflows; a plain C++ % is undefined for
  // this pair.
  EXPECT_EQ(IntMod(kMin, -1), 0);
  EXPECT_EQ(FloatDiv(1, 4), 0.25);
  EXPECT_THROW(FloatDiv(1, 0), EZeroDivide);
  EXPECT_THROW(FloatDiv(0, 0), EInvalidOp);
  EXPECT_THROW(FloatDiv(kNaN, 1), EInvalidOp);
  EXPECT_THROW(FloatDiv(1E308, 1E-308), EOverflow);
  // An infinite operand may give an infinite result; only finite operands that overflow raise
  // EOverflow.
  EXPECT_EQ(FloatDiv(kInf, 2), kInf);
}

}  // namespace
}  // namespace quillary
