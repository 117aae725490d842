/*
 * Checks a registry of languages, the conversions between their stored and displayed names, and
 * the choice of a product language from the system's locale. The KwLanguage tests share one global
 * registry, so their fixture finalizes it before and after the body, and the next use builds the
 * standard set anew. The KwSystemLanguage tests leave the registry alone and follow a locale name
 * to a numeric language identifier and from there to a language type. The last of them swaps
 * environment variables through a guard that restores them.
 */
#include "core/kwLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/base/strings.h"
#include "platform/classes/published.h"
#include "platform/classes/stringlist.h"
#include "platform/os/system_language.h"

namespace quillary {
namespace {

// The order is part of the test: entry i pairs with exts[i] and with line i + 1 of the list the
// first test fills. A new language needs both tables extended in the same place and the fixed
// counts and positions below adapted.
const char16_t* const kStandardNames[] = {u"Danish (Denmark)",
                                          u"Dutch (Netherlands)",
                                          u"English (United States)",
                                          u"French (France)",
                                          u"German (Germany)",
                                          u"Italian (Italy)",
                                          u"Portuguese (Brazil)",
                                          u"Portuguese (Portugal)",
                                          u"Spanish (Mexico)",
                                          u"Spanish (Spain)",
                                          u"Norwegian (Norway)",
                                          u"Swedish (Sweden)",
                                          u"Default",
                                          u"Custom"};

class KwLanguage : public ::testing::Test {
 protected:
  // Each test starts from the registry as first use builds it.
  void SetUp() override { FinalizeKwLanguage(); }
  void TearDown() override { FinalizeKwLanguage(); }

  static String Names() {
    TStringList list;
    kwGetLanguageClasses(&list);
    return list.CommaText();
  }
};

TEST_F(KwLanguage, StandardLanguagesInOrder) {
  TStringList list;
  // A line that is there beforehand shows that kwGetLanguageClasses appends and does not clear; it
  // also moves each language down by one.
  list.Add(u"kept");
  kwGetLanguageClasses(&list);
  ASSERT_EQ(list.Count(), 15);
  EXPECT_EQ(list.Strings(0), u"kept");
  const char16_t* const exts[] = {u"dan", u"nld", u"eng", u"fra", u"deu", u"ita", u"ptb",
                                  u"ptg", u"esm", u"esp", u"nor", u"sve", u"dft", u"cst"};
  for (int i = 0; i < 14; ++i) {
    EXPECT_EQ(list.Strings(i + 1), kStandardNames[i]);
    const auto* language = As<TkwLanguage>(list.Objects(i + 1));
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->LanguageName(), kStandardNames[i]);
    EXPECT_EQ(language->LanguageExt(), exts[i]);
    EXPECT_EQ(kwGetLanguageExtForName(kStandardNames[i]), exts[i]);
  }
  // Scripts and the designer read the two names through the published properties.
  const TObject* german = list.Objects(5);
  PPropInfo ext = GetPropInfo(german, u"LanguageExt");
  ASSERT_NE(ext, nullptr);
  EXPECT_TRUE(ext->IsReadOnly());
  EXPECT_EQ(GetStrProp(german, ext), u"deu");
  EXPECT_EQ(GetStrProp(german, GetPropInfo(german, u"LanguageName")), u"German (Germany)");
  // Registering the standard set again adds nothing.
  kwRegisterStandardLanguages();
  // substr(5) cuts "kept," off, which leaves the text that Names() builds from an unseeded list.
  EXPECT_EQ(Names(), list.CommaText().substr(5));
}

TEST_F(KwLanguage, RegisterAndUnregister) {
  kwRegisterLanguage(u"Klingon (Qo'noS)", u"tlh");
  kwRegisterLanguage(u"GERMAN (germany)", u"xxx");  // same name ignoring case: nothing
  EXPECT_EQ(kwGetLanguageExtForName(u"Klingon (Qo'noS)"), u"tlh");
  EXPECT_EQ(kwGetLanguageExtForName(u"GERMAN (germany)"), u"");  // exact match only
  EXPECT_EQ(kwGetLanguageExtForName(u"German (Germany)"), u"deu");

  // Removal ignores case, unlike the exact lookup, and an unknown name passes without effect.
  kwUnRegisterLanguage(u"german (GERMANY)");
  kwUnRegisterLanguage(u"Not There");
  EXPECT_EQ(kwGetLanguageExtForName(u"German (Germany)"), u"");
  TStringList list;
  kwGetLanguageClasses(&list);
  // Fourteen standard languages plus Klingon less German leave 14, and Klingon, added last, is at
  // 13.
  EXPECT_EQ(list.Count(), 14);
  EXPECT_EQ(list.Strings(13), u"Klingon (Qo'noS)");
  // The standard set puts a removed language back, at the end.
  kwRegisterStandardLanguages();
  EXPECT_EQ(kwGetLanguageExtForName(u"German (Germany)"), u"deu");
}

TEST_F(KwLanguage, ConversionsBetweenStoredAndDisplayNames) {
  const struct {
    const char16_t* stored;
    const char16_t* display;
    TkwLanguageType type;
  } cases[] = {
      {u"lgDefault", u"Default", lgDefault},
      {u"lgDanish", u"Danish (Denmark)", lgDanish},
      {u"lgDutch", u"Dutch (Netherlands)", lgDutch},
      {u"lgEnglish", u"English (United States)", lgEnglish},
      {u"lgFrench", u"French (France)", lgFrench},
      {u"lgGerman", u"German (Germany)", lgGerman},
      {u"lgItalian", u"Italian (Italy)", lgItalian},
      {u"lgPortugueseBrazil", u"Portuguese (Brazil)", lgPortugueseBrazil},
      {u"lgPortuguese", u"Portuguese (Portugal)", lgPortuguese},
      {u"lgSpanish", u"Spanish (Spain)", lgSpanish},
      {u"lgSpanishMexico", u"Spanish (Mexico)", lgSpanishMexico},
      {u"lgSwedish", u"Swedish (Sweden)", lgSwedish},
      {u"lgNorwegian", u"Norwegian (Norway)", lgNorwegian},
      {u"lgCustom", u"Custom", lgCustom},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kwConvertLanguage(c.stored), c.display);
    EXPECT_EQ(kwRevertLanguage(c.display), c.type);
  }
  // Stored names match by exact case, and a name that is not found comes back unchanged. The other
  // direction has no such pass-through: what it does not find becomes lgCustom.
  EXPECT_EQ(kwConvertLanguage(u"lggerman"), u"lggerman");
  EXPECT_EQ(kwConvertLanguage(u"Klingon"), u"Klingon");
  EXPECT_EQ(kwRevertLanguage(u"german (germany)"), lgCustom);
  EXPECT_EQ(kwRevertLanguage(u"Klingon"), lgCustom);
}

TEST(KwSystemLanguage, LocaleNamesToProductLanguages) {
  const struct {
    const char* locale;
    Word langID;
    TkwLanguageType language;
  } cases[] = {
      {"es_MX.UTF-8", 0x080A, lgSpanishMexico},
      {"es_ES.UTF-8", 0x040A, lgSpanish},
      {"es_AR", 0x2C0A, lgSpanishMexico},
      {"es", 0x040A, lgSpanish},
      {"pt_BR.UTF-8", 0x0416, lgPortugueseBrazil},
      {"pt_PT@euro", 0x0816, lgPortuguese},
      {"de_AT.UTF-8", 0x0C07, lgGerman},
      {"da_DK", 0x0406, lgDanish},
      {"fr_CA", 0x0C0C, lgFrench},
      {"it_IT", 0x0410, lgItalian},
      {"nl_BE", 0x0813, lgDutch},
      {"nb_NO.UTF-8", 0x0414, lgNorwegian},
      {"nn_NO", 0x0814, lgNorwegian},
      {"sv_FI", 0x081D, lgSwedish},
      {"en_GB.UTF-8", 0x0809, lgEnglish},
      {"ja_JP.UTF-8", 0x0411, lgEnglish},
      {"C", 0x0409, lgEnglish},
      {"POSIX", 0x0409, lgEnglish},
      {"C.UTF-8", 0x0409, lgEnglish},
      {"", 0x0409, lgEnglish},
      {"xx_YY", 0x0000, lgEnglish},
  };
  for (const auto& c : cases) {
    // An identifier holds the primary language in its low ten bits and the sub-language above
    // them: 0x080A is language 0x0A with sub-language 2, 0x2C0A the same language with 11.
    // Japanese has an identifier but no product language, and the unknown xx_YY has identifier 0;
    // both end at lgEnglish.
    EXPECT_EQ(LanguageIdFromLocaleName(c.locale), c.langID) << c.locale;
    EXPECT_EQ(kwLanguageForLangID(c.langID), c.language) << c.locale;
  }
  // The sub-language rules work on the identifier alone.
  EXPECT_EQ(kwLanguageForLangID(MAKELANGID(LANG_SPANISH, 3)), lgSpanishMexico);
  EXPECT_EQ(kwLanguageForLangID(MAKELANGID(LANG_PORTUGUESE, 3)), lgPortuguese);
}

// Sets or clears an environment variable for the scope of a test.
class ScopedEnv {
 public:
  ScopedEnv(const char* aName, const char* aValue) : FName(aName) {
    // The value is copied because the pointer from getenv may not survive the setenv below.
    if (const char* old = std::getenv(aName)) FOld = old;
    if (aValue)
      setenv(aName, aValue, 1);
    else
      unsetenv(aName);
  }
  ~ScopedEnv() {
    // An empty optional means the variable did not exist, which differs from an empty value, so it
    // is removed again.
    if (FOld)
      setenv(FName, FOld->c_str(), 1);
    else
      unsetenv(FName);
  }

 private:
  const char* FName;
  std::optional<std::string> FOld;
};

TEST(KwSystemLanguage, LocaleVariablesInPrecedence) {
  // LC_ALL is cleared because a value from the machine running the test would win over the other
  // two.
  ScopedEnv all("LC_ALL", nullptr), messages("LC_MESSAGES", "pt_BR.UTF-8"), lang("LANG", "es_MX.UTF-8");
  EXPECT_EQ(kwGetSystemDefaultLanguage(), lgPortugueseBrazil);
  {
    ScopedEnv override("LC_ALL", "sv_SE.UTF-8");
    EXPECT_EQ(kwGetSystemDefaultLanguage(), lgSwedish);
  }
  {
    ScopedEnv empty("LC_MESSAGES", "");
    EXPECT_EQ(kwGetSystemDefaultLanguage(), lgSpanishMexico);
    // Both inner guards are alive here, so LC_ALL and LANG are unset and LC_MESSAGES is empty,
    // which counts as unset.
    ScopedEnv none("LANG", nullptr);
    EXPECT_EQ(kwGetSystemDefaultLanguage(), lgEnglish);
  }
}

}  // namespace
}  // namespace quillary
