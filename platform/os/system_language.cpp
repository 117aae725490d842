/*
 * Maps a POSIX-style locale name to a 16-bit language identifier through two constant tables.
 * LanguageIdFromLocaleName cuts the name into language and territory, finds the primary language
 * in the first table, then looks for a sub-language in the second. GetSystemDefaultLangID feeds it
 * the first usable locale variable, read from the environment on each call.
 */
#include "platform/os/system_language.h"

#include <cstdlib>
#include <string>

namespace quillary {
namespace {

struct LanguageCode {
  const char* Code;
  Word Primary;
};

// ISO 639 codes of the languages the system tells apart, and a few common others.
constexpr LanguageCode kLanguages[] = {
    {"ar", 0x01},           {"zh", 0x04},           {"cs", 0x05},
    {"da", LANG_DANISH},    {"de", LANG_GERMAN},    {"el", 0x08},
    {"en", LANG_ENGLISH},   {"es", LANG_SPANISH},   {"fi", 0x0B},
    {"fr", LANG_FRENCH},    {"he", 0x0D},           {"hu", 0x0E},
    {"it", LANG_ITALIAN},   {"ja", 0x11},           {"ko", 0x12},
    {"nl", LANG_DUTCH},     {"no", LANG_NORWEGIAN}, {"nb", LANG_NORWEGIAN},
    {"nn", LANG_NORWEGIAN}, {"pl", 0x15},           {"pt", LANG_PORTUGUESE},
    {"ru", 0x19},           {"sv", LANG_SWEDISH},   {"tr", 0x1F},
};

struct SubLanguage {
  Word Primary;
  const char* Territory;
  Word Sub;
};

// Sub-language numbers have meaning only within their primary language: "CH" is 2 for German and
// Italian but 4 for French. Languages without rows here keep the default chosen in
// LanguageIdFromLocaleName.
constexpr SubLanguage kSubLanguages[] = {
    {LANG_ENGLISH, "US", 1},    {LANG_ENGLISH, "GB", 2},  {LANG_ENGLISH, "AU", 3},
    {LANG_ENGLISH, "CA", 4},    {LANG_ENGLISH, "NZ", 5},  {LANG_ENGLISH, "IE", 6},
    {LANG_ENGLISH, "ZA", 7},    {LANG_GERMAN, "DE", 1},   {LANG_GERMAN, "CH", 2},
    {LANG_GERMAN, "AT", 3},     {LANG_GERMAN, "LU", 4},   {LANG_GERMAN, "LI", 5},
    {LANG_FRENCH, "FR", 1},     {LANG_FRENCH, "BE", 2},   {LANG_FRENCH, "CA", 3},
    {LANG_FRENCH, "CH", 4},     {LANG_FRENCH, "LU", 5},   {LANG_ITALIAN, "IT", 1},
    {LANG_ITALIAN, "CH", 2},    {LANG_DUTCH, "NL", 1},    {LANG_DUTCH, "BE", 2},
    {LANG_SWEDISH, "SE", 1},    {LANG_SWEDISH, "FI", 2},  {LANG_PORTUGUESE, "BR", 1},
    {LANG_PORTUGUESE, "PT", 2}, {LANG_SPANISH, "ES", 1},  {LANG_SPANISH, "MX", 2},
    {LANG_SPANISH, "GT", 4},    {LANG_SPANISH, "CR", 5},  {LANG_SPANISH, "PA", 6},
    {LANG_SPANISH, "DO", 7},    {LANG_SPANISH, "VE", 8},  {LANG_SPANISH, "CO", 9},
    {LANG_SPANISH, "PE", 10},   {LANG_SPANISH, "AR", 11}, {LANG_SPANISH, "EC", 12},
    {LANG_SPANISH, "CL", 13},   {LANG_SPANISH, "UY", 14}, {LANG_SPANISH, "PY", 15},
    {LANG_SPANISH, "BO", 16},   {LANG_SPANISH, "SV", 17}, {LANG_SPANISH, "HN", 18},
    {LANG_SPANISH, "NI", 19},   {LANG_SPANISH, "PR", 20}, {LANG_SPANISH, "US", 21},
};

// Changes ASCII letters only, so the result does not depend on the C locale in force.
std::string Folded(std::string_view s, bool aUpper) {
  std::string out(s);
  for (char& c : out) {
    if (aUpper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!aUpper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

Word LanguageIdFromLocaleName(std::string_view aLocaleName) {
  constexpr Word kEnglishUS = MAKELANGID(LANG_ENGLISH, 1);
  // language[_territory][.codeset][@modifier]
  const std::string_view name = aLocaleName.substr(0, aLocaleName.find_first_of(".@"));
  // Tested after the codeset is cut off, so "C.UTF-8" matches as well; the comparison is
  // case-sensitive.
  if (name.empty() || name == "C" || name == "POSIX") return kEnglishUS;
  // Accepts a hyphen too, so "pt-BR" and "pt_BR" give the same identifier.
  const std::size_t sep = name.find_first_of("_-");
  const std::string language = Folded(name.substr(0, sep), false);
  const std::string territory =
      sep == std::string_view::npos ? std::string() : Folded(name.substr(sep + 1), true);

  Word primary = LANG_NEUTRAL;
  for (const LanguageCode& l : kLanguages)
    if (language == l.Code) primary = l.Primary;
  // An unknown language stops here, before a territory could add a sub-language to a neutral
  // primary.
  if (primary == LANG_NEUTRAL) return MAKELANGID(LANG_NEUTRAL, 0);

  // The default stands unless a row matches both language and territory: "de" and "de_XX" both
  // give 0x0407, "nn_NO" gives 0x0814.
  Word sub = language == "nn" ? 2 : 1;  // Nynorsk is Norwegian's second sub-language
  for (const SubLanguage& s : kSubLanguages)
    if (s.Primary == primary && territory == s.Territory) sub = s.Sub;
  return MAKELANGID(primary, sub);
}

Word GetSystemDefaultLangID() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // The first non-empty variable decides, even when its language is unknown and the answer is
    // neutral; later ones are not tried.
    if (value && *value) return LanguageIdFromLocaleName(value);
  }
  // With none of them set, the empty name gives English (United States), 0x0409.
  return LanguageIdFromLocaleName("");
}

}  // namespace quillary
