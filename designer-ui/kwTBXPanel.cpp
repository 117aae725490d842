/*
 * Paints a panel, an alignment panel, a splitter and a close button through the current theme. The
 * first three register for theme notifications when constructed and unregister in
 * BeforeDestruction; each DefaultHandler picks out TBM_THEMECHANGE and leaves other messages it
 * does not handle to the base class. Panel painting, whether it starts in PaintTo or in a
 * background erase, ends in PaintTBXBackground, which composes the picture on one bitmap shared by
 * all panels and then draws it onto the target. Without a current theme the panel and the splitter
 * stop after the platform's own painting.
 */
#include "designer-ui/kwTBXPanel.h"

namespace quillary {

namespace {

// Shared by every panel: made by the first themed paint, freed whenever a panel is.
TBitmap* gBackground = nullptr;

// The item option of an item in an active application.
constexpr Integer kItemAppActive = 0x20;

// A panel is painted as an item of a normal docked toolbar.
TkwTBXItemInfo PanelItemInfo(bool aSelected, bool aEnabled) {
  TkwTBXItemInfo info;
  info.ViewType = TVT_NORMALTOOLBAR;
  info.ItemOptions = IO_TOOLBARSTYLE | kItemAppActive;
  info.Enabled = aEnabled;
  info.Pushed = false;
  info.HoverKind = hkNone;
  info.Selected = aSelected;
  return info;
}

TRect WholeOf(const TControl* aControl) {
  return TRect{0, 0, aControl->Width(), aControl->Height()};
}

}  // namespace

// ---- TkwTBXPanel

TkwTBXPanel::TkwTBXPanel(TComponent* AOwner) : TPanel(AOwner) {
  AddThemeNotification(this);
  SetDoubleBuffered(true);
  FThemeBack = true;
  FThemed = true;
  FButtonStyle = false;
}

void TkwTBXPanel::BeforeDestruction() {
  // Comes first so that csDestroying is set: an erase arriving during the teardown then returns
  // early instead of making the bitmap again.
  Destroying();
  // Other panels may still be alive. They keep no pointer to the bitmap between paints, and
  // PaintTBXBackground makes a new one when it finds nil.
  FreeAndNil(gBackground);
  RemoveThemeNotification(this);
  inherited::BeforeDestruction();
}

// The pointer is dead as soon as any panel is destroyed, so callers must not keep it.
TBitmap* TkwTBXPanel::BackgroundBitmap() {
  return gBackground;
}

void TkwTBXPanel::SetThemeBack(bool Value) {
  FThemeBack = Value;
  Invalidate();
}

void TkwTBXPanel::SetThemed(bool Value) {
  FThemed = Value;
  Invalidate();
}

void TkwTBXPanel::SetButtonStyle(bool Value) {
  FButtonStyle = Value;
  Invalidate();
}

void TkwTBXPanel::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case CM_ENABLEDCHANGED:
      return CMEnabledChanged(Message);
    case TBM_THEMECHANGE:
      return TBMThemeChange(Message);
    case WM_ERASEBKGND:
      return WMEraseBkgnd(Message);
    default:
      return inherited::DefaultHandler(Message);
  }
}

void TkwTBXPanel::CMEnabledChanged(TMessage& Message) {
  // The base class handles the change first; the repaint then picks its item state from Enabled().
  inherited::DefaultHandler(Message);
  Invalidate();
}

void TkwTBXPanel::TBMThemeChange(TMessage& Message) {
  if (Message.WParam == TSC_VIEWCHANGE) Invalidate();
}

void TkwTBXPanel::WMEraseBkgnd(TMessage& Message) {
  if (!FThemeBack) return inherited::DefaultHandler(Message);
  // A nonzero result tells Windows that the background is dealt with, so it does not erase with
  // the class brush.
  Message.Result = 1;
  // A double-buffered panel paints its background with the rest of it.
  if (!DoubleBuffered()) EraseTBXBackground(reinterpret_cast<HDC>(Message.WParam), WholeOf(this));
}

void TkwTBXPanel::EraseTBXBackground(HDC DC, const TRect& R) {
  if (ComponentState().Contains(csDestroying) || !DC) return;
  TOwned<TBitmap> buffer = MakeOwned<TBitmap>(R.Width(), R.Height());
  buffer->SetPixelFormat(pf32bit);
  // What the context shows stays where the theme paints nothing.
  buffer->Handle()->BitBlt(0, 0, R.Width(), R.Height(), DC, R.Left, R.Top, SRCCOPY);
  // The buffer's origin stands for the corner of R, so the rectangle passed on starts at 0, 0.
  PaintTBXBackground(buffer->Canvas(), TRect{0, 0, R.Width(), R.Height()});
  DC->BitBlt(R.Left, R.Top, R.Width(), R.Height(), buffer->Handle(), 0, 0, SRCCOPY);
}

void TkwTBXPanel::PaintTo(TCanvas* aCanvas) {
  // The bevel lies inside the panel, so the whole panel is painted, not only ClientRect.
  const TRect R = WholeOf(this);
  if (!ParentColor()) {
    aCanvas->Brush()->SetStyle(bsSolid);
    aCanvas->Brush()->SetColor(Color());
    aCanvas->FillRect(R);
  }
  inherited::PaintTo(aCanvas);
  TkwTBXTheme* theme = CurrentTheme();
  if (!FThemed || !theme) return;
  PaintTBXBackground(aCanvas, R);
  // The caption comes after the background, which would otherwise cover it.
  if (Caption().empty()) return;
  aCanvas->SetFont(Font());
  aCanvas->Font()->SetColor(theme->GetSystemColor(clBtnText));
  aCanvas->Brush()->SetStyle(bsClear);
  TRect r = R;
  // The margin is on the left only. In a panel 104 wide, a caption 40 wide starts at 4, centred at
  // 4 + (100 - 40) / 2 = 34, or right-aligned at 64.
  r.Left += 4;
  const TSize size = aCanvas->TextExtent(Caption());
  Integer x = r.Left;
  if (Alignment() == taRightJustify)
    x = r.Right - size.cx;
  else if (Alignment() == taCenter)
    x = r.Left + (r.Width() - size.cx) / 2;
  aCanvas->TextRect(r, x, r.Top + (r.Height() - size.cy) / 2, Caption());
  aCanvas->Brush()->SetStyle(bsSolid);
}

void TkwTBXPanel::PaintTBXBackground(TCanvas* aCanvas, TRect R) {
  TkwTBXTheme* T = CurrentTheme();
  if (!T) return;
  if (!gBackground) {
    gBackground = NewObject<TBitmap>();
    gBackground->SetPixelFormat(pf32bit);
  }
  TBitmap* B = gBackground;
  TCanvas* canvas = B->Canvas();
  // Panels of different sizes share the bitmap, so each paint sizes it anew.
  B->SetSize(Width(), Height());
  canvas->ResetClip();
  // Whatever the theme leaves unpainted keeps what the target showed.
  const TRect shown = aCanvas->ClipRect();
  canvas->CopyRect(shown, aCanvas, shown);
  // Without the theme's background only the outer pixel ring stays paintable: in a 100 by 40 panel
  // the area from 1, 1 to 99, 39 is shut out and keeps the copied pixels.
  if (!FThemeBack) canvas->ExcludeClipRect(TRect{1, 1, R.Right - 1, R.Bottom - 1});

  const TkwTBXItemInfo item = PanelItemInfo(FButtonStyle, Enabled());
  const TColor toolbar = T->GetViewColor(TVT_NORMALTOOLBAR);
  // Takes its rectangle as a parameter because it runs twice: over the panel itself, then over an
  // enlarged rectangle under a clip.
  auto background = [&](const TRect& r) {
    T->PaintBackgnd(canvas, r, r, r, toolbar, false, TVT_NORMALTOOLBAR);
    T->PaintDock(canvas, r, r, 1);
    if (T->GetBooleanMetrics(TMB_SOLIDTOOLBARNCAREA))
      T->PaintBackgnd(canvas, r, r, r, clBtnShadow, false, TVT_NORMALTOOLBAR);
    else
      T->PaintDock(canvas, r, r, 1);
  };
  if (!FButtonStyle) {
    T->PaintFrame(canvas, R, item);
    background(R);
  }
  T->PaintButton(canvas, R, item);
  if (FThemeBack) {
    // The inside again, painted as part of a larger toolbar so that no edge of the theme's
    // background shows within it.
    if (!FButtonStyle) R = Inflated(R, -1);
    canvas->ClipTo(R);
    // For a 100 by 40 toolbar panel the clip is 1, 1 to 99, 39 while the background is painted
    // from -9, -9 to 109, 49, so its edges fall outside the clip.
    R = Inflated(R, 10);
    if (!FButtonStyle) background(R);
    R = Inflated(R, -10);
    canvas->ResetClip();
    if (FButtonStyle) T->PaintButton(canvas, R, item);
  }
  aCanvas->Draw(0, 0, B);
  // Leaves no clip behind for the next panel that paints through the shared canvas.
  canvas->ResetClip();
}

// ---- TkwAlignmentPanel

TkwAlignmentPanel::TkwAlignmentPanel(TComponent* aOwner) : TkwTBXAlignmentPanel(aOwner) {
  AddThemeNotification(this);
}

void TkwAlignmentPanel::AfterConstruction() {
  inherited::AfterConstruction();
  // Done here and not in the constructor because SetThemed calls the virtual GetThemeColor, and a
  // call from a constructor would not reach a derived class's override.
  SetThemed(true);
}

void TkwAlignmentPanel::BeforeDestruction() {
  RemoveThemeNotification(this);
  inherited::BeforeDestruction();
}

TColor TkwAlignmentPanel::GetThemeColor() {
  TkwTBXTheme* theme = CurrentTheme();
  return theme ? theme->GetViewColor(VT_TOOLBAR) : Color();
}

void TkwAlignmentPanel::SetThemed(bool Value) {
  FThemed = Value;
  // Switching the theme off keeps the colour taken last.
  if (Value) SetColor(GetThemeColor());
}

void TkwAlignmentPanel::DefaultHandler(TMessage& Message) {
  if (Message.Msg == TBM_THEMECHANGE) return TBMThemeChange(Message);
  inherited::DefaultHandler(Message);
}

void TkwAlignmentPanel::TBMThemeChange(TMessage& Message) {
  if (Message.WParam != TSC_VIEWCHANGE || !FThemed) return;
  SetColor(GetThemeColor());
  Invalidate();
}

// ---- TkwTBXSplitter

TkwTBXSplitter::TkwTBXSplitter(TComponent* AOwner) : TSplitter(AOwner) {
  AddThemeNotification(this);
  FThemed = true;
}

void TkwTBXSplitter::BeforeDestruction() {
  RemoveThemeNotification(this);
  inherited::BeforeDestruction();
}

void TkwTBXSplitter::SetThemed(bool Value) {
  FThemed = Value;
  Invalidate();
}

void TkwTBXSplitter::DefaultHandler(TMessage& Message) {
  if (Message.Msg == TBM_THEMECHANGE) return TBMThemeChange(Message);
  inherited::DefaultHandler(Message);
}

void TkwTBXSplitter::TBMThemeChange(TMessage& Message) {
  if (Message.WParam == TSC_VIEWCHANGE) Invalidate();
}

void TkwTBXSplitter::PaintTo(TCanvas* aCanvas) {
  inherited::PaintTo(aCanvas);
  TkwTBXTheme* theme = CurrentTheme();
  if (!FThemed || !theme) return;
  const TRect r = ClientRect();
  theme->PaintBackgnd(aCanvas, r, r, r, theme->GetViewColor(TVT_NORMALTOOLBAR), false, TVT_NORMALTOOLBAR);
}

// ---- TkwTBXCloseButton

TkwTBXCloseButton::TkwTBXCloseButton(TComponent* AOwner) : TSpeedButton(AOwner) {
  SetFlat(true);
}

void TkwTBXCloseButton::PaintTo(TCanvas* aCanvas) {
  inherited::PaintTo(aCanvas);
  TkwTBXTheme* theme = CurrentTheme();
  aCanvas->Font()->SetColor(theme ? theme->GetSystemColor(clBtnText) : clBtnText);
  aCanvas->Font()->SetHeight(Height() - 6);
  aCanvas->Brush()->SetStyle(bsClear);
  const String cross = u"X";
  // Centred by its measured width: an X 8 wide in a button 20 wide starts at 6.
  aCanvas->TextOut((Width() - aCanvas->TextWidth(cross)) / 2, 2, cross);
  aCanvas->Brush()->SetStyle(bsSolid);
}

}  // namespace quillary
