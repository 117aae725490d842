/*
 * Checks the text helpers and the compare functions with tables of input and expected result.
 * Lists are compared through Lines, which turns them into vectors, so that content, count and
 * order are checked in one step. Several helpers fill a list that the caller hands in, and the
 * tests reuse one list to show that old lines do not survive a successful call. The compare
 * functions answer -1, 0 or 1, except that only the sign of kwAnsiCompareVariant is relied on.
 */
#include "core/kwUtilsText.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/kwTypes.h"
#include "platform/base/strings.h"
#include "platform/classes/stringlist.h"

namespace quillary {
namespace {

std::vector<String> Lines(const TStrings& aList) {
  std::vector<String> r;
  for (Integer i = 0; i < aList.Count(); ++i) r.push_back(aList.Strings(i));
  return r;
}

// Letters outside ASCII must match exactly, so Ä and ä differ, and ß is not expanded to SS.
TEST(kwUtilsText, EqualFoldsAsciiLettersOnly) {
  struct Case {
    const char16_t *a, *b;
    bool equal;
  } cases[] = {{u"ABC", u"abc", true},  {u"a_b", u"A_B", true},   {u"", u"", true},
               {u"Äbc", u"äbc", false}, {u"abc", u"abcd", false}, {u"straße", u"STRASSE", false},
               {u"ǅ", u"ǆ", false}};
  for (const auto& c : cases) EXPECT_EQ(kwEqual(c.a, c.b), c.equal) << UTF8Encode(c.a);
}

// The first character and each one after a space or underscore is raised, and the separators stay.
// With lowerFirst the rest is lowered beforehand, so "HELLO WORLD" gives "Hello World", while
// "mIXED" without it keeps its capitals. Unlike kwEqual this reaches beyond ASCII: é becomes É.
TEST(kwUtilsText, Capitalize) {
  struct Case {
    const char16_t* text;
    bool lowerFirst;
    const char16_t* result;
  } cases[] = {
      {u"first_name last_name", true, u"First_Name Last_Name"},
      {u"HELLO WORLD", true, u"Hello World"},
      {u"mIXED", false, u"MIXED"},
      {u"élan vital", true, u"Élan Vital"},
      {u"a ", true, u"A "},
      {u"x_", true, u"X_"},
      {u"", true, u""},
      {u"  two", false, u"  Two"},
  };
  for (const auto& c : cases) EXPECT_EQ(kwCapitalize(c.text, c.lowerFirst), c.result) << UTF8Encode(c.text);
  // Left out, lowerFirst acts as true.
  EXPECT_EQ(kwCapitalize(u"hELLO"), u"Hello");
}

// An underscore turns into a space only with a character on both sides, so the last one in "a_b_"
// stays. The letter after it is raised if it is ASCII; é is left as it is.
TEST(kwUtilsText, StripUnderscores) {
  struct Case {
    const char16_t *text, *result;
  } cases[] = {{u"first_name", u"first Name"},
               {u"a_b_", u"a B_"},
               {u"_x", u"_x"},  // the first character is kept
               {u"__x", u"_ X"},
               {u"a__b", u"a  B"},
               {u"a_é", u"a é"},
               {u"", u""}};
  for (const auto& c : cases) EXPECT_EQ(kwStripUnderscores(c.text), c.result) << UTF8Encode(c.text);
}

TEST(kwUtilsText, CommaListsAndEmptyLines) {
  TStringList list;
  struct Case {
    const char16_t* text;
    std::vector<String> lines;
  } cases[] = {
      {u"a,,b,", {u"a", u"", u"b"}}, {u"abc", {u"abc"}}, {u"", {}}, {u",", {u""}}, {u",x", {u"", u"x"}},
  };
  for (const auto& c : cases) {
    // A line left from before, which the call must replace and not add to.
    list.Add(u"old");
    // A comma ends a field, so a trailing one adds no empty line: "a,,b," gives three lines and
    // "," gives one empty line. An empty text gives no lines at all.
    kwParseString(c.text, &list);
    EXPECT_EQ(Lines(list), c.lines) << UTF8Encode(c.text);
  }
  kwParseString(u"a,,b", &list);
  EXPECT_EQ(kwCombineStrings(&list), u"a,,b");
  list.Clear();
  EXPECT_EQ(kwCombineStrings(&list), u"");

  for (const char16_t* s : {u"a", u"", u"\r", u"b", u"\r\n", u""}) list.Add(s);
  // A lone CR counts as empty, but CR LF does not. Empty lines stand next to each other and at the
  // end here, where a loop that deletes while it counts up would miss some or run too far.
  kwRemoveEmptyLines(&list);
  EXPECT_EQ(Lines(list), (std::vector<String>{u"a", u"b", u"\r\n"}));
}

TEST(kwUtilsText, PaddedAndFixedTexts) {
  EXPECT_EQ(kwPadNumberString(7, 3, u'0', true), u"007");
  // With false the filler goes behind the digits, so the text no longer reads as the same number:
  // 7 becomes 700. A number wider than the field, like 1234 in three places, is not cut.
  EXPECT_EQ(kwPadNumberString(7, 3, u'0', false), u"700");
  EXPECT_EQ(kwPadNumberString(1234, 3, u'0', true), u"1234");
  EXPECT_EQ(kwPadNumberString(-5, 4, u' ', true), u"  -5");

  struct Case {
    const char16_t* text;
    Integer length;
    TAlignment alignment;
    const char16_t* result;
  } cases[] = {
      {u"ab", 5, taCenter, u" ab  "},     {u"ab", 6, taCenter, u"  ab  "},
      {u"ab", 1, taCenter, u"a"},         {u"ab", 4, taRightJustify, u"  ab"},
      {u"ab", 4, taLeftJustify, u"ab  "}, {u"abc", 3, taRightJustify, u"abc"},
      {u"abc", 0, taLeftJustify, u""},    {u"abc", -1, taLeftJustify, u""},
  };
  // Unlike the padding above, this cuts text that is too long, keeping its start. When centring
  // leaves an odd gap the extra blank goes to the right: "ab" in 5 has 3 to share, 1 before and 2
  // after. Zero and negative lengths give an empty text.
  for (const auto& c : cases) EXPECT_EQ(kwFixText(c.text, c.length, c.alignment), c.result);
}

TEST(kwUtilsText, QuotedTextsPathsAndTableNames) {
  // A doubled quote inside stands for one, and the text ends at the closing quote, so the c is
  // dropped. Without an opening quote the answer is empty; without a closing one it is everything
  // to the end.
  EXPECT_EQ(kwExtractQuotedStr(u"\"a\"\"b\"c"), u"a\"b");
  EXPECT_EQ(kwExtractQuotedStr(u"abc"), u"");
  EXPECT_EQ(kwExtractQuotedStr(u"\"open"), u"open");
  EXPECT_EQ(kwExtractQuotedStr(u"\"\""), u"");
  // The result is the folder part with its last backslash, not the file name. Forward slashes do
  // not count as separators.
  EXPECT_EQ(kwStripOffPath(u"C:\\dir\\file.txt"), u"C:\\dir\\");
  EXPECT_EQ(kwStripOffPath(u"/unix/path"), u"");

  struct Case {
    const char16_t* name;
    const char16_t *table, *other;
    bool isFile;
  } cases[] = {
      {u"customer.dbf", u"customer", u"dbf", true},
      {u"dbo.customer", u"customer", u"dbo", false},
      {u"customer", u"customer", u"", false},
      {u"orders.Db", u"orders", u"Db", true},
      {u"a.b.c", u"b.c", u"a", false},
  };
  for (const auto& c : cases) {
    // Starting values that differ from the expected ones, so that an output left unset shows up,
    // such as the empty other of "customer".
    String table = u"x", other = u"x";
    bool isFile = true;
    // The name is split at its first dot, so "a.b.c" gives "a" and "b.c". For a known file
    // extension, in either case, the part before the dot is the table; otherwise the part after it
    // is.
    kwStripOffTableName(c.name, table, other, isFile);
    EXPECT_EQ(table, c.table);
    EXPECT_EQ(other, c.other);
    EXPECT_EQ(isFile, c.isFile);
  }
  String table, other;
  bool isFile;
  try {
    kwStripOffTableName(u"\"customer\"", table, other, isFile);
    FAIL();
  } catch (const EDataError& e) {
    EXPECT_EQ(e.Message(), u"kwStripOffTableName: TableName (\"customer\") should not be enquoted.");
  }
}

TEST(kwUtilsText, PageLists) {
  struct Case {
    const char16_t* text;
    std::vector<String> pages;
  } cases[] = {
      {u"3,1,2-4", {u"1", u"2", u"3", u"4"}},
      {u"5-7", {u"5", u"6", u"7"}},
      {u"7-5", {u"5", u"7"}},
      {u"-3", {u"3"}},
      {u"1-3-5", {u"1", u"2", u"3", u"5"}},
      {u"10,9,100", {u"9", u"10", u"100"}},
      {u"1 - 3; 8", {u"1", u"2", u"3", u"8"}},
      {u"2147483647-1", {u"1", u"2147483647"}},
      {u"", {}},
  };
  TStringList list;
  for (const auto& c : cases) {
    // Pages come out once each, in numeric order, so 9 stands before 10. A descending range gives
    // only its two ends: "7-5" yields 5 and 7, and "2147483647-1" does not run through the numbers
    // between.
    kwTextToPageList(c.text, &list, true);
    EXPECT_EQ(Lines(list), c.pages) << UTF8Encode(c.text);
  }
  kwTextToPageList(u"12,3", &list, false);
  // With false each number is padded on the left to eight characters.
  EXPECT_EQ(Lines(list), (std::vector<String>{u"       3", u"      12"}));
}

TEST(kwUtilsText, PageListsRefuseWhatTheyCannotHold) {
  TStringList list;
  list.Add(u"kept");
  // The second text asks for 1,000,001 pages, one above the limit; the third is a single number
  // too large for an Integer.
  for (const char16_t* text : {u"1-2000000000", u"1-1000000,1000002", u"99999999999"}) {
    EXPECT_THROW(kwTextToPageList(text, &list, true), EConvertError) << UTF8Encode(text);
    // The list must be untouched after a refusal, so the selection has to be checked before the
    // old lines are cleared.
    EXPECT_EQ(Lines(list), (std::vector<String>{u"kept"}));
  }
  try {
    // The loop above already demands that this text throws; here only the wording is compared.
    kwTextToPageList(u"1-2000000000", &list, true);
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"Page selection '1-2000000000' holds more than 1000000 pages");
  }
  // A huge selection is quoted by a short prefix only, whichever check refuses it.
  for (const String& huge : {String(u"1-2000000000") + String(1000000, u','), String(1000000, u'9')}) {
    try {
      kwTextToPageList(huge, &list, true);
      // Does not leave the test, so the second huge text is still tried when the first one fails.
      ADD_FAILURE();
    } catch (const EConvertError& e) {
      EXPECT_LT(e.Message().size(), 200u) << UTF8Encode(e.Message().substr(0, 200));
      EXPECT_NE(e.Message().find(huge.substr(0, 10)), String::npos);
    }
  }
  // Repeating a range costs nothing extra.
  kwTextToPageList(u"1-3,1-3,1-3,2", &list, true);
  EXPECT_EQ(Lines(list), (std::vector<String>{u"1", u"2", u"3"}));
}

TEST(kwUtilsText, VersionToInt) {
  struct Case {
    const char16_t* text;
    Integer value;
  } cases[] = {{u"15.1", 15100}, {u"15.01", 15010}, {u"9.1", 9100},     {u"5", 50},
               {u"", 0},         {u"abc", 0},       {u"1.2beta", 1200}, {u"15.123", 15123}};
  // The digits after the dot count as thousandths: 15.01 gives 15 * 1000 + 10. Without a dot the
  // number is only multiplied by ten, so "5" gives 50. Trailing letters are ignored, and text with
  // no number gives 0.
  for (const auto& c : cases) EXPECT_EQ(kwVersionToInt(c.text), c.value) << UTF8Encode(c.text);
  EXPECT_THROW(kwVersionToInt(u"15.1.2"), EConvertError);
  EXPECT_THROW(kwVersionToInt(u"12345678901234567890"), EConvertError);
}

TEST(kwUtilsText, GuidOrders) {
  const TGUID base{0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55}};
  // Works on a copy, so each case differs from base only in the fields it names.
  auto with = [&](auto change) {
    TGUID g = base;
    change(g);
    return g;
  };
  struct Case {
    TGUID a, b;
    // The server order gives 0 for changes in D1, D2, D3 or D4[1], so 0 there does not mean that
    // the two GUIDs are the same. For the word case, 0x3332FFFF is compared with 0x33332222 and is
    // lower, although its D2 is higher.
    Integer guid, sqlServer;
  } cases[] = {
      {base, base, 0, 0},
      // The first field is an unsigned number.
      {with([](TGUID& g) { g.D1 = 0x80000000; }), base, 1, 0},
      // The 16-bit fields form one word with the second one high.
      {with([](TGUID& g) { g.D2 = 0xFFFF, g.D3 = 0x3332; }), base, -1, 0},
      // Bytes 0-3 form a little-endian word: byte 3 decides before byte 0.
      {with([](TGUID& g) { g.D4[0] = 0xFF, g.D4[3] = 0x43; }), base, -1, -1},
      {with([](TGUID& g) { g.D4[4] = 0x56; }), base, 1, 1},
      // The server order reads the last six bytes from the front.
      {with([](TGUID& g) { g.D4[2] = 0x45, g.D4[7] = 0x00; }), base, 1, 1},
      {with([](TGUID& g) { g.D4[7] = 0x56, g.D4[6] = 0x54; }), base, 1, -1},
      {with([](TGUID& g) { g.D4[1] = 0x00; }), base, -1, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(kwCompareGuid(c.a, c.b), c.guid);
    // Swapping the arguments must flip the sign, or a sort could not rely on the order.
    EXPECT_EQ(kwCompareGuid(c.b, c.a), -c.guid);
    EXPECT_EQ(kwCompareGuidMSSQLServer(c.a, c.b), c.sqlServer);
  }
}

TEST(kwUtilsText, VariantOrders) {
  struct Case {
    Variant a, b;
    Integer compare;  // kwCompareVariant
    Integer ansi;     // sign of kwAnsiCompareVariant
  } cases[] = {
      {Null(), 5, -1, -1},
      {5, Null(), 1, 1},
      {Null(), Null(), 0, 0},
      {Null(), Variant(), -1, -1},
      {3, 5, -1, -1},
      {5, 5.0, 0, 0},
      {u"b", u"a", 1, 1},
      {u"abc", u"ABC", -1, 0},      // texts: the locale order, or ASCII case folded
      {Variant("x"), u"X", -1, 0},  // an 8-bit and a UTF-16 text
      {u"Äb", u"äb", 1, -1},        // only ASCII letters fold
      {Variant(), 5, 0, -1},        // Empty is no value to compare; as a number it is 0
      {VarFromDateTime(34762), VarFromDateTime(34763), -1, -1},
      {true, false, 1, 1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(kwCompareVariant(c.a, c.b), c.compare);
    const Integer ansi = kwAnsiCompareVariant(c.a, c.b);
    // Reduced to its sign, since the size of the result is not part of what is promised.
    EXPECT_EQ(ansi < 0 ? -1 : ansi > 0 ? 1 : 0, c.ansi);
  }
  // A pair that cannot be compared counts as equal, so a sort over a mixed column goes through.
  const Variant notComparable[][2] = {
      {u"abc", 5}, {5, u"abc"}, {u"abc", 2.5}, {u"abc", true}, {u"x", VarFromDateTime(34762)}};
  for (const auto& pair : notComparable) {
    EXPECT_EQ(kwCompareVariant(pair[0], pair[1]), 0) << UTF8Encode(VarToStr(pair[0]));
    EXPECT_EQ(kwCompareVariant(pair[1], pair[0]), 0);
  }
  EXPECT_EQ(kwCompareVariant(u"12", 5), 1);  // a numeric text still compares as a number
  struct IsString {
    Variant v;
    bool text;
  } strings[] = {{u"u", true}, {Variant("s"), true}, {Variant::FromText(u"o", varOleStr), true},
                 {5, false},   {Null(), false},      {Variant(), false}};
  for (const auto& s : strings) EXPECT_EQ(kwVariantIsString(s.v), s.text);
}

TEST(kwUtilsText, LocaleStringSortOrders) {
  struct Case {
    const char16_t *a, *b;
    // Case decides only in the first column, where "abc" stands before "ABC". "a" before "B" shows
    // a language order; by character code B (66) would come before a (97).
    Integer str, text;
  } cases[] = {
      {u"co-op", u"coop", -1, -1},  // the hyphen sorts as a symbol, not ignored
      {u"coop", u"co-op", 1, 1},   {u"it's", u"its", -1, -1}, {u"abc", u"ABC", -1, 0},
      {u"a", u"B", -1, -1},        {u"same", u"same", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(UTF8Encode(c.a));
    EXPECT_EQ(kwAnsiCompareStrWithStringSort(c.a, c.b), c.str);
    EXPECT_EQ(kwWideCompareStrWithStringSort(c.a, c.b), c.str);
    EXPECT_EQ(kwAnsiCompareTextWithStringSort(c.a, c.b), c.text);
    EXPECT_EQ(kwWideCompareTextWithStringSort(c.a, c.b), c.text);
  }
}

TEST(kwUtilsText, BinaryOrders) {
  struct Case {
    const char *a, *b;
    bool caseSensitive;
    // The two columns part only on é and É with case ignored: the 8-bit compare folds them, while
    // the wide one folds ASCII only and sees 0xE9 above 0xC9. A text that is the start of a longer
    // one sorts first.
    Integer ansi, wide;
  } cases[] = {
      {"ABC", "ABD", true, -1, -1}, {"AB", "ABC", true, -1, -1}, {"abc", "ABC", false, 0, 0},
      {"abc", "ABC", true, 1, 1},   {"", "", true, 0, 0},        {"", "a", false, -1, -1},
      {"a", "", true, 1, 1},        {"é", "É", false, 0, 1},     {"é", "z", true, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " ? " + c.b);
    EXPECT_EQ(kwBinaryCompareString(c.a, c.b, c.caseSensitive), c.ansi);
    EXPECT_EQ(kwBinaryCompareStringW(Str(c.a), Str(c.b), c.caseSensitive), c.wide);
  }
  EXPECT_EQ(kwBinaryCompareStringW(u"\uFFFF", u"a", true), 1);  // code units are unsigned
}

}  // namespace
}  // namespace quillary
