// The theme that follows the platform's visual style ("Default"): every colour comes from the
// style services, bar buttons, menu-bar items, popup backgrounds and hot menu items are drawn as
// the style's own elements, and the rest is drawn flat in the style's colours. The colours are
// cached per style name and rebuilt when the name changes.
#pragma once

#include <array>

#include "designer-ui/kwTBXPackStandIn.h"

namespace quillary {

QUILLARY_ENUM(TBtnItemState, bisNormal, bisDisabled, bisSelected, bisPressed, bisHot, bisDisabledHot,
              bisSelectedHot, bisPopupParent);
QUILLARY_ENUM(TMenuItemState, misNormal, misDisabled, misHot, misDisabledHot);
QUILLARY_ENUM(TItemPart, ipBody, ipText, ipFrame);
QUILLARY_ENUM(TWinFrameState, wfsActive, wfsInactive);
QUILLARY_ENUM(TWinFramePart, wfpBorder, wfpCaption, wfpCaptionText);

using TBtnItemColorArray = std::array<std::array<TColor, 3>, 8>;
using TMenuItemColorArray = std::array<std::array<TColor, 3>, 4>;
using TWinFrameColorArray = std::array<std::array<TColor, 3>, 2>;
using TPnlFrameColorArray = TWinFrameColorArray;

// States of PaintFrameControl (kind 1 check box, 2 radio button).
inline constexpr Integer PFS_CHECKED = 0x01;
inline constexpr Integer PFS_MIXED = 0x02;
inline constexpr Integer PFS_HOT = 0x04;
inline constexpr Integer PFS_PUSHED = 0x08;
inline constexpr Integer PFS_DISABLED = 0x10;

// Text formats of PaintCaption.
inline constexpr Integer DT_LEFT = 0x00;
inline constexpr Integer DT_CENTER = 0x01;
inline constexpr Integer DT_RIGHT = 0x02;
inline constexpr Integer DT_VCENTER = 0x04;
inline constexpr Integer DT_BOTTOM = 0x08;
inline constexpr Integer DT_SINGLELINE = 0x20;

// The button and menu states of an item description.
TBtnItemState GetBtnItemState(const TkwTBXItemInfo& ItemInfo);
TMenuItemState GetMenuItemState(const TkwTBXItemInfo& ItemInfo);

class TkwTBXVclStyleTheme : public TkwTBXTheme {
  QUILLARY_CLASS(TkwTBXVclStyleTheme, TkwTBXTheme)
 public:
  explicit TkwTBXVclStyleTheme(const String& AName);
  void AfterConstruction() override;
  void BeforeDestruction() override;

  bool GetStylesEnabled() override;
  bool IsDarkTheme() override;
  TColor GetSystemColor(TColor aColor) override;
  TColor GetStyleColor(TStyleColor aColor) override;

  TColor GetMenubarColor();
  TColor GetToolbarColor();
  TColor GetPopupColor();
  TColor GetPopupFrameColor();
  TColor GetDockPanelColor();
  TColor GetPopupSeparatorColor();
  TColor GetToolbarSeparatorColor();
  TColor GetDragHandleColor();
  TColor GetDragHandleColor1();
  TColor GetDragHandleColor2();
  TColor GetIconShadowColor();
  TColor GetStatusPanelFrameColor();
  TBtnItemColorArray GetBtnItemColors();
  TMenuItemColorArray GetMenuItemColors();
  TPnlFrameColorArray GetPnlFrameColors();
  TWinFrameColorArray GetWinFrameColors();
  const String& VclStyleName() const { return FVclStyleName; }

  // Rebuilds the cache when the style's name changed, and tells every theme and themed control.
  void ValidateColorCache();
  void SetupColorCache() override;
  virtual TColor GetPartColor(const TkwTBXItemInfo& ItemInfo, TItemPart ItemPart);
  virtual TColor GetBtnColor(const TkwTBXItemInfo& ItemInfo, TItemPart ItemPart);

  void TBXSysCommand(Integer WParam) override;

  TPoint GetImageOffset(TCanvas* Canvas, const TkwTBXItemInfo& ItemInfo, bool aPackImageList) override;
  TColor GetItemColor(const TkwTBXItemInfo& ItemInfo) override;
  TColor GetItemTextColor(const TkwTBXItemInfo& ItemInfo) override;
  TColor GetItemImageBackground(const TkwTBXItemInfo& ItemInfo) override;
  TkwTBXMargins GetMargins(Integer MarginID) override;
  Integer GetPopupShadowType() override { return 0; }
  TSize GetViewBorder(Integer ViewType) override;
  TColor GetViewColor(Integer ViewType) override;
  TkwTBXMargins GetViewMargins(Integer ViewType) override { return {}; }
  Integer GetIntegerMetrics(Integer Index) override;
  bool GetBooleanMetrics(Integer Index) override;

  void PaintBackgnd(TCanvas* Canvas, const TRect& ADockRect, const TRect& ARect, const TRect& AClipRect,
                    TColor AColor, bool Transparent, Integer AViewType) override;
  void PaintButton(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) override;
  void PaintCaption(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo,
                    const String& ACaption, Integer AFormat, bool Rotated) override;
  void PaintCheckMark(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) override;
  void PaintChevron(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) override;
  void PaintEditFrame(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) override;
  void PaintEditButton(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo,
                       Integer ButtonKind) override;
  void PaintDock(TCanvas* Canvas, const TRect& AClientRect, const TRect& ADockRect,
                 Integer DockPosition) override {}
  void PaintDockPanelNCArea(TCanvas* Canvas, const TRect& R, const TkwTBXWindowInfo& Info) override;
  void PaintDropDownArrow(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) override;
  void PaintFloatingBorder(TCanvas* Canvas, const TRect& ARect, const TkwTBXWindowInfo& Info) override;
  void PaintFrame(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) override;
  void PaintImage(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo,
                  TBitmap* Image) override;
  void PaintMDIButton(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo,
                      Integer ButtonKind) override;
  void PaintMenuItem(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) override;
  void PaintMenuItemFrame(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo) override;
  void PaintPageScrollButton(TCanvas* Canvas, const TRect& ARect, Integer ButtonType, bool Hot) override;
  void PaintPopupNCArea(TCanvas* Canvas, const TRect& R, const TkwTBXWindowInfo& Info) override {}
  void PaintSeparator(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo, bool Horizontal,
                      bool LineSeparator) override;
  void PaintToolbarNCArea(TCanvas* Canvas, const TRect& R, const TkwTBXWindowInfo& Info) override;
  void PaintFrameControl(TCanvas* Canvas, const TRect& R, Integer Kind, Integer State) override;
  void PaintStatusBar(TCanvas* Canvas, const TRect& R, Integer Part) override;

  // The glyph strip shared by every instance (close 0, maximise 1, minimise 2, restore 3); null
  // while no instance lives. Its cells are 16 pixels wide and white is transparent.
  static TBitmap* Glyphs();
  static Integer InstanceCount();

 protected:
  ~TkwTBXVclStyleTheme() override = default;

 private:
  // Glyph aIndex of the shared strip, its opaque pixels in aColor, with its top-left at (X, Y).
  void DrawGlyph(TCanvas* Canvas, Integer X, Integer Y, Integer aIndex, TColor aColor);
  void PaintCloseButton(TCanvas* Canvas, const TRect& R, const TkwTBXWindowInfo& Info, bool aFloating);
  void PaintDragHandle(TCanvas* Canvas, const TRect& R, const TkwTBXWindowInfo& Info);
  void PaintNCArea(TCanvas* Canvas, const TRect& R, const TkwTBXWindowInfo& Info,
                   const TWinFrameColorArray& aColors);

  String FVclStyleName;
  TColor FDockPanelColor = clNone, FMenubarColor = clNone, FPopupColor = clNone, FPopupFrameColor = clNone,
         FToolbarColor = clNone;
  TBtnItemColorArray FBtnItemColors{};
  TMenuItemColorArray FMenuItemColors{};
  TPnlFrameColorArray FPnlFrameColors{};
  TWinFrameColorArray FWinFrameColors{};
  TColor FDragHandleColor = clNone, FDragHandleColor1 = clNone, FDragHandleColor2 = clNone,
         FPopupSeparatorColor = clNone, FToolbarSeparatorColor = clNone, FIconShadowColor = clNone,
         FStatusPanelFrameColor = clNone;
};

// Draws a one-bit pattern: row i of aRows, its leftmost pixel in the high bit of a byte, aWidth
// pixels wide, at (X, Y) in aColor.
void kwDrawPattern(TCanvas* Canvas, Integer X, Integer Y, const std::vector<Byte>& aRows, Integer aWidth,
                   TColor aColor);

}  // namespace quillary
