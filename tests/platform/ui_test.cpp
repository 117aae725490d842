/*
 * Tests controls, menus, actions, image lists, style services and the theme registry. Message
 * tests attach recording handlers to a control and compare the log with the messages expected, in
 * order. The theme tests watch from two sides: a recording theme writes to a global log while a
 * registered control keeps its own. The current theme, the style services and the visual style
 * settings belong to the whole process, so a test that changes one resets it before it ends, and a
 * control leaves the notification list before it is freed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/classes/published.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/actions.h"
#include "platform/ui/controls.h"
#include "platform/ui/imglist.h"
#include "platform/ui/menus.h"
#include "platform/ui/styles.h"
#include "platform/ui/tbx_themes.h"

namespace quillary {
namespace {

struct TRecorded {
  Cardinal Msg;
  NativeInt WParam, LParam;
  bool operator==(const TRecorded&) const = default;
};

// A control that records the messages it is sent under the given numbers.
TControl* Recorder(std::vector<TRecorded>& aLog, std::initializer_list<Cardinal> aMessages,
                   TWinControl* aParent = nullptr) {
  TControl* c = NewObject<TControl>(nullptr);
  for (Cardinal m : aMessages)
    c->SetMessageHandler(m, [&aLog](TMessage& msg) {
      // The handler writes through a reference, so the log must outlive the control; the tests
      // declare the vector first and the TOwned after it.
      aLog.push_back({msg.Msg, msg.WParam, msg.LParam});
      // Perform answers 0 for a message without a handler, so 7 shows that the result came from
      // here.
      msg.Result = 7;
    });
  if (aParent) c->SetParent(aParent);
  return c;
}

TEST(Controls, MessagesReachTheirHandlerByNumberWithAResult) {
  std::vector<TRecorded> log;
  TOwned<TControl> c(Recorder(log, {WM_USER + 5}));
  EXPECT_EQ(c->Perform(WM_USER + 5, 1, 2), 7);
  EXPECT_EQ(c->Perform(WM_USER + 6, 1, 2), 0);  // no handler: the default does nothing
  EXPECT_EQ(log, (std::vector<TRecorded>{{WM_USER + 5, 1, 2}}));
}

TEST(Controls, EnabledSendsItsChangeOnlyWhenItChanges) {
  std::vector<TRecorded> log;
  TOwned<TControl> c(Recorder(log, {CM_ENABLEDCHANGED}));
  const Integer before = c->InvalidateCount();
  c->SetEnabled(true);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(c->InvalidateCount(), before);
  // The first call sends one CM_ENABLEDCHANGED and invalidates once; the repeat finds the value
  // unchanged and does neither.
  c->SetEnabled(false);
  c->SetEnabled(false);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_FALSE(c->Enabled());
  EXPECT_TRUE(c->Invalidated());
  EXPECT_EQ(c->InvalidateCount(), before + 1);
}

TEST(Controls, AParentFreesItsChildrenAndAFreedChildLeavesItsParent) {
  TOwned<TComponent> owner(NewObject<TComponent>(nullptr));
  TWinControl* parent = NewObject<TWinControl>(owner.get());
  // Panel a has an owner and a parent, b only a parent, so b depends on the parent to be freed.
  auto* a = NewObject<TPanel>(owner.get());
  auto* b = NewObject<TPanel>(nullptr);
  a->SetParent(parent);
  b->SetParent(parent);
  EXPECT_EQ(parent->ControlCount(), 2);
  a->Free();  // leaves both its owner and its parent
  EXPECT_EQ(parent->ControlCount(), 1);
  EXPECT_EQ(parent->Controls(0), b);
  EXPECT_EQ(owner->ComponentCount(), 1);
  EXPECT_THROW(parent->Controls(1), EListError);
  parent->Free();  // frees b, which has no owner
  EXPECT_FALSE(IsLiveObject(b));
  EXPECT_EQ(owner->ComponentCount(), 0);
}

TEST(Controls, OwnerFreeingAParentedChildLeavesNoDanglingPointer) {
  TOwned<TWinControl> parent(NewObject<TWinControl>(nullptr));
  {
    TOwned<TComponent> owner(NewObject<TComponent>(nullptr));
    // The inner scope frees the panel through its owner while the parent lives on, so the panel
    // has to take itself off the parent's list.
    NewObject<TPanel>(owner.get())->SetParent(parent.get());
    EXPECT_EQ(parent->ControlCount(), 1);
  }
  EXPECT_EQ(parent->ControlCount(), 0);
}

TEST(Controls, PixelsPerInchComeFromTheControlItsParentOrTheScreen) {
  TOwned<TWinControl> parent(NewObject<TWinControl>(nullptr));
  auto* child = NewObject<TControl>(nullptr);
  child->SetParent(parent.get());
  EXPECT_EQ(child->CurrentPPI(), 96);
  parent->SetCurrentPPI(144);
  EXPECT_EQ(child->CurrentPPI(), 144);
  // The control's own value wins over its parent's, which wins over the default: 96, then 144,
  // then 120.
  child->SetCurrentPPI(120);
  EXPECT_EQ(child->CurrentPPI(), 120);
}

TEST(Controls, AParentColouredControlShowsItsParentsColourUntilItGetsItsOwn) {
  TOwned<TWinControl> parent(NewObject<TWinControl>(nullptr));
  parent->SetColor(clRed);
  auto* child = NewObject<TPanel>(nullptr);
  child->SetParent(parent.get());
  EXPECT_FALSE(child->ParentColor());
  EXPECT_EQ(child->Color(), clBtnFace);
  child->SetParentColor(true);
  EXPECT_EQ(child->Color(), clRed);
  parent->SetColor(clBlue);
  EXPECT_EQ(child->Color(), clBlue);
  // Setting a colour ends ParentColor even when the value stays the same. That is why the child
  // keeps blue after the parent turns red.
  child->SetColor(clBlue);  // the same colour, now its own
  EXPECT_FALSE(child->ParentColor());
  parent->SetColor(clRed);
  EXPECT_EQ(child->Color(), clBlue);
}

TEST(Controls, EraseBackgroundFillsWithColourUnlessDoubleBuffered) {
  for (bool buffered : {false, true}) {
    TOwned<TPanel> panel(NewObject<TPanel>(nullptr));
    panel->SetBounds(0, 0, 3, 2);
    panel->SetColor(clRed);
    panel->SetDoubleBuffered(buffered);
    // One pixel wider and taller than the 3 by 2 panel, so the map also shows that the fill stops
    // at the panel's edge.
    TOwned<TBitmap> bmp = MakeOwned<TBitmap>(4, 3);
    bmp->Canvas()->Brush()->SetColor(clWhite);
    bmp->Canvas()->FillRect(TRect{0, 0, 4, 3});
    // The bitmap's handle travels in WParam as the surface to erase. The answer is 1 even when
    // double buffering leaves the pixels untouched.
    EXPECT_EQ(panel->Perform(WM_ERASEBKGND, reinterpret_cast<NativeInt>(bmp->Handle())), 1);
    std::string map;
    for (Integer y = 0; y < 3; ++y)
      for (Integer x = 0; x < 4; ++x) map += bmp->Canvas()->Pixels(x, y) == clRed ? '#' : '.';
    EXPECT_EQ(map, buffered ? "............" : "###.###.....") << buffered;
  }
  // A control that is not a windowed one has no erase of its own.
  TOwned<TControl> plain(NewObject<TControl>(nullptr));
  EXPECT_EQ(plain->Perform(WM_ERASEBKGND, 0), 0);
}

TEST(Controls, SpeedButtonsOfAGroupKeepOneDown) {
  TOwned<TWinControl> bar(NewObject<TWinControl>(nullptr));
  std::vector<TSpeedButton*> b;
  int clicks = 0;
  struct Counter {
    int* n;
    void Click(TObject*) { ++*n; }
  } counter{&clicks};
  for (int i = 0; i < 3; ++i) {
    b.push_back(NewObject<TSpeedButton>(nullptr));
    b[i]->SetParent(bar.get());
    b[i]->SetGroupIndex(1);
    b[i]->SetOnClick(MakeMethod<&Counter::Click>(&counter));
  }
  b[0]->Click();
  b[2]->Click();
  EXPECT_FALSE(b[0]->Down());
  EXPECT_TRUE(b[2]->Down());
  b[2]->Click();  // without AllowAllUp the last one stays down
  EXPECT_TRUE(b[2]->Down());
  b[1]->SetEnabled(false);
  b[1]->Click();
  EXPECT_FALSE(b[1]->Down());
  // Counts the click on b[0] and both on b[2]: a click on the button already down still fires, one
  // on a disabled button does not.
  EXPECT_EQ(clicks, 3);
}

TEST(Menus, FreeingAParentItemFreesItsSubItemsAndAFreedItemLeavesItsParent) {
  TOwned<TComponent> owner(NewObject<TComponent>(nullptr));
  TMainMenu* menu = NewObject<TMainMenu>(owner.get());
  auto* file = NewObject<TMenuItem>(owner.get());
  auto* open = NewObject<TMenuItem>(owner.get());
  // Has no owner, so it relies on its parent item to free it; the other two also belong to owner.
  auto* save = NewObject<TMenuItem>(nullptr);
  menu->Items()->Add(file);
  file->Add(open);
  file->Add(save);
  open->Free();
  EXPECT_EQ(file->Count(), 1);
  EXPECT_EQ(file->Items(0), save);
  file->Free();
  EXPECT_FALSE(IsLiveObject(save));
  EXPECT_EQ(menu->Items()->Count(), 0);
  EXPECT_EQ(owner->ComponentCount(), 1);  // the menu
  TMenuItem* root = menu->Items();
  auto* child = NewObject<TMenuItem>(nullptr);
  root->Add(child);
  EXPECT_THROW(child->Add(root), EMenuError);
}

TEST(Menus, CheckingARadioItemUnchecksItsGroupOnly) {
  TOwned<TMenuItem> parent(NewObject<TMenuItem>(nullptr));
  std::vector<TMenuItem*> items;
  const Byte groups[] = {1, 1, 1, 2};
  for (Byte g : groups) {
    auto* item = NewObject<TMenuItem>(nullptr);
    item->SetRadioItem(true);
    item->SetGroupIndex(g);
    item->SetAutoCheck(true);
    parent->Add(item);
    items.push_back(item);
  }
  items[0]->SetChecked(true);
  items[3]->SetChecked(true);
  // AutoCheck turns the click into a check, which clears items[0] in the same group and leaves
  // items[3] in group 2 alone.
  items[1]->Click();
  EXPECT_FALSE(items[0]->Checked());
  EXPECT_TRUE(items[1]->Checked());
  EXPECT_TRUE(items[3]->Checked());  // another group
  items[1]->Click();                 // a radio item only checks
  EXPECT_TRUE(items[1]->Checked());
  items[2]->SetEnabled(false);
  items[2]->Click();
  EXPECT_FALSE(items[2]->Checked());
}

TEST(Actions, LinksFollowChangesAndLetGoOfAFreedAction) {
  TOwned<TComponent> owner(NewObject<TComponent>(nullptr));
  auto* action = NewObject<TBasicAction>(owner.get());
  TOwned<TActionLink> link(NewObject<TActionLink>(nullptr));
  int changes = 0, runs = 0;
  struct Hear {
    int* n;
    void On(TObject*) { ++*n; }
  } heard{&changes}, ran{&runs};
  link->SetOnChange(MakeMethod<&Hear::On>(&heard));
  link->SetAction(action);
  action->SetOnExecute(MakeMethod<&Hear::On>(&ran));
  action->SetCaption(u"Bold");
  action->SetCaption(u"Bold");
  action->SetEnabled(false);
  // Counts the first caption and the disabling. Setting the same caption again, attaching the
  // action and giving it OnExecute are not changes.
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(link->Execute());  // disabled
  action->SetEnabled(true);
  EXPECT_TRUE(link->Execute());
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(action->ActionComponent(), nullptr);
  // The link does not own the action: freeing the action clears the link's pointer, and Execute
  // then answers false instead of reaching a dead object.
  action->Free();
  EXPECT_EQ(link->Action(), nullptr);
  EXPECT_FALSE(link->Execute());
}

TEST(Actions, PropertiesArePublished) {
  for (const char16_t* name :
       {u"Caption", u"Checked", u"Enabled", u"Hint", u"ImageIndex", u"Visible", u"OnExecute"})
    EXPECT_NE(GetPropInfo(&TBasicAction::StaticClass(), name), nullptr);
}

// A 2-image-wide strip: the first cell red with a magenta corner, the second blue.
TOwned<TBitmap> Strip() {
  TOwned<TBitmap> b(NewObject<TBitmap>(32, 16));
  for (Integer y = 0; y < 16; ++y)
    for (Integer x = 0; x < 32; ++x) b->Canvas()->SetPixels(x, y, x < 16 ? clRed : clBlue);
  b->Canvas()->SetPixels(0, 15, clFuchsia);
  return b;
}

TEST(ImageList, MaskedAddCutsStripsAndKeysOutTheMaskColour) {
  TOwned<TImageList> list(NewObject<TImageList>(nullptr));
  auto strip = Strip();
  // Images are 16 wide by default, so the 32-wide strip becomes two; the answer is the index of
  // the first one added.
  EXPECT_EQ(list->AddMasked(strip.get(), clFuchsia), 0);
  EXPECT_EQ(list->Count(), 2);
  TOwned<TBitmap> image(NewObject<TBitmap>()), mask(NewObject<TBitmap>());
  list->GetImages(0, image.get(), mask.get());
  EXPECT_EQ(image->Width(), 16);
  // In the mask, white marks a transparent pixel and black an opaque one.
  EXPECT_EQ(mask->Canvas()->Pixels(0, 15), clWhite);
  EXPECT_EQ(mask->Canvas()->Pixels(1, 15), clBlack);
  list->GetBitmap(1, image.get());
  EXPECT_EQ(image->Canvas()->Pixels(3, 3), clBlue);
  EXPECT_THROW(list->GetBitmap(2, image.get()), EInvalidOperation);

  // Drawn: the transparent pixel leaves the canvas alone.
  TOwned<TBitmap> canvas(NewObject<TBitmap>(16, 16));
  canvas->Canvas()->Brush()->SetColor(clWhite);
  canvas->Canvas()->FillRect(TRect{0, 0, 16, 16});
  list->Draw(canvas->Canvas(), 0, 0, 0);
  EXPECT_EQ(canvas->Canvas()->Pixels(0, 15), clWhite);
  EXPECT_EQ(canvas->Canvas()->Pixels(5, 5), clRed);
  // Disabled: the shape in the shadow colour, never the picture's own colour.
  list->Draw(canvas->Canvas(), 0, 0, 1, false);
  EXPECT_EQ(canvas->Canvas()->Pixels(5, 5), TColor(ColorToRGB(clBtnShadow)));

  // image still holds the blue second picture from GetBitmap(1). clNone names no mask colour, and
  // the replaced first picture comes back blue where it had been transparent.
  list->ReplaceMasked(0, image.get(), clNone);
  list->GetBitmap(0, image.get());
  EXPECT_EQ(image->Canvas()->Pixels(0, 15), clBlue);
  list->Delete(0);
  EXPECT_EQ(list->Count(), 1);
  list->SetSize(32, 32);  // a new size clears the list
  EXPECT_EQ(list->Count(), 0);
  // The strip is 32 by 16 and the images are now 32 by 32: the width decides how it is cut, and
  // the lower height does not stop the add.
  EXPECT_EQ(list->Add(strip.get(), nullptr), 0);
  EXPECT_EQ(list->Count(), 1);  // as wide as one image: added as it is
}

TEST(StyleServices, ColoursFallBackToTheSystemAndDrawingIsLogged) {
  TCustomStyleServices style;
  // style is a local object, so the global pointer must let go of it before the test returns; the
  // call with nullptr at the end does that.
  SetStyleServices(&style);
  EXPECT_EQ(&StyleServices(), &style);
  EXPECT_EQ(style.GetSystemColor(clBtnFace), TColor(ColorToRGB(clBtnFace)));
  style.SetSystemColor(clBtnFace, 0x123456);
  EXPECT_EQ(style.GetSystemColor(clBtnFace), 0x123456);
  EXPECT_EQ(style.GetStyleColor(scPanel), TColor(ColorToRGB(clWindow)));
  style.SetElementColor(u"Toolbar.Button.Hot", u"Fill", clLime);
  style.SetElementColor(u"Toolbar.Button.Hot", u"Border", clNavy);
  TOwned<TBitmap> b(NewObject<TBitmap>(10, 10));
  style.DrawElement(b->Canvas(), u"Toolbar.Button.Hot", TRect{0, 0, 10, 10});
  EXPECT_EQ(b->Canvas()->Pixels(5, 5), clLime);
  EXPECT_EQ(b->Canvas()->Pixels(0, 0), clNavy);
  ASSERT_EQ(style.DrawLog().size(), 1u);
  EXPECT_EQ(style.DrawLog()[0].Element, u"Toolbar.Button.Hot");
  SetStyleServices(nullptr);
  EXPECT_NE(&StyleServices(), &style);
}

// A theme that records what it sees while it is made and what system changes reach it.
std::vector<String> gThemeLog;

// Logs its own construction and each system command. The constructor is the place to see which
// theme was current while the new one was made; once TBXSetTheme returns, that moment is past.
class TRecordingTheme : public TTBXFlatTheme {
  QUILLARY_TBX_THEME_CLASS(TRecordingTheme, TTBXFlatTheme)
 public:
  explicit TRecordingTheme(const String& AName) : TTBXFlatTheme(AName) {
    gThemeLog.push_back(u"made " + AName + u" current=" +
                        (CurrentTheme() ? CurrentTheme()->Name() : u"none"));
    // What a theme's constructor may do: tell the bars; nothing may reach a freed theme.
    TBXBroadcast(WM_USER + 1, 0, 0);
  }
  void TBXSysCommand(TMessage& m) override {
    gThemeLog.push_back(Name() + u" sys " + IntToStr(static_cast<Integer>(m.WParam)));
  }

 protected:
  ~TRecordingTheme() override = default;
};

// Registers two recording themes for one test, leaving the current theme as it was.
struct TwoThemes {
  // Filled in before the constructor body runs, so it holds the name that was current before the
  // two registrations.
  String Saved = TBXCurrentTheme();
  TwoThemes() {
    gThemeLog.clear();
    RegisterTBXTheme(u"RecA", &TRecordingTheme::StaticClass());
    RegisterTBXTheme(u"RecB", &TRecordingTheme::StaticClass());
  }
  ~TwoThemes() {
    // Switching back comes first, so neither recording theme is the current one when its name is
    // taken out.
    TBXSetTheme(Saved);
    UnregisterTBXTheme(u"RecA");
    UnregisterTBXTheme(u"RecB");
  }
};

TEST(ThemePack, ASwitchReleasesTheOldThemeBeforeMakingTheNewAndSendsThreeMessages) {
  TwoThemes themes;
  std::vector<TRecorded> log;
  TOwned<TControl> c(Recorder(log, {TBM_THEMECHANGE}));
  AddThemeNotification(c.get());
  TBXSetTheme(u"RecA");
  TBXSetTheme(u"reca");  // another case of the same name: released and made again
  TBXSetTheme(u"NoSuchTheme");
  EXPECT_EQ(TBXCurrentTheme(), u"RecA");
  // Both entries say none because the old theme is released before the new one is made, and both
  // say RecA because a theme gets its name as registered, not as typed in the call.
  EXPECT_EQ(gThemeLog, (std::vector<String>{u"made RecA current=none", u"made RecA current=none"}));
  // WParam numbers the three steps of a switch and LParam is 1. Two switches give six messages.
  std::vector<TRecorded> three = {{TBM_THEMECHANGE, 1, 1}, {TBM_THEMECHANGE, 2, 1}, {TBM_THEMECHANGE, 3, 1}};
  std::vector<TRecorded> six = three;
  six.insert(six.end(), three.begin(), three.end());
  EXPECT_EQ(log, six);
  RemoveThemeNotification(c.get());
  TBXSetTheme(u"RecB");
  EXPECT_EQ(log.size(), 6u);
}

TEST(ThemePack, UseCountsShareOneInstanceAndTheLastReleaseFreesIt) {
  TwoThemes themes;
  TkwTBXTheme* a = GetTBXTheme(u"RecB");
  TkwTBXTheme* b = GetTBXTheme(u"RECB");
  EXPECT_EQ(a, b);
  EXPECT_EQ(GetTBXThemInfo(u"RecB").RefCount, 2);
  // The call sets the passed pointer to null and lowers the count from 2 to 1; b still points to
  // the live instance.
  ReleaseTBXTheme(a);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(GetTBXThemInfo(u"RecB").Instance, b);
  ReleaseTBXTheme(b);
  EXPECT_EQ(GetTBXThemInfo(u"RecB").Instance, nullptr);
}

TEST(ThemePack, RegisteringANameTwiceOrAskingForAnUnknownOneRaises) {
  TwoThemes themes;
  EXPECT_THROW(RegisterTBXTheme(u"RECA", &TTBXFlatTheme::StaticClass()), ETBXError);
  try {
    GetTBXThemInfo(u"Nope");
    FAIL();
  } catch (const ETBXError& e) {
    EXPECT_EQ(e.Message(), u"Unknown theme Nope");
  }
  EXPECT_THROW(RegisterTBXTheme(u"Abstract", &TkwTBXTheme::StaticClass()), ETBXError);
}

TEST(ThemePack, SystemChangesReachTheThemesAndTheNexusRelaysThemWithLParamZero) {
  TwoThemes themes;
  TBXSetTheme(u"RecA");
  // Drops the entry written when RecA was made, so that only system commands remain to compare.
  gThemeLog.clear();
  std::vector<TRecorded> log;
  TOwned<TControl> c(Recorder(log, {TBM_THEMECHANGE}));
  AddThemeNotification(c.get());
  TBXSysChanged();
  RemoveThemeNotification(c.get());
  EXPECT_EQ(gThemeLog, (std::vector<String>{u"RecA sys 1", u"RecA sys 2", u"RecA sys 3"}));
  EXPECT_EQ(log, (std::vector<TRecorded>{
                     {TBM_THEMECHANGE, 1, 0}, {TBM_THEMECHANGE, 2, 0}, {TBM_THEMECHANGE, 3, 0}}));
}

TEST(ThemePack, AControlThatLeavesDuringABroadcastIsNotCalled) {
  std::vector<TControl*> controls;
  int calls = 0;
  for (int i = 0; i < 2; ++i) controls.push_back(NewObject<TControl>(nullptr));
  // Handlers run in the order of registration, so the first control removes the second before its
  // turn. The broadcast must notice this and skip it, which leaves calls at 1.
  controls[0]->SetMessageHandler(WM_USER + 9, [&](TMessage&) {
    ++calls;
    RemoveThemeNotification(controls[1]);
  });
  controls[1]->SetMessageHandler(WM_USER + 9, [&](TMessage&) { ++calls; });
  for (auto* c : controls) AddThemeNotification(c);
  TBXBroadcast(WM_USER + 9, 0, 0);
  EXPECT_EQ(calls, 1);
  for (auto* c : controls) {
    // controls[1] is already off the list, so this also relies on a second removal being allowed.
    RemoveThemeNotification(c);
    c->Free();
  }
}

TEST(ThemePack, BlendingAndFlatColours) {
  EXPECT_EQ(Blend(clWhite, clBlack, 100), clWhite);
  EXPECT_EQ(Blend(clWhite, clBlack, 0), clBlack);
  // The third argument is the percentage of the first colour. Half of 255 is 127.5, which becomes
  // 0x80 in both channels.
  EXPECT_EQ(Blend(0x0000FF, 0xFF0000, 50), 0x800080);
  EXPECT_EQ(ColorIntensity(clWhite), 255);

  TOwned<TTBXFlatTheme> flat(static_cast<TTBXFlatTheme*>(TTBXOffice2003Theme::StaticClass().Create(u"t")));
  TkwTBXItemInfo info;
  info.ViewType = TVT_NORMALTOOLBAR;
  EXPECT_EQ(flat->GetItemColor(info), clNone);
  info.HoverKind = hkMouseHover;
  EXPECT_NE(flat->GetItemColor(info), clNone);
  info.Enabled = false;
  // info still says hkMouseHover here, so being disabled takes precedence over hovering.
  EXPECT_EQ(TTBXFlatTheme::StateOf(info), fisDisabled);
  EXPECT_EQ(flat->GetIntegerMetricsPPI(TMI_EDIT_BTNWIDTH, 144), 21);
  // The Office palettes differ by scheme, and the scheme follows the visual style.
  EXPECT_NE(TTBXOffice2003Theme::Palette(osBlue).Dock, TTBXOffice2003Theme::Palette(osMetallic).Dock);
  // The new scheme name shows in the theme's colours after TBXSysChanged; flat hears of it
  // although it was never made current.
  SetVisualStyleColorScheme(u"Metallic");
  TBXSysChanged();
  EXPECT_EQ(flat->Colors().Dock, TTBXOffice2003Theme::Palette(osMetallic).Dock);
  // The scheme name is still Metallic, yet with visual styles off the palette is the one for
  // osUnknown.
  SetVisualStylesEnabled(false);
  TBXSysChanged();
  EXPECT_EQ(flat->Colors().Dock, TTBXOffice2003Theme::Palette(osUnknown).Dock);
  SetVisualStylesEnabled(true);
  SetVisualStyleColorScheme(u"NormalColor");
}

}  // namespace
}  // namespace quillary
