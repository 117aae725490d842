/*
 * Stateless helpers that search and cut texts, taking 0-based indexes while the search answers a
 * 1-based position.
 */
#include "core/kwStrUtils.h"

namespace quillary {

Integer TkwStrUtils::PosBack(std::u16string_view aSubString, std::u16string_view aString, Integer aIndex) {
  if (aSubString.empty()) return 0;
  const Integer last = static_cast<Integer>(aSubString.size()) - 1;
  const Integer length = static_cast<Integer>(aString.size());
  Integer q = last;
  Integer start = aIndex != 0 ? aIndex : length - 1;
  if (start > length - 1) start = length - 1;
  for (Integer p = start; p >= 1; --p) {
    Char c = aString[static_cast<size_t>(p)];
    if (c != aSubString[static_cast<size_t>(q)]) {
      // A character that breaks the match may itself be the end of another one: for "ab" in "xabb"
      // the second b seen sets q to 0 again, and the a before it gives 2.
      q = (c == aSubString[static_cast<size_t>(last)] && last > 0) ? last - 1 : last;
    } else if (q == 0) {
      return p + 1;
    } else {
      --q;
    }
  }
  return q == 0 ? 1 : 0;
}

String TkwStrUtils::ReplaceSubstring(std::u16string_view aSubString, std::u16string_view aString,
                                     Integer aBeginIndex, Integer aEndIndex) {
  const Integer length = static_cast<Integer>(aString.size());
  // Both cuts are clamped, as substr raises for a start beyond the text. "abcdef" with indexes 1
  // and 4 and "X" gives "abXef".
  Integer headEnd = aBeginIndex < 0 ? 0 : (aBeginIndex + 1 > length ? length : aBeginIndex + 1);
  Integer tailStart = aEndIndex < 0 ? 0 : (aEndIndex > length ? length : aEndIndex);
  String result(aString.substr(0, static_cast<size_t>(headEnd)));
  result += aSubString;
  result += aString.substr(static_cast<size_t>(tailStart));
  return result;
}

String TkwStrUtils::LeftString(std::u16string_view aText, Integer aCount) {
  // A negative count converted to size_t would be huge and return the whole text.
  if (aCount <= 0) return String();
  return String(aText.substr(0, static_cast<size_t>(aCount)));
}

}  // namespace quillary
