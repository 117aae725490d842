// The theme pack under the designer's bars: the theme base class with the operations the bars
// paint through, the registry of named theme classes with their shared instances, the current
// theme and its switch, the controls told of theme changes, the notifier of system changes and
// the nexus that relays them, colour blending, a flat theme driven by a colour table and the
// Office-style bases with one palette per colour scheme.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "platform/classes/stringlist.h"
#include "platform/ui/controls.h"
#include "platform/ui/styles.h"

namespace quillary {

class TImageList;
class TkwTBCustomItem;

// Theme change: sent to every control registered for theme notifications, three times per
// change, WParam one of the TSC_ steps; LParam 1 for an explicit switch, 0 for a relayed system
// change.
inline constexpr Cardinal TBM_THEMECHANGE = WM_USER + 314;
// System change: sent to the theme instances and the nexus, with the same steps and LParam 0.
inline constexpr Cardinal TBX_SYSCOMMAND = WM_USER + 312;
inline constexpr NativeInt TSC_BEFOREVIEWCHANGE = 1;
inline constexpr NativeInt TSC_VIEWCHANGE = 2;
inline constexpr NativeInt TSC_AFTERVIEWCHANGE = 3;

QUILLARY_EXCEPTION(ETBXError, Exception);

// View types of the item descriptions.
inline constexpr Integer VT_UNKNOWN = 0;
inline constexpr Integer VT_TOOLBAR = 0x1000;
inline constexpr Integer TVT_NORMALTOOLBAR = 0x1001;
inline constexpr Integer TVT_MENUBAR = 0x1002;
inline constexpr Integer TVT_EMBEDDED = 0x0200;
inline constexpr Integer TVT_RESIZABLE = 0x0400;
inline constexpr Integer TVT_FLOATING = 0x0800;
inline constexpr Integer VT_POPUP = 0x2000;
inline constexpr Integer PVT_POPUPMENU = 0x2001;
inline constexpr Integer PVT_LISTBOX = 0x2002;
inline constexpr Integer PVT_TOOLBOX = 0x2004;
inline constexpr Integer VT_DOCKPANEL = 0x4000;
// Item options.
inline constexpr Integer IO_TOOLBARSTYLE = 0x01;
inline constexpr Integer IO_SUBMENUITEM = 0x04;
inline constexpr Integer IO_COMBO = 0x08;
inline constexpr Integer IO_DESIGNING = 0x10;

QUILLARY_ENUM(THoverKind, hkNone, hkKeyboardHover, hkMouseHover)
QUILLARY_ENUM(TComboPart, cpNone, cpCombo, cpSplitLeft, cpSplitRight)

struct TkwTBXItemInfo {
  Integer ViewType = VT_UNKNOWN;
  Integer ItemOptions = 0;
  bool Enabled = true;
  bool Pushed = false;
  THoverKind HoverKind = hkNone;
  bool Selected = false;
  bool ImageShown = false;
  Integer ImageWidth = 0;
  Integer ImageHeight = 0;
  bool IsVertical = false;
  TComboPart ComboPart = cpNone;
  bool IsPopupParent = false;
  Integer PopupMargin = 0;
};

struct TTBXMargins {
  Integer LeftWidth = 0, RightWidth = 0, TopHeight = 0, BottomHeight = 0;
};

struct TTBXEditFrameInfo {
  Integer LeftBtnWidth = 0, RightBtnWidth = 0;
};

struct TTBXEditBtnInfo {
  Integer ButtonType = 0;  // 0 drop-down, 1 spin
  Integer ButtonState = 0;
};

struct TTBXWindowInfo {
  Integer ParentHandle = 0;
  TPoint ClientSize;
  TPoint FloatingBorderSize;
  Integer CloseButtonState = 0;
  bool Active = true;
  String Caption;
};

struct TTBXPopupInfo {
  Integer WindowHandle = 0;
  Integer ViewType = PVT_POPUPMENU;
  TRect ParentRect;
  TRect BorderSize;
};

struct TTBXToolbarInfo {
  Integer WindowHandle = 0;
  Integer ViewType = TVT_NORMALTOOLBAR;
  bool IsVertical = false;
  bool AllowDrag = true;
  Integer DragHandleStyle = 0;
  Integer ClientWidth = 0, ClientHeight = 0;
  Integer CloseButtonState = 0;
  Integer BorderStyle = 0;
  TRect EffectiveColor;
  String Caption;
};

struct TTBXDockPanelInfo {
  Integer WindowHandle = 0;
  Integer ViewType = VT_DOCKPANEL;
  bool IsVertical = false;
  bool AllowDrag = true;
  Integer CloseButtonState = 0;
  Integer BorderStyle = 0;
  bool ShowCaption = true;
  String Caption;
};

class TkwTBXTheme;

class TkwTBXThemeMetaClass : public MetaClass {
 public:
  using CreateProc = TkwTBXTheme* (*)(const String& aName);
  using SubMenuProc = TkwTBCustomItem* (*)();
  TkwTBXThemeMetaClass(String aName, const MetaClass* aParent, CreateProc aCreate, SubMenuProc aSubMenu)
      : MetaClass(std::move(aName), aParent, nullptr), FCreate(aCreate), FSubMenu(aSubMenu) {}
  using MetaClass::Create;
  // A new instance under the registered name; raises EAbstractError for an abstract class.
  TkwTBXTheme* Create(const String& aName) const;
  bool CanCreateTheme() const { return FCreate != nullptr; }
  // The class's options sub menu, owned by the caller; nil for a theme without options.
  TkwTBCustomItem* GetSubMenu() const { return FSubMenu ? FSubMenu() : nullptr; }

 private:
  CreateProc FCreate;
  SubMenuProc FSubMenu;
};

using TkwTBXThemeClass = const TkwTBXThemeMetaClass*;

namespace detail {
template <class T>
TkwTBXThemeMetaClass::CreateProc TBXThemeFactoryOf() {
  if constexpr (!std::is_abstract_v<T> && requires(const String& s) { new T(s); })
    return [](const String& aName) -> TkwTBXTheme* { return NewObject<T>(aName); };
  else
    return nullptr;
}
}  // namespace detail

// Declares the class reference of a theme class; the class's static GetSubMenu (its own or
// inherited) is its class-level options sub menu.
#define QUILLARY_TBX_THEME_CLASS(Self, Parent)                                            \
 public:                                                                                  \
  using inherited = Parent;                                                               \
  static const ::quillary::TkwTBXThemeMetaClass& StaticClass() {                          \
    static const auto& meta = *new ::quillary::TkwTBXThemeMetaClass(                      \
        u"" #Self, &Parent::StaticClass(), ::quillary::detail::TBXThemeFactoryOf<Self>(), \
        &Self::GetSubMenu);                                                               \
    return meta;                                                                          \
  }                                                                                       \
  const ::quillary::TkwTBXThemeMetaClass& ClassType() const override {                    \
    return StaticClass();                                                                 \
  }                                                                                       \
                                                                                          \
 public:

class TkwTBXTheme : public TObject {
  QUILLARY_TBX_THEME_CLASS(TkwTBXTheme, TObject)
 public:
  explicit TkwTBXTheme(const String& AName) : FName(AName) {}

  const String& Name() const { return FName; }
  Integer Tag() const { return FTag; }
  void SetTag(Integer aValue) { FTag = aValue; }

  // Hooks every theme inherits.
  virtual bool GetStylesEnabled() { return false; }
  static TkwTBCustomItem* GetSubMenu() { return nullptr; }
  virtual bool IsDarkTheme() { return false; }
  // GetIntegerMetrics scaled from 96 pixels per inch, truncating.
  Integer GetIntegerMetricsPPI(Integer Index, Integer aCurrentPPI);
  // aColor as RGB, system colours resolved.
  virtual TColor GetSystemColor(TColor aColor);
  // The RGB value of the system window colour, whatever aColor is.
  virtual TColor GetStyleColor(TStyleColor aColor);

  // What the bars paint and measure through.
  virtual TPoint GetImageOffset(TCanvas* Canvas, const TkwTBXItemInfo& ItemInfo, TImageList* ImageList) = 0;
  virtual TColor GetItemColor(const TkwTBXItemInfo& ItemInfo) = 0;
  virtual TColor GetItemTextColor(const TkwTBXItemInfo& ItemInfo) = 0;
  virtual TColor GetItemImageBackground(const TkwTBXItemInfo& ItemInfo) = 0;
  virtual void GetMargins(Integer MarginID, TTBXMargins& Margins) = 0;
  virtual Integer GetPopupShadowType() = 0;
  virtual void GetViewBorder(Integer ViewType, TPoint& Border) = 0;
  virtual TColor GetViewColor(Integer ViewType) = 0;
  virtual void GetViewMargins(Integer ViewType, TTBXMargins& Margins) = 0;
  virtual void PaintBackgnd(TCanvas* Canvas, const TRect& ADockRect, const TRect& ARect,
                            const TRect& AClipRect, TColor AColor, bool Transparent, Integer AViewType) = 0;
  virtual void PaintButton(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) = 0;
  virtual void PaintCaption(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo,
                            const String& ACaption, Cardinal AFormat, bool Rotated) = 0;
  virtual void PaintCheckMark(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) = 0;
  virtual void PaintChevron(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) = 0;
  virtual void PaintEditFrame(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo,
                              const TTBXEditFrameInfo& EditFrameInfo) = 0;
  virtual void PaintEditButton(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo,
                               const TTBXEditBtnInfo& ButtonInfo) = 0;
  virtual void PaintDock(TCanvas* Canvas, const TRect& ClientRect, const TRect& DockRect,
                         Integer DockPosition) = 0;
  virtual void PaintDockPanelNCArea(TCanvas* Canvas, const TRect& R,
                                    const TTBXDockPanelInfo& DockPanelInfo) = 0;
  virtual void PaintDropDownArrow(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) = 0;
  virtual void PaintFloatingBorder(TCanvas* Canvas, const TRect& ARect, const TTBXWindowInfo& WindowInfo) = 0;
  virtual void PaintFrame(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) = 0;
  virtual void PaintImage(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo,
                          TImageList* ImageList, Integer ImageIndex) = 0;
  virtual void PaintMDIButton(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo,
                              Cardinal ButtonKind) = 0;
  virtual void PaintMenuItem(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) = 0;
  virtual void PaintMenuItemFrame(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) = 0;
  virtual void PaintPageScrollButton(TCanvas* Canvas, const TRect& ARect, Integer ButtonType, bool Hot) = 0;
  virtual void PaintPopupNCArea(TCanvas* Canvas, const TRect& R, const TTBXPopupInfo& PopupInfo) = 0;
  virtual void PaintSeparator(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo,
                              bool Horizontal, bool LineOnly) = 0;
  virtual void PaintToolbarNCArea(TCanvas* Canvas, const TRect& R, const TTBXToolbarInfo& ToolbarInfo) = 0;
  virtual void PaintFrameControl(TCanvas* Canvas, const TRect& R, Integer Kind, Integer State,
                                 void* Params) = 0;
  virtual void PaintStatusBar(TCanvas* Canvas, const TRect& R, Integer Part) = 0;
  virtual Integer GetIntegerMetrics(Integer Index) = 0;
  virtual bool GetBooleanMetrics(Integer Index) = 0;

  // Handler of the system-change message; the base does nothing.
  virtual void TBXSysCommand(TMessage& Message) {}

 protected:
  ~TkwTBXTheme() override = default;
  // Themes that follow system changes register with the notifier while they live.
  void ListenToSystemChanges();
  void BeforeDestruction() override;

 private:
  String FName;
  Integer FTag = 0;
  bool FListening = false;
};

// Metric indexes of GetIntegerMetrics and GetBooleanMetrics.
inline constexpr Integer TMI_SPLITBTN_ARROWWIDTH = 1;
inline constexpr Integer TMI_DROPDOWN_ARROWWIDTH = 2;
inline constexpr Integer TMI_DROPDOWN_ARROWMARGIN = 3;
inline constexpr Integer TMI_MENU_IMGTEXTSPACE = 4;
inline constexpr Integer TMI_MENU_LCAPTIONMARGIN = 5;
inline constexpr Integer TMI_MENU_RCAPTIONMARGIN = 6;
inline constexpr Integer TMI_MENU_SEPARATORSIZE = 7;
inline constexpr Integer TMI_MENU_MDI_DW = 8;
inline constexpr Integer TMI_MENU_MDI_DH = 9;
inline constexpr Integer TMI_TLBR_SEPARATORSIZE = 10;
inline constexpr Integer TMI_EDIT_FRAMEWIDTH = 11;
inline constexpr Integer TMI_EDIT_TEXTMARGINHORZ = 12;
inline constexpr Integer TMI_EDIT_TEXTMARGINVERT = 13;
inline constexpr Integer TMI_EDIT_BTNWIDTH = 14;
inline constexpr Integer TMI_EDIT_MENURIGHTINDENT = 15;
inline constexpr Integer TMB_OFFICEXPPOPUPALIGNMENT = 1;
inline constexpr Integer TMB_EDITMENUFULLSELECT = 2;
inline constexpr Integer TMB_EDITHEIGHTEVEN = 3;
inline constexpr Integer TMB_PAINTDOCKBACKGROUND = 4;
inline constexpr Integer TMB_SOLIDTOOLBARNCAREA = 5;
inline constexpr Integer TMB_SOLIDTOOLBARCLIENTAREA = 6;

// The theme registry: names compare ignoring case and keep their registration order.
struct TTBXThemeInfo {
  String Name;
  TkwTBXThemeClass ThemeClass = nullptr;
  TkwTBXTheme* Instance = nullptr;
  Integer RefCount = 0;
};

// Raises ETBXError for a name that is registered already or a class that cannot be created.
void RegisterTBXTheme(const String& aName, TkwTBXThemeClass aThemeClass);
// Frees the theme's instance when it has one (making no theme current when it was current).
void UnregisterTBXTheme(const String& aName);
bool IsTBXThemeAvailable(const String& aName);
// Appends every registered name, in registration order.
void GetAvailableTBXThemes(TStrings* aList);
// Raises ETBXError "Unknown theme <name>" for a name no theme has.
const TTBXThemeInfo& GetTBXThemInfo(const String& aName);
// The named theme's instance, made on first use, its use count raised; ReleaseTBXTheme lowers it
// and frees the instance at zero.
TkwTBXTheme* GetTBXTheme(const String& aName);
void ReleaseTBXTheme(TkwTBXTheme*& aTheme);

// The process's current theme, nil before the nexus is made and during a switch.
TkwTBXTheme* CurrentTheme();
// The registered name of the current theme; empty without one.
String TBXCurrentTheme();
// Makes the named theme current and tells the registered controls (three theme-change messages,
// LParam 1); an unregistered name is ignored.
void TBXSetTheme(const String& aName);

// Controls told of theme changes, in registration order.
void AddThemeNotification(TControl* aControl);
void RemoveThemeNotification(TControl* aControl);
// Sends a message to every registered control, in order, each still registered when its turn comes.
void TBXBroadcast(Cardinal Msg, NativeInt WParam, NativeInt LParam);

// Receivers of the system-change message, keyed by the object they belong to.
void AddTBXSysChangeNotification(const void* aKey, std::function<void(TMessage&)> aHandler);
void RemoveTBXSysChangeNotification(const void* aKey);
// Sends the system-change message in its three steps (LParam 0) to every receiver: what the
// platform's notices of system-colour, display and visual-style changes lead to.
void TBXSysChanged();

// The nexus: holds the current theme from start-up and relays each system-change step to the
// registered controls as a theme change with LParam 0. Made once by the library that starts the
// pack, with the theme that is current from then on; freeing it releases the current theme.
void CreateTBXNexus(const String& aDefaultTheme);
void FreeTBXNexus();
bool TBXNexusCreated();

// Colour helpers: W1 percent of C1 and the rest of C2, both as RGB; the lightness (0 to 255).
TColor Blend(TColor C1, TColor C2, Integer W1);
Integer ColorIntensity(TColor aColor);

// Colours of a flat theme. Item colours are per state: normal, hot, pushed, selected (checked),
// selected and hot, disabled.
QUILLARY_ENUM(TTBXFlatItemState, fisNormal, fisHot, fisPushed, fisSelected, fisSelectedHot, fisDisabled)

struct TTBXFlatColors {
  TColor Dock, Toolbar, Menubar, Popup, PopupFrame, DockPanel, Separator, DragHandle, Caption, CaptionText;
  std::array<TColor, 6> ItemBody, ItemFrame, ItemText;
  TColor ImageBackground, Shadow;
};

// A theme that paints every part flat from a colour table; the named themes of the pack are flat
// themes with their own tables.
class TTBXFlatTheme : public TkwTBXTheme {
  QUILLARY_TBX_THEME_CLASS(TTBXFlatTheme, TkwTBXTheme)
 public:
  explicit TTBXFlatTheme(const String& AName);
  // Builds the colours and starts listening to system changes, once the whole theme is made.
  void AfterConstruction() override;

  const TTBXFlatColors& Colors() const { return FColors; }
  // The table the theme paints from now.
  virtual TTBXFlatColors ColorTable() const;
  static TTBXFlatItemState StateOf(const TkwTBXItemInfo& ItemInfo);

  TPoint GetImageOffset(TCanvas* Canvas, const TkwTBXItemInfo& ItemInfo, TImageList* ImageList) override;
  TColor GetItemColor(const TkwTBXItemInfo& ItemInfo) override;
  TColor GetItemTextColor(const TkwTBXItemInfo& ItemInfo) override;
  TColor GetItemImageBackground(const TkwTBXItemInfo& ItemInfo) override;
  void GetMargins(Integer MarginID, TTBXMargins& Margins) override;
  Integer GetPopupShadowType() override { return 0; }
  void GetViewBorder(Integer ViewType, TPoint& Border) override;
  TColor GetViewColor(Integer ViewType) override;
  void GetViewMargins(Integer ViewType, TTBXMargins& Margins) override;
  void PaintBackgnd(TCanvas* Canvas, const TRect& ADockRect, const TRect& ARect, const TRect& AClipRect,
                    TColor AColor, bool Transparent, Integer AViewType) override;
  void PaintButton(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) override;
  void PaintCaption(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo,
                    const String& ACaption, Cardinal AFormat, bool Rotated) override;
  void PaintCheckMark(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) override;
  void PaintChevron(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) override;
  void PaintEditFrame(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo,
                      const TTBXEditFrameInfo& EditFrameInfo) override;
  void PaintEditButton(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo,
                       const TTBXEditBtnInfo& ButtonInfo) override;
  void PaintDock(TCanvas* Canvas, const TRect& ClientRect, const TRect& DockRect,
                 Integer DockPosition) override;
  void PaintDockPanelNCArea(TCanvas* Canvas, const TRect& R, const TTBXDockPanelInfo& DockPanelInfo) override;
  void PaintDropDownArrow(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) override;
  void PaintFloatingBorder(TCanvas* Canvas, const TRect& ARect, const TTBXWindowInfo& WindowInfo) override;
  void PaintFrame(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) override;
  void PaintImage(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo, TImageList* ImageList,
                  Integer ImageIndex) override;
  void PaintMDIButton(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo,
                      Cardinal ButtonKind) override;
  void PaintMenuItem(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) override;
  void PaintMenuItemFrame(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) override;
  void PaintPageScrollButton(TCanvas* Canvas, const TRect& ARect, Integer ButtonType, bool Hot) override;
  void PaintPopupNCArea(TCanvas* Canvas, const TRect& R, const TTBXPopupInfo& PopupInfo) override;
  void PaintSeparator(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo, bool Horizontal,
                      bool LineOnly) override;
  void PaintToolbarNCArea(TCanvas* Canvas, const TRect& R, const TTBXToolbarInfo& ToolbarInfo) override;
  void PaintFrameControl(TCanvas* Canvas, const TRect& R, Integer Kind, Integer State, void* Params) override;
  void PaintStatusBar(TCanvas* Canvas, const TRect& R, Integer Part) override;
  Integer GetIntegerMetrics(Integer Index) override;
  bool GetBooleanMetrics(Integer Index) override;

  // Rebuilds the colours on the view-change step.
  void TBXSysCommand(TMessage& Message) override;
  void SetupColorCache() { FColors = ColorTable(); }

 protected:
  ~TTBXFlatTheme() override = default;
  void Fill(TCanvas* Canvas, const TRect& R, TColor C);
  void Frame(TCanvas* Canvas, const TRect& R, TColor C);

 private:
  TTBXFlatColors FColors;
};

// The pack's named flat themes.
class TTBXAluminumTheme : public TTBXFlatTheme {
  QUILLARY_TBX_THEME_CLASS(TTBXAluminumTheme, TTBXFlatTheme)
 public:
  using TTBXFlatTheme::TTBXFlatTheme;
  TTBXFlatColors ColorTable() const override;

 protected:
  ~TTBXAluminumTheme() override = default;
};

class TTBXOfficeXPTheme : public TTBXFlatTheme {
  QUILLARY_TBX_THEME_CLASS(TTBXOfficeXPTheme, TTBXFlatTheme)
 public:
  using TTBXFlatTheme::TTBXFlatTheme;
  TTBXFlatColors ColorTable() const override;

 protected:
  ~TTBXOfficeXPTheme() override = default;
};

class TTBXWhidbeyTheme : public TTBXFlatTheme {
  QUILLARY_TBX_THEME_CLASS(TTBXWhidbeyTheme, TTBXFlatTheme)
 public:
  using TTBXFlatTheme::TTBXFlatTheme;
  TTBXFlatColors ColorTable() const override;

 protected:
  ~TTBXWhidbeyTheme() override = default;
};

// The Office-style bases: one palette per colour scheme, the scheme read again on every system
// change. A derived theme chooses the scheme through ColorScheme.
QUILLARY_ENUM(TOffice2003Scheme, osBlue, osMetallic, osGreen, osUnknown)
QUILLARY_ENUM(TOffice2007Scheme, os7Blue, os7Silver, os7Black)

class TTBXOffice2003Theme : public TTBXFlatTheme {
  QUILLARY_TBX_THEME_CLASS(TTBXOffice2003Theme, TTBXFlatTheme)
 public:
  using TTBXFlatTheme::TTBXFlatTheme;
  // By default the scheme follows the visual style's colour scheme ("NormalColor" blue,
  // "Metallic" silver, "HomeStead" green); without a style it is osUnknown, painted from the
  // system colours.
  virtual TOffice2003Scheme ColorScheme() const;
  TTBXFlatColors ColorTable() const override;
  static TTBXFlatColors Palette(TOffice2003Scheme aScheme);

 protected:
  ~TTBXOffice2003Theme() override = default;
};

class TTBXOffice2007Theme : public TTBXFlatTheme {
  QUILLARY_TBX_THEME_CLASS(TTBXOffice2007Theme, TTBXFlatTheme)
 public:
  using TTBXFlatTheme::TTBXFlatTheme;
  virtual TOffice2007Scheme ColorScheme() const { return os7Blue; }
  TTBXFlatColors ColorTable() const override;
  static TTBXFlatColors Palette(TOffice2007Scheme aScheme);

 protected:
  ~TTBXOffice2007Theme() override = default;
};

}  // namespace quillary
