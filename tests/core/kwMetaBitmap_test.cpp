// Drawn pictures: rendering at a resolution, the inclusive primitives and the wizard pictograms.
#include "core/kwMetaBitmap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>

#include "platform/base/strings.h"
#include "platform/os/screen.h"

namespace quillary {
namespace {

// Pixels come back as 0x00BBGGRR, so red is in the low byte and aqua, green plus blue, is
// 0xFFFF00.
constexpr Cardinal kWhite = 0xFFFFFF, kRed = 0x0000FF, kGrey = 0x808080, kAqua = 0xFFFF00, kNavy = 0x800000,
                   kBlack = 0;

// A 16 x 16 design on yellow that remembers what its canvas held when Draw began.
class TProbePicture : public TkwMetaBitmap {
  QUILLARY_CLASS(TProbePicture, TkwMetaBitmap)
 public:
  TProbePicture() {
    SetWidth(16);
    SetHeight(16);
    SetBackgroundColor(clYellow);
  }
  // Static because kwDrawMetaBitmap gets a class, not an instance, and makes the picture itself;
  // the test has no object to ask afterwards.
  static inline std::vector<Cardinal> Seen;

 protected:
  void Draw(TCanvas* aCanvas) override {
    Seen.clear();
    const TRect r = aCanvas->ClipRect();
    for (Integer y = r.Top; y < r.Bottom; ++y)
      for (Integer x = r.Left; x < r.Right; ++x) Seen.push_back(Cardinal(aCanvas->Pixels(x, y)));
    // Both corners are the design's last pixel. It is painted after the reading above, so Seen
    // holds the bare background.
    kwFillRectDPI(aCanvas, 15, 15, 15, 15, clRed, CurrentPPI());
  }
};

TEST(KwMetaBitmap, RendersItsDesignSizeAtTheResolutionOnTheBackground) {
  // The small starting size shows that drawing resizes the bitmap: 16 * 144 / 96 = 24.
  auto bitmap = MakeOwned<TBitmap>(3, 3);
  kwDrawMetaBitmap(&TProbePicture::StaticClass(), bitmap.get(), 144);
  ASSERT_EQ(bitmap->Width(), 24);
  ASSERT_EQ(bitmap->Height(), 24);
  ASSERT_EQ(TProbePicture::Seen.size(), 24u * 24u);
  for (Cardinal c : TProbePicture::Seen) ASSERT_EQ(c, Cardinal(clYellow));
  // The design's last pixel: its coordinate 15 scales to 22.5, rounded to the even 22.
  EXPECT_EQ(Cardinal(bitmap->Canvas()->Pixels(21, 21)), Cardinal(clYellow));
  EXPECT_EQ(Cardinal(bitmap->Canvas()->Pixels(22, 22)), kRed);
  // Both corners scale to 22, so one pixel is painted and the last row and column keep the
  // background.
  EXPECT_EQ(Cardinal(bitmap->Canvas()->Pixels(23, 23)), Cardinal(clYellow));
}

TEST(KwMetaBitmap, ScreenResolutionWhenNoneIsGiven) {
  // At 120 the 16 design pixels become 16 * 120 / 96 = 20. The screen object is shared, so 96 is
  // put back below before other tests render.
  DefaultScreen().SetPixelsPerInch(120);
  auto bitmap = MakeOwned<TBitmap>();
  kwDrawMetaBitmap(&TProbePicture::StaticClass(), bitmap.get(), 0);
  EXPECT_EQ(bitmap->Width(), 20);
  TOwned<TBitmap> made(kwGetMetaBitmap(&TProbePicture::StaticClass()));
  EXPECT_EQ(made->Height(), 20);
  DefaultScreen().SetPixelsPerInch(96);
  // Nothing happens to a nil bitmap.
  kwDrawMetaBitmap(&TProbePicture::StaticClass(), nullptr, 0);
}

TEST(KwMetaBitmap, ClassesThatAreNoDrawnPictureOrCannotBeMadeAreRefused) {
  auto bitmap = MakeOwned<TBitmap>();
  EXPECT_THROW(kwDrawMetaBitmap(&TBitmap::StaticClass(), bitmap.get(), 96), EInvalidCast);
  EXPECT_THROW(kwGetMetaBitmap(nullptr), EInvalidCast);
  // The class is a drawn picture this time, but an abstract one, so the error differs from the
  // cast failures above.
  EXPECT_THROW(kwGetMetaBitmap(&TkwWizardBitmap::StaticClass()), EAbstractError);
}

// ---- primitives

struct Surface {
  // bmp must stay declared before c, which is initialised from it.
  TOwned<TBitmap> bmp = MakeOwned<TBitmap>(48, 48);
  TCanvas* c = bmp->Canvas();
  Surface() {
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect{0, 0, 48, 48});
  }
  // The bounds of the pixels that are not white; empty when there are none.
  TRect Painted() {
    // Starts inside out, so the first painted pixel replaces all four sides. The + 1 below makes
    // Right and Bottom exclusive: a lone pixel at (3, 3) gives {3, 3, 4, 4}.
    TRect r{48, 48, 0, 0};
    for (Integer y = 0; y < 48; ++y)
      for (Integer x = 0; x < 48; ++x)
        if (Cardinal(c->Pixels(x, y)) != kWhite) {
          r.Left = std::min(r.Left, x), r.Top = std::min(r.Top, y);
          r.Right = std::max(r.Right, x + 1), r.Bottom = std::max(r.Bottom, y + 1);
        }
    // With nothing painted Left is still 48 and Right 0, which is turned into the empty rectangle.
    return r.Left < r.Right ? r : TRect{};
  }
  Integer PaintedCount() {
    Integer n = 0;
    for (Integer y = 0; y < 48; ++y)
      for (Integer x = 0; x < 48; ++x) n += Cardinal(c->Pixels(x, y)) != kWhite;
    return n;
  }
};

// The drawing calls include both end points while the expected bounds are exclusive at right and
// bottom: a line from 2 to 6 paints 5 pixels and ends at 7. With a resolution the end points are
// scaled first and included afterwards. At 192 dpi a fill from 10 to 20 covers 20 to 40, 21 * 21 =
// 441 pixels, and at 144 dpi a line from 2 to 8 covers 3 to 12, 10 pixels.
TEST(KwPrimitives, CoordinatesIncludeBothEnds) {
  struct Case {
    const char* Name;
    std::function<void(TCanvas*)> Draw;
    TRect Bounds;
    // A negative value skips the pixel count, as for the ellipse, where just the bounds are
    // checked.
    Integer Count;
  } cases[] = {
      {"point", [](TCanvas* c) { kwLine(c, 3, 3, 3, 3, clRed); }, {3, 3, 4, 4}, 1},
      {"horizontal", [](TCanvas* c) { kwLine(c, 2, 5, 6, 5, clRed); }, {2, 5, 7, 6}, 5},
      {"horizontal backwards", [](TCanvas* c) { kwLine(c, 6, 5, 2, 5, clRed); }, {2, 5, 7, 6}, 5},
      {"vertical", [](TCanvas* c) { kwLine(c, 4, 1, 4, 3, clRed); }, {4, 1, 5, 4}, 3},
      {"vertical backwards", [](TCanvas* c) { kwLine(c, 4, 3, 4, 1, clRed); }, {4, 1, 5, 4}, 3},
      {"fill one pixel", [](TCanvas* c) { kwFillRect(c, 0, 0, 0, 0, clRed); }, {0, 0, 1, 1}, 1},
      {"fill", [](TCanvas* c) { kwFillRect(c, 1, 2, 3, 4, clRed); }, {1, 2, 4, 5}, 9},
      {"frame", [](TCanvas* c) { kwFrameRect(c, 1, 2, 4, 5, clRed); }, {1, 2, 5, 6}, 12},
      {"ellipse", [](TCanvas* c) { kwEllipse(c, 2, 2, 12, 8, clRed); }, {2, 2, 13, 9}, -1},
      {"fill at 192 dpi",
       [](TCanvas* c) { kwFillRectDPI(c, 10, 10, 20, 20, clRed, 192); },
       {20, 20, 41, 41},
       441},
      {"line at 144 dpi", [](TCanvas* c) { kwLineDPI(c, 2, 2, 8, 2, clRed, 144); }, {3, 3, 13, 4}, 10},
      {"frame at 192 dpi", [](TCanvas* c) { kwFrameRectDPI(c, 1, 1, 2, 2, clRed, 192); }, {2, 2, 5, 5}, 8},
  };
  for (const Case& k : cases) {
    Surface s;
    k.Draw(s.c);
    EXPECT_EQ(s.Painted(), k.Bounds) << k.Name;
    if (k.Count >= 0) {
      EXPECT_EQ(s.PaintedCount(), k.Count) << k.Name;
    }
  }
}

TEST(KwPrimitives, FloodFillTakesTheAreaOfTheStartingColour) {
  Surface s;
  kwFrameRect(s.c, 2, 2, 10, 10, clBlack);
  // The frame occupies 2 to 10, so the fill is held to 3 through 9.
  kwFloodFill(s.c, 5, 5, clAqua);
  EXPECT_EQ(Cardinal(s.c->Pixels(3, 3)), kAqua);
  EXPECT_EQ(Cardinal(s.c->Pixels(9, 9)), kAqua);
  EXPECT_EQ(Cardinal(s.c->Pixels(2, 2)), kBlack);
  EXPECT_EQ(Cardinal(s.c->Pixels(1, 1)), kWhite);
  // Starting outside the frame, the fill takes the white area up to the far corner; the aqua
  // inside has another colour and stays.
  kwFloodFillDPI(s.c, 0, 0, clNavy, 96);
  EXPECT_EQ(Cardinal(s.c->Pixels(47, 47)), kNavy);
  EXPECT_EQ(Cardinal(s.c->Pixels(3, 3)), kAqua);
}

TEST(KwPrimitives, TextPlacement) {
  auto setUp = [](Surface& s) {
    s.c->Font()->SetName(u"DejaVu Sans");
    s.c->Font()->SetSize(8);
    s.c->Brush()->SetStyle(bsClear);
  };
  {
    Surface s;
    setUp(s);
    kwTextOutJustified(s.c, 20, 20, u"Mm", taCenter);
    kwTextOutJustifiedDPI(s.c, 20, 20, u"Mm", taCenter, 192);
    EXPECT_EQ(s.PaintedCount(), 0);  // centred text is not drawn
  }
  {
    Surface s;
    setUp(s);
    const Integer width = s.c->TextWidth(u"Mm");
    kwTextOutJustified(s.c, 30, 20, u"Mm", taRightJustify);
    const TRect r = s.Painted();
    EXPECT_LE(r.Right, 31);  // it ends at x
    // 30 is the last column the text may use, so a text of this width starts no further left than
    // 30 - width + 1.
    EXPECT_GE(r.Left, 30 - width + 1);
    EXPECT_GE(r.Top, 18);
  }
  {
    // Plain text starts one pixel left of and two above the point; at 192 dpi the point doubles.
    Surface plain, scaled;
    setUp(plain);
    setUp(scaled);
    kwTextOut(plain.c, 11, 12, u"H");
    kwTextOutDPI(scaled.c, 11, 12, u"H", 192);
    // Both surfaces use the same font, so glyph bearings and the fixed offsets cancel out in the
    // differences and only the shift of the point is left.
    const TRect a = plain.Painted(), b = scaled.Painted();
    EXPECT_EQ(b.Left - a.Left, 22 - 11);
    EXPECT_EQ(b.Top - a.Top, 24 - 12);
    EXPECT_GE(a.Left, 10);
    EXPECT_GE(a.Top, 10);
  }
}

TEST(KwPrimitives, TextRectClipsOnlyWhatDoesNotFit) {
  Surface s;
  s.c->Font()->SetName(u"DejaVu Sans");
  s.c->Font()->SetSize(8);
  s.c->Font()->SetColor(clBlack);
  // The four numbers are left, top, width and height, so the rectangle ends at 10 on both axes.
  kwTextRect(s.c, 4, 4, 6, 6, u"WWWW");  // too small: clipped, background white
  const TRect clipped = s.Painted();
  EXPECT_GE(clipped.Left, 4);
  EXPECT_LE(clipped.Right, 10);
  EXPECT_LE(clipped.Bottom, 10);
  EXPECT_GT(s.PaintedCount(), 0);
  // A white font gets a black background.
  s.c->Font()->SetColor(clWhite);
  kwTextRect(s.c, 20, 30, 6, 6, u"WWWW");
  EXPECT_EQ(Cardinal(s.c->Pixels(20, 30)), kBlack);
}

// ---- pictograms

enum TPictogram { pgFunnel, pgDataBox, pgMainDataBox, pgSortBox, pgSortedHighlighted };

// One class serves the five pictograms. A rendering creates its own instance, so Kind and Rows are
// static and must be set before it; Render() does that.
class TPictograms : public TkwWizardBitmap {
  QUILLARY_CLASS(TPictograms, TkwWizardBitmap)
 public:
  TPictograms() {
    SetWidth(70);
    SetHeight(52);
    SetBackgroundColor(clBtnFace);
  }
  static inline TPictogram Kind = pgFunnel;
  static inline Integer Rows = 3;

 protected:
  void Draw(TCanvas* aCanvas) override {
    switch (Kind) {
      case pgFunnel:
        DrawFunnel(aCanvas, 2, 2);
        break;
      case pgDataBox:
        DrawDataBox(aCanvas, 2, 2, true, false, true);
        break;
      case pgMainDataBox:
        DrawMainDataBox(aCanvas, 2, 2, 4, 7, {false, true});
        break;
      case pgSortBox:
        DrawSortBox(aCanvas, 2, 2, Rows, false, false);
        break;
      case pgSortedHighlighted:
        DrawSortBox(aCanvas, 2, 2, Rows, true, true);
        break;
    }
  }
};

TOwned<TBitmap> Render(TPictogram aKind, Integer aRows = 3) {
  TPictograms::Kind = aKind;
  TPictograms::Rows = aRows;
  auto bitmap = MakeOwned<TBitmap>();
  kwDrawMetaBitmap(&TPictograms::StaticClass(), bitmap.get(), 96);
  return bitmap;
}

// FNV-1a over the pixels outside the areas that vary (text, random bars).
uint64_t Checksum(TBitmap* aBitmap, const std::vector<TRect>& aSkip) {
  uint64_t h = 1469598103934665603ull;
  for (Integer y = 0; y < aBitmap->Height(); ++y)
    for (Integer x = 0; x < aBitmap->Width(); ++x) {
      bool skip = false;
      for (const TRect& r : aSkip) skip |= x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
      // A skipped pixel is hashed as zero, not left out, so the pixels after it keep their place
      // in the sequence.
      const uint32_t p = skip ? 0 : aBitmap->ScanLine(y)[x];
      // Bytes are taken from the value, lowest first, which keeps the sum independent of the
      // machine's byte order.
      for (int shift = 0; shift < 32; shift += 8) h = (h ^ (p >> shift & 0xFF)) * 1099511628211ull;
    }
  return h;
}

// Where the sort box's texts go: row numbers and the three columns, with room for any font.
std::vector<TRect> SortBoxTexts(Integer aRows) {
  std::vector<TRect> r;
  // Each row is 12 pixels high; with the box drawn at (2, 2) row 0 covers x 6 to 69 and y 10 to
  // 22, ends excluded.
  for (Integer i = 0; i < aRows; ++i) r.push_back(TRect{2 + 4, 2 + 8 + 12 * i, 2 + 67, 2 + 20 + 12 * i});
  return r;
}

// The cells' bars of the main data box drawn at (2, 2): 4 columns, 7 rows.
std::vector<TRect> MainDataBoxBars() {
  // Cells are 12 pixels apart across and 4 down. The first bar is {8, 11, 16, 12}: eight wide, the
  // longest a bar gets, and one high.
  std::vector<TRect> r;
  for (Integer i = 0; i < 4; ++i)
    for (Integer j = 0; j < 7; ++j)
      r.push_back(TRect{2 + 6 + 12 * i, 2 + 9 + 4 * j, 2 + 14 + 12 * i, 2 + 10 + 4 * j});
  return r;
}

std::filesystem::path PictureFolder() {
  // The initialiser of a static runs once, so the folder is made and its path printed one time per
  // run.
  static const std::filesystem::path folder = [] {
    auto p = std::filesystem::temp_directory_path() / "quillary-pictograms";
    std::filesystem::create_directories(p);
    std::cout << "Pictograms to look at: " << p.string() << "\n";
    return p;
  }();
  return folder;
}

TEST(KwWizardBitmap, PictogramsToLookAtWithStableChecksums) {
  struct Case {
    const char* File;
    TPictogram Kind;
    Integer Rows;
    std::vector<TRect> Skip;
    uint64_t Sum;
  } cases[] = {
      {"funnel.png", pgFunnel, 0, {}, 0x8317372b200089dull},
      {"data_box.png", pgDataBox, 0, {}, 0xf6fdaa1ec50d7cdbull},
      {"main_data_box.png", pgMainDataBox, 0, MainDataBoxBars(), 0x9719ff5a62df66e3ull},
      {"sort_box.png", pgSortBox, 3, SortBoxTexts(3), 0x7354124d9f1cddcbull},
      {"sort_box_sorted_highlighted.png", pgSortedHighlighted, 4, SortBoxTexts(4), 0xe4e5956861be30caull},
  };
  for (const Case& c : cases) {
    TOwned<TBitmap> b = Render(c.Kind, c.Rows);
    // Saved before the comparison, so that the picture can be looked at when the sum differs; the
    // message then prints the sum found in the table's notation.
    b->SaveToFile(UTF8ToString((PictureFolder() / c.File).string()));
    EXPECT_EQ(Checksum(b.get(), c.Skip), c.Sum) << c.File << " 0x" << std::hex << Checksum(b.get(), c.Skip);
  }
}

TEST(KwWizardBitmap, FunnelGeometry) {
  TOwned<TBitmap> b = Render(pgFunnel);
  auto at = [&](Integer x, Integer y) { return Cardinal(b->Canvas()->Pixels(2 + x, 2 + y)); };
  EXPECT_EQ(at(13, 31), kBlack);  // the spout's bottom line
  EXPECT_EQ(at(16, 31), kBlack);
  EXPECT_EQ(at(14, 13), kAqua);  // flooded body
  EXPECT_EQ(at(14, 20), kAqua);
  EXPECT_EQ(at(12, 27), kBlack);  // the spout's sides
  EXPECT_EQ(at(18, 27), kGrey);
  EXPECT_EQ(at(24, 3), 0xC0C0C0u);  // the rim's highlights
  EXPECT_EQ(at(9, 4), kAqua);
}

TEST(KwWizardBitmap, MainDataBoxBarsVaryBetweenFiveAndEightPixels) {
  // Bar lengths are random, so one rendering proves little. Each round also checks that two
  // renderings agree once the bars are masked.
  for (int round = 0; round < 4; ++round) {
    TOwned<TBitmap> b = Render(pgMainDataBox);
    EXPECT_EQ(Checksum(b.get(), MainDataBoxBars()), Checksum(Render(pgMainDataBox).get(), MainDataBoxBars()));
    for (const TRect& bar : MainDataBoxBars()) {
      Integer grey = 0;
      for (Integer x = bar.Left; x < bar.Right; ++x)
        grey += Cardinal(b->Canvas()->Pixels(x, bar.Top)) == kGrey;
      EXPECT_GE(grey, 5);
      EXPECT_LE(grey, 8);
      EXPECT_EQ(Cardinal(b->Canvas()->Pixels(bar.Left, bar.Top)), kGrey);
    }
  }
}

TEST(KwWizardBitmap, SortBoxDrawsAtMostFourRows) {
  TOwned<TBitmap> four = Render(pgSortedHighlighted, 4), six = Render(pgSortedHighlighted, 6);
  // Nothing is masked: texts are compared as well, so asking for six rows must give the same
  // pixels as four.
  EXPECT_EQ(Checksum(four.get(), {}), Checksum(six.get(), {}));
  // Highlighted rows have aqua bands from x 3; the title is navy.
  EXPECT_EQ(Cardinal(four->Canvas()->Pixels(2 + 3, 2 + 7 + 36)), kAqua);
  EXPECT_EQ(Cardinal(four->Canvas()->Pixels(2 + 30, 2 + 2)), kNavy);
  TOwned<TBitmap> none = Render(pgSortBox, 0);
  EXPECT_EQ(Cardinal(none->Canvas()->Pixels(2 + 30, 2 + 20)), kWhite);
}

}  // namespace
}  // namespace quillary
