// A docked designer frame painted in the current theme, written as a PNG for a person to look at:
// a toolbar in the top dock, a tool window in the left multi-dock with a themed panel, a splitter
// and a close button, an open multi-select palette, and the workspace panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <set>

#include "core/kwIniStorage.h"
#include "designer-ui/kwTBXPanel.h"
#include "designer-ui/kwToolPalette.h"
#include "designer-ui/kwToolResources.h"
#include "designer-ui/kwToolWindows.h"
#include "designer-ui/kwToolbarTBX.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/tbx_themes.h"

namespace quillary {
namespace {

// A sample bar with two groups of tools, a spacer and two style buttons, one checked and one
// disabled, so that a single picture shows several button states in each theme.
class TStandardBar : public TkwToolbar {
  QUILLARY_CLASS(TStandardBar, TkwToolbar)
 public:
  using TkwToolbar::TkwToolbar;
  void CreateItems() override {
    for (const char16_t* tool : {u"KWNEW", u"KWOPEN", u"KWSAVE", u"KWPRINT"}) AddTool(tool);
    AddSeparator();
    for (const char16_t* tool : {u"KWCUT", u"KWCOPY", u"KWPASTE"}) AddTool(tool);
    AddSpacer();
    TkwTBXItem* bold = AddTool(u"KWBOLD");
    bold->SetChecked(true);
    AddTool(u"KWITALIC")->SetEnabled(false);
  }

 protected:
  // Protected, so code outside the class can neither put such a bar on the stack nor delete it
  // directly.
  ~TStandardBar() override = default;

 private:
  // One name serves as the item's name and as the key of its picture. The index belongs to the
  // list of ToolImageList(), so the bar must be created with that same list, as the test does.
  TkwTBXItem* AddTool(const char16_t* aTool) {
    TkwTBXItem* item = AddButton();
    item->SetName(aTool);
    item->SetImageIndex(ToolImageList()->AddTool(aTool));
    return item;
  }
};

// A sample tool window with a header, a button-like panel and a close button. The three pointers
// are null until CreateControls has run; the controls are owned by the window, so the pointers
// must not be deleted or used after it.
class TDataTreeWindow : public TkwToolWindow {
  QUILLARY_CLASS(TDataTreeWindow, TkwToolWindow)
 public:
  using TkwToolWindow::TkwToolWindow;
  TkwTBXPanel* Header = nullptr;
  TkwTBXPanel* Body = nullptr;
  TkwTBXCloseButton* Close = nullptr;
  void CreateControls() override {
    Header = NewObject<TkwTBXPanel>(this);
    Header->SetParent(this);
    Header->SetCaption(u"Data Tree");
    Header->SetAlignment(taLeftJustify);
    Body = NewObject<TkwTBXPanel>(this);
    Body->SetParent(this);
    Body->SetButtonStyle(true);
    Body->SetCaption(u"Customers");
    Close = NewObject<TkwTBXCloseButton>(this);
    // The button sits in the header and not in the window, so its bounds count from the header's
    // corner.
    Close->SetParent(Header);
  }

 protected:
  ~TDataTreeWindow() override = default;
};

// Paints aControl and its children at their places, each over what its parent painted.
void PaintTree(TControl* aControl, TCanvas* aCanvas, TPoint aOrigin) {
  if (!aControl->Visible() || aControl->Width() <= 0 || aControl->Height() <= 0) return;
  const TRect place{aOrigin.X, aOrigin.Y, aOrigin.X + aControl->Width(), aOrigin.Y + aControl->Height()};
  TOwned<TBitmap> layer(NewObject<TBitmap>(aControl->Width(), aControl->Height()));
  // The layer starts with what is already on the canvas, so that parts the control leaves
  // unpainted show its parent and not an empty bitmap.
  layer->Canvas()->CopyRect(TRect{0, 0, aControl->Width(), aControl->Height()}, aCanvas, place);
  aControl->PaintTo(layer->Canvas());
  aCanvas->Draw(aOrigin.X, aOrigin.Y, layer.get());
  if (auto* parent = dynamic_cast<TWinControl*>(aControl))
    for (Integer i = 0; i < parent->ControlCount(); ++i) {
      TControl* child = parent->Controls(i);
      // Left and Top count from the parent, so the origins add up on the way down: a header at (2,
      // 2) with a button at (142, 2) puts the button at (144, 4) in the window.
      PaintTree(child, aCanvas, TPoint{aOrigin.X + child->Left(), aOrigin.Y + child->Top()});
    }
}

// The number of distinct colours in a rectangle of the bitmap.
size_t ColoursIn(TBitmap* aBitmap, const TRect& aRect) {
  // Whole 32-bit pixels are compared. Right and Bottom are excluded, and the rectangle must lie
  // inside the bitmap.
  std::set<uint32_t> colours;
  for (Integer y = aRect.Top; y < aRect.Bottom; ++y)
    for (Integer x = aRect.Left; x < aRect.Right; ++x) colours.insert(aBitmap->ScanLine(y)[x]);
  return colours.size();
}

// Theme and storage class are global to the program, so both are saved before the test and put
// back afterwards, even when an assertion ends it early.
class DesignerLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    FSavedClass = TkwIniStoragePlugIn::GetStorageClass();
    TkwIniStoragePlugIn::SetClass(&TkwIniNone::StaticClass());
    FSavedTheme = TBXCurrentTheme();
  }
  void TearDown() override {
    TBXSetTheme(FSavedTheme);
    TkwIniStoragePlugIn::SetClass(FSavedClass);
    kwResetThemePreferencesLoaded();
  }
  TkwIniStorageClass FSavedClass = nullptr;
  String FSavedTheme;
};

TEST_F(DesignerLayout, ADockedFrameForAPersonToLookAt) {
  const auto folder = std::filesystem::temp_directory_path() / "quillary-theme-sheets";
  std::filesystem::create_directories(folder);
  std::cout << "Designer layouts to look at: " << folder.string() << "\n";

  for (const char16_t* themeName : {u"Default", u"Office2003", u"Whidbey"}) {
    TBXSetTheme(themeName);
    // Declared before the other objects of the round and therefore destroyed after them. It also
    // owns the splitter and the workspace, which are held by plain pointers.
    TOwned<TPanel> form(NewObject<TPanel>(nullptr));
    form->SetBounds(0, 0, 560, 340);
    form->SetBevelOuter(bvNone);
    TOwned<TkwToolDockCollection> docks(NewObject<TkwToolDockCollection>(form.get()));
    docks->Top()->SetBounds(0, 0, 560, 30);
    docks->LeftToolWindowDock()->SetBounds(0, 30, 170, 310);

    TOwned<TkwToolbarCollection> bars;
    TOwned<TkwToolWindowCollection> windows;
    // The factories build one object for each registered class, so the classes are registered just
    // around the creation. They are taken out again before the asserts, which may leave the test,
    // so nothing stays behind for the next theme or another test.
    TkwToolbarFactory::Register(&TStandardBar::StaticClass());
    TkwToolWindowFactory::Register(&TDataTreeWindow::StaticClass());
    bars = TkwToolbarFactory::CreateToolbars(form.get(), ToolImageList());
    windows = TkwToolWindowFactory::CreateToolWindows(form.get(), ToolImageList());
    TkwToolbarFactory::UnRegister(&TStandardBar::StaticClass());
    TkwToolWindowFactory::UnRegister(&TDataTreeWindow::StaticClass());
    ASSERT_EQ(bars->Count(), 1);
    ASSERT_EQ(windows->Count(), 1);

    TkwToolbar* bar = bars->Items(0);
    bar->Initialize(docks->GetDockForName(u"Top"));
    bar->SetBounds(2, 2, 330, 26);
    // The cast holds because this is the one window class registered and the count has just been
    // checked.
    auto* tree = static_cast<TDataTreeWindow*>(windows->Items(0));
    tree->Initialize(docks->LeftToolWindowDock());
    tree->SetBounds(0, 0, 166, 310);
    tree->Header->SetBounds(2, 2, 162, 22);
    tree->Close->SetBounds(142, 2, 18, 18);
    tree->Body->SetBounds(6, 30, 154, 60);

    auto* splitter = NewObject<TkwTBXSplitter>(form.get());
    splitter->SetParent(form.get());
    splitter->SetBounds(170, 30, 5, 310);
    auto* workspace = NewObject<TkwTBXPanel>(form.get());
    workspace->SetParent(form.get());
    // The pieces meet without gaps: the dock ends at 170, the splitter takes 5, and 175 + 385
    // reaches the form's width of 560.
    workspace->SetBounds(175, 30, 385, 310);
    workspace->SetCaption(u"Report");

    auto bitmap = MakeOwned<TBitmap>(560, 340);
    TCanvas* canvas = bitmap->Canvas();
    PaintTree(form.get(), canvas, TPoint{0, 0});

    // An open palette under the bar: four by three tools, three of them selected.
    TOwned<TkwToolPaletteTBXMultiSelect> palette(NewObject<TkwToolPaletteTBXMultiSelect>(nullptr));
    palette->SetImages(ToolImageList());
    palette->SetColCount(4);
    palette->SetRowCount(3);
    palette->HandleClickCell(0, 0);
    palette->HandleClickCell(2, 1);
    // Column first, then row: with four columns and three rows this is the last cell.
    palette->HandleClickCell(3, 2);
    TOwned<TkwTBXItemViewer> viewer(
        TkwTBXItemViewer::Make(palette->GetItemViewerClass(), palette.get(), bar));
    auto* cells = static_cast<TkwTBXToolViewer*>(viewer.get());
    // Opens at 28, where the bar ends (2 + 26). The extra 6 leaves a border of 3 pixels on each
    // side, which the viewer's rectangle below takes off again.
    const TRect popup{230, 28, 230 + 4 * cells->CellWidth() + 6, 28 + 3 * cells->CellHeight() + 6};
    TkwTBXTheme* theme = CurrentTheme();
    // Background, frame and cells go on in this order, each over the one before, and all of them
    // after the form, so the palette lies on top.
    theme->PaintBackgnd(canvas, popup, popup, popup, theme->GetViewColor(PVT_TOOLBOX), false, PVT_TOOLBOX);
    TTBXPopupInfo info;
    info.ViewType = PVT_TOOLBOX;
    theme->PaintPopupNCArea(canvas, popup, info);
    viewer->Paint(canvas, TRect{popup.Left + 3, popup.Top + 3, popup.Right - 3, popup.Bottom - 3}, false,
                  false, false);

    const auto file = folder / ("designer_layout_" + UTF8Encode(themeName) + ".png");
    bitmap->SaveToFile(UTF8ToString(file.string()));
    EXPECT_TRUE(std::filesystem::exists(file));
    // The bar shows its glyphs, and the palette its cells in more than one look.
    EXPECT_GT(ColoursIn(bitmap.get(), TRect{2, 2, 332, 28}), 4u) << UTF8Encode(themeName);
    // A plain fill would give a single colour, so more than four means that something was drawn.
    // How it looks is left to the person.
    EXPECT_GT(ColoursIn(bitmap.get(), popup), 4u) << UTF8Encode(themeName);
  }
}

}  // namespace
}  // namespace quillary
