/*
 * Draws toolbars, menus, docked panels and window frames in the look of the platform's active
 * visual style. SetupColorCache resolves the style's colours into fields; ValidateColorCache
 * compares the style's name with the remembered one before they are read, and on a difference
 * refills them and broadcasts the change. The paint methods turn an item's flags into a state,
 * then either take that state's colours from the cache or let the style draw one of its own
 * elements. A cached body or frame colour of clNone means that the part is not painted. All
 * instances share one glyph list, kept alive by an instance count.
 */
#include "designer-ui/kwTBXVclStyleTheme.h"

#include <algorithm>

#include "core/kwUtilsResources.h"
#include "designer-ui/kwTBXThemes.h"

namespace quillary {

namespace {

// Counts the living themes: the first one makes gGlyphs and the last one frees it.
Integer gInstanceCount = 0;
TImageList* gGlyphs = nullptr;

constexpr Integer kGlyphSize = 16;

// True for mouse and keyboard hover alike; code that wants the mouse only compares with
// hkMouseHover itself.
bool Hovered(const TkwTBXItemInfo& I) {
  return I.HoverKind != hkNone;
}
// The whole mask must be present, because a view kind may span several bits and share some of them
// with another kind.
bool IsToolbarView(Integer V) {
  return (V & VT_TOOLBAR) == VT_TOOLBAR;
}
bool IsPopupView(Integer V) {
  return (V & VT_POPUP) == VT_POPUP;
}
bool IsDockPanelView(Integer V) {
  return (V & VT_DOCKPANEL) == VT_DOCKPANEL;
}
bool Has(Integer V, Integer aBits) {
  return (V & aBits) == aBits;
}
bool IsEmbedded(Integer V) {
  return IsToolbarView(V) && Has(V, TVT_EMBEDDED);
}

// Skips clNone and empty or inverted rectangles, so callers may deflate or intersect without
// checking: a 2 by 2 rectangle deflated by 1 is empty and paints nothing. The brush style is not
// set here, which is why the text routines put it back to solid when they finish.
void Fill(TCanvas* C, const TRect& R, TColor aColor) {
  if (aColor == clNone || R.Left >= R.Right || R.Top >= R.Bottom) return;
  C->Brush()->SetColor(aColor);
  C->FillRect(R);
}

void Frame(TCanvas* C, const TRect& R, TColor aColor) {
  if (aColor == clNone || R.Left >= R.Right || R.Top >= R.Bottom) return;
  C->Brush()->SetColor(aColor);
  C->FrameRect(R);
}

// LineTo stops short of its end point, so a line from Top to Bottom covers just the rows of the
// rectangle.
void Line(TCanvas* C, Integer X1, Integer Y1, Integer X2, Integer Y2, TColor aColor) {
  C->Pen()->SetColor(aColor);
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetWidth(1);
  C->MoveTo(X1, Y1);
  C->LineTo(X2, Y2);
}

void FilledPolygon(TCanvas* C, const std::vector<TPoint>& P, TColor aColor) {
  // The outline takes the fill's colour, so it counts as part of the shape; in arrows a few pixels
  // wide it makes up much of the picture.
  C->Pen()->SetColor(aColor);
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetWidth(1);
  C->Brush()->SetColor(aColor);
  C->Polygon(P);
}

// The border ring of R, aWidth pixels wide.
void FillRing(TCanvas* C, const TRect& R, Integer aWidth, TColor aColor) {
  // The top and bottom strips take the full width and the sides only the rows between, so no
  // corner is painted twice. In a 100 by 50 rectangle with width 2 the sides run from row 2 to row
  // 48.
  Fill(C, {R.Left, R.Top, R.Right, R.Top + aWidth}, aColor);
  Fill(C, {R.Left, R.Bottom - aWidth, R.Right, R.Bottom}, aColor);
  Fill(C, {R.Left, R.Top + aWidth, R.Left + aWidth, R.Bottom - aWidth}, aColor);
  Fill(C, {R.Right - aWidth, R.Top + aWidth, R.Right, R.Bottom - aWidth}, aColor);
}

// A single line of transparent text in R: vertically centred, shortened with "..." at the end
// when it does not fit.
void DrawTextEllipsis(TCanvas* C, const TRect& R, const String& aText, TColor aColor) {
  if (aText.empty() || R.Right <= R.Left) return;
  C->Brush()->SetStyle(bsClear);
  C->Font()->SetColor(aColor);
  String text = aText;
  Integer room = R.Right - R.Left;
  if (C->TextWidth(text) > room) {
    while (!text.empty() && C->TextWidth(text + u"...") > room) text.pop_back();
    // If not even the dots fit, the loop has emptied the text and the dots alone are drawn, cut
    // off at the edge of R by TextRect.
    text += u"...";
  }
  Integer y = R.Top + (R.Bottom - R.Top - C->TextHeight(text)) / 2;
  C->TextRect(R, R.Left, y, text);
  C->Brush()->SetStyle(bsSolid);
}

const std::vector<Byte> kDockedCloseRows = {0xC3, 0x66, 0x3C, 0x18, 0x3C, 0x66, 0xC3};
const std::vector<Byte> kChevronHorzRows = {0xCC, 0x66, 0x33, 0x66, 0xCC};
const std::vector<Byte> kChevronVertRows = {0x88, 0xD8, 0x70, 0x20, 0x88, 0xD8, 0x70, 0x20};

namespace se = style_elements;

TCustomStyleServices& Style() {
  return StyleServices();
}

// Draws the element over the part of aRect inside aClip.
void DrawClipped(TCanvas* C, const String& aElement, const TRect& aRect, const TRect& aClip) {
  // The rectangle is cut, not the canvas, so the style draws the element at the size of the
  // overlap: 0 to 100 across with a clip from 50 to 200 gives an element from 50 to 100.
  TRect r{std::max(aRect.Left, aClip.Left), std::max(aRect.Top, aClip.Top),
          std::min(aRect.Right, aClip.Right), std::min(aRect.Bottom, aClip.Bottom)};
  if (r.Left < r.Right && r.Top < r.Bottom) Style().DrawElement(C, aElement, r);
}

// A TColor holds red in the lowest byte, then green, then blue. System colours are mere indexes
// and must go through ColorToRGB before being taken apart.
Integer RedOf(TColor c) {
  return c & 0xFF;
}
Integer GreenOf(TColor c) {
  return (c >> 8) & 0xFF;
}
Integer BlueOf(TColor c) {
  return (c >> 16) & 0xFF;
}

}  // namespace

// aWeight is the share of aColor1 out of 255: 255 gives aColor1, 0 gives aColor2. Channels of 200
// and 100 at weight 100 mix to (200 * 100 + 100 * 155) / 255 = 139. A weight outside 0 to 255 can
// push a channel into its neighbour's bits.
TColor MixColors(TColor aColor1, TColor aColor2, Integer aWeight) {
  TColor c1 = ColorToRGB(aColor1), c2 = ColorToRGB(aColor2);
  auto mix = [&](Integer a, Integer b) { return (a * aWeight + b * (255 - aWeight)) / 255; };
  return mix(RedOf(c1), RedOf(c2)) | (mix(GreenOf(c1), GreenOf(c2)) << 8) |
         (mix(BlueOf(c1), BlueOf(c2)) << 16);
}

// Matches against no palette; it only resolves a system colour to its RGB value.
TColor NearestColor(TColor aColor) {
  return ColorToRGB(aColor);
}

// Each byte is one row with its highest bit leftmost, so a row holds at most 8 columns. A byte of
// 0x81 sets columns 0 and 7 at width 8, but only column 0 at width 5. Pixels of clear bits are
// left as they are.
void kwDrawPattern(TCanvas* Canvas, Integer X, Integer Y, const std::vector<Byte>& aRows, Integer aWidth,
                   TColor aColor) {
  for (std::size_t row = 0; row < aRows.size(); ++row)
    for (Integer col = 0; col < aWidth && col < 8; ++col)
      if (aRows[row] & (0x80 >> col)) Canvas->SetPixels(X + col, Y + Integer(row), aColor);
}

// The order of the tests is the priority: an enabled item that is both pushed and selected counts
// as pressed. On a disabled item mouse hover is ignored, while keyboard hover still yields a hot
// state so that the keyboard position stays visible.
TBtnItemState GetBtnItemState(const TkwTBXItemInfo& I) {
  if (!I.Enabled) return I.HoverKind == hkKeyboardHover ? bisDisabledHot : bisDisabled;
  if (I.IsPopupParent) return bisPopupParent;
  if (I.Pushed) return bisPressed;
  if (I.Selected) return Hovered(I) ? bisSelectedHot : bisSelected;
  return Hovered(I) ? bisHot : bisNormal;
}

// Pushed and Selected play no part in a menu item's colours; PaintMenuItem marks a selected item
// separately.
TMenuItemState GetMenuItemState(const TkwTBXItemInfo& I) {
  if (I.Enabled) return Hovered(I) ? misHot : misNormal;
  return I.HoverKind == hkKeyboardHover ? misDisabledHot : misDisabled;
}

// ---- Life ------------------------------------------------------------------------------------

TkwTBXVclStyleTheme::TkwTBXVclStyleTheme(const String& AName) : TkwTBXTheme(AName) {}

void TkwTBXVclStyleTheme::AfterConstruction() {
  if (gInstanceCount == 0) {
    // A missing strip leaves the list empty: the close, minimise and restore glyphs are then not drawn.
    gGlyphs = NewObject<TImageList>(nullptr);
    if (HBITMAP handle = kwBitmapFromResource(u"KWTBXGLYPHS")) {
      TOwned<TBitmap> strip(kwBitmapOfHandle(handle));
      // White in the strip becomes transparent. DrawGlyph relies on the mask made here to tell
      // glyph from background.
      gGlyphs->AddMasked(strip.get(), clWhite);
    }
  }
  ++gInstanceCount;
  ListenToSystemChanges();
  // Filling the cache now also stores the style's name, so the first colour read finds a match and
  // does not broadcast a change.
  SetupColorCache();
}

void TkwTBXVclStyleTheme::BeforeDestruction() {
  // The pointer must become nil as well: DrawGlyph tests it, and the next first instance fills it
  // again.
  if (--gInstanceCount == 0) FreeAndNil(gGlyphs);
  TkwTBXTheme::BeforeDestruction();
}

TImageList* TkwTBXVclStyleTheme::Glyphs() {
  return gGlyphs;
}
Integer TkwTBXVclStyleTheme::InstanceCount() {
  return gInstanceCount;
}

// ---- Style colours ---------------------------------------------------------------------------

bool TkwTBXVclStyleTheme::GetStylesEnabled() {
  return Style().Enabled();
}

// The result is plain RGB with or without styles, so callers can compare it or split it into
// channels.
TColor TkwTBXVclStyleTheme::GetSystemColor(TColor aColor) {
  if (Style().Enabled()) return ColorToRGB(Style().GetSystemColor(aColor));
  return ColorToRGB(aColor);
}

TColor TkwTBXVclStyleTheme::GetStyleColor(TStyleColor aColor) {
  if (Style().Enabled()) return ColorToRGB(Style().GetStyleColor(aColor));
  // With styles off, every style colour comes out as the window colour, whichever one was asked
  // for.
  return ColorToRGB(clWindow);
}

bool TkwTBXVclStyleTheme::IsDarkTheme() {
  TColor window = Style().Enabled() ? Style().GetStyleColor(scWindow) : clWindow;
  Cardinal rgb = ColorToRGB(window);
  Integer r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  // A cheap brightness with weights 3, 4 and 1 out of 8, since green looks brightest and blue
  // darkest. A window of RGB 32, 32, 32 gives 32 and is dark; a grey of 128 already counts as
  // light.
  return (3 * r + 4 * g + b) / 8 < 128;
}

// ---- Colour cache ----------------------------------------------------------------------------

void TkwTBXVclStyleTheme::SetupColorCache() {
  TCustomStyleServices* s = &StyleServices();
  auto style = [s](TColor aSystemColor) { return s->GetSystemColor(aSystemColor); };
  // The element's own text colour, else the system colour itself.
  auto text = [s](const char16_t* aElement, TColor aFallback) {
    TColor c;
    return s->GetElementColor(aElement, se::Text, c) ? c : aFallback;
  };
  auto font = [s](const char16_t* aElement, TColor aFallback) {
    TColor c;
    return s->GetElementColor(aElement, se::Text, c) ? c : s->GetSystemColor(aFallback);
  };
  TColor face = GetSystemColor(clBtnFace);

  // Marks the style this cache belongs to; ValidateColorCache compares against it.
  FVclStyleName = s->Name();
  FMenubarColor = FToolbarColor = FIconShadowColor = face;
  FPopupColor = FDockPanelColor = style(clWindow);
  TColor border;
  FPopupFrameColor =
      s->GetElementColor(se::PopupMenuBackground, se::Border, border) ? border : style(clBtnText);

  // Active and inactive window frames share border and caption colours and differ only in the
  // caption's text.
  for (auto& state : FWinFrameColors) state[wfpBorder] = state[wfpCaption] = style(clBtnShadow);
  FWinFrameColors[wfsActive][wfpCaptionText] = font(se::WindowTextNormal, clWindowText);
  FWinFrameColors[wfsInactive][wfpCaptionText] = font(se::WindowTextDisabled, clGrayText);

  for (auto& state : FPnlFrameColors) {
    state[wfpBorder] = style(clBtnShadow);
    state[wfpCaption] = face;
  }
  FPnlFrameColors[wfsActive][wfpCaptionText] = font(se::PanelTextNormal, clBtnText);
  FPnlFrameColors[wfsInactive][wfpCaptionText] = font(se::PanelTextDisabled, clGrayText);

  TColor highlight = style(clHighlight);
  // Each row lists body, text and frame, in the order TItemPart indexes them. The clNone entries
  // let the background show through a resting item.
  FMenuItemColors[misNormal] = {clNone, text(se::PopupItemNormal, clWindowText), clNone};
  FMenuItemColors[misDisabled] = {clNone, text(se::PopupItemDisabled, clGrayText), clNone};
  FMenuItemColors[misHot] = {highlight, text(se::PopupItemHot, clWindowText), highlight};
  // Takes its text colour from the misDisabled row, which therefore has to be filled first.
  FMenuItemColors[misDisabledHot] = {highlight, FMenuItemColors[misDisabled][ipText], highlight};

  FBtnItemColors[bisNormal] = {clNone, text(se::PushButtonNormal, clBtnText), clNone};
  FBtnItemColors[bisDisabled] = {clNone, text(se::PushButtonDisabled, clGrayText), clNone};
  FBtnItemColors[bisSelected] = {highlight, text(se::PushButtonHot, clHighlightText), highlight};
  FBtnItemColors[bisPressed] = {highlight, text(se::PushButtonPressed, clHighlightText), highlight};
  FBtnItemColors[bisHot] = {highlight, text(se::PushButtonHot, clBtnText), highlight};
  // A disabled item reached by keyboard gets the highlight as a frame only, so it shows the
  // position without looking usable.
  FBtnItemColors[bisDisabledHot] = {style(clWindow), text(se::PushButtonDisabled, clGrayText), highlight};
  FBtnItemColors[bisSelectedHot] = {highlight, text(se::PushButtonHot, clHighlightText), highlight};
  FBtnItemColors[bisPopupParent] = {highlight, style(clBtnText), highlight};

  FPopupSeparatorColor = FToolbarSeparatorColor = style(clBtnShadow);
  FDragHandleColor = style(clBtnText);
  FDragHandleColor1 = Blend(style(clBtnShadow), style(clWindow), 75);
  FDragHandleColor2 = style(clWindow);
  // Status panels are framed like the other frames, in the style's shadow colour.
  FStatusPanelFrameColor = style(clBtnShadow);
}

// Called before cached colours are read, so a style switched without notice is still picked up. A
// new method that reads the colour fields directly must call it first, or be called only by
// methods that do.
void TkwTBXVclStyleTheme::ValidateColorCache() {
  if (Style().Name() == FVclStyleName) return;
  // The refill must precede the broadcast: listeners may ask for colours at once, and they then
  // find the stored name matching instead of setting off another refill and broadcast.
  SetupColorCache();
  TBXVclStyleChanged();
}

void TkwTBXVclStyleTheme::TBXSysCommand(TMessage& Message) {
  // Refills before the views are told to repaint. It does so without comparing names, because
  // system colours can change while the style's name stays the same.
  if (Message.WParam == TSC_BEFOREVIEWCHANGE) SetupColorCache();
}

// Stamps out the readers so that each one validates the cache before returning its field.
#define QUILLARY_CACHE_READER(Name, Type, Field) \
  Type TkwTBXVclStyleTheme::Name() {             \
    ValidateColorCache();                        \
    return Field;                                \
  }
QUILLARY_CACHE_READER(GetMenubarColor, TColor, FMenubarColor)
QUILLARY_CACHE_READER(GetToolbarColor, TColor, FToolbarColor)
QUILLARY_CACHE_READER(GetPopupColor, TColor, FPopupColor)
QUILLARY_CACHE_READER(GetPopupFrameColor, TColor, FPopupFrameColor)
QUILLARY_CACHE_READER(GetDockPanelColor, TColor, FDockPanelColor)
QUILLARY_CACHE_READER(GetPopupSeparatorColor, TColor, FPopupSeparatorColor)
QUILLARY_CACHE_READER(GetToolbarSeparatorColor, TColor, FToolbarSeparatorColor)
QUILLARY_CACHE_READER(GetDragHandleColor, TColor, FDragHandleColor)
QUILLARY_CACHE_READER(GetDragHandleColor1, TColor, FDragHandleColor1)
QUILLARY_CACHE_READER(GetDragHandleColor2, TColor, FDragHandleColor2)
QUILLARY_CACHE_READER(GetIconShadowColor, TColor, FIconShadowColor)
QUILLARY_CACHE_READER(GetStatusPanelFrameColor, TColor, FStatusPanelFrameColor)
QUILLARY_CACHE_READER(GetBtnItemColors, TBtnItemColorArray, FBtnItemColors)
QUILLARY_CACHE_READER(GetMenuItemColors, TMenuItemColorArray, FMenuItemColors)
QUILLARY_CACHE_READER(GetPnlFrameColors, TPnlFrameColorArray, FPnlFrameColors)
QUILLARY_CACHE_READER(GetWinFrameColors, TWinFrameColorArray, FWinFrameColors)
#undef QUILLARY_CACHE_READER

// ---- Item colours ----------------------------------------------------------------------------

TColor TkwTBXVclStyleTheme::GetBtnColor(const TkwTBXItemInfo& I, TItemPart Part) {
  ValidateColorCache();
  TColor c = FBtnItemColors[GetBtnItemState(I)][Part];
  // Embedded items get real colours in place of clNone. One at rest has neither body nor frame in
  // the table, so it gets the toolbar colour with a shadow frame; a selected one is framed in the
  // window-frame colour whatever the table says.
  if (IsEmbedded(I.ViewType)) {
    if (Part == ipBody && c == clNone) c = FToolbarColor;
    if (Part == ipFrame) {
      if (I.Selected)
        c = GetSystemColor(clWindowFrame);
      else if (c == clNone)
        c = GetSystemColor(clBtnShadow);
    }
  }
  return c;
}

TColor TkwTBXVclStyleTheme::GetPartColor(const TkwTBXItemInfo& I, TItemPart Part) {
  ValidateColorCache();
  // Popup menu items use the menu table unless they are flagged to look like toolbar items;
  // everything else uses the button table.
  if (Has(I.ViewType, PVT_POPUPMENU) && !(I.ItemOptions & IO_TOOLBARSTYLE))
    return FMenuItemColors[GetMenuItemState(I)][Part];
  TColor c = FBtnItemColors[GetBtnItemState(I)][Part];
  if (IsEmbedded(I.ViewType)) {
    if (Part == ipBody && c == clNone) c = FToolbarColor;
    if (Part == ipFrame && c == clNone) c = GetSystemColor(clBtnShadow);
  }
  return c;
}

TColor TkwTBXVclStyleTheme::GetItemColor(const TkwTBXItemInfo& I) {
  TColor c = GetPartColor(I, ipBody);
  // An item without a body shows its view, so the view's colour is the one really seen behind it.
  return c == clNone ? GetViewColor(I.ViewType) : c;
}

TColor TkwTBXVclStyleTheme::GetItemTextColor(const TkwTBXItemInfo& I) {
  return GetPartColor(I, ipText);
}

TColor TkwTBXVclStyleTheme::GetItemImageBackground(const TkwTBXItemInfo& I) {
  // Goes through GetBtnColor, so the colour behind an image follows the button table in menus too.
  TColor c = GetBtnColor(I, ipBody);
  return c == clNone ? GetViewColor(I.ViewType) : c;
}

TColor TkwTBXVclStyleTheme::GetViewColor(Integer V) {
  ValidateColorCache();
  // A menu bar is a toolbar view with further bits set, hence the test inside the toolbar branch.
  // A view of none of the three kinds gets the button-face colour.
  if (IsToolbarView(V)) return Has(V, TVT_MENUBAR) ? FMenubarColor : FToolbarColor;
  if (IsPopupView(V)) return Has(V, PVT_LISTBOX) ? GetStyleColor(scListBox) : FPopupColor;
  if (IsDockPanelView(V)) return FDockPanelColor;
  return GetSystemColor(clBtnFace);
}

// ---- Metrics ---------------------------------------------------------------------------------

bool TkwTBXVclStyleTheme::GetBooleanMetrics(Integer Index) {
  // Any index not listed answers false.
  return Index == 1 || Index == 3 || Index == 6 || Index == 7;
}

Integer TkwTBXVclStyleTheme::GetIntegerMetrics(Integer Index) {
  switch (Index) {
    case 10:
      return 12;
    case 20:
      return 8;
    case 21:
    case 33:
    case 34:
    case 35:
      return 3;
    case 32:
      return 5;
    case 36:
    case 37:
    case 61:
    case 62:
      return 2;
    case 50:
      return 6;
    case 60:
    case 66:
      return 1;
    case 65:
      return 14;
    default:
      // Tells the caller that this theme has no value for the index.
      return -1;
  }
}

void TkwTBXVclStyleTheme::GetMargins(Integer MarginID, TTBXMargins& Margins) {
  switch (MarginID) {
    case 1:
      Margins = {2, 2, 2, 2};
      break;
    case 2:
      Margins = {1, 1, 3, 3};
      break;
    case 3:
      Margins = {1, 3, 1, 1};
      break;
    default:
      // Clears the caller's margins for an unknown ID, so no earlier values survive.
      Margins = {};
  }
}

void TkwTBXVclStyleTheme::GetViewBorder(Integer V, TPoint& Border) {
  if (IsToolbarView(V) || IsDockPanelView(V)) {
    if (Has(V, TVT_FLOATING)) {
      Integer size = Has(V, TVT_RESIZABLE) ? SM_CXSMSIZEFRAME_VALUE : SM_CXFIXEDFRAME_VALUE;
      Border = {size, size};
    } else {
      // The same 2 pixels as bs in PaintToolbarNCArea and PaintWindowFrame; the painted ring and
      // this border have to stay equal.
      Border = {2, 2};
    }
  } else if (IsPopupView(V)) {
    Border = Has(V, PVT_POPUPMENU) ? TPoint{1, 2} : TPoint{2, 2};
  } else {
    Border = {0, 0};
  }
}

// The pack has no image-list class of its own here, so every list gets the hot offset.
TPoint TkwTBXVclStyleTheme::GetImageOffset(TCanvas*, const TkwTBXItemInfo& I, TImageList*) {
  // The image of a hovered item is lifted by one pixel up and left. Selected items stay put, and
  // so do pushed ones unless they are the parent of an open popup.
  if (I.Enabled && Hovered(I) && !I.Selected && !(I.Pushed && !I.IsPopupParent)) return {-1, -1};
  return {0, 0};
}

// ---- Painting --------------------------------------------------------------------------------

void TkwTBXVclStyleTheme::PaintBackgnd(TCanvas* Canvas, const TRect&, const TRect& ARect,
                                       const TRect& AClipRect, TColor AColor, bool Transparent,
                                       Integer AViewType) {
  // Popup menus and tool boxes are drawn by the style, so AColor and Transparent have no effect on
  // them. The borders go one pixel inside ARect and are not cut to AClipRect.
  if (Has(AViewType, PVT_POPUPMENU) || Has(AViewType, PVT_TOOLBOX)) {
    DrawClipped(Canvas, se::PopupMenuBackground, ARect, AClipRect);
    Style().DrawElement(Canvas, se::PopupBorders, Inflated(ARect, -1));
    return;
  }
  if (Transparent) return;
  TRect r{std::max(ARect.Left, AClipRect.Left), std::max(ARect.Top, AClipRect.Top),
          std::min(ARect.Right, AClipRect.Right), std::min(ARect.Bottom, AClipRect.Bottom)};
  // When ARect and AClipRect do not meet, r comes out empty or inverted and Fill skips it.
  Fill(Canvas, r, AColor);
}

void TkwTBXVclStyleTheme::PaintButton(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I) {
  // At design time an unselected item is only outlined, in a mix of 100/255, about 39 percent,
  // shadow with button face.
  if ((I.ItemOptions & IO_DESIGNING) && !I.Selected) {
    Frame(Canvas, ARect, NearestColor(MixColors(clBtnShadow, clBtnFace, 100)));
    return;
  }
  TRect r = ARect;
  // While the popup is open each half of a split button reaches one pixel into the other, so no
  // gap shows at the seam.
  if (I.IsPopupParent && I.ComboPart == cpSplitLeft) ++r.Right;
  if (I.IsPopupParent && I.ComboPart == cpSplitRight) --r.Left;
  const char16_t* element;
  if (Has(I.ViewType, TVT_MENUBAR)) {
    // Selected is tested before Pushed here, the other way round from GetBtnItemState: an item
    // that is both gets the selected element. An unselected item turns hot under the mouse only,
    // not by keyboard hover.
    if (!I.Enabled)
      element = se::MenuBarItemDisabled;
    else if (I.Selected)
      element = Hovered(I) ? se::MenuBarItemHot : se::MenuBarItemPushed;
    else if (I.Pushed)
      element = se::MenuBarItemPushed;
    else if (I.HoverKind == hkMouseHover)
      element = se::MenuBarItemHot;
    else
      element = se::MenuBarItemNormal;
  } else {
    if (!I.Enabled)
      element = se::ToolButtonDisabled;
    else if (I.Selected)
      element = Hovered(I) ? se::ToolButtonCheckedHot : se::ToolButtonChecked;
    else if (I.Pushed)
      element = se::ToolButtonPressed;
    else if (I.HoverKind == hkMouseHover)
      element = se::ToolButtonHot;
    else
      element = se::ToolButtonNormal;
  }
  Style().DrawElement(Canvas, element, r);
  // Placed by ARect and not by the widened r, so the arrow does not move when the popup opens.
  if (I.ComboPart == cpSplitRight) PaintDropDownArrow(Canvas, ARect, I);
}

void TkwTBXVclStyleTheme::PaintMenuItemFrame(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I) {
  // An item without hover draws nothing here and leaves the popup's background visible.
  if (!Hovered(I)) return;
  Style().DrawElement(Canvas, I.Enabled ? se::PopupItemHot : se::PopupItemDisabledHot, ARect);
}

void TkwTBXVclStyleTheme::PaintMenuItem(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I) {
  PaintMenuItemFrame(Canvas, ARect, I);
  if (I.ItemOptions & IO_COMBO) {
    // The dividing line leaves room for one check-mark width at the right, where the combo's arrow
    // belongs.
    Integer x = ARect.Right - SM_CXMENUCHECK_VALUE - 1;
    TColor c = !I.Enabled                    ? GetPartColor(I, ipText)
               : I.HoverKind == hkMouseHover ? GetPartColor(I, ipFrame)
                                             : GetPopupSeparatorColor();
    Line(Canvas, x, ARect.Top + 1, x, ARect.Bottom - 1, c);
  }
  if (I.ItemOptions & IO_SUBMENUITEM) {
    // Two thirds of a check-mark width from the right edge: with a width of 15 the arrow starts 11
    // pixels in. It is 3 pixels deep and points right.
    Integer x = ARect.Right - 2 * SM_CXMENUCHECK_VALUE / 3 - 1;
    // The middle of the item, also for an item that does not start at the top.
    Integer y = (ARect.Top + ARect.Bottom) / 2;
    FilledPolygon(Canvas, {{x, y - 3}, {x, y + 3}, {x + 3, y}}, GetPartColor(I, ipText));
  }
  // Highlights just the image margin, one pixel inside the item, to mark it as checked. A disabled
  // item gets no such mark.
  if (I.Selected && I.Enabled)
    Style().DrawElement(Canvas, se::PopupItemHot,
                        {ARect.Left + 1, ARect.Top + 1, ARect.Left + 1 + I.PopupMargin, ARect.Bottom - 1});
}

void TkwTBXVclStyleTheme::PaintSeparator(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I,
                                         bool Horizontal, bool LineSeparator) {
  ValidateColorCache();
  if (!Horizontal) {
    Integer x = (ARect.Left + ARect.Right) / 2;
    Line(Canvas, x, ARect.Top, x, ARect.Bottom, FToolbarSeparatorColor);
    return;
  }
  Integer y = (ARect.Top + ARect.Bottom) / 2;
  // Toolbar-style items and tool boxes have no image margin, so their line runs the full width and
  // no strip is painted.
  if ((I.ItemOptions & IO_TOOLBARSTYLE) || Has(I.ViewType, PVT_TOOLBOX)) {
    if (LineSeparator) Line(Canvas, ARect.Left, y, ARect.Right, y, FToolbarSeparatorColor);
    return;
  }
  // The margin strip is painted even without a line, so that it runs unbroken past the separator.
  // With a PopupMargin of 20 the strip covers the first 22 pixels and the line starts at 29,
  // leaving a gap of 7.
  Fill(Canvas, {ARect.Left, ARect.Top, ARect.Left + I.PopupMargin + 2, ARect.Bottom}, FToolbarColor);
  if (LineSeparator) Line(Canvas, ARect.Left + I.PopupMargin + 9, y, ARect.Right, y, FPopupSeparatorColor);
}

void TkwTBXVclStyleTheme::PaintCheckMark(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I) {
  // The unit scales the tick with the height. In a 16 by 16 rectangle u is 1 and the corner lies
  // at 6, 9: the stroke runs from 4, 7 through 6, 9 to 10, 5 and returns one pixel lower to close
  // the outline.
  Integer u = ARect.Height() / 16;
  Integer cx = (ARect.Left + ARect.Right) / 2 - 2 * u;
  Integer cy = (ARect.Top + ARect.Bottom) / 2 + u;
  Canvas->Pen()->SetColor(GetBtnColor(I, ipText));
  Canvas->Pen()->SetWidth(1);
  Canvas->Polyline({{cx - 2 * u, cy - 2 * u},
                    {cx, cy},
                    {cx + 4 * u, cy - 4 * u},
                    {cx + 4 * u, cy - 3 * u},
                    {cx, cy + u},
                    {cx - 2 * u, cy - u},
                    {cx - 2 * u, cy - 2 * u}});
}

void TkwTBXVclStyleTheme::PaintDropDownArrow(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I) {
  Integer cx = (ARect.Left + ARect.Right) / 2, cy = (ARect.Top + ARect.Bottom) / 2;
  TColor c = GetPartColor(I, ipText);
  // On a vertical bar the arrow points left, otherwise down. Either shape spans two pixels to each
  // side of its middle and is three pixels deep.
  if (I.IsVertical)
    FilledPolygon(Canvas, {{cx, cy + 1}, {cx, cy - 3}, {cx - 2, cy - 1}}, c);
  else
    FilledPolygon(Canvas, {{cx - 2, cy - 1}, {cx + 2, cy - 1}, {cx, cy + 1}}, c);
}

void TkwTBXVclStyleTheme::PaintChevron(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I) {
  PaintButton(Canvas, ARect, I);
  TColor c = GetPartColor(I, ipText);
  // Centred along one axis, where the pattern is 8 pixels long, and at a fixed distance from the
  // edge on the other. In a horizontal chevron 30 wide the pattern starts at 11.
  if (I.IsVertical)
    kwDrawPattern(Canvas, ARect.Right - 9, (ARect.Top + ARect.Bottom - 8) / 2, kChevronVertRows, 5, c);
  else
    kwDrawPattern(Canvas, (ARect.Left + ARect.Right - 8) / 2, ARect.Top + 4, kChevronHorzRows, 8, c);
}

void TkwTBXVclStyleTheme::PaintFrame(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I) {
  // Parts that are clNone are skipped, so a resting item lets whatever lies behind it show
  // through.
  Frame(Canvas, ARect, GetPartColor(I, ipFrame));
  Fill(Canvas, Inflated(ARect, -1), GetPartColor(I, ipBody));
}

void TkwTBXVclStyleTheme::PaintEditFrame(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I,
                                         const TTBXEditFrameInfo& EditFrameInfo) {
  // Metric 60 is 1 in this theme, so the frame sits one pixel inside ARect.
  TRect r = Inflated(ARect, -GetIntegerMetrics(60));
  TColor frame = GetPartColor(I, ipFrame);
  // A disabled field takes the toolbar's colour for frame and inside alike and so blends into the
  // bar.
  if (frame == clNone || !I.Enabled) frame = GetToolbarColor();
  Frame(Canvas, r, frame);
  Fill(Canvas, Inflated(r, -1), I.Enabled ? GetSystemColor(clWindow) : GetToolbarColor());
  // The buttons at either end are drawn as buttons with their arrows.
  if (EditFrameInfo.RightBtnWidth > 0) {
    TTBXEditBtnInfo button;
    // Painted after the field's fill, which would cover it, and over the full height of the frame.
    PaintEditButton(Canvas, {r.Right - EditFrameInfo.RightBtnWidth, r.Top, r.Right, r.Bottom}, I, button);
  }
  if (EditFrameInfo.LeftBtnWidth > 0) {
    TTBXEditBtnInfo button;
    PaintEditButton(Canvas, {r.Left, r.Top, r.Left + EditFrameInfo.LeftBtnWidth, r.Bottom}, I, button);
  }
}

void TkwTBXVclStyleTheme::PaintEditButton(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I,
                                          const TTBXEditBtnInfo& ButtonInfo) {
  TColor c = GetPartColor(I, ipText);
  if (ButtonInfo.ButtonType == 1) {
    // A spin button: an up half and a down half, each with its arrow.
    Integer mid = (ARect.Top + ARect.Bottom) / 2, cx = (ARect.Left + ARect.Right) / 2;
    PaintButton(Canvas, {ARect.Left, ARect.Top, ARect.Right, mid}, I);
    PaintButton(Canvas, {ARect.Left, mid, ARect.Right, ARect.Bottom}, I);
    // Each arrow is centred in its own half. In a button 20 high mid is 10, so the up arrow lies
    // around row 5 with its tip at 4, and the down arrow around row 15 with its tip at 16. At an
    // odd height the lower half gets the extra row.
    Integer up = (ARect.Top + mid) / 2, down = (mid + ARect.Bottom) / 2;
    FilledPolygon(Canvas, {{cx - 2, up + 1}, {cx + 2, up + 1}, {cx, up - 1}}, c);
    FilledPolygon(Canvas, {{cx - 2, down - 1}, {cx + 2, down - 1}, {cx, down + 1}}, c);
    return;
  }
  PaintButton(Canvas, ARect, I);
  PaintDropDownArrow(Canvas, ARect, I);
}

void TkwTBXVclStyleTheme::PaintImage(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I,
                                     TImageList* ImageList, Integer ImageIndex) {
  // An index outside the list, such as -1 for an item without an image, draws nothing.
  if (!ImageList || ImageIndex < 0 || ImageIndex >= ImageList->Count()) return;
  // Drawn at the corner of ARect as given; the shift from GetImageOffset is not added here.
  ImageList->Draw(Canvas, ARect.Left, ARect.Top, ImageIndex, I.Enabled);
}

// Draws a glyph in any colour by using only its mask: each black mask pixel is painted in aColor
// and the rest is left alone. Without a strip the list is empty and nothing is drawn.
void TkwTBXVclStyleTheme::DrawGlyph(TCanvas* Canvas, Integer X, Integer Y, Integer aIndex, TColor aColor) {
  if (!gGlyphs || aIndex >= gGlyphs->Count()) return;
  TOwned<TBitmap> mask(NewObject<TBitmap>());
  gGlyphs->GetImages(aIndex, nullptr, mask.get());
  for (Integer y = 0; y < mask->Height(); ++y) {
    // Rows are read as 32 bits a pixel; the top byte is masked off before the test for black
    // because it holds no colour.
    const uint32_t* row = mask->ScanLine(y);
    for (Integer x = 0; x < mask->Width(); ++x)
      if ((row[x] & 0xFFFFFF) == 0) Canvas->SetPixels(X + x, Y + y, aColor);
  }
}

void TkwTBXVclStyleTheme::PaintMDIButton(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I,
                                         Cardinal ButtonKind) {
  PaintButton(Canvas, ARect, I);
  // 0 close, 1 maximise (no glyph), 2 minimise, 3 restore: the cells of the glyph list.
  if (ButtonKind == 1 || ButtonKind > 3) return;
  // Centres the 16-pixel cell: in a button 20 pixels square the glyph starts 2 pixels in.
  DrawGlyph(Canvas, (ARect.Left + ARect.Right - kGlyphSize) / 2, (ARect.Top + ARect.Bottom - kGlyphSize) / 2,
            Integer(ButtonKind), GetPartColor(I, ipText));
}

void TkwTBXVclStyleTheme::PaintCloseButton(TCanvas* Canvas, const TRect& R, Integer aState, bool aFloating) {
  // Pressed wins over hot. The cache is read here without a check, so callers must have validated
  // it first, as the frame and toolbar painters do.
  TBtnItemState state = (aState & CDBS_PRESSED) ? bisPressed : (aState & CDBS_HOT) ? bisHot : bisNormal;
  const auto& colors = FBtnItemColors[state];
  Frame(Canvas, R, colors[ipFrame]);
  Fill(Canvas, Inflated(R, -1), colors[ipBody]);
  // A floating window takes its cross from the glyph list, a docked one from the built-in pattern
  // of 8 by 7 pixels.
  if (aFloating)
    DrawGlyph(Canvas, (R.Left + R.Right - kGlyphSize) / 2, (R.Top + R.Bottom - kGlyphSize) / 2, 0,
              colors[ipText]);
  else
    kwDrawPattern(Canvas, (R.Left + R.Right - 8) / 2, (R.Top + R.Bottom - 7) / 2, kDockedCloseRows, 8,
                  colors[ipText]);
}

void TkwTBXVclStyleTheme::PaintDragHandle(TCanvas* Canvas, const TRect& R, Integer aStyle, bool aVertical,
                                          bool aCloseButton) {
  if (aStyle == DHS_NONE) return;
  Integer start = aCloseButton ? 5 : aStyle == DHS_DOUBLE ? 2 : 1;
  std::vector<Integer> across = aStyle == DHS_DOUBLE ? std::vector<Integer>{1, 5} : std::vector<Integer>{3};
  Integer length = aVertical ? R.Width() : R.Height();
  // A dot and its shadow take 3 pixels and the next pair follows 4 further on. A single handle 16
  // long has dots at 1, 5, 9 and 13; the last just fits, as 13 + 3 = 16.
  for (Integer along = start; along + 3 <= length; along += 4)
    for (Integer a : across) {
      Integer x = aVertical ? R.Left + along : R.Left + a;
      Integer y = aVertical ? R.Top + a : R.Top + along;
      // The second colour goes first, shifted by one pixel, and the dot then covers part of it,
      // which gives the raised look.
      Fill(Canvas, {x + 1, y + 1, x + 3, y + 3}, FDragHandleColor2);
      Fill(Canvas, {x, y, x + 2, y + 2}, FDragHandleColor1);
    }
}

// Draws the border ring, the caption bar and its text, but nothing below the caption. Callers
// validate the cache before they pass in one of its colour tables.
void TkwTBXVclStyleTheme::PaintWindowFrame(TCanvas* Canvas, const TRect& R, bool aActive,
                                           const String& aCaption, Integer aCloseState, bool aFloating,
                                           const TWinFrameColorArray& aColors) {
  const auto& colors = aColors[aActive ? wfsActive : wfsInactive];
  constexpr Integer bs = 2, captionHeight = 14;
  FillRing(Canvas, R, bs, colors[wfpBorder]);
  TRect caption{R.Left + bs, R.Top + bs, R.Right - bs, R.Top + bs + captionHeight};
  Fill(Canvas, caption, colors[wfpCaption]);
  TRect text{caption.Left + 2, caption.Top, caption.Right - 2, caption.Bottom};
  if (aCloseState & CDBS_VISIBLE) {
    // As wide as the caption is high, so the button is square. In a frame 100 wide the caption
    // ends at 98, the button spans 84 to 98 and the text has to stop at 82.
    TRect close{caption.Right - captionHeight, caption.Top, caption.Right, caption.Bottom};
    text.Right = close.Left - 2;
    PaintCloseButton(Canvas, close, aCloseState, aFloating);
  }
  DrawTextEllipsis(Canvas, text, aCaption, colors[wfpCaptionText]);
}

void TkwTBXVclStyleTheme::PaintFloatingBorder(TCanvas* Canvas, const TRect& ARect,
                                              const TTBXWindowInfo& Info) {
  // Needed before the call because the colour table is handed on as a field and not through its
  // validating reader.
  ValidateColorCache();
  PaintWindowFrame(Canvas, ARect, Info.Active, Info.Caption, Info.CloseButtonState, true, FWinFrameColors);
}

void TkwTBXVclStyleTheme::PaintToolbarNCArea(TCanvas* Canvas, const TRect& R, const TTBXToolbarInfo& Info) {
  ValidateColorCache();
  if (Has(Info.ViewType, TVT_FLOATING)) {
    // A floating toolbar is framed as active at all times, since its info carries no such state
    // into this call.
    PaintWindowFrame(Canvas, R, true, Info.Caption, Info.CloseButtonState, true, FWinFrameColors);
    return;
  }
  constexpr Integer bs = 2;
  // The ring is painted before the AllowDrag test, so a fixed bar gets its border too.
  FillRing(Canvas, R, bs, FToolbarColor);
  if (!Info.AllowDrag) return;
  // The handle runs along the bar's leading edge: the left of a horizontal bar, the top of a vertical one.
  TRect handle = Info.IsVertical ? TRect{R.Left + bs, R.Top + bs, R.Right - bs, R.Top + bs + 9}
                                 : TRect{R.Left + bs, R.Top + bs, R.Left + bs + 9, R.Bottom - bs};
  // With a button, a horizontal bar 26 high has its handle from row 2 to 24 and the button from 2
  // to 13. The handle then starts at 13, and PaintDragHandle moves its first dot 5 further, to row
  // 18.
  bool close = (Info.CloseButtonState & CDBS_VISIBLE) != 0;
  if (close) {
    // The close button sits at the handle's start; the dots run on beyond it.
    TRect button = Info.IsVertical ? TRect{handle.Right - 11, handle.Top, handle.Right, handle.Top + 9}
                                   : TRect{handle.Left, handle.Top, handle.Left + 9, handle.Top + 11};
    PaintCloseButton(Canvas, button, Info.CloseButtonState, false);
    if (Info.IsVertical)
      handle.Right = button.Left;
    else
      handle.Top = button.Bottom;
  }
  PaintDragHandle(Canvas, handle, Info.DragHandleStyle, Info.IsVertical, close);
}

void TkwTBXVclStyleTheme::PaintDockPanelNCArea(TCanvas* Canvas, const TRect& R,
                                               const TTBXDockPanelInfo& Info) {
  // A panel without ShowCaption still gets its caption bar, only with no text in it.
  ValidateColorCache();
  // Dock panels have no inactive state of their own here: they are framed as active.
  PaintWindowFrame(Canvas, R, true, Info.ShowCaption ? Info.Caption : String(), Info.CloseButtonState,
                   Has(Info.ViewType, TVT_FLOATING), FPnlFrameColors);
}

void TkwTBXVclStyleTheme::PaintPageScrollButton(TCanvas* Canvas, const TRect& ARect, Integer ButtonType,
                                                bool Hot) {
  ValidateColorCache();
  const auto& hot = FBtnItemColors[bisHot];
  Frame(Canvas, ARect, Hot ? hot[ipFrame] : Style().GetSystemColor(clBtnShadow));
  Fill(Canvas, Inflated(ARect, -1), Hot ? hot[ipBody] : GetSystemColor(clBtnFace));
  Integer cx = (ARect.Left + ARect.Right) / 2, cy = (ARect.Top + ARect.Bottom) / 2;
  // Integer steps from left to right: a 16 by 16 button gives 8, then 24 / 4 = 6, so h is 3 and
  // the arrow spans 6 pixels across and 2 from base to tip.
  Integer side = std::min(ARect.Width(), ARect.Height()) / 2 * 3 / 4;
  Integer h = side / 2;
  TColor c = FBtnItemColors[Hot ? bisHot : bisNormal][ipText];
  // Types 1 to 4 point up, down, left and right. Another type leaves the button without an arrow.
  switch (ButtonType) {
    case 1:
      FilledPolygon(Canvas, {{cx - h, cy + h / 2}, {cx + h, cy + h / 2}, {cx, cy - h / 2}}, c);
      break;
    case 2:
      FilledPolygon(Canvas, {{cx - h, cy - h / 2}, {cx + h, cy - h / 2}, {cx, cy + h / 2}}, c);
      break;
    case 3:
      FilledPolygon(Canvas, {{cx + h / 2, cy - h}, {cx + h / 2, cy + h}, {cx - h / 2, cy}}, c);
      break;
    case 4:
      FilledPolygon(Canvas, {{cx - h / 2, cy - h}, {cx - h / 2, cy + h}, {cx + h / 2, cy}}, c);
      break;
    default:
      break;
  }
}

void TkwTBXVclStyleTheme::PaintFrameControl(TCanvas* Canvas, const TRect& R, Integer Kind, Integer State,
                                            void*) {
  ValidateColorCache();
  // Hot wins over pushed and pushed over disabled, so a control with several flags takes the first
  // match.
  TBtnItemState state = (State & PFS_HOT)        ? bisHot
                        : (State & PFS_PUSHED)   ? bisPressed
                        : (State & PFS_DISABLED) ? bisDisabled
                                                 : bisNormal;
  const auto& colors = FBtnItemColors[state];
  // A resting button has neither frame nor body in the table, but a check box or radio button must
  // stay visible at rest, so both get substitutes.
  TColor frame = colors[ipFrame] == clNone ? Style().GetSystemColor(clBtnShadow) : colors[ipFrame];
  TColor body = colors[ipBody] == clNone ? Style().GetSystemColor(clWindow) : colors[ipBody];
  if (Kind == 1) {
    Frame(Canvas, R, frame);
    Fill(Canvas, Inflated(R, -1), body);
    // A mixed check box is ticked just like a checked one.
    if (State & (PFS_CHECKED | PFS_MIXED)) {
      // A tick: down from the left third to the bottom third, then up to the right.
      Integer l = R.Left + 3, t = R.Top + 3, w = R.Width() - 6, h = R.Height() - 6;
      // In a box 13 by 13 the tick runs from 3, 6 through 5, 9 to 9, 4 and returns two pixels
      // lower, which gives the stroke its thickness.
      FilledPolygon(Canvas,
                    {{l, t + h / 2},
                     {l + w / 3, t + h - 1},
                     {l + w - 1, t + 1},
                     {l + w - 1, t + 3},
                     {l + w / 3, t + h + 1},
                     {l, t + h / 2 + 2}},
                    colors[ipText]);
    }
  } else if (Kind == 2) {
    Canvas->Pen()->SetColor(frame);
    Canvas->Brush()->SetColor(body);
    Canvas->Ellipse(R);
    // Only the checked flag puts a dot into a radio button; the mixed flag has no effect on it.
    if (State & PFS_CHECKED) {
      Canvas->Pen()->SetColor(colors[ipText]);
      Canvas->Brush()->SetColor(colors[ipText]);
      Canvas->Ellipse(Inflated(R, -4));
    }
  }
}

void TkwTBXVclStyleTheme::PaintStatusBar(TCanvas* Canvas, const TRect& R, Integer Part) {
  ValidateColorCache();
  switch (Part) {
    case 0:
      Fill(Canvas, R, Style().GetSystemColor(clBtnFace));
      break;
    case 1:
      // Stops 2 pixels short at the right, which leaves a gap before the next panel.
      Frame(Canvas, {R.Left, R.Top, R.Right - 2, R.Bottom}, FStatusPanelFrameColor);
      break;
    case 2:
      Frame(Canvas, R, FStatusPanelFrameColor);
      break;
    case 3: {
      Integer side = std::min(R.Width(), R.Height());
      // Scales the grip with the bar but never below one pixel: a side of 17 gives 1, a side of 34
      // gives 2.
      Integer unit = std::max(1, side / 17);
      TColor shadow = GetSystemColor(clBtnShadow), light = GetSystemColor(clBtnHighlight),
             face = GetSystemColor(clBtnFace);
      auto diagonal = [&](Integer o, TColor c) {
        // Drops diagonals that would reach beyond the square in the corner, as happens in very
        // small bars.
        if (o <= 0 || o > side) return;
        Line(Canvas, R.Right - o, R.Bottom - 1, R.Right, R.Bottom - 1 - o, c);
      };
      for (Integer set = 0; set < 3; ++set) {
        // At unit 1 the three sets start 1, 5 and 9 pixels from the corner; each is one light
        // line, two shadow lines and, from a side of 9 up, one in the face colour.
        Integer o = (4 * set + 1) * unit;
        diagonal(o, light);
        diagonal(o + unit, shadow);
        diagonal(o + 2 * unit, shadow);
        if (side >= 9) diagonal(o + 3 * unit, face);
      }
      break;
    }
    default:
      break;
  }
}

void TkwTBXVclStyleTheme::PaintCaption(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I,
                                       const String& ACaption, Cardinal AFormat, bool Rotated) {
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->Font()->SetColor(GetItemTextColor(I));
  TSize size = Canvas->TextExtent(ACaption);
  if (Rotated) {
    Integer orientation = Canvas->Font()->Orientation();
    // Orientation counts tenths of a degree anticlockwise, so 2700 makes the text run downwards.
    // AFormat is not used for rotated text, which is always centred.
    Canvas->Font()->SetOrientation(2700);
    // Turned text hangs to the left of its starting point, so half the text height is added. Text
    // 60 by 12 in a rectangle 20 by 100 starts at x (20 + 12) / 2 = 16 and y (100 - 60) / 2 = 20.
    Canvas->TextOut(ARect.Left + (ARect.Width() + size.cy) / 2, ARect.Top + (ARect.Height() - size.cx) / 2,
                    ACaption);
    // The font belongs to the caller's canvas, so later text must find its old orientation again.
    Canvas->Font()->SetOrientation(orientation);
  } else {
    Integer x = ARect.Left;
    // DT_LEFT and DT_TOP are zero and cannot be tested as bits, so they are what remains when no
    // other flag is set.
    if (AFormat & DT_CENTER)
      x = ARect.Left + (ARect.Width() - size.cx) / 2;
    else if (AFormat & DT_RIGHT)
      x = ARect.Right - size.cx;
    Integer y = ARect.Top;
    if (AFormat & DT_VCENTER)
      y = ARect.Top + (ARect.Height() - size.cy) / 2;
    else if (AFormat & DT_BOTTOM)
      y = ARect.Bottom - size.cy;
    Canvas->TextRect(ARect, x, y, ACaption);
  }
  Canvas->Brush()->SetStyle(bsSolid);
}

}  // namespace quillary
