/*
 * Builds sub-menu children, passes combo-box lists and texts to and from the item's action, and
 * tracks hover and selection of clickable sub-areas. The combo box finds the action's properties
 * by name at run time, so an action lacking one is simply skipped for it. Sub-area state changes
 * end in a repaint request to the parent viewer, if there is one.
 */
#include "designer-ui/kwToolItems.h"

#include "core/kwRTTIClasses.h"
#include "platform/classes/stringlist.h"

namespace quillary {

// ---- Sub menu --------------------------------------------------------------------------------

void TkwSubMenuItem::AfterConstruction() {
  inherited::AfterConstruction();
  // Runs here rather than in the constructor, where a descendant's override would not yet be
  // reached.
  CreateControls();
}

TkwTBXItem* TkwSubMenuItem::AddChildItem() {
  return AddNew<TkwTBXItem>();
}

TkwTBXSeparatorItem* TkwSubMenuItem::AddSeparator() {
  return AddNew<TkwTBXSeparatorItem>();
}

TkwTBXSeparatorItem* TkwSubMenuItem::InsertSeparator(Integer aIndex) {
  auto* separator = NewObject<TkwTBXSeparatorItem>(nullptr);
  try {
    Insert(aIndex, separator);
  } catch (...) {
    // A failed insert leaves the separator without an owner, so it is freed before the exception
    // travels on.
    separator->Free();
    throw;
  }
  return separator;
}

// ---- Combo box -------------------------------------------------------------------------------

void TkwComboBoxToolItem::DoPopup() {
  struct TUpdating {
    bool& Flag;
    explicit TUpdating(bool& aFlag) : Flag(aFlag) { Flag = true; }
    // Clears the flag even when filling the list or the inherited popup throws; otherwise DoChange
    // would ignore later changes.
    ~TUpdating() { Flag = false; }
  } updating(FIsUpdating);
  TBasicAction* action = Action();
  const TvqRTTI* rtti = TvqRTTI::Class();
  if (action && rtti->IsValidPropName(action, u"Items")) {
    TObject* items = nullptr;
    if (rtti->GetPropValue(action, u"Items", &items) && items) SetStrings(As<TStrings>(items));
  }
  inherited::DoPopup();
}

void TkwComboBoxToolItem::DoChange(const String& aStringValue) {
  if (FIsUpdating || !IsValid(aStringValue)) return;
  inherited::DoChange(aStringValue);
  if (TBasicAction* action = Action()) {
    const TvqRTTI* rtti = TvqRTTI::Class();
    // Text is set before Execute so that the action runs with the new value.
    if (rtti->IsValidPropName(action, u"Text")) rtti->SetPropValueFromString(action, u"Text", aStringValue);
    action->Execute();
  }
}

// ---- Child viewer ----------------------------------------------------------------------------

void TkwToolItemChildViewer::SetMouseOver(bool Value) {
  if (Value == FMouseOver) return;
  FMouseOver = Value;
  Invalidate();
}

void TkwToolItemChildViewer::SetSelected(bool Value) {
  if (Value == FSelected) return;
  FSelected = Value;
  Invalidate();
}

bool TkwToolItemChildViewer::IsMouseOver(TPoint aPoint) const {
  // With FLeft 10 and FWidth 20, X from 10 through 30 is inside.
  return aPoint.X >= FLeft && aPoint.X <= FLeft + FWidth && aPoint.Y >= FTop && aPoint.Y <= FTop + FHeight;
}

void TkwToolItemChildViewer::MouseDown(TShiftState Shift, Integer X, Integer Y, bool& MouseDownOnMenu) {
  if (!IsMouseOver(TPoint{X, Y})) return;
  SetSelected(!FSelected);
  // Hover stays off after a click until the pointer moves, because MouseMove ignores an unchanged
  // position.
  SetMouseOver(false);
  if (FOnSelectedChanged) FOnSelectedChanged(this);
}

void TkwToolItemChildViewer::MouseMove(Integer X, Integer Y) {
  const TPoint point{X, Y};
  if (point == FMousePos) return;
  FMousePos = point;
  SetMouseOver(IsMouseOver(point));
}

void TkwToolItemChildViewer::Invalidate() {
  if (FParent) FParent->Invalidate();
}

}  // namespace quillary
