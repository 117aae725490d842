#include "designer-ui/kwTBXVclStyleTheme.h"

#include <algorithm>

#include "core/kwUtilsResources.h"

namespace quillary {

namespace {

Integer gInstanceCount = 0;
TBitmap* gGlyphs = nullptr;

constexpr Integer kGlyphSize = 16;

bool Hovered(const TkwTBXItemInfo& I) {
  return I.HoverKind != hkNone;
}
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
  return IsToolbarView(V) && Has(V, VT_EMBEDDED);
}

TRect Inflated(const TRect& R, Integer d) {
  return {R.Left - d, R.Top - d, R.Right + d, R.Bottom + d};
}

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

void Line(TCanvas* C, Integer X1, Integer Y1, Integer X2, Integer Y2, TColor aColor) {
  C->Pen()->SetColor(aColor);
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetWidth(1);
  C->MoveTo(X1, Y1);
  C->LineTo(X2, Y2);
}

void FilledPolygon(TCanvas* C, const std::vector<TPoint>& P, TColor aColor) {
  C->Pen()->SetColor(aColor);
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetWidth(1);
  C->Brush()->SetColor(aColor);
  C->Polygon(P);
}

// The border ring of R, aWidth pixels wide.
void FillRing(TCanvas* C, const TRect& R, Integer aWidth, TColor aColor) {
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
    text += u"...";
  }
  Integer y = R.Top + (R.Bottom - R.Top - C->TextHeight(text)) / 2;
  C->TextRect(R, R.Left, y, text);
  C->Brush()->SetStyle(bsSolid);
}

const std::vector<Byte> kDockedCloseRows = {0xC3, 0x66, 0x3C, 0x18, 0x3C, 0x66, 0xC3};
const std::vector<Byte> kChevronHorzRows = {0xCC, 0x66, 0x33, 0x66, 0xCC};
const std::vector<Byte> kChevronVertRows = {0x88, 0xD8, 0x70, 0x20, 0x88, 0xD8, 0x70, 0x20};

}  // namespace

void kwDrawPattern(TCanvas* Canvas, Integer X, Integer Y, const std::vector<Byte>& aRows, Integer aWidth,
                   TColor aColor) {
  for (std::size_t row = 0; row < aRows.size(); ++row)
    for (Integer col = 0; col < aWidth && col < 8; ++col)
      if (aRows[row] & (0x80 >> col)) Canvas->SetPixels(X + col, Y + Integer(row), aColor);
}

TBtnItemState GetBtnItemState(const TkwTBXItemInfo& I) {
  if (!I.Enabled) return I.HoverKind == hkKeyboardHover ? bisDisabledHot : bisDisabled;
  if (I.IsPopupParent) return bisPopupParent;
  if (I.Pushed) return bisPressed;
  if (I.Selected) return Hovered(I) ? bisSelectedHot : bisSelected;
  return Hovered(I) ? bisHot : bisNormal;
}

TMenuItemState GetMenuItemState(const TkwTBXItemInfo& I) {
  if (I.Enabled) return Hovered(I) ? misHot : misNormal;
  return I.HoverKind == hkKeyboardHover ? misDisabledHot : misDisabled;
}

// ---- Life ------------------------------------------------------------------------------------

TkwTBXVclStyleTheme::TkwTBXVclStyleTheme(const String& AName) : TkwTBXTheme(AName) {}

void TkwTBXVclStyleTheme::AfterConstruction() {
  if (gInstanceCount == 0) {
    // A missing strip leaves the list empty: the close, minimise and restore glyphs are then not drawn.
    HBITMAP handle = kwBitmapFromResource(u"KWTBXGLYPHS");
    gGlyphs = handle ? kwBitmapOfHandle(handle) : NewObject<TBitmap>();
  }
  ++gInstanceCount;
  AddTBXSysChangeNotification(this);
  SetupColorCache();
}

void TkwTBXVclStyleTheme::BeforeDestruction() {
  RemoveTBXSysChangeNotification(this);
  if (--gInstanceCount == 0) FreeAndNil(gGlyphs);
  TkwTBXTheme::BeforeDestruction();
}

TBitmap* TkwTBXVclStyleTheme::Glyphs() {
  return gGlyphs;
}
Integer TkwTBXVclStyleTheme::InstanceCount() {
  return gInstanceCount;
}

// ---- Style colours ---------------------------------------------------------------------------

bool TkwTBXVclStyleTheme::GetStylesEnabled() {
  return StyleServices()->Enabled();
}

TColor TkwTBXVclStyleTheme::GetSystemColor(TColor aColor) {
  if (StyleServices()->Enabled()) return ColorToRGB(StyleServices()->GetSystemColor(aColor));
  return ColorToRGB(aColor);
}

TColor TkwTBXVclStyleTheme::GetStyleColor(TStyleColor aColor) {
  if (StyleServices()->Enabled()) return ColorToRGB(StyleServices()->GetStyleColor(aColor));
  return ColorToRGB(clWindow);
}

bool TkwTBXVclStyleTheme::IsDarkTheme() {
  TColor window = StyleServices()->Enabled() ? StyleServices()->GetStyleColor(scWindow) : clWindow;
  Cardinal rgb = ColorToRGB(window);
  Integer r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  return (3 * r + 4 * g + b) / 8 < 128;
}

// ---- Colour cache ----------------------------------------------------------------------------

void TkwTBXVclStyleTheme::SetupColorCache() {
  TCustomStyleServices* s = StyleServices();
  auto style = [s](TColor aSystemColor) { return s->GetSystemColor(aSystemColor); };
  // The element's own text colour, else the system colour itself.
  auto text = [s](TThemedElement aElement, TColor aFallback) {
    TColor c;
    return s->GetElementColor(aElement, ecTextColor, c) ? c : aFallback;
  };
  auto font = [s](TThemedElement aElement, TColor aFallback) {
    TColor c;
    return s->GetElementColor(aElement, ecTextColor, c) ? c : s->GetSystemColor(aFallback);
  };
  TColor face = GetSystemColor(clBtnFace);

  FVclStyleName = s->Name();
  FMenubarColor = FToolbarColor = FIconShadowColor = face;
  FPopupColor = FDockPanelColor = style(clWindow);
  TColor border;
  FPopupFrameColor =
      s->GetElementColor(tePopupMenuBackground, ecBorderColor, border) ? border : style(clBtnText);

  for (auto& state : FWinFrameColors) state[wfpBorder] = state[wfpCaption] = style(clBtnShadow);
  FWinFrameColors[wfsActive][wfpCaptionText] = font(teWindowTextNormal, clWindowText);
  FWinFrameColors[wfsInactive][wfpCaptionText] = font(teWindowTextDisabled, clGrayText);

  for (auto& state : FPnlFrameColors) {
    state[wfpBorder] = style(clBtnShadow);
    state[wfpCaption] = face;
  }
  FPnlFrameColors[wfsActive][wfpCaptionText] = font(tePanelTextNormal, clBtnText);
  FPnlFrameColors[wfsInactive][wfpCaptionText] = font(tePanelTextDisabled, clGrayText);

  TColor highlight = style(clHighlight);
  FMenuItemColors[misNormal] = {clNone, text(tePopupItemNormal, clWindowText), clNone};
  FMenuItemColors[misDisabled] = {clNone, text(tePopupItemDisabled, clGrayText), clNone};
  FMenuItemColors[misHot] = {highlight, text(tePopupItemHot, clWindowText), highlight};
  FMenuItemColors[misDisabledHot] = {highlight, FMenuItemColors[misDisabled][ipText], highlight};

  FBtnItemColors[bisNormal] = {clNone, text(tePushButtonNormal, clBtnText), clNone};
  FBtnItemColors[bisDisabled] = {clNone, text(tePushButtonDisabled, clGrayText), clNone};
  FBtnItemColors[bisSelected] = {highlight, text(tePushButtonHot, clHighlightText), highlight};
  FBtnItemColors[bisPressed] = {highlight, text(tePushButtonPressed, clHighlightText), highlight};
  FBtnItemColors[bisHot] = {highlight, text(tePushButtonHot, clBtnText), highlight};
  FBtnItemColors[bisDisabledHot] = {style(clWindow), text(tePushButtonDisabled, clGrayText), highlight};
  FBtnItemColors[bisSelectedHot] = {highlight, text(tePushButtonHot, clHighlightText), highlight};
  FBtnItemColors[bisPopupParent] = {highlight, style(clBtnText), highlight};

  FPopupSeparatorColor = FToolbarSeparatorColor = style(clBtnShadow);
  FDragHandleColor = style(clBtnText);
  FDragHandleColor1 = Blend(style(clBtnShadow), style(clWindow), 75);
  FDragHandleColor2 = style(clWindow);
  // Status panels are framed like the other frames, in the style's shadow colour.
  FStatusPanelFrameColor = style(clBtnShadow);
}

void TkwTBXVclStyleTheme::ValidateColorCache() {
  if (StyleServices()->Name() == FVclStyleName) return;
  SetupColorCache();
  TBXVclStyleChanged();
}

void TkwTBXVclStyleTheme::TBXSysCommand(Integer WParam) {
  if (WParam == 1) SetupColorCache();
}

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
  if (Has(I.ViewType, VT_POPUPMENU) && !(I.ItemOptions & IO_TOOLBARSTYLE))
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
  return c == clNone ? GetViewColor(I.ViewType) : c;
}

TColor TkwTBXVclStyleTheme::GetItemTextColor(const TkwTBXItemInfo& I) {
  return GetPartColor(I, ipText);
}

TColor TkwTBXVclStyleTheme::GetItemImageBackground(const TkwTBXItemInfo& I) {
  TColor c = GetBtnColor(I, ipBody);
  return c == clNone ? GetViewColor(I.ViewType) : c;
}

TColor TkwTBXVclStyleTheme::GetViewColor(Integer V) {
  ValidateColorCache();
  if (IsToolbarView(V)) return Has(V, VT_MENUBAR) ? FMenubarColor : FToolbarColor;
  if (IsPopupView(V)) return Has(V, VT_LISTBOX) ? GetStyleColor(scListBox) : FPopupColor;
  if (IsDockPanelView(V)) return FDockPanelColor;
  return GetSystemColor(clBtnFace);
}

// ---- Metrics ---------------------------------------------------------------------------------

bool TkwTBXVclStyleTheme::GetBooleanMetrics(Integer Index) {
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
      return -1;
  }
}

TkwTBXMargins TkwTBXVclStyleTheme::GetMargins(Integer MarginID) {
  switch (MarginID) {
    case 1:
      return {2, 2, 2, 2};
    case 2:
      return {1, 1, 3, 3};
    case 3:
      return {1, 3, 1, 1};
    default:
      return {};
  }
}

TSize TkwTBXVclStyleTheme::GetViewBorder(Integer V) {
  if (IsToolbarView(V) || IsDockPanelView(V)) {
    if (Has(V, VT_FLOATING)) {
      Integer size = Has(V, VT_RESIZABLE) ? SM_CXSMSIZEFRAME_VALUE : SM_CXFIXEDFRAME_VALUE;
      return {size, size};
    }
    return {2, 2};
  }
  if (IsPopupView(V)) return Has(V, VT_POPUPMENU) ? TSize{1, 2} : TSize{2, 2};
  return {0, 0};
}

TPoint TkwTBXVclStyleTheme::GetImageOffset(TCanvas*, const TkwTBXItemInfo& I, bool aPackImageList) {
  if (!aPackImageList && I.Enabled && Hovered(I) && !I.Selected && !(I.Pushed && !I.IsPopupParent))
    return {-1, -1};
  return {0, 0};
}

// ---- Painting --------------------------------------------------------------------------------

void TkwTBXVclStyleTheme::PaintBackgnd(TCanvas* Canvas, const TRect&, const TRect& ARect,
                                       const TRect& AClipRect, TColor AColor, bool Transparent,
                                       Integer AViewType) {
  if (Has(AViewType, VT_POPUPMENU) || Has(AViewType, VT_TOOLBOX)) {
    StyleServices()->DrawElement(Canvas, tePopupMenuBackground, ARect, &AClipRect);
    StyleServices()->DrawElement(Canvas, tePopupBorders, Inflated(ARect, -1));
    return;
  }
  if (Transparent) return;
  TRect r{std::max(ARect.Left, AClipRect.Left), std::max(ARect.Top, AClipRect.Top),
          std::min(ARect.Right, AClipRect.Right), std::min(ARect.Bottom, AClipRect.Bottom)};
  Fill(Canvas, r, AColor);
}

void TkwTBXVclStyleTheme::PaintButton(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I) {
  if ((I.ItemOptions & IO_DESIGNING) && !I.Selected) {
    Frame(Canvas, ARect, NearestColor(MixColors(clBtnShadow, clBtnFace, 100)));
    return;
  }
  TRect r = ARect;
  if (I.IsPopupParent && I.ComboPart == cpSplitLeft) ++r.Right;
  if (I.IsPopupParent && I.ComboPart == cpSplitRight) --r.Left;
  TThemedElement element;
  if (Has(I.ViewType, VT_MENUBAR)) {
    if (!I.Enabled)
      element = teMenuBarItemDisabled;
    else if (I.Selected)
      element = Hovered(I) ? teMenuBarItemHot : teMenuBarItemPushed;
    else if (I.Pushed)
      element = teMenuBarItemPushed;
    else if (I.HoverKind == hkMouseHover)
      element = teMenuBarItemHot;
    else
      element = teMenuBarItemNormal;
  } else {
    if (!I.Enabled)
      element = teToolButtonDisabled;
    else if (I.Selected)
      element = Hovered(I) ? teToolButtonCheckedHot : teToolButtonChecked;
    else if (I.Pushed)
      element = teToolButtonPressed;
    else if (I.HoverKind == hkMouseHover)
      element = teToolButtonHot;
    else
      element = teToolButtonNormal;
  }
  StyleServices()->DrawElement(Canvas, element, r);
  if (I.ComboPart == cpSplitRight) PaintDropDownArrow(Canvas, ARect, I);
}

void TkwTBXVclStyleTheme::PaintMenuItemFrame(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I) {
  if (!Hovered(I)) return;
  StyleServices()->DrawElement(Canvas, I.Enabled ? tePopupItemHot : tePopupItemDisabledHot, ARect);
}

void TkwTBXVclStyleTheme::PaintMenuItem(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I) {
  PaintMenuItemFrame(Canvas, ARect, I);
  if (I.ItemOptions & IO_COMBO) {
    Integer x = ARect.Right - SM_CXMENUCHECK_VALUE - 1;
    TColor c = !I.Enabled                    ? GetPartColor(I, ipText)
               : I.HoverKind == hkMouseHover ? GetPartColor(I, ipFrame)
                                             : GetPopupSeparatorColor();
    Line(Canvas, x, ARect.Top + 1, x, ARect.Bottom - 1, c);
  }
  if (I.ItemOptions & IO_SUBMENUITEM) {
    Integer x = ARect.Right - 2 * SM_CXMENUCHECK_VALUE / 3 - 1;
    // The middle of the item, also for an item that does not start at the top.
    Integer y = (ARect.Top + ARect.Bottom) / 2;
    FilledPolygon(Canvas, {{x, y - 3}, {x, y + 3}, {x + 3, y}}, GetPartColor(I, ipText));
  }
  if (I.Selected && I.Enabled)
    StyleServices()->DrawElement(
        Canvas, tePopupItemHot,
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
  if ((I.ItemOptions & IO_TOOLBARSTYLE) || Has(I.ViewType, VT_TOOLBOX)) {
    if (LineSeparator) Line(Canvas, ARect.Left, y, ARect.Right, y, FToolbarSeparatorColor);
    return;
  }
  Fill(Canvas, {ARect.Left, ARect.Top, ARect.Left + I.PopupMargin + 2, ARect.Bottom}, FToolbarColor);
  if (LineSeparator) Line(Canvas, ARect.Left + I.PopupMargin + 9, y, ARect.Right, y, FPopupSeparatorColor);
}

void TkwTBXVclStyleTheme::PaintCheckMark(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I) {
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
  if (I.IsVertical)
    FilledPolygon(Canvas, {{cx, cy + 1}, {cx, cy - 3}, {cx - 2, cy - 1}}, c);
  else
    FilledPolygon(Canvas, {{cx - 2, cy - 1}, {cx + 2, cy - 1}, {cx, cy + 1}}, c);
}

void TkwTBXVclStyleTheme::PaintChevron(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I) {
  PaintButton(Canvas, ARect, I);
  TColor c = GetPartColor(I, ipText);
  if (I.IsVertical)
    kwDrawPattern(Canvas, ARect.Right - 9, (ARect.Top + ARect.Bottom - 8) / 2, kChevronVertRows, 5, c);
  else
    kwDrawPattern(Canvas, (ARect.Left + ARect.Right - 8) / 2, ARect.Top + 4, kChevronHorzRows, 8, c);
}

void TkwTBXVclStyleTheme::PaintFrame(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I) {
  Frame(Canvas, ARect, GetPartColor(I, ipFrame));
  Fill(Canvas, Inflated(ARect, -1), GetPartColor(I, ipBody));
}

void TkwTBXVclStyleTheme::PaintEditFrame(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I) {
  TRect r = Inflated(ARect, -GetIntegerMetrics(60));
  TColor frame = GetPartColor(I, ipFrame);
  if (frame == clNone) frame = GetToolbarColor();
  Frame(Canvas, r, I.Enabled ? frame : GetToolbarColor());
  Fill(Canvas, Inflated(r, -1), I.Enabled ? GetSystemColor(clWindow) : GetToolbarColor());
}

void TkwTBXVclStyleTheme::PaintEditButton(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I,
                                          Integer ButtonKind) {
  PaintButton(Canvas, ARect, I);
  Integer cx = (ARect.Left + ARect.Right) / 2, cy = (ARect.Top + ARect.Bottom) / 2;
  TColor c = GetPartColor(I, ipText);
  switch (ButtonKind) {
    case 1:  // spin up
      FilledPolygon(Canvas, {{cx - 2, cy + 1}, {cx + 2, cy + 1}, {cx, cy - 1}}, c);
      break;
    case 2:  // spin down
      FilledPolygon(Canvas, {{cx - 2, cy - 1}, {cx + 2, cy - 1}, {cx, cy + 1}}, c);
      break;
    default:
      PaintDropDownArrow(Canvas, ARect, I);
  }
}

void TkwTBXVclStyleTheme::PaintImage(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I,
                                     TBitmap* Image) {
  if (!Image || Image->Empty()) return;
  bool transparent = Image->Transparent();
  TColor key = ColorToRGB(Image->TransparentColor());
  TColor disabled = GetSystemColor(clBtnShadow);
  for (Integer y = 0; y < Image->Height(); ++y) {
    const uint32_t* row = Image->ScanLine(y);
    for (Integer x = 0; x < Image->Width(); ++x) {
      uint32_t argb = row[x];
      TColor c = TColor(((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16));
      if (transparent && c == key) continue;
      Canvas->SetPixels(ARect.Left + x, ARect.Top + y, I.Enabled ? c : disabled);
    }
  }
}

void TkwTBXVclStyleTheme::DrawGlyph(TCanvas* Canvas, Integer X, Integer Y, Integer aIndex, TColor aColor) {
  if (!gGlyphs || (aIndex + 1) * kGlyphSize > gGlyphs->Width()) return;
  for (Integer y = 0; y < gGlyphs->Height() && y < kGlyphSize; ++y) {
    const uint32_t* row = gGlyphs->ScanLine(y);
    for (Integer x = 0; x < kGlyphSize; ++x)
      if ((row[aIndex * kGlyphSize + x] & 0xFFFFFF) != 0xFFFFFF) Canvas->SetPixels(X + x, Y + y, aColor);
  }
}

void TkwTBXVclStyleTheme::PaintMDIButton(TCanvas* Canvas, const TRect& ARect, const TkwTBXItemInfo& I,
                                         Integer ButtonKind) {
  PaintButton(Canvas, ARect, I);
  // 0 close, 1 maximise (no glyph), 2 minimise, 3 restore: the cells of the glyph strip.
  if (ButtonKind == 1 || ButtonKind < 0 || ButtonKind > 3) return;
  DrawGlyph(Canvas, (ARect.Left + ARect.Right - kGlyphSize) / 2, (ARect.Top + ARect.Bottom - kGlyphSize) / 2,
            ButtonKind, GetPartColor(I, ipText));
}

void TkwTBXVclStyleTheme::PaintCloseButton(TCanvas* Canvas, const TRect& R, const TkwTBXWindowInfo& Info,
                                           bool aFloating) {
  TBtnItemState state = Info.CloseButtonPushed ? bisPressed : Info.CloseButtonHot ? bisHot : bisNormal;
  const auto& colors = FBtnItemColors[state];
  Frame(Canvas, R, colors[ipFrame]);
  Fill(Canvas, Inflated(R, -1), colors[ipBody]);
  if (aFloating)
    DrawGlyph(Canvas, (R.Left + R.Right - kGlyphSize) / 2, (R.Top + R.Bottom - kGlyphSize) / 2, 0,
              colors[ipText]);
  else
    kwDrawPattern(Canvas, (R.Left + R.Right - 8) / 2, (R.Top + R.Bottom - 7) / 2, kDockedCloseRows, 8,
                  colors[ipText]);
}

void TkwTBXVclStyleTheme::PaintDragHandle(TCanvas* Canvas, const TRect& R, const TkwTBXWindowInfo& Info) {
  if (Info.DragHandleStyle == dhNone) return;
  Integer start = Info.CloseButton ? 5 : Info.DragHandleStyle == dhDouble ? 2 : 1;
  std::vector<Integer> across =
      Info.DragHandleStyle == dhDouble ? std::vector<Integer>{1, 5} : std::vector<Integer>{3};
  Integer length = Info.IsVertical ? R.Width() : R.Height();
  for (Integer along = start; along + 3 <= length; along += 4)
    for (Integer a : across) {
      Integer x = Info.IsVertical ? R.Left + along : R.Left + a;
      Integer y = Info.IsVertical ? R.Top + a : R.Top + along;
      Fill(Canvas, {x + 1, y + 1, x + 3, y + 3}, FDragHandleColor2);
      Fill(Canvas, {x, y, x + 2, y + 2}, FDragHandleColor1);
    }
}

void TkwTBXVclStyleTheme::PaintNCArea(TCanvas* Canvas, const TRect& R, const TkwTBXWindowInfo& Info,
                                      const TWinFrameColorArray& aColors) {
  const auto& colors = aColors[Info.Active ? wfsActive : wfsInactive];
  Integer bs = Info.BorderSize;
  FillRing(Canvas, R, bs, colors[wfpBorder]);
  TRect caption{R.Left + bs, R.Top + bs, R.Right - bs, R.Top + bs + Info.CaptionHeight};
  Fill(Canvas, caption, colors[wfpCaption]);
  TRect text{caption.Left + 2, caption.Top, caption.Right - 2, caption.Bottom};
  if (Info.CloseButton) {
    TRect close{caption.Right - Info.CaptionHeight, caption.Top, caption.Right, caption.Bottom};
    text.Right = close.Left - 2;
    PaintCloseButton(Canvas, close, Info, Info.Floating);
  }
  DrawTextEllipsis(Canvas, text, Info.Caption, colors[wfpCaptionText]);
}

void TkwTBXVclStyleTheme::PaintFloatingBorder(TCanvas* Canvas, const TRect& ARect,
                                              const TkwTBXWindowInfo& Info) {
  ValidateColorCache();
  PaintNCArea(Canvas, ARect, Info, IsDockPanelView(Info.ViewType) ? FPnlFrameColors : FWinFrameColors);
}

void TkwTBXVclStyleTheme::PaintToolbarNCArea(TCanvas* Canvas, const TRect& R, const TkwTBXWindowInfo& Info) {
  ValidateColorCache();
  if (Info.Floating) {
    PaintNCArea(Canvas, R, Info, FWinFrameColors);
    return;
  }
  FillRing(Canvas, R, Info.BorderSize, FToolbarColor);
  // The handle runs along the bar's leading edge: the left of a horizontal bar, the top of a vertical one.
  Integer bs = Info.BorderSize;
  TRect handle = Info.IsVertical ? TRect{R.Left + bs, R.Top + bs, R.Right - bs, R.Top + bs + 9}
                                 : TRect{R.Left + bs, R.Top + bs, R.Left + bs + 9, R.Bottom - bs};
  if (Info.CloseButton) {
    // The close button sits at the handle's far end (its top on a horizontal bar); the dots
    // run beside it.
    TRect close = Info.IsVertical ? TRect{handle.Right - 11, handle.Top, handle.Right, handle.Top + 9}
                                  : TRect{handle.Left, handle.Top, handle.Left + 9, handle.Top + 11};
    PaintCloseButton(Canvas, close, Info, false);
    if (Info.IsVertical)
      handle.Right = close.Left;
    else
      handle.Top = close.Bottom;
  }
  PaintDragHandle(Canvas, handle, Info);
}

void TkwTBXVclStyleTheme::PaintDockPanelNCArea(TCanvas* Canvas, const TRect& R,
                                               const TkwTBXWindowInfo& Info) {
  ValidateColorCache();
  if (Info.Floating) {
    PaintNCArea(Canvas, R, Info, FPnlFrameColors);
    return;
  }
  TkwTBXWindowInfo docked = Info;
  docked.Floating = false;
  PaintNCArea(Canvas, R, docked, FPnlFrameColors);
}

void TkwTBXVclStyleTheme::PaintPageScrollButton(TCanvas* Canvas, const TRect& ARect, Integer ButtonType,
                                                bool Hot) {
  ValidateColorCache();
  const auto& hot = FBtnItemColors[bisHot];
  Frame(Canvas, ARect, Hot ? hot[ipFrame] : StyleServices()->GetSystemColor(clBtnShadow));
  Fill(Canvas, Inflated(ARect, -1), Hot ? hot[ipBody] : GetSystemColor(clBtnFace));
  Integer cx = (ARect.Left + ARect.Right) / 2, cy = (ARect.Top + ARect.Bottom) / 2;
  Integer side = std::min(ARect.Width(), ARect.Height()) / 2 * 3 / 4;
  Integer h = side / 2;
  TColor c = FBtnItemColors[Hot ? bisHot : bisNormal][ipText];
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

void TkwTBXVclStyleTheme::PaintFrameControl(TCanvas* Canvas, const TRect& R, Integer Kind, Integer State) {
  ValidateColorCache();
  TBtnItemState state = (State & PFS_HOT)        ? bisHot
                        : (State & PFS_PUSHED)   ? bisPressed
                        : (State & PFS_DISABLED) ? bisDisabled
                                                 : bisNormal;
  const auto& colors = FBtnItemColors[state];
  TColor frame = colors[ipFrame] == clNone ? StyleServices()->GetSystemColor(clBtnShadow) : colors[ipFrame];
  TColor body = colors[ipBody] == clNone ? StyleServices()->GetSystemColor(clWindow) : colors[ipBody];
  if (Kind == 1) {
    Frame(Canvas, R, frame);
    Fill(Canvas, Inflated(R, -1), body);
    if (State & (PFS_CHECKED | PFS_MIXED)) {
      // A tick: down from the left third to the bottom third, then up to the right.
      Integer l = R.Left + 3, t = R.Top + 3, w = R.Width() - 6, h = R.Height() - 6;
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
      Fill(Canvas, R, StyleServices()->GetSystemColor(clBtnFace));
      break;
    case 1:
      Frame(Canvas, {R.Left, R.Top, R.Right - 2, R.Bottom}, FStatusPanelFrameColor);
      break;
    case 2:
      Frame(Canvas, R, FStatusPanelFrameColor);
      break;
    case 3: {
      Integer side = std::min(R.Width(), R.Height());
      Integer unit = std::max(1, side / 17);
      TColor shadow = GetSystemColor(clBtnShadow), light = GetSystemColor(clBtnHighlight),
             face = GetSystemColor(clBtnFace);
      auto diagonal = [&](Integer o, TColor c) {
        if (o <= 0 || o > side) return;
        Line(Canvas, R.Right - o, R.Bottom - 1, R.Right, R.Bottom - 1 - o, c);
      };
      for (Integer set = 0; set < 3; ++set) {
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
                                       const String& ACaption, Integer AFormat, bool Rotated) {
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->Font()->SetColor(GetItemTextColor(I));
  TSize size = Canvas->TextExtent(ACaption);
  if (Rotated) {
    Integer orientation = Canvas->Font()->Orientation();
    Canvas->Font()->SetOrientation(2700);
    Canvas->TextOut(ARect.Left + (ARect.Width() + size.cy) / 2, ARect.Top + (ARect.Height() - size.cx) / 2,
                    ACaption);
    Canvas->Font()->SetOrientation(orientation);
  } else {
    Integer x = ARect.Left;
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
