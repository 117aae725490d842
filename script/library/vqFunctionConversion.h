// The built-ins of conversions between texts and numbers or dates (category Conversion), in registration
// order.
#pragma once

#include "script/library/vqFunction.h"

namespace quillary {

// Declares one call class per conversion, each with the declaration text that fixes the number,
// order, types and var mode of its parameters. The bodies address those parameters by position and
// native type, so a change to a text needs the same change in its ExecuteFunction: in StrToIntDef,
// S is entry 0, Default entry 1 and the result entry 2. Date, Time and DateTime are all read and
// written as TDateTime there. The two flags repeat what the text says, that the call yields a
// value and takes parameters; both are true throughout, and a false first flag would make
// IsSystemFunction answer nil for the name.
QUILLARY_BUILTIN(StrToCurr, TvqConversionFunction, "function StrToCurr(const S: String): Currency;", true,
                 true)
QUILLARY_BUILTIN(StrToCurrDef, TvqConversionFunction,
                 "function StrToCurrDef(const S: String; const Default: Currency): Currency;", true, true)
QUILLARY_BUILTIN(StrToDate, TvqConversionFunction, "function StrToDate(const S: String): Date;", true, true)
QUILLARY_BUILTIN(StrToDateDef, TvqConversionFunction,
                 "function StrToDateDef(const S: String; const Default: Date): Date;", true, true)
QUILLARY_BUILTIN(StrToDateTime, TvqConversionFunction, "function StrToDateTime(const S: String): DateTime;",
                 true, true)
QUILLARY_BUILTIN(StrToDateTimeDef, TvqConversionFunction,
                 "function StrToDateTimeDef(const S: String; const Default: DateTime): DateTime;", true, true)
QUILLARY_BUILTIN(StrToFloat, TvqConversionFunction, "function StrToFloat(const S: String): Extended;", true,
                 true)
QUILLARY_BUILTIN(StrToFloatDef, TvqConversionFunction,
                 "function StrToFloatDef(const S: String; const Default: Extended): Extended;", true, true)
QUILLARY_BUILTIN(StrToInt, TvqConversionFunction, "function StrToInt(const S: String): Integer;", true, true)
QUILLARY_BUILTIN(StrToIntDef, TvqConversionFunction,
                 "function StrToIntDef(const S: String; const Default: Integer): Integer;", true, true)
QUILLARY_BUILTIN(StrToInt64, TvqConversionFunction, "function StrToInt64(const S: String): Int64;", true,
                 true)
QUILLARY_BUILTIN(StrToInt64Def, TvqConversionFunction,
                 "function StrToInt64Def(const S: String; const Default: Int64): Int64;", true, true)
QUILLARY_BUILTIN(StrToTime, TvqConversionFunction, "function StrToTime(const S: String): Time;", true, true)
QUILLARY_BUILTIN(StrToTimeDef, TvqConversionFunction,
                 "function StrToTimeDef(const S: String; const Default: Time): Time;", true, true)
QUILLARY_BUILTIN(TryStrToCurr, TvqConversionFunction,
                 "function TryStrToCurr(const S: String; var Value: Currency): Boolean;", true, true)
QUILLARY_BUILTIN(TryStrToDate, TvqConversionFunction,
                 "function TryStrToDate(const S: String; var Value: Date): Boolean;", true, true)
QUILLARY_BUILTIN(TryStrToDateTime, TvqConversionFunction,
                 "function TryStrToDateTime(const S: String; var Value: DateTime): Boolean;", true, true)
QUILLARY_BUILTIN(TryStrToFloat, TvqConversionFunction,
                 "function TryStrToFloat(const S: String; var Value: Extended): Boolean;", true, true)
QUILLARY_BUILTIN(TryStrToInt, TvqConversionFunction,
                 "function TryStrToInt(const S: String; var Value: Integer): Boolean;", true, true)
QUILLARY_BUILTIN(TryStrToInt64, TvqConversionFunction,
                 "function TryStrToInt64(const S: String; var Value: Int64): Boolean;", true, true)
QUILLARY_BUILTIN(TryStrToTime, TvqConversionFunction,
                 "function TryStrToTime(const S: String; var Value: DateTime): Boolean;", true, true)
QUILLARY_BUILTIN(CurrToStr, TvqConversionFunction, "function CurrToStr(Value: Currency): String;", true, true)
QUILLARY_BUILTIN(DateToStr, TvqConversionFunction, "function DateToStr(aDate: Date): String;", true, true)
QUILLARY_BUILTIN(DateTimeToStr, TvqConversionFunction, "function DateTimeToStr(aDateTime: DateTime): String;",
                 true, true)
QUILLARY_BUILTIN(FloatToStr, TvqConversionFunction, "function FloatToStr(Value: Extended): String;", true,
                 true)
QUILLARY_BUILTIN(IntToStr, TvqConversionFunction, "function IntToStr(Value: Integer): String;", true, true)
QUILLARY_BUILTIN(Int64ToStr, TvqConversionFunction, "function Int64ToStr(Value: Int64): String;", true, true)
QUILLARY_BUILTIN(IntToHex, TvqConversionFunction,
                 "function IntToHex(Value: Integer; Digits: Integer): String;", true, true)
QUILLARY_BUILTIN(RGB, TvqConversionFunction, "function RGB(aRed, aGreen, aBlue: Integer): Integer;", true,
                 true)
QUILLARY_BUILTIN(TimeToStr, TvqConversionFunction, "function TimeToStr(aTime: Time): String;", true, true)
QUILLARY_BUILTIN(Chr, TvqConversionFunction, "function Chr(Value: Integer): Char;", true, true)
QUILLARY_BUILTIN(Ord, TvqConversionFunction, "function Ord(X: Char): Integer;", true, true)

}  // namespace quillary
