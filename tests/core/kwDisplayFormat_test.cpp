/*
 * Checks the lists of display formats offered for each data type, the formatting of values with
 * them, and the mappings between calculation, variable, event and variant types. The list and
 * value functions work through the class reference in gcDisplayFormat, so a descendant put there
 * changes both, and null switches both off. Results also depend on two settings records, the
 * global FormatSettings() and the library's own copy, kwFormatSettings(). The fixture saves and
 * restores these three, since tests change them freely. Date, time and numeric samples are fed
 * back through kwFormat, so the lists and the formatter check each other.
 */
#include "core/kwDisplayFormat.h"

#include <gtest/gtest.h>

#include "core/corelib.h"

namespace quillary {
namespace {

// Keeps the settings, the clock and the display-format class of each test to itself.
class DisplayFormatTest : public testing::Test {
 protected:
  void SetUp() override {
    FSavedGlobal = FormatSettings();
    FSavedCopy = kwFormatSettings();
    FSavedClass = gcDisplayFormat;
  }
  void TearDown() override {
    FormatSettings() = FSavedGlobal;
    kwFormatSettings() = FSavedCopy;
    gcDisplayFormat = FSavedClass;
  }

  // 4 March 1995 13:30:55, the moment the samples of the lists show.
  static TDateTime SampleMoment() { return EncodeDate(1995, 3, 4) + EncodeTime(13, 30, 55, 0); }

  // Returns the list as pairs of sample and format, cut at the first separator in each line.
  static std::vector<std::pair<String, String>> Entries(TkwDataType aDataType) {
    TStringList list;
    kwGetDisplayFormats(aDataType, &list);
    std::vector<std::pair<String, String>> entries;
    for (Integer i = 0; i < list.Count(); ++i) {
      String line = list.Strings(i);
      size_t split = line.find(kwDisplayFormatSeparator);
      // An ASSERT cannot be used in a function that returns a value, so the helper goes on after a
      // failure. Without a separator split + 1 wraps round to 0, and both halves become the whole
      // line.
      EXPECT_NE(split, String::npos) << UTF8Encode(line);
      entries.emplace_back(line.substr(0, split), line.substr(split + 1));
    }
    return entries;
  }

  TFormatSettings FSavedGlobal;
  TFormatSettings FSavedCopy;
  TkwDisplayFormatClass FSavedClass = nullptr;
};

TEST_F(DisplayFormatTest, StartUpSelectsTheClassAndCopiesTheLocaleSettings) {
  EXPECT_EQ(gcDisplayFormat, TkwDisplayFormat::Instance());
  EXPECT_TRUE(gcDisplayFormat->InheritsFrom(TkwDisplayFormat::StaticClass()));
  EXPECT_EQ(kwFormatSettings().CurrencyString, u"$");
  EXPECT_EQ(kwFormatSettings().ShortDateFormat, FormatSettings().ShortDateFormat);
}

TEST_F(DisplayFormatTest, ListsAreExactlyAsOffered) {
  using List = std::vector<std::pair<String, String>>;
  // The sample is the text shown for true, the part before the semicolon, so formats such as ";Not
  // OK" have an empty one.
  EXPECT_EQ(Entries(dtBoolean), (List{{u"Yes", u"Yes;No"},
                                      {u"Y", u"Y;N"},
                                      {u"True", u"True;False"},
                                      {u"T", u"T;F"},
                                      {u"OK", u"OK;"},
                                      {u"Done", u"Done;"},
                                      {u"", u";Not OK"},
                                      {u"", u";Not Done"}}));
  List dates = Entries(dtDate);
  ASSERT_EQ(dates.size(), 9u);
  // Date samples end in a blank that their formats do not produce, which is why
  // DateAndTimeSamplesReproduce trims them before comparing.
  EXPECT_EQ(dates[3], (std::pair<String, String>{u"4-Mar-95 ", u"d-mmm-yy"}));
  EXPECT_EQ(dates[4], (std::pair<String, String>{u"04-Mar-95 ", u"dd-mmm-yy"}));
  List dateTimes = Entries(dtDateTime);
  ASSERT_EQ(dateTimes.size(), 11u);
  EXPECT_EQ(dateTimes[0].second, u"m/d/yy h:nn:ss AM/PM");
  // Two entries with date and time come first, then the nine date entries in the same order: 2 + 9
  // = 11.
  EXPECT_EQ(List(dateTimes.begin() + 2, dateTimes.end()), dates);
  EXPECT_EQ(Entries(dtTime).size(), 4u);
  for (TkwDataType numeric : {dtInteger, dtSingle, dtDouble, dtExtended, dtCurrency, dtLargeInt, dtLongint})
    EXPECT_EQ(Entries(numeric), Entries(dtDouble));
  List strings = Entries(dtString);
  ASSERT_EQ(strings.size(), 8u);
  EXPECT_EQ(strings[0], (std::pair<String, String>{u"Phone", u"!\\(999\\)\\ 000\\-0000;0; "}));
  EXPECT_EQ(strings[6], (std::pair<String, String>{u"Long Time", u"!90:00:00\\ >LL;0; "}));
  // The last blank is part of the mask, so code that handles these lines must not trim them.
  for (const auto& e : strings) EXPECT_EQ(e.second.back(), u' ');
}

TEST_F(DisplayFormatTest, OtherTypesGetAClearedListAndANilListIsIgnored) {
  TStringList list;
  // Shows that a type without formats still empties the list instead of leaving it alone.
  list.Add(u"left over");
  for (TkwDataType type : {dtChar, dtVariant, dtMemo, dtBLOB, dtGraphic, dtNotKnown, dtGUID}) {
    kwGetDisplayFormats(type, &list);
    EXPECT_EQ(list.Count(), 0);
  }
  kwGetDisplayFormats(dtBoolean, nullptr);
}

// Every date and time sample is what its format writes for the sample moment.
TEST_F(DisplayFormatTest, DateAndTimeSamplesReproduce) {
  for (TkwDataType type : {dtDate, dtTime, dtDateTime}) {
    for (const auto& [sample, format] : Entries(type)) {
      EXPECT_EQ(kwFormat(format, type, Variant::FromDate(SampleMoment())), TrimRight(sample))
          << UTF8Encode(format);
    }
  }
}

TEST_F(DisplayFormatTest, NumericSamplesReproduce) {
  for (const auto& [sample, format] : Entries(dtDouble)) {
    EXPECT_EQ(kwFormat(format, dtDouble, Variant(-1234.4)), sample) << UTF8Encode(format);
    // Currency holds ten-thousandths, so raw -12344000 is -1234.4, the same value as in the Double
    // check above.
    EXPECT_EQ(kwFormat(format, dtCurrency, Variant(Currency::FromRaw(-12344000))), sample)
        << UTF8Encode(format);
  }
}

TEST_F(DisplayFormatTest, BooleanSections) {
  struct Case {
    const Char* format;
    bool value;
    const Char* expected;
  };
  // Text before the first semicolon is for true and all the rest is for false, so "a;b;c" gives
  // "b;c" for false. With no semicolon, as in "Done", false gives an empty text.
  const Case cases[] = {
      {u"Yes;No", true, u"Yes"}, {u"Yes;No", false, u"No"},      {u"OK;", true, u"OK"},
      {u"OK;", false, u""},      {u";Not OK", false, u"Not OK"}, {u";Not OK", true, u""},
      {u"Done", true, u"Done"},  {u"Done", false, u""},          {u"a;b;c", false, u"b;c"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kwFormat(c.format, dtBoolean, Variant(c.value)), c.expected) << UTF8Encode(c.format) << c.value;
  // Without a format, or when the value is not a Boolean variant: the value's own text.
  EXPECT_EQ(kwFormat(u"", dtBoolean, Variant(true)), u"True");
  EXPECT_EQ(kwFormat(u"", dtBoolean, Variant(false)), u"False");
  EXPECT_EQ(kwFormat(u"Yes;No", dtBoolean, Variant(1)), u"1");
}

TEST_F(DisplayFormatTest, NullAndTypesWithoutTextGiveAnEmptyText) {
  // Walks the enumeration by ordinal, so a type added between these two bounds is covered without
  // changing the test.
  for (Integer t = dtBoolean; t <= dtGUID; ++t)
    EXPECT_EQ(kwFormat(u"0", static_cast<TkwDataType>(t), Null()), u"") << t;
  for (TkwDataType type : {dtVariant, dtBLOB, dtGraphic, dtNotKnown})
    EXPECT_EQ(kwFormat(u"", type, Variant(u"text")), u"");
}

TEST_F(DisplayFormatTest, DefaultsOfAnEmptyFormat) {
  // Changes the library's copy alone, to patterns the global record does not use, so each result
  // shows which record was read.
  kwFormatSettings().ShortDateFormat = u"yyyy-mm-dd";
  kwFormatSettings().LongTimeFormat = u"hh.nn";
  Variant moment = Variant::FromDate(SampleMoment());
  EXPECT_EQ(kwFormat(u"", dtDate, moment), u"1995-03-04");
  EXPECT_EQ(kwFormat(u"", dtTime, moment), u"13.30");
  // Date and time: the global record's short date and long time; no time at midnight.
  EXPECT_EQ(kwFormat(u"", dtDateTime, moment), u"3/4/1995 1:30:55 PM");
  EXPECT_EQ(kwFormat(u"", dtDateTime, Variant::FromDate(EncodeDate(1995, 3, 4))), u"3/4/1995");
  EXPECT_EQ(kwFormat(u"", dtDouble, Variant(1234.5)), u"1234.5");
  EXPECT_EQ(kwFormat(u"", dtInteger, Variant(42)), u"42");
  // A Double without a format is written with 15 significant digits.
  EXPECT_EQ(kwFormat(u"", dtDouble, Variant(1.0 / 3)), u"0.333333333333333");
  // Raw 12345600 is 1234.56. With the decimals set to 0 below, the same amount is rounded up to
  // $1,235.
  EXPECT_EQ(kwFormat(u"", dtCurrency, Variant(Currency::FromRaw(12345600))), u"$1,234.56");
  kwFormatSettings().CurrencyDecimals = 0;
  EXPECT_EQ(kwFormat(u"", dtCurrency, Variant(Currency::FromRaw(12345600))), u"$1,235");
}

TEST_F(DisplayFormatTest, TextsGoThroughTheEditMask) {
  EXPECT_EQ(kwFormat(u"!\\(999\\)\\ 000\\-0000;0; ", dtString, Variant(u"5551234567")), u"(555) 123-4567");
  EXPECT_EQ(kwFormat(u"000\\-00\\-0000;0; ", dtMemo, Variant(u"123456789")), u"123-45-6789");
  // The leading "!" fills the mask from the right: the five digits 13055 take the last five of six
  // places, and the optional first place stays blank. The ">" turns pm into capitals.
  EXPECT_EQ(kwFormat(u"!90:00:00\\ >LL;0; ", dtString, Variant(u"13055pm")), u" 1:30:55 PM");
  EXPECT_EQ(kwFormat(u"", dtString, Variant(u"as is")), u"as is");
  EXPECT_EQ(kwFormat(u"", dtGUID, Variant(42)), u"42");
}

TEST_F(DisplayFormatTest, CurrencySymbolReplacementHonoursQuotes) {
  kwFormatSettings().CurrencyString = u"\u20AC";
  struct Case {
    const Char* format;
    const Char* expected;
  };
  // The symbol put in is wrapped in double quotes, so the number formatter takes it as literal
  // text whatever characters it holds. A $ that already stands inside quotes is left alone.
  const Case cases[] = {
      {u"$#,0.00", u"\"\u20AC\"#,0.00"},
      {u"$#,0;($#,0)", u"\"\u20AC\"#,0;(\"\u20AC\"#,0)"},
      {u"'$'0 \"$\"", u"'$'0 \"$\""},
      {u"\"it's $\" $0", u"\"it's $\" \"\u20AC\"0"},  // a single quote inside double quotes is text
      {u"'say \"$' $", u"'say \"$' \"\u20AC\""},
      {u"", u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gcDisplayFormat->ReplaceCurrencySymbol(c.format), c.expected) << UTF8Encode(c.format);

  EXPECT_EQ(kwFormat(u"$#,0.00", dtDouble, Variant(1234.4)), u"\u20AC1,234.40");
  // The value is -1234.4, so the second section applies and its parentheses take the place of the
  // minus sign.
  EXPECT_EQ(kwFormat(u"$#,0.00;($#,0.00)", dtCurrency, Variant(Currency::FromRaw(-12344000))),
            u"(\u20AC1,234.40)");
  // The quoted $ survives although the symbol is now the euro sign.
  EXPECT_EQ(kwFormat(u"'$'0", dtDouble, Variant(5.0)), u"$5");
  // The locale copy decides, not the global record.
  kwFormatSettings().CurrencyString = u"$";
  FormatSettings().CurrencyString = u"\u20AC";
  EXPECT_EQ(kwFormat(u"$0", dtDouble, Variant(5.0)), u"$5");
}

// A descendant that another package puts in place is reached through the class reference, and
// Format reaches its ReplaceCurrencySymbol.
class TkwTestDisplayFormat : public TkwDisplayFormat {
  QUILLARY_CLASS(TkwTestDisplayFormat, TkwDisplayFormat)
 public:
  // The instance is created on first use and is not deleted, so the pointer stored in
  // gcDisplayFormat stays valid.
  static TkwDisplayFormatClass Instance() {
    static const TkwTestDisplayFormat* instance = new TkwTestDisplayFormat();
    return instance;
  }
  // Puts a quoted "<" in front as a marker, so a result shows whether formatting came through this
  // override.
  String ReplaceCurrencySymbol(const String& aDisplayFormat) const override {
    return u"'<'" + TkwDisplayFormat::ReplaceCurrencySymbol(aDisplayFormat);
  }
  void GetDisplayFormats(TkwDataType aDataType, TStrings* aFormatList) const override {
    // The inherited call must come first because it clears the list; an entry added before it
    // would be lost.
    TkwDisplayFormat::GetDisplayFormats(aDataType, aFormatList);
    // The inherited method accepts a null list, so the addition needs its own check. The escape
    // takes exactly four digits, so the text is Own, character 1 and then the format 0.
    if (aFormatList) aFormatList->Add(u"Own\u00010");
  }
};

TEST_F(DisplayFormatTest, ADescendantChangesTheFormattingEverywhere) {
  gcDisplayFormat = TkwTestDisplayFormat::Instance();
  EXPECT_TRUE(gcDisplayFormat->InheritsFrom(TkwDisplayFormat::StaticClass()));
  kwFormatSettings().CurrencyString = u"EUR";
  // "$0" becomes '<'"EUR"0 after replacement, which writes 5 as <EUR5.
  EXPECT_EQ(kwFormat(u"$0", dtDouble, Variant(5.0)), u"<EUR5");
  // The base class offers nothing for dtChar, so the descendant's own entry is the only one.
  EXPECT_EQ(Entries(dtChar).size(), 1u);
  gcDisplayFormat = nullptr;  // after shut-down
  EXPECT_EQ(kwFormat(u"0", dtDouble, Variant(5.0)), u"");
  TStringList list;
  list.Add(u"kept");
  kwGetDisplayFormats(dtBoolean, &list);
  // With no class in place the list is not even cleared, unlike for a type that has no formats.
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(DisplayFormatTest, SystemVariableTexts) {
  TFixedClock clock(SampleMoment());
  // Declared after the clock, so the scope ends before the clock it refers to is destroyed.
  TClockScope scope(clock);
  // The words are loaded from the same resources instead of being written out, so the expected
  // texts follow the language in use.
  const String of = kwLoadStr(16);
  const String page = kwLoadStr(18);
  // Differs from the fixed clock in both date and time, so a result shows which of the two moments
  // was used.
  const TDateTime printed = EncodeDate(2001, 12, 24) + EncodeTime(8, 5, 0, 0);
  struct Case {
    TkwVarType type;
    // Chooses between the two moments for vtPrintDateTime: true gives the printed one, false the
    // clock's.
    bool usePrinted;
    String expected;
  };
  const Case cases[] = {
      {vtDate, false, u"3/4/1995"},
      {vtDateTime, false, u"3/4/1995 1:30:55 PM"},
      {vtPrintDateTime, true, u"12/24/2001 8:05:00 AM"},
      {vtPrintDateTime, false, u"3/4/1995 1:30:55 PM"},
      {vtPageCount, false, u"10"},
      {vtPageSet, false, u"3 " + of + u" 10"},
      {vtPageSetDesc, false, page + u" 3 " + of + u" 10"},
      {vtPageNo, false, u"3"},
      {vtPageNoDesc, false, page + u" 3"},
      {vtTime, false, u"1:30:55 PM"},
      {vtDocumentName, false, u""},
      {vtCopyNo, false, u""},
      {vtCopyNoDesc, false, u""},
      {vtSearchDesc, false, u""},
  };
  // Page 3 of 10 appears in the page texts, while the 77 appears in none of them: the copy number
  // types give an empty text here.
  for (const Case& c : cases)
    EXPECT_EQ(kwFormatVarValue(c.type, 3, 10, printed, 77, c.usePrinted), c.expected) << c.type;

  EXPECT_EQ(kwFormatCalcValue(ctPageCount, 3, 10, printed, 0, false), u"10");
  // ctCustom yields the clock's date, in line with its mapping to vtDate.
  EXPECT_EQ(kwFormatCalcValue(ctCustom, 3, 10, printed, 0, false), u"3/4/1995");
  EXPECT_EQ(kwFormatCalcValue(ctPrintDateTime, 3, 10, printed, 0, true), u"12/24/2001 8:05:00 AM");
}

TEST(DisplayFormatMappings, CalcTypes) {
  // Two calculation types, ctDate and ctCustom, share vtDate, so this mapping cannot be reversed
  // without loss.
  const std::pair<TkwCalcType, TkwVarType> cases[] = {
      {ctDate, vtDate},           {ctDateTime, vtDateTime},     {ctPrintDateTime, vtPrintDateTime},
      {ctPageCount, vtPageCount}, {ctPageSet, vtPageSet},       {ctPageSetDesc, vtPageSetDesc},
      {ctPageNo, vtPageNo},       {ctPageNoDesc, vtPageNoDesc}, {ctTime, vtTime},
      {ctCustom, vtDate},
  };
  for (auto [calc, var] : cases) EXPECT_EQ(kwCalcTypeToVarType(calc), var) << calc;
}

TEST(DisplayFormatMappings, EventsBothWays) {
  const std::pair<Integer, TkwVarEventType> cases[] = {
      {39, veDataPipelineTraversal},
      {21, vePageStart},
      {17, vePageEnd},
      {19, veColumnStart},
      {15, veColumnEnd},
      {13, veReportStart},
      {14, veReportEnd},
      {28, veGroupStart},
      {27, veGroupEnd},
      {29, veGroupBeforeHeader},
      {30, veGroupBeforeFooter},
  };
  // Each pair is checked in both directions, so an entry changed in one mapping alone is caught.
  for (auto [id, event] : cases) {
    EXPECT_EQ(kwEventToVarEvent(id), event) << id;
    EXPECT_EQ(kwVarEventToEvent(event), id) << id;
  }
  // Ids without an event of their own fall back to veTraversal. 35 takes the same result, and it
  // is the id the reverse mapping returns for veTraversal.
  for (Integer other : {99, 35, 0, -1, 40}) EXPECT_EQ(kwEventToVarEvent(other), veTraversal) << other;
  EXPECT_EQ(kwVarEventToEvent(veTraversal), 35);
}

TEST(DisplayFormatMappings, VariantTypes) {
  // Many codes lead to one type, but the code must match as a whole: 3 is an integer, while
  // 0x2003, the same 3 with 0x2000 added, is not known.
  const std::pair<Integer, TkwDataType> cases[] = {
      {2, dtInteger},   {3, dtInteger},       {16, dtInteger}, {17, dtInteger},  {18, dtInteger},
      {19, dtInteger},  {4, dtSingle},        {5, dtDouble},   {6, dtCurrency},  {7, dtDateTime},
      {8, dtString},    {72, dtString},       {256, dtString}, {258, dtString},  {11, dtBoolean},
      {20, dtLargeInt}, {0, dtNotKnown},      {1, dtNotKnown}, {12, dtNotKnown}, {21, dtNotKnown},
      {9, dtNotKnown},  {0x2003, dtNotKnown},
  };
  for (auto [code, type] : cases) EXPECT_EQ(kwVariantTypeToDataType(code), type) << code;
}

}  // namespace
}  // namespace quillary
