/*
 * Checks the docks, dockable panels and floating windows of the toolbar layer through their state,
 * without drawing anything. Repaints are followed through the Invalidated flag and a running
 * count, docking through the kinds of dock a panel accepts, and floating through the bounds of the
 * window that a panel creates. Objects without an owner are held in TOwned or freed by hand.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/tb_bars.h"

namespace quillary {
namespace {

TEST(Docks, RepaintsAskedForDuringAnUpdateComeOnceAtTheOutermostEnd) {
  // Both dock classes go through the same steps as their common base, so the update counting has
  // to hold for either.
  const std::function<TkwTBXCustomDock*()> makers[] = {
      [] { return NewObject<TkwTBXDock>(nullptr); },
      [] { return NewObject<TkwTBXMultiDock>(nullptr); },
  };
  for (const auto& make : makers) {
    TOwned<TkwTBXCustomDock> dock(make());
    SCOPED_TRACE(UTF8Encode(dock->ClassName()));
    // Clears the request left over from creation. The count is compared with its value here, since
    // it does not start again at zero.
    dock->Validate();
    const Integer before = dock->InvalidateCount();
    dock->BeginUpdate();
    dock->EndUpdate();
    EXPECT_FALSE(dock->Invalidated()) << "nothing asked for a repaint";

    dock->BeginUpdate();
    dock->BeginUpdate();
    EXPECT_TRUE(dock->Updating());
    dock->SetBounds(0, 0, 200, 26);
    // The child has no owner and is detached again before it is freed, so the test has to free it
    // itself.
    auto* child = NewObject<TWinControl>(nullptr);
    child->SetParent(dock.get());
    child->SetParent(nullptr);  // leaving asks the dock for a repaint
    child->Free();
    dock->EndUpdate();
    // This closes the inner level. The resize and the departing child have both asked for a
    // repaint, but it has to wait for the outer EndUpdate, where the two requests add one to the
    // count.
    EXPECT_FALSE(dock->Invalidated());
    dock->EndUpdate();
    EXPECT_FALSE(dock->Updating());
    EXPECT_TRUE(dock->Invalidated());
    EXPECT_EQ(dock->InvalidateCount(), before + 1);

    dock->Validate();
    dock->EndUpdate();  // unbalanced: nothing happens
    EXPECT_FALSE(dock->Invalidated());
    // Shows that the extra EndUpdate did not upset the nesting count: a repaint asked for outside
    // an update still takes effect at once.
    dock->Invalidate();
    EXPECT_TRUE(dock->Invalidated());
  }
}

TEST(Docks, DockKindsAndSides) {
  TOwned<TkwTBXDock> dock(NewObject<TkwTBXDock>(nullptr));
  TOwned<TkwTBXMultiDock> multi(NewObject<TkwTBXMultiDock>(nullptr));
  EXPECT_EQ(dock->Position(), dpTop);
  EXPECT_EQ(multi->Position(), dpLeft);
  EXPECT_FALSE(multi->ShowHint());
  multi->SetShowHint(true);
  EXPECT_TRUE(multi->ShowHint());
  EXPECT_FALSE(Is<TkwTBXDock>(multi.get())) << "a toolbar never takes a multi-dock for its dock";

  TOwned<TWinControl> plain(NewObject<TWinControl>(nullptr));
  TOwned<TkwTBXDockablePanel> panel(NewObject<TkwTBXDockablePanel>(nullptr));
  struct Case {
    TTBDockKinds Kinds;
    bool Standard, Multi;
  } cases[] = {{TTBDockKinds{dkStandardDock, dkMultiDock}, true, true},
               {TTBDockKinds{dkMultiDock}, false, true},
               {TTBDockKinds{dkStandardDock}, true, false},
               {TTBDockKinds{}, false, false}};
  EXPECT_EQ(panel->SupportedDocks(), cases[0].Kinds) << "both kinds by default";
  // The same panel is set to each combination in turn, so the answer has to follow the current
  // setting. A plain control and null are refused even when both kinds are allowed.
  for (const auto& c : cases) {
    panel->SetSupportedDocks(c.Kinds);
    EXPECT_EQ(panel->CanDockTo(dock.get()), c.Standard);
    EXPECT_EQ(panel->CanDockTo(multi.get()), c.Multi);
    EXPECT_FALSE(panel->CanDockTo(plain.get()));
    EXPECT_FALSE(panel->CanDockTo(nullptr));
  }
}

TEST(Docks, AFloatingWindowFollowsItsPanelsSizeAndPosition) {
  TOwned<TkwTBXDockablePanel> panel(NewObject<TkwTBXDockablePanel>(nullptr));
  panel->SetBounds(0, 0, 150, 300);
  // The position is set before the panel floats, so it has to be remembered until there is a
  // window to place.
  panel->SetFloatingPosition(TPoint{10, 20});
  panel->SetFloating(true);
  panel->SetWidth(180);
  panel->SetHeight(320);
  TkwTBXFloatingWindow* window = panel->FloatingWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Width, 180);
  EXPECT_EQ(window->Height, 320);
  panel->SetFloatingPosition(TPoint{70, 80});
  EXPECT_EQ(window->Left, 70);
  EXPECT_EQ(window->Top, 80);
  panel->SetFloating(false);
  panel->SetFloating(true);  // floats again where it was
  // The window is asked for again here, because the earlier pointer may not outlast the time the
  // panel was not floating.
  EXPECT_EQ(panel->FloatingWindow()->Left, 70);
  EXPECT_EQ(panel->FloatingWindow()->Width, 180);
}

}  // namespace
}  // namespace quillary
