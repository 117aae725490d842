/*
 * Checks the number clean-up helpers: tolerant parsing of text into a double, rewriting of number
 * text with or without a format, and exchange of decimal separators in a string list. The results
 * depend on two separate format records, the global one and the locale copy. The fixture therefore
 * saves both before a test and puts both back afterwards, so a test may change either one without
 * affecting the next.
 */
#include "core/kwUtilsFormat.h"

#include <gtest/gtest.h>

#include "core/corelib.h"

namespace quillary {
namespace {

class NumberCleanUpTest : public testing::Test {
 protected:
  void SetUp() override {
    FSavedGlobal = FormatSettings();
    FSavedCopy = kwFormatSettings();
  }
  void TearDown() override {
    FormatSettings() = FSavedGlobal;
    kwFormatSettings() = FSavedCopy;
  }
  // A German-style record in both the global record and the locale copy.
  static void UseGerman() {
    for (TFormatSettings* s : {&FormatSettings(), &kwFormatSettings()}) {
      s->DecimalSeparator = u',';
      s->ThousandSeparator = u'.';
      s->CurrencyString = u"\u20AC";
    }
  }

  TFormatSettings FSavedGlobal;
  TFormatSettings FSavedCopy;
};

TEST_F(NumberCleanUpTest, TolerantParsing) {
  struct Case {
    const Char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {u"(1,234.50)", true, -1234.5}, {u"   ", true, 0},       {u"", true, 0},     {u"12%", true, 12},
      {u"$1,234", true, 1234},        {u"-7.25", true, -7.25}, {u"abc", false, 0}, {u"1.2.3", false, 0},
  };
  for (const Case& c : cases) {
    // The start value differs from all expected results, so a parse that reports success without
    // storing anything is noticed, above all for blank text, which must store 0.
    double value = -99;
    EXPECT_EQ(kwTryStrToFloat(c.text, value), c.ok) << UTF8Encode(c.text);
    if (c.ok) EXPECT_DOUBLE_EQ(value, c.value) << UTF8Encode(c.text);
  }
  UseGerman();
  double value = 0;
  // Parentheses negate, the period groups thousands and the currency sign is dropped.
  EXPECT_TRUE(kwTryStrToFloat(u"(1.234,50\u20AC)", value));
  EXPECT_DOUBLE_EQ(value, -1234.5);
}

TEST_F(NumberCleanUpTest, FixUpFloatString) {
  struct Case {
    const Char* number;
    const Char* format;
    const Char* expected;
  };
  const Case cases[] = {
      {u"1,234.500", u"", u"1234.5"},
      {u"1,234.567", u"", u"1234.567"},
      {u"12", u"", u"12"},
      {u"12.000", u"", u"12"},
      {u"0.1", u"", u"0.1"},
      {u"1,234.5", u"#,0.00", u"1,234.50"},
      {u"no number", u"", u""},
      {u"", u"", u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kwFixUpFloatString(c.number, c.format), c.expected) << UTF8Encode(c.number);
  // Without a format the result always uses a period, whatever the locale.
  UseGerman();
  EXPECT_EQ(kwFixUpFloatString(u"1.234,500", u""), u"1234.5");
  EXPECT_EQ(kwFixUpFloatString(u"1.234,5", u"#,0.00"), u"1.234,50");
}

TEST_F(NumberCleanUpTest, RemoveCharacterAndDecimalSeparators) {
  EXPECT_EQ(kwRemoveCharacter(u',', u",1,2,,3,"), u"123");
  EXPECT_EQ(kwRemoveCharacter(u'x', u""), u"");

  kwFormatSettings().DecimalSeparator = u',';
  TStringList list;
  for (const Char* line : {u"1.5.3", u"abc", u"2,5", u""}) list.Add(line);
  kwPeriodToDecimalSeparator(&list);
  // One period per line is replaced, the first; the second stays.
  EXPECT_EQ(list.Strings(0), u"1,5.3");
  EXPECT_EQ(list.Strings(1), u"abc");
  EXPECT_EQ(list.Strings(2), u"2,5");
  kwDecimalSeparatorToPeriod(&list);
  EXPECT_EQ(list.Strings(0), u"1.5.3");
  // The round trip is not neutral: this line came in as "2,5" and leaves with a period.
  EXPECT_EQ(list.Strings(2), u"2.5");
  EXPECT_EQ(list.Strings(3), u"");
  // Both directions must accept a missing list.
  kwPeriodToDecimalSeparator(nullptr);
  kwDecimalSeparatorToPeriod(nullptr);
}

}  // namespace
}  // namespace quillary
