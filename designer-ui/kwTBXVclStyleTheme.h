// The theme that follows the platform's visual style ("Default"): every colour comes from the
// style services, bar buttons, menu-bar items, popup backgrounds and hot menu items are drawn as
// the style's own elements, and the rest is drawn flat in the style's colours. The colours are
// cached per style name and rebuilt when the name changes.
#pragma once

#include <array>

#include "platform/ui/imglist.h"
#include "platform/ui/tbx_themes.h"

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

// The style elements this theme asks colours of and paints, and the colours it asks for.
namespace style_elements {
inline constexpr const char16_t* PopupMenuBackground = u"PopupMenu.Background";
inline constexpr const char16_t* PopupBorders = u"PopupMenu.Borders";
inline constexpr const char16_t* PopupItemNormal = u"PopupMenu.Item.Normal";
inline constexpr const char16_t* PopupItemHot = u"PopupMenu.Item.Hot";
inline constexpr const char16_t* PopupItemDisabled = u"PopupMenu.Item.Disabled";
inline constexpr const char16_t* PopupItemDisabledHot = u"PopupMenu.Item.DisabledHot";
inline constexpr const char16_t* PushButtonNormal = u"Button.PushButton.Normal";
inline constexpr const char16_t* PushButtonHot = u"Button.PushButton.Hot";
inline constexpr const char16_t* PushButtonPressed = u"Button.PushButton.Pressed";
inline constexpr const char16_t* PushButtonDisabled = u"Button.PushButton.Disabled";
inline constexpr const char16_t* MenuBarItemNormal = u"MenuBar.Item.Normal";
inline constexpr const char16_t* MenuBarItemHot = u"MenuBar.Item.Hot";
inline constexpr const char16_t* MenuBarItemPushed = u"MenuBar.Item.Pushed";
inline constexpr const char16_t* MenuBarItemDisabled = u"MenuBar.Item.Disabled";
inline constexpr const char16_t* ToolButtonNormal = u"Toolbar.Button.Normal";
inline constexpr const char16_t* ToolButtonHot = u"Toolbar.Button.Hot";
inline constexpr const char16_t* ToolButtonPressed = u"Toolbar.Button.Pressed";
inline constexpr const char16_t* ToolButtonDisabled = u"Toolbar.Button.Disabled";
inline constexpr const char16_t* ToolButtonChecked = u"Toolbar.Button.Checked";
inline constexpr const char16_t* ToolButtonCheckedHot = u"Toolbar.Button.CheckedHot";
inline constexpr const char16_t* WindowTextNormal = u"Font.WindowText.Normal";
inline constexpr const char16_t* WindowTextDisabled = u"Font.WindowText.Disabled";
inline constexpr const char16_t* PanelTextNormal = u"Font.PanelText.Normal";
inline constexpr const char16_t* PanelTextDisabled = u"Font.PanelText.Disabled";
inline constexpr const char16_t* Text = u"Text";
inline constexpr const char16_t* Border = u"Border";
inline constexpr const char16_t* Fill = u"Fill";
}  // namespace style_elements

// Drag-handle styles and close-button states of the bars' non-client areas.
inline constexpr Integer DHS_NONE = 0;
inline constexpr Integer DHS_SINGLE = 1;
inline constexpr Integer DHS_DOUBLE = 2;
inline constexpr Integer CDBS_VISIBLE = 0x01;
inline constexpr Integer CDBS_HOT = 0x02;
inline constexpr Integer CDBS_PRESSED = 0x04;

// Small border sizes of floating windows (resizable and not).
inline constexpr Integer SM_CXSMSIZEFRAME_VALUE = 4;
inline constexpr Integer SM_CXFIXEDFRAME_VALUE = 3;
// Width of a menu check mark.
inline constexpr Integer SM_CXMENUCHECK_VALUE = 13;

// Mixes of colours: aWeight of 255 parts aColor1, the rest aColor2; the device's nearest colour
// (any RGB colour on a 32-bit surface).
TColor MixColors(TColor aColor1, TColor aColor2, Integer aWeight);
TColor NearestColor(TColor aColor);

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
  QUILLARY_TBX_THEME_CLASS(TkwTBXVclStyleTheme, TkwTBXTheme)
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
  virtual void SetupColorCache();
  virtual TColor GetPartColor(const TkwTBXItemInfo& ItemInfo, TItemPart ItemPart);
  virtual TColor GetBtnColor(const TkwTBXItemInfo& ItemInfo, TItemPart ItemPart);

  void TBXSysCommand(TMessage& Message) override;

  TPoint GetImageOffset(TCanvas* Canvas, const TkwTBXItemInfo& ItemInfo, TImageList* ImageList) override;
  TColor GetItemColor(const TkwTBXItemInfo& ItemInfo) override;
  TColor GetItemTextColor(const TkwTBXItemInfo& ItemInfo) override;
  TColor GetItemImageBackground(const TkwTBXItemInfo& ItemInfo) override;
  void GetMargins(Integer MarginID, TTBXMargins& Margins) override;
  Integer GetPopupShadowType() override { return 0; }
  void GetViewBorder(Integer ViewType, TPoint& Border) override;
  TColor GetViewColor(Integer ViewType) override;
  void GetViewMargins(Integer ViewType, TTBXMargins& Margins) override { Margins = {}; }
  Integer GetIntegerMetrics(Integer Index) override;
  bool GetBooleanMetrics(Integer Index) override;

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
                 Integer DockPosition) override {}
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
  void PaintPopupNCArea(TCanvas* Canvas, const TRect& R, const TTBXPopupInfo& PopupInfo) override {}
  void PaintSeparator(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& ItemInfo, bool Horizontal,
                      bool LineOnly) override;
  void PaintToolbarNCArea(TCanvas* Canvas, const TRect& R, const TTBXToolbarInfo& ToolbarInfo) override;
  void PaintFrameControl(TCanvas* Canvas, const TRect& R, Integer Kind, Integer State, void* Params) override;
  void PaintStatusBar(TCanvas* Canvas, const TRect& R, Integer Part) override;

  // The glyph list shared by every instance (close 0, maximise 1, minimise 2, restore 3); null
  // while no instance lives.
  static TImageList* Glyphs();
  static Integer InstanceCount();

 protected:
  ~TkwTBXVclStyleTheme() override = default;

 private:
  // Glyph aIndex of the shared strip, its opaque pixels in aColor, with its top-left at (X, Y).
  void DrawGlyph(TCanvas* Canvas, Integer X, Integer Y, Integer aIndex, TColor aColor);
  void PaintCloseButton(TCanvas* Canvas, const TRect& R, Integer aState, bool aFloating);
  void PaintDragHandle(TCanvas* Canvas, const TRect& R, Integer aStyle, bool aVertical, bool aCloseButton);
  // Border, caption with its text and close button of a floating window or a dock panel.
  void PaintWindowFrame(TCanvas* Canvas, const TRect& R, bool aActive, const String& aCaption,
                        Integer aCloseState, bool aFloating, const TWinFrameColorArray& aColors);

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
