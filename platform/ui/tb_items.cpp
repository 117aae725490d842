/*
 * Implements the toolbar item tree, the edit, combo and palette items, and the viewers that paint
 * items through the current theme. A parent lists and frees its sub-items, and image lists are
 * looked up along the parent chain. Setters that alter an item's look mostly end in Changed, which
 * counts changes or holds them back during an update. An action feeds its properties in through
 * those same setters. An item names its viewer class, Make builds the viewer from it, and the
 * viewer reads the item's state afresh at each paint.
 */
#include "platform/ui/tb_items.h"

#include <algorithm>

#include "platform/ui/child_list.h"
#include "platform/ui/imglist.h"
#include "platform/ui/tbx_themes.h"

namespace quillary {

TkwTBCustomItem::TkwTBCustomItem(TComponent* AOwner) : TComponent(AOwner) {}

void TkwTBCustomItem::BeforeDestruction() {
  // The action link goes first, so its change callback cannot reach the item while it is being
  // taken apart.
  FActionLink.reset();
  if (FParent) FParent->Remove(this);
  Clear();
  inherited::BeforeDestruction();
}

TkwTBCustomItem* TkwTBCustomItem::Items(Integer aIndex) const {
  return detail::ChildAt(FItems, aIndex);
}

Integer TkwTBCustomItem::IndexOf(const TkwTBCustomItem* aItem) const {
  return detail::IndexOfChild(FItems, aItem);
}

void TkwTBCustomItem::Add(TkwTBCustomItem* aItem) {
  Insert(Count(), aItem);
}

void TkwTBCustomItem::Insert(Integer aIndex, TkwTBCustomItem* aItem) {
  if (!aItem) return;
  // A cycle would keep the parent walk in Images from ending. This check and the next run before
  // anything moves, so a throw leaves both trees as they were.
  if (detail::IsSelfOrParent(this, aItem)) throw ETBItemError(u"An item cannot be put under itself");
  if (aIndex < 0 || aIndex > Count()) throw EListError(u"List index out of bounds (%d)", {aIndex});
  if (aItem->FParent) aItem->FParent->Remove(aItem);
  FItems.insert(FItems.begin() + aIndex, aItem);
  aItem->FParent = this;
  // The incoming item keeps its check and its new siblings lose theirs. Group 0 means no group
  // here, so such items stay independent.
  if (aItem->FChecked && aItem->FGroupIndex != 0) aItem->UncheckGroup();
  Changed();
}

void TkwTBCustomItem::Remove(TkwTBCustomItem* aItem) {
  auto it = std::find(FItems.begin(), FItems.end(), aItem);
  // An item that is not a direct child is ignored, and no change is counted.
  if (it == FItems.end()) return;
  FItems.erase(it);
  aItem->FParent = nullptr;
  Changed();
}

void TkwTBCustomItem::Delete(Integer aIndex) {
  Remove(Items(aIndex));
}

// The loop ends because freeing an item runs its BeforeDestruction, which removes it from this
// list. Each removal also calls Changed, so wrap the call in an update to count them as one.
void TkwTBCustomItem::Clear() {
  while (!FItems.empty()) FItems.back()->Free();
}

void TkwTBCustomItem::EndUpdate() {
  if (FUpdateCount == 0) return;
  // Several changes inside an update count once: setting a caption and an image index between
  // BeginUpdate and the last EndUpdate raises FChangeCount by 1. With nothing changed it stays as
  // it was.
  if (--FUpdateCount == 0 && FChangedWhileUpdating) {
    FChangedWhileUpdating = false;
    Changed();
  }
}

// The count belongs to this item; a change to a sub-item's caption does not raise its parent's
// count here.
void TkwTBCustomItem::Changed() {
  if (FUpdateCount > 0) {
    FChangedWhileUpdating = true;
    return;
  }
  ++FChangeCount;
}

void TkwTBCustomItem::SetCaption(const String& aValue) {
  if (aValue == FCaption) return;
  FCaption = aValue;
  Changed();
}

void TkwTBCustomItem::SetHint(const String& aValue) {
  // Unlike the caption, a hint is not drawn by the viewers here, and setting it counts no change.
  FHint = aValue;
}

void TkwTBCustomItem::SetEnabled(bool aValue) {
  if (aValue == FEnabled) return;
  FEnabled = aValue;
  EnabledChanged();
}

void TkwTBCustomItem::SetVisible(bool aValue) {
  if (aValue == FVisible) return;
  FVisible = aValue;
  Changed();
}

// Callers test for group 0 first; without that, checking an ungrouped item would uncheck all its
// ungrouped siblings. FChecked is written directly, so each item that loses its mark has to report
// its own change.
void TkwTBCustomItem::UncheckGroup() {
  if (!FParent) return;
  for (TkwTBCustomItem* other : FParent->FItems)
    if (other != this && other->FGroupIndex == FGroupIndex && other->FChecked) {
      other->FChecked = false;
      other->Changed();
    }
}

void TkwTBCustomItem::SetChecked(bool aValue) {
  if (aValue == FChecked) return;
  FChecked = aValue;
  if (FChecked && FGroupIndex != 0) UncheckGroup();
  Changed();
}

void TkwTBCustomItem::SetOptions(TTBItemOptions aValue) {
  if (aValue == FOptions) return;
  FOptions = aValue;
  Changed();
}

void TkwTBCustomItem::SetImageIndex(Integer aValue) {
  if (aValue == FImageIndex) return;
  FImageIndex = aValue;
  Changed();
}

TImageList* TkwTBCustomItem::Images() const {
  // The nearest list wins: the item's own first, then its parent's and so on up, so a list set on
  // a toolbar's root serves the whole bar unless an item overrides it.
  for (const TkwTBCustomItem* p = this; p; p = p->FParent)
    if (p->FImages) return p->FImages;
  return nullptr;
}

void TkwTBCustomItem::SetAction(TBasicAction* aValue) {
  if (!aValue) {
    // Dropping the action keeps the caption, hint and other values copied from it.
    FActionLink.reset();
    return;
  }
  if (!FActionLink) {
    FActionLink.reset(NewObject<TActionLink>(this));
    // The callback is hooked up once, when the link is made; later actions reuse the same link.
    FActionLink->SetOnChange(MakeMethod<&TkwTBCustomItem::ActionChanged>(this));
  }
  FActionLink->SetAction(aValue);
  // Copies the action's present values at once, without waiting for its next change.
  ActionChange(aValue);
}

void TkwTBCustomItem::ActionChange(TBasicAction* aAction) {
  if (!aAction) return;
  // Going through the setters means equal values count no change and a checked action still
  // unchecks the item's group. Values that differ are counted one by one unless an update is open.
  SetCaption(aAction->Caption());
  SetHint(aAction->Hint());
  SetEnabled(aAction->Enabled());
  SetVisible(aAction->Visible());
  SetChecked(aAction->Checked());
  SetImageIndex(aAction->ImageIndex());
}

void TkwTBCustomItem::Click() {
  if (!FEnabled) return;
  // A grouped item can only be checked by a click, so clicking it twice leaves it checked; an item
  // in group 0 toggles. This happens first, so the handler already sees the new state.
  if (FAutoCheck) SetChecked(FGroupIndex != 0 ? true : !FChecked);
  if (FOnClick)
    FOnClick(this);
  else if (FActionLink)
    FActionLink->Execute();
}

TClass TkwTBCustomItem::GetItemViewerClass() const {
  return &TkwTBXItemViewer::StaticClass();
}

void TkwTBXEditItem::SetText(const String& aValue) {
  if (aValue == FText) return;
  DoChange(aValue);
}

// Stores and notifies without comparing, so a direct call fires OnChange even for the same text.
// SetText is the entry that filters out equal values.
void TkwTBXEditItem::DoChange(const String& aStringValue) {
  FText = aStringValue;
  if (FOnChange) FOnChange(this);
}

TkwTBXComboBoxItem::TkwTBXComboBoxItem(TComponent* AOwner)
    : TkwTBXEditItem(AOwner), FStrings(NewObject<TStringList>()) {}

void TkwTBXComboBoxItem::SetItemIndex(Integer aValue) {
  // With three strings the valid range is -1 to 2. An index of -1 means no selection and leaves
  // the text as it is.
  if (aValue < -1 || aValue >= FStrings->Count())
    throw EListError(u"List index out of bounds (%d)", {aValue});
  // The index is stored before the text, so an OnChange handler set off by SetText reads the new
  // index.
  FItemIndex = aValue;
  if (aValue >= 0) SetText(FStrings->Strings(aValue));
}

void TkwTBXComboBoxItem::DoPopup() {
  // The first pair of parentheses fetches the handler, the second calls it with this item.
  if (OnPopup()) OnPopup()(this);
}

void TkwTBXToolPalette::SetColCount(Byte aValue) {
  if (aValue == FColCount) return;
  FColCount = aValue;
  Changed();
}

void TkwTBXToolPalette::SetRowCount(Byte aValue) {
  if (aValue == FRowCount) return;
  FRowCount = aValue;
  Changed();
}

void TkwTBXToolPalette::SetSelectedCell(TPoint aValue) {
  // Choosing the selected cell again neither counts a change nor fires OnChange.
  if (aValue == FSelectedCell) return;
  FSelectedCell = aValue;
  Changed();
  DoChange();
}

bool TkwTBXToolPalette::CanClickCell(Integer ACol, Integer ARow) const {
  return Enabled() && ACol >= 0 && ARow >= 0 && ACol < FColCount && ARow < FRowCount;
}

void TkwTBXToolPalette::HandleClickCell(Integer ACol, Integer ARow) {
  if (!CanClickCell(ACol, ARow)) return;
  Click();
  // The palette's own click has already run by now, so refusing the cell stops only the selection.
  // Both numbers go by reference, and the cell selected is the one they hold on return.
  if (DoCellClick(ACol, ARow)) SetSelectedCell(TPoint{ACol, ARow});
}

bool TkwTBXToolPalette::DoCellClick(Integer& ACol, Integer& ARow) {
  // Without a handler the cell is accepted.
  bool allow = true;
  if (FOnCellClick) FOnCellClick(this, ACol, ARow, allow);
  return allow;
}

void TkwTBXToolPalette::DoChange() {
  if (FOnChange) FOnChange(this);
}

TClass TkwTBXToolPalette::GetItemViewerClass() const {
  return &TkwTBXToolViewer::StaticClass();
}

TkwTBXItemViewer* TkwTBXItemViewer::Make(TClass aViewerClass, TkwTBCustomItem* aItem, TControl* aView) {
  // This test is what makes the static_cast below valid. A null class raises the same error.
  if (!aViewerClass || !aViewerClass->InheritsFrom(TkwTBXItemViewer::StaticClass()))
    throw ETBItemError(u"Not an item viewer class");
  // The caller owns the viewer; the item and view are only pointed to and must outlive its use.
  auto* viewer = static_cast<TkwTBXItemViewer*>(aViewerClass->Create());
  viewer->FItem = aItem;
  viewer->FView = aView;
  return viewer;
}

void TkwTBXItemViewer::Invalidate() {
  // Counted even when there is no view to repaint.
  ++FInvalidateCount;
  if (FView) FView->Invalidate();
}

namespace {
TkwTBXItemInfo InfoOf(const TkwTBCustomItem* aItem, TControl* aView, bool aHover, bool aPushed) {
  TkwTBXItemInfo info;
  info.ViewType = TVT_NORMALTOOLBAR;
  // An item with sub-items is flagged as a submenu. A null item is described as enabled and
  // unselected.
  info.ItemOptions = IO_TOOLBARSTYLE | (aItem && aItem->Count() > 0 ? IO_SUBMENUITEM : 0);
  info.Enabled = aItem ? aItem->Enabled() : true;
  info.Pushed = aPushed;
  info.HoverKind = aHover ? hkMouseHover : hkNone;
  info.Selected = aItem && aItem->Checked();
  return info;
}
}  // namespace

void TkwTBXItemViewer::Paint(TCanvas* aCanvas, const TRect& aClientArea, bool aIsHoverItem, bool aIsPushed,
                             bool aUseDisabledShadow) {
  TkwTBXTheme* theme = CurrentTheme();
  if (!theme || !FItem) return;
  const TkwTBXItemInfo info = InfoOf(FItem, FView, aIsHoverItem, aIsPushed);
  theme->PaintButton(aCanvas, aClientArea, info);
  // The image takes precedence, and the caption is drawn only when there is no index or no list up
  // the parent chain.
  if (FItem->ImageIndex() >= 0 && FItem->Images())
    theme->PaintImage(aCanvas, aClientArea, info, FItem->Images(), FItem->ImageIndex());
  else if (!FItem->Caption().empty())
    theme->PaintCaption(aCanvas, aClientArea, info, FItem->Caption(), 0, false);
}

Integer TkwTBXToolViewer::CellWidth() const {
  TImageList* images = Item() ? Item()->Images() : nullptr;
  // An icon plus 6 pixels, so 22 without an image list. Painting and hit testing both use this
  // size and so agree on where cells lie.
  return (images ? images->Width() : 16) + 6;
}

Integer TkwTBXToolViewer::CellHeight() const {
  TImageList* images = Item() ? Item()->Images() : nullptr;
  return (images ? images->Height() : 16) + 6;
}

bool TkwTBXToolViewer::GetCellAt(Integer X, Integer Y, Integer& Col, Integer& Row) const {
  auto* palette = dynamic_cast<TkwTBXToolPalette*>(Item());
  // Negative coordinates must be refused here because integer division rounds toward zero: -5 / 22
  // is 0 and would hit the first column.
  if (!palette || X < 0 || Y < 0) return false;
  Col = X / CellWidth();
  Row = Y / CellHeight();
  // Col and Row are already written when this is false, so callers must go by the result. With
  // 22-pixel cells and 3 columns, X = 50 gives column 2 and passes, while X = 70 gives 3 and
  // fails.
  return Col < palette->ColCount() && Row < palette->RowCount();
}

void TkwTBXToolViewer::Paint(TCanvas* aCanvas, const TRect& aClientArea, bool aIsHoverItem, bool aIsPushed,
                             bool aUseDisabledShadow) {
  auto* palette = dynamic_cast<TkwTBXToolPalette*>(Item());
  TkwTBXTheme* theme = CurrentTheme();
  if (!palette || !theme) return;
  TImageList* images = palette->Images();
  for (Integer row = 0; row < palette->RowCount(); ++row)
    for (Integer col = 0; col < palette->ColCount(); ++col) {
      // A cell's right edge is the next one's left edge: with 22-pixel cells, column 0 spans 0 to
      // 22 and column 1 spans 22 to 44 from the area's left.
      const TRect cell{aClientArea.Left + col * CellWidth(), aClientArea.Top + row * CellHeight(),
                       aClientArea.Left + (col + 1) * CellWidth(),
                       aClientArea.Top + (row + 1) * CellHeight()};
      TkwTBXItemInfo info = InfoOf(palette, View(), false, false);
      // Replaces the value InfoOf took from the palette's own check mark, which would otherwise
      // apply to the whole grid.
      info.Selected = IsCellSelected(col, row);
      theme->PaintButton(aCanvas, cell, info);
      // Images run row by row: with 4 columns, row 1 and column 2 take image 6. Cells beyond the
      // end of the list get a button without an image.
      const Integer index = row * palette->ColCount() + col;
      if (images && index < images->Count()) theme->PaintImage(aCanvas, cell, info, images, index);
    }
}

bool TkwTBXToolViewer::IsCellSelected(Integer ACol, Integer ARow) const {
  auto* palette = dynamic_cast<TkwTBXToolPalette*>(Item());
  return palette && palette->SelectedCell() == TPoint{ACol, ARow};
}

}  // namespace quillary
