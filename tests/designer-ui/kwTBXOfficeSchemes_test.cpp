#include "designer-ui/kwTBXOfficeSchemes.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "core/kwIniStorage.h"
#include "designer-ui/kwTBXVclStyleTheme.h"
#include "platform/base/strings.h"
#include "platform/os/registry.h"
#include "test_home.h"

using namespace quillary;

namespace {

// Settings kept in memory, with every write recorded.
struct SettingsLog {
  std::map<String, Integer> Values;
  std::vector<std::pair<String, Integer>> Writes;
};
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
    Settings().Values[Section + u"/" + Ident] = Value;
    Settings().Writes.emplace_back(Ident, Value);
  }

 protected:
  ~RecordingStorage() override = default;
};

template <class Base>
class CountingOfficeTheme : public Base {
 public:
  using Base::Base;
  void SetupColorCache() override { ++Recolours; }
  Integer Recolours = 0;
};
class Office2003Theme : public CountingOfficeTheme<TkwTBXOffice2003ThemeBase> {
  QUILLARY_CLASS(Office2003Theme, TkwTBXOffice2003ThemeBase)
 public:
  using CountingOfficeTheme::CountingOfficeTheme;
};
class Office2007Theme : public CountingOfficeTheme<TkwTBXOffice2007ThemeBase> {
  QUILLARY_CLASS(Office2007Theme, TkwTBXOffice2007ThemeBase)
 public:
  using CountingOfficeTheme::CountingOfficeTheme;
};

using Message = std::tuple<Cardinal, Integer, Integer>;
const std::vector<Message> kSwitchSteps = {
    {TBM_THEMECHANGE, 1, 1}, {TBM_THEMECHANGE, 2, 1}, {TBM_THEMECHANGE, 3, 1}};

class OfficeSchemes : public ::testing::Test {
 protected:
  void SetUp() override {
    FSavedClass = TkwIniStoragePlugIn::GetStorageClass();
    TkwIniStoragePlugIn::SetClass(&RecordingStorage::StaticClass());
    Settings() = {};
    VisualStyleState() = {};
    FinalizeKwTBXOfficeSchemes();
    FNotification =
        AddThemeNotification([this](Cardinal m, Integer w, Integer l) { Seen.emplace_back(m, w, l); });
  }
  void TearDown() override {
    RemoveThemeNotification(FNotification);
    CurrentTheme() = nullptr;
    FinalizeKwTBXOfficeSchemes();
    VisualStyleState() = {};
    TkwIniStoragePlugIn::SetClass(FSavedClass);
  }
  static void Store(const String& aKey, Integer aValue) {
    Settings().Values[String(u"ThemeInfo/") + aKey] = aValue;
  }
  static void SetOffice2007Registry(Integer aTheme) {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey(u"Software\\Microsoft\\Office\\12.0\\Common", true));
    registry.WriteInteger(u"Theme", aTheme);
  }

  quillary::testing::TestHome FHome;
  TkwIniStorageClass FSavedClass = nullptr;
  Integer FNotification = 0;
  std::vector<Message> Seen;
};

}  // namespace

TEST_F(OfficeSchemes, AdaptiveOffice2003FollowsTheVisualStyleColourName) {
  const struct {
    bool Usable, Fails;
    const char16_t* Name;
    TOffice2003Scheme Scheme;
  } cases[] = {
      {true, false, u"NormalColor", osBlue},     {true, false, u"normalcolor", osBlue},
      {true, false, u"Metallic", osMetallic},    {true, false, u"HomeStead", osGreen},
      {true, false, u"Royale", osUnknown},       {true, true, u"NormalColor", osUnknown},
      {false, false, u"NormalColor", osUnknown},
  };
  for (const auto& c : cases) {
    VisualStyleState() = {c.Usable, c.Fails, c.Name};
    EXPECT_EQ(TkwOffice2003Scheme::GetSchemeFromRegistry(), c.Scheme) << UTF8Encode(c.Name);
  }

  // No stored key: Adaptive, resolving to Blue, which is where the object starts, so nothing is written.
  VisualStyleState() = {true, false, u"NormalColor"};
  EXPECT_EQ(kwOffice2003Scheme()->UserScheme(), usAdaptive);
  EXPECT_EQ(kwOffice2003Scheme()->ColorScheme(), osBlue);
  EXPECT_TRUE(Settings().Writes.empty());
  EXPECT_EQ(kwOffice2003Scheme(), kwOffice2003Scheme());

  // A system that suggests another scheme makes creation save the choice back.
  FinalizeKwTBXOfficeSchemes();
  VisualStyleState() = {true, false, u"Metallic"};
  EXPECT_EQ(kwOffice2003Scheme()->ColorScheme(), osMetallic);
  EXPECT_EQ(Settings().Writes, (std::vector<std::pair<String, Integer>>{{u"Office2003UserScheme", 3}}));
}

TEST_F(OfficeSchemes, AdaptiveOffice2007ReadsTheOfficeThemeFromTheRegistry) {
  EXPECT_EQ(TkwOffice2007Scheme::GetSchemeFromRegistry(), office2007::osBlue);  // no key
  const std::pair<Integer, TOffice2007Scheme> cases[] = {{1, office2007::osBlue},  {2, office2007::osSilver},
                                                         {3, office2007::osBlack}, {7, office2007::osBlue},
                                                         {0, office2007::osBlue},  {-2, office2007::osBlue}};
  for (auto [value, scheme] : cases) {
    SetOffice2007Registry(value);
    EXPECT_EQ(TkwOffice2007Scheme::GetSchemeFromRegistry(), scheme) << value;
  }
  // A value of another type is a failed query: Blue.
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(u"Software\\Microsoft\\Office\\12.0\\Common", true));
  registry.WriteString(u"Theme", u"2");
  EXPECT_EQ(TkwOffice2007Scheme::GetSchemeFromRegistry(), office2007::osBlue);

  SetOffice2007Registry(7);
  EXPECT_EQ(kwOffice2007Scheme()->UserScheme(), office2007::usAdaptive);
  EXPECT_EQ(kwOffice2007Scheme()->ColorScheme(), office2007::osBlue);
  EXPECT_TRUE(Settings().Writes.empty());
}

TEST_F(OfficeSchemes, StoredBlackStartsANewOffice2007ThemeInBlack) {
  Store(u"Office2007UserScheme", 2);
  TOwned<Office2007Theme> theme(NewObject<Office2007Theme>(u"Office2007"));
  EXPECT_EQ(kwOffice2007Scheme()->ColorScheme(), office2007::osBlack);
  EXPECT_EQ(theme->ColorScheme(), office2007::osBlack);
  EXPECT_EQ(theme->Recolours, 1);
  EXPECT_EQ(Settings().Writes, (std::vector<std::pair<String, Integer>>{{u"Office2007UserScheme", 2}}));
  // While no theme is current nothing is broadcast.
  EXPECT_TRUE(Seen.empty());
}

TEST_F(OfficeSchemes, StoredValuesOutsideTheChoicesReadAsAdaptive) {
  for (Integer stored : {-1, 4, 7, 259}) {
    FinalizeKwTBXOfficeSchemes();
    Store(u"Office2003UserScheme", stored);
    Store(u"Office2007UserScheme", stored);
    EXPECT_EQ(kwOffice2003Scheme()->UserScheme(), usAdaptive) << stored;
    EXPECT_EQ(kwOffice2007Scheme()->UserScheme(), office2007::usAdaptive) << stored;
  }
  for (auto& [key, value] : Settings().Writes) EXPECT_EQ(value, 3);
}

TEST_F(OfficeSchemes, AChangedChoiceIsSavedEvenWhenTheEffectiveSchemeStays) {
  Store(u"Office2007UserScheme", 0);
  TkwOffice2007Scheme* s = kwOffice2007Scheme();
  EXPECT_TRUE(Settings().Writes.empty());
  // Adaptive gives Blue here too (no registry value): the scheme stays, the choice is still kept.
  s->SetUserScheme(office2007::usAdaptive);
  EXPECT_EQ(s->ColorScheme(), office2007::osBlue);
  EXPECT_EQ(Settings().Writes, (std::vector<std::pair<String, Integer>>{{u"Office2007UserScheme", 3}}));
  // The same choice again writes nothing; a new scheme writes once.
  s->SetUserScheme(office2007::usAdaptive);
  s->SetUserScheme(office2007::usSilver);
  EXPECT_EQ(Settings().Writes.size(), 2u);
  EXPECT_EQ(Settings().Writes.back(), (std::pair<String, Integer>{u"Office2007UserScheme", 1}));
}

TEST_F(OfficeSchemes, SchemeMenusAreFourRadioItemsThatSetTheScheme) {
  Store(u"Office2003UserScheme", 1);
  TOwned<TkwSubMenuItem> menu(GetThemeClassSubMenu(&Office2003Theme::StaticClass()));
  ASSERT_TRUE(Is<TkwTBXOffice2003Menu>(menu.get()));
  ASSERT_EQ(menu->Count(), 4);
  const char16_t* captions[] = {u"Blue", u"Metallic", u"Green", u"Adaptive"};
  for (Integer i = 0; i < 4; ++i) {
    TkwTBXItem* item = menu->Items(i);
    EXPECT_EQ(item->Caption(), captions[i]);
    EXPECT_EQ(item->Tag(), i);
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
  EXPECT_EQ(host.Senders, (std::vector<TObject*>{menu.get()}));

  // Opening the menu checks the choice made elsewhere.
  kwOffice2003Scheme()->SetUserScheme(usBlue);
  menu->DoPopup();
  for (Integer i = 0; i < 4; ++i) EXPECT_EQ(menu->Items(i)->Checked(), i == 0) << i;

  TOwned<TkwSubMenuItem> menu2007(GetThemeClassSubMenu(&Office2007Theme::StaticClass()));
  ASSERT_TRUE(Is<TkwTBXOffice2007Menu>(menu2007.get()));
  const char16_t* captions2007[] = {u"Blue", u"Silver", u"Black", u"Adaptive"};
  for (Integer i = 0; i < 4; ++i) EXPECT_EQ(menu2007->Items(i)->Caption(), captions2007[i]);
  EXPECT_TRUE(menu2007->Items(3)->Checked());
  EXPECT_EQ(GetThemeClassSubMenu(&TkwTBXVclStyleTheme::StaticClass()), nullptr);
}

TEST_F(OfficeSchemes, ClickingRecoloursOnlyACurrentThemeOfTheFamily) {
  TOwned<Office2003Theme> office2003(NewObject<Office2003Theme>(u"Office2003"));
  CurrentTheme() = office2003.get();
  Integer recolours = office2003->Recolours;
  Settings().Writes.clear();

  // Silver is of the 2007 family: saved, nothing recoloured, nothing sent.
  TOwned<TkwSubMenuItem> menu2007(NewObject<TkwTBXOffice2007Menu>());
  menu2007->Items(1)->Click();
  EXPECT_EQ(kwOffice2007Scheme()->ColorScheme(), office2007::osSilver);
  EXPECT_EQ(Settings().Writes, (std::vector<std::pair<String, Integer>>{{u"Office2007UserScheme", 1}}));
  EXPECT_EQ(office2003->Recolours, recolours);
  EXPECT_TRUE(Seen.empty());

  // Metallic recolours the current 2003 theme and sends the three steps of an explicit switch.
  TOwned<TkwSubMenuItem> menu2003(NewObject<TkwTBXOffice2003Menu>());
  menu2003->Items(1)->Click();
  EXPECT_EQ(office2003->ColorScheme(), osMetallic);
  EXPECT_EQ(office2003->Recolours, recolours + 1);
  EXPECT_EQ(Seen, kSwitchSteps);
  EXPECT_EQ(Settings().Writes.back(), (std::pair<String, Integer>{u"Office2003UserScheme", 1}));
}
