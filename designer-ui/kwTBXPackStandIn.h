// A minimal stand-in for the toolbar pack's theme layer (style services, item descriptions, the
// theme base class, the current theme, theme and system-change broadcasts, the menu item tree and
// the Office theme bases), only as far as the style-following theme and the colour schemes use it.
// The pack proper replaces this file.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphics.h"

namespace quillary {

// ---- Style services -------------------------------------------------------------------------

QUILLARY_ENUM(TStyleColor, scBorder, scButtonDisabled, scButtonFocused, scButtonHot, scButtonNormal,
              scButtonPressed, scCategoryButtons, scEdit, scEditDisabled, scGenericBackground, scListBox,
              scListBoxDisabled, scPanel, scPanelDisabled, scWindow);

// The style's parts that the themes ask colours of or paint.
QUILLARY_ENUM(TThemedElement, tePopupMenuBackground, tePopupBorders, tePopupItemNormal, tePopupItemHot,
              tePopupItemDisabled, tePopupItemDisabledHot, tePushButtonNormal, tePushButtonHot,
              tePushButtonPressed, tePushButtonDisabled, teMenuBarItemNormal, teMenuBarItemHot,
              teMenuBarItemPushed, teMenuBarItemDisabled, teToolButtonNormal, teToolButtonHot,
              teToolButtonPressed, teToolButtonDisabled, teToolButtonChecked, teToolButtonCheckedHot,
              teWindowTextNormal, teWindowTextDisabled, tePanelTextNormal, tePanelTextDisabled);

QUILLARY_ENUM(TElementColor, ecBorderColor, ecFillColor, ecTextColor);

class TCustomStyleServices {
 public:
  struct DrawCall {
    TThemedElement Element;
    TRect Rect;
  };

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool aValue) { FEnabled = aValue; }
  const String& Name() const { return FName; }
  void SetName(const String& aValue) { FName = aValue; }

  // The style's RGB colour for a system colour; an RGB colour or one the style leaves alone comes
  // back converted.
  TColor GetSystemColor(TColor aColor) const;
  void SetSystemColor(TColor aSystemColor, TColor aRGB) { FSystemColors[aSystemColor] = aRGB; }
  // The style's colour for a style-colour identifier; the window colour when it has none.
  TColor GetStyleColor(TStyleColor aColor) const;
  void SetStyleColor(TStyleColor aColor, TColor aRGB) { FStyleColors[aColor] = aRGB; }
  // False when the style defines no such colour for the element.
  bool GetElementColor(TThemedElement aElement, TElementColor aKind, TColor& aColor) const;
  void SetElementColor(TThemedElement aElement, TElementColor aKind, TColor aRGB) {
    FElementColors[{aElement, aKind}] = aRGB;
  }
  // Fills with the element's fill colour and frames with its border colour (what it defines),
  // clipped to aClip when given, and logs the call.
  void DrawElement(TCanvas* aCanvas, TThemedElement aElement, const TRect& aRect,
                   const TRect* aClip = nullptr);
  const std::vector<DrawCall>& DrawLog() const { return FDrawLog; }
  void ClearDrawLog() { FDrawLog.clear(); }

  // Back to no style: disabled, no name, no colours.
  void Reset();

 private:
  bool FEnabled = false;
  String FName;
  std::map<TColor, TColor> FSystemColors;
  std::map<TStyleColor, TColor> FStyleColors;
  std::map<std::pair<TThemedElement, TElementColor>, TColor> FElementColors;
  std::vector<DrawCall> FDrawLog;
};

TCustomStyleServices* StyleServices();

// The visual-style service's colour-scheme name ("NormalColor"...) and whether visual styles are
// usable; settable by tests.
struct TVisualStyleState {
  bool Usable = false;
  bool QueryFails = false;
  String ColorSchemeName;
};
TVisualStyleState& VisualStyleState();
// False when styles are unusable or the query fails.
bool GetCurrentThemeColorSchemeName(String& aName);

// ---- Colours ---------------------------------------------------------------------------------

// aWeight percent of aColor1, the rest of aColor2; both converted to RGB first.
TColor Blend(TColor aColor1, TColor aColor2, Integer aWeight);
// aWeight of 255 parts of aColor1 over aColor2... here the weight counts in 0..255 of aColor2.
TColor MixColors(TColor aColor1, TColor aColor2, Integer aWeight);
// The nearest colour the device shows; every RGB colour on a 32-bit surface.
TColor NearestColor(TColor aColor);

// ---- Item and window descriptions -------------------------------------------------------------

QUILLARY_ENUM(THoverKind, hkNone, hkKeyboardHover, hkMouseHover);
QUILLARY_ENUM(TComboPart, cpNone, cpCombo, cpSplitLeft, cpSplitRight);

inline constexpr Integer VT_TOOLBAR = 0x1000;
inline constexpr Integer VT_MENUBAR = 0x1002;
inline constexpr Integer VT_POPUP = 0x2000;
inline constexpr Integer VT_POPUPMENU = 0x2001;
inline constexpr Integer VT_LISTBOX = 0x2002;
inline constexpr Integer VT_TOOLBOX = 0x2004;
inline constexpr Integer VT_DOCKPANEL = 0x4000;
inline constexpr Integer VT_FLOATING = 0x0800;
inline constexpr Integer VT_RESIZABLE = 0x0400;
inline constexpr Integer VT_EMBEDDED = 0x0200;

inline constexpr Integer IO_TOOLBARSTYLE = 0x01;
inline constexpr Integer IO_SUBMENUITEM = 0x04;
inline constexpr Integer IO_COMBO = 0x08;
inline constexpr Integer IO_DESIGNING = 0x10;

inline constexpr Integer SM_CXMENUCHECK_VALUE = 13;
inline constexpr Integer SM_CXSMSIZEFRAME_VALUE = 4;
inline constexpr Integer SM_CXFIXEDFRAME_VALUE = 3;

struct TkwTBXItemInfo {
  Integer ViewType = 0;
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

struct TkwTBXMargins {
  Integer LeftWidth = 0, RightWidth = 0, TopHeight = 0, BottomHeight = 0;
  friend bool operator==(const TkwTBXMargins&, const TkwTBXMargins&) = default;
};

QUILLARY_ENUM(TkwTBXDragHandleStyle, dhNone, dhSingle, dhDouble);

// A floating window, a docked bar's non-client area or a dock panel's.
struct TkwTBXWindowInfo {
  Integer ViewType = VT_TOOLBAR;
  bool Active = true;
  String Caption;
  bool Floating = false;
  bool CloseButton = false;
  bool CloseButtonHot = false;
  bool CloseButtonPushed = false;
  TkwTBXDragHandleStyle DragHandleStyle = dhDouble;
  bool IsVertical = false;
  Integer BorderSize = 2;
  Integer CaptionHeight = 14;
};

// ---- Theme base class -------------------------------------------------------------------------

class TkwSubMenuItem;
class TkwTBXTheme;
using TkwTBXThemeClass = const MetaClass*;

class TkwTBXTheme : public TObject {
  QUILLARY_CLASS(TkwTBXTheme, TObject)
 public:
  explicit TkwTBXTheme(const String& AName) : FName(AName) {}

  const String& Name() const { return FName; }
  Integer Tag() const { return FTag; }
  void SetTag(Integer aValue) { FTag = aValue; }

  virtual bool GetStylesEnabled() { return false; }
  virtual bool IsDarkTheme() { return false; }

  virtual TPoint GetImageOffset(TCanvas* Canvas, const TkwTBXItemInfo& ItemInfo, bool aPackImageList) {
    return {};
  }
  virtual TColor GetItemColor(const TkwTBXItemInfo& ItemInfo) { return clNone; }
  virtual TColor GetItemTextColor(const TkwTBXItemInfo& ItemInfo) { return clNone; }
  virtual TColor GetItemImageBackground(const TkwTBXItemInfo& ItemInfo) { return clNone; }
  virtual TkwTBXMargins GetMargins(Integer MarginID) { return {}; }
  virtual Integer GetPopupShadowType() { return 0; }
  virtual TSize GetViewBorder(Integer ViewType) { return {}; }
  virtual TColor GetViewColor(Integer ViewType) { return clNone; }
  virtual TkwTBXMargins GetViewMargins(Integer ViewType) { return {}; }
  virtual void PaintBackgnd(TCanvas* Canvas, const TRect& ADockRect, const TRect& ARect,
                            const TRect& AClipRect, TColor AColor, bool Transparent, Integer AViewType) {}
  virtual void PaintButton(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) {}
  virtual void PaintCaption(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo,
                            const String& ACaption, Integer AFormat, bool Rotated) {}
  virtual void PaintCheckMark(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) {}
  virtual void PaintChevron(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) {}
  virtual void PaintEditFrame(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) {}
  virtual void PaintEditButton(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo,
                               Integer ButtonKind) {}
  virtual void PaintDock(TCanvas* Canvas, const TRect& AClientRect, const TRect& ADockRect,
                         Integer DockPosition) {}
  virtual void PaintDockPanelNCArea(TCanvas* Canvas, const TRect& R, const TkwTBXWindowInfo& Info) {}
  virtual void PaintDropDownArrow(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) {}
  virtual void PaintFloatingBorder(TCanvas* Canvas, const TRect& ARect, const TkwTBXWindowInfo& Info) {}
  virtual void PaintFrame(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) {}
  virtual void PaintImage(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo,
                          TBitmap* Image) {}
  virtual void PaintMDIButton(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo,
                              Integer ButtonKind) {}
  virtual void PaintMenuItem(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) {}
  virtual void PaintMenuItemFrame(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) {}
  virtual void PaintPageScrollButton(TCanvas* Canvas, const TRect& ARect, Integer ButtonType, bool Hot) {}
  virtual void PaintPopupNCArea(TCanvas* Canvas, const TRect& R, const TkwTBXWindowInfo& Info) {}
  virtual void PaintSeparator(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo,
                              bool Horizontal, bool LineSeparator) {}
  virtual void PaintToolbarNCArea(TCanvas* Canvas, const TRect& R, const TkwTBXWindowInfo& Info) {}
  virtual void PaintFrameControl(TCanvas* Canvas, const TRect& R, Integer Kind, Integer State) {}
  virtual void PaintStatusBar(TCanvas* Canvas, const TRect& R, Integer Part) {}

  // The metric scaled from 96 pixels per inch, truncating toward zero.
  virtual Integer GetIntegerMetricsPPI(Integer Index, Integer aCurrentPPI) {
    return GetIntegerMetrics(Index) * aCurrentPPI / 96;
  }
  virtual Integer GetIntegerMetrics(Integer Index) { return -1; }
  virtual bool GetBooleanMetrics(Integer Index) { return false; }

  virtual TColor GetSystemColor(TColor aColor) { return ColorToRGB(aColor); }
  virtual TColor GetStyleColor(TStyleColor aColor) { return ColorToRGB(clWindow); }

  // The pack's system-change message: WParam 1, 2, 3.
  virtual void TBXSysCommand(Integer WParam) {}
  // Rebuilds the theme's colours.
  virtual void SetupColorCache() {}

 protected:
  ~TkwTBXTheme() override = default;

 private:
  String FName;
  Integer FTag = 0;
};

// Class-level GetSubMenu: a theme class answers a new owner-less sub menu, or null.
using TkwGetSubMenuProc = TkwSubMenuItem* (*)();
void RegisterThemeSubMenu(TkwTBXThemeClass aClass, TkwGetSubMenuProc aProc);
TkwSubMenuItem* GetThemeClassSubMenu(TkwTBXThemeClass aClass);

// The current theme; null before one is made.
TkwTBXTheme*& CurrentTheme();

// Theme-change receivers (message 1338) and system-change listeners (1336).
inline constexpr Cardinal TBM_THEMECHANGE = 1024 + 314;
inline constexpr Cardinal TBM_SYSCOMMAND = 1024 + 312;
using TkwThemeNotifyProc = std::function<void(Cardinal Msg, Integer WParam, Integer LParam)>;
Integer AddThemeNotification(TkwThemeNotifyProc aProc);
void RemoveThemeNotification(Integer aId);
// Sends the message to every registered receiver in registration order.
void TBXBroadcast(Cardinal Msg, Integer WParam, Integer LParam);

void AddTBXSysChangeNotification(TkwTBXTheme* aTheme);
void RemoveTBXSysChangeNotification(TkwTBXTheme* aTheme);
// The system-change steps 1, 2, 3 with LParam 0: to every listening theme, then relayed as the
// theme-change message.
void TBXVclStyleChanged();

// ---- Office theme bases ------------------------------------------------------------------------

QUILLARY_ENUM(TOffice2003Scheme, osBlue, osMetallic, osGreen, osUnknown);
namespace office2007 {
QUILLARY_ENUM(TOffice2007Scheme, osBlue, osSilver, osBlack, osUnknown);
}
using office2007::TOffice2007Scheme;

class TkwTBXOffice2003ThemeBase : public TkwTBXTheme {
  QUILLARY_CLASS(TkwTBXOffice2003ThemeBase, TkwTBXTheme)
 public:
  using TkwTBXTheme::TkwTBXTheme;
  // Starts in the family's resolved scheme.
  void AfterConstruction() override;
  TOffice2003Scheme ColorScheme() const { return FColorScheme; }
  // Recolours and, when a current theme exists, broadcasts the three theme-change steps.
  void SetColorScheme(TOffice2003Scheme aScheme);

 protected:
  ~TkwTBXOffice2003ThemeBase() override = default;

 private:
  TOffice2003Scheme FColorScheme = osBlue;
};

class TkwTBXOffice2007ThemeBase : public TkwTBXTheme {
  QUILLARY_CLASS(TkwTBXOffice2007ThemeBase, TkwTBXTheme)
 public:
  using TkwTBXTheme::TkwTBXTheme;
  void AfterConstruction() override;
  TOffice2007Scheme ColorScheme() const { return FColorScheme; }
  void SetColorScheme(TOffice2007Scheme aScheme);

 protected:
  ~TkwTBXOffice2007ThemeBase() override = default;

 private:
  TOffice2007Scheme FColorScheme = office2007::osBlue;
};

// ---- Menu items -------------------------------------------------------------------------------

class TkwTBXItem : public TObject {
  QUILLARY_CLASS(TkwTBXItem, TObject)
 public:
  TkwTBXItem() = default;
  void BeforeDestruction() override;

  const String& Caption() const { return FCaption; }
  void SetCaption(const String& aValue) { FCaption = aValue; }
  NativeInt Tag() const { return FTag; }
  void SetTag(NativeInt aValue) { FTag = aValue; }
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool aValue) { FAutoCheck = aValue; }
  Integer GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Integer aValue) { FGroupIndex = aValue; }
  bool Checked() const { return FChecked; }
  // Checking an item of a group unchecks its checked siblings of the same group.
  void SetChecked(bool aValue);
  TNotifyEvent OnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent aValue) { FOnClick = aValue; }
  TkwTBXItem* Parent() const { return FParent; }

  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TkwTBXItem* Items(Integer aIndex) const { return FItems.at(aIndex); }
  // The item takes ownership of aItem.
  void Add(TkwTBXItem* aItem);

  // An auto-check item toggles (a radio item only checks), then OnClick runs.
  virtual void Click();
  // Before the item's sub menu opens.
  virtual void DoPopup() {}

 protected:
  ~TkwTBXItem() override = default;

 private:
  String FCaption;
  NativeInt FTag = 0;
  bool FAutoCheck = false;
  Integer FGroupIndex = 0;
  bool FChecked = false;
  TNotifyEvent FOnClick;
  TkwTBXItem* FParent = nullptr;
  std::vector<TkwTBXItem*> FItems;
};

class TkwTBXSubmenuItem : public TkwTBXItem {
  QUILLARY_CLASS(TkwTBXSubmenuItem, TkwTBXItem)
 public:
  TkwTBXSubmenuItem() = default;

 protected:
  ~TkwTBXSubmenuItem() override = default;
};

class TkwSubMenuItem : public TkwTBXSubmenuItem {
  QUILLARY_CLASS(TkwSubMenuItem, TkwTBXSubmenuItem)
 public:
  TkwSubMenuItem() = default;
  // Builds the children during construction.
  void AfterConstruction() override { CreateControls(); }
  virtual void CreateControls() {}
  virtual void LanguageChanged() {}
  TkwTBXItem* AddChildItem();

 protected:
  ~TkwSubMenuItem() override = default;
};

}  // namespace quillary
