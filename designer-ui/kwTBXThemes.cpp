/*
 * Registers the designer's themes by name and removes them at shut-down. Register notes each name
 * in gRegistered, so FinalizeKwTBXThemes takes back just those and leaves alone an Office2007
 * theme that was there before.
 */
#include "designer-ui/kwTBXThemes.h"

#include "designer-ui/kwTBXVclStyleTheme.h"

#include <vector>

namespace quillary {
namespace {

std::vector<String> gRegistered;

void Register(const String& aName, TkwTBXThemeClass aClass) {
  RegisterTBXTheme(aName, aClass);
  gRegistered.push_back(aName);
}

}  // namespace

void TBXVclStyleChanged() {
  TBXSysChanged();
}

void InitializeKwTBXThemes() {
  Register(u"Aluminum", &TTBXAluminumTheme::StaticClass());
  Register(u"OfficeXP", &TTBXOfficeXPTheme::StaticClass());
  Register(u"Office2003", &TkwTBXOffice2003Theme::StaticClass());
  if (!IsTBXThemeAvailable(u"Office2007")) Register(u"Office2007", &TkwTBXOffice2007Theme::StaticClass());
  Register(u"Outlook2007", &TkwTBXOutlook2007Theme::StaticClass());
  Register(u"Whidbey", &TTBXWhidbeyTheme::StaticClass());
  Register(u"Default", &TkwTBXVclStyleTheme::StaticClass());
  CreateTBXNexus(u"Default");
}

void FinalizeKwTBXThemes() {
  // The nexus was made with "Default" current, so it goes before that theme is unregistered.
  FreeTBXNexus();
  for (auto it = gRegistered.rbegin(); it != gRegistered.rend(); ++it) UnregisterTBXTheme(*it);
  gRegistered.clear();
}

}  // namespace quillary
