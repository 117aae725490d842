/*
 * Turns numbers into text and text into numbers. On the way out a value becomes a TDecimal, which
 * is rounded to the digits wanted and laid out either by a TFloatFormat or by a picture string
 * that is first scanned for its placeholders and then rendered. On the way in, text is scanned
 * into its parts, made into a TDecimal and converted to the target type; integers are parsed
 * directly. The public functions are thin wrappers: those without a settings argument use
 * FormatSettings(), the Try forms return false on failure, and the StrTo forms raise EConvertError
 * or return a default.
 */
#include "platform/text/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "platform/base/exceptions.h"
#include "platform/text/decimal.h"

namespace quillary {

namespace {

// Passed to RoundDecimal as the number of decimals when only the significant digits are to limit
// the result.
constexpr int kNoLimit = 1 << 20;
constexpr int kFloatPicturePrecision = 15;
constexpr int kCurrencyPrecision = 19;

String Widen(std::string_view s) {
  return String(s.begin(), s.end());
}

String SpecialText(const TDecimal& d) {
  switch (d.Special) {
    case TDecimal::dkNaN:
      return u"NAN";
    case TDecimal::dkPosInf:
      return u"INF";
    default:
      return u"-INF";
  }
}

// Takes a magnitude: callers pass -x for a negative exponent and write the sign themselves.
// minDigits only pads, so a longer exponent is kept whole.
String ExponentDigits(long long x, int minDigits) {
  String r = Widen(std::to_string(x));
  if (static_cast<int>(r.size()) < minDigits) r.insert(0, static_cast<size_t>(minDigits) - r.size(), u'0');
  return r;
}

// Integer digits of a rounded decimal (without sign), empty below one.
std::string IntegerDigits(const TDecimal& d) {
  // A TDecimal stands for 0.Digits times 10^Exponent, so Exponent is the count of integer digits
  // when positive. 1200 is "12" with Exponent 4, and the two missing zeros are appended here.
  if (d.Digits.empty() || d.Exponent <= 0) return "";
  size_t e = static_cast<size_t>(d.Exponent);
  std::string r = d.Digits.substr(0, std::min(e, d.Digits.size()));
  if (r.size() < e) r.append(e - r.size(), '0');
  return r;
}

// Fraction digits of a rounded decimal, without trailing zeros.
std::string FractionDigits(const TDecimal& d) {
  if (d.Digits.empty()) return "";
  if (d.Exponent >= 0)
    return static_cast<size_t>(d.Exponent) < d.Digits.size() ? d.Digits.substr(d.Exponent) : std::string();
  // A negative Exponent counts the zeros between the point and the first digit: 0.05 is "5" with
  // Exponent -1, giving "05".
  return std::string(static_cast<size_t>(-d.Exponent), '0') + d.Digits;
}

String Grouped(const std::string& digits, bool thousands, Char separator) {
  String r;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    r += static_cast<Char>(digits[i]);
    // The number of digits still to come decides the grouping, so groups count from the right: in
    // 1234567 a separator follows the 1 (6 left) and the 4 (3 left).
    size_t left = n - 1 - i;
    if (thousands && left > 0 && left % 3 == 0) r += separator;
  }
  return r;
}

// Writes the shortest form: plain notation while the number fits in precision digits and is not
// too small, otherwise scientific. Rounding comes first because it can change Exponent, and with
// it the choice. Zero is written without a sign.
String FormatGeneral(TDecimal d, int precision, int expDigits, const TFormatSettings& fs) {
  RoundDecimal(d, precision, kNoLimit);
  if (d.Digits.empty()) return u"0";
  String r = d.Negative ? u"-" : u"";
  const std::string& g = d.Digits;
  const int e = d.Exponent;
  // With precision 15, 1E14 has Exponent 15 and stays plain, while 1E15 has 16 and turns
  // scientific. At the small end 0.0001 (Exponent -3) stays plain and 0.00001 (Exponent -4)
  // becomes 1E-5.
  if (e > precision || e < -3) {
    r += static_cast<Char>(g[0]);
    if (g.size() > 1) {
      r += fs.DecimalSeparator;
      r += Widen(std::string_view(g).substr(1));
    }
    r += u'E';
    // One digit goes before the point here, but none in a TDecimal, so the written exponent is one
    // less.
    long long x = static_cast<long long>(e) - 1;
    if (x < 0) r += u'-';
    r += ExponentDigits(x < 0 ? -x : x, expDigits);
    return r;
  }
  if (e <= 0) {
    r += u'0';
    r += fs.DecimalSeparator;
    r.append(static_cast<size_t>(-e), u'0');
    r += Widen(g);
    return r;
  }
  r += Widen(IntegerDigits(d));
  std::string frac = FractionDigits(d);
  if (!frac.empty()) {
    r += fs.DecimalSeparator;
    r += Widen(frac);
  }
  return r;
}

// Unlike the general format, this writes exactly precision digits and always a sign on the
// exponent: 1234.5 with precision 7 and two exponent digits gives 1.234500E+03. The precision must
// be at least 1, since g[0] is read; DecimalToText clamps it.
String FormatExponent(TDecimal d, int precision, int expDigits, const TFormatSettings& fs) {
  RoundDecimal(d, precision, kNoLimit);
  std::string g = d.Digits;
  long long x = g.empty() ? 0 : static_cast<long long>(d.Exponent) - 1;
  g.resize(static_cast<size_t>(precision), '0');
  String r = (d.Negative && !d.Digits.empty()) ? u"-" : u"";
  r += static_cast<Char>(g[0]);
  if (precision > 1) {
    r += fs.DecimalSeparator;
    r += Widen(std::string_view(g).substr(1));
  }
  r += u'E';
  r += x < 0 ? u'-' : u'+';
  r += ExponentDigits(x < 0 ? -x : x, expDigits);
  return r;
}

// Joins the finished number text n, which carries no sign, with the currency string. The sign or
// parentheses come from the NegCurrFormat pattern alone, and values outside the listed cases take
// the default pattern.
String CurrencyText(const String& n, bool negative, const TFormatSettings& fs) {
  const String& s = fs.CurrencyString;
  if (!negative) {
    switch (fs.CurrencyFormat) {
      case 1:
        return n + s;
      case 2:
        return s + u" " + n;
      case 3:
        return n + u" " + s;
      default:
        return s + n;
    }
  }
  switch (fs.NegCurrFormat) {
    case 1:
      return u"-" + s + n;
    case 2:
      return s + u"-" + n;
    case 3:
      return s + n + u"-";
    case 4:
      return u"(" + n + s + u")";
    case 5:
      return u"-" + n + s;
    case 6:
      return n + u"-" + s;
    case 7:
      return n + s + u"-";
    case 8:
      return u"-" + n + u" " + s;
    case 9:
      return u"-" + s + u" " + n;
    case 10:
      return n + u" " + s + u"-";
    case 11:
      return s + u" " + n + u"-";
    case 12:
      return s + u" -" + n;
    case 13:
      return n + u"- " + s;
    case 14:
      return u"(" + s + u" " + n + u")";
    case 15:
      return u"(" + n + u" " + s + u")";
    default:
      return u"(" + s + n + u")";
  }
}

// Fixed, number and currency: a number with aDigits decimals; a value with more integer digits than
// the precision falls back to the general format.
String FormatFixed(const TDecimal& value, TFloatFormat format, int precision, int digits,
                   const TFormatSettings& fs) {
  TDecimal d = value;
  RoundDecimal(d, precision, digits);
  // Tested after rounding, since rounding can add an integer digit: 99.9 with precision 2 and no
  // decimals becomes 100, whose Exponent 3 exceeds 2. The fallback starts again from the unrounded
  // value, so it is not rounded twice.
  if (!d.Digits.empty() && d.Exponent > precision) return FormatGeneral(value, precision, 0, fs);
  std::string whole = IntegerDigits(d);
  if (whole.empty()) whole = "0";
  String n = Grouped(whole, format != ffFixed, fs.ThousandSeparator);
  if (digits > 0) {
    std::string frac = FractionDigits(d);
    // Rounding has left no more than this many decimals, so the resize only pads with zeros.
    frac.resize(static_cast<size_t>(digits), '0');
    n += fs.DecimalSeparator;
    n += Widen(frac);
  }
  // The sign is judged on the rounded digits: -0.001 with two decimals is written 0.00, not -0.00.
  const bool negative = d.Negative && !d.Digits.empty();
  if (format == ffCurrency) return CurrencyText(n, negative, fs);
  return negative ? u"-" + n : n;
}

String DecimalToText(const TDecimal& d, TFloatFormat format, int precision, int digits, int maxPrecision,
                     const TFormatSettings& fs) {
  if (d.Special != TDecimal::dkFinite) return SpecialText(d);
  // The formatters below rely on these clamps: FormatExponent needs at least one digit, and the
  // resizes need counts that are not negative.
  precision = std::clamp(precision, 1, maxPrecision);
  switch (format) {
    case ffGeneral:
      return FormatGeneral(d, precision, std::clamp(digits, 0, 4), fs);
    case ffExponent:
      return FormatExponent(d, precision, std::clamp(digits, 0, 4), fs);
    case ffFixed:
    case ffNumber:
    case ffCurrency:
      return FormatFixed(d, format, precision, std::clamp(digits, 0, 18), fs);
  }
  return FormatGeneral(d, precision, 0, fs);
}

// ---- picture formats ----------------------------------------------------------------------------

// Sections split at ';' outside quoted literals; at most three count.
std::vector<std::u16string_view> SplitSections(std::u16string_view f) {
  std::vector<std::u16string_view> r;
  size_t start = 0;
  Char quote = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    Char c = f[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u';') {
      r.push_back(f.substr(start, i - start));
      start = i + 1;
      // Whatever follows the third ';' is dropped. An unclosed quote has the opposite effect: it
      // swallows later separators into its own section.
      if (r.size() == 3) return r;
    }
  }
  r.push_back(f.substr(start));
  return r;
}

// What a section asks for, gathered before rendering because rounding and placing digits need the
// totals. For "#,##0.00", IntPlaces is 4, MinInt 1, DecPlaces and MinDec 2, and Thousands is set.
struct TPicture {
  int IntPlaces = 0;  // digit placeholders before the decimal point
  int MinInt = 0;     // of them, from the first '0' on
  int DecPlaces = 0;  // digit placeholders after the point
  int MinDec = 0;     // up to the last '0' after the point
  bool Thousands = false;
  bool Scientific = false;
};

// An E counts as an exponent mark only when a sign follows; otherwise it is an ordinary literal.
bool IsExponentAt(std::u16string_view s, size_t i) {
  return (s[i] == u'E' || s[i] == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-');
}

// Must read the section by the same rules as RenderPicture, in quotes, points and exponent marks
// alike, because the renderer places digits by the counts made here.
TPicture ScanPicture(std::u16string_view s) {
  TPicture p;
  bool point = false;
  int firstZero = -1;
  for (size_t i = 0; i < s.size(); ++i) {
    Char c = s[i];
    if (c == u'"' || c == u'\'') {
      size_t close = s.find(c, i + 1);
      i = close == std::u16string_view::npos ? s.size() : close;
      continue;
    }
    // Zeros after the exponent mark set the exponent's width and must not count as digit places:
    // "0.00E+00" has two decimals, not four. Quotes are still skipped above.
    if (p.Scientific) continue;
    if (c == u'0' || c == u'#') {
      if (!point) {
        if (c == u'0' && firstZero < 0) firstZero = p.IntPlaces;
        ++p.IntPlaces;
      } else {
        ++p.DecPlaces;
        if (c == u'0') p.MinDec = p.DecPlaces;
      }
    } else if (c == u'.') {
      point = true;
    } else if (c == u',') {
      if (!point) p.Thousands = true;
    } else if (IsExponentAt(s, i)) {
      p.Scientific = true;
    }
  }
  // Every placeholder from the first '0' onward must show a digit, even a '#': "0##" has a MinInt
  // of 3.
  p.MinInt = firstZero < 0 ? 0 : p.IntPlaces - firstZero;
  return p;
}

struct TPictureDigits {
  std::string Whole;     // integer digits, padded to the least count
  std::string Fraction;  // fraction digits, padded to the least count
  long long Exponent = 0;
};

// The digits of a magnitude rounded for the picture.
TPictureDigits PictureDigits(const TPicture& p, TDecimal d, int maxSignificant) {
  TPictureDigits r;
  if (p.Scientific) {
    // In scientific form the placeholders set the number of significant digits. 1234.5 in
    // "0.00E+00" is rounded to three digits, "123" with Exponent 4, and split into Whole "1",
    // Fraction "23" and Exponent 3. The lower limit of 1 covers a picture with no placeholders
    // before the mark.
    int significant = std::max(1, p.IntPlaces + p.DecPlaces);
    RoundDecimal(d, std::min(significant, maxSignificant), kNoLimit);
    if (!d.Digits.empty()) {
      std::string g = d.Digits;
      // Digits may be shorter than the integer places, for 5 in "00E+0" for example; padding also
      // keeps the second substr within the string.
      if (static_cast<int>(g.size()) < p.IntPlaces) g.resize(static_cast<size_t>(p.IntPlaces), '0');
      r.Whole = g.substr(0, static_cast<size_t>(p.IntPlaces));
      r.Fraction = g.substr(static_cast<size_t>(p.IntPlaces));
      r.Exponent = static_cast<long long>(d.Exponent) - p.IntPlaces;
    }
  } else {
    RoundDecimal(d, maxSignificant, p.DecPlaces);
    r.Whole = IntegerDigits(d);
    r.Fraction = FractionDigits(d);
  }
  // Padding comes last and serves both branches; a zero has no digits at all, so its zeros come
  // from here.
  if (static_cast<int>(r.Whole.size()) < p.MinInt) r.Whole.insert(0, p.MinInt - r.Whole.size(), '0');
  if (static_cast<int>(r.Fraction.size()) < p.MinDec) r.Fraction.resize(static_cast<size_t>(p.MinDec), '0');
  return r;
}

// Walks the section once and replaces placeholders with the prepared digits, copying other
// characters. Integer digits are aligned from the right and fraction digits taken from the left.
// The picture p must come from ScanPicture on the same section s.
String RenderPicture(std::u16string_view s, const TPicture& p, const TPictureDigits& v,
                     const TFormatSettings& fs) {
  String out;
  bool point = false;
  bool scientificDone = false;
  int intIndex = 0;
  size_t fracIndex = 0;
  const int wholeLen = static_cast<int>(v.Whole.size());
  // The separator follows a digit whose position is a multiple of 3, so grouping depends on the
  // digits and not on where the picture has its commas.
  auto emitWhole = [&](int position) {  // position counted from the right, 0-based
    out += static_cast<Char>(v.Whole[static_cast<size_t>(wholeLen - 1 - position)]);
    if (p.Thousands && position > 0 && position % 3 == 0) out += fs.ThousandSeparator;
  };
  auto emitAllWhole = [&]() {
    for (int pos = wholeLen - 1; pos >= 0; --pos) emitWhole(pos);
  };
  for (size_t i = 0; i < s.size(); ++i) {
    Char c = s[i];
    if (c == u'"' || c == u'\'') {
      size_t close = s.find(c, i + 1);
      size_t end = close == std::u16string_view::npos ? s.size() : close;
      out.append(s.substr(i + 1, end - i - 1));
      i = end;
      continue;
    }
    if (scientificDone) {
      if (c != u'0' && c != u'#') out += c;
      continue;
    }
    if (c == u'0' || c == u'#') {
      if (!point) {
        int position = p.IntPlaces - 1 - intIndex;
        // The first placeholder also takes the digits that have no place of their own. For 1234567
        // in "#,##0" it stands at position 3 and writes positions 6 to 3, "1,234,"; the other
        // three placeholders add 567.
        if (intIndex == 0) {
          for (int pos = wholeLen - 1; pos >= position && pos >= 0; --pos) emitWhole(pos);
        } else if (position < wholeLen) {
          // A placeholder to the left of the number's first digit writes nothing; required zeros
          // are already in Whole.
          emitWhole(position);
        }
        ++intIndex;
      } else if (fracIndex < v.Fraction.size()) {
        out += static_cast<Char>(v.Fraction[fracIndex++]);
      }
    } else if (c == u'.') {
      if (!point) {
        point = true;
        // With no integer placeholder the whole part would be lost, so it is written before the
        // point: 12.5 in ".00" gives 12.50.
        if (p.IntPlaces == 0) emitAllWhole();
        // The separator appears only when a fraction digit follows, so 5 in "0.##" gives 5 without
        // a trailing point.
        if (!v.Fraction.empty()) out += fs.DecimalSeparator;
      }
    } else if (c == u',') {
      if (point) out += c;  // only the integer part groups
    } else if (p.Scientific && IsExponentAt(s, i)) {
      scientificDone = true;
      if (!point && p.IntPlaces == 0) emitAllWhole();
      // Skips the mark and its sign, then counts the zeros that give the least exponent width. A
      // negative exponent always shows its sign, a positive one only after "E+".
      size_t j = i + 2;
      int minDigits = 0;
      while (j < s.size() && s[j] == u'0') ++minDigits, ++j;
      out += c;
      long long x = v.Exponent;
      if (x < 0)
        out += u'-';
      else if (s[i + 1] == u'+')
        out += u'+';
      out += ExponentDigits(x < 0 ? -x : x, std::min(minDigits, 4));
      // The loop's own increment then lands on the first character after the zeros.
      i = j - 1;
    } else {
      out += c;
    }
  }
  return out;
}

// Chooses the section by sign, rounds for it, and chooses again if the result shows as zero. The
// sections are positive, negative and zero in that order; a missing one reads as empty. The
// general callback supplies the text when the section that applies is empty.
String FormatPicture(std::u16string_view format, const TDecimal& value, int maxSignificant,
                     const std::function<String()>& general, const TFormatSettings& fs) {
  if (value.Special != TDecimal::dkFinite) return SpecialText(value);
  auto sections = SplitSections(format);
  auto section = [&](size_t i) { return i < sections.size() ? sections[i] : std::u16string_view(); };
  const bool negative = value.Negative && !value.IsZero();
  std::u16string_view chosen;
  bool minus = false;
  if (value.IsZero())
    chosen = section(2).empty() ? section(0) : section(2);
  else if (negative && !section(1).empty())
    chosen = section(1);
  else {
    // The first section says nothing about a sign, so a minus is put in front: -1.5 in "0.00"
    // gives -1.50. A negative section brings its own marks, so "0.00;(0.00)" gives (1.50).
    chosen = section(0);
    minus = negative;
  }
  if (chosen.empty()) return general();
  TDecimal magnitude = value;
  magnitude.Negative = false;
  TPicture picture = ScanPicture(chosen);
  TPictureDigits digits = PictureDigits(picture, magnitude, maxSignificant);
  // Only the digits for the chosen section can tell: -0.001 is negative, yet two decimals leave
  // nothing of it, and "0.00" must show 0.00 without a minus.
  bool roundedToZero = !value.IsZero() && digits.Whole.find_first_not_of('0') == std::string::npos &&
                       digits.Fraction.find_first_not_of('0') == std::string::npos;
  if (roundedToZero) {
    // What shows as zero takes the zero section, or else the first one, without a sign.
    chosen = section(2).empty() ? section(0) : section(2);
    if (chosen.empty()) return general();
    minus = false;
    // The new section may have other places, so it is scanned afresh, and the digits are made from
    // a plain zero to give just its padding.
    picture = ScanPicture(chosen);
    digits = PictureDigits(picture, TDecimal(), maxSignificant);
  }
  String out = RenderPicture(chosen, picture, digits, fs);
  return minus ? u"-" + out : out;
}

// ---- parsing ------------------------------------------------------------------------------------

std::u16string_view TrimBlanks(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  return s.substr(b, e - b);
}

bool IsDigit(Char c) {
  return c >= u'0' && c <= u'9';
}

int HexValue(Char c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// aBits is 32 or 64.
bool ParseInteger(std::u16string_view s, int aBits, Int64& aValue) {
  size_t i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
  bool hex = false;
  if (i < s.size() && (s[i] == u'$' || s[i] == u'x' || s[i] == u'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  if (i >= s.size()) return false;
  UInt64 magnitude = 0;
  if (hex) {
    const UInt64 limit = aBits == 64 ? std::numeric_limits<UInt64>::max() : 0xFFFFFFFFu;
    for (; i < s.size(); ++i) {
      int h = HexValue(s[i]);
      // Checked before the shift, so no set bit is pushed out of the type: a 32-bit value allows
      // eight digits, and more only as leading zeros.
      if (h < 0 || magnitude > (limit >> 4)) return false;
      magnitude = (magnitude << 4) | static_cast<UInt64>(h);
    }
    // Hexadecimal fills the type's bits: $FFFFFFFF is -1 as a 32-bit value.
    Int64 v = aBits == 64 ? static_cast<Int64>(magnitude)
                          : static_cast<Int64>(static_cast<Integer>(static_cast<Cardinal>(magnitude)));
    if (negative) {
      // Negated as unsigned, where wrapping is defined; this matters for the smallest value, which
      // has no positive counterpart.
      UInt64 u = UInt64(0) - static_cast<UInt64>(v);
      v = aBits == 64 ? static_cast<Int64>(u)
                      : static_cast<Int64>(static_cast<Integer>(static_cast<Cardinal>(u)));
    }
    aValue = v;
    return true;
  }
  // The negative range reaches one further, so "-2147483648" is a valid 32-bit value while
  // "2147483648" is not.
  const UInt64 limit = (aBits == 64 ? UInt64(1) << 63 : UInt64(1) << 31) - (negative ? 0 : 1);
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return false;
    UInt64 d = static_cast<UInt64>(s[i] - u'0');
    // Tests the next step without performing it, so magnitude cannot overflow. With limit
    // 2147483647 and a last digit 8 the bound is 214748363, and 214748364 already exceeds it.
    if (magnitude > (limit - d) / 10) return false;
    magnitude = magnitude * 10 + d;
  }
  aValue = negative ? static_cast<Int64>(UInt64(0) - magnitude) : static_cast<Int64>(magnitude);
  return true;
}

struct TNumberText {
  bool Negative = false;
  bool NaN = false;
  bool Infinite = false;
  std::string Whole, Fraction;
  long long Exponent = 0;  // saturated
};

// Ignores case for ASCII letters only; the second argument must already be in upper case.
bool SameAscii(std::u16string_view s, std::string_view upper) {
  if (s.size() != upper.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    Char c = s[i] >= u'a' && s[i] <= u'z' ? static_cast<Char>(s[i] - 32) : s[i];
    if (c != static_cast<Char>(upper[i])) return false;
  }
  return true;
}

// Splits the text into sign, digits and exponent without computing a value, so both Extended and
// Currency can be built from the same digits. Thousand separators are not accepted, since the
// whole trimmed text must be used up.
bool ScanNumber(std::u16string_view text, Char decimalSeparator, TNumberText& n) {
  std::u16string_view s = TrimBlanks(text);
  size_t i = 0;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) n.Negative = s[i++] == u'-';
  std::u16string_view rest = s.substr(i);
  if (SameAscii(rest, "INF")) return n.Infinite = true;
  // NAN is recognised only without a sign, whereas INF may have either sign.
  if (i == 0 && SameAscii(rest, "NAN")) return n.NaN = true;
  while (i < s.size() && IsDigit(s[i])) n.Whole += static_cast<char>(s[i++]);
  if (i < s.size() && s[i] == decimalSeparator) {
    ++i;
    while (i < s.size() && IsDigit(s[i])) n.Fraction += static_cast<char>(s[i++]);
  }
  // Digits may be missing on one side of the separator, but not on both: "5." and ".5" pass, a
  // lone separator does not.
  if (n.Whole.empty() && n.Fraction.empty()) return false;
  if (i < s.size() && (s[i] == u'E' || s[i] == u'e')) {
    ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
    if (i >= s.size() || !IsDigit(s[i])) return false;
    for (; i < s.size() && IsDigit(s[i]); ++i)
      n.Exponent = std::min(n.Exponent * 10 + (s[i] - u'0'), 100000000LL);
    if (negative) n.Exponent = -n.Exponent;
  }
  return i == s.size();
}

// The decimal of a scanned number, exact.
TDecimal DecimalOfText(const TNumberText& n) {
  TDecimal d;
  d.Negative = n.Negative;
  std::string all = n.Whole + n.Fraction;
  size_t lead = all.find_first_not_of('0');
  // A zero has no digits but keeps its sign, which TextToFloat tests separately.
  if (lead == std::string::npos) return d;
  size_t last = all.find_last_not_of('0');
  d.Digits = all.substr(lead, last - lead + 1);
  d.Exponent =
      static_cast<int>(static_cast<long long>(n.Whole.size()) - static_cast<long long>(lead) + n.Exponent);
  return d;
}

[[noreturn]] void InvalidInteger(std::u16string_view s) {
  throw EConvertError(SysConst::SInvalidInteger, {String(s)});
}
[[noreturn]] void InvalidFloat(std::u16string_view s) {
  throw EConvertError(SysConst::SInvalidFloat, {String(s)});
}

}  // namespace

// ---- texts --------------------------------------------------------------------------------------

String IntToHex(Integer aValue, Integer aDigits) {
  // Goes through Cardinal so that a negative value keeps its 32 bits: -1 gives FFFFFFFF, where
  // widening it directly would give sixteen digits.
  return IntToHex(static_cast<Cardinal>(aValue), aDigits);
}
String IntToHex(Cardinal aValue, Integer aDigits) {
  return IntToHex(static_cast<UInt64>(aValue), aDigits);
}
String IntToHex(Int64 aValue, Integer aDigits) {
  return IntToHex(static_cast<UInt64>(aValue), aDigits);
}

String IntToHex(UInt64 aValue, Integer aDigits) {
  String r;
  // The body runs at least once, so 0 gives "0". aDigits is a least width and never shortens the
  // text.
  do {
    r.insert(r.begin(), u"0123456789ABCDEF"[aValue & 15]);
    aValue >>= 4;
  } while (aValue);
  if (aDigits > 0 && static_cast<size_t>(aDigits) > r.size())
    r.insert(0, static_cast<size_t>(aDigits) - r.size(), u'0');
  return r;
}

String FloatToText(Extended aValue, TFloatFormat aFormat, Integer aPrecision, Integer aDigits,
                   const TFormatSettings& aSettings) {
  return DecimalToText(DecimalOf(aValue), aFormat, aPrecision, aDigits, 18, aSettings);
}

String FloatToText(Currency aValue, TFloatFormat aFormat, Integer aPrecision, Integer aDigits,
                   const TFormatSettings& aSettings) {
  return DecimalToText(DecimalOf(aValue), aFormat, aPrecision, aDigits, kCurrencyPrecision, aSettings);
}

String FloatToStr(Extended aValue) {
  return FloatToStr(aValue, FormatSettings());
}
String FloatToStr(Extended aValue, const TFormatSettings& aSettings) {
  return FloatToText(aValue, ffGeneral, 15, 0, aSettings);
}

String FloatToStrF(Extended aValue, TFloatFormat aFormat, Integer aPrecision, Integer aDigits) {
  return FloatToText(aValue, aFormat, aPrecision, aDigits, FormatSettings());
}
String FloatToStrF(Extended aValue, TFloatFormat aFormat, Integer aPrecision, Integer aDigits,
                   const TFormatSettings& aSettings) {
  return FloatToText(aValue, aFormat, aPrecision, aDigits, aSettings);
}

String FormatFloat(std::u16string_view aFormat, Extended aValue) {
  return FormatFloat(aFormat, aValue, FormatSettings());
}
// The callback for an empty section gives the same text as FloatToStr, with the caller's settings
// rather than the global ones.
String FormatFloat(std::u16string_view aFormat, Extended aValue, const TFormatSettings& aSettings) {
  return FormatPicture(
      aFormat, DecimalOf(aValue), kFloatPicturePrecision, [&] { return FloatToStr(aValue, aSettings); },
      aSettings);
}

String FormatCurr(std::u16string_view aFormat, Currency aValue) {
  return FormatCurr(aFormat, aValue, FormatSettings());
}
String FormatCurr(std::u16string_view aFormat, Currency aValue, const TFormatSettings& aSettings) {
  return FormatPicture(
      aFormat, DecimalOf(aValue), kCurrencyPrecision, [&] { return CurrToStr(aValue, aSettings); },
      aSettings);
}

String CurrToStr(Currency aValue) {
  return CurrToStr(aValue, FormatSettings());
}
String CurrToStr(Currency aValue, const TFormatSettings& aSettings) {
  return FloatToText(aValue, ffGeneral, kCurrencyPrecision, 0, aSettings);
}

String CurrToStrF(Currency aValue, TFloatFormat aFormat, Integer aDigits) {
  return CurrToStrF(aValue, aFormat, aDigits, FormatSettings());
}
String CurrToStrF(Currency aValue, TFloatFormat aFormat, Integer aDigits, const TFormatSettings& aSettings) {
  return FloatToText(aValue, aFormat, kCurrencyPrecision, aDigits, aSettings);
}

// ---- integers -----------------------------------------------------------------------------------

bool TryStrToInt(std::u16string_view aText, Integer& aValue) {
  // Parsed into a 64-bit variable, but already held to the 32-bit range by the second argument, so
  // the cast loses nothing.
  Int64 v;
  if (!ParseInteger(aText, 32, v)) return false;
  aValue = static_cast<Integer>(v);
  return true;
}

bool TryStrToInt64(std::u16string_view aText, Int64& aValue) {
  return ParseInteger(aText, 64, aValue);
}

Integer StrToInt(std::u16string_view aText) {
  Integer v;
  if (!TryStrToInt(aText, v)) InvalidInteger(aText);
  return v;
}

Int64 StrToInt64(std::u16string_view aText) {
  Int64 v;
  if (!TryStrToInt64(aText, v)) InvalidInteger(aText);
  return v;
}

Integer StrToIntDef(std::u16string_view aText, Integer aDefault) {
  Integer v;
  return TryStrToInt(aText, v) ? v : aDefault;
}

// ---- floats and currency ------------------------------------------------------------------------

bool TextToFloat(std::u16string_view aText, Extended& aValue, const TFormatSettings& aSettings) {
  TNumberText n;
  if (!ScanNumber(aText, aSettings.DecimalSeparator, n)) return false;
  if (n.NaN) {
    aValue = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (n.Infinite) {
    aValue = n.Negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  TDecimal d = DecimalOfText(n);
  if (d.Digits.empty()) {
    aValue = n.Negative ? -0.0 : 0.0;
    return true;
  }
  // Far outside the double range either way: decide without the converter.
  if (d.Exponent > 400) return false;
  if (d.Exponent < -400) {
    aValue = n.Negative ? -0.0 : 0.0;
    return true;
  }
  // Rebuilt with '.' whatever the settings' separator is, because from_chars reads the C notation.
  // "0012,50" with a comma separator arrives here as 0.125e2.
  std::string text = (n.Negative ? "-0." : "0.") + d.Digits + "e" + std::to_string(d.Exponent);
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // The error code is the same for too large and too small, so the exponent tells them apart.
    if (d.Exponent > 0) return false;
    v = n.Negative ? -0.0 : 0.0;
  } else if (r.ec != std::errc() || std::isinf(v)) {
    return false;
  }
  aValue = v;
  return true;
}

// Goes from the decimal digits straight to Currency, without passing through a double and its
// binary rounding. NaN and infinities are refused because Currency parsing has no use for them.
bool TextToFloat(std::u16string_view aText, Currency& aValue, const TFormatSettings& aSettings) {
  TNumberText n;
  if (!ScanNumber(aText, aSettings.DecimalSeparator, n) || n.NaN || n.Infinite) return false;
  return DecimalToCurrency(DecimalOfText(n), aValue);
}

bool TryStrToFloat(std::u16string_view aText, Extended& aValue) {
  return TextToFloat(aText, aValue, FormatSettings());
}
bool TryStrToFloat(std::u16string_view aText, Extended& aValue, const TFormatSettings& aSettings) {
  return TextToFloat(aText, aValue, aSettings);
}

Extended StrToFloat(std::u16string_view aText) {
  return StrToFloat(aText, FormatSettings());
}
Extended StrToFloat(std::u16string_view aText, const TFormatSettings& aSettings) {
  Extended v;
  if (!TextToFloat(aText, v, aSettings)) InvalidFloat(aText);
  return v;
}

Extended StrToFloatDef(std::u16string_view aText, Extended aDefault) {
  return StrToFloatDef(aText, aDefault, FormatSettings());
}
Extended StrToFloatDef(std::u16string_view aText, Extended aDefault, const TFormatSettings& aSettings) {
  Extended v;
  return TextToFloat(aText, v, aSettings) ? v : aDefault;
}

Currency StrToCurr(std::u16string_view aText) {
  return StrToCurr(aText, FormatSettings());
}
Currency StrToCurr(std::u16string_view aText, const TFormatSettings& aSettings) {
  Currency v;
  if (!TextToFloat(aText, v, aSettings)) InvalidFloat(aText);
  return v;
}

bool TryStrToCurr(std::u16string_view aText, Currency& aValue) {
  return TextToFloat(aText, aValue, FormatSettings());
}
bool TryStrToCurr(std::u16string_view aText, Currency& aValue, const TFormatSettings& aSettings) {
  return TextToFloat(aText, aValue, aSettings);
}

bool TryFloatToCurr(Extended aValue, Currency& aResult) {
  return DecimalToCurrency(DecimalOf(aValue), aResult);
}

Currency FloatToCurr(Extended aValue) {
  Currency c;
  // The rejected value is put into the message in its general format, with the global settings.
  if (!TryFloatToCurr(aValue, c)) throw EConvertError(SysConst::SInvalidCurrency, {FloatToStr(aValue)});
  return c;
}

}  // namespace quillary
