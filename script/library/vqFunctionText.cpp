/*
 * Makes texts by repeating, joining and appending, testing each new length before asking for
 * memory and turning allocation failures into the same EOutOfMemory.
 */
#include "script/library/vqFunctionText.h"

#include <new>
#include <stdexcept>

#include "platform/base/exceptions.h"

namespace quillary {

namespace {

[[noreturn]] void RaiseOutOfMemory() {
  throw EOutOfMemory(String(u"Out of memory"));
}

void CheckLength(Int64 aLength) {
  // A text of exactly cvqMaxTextLength units still passes.
  if (aLength > cvqMaxTextLength) RaiseOutOfMemory();
}

}  // namespace

String vqRepeatChar(Char aChar, Int64 aCount) {
  if (aCount <= 0) return String();
  CheckLength(aCount);
  try {
    return String(static_cast<std::size_t>(aCount), aChar);
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  } catch (const std::length_error&) {
    RaiseOutOfMemory();
  }
}

String vqJoinTexts(std::u16string_view aLeft, std::u16string_view aRight) {
  String text;
  vqAppendText(text, aLeft);
  vqAppendText(text, aRight);
  return text;
}

void vqAppendText(String& aText, std::u16string_view aMore) {
  // Tested before the append, so a refused addition leaves aText as it was; vqJoinTexts gets its
  // bound from here too.
  CheckLength(static_cast<Int64>(aText.size()) + static_cast<Int64>(aMore.size()));
  try {
    aText.append(aMore);
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  } catch (const std::length_error&) {
    RaiseOutOfMemory();
  }
}

}  // namespace quillary
