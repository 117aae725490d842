// Date parsing that falls back to the variant conversion of text when the strict conversion
// refuses a text.
#pragma once

#include <string_view>

#include "platform/base/types.h"
#include "platform/text/format_settings.h"

namespace quillary {

// The strict conversion (with the default or the given settings); when it raises, the variant
// conversion of the text, whose error reaches the caller.
TDateTime kwStrToDate(std::u16string_view aText);
TDateTime kwStrToDate(std::u16string_view aText, const TFormatSettings& aFormatSettings);
TDateTime kwStrToDateTime(std::u16string_view aText);
// Both conversions without raising; True when one of them succeeds.
bool kwTryStrToDateTime(std::u16string_view aText, TDateTime& aDateTime);

namespace kwUtilsRTL {
using quillary::kwStrToDate;
using quillary::kwStrToDateTime;
using quillary::kwTryStrToDateTime;
}  // namespace kwUtilsRTL

}  // namespace quillary
