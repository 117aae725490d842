/*
 * Holds the docking, floating and painting behaviour of toolbars, docks and dockable panels. A
 * dock finds its toolbars among its child controls instead of keeping its own list, and a bar or
 * panel finds its dock by looking at its parent. A toolbar records floating in a flag, whereas a
 * panel floats exactly as long as its floating window exists. Giving either one a parent ends
 * floating. Painting goes through the current theme, and a toolbar makes a short-lived viewer for
 * each visible item that is not a separator.
 */
#include "platform/ui/tb_bars.h"

#include <algorithm>

#include "platform/ui/tbx_themes.h"

namespace quillary {

void TkwTBXCustomDock::EndUpdate() {
  // Only the outermost call gets past this line. With two BeginUpdate calls open, the first
  // EndUpdate takes the count from 2 to 1 and returns; the second reaches 0 and repaints if a
  // repaint was held.
  if (FUpdateCount == 0 || --FUpdateCount > 0) return;
  if (!FRepaintHeld) return;
  FRepaintHeld = false;
  TWinControl::Invalidate();
}

void TkwTBXCustomDock::Invalidate() {
  if (FUpdateCount > 0)
    FRepaintHeld = true;
  else
    TWinControl::Invalidate();
}

Integer TkwTBXDock::ToolbarCount() const {
  Integer n = 0;
  for (Integer i = 0; i < ControlCount(); ++i) n += Is<TkwTBXToolbar>(Controls(i)) ? 1 : 0;
  return n;
}

TkwTBXToolbar* TkwTBXDock::Toolbars(Integer aIndex) const {
  // n advances only on toolbars, because the type test short-circuits. With children panel, bar A,
  // bar B and index 1, A compares 0 and B compares 1, so B is returned. A negative index matches
  // nothing and raises the error below.
  for (Integer i = 0, n = 0; i < ControlCount(); ++i)
    if (Is<TkwTBXToolbar>(Controls(i)) && n++ == aIndex) return static_cast<TkwTBXToolbar*>(Controls(i));
  throw EListError(u"List index out of bounds (%d)", {aIndex});
}

void TkwTBXDock::PaintTo(TCanvas* aCanvas) {
  if (TkwTBXTheme* theme = CurrentTheme()) {
    const TRect r{0, 0, Width(), Height()};
    theme->PaintDock(aCanvas, r, r, static_cast<Integer>(Position()));
  }
  Validate();
}

// The item root has no owner, so BeforeDestruction must free it. Images and SetImages go straight
// to this root, which therefore has to exist for the bar's whole life.
TkwTBXToolbar::TkwTBXToolbar(TComponent* AOwner)
    : TWinControl(AOwner), FItems(NewObject<TkwTBCustomItem>(nullptr)) {}

void TkwTBXToolbar::BeforeDestruction() {
  FreeAndNil(FItems);
  inherited::BeforeDestruction();
}

void TkwTBXToolbar::SetShowHint(bool aValue) {
  if (aValue)
    FOptions.Include(tboShowHint);
  else
    FOptions.Exclude(tboShowHint);
}

TkwTBXDock* TkwTBXToolbar::CurrentDock() const {
  // The flag is tested first, so a floating bar reports no dock whatever its parent is.
  return FFloating ? nullptr : dynamic_cast<TkwTBXDock*>(Parent());
}

void TkwTBXToolbar::SetFloating(bool aValue) {
  if (aValue == FFloating) return;
  // Ending floating only clears the flag; the bar gets a dock again through SetParent.
  FFloating = aValue;
  if (FFloating) TControl::SetParent(nullptr);
  Invalidate();
}

void TkwTBXToolbar::SetParent(TWinControl* aValue) {
  TControl::SetParent(aValue);
  // Losing the parent does not make the bar float. A bar without a parent may therefore be neither
  // docked nor floating.
  if (aValue) FFloating = false;
}

void TkwTBXToolbar::PaintTo(TCanvas* aCanvas) {
  TkwTBXTheme* theme = CurrentTheme();
  if (!theme) return;
  const Integer viewType = FMenuBar ? TVT_MENUBAR : TVT_NORMALTOOLBAR;
  const TRect all{0, 0, Width(), Height()};
  theme->PaintBackgnd(aCanvas, all, all, all, theme->GetViewColor(viewType), false, viewType);
  Integer x = 2;
  for (Integer i = 0; i < FItems->Count(); ++i) {
    TkwTBCustomItem* item = FItems->Items(i);
    if (!item->Visible()) continue;
    // Items are at least square within the 2-pixel border. In a bar 26 high an item with no larger
    // MinWidth is 22 wide and spans 2 to 24; a separator after it spans 24 to 30.
    const Integer w = std::max(item->MinWidth(), Is<TkwTBXSeparatorItem>(item) ? 6 : Height() - 4);
    const TRect r{x, 2, x + w, Height() - 2};
    if (auto* sep = dynamic_cast<TkwTBXSeparatorItem*>(item)) {
      // A blank separator draws nothing but still takes its width, which leaves a gap.
      if (!sep->Blank()) theme->PaintSeparator(aCanvas, r, TkwTBXItemInfo{}, false, true);
    } else {
      // The viewer lives for this one paint and is freed at the end of the block, so it can carry
      // no state from one paint to the next.
      TOwned<TkwTBXItemViewer> viewer(TkwTBXItemViewer::Make(item->GetItemViewerClass(), item, this));
      viewer->SetBoundsRect(r);
      viewer->Paint(aCanvas, r, false, false, false);
    }
    x += w;
  }
  Validate();
}

void TkwTBXDockablePanel::BeforeDestruction() {
  FFloatingWindow.reset();
  inherited::BeforeDestruction();
}

TkwTBXMultiDock* TkwTBXDockablePanel::CurrentDock() const {
  return Floating() ? nullptr : dynamic_cast<TkwTBXMultiDock*>(Parent());
}

void TkwTBXDockablePanel::SetFloating(bool aValue) {
  if (aValue == Floating()) return;
  if (aValue) {
    TControl::SetParent(nullptr);
    // Creating the window is what turns Floating() true. Later moves and resizes reach it through
    // SetFloatingPosition and SetBounds, but the caption is copied just here.
    FFloatingWindow.reset(NewObject<TkwTBXFloatingWindow>());
    FFloatingWindow->Left = FFloatingPosition.X;
    FFloatingWindow->Top = FFloatingPosition.Y;
    FFloatingWindow->Width = Width();
    FFloatingWindow->Height = Height();
    FFloatingWindow->Caption = Caption();
  } else {
    FFloatingWindow.reset();
  }
  Invalidate();
}

void TkwTBXDockablePanel::SetFloatingPosition(TPoint aValue) {
  FFloatingPosition = aValue;
  if (FFloatingWindow) {
    FFloatingWindow->Left = aValue.X;
    FFloatingWindow->Top = aValue.Y;
  }
}

void TkwTBXDockablePanel::SetParent(TWinControl* aValue) {
  // The window goes before the parent changes, so Floating() is already false while the base class
  // does its work. A null parent leaves the floating state alone.
  if (aValue) FFloatingWindow.reset();
  TControl::SetParent(aValue);
}

void TkwTBXDockablePanel::SetBounds(Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight) {
  TWinControl::SetBounds(aLeft, aTop, aWidth, aHeight);
  if (FFloatingWindow) {
    // The size is read back from the panel rather than taken from the arguments, so the window
    // follows what the base class actually kept.
    FFloatingWindow->Width = Width();
    FFloatingWindow->Height = Height();
  }
}

bool TkwTBXDockablePanel::CanDockTo(const TWinControl* aDock) const {
  if (Is<TkwTBXMultiDock>(aDock)) return FSupportedDocks.Contains(dkMultiDock);
  if (Is<TkwTBXDock>(aDock)) return FSupportedDocks.Contains(dkStandardDock);
  return false;
}

void TkwTBXDockablePanel::Close() {
  SetVisible(false);
  // The window is hidden, not freed, so Floating() stays true after closing. OnClose runs last and
  // finds the panel already hidden.
  if (FFloatingWindow) FFloatingWindow->Visible = false;
  if (FOnClose) FOnClose(this);
}

void TkwTBXAlignmentPanel::SetMargins(const TRect& aValue) {
  FMargins = aValue;
  Invalidate();
}

TRect TkwTBXAlignmentPanel::ClientRect() const {
  // The near margins are capped at the panel's size and the far edges never fall below them, so
  // oversized margins give an empty area, not an inverted one. At width 100, margins 10 and 20
  // give 10 to 80; margins 70 and 50 give 70 to 70.
  const Integer l = std::min(FMargins.Left, Width()), t = std::min(FMargins.Top, Height());
  return TRect{l, t, std::max(l, Width() - FMargins.Right), std::max(t, Height() - FMargins.Bottom)};
}

}  // namespace quillary
