// The designer's themes: the names registered at start-up, the Office themes that offer their
// colour schemes as a sub menu, and the notice of a changed visual style.
#pragma once

#include "designer-ui/kwTBXOfficeSchemes.h"
#include "designer-ui/kwToolbarTBX.h"
#include "platform/ui/tbx_themes.h"

namespace quillary {

class TkwTBXOffice2003Theme : public TkwTBXOffice2003ThemeBase {
  QUILLARY_TBX_THEME_CLASS(TkwTBXOffice2003Theme, TkwTBXOffice2003ThemeBase)
 public:
  using TkwTBXOffice2003ThemeBase::TkwTBXOffice2003ThemeBase;

 protected:
  ~TkwTBXOffice2003Theme() override = default;
};

class TkwTBXOffice2007Theme : public TkwTBXOffice2007ThemeBase {
  QUILLARY_TBX_THEME_CLASS(TkwTBXOffice2007Theme, TkwTBXOffice2007ThemeBase)
 public:
  using TkwTBXOffice2007ThemeBase::TkwTBXOffice2007ThemeBase;

 protected:
  ~TkwTBXOffice2007Theme() override = default;
};

// Outlook 2007 is the Office 2007 look with the same schemes.
class TkwTBXOutlook2007Theme : public TkwTBXOffice2007Theme {
  QUILLARY_TBX_THEME_CLASS(TkwTBXOutlook2007Theme, TkwTBXOffice2007Theme)
 public:
  using TkwTBXOffice2007Theme::TkwTBXOffice2007Theme;

 protected:
  ~TkwTBXOutlook2007Theme() override = default;
};

// Tells the pack's system-change notifier to broadcast its three steps: what the style-following
// theme does when the platform's style name changed, and what a host does after changing it.
void TBXVclStyleChanged();

// Unit start-up: registers "Aluminum", "OfficeXP", "Office2003", "Office2007" (unless a theme of
// that name is registered already), "Outlook2007", "Whidbey" and "Default", and makes the pack's
// nexus with "Default" current. Shut-down frees the nexus and removes what start-up registered.
void InitializeKwTBXThemes();
void FinalizeKwTBXThemes();

}  // namespace quillary
