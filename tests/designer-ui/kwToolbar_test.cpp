/*
 * Checks the designer's toolbar, its sub menus, its combo box item and the small viewers inside an
 * item. The toolbar tests share a settings class that answers string reads with the default and
 * keeps integers in a map, so that stored positions can be compared and theme reads counted.
 * Several tests use small descendants that override a hook such as CreateItems, CreateControls or
 * IsValid and then look at what the base class did with it. The screen's pixels per inch, the
 * storage class and the theme flag are global and are put back after a toolbar test.
 */
#include "designer-ui/kwToolbar.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "core/kwIniStorage.h"
#include "designer-ui/kwToolResources.h"
#include "designer-ui/kwToolbarTBX.h"
#include "platform/classes/stringlist.h"
#include "platform/os/screen.h"

namespace quillary {
namespace {

// Integers kept for the whole test; reads of the theme choice counted.
std::map<std::pair<String, String>, Integer> gIntegers;
int gThemeReads = 0;

class TCountingStorage : public TkwIniStorage {
  QUILLARY_INI_STORAGE_CLASS(TCountingStorage, TkwIniStorage)
 public:
  explicit TCountingStorage(const String& aName) : TkwIniStorage(aName) {}
  static String ClassDescription() { return u"TestCounting"; }
  static String DefaultStorageName() { return u"test"; }
  String ReadString(const String& Section, const String& Ident, const String& Default) override {
    // Counts reads of the theme section, so a test can see how often the preferences were loaded.
    if (Section == u"ThemeInfo") ++gThemeReads;
    return Default;
  }
  void WriteString(const String&, const String&, const String&) override {}
  Integer ReadInteger(const String& Section, const String& Ident, Integer Default) override {
    auto it = gIntegers.find({Section, Ident});
    return it == gIntegers.end() ? Default : it->second;
  }
  void WriteInteger(const String& Section, const String& Ident, Integer Value) override {
    gIntegers[{Section, Ident}] = Value;
  }

 protected:
  ~TCountingStorage() override = default;
};

class Toolbar : public ::testing::Test {
 protected:
  void SetUp() override {
    FSavedClass = TkwIniStoragePlugIn::GetStorageClass();
    TkwIniStoragePlugIn::SetClass(&TCountingStorage::StaticClass());
    gIntegers.clear();
    gThemeReads = 0;
    kwResetThemePreferencesLoaded();
  }
  void TearDown() override {
    // The screen's value is shared by the whole process; 96 is the one at which toolbar measures
    // are unscaled.
    DefaultScreen().SetPixelsPerInch(96);
    TkwIniStoragePlugIn::SetClass(FSavedClass);
    kwResetThemePreferencesLoaded();
  }
  TkwIniStorageClass FSavedClass = nullptr;
};

// Sizes grow with the pixels per inch over 96. At 120 the button is 24 * 120 / 96 = 30, the
// standard spacer 16 * 120 / 96 = 20, and the spacer asked for as 40 becomes 50, so AddSpacer
// takes its width in unscaled pixels.
TEST_F(Toolbar, ItemsAreSizedForThePixelsPerInch) {
  struct Case {
    Integer PPI, Button, Spacer, WideSpacer;
  } cases[] = {{96, 24, 16, 40}, {144, 36, 24, 60}, {120, 30, 20, 50}};
  for (const auto& c : cases) {
    DefaultScreen().SetPixelsPerInch(c.PPI);
    TOwned<TkwToolbar> bar(NewObject<TkwToolbar>(nullptr));
    EXPECT_EQ(bar->CurrentPPI(), c.PPI);
    TkwTBXItem* button = bar->AddButton();
    EXPECT_EQ(button->MinWidth(), c.Button) << c.PPI;
    EXPECT_EQ(button->MinHeight(), c.Button) << c.PPI;
    TkwTBXSeparatorItem* spacer = bar->AddSpacer();
    EXPECT_TRUE(spacer->Blank());
    EXPECT_EQ(spacer->Size(), c.Spacer) << c.PPI;
    EXPECT_EQ(bar->AddSpacer(40)->Size(), c.WideSpacer) << c.PPI;
    EXPECT_FALSE(bar->AddSeparator()->Blank());
    EXPECT_EQ(bar->Items()->Count(), 4);
    EXPECT_EQ(button->Owner(), nullptr);
  }
}

TEST_F(Toolbar, ANewBarIsSetUpForTheDesignerAndTheFirstLoadsTheThemeOnce) {
  TOwned<TkwToolbar> first(NewObject<TkwToolbar>(nullptr));
  TOwned<TkwToolbar> second(NewObject<TkwToolbar>(nullptr));
  // Two bars but one read: the first sets the loaded flag and the second finds it set. SetUp has
  // to clear the flag, or a bar made by an earlier test would have used up the read.
  EXPECT_EQ(gThemeReads, 1);
  EXPECT_TRUE(kwThemePreferencesLoaded());
  EXPECT_EQ(first->ChevronPriorityForNewItems(), tbcpLowest);
  EXPECT_FALSE(first->UpdateActions());
  EXPECT_TRUE(first->ShowHint());
  EXPECT_EQ(first->Images(), nullptr);
  EXPECT_EQ(first->ToolImageList(), nullptr);

  TOwned<TImageList> plain(NewObject<TImageList>(nullptr));
  first->SetImages(plain.get());
  EXPECT_EQ(first->ToolImageList(), nullptr);
  TOwned<TkwToolImageList> tools(NewObject<TkwToolImageList>(nullptr));
  first->SetImages(tools.get());
  EXPECT_EQ(first->ToolImageList(), tools.get());
  // The image lists are declared after the bar and so are destroyed before it; letting go here
  // keeps the bar from pointing at a destroyed list.
  first->SetImages(nullptr);
}

// Two items differ in case alone, so the lookup has to compare letters exactly: "Bold" gives 1 and
// "bold" gives 0. A name that is not found gives -1 as an index and null as an item.
TEST_F(Toolbar, ItemsAreFoundByTheirExactNameAndEnabledTogether) {
  TOwned<TkwToolbar> bar(NewObject<TkwToolbar>(nullptr));
  bar->AddButton()->SetName(u"bold");
  bar->AddEdit()->SetName(u"Bold");
  bar->AddSubMenu()->SetName(u"Italic");
  EXPECT_EQ(bar->IndexOfItem(u"Bold"), 1);
  EXPECT_EQ(bar->IndexOfItem(u"bold"), 0);
  EXPECT_EQ(bar->IndexOfItem(u"ITALIC"), -1);
  EXPECT_EQ(bar->GetItemForName(u"Italic"), bar->Items()->Items(2));
  EXPECT_TRUE(Is<TkwSubMenuItem>(bar->GetItemForName(u"Italic")));
  EXPECT_EQ(bar->GetItemForName(u"Underline"), nullptr);

  bar->EnableItems(false);
  for (Integer i = 0; i < 3; ++i) EXPECT_FALSE(bar->Items()->Items(i)->Enabled());
  bar->EnableItems(true);
  for (Integer i = 0; i < 3; ++i) EXPECT_TRUE(bar->Items()->Items(i)->Enabled());
}

class TStandardBar : public TkwToolbar {
  QUILLARY_CLASS(TStandardBar, TkwToolbar)
 public:
  using TkwToolbar::TkwToolbar;
  // Holds what Parent() was while the items were being built; looking at the parent after
  // Initialize would not show the order of the two steps.
  TWinControl* ParentWhenBuilt = nullptr;
  void CreateItems() override {
    ParentWhenBuilt = Parent();
    AddButton()->SetName(u"New");
    AddSeparator();
  }

 protected:
  ~TStandardBar() override = default;
};

TEST_F(Toolbar, InitializeSetsTheParentThenBuildsTheItems) {
  TOwned<TkwTBXDock> dock(NewObject<TkwTBXDock>(nullptr));
  auto* bar = NewObject<TStandardBar>(nullptr);
  bar->Initialize(dock.get());
  EXPECT_EQ(bar->ParentWhenBuilt, dock.get());
  EXPECT_EQ(bar->CurrentDock(), dock.get());
  EXPECT_EQ(bar->IndexOfItem(u"New"), 0);
  EXPECT_EQ(bar->Items()->Count(), 2);
}

// At 144 pixels per inch a scaled position would come out as 465 instead of 310, so equal numbers
// show that positions are stored and read back as they are.
TEST_F(Toolbar, PositionsRoundTripThroughTheSettingsUnscaled) {
  DefaultScreen().SetPixelsPerInch(144);
  TOwned<TkwIniStorage> storage(TkwIniStoragePlugIn::CreateInstance());
  TOwned<TkwToolbar> bar(NewObject<TkwToolbar>(nullptr));
  // The section is "Toolbar" followed by this name, so the name must be set before loading or
  // saving. A second bar given the same name below reads the same values.
  bar->SetName(u"StandardBar");
  bar->SetFloatingPosition(TPoint{310, 42});
  bar->SetDockPos(7);
  bar->SetDockRow(2);

  // Nothing stored: everything stays as it is.
  bar->LoadPreferences(storage.get());
  EXPECT_EQ(bar->FloatingPosition(), (TPoint{310, 42}));
  EXPECT_EQ(bar->DockPos(), 7);
  EXPECT_EQ(bar->DockRow(), 2);

  bar->SavePreferences(storage.get());
  const std::map<std::pair<String, String>, Integer> expected = {
      {{u"ToolbarStandardBar", u"FloatingPositionX"}, 310},
      {{u"ToolbarStandardBar", u"FloatingPositionY"}, 42},
      {{u"ToolbarStandardBar", u"DockPos"}, 7},
      {{u"ToolbarStandardBar", u"DockRow"}, 2},
  };
  EXPECT_EQ(gIntegers, expected);

  TOwned<TkwToolbar> other(NewObject<TkwToolbar>(nullptr));
  other->SetName(u"StandardBar");
  other->LoadPreferences(storage.get());
  EXPECT_EQ(other->FloatingPosition(), (TPoint{310, 42}));
  EXPECT_EQ(other->DockPos(), 7);
  EXPECT_EQ(other->DockRow(), 2);
}

// ---- Sub menus ----

class TBuiltMenu : public TkwSubMenuItem {
  QUILLARY_CLASS(TBuiltMenu, TkwSubMenuItem)
 public:
  using TkwSubMenuItem::TkwSubMenuItem;
  // Nobody calls this in the test, yet the children are there after NewObject. A virtual call from
  // a base class constructor would not reach this override, so it has to run once the object is
  // fully built.
  void CreateControls() override {
    AddChildItem()->SetCaption(u"One");
    AddChildItem()->SetCaption(u"Two");
  }

 protected:
  ~TBuiltMenu() override = default;
};

TEST(SubMenuItem, DescendantsBuildTheirChildrenWhileTheyAreMade) {
  TOwned<TBuiltMenu> menu(NewObject<TBuiltMenu>(nullptr));
  ASSERT_EQ(menu->Count(), 2);
  EXPECT_EQ(menu->Items(1)->Caption(), u"Two");
  // Index 1 puts the line between One and Two, so Two moves to 2 and the separator added next
  // lands at 3.
  TkwTBXSeparatorItem* line = menu->InsertSeparator(1);
  EXPECT_EQ(menu->Items(1), line);
  TkwTBXSeparatorItem* last = menu->AddSeparator();
  EXPECT_EQ(menu->Items(3), last);
  EXPECT_EQ(line->Owner(), nullptr);
  // With four entries 9 is out of range; the call throws and the count stays 4, so a refused
  // insert leaves nothing behind.
  EXPECT_THROW(menu->InsertSeparator(9), EListError);
  EXPECT_EQ(menu->Count(), 4);
}

// ---- Combo box ----

class TListAction : public TBasicAction {
  QUILLARY_CLASS(TListAction, TBasicAction)
 public:
  explicit TListAction(TComponent* AOwner) : TBasicAction(AOwner), FItems(NewObject<TStringList>()) {}
  TStrings* Items() const { return FItems.get(); }
  void SetItems(TStrings* aValue) { FItems->Assign(aValue); }
  // The combo box does not know this class, so it has to find the list through the published
  // property, by its name Items. Without this line the action would count as one that has no list.
  QUILLARY_PUBLISHED(b) { QUILLARY_PROPERTY(b, Items); }

 protected:
  ~TListAction() override = default;

 private:
  TOwned<TStringList> FItems;
};

class TTypingCombo : public TkwComboBoxToolItem {
  QUILLARY_CLASS(TTypingCombo, TkwComboBoxToolItem)
 public:
  using TkwComboBoxToolItem::TkwComboBoxToolItem;
  bool IsValid(const String& aStringValue) override { return aStringValue != u"bad"; }

 protected:
  ~TTypingCombo() override = default;
};

// Combo is declared after Action and so is destroyed before it. The handlers are bound to this
// object's address, so a fixture must stay where it was made and not be copied or moved.
struct TComboFixture {
  TOwned<TListAction> Action{NewObject<TListAction>(nullptr)};
  TOwned<TTypingCombo> Combo{NewObject<TTypingCombo>(nullptr)};
  int Executed = 0;
  int Changes = 0;
  void OnExecute(TObject*) { ++Executed; }
  void OnChange(TObject*) { ++Changes; }
  // Types into the box while its list is being filled.
  void TypeWhileFilling(TObject*) {
    // Runs inside DropDown, where the updating flag must already be set; it marks the text set
    // next as part of the fill, to be kept from the action.
    EXPECT_TRUE(Combo->IsUpdating());
    Combo->SetText(u"typed while filling");
  }
  void Raise(TObject*) { throw std::runtime_error("popup"); }
  TComboFixture() {
    Action->Items()->Add(u"10 pt");
    Action->Items()->Add(u"12 pt");
    Action->SetOnExecute(MakeMethod<&TComboFixture::OnExecute>(this));
    Combo->SetAction(Action.get());
    Combo->SetOnChange(MakeMethod<&TComboFixture::OnChange>(this));
  }
};

TEST(ComboBoxToolItem, TheListComesFromTheActionAndChangesWhileFillingDoNotReachIt) {
  TComboFixture f;
  // The list is filled on popup; a text set by the popup handler meanwhile is ignored.
  f.Combo->SetOnPopup(MakeMethod<&TComboFixture::TypeWhileFilling>(&f));
  f.Combo->DropDown();
  EXPECT_FALSE(f.Combo->IsUpdating());
  EXPECT_EQ(f.Combo->Strings()->CommaText(), u"\"10 pt\",\"12 pt\"");
  EXPECT_EQ(f.Executed, 0);
  EXPECT_EQ(f.Changes, 0);
  EXPECT_EQ(f.Combo->Text(), u"");

  // After the fill a choice takes the normal path: entry 1 gives the text "12 pt", which goes to
  // the action and executes it once.
  f.Combo->SetItemIndex(1);
  EXPECT_EQ(f.Combo->Text(), u"12 pt");
  EXPECT_EQ(f.Action->Text(), u"12 pt");
  EXPECT_EQ(f.Executed, 1);
  EXPECT_EQ(f.Changes, 1);

  f.Combo->SetText(u"bad");
  EXPECT_EQ(f.Action->Text(), u"12 pt");
  EXPECT_EQ(f.Executed, 1);
}

TEST(ComboBoxToolItem, TheUpdatingFlagIsClearedWhenThePopupRaises) {
  TComboFixture f;
  f.Combo->SetOnPopup(MakeMethod<&TComboFixture::Raise>(&f));
  EXPECT_THROW(f.Combo->DropDown(), std::runtime_error);
  EXPECT_FALSE(f.Combo->IsUpdating());
  // If the flag had stayed set after the exception, this text would be ignored like one typed
  // during a fill; its arrival at the action shows that the box still works.
  f.Combo->SetText(u"14 pt");
  EXPECT_EQ(f.Action->Text(), u"14 pt");
}

TEST(ComboBoxToolItem, WithoutItemsOrActionTheStepsAreSkipped) {
  TOwned<TBasicAction> plain(NewObject<TBasicAction>(nullptr));
  TOwned<TkwComboBoxToolItem> combo(NewObject<TkwComboBoxToolItem>(nullptr));
  combo->Strings()->Add(u"kept");
  combo->DropDown();
  combo->SetText(u"no action");
  combo->SetAction(plain.get());
  // This action has no Items property, so the list is left alone and not emptied, while the text
  // set below still reaches the action.
  combo->DropDown();
  EXPECT_EQ(combo->Strings()->CommaText(), u"kept");
  combo->SetText(u"to the action");
  EXPECT_EQ(plain->Text(), u"to the action");
}

// ---- Child viewers ----

class TCellViewer : public TkwToolItemChildViewer {
  QUILLARY_CLASS(TCellViewer, TkwToolItemChildViewer)
 public:
  using TkwToolItemChildViewer::TkwToolItemChildViewer;
  void Paint(TCanvas*, const TRect&) override {}

 protected:
  ~TCellViewer() override = default;
};

TEST(ToolItemChildViewer, ClicksInsideToggleAndTellBothEdgesCountAsInside) {
  TOwned<TkwTBXItem> item(NewObject<TkwTBXItem>(nullptr));
  TOwned<TkwTBXItemViewer> parent(
      TkwTBXItemViewer::Make(&TkwToolItemParentViewer::StaticClass(), item.get(), nullptr));
  TOwned<TCellViewer> cell(NewObject<TCellViewer>(static_cast<TkwToolItemParentViewer*>(parent.get())));
  // Left 10 and width 5 give columns 10 to 15, top 20 and height 4 give rows 20 to 24, with both
  // ends inside: (15, 24) hits, while column 16 or row 25 misses.
  cell->SetLeft(10);
  cell->SetTop(20);
  cell->SetWidth(5);
  cell->SetHeight(4);
  struct TLog {
    TObject* Sender = nullptr;
    int Told = 0;
    void Changed(TObject* aSender) {
      Sender = aSender;
      ++Told;
    }
  } log;
  cell->SetOnSelectedChanged(MakeMethod<&TLog::Changed>(&log));
  const int& told = log.Told;

  cell->MouseMove(15, 24);
  EXPECT_TRUE(cell->MouseOver());
  const Integer repaints = parent->InvalidateCount();
  // The mouse is still over the cell, so its look does not change and no further repaint may be
  // asked for.
  cell->MouseMove(15, 24);
  EXPECT_EQ(parent->InvalidateCount(), repaints);

  bool onMenu = false;
  cell->MouseDown({}, 15, 24, onMenu);
  EXPECT_TRUE(cell->Selected());
  EXPECT_FALSE(cell->MouseOver());
  EXPECT_EQ(told, 1);
  EXPECT_EQ(log.Sender, cell.get());
  cell->MouseDown({}, 16, 24, onMenu);
  cell->MouseDown({}, 15, 25, onMenu);
  EXPECT_TRUE(cell->Selected());
  EXPECT_EQ(told, 1);
  cell->MouseDown({}, 10, 20, onMenu);
  EXPECT_FALSE(cell->Selected());
  EXPECT_EQ(told, 2);
  EXPECT_GT(parent->InvalidateCount(), repaints);

  cell->MouseMove(9, 20);
  EXPECT_FALSE(cell->MouseOver());
}

}  // namespace
}  // namespace quillary
