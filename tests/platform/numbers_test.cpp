/*
 * Pins down how numbers become text and text becomes numbers, for floats, fixed-point currency and
 * integers, both in the standard formats and in picture strings. The float tables are run under US
 * and German settings, so a separator taken from the wrong place shows up as a mismatch. Reading
 * functions come in throwing, Try and default-value forms, and the tables check that these agree
 * on what is valid. Calls without a settings argument read global settings, which one test swaps
 * and must restore for the others.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "platform/platform.h"

namespace quillary {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Turns results into std::string, so that gtest compares them with the char literals of the tables
// and prints them readably.
std::string U8(const String& s) {
  return UTF8Encode(s);
}

TFormatSettings US() {
  return TFormatSettings::USEnglish();
}

// Sets five fields and leaves the others at the defaults of a new TFormatSettings.
TFormatSettings German() {
  TFormatSettings fs;
  fs.DecimalSeparator = u',';
  fs.ThousandSeparator = u'.';
  fs.CurrencyString = u"€";
  fs.CurrencyFormat = 3;  // 1 €
  fs.NegCurrFormat = 8;   // -1 €
  return fs;
}

// ---- FloatToStrF --------------------------------------------------------------------------------

struct FloatCase {
  double value;
  TFloatFormat format;
  // precision limits the significant digits. digits is the least number of exponent digits for
  // ffGeneral and ffExponent, so 1E20 with 3 gives 1E020, and the number of decimals for the other
  // formats.
  int precision, digits;
  const char* us;
  const char* de;
};

TEST(FloatToStrF, FormatsValuesAndSettings) {
  // The value is first rounded to precision significant decimal digits. With 15 of them,
  // 1234567890123.456 becomes 1234567890123.46 and is then padded to .4600. The double for 1.005
  // lies slightly below it, but 15 digits make it 1.005 again, so two decimals give 1.01. 1E20 has
  // 21 integer digits, more than the precision, so ffFixed falls back to the exponent form.
  const FloatCase cases[] = {
      // General: fixed while the integer digits fit the precision and the value is at least 1E-4.
      {1E20, ffGeneral, 15, 0, "1E20", "1E20"},
      {1E-6, ffGeneral, 15, 0, "1E-6", "1E-6"},
      {1.5E20, ffGeneral, 15, 0, "1.5E20", "1,5E20"},
      {123456789012345678.0, ffGeneral, 15, 0, "1.23456789012346E17", "1,23456789012346E17"},
      {0.0001, ffGeneral, 15, 0, "0.0001", "0,0001"},
      {0.00001, ffGeneral, 15, 0, "1E-5", "1E-5"},
      {1E15, ffGeneral, 15, 0, "1E15", "1E15"},
      {999999999999999.0, ffGeneral, 15, 0, "999999999999999", "999999999999999"},
      {0.1 + 0.2, ffGeneral, 15, 0, "0.3", "0,3"},
      {-2.5, ffGeneral, 15, 0, "-2.5", "-2,5"},
      {-0.0, ffGeneral, 15, 0, "0", "0"},
      {2.5, ffGeneral, 1, 0, "3", "3"},
      {9.96, ffGeneral, 2, 0, "10", "10"},
      {1E20, ffGeneral, 15, 3, "1E020", "1E020"},
      {-1.5E-7, ffGeneral, 15, 2, "-1.5E-07", "-1,5E-07"},
      // Exponent: sign always, digits padded to the precision.
      {1.0, ffExponent, 15, 3, "1.00000000000000E+000", "1,00000000000000E+000"},
      {-123.456, ffExponent, 4, 2, "-1.235E+02", "-1,235E+02"},
      {0.000123, ffExponent, 3, 0, "1.23E-4", "1,23E-4"},
      {0.0, ffExponent, 3, 2, "0.00E+00", "0,00E+00"},
      {9.9999, ffExponent, 3, 0, "1.00E+1", "1,00E+1"},
      {5.0, ffExponent, 1, 1, "5E+0", "5E+0"},
      // Fixed: halves away from zero on the decimal digits; what rounds to zero has no sign.
      {1234.5678, ffFixed, 15, 2, "1234.57", "1234,57"},
      {0.125, ffFixed, 15, 2, "0.13", "0,13"},
      {-1.005, ffFixed, 15, 2, "-1.01", "-1,01"},
      {2.5, ffFixed, 15, 0, "3", "3"},
      {-0.001, ffFixed, 15, 2, "0.00", "0,00"},
      {0.5, ffFixed, 15, 4, "0.5000", "0,5000"},
      {1E20, ffFixed, 15, 2, "1E20", "1E20"},
      {1234567890123.456, ffFixed, 15, 4, "1234567890123.4600", "1234567890123,4600"},
      // Number: thousands grouped.
      {1234567.891, ffNumber, 15, 2, "1,234,567.89", "1.234.567,89"},
      {-999.5, ffNumber, 15, 0, "-1,000", "-1.000"},
      {123.0, ffNumber, 15, 1, "123.0", "123,0"},
      // Currency with the settings' string and forms.
      {1234.5, ffCurrency, 15, 2, "$1,234.50", "1.234,50 €"},
      {-1234.5, ffCurrency, 15, 2, "($1,234.50)", "-1.234,50 €"},
      {-0.004, ffCurrency, 15, 2, "$0.00", "0,00 €"},
  };
  const TFormatSettings us = US(), de = German();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " format " << int(c.format) << " " << c.precision << "/"
                                    << c.digits);
    EXPECT_EQ(U8(FloatToStrF(c.value, c.format, c.precision, c.digits, us)), c.us);
    EXPECT_EQ(U8(FloatToStrF(c.value, c.format, c.precision, c.digits, de)), c.de);
  }
}

TEST(FloatToStrF, SpecialValuesInEveryFormat) {
  // NaN and the infinities skip the digit layout: they get no decimals, currency string or picture
  // literals, and negative infinity keeps a plain minus even in ffCurrency.
  for (TFloatFormat f : {ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency}) {
    EXPECT_EQ(U8(FloatToStrF(kNaN, f, 15, 2)), "NAN");
    EXPECT_EQ(U8(FloatToStrF(kInf, f, 15, 2)), "INF");
    EXPECT_EQ(U8(FloatToStrF(-kInf, f, 15, 2)), "-INF");
  }
  EXPECT_EQ(U8(FormatFloat(u"0.00", kNaN)), "NAN");
}

TEST(FloatToStrF, CurrencyFormsFromSettings) {
  const char* positive[] = {"$1.50", "1.50$", "$ 1.50", "1.50 $"};
  // Indexed by NegCurrFormat. The first loop leaves CurrencyFormat at 3, "1.50 $", yet entry 0 is
  // still "($1.50)": the negative form alone decides where symbol, sign and blank go.
  const char* negative[] = {"($1.50)", "-$1.50",  "$-1.50",   "$1.50-",  "(1.50$)", "-1.50$",
                            "1.50-$",  "1.50$-",  "-1.50 $",  "-$ 1.50", "1.50 $-", "$ 1.50-",
                            "$ -1.50", "1.50- $", "($ 1.50)", "(1.50 $)"};
  TFormatSettings fs = US();
  for (int i = 0; i < 4; ++i) {
    fs.CurrencyFormat = static_cast<Byte>(i);
    EXPECT_EQ(U8(FloatToStrF(1.5, ffCurrency, 15, 2, fs)), positive[i]) << "format " << i;
    // Currency counts ten-thousandths, so 15000 is 1.5. Both functions must lay out the same
    // amount alike.
    EXPECT_EQ(U8(CurrToStrF(Currency{15000}, ffCurrency, 2, fs)), positive[i]) << "format " << i;
  }
  for (int i = 0; i < 16; ++i) {
    fs.NegCurrFormat = static_cast<Byte>(i);
    EXPECT_EQ(U8(FloatToStrF(-1.5, ffCurrency, 15, 2, fs)), negative[i]) << "negative format " << i;
    EXPECT_EQ(U8(CurrToStrF(Currency{-15000}, ffCurrency, 2, fs)), negative[i]) << "negative format " << i;
  }
}

TEST(FloatToStr, UsesTheGlobalSettings) {
  // FormatSettings() gives access to the global object itself, so a copy is kept and written back
  // at the end. A failed EXPECT does not leave the function, so the restoring line is still
  // reached.
  TFormatSettings saved = FormatSettings();
  FormatSettings() = German();
  EXPECT_EQ(U8(FloatToStr(1.25)), "1,25");
  EXPECT_EQ(U8(FormatFloat(u"#,0.00", 1234.5)), "1.234,50");
  EXPECT_EQ(StrToFloat(u"1,25"), 1.25);
  FormatSettings() = saved;
  EXPECT_EQ(U8(FloatToStr(1.25)), "1.25");
}

// Every double written with enough digits reads back as itself.
TEST(FloatToStr, RoundTripsThroughStrToFloat) {
  // The fixed seed gives the same bit patterns on every run, so a failure can be repeated.
  std::mt19937_64 rng(20240601);
  const TFormatSettings us = US(), de = German();
  for (int i = 0; i < 20000; ++i) {
    UInt64 bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    // Random bits reach all magnitudes, subnormals included. About 1 pattern in 2048 has an
    // exponent of all ones, which means NaN or infinity, and those have no digits to read back.
    if (!std::isfinite(v)) continue;
    for (const auto* fs : {&us, &de}) {
      // 17 significant digits tell any two doubles apart. The 15 used in the table above do not:
      // 0.1 + 0.2 is written as 0.3 there and would read back as a different double.
      String text = FloatToStrF(v, ffGeneral, 17, 0, *fs);
      double back = StrToFloat(text, *fs);
      // Comparing the bits is stricter than ==, which treats 0 and -0 as equal.
      ASSERT_EQ(std::memcmp(&back, &v, sizeof v), 0) << U8(text);
    }
  }
}

// ---- FormatFloat and FormatCurr -----------------------------------------------------------------

struct PictureCase {
  // Up to three sections split by semicolons: positive, negative and zero. Quoted semicolons do
  // not split.
  const char16_t* format;
  double value;
  const char* us;
  const char* de;
};

TEST(FormatFloat, PicturesValuesAndSettings) {
  // The section is settled by the rounded value: with one decimal, -0.04 becomes 0.0 and takes the
  // zero section, while -0.05 becomes -0.1 and stays negative. Rounding works on at most 15
  // significant digits, so 123456789012345678 ends in zeros, and 2.675, whose double is slightly
  // smaller, still gives 2.68. The integer placeholders before E set the exponent: 00.0E+0 shows
  // 12345 as 12.3E+3. E+ writes the exponent's sign in both directions, E- only a minus.
  const PictureCase cases[] = {
      // Sections: negative without a sign of its own, zero, and what rounds to zero.
      {u"#,0.00;(#,0.00)", 1234.565, "1,234.57", "1.234,57"},
      {u"#,0.00;(#,0.00)", -1234.565, "(1,234.57)", "(1.234,57)"},
      {u"#,0.00;(#,0.00)", 0, "0.00", "0,00"},
      {u"#,0.00;(#,0.00)", -0.001, "0.00", "0,00"},
      {u"0.0;-0.0;\"zero\"", 0, "zero", "zero"},
      {u"0.0;-0.0;\"zero\"", 0.04, "zero", "zero"},
      {u"0.0;-0.0;\"zero\"", -0.04, "zero", "zero"},
      {u"0.0;-0.0;\"zero\"", -0.05, "-0.1", "-0,1"},
      {u"0.0;;\"zero\"", -1.5, "-1.5", "-1,5"},  // empty negative section: the first one, signed
      {u"0.0;(0.0);", 0, "0.0", "0,0"},          // empty zero section: the first one
      {u"", 1.5, "1.5", "1,5"},                  // no picture: general format
      {u";(0)", 2.5, "2.5", "2,5"},
      {u";(0)", -2.5, "(3)", "(3)"},
      // Digit placeholders, grouping and rounding of halves.
      {u"0", 2.5, "3", "3"},
      {u"0", -2.5, "-3", "-3"},
      {u"0", 0.4, "0", "0"},
      {u"#", 0, "", ""},
      {u"#.##", 0.5, ".5", ",5"},
      {u"#.##", 1, "1", "1"},
      {u"0.###", 1.23456, "1.235", "1,235"},
      {u"0.0##", 1.2, "1.2", "1,2"},
      {u"00000", 42, "00042", "00042"},
      {u"0.00", 0.125, "0.13", "0,13"},
      {u"0.00", 2.675, "2.68", "2,68"},
      {u"#,##0", 1234567, "1,234,567", "1.234.567"},
      {u"#,##0", 12, "12", "12"},
      {u"#,0.00", 1E20, "100,000,000,000,000,000,000.00", "100.000.000.000.000.000.000,00"},
      {u"0", 123456789012345678.0, "123456789012346000", "123456789012346000"},
      // Exponent forms.
      {u"0.00E+00", 12345, "1.23E+04", "1,23E+04"},
      {u"0.00E+00", 0.00012345, "1.23E-04", "1,23E-04"},
      {u"0.00E+00", 0, "0.00E+00", "0,00E+00"},
      {u"0.0e-0", 12345, "1.2e4", "1,2e4"},
      {u"0.0e-0", 0.012, "1.2e-2", "1,2e-2"},
      {u"00.0E+0", 12345, "12.3E+3", "12,3E+3"},
      {u"0E", 5, "5E", "5E"},  // E without a sign is a literal
      // Literals and "%" (no scaling).
      {u"0 %", 12, "12 %", "12 %"},
      {u"0.00 %", -1234.4, "-1234.40 %", "-1234,40 %"},
      {u"$#,0.00;($#,0.00)", -1234.4, "($1,234.40)", "($1.234,40)"},
      {u"$#,0;-$#,0", -1234.4, "-$1,234", "-$1.234"},
      {u"\"Total: \"0.0", 5, "Total: 5.0", "Total: 5,0"},
      {u"'#'0", 5, "#5", "#5"},
      {u"0 \"a;b\"", 5, "5 a;b", "5 a;b"},
      {u"0 'it''", 5, "5 it", "5 it"},
      {u"x0y", 5, "x5y", "x5y"},
  };
  const TFormatSettings us = US(), de = German();
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.format) + " of " + std::to_string(c.value));
    EXPECT_EQ(U8(FormatFloat(c.format, c.value, us)), c.us);
    EXPECT_EQ(U8(FormatFloat(c.format, c.value, de)), c.de);
  }
}

// Pictures come from templates: random ones against awkward values must not misbehave.
TEST(FormatFloat, RandomPicturesRunClean) {
  std::mt19937 rng(1995);
  // Quotes, semicolons and exponent marks are drawn singly, so unclosed literals, surplus sections
  // and exponents without digits turn up.
  const char16_t* tokens[] = {u"0", u"0", u"#",  u"#", u".", u",", u"E+", u"E-", u"e+", u"e-", u"E",
                              u";", u"'", u"\"", u"%", u"$", u" ", u"-",  u"(",  u")",  u"x"};
  const double values[] = {0,       -0.0, 1,      -1,    0.5,    -2.5, 1234.5678,
                           -0.0004, 1E20, -1E-20, 1E308, 5E-324, kNaN, kInf};
  const TFormatSettings de = German();
  for (int i = 0; i < 20000; ++i) {
    String picture;
    // t runs down to 0 inclusive, so a picture has 1 to 12 tokens. The empty picture is covered by
    // the table above.
    for (int t = static_cast<int>(rng() % 12); t >= 0; --t) picture += tokens[rng() % std::size(tokens)];
    double v = values[rng() % std::size(values)];
    String a = FormatFloat(picture, v, (i & 1) ? de : US());
    // A 32-bit draw less 2^31 gives raw amounts of both signs, up to about 214748 whole units
    // either way.
    String b = FormatCurr(picture, Currency{static_cast<Int64>(rng()) - (Int64(1) << 31)});
    // The longest value, 1E308, has 309 integer digits and 102 separators when grouped, so proper
    // results stay far below this bound and runaway output exceeds it.
    ASSERT_LT(a.size() + b.size(), 2000u) << U8(picture);
  }
}

TEST(FormatCurr, ExactDigitsToTheLimits) {
  // The limits have 19 digits, more than a double holds, so a detour through double would change
  // the last ones. The magnitude of min, 9223372036854775808, does not fit a positive Int64, so
  // its sign cannot simply be flipped.
  const Currency max{std::numeric_limits<Int64>::max()}, min{std::numeric_limits<Int64>::min()};
  EXPECT_EQ(U8(FormatCurr(u"#,0.0000", max)), "922,337,203,685,477.5807");
  EXPECT_EQ(U8(FormatCurr(u"0.0000", min)), "-922337203685477.5808");
  EXPECT_EQ(U8(FormatCurr(u"0.00", Currency{10050})), "1.01");  // 1.005: half away from zero
  EXPECT_EQ(U8(FormatCurr(u"0.00", Currency{-10050})), "-1.01");
  EXPECT_EQ(U8(FormatCurr(u"#,0.00 €;-#,0.00 €", Currency{-12345678}, German())), "-1.234,57 €");
  EXPECT_EQ(U8(FormatCurr(u"", Currency{15000})), "1.5");
  EXPECT_EQ(U8(CurrToStr(max)), "922337203685477.5807");
  EXPECT_EQ(U8(CurrToStr(min, German())), "-922337203685477,5808");
  EXPECT_EQ(U8(CurrToStr(Currency{0})), "0");
  // Six decimals pad the four stored ones with zeros. Two decimals, in the next line, round 1.2345
  // to 1.23.
  EXPECT_EQ(U8(CurrToStrF(Currency{12345}, ffFixed, 6)), "1.234500");
  EXPECT_EQ(U8(CurrToStrF(Currency{12345}, ffNumber, 2)), "1.23");
  EXPECT_EQ(U8(CurrToStrF(max, ffNumber, 4)), "922,337,203,685,477.5807");
}

// ---- integers -----------------------------------------------------------------------------------

TEST(StrToInt, DecimalHexBlanksAndRange) {
  struct Case {
    const char16_t* text;
    bool ok;
    Integer value;
  };
  // Decimal text must fit the signed range, while hex is taken as a pattern of up to 32 bits:
  // $FFFFFFFF is -1 and $80000000 the minimum. Leading zeros do not count towards overflow. Blanks
  // are accepted only at the front, not after the sign or at the end.
  const Case cases[] = {
      {u"123", true, 123},
      {u"   42", true, 42},
      {u"-17", true, -17},
      {u"+5", true, 5},
      {u"$FF", true, 255},
      {u"0x1f", true, 31},
      {u"X10", true, 16},
      {u"-$10", true, -16},
      {u"$FFFFFFFF", true, -1},
      {u"$80000000", true, std::numeric_limits<Integer>::min()},
      {u"2147483647", true, 2147483647},
      {u"-2147483648", true, std::numeric_limits<Integer>::min()},
      {u"000000000000000000001", true, 1},
      {u"2147483648", false, 0},
      {u"-2147483649", false, 0},
      {u"$100000000", false, 0},
      {u"99999999999999999999", false, 0},
      {u"", false, 0},
      {u" ", false, 0},
      {u"12 ", false, 0},
      {u"1a", false, 0},
      {u"$", false, 0},
      {u"0x", false, 0},
      {u"- 5", false, 0},
      {u"1.0", false, 0},
      {u"$G", false, 0},
      {u"--1", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.text));
    // No row expects 77, so the marker shows both a missing write on success and a stray write on
    // failure.
    Integer v = 77;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
      EXPECT_EQ(StrToInt(c.text), c.value);
    } else {
      EXPECT_EQ(v, 77);  // untouched on failure
      EXPECT_EQ(StrToIntDef(c.text, -5), -5);
      EXPECT_THROW(StrToInt(c.text), EConvertError);
    }
  }
  try {
    StrToInt(u"abc");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(U8(e.Message()), "'abc' is not a valid integer value");
  }
}

TEST(StrToInt64, Range) {
  Int64 v;
  EXPECT_EQ(StrToInt64(u"9223372036854775807"), std::numeric_limits<Int64>::max());
  EXPECT_EQ(StrToInt64(u"-9223372036854775808"), std::numeric_limits<Int64>::min());
  // The width of a hex pattern follows the result type. Here -1 takes sixteen F digits, and the
  // eight that mean -1 to StrToInt are the positive 4294967295.
  EXPECT_EQ(StrToInt64(u"$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(StrToInt64(u"$FFFFFFFF"), 0xFFFFFFFFLL);
  EXPECT_FALSE(TryStrToInt64(u"9223372036854775808", v));
  EXPECT_FALSE(TryStrToInt64(u"-9223372036854775809", v));
  EXPECT_FALSE(TryStrToInt64(u"$10000000000000000", v));
  EXPECT_THROW(StrToInt64(u"1e3"), EConvertError);
}

TEST(IntToHex, DigitsAndWidth) {
  EXPECT_EQ(U8(IntToHex(255, 4)), "00FF");
  EXPECT_EQ(U8(IntToHex(0, 0)), "0");
  // The second argument is a minimum and never cuts digits, so -1 shows the full width of its
  // type: 8 digits for 32 bits and 16 for Int64.
  EXPECT_EQ(U8(IntToHex(-1, 2)), "FFFFFFFF");
  EXPECT_EQ(U8(IntToHex(Int64(-1), 2)), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(U8(IntToHex(Int64(0x123456789), 12)), "000123456789");
  EXPECT_EQ(U8(IntToHex(0xFFFFFFFFu, 0)), "FFFFFFFF");
  // An unsigned size must find an overload without a cast.
  EXPECT_EQ(U8(IntToHex(sizeof(Int64), 2)), "08");
}

// ---- floats and currency from text --------------------------------------------------------------

TEST(StrToFloat, TextsAndSettings) {
  struct Case {
    const char16_t* text;
    // The two flags differ where the text has a decimal separator, since each setting accepts only
    // its own. Grouping is not accepted when reading, so 1,000.5 fails under both.
    bool usOk;
    bool deOk;
    double value;
  };
  // Numbers too small for a double read as 0, while too large ones are errors: 1e-400 passes and
  // 1e400 does not. The exponent is weighed together with the position of the digits, so a 1 in
  // the 51st decimal place with e51 is exactly 1. An exponent with more digits than an integer can
  // hold must still end as a plain underflow.
  const Case cases[] = {
      {u"1.5", true, false, 1.5},
      {u"1,5", false, true, 1.5},
      {u"  -2.5e3  ", true, false, -2500},
      {u"+1E+2", true, true, 100},
      {u"7", true, true, 7},
      {u".5", true, false, 0.5},
      {u"5.", true, false, 5},
      {u"0.1", true, false, 0.1},
      {u"1.7976931348623157e308", true, false, std::numeric_limits<double>::max()},
      {u"2.2250738585072014e-308", true, false, std::numeric_limits<double>::min()},
      {u"4.9e-324", true, false, std::numeric_limits<double>::denorm_min()},
      {u"1e-400", true, true, 0},
      {u"1e-99999999999999999999", true, true, 0},
      {u"0.000000000000000000000000000000000000000000000000001e51", true, false, 1},
      {u"INF", true, true, kInf},
      {u"-inf", true, true, -kInf},
      {u"1e400", false, false, 0},
      {u"1.8e308", false, false, 0},
      {u"1,000.5", false, false, 0},
      {u"", false, false, 0},
      {u"   ", false, false, 0},
      {u"e5", false, false, 0},
      {u"1e", false, false, 0},
      {u"1e+", false, false, 0},
      {u"-", false, false, 0},
      {u"1.5x", false, false, 0},
      {u"0x10", false, false, 0},
  };
  const TFormatSettings us = US(), de = German();
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.text));
    double v = 77;
    EXPECT_EQ(TryStrToFloat(c.text, v, us), c.usOk);
    if (c.usOk) EXPECT_EQ(v, c.value);
    // Reset, so that a value left by the US call cannot pass for a result of the German one.
    v = 77;
    EXPECT_EQ(TryStrToFloat(c.text, v, de), c.deOk);
    if (c.deOk) EXPECT_EQ(v, c.value);
    // Where the Try form refuses a text, the throwing form must raise and the default form must
    // return its fallback.
    if (!c.usOk) {
      EXPECT_THROW(StrToFloat(c.text, us), EConvertError);
      EXPECT_EQ(StrToFloatDef(c.text, -1, us), -1);
    }
  }
  // NaN is not equal to itself, so EXPECT_EQ in the table loop could not check this text.
  EXPECT_TRUE(std::isnan(StrToFloat(u"NAN")));
  try {
    StrToFloat(u"1.2.3");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(U8(e.Message()), "'1.2.3' is not a valid floating point value");
  }
}

TEST(StrToCurr, RoundsHalvesToEvenAndChecksRange) {
  struct Case {
    const char16_t* text;
    bool ok;
    Int64 raw;
  };
  // raw counts ten-thousandths. 1.00005 is 10000.5, a tie, and goes to the even 10000; 1.00015 is
  // 10001.5 and goes to 10002. 1.000050001 lies just above the tie and gives 10001, so digits
  // beyond the fifth decimal still matter. This differs from FormatCurr above, which takes ties
  // away from zero.
  const Case cases[] = {
      {u"1.23456", true, 12346},
      {u"1.00005", true, 10000},
      {u"1.00015", true, 10002},
      {u"1.000050001", true, 10001},
      {u"-0.00005", true, 0},
      {u"-2.5", true, -25000},
      {u"1e3", true, 10000000},
      {u"922337203685477.5807", true, std::numeric_limits<Int64>::max()},
      {u"-922337203685477.5808", true, std::numeric_limits<Int64>::min()},
      {u"922337203685477.5808", false, 0},
      {u"1e19", false, 0},
      {u"INF", false, 0},
      {u"$5", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.text));
    Currency v{77};
    EXPECT_EQ(TryStrToCurr(c.text, v), c.ok);
    if (c.ok)
      EXPECT_EQ(v.Value, c.raw);
    else
      EXPECT_THROW(StrToCurr(c.text), EConvertError);
  }
  EXPECT_EQ(StrToCurr(u"1,5", German()).Value, 15000);
}

TEST(FloatToCurr, NearestAmountOrConvertError) {
  EXPECT_EQ(FloatToCurr(0.1).Value, 1000);
  EXPECT_EQ(FloatToCurr(-1234.56785).Value, -12345678);  // half to even on the fourth decimal
  EXPECT_EQ(FloatToCurr(922337203685477.0).Value, 9223372036854770000);
  EXPECT_THROW(FloatToCurr(kNaN), EConvertError);
  EXPECT_THROW(FloatToCurr(kInf), EConvertError);
  // 1E15 would need 1E19 ten-thousandths, above the Int64 maximum of about 9.22E18.
  EXPECT_THROW(FloatToCurr(1E15), EConvertError);
  Currency c{5};
  EXPECT_FALSE(TryFloatToCurr(-1E300, c));
  // A failed Try leaves the previous amount in place.
  EXPECT_EQ(c.Value, 5);
}

}  // namespace
}  // namespace quillary
