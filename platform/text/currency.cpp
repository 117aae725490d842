/*
 * Computes on amounts stored as a 64-bit count of ten-thousandths. The integer operators widen to
 * 128 bits, so no intermediate result overflows, and Checked raises EOverflow before narrowing
 * back. Multiplication and division first round through DivideHalfEven.
 */
#include "platform/text/currency.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "platform/base/exceptions.h"
#include "platform/text/decimal.h"

namespace quillary {

namespace {

using Wide = __int128;

Currency Checked(Wide raw) {
  if (raw > std::numeric_limits<Int64>::max() || raw < std::numeric_limits<Int64>::min())
    throw EOverflow(SysConst::SOverflow);
  return Currency{static_cast<Int64>(raw)};
}

// num / den rounded to the nearest integer, halves to even.
Wide DivideHalfEven(Wide num, Wide den) {
  Wide q = num / den;
  Wide r = num % den;
  Wide twiceRest = 2 * (r < 0 ? -r : r);
  Wide absDen = den < 0 ? -den : den;
  // The sign comes from the operands because q may already be 0: -6 / 10 gives q = 0 and rest -6,
  // and must become -1. On a tie only an odd q moves: 25 / 10 stays 2, 35 / 10 becomes 4.
  if (twiceRest > absDen || (twiceRest == absDen && (q & 1) != 0)) q += ((num < 0) != (den < 0)) ? -1 : 1;
  return q;
}

}  // namespace

Currency IntToCurrency(Int64 aValue) {
  return Checked(static_cast<Wide>(aValue) * Currency::Scale);
}

Currency DoubleToCurrency(Extended aValue) {
  if (std::isnan(aValue)) throw EInvalidOp(SysConst::SInvalidOp);
  Currency c;
  if (!DecimalToCurrency(DecimalOf(aValue), c)) throw EOverflow(SysConst::SOverflow);
  return c;
}

Extended CurrencyToDouble(Currency aValue) {
  // Through the decimal text, so the result is the double nearest to the exact amount.
  char buf[32];
  auto end = std::to_chars(buf, buf + 24, aValue.Value).ptr;
  std::string text(buf, end);
  // The exponent places the decimal point: 199900 becomes "199900e-4", read as 19.99.
  text += "e-4";
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

Currency operator-(Currency a) {
  return Checked(-static_cast<Wide>(a.Value));
}
Currency operator+(Currency a, Currency b) {
  return Checked(static_cast<Wide>(a.Value) + b.Value);
}
Currency operator-(Currency a, Currency b) {
  return Checked(static_cast<Wide>(a.Value) - b.Value);
}

Currency operator*(Currency a, Currency b) {
  return Checked(DivideHalfEven(static_cast<Wide>(a.Value) * b.Value, Currency::Scale));
}

Currency operator/(Currency a, Currency b) {
  if (b.Value == 0) {
    if (a.Value == 0) throw EInvalidOp(SysConst::SInvalidOp);
    throw EZeroDivide(SysConst::SZeroDivide);
  }
  // Scaling before dividing keeps the four decimals: 1 / 3 is 100000000 / 30000, rounded to 3333,
  // or 0.3333.
  return Checked(DivideHalfEven(static_cast<Wide>(a.Value) * Currency::Scale, b.Value));
}

}  // namespace quillary
