/*
 * Builds and splits short texts, expands page selections, and gives three-way results for GUIDs,
 * variants and strings. Text arrives as views and leaves as new strings or as lines in a caller's
 * list; nothing is kept between calls. Functions that fill a list replace its contents between
 * BeginUpdate and EndUpdate, and a nil list is tolerated. Small local helpers reduce the GUID and
 * string comparisons to -1, 0 or 1, while variants go through the platform's own variant
 * comparison. A result of 0 does not always mean identical values.
 */
#include "core/kwUtilsText.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "core/kwTypes.h"
#include "platform/base/exceptions.h"
#include "platform/base/strings.h"
#include "platform/classes/stringlist.h"
#include "platform/text/format.h"
#include "platform/text/numbers.h"

namespace quillary {

namespace {

Char AsciiUpper(Char c) {
  return (c >= u'a' && c <= u'z') ? static_cast<Char>(c - 32) : c;
}

// One code unit upper-cased by the locale's simple mapping; surrogates stay as they are.
Char LocaleUpper(Char c) {
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  const UChar32 u = u_toupper(static_cast<UChar32>(c));
  // A mapping outside the 16-bit range would need two code units, so the character is then kept as
  // it was.
  return u <= 0xFFFF ? static_cast<Char>(u) : c;
}

// The platform comparisons may return any negative or positive number; callers here promise
// exactly -1, 0 or 1.
Integer Sign(int r) {
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

}  // namespace

// ---- equality and case ----

bool kwEqual(std::u16string_view a, std::u16string_view b) {
  return SameText(a, b);
}

String kwCapitalize(std::u16string_view aText, bool aLowerCaseFirst) {
  if (aText.empty()) return String();
  String r = aLowerCaseFirst ? AnsiLowerCase(aText) : String(aText);
  if (r.empty()) return r;
  r[0] = LocaleUpper(r[0]);
  // Each step looks one character ahead, so the bound keeps a trailing blank or underscore from
  // reaching past the end. With lower-casing first, "ORDER_DATE" becomes "order_date" and then
  // "Order_Date".
  for (size_t i = 0; i + 1 < r.size(); ++i)
    if (r[i] == u' ' || r[i] == u'_') r[i + 1] = LocaleUpper(r[i + 1]);
  return r;
}

String kwCapitalize(std::u16string_view aText) {
  return kwCapitalize(aText, true);
}

String kwStripUnderscores(std::u16string_view aText) {
  String r(aText);
  // The first character stays as it is, so a leading underscore is kept.
  for (size_t i = 1; i + 1 < r.size(); ++i) {
    // The loop stops before the last character, so a final underscore survives: "order_no_" gives
    // "order No_". Of two underscores in a row the second passes AsciiUpper unchanged and is
    // replaced on the next step.
    if (r[i] == u'_') {
      r[i] = u' ';
      r[i + 1] = AsciiUpper(r[i + 1]);
    }
  }
  return r;
}

// ---- lists and fields ----

String kwCombineStrings(const TStrings* aList) {
  String r;
  if (!aList) return r;
  for (Integer i = 0; i < aList->Count(); ++i) {
    if (i > 0) r += u',';
    r += aList->Strings(i);
  }
  return r;
}

// Inverse of kwCombineStrings except for a trailing empty line: "a,,b," gives "a", "" and "b",
// because nothing is added when no text follows the last comma. Commas inside a line are not
// escaped, so such a line comes back as several.
void kwParseString(std::u16string_view aText, TStrings* aList) {
  if (!aList) return;
  aList->BeginUpdate();
  aList->Clear();
  size_t start = 0;
  for (size_t p = aText.find(u','); p != std::u16string_view::npos; p = aText.find(u',', start)) {
    aList->Add(String(aText.substr(start, p - start)));
    start = p + 1;
  }
  if (start < aText.size()) aList->Add(String(aText.substr(start)));
  aList->EndUpdate();
}

void kwRemoveEmptyLines(TStrings* aList) {
  if (!aList) return;
  // Runs from the end because Delete shifts the later lines down; going forward would skip the
  // line after each removed one.
  for (Integer i = aList->Count() - 1; i >= 0; --i) {
    const String s = aList->Strings(i);
    if (s.empty() || s == u"\r") aList->Delete(i);
  }
}

String kwPadNumberString(Integer aValue, Integer aLength, Char aPadChar, bool aPadInFront) {
  String r = IntToStr(aValue);
  // The sign test comes before the cast, since a negative length would turn into a huge unsigned
  // one. Zero or less therefore adds no padding.
  if (aLength > 0 && r.size() < static_cast<size_t>(aLength)) {
    const size_t pad = static_cast<size_t>(aLength) - r.size();
    if (aPadInFront)
      r.insert(0, pad, aPadChar);
    else
      r.append(pad, aPadChar);
  }
  return r;
}

String kwFixText(std::u16string_view aText, Integer aLength, TAlignment aAlignment) {
  if (aLength <= 0) return String();
  const size_t length = static_cast<size_t>(aLength);
  if (aText.size() >= length) return String(aText.substr(0, length));
  const size_t missing = length - aText.size();
  switch (aAlignment) {
    case taRightJustify:
      return String(missing, u' ') + String(aText);
    case taCenter:
      // With 5 blanks missing, 2 go in front and 3 behind; subtracting the front half keeps the
      // total exact for odd counts.
      return String(missing / 2, u' ') + String(aText) + String(missing - missing / 2, u' ');
    default:
      return String(aText) + String(missing, u' ');
  }
}

String kwExtractQuotedStr(std::u16string_view aText) {
  String r;
  if (aText.empty() || aText[0] != u'"') return r;
  for (size_t i = 1; i < aText.size(); ++i) {
    if (aText[i] == u'"') {
      // A doubled quote adds one quote and the extra step skips its second half, which would
      // otherwise end the text. The input "a""b"c yields a"b, and whatever follows the closing
      // quote is ignored.
      if (i + 1 < aText.size() && aText[i + 1] == u'"') {
        r += u'"';
        ++i;
      } else {
        break;
      }
    } else {
      r += aText[i];
    }
  }
  return r;
}

String kwStripOffPath(std::u16string_view aFileName) {
  const size_t p = aFileName.rfind(u'\\');
  return p == std::u16string_view::npos ? String() : String(aFileName.substr(0, p + 1));
}

void kwStripOffTableName(std::u16string_view aName, String& aTableName, String& aOtherName, bool& aIsFile) {
  if (!aName.empty() && aName[0] == u'"')
    throw EDataError(u"kwStripOffTableName: TableName (" + String(aName) + u") should not be enquoted.");
  // These are the results for a name without a dot: the whole name as the table and no other part.
  aTableName = String(aName);
  aOtherName.clear();
  aIsFile = false;
  // The first dot decides. "a.b.db" leaves "b.db" after it, which matches no extension, so "a"
  // becomes the other name and "b.db" the table.
  const size_t dot = aName.find(u'.');
  if (dot == std::u16string_view::npos) return;
  const std::u16string_view before = aName.substr(0, dot);
  const std::u16string_view after = aName.substr(dot + 1);
  for (const char16_t* ext : {u"DB", u"DBF", u"MDB", u"DAT", u"ADT"})
    if (SameText(after, ext)) aIsFile = true;
  if (aIsFile) {
    aTableName = String(before);
    aOtherName = String(after);
  } else {
    aTableName = String(after);
    aOtherName = String(before);
  }
}

namespace {

// A selection quoted in a message: a huge one only by its start.
String QuotedSelection(std::u16string_view aText) {
  constexpr size_t MaxQuoted = 40;
  if (aText.size() <= MaxQuoted) return String(aText);
  return String(aText.substr(0, MaxQuoted)) + u"...";
}

}  // namespace

void kwTextToPageList(std::u16string_view aText, TStringList* aList, bool aTrim) {
  // The selection is gathered as ranges first, so that a huge or repeated range costs nothing
  // before it is measured against the page limit.
  std::vector<std::pair<Int64, Int64>> ranges;
  String number;
  bool rangeMode = false;
  Int64 rangeStart = 0;
  // Closes the number gathered so far. For "5-7", the 5 is stored as 5..5 and sets rangeStart to
  // 6; the dash turns on rangeMode; the 7 is stored as 7..7 and adds 6..6 for the gap. rangeStart
  // then drops to 0, so in "5-7-9" the second dash starts no range and 9 stands alone. The 64-bit
  // values keep value + 1 from overflowing at the largest 32-bit number.
  auto endNumber = [&] {
    if (number.empty()) return;
    Integer parsed;
    if (!TryStrToInt(number, parsed))
      throw EConvertError(SysConst::SInvalidInteger, {QuotedSelection(number)});
    const Int64 value = parsed;
    ranges.emplace_back(value, value);
    if (!rangeMode) {
      rangeStart = value + 1;
    } else {
      rangeMode = false;
      if (rangeStart <= value - 1) ranges.emplace_back(rangeStart, value - 1);
      rangeStart = 0;
    }
    number.clear();
  };
  for (size_t i = 0; i < aText.size(); ++i) {
    const Char c = aText[i];
    if (c >= u'0' && c <= u'9') {
      number += c;
      // No separator follows a digit at the very end, so the number must be closed here.
      if (i + 1 == aText.size()) endNumber();
      continue;
    }
    endNumber();
    // A dash counts only after a number; a leading one is ignored, so "-5" selects page 5. Other
    // characters merely separate numbers, which lets "3 - 5" work as a range.
    if (c == u'-' && rangeStart != 0) rangeMode = true;
  }

  // Ordering by first page means each range need only be compared with the last merged one.
  std::sort(ranges.begin(), ranges.end());
  std::vector<std::pair<Int64, Int64>> merged;
  Int64 total = 0;
  for (const auto& r : ranges) {
    // The + 1 also joins ranges that merely touch, so 5..5, 6..6 and 7..7 become 5..7. Since
    // merged ranges never overlap, the total below counts no page twice.
    if (!merged.empty() && r.first <= merged.back().second + 1) {
      merged.back().second = std::max(merged.back().second, r.second);
    } else {
      merged.push_back(r);
    }
  }
  for (const auto& r : merged) total += r.second - r.first + 1;
  if (total > kwMaxPageListCount)
    throw EConvertError(u"Page selection '%s' holds more than %d pages",
                        {QuotedSelection(aText), kwMaxPageListCount});

  // Each page as "%8d" writes it: right-aligned in eight characters.
  std::vector<String> lines;
  lines.reserve(static_cast<size_t>(total));
  for (const auto& r : merged) {
    for (Int64 v = r.first; v <= r.second; ++v) {
      String line = IntToStr(v);
      if (line.size() < 8) line.insert(0, 8 - line.size(), u' ');
      lines.push_back(std::move(line));
    }
  }
  // Sorted as text. The padding makes that numeric order up to eight digits, which the merged
  // ranges already give; longer numbers need the text sort.
  if (!merged.empty() && merged.back().second >= 100000000)
    std::sort(lines.begin(), lines.end(),
              [](const String& x, const String& y) { return CompareStr(x, y) < 0; });
  // A nil list returns only here, so a bad or oversized selection raises with or without a list.
  if (!aList) return;
  aList->BeginUpdate();
  aList->Clear();
  // Trimming waits until the order is settled, because without the padding "10" would sort before
  // "9" as text.
  for (auto& line : lines) aList->Add(aTrim ? TrimLeft(line) : line);
  aList->EndUpdate();
}

Integer kwVersionToInt(std::u16string_view aVersion) {
  size_t n = 0;
  // Only the leading run of digits and dots counts, up to 19 characters; "15.1 beta" is read as
  // "15.1".
  while (n < aVersion.size() && n < 19 &&
         ((aVersion[n] >= u'0' && aVersion[n] <= u'9') || aVersion[n] == u'.'))
    ++n;
  String text(aVersion.substr(0, n));
  const size_t dot = text.find(u'.');
  size_t p = 0;  // the dot's position counted from 1
  // Removing the dot and filling with zeros to two places after it gives comparable numbers:
  // "15.1" has p = 3, becomes "151" and is filled to five characters, "15100". Without a dot p
  // stays 0, so "5" is filled to "50". Only the first dot is removed; a second one reaches
  // StrToInt and makes it raise.
  if (dot != String::npos) {
    text.erase(dot, 1);
    p = dot + 1;
  }
  while (text.size() < p + 2) text += u'0';
  return StrToInt(text);
}

// ---- comparisons ----

namespace {

// Compares instead of subtracting, because a difference of unsigned values such as 3 - 5 would
// wrap to a large positive number.
template <class T>
Integer CompareNumbers(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// The first byte of each group of four is the lowest, so bytes 01 02 03 04 form 0x04030201. Each
// byte is widened to unsigned before shifting, which keeps a high top byte from landing in a sign
// bit.
std::array<Cardinal, 4> GuidWords(const TGUID& g) {
  auto le = [&](int from) {
    return static_cast<Cardinal>(g.D4[from]) | static_cast<Cardinal>(g.D4[from + 1]) << 8 |
           static_cast<Cardinal>(g.D4[from + 2]) << 16 | static_cast<Cardinal>(g.D4[from + 3]) << 24;
  };
  return {g.D1, static_cast<Cardinal>(g.D2) | static_cast<Cardinal>(g.D3) << 16, le(0), le(4)};
}

}  // namespace

Integer kwCompareGuid(const TGUID& a, const TGUID& b) {
  const auto x = GuidWords(a), y = GuidWords(b);
  for (size_t i = 0; i < x.size(); ++i)
    if (x[i] != y[i]) return CompareNumbers(x[i], y[i]);
  return 0;
}

// GUIDs that differ only in their first ten bytes compare as equal here, so 0 must not be taken as
// proof of identity.
Integer kwCompareGuidMSSQLServer(const TGUID& a, const TGUID& b) {
  for (int i = 2; i < 8; ++i)
    if (a.D4[i] != b.D4[i]) return CompareNumbers(a.D4[i], b.D4[i]);
  return 0;
}

Integer kwCompareVariant(const Variant& a, const Variant& b) {
  if (VarIsNull(a)) return VarIsNull(b) ? 0 : -1;
  if (VarIsNull(b)) return 1;
  TVariantRelationship order;
  try {
    order = VarCompareValue(a, b);
  } catch (const EVariantError&) {
    return 0;  // not comparable (a text that is no number against a number): a sort goes on
  }
  // The default branch covers equality as well as values that are merely unequal without an order.
  switch (order) {
    case vrLessThan:
      return -1;
    case vrGreaterThan:
      return 1;
    default:
      return 0;
  }
}

bool kwVariantIsString(const Variant& v) {
  const TVarType t = VarType(v);
  return t == varOleStr || t == varString || t == varUString;
}

Integer kwAnsiCompareVariant(const Variant& a, const Variant& b) {
  // Text is tested first, so only pairs of two texts ignore case; a text beside a number falls
  // through to the variant operators. Unlike kwCompareVariant, nothing is caught here, and an
  // exception from those operators reaches the caller.
  if (kwVariantIsString(a) && kwVariantIsString(b)) return CompareText(a.AsString(), b.AsString());
  if (VarIsNull(a)) return VarIsNull(b) ? 0 : -1;
  if (VarIsNull(b)) return 1;
  if (a < b) return -1;
  if (a > b) return 1;
  return 0;
}

Integer kwAnsiCompareStrWithStringSort(std::u16string_view a, std::u16string_view b) {
  return Sign(AnsiCompareStr(a, b));
}

// Both forms take UTF-16 views and make the same call, so they agree on every input.
Integer kwWideCompareStrWithStringSort(std::u16string_view a, std::u16string_view b) {
  return Sign(AnsiCompareStr(a, b));
}

Integer kwAnsiCompareTextWithStringSort(std::u16string_view a, std::u16string_view b) {
  return Sign(AnsiCompareText(a, b));
}

Integer kwWideCompareTextWithStringSort(std::u16string_view a, std::u16string_view b) {
  return Sign(AnsiCompareText(a, b));
}

namespace {

// Goes by the first differing unit; when one text is a prefix of the other, the shorter sorts
// first. The unsigned cast matters for 8-bit text, where plain char may be signed and bytes from
// 0x80 up would sort before ASCII.
template <class View>
Integer CompareCodes(View a, View b) {
  using Unit = std::make_unsigned_t<typename View::value_type>;
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const Unit x = static_cast<Unit>(a[i]), y = static_cast<Unit>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return CompareNumbers(a.size(), b.size());
}

}  // namespace

Integer kwBinaryCompareString(std::string_view a, std::string_view b, bool aCaseSensitive) {
  if (a.empty() || b.empty()) return CompareNumbers(a.size(), b.size());
  if (aCaseSensitive) return CompareCodes(a, b);
  // Case is changed on decoded text and the result encoded again, so the comparison still runs
  // over UTF-8 bytes. The named strings keep the storage alive that the views below point into.
  const std::string x = UTF8Encode(AnsiUpperCase(UTF8ToString(a)));
  const std::string y = UTF8Encode(AnsiUpperCase(UTF8ToString(b)));
  return CompareCodes(std::string_view(x), std::string_view(y));
}

Integer kwBinaryCompareStringW(std::u16string_view a, std::u16string_view b, bool aCaseSensitive) {
  if (a.empty() || b.empty()) return CompareNumbers(a.size(), b.size());
  if (aCaseSensitive) return CompareCodes(a, b);
  // The upper-cased temporaries last until the whole return expression is done, so the views stay
  // valid during the call.
  return CompareCodes(std::u16string_view(UpperCase(a)), std::u16string_view(UpperCase(b)));
}

}  // namespace quillary
