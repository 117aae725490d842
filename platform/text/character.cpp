/*
 * Classifies and case-maps UTF-16 code units with ICU's character data. The category tests go
 * through CategoryOf, which turns ICU's general category into TUnicodeCategory; the white-space
 * test asks ICU directly. Case mapping of a single unit tries the locale's conversion first and
 * must give back exactly one unit, whereas the string overloads pass the whole text to that
 * conversion.
 */
#include "platform/text/character.h"

#include <unicode/uchar.h>

#include "platform/base/strings.h"

namespace quillary {
namespace {

using UC = TUnicodeCategory;

// Sees one code unit at a time, so either half of a surrogate pair answers ucSurrogate, whatever
// character the pair encodes.
UC CategoryOf(Char c) {
  switch (u_charType(c)) {
    case U_UPPERCASE_LETTER:
      return UC::ucUppercaseLetter;
    case U_LOWERCASE_LETTER:
      return UC::ucLowercaseLetter;
    case U_TITLECASE_LETTER:
      return UC::ucTitlecaseLetter;
    case U_MODIFIER_LETTER:
      return UC::ucModifierLetter;
    case U_OTHER_LETTER:
      return UC::ucOtherLetter;
    case U_NON_SPACING_MARK:
      return UC::ucNonSpacingMark;
    case U_ENCLOSING_MARK:
      return UC::ucEnclosingMark;
    case U_COMBINING_SPACING_MARK:
      return UC::ucCombiningMark;
    case U_DECIMAL_DIGIT_NUMBER:
      return UC::ucDecimalNumber;
    case U_LETTER_NUMBER:
      return UC::ucLetterNumber;
    case U_OTHER_NUMBER:
      return UC::ucOtherNumber;
    case U_SPACE_SEPARATOR:
      return UC::ucSpaceSeparator;
    case U_LINE_SEPARATOR:
      return UC::ucLineSeparator;
    case U_PARAGRAPH_SEPARATOR:
      return UC::ucParagraphSeparator;
    case U_CONTROL_CHAR:
      return UC::ucControl;
    case U_FORMAT_CHAR:
      return UC::ucFormat;
    case U_PRIVATE_USE_CHAR:
      return UC::ucPrivateUse;
    case U_SURROGATE:
      return UC::ucSurrogate;
    case U_DASH_PUNCTUATION:
      return UC::ucDashPunctuation;
    case U_START_PUNCTUATION:
      return UC::ucOpenPunctuation;
    case U_END_PUNCTUATION:
      return UC::ucClosePunctuation;
    case U_CONNECTOR_PUNCTUATION:
      return UC::ucConnectPunctuation;
    case U_OTHER_PUNCTUATION:
      return UC::ucOtherPunctuation;
    case U_MATH_SYMBOL:
      return UC::ucMathSymbol;
    case U_CURRENCY_SYMBOL:
      return UC::ucCurrencySymbol;
    case U_MODIFIER_SYMBOL:
      return UC::ucModifierSymbol;
    case U_OTHER_SYMBOL:
      return UC::ucOtherSymbol;
    case U_INITIAL_PUNCTUATION:
      return UC::ucInitialPunctuation;
    case U_FINAL_PUNCTUATION:
      return UC::ucFinalPunctuation;
    default:
      return UC::ucUnassigned;
  }
}

// Works on the declaration order of TUnicodeCategory: the members of a group must stay adjacent,
// with the bounds used by the callers at its ends. Reordering the enumeration would silently
// change IsLetter, IsNumber and the other group tests.
bool InRange(UC c, UC first, UC last) {
  return c >= first && c <= last;
}

// The locale's mapping when it is one code unit; otherwise the character's own simple mapping
// (the capital I with dot lower-cases to "i", the sharp s stays as it is).
Char SingleUnit(const String& converted, UChar32 simple) {
  if (converted.size() == 1) return converted[0];
  // 0 means that no single unit can hold the result; the callers then keep the original character.
  return simple <= 0xFFFF ? static_cast<Char>(simple) : Char(0);
}

}  // namespace

TUnicodeCategory TCharacter::GetUnicodeCategory(Char c) {
  return CategoryOf(c);
}

bool TCharacter::IsLetter(Char c) {
  return InRange(CategoryOf(c), UC::ucLowercaseLetter, UC::ucUppercaseLetter);
}

bool TCharacter::IsDigit(Char c) {
  return CategoryOf(c) == UC::ucDecimalNumber;
}

// Wider than IsDigit: the superscript two (U+00B2) is an ucOtherNumber, so it is a number but not
// a digit.
bool TCharacter::IsNumber(Char c) {
  return InRange(CategoryOf(c), UC::ucDecimalNumber, UC::ucOtherNumber);
}

bool TCharacter::IsLetterOrDigit(Char c) {
  return IsLetter(c) || IsDigit(c);
}

// Uses the White_Space property rather than a category, so a tab counts here although its category
// is ucControl and IsSeparator refuses it.
bool TCharacter::IsWhiteSpace(Char c) {
  return u_isUWhiteSpace(c);
}

bool TCharacter::IsUpper(Char c) {
  return CategoryOf(c) == UC::ucUppercaseLetter;
}

bool TCharacter::IsLower(Char c) {
  return CategoryOf(c) == UC::ucLowercaseLetter;
}

bool TCharacter::IsPunctuation(Char c) {
  return InRange(CategoryOf(c), UC::ucConnectPunctuation, UC::ucOpenPunctuation);
}

bool TCharacter::IsSymbol(Char c) {
  return InRange(CategoryOf(c), UC::ucCurrencySymbol, UC::ucOtherSymbol);
}

bool TCharacter::IsSeparator(Char c) {
  return InRange(CategoryOf(c), UC::ucLineSeparator, UC::ucSpaceSeparator);
}

bool TCharacter::IsControl(Char c) {
  return CategoryOf(c) == UC::ucControl;
}

Char TCharacter::ToUpper(Char c) {
  // ASCII is mapped by arithmetic, 'a' (97) to 'A' (65), and never reaches the locale, so 'i'
  // gives 'I' under every locale. This also keeps character 0 away from the test below, where 0
  // stands for no result.
  if (c < 0x80) return c >= u'a' && c <= u'z' ? static_cast<Char>(c - 32) : c;
  // Half a pair has no case mapping of its own, so it goes back unchanged.
  if (IsSurrogate(c)) return c;
  Char r = SingleUnit(AnsiUpperCase(std::u16string_view(&c, 1)), u_toupper(c));
  return r ? r : c;
}

Char TCharacter::ToLower(Char c) {
  if (c < 0x80) return c >= u'A' && c <= u'Z' ? static_cast<Char>(c + 32) : c;
  if (IsSurrogate(c)) return c;
  Char r = SingleUnit(AnsiLowerCase(std::u16string_view(&c, 1)), u_tolower(c));
  return r ? r : c;
}

// No ASCII shortcut and no one-unit limit apply here, so the result can differ from mapping the
// string character by character.
String TCharacter::ToUpper(std::u16string_view s) {
  return AnsiUpperCase(s);
}

String TCharacter::ToLower(std::u16string_view s) {
  return AnsiLowerCase(s);
}

}  // namespace quillary
