/*
 * Classifies UTF-16 code units for the tokenizer: codes below 256 come from a table built at
 * compile time, higher ones from the Unicode character tests.
 */
#include "script/tokenizer/vqTypes.h"

#include "platform/text/character.h"

namespace quillary {

namespace {

constexpr auto MakeAnsiCharMap() {
  std::array<TvqCharacterType, 256> map{};
  // A zeroed entry would read as ctLetter, the first enumerator, so codes not listed below, such
  // as "!" or "}", need this explicit ctError.
  for (auto& entry : map) entry = ctError;
  map[9] = map[10] = map[13] = map[32] = ctWhiteSpace;
  map[u'\''] = ctQuote;
  for (int c = '('; c <= '/'; ++c) map[c] = ctSpecial;
  for (int c = '0'; c <= '9'; ++c) map[c] = ctDigit;
  for (int c = ':'; c <= '>'; ++c) map[c] = ctSpecial;
  for (int c = 'A'; c <= 'Z'; ++c) map[c] = ctLetter;
  for (int c = 'a'; c <= 'z'; ++c) map[c] = ctLetter;
  map['['] = map[']'] = ctSpecial;
  map['_'] = ctLetter;
  map['{'] = ctComment;
  // Every character of the upper half of the single-byte range may stand in a name.
  for (int c = 128; c <= 255; ++c) map[c] = ctLetter;
  return map;
}

}  // namespace

constinit const std::array<TvqCharacterType, 256> vqAnsiCharMap = MakeAnsiCharMap();

TvqCharacterType vqCharMap(Char aChar) {
  // The table wins over the Unicode tests, so a no-break space (160) counts as a letter.
  if (aChar < 256) return vqAnsiCharMap[aChar];
  if (TCharacter::IsLetter(aChar)) return ctLetter;
  if (TCharacter::IsDigit(aChar)) return ctDigit;
  if (TCharacter::IsWhiteSpace(aChar)) return ctWhiteSpace;
  return ctError;
}

}  // namespace quillary
