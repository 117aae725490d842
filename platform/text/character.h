// Character classes and case of single UTF-16 code units, from the Unicode character database
// (ICU). A surrogate is a code unit of its own class: never a letter, digit or symbol.
//
//   TCharacter::IsLetter(u'A')    or    IsLetter(u'A')
#pragma once

#include <string_view>

#include "platform/base/types.h"

namespace quillary {

// The Unicode general categories, in the platform's order.
enum class TUnicodeCategory : Byte {
  ucControl,
  ucFormat,
  ucUnassigned,
  ucPrivateUse,
  ucSurrogate,
  ucLowercaseLetter,
  ucModifierLetter,
  ucOtherLetter,
  ucTitlecaseLetter,
  ucUppercaseLetter,
  ucCombiningMark,
  ucEnclosingMark,
  ucNonSpacingMark,
  ucDecimalNumber,
  ucLetterNumber,
  ucOtherNumber,
  ucConnectPunctuation,
  ucDashPunctuation,
  ucClosePunctuation,
  ucFinalPunctuation,
  ucInitialPunctuation,
  ucOtherPunctuation,
  ucOpenPunctuation,
  ucCurrencySymbol,
  ucModifierSymbol,
  ucMathSymbol,
  ucOtherSymbol,
  ucLineSeparator,
  ucParagraphSeparator,
  ucSpaceSeparator,
};

class TCharacter {
 public:
  TCharacter() = delete;

  static TUnicodeCategory GetUnicodeCategory(Char c);
  static bool IsLetter(Char c);  // any letter category
  static bool IsDigit(Char c);   // decimal digit
  static bool IsNumber(Char c);  // decimal digit, letter number or other number
  static bool IsLetterOrDigit(Char c);
  static bool IsWhiteSpace(Char c);  // Unicode white space, the no-break spaces included
  static bool IsUpper(Char c);       // upper-case letter
  static bool IsLower(Char c);       // lower-case letter
  static bool IsPunctuation(Char c);
  static bool IsSymbol(Char c);     // math, currency, modifier and other symbols
  static bool IsSeparator(Char c);  // space, line and paragraph separators
  static bool IsControl(Char c);
  static bool IsSurrogate(Char c) { return c >= 0xD800 && c <= 0xDFFF; }
  static bool IsHighSurrogate(Char c) { return c >= 0xD800 && c <= 0xDBFF; }
  static bool IsLowSurrogate(Char c) { return c >= 0xDC00 && c <= 0xDFFF; }

  // Locale-aware case. A character whose other case is not a single code unit takes its simple
  // mapping (the capital I with dot lower-cases to "i"; the sharp s upper-cased stays as it is);
  // the string forms map such characters in full.
  static Char ToUpper(Char c);
  static Char ToLower(Char c);
  static String ToUpper(std::u16string_view s);
  static String ToLower(std::u16string_view s);
};

inline TUnicodeCategory GetUnicodeCategory(Char c) {
  return TCharacter::GetUnicodeCategory(c);
}
inline bool IsLetter(Char c) {
  return TCharacter::IsLetter(c);
}
inline bool IsDigit(Char c) {
  return TCharacter::IsDigit(c);
}
inline bool IsNumber(Char c) {
  return TCharacter::IsNumber(c);
}
inline bool IsLetterOrDigit(Char c) {
  return TCharacter::IsLetterOrDigit(c);
}
inline bool IsWhiteSpace(Char c) {
  return TCharacter::IsWhiteSpace(c);
}
inline bool IsUpper(Char c) {
  return TCharacter::IsUpper(c);
}
inline bool IsLower(Char c) {
  return TCharacter::IsLower(c);
}
inline bool IsPunctuation(Char c) {
  return TCharacter::IsPunctuation(c);
}
inline bool IsSymbol(Char c) {
  return TCharacter::IsSymbol(c);
}
inline bool IsSeparator(Char c) {
  return TCharacter::IsSeparator(c);
}
inline bool IsControl(Char c) {
  return TCharacter::IsControl(c);
}
inline bool IsSurrogate(Char c) {
  return TCharacter::IsSurrogate(c);
}
inline bool IsHighSurrogate(Char c) {
  return TCharacter::IsHighSurrogate(c);
}
inline bool IsLowSurrogate(Char c) {
  return TCharacter::IsLowSurrogate(c);
}
inline Char ToUpper(Char c) {
  return TCharacter::ToUpper(c);
}
inline Char ToLower(Char c) {
  return TCharacter::ToLower(c);
}

}  // namespace quillary
