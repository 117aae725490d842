/*
 * Checks how single UTF-16 units are classed and case-mapped, and how whole strings change case. A
 * table of characters drives the class test, which asks each predicate about each row, so a
 * predicate is tested as much for what it refuses as for what it accepts. The other tests use
 * fixed examples at the edges of ranges and at characters whose mapping is irregular.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace quillary {
namespace {

// One row per character: the classes it belongs to.
struct ClassRow {
  Char c;
  // The rows fill these by position, so a new class needs its column at the same place here, in
  // the heading and in each row.
  bool letter, digit, number, white, upper, lower, punct, control, symbol, separator;
};

// The rows are picked where classes part. U+00BD is a number but no digit, U+01C5 is a letter that
// is neither upper nor lower, a tab is white space and control but no separator, and U+0301
// belongs to none of the classes.
const ClassRow kClasses[] = {
    // c       letter digit  number white  upper  lower  punct  ctrl   symbol sep
    {u'A', true, false, false, false, true, false, false, false, false, false},
    {u'z', true, false, false, false, false, true, false, false, false, false},
    {u'\u00E9', true, false, false, false, false, true, false, false, false, false},   // e acute
    {u'\u0141', true, false, false, false, true, false, false, false, false, false},   // L stroke
    {u'\u4E2D', true, false, false, false, false, false, false, false, false, false},  // CJK
    {u'\u01C5', true, false, false, false, false, false, false, false, false, false},  // title case Dz
    {u'7', false, true, true, false, false, false, false, false, false, false},
    {u'\u0663', false, true, true, false, false, false, false, false, false, false},   // Arabic-Indic 3
    {u'\u00BD', false, false, true, false, false, false, false, false, false, false},  // one half
    {u'\u2167', false, false, true, false, false, false, false, false, false, false},  // Roman eight
    {u' ', false, false, false, true, false, false, false, false, false, true},
    {u'\t', false, false, false, true, false, false, false, true, false, false},
    {u'\r', false, false, false, true, false, false, false, true, false, false},
    {u'\u00A0', false, false, false, true, false, false, false, false, false, true},  // no-break space
    {u'\u2028', false, false, false, true, false, false, false, false, false, true},  // line separator
    {u'\u3000', false, false, false, true, false, false, false, false, false, true},  // ideographic space
    {u'_', false, false, false, false, false, false, true, false, false, false},
    {u'!', false, false, false, false, false, false, true, false, false, false},
    {u'(', false, false, false, false, false, false, true, false, false, false},
    {u'\u00AB', false, false, false, false, false, false, true, false, false, false},  // guillemet
    {u'$', false, false, false, false, false, false, false, false, true, false},
    {u'+', false, false, false, false, false, false, false, false, true, false},
    {u'\u20AC', false, false, false, false, false, false, false, false, true, false},  // euro
    {u'\u0000', false, false, false, false, false, false, false, true, false, false},
    {u'\u0085', false, false, false, true, false, false, false, true, false, false},    // next line
    {u'\u0301', false, false, false, false, false, false, false, false, false, false},  // combining acute
    // Surrogates are a class of their own, whatever character the pair encodes.
    {Char(0xD835), false, false, false, false, false, false, false, false, false, false},
    {Char(0xDC00), false, false, false, false, false, false, false, false, false, false},
};

TEST(TCharacter, Classes) {
  for (const ClassRow& r : kClasses) {
    // The checks of all rows share the same source lines, so the trace is what tells which
    // character failed. The cast makes the unit print as a hex number.
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<int>(r.c));
    EXPECT_EQ(TCharacter::IsLetter(r.c), r.letter);
    EXPECT_EQ(TCharacter::IsDigit(r.c), r.digit);
    EXPECT_EQ(TCharacter::IsNumber(r.c), r.number);
    // Worked out from two columns: U+00BD is a number, yet neither letter nor digit, so the answer
    // for it must be false.
    EXPECT_EQ(TCharacter::IsLetterOrDigit(r.c), r.letter || r.digit);
    EXPECT_EQ(TCharacter::IsWhiteSpace(r.c), r.white);
    EXPECT_EQ(TCharacter::IsUpper(r.c), r.upper);
    EXPECT_EQ(TCharacter::IsLower(r.c), r.lower);
    EXPECT_EQ(TCharacter::IsPunctuation(r.c), r.punct);
    EXPECT_EQ(TCharacter::IsControl(r.c), r.control);
    EXPECT_EQ(TCharacter::IsSymbol(r.c), r.symbol);
    EXPECT_EQ(TCharacter::IsSeparator(r.c), r.separator);
    // The free functions answer the same.
    EXPECT_EQ(IsLetter(r.c), r.letter);
    EXPECT_EQ(IsWhiteSpace(r.c), r.white);
  }
}

TEST(TCharacter, Categories) {
  EXPECT_EQ(GetUnicodeCategory(u'a'), TUnicodeCategory::ucLowercaseLetter);
  EXPECT_EQ(GetUnicodeCategory(u'\u01C5'), TUnicodeCategory::ucTitlecaseLetter);
  EXPECT_EQ(GetUnicodeCategory(u'\u0301'), TUnicodeCategory::ucNonSpacingMark);
  EXPECT_EQ(GetUnicodeCategory(u'-'), TUnicodeCategory::ucDashPunctuation);
  EXPECT_EQ(GetUnicodeCategory(Char(0xD800)), TUnicodeCategory::ucSurrogate);
  EXPECT_EQ(GetUnicodeCategory(u'\uE000'), TUnicodeCategory::ucPrivateUse);
  // Holds as long as Unicode leaves U+0378 unassigned; character data that gives it a meaning
  // would need another code point here.
  EXPECT_EQ(GetUnicodeCategory(u'\u0378'), TUnicodeCategory::ucUnassigned);
  EXPECT_EQ(GetUnicodeCategory(u'\u200B'), TUnicodeCategory::ucFormat);
}

// Tests both sides of each border: surrogates run from D800 to DFFF, and the high half ends at
// DBFF, just before the low half begins at DC00.
TEST(TCharacter, Surrogates) {
  EXPECT_TRUE(IsSurrogate(Char(0xD800)));
  EXPECT_TRUE(IsSurrogate(Char(0xDFFF)));
  EXPECT_FALSE(IsSurrogate(u'\uD7FF'));
  EXPECT_FALSE(IsSurrogate(u'\uE000'));
  EXPECT_TRUE(IsHighSurrogate(Char(0xDBFF)));
  EXPECT_FALSE(IsHighSurrogate(Char(0xDC00)));
  EXPECT_TRUE(IsLowSurrogate(Char(0xDC00)));
  EXPECT_FALSE(IsLowSurrogate(Char(0xDBFF)));
}

TEST(TCharacter, Case) {
  EXPECT_EQ(ToUpper(u'a'), u'A');
  EXPECT_EQ(ToLower(u'Q'), u'q');
  EXPECT_EQ(ToUpper(u'\u00E9'), u'\u00C9');
  EXPECT_EQ(ToLower(u'\u0141'), u'\u0142');
  EXPECT_EQ(ToUpper(u'\u00DF'), u'\u00DF');  // the sharp s has no one-unit capital
  EXPECT_EQ(ToLower(u'\u0130'), u'i');       // its full lower case is "i" and a combining dot
  EXPECT_EQ(ToUpper(u'\u0149'), u'\u0149');  // "n" after an apostrophe: no simple capital either
  EXPECT_EQ(ToUpper(u'1'), u'1');
  // Half a pair has no case of its own and must come back unchanged.
  EXPECT_EQ(ToUpper(Char(0xD835)), Char(0xD835));
  // The string form may grow, unlike the one-unit form: six units become seven, as the sharp s
  // turns into "SS".
  EXPECT_EQ(TCharacter::ToUpper(u"stra\u00DFe"), u"STRASSE");
  EXPECT_EQ(TCharacter::ToLower(u"\u00C4RGER"), u"\u00E4rger");
}

}  // namespace
}  // namespace quillary
