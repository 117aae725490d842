/*
 * Checks the date and time layer from serial numbers up to text: encoding and decoding, formatting
 * by token strings, parsing, error messages and the replaceable clock. A TDateTime counts days
 * from 30 December 1899, with the time of day as the fraction, and most tests compare such values
 * exactly. Formatting and parsing take a settings record, so the same input is run under the
 * default US-style record and a German one. Tests whose result depends on the current year use a
 * fixture that installs a fixed clock; the others run without it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "platform/platform.h"

namespace quillary {
namespace {

// Differs from the defaults in field order, separators and names, so code that ignores the record
// it was given shows up. Day names start with Sunday, matching DayOfWeek, where 1 is Sunday.
TFormatSettings GermanSettings() {
  TFormatSettings s;
  s.DecimalSeparator = u',';
  s.ThousandSeparator = u'.';
  s.DateSeparator = u'.';
  s.TimeSeparator = u':';
  s.ShortDateFormat = u"dd.MM.yyyy";
  s.LongDateFormat = u"dddd, d. MMMM yyyy";
  // Here mm means minutes, because it follows an hour token; in ShortDateFormat the same letters
  // mean the month.
  s.ShortTimeFormat = u"hh:mm";
  s.LongTimeFormat = u"hh:mm:ss";
  s.TimeAMString = u"";
  s.TimePMString = u"";
  s.ShortMonthNames = {u"Jan", u"Feb", u"Mär", u"Apr", u"Mai", u"Jun",
                       u"Jul", u"Aug", u"Sep", u"Okt", u"Nov", u"Dez"};
  s.LongMonthNames = {u"Januar", u"Februar", u"März",      u"April",   u"Mai",      u"Juni",
                      u"Juli",   u"August",  u"September", u"Oktober", u"November", u"Dezember"};
  s.ShortDayNames = {u"So", u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa"};
  s.LongDayNames = {u"Sonntag", u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag"};
  return s;
}

// 4 March 1995 13:30:55, a Saturday.
const TDateTime kSample = EncodeDateTime(1995, 3, 4, 13, 30, 55, 0);

// The parsing tests read the current year (two-digit years, dates without a year) from a fixed clock.
class DateTimeTest : public ::testing::Test {
 protected:
  // Must stay declared before scope: members are built in order and destroyed in reverse, so the
  // clock exists before it is installed and outlives the scope that refers to it.
  TFixedClock clock{EncodeDateTime(2026, 12, 27, 10, 0, 0, 0)};
  TClockScope scope{clock};
};

// Runs each row both ways, date to serial and back. The 1900 rows show that February had 28 days
// that year: 1 January is 2, and 2 + 31 + 28 = 61 for 1 March. Negative serials need a weekday
// remainder that does not go negative: day 0 is a Saturday (7), so day -1 must be 6.
TEST(DateEncoding, KnownDaysRoundTrip) {
  struct Case {
    Word y, m, d;
    TDateTime serial;
    Word dow;
  } cases[] = {
      {1899, 12, 30, 0, 7},       {1899, 12, 31, 1, 1},    {1900, 1, 1, 2, 2},       {1900, 3, 1, 61, 5},
      {1995, 3, 4, 34762, 7},     {2000, 2, 29, 36585, 3}, {2000, 1, 1, 36526, 7},   {1, 1, 1, -693593, 2},
      {9999, 12, 31, 2958465, 6}, {1899, 12, 29, -1, 6},   {1600, 3, 1, -109511, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.serial);
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial);
    Word y, m, d, dow;
    DecodeDateFully(c.serial, y, m, d, dow);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(d, c.d);
    EXPECT_EQ(dow, c.dow);
    EXPECT_EQ(DayOfWeek(c.serial), c.dow);
  }
}

TEST(DateEncoding, InvalidArgumentsAreRefused) {
  struct Case {
    Word y, m, d;
  } bad[] = {{1900, 2, 29}, {2023, 2, 29}, {0, 1, 1},    {10000, 1, 1},
             {2000, 13, 1}, {2000, 0, 1},  {2000, 1, 0}, {2000, 4, 31}};
  for (const auto& c : bad) {
    // A sentinel, to prove that a refused date leaves the output argument as it was.
    TDateTime r = 42;
    EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, r)) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(r, 42);
  }
  try {
    EncodeDate(2023, 2, 29);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"Invalid argument to date encode");
  }
  try {
    EncodeTime(24, 0, 0, 0);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"Invalid argument to time encode");
  }
  TDateTime t;
  EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, t));
  EXPECT_FALSE(TryEncodeTime(0, 0, 60, 0, t));
  EXPECT_FALSE(TryEncodeTime(0, 0, 0, 1000, t));
  EXPECT_TRUE(TryEncodeTime(23, 59, 59, 999, t));
}

TEST(DateEncoding, LeapYearsAndMonthLengths) {
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(1996));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_EQ(DaysInAMonth(2000, 2), 29);
  EXPECT_EQ(DaysInAMonth(1900, 2), 28);
  EXPECT_EQ(DaysInAMonth(2023, 12), 31);
  // A month outside 1 to 12 yields 0 days instead of an error.
  EXPECT_EQ(DaysInAMonth(2023, 13), 0);
  EXPECT_EQ(DaysInMonth(EncodeDate(2024, 2, 10)), 29);
}

TEST(DateEncoding, TimeOfDayAndNegativeDates) {
  Word y, m, d, h, n, s, ms;
  // Before 30 December 1899 the fraction still counts forward from that day's midnight.
  DecodeDateTime(-1.25, y, m, d, h, n, s, ms);
  EXPECT_EQ(std::vector<int>({y, m, d, h, n, s, ms}), std::vector<int>({1899, 12, 29, 6, 0, 0, 0}));
  // Day 0 has two spellings for noon, 0.5 and -0.5, because the sign belongs to the day number and
  // the fraction is read by its size.
  DecodeDateTime(-0.5, y, m, d, h, n, s, ms);
  EXPECT_EQ(std::vector<int>({y, m, d, h, n, s, ms}), std::vector<int>({1899, 12, 30, 12, 0, 0, 0}));
  // For a negative day the fraction is subtracted: day -1 at 6:00 is -1 - 0.25. Adding it would
  // give -0.75, which reads as day 0 at 18:00.
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
  EXPECT_EQ(EncodeDateTime(1995, 3, 4, 13, 30, 55, 0), 34762 + (13 * 3600 + 30 * 60 + 55) / 86400.0);

  // A value a hair before midnight rounds to the millisecond and so to the next day.
  DecodeDateTime(1.0 - 1e-10, y, m, d, h, n, s, ms);
  // 1e-10 of a day is about 8.6 microseconds, less than half a millisecond, so the time rounds up
  // to midnight and the date has to carry along with it.
  EXPECT_EQ(std::vector<int>({y, m, d, h, n, s, ms}), std::vector<int>({1899, 12, 31, 0, 0, 0, 0}));
  DecodeTime(EncodeTime(1, 5, 9, 7), h, n, s, ms);
  EXPECT_EQ(std::vector<int>({h, n, s, ms}), std::vector<int>({1, 5, 9, 7}));
}

TEST(DateEncoding, ValuesOutsideTheCalendar) {
  Word y, m, d, dow;
  // One day before 1 January 0001, and further down one day after 31 December 9999. The decoder
  // returns false and zeroes its outputs, so callers that ignore the result see 0/0/0 and not
  // stale values.
  EXPECT_FALSE(DecodeDateFully(-693594, y, m, d, dow));
  EXPECT_EQ(y + m + d + dow, 0);
  EXPECT_FALSE(DecodeDateFully(2958466, y, m, d, dow));
  EXPECT_EQ(y + m + d + dow, 0);
  // NaN, infinity and 1e300 have no usable day number, so they raise an error where a near miss of
  // the calendar is merely reported as false.
  EXPECT_THROW(DecodeDate(std::numeric_limits<double>::quiet_NaN(), y, m, d), EInvalidOp);
  EXPECT_THROW(DecodeDate(std::numeric_limits<double>::infinity(), y, m, d), EInvalidOp);
  EXPECT_THROW(DayOfWeek(1e300), EInvalidOp);
  // Nothing past the calendar reaches a name table.
  EXPECT_EQ(FormatDateTime(u"mmm|d/m/yyyy", 2958466), u"|0/0/0000");
}

// Formats each row under both records. The rows fix several rules that depend on context. A month
// token straight after an hour token means minutes, so in "mm hh mm" the first is 03 and the last
// 30, and quoted text between them does not break the link. A twelve-hour marker affects hours
// that come before or after it, so the formatter must know of it before it writes the hour. The
// marker am/pm keeps the case written in the format, while ampm takes its text from the record. An
// unclosed quote runs to the end.
TEST(DateFormatting, TokensWithUSAndGermanRecords) {
  const TFormatSettings us;
  const TFormatSettings de = GermanSettings();
  const TDateTime early = EncodeDateTime(1995, 3, 4, 1, 5, 9, 7);
  struct Case {
    const char16_t* format;
    TDateTime value;
    const char16_t* us;
    const char16_t* de;
  } cases[] = {
      {u"c", kSample, u"3/4/1995 1:30:55 PM", u"04.03.1995 13:30:55"},
      {u"", kSample, u"3/4/1995 1:30:55 PM", u"04.03.1995 13:30:55"},
      {u"c", 34762, u"3/4/1995", u"04.03.1995"},
      {u"d|dd|ddd|dddd", kSample, u"4|04|Sat|Saturday", u"4|04|Sa|Samstag"},
      {u"ddddd", kSample, u"3/4/1995", u"04.03.1995"},
      {u"dddddd", kSample, u"Saturday, March 4, 1995", u"Samstag, 4. März 1995"},
      {u"m|mm|mmm|mmmm", kSample, u"3|03|Mar|March", u"3|03|Mär|März"},
      {u"y|yy|yyy|yyyy", kSample, u"95|95|1995|1995", u"95|95|1995|1995"},
      {u"h|hh|n|nn|s|ss", early, u"1|01|5|05|9|09", u"1|01|5|05|9|09"},
      {u"z|zz|zzz", early, u"7|07|007", u"7|07|007"},
      {u"t|tt", kSample, u"1:30 PM|1:30:55 PM", u"13:30|13:30:55"},
      {u"h:nn am/pm", kSample, u"1:30 pm", u"1:30 pm"},
      {u"h:nn AM/PM", early, u"1:05 AM", u"1:05 AM"},
      {u"h:nn Am/Pm", kSample, u"1:30 Pm", u"1:30 Pm"},
      {u"h:nn a/p|h A/P", kSample, u"1:30 p|1 P", u"1:30 p|1 P"},
      {u"h:nn ampm", kSample, u"1:30 PM", u"1:30 "},
      {u"AM/PM h", kSample, u"PM 1", u"PM 1"},
      {u"m/d/yy h:nn:ss", kSample, u"3/4/95 13:30:55", u"3.4.95 13:30:55"},
      {u"hh:mm|h:m|mm hh mm", kSample, u"13:30|13:30|03 13 30", u"13:30|13:30|03 13 30"},
      {u"hh\"h\"mm", kSample, u"13h30", u"13h30"},
      {u"d mm", kSample, u"4 03", u"4 03"},
      {u"'yyyy' \"m\"d", kSample, u"yyyy m4", u"yyyy m4"},
      {u"'unclosed d", kSample, u"unclosed d", u"unclosed d"},
      {u"YYYY-MM-DD HH:NN:SS.ZZZ", early, u"1995-03-04 01:05:09.007", u"1995-03-04 01:05:09.007"},
      {u"DDDD MMMM", kSample, u"Saturday March", u"Samstag März"},
      {u"aaa aaaa", kSample, u"Sat Saturday", u"Sa Samstag"},
      {u"hh:nn x b", kSample, u"13:30 x b", u"13:30 x b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(UTF8Encode(c.format));
    EXPECT_EQ(FormatDateTime(c.format, c.value, us), c.us);
    EXPECT_EQ(FormatDateTime(c.format, c.value, de), c.de);
  }
}

TEST(DateFormatting, TwelveHourClockAtMidnightAndNoon) {
  struct Case {
    Word hour;
    const char16_t* text;
  } cases[] = {{0, u"12 AM"}, {11, u"11 AM"}, {12, u"12 PM"}, {23, u"11 PM"}};
  // Hours 0 and 12 both print as 12, and hour 23 prints as 23 - 12 = 11.
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(u"h AM/PM", EncodeTime(c.hour, 0, 0, 0)), c.text);
}

// The date and time samples offered for display formats, for 4 March 1995 13:30:55. Two of the samples
// carry a trailing blank as a label; the formatted text has none.
TEST(DateFormatting, DisplayFormatSamples) {
  struct Case {
    const char16_t* sample;
    const char16_t* format;
  } cases[] = {
      {u"3/4/95", u"m/d/yy"},
      {u"03/04/95", u"mm/dd/yy"},
      {u"03/04/1995", u"mm/dd/yyyy"},
      {u"4-Mar-95 ", u"d-mmm-yy"},
      {u"04-Mar-95 ", u"dd-mmm-yy"},
      {u"March 4, 1995", u"mmmm d, yyyy"},
      {u"3/4", u"m/d"},
      {u"Mar-95", u"mmm-yy"},
      {u"March-95", u"mmmm-yy"},
      {u"1:30 PM", u"h:nn AM/PM"},
      {u"13:30", u"h:nn"},
      {u"1:30:55 PM", u"h:nn:ss AM/PM"},
      {u"13:30:55", u"h:nn:ss"},
      {u"3/4/95 1:30:55 PM", u"m/d/yy h:nn:ss AM/PM"},
      {u"3/4/95 13:30:55", u"m/d/yy h:nn:ss"},
  };
  const TFormatSettings us;
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.format, kSample, us), TrimRight(c.sample));
}

TEST(DateFormatting, FormatsThatNameEachOtherDoNotRecurse) {
  TFormatSettings s;
  // The short date format contains ddddd, the token that expands to the short date format itself,
  // and the other two fields refer to themselves likewise. Without a limit on nesting this would
  // exhaust the stack. The resulting text is left unchecked.
  s.ShortDateFormat = u"ddddd c";
  s.LongTimeFormat = u"tt";
  s.LongDateFormat = u"dddddd";
  EXPECT_NO_THROW(FormatDateTime(u"c dddddd tt", kSample, s));
}

// Random formats and texts built from the token letters, quotes and separators: every one
// formats or parses without reading past its text (the sanitizers watch).
TEST(DateFormatting, RandomFormatsAndTextsRunClean) {
  const char16_t alphabet[] = u"cdmyhnsztaAMPpP/:'\" -.,0123456789 ";
  const TFormatSettings de = GermanSettings();
  // Includes both ends of the calendar, a value past its end and one before day 0, so the name
  // lookups meet out-of-range fields as well as normal ones.
  const TDateTime values[] = {kSample, 0, -1.25, -693593, 2958465.99999, 2958470, 0.5};
  // The seed is fixed, and the standard defines the sequence of mt19937, so a failing round can be
  // repeated.
  std::mt19937 random(20261227);
  for (int round = 0; round < 4000; ++round) {
    String text;
    const size_t length = random() % 12;
    // The size includes the string's terminating zero, so one is taken off to keep it out of the
    // texts.
    for (size_t i = 0; i < length; ++i) text += alphabet[random() % (std::size(alphabet) - 1)];
    const TDateTime v = values[random() % std::size(values)];
    FormatDateTime(text, v);
    FormatDateTime(text, v, de);
    TDateTime parsed;
    // Results are ignored on purpose: this test runs on the system clock, so dates without a year
    // would parse differently from one year to the next.
    TryStrToDateTime(text, parsed);
    TryStrToDateTime(text, parsed, de);
  }
}

TEST(DateFormatting, DefaultTexts) {
  const TFormatSettings de = GermanSettings();
  EXPECT_EQ(DateToStr(kSample), u"3/4/1995");
  EXPECT_EQ(TimeToStr(kSample), u"1:30:55 PM");
  EXPECT_EQ(DateTimeToStr(kSample), u"3/4/1995 1:30:55 PM");
  EXPECT_EQ(DateTimeToStr(34762), u"3/4/1995");  // no time at midnight
  EXPECT_EQ(DateToStr(kSample, de), u"04.03.1995");
  EXPECT_EQ(TimeToStr(kSample, de), u"13:30:55");
  EXPECT_EQ(DateTimeToStr(kSample, de), u"04.03.1995 13:30:55");
  EXPECT_EQ(DateTimeToStr(-1.25), u"12/29/1899 6:00:00 AM");
}

// The order of day, month and year comes from ShortDateFormat, so "4.3.95" is 4 March under the
// German record. With the clock in 2026 and a window of 50, two-digit years fall in 1976 to 2075:
// 76 becomes 1976 and 75 becomes 2075. A window of 0 keeps the current century, making 95 into
// 2095. Four digits are taken literally, so "0095" is the year 95.
TEST_F(DateTimeTest, ParsesDatesInTheRecordsOrder) {
  TFormatSettings ymd;
  ymd.ShortDateFormat = u"yyyy-MM-dd";
  ymd.DateSeparator = u'-';
  const TFormatSettings us;
  const TFormatSettings de = GermanSettings();
  TFormatSettings noWindow;
  noWindow.TwoDigitYearCenturyWindow = 0;
  struct Case {
    const char16_t* text;
    const TFormatSettings* settings;
    Word y, m, d;  // 0: refused
  } cases[] = {
      {u"3/4/95", &us, 1995, 3, 4},
      {u"3/4/1995", &us, 1995, 3, 4},
      {u"  3 / 4 / 95 ", &us, 1995, 3, 4},
      {u"3/4", &us, 2026, 3, 4},
      {u"3/4/05", &us, 2005, 3, 4},  // the window starts 50 years back, in 1976
      {u"3/4/76", &us, 1976, 3, 4},
      {u"3/4/75", &us, 2075, 3, 4},
      {u"3/4/5", &us, 2005, 3, 4},
      {u"3/4/95", &noWindow, 2095, 3, 4},
      {u"3/4/0095", &us, 95, 3, 4},
      {u"04.03.1995", &de, 1995, 3, 4},
      {u"4.3.95", &de, 1995, 3, 4},
      {u"4.3", &de, 2026, 3, 4},
      {u"1995-03-04", &ymd, 1995, 3, 4},
      {u"2/29/1900", &us, 0, 0, 0},
      {u"13/1/2000", &us, 0, 0, 0},
      {u"", &us, 0, 0, 0},
      {u"3", &us, 0, 0, 0},
      {u"3-4-95", &us, 0, 0, 0},
      {u"3/4/95x", &us, 0, 0, 0},
      {u"3/4/95 13:00", &us, 0, 0, 0},
      {u"3/4/12345", &us, 0, 0, 0},
      {u"3/4/95", &de, 0, 0, 0},
      {u"99999999999999999999/4/95", &us, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(UTF8Encode(c.text));
    // A refused text must leave this value in place, which the last check of the loop confirms.
    TDateTime r = -7;
    const bool ok = TryStrToDate(c.text, r, *c.settings);
    EXPECT_EQ(ok, c.y != 0);
    if (c.y != 0)
      EXPECT_EQ(r, EncodeDate(c.y, c.m, c.d));
    else
      EXPECT_EQ(r, -7);
  }
}

// A marker may stand before or after the time. With one, the hour must lie in 1 to 12, so "13:00
// PM" and "0:00 AM" are refused, and 12 maps to 0 for AM and to 12 for PM. A negative hour marks
// refusal because 0 is a valid result.
TEST_F(DateTimeTest, ParsesTimesWithMarkers) {
  const TFormatSettings us;
  const TFormatSettings de = GermanSettings();
  struct Case {
    const char16_t* text;
    const TFormatSettings* settings;
    int h, n, s, ms;  // h < 0: refused
  } cases[] = {
      {u"13:30:55", &us, 13, 30, 55, 0}, {u"1:30:55 PM", &us, 13, 30, 55, 0},
      {u"1:30 pm", &us, 13, 30, 0, 0},   {u"PM 1:30", &us, 13, 30, 0, 0},
      {u"12:00 AM", &us, 0, 0, 0, 0},    {u"12:00 PM", &us, 12, 0, 0, 0},
      {u"13", &us, 13, 0, 0, 0},         {u"13:30:55.250", &us, 13, 30, 55, 250},
      {u"13:30:55", &de, 13, 30, 55, 0}, {u"1:30 PM", &de, 13, 30, 0, 0},
      {u"13:00 PM", &us, -1, 0, 0, 0},   {u"0:00 AM", &us, -1, 0, 0, 0},
      {u"24:00", &us, -1, 0, 0, 0},      {u"", &us, -1, 0, 0, 0},
      {u"ab", &us, -1, 0, 0, 0},         {u"12:", &us, -1, 0, 0, 0},
      {u"12:30 x", &us, -1, 0, 0, 0},    {u"12:60", &us, -1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(UTF8Encode(c.text));
    TDateTime r = -7;
    const bool ok = TryStrToTime(c.text, r, *c.settings);
    EXPECT_EQ(ok, c.h >= 0);
    if (c.h >= 0) {
      EXPECT_EQ(r, EncodeTime(c.h, c.n, c.s, c.ms));
    }
  }
}

TEST_F(DateTimeTest, ParsesDateTimes) {
  const TFormatSettings de = GermanSettings();
  EXPECT_EQ(StrToDateTime(u"3/4/95 13:30:55"), kSample);
  EXPECT_EQ(StrToDateTime(u"3/4/95 1:30:55 PM"), kSample);
  EXPECT_EQ(StrToDateTime(u"04.03.1995 13:30:55", de), kSample);
  EXPECT_EQ(StrToDateTime(u"3/4/95"), 34762);
  // A time alone is placed on day 0, and a date alone, as in the line above, is midnight of that
  // day.
  EXPECT_EQ(StrToDateTime(u"13:30"), EncodeTime(13, 30, 0, 0));
  // Joining date and time must follow the sign rule of EncodeDateTime: -1 and 0.25 combine to
  // -1.25, not -0.75.
  EXPECT_EQ(StrToDateTime(u"12/29/1899 6:00"), -1.25);
  TDateTime r;
  // Text after the time is not ignored.
  EXPECT_FALSE(TryStrToDateTime(u"3/4/95 13:30 tomorrow", r));
  EXPECT_FALSE(TryStrToDateTime(u"3/4/95 x", r));
  // The fallback is returned only for text that fails to parse; the last assertion shows valid
  // text winning over it.
  EXPECT_EQ(StrToDateTimeDef(u"x", 9.5), 9.5);
  EXPECT_EQ(StrToDateDef(u"x", 9.5), 9.5);
  EXPECT_EQ(StrToTimeDef(u"x", 0.5), 0.5);
  EXPECT_EQ(StrToDateDef(u"3/4/95", 9.5), 34762);
}

TEST_F(DateTimeTest, TextsRoundTrip) {
  const TFormatSettings us;
  const TFormatSettings de = GermanSettings();
  // Values stop at whole seconds, since the long time formats print no milliseconds and finer
  // values could not survive the trip. The midnight value is printed without a time and so also
  // covers reading back a bare date.
  const TDateTime values[] = {kSample, 34762, EncodeDateTime(2026, 1, 1, 0, 0, 1, 0),
                              EncodeDateTime(1976, 12, 31, 23, 59, 59, 0),
                              EncodeDateTime(2025, 6, 15, 12, 0, 0, 0)};
  for (TDateTime v : values) {
    for (const TFormatSettings* s : {&us, &de}) {
      EXPECT_EQ(StrToDateTime(DateTimeToStr(v, *s), *s), v);
      EXPECT_EQ(StrToDate(DateToStr(v, *s), *s), std::trunc(v));
    }
  }
}

TEST_F(DateTimeTest, ErrorTexts) {
  struct Case {
    // The parsers are also called with a settings argument elsewhere, so captureless lambdas
    // reduce them to one plain signature that fits this pointer.
    TDateTime (*parse)(std::u16string_view);
    const char16_t* message;
  } cases[] = {
      {[](std::u16string_view t) { return StrToDate(t); }, u"'2/30/2000' is not a valid date"},
      {[](std::u16string_view t) { return StrToTime(t); }, u"'2/30/2000' is not a valid time"},
      {[](std::u16string_view t) { return StrToDateTime(t); }, u"'2/30/2000' is not a valid date and time"},
  };
  for (const auto& c : cases) {
    try {
      c.parse(u"2/30/2000");
      // Records the failure and lets the loop go on to the remaining parsers, whereas FAIL would
      // leave the test.
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(Clock, FixedClockAndScope) {
  const TDateTime fixed = kSample;
  TFixedClock clock(fixed);
  {
    TClockScope scope(clock);
    EXPECT_EQ(Now(), fixed);
    EXPECT_EQ(Date(), 34762);
    // Allows a few units in the last place, unlike the exact checks around it, because the
    // fraction is obtained by subtracting the day number.
    EXPECT_DOUBLE_EQ(Time(), fixed - 34762);
    EXPECT_EQ(CurrentYear(), 1995);
    // The scope refers to the clock object, so a new value is visible at once without installing
    // it again. At -1.25 the date is -1 and the time is a positive 0.25, or 6:00.
    clock.SetNow(-1.25);
    EXPECT_EQ(Date(), -1);
    EXPECT_DOUBLE_EQ(Time(), 0.25);
  }
  // Back on the system clock: some day after 2020.
  EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
  EXPECT_EQ(SetClock(nullptr), nullptr);
}

}  // namespace
}  // namespace quillary
