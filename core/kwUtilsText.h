// kwUtils text helpers: ASCII-folding equality, capitalisation, comma lists, fixed-width and padded
// texts, quoted texts, table and path names, page selections, version numbers, and comparisons of
// GUIDs, variants and strings in database and locale orders. None keeps state.
//
// Comparison results are negative, 0 or positive; the ones documented as -1/0/1 answer exactly
// those values.
#pragma once

#include <string_view>

#include "platform/base/interface.h"
#include "platform/base/types.h"
#include "platform/graphics/graphics_types.h"
#include "platform/text/variant.h"

namespace quillary {

class TStrings;
class TStringList;

// ---- equality and case ----

// Equal when only the ASCII letters' case differs; every other character must match exactly.
bool kwEqual(std::u16string_view a, std::u16string_view b);
// Upper-cases the first character and every character after a blank or an underscore (locale
// rules), after lower-casing the whole text when aLowerCaseFirst is set.
String kwCapitalize(std::u16string_view aText, bool aLowerCaseFirst);
String kwCapitalize(std::u16string_view aText);
// Every underscore but a final one becomes a blank and upper-cases (ASCII) the character after it.
String kwStripUnderscores(std::u16string_view aText);

// ---- lists and fields ----

// The lines joined by ",".
String kwCombineStrings(const TStrings* aList);
// Clears the list and adds each part before a "," (empty ones too) and the rest after the last
// "," when that is not empty.
void kwParseString(std::u16string_view aText, TStrings* aList);
// Removes the lines that are empty or a lone carriage return.
void kwRemoveEmptyLines(TStrings* aList);
// The decimal text of aValue lengthened with aPadChar in front or behind to aLength characters;
// a longer text is kept whole.
String kwPadNumberString(Integer aValue, Integer aLength, Char aPadChar, bool aPadInFront);
// Exactly aLength characters: cut, or filled with blanks by the alignment (centred: the odd blank
// goes behind).
String kwFixText(std::u16string_view aText, Integer aLength, TAlignment aAlignment);
// The text inside a leading double quote, up to the closing one (or the end), with doubled quotes
// read as one; empty when the text does not start with a double quote.
String kwExtractQuotedStr(std::u16string_view aText);
// The text up to and including its last "\"; empty without one.
String kwStripOffPath(std::u16string_view aFileName);
// Splits "owner.table" (aTableName = table, aOtherName = owner) or "table.ext" for a file table
// with the extension DB, DBF, MDB, DAT or ADT (aTableName = table, aOtherName = ext, aIsFile =
// true). Raises EDataError for a name that starts with a double quote.
void kwStripOffTableName(std::u16string_view aName, String& aTableName, String& aOtherName, bool& aIsFile);

// The page numbers of a selection such as "1,3,5-7", each as an eight-wide right-aligned line
// (leading blanks removed when aTrim), without duplicates, in text order. A range "a-b" with b < a
// gives a and b only. Raises EConvertError for a number past the 32-bit range and when the
// selection holds more than kwMaxPageListCount pages; the list is then left unchanged.
inline constexpr Integer kwMaxPageListCount = 1000000;
void kwTextToPageList(std::u16string_view aText, TStringList* aList, bool aTrim);

// "15.1" -> 15100, "15.01" -> 15010, "9.1" -> 9100, "5" -> 50, "" -> 0. Raises EConvertError for a
// text that is no such version.
Integer kwVersionToInt(std::u16string_view aVersion);

// ---- comparisons ----

// -1/0/1 by four unsigned little-endian 32-bit words in memory order.
Integer kwCompareGuid(const TGUID& a, const TGUID& b);
// -1/0/1 by the last six bytes alone, one unsigned byte at a time (the order of one database
// server's unique identifiers).
Integer kwCompareGuidMSSQLServer(const TGUID& a, const TGUID& b);

// -1/0/1: Null sorts first; otherwise the variant comparison, with values that are not comparable
// counting as equal.
Integer kwCompareVariant(const Variant& a, const Variant& b);
// Two texts compare ignoring ASCII case (any negative or positive result); otherwise -1/0/1 with
// Null first and the variant less-than and greater-than tests.
Integer kwAnsiCompareVariant(const Variant& a, const Variant& b);
// OleStr, String or UString.
bool kwVariantIsString(const Variant& v);

// The locale's order with hyphens and apostrophes as ordinary symbols: -1, 0 or 1 (-2 would tell
// a failed comparison; the locale comparison falls back to code order instead of failing).
Integer kwAnsiCompareStrWithStringSort(std::u16string_view a, std::u16string_view b);
Integer kwWideCompareStrWithStringSort(std::u16string_view a, std::u16string_view b);
Integer kwAnsiCompareTextWithStringSort(std::u16string_view a, std::u16string_view b);
Integer kwWideCompareTextWithStringSort(std::u16string_view a, std::u16string_view b);

// -1/0/1 by unsigned code values; without aCaseSensitive both texts are upper-cased first (the
// 8-bit form by the locale's rules, the wide form by ASCII only). The 8-bit texts are UTF-8.
Integer kwBinaryCompareString(std::string_view a, std::string_view b, bool aCaseSensitive);
Integer kwBinaryCompareStringW(std::u16string_view a, std::u16string_view b, bool aCaseSensitive);

}  // namespace quillary
