// The locale settings copy of corelib and the number-text helpers that read it.
#pragma once

#include "platform/base/types.h"
#include "platform/text/format_settings.h"

namespace quillary {

class TStrings;

// The copy of the locale's format settings taken when corelib starts. Display formats, number
// clean-up and the printer setup read it; changing the platform's global record later does not
// change it.
TFormatSettings& kwFormatSettings();

// Tolerant number parsing: a blank text is 0; the thousands separators and the currency string
// of kwFormatSettings and every "%" are dropped, "(" becomes "-" and ")" goes; the rest is parsed
// with the global settings. Answers whether that parse succeeded; aValue receives its value.
bool kwTryStrToFloat(const String& aText, double& aValue);

// aNumber re-written: the thousands separators of kwFormatSettings removed, parsed with the
// global settings (empty text when it is no number) and written with aFormat; with no format,
// with "." as decimal separator and at most as many decimals as aNumber has, trailing zeros gone.
String kwFixUpFloatString(const String& aNumber, const String& aFormat);

// aText without any occurrence of aChar.
String kwRemoveCharacter(Char aChar, const String& aText);

// In each line the first "." becomes the decimal separator of kwFormatSettings, respectively the
// first decimal separator becomes "."; a nil list is left alone.
void kwPeriodToDecimalSeparator(TStrings* aList);
void kwDecimalSeparatorToPeriod(TStrings* aList);

void InitializeKwUtilsFormat();

}  // namespace quillary
