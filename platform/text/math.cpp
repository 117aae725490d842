/*
 * Rounds floating-point values and does arithmetic that raises the platform's errors where plain
 * C++ would overflow or be undefined. The conversions to Int64 reject NaN and infinities, form an
 * integral double and pass it through one range check before the cast. The decimal rounders scale
 * by a power of ten, round, and scale back. No state is kept between calls.
 */
#include "platform/text/math.h"

#include <cmath>
#include <limits>

#include "platform/base/exceptions.h"

namespace quillary {

namespace {

constexpr double kTwo63 = 9223372036854775808.0;

// Floor leaves a rest from 0 up to 1 for negative values too: -2.5 gives f = -3 and rest 0.5, and
// the odd f moves up to -2.
double RoundHalfEven(double x) {
  double f = std::floor(x);
  double rest = x - f;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(f, 2.0) != 0)) f += 1;
  return f;
}

Int64 ToInt64(double r) {
  // The negated test also catches NaN. 2^63 itself is excluded because the largest Int64 is one
  // less, while -2^63 fits.
  if (!(r >= -kTwo63 && r < kTwo63)) throw EInvalidOp(SysConst::SInvalidOp);
  return static_cast<Int64>(r);
}

double PowerOfTen(Integer aDigit) {
  if (aDigit < -37 || aDigit > 37) throw ERangeError(SysConst::SRangeError);
  double f = 1;
  for (int i = 0; i < (aDigit < 0 ? -aDigit : aDigit); ++i) f *= 10;
  return f;
}

void CheckNumber(double x) {
  if (std::isnan(x)) throw EInvalidOp(SysConst::SInvalidOp);
}

}  // namespace

Int64 Round(Extended aValue) {
  if (!std::isfinite(aValue)) throw EInvalidOp(SysConst::SInvalidOp);
  return ToInt64(RoundHalfEven(aValue));
}

Int64 Trunc(Extended aValue) {
  if (!std::isfinite(aValue)) throw EInvalidOp(SysConst::SInvalidOp);
  return ToInt64(std::trunc(aValue));
}

Extended Int(Extended aValue) {
  return std::trunc(aValue);
}

Extended Frac(Extended aValue) {
  if (std::isinf(aValue)) throw EInvalidOp(SysConst::SInvalidOp);
  return aValue - std::trunc(aValue);
}

Extended RoundTo(Extended aValue, Integer aDigit) {
  double f = PowerOfTen(aDigit);
  CheckNumber(aValue);
  // Multiplying by 10^-d rather than dividing by an inexact 10^d keeps 1.005 and friends honest.
  if (aDigit < 0) return RoundHalfEven(aValue * f) / f;
  return RoundHalfEven(aValue / f) * f;
}

Extended SimpleRoundTo(Extended aValue, Integer aDigit) {
  double f = PowerOfTen(aDigit);
  CheckNumber(aValue);
  double q = aDigit < 0 ? aValue * f : aValue / f;
  // Half a unit is added away from zero, then the fraction is cut: 1250 with aDigit 2 gives 12.5,
  // then 13, so 1300, where RoundTo gives 1200.
  q = std::trunc(aValue < 0 ? q - 0.5 : q + 0.5);
  return aDigit < 0 ? q / f : q * f;
}

Int64 IntAdd(Int64 a, Int64 b) {
  Int64 r;
  if (__builtin_add_overflow(a, b, &r)) throw EIntOverflow(SysConst::SIntOverflow);
  return r;
}

Int64 IntSub(Int64 a, Int64 b) {
  Int64 r;
  if (__builtin_sub_overflow(a, b, &r)) throw EIntOverflow(SysConst::SIntOverflow);
  return r;
}

Int64 IntMul(Int64 a, Int64 b) {
  Int64 r;
  if (__builtin_mul_overflow(a, b, &r)) throw EIntOverflow(SysConst::SIntOverflow);
  return r;
}

Int64 IntDiv(Int64 a, Int64 b) {
  if (b == 0) throw EDivByZero(SysConst::SDivByZero);
  if (a == std::numeric_limits<Int64>::min() && b == -1) throw EIntOverflow(SysConst::SIntOverflow);
  return a / b;
}

Int64 IntMod(Int64 a, Int64 b) {
  if (b == 0) throw EDivByZero(SysConst::SDivByZero);
  // The smallest Int64 % -1 is undefined in C++, though the remainder is 0.
  if (b == -1) return 0;
  return a % b;
}

Extended FloatDiv(Extended a, Extended b) {
  if (std::isnan(a) || std::isnan(b)) throw EInvalidOp(SysConst::SInvalidOp);
  if (b == 0) {
    if (a == 0) throw EInvalidOp(SysConst::SInvalidOp);
    throw EZeroDivide(SysConst::SZeroDivide);
  }
  double r = a / b;
  if (std::isinf(r) && std::isfinite(a) && std::isfinite(b)) throw EOverflow(SysConst::SOverflow);
  return r;
}

}  // namespace quillary
