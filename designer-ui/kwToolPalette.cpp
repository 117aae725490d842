/*
 * Implements a sub-menu button that owns a palette object, and a grid palette whose cells are
 * selected independently of one another. The button makes its palette in Initialize and passes
 * enabling, its action and language changes on to it, while the palette passes enabling on to the
 * item it fills. An action set before Initialize waits in the button until the palette exists. The
 * grid palette keeps its selection in a shared grid, which its viewer asks for a cell's state.
 */
#include "designer-ui/kwToolPalette.h"

namespace quillary {

TkwToolPalette* TkwToolPaletteMetaClass::Create(TkwTBXSubmenuItem* aParent) const {
  // ToolPaletteFactoryOf gives null for an abstract class or one that cannot be built from a
  // sub-menu item.
  if (!FCreate) throw EAbstractError(SysConst::SNoCreate, {ClassName()});
  return FCreate(aParent);
}

// --- TkwToolPalette

void TkwToolPalette::AfterConstruction() {
  inherited::AfterConstruction();
  // Asked here and not in the constructor, where a descendant's override of GetActionLinkClass
  // would not be reached yet.
  if (TkwActionLinkClass linkClass = GetActionLinkClass()) FActionLink.reset(linkClass(this));
}

void TkwToolPalette::BeforeDestruction() {
  FActionLink.reset();
  inherited::BeforeDestruction();
}

TkwTBXSubmenuItem* TkwToolPalette::ParentToFill() const {
  if (!FParent) throw ETBItemError(u"The tool palette has no item to fill");
  return FParent;
}

TkwTBXItem* TkwToolPalette::AddButton() {
  return ParentToFill()->AddNew<TkwTBXItem>();
}

TkwTBXSeparatorItem* TkwToolPalette::AddSeparator() {
  TkwTBXSeparatorItem* separator = ParentToFill()->AddNew<TkwTBXSeparatorItem>();
  separator->SetOptions(TTBItemOptions{tboShowHint});
  return separator;
}

void TkwToolPalette::SetEnabled(bool Value) {
  FEnabled = Value;
  if (!FParent) return;
  FParent->SetEnabled(Value);
  // The first child stands for all: when it shows Value already, the children are left alone.
  if (FParent->Count() == 0 || FParent->Items(0)->Enabled() == Value) return;
  // With Value true, children enabled false, true both end up enabled; for true, false the loop is
  // not reached and the second stays disabled.
  for (Integer i = 0; i < FParent->Count(); ++i) FParent->Items(i)->SetEnabled(Value);
}

void TkwToolPalette::SetAction(TBasicAction* Value) {
  if (Value == FAction) return;
  FAction = Value;
  if (FActionLink) FActionLink->SetAction(Value);
}

void TkwToolPalette::ExecuteAction() {
  if (FAction) FAction->Execute();
}

// --- TkwPalettButton

TkwPalettButton::TkwPalettButton(TComponent* AOwner) : TkwTBXSubmenuItem(AOwner) {
  SetToolBoxPopup(true);
}

void TkwPalettButton::BeforeDestruction() {
  FToolPalette.reset();
  inherited::BeforeDestruction();
}

void TkwPalettButton::SetPaletteEnabled(bool Value) {
  FPaletteEnabled = Value;
  SetEnabled(Value);
}

void TkwPalettButton::SetPaletteAction(TBasicAction* Value) {
  FPaletteAction = Value;
  if (FToolPalette) FToolPalette->SetAction(Value);
}

void TkwPalettButton::Initialize() {
  // CreateToolPalette runs before reset, so on a second call the earlier palette still exists
  // while the new one is made.
  FToolPalette.reset(CreateToolPalette());
  if (FToolPalette) FToolPalette->SetAction(FPaletteAction);
}

void TkwPalettButton::LanguageChanged() {
  if (FToolPalette) FToolPalette->LanguageChanged();
}

void TkwPalettButton::EnabledChanged() {
  inherited::EnabledChanged();
  if (FToolPalette) FToolPalette->SetEnabled(Enabled());
}

// --- TkwSelectedCellsArray

TkwSelectedCellsArray::TkwSelectedCellsArray(std::initializer_list<std::initializer_list<bool>> aRows)
    : TkwSelectedCellsArray() {
  for (const auto& row : aRows) FRows->emplace_back(row);
}

Integer TkwSelectedCellsArray::Length(Integer aRow) const {
  return aRow >= 0 && aRow < Length() ? static_cast<Integer>((*FRows)[aRow].size()) : 0;
}

void TkwSelectedCellsArray::SetCell(Integer aRow, Integer aCol, bool aValue) {
  if (!Contains(aRow, aCol)) throw ERangeError(u"No selected cell at row %d, column %d", {aRow, aCol});
  (*FRows)[aRow][aCol] = aValue;
}

void TkwSelectedCellsArray::SetLength(Integer aRows, Integer aCols) {
  // Tested before the first resize, where a negative count would become a huge unsigned size.
  if (aRows < 0 || aCols < 0) throw ERangeError(u"A grid of %d rows of %d cells", {aRows, aCols});
  FRows->resize(aRows);
  // Growing 2 rows of 3 to 3 rows of 4 adds one False cell to rows 0 and 1, and four to the new,
  // empty row 2.
  for (auto& row : *FRows) row.resize(aCols, false);
}

// --- TkwToolPaletteTBXMultiSelect

TkwToolPaletteTBXMultiSelect::TkwToolPaletteTBXMultiSelect(TComponent* AOwner) : TkwTBXToolPalette(AOwner) {
  FSelectedCells.SetLength(RowCount(), ColCount());
}

void TkwToolPaletteTBXMultiSelect::SetSelectedCells(const TkwSelectedCellsArray& Value) {
  // The grid is shared from here on, so a later change of ColCount or RowCount resizes the
  // caller's copy too.
  FSelectedCells = Value;
  Changed();
  DoChange();
}

void TkwToolPaletteTBXMultiSelect::SetColCount(Byte Value) {
  if (Value == ColCount()) return;
  FSelectedCells.SetLength(RowCount(), Value);
  inherited::SetColCount(Value);
}

void TkwToolPaletteTBXMultiSelect::SetRowCount(Byte Value) {
  if (Value == RowCount()) return;
  FSelectedCells.SetLength(Value, ColCount());
  inherited::SetRowCount(Value);
}

void TkwToolPaletteTBXMultiSelect::HandleClickCell(Integer ACol, Integer ARow) {
  // A given grid may lack the cell, and SetCell would raise for it.
  if (!CanClickCell(ACol, ARow) || !FSelectedCells.Contains(ARow, ACol)) return;
  FSelectedCells.SetCell(ARow, ACol, !FSelectedCells.Cell(ARow, ACol));
  // Called after the toggle, so a handler reads the new state.
  DoCellClick(ACol, ARow);
}

TClass TkwToolPaletteTBXMultiSelect::GetItemViewerClass() const {
  return &TkwToolPaletteTBXViewerMultiSelect::StaticClass();
}

// --- TkwToolPaletteTBXViewerMultiSelect

bool TkwToolPaletteTBXViewerMultiSelect::IsCellSelected(Integer ACol, Integer ARow) const {
  if (!Is<TkwToolPaletteTBXMultiSelect>(Item())) return false;
  // The viewer is asked by column then row, the grid by row then column.
  return static_cast<const TkwToolPaletteTBXMultiSelect*>(Item())->SelectedCells().Cell(ARow, ACol);
}

}  // namespace quillary
