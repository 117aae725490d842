// The colour schemes of the Office themes: per theme family a remembered user choice (one of the
// schemes, or Adaptive: follow what the host system suggests), the effective scheme it resolves to,
// and the radio sub menu under the theme's name that changes the choice.
#pragma once

#include "designer-ui/kwTBXPackStandIn.h"

namespace quillary {

QUILLARY_ENUM(TOffice2003UserScheme, usBlue, usMetallic, usGreen, usAdaptive);
namespace office2007 {
QUILLARY_ENUM(TOffice2007UserScheme, usBlue, usSilver, usBlack, usAdaptive);
}
using office2007::TOffice2007UserScheme;

inline constexpr const char16_t* kThemeInfoSection = u"ThemeInfo";

class TkwOffice2003Scheme : public TObject {
  QUILLARY_CLASS(TkwOffice2003Scheme, TObject)
 public:
  TkwOffice2003Scheme() = default;
  // Loads the stored choice and resolves it.
  void AfterConstruction() override;

  TOffice2003Scheme ColorScheme() const { return FColorScheme; }
  TOffice2003UserScheme UserScheme() const { return FUserScheme; }
  TOffice2003UserScheme GetUserScheme() const { return FUserScheme; }
  // Stores and resolves the choice; a changed choice is saved even when the effective scheme stays.
  void SetUserScheme(TOffice2003UserScheme aValue);

  // A stored value outside the four choices reads as Adaptive.
  void LoadPreferences();
  void SavePreferences();
  // What the visual style's colour-scheme name suggests; osUnknown when it suggests nothing.
  static TOffice2003Scheme GetSchemeFromRegistry();
  void ResolveColorScheme() { Resolve(); }

 protected:
  ~TkwOffice2003Scheme() override = default;

 private:
  // True when the effective scheme changed (and was saved).
  bool Resolve();

  TOffice2003Scheme FColorScheme = osBlue;
  TOffice2003UserScheme FUserScheme = usAdaptive;
};

class TkwOffice2007Scheme : public TObject {
  QUILLARY_CLASS(TkwOffice2007Scheme, TObject)
 public:
  TkwOffice2007Scheme() = default;
  void AfterConstruction() override;

  TOffice2007Scheme ColorScheme() const { return FColorScheme; }
  TOffice2007UserScheme UserScheme() const { return FUserScheme; }
  TOffice2007UserScheme GetUserScheme() const { return FUserScheme; }
  void SetUserScheme(TOffice2007UserScheme aValue);

  void LoadPreferences();
  void SavePreferences();
  // The Office 2007 theme the current user chose (registry value "Theme"); Blue when none.
  static TOffice2007Scheme GetSchemeFromRegistry();
  void ResolveColorScheme() { Resolve(); }

 protected:
  ~TkwOffice2007Scheme() override = default;

 private:
  bool Resolve();

  TOffice2007Scheme FColorScheme = office2007::osBlue;
  TOffice2007UserScheme FUserScheme = office2007::usAdaptive;
};

// The family's preference object, made on the first call.
TkwOffice2003Scheme* kwOffice2003Scheme();
TkwOffice2007Scheme* kwOffice2007Scheme();

class TkwTBXOffice2003Menu : public TkwSubMenuItem {
  QUILLARY_CLASS(TkwTBXOffice2003Menu, TkwSubMenuItem)
 public:
  TkwTBXOffice2003Menu() = default;
  void CreateControls() override;
  // Checks the item of the current choice.
  void DoPopup() override;
  void LanguageChanged() override {}
  void ehItem_Click(TObject* Sender);

  TkwTBXItem* Blue() const { return FBlue; }
  TkwTBXItem* Metallic() const { return FMetallic; }
  TkwTBXItem* Green() const { return FGreen; }
  TkwTBXItem* Adaptive() const { return FAdaptive; }

 protected:
  ~TkwTBXOffice2003Menu() override = default;

 private:
  TkwTBXItem* FBlue = nullptr;
  TkwTBXItem* FMetallic = nullptr;
  TkwTBXItem* FGreen = nullptr;
  TkwTBXItem* FAdaptive = nullptr;
};

class TkwTBXOffice2007Menu : public TkwSubMenuItem {
  QUILLARY_CLASS(TkwTBXOffice2007Menu, TkwSubMenuItem)
 public:
  TkwTBXOffice2007Menu() = default;
  void CreateControls() override;
  void DoPopup() override;
  void LanguageChanged() override {}
  void ehItem_Click(TObject* Sender);

  TkwTBXItem* Blue() const { return FBlue; }
  TkwTBXItem* Silver() const { return FSilver; }
  TkwTBXItem* Black() const { return FBlack; }
  TkwTBXItem* Adaptive() const { return FAdaptive; }

 protected:
  ~TkwTBXOffice2007Menu() override = default;

 private:
  TkwTBXItem* FBlue = nullptr;
  TkwTBXItem* FSilver = nullptr;
  TkwTBXItem* FBlack = nullptr;
  TkwTBXItem* FAdaptive = nullptr;
};

// Unit start-up: the Office theme classes answer their scheme menus. Shut-down frees the
// preference objects without saving.
void InitializeKwTBXOfficeSchemes();
void FinalizeKwTBXOfficeSchemes();

}  // namespace quillary
