/*
 * Reads dates from text in two stages: the strict conversion goes first, and a text it refuses is
 * tried again through a variant. The raising functions let the second stage's error out, while
 * kwTryStrToDateTime turns it into false.
 */
#include "core/kwUtilsDates.h"

#include "platform/base/exceptions.h"
#include "platform/text/datetime.h"
#include "platform/text/variant.h"

namespace quillary {

namespace {

TDateTime ThroughVariant(std::u16string_view aText) {
  return VarToDateTime(Variant(aText));
}

}  // namespace

TDateTime kwStrToDate(std::u16string_view aText) {
  return kwStrToDate(aText, FormatSettings());
}

TDateTime kwStrToDate(std::u16string_view aText, const TFormatSettings& aFormatSettings) {
  try {
    return StrToDate(aText, aFormatSettings);
  } catch (const Exception&) {
    // The fallback takes no settings, so aFormatSettings governs the strict stage alone.
    return ThroughVariant(aText);
  }
}

TDateTime kwStrToDateTime(std::u16string_view aText) {
  try {
    return StrToDateTime(aText);
  } catch (const Exception&) {
    return ThroughVariant(aText);
  }
}

bool kwTryStrToDateTime(std::u16string_view aText, TDateTime& aDateTime) {
  if (TryStrToDateTime(aText, aDateTime)) return true;
  try {
    aDateTime = ThroughVariant(aText);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace quillary
