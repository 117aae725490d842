/*
 * Exercises toolbar items, edit, combo and palette items, docks, toolbars and dockable panels
 * through gtest cases that share no state. A case builds its objects, acts on them and compares
 * their state, often with a counter on the stack that their events feed. Ownership runs through
 * the whole: a TOwned frees its object when the scope ends, while an object made with a null owner
 * is freed by the parent it was added to.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/imglist.h"
#include "platform/ui/tb_bars.h"
#include "platform/ui/tbx_themes.h"

namespace quillary {
namespace {

// Counts how often an event fires. Event() binds the handler to this counter's address, so the
// counter has to be alive whenever the event can fire.
struct TCounter {
  int N = 0;
  void On(TObject*) { ++N; }
  TNotifyEvent Event() { return MakeMethod<&TCounter::On>(this); }
};

// Counts calls of the protected EnabledChanged hook, which a test could not see from outside. The
// protected destructor rules out a local variable of this type, so it is made with NewObject.
class TEnabledProbe : public TkwTBXItem {
  QUILLARY_CLASS(TEnabledProbe, TkwTBXItem)
 public:
  using TkwTBXItem::TkwTBXItem;
  int Changes = 0;

 protected:
  ~TEnabledProbe() override = default;
  void EnabledChanged() override { ++Changes; }
};

TEST(ToolItems, ClicksFollowEnabledAutoCheckAndRadioGroups) {
  TOwned<TkwTBCustomItem> root(NewObject<TkwTBCustomItem>(nullptr));
  std::vector<TkwTBXItem*> items;
  TCounter clicks;
  for (Integer group : {1, 1, 0}) {
    auto* item = NewObject<TkwTBXItem>(nullptr);
    item->SetGroupIndex(group);
    item->SetAutoCheck(true);
    item->SetOnClick(clicks.Event());
    root->Add(item);
    items.push_back(item);
  }
  items[0]->Click();
  items[1]->Click();
  EXPECT_FALSE(items[0]->Checked());
  EXPECT_TRUE(items[1]->Checked());
  items[1]->Click();  // in a group: stays checked
  EXPECT_TRUE(items[1]->Checked());
  items[2]->Click();
  items[2]->Click();  // no group: toggles
  EXPECT_FALSE(items[2]->Checked());
  EXPECT_TRUE(items[1]->Checked());
  items[0]->SetEnabled(false);
  items[0]->Click();
  EXPECT_FALSE(items[0]->Checked());
  // Five clicks landed: one on the first item, two on the second and two on the third. The click
  // on the disabled item adds nothing.
  EXPECT_EQ(clicks.N, 5);
  TkwTBXSeparatorItem* sep = NewObject<TkwTBXSeparatorItem>(nullptr);
  sep->SetOnClick(clicks.Event());
  root->Add(sep);
  sep->Click();
  EXPECT_EQ(clicks.N, 5);
}

TEST(ToolItems, EnabledChangedRunsOnlyOnAChange) {
  TOwned<TEnabledProbe> item(NewObject<TEnabledProbe>(nullptr));
  item->SetEnabled(true);
  item->SetEnabled(false);
  item->SetEnabled(false);
  // The item starts enabled, so of the three calls only the switch from true to false is a change.
  EXPECT_EQ(item->Changes, 1);
}

TEST(ToolItems, FreeingAParentOrAnOwnerLeavesNoDanglingItem) {
  TOwned<TComponent> owner(NewObject<TComponent>(nullptr));
  TOwned<TkwTBCustomItem> root(NewObject<TkwTBCustomItem>(nullptr));
  auto* sub = NewObject<TkwTBXSubmenuItem>(nullptr);
  auto* owned = NewObject<TkwTBXItem>(owner.get());
  auto* child = NewObject<TkwTBXItem>(nullptr);
  root->Add(sub);
  sub->Add(owned);
  sub->Add(child);
  owner.reset();  // frees the owned item, which leaves its parent
  EXPECT_EQ(sub->Count(), 1);
  sub->Free();
  EXPECT_FALSE(IsLiveObject(child));
  EXPECT_EQ(root->Count(), 0);
  auto* inner = NewObject<TkwTBXItem>(nullptr);
  root->Add(inner);
  // Root already holds inner, so adding it below inner would close a cycle; the call has to raise.
  EXPECT_THROW(inner->Add(root.get()), ETBItemError);
  root->BeginUpdate();
  const Integer before = root->ChangeCount();
  root->Add(NewObject<TkwTBXItem>(nullptr));
  root->Add(NewObject<TkwTBXItem>(nullptr));
  root->EndUpdate();
  EXPECT_EQ(root->ChangeCount(), before + 1);
}

TEST(ToolItems, ItemsFollowTheirActionAndExecuteIt) {
  TOwned<TComponent> owner(NewObject<TComponent>(nullptr));
  auto* action = NewObject<TBasicAction>(owner.get());
  action->SetCaption(u"Bold");
  action->SetChecked(true);
  TCounter runs;
  action->SetOnExecute(runs.Event());
  TOwned<TkwTBXItem> item(NewObject<TkwTBXItem>(nullptr));
  item->SetAction(action);
  EXPECT_EQ(item->Caption(), u"Bold");
  EXPECT_TRUE(item->Checked());
  action->SetEnabled(false);
  EXPECT_FALSE(item->Enabled());
  action->SetEnabled(true);
  item->Click();
  EXPECT_EQ(runs.N, 1);
  // Frees the action through its owner. The item has its own TOwned and lives on with its action
  // pointer cleared, so the next Click runs nothing.
  owner.reset();
  EXPECT_EQ(item->Action(), nullptr);
  item->Click();
  EXPECT_EQ(runs.N, 1);
}

TEST(ToolItems, EditAndComboItems) {
  TOwned<TkwTBXComboBoxItem> combo(NewObject<TkwTBXComboBoxItem>(nullptr));
  TCounter changes, popups;
  combo->SetOnChange(changes.Event());
  combo->SetOnPopup(popups.Event());
  combo->Strings()->Add(u"8");
  combo->Strings()->Add(u"10");
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->Text(), u"10");
  combo->SetText(u"10");  // unchanged: no change event
  combo->DropDown();
  EXPECT_EQ(changes.N, 1);
  EXPECT_EQ(popups.N, 1);
  EXPECT_THROW(combo->SetItemIndex(2), EListError);
  EXPECT_NE(GetPropInfo(&TkwTBXEditItem::StaticClass(), u"Text"), nullptr);
}

TEST(ToolItems, PaletteCellsAreChosenInsideTheGridOnly) {
  TOwned<TkwTBXToolPalette> palette(NewObject<TkwTBXToolPalette>(nullptr));
  palette->SetColCount(4);
  palette->SetRowCount(2);
  struct Refuse {
    int Calls = 0;
    void On(TkwTBXToolPalette*, Integer& c, Integer& r, bool& allow) {
      ++Calls;
      allow = c != 3;
    }
  } refuse;
  palette->SetOnCellClick(MakeMethod<&Refuse::On>(&refuse));
  TCounter changes;
  palette->SetOnChange(changes.Event());
  palette->HandleClickCell(2, 1);
  EXPECT_EQ(palette->SelectedCell(), (TPoint{2, 1}));
  palette->HandleClickCell(3, 0);  // refused
  palette->HandleClickCell(4, 0);  // outside
  palette->HandleClickCell(2, 1);  // selected already: no change
  EXPECT_EQ(palette->SelectedCell(), (TPoint{2, 1}));
  // The handler is asked for (2, 1), for (3, 0) and for (2, 1) again. Column 4 lies outside the
  // four columns, so that click ends before the handler is called.
  EXPECT_EQ(refuse.Calls, 3);
  EXPECT_EQ(changes.N, 1);
  TOwned<TkwTBXItemViewer> viewer(
      TkwTBXItemViewer::Make(palette->GetItemViewerClass(), palette.get(), nullptr));
  auto* tool = dynamic_cast<TkwTBXToolViewer*>(viewer.get());
  ASSERT_NE(tool, nullptr);
  Integer col = 0, row = 0;
  // Cells are 22 pixels wide here: x = 67 falls in column 3 and y = 22 in row 1, while x = 88 is
  // just past the fourth column.
  EXPECT_TRUE(tool->GetCellAt(3 * 22 + 1, 22, col, row));
  EXPECT_EQ(col, 3);
  EXPECT_EQ(row, 1);
  EXPECT_FALSE(tool->GetCellAt(4 * 22, 0, col, row));
}

TEST(Bars, ToolbarsDockFloatAndPaintTheirItems) {
  TOwned<TkwTBXDock> dock(NewObject<TkwTBXDock>(nullptr));
  auto* bar = NewObject<TkwTBXToolbar>(nullptr);
  bar->SetParent(dock.get());
  EXPECT_EQ(dock->ToolbarCount(), 1);
  EXPECT_EQ(bar->CurrentDock(), dock.get());
  auto* item = NewObject<TkwTBXItem>(nullptr);
  item->SetCaption(u"B");
  bar->Items()->Add(item);
  bar->SetBounds(0, 0, 60, 24);
  TOwned<TBitmap> canvas(NewObject<TBitmap>(60, 24));
  bar->PaintTo(canvas->Canvas());
  EXPECT_FALSE(bar->Invalidated());
  bar->SetFloating(true);
  EXPECT_EQ(bar->CurrentDock(), nullptr);
  EXPECT_EQ(dock->ToolbarCount(), 0);
  bar->SetParent(dock.get());
  EXPECT_FALSE(bar->Floating());
  dock.reset();  // frees the bar and its items
  EXPECT_FALSE(IsLiveObject(item));
}

TEST(Bars, DockablePanelsFloatInAWindowOfTheirOwn) {
  TOwned<TkwTBXMultiDock> dock(NewObject<TkwTBXMultiDock>(nullptr));
  // Declared after the dock, so it is destroyed first and has left the dock before the dock frees
  // its own children.
  TOwned<TkwTBXDockablePanel> panel(NewObject<TkwTBXDockablePanel>(nullptr));
  panel->SetParent(dock.get());
  panel->SetBounds(0, 0, 150, 300);
  EXPECT_EQ(panel->CurrentDock(), dock.get());
  panel->SetFloatingPosition(TPoint{40, 50});
  panel->SetFloating(true);
  ASSERT_NE(panel->FloatingWindow(), nullptr);
  // The window opens at the floating position set beforehand and takes its height from the panel's
  // docked bounds.
  EXPECT_EQ(panel->FloatingWindow()->Left, 40);
  EXPECT_EQ(panel->FloatingWindow()->Height, 300);
  EXPECT_EQ(dock->ControlCount(), 0);
  TCounter closed;
  panel->SetOnClose(closed.Event());
  panel->Close();
  EXPECT_FALSE(panel->Visible());
  EXPECT_EQ(closed.N, 1);
  panel->SetParent(dock.get());
  EXPECT_EQ(panel->FloatingWindow(), nullptr);
  TOwned<TkwTBXAlignmentPanel> align(NewObject<TkwTBXAlignmentPanel>(nullptr));
  align->SetBounds(0, 0, 100, 50);
  align->SetMargins(TRect{4, 3, 2, 1});
  // The margins come off each side: left 4, top 3, right 100 - 2 = 98 and bottom 50 - 1 = 49.
  EXPECT_EQ(align->ClientRect(), (TRect{4, 3, 98, 49}));
}

}  // namespace
}  // namespace quillary
