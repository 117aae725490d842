// The system's language as the platform's language identifier: the primary language in the low
// ten bits, the sub-language in the high six (0x0409 is English, United States; 0x080A Spanish,
// Mexico). On Linux it comes from the locale variables LC_ALL, LC_MESSAGES and LANG.
#pragma once

#include <string_view>

#include "platform/base/types.h"

namespace quillary {

inline constexpr Word LANG_NEUTRAL = 0x00;
inline constexpr Word LANG_DANISH = 0x06;
inline constexpr Word LANG_GERMAN = 0x07;
inline constexpr Word LANG_ENGLISH = 0x09;
inline constexpr Word LANG_SPANISH = 0x0A;
inline constexpr Word LANG_FRENCH = 0x0C;
inline constexpr Word LANG_ITALIAN = 0x10;
inline constexpr Word LANG_DUTCH = 0x13;
inline constexpr Word LANG_NORWEGIAN = 0x14;
inline constexpr Word LANG_PORTUGUESE = 0x16;
inline constexpr Word LANG_SWEDISH = 0x1D;

constexpr Word MAKELANGID(Word aPrimary, Word aSub) {
  return static_cast<Word>((aSub << 10) | aPrimary);
}
constexpr Word PRIMARYLANGID(Word aLangID) {
  return aLangID & 0x3FF;
}
constexpr Word SUBLANGID(Word aLangID) {
  return aLangID >> 10;
}

// The identifier of a locale name such as "es_MX.UTF-8", "pt_BR", "de" or "sv_SE@euro". "C",
// "POSIX" and an empty name are English (United States); a language without an identifier here
// gives LANG_NEUTRAL. A territory without a sub-language of its own gives sub-language 1.
Word LanguageIdFromLocaleName(std::string_view aLocaleName);

// The identifier of the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty.
Word GetSystemDefaultLangID();

}  // namespace quillary
