// Number texts and number parsing: the platform's float formats (general, exponent, fixed, number,
// currency), picture formats ("#,0.00;(#,0.00)"), integer and hexadecimal texts, and the parsers
// with their Try and default forms. The forms without a settings record use FormatSettings().
//
//   FloatToStr(1E20)                          -> "1E20"
//   FloatToStrF(-1234.5, ffCurrency, 15, 2)   -> "($1,234.50)"
//   FormatFloat(u"#,0.00;(#,0.00)", -1234.5)  -> "(1,234.50)"
//
// Digits come from the shortest text that reads back as the same double; rounding to fewer digits
// takes halves away from zero on those decimal digits, so 0.125 shows as 0.13 and 2.5 as 3.
#pragma once

#include <string_view>

#include "platform/base/types.h"
#include "platform/text/format_settings.h"

namespace quillary {

enum TFloatFormat : Byte { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Upper-case hexadecimal of the value's bits, at least aDigits digits: IntToHex(-1, 2) is "FFFFFFFF".
String IntToHex(Integer aValue, Integer aDigits);
String IntToHex(Cardinal aValue, Integer aDigits);
String IntToHex(Int64 aValue, Integer aDigits);
String IntToHex(UInt64 aValue, Integer aDigits);

// aPrecision: significant digits (1..18; 19 for currency); aDigits: decimals for fixed, number and
// currency (0..18), the least number of exponent digits for general and exponent (0..4).
String FloatToText(Extended aValue, TFloatFormat aFormat, Integer aPrecision, Integer aDigits,
                   const TFormatSettings& aSettings);
String FloatToText(Currency aValue, TFloatFormat aFormat, Integer aPrecision, Integer aDigits,
                   const TFormatSettings& aSettings);

String FloatToStr(Extended aValue);
String FloatToStr(Extended aValue, const TFormatSettings& aSettings);
String FloatToStrF(Extended aValue, TFloatFormat aFormat, Integer aPrecision, Integer aDigits);
String FloatToStrF(Extended aValue, TFloatFormat aFormat, Integer aPrecision, Integer aDigits,
                   const TFormatSettings& aSettings);

String FormatFloat(std::u16string_view aFormat, Extended aValue);
String FormatFloat(std::u16string_view aFormat, Extended aValue, const TFormatSettings& aSettings);
String FormatCurr(std::u16string_view aFormat, Currency aValue);
String FormatCurr(std::u16string_view aFormat, Currency aValue, const TFormatSettings& aSettings);

String CurrToStr(Currency aValue);
String CurrToStr(Currency aValue, const TFormatSettings& aSettings);
String CurrToStrF(Currency aValue, TFloatFormat aFormat, Integer aDigits);
String CurrToStrF(Currency aValue, TFloatFormat aFormat, Integer aDigits, const TFormatSettings& aSettings);

// Integers: leading blanks, an optional sign, decimal digits or hexadecimal after "$", "0x" or "x".
// A value outside the type's range is an error; hexadecimal fills the type's bits ("$FFFFFFFF" is
// -1 as Integer).
Integer StrToInt(std::u16string_view aText);
Int64 StrToInt64(std::u16string_view aText);
Integer StrToIntDef(std::u16string_view aText, Integer aDefault);
bool TryStrToInt(std::u16string_view aText, Integer& aValue);
bool TryStrToInt64(std::u16string_view aText, Int64& aValue);

// Floats: blanks around, an optional sign, digits with the decimal separator of the settings, an
// optional exponent; "INF", "-INF" and "NAN" read back what FloatToStr writes. Overflow fails;
// underflow gives 0.
bool TextToFloat(std::u16string_view aText, Extended& aValue, const TFormatSettings& aSettings);
bool TextToFloat(std::u16string_view aText, Currency& aValue, const TFormatSettings& aSettings);
Extended StrToFloat(std::u16string_view aText);
Extended StrToFloat(std::u16string_view aText, const TFormatSettings& aSettings);
bool TryStrToFloat(std::u16string_view aText, Extended& aValue);
bool TryStrToFloat(std::u16string_view aText, Extended& aValue, const TFormatSettings& aSettings);
Extended StrToFloatDef(std::u16string_view aText, Extended aDefault);
Extended StrToFloatDef(std::u16string_view aText, Extended aDefault, const TFormatSettings& aSettings);

Currency StrToCurr(std::u16string_view aText);
Currency StrToCurr(std::u16string_view aText, const TFormatSettings& aSettings);
bool TryStrToCurr(std::u16string_view aText, Currency& aValue);
bool TryStrToCurr(std::u16string_view aText, Currency& aValue, const TFormatSettings& aSettings);

// The nearest currency amount (halves to even on the fourth decimal); EConvertError when the value
// is not a number or outside the currency range.
Currency FloatToCurr(Extended aValue);
bool TryFloatToCurr(Extended aValue, Currency& aResult);

}  // namespace quillary
