// The built-ins of mathematics (category Math), in registration order.
#pragma once

#include "script/library/vqFunction.h"

namespace quillary {

// Declares the mathematics built-ins that scripts can call, each row pairing a script name with
// its signature and naming the class that the implementation fills in. Most take and return
// Extended, but Ceil and Floor promise a 32-bit Integer while Round and Trunc promise Int64, and
// Abs works on a Variant. Inc and Dec are procedures that change their var parameter, so their
// fourth argument is false; Succ and Pred return the neighbouring value instead. Parameters are
// read by position from 0, with the types given here, so a changed signature needs the matching
// change in ExecuteFunction.
QUILLARY_BUILTIN(Abs, TvqMathFunction, "function Abs(aValue: Variant): Variant;", true, true)
QUILLARY_BUILTIN(ArcTan, TvqMathFunction, "function ArcTan(X: Extended): Extended;", true, true)
QUILLARY_BUILTIN(Ceil, TvqMathFunction, "function Ceil(X: Extended): Integer;", true, true)
QUILLARY_BUILTIN(Cos, TvqMathFunction, "function Cos(X: Extended): Extended;", true, true)
QUILLARY_BUILTIN(Cosh, TvqMathFunction, "function Cosh(X: Extended): Extended;", true, true)
QUILLARY_BUILTIN(Cotan, TvqMathFunction, "function Cotan(X: Extended): Extended;", true, true)
QUILLARY_BUILTIN(Dec, TvqMathFunction, "procedure Dec(var X: Integer);", false, true)
QUILLARY_BUILTIN(Exp, TvqMathFunction, "function Exp(X: Extended): Extended;", true, true)
QUILLARY_BUILTIN(Floor, TvqMathFunction, "function Floor(X: Extended): Integer;", true, true)
QUILLARY_BUILTIN(Frac, TvqMathFunction, "function Frac(X: Extended): Extended;", true, true)
QUILLARY_BUILTIN(Inc, TvqMathFunction, "procedure Inc(var X: Integer);", false, true)
QUILLARY_BUILTIN(Int, TvqMathFunction, "function Int(X: Extended): Extended;", true, true)
QUILLARY_BUILTIN(IntPower, TvqMathFunction, "function IntPower(Base: Extended; Exponent: Integer): Extended;",
                 true, true)
QUILLARY_BUILTIN(Ln, TvqMathFunction, "function Ln(X: Extended): Extended;", true, true)
QUILLARY_BUILTIN(Max, TvqMathFunction, "function Max(A, B: Integer): Integer;", true, true)
QUILLARY_BUILTIN(Min, TvqMathFunction, "function Min(A, B: Integer): Integer;", true, true)
QUILLARY_BUILTIN(Odd, TvqMathFunction, "function Odd(X: Integer): Boolean;", true, true)
QUILLARY_BUILTIN(Power, TvqMathFunction, "function Power(Base, Exponent: Extended): Extended;", true, true)
QUILLARY_BUILTIN(Pred, TvqMathFunction, "function Pred(X: Integer): Integer;", true, true)
QUILLARY_BUILTIN(Round, TvqMathFunction, "function Round(X: Extended): Int64;", true, true)
QUILLARY_BUILTIN(RoundTo, TvqMathFunction,
                 "function RoundTo(const AValue: Extended; const ADigit: Integer): Extended;", true, true)
QUILLARY_BUILTIN(SimpleRoundTo, TvqMathFunction,
                 "function SimpleRoundTo(const AValue: Extended; const ADigit: Integer): Extended;", true,
                 true)
QUILLARY_BUILTIN(Sin, TvqMathFunction, "function Sin(X: Extended): Extended;", true, true)
QUILLARY_BUILTIN(Sqr, TvqMathFunction, "function Sqr(X: Extended): Extended;", true, true)
QUILLARY_BUILTIN(Sqrt, TvqMathFunction, "function Sqrt(X: Extended): Extended;", true, true)
QUILLARY_BUILTIN(Succ, TvqMathFunction, "function Succ(X: Integer): Integer;", true, true)
QUILLARY_BUILTIN(Tan, TvqMathFunction, "function Tan(X: Extended): Extended;", true, true)
QUILLARY_BUILTIN(Tanh, TvqMathFunction, "function Tanh(X: Extended): Extended;", true, true)
QUILLARY_BUILTIN(Trunc, TvqMathFunction, "function Trunc(X: Extended): Int64;", true, true)

}  // namespace quillary
