// Currency arithmetic. Amounts are exact to four decimals; products and quotients round halves to
// even on the fourth decimal. A result outside the currency range raises EOverflow; dividing by
// zero raises EZeroDivide, and 0 / 0 raises EInvalidOp.
//
//   Currency price = DoubleToCurrency(19.99);
//   Currency total = price * IntToCurrency(3);   // 59.97
#pragma once

#include "platform/base/types.h"

namespace quillary {

// The whole number as an amount; EOverflow beyond +-922337203685477.
Currency IntToCurrency(Int64 aValue);
// The nearest amount of a double; EInvalidOp for NaN, EOverflow outside the range.
Currency DoubleToCurrency(Extended aValue);
// The nearest double of an amount.
Extended CurrencyToDouble(Currency aValue);

Currency operator-(Currency a);
Currency operator+(Currency a, Currency b);
Currency operator-(Currency a, Currency b);
Currency operator*(Currency a, Currency b);
Currency operator/(Currency a, Currency b);
inline Currency& operator+=(Currency& a, Currency b) {
  return a = a + b;
}
inline Currency& operator-=(Currency& a, Currency b) {
  return a = a - b;
}
inline Currency& operator*=(Currency& a, Currency b) {
  return a = a * b;
}
inline Currency& operator/=(Currency& a, Currency b) {
  return a = a / b;
}

}  // namespace quillary
