/*
 * Paints themed panels, splitters and a close button into small bitmaps and compares the pixels
 * with expected pictures. The fixture makes a flat theme current in which each painted part has
 * its own colour; Surface then turns every pixel into a letter, so a picture tells which part
 * painted where and what stayed untouched. Other tests send the theme change messages directly or
 * switch to a second theme, and watch repaint counts and colours. Panels share one background
 * bitmap, so they must be freed by the end of a test for the next one to start without it.
 */
#include "designer-ui/kwTBXPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/classes/published.h"

namespace quillary {
namespace {

// The values differ from one another so that a pixel can be traced to one source. kBefore is the
// fill of an unpainted surface.
constexpr TColor kToolbar = 0x203040, kFrame = 0x0000A0, kSelBody = 0x00A000, kSelFrame = 0xA00000,
                 kDisBody = 0x707000, kText = 0x010101, kPanel = 0x00C0C0, kBefore = 0xE0E0E0,
                 kOther = 0x808000;

// A flat theme whose parts each have their own colour. Like the style-following theme it paints
// no dock, so the toolbar background shows; whether the toolbar area is solid is switchable.
class PanelTheme : public TTBXFlatTheme {
  QUILLARY_TBX_THEME_CLASS(PanelTheme, TTBXFlatTheme)
 public:
  using TTBXFlatTheme::TTBXFlatTheme;
  // Static because the theme object is made from its class by TBXSetTheme, and the tests set the
  // flag without holding an instance. SetUp and TearDown reset it.
  static inline bool SolidArea = false;
  TTBXFlatColors ColorTable() const override {
    TTBXFlatColors c = TTBXFlatTheme::ColorTable();
    c.Toolbar = kToolbar;
    // With no body of its own a normal item lets the toolbar background show inside its frame. The
    // disabled state below is the reverse: a body without a frame, which fills the area to its
    // edges.
    c.ItemBody[fisNormal] = clNone;
    c.ItemFrame[fisNormal] = kFrame;
    c.ItemBody[fisSelected] = kSelBody;
    c.ItemFrame[fisSelected] = kSelFrame;
    c.ItemBody[fisDisabled] = kDisBody;
    c.ItemFrame[fisDisabled] = clNone;
    return c;
  }
  void PaintDock(TCanvas*, const TRect&, const TRect&, Integer) override {}
  bool GetBooleanMetrics(Integer Index) override {
    // Only this one metric is answered here; the others keep the flat theme's values.
    return Index == TMB_SOLIDTOOLBARNCAREA ? SolidArea : TTBXFlatTheme::GetBooleanMetrics(Index);
  }
  TColor GetSystemColor(TColor aColor) override {
    // Gives captions a colour that the ink search can recognise exactly.
    return aColor == clBtnText ? kText : TTBXFlatTheme::GetSystemColor(aColor);
  }

 protected:
  ~PanelTheme() override = default;
};

// The same with another toolbar colour, to switch to.
class OtherPanelTheme : public PanelTheme {
  QUILLARY_TBX_THEME_CLASS(OtherPanelTheme, PanelTheme)
 public:
  using PanelTheme::PanelTheme;
  TTBXFlatColors ColorTable() const override {
    TTBXFlatColors c = PanelTheme::ColorTable();
    c.Toolbar = kOther;
    return c;
  }

 protected:
  ~OtherPanelTheme() override = default;
};

// A surface filled with one colour, read back as a picture of one letter per known colour.
struct Surface {
  TOwned<TBitmap> bmp;
  // The default size is two columns wider and one row higher than the 8 x 5 panel, so painting
  // outside the panel shows in the margin.
  explicit Surface(Integer w = 10, Integer h = 6, TColor aFill = kBefore) : bmp(MakeOwned<TBitmap>(w, h)) {
    bmp->Canvas()->Brush()->SetColor(aFill);
    bmp->Canvas()->FillRect(TRect{0, 0, w, h});
  }
  TCanvas* Canvas() const { return bmp->Canvas(); }
  HDC DC() const { return bmp->Handle(); }
  Cardinal At(Integer x, Integer y) const { return Cardinal(bmp->Canvas()->Pixels(x, y)); }
  // One line of letters per pixel row, from the top, each ended by a line break. An untouched
  // default surface gives six lines of ten dots, and a colour not in the table gives '?', so an
  // unexpected colour fails the comparison instead of passing for a known one.
  std::string Map() const {
    const std::map<Cardinal, char> letters = {
        {kToolbar, 'T'},  {kFrame, 'F'},   {kSelBody, 'S'},
        {kSelFrame, 'E'}, {kDisBody, 'D'}, {kPanel, 'p'},
        {kBefore, '.'},   {kOther, 'o'},   {ColorToRGB(clBtnShadow), 's'}};
    std::string s;
    for (Integer y = 0; y < bmp->Height(); ++y) {
      for (Integer x = 0; x < bmp->Width(); ++x) {
        auto it = letters.find(At(x, y));
        s += it == letters.end() ? '?' : it->second;
      }
      s += '\n';
    }
    return s;
  }
};

class ThemedPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    FSaved = TBXCurrentTheme();
    RegisterTBXTheme(u"PanelTest", &PanelTheme::StaticClass());
    RegisterTBXTheme(u"PanelTestOther", &OtherPanelTheme::StaticClass());
    // Made current before a test creates its controls, so that they start with this theme's
    // colours.
    TBXSetTheme(u"PanelTest");
    PanelTheme::SolidArea = false;
  }
  void TearDown() override {
    // Switches away first, so that neither test theme is current when it is unregistered.
    TBXSetTheme(FSaved);
    UnregisterTBXTheme(u"PanelTest");
    UnregisterTBXTheme(u"PanelTestOther");
    PanelTheme::SolidArea = false;
  }
  // A panel of 8 x 5 pixels in its own colour, without a bevel.
  static TOwned<TkwTBXPanel> Panel() {
    TOwned<TkwTBXPanel> p(NewObject<TkwTBXPanel>(nullptr));
    p->SetBounds(0, 0, 8, 5);
    // A bevel would add edge colours of the platform to the pictures.
    p->SetBevelOuter(bvNone);
    p->SetColor(kPanel);
    return p;
  }
  String FSaved;
};

TEST_F(ThemedPanels, DefaultsArePublished) {
  TOwned<TkwTBXPanel> p = Panel();
  EXPECT_TRUE(p->ThemeBackground());
  EXPECT_TRUE(p->Themed());
  EXPECT_FALSE(p->ButtonStyle());
  EXPECT_TRUE(p->DoubleBuffered());
  // Defaults as stored: ThemeBackground and Themed 1, ButtonStyle 0.
  const std::pair<const char16_t*, Integer> defaults[] = {
      {u"ThemeBackground", 1}, {u"Themed", 1}, {u"ButtonStyle", 0}};
  // The declared default must match the value of a new panel: form streaming leaves out a property
  // equal to its default, so a mismatch would lose a setting on loading.
  for (const auto& [name, value] : defaults) {
    SCOPED_TRACE(::testing::PrintToString(std::u16string(name)));
    PPropInfo info = GetPropInfo(p.get(), name);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Default, value);
    EXPECT_EQ(GetOrdProp(p.get(), info), value);
  }
  p->SetThemeBack(false);
  // Reads through the published property, which shows that it and the setter share one state.
  EXPECT_EQ(GetOrdProp(p.get(), GetPropInfo(p.get(), u"ThemeBackground")), 0);
}

struct PaintCase {
  const char* Name;
  // Solid is handed to the theme; the other three are set on the panel.
  bool ThemeBack, ButtonStyle, Enabled, Solid;
  const char* Picture;  // 10 x 6: the panel of 8 x 5 at the top left
};

TEST_F(ThemedPanels, PaintingFollowsBackgroundAndButtonStyle) {
  // ButtonStyle swaps the normal item colours for the selected ones (F and T become E and S), and
  // a disabled button takes the disabled body. ThemeBack decides only whether the inside is
  // painted by the theme. A solid toolbar area is filled with the button shadow colour, 's',
  // instead of the toolbar colour.
  const PaintCase cases[] = {
      {"toolbar", true, false, true, false,
       "FFFFFFFF..\n"
       "FTTTTTTF..\n"
       "FTTTTTTF..\n"
       "FTTTTTTF..\n"
       "FFFFFFFF..\n"
       "..........\n"},
      // Without the theme's background only the border is the theme's; the inside is the panel's.
      {"border only", false, false, true, false,
       "FFFFFFFF..\n"
       "FppppppF..\n"
       "FppppppF..\n"
       "FppppppF..\n"
       "FFFFFFFF..\n"
       "..........\n"},
      {"solid toolbar area", true, false, true, true,
       "FFFFFFFF..\n"
       "FssssssF..\n"
       "FssssssF..\n"
       "FssssssF..\n"
       "FFFFFFFF..\n"
       "..........\n"},
      {"button", true, true, true, false,
       "EEEEEEEE..\n"
       "ESSSSSSE..\n"
       "ESSSSSSE..\n"
       "ESSSSSSE..\n"
       "EEEEEEEE..\n"
       "..........\n"},
      {"button border only", false, true, true, false,
       "EEEEEEEE..\n"
       "EppppppE..\n"
       "EppppppE..\n"
       "EppppppE..\n"
       "EEEEEEEE..\n"
       "..........\n"},
      {"disabled button", true, true, false, false,
       "DDDDDDDD..\n"
       "DDDDDDDD..\n"
       "DDDDDDDD..\n"
       "DDDDDDDD..\n"
       "DDDDDDDD..\n"
       "..........\n"},
  };
  for (const PaintCase& c : cases) {
    SCOPED_TRACE(c.Name);
    PanelTheme::SolidArea = c.Solid;
    // A new panel for each case, so no setting carries over from the one before.
    TOwned<TkwTBXPanel> p = Panel();
    p->SetThemeBack(c.ThemeBack);
    p->SetButtonStyle(c.ButtonStyle);
    p->SetEnabled(c.Enabled);
    Surface s;
    p->PaintTo(s.Canvas());
    EXPECT_EQ(s.Map(), c.Picture);
  }
}

TEST_F(ThemedPanels, AnUnthemedPanelPaintsAsThePlatformPanel) {
  TOwned<TkwTBXPanel> p = Panel();
  p->SetThemed(false);
  // Text would appear in the picture as '?', so the expected letters also state that the caption
  // leaves no mark here.
  p->SetCaption(u"Hi");
  Surface s;
  p->PaintTo(s.Canvas());
  EXPECT_EQ(s.Map(),
            "pppppppp..\n"
            "pppppppp..\n"
            "pppppppp..\n"
            "pppppppp..\n"
            "pppppppp..\n"
            "..........\n");
}

// With double buffering the erase leaves the surface alone, as the later paint covers the whole
// panel. Without it the erase itself must fill the background: the theme's border and toolbar
// colour, or the plain panel colour when ThemeBack is off.
TEST_F(ThemedPanels, EraseBackgroundAnswersHandledAndPaintsOnlyWithoutDoubleBuffer) {
  struct Case {
    bool DoubleBuffered, ThemeBack;
    const char* Picture;
  } cases[] = {
      {true, true, "..........\n..........\n..........\n..........\n..........\n..........\n"},
      {true, false, "..........\n..........\n..........\n..........\n..........\n..........\n"},
      {false, true, "FFFFFFFF..\nFTTTTTTF..\nFTTTTTTF..\nFTTTTTTF..\nFFFFFFFF..\n..........\n"},
      // The platform's erase: the panel's colour.
      {false, false, "pppppppp..\npppppppp..\npppppppp..\npppppppp..\npppppppp..\n..........\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "double-buffered " << c.DoubleBuffered << ", background " << c.ThemeBack);
    TOwned<TkwTBXPanel> p = Panel();
    p->SetDoubleBuffered(c.DoubleBuffered);
    p->SetThemeBack(c.ThemeBack);
    Surface s;
    // The message carries the device context in WParam. The answer 1 tells the system that the
    // background needs no further erasing.
    EXPECT_EQ(p->Perform(WM_ERASEBKGND, reinterpret_cast<NativeInt>(s.DC())), 1);
    EXPECT_EQ(s.Map(), c.Picture);
  }
}

TEST_F(ThemedPanels, ErasingPaintsAtTheRectanglesCornerAndKeepsWhatTheThemeLeaves) {
  TOwned<TkwTBXPanel> p = Panel();
  p->SetThemeBack(false);
  Surface s(11, 7);
  // A pattern that the theme does not paint, so any pixel it loses shows.
  for (Integer y = 0; y < 7; ++y)
    for (Integer x = 0; x < 11; ++x) s.Canvas()->SetPixels(x, y, (x + y) % 2 ? kPanel : kBefore);
  // The rectangle is 8 x 5 and starts at 1,1. The checkerboard changes letter with every step
  // across or down, so even a shift by one pixel would show inside the border.
  p->EraseTBXBackground(s.DC(), TRect{1, 1, 9, 6});
  EXPECT_EQ(s.Map(),
            ".p.p.p.p.p.\n"
            "pFFFFFFFF.p\n"
            ".F.p.p.pFp.\n"
            "pFp.p.p.F.p\n"
            ".F.p.p.pFp.\n"
            "pFFFFFFFF.p\n"
            ".p.p.p.p.p.\n");

  // While the panel is being destroyed nothing is painted.
  Surface t;
  p->SetThemeBack(true);
  // Sets the destroying state while the object still exists, so the erase can be called in it.
  // ThemeBack is on, so the state alone keeps the surface empty.
  p->Destroying();
  p->EraseTBXBackground(t.DC(), TRect{0, 0, 8, 5});
  EXPECT_EQ(t.Map(), Surface().Map());
}

TEST_F(ThemedPanels, TheSharedBitmapIsMadeAgainAfterAPanelIsFreed) {
  // Holds only if the panels of earlier tests have been freed, since freeing a panel drops the
  // bitmap.
  ASSERT_EQ(TkwTBXPanel::BackgroundBitmap(), nullptr);
  TOwned<TkwTBXPanel> a = Panel();
  TOwned<TkwTBXPanel> b = Panel();
  // Larger than the first panel, so the shared bitmap has to grow when this one is painted.
  b->SetBounds(0, 0, 12, 7);
  Surface first(14, 8);
  a->PaintTo(first.Canvas());
  TBitmap* shared = TkwTBXPanel::BackgroundBitmap();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->PixelFormat(), pf32bit);
  b->PaintTo(first.Canvas());
  // The same object is resized, not replaced, so both panels go on using one bitmap.
  EXPECT_EQ(TkwTBXPanel::BackgroundBitmap(), shared);
  EXPECT_EQ(shared->Width(), 12);

  // Frees the bitmap although the other panel still lives; that panel makes a new one at its next
  // paint, 8 wide for itself and no longer 12.
  b.reset();
  EXPECT_EQ(TkwTBXPanel::BackgroundBitmap(), nullptr);
  Surface again;
  a->PaintTo(again.Canvas());
  ASSERT_NE(TkwTBXPanel::BackgroundBitmap(), nullptr);
  EXPECT_EQ(TkwTBXPanel::BackgroundBitmap()->Width(), 8);
  EXPECT_EQ(again.Map(),
            "FFFFFFFF..\n"
            "FTTTTTTF..\n"
            "FTTTTTTF..\n"
            "FTTTTTTF..\n"
            "FFFFFFFF..\n"
            "..........\n");
  a.reset();
  EXPECT_EQ(TkwTBXPanel::BackgroundBitmap(), nullptr);
}

// Where pixels other than the background show within aArea, and whether one is in aText exactly.
struct Ink {
  // Right and Bottom are exclusive: ink at x = 4 to 9 gives Left 4 and Right 10, a width of 6.
  // With no ink found Right stays -1, below Left.
  Integer Left = 1 << 20, Right = -1, Top = 1 << 20, Bottom = -1;
  bool TextColour = false;
};
Ink InkOf(const Surface& s, Cardinal aBackground, const TRect& aArea, Cardinal aText = kText) {
  Ink ink;
  for (Integer y = aArea.Top; y < aArea.Bottom; ++y)
    for (Integer x = aArea.Left; x < aArea.Right; ++x)
      if (s.At(x, y) != aBackground) {
        ink.Left = std::min(ink.Left, x);
        ink.Right = std::max(ink.Right, x + 1);
        ink.Top = std::min(ink.Top, y);
        ink.Bottom = std::max(ink.Bottom, y + 1);
        // Smoothed edges of letters blend with the background, so only a fully covered pixel
        // matches exactly.
        ink.TextColour |= s.At(x, y) == aText;
      }
  return ink;
}

TEST_F(ThemedPanels, TheCaptionStandsByAlignmentFourPixelsInFromTheLeft) {
  constexpr Integer W = 80, H = 24;
  // Indexed by the alignment value, so the results can be compared after the loop.
  Ink seen[3];
  for (TAlignment a : {taLeftJustify, taRightJustify, taCenter}) {
    TOwned<TkwTBXPanel> p = Panel();
    p->SetBounds(0, 0, W, H);
    p->SetThemeBack(true);
    p->SetCaption(u"HI");
    p->Font()->SetHeight(-16);  // large enough for stems of full coverage
    p->SetAlignment(a);
    Surface s(W, H);
    p->PaintTo(s.Canvas());
    // The border stays the theme's; the caption lies inside it, in the theme's text colour.
    EXPECT_EQ(s.At(0, 0), Cardinal(kFrame));
    // Leaves out the one pixel border, which would otherwise count as ink and stretch the bounds
    // to the full panel.
    const Ink ink = InkOf(s, kToolbar, TRect{1, 1, W - 1, H - 1});
    EXPECT_TRUE(ink.TextColour);
    // One line, about the middle from top to bottom.
    EXPECT_LE(std::abs((ink.Top + ink.Bottom) - H), 6);
    seen[a] = ink;
  }
  const Ink& left = seen[taLeftJustify];
  const Ink& right = seen[taRightJustify];
  const Ink& centre = seen[taCenter];
  // The text starts at 4, and the first letter may keep up to two blank columns of its own.
  EXPECT_GE(left.Left, 4);
  EXPECT_LE(left.Left, 6);
  EXPECT_GE(right.Right, W - 3);
  EXPECT_LE(right.Right, W);
  // Centred in what is left after the 4 pixels: the middle of 4 .. W.
  EXPECT_LE(std::abs((centre.Left + centre.Right) - (4 + W)), 3);
  // Equal widths show that neither alignment cuts off a letter.
  EXPECT_EQ(left.Right - left.Left, centre.Right - centre.Left);
}

TEST_F(ThemedPanels, ThemeChangesRepaintOnTheViewChangeStepOnly) {
  TOwned<TkwTBXPanel> panel = Panel();
  TOwned<TkwTBXSplitter> splitter(NewObject<TkwTBXSplitter>(nullptr));
  for (TControl* c : std::vector<TControl*>{panel.get(), splitter.get()}) {
    SCOPED_TRACE(c == panel.get() ? "panel" : "splitter");
    for (NativeInt step : {TSC_BEFOREVIEWCHANGE, TSC_VIEWCHANGE, TSC_AFTERVIEWCHANGE}) {
      const Integer before = c->InvalidateCount();
      // Sends a single step straight to the control, so its effect is counted apart from the other
      // two.
      c->Perform(TBM_THEMECHANGE, step, 1);
      EXPECT_EQ(c->InvalidateCount() - before, step == TSC_VIEWCHANGE ? 1 : 0) << step;
    }
  }
  const Integer before = panel->InvalidateCount();
  panel->SetEnabled(false);
  // At least one repaint is required, because the enabled state decides which colours the theme
  // uses.
  EXPECT_GT(panel->InvalidateCount(), before);
}

TEST_F(ThemedPanels, AThemedAlignmentPanelTakesTheNewToolbarColourOnTheViewChangeStep) {
  TOwned<TkwAlignmentPanel> themed(NewObject<TkwAlignmentPanel>(nullptr));
  TOwned<TkwAlignmentPanel> plain(NewObject<TkwAlignmentPanel>(nullptr));
  EXPECT_TRUE(themed->Themed());
  EXPECT_EQ(themed->Color(), kToolbar);
  // Switched off before its colour is set, so the colour is the panel's own and must survive the
  // theme change.
  plain->SetThemed(false);
  plain->SetColor(kPanel);
  // Told after the panels, so it sees each step's outcome.
  std::vector<TColor> colours;
  TOwned<TControl> watcher(NewObject<TControl>(nullptr));
  watcher->SetMessageHandler(TBM_THEMECHANGE, [&](TMessage&) {
    colours.push_back(themed->Color());
    colours.push_back(plain->Color());
  });
  AddThemeNotification(watcher.get());
  TBXSetTheme(u"PanelTestOther");
  // The watcher is freed at the end of the test, and TearDown switches the theme once more, so it
  // must not stay registered.
  RemoveThemeNotification(watcher.get());
  // One pair per step, themed panel first. The themed one still has the old colour at the first
  // step and the new one from the second on.
  EXPECT_EQ(colours, (std::vector<TColor>{kToolbar, kPanel, kOther, kPanel, kOther, kPanel}));
  // Themed again, it takes the theme's colour at once.
  plain->SetThemed(true);
  EXPECT_EQ(plain->Color(), kOther);
}

TEST_F(ThemedPanels, ASplitterIsPaintedAsAToolbarBackgroundWhenThemed) {
  for (bool themed : {true, false}) {
    TOwned<TkwTBXSplitter> splitter(NewObject<TkwTBXSplitter>(nullptr));
    splitter->SetBounds(0, 0, 3, 4);
    // Set in both rounds: the themed splitter paints over it with the toolbar colour, while the
    // plain one shows it.
    splitter->SetColor(kPanel);
    splitter->SetThemed(themed);
    Surface s(5, 5);
    splitter->PaintTo(s.Canvas());
    EXPECT_EQ(s.Map(),
              themed ? "TTT..\nTTT..\nTTT..\nTTT..\n.....\n" : "ppp..\nppp..\nppp..\nppp..\n.....\n");
  }
}

TEST_F(ThemedPanels, ACloseButtonDrawsItsCrossAsHighAsItLessSixPixels) {
  TOwned<TkwTBXCloseButton> button(NewObject<TkwTBXCloseButton>(nullptr));
  button->SetBounds(0, 0, 18, 20);
  EXPECT_TRUE(button->Flat());
  Surface painted(18, 20);
  button->PaintTo(painted.Canvas());
  // The plain flat button with the cross drawn at the expected height and place.
  auto reference = [&](Integer aFontHeight) {
    Surface s(18, 20);
    TOwned<TSpeedButton> plain(NewObject<TSpeedButton>(nullptr));
    plain->SetBounds(0, 0, 18, 20);
    plain->SetFlat(true);
    plain->PaintTo(s.Canvas());
    TCanvas* c = s.Canvas();
    c->Font()->SetHeight(aFontHeight);
    c->Font()->SetColor(kText);
    c->Brush()->SetStyle(bsClear);
    c->TextOut((18 - c->TextWidth(u"X")) / 2, 2, u"X");
    return s;
  };
  Surface expected = reference(14);
  EXPECT_EQ(painted.bmp->Handle()->Pixels(), expected.bmp->Handle()->Pixels());
  // One pixel less in height must give another picture, which shows that the comparison above can
  // tell such sizes apart.
  EXPECT_NE(painted.bmp->Handle()->Pixels(), reference(13).bmp->Handle()->Pixels());
  // The cross shows, below y = 2.
  const Ink ink = InkOf(painted, painted.At(0, 19), TRect{0, 0, 18, 20});
  EXPECT_GE(ink.Top, 2);
  // Needed beside the check of Top, which an empty result would pass with its large starting
  // value.
  EXPECT_GT(ink.Right, ink.Left);
}

}  // namespace
}  // namespace quillary
