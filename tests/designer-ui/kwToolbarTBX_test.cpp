/*
 * Checks how the designer's theme manager registers, switches, stores and reloads toolbar themes.
 * The fixture swaps in a settings class that keeps strings in a map, and registers a control whose
 * handler records the theme messages it gets. A test drives the manager, then looks at the current
 * theme name, the recorded messages and the stored value with its count of writes. The theme and
 * the style services are global, so they are put back around every test, or a later one would
 * begin with an earlier one's theme.
 */
#include "designer-ui/kwToolbarTBX.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/kwIniStorage.h"
#include "designer-ui/kwTBXThemes.h"
#include "platform/classes/stringlist.h"
#include "platform/ui/styles.h"

namespace quillary {
namespace {

// A settings storage that keeps its values for the whole test and counts its writes.
std::map<std::pair<String, String>, String> gStore;
// Counts string writes alone; WriteInteger leaves it as it is. It goes up even when the value
// stays the same, so a needless write shows.
int gWrites = 0;

// Values sit in gStore and not in the object, so whichever instance the manager works with sees
// what another one wrote.
class TMemoryStorage : public TkwIniStorage {
  QUILLARY_INI_STORAGE_CLASS(TMemoryStorage, TkwIniStorage)
 public:
  explicit TMemoryStorage(const String& aName) : TkwIniStorage(aName) {}
  static String ClassDescription() { return u"TestMemory"; }
  static String DefaultStorageName() { return u"test"; }
  String ReadString(const String& Section, const String& Ident, const String& Default) override {
    auto it = gStore.find({Section, Ident});
    // A stored empty string is returned as it is and does not fall back to Default, so an empty
    // choice differs from a missing one.
    return it == gStore.end() ? Default : it->second;
  }
  void WriteString(const String& Section, const String& Ident, const String& Value) override {
    ++gWrites;
    gStore[{Section, Ident}] = Value;
  }
  // The Office themes' colour-scheme choices are integers; these tests do not look at them.
  Integer ReadInteger(const String& Section, const String& Ident, Integer Default) override { return Default; }
  void WriteInteger(const String& Section, const String& Ident, Integer Value) override {}

 protected:
  ~TMemoryStorage() override = default;
};

struct TRecorded {
  NativeInt WParam, LParam;
  bool operator==(const TRecorded&) const = default;
};

// Each test starts from the start-up state: "Default" current, nothing stored, styles enabled,
// the preference not loaded, and a control registered for theme changes.
class ThemeManager : public ::testing::Test {
 protected:
  void SetUp() override {
    FSavedClass = TkwIniStoragePlugIn::GetStorageClass();
    TkwIniStoragePlugIn::SetClass(&TMemoryStorage::StaticClass());
    gStore.clear();
    gWrites = 0;
    StyleServices().SetEnabled(true);
    kwResetThemePreferencesLoaded();
    FControl.reset(NewObject<TControl>(nullptr));
    FControl->SetMessageHandler(TBM_THEMECHANGE, [this](TMessage& m) {
      FLog.push_back({m.WParam, m.LParam});
    });
    AddThemeNotification(FControl.get());
  }
  void TearDown() override {
    // The control is taken off first, so the switch back to Default is not sent to it and it is no
    // longer registered when it is destroyed.
    RemoveThemeNotification(FControl.get());
    TBXSetTheme(u"Default");
    StyleServices().SetEnabled(true);
    TkwIniStoragePlugIn::SetClass(FSavedClass);
    kwResetThemePreferencesLoaded();
  }
  // One theme switch arrives as three messages, WParam 1, 2 and 3 in that order, with LParam 1.
  const std::vector<TRecorded> kSwitch = {{1, 1}, {2, 1}, {3, 1}};
  TkwIniStorageClass FSavedClass = nullptr;
  TOwned<TControl> FControl;
  std::vector<TRecorded> FLog;
};

TEST_F(ThemeManager, StartUpRegistersTheSevenNamesInOrderWithDefaultCurrent) {
  TOwned<TStringList> names(NewObject<TStringList>());
  names->Add(u"kept");
  TkwThemeManager::GetThemeNames(names.get());
  EXPECT_EQ(names->CommaText(), u"kept,Aluminum,OfficeXP,Office2003,Office2007,Outlook2007,Whidbey,Default");
  EXPECT_EQ(TkwThemeManager::GetCurrentThemeName(), u"Default");
  EXPECT_TRUE(TBXNexusCreated());
}

// OfficeXP has no menu despite its name, and Outlook2007 shares the one of Office2007.
TEST_F(ThemeManager, OnlyTheOfficeThemesHaveSubMenus) {
  struct Case {
    const char16_t* Name;
    TClass Menu;
  } cases[] = {
      {u"Office2003", &TkwTBXOffice2003Menu::StaticClass()},
      {u"Office2007", &TkwTBXOffice2007Menu::StaticClass()},
      {u"Outlook2007", &TkwTBXOffice2007Menu::StaticClass()},
      {u"Whidbey", nullptr},
      {u"Default", nullptr},
      {u"Aluminum", nullptr},
      {u"OfficeXP", nullptr},
  };
  for (const auto& c : cases) {
    TOwned<TkwSubMenuItem> menu(TkwThemeManager::GetThemeSubMenu(c.Name));
    EXPECT_EQ(menu ? &menu->ClassType() : nullptr, c.Menu) << std::string(c.Name, c.Name + 4);
    if (menu) EXPECT_EQ(menu->Owner(), nullptr);
  }
  try {
    TkwThemeManager::GetThemeSubMenu(u"Nope");
    FAIL();
  } catch (const ETBXError& e) {
    EXPECT_EQ(e.Message(), u"Unknown theme Nope");
  }
}

TEST_F(ThemeManager, FirstToolbarWithStylesEnabledKeepsDefaultAndWritesNothing) {
  kwLoadThemePreferencesOnce();
  EXPECT_TRUE(kwThemePreferencesLoaded());
  EXPECT_EQ(TkwThemeManager::GetCurrentThemeName(), u"Default");
  EXPECT_TRUE(FLog.empty());
  EXPECT_EQ(gWrites, 0);
}

// The second call finds the preferences loaded, so there is one set of three messages and one
// write, not two.
TEST_F(ThemeManager, FirstToolbarWithoutStylesSwitchesToOffice2003AndStoresIt) {
  StyleServices().SetEnabled(false);
  kwLoadThemePreferencesOnce();
  kwLoadThemePreferencesOnce();  // once per process
  EXPECT_EQ(TkwThemeManager::GetCurrentThemeName(), u"Office2003");
  EXPECT_EQ(FLog, kSwitch);
  EXPECT_EQ(gWrites, 1);
  EXPECT_EQ((gStore[{u"ThemeInfo", u"ThemeName"}]), u"Office2003");
}

// The check for "already current" compares letters exactly, so "office2003" makes the theme again.
// The lookup ignores case, and the registered spelling is what is kept and stored. RefCount 1
// shows that the earlier reference was given up.
TEST_F(ThemeManager, TheCurrentNameInOtherLettersMakesTheThemeAgainAndSavesItsRegisteredName) {
  TkwThemeManager::SetCurrentTheme(u"Office2003");
  FLog.clear();
  TkwThemeManager::SetCurrentTheme(u"office2003");
  EXPECT_EQ(FLog, kSwitch);
  EXPECT_EQ(TkwThemeManager::GetCurrentThemeName(), u"Office2003");
  EXPECT_EQ((gStore[{u"ThemeInfo", u"ThemeName"}]), u"Office2003");
  EXPECT_EQ(GetTBXThemInfo(u"Office2003").RefCount, 1);
  FLog.clear();
  TkwThemeManager::SetCurrentTheme(u"Office2003");  // the same name exactly: nothing
  EXPECT_TRUE(FLog.empty());
}

TEST_F(ThemeManager, StoredChoicesReadBackAndBadOnesChangeNothing) {
  TkwThemeManager::SetCurrentTheme(u"Whidbey");
  // TBXSetTheme changes the theme without touching the store, so Whidbey is still stored while
  // Default is current, and LoadPreferences has something to bring back.
  TBXSetTheme(u"Default");
  FLog.clear();
  TkwThemeManager::LoadPreferences();
  EXPECT_EQ(TkwThemeManager::GetCurrentThemeName(), u"Whidbey");
  EXPECT_EQ(FLog, kSwitch);

  // An unknown name: the theme stays, nothing is sent, and the current name is written back.
  gStore[{u"ThemeInfo", u"ThemeName"}] = u"Nope";
  FLog.clear();
  TkwThemeManager::LoadPreferences();
  EXPECT_EQ(TkwThemeManager::GetCurrentThemeName(), u"Whidbey");
  EXPECT_TRUE(FLog.empty());
  EXPECT_EQ((gStore[{u"ThemeInfo", u"ThemeName"}]), u"Whidbey");

  // An empty value: nothing changes and nothing is written.
  gStore[{u"ThemeInfo", u"ThemeName"}] = u"";
  gWrites = 0;
  TkwThemeManager::LoadPreferences();
  EXPECT_EQ(TkwThemeManager::GetCurrentThemeName(), u"Whidbey");
  EXPECT_EQ(gWrites, 0);
}

TEST_F(ThemeManager, AStyleChangeReachesTheControlsAsAThemeChangeWithLParamZero) {
  TBXVclStyleChanged();
  EXPECT_EQ(FLog, (std::vector<TRecorded>{{1, 0}, {2, 0}, {3, 0}}));
}

}  // namespace
}  // namespace quillary
