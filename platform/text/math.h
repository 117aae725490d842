// Rounding and checked arithmetic. Nothing here has undefined behaviour at the limits: NaN, values
// outside the target range, overflow and division by zero raise the platform's errors.
#pragma once

#include "platform/base/types.h"

namespace quillary {

// The nearest 64-bit integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4); EInvalidOp for
// NaN, infinities and values outside the Int64 range.
Int64 Round(Extended aValue);
// Toward zero as a 64-bit integer; EInvalidOp like Round.
Int64 Trunc(Extended aValue);
// The value without its fraction (toward zero), and the fraction with the value's sign.
Extended Int(Extended aValue);
Extended Frac(Extended aValue);

// aValue / 10^aDigit rounded (halves to even), times 10^aDigit: aDigit -2 keeps two decimals, 2
// rounds to hundreds. SimpleRoundTo takes halves away from zero. aDigit is -37..37 (ERangeError).
Extended RoundTo(Extended aValue, Integer aDigit);
Extended SimpleRoundTo(Extended aValue, Integer aDigit = -2);

// 64-bit integer arithmetic: EIntOverflow on overflow, EDivByZero on division by zero.
Int64 IntAdd(Int64 a, Int64 b);
Int64 IntSub(Int64 a, Int64 b);
Int64 IntMul(Int64 a, Int64 b);
Int64 IntDiv(Int64 a, Int64 b);  // toward zero
Int64 IntMod(Int64 a, Int64 b);  // sign of a

// a / b: EZeroDivide for x / 0, EInvalidOp for 0 / 0 and NaN operands, EOverflow when finite
// operands give an infinite result.
Extended FloatDiv(Extended a, Extended b);

}  // namespace quillary
