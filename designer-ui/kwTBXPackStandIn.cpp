/*
 * Keeps the state behind themed drawing in function-local statics built on first use: style colour
 * tables, theme sub-menu providers, the current theme, and two listener lists. Colour lookups fall
 * back to converted system colours, while element painting draws just what the tables define. A
 * style change reaches listening themes first and then the broadcast receivers, step by step; a
 * scheme change rebuilds one theme's colours and goes to the receivers alone. Menu items form a
 * tree in which parents own their children.
 */
#include "designer-ui/kwTBXPackStandIn.h"

#include <algorithm>

namespace quillary {

namespace {
Integer R(TColor c) {
  return c & 0xFF;
}
Integer G(TColor c) {
  return (c >> 8) & 0xFF;
}
Integer B(TColor c) {
  return (c >> 16) & 0xFF;
}
// Red sits in the low byte, so (1, 2, 3) gives 0x030201. Channels must already be within 0..255,
// or they spill into their neighbours.
TColor RGBOf(Integer r, Integer g, Integer b) {
  return r | (g << 8) | (b << 16);
}
}  // namespace

TColor TCustomStyleServices::GetSystemColor(TColor aColor) const {
  auto it = FSystemColors.find(aColor);
  return it != FSystemColors.end() ? it->second : static_cast<TColor>(ColorToRGB(aColor));
}

// The fallback goes through GetSystemColor, so a style's own override of clWindow still applies.
TColor TCustomStyleServices::GetStyleColor(TStyleColor aColor) const {
  auto it = FStyleColors.find(aColor);
  return it != FStyleColors.end() ? it->second : GetSystemColor(clWindow);
}

bool TCustomStyleServices::GetElementColor(TThemedElement aElement, TElementColor aKind,
                                           TColor& aColor) const {
  auto it = FElementColors.find({aElement, aKind});
  if (it == FElementColors.end()) return false;
  aColor = it->second;
  return true;
}

void TCustomStyleServices::DrawElement(TCanvas* aCanvas, TThemedElement aElement, const TRect& aRect,
                                       const TRect* aClip) {
  // Logged before clipping, so the log holds the full rectangle even when nothing gets painted.
  FDrawLog.push_back({aElement, aRect});
  TRect r = aRect;
  if (aClip) {
    r.Left = std::max(r.Left, aClip->Left);
    r.Top = std::max(r.Top, aClip->Top);
    r.Right = std::min(r.Right, aClip->Right);
    r.Bottom = std::min(r.Bottom, aClip->Bottom);
    if (r.Left >= r.Right || r.Top >= r.Bottom) return;
  }
  TColor c;
  if (GetElementColor(aElement, ecFillColor, c)) {
    aCanvas->Brush()->SetColor(c);
    aCanvas->FillRect(r);
  }
  if (GetElementColor(aElement, ecBorderColor, c)) {
    aCanvas->Brush()->SetColor(c);
    aCanvas->FrameRect(r);
  }
}

void TCustomStyleServices::Reset() {
  *this = TCustomStyleServices();
}

TCustomStyleServices* StyleServices() {
  static TCustomStyleServices services;
  return &services;
}

TVisualStyleState& VisualStyleState() {
  static TVisualStyleState state;
  return state;
}

bool GetCurrentThemeColorSchemeName(String& aName) {
  const TVisualStyleState& s = VisualStyleState();
  if (!s.Usable || s.QueryFails) return false;
  // Keeps at most 1023 characters; on the failure path above, aName stays untouched.
  aName = s.ColorSchemeName.substr(0, 1023);
  return true;
}

// Channels mix separately with truncating division: 200 and 100 at weight 25 give (5000 + 7500) /
// 100 = 125. Weights outside 0..100 can push a channel out of its byte.
TColor Blend(TColor aColor1, TColor aColor2, Integer aWeight) {
  TColor c1 = ColorToRGB(aColor1), c2 = ColorToRGB(aColor2);
  auto mix = [&](Integer a, Integer b) { return (a * aWeight + b * (100 - aWeight)) / 100; };
  return RGBOf(mix(R(c1), R(c2)), mix(G(c1), G(c2)), mix(B(c1), B(c2)));
}

// Like Blend, but in 255ths: weight 255 yields aColor1 and 0 yields aColor2.
TColor MixColors(TColor aColor1, TColor aColor2, Integer aWeight) {
  TColor c1 = ColorToRGB(aColor1), c2 = ColorToRGB(aColor2);
  auto mix = [&](Integer a, Integer b) { return (a * aWeight + b * (255 - aWeight)) / 255; };
  return RGBOf(mix(R(c1), R(c2)), mix(G(c1), G(c2)), mix(B(c1), B(c2)));
}

TColor NearestColor(TColor aColor) {
  return ColorToRGB(aColor);
}

namespace {
struct SubMenuRegistry {
  std::vector<std::pair<TkwTBXThemeClass, TkwGetSubMenuProc>> Procs;
};
SubMenuRegistry& SubMenus() {
  static SubMenuRegistry r;
  return r;
}

struct Notifications {
  Integer NextId = 1;
  std::vector<std::pair<Integer, TkwThemeNotifyProc>> Receivers;
  std::vector<TkwTBXTheme*> Themes;
};
Notifications& Notify() {
  static Notifications n;
  return n;
}
}  // namespace

void RegisterThemeSubMenu(TkwTBXThemeClass aClass, TkwGetSubMenuProc aProc) {
  SubMenus().Procs.emplace_back(aClass, aProc);
}

// Walks from the class up through its ancestors, so the nearest registration wins, and the
// earliest one if a class was registered twice. A null procedure ends the search, which lets a
// derived class suppress an inherited menu.
TkwSubMenuItem* GetThemeClassSubMenu(TkwTBXThemeClass aClass) {
  for (const MetaClass* c = aClass; c; c = c->ClassParent())
    for (const auto& [cls, proc] : SubMenus().Procs)
      if (cls == c) return proc ? proc() : nullptr;
  return nullptr;
}

// Returns a reference so callers can assign the theme; assigning neither frees the previous one
// nor notifies anyone.
TkwTBXTheme*& CurrentTheme() {
  static TkwTBXTheme* theme = nullptr;
  return theme;
}

Integer AddThemeNotification(TkwThemeNotifyProc aProc) {
  Integer id = Notify().NextId++;
  Notify().Receivers.emplace_back(id, std::move(aProc));
  return id;
}

void RemoveThemeNotification(Integer aId) {
  auto& r = Notify().Receivers;
  r.erase(std::remove_if(r.begin(), r.end(), [&](const auto& e) { return e.first == aId; }), r.end());
}

void TBXBroadcast(Cardinal Msg, Integer WParam, Integer LParam) {
  // Iterating a copy lets receivers register or unregister during the call. One removed midway
  // still gets this message; one added waits for the next.
  auto snapshot = Notify().Receivers;
  for (auto& [id, proc] : snapshot) proc(Msg, WParam, LParam);
}

// The list doesn't own the theme, which must be removed before it is destroyed.
void AddTBXSysChangeNotification(TkwTBXTheme* aTheme) {
  Notify().Themes.push_back(aTheme);
}

void RemoveTBXSysChangeNotification(TkwTBXTheme* aTheme) {
  auto& t = Notify().Themes;
  t.erase(std::remove(t.begin(), t.end(), aTheme), t.end());
}

// Each step copies the theme list, then checks every pointer against the live list before using
// it, because an earlier theme's handler may have removed it.
void TBXVclStyleChanged() {
  for (Integer step = 1; step <= 3; ++step) {
    auto themes = Notify().Themes;
    for (TkwTBXTheme* t : themes)
      if (std::find(Notify().Themes.begin(), Notify().Themes.end(), t) != Notify().Themes.end())
        t->TBXSysCommand(step);
    TBXBroadcast(TBM_THEMECHANGE, step, 0);
  }
}

void TkwTBXOffice2003ThemeBase::SetColorScheme(TOffice2003Scheme aScheme) {
  // Set before the rebuild so that a SetupColorCache override can read the new scheme.
  FColorScheme = aScheme;
  SetupColorCache();
  if (CurrentTheme())
    for (Integer step = 1; step <= 3; ++step) TBXBroadcast(TBM_THEMECHANGE, step, 1);
}

void TkwTBXOffice2007ThemeBase::SetColorScheme(TOffice2007Scheme aScheme) {
  FColorScheme = aScheme;
  SetupColorCache();
  if (CurrentTheme())
    for (Integer step = 1; step <= 3; ++step) TBXBroadcast(TBM_THEMECHANGE, step, 1);
}

void TkwTBXItem::BeforeDestruction() {
  for (TkwTBXItem* item : FItems) item->Free();
  FItems.clear();
}

// Siblings are cleared by writing the field directly, which avoids recursion and runs no click
// handlers. Group 0 means no exclusivity, and unchecking leaves the siblings alone.
void TkwTBXItem::SetChecked(bool aValue) {
  if (FChecked == aValue) return;
  FChecked = aValue;
  if (aValue && FGroupIndex != 0 && FParent)
    for (TkwTBXItem* sibling : FParent->FItems)
      if (sibling != this && sibling->FGroupIndex == FGroupIndex) sibling->FChecked = false;
}

// An item may have just one parent, since each parent frees its whole list on destruction.
void TkwTBXItem::Add(TkwTBXItem* aItem) {
  aItem->FParent = this;
  FItems.push_back(aItem);
}

// The check state changes before the handler runs, so OnClick sees the new value.
void TkwTBXItem::Click() {
  if (FAutoCheck) SetChecked(FGroupIndex != 0 ? true : !FChecked);
  if (FOnClick) FOnClick(this);
}

TkwTBXItem* TkwSubMenuItem::AddChildItem() {
  auto* item = NewObject<TkwTBXItem>();
  Add(item);
  return item;
}

}  // namespace quillary
