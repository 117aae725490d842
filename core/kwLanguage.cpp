/*
 * Keeps an owning list of languages and maps between names, types and platform identifiers. The
 * registration and lookup functions share gLanguages and call EnsureLanguages first, so they need
 * no set-up call. The name and type conversions read the constant table instead, so registering or
 * removing a language does not affect them. FinalizeKwLanguage frees the list, and a later
 * registry call builds it again.
 */
#include "core/kwLanguage.h"

#include "platform/base/strings.h"
#include "platform/classes/lists.h"
#include "platform/classes/stringlist.h"
#include "platform/os/system_language.h"

namespace quillary {
namespace {

struct StandardLanguage {
  const Char* Name;
  const Char* Ext;
  TkwLanguageType Type;
  const Char* TypeName;
};

// Registration order.
constexpr StandardLanguage kStandardLanguages[] = {
    {u"Danish (Denmark)", u"dan", lgDanish, u"lgDanish"},
    {u"Dutch (Netherlands)", u"nld", lgDutch, u"lgDutch"},
    {u"English (United States)", u"eng", lgEnglish, u"lgEnglish"},
    {u"French (France)", u"fra", lgFrench, u"lgFrench"},
    {u"German (Germany)", u"deu", lgGerman, u"lgGerman"},
    {u"Italian (Italy)", u"ita", lgItalian, u"lgItalian"},
    {u"Portuguese (Brazil)", u"ptb", lgPortugueseBrazil, u"lgPortugueseBrazil"},
    {u"Portuguese (Portugal)", u"ptg", lgPortuguese, u"lgPortuguese"},
    {u"Spanish (Mexico)", u"esm", lgSpanishMexico, u"lgSpanishMexico"},
    {u"Spanish (Spain)", u"esp", lgSpanish, u"lgSpanish"},
    {u"Norwegian (Norway)", u"nor", lgNorwegian, u"lgNorwegian"},
    {u"Swedish (Sweden)", u"sve", lgSwedish, u"lgSwedish"},
    {u"Default", u"dft", lgDefault, u"lgDefault"},
    {u"Custom", u"cst", lgCustom, u"lgCustom"},
};

TObjectList* gLanguages = nullptr;  // owns its TkwLanguage objects

TkwLanguage* LanguageAt(Integer aIndex) {
  return static_cast<TkwLanguage*>(gLanguages->Items(aIndex));
}

Integer IndexOfLanguage(const String& aLanguageName) {
  for (Integer i = 0; i < gLanguages->Count(); ++i)
    if (AnsiSameText(LanguageAt(i)->LanguageName(), aLanguageName)) return i;
  return -1;
}

// The first registration wins: adding "french (france)" with another extension leaves "French
// (France)" and its "fra" in place. The list takes over the new object through release.
void AddLanguage(const String& aLanguageName, const String& aLanguageExt) {
  if (IndexOfLanguage(aLanguageName) >= 0) return;
  gLanguages->Add(MakeOwned<TkwLanguage>(aLanguageName, aLanguageExt).release());
}

void EnsureLanguages() {
  if (gLanguages) return;
  // Has to be assigned before the loop, because AddLanguage searches and fills gLanguages itself.
  gLanguages = new TObjectList(true);
  for (const StandardLanguage& l : kStandardLanguages) AddLanguage(l.Name, l.Ext);
}

}  // namespace

// On a fresh registry the second pass finds every name and adds nothing. Otherwise it puts back
// removed standard languages, but at the end of the list rather than in their old place.
void kwRegisterStandardLanguages() {
  EnsureLanguages();
  for (const StandardLanguage& l : kStandardLanguages) AddLanguage(l.Name, l.Ext);
}

void kwRegisterLanguage(const String& aLanguageName, const String& aLanguageExt) {
  EnsureLanguages();
  AddLanguage(aLanguageName, aLanguageExt);
}

void kwUnRegisterLanguage(const String& aLanguageName) {
  EnsureLanguages();
  const Integer index = IndexOfLanguage(aLanguageName);
  if (index >= 0) gLanguages->Delete(index);
}

// The attached objects are valid only until their language is unregistered or the registry is
// freed.
void kwGetLanguageClasses(TStrings* aList) {
  EnsureLanguages();
  if (!aList) return;
  for (Integer i = 0; i < gLanguages->Count(); ++i)
    aList->AddObject(LanguageAt(i)->LanguageName(), LanguageAt(i));
}

// Matches case exactly, unlike registering and removing: "german (germany)" gives an empty result
// here.
String kwGetLanguageExtForName(const String& aLanguageName) {
  EnsureLanguages();
  for (Integer i = 0; i < gLanguages->Count(); ++i)
    if (LanguageAt(i)->LanguageName() == aLanguageName) return LanguageAt(i)->LanguageExt();
  return String();
}

String kwConvertLanguage(const String& aLanguage) {
  for (const StandardLanguage& l : kStandardLanguages)
    if (aLanguage == l.TypeName) return l.Name;
  return aLanguage;
}

TkwLanguageType kwRevertLanguage(const String& aLanguageName) {
  for (const StandardLanguage& l : kStandardLanguages)
    if (aLanguageName == l.Name) return l.Type;
  return lgCustom;
}

TkwLanguageType kwLanguageForLangID(Word aLangID) {
  switch (PRIMARYLANGID(aLangID)) {
    case LANG_DANISH:
      return lgDanish;
    case LANG_GERMAN:
      return lgGerman;
    case LANG_SPANISH:
      return SUBLANGID(aLangID) == 1 ? lgSpanish : lgSpanishMexico;
    case LANG_FRENCH:
      return lgFrench;
    case LANG_ITALIAN:
      return lgItalian;
    case LANG_DUTCH:
      return lgDutch;
    case LANG_NORWEGIAN:
      return lgNorwegian;
    case LANG_PORTUGUESE:
      // The sublanguage sits above the ten bits of the primary language: 0x0416 has sublanguage 1
      // and gives Brazil, 0x0816 has 2 and gives Portugal.
      return SUBLANGID(aLangID) == 1 ? lgPortugueseBrazil : lgPortuguese;
    case LANG_SWEDISH:
      return lgSwedish;
    // Languages without a case of their own fall back to English, not to lgDefault or lgCustom.
    default:
      return lgEnglish;
  }
}

TkwLanguageType kwGetSystemDefaultLanguage() {
  return kwLanguageForLangID(GetSystemDefaultLangID());
}

void FinalizeKwLanguage() {
  if (!gLanguages) return;
  Free(gLanguages);
  // Resetting the pointer makes a repeated call harmless and lets EnsureLanguages start over with
  // the standard languages.
  gLanguages = nullptr;
}

}  // namespace quillary
