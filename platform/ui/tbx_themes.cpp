/*
 * Keeps one process-wide pack holding the registered themes, the current theme and two
 * notification lists, then implements a flat theme and the named themes built on it. A theme
 * instance is made when it is first asked for, shared by its users, and freed when its reference
 * count drops to zero. Switching themes replaces the current instance and sends TBM_THEMECHANGE to
 * the controls on the list; a system change instead goes through keyed receivers, by which
 * listening themes refresh their colours and the nexus passes the news on to the controls.
 * Painting turns an item's info into one state, which indexes the body, frame and text colours of
 * the theme's table.
 */
#include "platform/ui/tbx_themes.h"

#include <algorithm>

#include "platform/ui/imglist.h"

namespace quillary {
namespace {

// Key is only compared, never dereferenced, so the address of any object that outlives the
// registration will do.
struct TSysReceiver {
  const void* Key;
  std::function<void(TMessage&)> Handler;
};

struct TThemePack {
  std::vector<TTBXThemeInfo> Themes;
  // Raw pointers, not owned: a control must take itself off with RemoveThemeNotification before it
  // is freed.
  std::vector<TControl*> Notifies;
  std::vector<TSysReceiver> SysReceivers;
  // Set from GetTBXTheme, so it holds one reference of its own, which is given back when the theme
  // is switched or the nexus is freed.
  TkwTBXTheme* Current = nullptr;
  bool NexusCreated = false;
};

// The pack is built at the first call, so code that registers themes during static initialisation
// finds it ready whatever the order of the source files.
TThemePack& Pack() {
  static TThemePack pack;
  return pack;
}

// Matches names without regard to case. The pointer leads into the Themes vector, so it is good
// only until a theme is registered or unregistered.
TTBXThemeInfo* FindInfo(const String& aName) {
  for (auto& info : Pack().Themes)
    if (SameText(info.Name, aName)) return &info;
  return nullptr;
}

// Do not pass null: it would match the first registered theme that has no instance yet. Both
// callers test for null beforehand.
TTBXThemeInfo* InfoOfInstance(const TkwTBXTheme* aTheme) {
  for (auto& info : Pack().Themes)
    if (info.Instance == aTheme) return &info;
  return nullptr;
}

// Turns a system colour such as clBtnFace into its present RGB value, so the result does not
// follow later changes of the system colours.
TColor Rgb(TColor aColor) {
  return static_cast<TColor>(ColorToRGB(aColor));
}

}  // namespace

// A class without a creator function counts as abstract and raises EAbstractError.
TkwTBXTheme* TkwTBXThemeMetaClass::Create(const String& aName) const {
  if (!FCreate)
    throw EAbstractError(u"Cannot create an instance of the abstract theme class %s", {ClassName()});
  return FCreate(aName);
}

// Metrics are given for 96 pixels per inch. Multiplying before dividing keeps the precision: 12 at
// 144 gives 18, and 5 at 120 gives 600 / 96, cut to 6.
Integer TkwTBXTheme::GetIntegerMetricsPPI(Integer Index, Integer aCurrentPPI) {
  return GetIntegerMetrics(Index) * aCurrentPPI / 96;
}

TColor TkwTBXTheme::GetSystemColor(TColor aColor) {
  return Rgb(aColor);
}

// The base theme answers the window colour whichever style colour is asked for.
TColor TkwTBXTheme::GetStyleColor(TStyleColor aColor) {
  return Rgb(clWindow);
}

// Registers under the theme's own address, once however often it is called. The handler captures
// this, so it must be gone before the theme is; BeforeDestruction sees to that.
void TkwTBXTheme::ListenToSystemChanges() {
  if (FListening) return;
  FListening = true;
  AddTBXSysChangeNotification(this, [this](TMessage& m) { TBXSysCommand(m); });
}

void TkwTBXTheme::BeforeDestruction() {
  if (FListening) RemoveTBXSysChangeNotification(this);
  inherited::BeforeDestruction();
}

// Only the record is made here, with no instance and a count of 0; GetTBXTheme makes the instance
// when it is first needed. A name that differs from a registered one only in case is refused as a
// duplicate.
void RegisterTBXTheme(const String& aName, TkwTBXThemeClass aThemeClass) {
  if (!aThemeClass || !aThemeClass->CanCreateTheme())
    throw ETBXError(u"Theme %s has no class that can be made", {aName});
  if (FindInfo(aName)) throw ETBXError(u"Theme %s is registered already", {aName});
  Pack().Themes.push_back(TTBXThemeInfo{aName, aThemeClass, nullptr, 0});
}

// Frees the instance whatever its reference count, so pointers still held to it must not be used
// afterwards. A holder that then calls ReleaseTBXTheme finds no record and merely has its pointer
// cleared.
void UnregisterTBXTheme(const String& aName) {
  auto& themes = Pack().Themes;
  auto it = std::find_if(themes.begin(), themes.end(),
                         [&](const TTBXThemeInfo& i) { return SameText(i.Name, aName); });
  if (it == themes.end()) return;
  TkwTBXTheme* instance = it->Instance;
  // The record goes before the instance is freed, so code run by the theme's destruction cannot
  // look the dying theme up.
  themes.erase(it);
  if (instance) {
    if (Pack().Current == instance) Pack().Current = nullptr;
    instance->Free();
  }
}

bool IsTBXThemeAvailable(const String& aName) {
  return FindInfo(aName) != nullptr;
}

// Appends in order of registration and leaves the lines already in the list.
void GetAvailableTBXThemes(TStrings* aList) {
  for (const auto& info : Pack().Themes) aList->Add(info.Name);
}

// The reference leads into the registry's vector: copy what is needed before registering or
// unregistering a theme.
const TTBXThemeInfo& GetTBXThemInfo(const String& aName) {
  const TTBXThemeInfo* info = FindInfo(aName);
  if (!info) throw ETBXError(u"Unknown theme " + aName);
  return *info;
}

// Each successful call adds a reference that a ReleaseTBXTheme must give back. The first call
// makes the instance and leaves the count at 1, a second one shares it and leaves 2.
TkwTBXTheme* GetTBXTheme(const String& aName) {
  TTBXThemeInfo* info = FindInfo(aName);
  if (!info) throw ETBXError(u"Unknown theme " + aName);
  if (!info->Instance) {
    TkwTBXTheme* made = info->ThemeClass->Create(info->Name);
    // The constructor may have run anything, the registry included: look the record up again.
    info = FindInfo(aName);
    // The theme may have been unregistered meanwhile, or a nested call may have made its instance.
    // The new object is then freed, which keeps to one instance for each record.
    if (!info || info->Instance) {
      made->Free();
      throw ETBXError(u"Theme %s changed while it was made", {aName});
    }
    info->Instance = made;
    info->RefCount = 0;
  }
  ++info->RefCount;
  return info->Instance;
}

// Clears the caller's pointer in every case, so a second release through the same variable does
// nothing. A count of 2 falls to 1 and the theme stays; from 1 it falls to 0 and the theme is
// freed.
void ReleaseTBXTheme(TkwTBXTheme*& aTheme) {
  TkwTBXTheme* theme = aTheme;
  aTheme = nullptr;
  if (!theme) return;
  TTBXThemeInfo* info = InfoOfInstance(theme);
  if (!info) return;
  if (--info->RefCount > 0) return;
  // The record forgets the instance before Free, so a GetTBXTheme reached from its destruction
  // makes a new one instead of handing out the dying one.
  info->Instance = nullptr;
  info->RefCount = 0;
  theme->Free();
}

TkwTBXTheme* CurrentTheme() {
  return Pack().Current;
}

// Empty when there is no current theme or its record cannot be found.
String TBXCurrentTheme() {
  const TkwTBXTheme* current = Pack().Current;
  const TTBXThemeInfo* info = current ? InfoOfInstance(current) : nullptr;
  return info ? info->Name : String();
}

// An unknown name leaves the current theme in place. Naming the theme that is already current
// still releases it first, so if nobody else holds it, it is freed and made anew.
void TBXSetTheme(const String& aName) {
  if (!FindInfo(aName)) return;
  // The current theme is cleared before the new one is made, so nothing reached from the new
  // theme's constructor can see the instance being released.
  TkwTBXTheme* old = Pack().Current;
  Pack().Current = nullptr;
  ReleaseTBXTheme(old);
  Pack().Current = GetTBXTheme(aName);
  // Controls get the three steps in this order, with LParam 1 for a switch of theme; the nexus
  // sends 0 for a system change.
  for (NativeInt step : {TSC_BEFOREVIEWCHANGE, TSC_VIEWCHANGE, TSC_AFTERVIEWCHANGE})
    TBXBroadcast(TBM_THEMECHANGE, step, 1);
}

// Null and controls already listed are ignored, so a control gets each broadcast once.
void AddThemeNotification(TControl* aControl) {
  auto& list = Pack().Notifies;
  if (aControl && std::find(list.begin(), list.end(), aControl) == list.end()) list.push_back(aControl);
}

void RemoveThemeNotification(TControl* aControl) {
  auto& list = Pack().Notifies;
  list.erase(std::remove(list.begin(), list.end(), aControl), list.end());
}

// Walks a copy, because a control's handler may change the list. Before each call the live list is
// checked again, so a control removed by an earlier handler, perhaps because it was freed, is not
// called. One added during the broadcast misses this message.
void TBXBroadcast(Cardinal Msg, NativeInt WParam, NativeInt LParam) {
  const std::vector<TControl*> snapshot = Pack().Notifies;
  for (TControl* control : snapshot) {
    const auto& now = Pack().Notifies;
    if (std::find(now.begin(), now.end(), control) == now.end()) continue;
    control->Perform(Msg, WParam, LParam);
  }
}

// A key has one handler: adding it again replaces the old one and moves the receiver to the end of
// the order.
void AddTBXSysChangeNotification(const void* aKey, std::function<void(TMessage&)> aHandler) {
  RemoveTBXSysChangeNotification(aKey);
  Pack().SysReceivers.push_back(TSysReceiver{aKey, std::move(aHandler)});
}

void RemoveTBXSysChangeNotification(const void* aKey) {
  auto& list = Pack().SysReceivers;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const TSysReceiver& r) { return r.Key == aKey; }),
             list.end());
}

// Every receiver is offered a step before the next step starts, so by TSC_AFTERVIEWCHANGE the
// listening themes have dealt with TSC_VIEWCHANGE. The keys are gathered anew for each step, so a
// receiver added during one step takes part from the next.
void TBXSysChanged() {
  for (NativeInt step : {TSC_BEFOREVIEWCHANGE, TSC_VIEWCHANGE, TSC_AFTERVIEWCHANGE}) {
    std::vector<const void*> keys;
    for (const auto& r : Pack().SysReceivers) keys.push_back(r.Key);
    for (const void* key : keys) {
      auto& list = Pack().SysReceivers;
      // Looked up by key each time, since an earlier handler may have removed this receiver or
      // moved the vector's storage.
      auto it = std::find_if(list.begin(), list.end(), [&](const TSysReceiver& r) { return r.Key == key; });
      if (it == list.end()) continue;
      // Called through a copy: a handler that removes its own registration would otherwise destroy
      // the function while it runs.
      auto handler = it->Handler;
      TMessage message{TBX_SYSCOMMAND, step, 0, 0};
      handler(message);
    }
  }
}

namespace {
// Only its address matters, as the nexus's key among the receivers.
int gNexusKey;
}

// Only the first call counts; until FreeTBXNexus, later ones do nothing, even with another default
// theme. The receiver passes the step of a system change on to the controls in WParam. A default
// theme that is not registered is passed over without an error.
void CreateTBXNexus(const String& aDefaultTheme) {
  if (Pack().NexusCreated) return;
  Pack().NexusCreated = true;
  AddTBXSysChangeNotification(&gNexusKey, [](TMessage& m) { TBXBroadcast(TBM_THEMECHANGE, m.WParam, 0); });
  if (FindInfo(aDefaultTheme)) Pack().Current = GetTBXTheme(aDefaultTheme);
}

void FreeTBXNexus() {
  if (!Pack().NexusCreated) return;
  Pack().NexusCreated = false;
  RemoveTBXSysChangeNotification(&gNexusKey);
  TkwTBXTheme* current = Pack().Current;
  // Cleared before the release, so CurrentTheme never answers a theme that is being freed.
  Pack().Current = nullptr;
  ReleaseTBXTheme(current);
}

bool TBXNexusCreated() {
  return Pack().NexusCreated;
}

// Mixes W1 percent of C1 with the rest of C2, channel by channel, rounding to the nearest value.
// With W1 30, channels 0 and 255 give (0 + 17850 + 50) / 100 = 179. The clamp matters because the
// sum is unsigned: a weight below 0 or above 100 would wrap around.
TColor Blend(TColor C1, TColor C2, Integer W1) {
  W1 = std::clamp(W1, 0, 100);
  const Cardinal a = ColorToRGB(C1), b = ColorToRGB(C2);
  auto mix = [&](int shift) {
    return ((a >> shift & 0xFF) * W1 + (b >> shift & 0xFF) * (100 - W1) + 50) / 100;
  };
  return static_cast<TColor>(mix(0) | mix(8) << 8 | mix(16) << 16);
}

// A weighted brightness from 0 to 255, with red counting 3, green 4 and blue 1 out of 8. White
// gives 255, pure green 127 and pure blue 31.
Integer ColorIntensity(TColor aColor) {
  const Cardinal c = ColorToRGB(aColor);
  return static_cast<Integer>(((c & 0xFF) * 3 + (c >> 8 & 0xFF) * 4 + (c >> 16 & 0xFF)) / 8);
}

// The flat theme.

namespace {
// The table the flat themes start from, read from the system colours at the time of the call. It
// has to be built again after those change.
TTBXFlatColors SystemFlatColors() {
  TTBXFlatColors c{};
  const TColor face = Rgb(clBtnFace), window = Rgb(clWindow), text = Rgb(clBtnText), hl = Rgb(clHighlight);
  c.Dock = c.Toolbar = c.Menubar = face;
  c.Popup = c.DockPanel = window;
  c.PopupFrame = Rgb(clBtnShadow);
  c.Separator = Rgb(clBtnShadow);
  c.DragHandle = Rgb(clBtnShadow);
  c.Caption = Rgb(clBtnShadow);
  c.CaptionText = Rgb(clHighlightText);
  // The item arrays are indexed by TTBXFlatItemState, so their entries must keep that enum's order
  // here and in the other tables. A clNone entry paints nothing, since Fill and Frame skip it.
  c.ItemBody = {
      clNone, Blend(hl, window, 30), Blend(hl, window, 50), Blend(hl, window, 20), Blend(hl, window, 40),
      clNone};
  c.ItemFrame = {clNone, hl, hl, hl, hl, clNone};
  c.ItemText = {text, text, text, text, text, Rgb(clGrayText)};
  c.ImageBackground = Blend(hl, window, 20);
  c.Shadow = Rgb(clBtnShadow);
  return c;
}
}  // namespace

TTBXFlatTheme::TTBXFlatTheme(const String& AName) : TkwTBXTheme(AName), FColors(SystemFlatColors()) {}

TTBXFlatColors TTBXFlatTheme::ColorTable() const {
  return SystemFlatColors();
}

// Listening starts only once the colour cache is set up, so a system change finds a complete
// theme.
void TTBXFlatTheme::AfterConstruction() {
  inherited::AfterConstruction();
  SetupColorCache();
  ListenToSystemChanges();
}

// The order of the tests is the precedence: disabled beats everything, and pushed or having its
// popup open beats selected. An enabled item that is selected, hovered and pushed is thus
// fisPushed; let go, it becomes fisSelectedHot.
TTBXFlatItemState TTBXFlatTheme::StateOf(const TkwTBXItemInfo& I) {
  if (!I.Enabled) return fisDisabled;
  const bool hot = I.HoverKind != hkNone;
  if (I.Pushed || I.IsPopupParent) return fisPushed;
  if (I.Selected) return hot ? fisSelectedHot : fisSelected;
  return hot ? fisHot : fisNormal;
}

// Only the middle step refreshes the colours; the steps before and after it are ignored.
void TTBXFlatTheme::TBXSysCommand(TMessage& Message) {
  if (Message.WParam == TSC_VIEWCHANGE) SetupColorCache();
}

// A null canvas or clNone paints nothing, which lets callers pass table entries without testing
// them.
void TTBXFlatTheme::Fill(TCanvas* Canvas, const TRect& R, TColor C) {
  if (!Canvas || C == clNone) return;
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(C);
  Canvas->FillRect(R);
}

// FrameRect draws its border with the brush, so the colour goes there and not to the pen.
void TTBXFlatTheme::Frame(TCanvas* Canvas, const TRect& R, TColor C) {
  if (!Canvas || C == clNone) return;
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(C);
  Canvas->FrameRect(R);
}

// A pushed item's image moves one pixel right and down. This reads Pushed itself, so an item that
// is merely the parent of an open popup has the pushed colours but an unmoved image.
TPoint TTBXFlatTheme::GetImageOffset(TCanvas*, const TkwTBXItemInfo& I, TImageList*) {
  return I.Pushed ? TPoint{1, 1} : TPoint{0, 0};
}

TColor TTBXFlatTheme::GetItemColor(const TkwTBXItemInfo& I) {
  return FColors.ItemBody[StateOf(I)];
}
TColor TTBXFlatTheme::GetItemTextColor(const TkwTBXItemInfo& I) {
  return FColors.ItemText[StateOf(I)];
}
// An item without a body of its own shows the view behind it, so the view's colour is the answer
// then.
TColor TTBXFlatTheme::GetItemImageBackground(const TkwTBXItemInfo& I) {
  const TColor c = GetItemColor(I);
  return c == clNone ? GetViewColor(I.ViewType) : c;
}

void TTBXFlatTheme::GetMargins(Integer, TTBXMargins& Margins) {
  Margins = TTBXMargins{2, 2, 2, 2};
}

void TTBXFlatTheme::GetViewBorder(Integer ViewType, TPoint& Border) {
  Border = (ViewType & VT_POPUP) || (ViewType & TVT_FLOATING) ? TPoint{1, 1} : TPoint{0, 0};
}

// The menu bar test compares the whole mask, so having just some of its bits is not enough. It
// comes before the toolbar test so that a view matching both gets the menu bar colour. A view of
// none of these kinds gets the dock colour.
TColor TTBXFlatTheme::GetViewColor(Integer ViewType) {
  if ((ViewType & TVT_MENUBAR) == TVT_MENUBAR) return FColors.Menubar;
  if (ViewType & VT_TOOLBAR) return FColors.Toolbar;
  if (ViewType & VT_POPUP) return FColors.Popup;
  if (ViewType & VT_DOCKPANEL) return FColors.DockPanel;
  return FColors.Dock;
}

void TTBXFlatTheme::GetViewMargins(Integer, TTBXMargins& Margins) {
  Margins = TTBXMargins{};
}

void TTBXFlatTheme::PaintBackgnd(TCanvas* Canvas, const TRect&, const TRect& ARect, const TRect&,
                                 TColor AColor, bool Transparent, Integer) {
  if (!Transparent) Fill(Canvas, ARect, AColor);
}

// The frame goes on after the body, which would otherwise cover it.
void TTBXFlatTheme::PaintButton(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I) {
  const TTBXFlatItemState s = StateOf(I);
  Fill(Canvas, ARect, FColors.ItemBody[s]);
  Frame(Canvas, ARect, FColors.ItemFrame[s]);
}

void TTBXFlatTheme::PaintCaption(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I,
                                 const String& ACaption, Cardinal, bool) {
  if (!Canvas) return;
  // A clear brush lets the item's body show through behind the letters.
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->Font()->SetColor(GetItemTextColor(I));
  Canvas->TextRect(ARect, ARect.Left, ARect.Top, ACaption);
}

// Draws the same tick three times, each one pixel lower, to make it thick. In a rectangle from 0
// to 16 both ways, x is 5 and y is 7, so the first stroke runs from (5,7) through (7,9) to (12,4).
void TTBXFlatTheme::PaintCheckMark(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I) {
  if (!Canvas) return;
  const Integer x = (ARect.Left + ARect.Right) / 2 - 3, y = (ARect.Top + ARect.Bottom) / 2 - 1;
  Canvas->Pen()->SetColor(GetItemTextColor(I));
  for (Integer i = 0; i < 3; ++i) {
    Canvas->MoveTo(x, y + i);
    Canvas->LineTo(x + 2, y + 2 + i);
    Canvas->LineTo(x + 7, y - 3 + i);
  }
}

void TTBXFlatTheme::PaintChevron(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I) {
  PaintDropDownArrow(Canvas, ARect, I);
}

// Hovering alone decides the frame's colour; whether the item is enabled or selected plays no
// part.
void TTBXFlatTheme::PaintEditFrame(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I,
                                   const TTBXEditFrameInfo&) {
  Fill(Canvas, ARect, Rgb(clWindow));
  Frame(Canvas, ARect, I.HoverKind != hkNone ? FColors.ItemFrame[fisHot] : FColors.Separator);
}

void TTBXFlatTheme::PaintEditButton(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I,
                                    const TTBXEditBtnInfo&) {
  PaintButton(Canvas, ARect, I);
  PaintDropDownArrow(Canvas, ARect, I);
}

void TTBXFlatTheme::PaintDock(TCanvas* Canvas, const TRect& ClientRect, const TRect&, Integer) {
  Fill(Canvas, ClientRect, FColors.Dock);
}

void TTBXFlatTheme::PaintDockPanelNCArea(TCanvas* Canvas, const TRect& R, const TTBXDockPanelInfo& Info) {
  Frame(Canvas, R, FColors.Separator);
  if (Info.ShowCaption && Canvas) {
    // The caption strip is 16 pixels high and lies inside the one-pixel frame: for an area 100
    // wide starting at (0,0) it spans 1 to 99 across and 1 to 17 down.
    TRect caption{R.Left + 1, R.Top + 1, R.Right - 1, R.Top + 1 + 16};
    Fill(Canvas, caption, FColors.Caption);
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Font()->SetColor(FColors.CaptionText);
    Canvas->TextRect(caption, caption.Left + 2, caption.Top + 1, Info.Caption);
  }
}

// Three lines, each starting one pixel later and ending one earlier, form a triangle pointing
// down. LineTo leaves out its end point, so the rows are 5, 3 and 1 pixels wide.
void TTBXFlatTheme::PaintDropDownArrow(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I) {
  if (!Canvas) return;
  const Integer x = (ARect.Left + ARect.Right) / 2, y = (ARect.Top + ARect.Bottom) / 2 - 1;
  Canvas->Pen()->SetColor(GetItemTextColor(I));
  for (Integer i = 0; i < 3; ++i) {
    Canvas->MoveTo(x - 2 + i, y + i);
    Canvas->LineTo(x + 3 - i, y + i);
  }
}

void TTBXFlatTheme::PaintFloatingBorder(TCanvas* Canvas, const TRect& ARect, const TTBXWindowInfo& Info) {
  Fill(Canvas, ARect, FColors.Caption);
  Frame(Canvas, ARect, Info.Active ? FColors.Shadow : FColors.Separator);
}

void TTBXFlatTheme::PaintFrame(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I) {
  Frame(Canvas, ARect, FColors.ItemFrame[StateOf(I)]);
}

// A missing list or an index out of range draws nothing, so -1 serves for no image. The image is
// centred and then shifted if pushed: 16 pixels in a width of 24 start at 4, or at 5 when pushed.
void TTBXFlatTheme::PaintImage(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I,
                               TImageList* ImageList, Integer ImageIndex) {
  if (!Canvas || !ImageList || ImageIndex < 0 || ImageIndex >= ImageList->Count()) return;
  const TPoint offset = GetImageOffset(Canvas, I, ImageList);
  const Integer x = ARect.Left + (ARect.Width() - ImageList->Width()) / 2 + offset.X;
  const Integer y = ARect.Top + (ARect.Height() - ImageList->Height()) / 2 + offset.Y;
  ImageList->Draw(Canvas, x, y, ImageIndex, I.Enabled);
}

void TTBXFlatTheme::PaintMDIButton(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I, Cardinal) {
  PaintButton(Canvas, ARect, I);
}

void TTBXFlatTheme::PaintMenuItem(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I) {
  PaintMenuItemFrame(Canvas, ARect, I);
}

// Normal and disabled items return early and keep the menu's background, whatever the table holds
// for those states.
void TTBXFlatTheme::PaintMenuItemFrame(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I) {
  const TTBXFlatItemState s = StateOf(I);
  if (s == fisNormal || s == fisDisabled) return;
  Fill(Canvas, ARect, FColors.ItemBody[s]);
  Frame(Canvas, ARect, FColors.ItemFrame[s]);
}

void TTBXFlatTheme::PaintPageScrollButton(TCanvas* Canvas, const TRect& ARect, Integer, bool Hot) {
  Fill(Canvas, ARect, Hot ? FColors.ItemBody[fisHot] : FColors.Toolbar);
}

void TTBXFlatTheme::PaintPopupNCArea(TCanvas* Canvas, const TRect& R, const TTBXPopupInfo&) {
  Fill(Canvas, R, FColors.Popup);
  Frame(Canvas, R, FColors.PopupFrame);
}

// Horizontal is the direction of the line itself, drawn through the middle of the rectangle.
void TTBXFlatTheme::PaintSeparator(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo&,
                                   bool Horizontal, bool) {
  if (!Canvas) return;
  Canvas->Pen()->SetColor(FColors.Separator);
  if (Horizontal) {
    const Integer y = (ARect.Top + ARect.Bottom) / 2;
    Canvas->MoveTo(ARect.Left, y);
    Canvas->LineTo(ARect.Right, y);
  } else {
    const Integer x = (ARect.Left + ARect.Right) / 2;
    Canvas->MoveTo(x, ARect.Top);
    Canvas->LineTo(x, ARect.Bottom);
  }
}

void TTBXFlatTheme::PaintToolbarNCArea(TCanvas* Canvas, const TRect& R, const TTBXToolbarInfo& Info) {
  Fill(Canvas, R, (Info.ViewType & TVT_MENUBAR) == TVT_MENUBAR ? FColors.Menubar : FColors.Toolbar);
  if (Info.AllowDrag && Canvas) {
    Canvas->Pen()->SetColor(FColors.DragHandle);
    // The drag grip is a column of two-pixel dashes on every second row, kept 3 pixels from the
    // top and bottom. A bar 20 high from 0 gets rows 3 to 15, seven dashes.
    for (Integer y = R.Top + 3; y < R.Bottom - 3; y += 2) {
      Canvas->MoveTo(R.Left + 2, y);
      Canvas->LineTo(R.Left + 4, y);
    }
  }
}

// Any State other than 0 gets the hot frame; the kind of control makes no difference.
void TTBXFlatTheme::PaintFrameControl(TCanvas* Canvas, const TRect& R, Integer, Integer State, void*) {
  Frame(Canvas, R, State ? FColors.ItemFrame[fisHot] : FColors.Separator);
}

void TTBXFlatTheme::PaintStatusBar(TCanvas* Canvas, const TRect& R, Integer) {
  Fill(Canvas, R, FColors.Toolbar);
}

// Sizes in pixels at 96 pixels per inch, which GetIntegerMetricsPPI scales; -1 marks an index this
// theme does not know.
Integer TTBXFlatTheme::GetIntegerMetrics(Integer Index) {
  switch (Index) {
    case TMI_SPLITBTN_ARROWWIDTH:
      return 12;
    case TMI_DROPDOWN_ARROWWIDTH:
      return 8;
    case TMI_DROPDOWN_ARROWMARGIN:
      return 3;
    case TMI_MENU_IMGTEXTSPACE:
      return 5;
    case TMI_MENU_LCAPTIONMARGIN:
      return 3;
    case TMI_MENU_RCAPTIONMARGIN:
      return 3;
    case TMI_MENU_SEPARATORSIZE:
      return 3;
    case TMI_MENU_MDI_DW:
      return 2;
    case TMI_MENU_MDI_DH:
      return 2;
    case TMI_TLBR_SEPARATORSIZE:
      return 6;
    case TMI_EDIT_FRAMEWIDTH:
      return 1;
    case TMI_EDIT_TEXTMARGINHORZ:
      return 2;
    case TMI_EDIT_TEXTMARGINVERT:
      return 2;
    case TMI_EDIT_BTNWIDTH:
      return 14;
    case TMI_EDIT_MENURIGHTINDENT:
      return 1;
    default:
      return -1;
  }
}

bool TTBXFlatTheme::GetBooleanMetrics(Integer Index) {
  switch (Index) {
    case TMB_OFFICEXPPOPUPALIGNMENT:
    case TMB_EDITHEIGHTEVEN:
    case TMB_SOLIDTOOLBARNCAREA:
      return true;
    default:
      return false;
  }
}

// The named flat themes: their own tables over the flat one.

TTBXFlatColors TTBXAluminumTheme::ColorTable() const {
  // Starts from the system table, so entries not set here, such as the text colours, still follow
  // the system. Literal colours hold blue in the high byte and red in the low one: 0xC8D0D4 is red
  // D4, green D0, blue C8.
  TTBXFlatColors c = TTBXFlatTheme::ColorTable();
  c.Dock = c.Toolbar = c.Menubar = 0xC8D0D4;
  c.Separator = c.DragHandle = 0x8C9296;
  c.ItemBody = {clNone, 0xE2E8EA, 0xB4BCC0, 0xD4DCDE, 0xC8D0D4, clNone};
  c.ItemFrame = {clNone, 0x6C7276, 0x4C5256, 0x6C7276, 0x4C5256, clNone};
  return c;
}

TTBXFlatColors TTBXOfficeXPTheme::ColorTable() const {
  TTBXFlatColors c = TTBXFlatTheme::ColorTable();
  const TColor face = Rgb(clBtnFace), window = Rgb(clWindow), hl = Rgb(clHighlight);
  c.Toolbar = c.Menubar = Blend(face, window, 85);
  // The arguments are swapped against the toolbar's, so the popup is mostly window colour and the
  // toolbar mostly face colour. With face channels of 240 and window channels of 255, the toolbar
  // gets 242 and the popup 253.
  c.Popup = Blend(window, face, 85);
  c.ImageBackground = Blend(face, window, 60);
  c.ItemBody = {
      clNone, Blend(hl, window, 30), Blend(hl, window, 50), Blend(hl, window, 15), Blend(hl, window, 40),
      clNone};
  return c;
}

TTBXFlatColors TTBXWhidbeyTheme::ColorTable() const {
  TTBXFlatColors c = TTBXFlatTheme::ColorTable();
  c.Dock = 0xD8E9EC;
  c.Toolbar = c.Menubar = 0xEFF3F4;
  c.Popup = 0xFAFAFA;
  c.PopupFrame = 0x8A867A;
  c.Separator = 0xC5C2B8;
  c.ItemBody = {clNone, 0xEED2C1, 0xE2B598, 0xEED2C1, 0xE2B598, clNone};
  c.ItemFrame = {clNone, 0xC56A31, 0x6F4B4B, 0xC56A31, 0x6F4B4B, clNone};
  return c;
}

// Maps the Windows XP scheme names to a palette. With visual styles off or another scheme in use
// it answers osUnknown, for which Palette keeps the system colours.
TOffice2003Scheme TTBXOffice2003Theme::ColorScheme() const {
  if (!VisualStylesEnabled()) return osUnknown;
  const String scheme = VisualStyleColorScheme();
  if (SameText(scheme, u"NormalColor")) return osBlue;
  if (SameText(scheme, u"Metallic")) return osMetallic;
  if (SameText(scheme, u"HomeStead")) return osGreen;
  return osUnknown;
}

TTBXFlatColors TTBXOffice2003Theme::Palette(TOffice2003Scheme aScheme) {
  TTBXFlatColors c = SystemFlatColors();
  switch (aScheme) {
    case osBlue:
      c.Dock = 0xF5BE9E;
      c.Toolbar = c.Menubar = 0xFCE1CB;
      c.Separator = 0xC45A6A;
      c.DragHandle = 0x784027;
      c.Caption = 0xC68E5A;
      c.PopupFrame = 0x800000;
      break;
    case osMetallic:
      c.Dock = 0xDAC0C0;
      c.Toolbar = c.Menubar = 0xF2E5E5;
      c.Separator = 0x927D7D;
      c.DragHandle = 0x584646;
      c.Caption = 0xA99494;
      c.PopupFrame = 0x6F4B4B;
      break;
    case osGreen:
      c.Dock = 0xA7D9D9;
      c.Toolbar = c.Menubar = 0xD5F0F0;
      c.Separator = 0x70C0A0;
      c.DragHandle = 0x537F75;
      c.Caption = 0x6EA098;
      c.PopupFrame = 0x385D3F;
      break;
    case osUnknown:
      break;
  }
  // The known schemes share one set of item colours; for osUnknown the table stays exactly as
  // SystemFlatColors made it.
  if (aScheme != osUnknown) {
    c.ItemBody = {clNone, 0xC2EEFF, 0x4E91FE, 0x8ED3FF, 0x6FC0FF, clNone};
    c.ItemFrame = {clNone, 0x800000, 0x800000, 0x800000, 0x800000, clNone};
  }
  return c;
}

// The scheme is asked for at each call, so a table built after a change of scheme has the new
// colours.
TTBXFlatColors TTBXOffice2003Theme::ColorTable() const {
  return Palette(ColorScheme());
}

TTBXFlatColors TTBXOffice2007Theme::Palette(TOffice2007Scheme aScheme) {
  TTBXFlatColors c = SystemFlatColors();
  switch (aScheme) {
    case os7Blue:
      c.Dock = 0xFFDBBF;
      c.Toolbar = c.Menubar = 0xFFEFE3;
      c.Separator = 0xDEC2A4;
      c.PopupFrame = 0x868686;
      c.Caption = 0xE6C9AD;
      break;
    case os7Silver:
      c.Dock = 0xE2DCD8;
      c.Toolbar = c.Menubar = 0xF8F5F3;
      c.Separator = 0xC2BAB5;
      c.PopupFrame = 0x868686;
      c.Caption = 0xD0CAC6;
      break;
    case os7Black:
      c.Dock = 0x535353;
      c.Toolbar = c.Menubar = 0xDADADA;
      c.Separator = 0x9A9A9A;
      c.PopupFrame = 0x868686;
      c.Caption = 0x484848;
      break;
  }
  // Set after the switch because the schemes differ only in their surfaces; the item colours are
  // the same for all of them.
  c.ItemBody = {clNone, 0xC2EEFF, 0x5EB3FB, 0x8ED3FF, 0x6FC0FF, clNone};
  c.ItemFrame = {clNone, 0x73C4FF, 0x3E8DFB, 0x3E8DFB, 0x3E8DFB, clNone};
  return c;
}

TTBXFlatColors TTBXOffice2007Theme::ColorTable() const {
  return Palette(ColorScheme());
}

}  // namespace quillary
