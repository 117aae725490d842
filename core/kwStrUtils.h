// Backward search, substring replacement and left parts of texts.
#pragma once

#include <string_view>

#include "platform/base/types.h"

namespace quillary {

class TkwStrUtils {
 public:
  TkwStrUtils() = delete;
  // Searches aSubString backwards in aString from the 0-based aIndex (the last character when
  // aIndex is 0) and answers the 1-based position of the match; 0 when not found, except that a
  // search that ends with the whole of aSubString but its first character unmatched answers 1.
  static Integer PosBack(std::u16string_view aSubString, std::u16string_view aString, Integer aIndex);
  // aString's characters 0 to aBeginIndex, then aSubString, then aString from aEndIndex on.
  static String ReplaceSubstring(std::u16string_view aSubString, std::u16string_view aString,
                                 Integer aBeginIndex, Integer aEndIndex);
  static String LeftString(std::u16string_view aText, Integer aCount);
};

}  // namespace quillary
