// Texts that built-ins make from script input, bounded: a text that would exceed
// cvqMaxTextLength code units, or that cannot be allocated, is an ordinary run-time error
// (EOutOfMemory), never a process abort.
#pragma once

#include <string_view>

#include "platform/base/types.h"

namespace quillary {

inline constexpr Int64 cvqMaxTextLength = Int64(1) << 28;

// aChar repeated aCount times (nothing for a count of 0 or less).
String vqRepeatChar(Char aChar, Int64 aCount);
// aLeft followed by aRight.
String vqJoinTexts(std::u16string_view aLeft, std::u16string_view aRight);
void vqAppendText(String& aText, std::u16string_view aMore);

}  // namespace quillary
