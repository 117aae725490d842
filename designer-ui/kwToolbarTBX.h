// The designer's façade over the theme pack: the registered theme names, the current theme, a
// theme's options sub menu, and the choice kept in the settings under "ThemeInfo".
#pragma once

#include "designer-ui/kwToolItems.h"

namespace quillary {

class TStrings;

class TkwThemeManager {
 public:
  TkwThemeManager() = delete;

  static String GetCurrentThemeName();
  // Appends every registered name in registration order; the list is not cleared first.
  static void GetThemeNames(TStrings* aThemeNames);
  // The theme's options sub menu, owned by the caller; nil for a theme without options. Raises
  // ETBXError "Unknown theme <name>" for a name no theme has.
  static TkwSubMenuItem* GetThemeSubMenu(const String& aThemeName);
  // Switches when the name differs from the current one (letter case counts), then saves.
  static void SetCurrentTheme(const String& aThemeName);
  static void LoadPreferences();
  static void SavePreferences();
};

// Whether the stored theme choice has been loaded in this process. The first toolbar loads it with
// kwLoadThemePreferencesOnce before it builds itself.
bool kwThemePreferencesLoaded();
void kwLoadThemePreferencesOnce();
// Forgets that the choice was loaded (for a host that starts its designer again).
void kwResetThemePreferencesLoaded();

}  // namespace quillary
