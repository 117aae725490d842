/*
 * Turns doubles and currency amounts into a run of decimal digits with an exponent, rounds that
 * run, and turns it back into a currency amount. Rounding works on the digit characters, so a
 * double rounds as its shortest text reads: 1.005 to two decimals gives 1.01. Stripping trailing
 * zeros after a conversion or a rounding keeps one form for each value, with zero as an empty
 * string and exponent 0.
 */
#include "platform/text/decimal.h"

#include <charconv>
#include <cmath>

namespace quillary {

namespace {

void StripTrailingZeros(TDecimal& d) {
  size_t n = d.Digits.find_last_not_of('0');
  d.Digits.resize(n == std::string::npos ? 0 : n + 1);
  if (d.Digits.empty()) d.Exponent = 0;
}

}  // namespace

TDecimal DecimalOf(double aValue) {
  TDecimal d;
  if (std::isnan(aValue)) {
    d.Special = TDecimal::dkNaN;
    return d;
  }
  d.Negative = std::signbit(aValue);
  if (std::isinf(aValue)) {
    d.Special = d.Negative ? TDecimal::dkNegInf : TDecimal::dkPosInf;
    return d;
  }
  // Negative zero also returns here, with Negative already set.
  if (aValue == 0) return d;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(aValue), std::chars_format::scientific);
  // "d.ddde+xx"
  const char* p = buf;
  while (p < r.ptr && *p != 'e') {
    if (*p != '.') d.Digits += *p;
    ++p;
  }
  int exponent = 0;
  // from_chars rejects a leading plus sign, so it is skipped; a minus is left for it to read.
  if (p < r.ptr) std::from_chars(p + (p[1] == '+' ? 2 : 1), r.ptr, exponent);
  // The text has one digit before the point, the record none: 1234.5 is "1.2345e+03", so 12345
  // with exponent 4.
  d.Exponent = exponent + 1;
  StripTrailingZeros(d);
  return d;
}

TDecimal DecimalOf(Currency aValue) {
  TDecimal d;
  d.Negative = aValue.Value < 0;
  // Negating as unsigned keeps the lowest Int64 from overflowing.
  UInt64 magnitude =
      d.Negative ? UInt64(0) - static_cast<UInt64>(aValue.Value) : static_cast<UInt64>(aValue.Value);
  if (magnitude == 0) return d;
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
  d.Digits.assign(buf, r.ptr);
  // Value counts 1/10000 units: 12.5 is 125000, six digits, so exponent 2.
  d.Exponent = static_cast<int>(d.Digits.size()) - 4;
  StripTrailingZeros(d);
  return d;
}

void RoundDecimal(TDecimal& aValue, int aMaxSignificant, int aMaxDecimals, TDecimalRounding aRounding) {
  if (aValue.Special != TDecimal::dkFinite || aValue.Digits.empty()) return;
  long long keep =
      std::min<long long>(aMaxSignificant, static_cast<long long>(aValue.Exponent) + aMaxDecimals);
  std::string& digits = aValue.Digits;
  if (keep >= static_cast<long long>(digits.size())) return;
  // The first digit lies at least one place below the last kept one, so the value is under a tenth
  // of a unit there and becomes zero.
  if (keep < 0) {
    digits.clear();
    aValue.Exponent = 0;
    return;
  }
  size_t n = static_cast<size_t>(keep);
  char next = digits[n];
  bool up;
  if (aRounding == TDecimalRounding::HalfAwayFromZero || next != '5')
    up = next >= '5';
  else if (n + 1 < digits.size())  // more digits follow: above the half
    up = true;
  else
    up = n > 0 && ((digits[n - 1] - '0') & 1);
  digits.resize(n);
  if (up) {
    // Carry through the nines: 9.99 to one decimal keeps "99", which becomes "100" with exponent
    // 2, then "1", that is 10.
    size_t i = n;
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
      ++aValue.Exponent;
    } else {
      ++digits[i - 1];
    }
  }
  StripTrailingZeros(aValue);
}

bool DecimalToCurrency(TDecimal aValue, Currency& aResult) {
  if (aValue.Special != TDecimal::dkFinite) return false;
  RoundDecimal(aValue, 1 << 30, 4, TDecimalRounding::HalfEven);
  if (aValue.Digits.empty()) {
    aResult = Currency{};
    return true;
  }
  // The largest amount, 922337203685477.5807, has 15 whole digits. This also holds units to 19, so
  // magnitude cannot overflow.
  if (aValue.Exponent > 15) return false;
  // Whole amount in units of 1/10000: the digits followed by zeros up to four decimals.
  int units = aValue.Exponent + 4;
  if (units < static_cast<int>(aValue.Digits.size())) return false;  // cannot happen after rounding
  unsigned __int128 magnitude = 0;
  for (char c : aValue.Digits) magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
  for (int i = static_cast<int>(aValue.Digits.size()); i < units; ++i) magnitude *= 10;
  const unsigned __int128 limit =
      aValue.Negative ? (unsigned __int128)1 << 63 : ((unsigned __int128)1 << 63) - 1;
  if (magnitude > limit) return false;
  UInt64 m = static_cast<UInt64>(magnitude);
  aResult.Value = aValue.Negative ? static_cast<Int64>(UInt64(0) - m) : static_cast<Int64>(m);
  return true;
}

}  // namespace quillary
