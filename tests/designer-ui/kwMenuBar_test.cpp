/*
 * Checks how a menu bar takes in the items of a platform main menu, and how single menu items are
 * cloned for it. The fixture holds an owner, a bar and a menu; the tests fill the last two with
 * grouped items, merge, and compare the bar's captions and group indexes in order. Group indexes
 * rise along the bar and decide where merged items go and which ones they replace. The later tests
 * call the clone factory directly and look at the class, owner, properties and click handler of
 * the result.
 */
#include "designer-ui/kwMenuBar.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/kwIniStorage.h"
#include "designer-ui/kwToolbarTBX.h"

namespace quillary {
namespace {

// The menu bar is a toolbar, and the first toolbar loads the theme choice: from no storage here.
class MenuBar : public ::testing::Test {
 protected:
  void SetUp() override {
    FSavedClass = TkwIniStoragePlugIn::GetStorageClass();
    TkwIniStoragePlugIn::SetClass(&TkwIniNone::StaticClass());
  }
  void TearDown() override {
    TkwIniStoragePlugIn::SetClass(FSavedClass);
    kwResetThemePreferencesLoaded();
  }

  TkwTBXItem* AddBarItem(const char16_t* aCaption, Integer aGroup) {
    TkwTBXItem* item = FBar->AddButton();
    item->SetCaption(aCaption);
    item->SetGroupIndex(aGroup);
    return item;
  }
  // The new item hangs under aParent but is owned by FForm; the clone test relies on this when it
  // checks owners. The group is a Byte, so it ends at 255.
  TMenuItem* AddMenuItem(TMenuItem* aParent, const char16_t* aCaption, Byte aGroup = 0) {
    auto* item = NewObject<TMenuItem>(FForm.get());
    item->SetCaption(aCaption);
    item->SetGroupIndex(aGroup);
    aParent->Add(item);
    return item;
  }
  // Caption and group index of each top-level item of the bar.
  std::vector<std::pair<String, Integer>> BarItems() const {
    std::vector<std::pair<String, Integer>> result;
    for (Integer i = 0; i < FBar->Items()->Count(); ++i)
      result.emplace_back(FBar->Items()->Items(i)->Caption(), FBar->Items()->Items(i)->GroupIndex());
    return result;
  }

  TkwIniStorageClass FSavedClass = nullptr;
  // Declared first and so destroyed last, after the bar and the menu whose items it owns.
  TOwned<TComponent> FForm{NewObject<TComponent>(nullptr)};
  TOwned<TkwMenuBar> FBar{NewObject<TkwMenuBar>(nullptr)};
  TOwned<TMainMenu> FMenu{NewObject<TMainMenu>(nullptr)};
};

TEST_F(MenuBar, IsADockedBarWithoutDragHandle) {
  EXPECT_TRUE(FBar->MenuBar());
  EXPECT_EQ(FBar->DockMode(), dmCannotFloatOrChangeDocks);
  EXPECT_EQ(FBar->DragHandleStyle(), dhNone);
  EXPECT_TRUE(FBar->ShowHint());
}

TEST_F(MenuBar, FindGroupIndexAnswersTheFirstItemOfThatGroupOrHigher) {
  // An empty bar answers 0, the place where a first item would go.
  EXPECT_EQ(FBar->FindGroupIndex(0), 0);
  AddBarItem(u"File", 0);
  AddBarItem(u"Edit", 2);
  AddBarItem(u"Help", 5);
  struct Case {
    Integer Group, Index;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {5, 2}, {6, 3}, {255, 3}};
  // With groups 0, 2 and 5 on the bar, asking for 1 gives index 1, the Edit item of group 2. When
  // no group is high enough the answer is the item count, here 3, which works as an insert
  // position at the end.
  for (const auto& c : cases) EXPECT_EQ(FBar->FindGroupIndex(c.Group), c.Index) << c.Group;
}

TEST_F(MenuBar, MergedItemsReplaceTheItemOfTheirGroupAndKeepTheirOrder) {
  AddBarItem(u"File", 0);
  // Kept to find out after the merge whether the replaced item was destroyed and not merely taken
  // off the bar.
  TkwTBXItem* oldEdit = AddBarItem(u"Edit", 1);
  AddBarItem(u"View", 2);
  AddMenuItem(FMenu->Items(), u"Edit'", 1);
  AddMenuItem(FMenu->Items(), u"Help'", 3);

  FBar->Merge(FMenu.get());
  const std::vector<std::pair<String, Integer>> expected = {
      {u"File", 0}, {u"Edit'", 1}, {u"View", 2}, {u"Help'", 3}};
  EXPECT_EQ(BarItems(), expected);
  EXPECT_FALSE(IsLiveObject(oldEdit));
  // The bar receives clones, so the menu keeps its own two items and can be merged again.
  EXPECT_EQ(FMenu->Items()->Count(), 2);
  EXPECT_EQ(FMenu->Items()->Items(0)->Caption(), u"Edit'");

  // Merging again replaces the clones of the first merge.
  FBar->Merge(FMenu.get());
  EXPECT_EQ(BarItems(), expected);
}

TEST_F(MenuBar, SeveralItemsOfOneGroupAreAllKeptInTheMenusOrder) {
  AddBarItem(u"File", 0);
  TkwTBXItem* oldEdit = AddBarItem(u"Edit", 1);
  AddBarItem(u"View", 2);
  AddMenuItem(FMenu->Items(), u"Table", 1);
  AddMenuItem(FMenu->Items(), u"Format", 1);
  AddMenuItem(FMenu->Items(), u"Tools", 1);

  FBar->Merge(FMenu.get());
  // The first item of group 1 takes the place of Edit. The next two must not replace what this
  // same merge has just put there; they line up behind it.
  const std::vector<std::pair<String, Integer>> expected = {
      {u"File", 0}, {u"Table", 1}, {u"Format", 1}, {u"Tools", 1}, {u"View", 2}};
  EXPECT_EQ(BarItems(), expected);
  EXPECT_FALSE(IsLiveObject(oldEdit));
}

TEST_F(MenuBar, ANilOrEmptyMenuChangesNothing) {
  AddBarItem(u"File", 0);
  // A null menu is accepted, and so is one without items; neither removes what the bar already
  // holds.
  FBar->Merge(nullptr);
  FBar->Merge(FMenu.get());
  EXPECT_EQ(BarItems(), (std::vector<std::pair<String, Integer>>{{u"File", 0}}));
}

TEST_F(MenuBar, ItemsBecomeSubMenusSeparatorsOrPlainItemsByTheirChildrenAndCaption) {
  // Children are looked at before the caption: a "-" with an item below it becomes a submenu, not
  // a separator.
  TMenuItem* lineWithChildren = AddMenuItem(FMenu->Items(), u"-");
  AddMenuItem(lineWithChildren, u"Inner");
  TMenuItem* file = AddMenuItem(FMenu->Items(), u"File");
  AddMenuItem(file, u"-");
  // An empty caption without children makes a separator, just like "-".
  AddMenuItem(file, u"");
  TMenuItem* open = AddMenuItem(file, u"Open");
  AddMenuItem(open, u"Recent");

  TOwned<TkwTBCustomItem> subMenu(TkwMenuItemFactory::CloneTMenuItem(lineWithChildren));
  EXPECT_TRUE(Is<TkwSubMenuItem>(subMenu.get()));
  ASSERT_EQ(subMenu->Count(), 1);
  // Comparing the class name pins the exact class, where Is would also accept a descendant.
  EXPECT_EQ(subMenu->Items(0)->ClassName(), u"TkwTBXItem");

  TOwned<TkwTBCustomItem> clone(TkwMenuItemFactory::CloneTMenuItem(file));
  ASSERT_EQ(clone->Count(), 3);
  EXPECT_TRUE(Is<TkwSubMenuItem>(clone.get()));
  EXPECT_EQ(clone->Items(0)->ClassName(), u"TkwTBXSeparatorItem");
  EXPECT_EQ(clone->Items(1)->ClassName(), u"TkwTBXSeparatorItem");
  EXPECT_TRUE(Is<TkwSubMenuItem>(clone->Items(2)));
  EXPECT_EQ(clone->Items(2)->Items(0)->Caption(), u"Recent");
  // Every clone belongs to the platform item's owner.
  EXPECT_EQ(clone->Owner(), FForm.get());
  EXPECT_EQ(clone->Items(2)->Items(0)->Owner(), FForm.get());
}

// Receives the click and records who sent it and how often. The method is bound to this object's
// address, so it has to outlive the items that hold the handler.
struct TClicks {
  TObject* Sender = nullptr;
  int Count = 0;
  void Clicked(TObject* aSender) {
    Sender = aSender;
    ++Count;
  }
};

TEST_F(MenuBar, TheCloneCopiesTheItemsPropertiesAndRunsItsHandler) {
  TOwned<TBasicAction> action(NewObject<TBasicAction>(nullptr));
  action->SetCaption(u"From the action");
  TMenuItem* item = AddMenuItem(FMenu->Items(), u"Save", 4);
  item->SetAction(action.get());
  // Set after the action, so the item says "Save" while the action has another caption. The
  // clone's caption then tells in which order the two were copied.
  item->SetCaption(u"Save");
  item->SetAutoCheck(true);
  item->SetChecked(true);
  item->SetEnabled(false);
  item->SetHelpContext(77);
  item->SetHint(u"Saves");
  item->SetImageIndex(3);
  item->SetVisible(false);
  item->SetTag(12);
  TClicks clicks;
  item->SetOnClick(MakeMethod<&TClicks::Clicked>(&clicks));

  TOwned<TkwTBCustomItem> clone(TkwMenuItemFactory::CloneTMenuItem(item));
  EXPECT_EQ(clone->ClassName(), u"TkwTBXItem");
  // Caption is copied before the action, which brings its own caption.
  EXPECT_EQ(clone->Caption(), u"From the action");
  EXPECT_EQ(clone->Action(), action.get());
  EXPECT_TRUE(clone->AutoCheck());
  EXPECT_TRUE(clone->Checked());
  EXPECT_FALSE(clone->Enabled());
  EXPECT_EQ(clone->GroupIndex(), 4);
  EXPECT_EQ(clone->HelpContext(), 77);
  EXPECT_EQ(clone->Hint(), u"Saves");
  EXPECT_EQ(clone->ImageIndex(), 3);
  EXPECT_FALSE(clone->Visible());
  EXPECT_EQ(clone->Tag(), 12);

  // The clone took over the disabled state, so it is enabled before the click.
  clone->SetEnabled(true);
  clone->Click();
  EXPECT_EQ(clicks.Count, 1);
  // The handler is shared but the sender is the clone, so a handler that casts its sender to
  // TMenuItem would not find one here.
  EXPECT_EQ(clicks.Sender, clone.get());
}

}  // namespace
}  // namespace quillary
