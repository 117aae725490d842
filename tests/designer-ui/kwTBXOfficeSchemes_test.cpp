/*
 * Checks how the Office 2003 and 2007 colour choices are read, resolved, saved and passed on to
 * themes and menus. A scheme object is made on first use: it reads the stored choice, resolves it
 * (Adaptive asks the system) and keeps it until FinalizeKwTBXOfficeSchemes drops the object. A
 * test therefore sets stored values, visual style or registry first and asks for the scheme
 * afterwards. An in-memory storage class records what is saved, and a control registered for theme
 * notifications records what is sent, so both can be compared with exact lists.
 */
#include "designer-ui/kwTBXOfficeSchemes.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "core/kwIniStorage.h"
#include "designer-ui/kwTBXVclStyleTheme.h"
#include "platform/base/strings.h"
#include "platform/os/registry.h"
#include "platform/ui/controls.h"
#include "test_home.h"

using namespace quillary;

namespace {

// Settings kept in memory, with every write recorded.
struct SettingsLog {
  // Keyed by section and name, as in "ThemeInfo/Office2003UserScheme", while Writes keeps the bare
  // name without its section.
  std::map<String, Integer> Values;
  std::vector<std::pair<String, Integer>> Writes;
};
// One log for the whole process, because the storage is chosen by class and the tests never hold
// the instance that the scheme code uses. SetUp empties it, or the writes of one test would show
// in the next.
SettingsLog& Settings() {
  static SettingsLog log;
  return log;
}

class RecordingStorage : public TkwIniStorage {
  QUILLARY_INI_STORAGE_CLASS(RecordingStorage, TkwIniStorage)
 public:
  explicit RecordingStorage(const String& aName) : TkwIniStorage(aName) {}
  static String ClassDescription() { return u"Recording"; }
  static String DefaultStorageName() { return u"Recording"; }
  Integer ReadInteger(const String& Section, const String& Ident, Integer Default) override {
    auto it = Settings().Values.find(Section + u"/" + Ident);
    return it == Settings().Values.end() ? Default : it->second;
  }
  void WriteInteger(const String& Section, const String& Ident, Integer Value) override {
    // The value goes into both members: a scheme object made later reads back what was saved,
    // while Writes also keeps repeated saves that the map would merge.
    Settings().Values[Section + u"/" + Ident] = Value;
    Settings().Writes.emplace_back(Ident, Value);
  }

 protected:
  ~RecordingStorage() override = default;
};

// Adds only a concrete class that can be registered, so what the tests see is the behaviour of the
// base.
class Office2003Theme : public TkwTBXOffice2003ThemeBase {
  QUILLARY_TBX_THEME_CLASS(Office2003Theme, TkwTBXOffice2003ThemeBase)
 public:
  using TkwTBXOffice2003ThemeBase::TkwTBXOffice2003ThemeBase;

 protected:
  ~Office2003Theme() override = default;
};
class Office2007Theme : public TkwTBXOffice2007ThemeBase {
  QUILLARY_TBX_THEME_CLASS(Office2007Theme, TkwTBXOffice2007ThemeBase)
 public:
  using TkwTBXOffice2007ThemeBase::TkwTBXOffice2007ThemeBase;

 protected:
  ~Office2007Theme() override = default;
};

using Message = std::tuple<Cardinal, NativeInt, NativeInt>;
// Message, WParam and LParam, in the order in which the fixture's handler stores them. WParam
// counts the steps of one switch, so two switches would give six entries.
const std::vector<Message> kSwitchSteps = {
    {TBM_THEMECHANGE, 1, 1}, {TBM_THEMECHANGE, 2, 1}, {TBM_THEMECHANGE, 3, 1}};
using Writes = std::vector<std::pair<String, Integer>>;

class OfficeSchemes : public ::testing::Test {
 protected:
  void SetUp() override {
    FSavedClass = TkwIniStoragePlugIn::GetStorageClass();
    TkwIniStoragePlugIn::SetClass(&RecordingStorage::StaticClass());
    Settings() = {};
    FSavedTheme = TBXCurrentTheme();
    SetVisualStylesEnabled(true);
    SetVisualStyleColorScheme(u"NormalColor");
    // Drops scheme objects left by earlier code, which would keep their old choice and ignore the
    // storage class and visual style set above.
    FinalizeKwTBXOfficeSchemes();
    FControl.reset(NewObject<TControl>(nullptr));
    FControl->SetMessageHandler(TBM_THEMECHANGE,
                                [this](TMessage& m) { Seen.emplace_back(m.Msg, m.WParam, m.LParam); });
    AddThemeNotification(FControl.get());
  }
  void TearDown() override {
    // Comes before the theme is switched back, so the control gets no messages from the teardown
    // itself.
    RemoveThemeNotification(FControl.get());
    // Not every test registers these two themes, hence the check before unregistering.
    for (const char16_t* name : {u"Test2003", u"Test2007"})
      if (IsTBXThemeAvailable(name)) UnregisterTBXTheme(name);
    if (!FSavedTheme.empty()) TBXSetTheme(FSavedTheme);
    // Done before the storage class is put back, so no scheme built from the recorded settings
    // lives on after the test.
    FinalizeKwTBXOfficeSchemes();
    SetVisualStylesEnabled(true);
    SetVisualStyleColorScheme(u"NormalColor");
    TkwIniStoragePlugIn::SetClass(FSavedClass);
  }
  // Goes straight into Values and past Writes, so the log holds only what the tested code saves.
  // It affects only scheme objects made afterwards, since they read the choice at creation.
  static void Store(const String& aKey, Integer aValue) {
    Settings().Values[String(u"ThemeInfo/") + aKey] = aValue;
  }
  static void SetOffice2007Registry(Integer aTheme) {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    // The second argument lets the key be created, as it does not exist before the first call.
    ASSERT_TRUE(registry.OpenKey(u"Software\\Microsoft\\Office\\12.0\\Common", true));
    registry.WriteInteger(u"Theme", aTheme);
  }
  // Registers a test theme of a family and makes it current.
  template <class T>
  T* MakeCurrent(const char16_t* aName) {
    RegisterTBXTheme(aName, &T::StaticClass());
    TBXSetTheme(aName);
    // Forgets the messages of the switch just made, so Seen then shows only what later actions
    // send.
    Seen.clear();
    return static_cast<T*>(CurrentTheme());
  }

  quillary::testing::TestHome FHome;
  TkwIniStorageClass FSavedClass = nullptr;
  String FSavedTheme;
  TOwned<TControl> FControl;
  std::vector<Message> Seen;
};

}  // namespace

TEST_F(OfficeSchemes, AdaptiveOffice2003FollowsTheVisualStyleColourName) {
  // Names match whatever their case. Other names, the empty one included, give osUnknown, and so
  // does NormalColor while visual styles are off.
  const struct {
    bool Usable;
    const char16_t* Name;
    TOffice2003Scheme Scheme;
  } cases[] = {
      {true, u"NormalColor", osBlue},     {true, u"normalcolor", osBlue}, {true, u"Metallic", osMetallic},
      {true, u"HomeStead", osGreen},      {true, u"Royale", osUnknown},   {true, u"", osUnknown},
      {false, u"NormalColor", osUnknown},
  };
  for (const auto& c : cases) {
    SetVisualStylesEnabled(c.Usable);
    SetVisualStyleColorScheme(c.Name);
    EXPECT_EQ(TkwOffice2003Scheme::GetSchemeFromRegistry(), c.Scheme) << UTF8Encode(c.Name);
  }

  // No stored key: Adaptive, resolving to Blue, which is where the object starts, so nothing is written.
  SetVisualStylesEnabled(true);
  SetVisualStyleColorScheme(u"NormalColor");
  EXPECT_EQ(kwOffice2003Scheme()->UserScheme(), usAdaptive);
  EXPECT_EQ(kwOffice2003Scheme()->ColorScheme(), osBlue);
  EXPECT_TRUE(Settings().Writes.empty());
  EXPECT_EQ(kwOffice2003Scheme(), kwOffice2003Scheme());

  // A system that suggests another scheme makes creation save the choice back.
  FinalizeKwTBXOfficeSchemes();
  SetVisualStyleColorScheme(u"Metallic");
  EXPECT_EQ(kwOffice2003Scheme()->ColorScheme(), osMetallic);
  // 3 is the ordinal of usAdaptive: what is saved is the user's choice, not the osMetallic it
  // resolved to.
  EXPECT_EQ(Settings().Writes, (Writes{{u"Office2003UserScheme", 3}}));
}

TEST_F(OfficeSchemes, AdaptiveOffice2007ReadsTheOfficeThemeFromTheRegistry) {
  EXPECT_EQ(TkwOffice2007Scheme::GetSchemeFromRegistry(), os7Blue);  // no key
  // Only 1 to 3 select a scheme, one above its ordinal as stored in the settings (Black is 3 here
  // and 2 there). Values on either side of that range give Blue.
  const std::pair<Integer, TOffice2007Scheme> cases[] = {{1, os7Blue}, {2, os7Silver}, {3, os7Black},
                                                         {7, os7Blue}, {0, os7Blue},   {-2, os7Blue}};
  for (auto [value, scheme] : cases) {
    SetOffice2007Registry(value);
    EXPECT_EQ(TkwOffice2007Scheme::GetSchemeFromRegistry(), scheme) << value;
  }
  // A value of another type is a failed query: Blue.
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(u"Software\\Microsoft\\Office\\12.0\\Common", true));
  // Taken as a number, "2" would give Silver, so Blue shows that the string is not converted.
  registry.WriteString(u"Theme", u"2");
  EXPECT_EQ(TkwOffice2007Scheme::GetSchemeFromRegistry(), os7Blue);

  SetOffice2007Registry(7);
  EXPECT_EQ(kwOffice2007Scheme()->UserScheme(), office2007::usAdaptive);
  EXPECT_EQ(kwOffice2007Scheme()->ColorScheme(), os7Blue);
  EXPECT_TRUE(Settings().Writes.empty());
}

TEST_F(OfficeSchemes, StoredBlackStartsANewOffice2007ThemeInBlack) {
  // Has to be stored before TBXSetTheme, which makes the theme and with it the scheme object that
  // reads this value.
  Store(u"Office2007UserScheme", 2);
  RegisterTBXTheme(u"Test2007", &Office2007Theme::StaticClass());
  TBXSetTheme(u"Test2007");
  auto* theme = static_cast<Office2007Theme*>(CurrentTheme());
  ASSERT_TRUE(Is<Office2007Theme>(theme));
  EXPECT_EQ(kwOffice2007Scheme()->ColorScheme(), os7Black);
  EXPECT_EQ(theme->ColorScheme(), os7Black);
  EXPECT_EQ(theme->Colors().Toolbar, TTBXOffice2007Theme::Palette(os7Black).Toolbar);
  // Black differs from the Blue that a scheme object starts with, so creation saves the value it
  // has just read.
  EXPECT_EQ(Settings().Writes, (Writes{{u"Office2007UserScheme", 2}}));
  // The theme is made while no theme is current, so only the switch's own three steps are sent.
  EXPECT_EQ(Seen, kSwitchSteps);
}

TEST_F(OfficeSchemes, StoredValuesOutsideTheChoicesReadAsAdaptive) {
  // The choices are 0 to 3, so -1 and 4 are the nearest values outside them.
  for (Integer stored : {-1, 4, 7, 259}) {
    // A fresh object is needed in each round, as an existing one would not read the value stored
    // next.
    FinalizeKwTBXOfficeSchemes();
    Store(u"Office2003UserScheme", stored);
    Store(u"Office2007UserScheme", stored);
    EXPECT_EQ(kwOffice2003Scheme()->UserScheme(), usAdaptive) << stored;
    EXPECT_EQ(kwOffice2007Scheme()->UserScheme(), office2007::usAdaptive) << stored;
  }
  // Whatever was saved on the way is the Adaptive ordinal, not the stored value that was turned
  // down.
  for (auto& [key, value] : Settings().Writes) EXPECT_EQ(value, 3);
}

TEST_F(OfficeSchemes, AChangedChoiceIsSavedEvenWhenTheEffectiveSchemeStays) {
  // 0 is Blue, the scheme an object starts with, so creation has nothing to save.
  Store(u"Office2007UserScheme", 0);
  TkwOffice2007Scheme* s = kwOffice2007Scheme();
  EXPECT_TRUE(Settings().Writes.empty());
  // Adaptive gives Blue here too (no registry value): the scheme stays, the choice is still kept.
  s->SetUserScheme(office2007::usAdaptive);
  EXPECT_EQ(s->ColorScheme(), os7Blue);
  EXPECT_EQ(Settings().Writes, (Writes{{u"Office2007UserScheme", 3}}));
  // The same choice again writes nothing; a new scheme writes once.
  s->SetUserScheme(office2007::usAdaptive);
  s->SetUserScheme(office2007::usSilver);
  // Choice and effective scheme both change with Silver, yet only one write is added: 3 for
  // Adaptive, then 1 for Silver.
  EXPECT_EQ(Settings().Writes.size(), 2u);
  EXPECT_EQ(Settings().Writes.back(), (std::pair<String, Integer>{u"Office2007UserScheme", 1}));
}

TEST_F(OfficeSchemes, SchemeMenusAreFourRadioItemsThatSetTheScheme) {
  Store(u"Office2003UserScheme", 1);
  // The sub menu is asked of the theme class, without a theme instance, and the caller owns the
  // result.
  TOwned<TkwTBCustomItem> menu(Office2003Theme::StaticClass().GetSubMenu());
  ASSERT_TRUE(Is<TkwTBXOffice2003Menu>(menu.get()));
  ASSERT_EQ(menu->Count(), 4);
  const char16_t* captions[] = {u"Blue", u"Metallic", u"Green", u"Adaptive"};
  for (Integer i = 0; i < 4; ++i) {
    TkwTBCustomItem* item = menu->Items(i);
    EXPECT_EQ(item->Caption(), captions[i]);
    EXPECT_EQ(item->Tag(), i);
    // The shared group makes the items exclude each other, so checking one unchecks the rest.
    EXPECT_EQ(item->GroupIndex(), 10);
    EXPECT_TRUE(item->AutoCheck());
    EXPECT_EQ(item->Checked(), i == 1);
  }
  auto* m2003 = static_cast<TkwTBXOffice2003Menu*>(menu.get());
  EXPECT_EQ(m2003->Metallic(), menu->Items(1));

  // A click sets the scheme, checks only that item and runs the host's handler of the sub menu.
  struct Host {
    void Clicked(TObject* Sender) { Senders.push_back(Sender); }
    std::vector<TObject*> Senders;
  } host;
  menu->SetOnClick(MakeMethod<&Host::Clicked>(&host));
  menu->Items(2)->Click();
  EXPECT_EQ(kwOffice2003Scheme()->UserScheme(), usGreen);
  EXPECT_EQ(kwOffice2003Scheme()->ColorScheme(), osGreen);
  for (Integer i = 0; i < 4; ++i) EXPECT_EQ(menu->Items(i)->Checked(), i == 2) << i;
  // The handler receives the sub menu as sender, not the item that was clicked.
  EXPECT_EQ(host.Senders, (std::vector<TObject*>{menu.get()}));

  // Opening the menu checks the choice made elsewhere.
  kwOffice2003Scheme()->SetUserScheme(usBlue);
  static_cast<TkwTBXOffice2003Menu*>(menu.get())->DoPopup();
  for (Integer i = 0; i < 4; ++i) EXPECT_EQ(menu->Items(i)->Checked(), i == 0) << i;

  TOwned<TkwTBCustomItem> menu2007(Office2007Theme::StaticClass().GetSubMenu());
  ASSERT_TRUE(Is<TkwTBXOffice2007Menu>(menu2007.get()));
  const char16_t* captions2007[] = {u"Blue", u"Silver", u"Black", u"Adaptive"};
  for (Integer i = 0; i < 4; ++i) EXPECT_EQ(menu2007->Items(i)->Caption(), captions2007[i]);
  // Nothing was stored for 2007, so the choice is Adaptive, the last item.
  EXPECT_TRUE(menu2007->Items(3)->Checked());
  EXPECT_EQ(TkwTBXVclStyleTheme::StaticClass().GetSubMenu(), nullptr);
}

TEST_F(OfficeSchemes, ClickingRecoloursOnlyACurrentThemeOfTheFamily) {
  Office2003Theme* office2003 = MakeCurrent<Office2003Theme>(u"Test2003");
  ASSERT_TRUE(office2003);
  const TOffice2003Scheme before = office2003->ColorScheme();
  const TColor toolbar = office2003->Colors().Toolbar;
  Settings().Writes.clear();

  // Silver is of the 2007 family: saved, nothing recoloured, nothing sent.
  TOwned<TkwTBCustomItem> menu2007(NewObject<TkwTBXOffice2007Menu>(nullptr));
  menu2007->Items(1)->Click();
  EXPECT_EQ(kwOffice2007Scheme()->ColorScheme(), os7Silver);
  // Making the 2007 scheme here writes nothing, since Adaptive resolves to Blue, so the click
  // accounts for the single entry.
  EXPECT_EQ(Settings().Writes, (Writes{{u"Office2007UserScheme", 1}}));
  EXPECT_EQ(office2003->ColorScheme(), before);
  EXPECT_EQ(office2003->Colors().Toolbar, toolbar);
  EXPECT_TRUE(Seen.empty());

  // Metallic recolours the current 2003 theme and sends the three steps of an explicit switch.
  TOwned<TkwTBCustomItem> menu2003(NewObject<TkwTBXOffice2003Menu>(nullptr));
  menu2003->Items(1)->Click();
  EXPECT_EQ(office2003->ColorScheme(), osMetallic);
  EXPECT_EQ(office2003->Colors().Toolbar, TTBXOffice2003Theme::Palette(osMetallic).Toolbar);
  EXPECT_EQ(Seen, kSwitchSteps);
  EXPECT_EQ(Settings().Writes.back(), (std::pair<String, Integer>{u"Office2003UserScheme", 1}));

  // A 2007 theme made current afterwards starts in the chosen Silver.
  Office2007Theme* office2007 = MakeCurrent<Office2007Theme>(u"Test2007");
  EXPECT_EQ(office2007->ColorScheme(), os7Silver);
}
