/*
 * Tests tool windows, the docks they live in, their collections and the factories that make
 * toolbars and tool windows from registered classes. A fixture swaps in a storage class that keeps
 * integers in a global map, so a test can save one window's settings, load them into another and
 * compare the map with what it expects. The fixture also empties both class registries before a
 * test and refills them afterwards, because they are shared by the whole process. Windows belong
 * to an owner component and docks to their parent control, while the collections only refer to
 * their items; several tests check these lifetimes.
 */
#include "designer-ui/kwToolWindows.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/kwIniStorage.h"
#include "designer-ui/kwToolResources.h"
#include "designer-ui/kwToolbarTBX.h"
#include "platform/os/screen.h"

namespace quillary {
namespace {

using TStored = std::map<std::pair<String, String>, Integer>;

// Integers kept for the whole test; texts (the theme choice) are not kept.
TStored gStored;

// The values live in gStored and not in the object, so they outlast a storage instance and a test
// can inspect them directly.
class TRecordingStorage : public TkwIniStorage {
  QUILLARY_INI_STORAGE_CLASS(TRecordingStorage, TkwIniStorage)
 public:
  explicit TRecordingStorage(const String& aName) : TkwIniStorage(aName) {}
  static String ClassDescription() { return u"TestRecording"; }
  static String DefaultStorageName() { return u"test"; }
  String ReadString(const String&, const String&, const String& Default) override { return Default; }
  void WriteString(const String&, const String&, const String&) override {}
  Integer ReadInteger(const String& Section, const String& Ident, Integer Default) override {
    auto it = gStored.find({Section, Ident});
    // An absent key returns the caller's default, which is how a window keeps its present values
    // when nothing is stored.
    return it == gStored.end() ? Default : it->second;
  }
  void WriteInteger(const String& Section, const String& Ident, Integer Value) override {
    gStored[{Section, Ident}] = Value;
  }

 protected:
  ~TRecordingStorage() override = default;
};

// Two toolbar classes without any behaviour of their own, so that a test can tell by class in
// which order the factory made the bars.
class TFirstBar : public TkwToolbar {
  QUILLARY_CLASS(TFirstBar, TkwToolbar)
 public:
  using TkwToolbar::TkwToolbar;

 protected:
  ~TFirstBar() override = default;
};

class TSecondBar : public TkwToolbar {
  QUILLARY_CLASS(TSecondBar, TkwToolbar)
 public:
  using TkwToolbar::TkwToolbar;

 protected:
  ~TSecondBar() override = default;
};

class TDataTreeWindow : public TkwToolWindow {
  QUILLARY_CLASS(TDataTreeWindow, TkwToolWindow)
 public:
  using TkwToolWindow::TkwToolWindow;
  // Gets one entry for each CreateControls call, holding the parent at that moment. It shows both
  // how often the controls were built and whether docking came first.
  std::vector<TWinControl*> ParentsWhenBuilt;
  void CreateControls() override { ParentsWhenBuilt.push_back(Parent()); }

 protected:
  ~TDataTreeWindow() override = default;
};

// A second window class, to tell apart the results of a search or of the factory.
class TFieldsWindow : public TkwToolWindow {
  QUILLARY_CLASS(TFieldsWindow, TkwToolWindow)
 public:
  using TkwToolWindow::TkwToolWindow;

 protected:
  ~TFieldsWindow() override = default;
};

// Cannot be made: it fails before it joins its owner.
class TBrokenWindow : public TkwToolWindow {
  QUILLARY_CLASS(TBrokenWindow, TkwToolWindow)
 public:
  using TkwToolWindow::TkwToolWindow;
  void AfterConstruction() override { throw EAbort(u"broken"); }

 protected:
  ~TBrokenWindow() override = default;
};

// Puts the screen back to 96 pixels per inch however the test ends.
struct TScreenPPI {
  explicit TScreenPPI(Integer aPPI) { DefaultScreen().SetPixelsPerInch(aPPI); }
  // Passing 0 returns the screen to its default resolution, so a changed value cannot leak into
  // the next test.
  ~TScreenPPI() { DefaultScreen().SetPixelsPerInch(0); }
};

// The registries are left as the test found them.
class ToolWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    FSavedStorage = TkwIniStoragePlugIn::GetStorageClass();
    // The class must be set before CreateInstance below, which makes an object of whichever class
    // is set at that time.
    TkwIniStoragePlugIn::SetClass(&TRecordingStorage::StaticClass());
    gStored.clear();
    FStorage.reset(TkwIniStoragePlugIn::CreateInstance());
    // The registered classes are copied out before the collections are cleared; otherwise TearDown
    // would have nothing to register again.
    for (Integer i = 0; i < TkwToolbarFactory::ToolbarClassCollection()->Count(); ++i)
      FSavedBars.push_back(TkwToolbarFactory::ToolbarClassCollection()->Items(i));
    for (Integer i = 0; i < TkwToolWindowFactory::ToolWindowClassCollection()->Count(); ++i)
      FSavedWindows.push_back(TkwToolWindowFactory::ToolWindowClassCollection()->Items(i));
    TkwToolbarFactory::ToolbarClassCollection()->Clear();
    TkwToolWindowFactory::ToolWindowClassCollection()->Clear();
  }
  void TearDown() override {
    // Cleared first, because a test may have left classes of its own. The saved ones then go back
    // in their old order, duplicates included.
    TkwToolbarFactory::ToolbarClassCollection()->Clear();
    TkwToolWindowFactory::ToolWindowClassCollection()->Clear();
    for (TkwToolbarClass c : FSavedBars) TkwToolbarFactory::Register(c);
    for (TkwToolWindowClass c : FSavedWindows) TkwToolWindowFactory::Register(c);
    FStorage.reset();
    TkwIniStoragePlugIn::SetClass(FSavedStorage);
    kwResetThemePreferencesLoaded();
  }

  // A tool window named DataTree, docked in a multi-dock or floating.
  TDataTreeWindow* MakeDataTree(bool aFloating, TRect aBounds, TPoint aFloatingAt = {}) {
    auto* window = NewObject<TDataTreeWindow>(FOwner.get());
    // The name matters beyond lookup: the settings sections, "DataTree" and "ToolWindowDataTree",
    // are built from it.
    window->SetName(u"DataTree");
    window->Initialize(FDock.get());
    // Right and Bottom are passed as width and height, so the rectangles given to this helper have
    // to start at (0, 0).
    window->SetBounds(aBounds.Left, aBounds.Top, aBounds.Right, aBounds.Bottom);
    window->SetFloatingPosition(aFloatingAt);
    // Floating is switched on last, when size and floating position are already known.
    window->SetFloating(aFloating);
    return window;
  }

  TkwIniStorageClass FSavedStorage = nullptr;
  TOwned<TkwIniStorage> FStorage;
  std::vector<TkwToolbarClass> FSavedBars;
  std::vector<TkwToolWindowClass> FSavedWindows;
  // Members are destroyed in reverse order, so the dock goes before the owner of the windows. Both
  // are made anew for each test.
  TOwned<TComponent> FOwner{NewObject<TComponent>(nullptr)};
  TOwned<TkwToolWindowDock> FDock{NewObject<TkwToolWindowDock>(nullptr)};
};

// ---- Tool windows ----

TEST_F(ToolWindows, SettingsSectionsAndKeysFollowTheDockedOrFloatingState) {
  // The whole map is compared, so a case also fails if a key of the other state is written: dock
  // place and row belong to a docked window, Left and Top to a floating one.
  struct Case {
    bool Floating;
    TStored Expected;
  } cases[] = {
      {false,
       {{{u"ToolWindowDataTree", u"DockPos"}, 3},
        {{u"ToolWindowDataTree", u"DockRow"}, 1},
        {{u"DataTree", u"Width"}, 250},
        {{u"DataTree", u"Height"}, 180}}},
      {true,
       {{{u"DataTree", u"Left"}, 40},
        {{u"DataTree", u"Top"}, 50},
        {{u"DataTree", u"Width"}, 250},
        {{u"DataTree", u"Height"}, 180}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Floating ? "floating" : "docked");
    // Emptied for each case, or the floating window would be compared with a map that still holds
    // the docked one's keys.
    gStored.clear();
    TDataTreeWindow* window = MakeDataTree(c.Floating, TRect{0, 0, 250, 180}, TPoint{40, 50});
    // Set in both cases, although only the docked window may store them.
    window->SetDockPos(3);
    window->SetDockRow(1);
    window->SavePreferences(FStorage.get());
    EXPECT_EQ(gStored, c.Expected);
    // Freed before the next window is made, so the owner never holds two components named DataTree
    // at once.
    window->Free();

    // Another window of that name comes back where the first was.
    TDataTreeWindow* again = MakeDataTree(c.Floating, TRect{0, 0, 100, 100}, TPoint{1, 2});
    // The second window starts with another size and floating place, so the values checked below
    // can only have come from the storage.
    again->LoadPreferences(FStorage.get());
    EXPECT_EQ(again->Width(), 250);
    EXPECT_EQ(again->Height(), 180);
    if (c.Floating) {
      // The floating frame keeps a place and size of its own, so it is checked besides the
      // window's.
      EXPECT_EQ(again->FloatingWindow()->Left, 40);
      EXPECT_EQ(again->FloatingWindow()->Top, 50);
      EXPECT_EQ(again->FloatingWindow()->Width, 250);
      EXPECT_EQ(again->FloatingPosition(), (TPoint{40, 50}));
      EXPECT_EQ(again->DockPos(), 0) << "a floating window reads no dock place";
    } else {
      EXPECT_EQ(again->DockPos(), 3);
      EXPECT_EQ(again->DockRow(), 1);
      EXPECT_EQ(again->FloatingPosition(), (TPoint{1, 2})) << "a docked window reads no floating place";
    }
    again->Free();
  }
}

TEST_F(ToolWindows, PositionsAndSizesAreKeptAtNinetySixPixelsPerInch) {
  {
    // Set before the window is made, so that the window takes on 120 pixels per inch.
    TScreenPPI ppi(120);
    TDataTreeWindow* window = MakeDataTree(true, TRect{0, 0, 250, 125}, TPoint{300, 150});
    EXPECT_EQ(window->CurrentPPI(), 120);
    window->SavePreferences(FStorage.get());
    // Saving multiplies by 96 / 120: the place (300, 150) becomes (240, 120) and the size 250 by
    // 125 becomes 200 by 100.
    const TStored expected = {{{u"DataTree", u"Left"}, 240},
                              {{u"DataTree", u"Top"}, 120},
                              {{u"DataTree", u"Width"}, 200},
                              {{u"DataTree", u"Height"}, 100}};
    EXPECT_EQ(gStored, expected);
    window->Free();
  }
  {
    // The stored values remain from the first block, whose resolution was already reset at its
    // closing brace.
    TScreenPPI ppi(144);
    TDataTreeWindow* window = MakeDataTree(true, TRect{0, 0, 10, 10});
    window->LoadPreferences(FStorage.get());
    // Loading multiplies by 144 / 96: the stored 200 by 100 becomes 300 by 150, and the place
    // (240, 120) becomes (360, 180).
    EXPECT_EQ(window->Width(), 300);
    EXPECT_EQ(window->Height(), 150);
    EXPECT_EQ(window->FloatingPosition(), (TPoint{360, 180}));
    EXPECT_EQ(window->FloatingWindow()->Left, 360);
    EXPECT_EQ(window->FloatingWindow()->Top, 180);
    EXPECT_EQ(window->FloatingWindow()->Height, 150);
    window->Free();
  }
}

TEST_F(ToolWindows, NothingStoredKeepsWhatTheWindowHas) {
  TScreenPPI ppi(120);
  for (bool floating : {false, true}) {
    // The width 251 does not convert evenly: 251 * 96 / 120 is 200.8, and cutting that to 200
    // would give 250 on the way back. An absent value therefore must not change the width even by
    // one pixel.
    TDataTreeWindow* window = MakeDataTree(floating, TRect{0, 0, 251, 180}, TPoint{40, 50});
    window->SetDockPos(4);
    window->SetDockRow(2);
    window->LoadPreferences(FStorage.get());
    EXPECT_EQ(window->Width(), 251);
    EXPECT_EQ(window->Height(), 180);
    EXPECT_EQ(window->DockPos(), 4);
    EXPECT_EQ(window->DockRow(), 2);
    EXPECT_EQ(window->FloatingPosition(), (TPoint{40, 50}));
    // Loading must not write defaults into the storage either.
    EXPECT_TRUE(gStored.empty());
    window->Free();
  }
}

TEST_F(ToolWindows, InitializeDocksIntoMultiDocksOnlyThenBuildsTheControls) {
  auto* window = NewObject<TDataTreeWindow>(FOwner.get());
  // A new window still accepts both kinds of dock; Initialize narrows this to multi-docks.
  EXPECT_EQ(window->SupportedDocks(), (TTBDockKinds{dkStandardDock, dkMultiDock}));
  window->Initialize(FDock.get());
  // Exactly one entry, already holding the dock: the controls are built once, after the window has
  // its parent.
  EXPECT_EQ(window->ParentsWhenBuilt, std::vector<TWinControl*>{FDock.get()});
  EXPECT_EQ(window->CurrentDock(), FDock.get());
  EXPECT_EQ(window->SupportedDocks(), TTBDockKinds{dkMultiDock});
  TOwned<TkwDock> toolbarDock(NewObject<TkwDock>(nullptr));
  // A plain toolbar dock is not a multi-dock, so the window refuses it after Initialize.
  EXPECT_FALSE(window->CanDockTo(toolbarDock.get()));
  EXPECT_TRUE(window->CanDockTo(FDock.get()));
  EXPECT_EQ(window->Images(), nullptr);
  EXPECT_EQ(window->ToolImageList(), nullptr);
}

// ---- Docks ----

TEST_F(ToolWindows, TheSixDocksAreMadeInOrderAroundTheClientArea) {
  // The docks need a parent control to live in, so a null one is refused with an exception.
  EXPECT_THROW(MakeOwned<TkwToolDockCollection>(nullptr), EArgumentException);

  // Held as a plain pointer because the test frees the panel itself at the end, to watch the docks
  // go with it.
  TPanel* form = NewObject<TPanel>(nullptr);
  form->SetBounds(0, 0, 640, 480);
  // With a border the inner and outer sizes differ, so the checks below can tell a dock fitted to
  // the client area from one fitted to the whole panel.
  ASSERT_NE(form->ClientWidth(), form->Width()) << "the panel keeps a border";
  TOwned<TkwToolDockCollection> docks(MakeOwned<TkwToolDockCollection>(form));

  // The rows stand in the order in which the docks must appear among the panel's controls. On the
  // left and right, the tool window dock comes before the plain one.
  struct Case {
    TkwTBXCustomDock* Dock;
    const char16_t* Name;
    const MetaClass* Class;
    TTBDockPosition Position;
  } order[] = {
      {docks->Top(), u"Top", &TkwDock::StaticClass(), dpTop},
      {docks->Bottom(), u"Bottom", &TkwDock::StaticClass(), dpBottom},
      {docks->LeftToolWindowDock(), u"LeftMultiDock", &TkwToolWindowDock::StaticClass(), dpLeft},
      {docks->Left(), u"Left", &TkwDock::StaticClass(), dpLeft},
      {docks->RightToolWindowDock(), u"RightMultiDock", &TkwToolWindowDock::StaticClass(), dpRight},
      {docks->Right(), u"Right", &TkwDock::StaticClass(), dpRight},
  };
  ASSERT_EQ(form->ControlCount(), 6);
  for (Integer i = 0; i < 6; ++i) {
    const Case& c = order[i];
    SCOPED_TRACE(UTF8Encode(c.Name));
    EXPECT_EQ(form->Controls(i), c.Dock);
    EXPECT_EQ(c.Dock->Name(), c.Name);
    // Compares the exact class, so a dock of a derived class would not pass.
    EXPECT_EQ(&c.Dock->ClassType(), c.Class);
    EXPECT_EQ(c.Dock->Position(), c.Position);
    // Without an owner, a dock's life depends on its parent control alone.
    EXPECT_EQ(c.Dock->Owner(), nullptr);
    EXPECT_TRUE(c.Dock->ShowHint());
    if (c.Position == dpTop || c.Position == dpBottom)
      EXPECT_EQ(c.Dock->Width(), form->ClientWidth());
    else
      EXPECT_EQ(c.Dock->Height(), form->ClientHeight());
  }

  // One call on the collection reaches all six docks, and the matching EndUpdate releases them all
  // again.
  docks->BeginUpdate();
  for (const Case& c : order) EXPECT_TRUE(c.Dock->Updating());
  docks->EndUpdate();
  for (const Case& c : order) EXPECT_FALSE(c.Dock->Updating());

  docks.reset();  // the collection frees nothing
  for (const Case& c : order) EXPECT_TRUE(IsLiveObject(c.Dock));
  form->Free();  // the parent frees the docks
  for (const Case& c : order) EXPECT_FALSE(IsLiveObject(c.Dock));
}

TEST_F(ToolWindows, DocksAreFoundByTheirExactNameElseTheTopDockAnswers) {
  TOwned<TWinControl> form(NewObject<TWinControl>(nullptr));
  TOwned<TkwToolDockCollection> docks(MakeOwned<TkwToolDockCollection>(form.get()));
  // The lookup respects case: "left" does not find the left dock but falls back to the top one.
  // "top" gives the top dock for the same reason and not because it matched.
  const struct {
    const char16_t* Name;
    TkwTBXCustomDock* Dock;
  } cases[] = {
      {u"Top", docks->Top()},     {u"top", docks->Top()},
      {u"left", docks->Top()},    {u"Nowhere", docks->Top()},
      {u"", docks->Top()},        {u"Bottom", docks->Bottom()},
      {u"Left", docks->Left()},   {u"LeftMultiDock", docks->LeftToolWindowDock()},
      {u"Right", docks->Right()}, {u"RightMultiDock", docks->RightToolWindowDock()},
  };
  for (const auto& c : cases) EXPECT_EQ(docks->GetDockForName(c.Name), c.Dock) << UTF8Encode(c.Name);
}

// ---- Collections ----

TEST_F(ToolWindows, CollectionsFindByExactNameAndKeepDuplicates) {
  auto* tree = NewObject<TDataTreeWindow>(FOwner.get());
  tree->SetName(u"DataTree");
  auto* fields = NewObject<TFieldsWindow>(FOwner.get());
  fields->SetName(u"Fields");
  TOwned<TkwToolWindowCollection> list(NewObject<TkwToolWindowCollection>());
  // Add returns the index of the new item, so the first two land at 0 and 1.
  EXPECT_EQ(list->Add(tree), 0);
  EXPECT_EQ(list->Add(fields), 1);
  list->Insert(0, fields);  // fields, tree, fields
  EXPECT_EQ(list->IndexOf(fields), 0);
  EXPECT_EQ(list->IndexOf(u"DataTree"), 1);
  EXPECT_EQ(list->IndexOf(u"datatree"), -1);
  EXPECT_EQ(list->ItemsByName(u"Fields"), fields);
  EXPECT_EQ(list->GetItemForName(u"FIELDS"), nullptr);
  // Remove takes out the first match and returns its former index. The list goes from fields,
  // tree, fields to tree, fields, then to tree alone, after which there is nothing to remove and
  // the answer is -1.
  EXPECT_EQ(list->Remove(fields), 0);
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Items(1), fields);
  EXPECT_EQ(list->Remove(fields), 1);
  EXPECT_EQ(list->Remove(fields), -1);
  // One item is left, so index 1 is just past the end.
  EXPECT_THROW(list->GetItemForIndex(1), EListError);
  list.reset();  // frees no window
  EXPECT_TRUE(IsLiveObject(fields));

  auto* bar = NewObject<TFirstBar>(FOwner.get());
  bar->SetName(u"Standard");
  TOwned<TkwToolbarCollection> bars(NewObject<TkwToolbarCollection>());
  bars->Add(bar);
  // The same toolbar may be listed twice; the single Remove below takes out one entry and leaves
  // the other.
  bars->Add(bar);
  EXPECT_EQ(bars->IndexOf(u"Standard"), 0);
  EXPECT_EQ(bars->IndexOf(u"standard"), -1);
  EXPECT_EQ(bars->GetItemForName(u"Standard"), bar);
  bars->Remove(bar);
  EXPECT_EQ(bars->Count(), 1);
  EXPECT_THROW(bars->GetItemForIndex(-1), EListError);

  TOwned<TkwToolbarClassCollection> classes(NewObject<TkwToolbarClassCollection>());
  classes->Add(&TFieldsWindow::StaticClass());  // not a toolbar: ignored
  classes->Add(&TFirstBar::StaticClass());
  EXPECT_EQ(classes->Count(), 1);
  EXPECT_EQ(classes->Items(0), &TFirstBar::StaticClass());
  EXPECT_THROW(classes->GetItemForIndex(1), EListError);
}

// ---- Registries and factories ----

TEST_F(ToolWindows, ToolbarsAreMadeOncePerRegistrationInOrder) {
  TOwned<TImageList> images(NewObject<TImageList>(nullptr));
  TkwToolbarFactory::Register(&TFirstBar::StaticClass());
  TkwToolbarFactory::Register(&TSecondBar::StaticClass());
  // A class registered twice yields two separate toolbars, each at the place of its registration.
  TkwToolbarFactory::Register(&TFirstBar::StaticClass());
  TkwToolbarFactory::Register(&TDataTreeWindow::StaticClass());  // not a toolbar: ignored

  TOwned<TkwToolbarCollection> bars = TkwToolbarFactory::CreateToolbars(FOwner.get(), images.get());
  const MetaClass* made[] = {&TFirstBar::StaticClass(), &TSecondBar::StaticClass(),
                             &TFirstBar::StaticClass()};
  ASSERT_EQ(bars->Count(), 3);
  for (Integer i = 0; i < 3; ++i) {
    EXPECT_EQ(&bars->Items(i)->ClassType(), made[i]);
    EXPECT_EQ(bars->Items(i)->Owner(), FOwner.get());
    EXPECT_EQ(bars->Items(i)->Images(), images.get());
    // The factory only constructs the bars. They get a parent when someone initialises them.
    EXPECT_EQ(bars->Items(i)->Parent(), nullptr) << "not initialised";
  }
  EXPECT_TRUE(gStored.empty()) << "no settings loaded";
  EXPECT_NE(bars->Items(0), bars->Items(2));

  // Removes only the first registration of the class, so First, Second, First becomes Second,
  // First.
  TkwToolbarFactory::UnRegister(&TFirstBar::StaticClass());
  TkwToolbarFactory::UnRegister(&TDataTreeWindow::StaticClass());  // never registered: ignored
  TOwned<TkwToolbarCollection> again = TkwToolbarFactory::CreateToolbars(FOwner.get(), nullptr);
  ASSERT_EQ(again->Count(), 2);
  EXPECT_EQ(&again->Items(0)->ClassType(), &TSecondBar::StaticClass());
  EXPECT_EQ(&again->Items(1)->ClassType(), &TFirstBar::StaticClass());
  // The three bars of the first call and the two of the second all hang on the owner; dropping or
  // replacing a collection frees none of them.
  EXPECT_EQ(FOwner->ComponentCount(), 5) << "the owner frees the toolbars";
}

TEST_F(ToolWindows, ToolWindowsAreMadeInOrderWithTheirImages) {
  TOwned<TkwToolWindowCollection> none = TkwToolWindowFactory::CreateToolWindows(FOwner.get(), nullptr);
  // With nothing registered the factory returns an empty collection and not null, so a caller can
  // loop over it without a check.
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->Count(), 0);

  // Held as a plain pointer because the test frees the list itself, while the windows are still
  // using it.
  TkwToolImageList* tools = NewObject<TkwToolImageList>(nullptr);
  TkwToolWindowFactory::Register(&TFieldsWindow::StaticClass());
  TkwToolWindowFactory::Register(&TDataTreeWindow::StaticClass());
  TkwToolWindowFactory::Register(&TFirstBar::StaticClass());  // not a tool window: ignored
  TOwned<TkwToolWindowCollection> windows = TkwToolWindowFactory::CreateToolWindows(FOwner.get(), tools);
  ASSERT_EQ(windows->Count(), 2);
  EXPECT_TRUE(Is<TFieldsWindow>(windows->Items(0)));
  EXPECT_TRUE(Is<TDataTreeWindow>(windows->Items(1)));
  for (Integer i = 0; i < 2; ++i) {
    EXPECT_EQ(windows->Items(i)->Owner(), FOwner.get());
    EXPECT_EQ(windows->Items(i)->Images(), tools);
    // The same list answers both calls because it is a TkwToolImageList; the plain TImageList
    // further down is seen through Images only.
    EXPECT_EQ(windows->Items(i)->ToolImageList(), tools);
    EXPECT_EQ(windows->Items(i)->Parent(), nullptr);
  }
  // Making a window does not build its controls; that waits for Initialize.
  EXPECT_TRUE(static_cast<TDataTreeWindow*>(windows->Items(1))->ParentsWhenBuilt.empty());

  tools->Free();  // the windows forget the images
  // The windows do not own the list. Were they not told of its end, they would keep a pointer to
  // freed memory.
  EXPECT_EQ(windows->Items(0)->Images(), nullptr);
  EXPECT_EQ(windows->Items(1)->ToolImageList(), nullptr);

  TOwned<TImageList> plain(NewObject<TImageList>(nullptr));
  TkwToolWindowFactory::UnRegister(&TDataTreeWindow::StaticClass());
  TOwned<TkwToolWindowCollection> one = TkwToolWindowFactory::CreateToolWindows(FOwner.get(), plain.get());
  ASSERT_EQ(one->Count(), 1);
  EXPECT_EQ(one->Items(0)->Images(), plain.get());
  EXPECT_EQ(one->Items(0)->ToolImageList(), nullptr);
}

TEST_F(ToolWindows, AWindowThatCannotBeMadeTakesTheOnesMadeBeforeItAlong) {
  TkwToolWindowFactory::Register(&TFieldsWindow::StaticClass());
  TkwToolWindowFactory::Register(&TBrokenWindow::StaticClass());
  // The fields window is already made and owned when the second class throws. A count of zero
  // afterwards shows that it was freed again and that the exception still reached the caller.
  EXPECT_THROW(TkwToolWindowFactory::CreateToolWindows(FOwner.get(), nullptr), EAbort);
  EXPECT_EQ(FOwner->ComponentCount(), 0);
}

TEST_F(ToolWindows, ShutDownLeavesFreshEmptyRegistries) {
  TkwToolbarFactory::Register(&TFirstBar::StaticClass());
  TkwToolWindowFactory::Register(&TFieldsWindow::StaticClass());
  // Drops both registries. The next access finds new, empty ones that accept registrations, which
  // TearDown also relies on when it puts the saved classes back.
  FinalizeKwToolbarTBX();
  EXPECT_EQ(TkwToolbarFactory::ToolbarClassCollection()->Count(), 0);
  EXPECT_EQ(TkwToolWindowFactory::ToolWindowClassCollection()->Count(), 0);
  EXPECT_EQ(TkwToolbarFactory::CreateToolbars(FOwner.get(), nullptr)->Count(), 0);
  TkwToolbarFactory::Register(&TSecondBar::StaticClass());
  EXPECT_EQ(TkwToolbarFactory::ToolbarClassCollection()->Items(0), &TSecondBar::StaticClass());
  FinalizeKwToolbarTBX();  // twice is harmless
}

}  // namespace
}  // namespace quillary
