// The built-ins of format pictures and edit masks (category Format), in registration order.
#pragma once

#include "script/library/vqFunction.h"

namespace quillary {

// Declares the built-ins that turn a number, a moment or a text into display text under a picture
// or mask. The picture comes first in each signature and the value second, and the implementations
// read them by those positions, so a signature and its Param calls must change together.
QUILLARY_BUILTIN(FormatCurr, TvqFormatFunction,
                 "function FormatCurr(const Format: String; Value: Currency): String;", true, true)
QUILLARY_BUILTIN(FormatDateTime, TvqFormatFunction,
                 "function FormatDateTime(const Format: String; aDateTime: DateTime): String;", true, true)
QUILLARY_BUILTIN(FormatFloat, TvqFormatFunction,
                 "function FormatFloat(const Format: String; Value: Extended): String;", true, true)
QUILLARY_BUILTIN(FormatMaskText, TvqFormatFunction,
                 "function FormatMaskText(const EditMask: String; const Value: String): String;", true, true)
QUILLARY_BUILTIN(FormatString, TvqFormatFunction,
                 "function FormatString(const EditMask: String; const Value: String): String;", true, true)

}  // namespace quillary
