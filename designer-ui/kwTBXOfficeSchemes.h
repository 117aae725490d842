// The colour schemes of the Office themes: per theme family a remembered user choice (one of the
// schemes, or Adaptive: follow what the host system suggests), the effective scheme it resolves to,
// and the radio sub menu under the theme's name that changes the choice.
#pragma once

#include "designer-ui/kwToolbarTBX.h"
#include "platform/ui/tbx_themes.h"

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

  TOffice2007Scheme FColorScheme = os7Blue;
  TOffice2007UserScheme FUserScheme = office2007::usAdaptive;
};

// The family's preference object, made on the first call.
TkwOffice2003Scheme* kwOffice2003Scheme();
TkwOffice2007Scheme* kwOffice2007Scheme();

// Bases of the Office themes that carry a colour scheme: a new theme starts in the family's
// resolved scheme; the class offers the scheme menu.
class TkwTBXOffice2003ThemeBase : public TTBXOffice2003Theme {
  QUILLARY_TBX_THEME_CLASS(TkwTBXOffice2003ThemeBase, TTBXOffice2003Theme)
 public:
  using TTBXOffice2003Theme::TTBXOffice2003Theme;
  void AfterConstruction() override;
  TOffice2003Scheme ColorScheme() const override { return FColorScheme; }
  // Recolours and, when a current theme exists, broadcasts the three theme-change steps.
  void SetColorScheme(TOffice2003Scheme aScheme);
  static TkwTBCustomItem* GetSubMenu();

 protected:
  ~TkwTBXOffice2003ThemeBase() override = default;

 private:
  TOffice2003Scheme FColorScheme = osBlue;
};

class TkwTBXOffice2007ThemeBase : public TTBXOffice2007Theme {
  QUILLARY_TBX_THEME_CLASS(TkwTBXOffice2007ThemeBase, TTBXOffice2007Theme)
 public:
  using TTBXOffice2007Theme::TTBXOffice2007Theme;
  void AfterConstruction() override;
  TOffice2007Scheme ColorScheme() const override { return FColorScheme; }
  void SetColorScheme(TOffice2007Scheme aScheme);
  static TkwTBCustomItem* GetSubMenu();

 protected:
  ~TkwTBXOffice2007ThemeBase() override = default;

 private:
  TOffice2007Scheme FColorScheme = os7Blue;
};

// The scheme menus: four radio items, captions fixed (not from the language resources).
class TkwTBXOffice2003Menu : public TkwSubMenuItem {
  QUILLARY_CLASS(TkwTBXOffice2003Menu, TkwSubMenuItem)
 public:
  explicit TkwTBXOffice2003Menu(TComponent* AOwner) : TkwSubMenuItem(AOwner) {}
  // Builds the four items.
  void CreateControls() override;
  // Before the menu opens: checks the item of the current choice.
  virtual void DoPopup();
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
  explicit TkwTBXOffice2007Menu(TComponent* AOwner) : TkwSubMenuItem(AOwner) {}
  void CreateControls() override;
  virtual void DoPopup();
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

// Unit shut-down: frees the preference objects without saving.
void FinalizeKwTBXOfficeSchemes();

}  // namespace quillary
