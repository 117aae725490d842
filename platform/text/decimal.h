// Decimal digits of a double or a currency amount, the common ground of the number texts. Internal
// to the text engine.
#pragma once

#include <string>

#include "platform/base/types.h"

namespace quillary {

// value = 0.Digits x 10^Exponent; Digits starts with a non-zero digit and has no trailing zeros,
// and is empty for zero.
struct TDecimal {
  enum Kind : Byte { dkFinite, dkNaN, dkPosInf, dkNegInf };
  Kind Special = dkFinite;
  bool Negative = false;
  int Exponent = 0;
  std::string Digits;

  bool IsZero() const { return Special == dkFinite && Digits.empty(); }
};

enum class TDecimalRounding { HalfAwayFromZero, HalfEven };

// The shortest digits that read back as the same double.
TDecimal DecimalOf(double aValue);
// The exact digits of a currency amount.
TDecimal DecimalOf(Currency aValue);

// Keeps at most aMaxSignificant digits and at most aMaxDecimals digits after the decimal point.
void RoundDecimal(TDecimal& aValue, int aMaxSignificant, int aMaxDecimals,
                  TDecimalRounding aRounding = TDecimalRounding::HalfAwayFromZero);

// Currency amount of a decimal (halves to even on the fourth decimal); false when out of range.
bool DecimalToCurrency(TDecimal aValue, Currency& aResult);

}  // namespace quillary
