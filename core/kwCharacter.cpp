/*
 * Classifies characters, converts between character and byte counts, and looks for byte order
 * marks at the start of buffers and streams. Many functions come in pairs, one for a single ANSI
 * byte and one for a UTF-16 unit, and the length conversions all scale by kwCharSize. The stream
 * queries peek at the first bytes, put the position back and hand the bytes to the buffer queries.
 * Nothing is stored here, but the answers about lead bytes and default encodings depend on
 * TEncoding::Default.
 */
#include "core/kwCharacter.h"

#include <algorithm>

#include "platform/classes/encoding.h"
#include "platform/classes/streams.h"
#include "platform/text/character.h"

namespace quillary {

// The cast matters where char is signed: byte 0xE9 would otherwise arrive as -23 instead of 233.
bool kwCharInSet(char aChar, const TkwAnsiCharSet& aSet) {
  return aSet.Contains(static_cast<unsigned char>(aChar));
}

// The range test must come before the cast, which keeps only the low byte: U+0141 would become
// 0x41 and be taken for "A".
bool kwCharInSet(Char aChar, const TkwAnsiCharSet& aSet) {
  return aChar < 256 && aSet.Contains(static_cast<unsigned char>(aChar));
}

bool kwCharInArray(char aChar, std::initializer_list<char> aArray) {
  return std::find(aArray.begin(), aArray.end(), aChar) != aArray.end();
}

bool kwCharInArray(Char aChar, std::initializer_list<Char> aArray) {
  return std::find(aArray.begin(), aArray.end(), aChar) != aArray.end();
}

bool kwIsLeadChar(char aChar) {
  return !TEncoding::Default()->IsSingleByte() && (aChar & 0x80);
}

// Accepts both halves of a surrogate pair, not just the first: U+1F600 is stored as D83D DE00, and
// each unit gives true.
bool kwIsLeadChar(Char aChar) {
  return aChar >= 0xD800 && aChar <= 0xDFFF;
}

Integer kwByteLength(const String& aText) {
  return static_cast<Integer>(aText.size()) * kwCharSize();
}

// Counts up to the terminating zero, which is not included; null counts as empty text.
Integer kwByteLength(const Char* aText) {
  if (!aText) return 0;
  return static_cast<Integer>(std::u16string_view(aText).size()) * kwCharSize();
}

Integer kwByteLength(const std::vector<Char>& aChars) {
  return static_cast<Integer>(aChars.size()) * kwCharSize();
}

Integer kwByteLength(Integer aCharCount) {
  return aCharCount * kwCharSize();
}

// Whole-number division, so an incomplete trailing character is dropped: with two-byte characters,
// 7 bytes give 3.
Integer kwCharLength(Integer aByteCount) {
  return aByteCount / kwCharSize();
}

bool TkwCharacter::IsDigit(Char aChar) {
  return TCharacter::IsDigit(aChar);
}
bool TkwCharacter::IsLetter(Char aChar) {
  return TCharacter::IsLetter(aChar);
}
bool TkwCharacter::IsLetterOrDigit(Char aChar) {
  return TCharacter::IsLetterOrDigit(aChar);
}
bool TkwCharacter::IsWhiteSpace(Char aChar) {
  return TCharacter::IsWhiteSpace(aChar);
}

// An encoding without a mark must be ruled out first, since std::equal over an empty range is true
// and every buffer would match. The size test keeps the comparison from reading past a short
// buffer.
bool TkwEncodingUtils::ContainsBOM(const TBytes& aBuffer, const TEncoding* aEncoding) {
  if (!aEncoding) return false;
  TBytes mark = aEncoding->GetPreamble();
  if (mark.empty() || aBuffer.size() < mark.size()) return false;
  return std::equal(mark.begin(), mark.end(), aBuffer.begin());
}

namespace {

// The next ten bytes of the stream (zeros where it ends); the position is restored, also when
// reading fails.
TBytes PeekTen(TStream* aStream) {
  // Filled with zeros beforehand because Read may deliver fewer than ten bytes; a null stream
  // yields ten zeros.
  TBytes buffer(10, 0);
  if (!aStream) return buffer;
  Int64 position = aStream->Position();
  try {
    aStream->Read(buffer.data(), static_cast<Int64>(buffer.size()));
  } catch (...) {
    aStream->SetPosition(position);
    throw;
  }
  aStream->SetPosition(position);
  return buffer;
}

}  // namespace

bool TkwEncodingUtils::ContainsBOM(TStream* aStream, const TEncoding* aEncoding) {
  return ContainsBOM(PeekTen(aStream), aEncoding);
}

Integer TkwEncodingUtils::GetBOMLength(const TEncoding* aEncoding) {
  return aEncoding ? static_cast<Integer>(aEncoding->GetPreamble().size()) : 0;
}

TEncoding* TkwEncodingUtils::GetBufferEncoding(const TBytes& aBuffer) {
  TEncoding* encoding = nullptr;
  TEncoding::GetBufferEncoding(aBuffer, encoding, GetDefaultEncoding());
  return encoding;
}

TEncoding* TkwEncodingUtils::GetDefaultEncoding() {
  return TEncoding::Default();
}

TEncoding* TkwEncodingUtils::GetStreamEncoding(TStream* aStream) {
  return GetBufferEncoding(PeekTen(aStream));
}

// Keeps the low byte of each unit without any code page conversion, so the result has as many
// bytes as the text has units. Units above 0xFF lose their high byte: U+0141 becomes 0x41, "A".
AnsiString kwUnicodeSymbolsToAnsi(std::u16string_view aText) {
  AnsiString out(aText.size(), '\0');
  for (size_t i = 0; i < aText.size(); ++i) out[i] = static_cast<char>(aText[i] & 0xFF);
  return out;
}

// A negative count must be stopped here, as the cast to size_t would turn it into a huge length.
AnsiString kwUnicodeSymbolsToAnsi(const Char* aText, Integer aCount) {
  if (!aText || aCount <= 0) return AnsiString();
  return kwUnicodeSymbolsToAnsi(std::u16string_view(aText, static_cast<size_t>(aCount)));
}

bool kwContainsUnicodeChars(std::u16string_view aText) {
  return std::any_of(aText.begin(), aText.end(), [](Char c) { return c > 128; });
}

}  // namespace quillary
