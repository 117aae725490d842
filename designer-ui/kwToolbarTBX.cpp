#include "designer-ui/kwToolbarTBX.h"

#include "core/kwIniStorage.h"
#include "platform/ui/styles.h"
#include "platform/ui/tbx_themes.h"

namespace quillary {
namespace {

const String kThemeSection = u"ThemeInfo";
const String kThemeNameKey = u"ThemeName";

bool gThemePreferencesLoaded = false;

}  // namespace

String TkwThemeManager::GetCurrentThemeName() {
  return TBXCurrentTheme();
}

void TkwThemeManager::GetThemeNames(TStrings* aThemeNames) {
  GetAvailableTBXThemes(aThemeNames);
}

TkwSubMenuItem* TkwThemeManager::GetThemeSubMenu(const String& aThemeName) {
  TkwTBCustomItem* menu = GetTBXThemInfo(aThemeName).ThemeClass->GetSubMenu();
  if (!menu) return nullptr;
  if (!Is<TkwSubMenuItem>(menu)) {
    menu->Free();
    throw ETBXError(u"The options of theme %s are not a sub menu", {aThemeName});
  }
  return static_cast<TkwSubMenuItem*>(menu);
}

void TkwThemeManager::SetCurrentTheme(const String& aThemeName) {
  if (aThemeName == GetCurrentThemeName()) return;
  TBXSetTheme(aThemeName);
  SavePreferences();
}

void TkwThemeManager::LoadPreferences() {
  TOwned<TkwIniStorage> storage(TkwIniStoragePlugIn::CreateInstance());
  const String fallback = StyleServices().Enabled() ? u"Default" : u"Office2003";
  const String name = storage->ReadString(kThemeSection, kThemeNameKey, fallback);
  if (!name.empty()) SetCurrentTheme(name);
}

void TkwThemeManager::SavePreferences() {
  TOwned<TkwIniStorage> storage(TkwIniStoragePlugIn::CreateInstance());
  storage->WriteString(kThemeSection, kThemeNameKey, GetCurrentThemeName());
}

bool kwThemePreferencesLoaded() {
  return gThemePreferencesLoaded;
}

void kwLoadThemePreferencesOnce() {
  if (gThemePreferencesLoaded) return;
  TkwThemeManager::LoadPreferences();
  gThemePreferencesLoaded = true;
}

void kwResetThemePreferencesLoaded() {
  gThemePreferencesLoaded = false;
}

}  // namespace quillary
