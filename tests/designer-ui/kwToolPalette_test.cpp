/*
 * Tests the tool palettes with Google Test, driving the real objects without a window on the
 * screen. The multi-select tests click cells through HandleClickCell and compare the resulting
 * grid with the clicks the handler recorded. The tests of plain palettes and palette buttons check
 * how enabling, actions and lifetimes pass between a button, its palette and the parent's child
 * items. The painting tests draw into bitmaps and compare them pixel by pixel, under a theme that
 * the fixture sets and puts back. Cells are written as (column, row) in clicks and expected lists,
 * but the grid itself is addressed as (row, column).
 */
#include "designer-ui/kwToolPalette.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/ui/tb_bars.h"
#include "platform/ui/tbx_themes.h"

namespace quillary {
namespace {

// The event is bound to this very object, so a counter has to stay in place for as long as its
// event can fire.
struct TCounter {
  int N = 0;
  void On(TObject*) { ++N; }
  TNotifyEvent Event() { return MakeMethod<&TCounter::On>(this); }
};

// Records every cell click; refuses them all, which a multi-select palette ignores.
struct TCellClicks {
  // Pairs are kept as (column, row), the order of the handler's arguments, so they compare
  // directly with what Selected returns.
  std::vector<std::pair<Integer, Integer>> Cells;
  void On(TkwTBXToolPalette*, Integer& ACol, Integer& ARow, bool& AllowChange) {
    Cells.emplace_back(ACol, ARow);
    AllowChange = false;
  }
  TkwTBXToolPalette::TCellClickEvent Event() { return MakeMethod<&TCellClicks::On>(this); }
};

// The palette has no owner, so the returned TOwned alone keeps it alive. It starts with one cell
// and grows to aCols by aRows through the two setters.
TOwned<TkwToolPaletteTBXMultiSelect> MultiSelect(Byte aCols, Byte aRows) {
  TOwned<TkwToolPaletteTBXMultiSelect> palette(NewObject<TkwToolPaletteTBXMultiSelect>(nullptr));
  palette->SetColCount(aCols);
  palette->SetRowCount(aRows);
  return palette;
}

// The selected cells as (column, row) pairs, row by row.
std::vector<std::pair<Integer, Integer>> Selected(const TkwSelectedCellsArray& aCells) {
  std::vector<std::pair<Integer, Integer>> cells;
  // Rows may differ in length, so the inner bound is read anew for each row. Cell takes the row
  // first while the result puts the column first: a selected Cell(1, 2) is reported as {2, 1}.
  for (Integer row = 0; row < aCells.Length(); ++row)
    for (Integer col = 0; col < aCells.Length(row); ++col)
      if (aCells.Cell(row, col)) cells.emplace_back(col, row);
  return cells;
}

using Cells = std::vector<std::pair<Integer, Integer>>;

TEST(MultiSelectPalette, ANewPaletteHasOneUnselectedCellThatAClickSelects) {
  TOwned<TkwToolPaletteTBXMultiSelect> palette(NewObject<TkwToolPaletteTBXMultiSelect>(nullptr));
  EXPECT_EQ(palette->ColCount(), 1);
  EXPECT_EQ(palette->RowCount(), 1);
  ASSERT_EQ(palette->SelectedCells().Length(), 1);
  EXPECT_EQ(palette->SelectedCells().Length(0), 1);
  EXPECT_FALSE(palette->SelectedCells().Cell(0, 0));
  TCellClicks clicks;
  palette->SetOnCellClick(clicks.Event());
  palette->HandleClickCell(0, 0);
  EXPECT_TRUE(palette->SelectedCells().Cell(0, 0));
  EXPECT_EQ(clicks.Cells, (Cells{{0, 0}}));
  // The single-selection property stays at (-1, -1), no cell, even after a click: a multi-select
  // palette keeps its state in SelectedCells alone.
  EXPECT_EQ(palette->SelectedCell(), (TPoint{-1, -1}));
  EXPECT_EQ(palette->GetItemViewerClass(), &TkwToolPaletteTBXViewerMultiSelect::StaticClass());
}

TEST(MultiSelectPalette, AClickTogglesItsCellOnlyWhateverTheHandlerAnswers) {
  auto palette = MultiSelect(4, 3);
  TCellClicks clicks;
  palette->SetOnCellClick(clicks.Event());
  palette->HandleClickCell(2, 1);
  EXPECT_EQ(Selected(palette->SelectedCells()), (Cells{{2, 1}}));
  palette->HandleClickCell(0, 2);
  // The second click on (2, 1) turns that cell off again, which leaves only (0, 2) selected
  // although the handler heard three clicks.
  palette->HandleClickCell(2, 1);
  EXPECT_EQ(Selected(palette->SelectedCells()), (Cells{{0, 2}}));
  EXPECT_EQ(clicks.Cells, (Cells{{2, 1}, {0, 2}, {2, 1}}));
  // Outside the grid and on a disabled palette a click does nothing, as with the pack's palette.
  palette->HandleClickCell(4, 0);
  palette->SetEnabled(false);
  // Cell (0, 0) lies inside the grid, so only the disabled state can stop this click.
  palette->HandleClickCell(0, 0);
  EXPECT_EQ(Selected(palette->SelectedCells()), (Cells{{0, 2}}));
  // The count is still three: the two ignored clicks did not reach the handler either.
  EXPECT_EQ(clicks.Cells.size(), 3u);
}

TEST(MultiSelectPalette, TheGridFollowsTheCountsKeepingItsCells) {
  auto palette = MultiSelect(4, 3);
  palette->HandleClickCell(3, 0);
  palette->HandleClickCell(1, 2);
  // Widening from 4 to 6 columns lengthens each of the three rows, and the selected cells keep
  // their coordinates.
  palette->SetColCount(6);
  for (Integer row = 0; row < 3; ++row) EXPECT_EQ(palette->SelectedCells().Length(row), 6) << row;
  EXPECT_EQ(Selected(palette->SelectedCells()), (Cells{{3, 0}, {1, 2}}));
  palette->SetRowCount(4);
  // The added fourth row gets the current column count, 6, not the 4 the palette started with.
  EXPECT_EQ(palette->SelectedCells().Length(3), 6);
  // Shrinking to 2 by 2 drops both selected cells: (3, 0) goes with its column and (1, 2) with its
  // row.
  palette->SetColCount(2);
  palette->SetRowCount(2);
  EXPECT_EQ(palette->SelectedCells().Length(), 2);
  EXPECT_EQ(Selected(palette->SelectedCells()), Cells{});
  palette->HandleClickCell(5, 0);  // the palette is smaller now
  EXPECT_EQ(Selected(palette->SelectedCells()), Cells{});
}

TEST(MultiSelectPalette, AGridOfAnotherShapeIsSharedAndSafe) {
  auto palette = MultiSelect(4, 3);
  TCounter changes;
  palette->SetOnChange(changes.Event());
  TCellClicks clicks;
  palette->SetOnCellClick(clicks.Event());
  // A ragged grid: row 0 has one cell, row 1 has three and row 2 is absent, while the palette
  // counts 4 columns and 3 rows.
  TkwSelectedCellsArray cells{{true}, {false, true, false}};
  // Read beforehand so that the check rests on the difference and not on how many changes the
  // setup has already counted.
  const Integer before = palette->ChangeCount();
  palette->SetSelectedCells(cells);
  EXPECT_EQ(changes.N, 1);
  EXPECT_EQ(palette->ChangeCount(), before + 1);
  // Cells the grid lacks read as not selected and ignore clicks.
  EXPECT_FALSE(palette->SelectedCells().Cell(0, 2));
  EXPECT_FALSE(palette->SelectedCells().Cell(2, 0));
  EXPECT_FALSE(palette->SelectedCells().Cell(-1, 0));
  // Both clicks are within the palette's 4 by 3 counts, but row 0 has no column 2 and there is no
  // row 2, so here the grid's shape decides.
  palette->HandleClickCell(2, 0);
  palette->HandleClickCell(0, 2);
  EXPECT_TRUE(clicks.Cells.empty());
  // The grid is the caller's: a click shows through its reference, its changes through the palette.
  palette->HandleClickCell(1, 1);
  // The cell was true when the grid was handed over. Reading false through the caller's variable
  // shows that the palette works on the same data and not on a copy.
  EXPECT_FALSE(cells.Cell(1, 1));
  // SetCell takes the row first, so this cell turns up as {2, 1} in the list below.
  cells.SetCell(1, 2, true);
  EXPECT_EQ(Selected(palette->SelectedCells()), (Cells{{0, 0}, {2, 1}}));
  TOwned<TBitmap> bitmap(NewObject<TBitmap>(4 * 22, 3 * 22));
  TOwned<TkwTBXItemViewer> viewer(
      TkwTBXItemViewer::Make(palette->GetItemViewerClass(), palette.get(), nullptr));
  // The viewer paints the full 4 by 3 area although the grid has fewer cells. Nothing is compared
  // here; painting only has to get through without an exception.
  viewer->Paint(bitmap->Canvas(), TRect{0, 0, 4 * 22, 3 * 22}, false, false, false);
  // Reading outside the grid answers false, but writing there throws. Row 0 has a single cell, so
  // column 1 is already out of range, as is the negative row in the next line.
  EXPECT_THROW(cells.SetCell(0, 1, true), ERangeError);
  EXPECT_THROW(cells.SetLength(-1, 2), ERangeError);
  // Resizing the palette resizes the shared grid.
  palette->SetColCount(5);
  // Row 0 grows from one cell to five, and the absent row 2 is created with five, so the ragged
  // grid becomes rectangular.
  EXPECT_EQ(cells.Length(0), 5);
  EXPECT_EQ(cells.Length(2), 5);
  // Only the assignment of the grid raised OnChange. The click on (1, 1), the caller's SetCell and
  // the resize left the count at 1.
  EXPECT_EQ(changes.N, 1);
}

// A button whose palette is the plain one, filling the button itself.
class TTestPaletteButton : public TkwPalettButton {
  QUILLARY_CLASS(TTestPaletteButton, TkwPalettButton)
 public:
  using TkwPalettButton::TkwPalettButton;
  using TkwPalettButton::ToolPalette;
  // Counts the palettes this button has made, which tells a repeated Initialize from one that
  // keeps the old palette.
  int Made = 0;

 protected:
  ~TTestPaletteButton() override = default;
  // Passing the button itself as the parent item makes the palette's buttons and separators
  // children of this button, which is why the tests read them with EnabledChildren(button.get()).
  TkwToolPalette* CreateToolPalette() override {
    ++Made;
    return TkwToolPalette::StaticClass().Create(this);
  }
};

// A palette that follows its action through a link of its own.
class TLinkedPalette : public TkwToolPalette {
  QUILLARY_TOOL_PALETTE_CLASS(TLinkedPalette, TkwToolPalette)
 public:
  using TkwToolPalette::ActionLink;
  using TkwToolPalette::TkwToolPalette;
  // Returns the address of a function that makes a TActionLink. With it the palette has a link
  // right after creation, before an action is set.
  TkwActionLinkClass GetActionLinkClass() const override { return &NewActionLink<TActionLink>; }

 protected:
  ~TLinkedPalette() override = default;
};

// States come in item order and include separators, so a button, a separator and a button give
// three entries.
std::vector<bool> EnabledChildren(const TkwTBCustomItem* aItem) {
  std::vector<bool> states;
  for (Integer i = 0; i < aItem->Count(); ++i) states.push_back(aItem->Items(i)->Enabled());
  return states;
}

TEST(ToolPalette, FillsItsParentWithOwnerlessButtonsAndHintedSeparators) {
  TOwned<TkwTBXSubmenuItem> parent(NewObject<TkwTBXSubmenuItem>(nullptr));
  TOwned<TkwToolPalette> palette(TkwToolPalette::StaticClass().Create(parent.get()));
  TkwTBXItem* button = palette->AddButton();
  TkwTBXSeparatorItem* separator = palette->AddSeparator();
  ASSERT_EQ(parent->Count(), 2);
  EXPECT_EQ(parent->Items(0), button);
  EXPECT_EQ(parent->Items(1), separator);
  // Being a child and being owned are separate here: the parent lists both items, yet neither has
  // an Owner.
  EXPECT_EQ(button->Owner(), nullptr);
  EXPECT_EQ(separator->Owner(), nullptr);
  EXPECT_EQ(separator->Options(), TTBItemOptions{tboShowHint});
  EXPECT_TRUE(button->Options().Empty());
  TOwned<TkwToolPalette> orphan(TkwToolPalette::StaticClass().Create(nullptr));
  // Without a parent there is no place to put a button, so adding one throws, while enabling still
  // works and the palette remembers the state.
  EXPECT_THROW(orphan->AddButton(), ETBItemError);
  orphan->SetEnabled(true);
  EXPECT_TRUE(orphan->Enabled());
}

TEST(ToolPalette, EnablingCascadesToTheChildrenUnlessTheFirstAgrees) {
  const struct {
    std::vector<bool> Before;
    bool Value;
    std::vector<bool> After;
  } cases[] = {
      {{false, true, true}, false, {false, true, true}},  // the first agrees: left alone
      {{true, true, false}, false, {false, false, false}},
      {{false, true, false}, true, {true, true, true}},
      {{}, false, {}},  // no children: only the parent item changes
  };
  for (const auto& c : cases) {
    TOwned<TkwTBXSubmenuItem> parent(NewObject<TkwTBXSubmenuItem>(nullptr));
    TOwned<TkwToolPalette> palette(TkwToolPalette::StaticClass().Create(parent.get()));
    for (bool enabled : c.Before) palette->AddButton()->SetEnabled(enabled);
    // The parent starts at the opposite of the wanted value, so the check further down proves that
    // the palette really set it.
    parent->SetEnabled(!c.Value);
    // Only the first child is consulted. With {true, true, false} and false it differs, so all
    // become false; with {false, true, true} and false it agrees, so the other two stay true.
    palette->SetEnabled(c.Value);
    EXPECT_EQ(palette->Enabled(), c.Value);
    EXPECT_EQ(parent->Enabled(), c.Value);
    EXPECT_EQ(EnabledChildren(parent.get()), c.After);
  }
}

TEST(ToolPalette, ActionsAreExecutedAndFollowedThroughALinkWhenThereIsOne) {
  TOwned<TkwTBXSubmenuItem> parent(NewObject<TkwTBXSubmenuItem>(nullptr));
  TOwned<TkwToolPalette> plain(TkwToolPalette::StaticClass().Create(parent.get()));
  plain->ExecuteAction();  // no action: nothing happens
  EXPECT_EQ(plain->Action(), nullptr);
  TOwned<TBasicAction> action(NewObject<TBasicAction>(nullptr));
  TCounter runs;
  action->SetOnExecute(runs.Event());
  plain->SetAction(action.get());
  plain->ExecuteAction();
  EXPECT_EQ(runs.N, 1);

  // Create returns the base type, so a cast is needed to reach ActionLink, which TLinkedPalette
  // makes public.
  TOwned<TkwToolPalette> made(TLinkedPalette::StaticClass().Create(parent.get()));
  auto* linked = static_cast<TLinkedPalette*>(made.get());
  ASSERT_NE(linked->ActionLink(), nullptr);
  EXPECT_EQ(linked->ActionLink()->Client(), linked);
  linked->SetAction(action.get());
  EXPECT_EQ(linked->ActionLink()->Action(), action.get());
  // Clearing the action must reach the link as well, or the link would go on following an action
  // the palette no longer has.
  linked->SetAction(nullptr);
  EXPECT_EQ(linked->ActionLink()->Action(), nullptr);
}

TEST(PaletteButton, OpensAsAToolBoxAndBindsItsActionToThePalette) {
  TOwned<TTestPaletteButton> button(NewObject<TTestPaletteButton>(nullptr));
  EXPECT_TRUE(button->ToolBoxPopup());
  EXPECT_FALSE(button->PaletteEnabled());
  TOwned<TBasicAction> action(NewObject<TBasicAction>(nullptr));
  TOwned<TBasicAction> other(NewObject<TBasicAction>(nullptr));
  // The action is set before a palette exists, so the button has to keep it and hand it over when
  // Initialize makes the palette.
  button->SetPaletteAction(action.get());
  EXPECT_EQ(button->ToolPalette(), nullptr);
  button->Initialize();
  ASSERT_NE(button->ToolPalette(), nullptr);
  EXPECT_EQ(button->ToolPalette()->Action(), action.get());
  button->SetPaletteAction(other.get());
  EXPECT_EQ(button->PaletteAction(), other.get());
  EXPECT_EQ(button->ToolPalette()->Action(), other.get());
  button->LanguageChanged();
  // A second Initialize replaces the palette; the button frees the one it has.
  TkwToolPalette* first = button->ToolPalette();
  button->Initialize();
  EXPECT_FALSE(IsLiveObject(first));
  EXPECT_EQ(button->Made, 2);
  TkwToolPalette* last = button->ToolPalette();
  // Destroying the button frees its palette too. The raw pointer in last is afterwards only passed
  // to IsLiveObject, never used to reach the object.
  button.reset();
  EXPECT_FALSE(IsLiveObject(last));
}

TEST(PaletteButton, EnablingTheButtonCascadesThroughItsPalette) {
  TOwned<TTestPaletteButton> button(NewObject<TTestPaletteButton>(nullptr));
  button->Initialize();
  button->SetEnabled(false);  // no children yet: only the button itself
  EXPECT_FALSE(button->ToolPalette()->Enabled());
  button->SetEnabled(true);
  TkwToolPalette* palette = button->ToolPalette();
  palette->AddButton();
  palette->AddSeparator();
  palette->AddButton();
  button->SetEnabled(false);
  EXPECT_FALSE(palette->Enabled());
  EXPECT_EQ(EnabledChildren(button.get()), (std::vector<bool>{false, false, false}));
  // One call on the button turns on the palette, the button itself and all three children, undoing
  // the earlier SetEnabled(false).
  button->SetPaletteEnabled(true);
  EXPECT_TRUE(button->PaletteEnabled());
  EXPECT_TRUE(button->Enabled());
  EXPECT_EQ(EnabledChildren(button.get()), (std::vector<bool>{true, true, true}));
  button->SetPaletteEnabled(false);
  EXPECT_FALSE(button->PaletteEnabled());
  EXPECT_FALSE(button->Enabled());
  EXPECT_EQ(EnabledChildren(button.get()), (std::vector<bool>{false, false, false}));
}

// Paints palettes in a flat theme, whose selected cells have a body of their own.
class PalettePainting : public ::testing::Test {
 protected:
  // Side of one cell in pixels. Bitmaps measure exactly the counts times this value, so dividing a
  // pixel's coordinate by it gives the cell.
  static constexpr Integer kCell = 22;
  void SetUp() override {
    // The theme is shared by the whole process, so its name is kept before the switch and set
    // again in TearDown.
    FSavedTheme = TBXCurrentTheme();
    TBXSetTheme(u"OfficeXP");
    ASSERT_NE(CurrentTheme(), nullptr);
  }
  void TearDown() override {
    if (!FSavedTheme.empty()) TBXSetTheme(FSavedTheme);
  }
  static TOwned<TBitmap> Paint(TkwTBXToolPalette* aPalette) {
    TOwned<TBitmap> bitmap(NewObject<TBitmap>(3 * kCell, 2 * kCell));
    // The white ground gives pixels that a viewer leaves unpainted the same value in each bitmap,
    // so they cannot upset the comparison.
    bitmap->Canvas()->Brush()->SetColor(clWhite);
    bitmap->Canvas()->FillRect(TRect{0, 0, 3 * kCell, 2 * kCell});
    // The viewer class comes from the palette, so this one function paints the multi-select
    // palette and the pack's palette alike.
    TOwned<TkwTBXItemViewer> viewer(
        TkwTBXItemViewer::Make(aPalette->GetItemViewerClass(), aPalette, nullptr));
    viewer->Paint(bitmap->Canvas(), TRect{0, 0, 3 * kCell, 2 * kCell}, false, false, false);
    return bitmap;
  }
  // The pack's palette of the same counts, painted with one cell or none selected.
  static TOwned<TBitmap> PackLook(TPoint aSelected) {
    TOwned<TkwTBXToolPalette> pack(NewObject<TkwTBXToolPalette>(nullptr));
    pack->SetColCount(3);
    pack->SetRowCount(2);
    pack->SetSelectedCell(aSelected);
    return Paint(pack.get());
  }
  String FSavedTheme;
};

TEST_F(PalettePainting, SelectedCellsLookAsThePacksSelectedCell) {
  auto palette = MultiSelect(3, 2);
  palette->HandleClickCell(1, 0);
  palette->HandleClickCell(2, 1);
  // The pack's palette shows one selected cell at most, so two selected cells need two reference
  // pictures, plus one with none selected for the other cells.
  const auto multi = Paint(palette.get());
  const auto none = PackLook(TPoint{-1, -1});
  const auto first = PackLook(TPoint{1, 0});
  const auto second = PackLook(TPoint{2, 1});
  auto px = [](const TOwned<TBitmap>& b, Integer x, Integer y) { return b->Canvas()->Pixels(x, y); };
  // The selected look differs from the plain one, so the comparison below means something.
  EXPECT_NE(px(first, kCell + kCell / 2, kCell / 2), px(none, kCell + kCell / 2, kCell / 2));
  for (Integer y = 0; y < 2 * kCell; ++y)
    for (Integer x = 0; x < 3 * kCell; ++x) {
      // Integer division finds the cell of a pixel: x = 30 and y = 10 give cell (1, 0), so that
      // pixel is compared with the first reference.
      const TPoint cell{x / kCell, y / kCell};
      const auto& expected = cell == TPoint{1, 0} ? first : cell == TPoint{2, 1} ? second : none;
      // ASSERT stops at the first differing pixel; otherwise one fault could report up to 66 * 44
      // = 2904 failures.
      ASSERT_EQ(px(multi, x, y), px(expected, x, y)) << x << "," << y;
    }
}

}  // namespace
}  // namespace quillary
