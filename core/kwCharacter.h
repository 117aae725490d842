// Characters of UTF-16 text: sizes, sets of single-byte characters, Unicode classes and
// byte-order marks.
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/base/set.h"
#include "platform/base/types.h"

namespace quillary {

class TEncoding;
class TStream;

using TkwAnsiCharSet = Set<unsigned char, 256>;
using TkwAnsiStrings = std::vector<AnsiString>;

// Bytes per character of the system's text.
inline constexpr Integer kwCharSize() {
  return 2;
}

bool kwCharInSet(char aChar, const TkwAnsiCharSet& aSet);
// A character of code 256 or more is never in a set of single-byte characters.
bool kwCharInSet(Char aChar, const TkwAnsiCharSet& aSet);
bool kwCharInArray(char aChar, std::initializer_list<char> aArray);
bool kwCharInArray(Char aChar, std::initializer_list<Char> aArray);
// For single bytes: a lead byte of the system's multi-byte code page (the default code page is
// single-byte, so none is); for UTF-16: any surrogate.
bool kwIsLeadChar(char aChar);
bool kwIsLeadChar(Char aChar);

Integer kwByteLength(const String& aText);
Integer kwByteLength(const Char* aText);  // up to the terminating zero; nil gives 0
Integer kwByteLength(const std::vector<Char>& aChars);
Integer kwByteLength(Integer aCharCount);
// Half the byte count, truncated toward zero.
Integer kwCharLength(Integer aByteCount);

class TkwCharacter {
 public:
  TkwCharacter() = delete;
  static bool IsDigit(Char aChar);
  static bool IsLetter(Char aChar);
  static bool IsLetterOrDigit(Char aChar);
  static bool IsWhiteSpace(Char aChar);
};

class TkwEncodingUtils {
 public:
  TkwEncodingUtils() = delete;
  // Whether the bytes begin with aEncoding's byte-order mark (False when it has none).
  static bool ContainsBOM(const TBytes& aBuffer, const TEncoding* aEncoding);
  // The same for the next bytes of the stream; its position is kept.
  static bool ContainsBOM(TStream* aStream, const TEncoding* aEncoding);
  static Integer GetBOMLength(const TEncoding* aEncoding);
  // The encoding whose mark begins the bytes, else the default encoding.
  static TEncoding* GetBufferEncoding(const TBytes& aBuffer);
  static TEncoding* GetDefaultEncoding();
  static TEncoding* GetStreamEncoding(TStream* aStream);
};

// Each code unit becomes its low byte; no code-page conversion.
AnsiString kwUnicodeSymbolsToAnsi(std::u16string_view aText);
AnsiString kwUnicodeSymbolsToAnsi(const Char* aText, Integer aCount);
// Whether a character's code is above 128.
bool kwContainsUnicodeChars(std::u16string_view aText);

}  // namespace quillary
