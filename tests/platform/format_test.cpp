/*
 * Checks Format, which fills directives in a UTF-16 string from an array of TVarRec arguments. The
 * tables compare US and German settings for the same input, and list the formats and arguments
 * that must raise EConvertError. Further tests cover oversized widths, seeded random formats and
 * Variant arguments. Calls without a settings argument use the global settings, so their expected
 * texts depend on those being US English.
 */
#include <gtest/gtest.h>

#include "platform/text/variant.h"

#include <limits>
#include <random>
#include <vector>

#include "platform/platform.h"

namespace quillary {
namespace {

// Narrow UTF-8 strings let the expected values be plain literals and keep failure messages
// readable.
std::string U8(const String& s) {
  return UTF8Encode(s);
}

TFormatSettings German() {
  TFormatSettings fs;
  fs.DecimalSeparator = u',';
  fs.ThousandSeparator = u'.';
  fs.CurrencyString = u"€";
  // Puts the symbol after the amount with a space, as in "1.235 €"; the negative form below adds a
  // leading minus, as in "-1.234,50 €".
  fs.CurrencyFormat = 3;
  fs.NegCurrFormat = 8;
  return fs;
}

TEST(Format, FloatDirectives) {
  struct Case {
    const char16_t* format;
    TVarRec arg;
    const char* us;
    const char* de;
  };
  // Currency counts ten-thousandths, so 12345 is 1.2345. It keeps all four decimals under %g but
  // is rounded to two by %m.
  const Currency amount{12345};  // 1.2345
  // Halves round away from zero: 2.5 gives 3 and -1234567.5 gives -1,234,568. For %e and %g the
  // precision counts significant digits, not decimals, so %.3e of -1234.5 is -1.23E+003.
  const Case cases[] = {
      {u"%f", 1.5, "1.50", "1,50"},
      {u"%.3f", 2.0005, "2.001", "2,001"},
      {u"%.0f", 2.5, "3", "3"},
      {u"%8.2f|", 3.14159, "    3.14|", "    3,14|"},
      {u"%-8.2f|", 3.14159, "3.14    |", "3,14    |"},
      {u"%e", 1.0, "1.00000000000000E+000", "1,00000000000000E+000"},
      {u"%.3e", -1234.5, "-1.23E+003", "-1,23E+003"},
      {u"%g", 1E20, "1E20", "1E20"},
      {u"%g", 0.5, "0.5", "0,5"},
      {u"%.3g", 1234.5, "1.23E3", "1,23E3"},
      {u"%G", 123456789012345678.0, "1.23456789012346E17", "1,23456789012346E17"},
      {u"%n", 1234567.5, "1,234,567.50", "1.234.567,50"},
      {u"%.0n", -1234567.5, "-1,234,568", "-1.234.568"},
      {u"%m", -1234.5, "($1,234.50)", "-1.234,50 €"},
      {u"%.0m", 1234.5, "$1,235", "1.235 €"},
      {u"%m", amount, "$1.23", "1,23 €"},
      {u"%.4f", amount, "1.2345", "1,2345"},
      {u"%g", amount, "1.2345", "1,2345"},
      {u"%f", std::numeric_limits<double>::infinity(), "INF", "INF"},
  };
  const TFormatSettings us = TFormatSettings::USEnglish(), de = German();
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.format));
    EXPECT_EQ(U8(Format(c.format, {c.arg}, us)), c.us);
    EXPECT_EQ(U8(Format(c.format, {c.arg}, de)), c.de);
  }
  // The global record decides without one.
  EXPECT_EQ(U8(Format(u"%d items cost %m", {3, 4.5})), "3 items cost $4.50");
}

TEST(Format, CurrencyDecimalsOfTheSettings) {
  TFormatSettings fs = TFormatSettings::USEnglish();
  // Applies only when the directive has no precision of its own; %.0m in the table above overrides
  // it.
  fs.CurrencyDecimals = 3;
  EXPECT_EQ(U8(Format(u"%m", {1.5}, fs)), "$1.500");
}

TEST(Format, BadDirectivesAndArgumentsRaise) {
  const String s = u"x";
  // "%", "%5" and "%." end before a type letter. "%1:s" asks for the second argument when only one
  // is given, since indexes start at 0.
  const std::vector<std::pair<const char16_t*, std::vector<TVarRec>>> cases = {
      {u"%f", {1}},    // integers are not floats
      {u"%d", {1.5}},  // nor the reverse
      {u"%m", {s}},           {u"%s", {2.5}},
      {u"%x", {Currency{1}}}, {u"%", {1}},
      {u"%5", {1}},           {u"%.", {1.0}},
      {u"%q", {1}},           {u"%s %s", {s}},   // missing argument
      {u"%1:s", {s}},         {u"%*d", {s, 1}},  // '*' takes an integer
      {u"%.*f", {1.5, 1.5}},  {u"%99999999999d", {1}},
  };
  for (const auto& [format, args] : cases) {
    SCOPED_TRACE(U8(format));
    EXPECT_THROW(Format(format, args.data(), args.size()), EConvertError);
  }
  try {
    Format(u"%f", {1});
    // Reached only if Format did not raise.
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(U8(e.Message()), "Format '%f' invalid or incompatible with argument");
  }
}

// Widths and precisions from '*' are capped like literal ones, and a result beyond the total bound
// is refused before it is built.
TEST(Format, HugeWidthsAndResultsRaise) {
  const String s = u"x";
  const std::vector<std::pair<const char16_t*, std::vector<TVarRec>>> cases = {
      {u"%*d", {2147483647, 1}},
      {u"%-*s", {2147483647, s}},
      {u"%.*d", {2147483647, 1}},
      {u"%.*x", {2147483647, 1}},
      {u"%*.*d", {5, 2147483647, 1}},
      {u"%70000000d%70000000d", {1, 2}},  // each width within the cap, the sum beyond the bound
  };
  for (const auto& [format, args] : cases) {
    SCOPED_TRACE(U8(format));
    EXPECT_THROW(Format(format, args.data(), args.size()), EConvertError);
  }
  // Within the caps nothing changes; a negative '*' width pads nothing.
  EXPECT_EQ(Format(u"%*d|%-*s|%.*d|%*d", {4, 7, 3, s, 3, 5, -4, 9}), u"   7|x  |005|9");
}

// Random directives against random arguments: only EConvertError may come out, and the sanitizers
// see no bad access.
TEST(Format, RandomFormatStringsRunClean) {
  // A fixed seed, and plain remainders instead of library distributions, repeat the same sequence
  // everywhere, so a failure can be reproduced.
  std::mt19937 rng(4711);
  const String text = u"text";
  const std::string ansi = "ansi";
  const TVarRec args[] = {TVarRec(7),         TVarRec(-3.75),   TVarRec(text),  TVarRec(Currency{-98765}),
                          TVarRec(Int64(-1)), TVarRec(nullptr), TVarRec(u'c'),  TVarRec("pchar"),
                          TVarRec(ansi),      TVarRec(true),    TVarRec(1E300), TVarRec(-0.0)};
  // "%" is listed three times to make directives more frequent.
  const std::vector<std::u16string> tokens = {
      u"%", u"%", u"%", u"-", u"*", u".", u":", u"0",  u"1", u"2", u"12", u"345", u"s", u"d", u"u", u"x",
      u"X", u"f", u"g", u"e", u"n", u"m", u"p", u"%%", u"a", u" ", u"D",  u"E",   u"M", u";", u"'"};
  const TFormatSettings de = German();
  int formatted = 0;
  for (int i = 0; i < 20000; ++i) {
    String format;
    int length = 1 + static_cast<int>(rng() % 10);
    bool lastNumeric = false;
    for (int t = 0; t < length; ++t) {
      const std::u16string& token = tokens[rng() % tokens.size()];
      bool numeric = token[0] >= u'0' && token[0] <= u'9';
      // Skips a number right after a number, so a literal width or precision is at most 345. This
      // keeps the output below the size bound checked later.
      if (numeric && lastNumeric) continue;  // keeps widths small; huge ones are tested apart
      format += token;
      lastNumeric = numeric;
    }
    TVarRec chosen[4] = {args[0], args[0], args[0], args[0]};
    // From 0 to 4 arguments, often fewer than the directives need, so the missing-argument path is
    // exercised too.
    size_t count = rng() % 5;
    for (size_t a = 0; a < count; ++a) chosen[a] = args[rng() % std::size(args)];
    try {
      // Odd rounds pass the German settings and even rounds use the global ones, covering both
      // overloads.
      String out = (i & 1) ? Format(format, chosen, count, de) : Format(format, chosen, count);
      ++formatted;
      EXPECT_LT(out.size(), 4000u);
    } catch (const EConvertError&) {
    }
  }
  EXPECT_GT(formatted, 100);  // the loop reaches the formatting code, not only the errors
}

TEST(Format, VariantArgumentsTakeTheDirectivesForm) {
  Variant text(u"abc"), number(42), fraction(2.5), empty = Null();
  // The directive decides how the Variant is converted: 42 serves %d and %x alike, and Null
  // becomes an empty string under %s.
  EXPECT_EQ(Format(u"%s|%d|%.1f|%s|%x", {text, number, fraction, empty, number}), u"abc|42|2.5||2A");
  EXPECT_EQ(Format(u"%s", {number}), u"42");
  // The failure comes from converting "abc" to an integer, hence a Variant cast error instead of
  // the EConvertError that a plain string argument raises.
  EXPECT_THROW(Format(u"%d", {text}), EVariantTypeCastError);
}

}  // namespace
}  // namespace quillary
