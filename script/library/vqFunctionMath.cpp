// The mathematics built-ins, in doubles. A result that is no number or not finite is the platform's
// floating-point error (EInvalidOp, EOverflow, EZeroDivide at a pole), never a NaN handed on;
// conversions to integers check their range; Inc, Dec, Succ and Pred wrap in 32 bits.
#include "script/library/vqFunctionMath.h"

#include <algorithm>
#include <cmath>

#include "platform/base/exceptions.h"
#include "platform/text/math.h"
#include "platform/text/variant.h"

namespace quillary {

namespace {

// Gate for results: NaN becomes EInvalidOp and an infinity of either sign EOverflow. The square
// root of -1 thus raises the first and exp(1000) the second.
Extended Checked(Extended aResult) {
  if (std::isnan(aResult)) throw EInvalidOp(SysConst::SInvalidOp);
  if (std::isinf(aResult)) throw EOverflow(SysConst::SOverflow);
  return aResult;
}

// Poles are tested before the division or logarithm, because the infinity they produce would
// otherwise reach Checked and be reported as EOverflow.
[[noreturn]] void RaiseZeroDivide() {
  throw EZeroDivide(SysConst::SZeroDivide);
}

// The test is written as a negated range so that NaN, which fails both comparisons, is refused as
// well. Casting a double outside the Integer range is undefined in C++, so the test must come
// before the cast.
Integer ToInteger(Extended aValue) {
  if (!(aValue >= -2147483648.0 && aValue <= 2147483647.0)) throw EInvalidOp(SysConst::SInvalidOp);
  return static_cast<Integer>(aValue);
}

// The sum is made in unsigned arithmetic, where wrapping is defined, unlike signed overflow:
// 2147483647 plus 1 gives -2147483648. A delta of Cardinal(-1) subtracts one.
Integer Wrapped(Integer aValue, Cardinal aDelta) {
  return static_cast<Integer>(static_cast<Cardinal>(aValue) + aDelta);
}

// Squares and multiplies, one round for each bit of the exponent. For 3 to the 5th, the low bit
// makes result 3 and factor 9, the next bit only squares factor to 81, and the last makes result
// 243. An exponent of 0 skips the loop and gives 1, also for base 0.
Extended IntegerPower(Extended aBase, Integer aExponent) {
  // Widened before negating, since the negative of -2147483648 does not fit in 32 bits.
  UInt64 n = aExponent < 0 ? UInt64(-Int64(aExponent)) : UInt64(aExponent);
  Extended result = 1;
  Extended factor = aBase;
  while (n) {
    if (n & 1) result *= factor;
    // The squaring after the last bit goes unused, so an overflow there leaves result untouched.
    factor *= factor;
    n >>= 1;
  }
  if (aExponent >= 0) return result;
  // Base 0 with a negative exponent ends here, as a pole.
  if (result == 0) RaiseZeroDivide();
  return 1 / result;
}

}  // namespace

// The argument is converted to a double whatever the Variant held, and the result is a Variant
// holding a Double: a whole -3 comes back as 3.0.
void TvqAbsFunction::ExecuteFunction(TvqParamList*) {
  SetResult(Variant(Double(std::fabs(Param<Variant>(0).AsDouble()))));
}

void TvqArcTanFunction::ExecuteFunction(TvqParamList*) {
  SetResult(Checked(std::atan(Param<Extended>(0))));
}

// Rounds up before converting, so -2.5 gives -2; a NaN passes through ceil and is refused by
// ToInteger.
void TvqCeilFunction::ExecuteFunction(TvqParamList*) {
  SetResult(ToInteger(std::ceil(Param<Extended>(0))));
}

void TvqCosFunction::ExecuteFunction(TvqParamList*) {
  SetResult(Checked(std::cos(Param<Extended>(0))));
}

void TvqCoshFunction::ExecuteFunction(TvqParamList*) {
  SetResult(Checked(std::cosh(Param<Extended>(0))));
}

void TvqCotanFunction::ExecuteFunction(TvqParamList*) {
  // An infinite argument makes the tangent NaN and is stopped here, before the pole test.
  const Extended tangent = Checked(std::tan(Param<Extended>(0)));
  if (tangent == 0) RaiseZeroDivide();
  SetResult(Checked(1 / tangent));
}

// Writes the new value back to the var parameter and sets no result; Pred does the same sum but
// returns it.
void TvqDecFunction::ExecuteFunction(TvqParamList*) {
  SetParam(0, Wrapped(Param<Integer>(0), Cardinal(-1)));
}

void TvqExpFunction::ExecuteFunction(TvqParamList*) {
  SetResult(Checked(std::exp(Param<Extended>(0))));
}

void TvqFloorFunction::ExecuteFunction(TvqParamList*) {
  SetResult(ToInteger(std::floor(Param<Extended>(0))));
}

// The inner check refuses NaN and infinities before Frac sees them.
void TvqFracFunction::ExecuteFunction(TvqParamList*) {
  SetResult(Checked(Frac(Checked(Param<Extended>(0)))));
}

void TvqIncFunction::ExecuteFunction(TvqParamList*) {
  SetParam(0, Wrapped(Param<Integer>(0), 1));
}

void TvqIntFunction::ExecuteFunction(TvqParamList*) {
  SetResult(Int(Checked(Param<Extended>(0))));
}

// The base is checked before the loop because a bad one could vanish in it: infinity to the -1
// would come out as an ordinary 0, and NaN to the 0 as 1.
void TvqIntPowerFunction::ExecuteFunction(TvqParamList*) {
  SetResult(Checked(IntegerPower(Checked(Param<Extended>(0)), Param<Integer>(1))));
}

// Zero is the pole and raises EZeroDivide; a negative argument makes the logarithm NaN and so
// raises EInvalidOp.
void TvqLnFunction::ExecuteFunction(TvqParamList*) {
  const Extended x = Param<Extended>(0);
  if (x == 0) RaiseZeroDivide();
  SetResult(Checked(std::log(x)));
}

void TvqMaxFunction::ExecuteFunction(TvqParamList*) {
  SetResult(std::max(Param<Integer>(0), Param<Integer>(1)));
}

void TvqMinFunction::ExecuteFunction(TvqParamList*) {
  SetResult(std::min(Param<Integer>(0), Param<Integer>(1)));
}

// Looks at the low bit of the unsigned form, which also works for negative numbers: -3 is odd,
// though -3 % 2 is -1 in C++.
void TvqOddFunction::ExecuteFunction(TvqParamList*) {
  SetResult((static_cast<Cardinal>(Param<Integer>(0)) & 1) != 0);
}

void TvqPowerFunction::ExecuteFunction(TvqParamList*) {
  const Extended base = Param<Extended>(0);
  const Extended exponent = Param<Extended>(1);
  // Exponent 0 gives 1 whatever the base is, 0 included.
  if (exponent == 0) {
    SetResult(Extended(1));
    return;
  }
  if (base == 0 && exponent < 0) RaiseZeroDivide();
  // A negative base with a fractional exponent, such as -8 to the 0.5, gives NaN and so
  // EInvalidOp.
  SetResult(Checked(std::pow(base, exponent)));
}

void TvqPredFunction::ExecuteFunction(TvqParamList*) {
  SetResult(Wrapped(Param<Integer>(0), Cardinal(-1)));
}

// The declared result is Int64, so this does not go through ToInteger, whose 32-bit range would
// refuse 3000000000.
void TvqRoundFunction::ExecuteFunction(TvqParamList*) {
  SetResult(Round(Param<Extended>(0)));
}

void TvqRoundToFunction::ExecuteFunction(TvqParamList*) {
  SetResult(Checked(RoundTo(Param<Extended>(0), Param<Integer>(1))));
}

void TvqSimpleRoundToFunction::ExecuteFunction(TvqParamList*) {
  SetResult(Checked(SimpleRoundTo(Param<Extended>(0), Param<Integer>(1))));
}

void TvqSinFunction::ExecuteFunction(TvqParamList*) {
  SetResult(Checked(std::sin(Param<Extended>(0))));
}

// The product of a finite argument can still overflow: 1e200 squared raises EOverflow.
void TvqSqrFunction::ExecuteFunction(TvqParamList*) {
  const Extended x = Param<Extended>(0);
  SetResult(Checked(x * x));
}

void TvqSqrtFunction::ExecuteFunction(TvqParamList*) {
  SetResult(Checked(std::sqrt(Param<Extended>(0))));
}

void TvqSuccFunction::ExecuteFunction(TvqParamList*) {
  SetResult(Wrapped(Param<Integer>(0), 1));
}

// No pole test is made: pi/2 has no exact double, so near it the tangent is huge but finite.
void TvqTanFunction::ExecuteFunction(TvqParamList*) {
  SetResult(Checked(std::tan(Param<Extended>(0))));
}

void TvqTanhFunction::ExecuteFunction(TvqParamList*) {
  SetResult(Checked(std::tanh(Param<Extended>(0))));
}

// Int64 as in Round, so the 32-bit range of ToInteger does not apply.
void TvqTruncFunction::ExecuteFunction(TvqParamList*) {
  SetResult(Trunc(Param<Extended>(0)));
}

// Alphabetical, and the same order as the rows in the header; a new built-in needs a line in both.
void vqAddMathFunctions() {
  TvqFunctionRegistry::AddFunction(u"Abs", TvqAbsFunction::Class());
  TvqFunctionRegistry::AddFunction(u"ArcTan", TvqArcTanFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Ceil", TvqCeilFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Cos", TvqCosFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Cosh", TvqCoshFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Cotan", TvqCotanFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Dec", TvqDecFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Exp", TvqExpFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Floor", TvqFloorFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Frac", TvqFracFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Inc", TvqIncFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Int", TvqIntFunction::Class());
  TvqFunctionRegistry::AddFunction(u"IntPower", TvqIntPowerFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Ln", TvqLnFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Max", TvqMaxFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Min", TvqMinFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Odd", TvqOddFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Power", TvqPowerFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Pred", TvqPredFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Round", TvqRoundFunction::Class());
  TvqFunctionRegistry::AddFunction(u"RoundTo", TvqRoundToFunction::Class());
  TvqFunctionRegistry::AddFunction(u"SimpleRoundTo", TvqSimpleRoundToFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Sin", TvqSinFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Sqr", TvqSqrFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Sqrt", TvqSqrtFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Succ", TvqSuccFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Tan", TvqTanFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Tanh", TvqTanhFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Trunc", TvqTruncFunction::Class());
}

}  // namespace quillary
