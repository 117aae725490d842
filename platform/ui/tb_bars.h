// The toolbar pack's bars: toolbars holding an item tree, the docks they sit in, the multi-docks
// of dockable panels with the window a panel floats in, and the alignment panel. They keep the
// state the designer reads and stores (positions, rows, docks); laying bars out and moving them
// with the mouse is the host's, which asks a panel whether it may dock where it is dropped.
#pragma once

#include "platform/ui/tb_items.h"

namespace quillary {

QUILLARY_ENUM(TTBChevronPriority, tbcpHighest, tbcpLowest)
QUILLARY_ENUM(TTBDockPosition, dpTop, dpBottom, dpLeft, dpRight)
using TTBDockPositions = Set<TTBDockPosition, 8>;
// The kinds of dock a dockable panel may sit in: toolbar docks and multi-docks.
QUILLARY_ENUM(TTBDockKind, dkStandardDock, dkMultiDock)
using TTBDockKinds = Set<TTBDockKind, 8>;
QUILLARY_ENUM(TTBDragHandleStyle, dhNone, dhSingle, dhDouble)
// Whether a bar may float, and whether it may move to another dock.
QUILLARY_ENUM(TTBDockMode, dmCanFloat, dmCannotFloat, dmCannotFloatOrChangeDocks)

class TkwTBXToolbar;

// What both kinds of dock share: the side they sit on, whether they show hints, and updates that
// repaint once when they end.
class TkwTBXCustomDock : public TWinControl {
  QUILLARY_CLASS(TkwTBXCustomDock, TWinControl)
 public:
  TTBDockPosition Position() const { return FPosition; }
  void SetPosition(TTBDockPosition aValue) { FPosition = aValue; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool aValue) { FShowHint = aValue; }

  // Repaints asked for between the two are held back; the outermost EndUpdate repaints once when
  // any was asked for. An EndUpdate without BeginUpdate does nothing.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  bool Updating() const { return FUpdateCount > 0; }
  void Invalidate() override;

 protected:
  TkwTBXCustomDock(TComponent* AOwner, TTBDockPosition aPosition)
      : TWinControl(AOwner), FPosition(aPosition) {}
  ~TkwTBXCustomDock() override = default;

 private:
  TTBDockPosition FPosition;
  bool FShowHint = false;
  Integer FUpdateCount = 0;
  bool FRepaintHeld = false;
};

class TkwTBXDock : public TkwTBXCustomDock {
  QUILLARY_CLASS(TkwTBXDock, TkwTBXCustomDock)
 public:
  explicit TkwTBXDock(TComponent* AOwner) : TkwTBXCustomDock(AOwner, dpTop) {}
  bool AllowDrag() const { return FAllowDrag; }
  void SetAllowDrag(bool aValue) { FAllowDrag = aValue; }
  // The toolbars docked here, in the order they were docked.
  Integer ToolbarCount() const;
  TkwTBXToolbar* Toolbars(Integer aIndex) const;
  // Paints the dock's background through the current theme.
  void PaintTo(TCanvas* aCanvas) override;

 protected:
  ~TkwTBXDock() override = default;

 private:
  bool FAllowDrag = true;
};

class TkwTBXToolbar : public TWinControl {
  QUILLARY_CLASS(TkwTBXToolbar, TWinControl)
 public:
  explicit TkwTBXToolbar(TComponent* AOwner);
  void BeforeDestruction() override;

  // The root of the bar's items; the bar owns it and the items under it.
  TkwTBCustomItem* Items() const { return FItems; }
  TImageList* Images() const { return FItems->Images(); }
  void SetImages(TImageList* aValue) { FItems->SetImages(aValue); }
  TTBChevronPriority ChevronPriorityForNewItems() const { return FChevronPriority; }
  void SetChevronPriorityForNewItems(TTBChevronPriority aValue) { FChevronPriority = aValue; }
  bool UpdateActions() const { return FUpdateActions; }
  void SetUpdateActions(bool aValue) { FUpdateActions = aValue; }
  bool ShowHint() const { return FOptions.Contains(tboShowHint); }
  void SetShowHint(bool aValue);
  TTBToolbarOptions Options() const { return FOptions; }
  void SetOptions(TTBToolbarOptions aValue) { FOptions = aValue; }
  bool MenuBar() const { return FMenuBar; }
  void SetMenuBar(bool aValue) { FMenuBar = aValue; }
  TTBDragHandleStyle DragHandleStyle() const { return FDragHandleStyle; }
  void SetDragHandleStyle(TTBDragHandleStyle aValue) { FDragHandleStyle = aValue; }
  TTBDockMode DockMode() const { return FDockMode; }
  void SetDockMode(TTBDockMode aValue) { FDockMode = aValue; }

  // Where the bar goes when it floats, in screen pixels.
  TPoint FloatingPosition() const { return FFloatingPosition; }
  void SetFloatingPosition(TPoint aValue) { FFloatingPosition = aValue; }
  // Position and row within the dock.
  Integer DockPos() const { return FDockPos; }
  void SetDockPos(Integer aValue) { FDockPos = aValue; }
  Integer DockRow() const { return FDockRow; }
  void SetDockRow(Integer aValue) { FDockRow = aValue; }
  // The dock the bar sits in: its parent when that is a dock; nil while floating.
  TkwTBXDock* CurrentDock() const;
  bool Floating() const { return FFloating; }
  // A floating bar leaves its dock.
  void SetFloating(bool aValue);
  void SetParent(TWinControl* aValue) override;

  // Paints the bar's background and its top-level items side by side through the current theme.
  void PaintTo(TCanvas* aCanvas) override;

 protected:
  ~TkwTBXToolbar() override = default;

 private:
  TkwTBCustomItem* FItems = nullptr;
  TTBChevronPriority FChevronPriority = tbcpHighest;
  bool FUpdateActions = true, FMenuBar = false, FFloating = false;
  TTBToolbarOptions FOptions;
  TTBDragHandleStyle FDragHandleStyle = dhDouble;
  TTBDockMode FDockMode = dmCanFloat;
  TPoint FFloatingPosition;
  Integer FDockPos = -1, FDockRow = 0;
};

// A dock of dockable panels, not of toolbars.
class TkwTBXMultiDock : public TkwTBXCustomDock {
  QUILLARY_CLASS(TkwTBXMultiDock, TkwTBXCustomDock)
 public:
  explicit TkwTBXMultiDock(TComponent* AOwner) : TkwTBXCustomDock(AOwner, dpLeft) {}

 protected:
  ~TkwTBXMultiDock() override = default;
};

// The window a dockable panel floats in; it exists while the panel floats.
class TkwTBXFloatingWindow : public TObject {
  QUILLARY_CLASS(TkwTBXFloatingWindow, TObject)
 public:
  TkwTBXFloatingWindow() = default;
  Integer Left = 0, Top = 0, Width = 0, Height = 0;
  bool Visible = true;
  String Caption;

 protected:
  ~TkwTBXFloatingWindow() override = default;
};

class TkwTBXDockablePanel : public TWinControl {
  QUILLARY_CLASS(TkwTBXDockablePanel, TWinControl)
 public:
  explicit TkwTBXDockablePanel(TComponent* AOwner) : TWinControl(AOwner) {}
  void BeforeDestruction() override;

  // The multi-dock the panel sits in: its parent when that is one; nil while floating.
  TkwTBXMultiDock* CurrentDock() const;
  bool Floating() const { return FFloatingWindow != nullptr; }
  // Floating makes the floating window at the floating position with the panel's size; docking
  // again frees it.
  void SetFloating(bool aValue);
  TkwTBXFloatingWindow* FloatingWindow() const { return FFloatingWindow.get(); }
  TPoint FloatingPosition() const { return FFloatingPosition; }
  // Moves the floating window too, while there is one.
  void SetFloatingPosition(TPoint aValue);
  void SetParent(TWinControl* aValue) override;
  // The floating window takes the panel's new size.
  void SetBounds(Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight) override;

  Integer DockedWidth() const { return FDockedWidth; }
  void SetDockedWidth(Integer aValue) { FDockedWidth = aValue; }
  Integer DockedHeight() const { return FDockedHeight; }
  void SetDockedHeight(Integer aValue) { FDockedHeight = aValue; }
  Integer DockPos() const { return FDockPos; }
  void SetDockPos(Integer aValue) { FDockPos = aValue; }
  Integer DockRow() const { return FDockRow; }
  void SetDockRow(Integer aValue) { FDockRow = aValue; }
  TTBDockKinds SupportedDocks() const { return FSupportedDocks; }
  void SetSupportedDocks(TTBDockKinds aValue) { FSupportedDocks = aValue; }
  // Whether aDock is a dock of a supported kind; the host asks before it docks the panel there.
  bool CanDockTo(const TWinControl* aDock) const;
  bool ShowCaption() const { return FShowCaption; }
  void SetShowCaption(bool aValue) { FShowCaption = aValue; }
  TNotifyEvent OnClose() const { return FOnClose; }
  void SetOnClose(TNotifyEvent aValue) { FOnClose = aValue; }
  // What the close button does: the panel hides and OnClose runs.
  void Close();

 protected:
  ~TkwTBXDockablePanel() override = default;

 private:
  TOwned<TkwTBXFloatingWindow> FFloatingWindow;
  TPoint FFloatingPosition;
  Integer FDockedWidth = 128, FDockedHeight = 128, FDockPos = 0, FDockRow = 0;
  TTBDockKinds FSupportedDocks{dkStandardDock, dkMultiDock};
  bool FShowCaption = true;
  TNotifyEvent FOnClose;
};

// A panel whose client area keeps margins on its four sides.
class TkwTBXAlignmentPanel : public TWinControl {
  QUILLARY_CLASS(TkwTBXAlignmentPanel, TWinControl)
 public:
  explicit TkwTBXAlignmentPanel(TComponent* AOwner) : TWinControl(AOwner) {}
  const TRect& Margins() const { return FMargins; }
  void SetMargins(const TRect& aValue);
  TRect ClientRect() const override;

 protected:
  ~TkwTBXAlignmentPanel() override = default;

 private:
  TRect FMargins;
};

}  // namespace quillary
