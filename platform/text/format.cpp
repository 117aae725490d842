/*
 * Expands the % directives of a format string, with the shorter overloads all ending in the last
 * one. That one copies plain text through and, for each directive, parses its fields, fetches the
 * argument, converts a variant to the kind the type letter wants, builds the text and pads it. A
 * single argument position is shared by index prefixes, '*' fields and values, so the order in
 * which they are read decides which argument each one gets.
 */
#include "platform/text/format.h"
#include "platform/text/variant.h"

#include <algorithm>

#include "platform/base/exceptions.h"
#include "platform/base/object.h"
#include "platform/base/strings.h"
#include "platform/text/format_settings.h"
#include "platform/text/numbers.h"

namespace quillary {

namespace {

// Being noreturn, it lets the type checks in Format end in a call to it without giving their
// result variable a value.
[[noreturn]] void BadFormat(std::u16string_view aFormat) {
  throw EConvertError(SysConst::SInvalidFormat, {String(aFormat)});
}

[[noreturn]] void NoArgument(std::u16string_view aFormat) {
  throw EConvertError(SysConst::SArgumentMissing, {String(aFormat)});
}

String HexText(UInt64 v, bool upper) {
  const char16_t* digits = upper ? u"0123456789ABCDEF" : u"0123456789abcdef";
  String r;
  // The loop body runs once even for zero, which gives "0". Digits come out lowest first and go in
  // at the front: 0x2F yields F, then 2F.
  do {
    r.insert(r.begin(), digits[v & 15]);
    v >>= 4;
  } while (v);
  return r;
}

// Formats come from templates and language files: a width or precision, literal or from '*', and
// the whole result are bounded so that a bad one is an error instead of an exhausted memory.
constexpr int MaxFormatWidth = 0x7FFFFFF;
constexpr size_t MaxFormatResult = MaxFormatWidth;

// For width and precision, -1 means not given. Precision needs this because 0 is a real request,
// such as no decimals or an empty string.
struct Directive {
  bool leftAlign = false;
  int width = -1;
  int precision = -1;
  Char type = 0;
};

}  // namespace

String Format(std::u16string_view aFormat, TVarRecs aArgs) {
  return Format(aFormat, aArgs.begin(), aArgs.size());
}

String Format(std::u16string_view aFormat, TVarRecs aArgs, const TFormatSettings& aSettings) {
  return Format(aFormat, aArgs.begin(), aArgs.size(), aSettings);
}

String Format(std::u16string_view aFormat, const TVarRec* aArgs, size_t aCount) {
  return Format(aFormat, aArgs, aCount, FormatSettings());
}

String Format(std::u16string_view aFormat, const TVarRec* aArgs, size_t aCount,
              const TFormatSettings& aSettings) {
  String out;
  size_t argIndex = 0;
  size_t i = 0;
  const size_t n = aFormat.size();
  auto nextArg = [&]() -> const TVarRec& {
    // An index prefix may set the position to any number, so this check is what rejects "%5:d"
    // with two arguments.
    if (argIndex >= aCount) NoArgument(aFormat);
    return aArgs[argIndex++];
  };
  // A number in the directive, or '*' taking an integer argument.
  auto readNumber = [&](int& target) {
    if (i < n && aFormat[i] == u'*') {
      const TVarRec& a = nextArg();
      // Only vtInteger is accepted, so a long or unsigned argument is an error here. A negative
      // value passes and then acts as if the field were not given.
      if (a.VType != TVarRec::vtInteger || a.VInteger > MaxFormatWidth) BadFormat(aFormat);
      target = a.VInteger;
      ++i;
      return true;
    }
    if (i < n && aFormat[i] >= u'0' && aFormat[i] <= u'9') {
      long long v = 0;
      while (i < n && aFormat[i] >= u'0' && aFormat[i] <= u'9') {
        v = v * 10 + (aFormat[i] - u'0');
        // Checked after each digit, so v cannot overflow however long the number is.
        if (v > MaxFormatWidth) BadFormat(aFormat);
        ++i;
      }
      target = static_cast<int>(v);
      return true;
    }
    return false;
  };

  while (i < n) {
    Char c = aFormat[i];
    if (c != u'%') {
      out += c;
      ++i;
      continue;
    }
    ++i;
    if (i < n && aFormat[i] == u'%') {
      out += u'%';
      ++i;
      continue;
    }
    Directive d;
    // [index ":"] ["-"] [width] ["." prec] type
    size_t save = i;
    int index = -1;
    // Leading digits may be an index or a width, and only the ':' tells. For "%10d" the 10 is
    // read, no colon follows, and the position goes back so it is read again as the width. Testing
    // for a digit first keeps a '*' out of this trial, since the argument it takes would not be
    // given back.
    if (i < n && aFormat[i] >= u'0' && aFormat[i] <= u'9' && readNumber(index) && i < n &&
        aFormat[i] == u':') {
      // Later directives go on from here: in "%1:s %s" the second one takes argument 2.
      argIndex = static_cast<size_t>(index);
      ++i;
    } else {
      i = save;
    }
    if (i < n && aFormat[i] == u'-') {
      d.leftAlign = true;
      ++i;
    }
    readNumber(d.width);
    if (i < n && aFormat[i] == u'.') {
      ++i;
      // A lone point means precision 0, so "%.f" shows no decimals.
      if (!readNumber(d.precision)) d.precision = 0;
    }
    // The text ended before a type letter, as in "50%".
    if (i >= n) BadFormat(aFormat);
    d.type = aFormat[i++];
    Char lower = (d.type >= u'A' && d.type <= u'Z') ? static_cast<Char>(d.type + 32) : d.type;
    // Fetched after width and precision, so "%*.*f" takes its arguments in the order width,
    // precision, value.
    const TVarRec& given = nextArg();
    // A variant argument takes the form its directive asks for; a failed conversion raises the
    // variant's cast error.
    String variantText;
    // The record only points at its string, so variantText is declared outside the switch and
    // stays alive until the text is built.
    TVarRec converted = given;
    if (given.VType == TVarRec::vtVariant && given.VVariant) {
      const Variant& v = *given.VVariant;
      switch (lower) {
        case u's':
          variantText = VarToStr(v);
          converted = TVarRec(variantText);
          break;
        case u'd':
        case u'u':
        case u'x':
          converted = TVarRec(v.AsInt64());
          break;
        case u'm':
          converted = TVarRec(v.AsCurrency());
          break;
        case u'e':
        case u'f':
        case u'g':
        case u'n':
          converted = TVarRec(v.AsDouble());
          break;
        // The argument stays a variant, which no type letter accepts below, so it ends in
        // BadFormat. A null VVariant goes the same way.
        default:
          break;
      }
    }
    const TVarRec& a = converted;
    String text;
    switch (lower) {
      case u'd':
      case u'u': {
        Int64 v;
        if (a.VType == TVarRec::vtInteger)
          v = a.VInteger;
        else if (a.VType == TVarRec::vtInt64)
          v = a.VInt64;
        else
          BadFormat(aFormat);
        bool negative = false;
        UInt64 magnitude;
        // An Integer is widened through 32 bits: -1 prints as 4294967295, while an Int64 of -1
        // prints as 18446744073709551615.
        if (lower == u'u' && a.VType == TVarRec::vtInteger)
          magnitude = static_cast<UInt64>(static_cast<Cardinal>(v));
        else if (lower == u'u')
          magnitude = static_cast<UInt64>(v);
        else {
          negative = v < 0;
          magnitude = negative ? UInt64(0) - static_cast<UInt64>(v) : static_cast<UInt64>(v);
        }
        text = UIntToStr(magnitude);
        // Precision is a minimum digit count. Zeros go in before the sign, so "%.5d" of -42 gives
        // "-00042".
        if (d.precision > 0 && static_cast<int>(text.size()) < d.precision)
          text.insert(0, static_cast<size_t>(d.precision) - text.size(), u'0');
        if (negative) text.insert(text.begin(), u'-');
        break;
      }
      case u'x': {
        UInt64 v;
        if (a.VType == TVarRec::vtInteger)
          v = static_cast<Cardinal>(a.VInteger);
        else if (a.VType == TVarRec::vtInt64)
          v = static_cast<UInt64>(a.VInt64);
        else
          BadFormat(aFormat);
        text = HexText(v, true);
        if (d.precision > 0 && static_cast<int>(text.size()) < d.precision)
          text.insert(0, static_cast<size_t>(d.precision) - text.size(), u'0');
        break;
      }
      case u'p': {
        if (a.VType != TVarRec::vtPointer && a.VType != TVarRec::vtObject && a.VType != TVarRec::vtClass)
          BadFormat(aFormat);
        text = HexText(reinterpret_cast<UInt64>(a.VPointer), true);
        // Pads to the full pointer width, 16 digits for 8-byte pointers; the min keeps the
        // unsigned subtraction from wrapping.
        text.insert(0, 2 * sizeof(void*) - std::min(text.size(), 2 * sizeof(void*)), u'0');
        break;
      }
      case u's': {
        switch (a.VType) {
          case TVarRec::vtUnicodeString:
            text = *a.VUnicodeString;
            break;
          case TVarRec::vtPWideChar:
            text = a.VPWideChar ? String(a.VPWideChar) : String();
            break;
          case TVarRec::vtWideChar:
            text = String(1, a.VWideChar);
            break;
          case TVarRec::vtChar:
            // Going through unsigned char stops sign extension: byte 0xE9 becomes U+00E9, not
            // U+FFE9.
            text = String(1, static_cast<Char>(static_cast<unsigned char>(a.VChar)));
            break;
          case TVarRec::vtPChar:
            text = a.VPChar ? UTF8ToString(a.VPChar) : String();
            break;
          case TVarRec::vtAnsiString:
            text = UTF8ToString(*a.VAnsiString);
            break;
          case TVarRec::vtObject:
            text = a.VObject ? a.VObject->ClassName() : String();
            break;
          case TVarRec::vtClass:
            text = a.VClass ? a.VClass->ClassName() : String();
            break;
          default:
            BadFormat(aFormat);
        }
        // For strings, precision is a maximum length: "%.3s" of "abcdef" gives "abc".
        if (d.precision >= 0 && static_cast<size_t>(d.precision) < text.size()) text.resize(d.precision);
        break;
      }
      case u'e':
      case u'f':
      case u'g':
      case u'n':
      case u'm': {
        TFloatFormat format = lower == u'e'   ? ffExponent
                              : lower == u'f' ? ffFixed
                              : lower == u'g' ? ffGeneral
                              : lower == u'n' ? ffNumber
                                              : ffCurrency;
        // e and g: the precision counts significant digits (15 by default); f, n and m: decimals.
        const bool significant = format == ffExponent || format == ffGeneral;
        int precision, digits;
        if (significant) {
          // A precision above 18 is not clamped but falls back to 15.
          precision = d.precision < 0 || d.precision > 18 ? 15 : d.precision;
          digits = format == ffExponent ? 3 : 0;
        } else {
          precision = 18;
          digits = d.precision >= 0 ? d.precision : format == ffCurrency ? aSettings.CurrencyDecimals : 2;
        }
        // Integers are not converted, so "%f" with an int argument is an error.
        if (a.VType == TVarRec::vtExtended)
          text = FloatToText(a.VExtended, format, precision, digits, aSettings);
        else if (a.VType == TVarRec::vtCurrency)
          text = FloatToText(a.VCurrency, format, significant ? precision : 19, digits, aSettings);
        else
          BadFormat(aFormat);
        break;
      }
      default:
        BadFormat(aFormat);
    }
    // Checked before padding, so an oversized width raises the error without first allocating its
    // spaces.
    if (out.size() + std::max(text.size(), static_cast<size_t>(std::max(d.width, 0))) > MaxFormatResult)
      throw EConvertError(SysConst::SFormatTooLong);
    // Width only pads and never cuts: for 42, "%5d" puts three spaces before it and "%-5d" three
    // after.
    if (d.width > 0 && static_cast<int>(text.size()) < d.width) {
      size_t pad = static_cast<size_t>(d.width) - text.size();
      if (d.leftAlign)
        text.append(pad, u' ');
      else
        text.insert(0, pad, u' ');
    }
    out += text;
  }
  return out;
}

}  // namespace quillary
