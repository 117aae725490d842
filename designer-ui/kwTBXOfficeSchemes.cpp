/*
 * Keeps the user's colour choice for the Office 2003 and 2007 themes and turns it into the scheme
 * actually shown. Each family has one shared scheme object, made on first request, that loads the
 * stored choice and resolves "adaptive" from system settings. A menu click sets the choice there;
 * if the resolved scheme changes, it is saved and passed to the current theme, which sets up its
 * colour cache and then broadcasts the change. Themes created later fetch the scheme themselves.
 * The two families run in parallel, so a change to one usually has a counterpart in the other.
 */
#include "designer-ui/kwTBXOfficeSchemes.h"

#include "core/kwIniStorage.h"
#include "platform/base/strings.h"
#include "platform/os/registry.h"
#include "platform/ui/styles.h"

namespace quillary {

namespace {

// Both stay null until their accessor is first called, and FinalizeKwTBXOfficeSchemes frees them.
TkwOffice2003Scheme* g2003 = nullptr;
TkwOffice2007Scheme* g2007 = nullptr;

// Only the four choices are ever taken from the settings: another number would index the
// themes' palettes out of bounds.
Integer ReadUserScheme(const char16_t* aKey) {
  TOwned<TkwIniStorage> storage(TkwIniStoragePlugIn::CreateInstance());
  // A missing entry and an out-of-range one both end as 3, the adaptive choice.
  Integer value = storage->ReadInteger(kThemeInfoSection, aKey, 3);
  return value >= 0 && value <= 3 ? value : 3;
}

void WriteUserScheme(const char16_t* aKey, Integer aValue) {
  TOwned<TkwIniStorage> storage(TkwIniStoragePlugIn::CreateInstance());
  storage->WriteInteger(kThemeInfoSection, aKey, aValue);
}

template <class Menu>
TkwTBXItem* AddSchemeItem(Menu* aMenu, const char16_t* aCaption, Integer aIndex, Integer aUserScheme) {
  TkwTBXItem* item = aMenu->AddChildItem();
  item->SetCaption(aCaption);
  // The tag carries the choice's number; ehItem_Click casts it back to the enum and
  // CheckUserScheme finds the item by it, so it must match the enum's values.
  item->SetTag(aIndex);
  item->SetAutoCheck(true);
  // One group makes the four behave as radio items.
  item->SetGroupIndex(10);
  item->SetOnClick(MakeMethod<&Menu::ehItem_Click>(aMenu));
  item->SetChecked(aIndex == aUserScheme);
  return item;
}

void CheckUserScheme(TkwTBCustomItem* aMenu, Integer aUserScheme) {
  for (Integer i = 0; i < aMenu->Count(); ++i)
    if (aMenu->Items(i)->Tag() == aUserScheme) aMenu->Items(i)->SetChecked(true);
}

}  // namespace

// ---- Office 2003 -----------------------------------------------------------------------------

void TkwOffice2003Scheme::AfterConstruction() {
  // The choice must be loaded first, because Resolve reads it to work out the colour scheme.
  LoadPreferences();
  Resolve();
}

void TkwOffice2003Scheme::LoadPreferences() {
  FUserScheme = TOffice2003UserScheme(ReadUserScheme(u"Office2003UserScheme"));
}

void TkwOffice2003Scheme::SavePreferences() {
  WriteUserScheme(u"Office2003UserScheme", FUserScheme);
}

void TkwOffice2003Scheme::SetUserScheme(TOffice2003UserScheme aValue) {
  if (aValue > usAdaptive) aValue = usAdaptive;
  bool changed = aValue != FUserScheme;
  FUserScheme = aValue;
  // Resolve saves when the visible scheme changes. A switch from Blue to Adaptive on a system that
  // is already blue leaves the scheme alone, so the new choice has to be saved here.
  if (!Resolve() && changed) SavePreferences();
}

TOffice2003Scheme TkwOffice2003Scheme::GetSchemeFromRegistry() {
  if (!VisualStylesEnabled()) return osUnknown;
  // The visual-style service answers at most 1023 characters.
  String name = UpperCase(VisualStyleColorScheme().substr(0, 1023));
  if (name == u"NORMALCOLOR") return osBlue;
  if (name == u"METALLIC") return osMetallic;
  if (name == u"HOMESTEAD") return osGreen;
  return osUnknown;
}

bool TkwOffice2003Scheme::Resolve() {
  // A fixed choice is cast straight to a scheme, so both enums must number the colours alike.
  TOffice2003Scheme scheme =
      FUserScheme == usAdaptive ? GetSchemeFromRegistry() : TOffice2003Scheme(Integer(FUserScheme));
  // Stopping here avoids a needless save, cache setup and broadcast when the result is the same.
  if (scheme == FColorScheme) return false;
  FColorScheme = scheme;
  SavePreferences();
  // Only a theme of this family is told. With any other theme active the scheme is just
  // remembered, and a 2003 theme picks it up in its AfterConstruction.
  if (Is<TkwTBXOffice2003ThemeBase>(CurrentTheme()))
    static_cast<TkwTBXOffice2003ThemeBase*>(CurrentTheme())->SetColorScheme(FColorScheme);
  return true;
}

TkwOffice2003Scheme* kwOffice2003Scheme() {
  if (!g2003) g2003 = NewObject<TkwOffice2003Scheme>();
  return g2003;
}

// ---- Office 2007 -----------------------------------------------------------------------------

void TkwOffice2007Scheme::AfterConstruction() {
  LoadPreferences();
  Resolve();
}

void TkwOffice2007Scheme::LoadPreferences() {
  FUserScheme = TOffice2007UserScheme(ReadUserScheme(u"Office2007UserScheme"));
}

void TkwOffice2007Scheme::SavePreferences() {
  WriteUserScheme(u"Office2007UserScheme", FUserScheme);
}

void TkwOffice2007Scheme::SetUserScheme(TOffice2007UserScheme aValue) {
  if (aValue > office2007::usAdaptive) aValue = office2007::usAdaptive;
  bool changed = aValue != FUserScheme;
  FUserScheme = aValue;
  // As in the 2003 class, this covers a new choice that resolves to the colours already in use.
  if (!Resolve() && changed) SavePreferences();
}

TOffice2007Scheme TkwOffice2007Scheme::GetSchemeFromRegistry() {
  // Remains 1 when the key or value is missing, which the switch below turns into blue.
  Integer theme = 1;
  try {
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (registry.OpenKeyReadOnly(u"Software\\Microsoft\\Office\\12.0\\Common") &&
        registry.ValueExists(u"Theme"))
      theme = registry.ReadInteger(u"Theme");
  } catch (const Exception&) {
    theme = 1;
  }
  // Any number besides 2 and 3 also falls back to blue, so an unexpected registry value still
  // gives a usable scheme.
  switch (theme) {
    case 2:
      return os7Silver;
    case 3:
      return os7Black;
    default:
      return os7Blue;
  }
}

bool TkwOffice2007Scheme::Resolve() {
  TOffice2007Scheme scheme = FUserScheme == office2007::usAdaptive ? GetSchemeFromRegistry()
                                                                   : TOffice2007Scheme(Integer(FUserScheme));
  // An unchanged result skips both saving and notifying the theme.
  if (scheme == FColorScheme) return false;
  FColorScheme = scheme;
  SavePreferences();
  if (Is<TkwTBXOffice2007ThemeBase>(CurrentTheme()))
    static_cast<TkwTBXOffice2007ThemeBase*>(CurrentTheme())->SetColorScheme(FColorScheme);
  return true;
}

TkwOffice2007Scheme* kwOffice2007Scheme() {
  if (!g2007) g2007 = NewObject<TkwOffice2007Scheme>();
  return g2007;
}

// ---- Theme side ------------------------------------------------------------------------------

namespace {
// Sends the three steps in order: before, change, after. Without a current theme nothing is sent,
// as may happen while the first theme is still being constructed.
void BroadcastSchemeChange() {
  if (!CurrentTheme()) return;
  for (NativeInt step : {TSC_BEFOREVIEWCHANGE, TSC_VIEWCHANGE, TSC_AFTERVIEWCHANGE})
    TBXBroadcast(TBM_THEMECHANGE, step, 1);
}
}  // namespace

void TkwTBXOffice2003ThemeBase::AfterConstruction() {
  inherited::AfterConstruction();
  // Asking for the shared object creates it if needed, so its choice is loaded and resolved before
  // the theme takes the colour.
  SetColorScheme(kwOffice2003Scheme()->ColorScheme());
}

void TkwTBXOffice2003ThemeBase::SetColorScheme(TOffice2003Scheme aScheme) {
  // The order matters: the field and the cache are set up before the broadcast, so that receivers
  // repainting in response find the new scheme in place.
  FColorScheme = aScheme;
  SetupColorCache();
  BroadcastSchemeChange();
}

TkwTBCustomItem* TkwTBXOffice2003ThemeBase::GetSubMenu() {
  return NewObject<TkwTBXOffice2003Menu>(nullptr);
}

void TkwTBXOffice2007ThemeBase::AfterConstruction() {
  inherited::AfterConstruction();
  SetColorScheme(kwOffice2007Scheme()->ColorScheme());
}

void TkwTBXOffice2007ThemeBase::SetColorScheme(TOffice2007Scheme aScheme) {
  // Same order as in the 2003 theme, with the broadcast last.
  FColorScheme = aScheme;
  SetupColorCache();
  BroadcastSchemeChange();
}

TkwTBCustomItem* TkwTBXOffice2007ThemeBase::GetSubMenu() {
  return NewObject<TkwTBXOffice2007Menu>(nullptr);
}

// ---- Menus -----------------------------------------------------------------------------------

void TkwTBXOffice2003Menu::CreateControls() {
  Integer user = kwOffice2003Scheme()->UserScheme();
  FBlue = AddSchemeItem(this, u"Blue", 0, user);
  FMetallic = AddSchemeItem(this, u"Metallic", 1, user);
  FGreen = AddSchemeItem(this, u"Green", 2, user);
  FAdaptive = AddSchemeItem(this, u"Adaptive", 3, user);
}

void TkwTBXOffice2003Menu::DoPopup() {
  // The choice may have changed since the items were created, for instance through another menu,
  // so the check mark is brought up to date at each popup.
  CheckUserScheme(this, kwOffice2003Scheme()->UserScheme());
}

void TkwTBXOffice2003Menu::ehItem_Click(TObject* Sender) {
  auto* item = As<TkwTBCustomItem>(Sender);
  // The scheme is set before the parent's Click, so a handler there already sees the new choice.
  kwOffice2003Scheme()->SetUserScheme(TOffice2003UserScheme(item->Tag()));
  if (item->Parent()) item->Parent()->Click();
}

void TkwTBXOffice2007Menu::CreateControls() {
  Integer user = kwOffice2007Scheme()->UserScheme();
  FBlue = AddSchemeItem(this, u"Blue", 0, user);
  FSilver = AddSchemeItem(this, u"Silver", 1, user);
  FBlack = AddSchemeItem(this, u"Black", 2, user);
  FAdaptive = AddSchemeItem(this, u"Adaptive", 3, user);
}

void TkwTBXOffice2007Menu::DoPopup() {
  CheckUserScheme(this, kwOffice2007Scheme()->UserScheme());
}

void TkwTBXOffice2007Menu::ehItem_Click(TObject* Sender) {
  auto* item = As<TkwTBCustomItem>(Sender);
  kwOffice2007Scheme()->SetUserScheme(TOffice2007UserScheme(item->Tag()));
  if (item->Parent()) item->Parent()->Click();
}

// ---- Unit ------------------------------------------------------------------------------------

void FinalizeKwTBXOfficeSchemes() {
  // Clearing the pointers as well means a later accessor call would build a new object rather than
  // return a freed one.
  FreeAndNil(g2003);
  FreeAndNil(g2007);
}

}  // namespace quillary
