// The languages of the product: a registry of display names and the three-letter extensions of
// their resource modules, filled on first use with the fourteen standard languages, and the
// conversions between stored language names, display names and TkwLanguageType.
#pragma once

#include "core/kwTypes.h"
#include "platform/base/object.h"
#include "platform/base/types.h"
#include "platform/classes/published.h"

namespace quillary {

class TStrings;

class TkwLanguage : public TObject {
  QUILLARY_CLASS(TkwLanguage, TObject)
 public:
  TkwLanguage(const String& aLanguageName, const String& aLanguageExt)
      : FLanguageExt(aLanguageExt), FLanguageName(aLanguageName) {}

  const String& LanguageExt() const { return FLanguageExt; }
  const String& LanguageName() const { return FLanguageName; }

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY_READONLY(b, LanguageExt);
    QUILLARY_PROPERTY_READONLY(b, LanguageName);
  }

 protected:
  ~TkwLanguage() override = default;

 private:
  String FLanguageExt;
  String FLanguageName;
};

using TkwLanguageClass = const MetaClass*;

// The fourteen standard languages, in their fixed order.
void kwRegisterStandardLanguages();
// Appends a language unless one of that display name (ignoring case) is registered.
void kwRegisterLanguage(const String& aLanguageName, const String& aLanguageExt);
// Removes and frees the language of that display name (ignoring case), if any.
void kwUnRegisterLanguage(const String& aLanguageName);
// Appends one line per language: its display name, with the TkwLanguage attached (still owned by
// the registry). The list is not cleared first.
void kwGetLanguageClasses(TStrings* aList);
// The extension of the language with exactly this display name; empty when none.
String kwGetLanguageExtForName(const String& aLanguageName);

// A stored TkwLanguageType name ("lgGerman") to its display name ("German (Germany)"); any other
// text comes back unchanged.
String kwConvertLanguage(const String& aLanguage);
// A display name back to its TkwLanguageType; anything else, "Custom" included, is lgCustom.
TkwLanguageType kwRevertLanguage(const String& aLanguageName);

// The product language for a platform language identifier (see platform/os/system_language.h).
TkwLanguageType kwLanguageForLangID(Word aLangID);
// The product language for the system's default language.
TkwLanguageType kwGetSystemDefaultLanguage();

// Unit shut-down: frees the registry with its languages.
void FinalizeKwLanguage();

}  // namespace quillary
