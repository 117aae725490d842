/*
 * Checks a toolbar theme that takes its colours from the active style services, by reading its
 * getters, by sampling pixels of small bitmaps it has painted on, and by reading the log of style
 * elements it asked to have drawn. Style services have to be installed and filled before a theme
 * is created, because the theme builds its colour cache at creation. Later colour changes reach
 * that cache when the style's name changes as well, which is why the helpers that recolour the
 * style also rename it. Most tests share a fixture that keeps this order, while those that count
 * rebuilds or instances set it up themselves.
 */
#include "designer-ui/kwTBXVclStyleTheme.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <tuple>

#include "platform/base/strings.h"
#include "platform/graphics/bitmap.h"

using namespace quillary;

namespace {

namespace se = style_elements;

// Each test paints against its own style services.
class StyleScope {
 public:
  // The global services pointer refers to a member of this object, so the scope has to be declared
  // before any theme and outlive it. Scopes do not nest, since the destructor installs null and
  // not the services that were there before.
  StyleScope() { SetStyleServices(&FServices); }
  ~StyleScope() { SetStyleServices(nullptr); }

 private:
  TCustomStyleServices FServices;
};

// Background of the test bitmaps. The light palette's near-whites (0xFFFFFE, 0xFFFFFD and
// 0xFFFFFC) differ from it by a few units, so a pixel painted in the window colour can be told
// from one that was left alone.
constexpr TColor kWhite = 0xFFFFFF;

// A style whose every colour is distinct, so each cache entry shows where it came from.
struct StyleColors {
  // The palettes below are initialised by position, so reordering these members silently reassigns
  // their colours.
  TColor Face, Window, BtnText, Shadow, Highlight, HighlightText, GrayText, WindowText, WindowFrame,
      BtnHighlight;
};
constexpr StyleColors kLight{0xF0F0F0, 0xFFFFFE, 0x101010, 0xA0A0A0, 0xD77800,
                             0xFFFFFD, 0x6D6D6D, 0x000001, 0x646464, 0xFFFFFC};
constexpr StyleColors kDark{0x2B2B2B, 0x1E1E1E, 0xE0E0E0, 0x505050, 0x8A4A1C,
                            0xFAFAFA, 0x7A7A7A, 0xEEEEEE, 0x303030, 0x606060};

// Installs a whole palette under a name. The new name is what makes an existing theme drop its
// cached colours at the next read; calling this again with the same name would leave the old cache
// in use.
void SetStyle(const String& aName, const StyleColors& c) {
  TCustomStyleServices* s = &StyleServices();
  s->ClearColors();
  // Styles are switched on explicitly, so the palette counts whatever the services held before.
  s->SetEnabled(true);
  s->SetName(aName);
  s->SetSystemColor(clBtnFace, c.Face);
  s->SetSystemColor(clWindow, c.Window);
  s->SetSystemColor(clBtnText, c.BtnText);
  s->SetSystemColor(clBtnShadow, c.Shadow);
  s->SetSystemColor(clHighlight, c.Highlight);
  s->SetSystemColor(clHighlightText, c.HighlightText);
  s->SetSystemColor(clGrayText, c.GrayText);
  s->SetSystemColor(clWindowText, c.WindowText);
  s->SetSystemColor(clWindowFrame, c.WindowFrame);
  s->SetSystemColor(clBtnHighlight, c.BtnHighlight);
  // The window colour goes into two tables, system colours and style colours. The darkness test
  // later changes only this second entry.
  s->SetStyleColor(scWindow, c.Window);
  // A value found in neither palette, so a list box colour of 0x00ABCD can only have come from the
  // style colour table.
  s->SetStyleColor(scListBox, 0x00ABCD);
}

// Every element that gives a text colour gets its own; the style's new name makes a theme rebuild.
void SetElementTexts() {
  // In the values below the third hex digit from the right names the family (1 popup item, 2 push
  // button, 3 window text, 4 panel text, 5 popup border) and the last digit the state. 0x000203,
  // for instance, is the hot push button, so a wrong colour in a failure message points to its
  // source.
  TCustomStyleServices* s = &StyleServices();
  // Appending to the name changes it even on a repeated call, so the next read sees a style it has
  // not cached yet. Without this line the theme created in SetUp would go on returning the
  // fallback text colours.
  s->SetName(s->Name() + u" with texts");
  s->SetElementColor(se::PopupItemNormal, se::Text, 0x000101);
  s->SetElementColor(se::PopupItemDisabled, se::Text, 0x000102);
  s->SetElementColor(se::PopupItemHot, se::Text, 0x000103);
  s->SetElementColor(se::PushButtonNormal, se::Text, 0x000201);
  s->SetElementColor(se::PushButtonDisabled, se::Text, 0x000202);
  s->SetElementColor(se::PushButtonHot, se::Text, 0x000203);
  s->SetElementColor(se::PushButtonPressed, se::Text, 0x000204);
  s->SetElementColor(se::WindowTextNormal, se::Text, 0x000301);
  s->SetElementColor(se::WindowTextDisabled, se::Text, 0x000302);
  s->SetElementColor(se::PanelTextNormal, se::Text, 0x000401);
  s->SetElementColor(se::PanelTextDisabled, se::Text, 0x000402);
  // The one entry here that is a border colour and not a text colour; the popup frame is taken
  // from it.
  s->SetElementColor(se::PopupMenuBackground, se::Border, 0x000501);
}

// Counts cache builds by overriding the virtual that fills the cache, then lets the base do the
// work. A virtual call made from the base constructor would not reach this override, so a count of
// 1 straight after creation also shows that the cache is built once the object is complete.
class CountingTheme : public TkwTBXVclStyleTheme {
  QUILLARY_TBX_THEME_CLASS(CountingTheme, TkwTBXVclStyleTheme)
 public:
  using TkwTBXVclStyleTheme::TkwTBXVclStyleTheme;
  void SetupColorCache() override {
    ++Builds;
    TkwTBXVclStyleTheme::SetupColorCache();
  }
  Integer Builds = 0;
};

class VclStyleTheme : public ::testing::Test {
 protected:
  // The style is filled first because creating the theme already reads it.
  void SetUp() override {
    SetStyle(u"Light", kLight);
    FTheme.reset(NewObject<TkwTBXVclStyleTheme>(u"Default"));
  }
  // Frees the theme while the style services are still installed. The member order gives the same
  // guarantee, as FTheme is declared after FStyle and is therefore destroyed before it.
  void TearDown() override { FTheme.reset(); }
  TkwTBXVclStyleTheme* Theme() { return FTheme.get(); }
  StyleScope FStyle;
  TOwned<TkwTBXVclStyleTheme> FTheme;
};

// Describes an item that is enabled and idle unless told otherwise. Options, combo part, popup
// margin, orientation and the popup parent flag keep the defaults of the structure, and tests that
// need them set them on the result.
TkwTBXItemInfo Item(Integer aViewType, bool aEnabled = true, THoverKind aHover = hkNone,
                    bool aSelected = false, bool aPushed = false) {
  TkwTBXItemInfo i;
  i.ViewType = aViewType;
  i.Enabled = aEnabled;
  i.HoverKind = aHover;
  i.Selected = aSelected;
  i.Pushed = aPushed;
  return i;
}

// The caller owns the bitmap. Tests assign a fresh one to the same variable to get a blank
// surface, so a canvas pointer taken from the earlier bitmap must not be used after that.
TOwned<TBitmap> WhiteBitmap(Integer aWidth, Integer aHeight) {
  TOwned<TBitmap> b(NewObject<TBitmap>(aWidth, aHeight));
  b->Canvas()->Brush()->SetColor(kWhite);
  b->Canvas()->FillRect({0, 0, aWidth, aHeight});
  return b;
}

TColor Px(TBitmap* b, Integer x, Integer y) {
  return b->Canvas()->Pixels(x, y);
}

}  // namespace

TEST_F(VclStyleTheme, ColourCacheTakesEachEntryFromItsStyleColour) {
  // Has to come before the getters below, which then rebuild the cache from the element colours.
  SetElementTexts();
  auto btn = Theme()->GetBtnItemColors();
  auto menu = Theme()->GetMenuItemColors();
  auto win = Theme()->GetWinFrameColors();
  auto pnl = Theme()->GetPnlFrameColors();
  // Some rows pin down shared sources. A selected button uses the hot text 0x000203, a disabled
  // menu item keeps 0x000102 when hot, and a popup parent stays with the system button text
  // although push button elements have colours of their own. The first drag handle colour is a
  // mixture, so its expected value comes from the same Blend call with a weight of 75.
  const struct {
    const char* Entry;
    TColor Actual, Expected;
  } cases[] = {
      {"menubar", Theme()->GetMenubarColor(), kLight.Face},
      {"toolbar", Theme()->GetToolbarColor(), kLight.Face},
      {"icon shadow", Theme()->GetIconShadowColor(), kLight.Face},
      {"popup", Theme()->GetPopupColor(), kLight.Window},
      {"dock panel", Theme()->GetDockPanelColor(), kLight.Window},
      {"popup frame", Theme()->GetPopupFrameColor(), 0x000501},
      {"win border", win[wfsActive][wfpBorder], kLight.Shadow},
      {"win caption inactive", win[wfsInactive][wfpCaption], kLight.Shadow},
      {"win caption text", win[wfsActive][wfpCaptionText], 0x000301},
      {"win caption text inactive", win[wfsInactive][wfpCaptionText], 0x000302},
      {"pnl border", pnl[wfsInactive][wfpBorder], kLight.Shadow},
      {"pnl caption", pnl[wfsActive][wfpCaption], kLight.Face},
      {"pnl caption text", pnl[wfsActive][wfpCaptionText], 0x000401},
      {"pnl caption text inactive", pnl[wfsInactive][wfpCaptionText], 0x000402},
      {"menu normal body", menu[misNormal][ipBody], clNone},
      {"menu normal text", menu[misNormal][ipText], 0x000101},
      {"menu disabled text", menu[misDisabled][ipText], 0x000102},
      {"menu hot body", menu[misHot][ipBody], kLight.Highlight},
      {"menu hot text", menu[misHot][ipText], 0x000103},
      {"menu hot frame", menu[misHot][ipFrame], kLight.Highlight},
      {"menu disabled hot text", menu[misDisabledHot][ipText], 0x000102},
      {"btn normal body", btn[bisNormal][ipBody], clNone},
      {"btn normal text", btn[bisNormal][ipText], 0x000201},
      {"btn disabled text", btn[bisDisabled][ipText], 0x000202},
      {"btn selected text", btn[bisSelected][ipText], 0x000203},
      {"btn pressed text", btn[bisPressed][ipText], 0x000204},
      {"btn hot body", btn[bisHot][ipBody], kLight.Highlight},
      {"btn hot text", btn[bisHot][ipText], 0x000203},
      {"btn disabled hot body", btn[bisDisabledHot][ipBody], kLight.Window},
      {"btn disabled hot frame", btn[bisDisabledHot][ipFrame], kLight.Highlight},
      {"btn popup parent text", btn[bisPopupParent][ipText], kLight.BtnText},
      {"popup separator", Theme()->GetPopupSeparatorColor(), kLight.Shadow},
      {"toolbar separator", Theme()->GetToolbarSeparatorColor(), kLight.Shadow},
      {"drag handle", Theme()->GetDragHandleColor(), kLight.BtnText},
      {"drag handle 1", Theme()->GetDragHandleColor1(), Blend(kLight.Shadow, kLight.Window, 75)},
      {"drag handle 2", Theme()->GetDragHandleColor2(), kLight.Window},
      {"status panel frame", Theme()->GetStatusPanelFrameColor(), kLight.Shadow},
  };
  // EXPECT lets the loop go on after a mismatch, so one run reports all wrong entries by name.
  for (const auto& c : cases) EXPECT_EQ(c.Actual, c.Expected) << c.Entry;
}

TEST_F(VclStyleTheme, ElementsWithoutTextColourFallBackToTheSystemColourItself) {
  // SetElementTexts is not called here, so no element has a text colour. The expected values are
  // the symbolic constants: clBtnText is a different number from kLight.BtnText (0x101010), so a
  // theme that resolved the constant while caching would fail.
  auto btn = Theme()->GetBtnItemColors();
  auto menu = Theme()->GetMenuItemColors();
  EXPECT_EQ(btn[bisNormal][ipText], clBtnText);
  EXPECT_EQ(btn[bisHot][ipText], clBtnText);
  EXPECT_EQ(btn[bisDisabled][ipText], clGrayText);
  EXPECT_EQ(btn[bisDisabledHot][ipText], clGrayText);
  EXPECT_EQ(btn[bisSelected][ipText], clHighlightText);
  EXPECT_EQ(btn[bisPressed][ipText], clHighlightText);
  EXPECT_EQ(btn[bisSelectedHot][ipText], clHighlightText);
  EXPECT_EQ(menu[misNormal][ipText], clWindowText);
  EXPECT_EQ(menu[misDisabled][ipText], clGrayText);
  EXPECT_EQ(menu[misHot][ipText], clWindowText);
  // Without a border colour of its own the popup frames in the style's button text.
  EXPECT_EQ(Theme()->GetPopupFrameColor(), kLight.BtnText);
  // The window and panel caption texts are the style's font colours, converted.
  EXPECT_EQ(Theme()->GetWinFrameColors()[wfsActive][wfpCaptionText], kLight.WindowText);
  EXPECT_EQ(Theme()->GetPnlFrameColors()[wfsInactive][wfpCaptionText], kLight.GrayText);
}

// Uses its own scope instead of the fixture because it needs the counting theme and a known number
// of builds from the start.
TEST(VclStyleThemeCache, StyleNameChangeRebuildsOnceAndBroadcastsTheSystemChangeSteps) {
  StyleScope style;
  SetStyle(u"Light", kLight);
  TOwned<CountingTheme> theme(NewObject<CountingTheme>(u"Default"));
  using M = std::tuple<Cardinal, NativeInt, NativeInt>;
  std::vector<M> seen;
  int key;
  // The address of key serves as the subscriber's identity, and the same address is needed to
  // unsubscribe. The handler holds a reference to seen, so it has to be removed before that vector
  // goes away. Subscribing after the theme exists keeps its creation out of the record.
  AddTBXSysChangeNotification(&key, [&](TMessage& m) { seen.emplace_back(m.Msg, m.WParam, m.LParam); });
  EXPECT_EQ(theme->Builds, 1);
  EXPECT_EQ(theme->GetToolbarColor(), kLight.Face);
  // The style name still matches, so a read returns the cached colour without building again.
  EXPECT_EQ(theme->Builds, 1);
  EXPECT_TRUE(seen.empty());

  SetStyle(u"Dark", kDark);
  // This read, not the style change above it, is what discovers the new name. The rebuild
  // therefore happens inside the getter, which already returns the dark face colour.
  EXPECT_EQ(theme->GetToolbarColor(), kDark.Face);
  // The reader's rebuild, then step 1 of the system change rebuilds once more.
  EXPECT_EQ(theme->Builds, 3);
  // The theme has stored the new name, so the reads below find it unchanged and neither rebuild
  // nor broadcast again.
  EXPECT_EQ(theme->VclStyleName(), u"Dark");
  EXPECT_EQ(seen, (std::vector<M>{{TBX_SYSCOMMAND, 1, 0}, {TBX_SYSCOMMAND, 2, 0}, {TBX_SYSCOMMAND, 3, 0}}));

  seen.clear();
  theme->GetPopupColor();
  theme->GetViewColor(VT_TOOLBAR);
  EXPECT_EQ(theme->Builds, 3);
  EXPECT_TRUE(seen.empty());
  // Only the test's own handler is removed. The theme still reacts to system changes, as the next
  // count shows by going from 3 to 4.
  RemoveTBXSysChangeNotification(&key);
  // A system change from elsewhere rebuilds on its first step only.
  TBXSysChanged();
  EXPECT_EQ(theme->Builds, 4);
}

TEST(VclStyleThemeCache, SharedGlyphListLivesWithTheInstances) {
  StyleScope style;
  // Other instances may be alive already, so the counts are compared with this starting value and
  // not with zero.
  const Integer before = TkwTBXVclStyleTheme::InstanceCount();
  TOwned<TkwTBXVclStyleTheme> a(NewObject<TkwTBXVclStyleTheme>(u"Default"));
  TImageList* glyphs = TkwTBXVclStyleTheme::Glyphs();
  ASSERT_NE(glyphs, nullptr);
  EXPECT_EQ(glyphs->Width(), 16);
  // The second instance has to find the existing list and reuse it; a new list would leave
  // pointers taken earlier out of date.
  TOwned<TkwTBXVclStyleTheme> b(NewObject<TkwTBXVclStyleTheme>(u"Default"));
  EXPECT_EQ(TkwTBXVclStyleTheme::Glyphs(), glyphs);
  EXPECT_EQ(TkwTBXVclStyleTheme::InstanceCount(), before + 2);
  // Releasing the instance that was created first must not free the list, because the second one
  // still uses it.
  a.reset();
  EXPECT_EQ(TkwTBXVclStyleTheme::Glyphs(), glyphs);
  b.reset();
  EXPECT_EQ(TkwTBXVclStyleTheme::InstanceCount(), before);
  // The list goes away with the last instance, which b is only if none existed before this test.
  if (before == 0) EXPECT_EQ(TkwTBXVclStyleTheme::Glyphs(), nullptr);
}

// The last case sits right at the middle: two channels of 0x7F7F80 are 127 and one is 128, and
// this still counts as dark. Pure 0x0000FF is dark too, although one of its channels is at the
// maximum.
TEST_F(VclStyleTheme, DarknessJudgesTheWindowColour) {
  const struct {
    TColor Window;
    bool Dark;
  } cases[] = {{0x3C3C3C, true}, {0xC8C8C8, false}, {0x0000FF, true}, {0xFFFFFF, false}, {0x7F7F80, true}};
  for (const auto& c : cases) {
    // The style name stays the same through the loop while the answer alternates, so darkness has
    // to be judged from the current colour and not from anything cached by name.
    StyleServices().SetStyleColor(scWindow, c.Window);
    EXPECT_EQ(Theme()->IsDarkTheme(), c.Dark) << std::hex << c.Window;
  }
  // Without styles the system window colour counts, and every style colour is that colour.
  StyleServices().SetEnabled(false);
  // A dark value is planted while styles are off. If the theme still looked at the style table,
  // the next check would report a dark theme.
  StyleServices().SetStyleColor(scWindow, 0x101010);
  EXPECT_EQ(Theme()->IsDarkTheme(), false);
  // The 0x00ABCD stored for list boxes is ignored while styles are disabled, and so is the
  // difference between list box and border.
  EXPECT_EQ(Theme()->GetStyleColor(scListBox), TColor(ColorToRGB(clWindow)));
  EXPECT_EQ(Theme()->GetStyleColor(scBorder), TColor(ColorToRGB(clWindow)));
  EXPECT_EQ(Theme()->GetSystemColor(clBtnFace), TColor(ColorToRGB(clBtnFace)));
  EXPECT_FALSE(Theme()->GetStylesEnabled());
  StyleServices().SetEnabled(true);
  // The stored colours survive the disabled period and count again as soon as styles are back on.
  EXPECT_EQ(Theme()->GetStyleColor(scListBox), 0x00ABCD);
  EXPECT_EQ(Theme()->GetSystemColor(clBtnFace), kLight.Face);
}

TEST_F(VclStyleTheme, MetricsAndMargins) {
  // Pairs of metric index and value. The last two, 0 and 11, are indexes the theme does not know,
  // for which it answers -1.
  const std::pair<Integer, Integer> ints[] = {{10, 12}, {20, 8}, {21, 3},  {33, 3}, {34, 3}, {35, 3},
                                              {32, 5},  {36, 2}, {37, 2},  {61, 2}, {62, 2}, {50, 6},
                                              {60, 1},  {66, 1}, {65, 14}, {0, -1}, {11, -1}};
  for (auto [index, value] : ints) EXPECT_EQ(Theme()->GetIntegerMetrics(index), value) << index;
  for (Integer i = 0; i < 10; ++i)
    EXPECT_EQ(Theme()->GetBooleanMetrics(i), i == 1 || i == 3 || i == 6 || i == 7) << i;
  // Metrics are scaled from 96 pixels per inch: 12 * 144 / 96 = 18, and at 96 the value stays 12.
  EXPECT_EQ(Theme()->GetIntegerMetricsPPI(10, 144), 18);
  EXPECT_EQ(Theme()->GetIntegerMetricsPPI(10, 96), 12);
  // -144 div 96 truncates toward zero.
  EXPECT_EQ(Theme()->GetIntegerMetricsPPI(999, 144), -1);
  // 8 * 120 / 96 = 10.
  EXPECT_EQ(Theme()->GetIntegerMetricsPPI(20, 120), 10);

  auto margins = [&](Integer id) {
    // Filled with nines so that a field GetMargins leaves untouched shows up. Id 4 below therefore
    // proves that zeros are really written for it. The tuple runs left, right, top, bottom.
    TTBXMargins m{9, 9, 9, 9};
    Theme()->GetMargins(id, m);
    return std::tuple(m.LeftWidth, m.RightWidth, m.TopHeight, m.BottomHeight);
  };
  EXPECT_EQ(margins(1), std::tuple(2, 2, 2, 2));
  EXPECT_EQ(margins(2), std::tuple(1, 1, 3, 3));
  EXPECT_EQ(margins(3), std::tuple(1, 3, 1, 1));
  EXPECT_EQ(margins(4), std::tuple(0, 0, 0, 0));
  TTBXMargins view{9, 9, 9, 9};
  Theme()->GetViewMargins(VT_TOOLBAR, view);
  EXPECT_EQ(view.LeftWidth + view.RightWidth + view.TopHeight + view.BottomHeight, 0);
  EXPECT_EQ(Theme()->GetPopupShadowType(), 0);

  auto border = [&](Integer view) {
    // The nines again expose a border that is not written, which matters most for view 0, where
    // the answer has to be an explicit zero.
    TPoint p{9, 9};
    Theme()->GetViewBorder(view, p);
    return p;
  };
  EXPECT_EQ(border(VT_TOOLBAR), (TPoint{2, 2}));
  // The floating flag widens the border: a docked toolbar has 2, a floating one 3, and a dock
  // panel that is floating and resizable 4.
  EXPECT_EQ(border(VT_DOCKPANEL | TVT_FLOATING | TVT_RESIZABLE), (TPoint{4, 4}));
  EXPECT_EQ(border(VT_TOOLBAR | TVT_FLOATING), (TPoint{3, 3}));
  EXPECT_EQ(border(PVT_POPUPMENU), (TPoint{1, 2}));
  EXPECT_EQ(border(PVT_LISTBOX), (TPoint{2, 2}));
  EXPECT_EQ(border(0), (TPoint{0, 0}));
}

// Both functions work on the item description alone, so no style services or theme are set up.
TEST(VclStyleThemeStates, ItemDescriptionsMapToButtonAndMenuStates) {
  // The rows run from the strongest rule to the weakest. Disabled wins over everything, and only a
  // keyboard hover makes it disabled-hot. For buttons a popup parent then beats pushed, pushed
  // beats selected, and selected combines with hover. Menu states look at enabled and hover only,
  // so a selected, pushed popup parent without hover is still misNormal.
  const struct {
    bool Enabled;
    THoverKind Hover;
    bool Selected, Pushed, PopupParent;
    TBtnItemState Btn;
    TMenuItemState Menu;
  } cases[] = {
      {false, hkKeyboardHover, false, false, false, bisDisabledHot, misDisabledHot},
      {false, hkMouseHover, true, true, true, bisDisabled, misDisabled},
      {false, hkNone, false, false, false, bisDisabled, misDisabled},
      {true, hkNone, true, true, true, bisPopupParent, misNormal},
      {true, hkMouseHover, true, true, false, bisPressed, misHot},
      {true, hkKeyboardHover, true, false, false, bisSelectedHot, misHot},
      {true, hkNone, true, false, false, bisSelected, misNormal},
      {true, hkMouseHover, false, false, false, bisHot, misHot},
      {true, hkNone, false, false, false, bisNormal, misNormal},
  };
  for (const auto& c : cases) {
    TkwTBXItemInfo i = Item(VT_TOOLBAR, c.Enabled, c.Hover, c.Selected, c.Pushed);
    i.IsPopupParent = c.PopupParent;
    EXPECT_EQ(GetBtnItemState(i), c.Btn);
    EXPECT_EQ(GetMenuItemState(i), c.Menu);
  }
}

TEST_F(VclStyleTheme, PartAndViewColours) {
  const Integer embedded = VT_TOOLBAR | TVT_EMBEDDED;
  // Menu items of a popup menu take the menu colours; toolbar-style items there take the buttons'.
  EXPECT_EQ(Theme()->GetPartColor(Item(PVT_POPUPMENU, true, hkMouseHover), ipBody), kLight.Highlight);
  EXPECT_EQ(Theme()->GetPartColor(Item(PVT_POPUPMENU), ipText), clWindowText);
  TkwTBXItemInfo styled = Item(PVT_POPUPMENU);
  styled.ItemOptions = IO_TOOLBARSTYLE;
  // The toolbar style option switches the item to the button table although its view is a popup
  // menu: the text is now clBtnText where the plain item gave clWindowText.
  EXPECT_EQ(Theme()->GetPartColor(styled, ipText), clBtnText);
  // Embedded toolbars fill what has no colour of its own.
  EXPECT_EQ(Theme()->GetPartColor(Item(embedded), ipBody), kLight.Face);
  EXPECT_EQ(Theme()->GetPartColor(Item(embedded), ipFrame), kLight.Shadow);
  // Without the embedded flag the missing frame colour stays clNone, so nothing is filled in for
  // ordinary toolbars.
  EXPECT_EQ(Theme()->GetPartColor(Item(VT_TOOLBAR), ipFrame), clNone);
  // The two getters disagree for a selected embedded item. GetBtnColor gives the window frame
  // colour 0x646464, while GetPartColor on the next line gives the highlight 0xD77800. For an idle
  // embedded item both give the shadow colour.
  EXPECT_EQ(Theme()->GetBtnColor(Item(embedded, true, hkNone, true), ipFrame), kLight.WindowFrame);
  EXPECT_EQ(Theme()->GetPartColor(Item(embedded, true, hkNone, true), ipFrame), kLight.Highlight);
  EXPECT_EQ(Theme()->GetBtnColor(Item(embedded), ipFrame), kLight.Shadow);
  // A clNone body falls back to the view's colour.
  EXPECT_EQ(Theme()->GetItemColor(Item(PVT_POPUPMENU)), kLight.Window);
  EXPECT_EQ(Theme()->GetItemColor(Item(VT_TOOLBAR, true, hkMouseHover)), kLight.Highlight);
  EXPECT_EQ(Theme()->GetItemImageBackground(Item(PVT_POPUPMENU)), kLight.Window);
  EXPECT_EQ(Theme()->GetItemTextColor(Item(VT_TOOLBAR, false)), clGrayText);

  // View 0 carries no known flag and ends at the face colour, the same one menu bars and toolbars
  // use.
  const std::pair<Integer, TColor> views[] = {{TVT_MENUBAR, kLight.Face},
                                              {VT_TOOLBAR, kLight.Face},
                                              {PVT_POPUPMENU, kLight.Window},
                                              {PVT_LISTBOX, 0x00ABCD},
                                              {PVT_TOOLBOX, kLight.Window},
                                              {VT_DOCKPANEL, kLight.Window},
                                              {0, kLight.Face}};
  for (auto [view, color] : views) EXPECT_EQ(Theme()->GetViewColor(view), color) << std::hex << view;

  TkwTBXItemInfo hot = Item(VT_TOOLBAR, true, hkMouseHover);
  // Null for the first and last arguments means that the offset has to come from the item
  // description alone. Only a plainly hot button lifts its image by a pixel up and to the left.
  EXPECT_EQ(Theme()->GetImageOffset(nullptr, hot, nullptr), (TPoint{-1, -1}));
  EXPECT_EQ(Theme()->GetImageOffset(nullptr, Item(VT_TOOLBAR), nullptr), (TPoint{0, 0}));
  EXPECT_EQ(Theme()->GetImageOffset(nullptr, Item(VT_TOOLBAR, true, hkMouseHover, true), nullptr),
            (TPoint{0, 0}));
  hot.Pushed = true;
  EXPECT_EQ(Theme()->GetImageOffset(nullptr, hot, nullptr), (TPoint{0, 0}));
  // A popup parent gets the lift back even when pushed, in line with the button states, where
  // popup parent outranks pushed.
  hot.IsPopupParent = true;
  EXPECT_EQ(Theme()->GetImageOffset(nullptr, hot, nullptr), (TPoint{-1, -1}));
}

TEST_F(VclStyleTheme, StylePartsAreDrawnAsStyleElements) {
  auto b = WhiteBitmap(60, 40);
  TCanvas* c = b->Canvas();
  const TRect r{2, 2, 30, 22};
  // The two bars resolve the same flags differently. With both mouse hover and selection a menu
  // bar item is simply hot, while a tool button has an element of its own for checked and hot
  // together. A keyboard hover alone leaves a menu bar item normal.
  const struct {
    TkwTBXItemInfo Info;
    const char16_t* Element;
  } buttons[] = {
      {Item(TVT_MENUBAR, false), se::MenuBarItemDisabled},
      {Item(TVT_MENUBAR, true, hkMouseHover, true), se::MenuBarItemHot},
      {Item(TVT_MENUBAR, true, hkNone, true), se::MenuBarItemPushed},
      {Item(TVT_MENUBAR, true, hkNone, false, true), se::MenuBarItemPushed},
      {Item(TVT_MENUBAR, true, hkMouseHover), se::MenuBarItemHot},
      {Item(TVT_MENUBAR, true, hkKeyboardHover), se::MenuBarItemNormal},
      {Item(VT_TOOLBAR, false), se::ToolButtonDisabled},
      {Item(VT_TOOLBAR, true, hkKeyboardHover, true), se::ToolButtonCheckedHot},
      {Item(VT_TOOLBAR, true, hkNone, true), se::ToolButtonChecked},
      {Item(VT_TOOLBAR, true, hkNone, false, true), se::ToolButtonPressed},
      {Item(VT_TOOLBAR, true, hkMouseHover), se::ToolButtonHot},
      {Item(VT_TOOLBAR), se::ToolButtonNormal},
  };
  for (const auto& t : buttons) {
    // The log collects draws until it is cleared, so without this the size check would fail from
    // the second case on.
    StyleServices().ClearDrawLog();
    Theme()->PaintButton(c, r, t.Info);
    ASSERT_EQ(StyleServices().DrawLog().size(), 1u);
    EXPECT_EQ(StyleServices().DrawLog()[0].Element, String(t.Element));
    EXPECT_EQ(StyleServices().DrawLog()[0].Rect, r);
  }

  // Halves of a split popup parent overlap by a pixel.
  TkwTBXItemInfo split = Item(VT_TOOLBAR);
  split.IsPopupParent = true;
  split.ComboPart = cpSplitLeft;
  StyleServices().ClearDrawLog();
  Theme()->PaintButton(c, r, split);
  // The left half grows to the right, from 30 to 31, and the right half below grows to the left,
  // from 2 to 1. Two halves placed side by side thus share their border columns and show no seam.
  EXPECT_EQ(StyleServices().DrawLog()[0].Rect, (TRect{2, 2, 31, 22}));
  split.ComboPart = cpSplitRight;
  StyleServices().ClearDrawLog();
  Theme()->PaintButton(c, r, split);
  EXPECT_EQ(StyleServices().DrawLog()[0].Rect, (TRect{1, 2, 30, 22}));
  // ... and the right half gets its arrow, in the popup parent's text colour.
  EXPECT_EQ(Px(b.get(), 14, 11), kLight.BtnText);
  // The arrow is centred in the rectangle passed in, not in the widened one: (2 + 30) / 2 = 16
  // puts the tip at (16, 13). Centring between 1 and 30 would move it to x = 15.
  EXPECT_EQ(Px(b.get(), 16, 13), kLight.BtnText);

  // In design mode an unselected item is only framed.
  TkwTBXItemInfo design = Item(VT_TOOLBAR);
  design.ItemOptions = IO_DESIGNING;
  StyleServices().ClearDrawLog();
  Theme()->PaintButton(c, {40, 2, 50, 12}, design);
  // An empty log shows that the frame was drawn directly on the canvas. The rectangle lies to the
  // right of the earlier paints, so its middle is still white unless this call fills it.
  EXPECT_TRUE(StyleServices().DrawLog().empty());
  EXPECT_EQ(Px(b.get(), 40, 2), MixColors(clBtnShadow, clBtnFace, 100));
  EXPECT_EQ(Px(b.get(), 45, 7), kWhite);

  // Popup menus and tool boxes: the background element clipped, then the border one pixel inside.
  StyleServices().ClearDrawLog();
  Theme()->PaintBackgnd(c, r, r, r, clRed, false, PVT_POPUPMENU);
  // ASSERT stops the test here if an entry is missing, because the following lines index the log.
  ASSERT_EQ(StyleServices().DrawLog().size(), 2u);
  EXPECT_EQ(StyleServices().DrawLog()[0].Element, String(se::PopupMenuBackground));
  EXPECT_EQ(StyleServices().DrawLog()[1].Element, String(se::PopupBorders));
  EXPECT_EQ(StyleServices().DrawLog()[1].Rect, (TRect{3, 3, 29, 21}));
  // Other views fill with the colour unless transparent.
  Theme()->PaintBackgnd(c, r, {40, 20, 50, 30}, {40, 20, 50, 30}, clRed, true, VT_TOOLBAR);
  EXPECT_EQ(Px(b.get(), 45, 25), kWhite);
  // The transparent call has to come first. Both calls use the same rectangle, and red left over
  // from an opaque fill would hide a transparent call that painted by mistake.
  Theme()->PaintBackgnd(c, r, {40, 20, 50, 30}, {40, 20, 50, 30}, clRed, false, VT_TOOLBAR);
  EXPECT_EQ(Px(b.get(), 45, 25), clRed);

  // Menu item frames only in the hot states.
  const std::tuple<bool, THoverKind, const char16_t*> frames[] = {
      {true, hkMouseHover, se::PopupItemHot},
      {false, hkKeyboardHover, se::PopupItemDisabledHot},
      {true, hkNone, nullptr},
      {false, hkNone, nullptr}};
  for (auto [enabled, hover, element] : frames) {
    StyleServices().ClearDrawLog();
    Theme()->PaintMenuItemFrame(c, r, Item(PVT_POPUPMENU, enabled, hover));
    // A null element means that nothing may be drawn. For the others, at(0) turns an empty log
    // into an exception instead of an invalid read.
    if (!element)
      EXPECT_TRUE(StyleServices().DrawLog().empty());
    else
      EXPECT_EQ(StyleServices().DrawLog().at(0).Element, String(element));
  }
  // A checked item's image margin shows the hot item element one pixel inside.
  TkwTBXItemInfo checked = Item(PVT_POPUPMENU, true, hkNone, true);
  // The image margin is two pixels wider than PopupMargin, so it covers x from 0 to 22 here. One
  // pixel inside on each side gives the expected rectangle (1, 1, 21, 19).
  checked.PopupMargin = 20;
  StyleServices().ClearDrawLog();
  Theme()->PaintMenuItem(c, {0, 0, 60, 20}, checked);
  ASSERT_EQ(StyleServices().DrawLog().size(), 1u);
  EXPECT_EQ(StyleServices().DrawLog()[0].Rect, (TRect{1, 1, 21, 19}));
}

TEST_F(VclStyleTheme, CheckMarkArrowsAndChevronAtTheirPoints) {
  SetElementTexts();
  const TColor text = 0x000201;
  auto b = WhiteBitmap(40, 40);
  TkwTBXItemInfo i = Item(VT_TOOLBAR);
  // Height 32: u = 2, centre (16, 16), so cx = 12, cy = 18.
  Theme()->PaintCheckMark(b->Canvas(), {0, 0, 32, 32}, i);
  // In units of u the upper edge runs from (cx - 2u, cy - 2u) = (8, 14) down to (cx, cy) = (12,
  // 18) and up to (cx + 4u, cy - 4u) = (20, 10). The remaining points lie up to u = 2 pixels
  // lower, inside the thickness of the stroke.
  for (TPoint p : {TPoint{8, 14}, TPoint{10, 16}, TPoint{12, 18}, TPoint{16, 14}, TPoint{20, 10},
                   TPoint{20, 11}, TPoint{16, 16}, TPoint{12, 20}, TPoint{8, 16}})
    EXPECT_EQ(Px(b.get(), p.X, p.Y), text) << p.X << "," << p.Y;
  EXPECT_EQ(Px(b.get(), 12, 24), kWhite);
  EXPECT_EQ(Px(b.get(), 4, 14), kWhite);

  // A fresh bitmap, so that the check mark's pixels cannot pass for the arrow's.
  b = WhiteBitmap(20, 20);
  Theme()->PaintDropDownArrow(b->Canvas(), {0, 0, 20, 20}, i);
  // Centred on (10, 10), the arrow is five pixels wide at y = 9 and narrows to one at y = 11; the
  // rows above and below it stay white.
  EXPECT_EQ(Px(b.get(), 8, 9), text);
  EXPECT_EQ(Px(b.get(), 12, 9), text);
  EXPECT_EQ(Px(b.get(), 10, 11), text);
  EXPECT_EQ(Px(b.get(), 10, 8), kWhite);
  EXPECT_EQ(Px(b.get(), 10, 12), kWhite);
  b = WhiteBitmap(20, 20);
  i.IsVertical = true;
  Theme()->PaintDropDownArrow(b->Canvas(), {0, 0, 20, 20}, i);
  // For a vertical bar the arrow points left: its base is the column x = 10 from y = 7 to 11 and
  // its tip is at (8, 9).
  EXPECT_EQ(Px(b.get(), 10, 7), text);
  EXPECT_EQ(Px(b.get(), 10, 11), text);
  EXPECT_EQ(Px(b.get(), 8, 9), text);
  EXPECT_EQ(Px(b.get(), 11, 9), kWhite);

  // The button under the chevron is the style element, filled in the window colour here.
  // Horizontal chevron: 8 by 5, centred, 4 pixels below the top; first row 0xCC.
  b = WhiteBitmap(16, 16);
  i.IsVertical = false;
  Theme()->PaintChevron(b->Canvas(), {0, 0, 16, 16}, i);
  // The glyph's bits are read from the high end: 0xCC is 1100 1100, which sets x = 4, 5, 8 and 9
  // in a glyph that starts at (16 - 8) / 2 = 4.
  const bool row0[8] = {1, 1, 0, 0, 1, 1, 0, 0};
  for (Integer x = 0; x < 8; ++x) EXPECT_EQ(Px(b.get(), 4 + x, 4) == text, row0[x]) << x;
  EXPECT_EQ(Px(b.get(), 6, 6), text);  // 0x33: third row starts two pixels in
  // The surroundings are 0xFFFFFE and not the bitmap's 0xFFFFFF, which shows that the button was
  // painted before the glyph went on top.
  EXPECT_EQ(Px(b.get(), 4, 6), kLight.Window);
  EXPECT_EQ(Px(b.get(), 4, 3), kLight.Window);
  EXPECT_EQ(Px(b.get(), 4, 9), kLight.Window);
  // Vertical: 5 by 8 from 9 to 4 pixels left of the right edge; rows 0x88, 0xD8.
  b = WhiteBitmap(16, 16);
  i.IsVertical = true;
  Theme()->PaintChevron(b->Canvas(), {0, 0, 16, 16}, i);
  // The glyph starts at 16 - 9 = 7, and of each byte only the top five bits matter. 0x88 is 10001
  // 000 and sets x = 7 and 11; 0xD8 is 11011 000, which adds x = 8 in the second row.
  EXPECT_EQ(Px(b.get(), 7, 4), text);
  EXPECT_EQ(Px(b.get(), 11, 4), text);
  EXPECT_EQ(Px(b.get(), 8, 4), kLight.Window);
  EXPECT_EQ(Px(b.get(), 8, 5), text);
  EXPECT_EQ(Px(b.get(), 12, 4), kLight.Window);
}

TEST_F(VclStyleTheme, MenuItemSplitLineAndSubMenuTriangle) {
  SetElementTexts();
  const TColor text = 0x000101, disabledText = 0x000102;
  auto b = WhiteBitmap(100, 40);
  TkwTBXItemInfo i = Item(PVT_POPUPMENU);
  // The two options are drawn independently, the split line for the combo and the triangle for the
  // sub-menu, so a single paint checks both.
  i.ItemOptions = IO_COMBO | IO_SUBMENUITEM;
  // Split line at Right - 13 - 1 = 86 from Top + 1 to Bottom - 1 (end pixel left out).
  Theme()->PaintMenuItem(b->Canvas(), {0, 0, 100, 20}, i);
  EXPECT_EQ(Px(b.get(), 86, 0), kWhite);
  EXPECT_EQ(Px(b.get(), 86, 1), kLight.Shadow);
  // Bottom - 1 is 19, and since the end pixel is left out, row 18 is the last one painted.
  EXPECT_EQ(Px(b.get(), 86, 18), kLight.Shadow);
  EXPECT_EQ(Px(b.get(), 86, 19), kWhite);
  // Triangle at x = 100 - 8 - 1 = 91, y = 10, pointing right.
  EXPECT_EQ(Px(b.get(), 91, 7), text);
  // The base covers rows 7 to 13 at x = 91 and loses a row at each end per column, so x = 92 spans
  // 8 to 12 and the tip at x = 94 is the single row 10.
  EXPECT_EQ(Px(b.get(), 91, 13), text);
  EXPECT_EQ(Px(b.get(), 94, 10), text);
  EXPECT_EQ(Px(b.get(), 92, 12), text);
  EXPECT_EQ(Px(b.get(), 95, 10), kWhite);
  EXPECT_EQ(Px(b.get(), 91, 5), kWhite);
  // Disabled: the line takes the text colour; hovered by the mouse: the frame colour. The
  // triangle of an item lower down sits at that item's middle.
  i.Enabled = false;
  // Painted in the lower half of the bitmap, which is still white. The rectangle starts at 20, so
  // its middle is 30; a triangle placed from the height alone would land at 10.
  Theme()->PaintMenuItem(b->Canvas(), {0, 20, 100, 40}, i);
  EXPECT_EQ(Px(b.get(), 86, 21), disabledText);
  EXPECT_EQ(Px(b.get(), 94, 30), disabledText);
  i.Enabled = true;
  i.HoverKind = hkMouseHover;
  // Goes over the first item again, where the line was in the shadow colour, so a highlight pixel
  // at x = 86 must come from this call.
  Theme()->PaintMenuItem(b->Canvas(), {0, 0, 100, 20}, i);
  EXPECT_EQ(Px(b.get(), 86, 5), kLight.Highlight);
}

TEST_F(VclStyleTheme, SeparatorsFramesAndStatusParts) {
  auto b = WhiteBitmap(100, 40);
  TkwTBXItemInfo menu = Item(PVT_POPUPMENU);
  menu.PopupMargin = 20;
  // The margin is filled to PopupMargin + 2 = 22, making x = 21 its last column. The line sits at
  // half the height, y = 4, and starts at x = 29, leaving a gap of seven pixels after the margin.
  Theme()->PaintSeparator(b->Canvas(), {0, 0, 100, 8}, menu, true, true);
  EXPECT_EQ(Px(b.get(), 21, 0), kLight.Face);
  EXPECT_EQ(Px(b.get(), 22, 0), kWhite);
  EXPECT_EQ(Px(b.get(), 28, 4), kWhite);
  EXPECT_EQ(Px(b.get(), 29, 4), kLight.Shadow);
  EXPECT_EQ(Px(b.get(), 99, 4), kLight.Shadow);
  EXPECT_EQ(Px(b.get(), 50, 3), kWhite);
  // Not a line separator: only the margin.
  Theme()->PaintSeparator(b->Canvas(), {0, 10, 100, 18}, menu, true, false);
  EXPECT_EQ(Px(b.get(), 0, 10), kLight.Face);
  EXPECT_EQ(Px(b.get(), 50, 14), kWhite);
  // Toolbar-style horizontal and vertical separators.
  TkwTBXItemInfo bar = Item(VT_TOOLBAR);
  bar.ItemOptions = IO_TOOLBARSTYLE;
  Theme()->PaintSeparator(b->Canvas(), {0, 20, 40, 26}, bar, true, true);
  // With the toolbar style there is no margin, so the line starts at the left edge, halfway
  // between 20 and 26.
  EXPECT_EQ(Px(b.get(), 0, 23), kLight.Shadow);
  EXPECT_EQ(Px(b.get(), 0, 20), kWhite);
  Theme()->PaintSeparator(b->Canvas(), {50, 20, 58, 40}, bar, false, true);
  // The vertical line is at (50 + 58) / 2 = 54 and begins at the very top of the rectangle.
  EXPECT_EQ(Px(b.get(), 54, 20), kLight.Shadow);
  EXPECT_EQ(Px(b.get(), 53, 30), kWhite);

  b = WhiteBitmap(60, 30);
  // An idle embedded item has neither a frame nor a body colour of its own, so both the shadow
  // frame and the face fill come from the embedded fallback.
  Theme()->PaintFrame(b->Canvas(), {0, 0, 10, 10}, Item(VT_TOOLBAR | TVT_EMBEDDED));
  EXPECT_EQ(Px(b.get(), 0, 0), kLight.Shadow);
  EXPECT_EQ(Px(b.get(), 9, 9), kLight.Shadow);
  EXPECT_EQ(Px(b.get(), 5, 5), kLight.Face);
  // Status panels: part 1 ends two pixels short on the right; the frame is the style's shadow.
  Theme()->PaintStatusBar(b->Canvas(), {20, 0, 50, 10}, 1);
  EXPECT_EQ(Px(b.get(), 20, 5), kLight.Shadow);
  // The right edge moves from 50 to 48, which makes 47 the last painted column. Part 2 below keeps
  // the full width and reaches 49.
  EXPECT_EQ(Px(b.get(), 47, 5), kLight.Shadow);
  EXPECT_EQ(Px(b.get(), 49, 5), kWhite);
  Theme()->PaintStatusBar(b->Canvas(), {20, 12, 50, 22}, 2);
  EXPECT_EQ(Px(b.get(), 49, 17), kLight.Shadow);
  Theme()->PaintStatusBar(b->Canvas(), {0, 20, 10, 30}, 0);
  EXPECT_EQ(Px(b.get(), 5, 25), kLight.Face);
}

TEST_F(VclStyleTheme, DockedCloseCrossAndDragHandles) {
  SetElementTexts();
  const TColor text = 0x000201;
  auto b = WhiteBitmap(20, 60);
  TTBXToolbarInfo w;
  w.DragHandleStyle = DHS_SINGLE;
  // Handle (2, 2, 11, 58); a single one starts one pixel in, one column three pixels across.
  Theme()->PaintToolbarNCArea(b->Canvas(), {0, 0, 20, 60}, w);
  EXPECT_EQ(Px(b.get(), 0, 0), kLight.Face);
  // The column is centred in the handle: 2 + (9 - 3) / 2 = 5. A dot takes rows 3 to 5 and the next
  // begins at row 7, which leaves row 6 blank.
  EXPECT_EQ(Px(b.get(), 5, 3), Theme()->GetDragHandleColor1());
  EXPECT_EQ(Px(b.get(), 6, 4), Theme()->GetDragHandleColor1());
  EXPECT_EQ(Px(b.get(), 7, 5), Theme()->GetDragHandleColor2());
  EXPECT_EQ(Px(b.get(), 5, 7), Theme()->GetDragHandleColor1());
  EXPECT_EQ(Px(b.get(), 5, 6), kWhite);

  // With a close button the dots start five pixels below it; the button shows the 8 by 7 cross.
  b = WhiteBitmap(20, 60);
  w.CloseButtonState = CDBS_VISIBLE;
  w.DragHandleStyle = DHS_DOUBLE;
  Theme()->PaintToolbarNCArea(b->Canvas(), {0, 0, 20, 60}, w);
  // Close rectangle (2, 2, 11, 13): the cross at (2, 4); rows 0xC3, ..., 0x18.
  for (Integer x : {2, 3, 8, 9}) EXPECT_EQ(Px(b.get(), x, 4), text) << x;
  EXPECT_EQ(Px(b.get(), 4, 4), kWhite);
  // The cross is centred in the close rectangle at x = 2 + (9 - 8) / 2 = 2 and y = 2 + (11 - 7) /
  // 2 = 4. Its middle row is y = 7, where 0x18, or 0001 1000, sets x = 5 and 6.
  EXPECT_EQ(Px(b.get(), 5, 7), text);
  EXPECT_EQ(Px(b.get(), 6, 7), text);
  EXPECT_EQ(Px(b.get(), 4, 7), kWhite);
  EXPECT_EQ(Px(b.get(), 3, 17), kWhite);
  // The close button ends at 13, and 13 + 5 = 18 is the first dot row. Two columns of three pixels
  // with a gap of one are seven wide, so they start at x = 3 and x = 7.
  EXPECT_EQ(Px(b.get(), 3, 18), Theme()->GetDragHandleColor1());
  EXPECT_EQ(Px(b.get(), 7, 18), Theme()->GetDragHandleColor1());

  // No dots for a bar without a handle.
  b = WhiteBitmap(20, 60);
  // The description is reused from the double handle above, so the close button has to be switched
  // off again to leave the area empty.
  w.CloseButtonState = 0;
  w.DragHandleStyle = DHS_NONE;
  Theme()->PaintToolbarNCArea(b->Canvas(), {0, 0, 20, 60}, w);
  // Column 5 is where a single handle would put its dots; it is checked over the handle's full
  // height.
  for (Integer y = 2; y < 58; ++y) ASSERT_EQ(Px(b.get(), 5, y), kWhite) << y;
}

// Meant for judging the look by eye. It paints the parts in both palettes and saves two pictures
// to the temporary folder, and checks only the darkness and that the files exist.
TEST_F(VclStyleTheme, ThemeSheetForAPersonToLookAt) {
  const auto folder = std::filesystem::temp_directory_path() / "quillary-theme-sheets";
  std::filesystem::create_directories(folder);
  std::cout << "Theme sheets to look at: " << folder.string() << "\n";
  for (bool dark : {false, true}) {
    // The same theme object serves both passes and follows the palette through the name change.
    // The element colours are given again after this call because SetStyle clears the colours
    // first.
    SetStyle(dark ? u"Dark" : u"Light", dark ? kDark : kLight);
    TCustomStyleServices* s = &StyleServices();
    const StyleColors& sc = dark ? kDark : kLight;
    for (const char16_t* e :
         {se::ToolButtonHot, se::ToolButtonPressed, se::ToolButtonChecked, se::ToolButtonCheckedHot,
          se::MenuBarItemHot, se::MenuBarItemPushed, se::PopupItemHot, se::PopupItemDisabledHot})
      s->SetElementColor(e, se::Fill, sc.Highlight);
    for (const char16_t* e :
         {se::ToolButtonNormal, se::ToolButtonDisabled, se::MenuBarItemNormal, se::MenuBarItemDisabled})
      s->SetElementColor(e, se::Fill, sc.Face);
    s->SetElementColor(se::PopupMenuBackground, se::Fill, sc.Window);
    s->SetElementColor(se::PopupBorders, se::Border, sc.Shadow);
    for (const char16_t* e : {se::PushButtonNormal, se::PopupItemNormal, se::PopupItemHot})
      s->SetElementColor(e, se::Text, sc.BtnText);
    // The pressed button gets no text colour, so it shows the fallback to the system's highlight
    // text.
    s->SetElementColor(se::PushButtonHot, se::Text, sc.HighlightText);
    s->SetElementColor(se::PushButtonDisabled, se::Text, sc.GrayText);
    s->SetElementColor(se::PopupItemDisabled, se::Text, sc.GrayText);

    TkwTBXVclStyleTheme* t = Theme();
    EXPECT_EQ(t->IsDarkTheme(), dark);
    auto b = WhiteBitmap(420, 260);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(t->GetToolbarColor());
    c->FillRect({0, 0, 420, 260});
    const struct {
      bool Enabled;
      THoverKind Hover;
      bool Selected, Pushed;
    } states[] = {{true, hkNone, false, false},          {true, hkMouseHover, false, false},
                  {true, hkNone, false, true},           {true, hkNone, true, false},
                  {true, hkMouseHover, true, false},     {false, hkNone, false, false},
                  {false, hkKeyboardHover, false, false}};
    // The columns are 26 pixels apart. The seventh starts at 160 and ends at 182, which keeps the
    // state rows clear of the popup menu at x = 200; another state would still fit, two would not.
    Integer x = 4;
    for (const auto& st : states) {
      TkwTBXItemInfo i = Item(VT_TOOLBAR, st.Enabled, st.Hover, st.Selected, st.Pushed);
      t->PaintButton(c, {x, 4, x + 22, 26}, i);
      t->PaintCheckMark(c, {x, 4, x + 22, 26}, i);
      TkwTBXItemInfo m = i;
      m.ViewType = TVT_MENUBAR;
      t->PaintButton(c, {x, 30, x + 22, 52}, m);
      t->PaintDropDownArrow(c, {x, 30, x + 22, 52}, m);
      t->PaintChevron(c, {x, 56, x + 16, 78}, i);
      t->PaintMDIButton(c, {x, 82, x + 22, 104}, i, 0);
      // The hover kind is used as a truth value here, which relies on hkNone being zero.
      t->PaintFrameControl(c, {x, 108, x + 13, 121}, 1,
                           (st.Selected ? PFS_CHECKED : 0) | (st.Hover ? PFS_HOT : 0) |
                               (st.Pushed ? PFS_PUSHED : 0) | (st.Enabled ? 0 : PFS_DISABLED),
                           nullptr);
      t->PaintFrameControl(c, {x, 124, x + 13, 137}, 2, st.Selected ? PFS_CHECKED : 0, nullptr);
      t->PaintFrame(c, {x, 140, x + 22, 150},
                    Item(VT_TOOLBAR | TVT_EMBEDDED, st.Enabled, st.Hover, st.Selected));
      t->PaintEditFrame(c, {x, 154, x + 22, 170}, i, TTBXEditFrameInfo{0, 8});
      // Cycles through button types 1 to 4: x = 4 gives 1, x = 30 gives 2, x = 82 gives 4, and x =
      // 108 starts again at 1.
      t->PaintPageScrollButton(c, {x, 174, x + 16, 190}, 1 + (x / 26) % 4, st.Hover != hkNone);
      x += 26;
    }
    // A popup menu with items in their states, a separator and a split, sub-menu item.
    t->PaintBackgnd(c, {200, 4, 330, 130}, {200, 4, 330, 130}, {200, 4, 330, 130}, clNone, false,
                    PVT_POPUPMENU);
    Integer y = 6;
    for (const auto& st : states) {
      TkwTBXItemInfo i = Item(PVT_POPUPMENU, st.Enabled, st.Hover, st.Selected, st.Pushed);
      i.PopupMargin = 20;
      // Items are 16 pixels apart from y = 6, so the last three, at 70, 86 and 102, get the split
      // line and triangle: the selected hot one and both disabled ones.
      i.ItemOptions = y > 60 ? IO_SUBMENUITEM | IO_COMBO : 0;
      t->PaintMenuItem(c, {202, y, 328, y + 16}, i);
      t->PaintCaption(c, {226, y, 300, y + 16}, i, u"Item", DT_VCENTER | DT_SINGLELINE, false);
      y += 16;
    }
    TkwTBXItemInfo sep = Item(PVT_POPUPMENU);
    sep.PopupMargin = 20;
    // y has reached 6 + 7 * 16 = 118, so the separator ends at 124, still inside the popup that
    // was painted down to 130.
    t->PaintSeparator(c, {202, y, 328, y + 6}, sep, true, true);
    // Bars' non-client areas, docked and floating, and a dock panel.
    TTBXToolbarInfo bar;
    bar.DragHandleStyle = DHS_DOUBLE;
    bar.CloseButtonState = CDBS_VISIBLE;
    t->PaintToolbarNCArea(c, {340, 4, 362, 130}, bar);
    // The flag is added to the structure's default view type, so the second bar differs from the
    // docked one by floating, a hot close button and a caption.
    bar.ViewType |= TVT_FLOATING;
    bar.CloseButtonState = CDBS_VISIBLE | CDBS_HOT;
    bar.Caption = u"Floating toolbar with a long caption";
    t->PaintToolbarNCArea(c, {200, 140, 330, 190}, bar);
    TTBXDockPanelInfo panel;
    panel.Caption = u"Panel";
    panel.CloseButtonState = CDBS_VISIBLE;
    t->PaintDockPanelNCArea(c, {340, 140, 416, 190}, panel);
    TTBXWindowInfo window;
    window.Active = false;
    window.Caption = u"Inactive window";
    t->PaintFloatingBorder(c, {200, 196, 330, 232}, window);
    // Status bar: background, two panels and the size grip.
    t->PaintStatusBar(c, {0, 236, 420, 256}, 0);
    // The panels and the grip lie inside the background painted just before, so they have to
    // follow it.
    t->PaintStatusBar(c, {2, 238, 120, 254}, 1);
    t->PaintStatusBar(c, {122, 238, 300, 254}, 2);
    t->PaintStatusBar(c, {400, 238, 417, 255}, 3);
    // The file name depends on the palette, so the dark pass does not overwrite the light sheet; a
    // later run replaces both.
    b->SaveToFile(
        UTF8ToString((folder / (dark ? "default_theme_dark.png" : "default_theme_light.png")).string()));
    EXPECT_TRUE(
        std::filesystem::exists(folder / (dark ? "default_theme_dark.png" : "default_theme_light.png")));
  }
}

TEST_F(VclStyleTheme, MDIButtonsShowTheirGlyphsInTheTextColour) {
  SetElementTexts();
  const TColor text = 0x000201;
  // Counts the pixels that have exactly the text colour 0x000201, a value the palette does not
  // use, so the button's own painting is not mistaken for the glyph. A count leaves the test
  // independent of where in the button the glyph sits.
  auto glyphPixels = [&](Cardinal aKind) {
    auto b = WhiteBitmap(22, 22);
    Theme()->PaintMDIButton(b->Canvas(), {0, 0, 22, 22}, Item(VT_TOOLBAR), aKind);
    Integer n = 0;
    for (Integer y = 0; y < 22; ++y)
      for (Integer x = 0; x < 22; ++x) n += Px(b.get(), x, y) == text;
    return n;
  };
  // Close, minimise and restore have glyphs; maximise has none.
  EXPECT_GT(glyphPixels(0), 0);
  EXPECT_GT(glyphPixels(2), 0);
  EXPECT_GT(glyphPixels(3), 0);
  EXPECT_EQ(glyphPixels(1), 0);
  // Different counts show that close and minimise do not end up with the same picture.
  EXPECT_NE(glyphPixels(0), glyphPixels(2));
}

TEST(VclStyleThemeRegistration, DefaultIsTheStyleFollowingTheme) {
  // The lookup goes by the registered name and needs neither a theme instance nor style services.
  // The addresses are compared, so the registry has to hold the class's one static descriptor and
  // not a copy of it.
  EXPECT_EQ(GetTBXThemInfo(u"Default").ThemeClass, &TkwTBXVclStyleTheme::StaticClass());
  EXPECT_EQ(TkwTBXVclStyleTheme::StaticClass().GetSubMenu(), nullptr);
}
