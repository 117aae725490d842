// The drawing helpers: font list, device-compatible and metafile canvases, device-independent
// copies, transparent drawing, rotation and the fit-to-box scale.
#include "core/kwUtilsGraphics.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/strings.h"
#include "platform/os/screen.h"

namespace quillary {
namespace {

// Colours hold red in the lowest byte and blue in the third. The raw context pixels and the rows
// of a device-independent bitmap further down use other orders, so these constants do not fit
// there.
constexpr Cardinal kRed = 0x0000FF, kBlue = 0xFF0000, kWhite = 0xFFFFFF, kGreen = 0x00FF00, kBlack = 0;

// The caller owns the result. Its brush keeps aColor, so a later FillRect on the same canvas needs
// a new brush colour first.
TOwned<TBitmap> FilledBitmap(Integer aWidth, Integer aHeight, TColor aColor) {
  auto b = MakeOwned<TBitmap>(aWidth, aHeight);
  b->Canvas()->Brush()->SetColor(aColor);
  b->Canvas()->FillRect(TRect{0, 0, aWidth, aHeight});
  return b;
}

Cardinal At(TBitmap* aBitmap, Integer x, Integer y) {
  return Cardinal(aBitmap->Canvas()->Pixels(x, y));
}

// A context that cannot stretch bitmaps, as some printer drivers.
class TNoStretchContext : public TDeviceContext {
 public:
  using TDeviceContext::TDeviceContext;
  // Zero clears all raster capabilities, which sends kwDrawTransparentDIBitmap down its path for
  // devices without stretching.
  Integer RasterCaps() const override { return 0; }
};

// ---- font list

class TFaceFeed : public TkwFontList {
 public:
  TFaceFeed() = default;
  // Hands one face straight to AddFace, so the test fixes the order and character sets itself and
  // does not depend on installed fonts.
  void Feed(const String& aName, Byte aCharSet, Byte aType) {
    AddFace(TFontFamilyInfo{aName, aCharSet, aType});
  }
};

TEST(KwFontList, SkipsVerticalFacesAndFoldsRepeatedFacesIntoTheDefaultCharset) {
  auto list = MakeOwned<TFaceFeed>();
  list->Feed(u"@Mincho", SHIFTJIS_CHARSET, TRUETYPE_FONTTYPE);
  // The extra high bits must be masked away: 0xFC & 7 is 4, which is TRUETYPE_FONTTYPE.
  list->Feed(u"Sans", ANSI_CHARSET, 0xFC | TRUETYPE_FONTTYPE);
  list->Feed(u"SANS", RUSSIAN_CHARSET, TRUETYPE_FONTTYPE);
  list->Feed(u"Sans", GREEK_CHARSET, TRUETYPE_FONTTYPE);
  list->Feed(u"Courier", EASTEUROPE_CHARSET, RASTER_FONTTYPE);
  list->Feed(u"Sans", ANSI_CHARSET, TRUETYPE_FONTTYPE);  // not adjacent to the first: a new line
  ASSERT_EQ(list->Count(), 3);
  EXPECT_EQ(list->GetFontInfo(0)->FontName(), u"Sans");
  EXPECT_EQ(list->GetFontInfo(0)->CharSet(), DEFAULT_CHARSET);
  EXPECT_EQ(list->GetFontInfo(0)->FontType(), TRUETYPE_FONTTYPE);  // low three bits only
  EXPECT_EQ(list->GetFontInfo(1)->CharSet(), EASTEUROPE_CHARSET);
  EXPECT_EQ(list->GetFontInfo(2)->CharSet(), ANSI_CHARSET);
}

TEST(KwFontList, TheDesktopsFamiliesOncePerNameSortedWithoutVerticalFaces) {
  TOwned<TkwFontList> list = TkwFontList::CreateList(nullptr);
  ASSERT_GT(list->Count(), 0);
  bool dejaVu = false;
  for (Integer i = 0; i < list->Count(); ++i) {
    const String name = list->Strings(i);
    EXPECT_NE(name[0], u'@');
    EXPECT_EQ(list->GetFontInfo(i)->FontName(), name);
    // Neighbours must differ without regard to case and stand in order. In a sorted list that
    // rules out repeated names anywhere, not just side by side.
    if (i > 0) {
      EXPECT_FALSE(AnsiSameText(list->Strings(i - 1), name)) << UTF8Encode(name);
      EXPECT_LE(AnsiCompareText(list->Strings(i - 1), name), 0);
    }
    if (name == u"DejaVu Sans") {
      dejaVu = true;
      // It covers Latin, Cyrillic and Greek letters: several character sets, one line.
      EXPECT_EQ(list->GetFontInfo(i)->CharSet(), DEFAULT_CHARSET);
      EXPECT_TRUE(list->GetFontInfo(i)->IsTrueTypeFont());
    }
  }
  // The test needs DejaVu Sans among the fonts of the machine it runs on.
  EXPECT_TRUE(dejaVu);
}

// The TrueType flag wins over the device flag: with both set, the font counts as TrueType and not
// as a device font. A raster font is neither.
TEST(KwFontInfo, KindFromTheTypeFlags) {
  struct Case {
    Byte Type;
    bool TrueType, Device;
  } cases[] = {{0, false, false},
               {RASTER_FONTTYPE, false, false},
               {DEVICE_FONTTYPE, false, true},
               {TRUETYPE_FONTTYPE, true, false},
               {DEVICE_FONTTYPE | TRUETYPE_FONTTYPE, true, false}};
  auto info = MakeOwned<TkwFontInfo>();
  for (const Case& c : cases) {
    info->SetFontType(c.Type);
    EXPECT_EQ(info->IsTrueTypeFont(), c.TrueType) << int(c.Type);
    EXPECT_EQ(info->IsDeviceFont(), c.Device) << int(c.Type);
  }
}

// ---- canvases

TEST(KwDeviceCompatibleCanvas, StartsWhiteAndRendersUnstretchedAtTheTopLeftCorner) {
  TDeviceContext reference(20, 20);  // black
  HPALETTE ownPalette = reference.Palette();
  auto canvas = MakeOwned<TkwDeviceCompatibleCanvas>(&reference, 6, 4, nullptr);
  EXPECT_EQ(canvas->Width(), 6);
  EXPECT_EQ(canvas->Height(), 4);
  canvas->Pixels(0, 0);  // makes the handle
  EXPECT_EQ(canvas->Handle()->Palette(), SystemPalette16());
  canvas->SetPixels(5, 3, clRed);
  HPALETTE palette = CreatePalette({0x0000FF, 0x00FF00});
  // A destination rectangle larger than the canvas does not stretch it.
  canvas->RenderToDevice(TRect{2, 3, 18, 18}, palette, SRCCOPY);
  EXPECT_EQ(reference.Palette(), ownPalette);  // the caller's palette is selected back
  DeletePalette(palette);
  for (Integer y = 0; y < 20; ++y)
    for (Integer x = 0; x < 20; ++x) {
      // The 6 x 4 canvas lands at (2, 3) and covers x 2 to 7 and y 3 to 6, although the rectangle
      // is 16 x 15. The red pixel at (5, 3) therefore ends up at (7, 6).
      const bool inside = x >= 2 && x < 8 && y >= 3 && y < 7;
      const Cardinal expected = x == 7 && y == 6 ? kRed : inside ? kWhite : kBlack;
      ASSERT_EQ(reference.GetPixel(x, y), expected) << x << "," << y;
    }
}

TEST(KwDeviceCompatibleCanvas, FontFollowsTheReferenceResolution) {
  TDeviceContext reference(10, 10);
  // The two resolutions differ so that the test can tell which one the font takes; it must be the
  // vertical one, 300.
  reference.SetPixelsPerInch(600, 300);
  auto canvas = MakeOwned<TkwDeviceCompatibleCanvas>(&reference, 50, 20, nullptr);
  canvas->Font()->SetSize(10);
  canvas->TextOut(0, 0, u"A");
  EXPECT_EQ(canvas->Font()->PixelsPerInch(), 300);
  EXPECT_EQ(canvas->Font()->Size(), 10);
  // 10 * 300 / 72 is 41.7, rounded to 42; the horizontal resolution would have given 83. The sign
  // is negative because the height is that of the characters without internal leading.
  EXPECT_EQ(canvas->Font()->Height(), -42);  // 10 points at 300 pixels per inch
}

TEST(KwMetaFileCanvas, FontFollowsTheReferenceDeviceAndTheMetafileKeepsItsComment) {
  TDeviceContext reference;
  reference.SetPixelsPerInch(600, 300);
  auto metafile = MakeOwned<TMetafile>();
  {
    // The inner block ends the canvas's life before the records are counted, so the count is that
    // of a finished recording.
    auto canvas = MakeOwned<TkwMetaFileCanvas>(metafile.get(), &reference);
    EXPECT_EQ(canvas->PixelsPerInch(), (TPoint{600, 300}));
    canvas->Font()->SetSize(8);
    canvas->TextOut(0, 0, u"Text");
    EXPECT_EQ(canvas->Font()->PixelsPerInch(), 300);
    // 8 * 300 / 72 is 33.3, rounded to 33.
    EXPECT_EQ(canvas->Font()->Height(), -33);
  }
  EXPECT_GT(metafile->RecordCount(), 0u);
  // Without a reference device the screen's resolution is recorded.
  DefaultScreen().SetPixelsPerInch(120);
  auto screenCanvas = MakeOwned<TkwMetaFileCanvas>(metafile.get(), nullptr);
  EXPECT_EQ(screenCanvas->PixelsPerInch(), (TPoint{120, 120}));
  // The default screen is shared by the tests, so the resolution goes back to 96 here. The checks
  // above do not abort the test, so a failure there still reaches this line.
  DefaultScreen().SetPixelsPerInch(96);
}

// ---- device-independent copies

TEST(KwGetDIBSizes, HeaderAndImageSizesByPixelFormat) {
  // Header is 40 bytes plus four for each colour table entry; Image is the row length rounded up
  // to four bytes, times the height. For 33 pixels at one bit, a row needs 5 bytes and takes 8, so
  // two rows make 16, and the header is 40 + 2 * 4 = 48.
  struct Case {
    TPixelFormat Format;
    Integer Width, Height;
    Cardinal Header, Image;
    Word BitCount;
  } cases[] = {
      {pf32bit, 10, 3, 40, 32 * 3, 24},   // 32 bits become 24: 30 bytes padded to 32
      {pfDevice, 10, 3, 40, 32 * 3, 24},  // the screen's 32 bits
      {pf16bit, 3, 2, 40, 12 * 2, 24},    // 16 bits become 24 as well
      {pf24bit, 1, 5, 40, 4 * 5, 24},     // every row padded to four bytes
      {pf8bit, 5, 2, 40 + 256 * 4, 8 * 2, 8}, {pf4bit, 9, 1, 40 + 16 * 4, 8, 4},
      {pf1bit, 33, 2, 40 + 2 * 4, 8 * 2, 1},
  };
  for (const Case& c : cases) {
    auto b = MakeOwned<TBitmap>(c.Width, c.Height);
    b->SetPixelFormat(c.Format);
    Cardinal header = 0, image = 0;
    // The sizes must be asked for first: kwGetDIB receives bare pointers without lengths, so the
    // two buffers have to be allocated from exactly these results.
    kwGetDIBSizes(b.get(), header, image);
    EXPECT_EQ(header, c.Header) << int(c.Format);
    EXPECT_EQ(image, c.Image) << int(c.Format);
    std::vector<Byte> info(header), bits(image);
    EXPECT_TRUE(kwGetDIB(b.get(), nullptr, info.data(), bits.data()));
    TBitmapInfoHeader h;
    // Copied out because the buffer holds plain bytes; reading it through a header pointer would
    // break the aliasing rules of the language.
    std::memcpy(&h, info.data(), sizeof h);
    EXPECT_EQ(h.biBitCount, c.BitCount) << int(c.Format);
    EXPECT_EQ(h.biSizeImage, c.Image);
    EXPECT_EQ(h.biPlanes, 1);
  }
}

TEST(KwGetDIB, RowsBottomUpAndColourTableFromThePalette) {
  auto b = FilledBitmap(2, 2, clWhite);
  b->Canvas()->SetPixels(0, 0, clRed);   // top row
  b->Canvas()->SetPixels(1, 1, clBlue);  // bottom row
  Cardinal header, image;
  kwGetDIBSizes(b.get(), header, image);
  std::vector<Byte> info(header), bits(image);
  ASSERT_TRUE(kwGetDIB(b.get(), nullptr, info.data(), bits.data()));
  // Bottom row first, blue-green-red.
  EXPECT_EQ(std::vector<Byte>(bits.begin(), bits.begin() + 6), (std::vector<Byte>{255, 255, 255, 255, 0, 0}));
  // A row is 2 * 3 = 6 bytes padded to 8, so the top row begins at byte 8. The two padding bytes
  // of each row are left out of the comparison.
  EXPECT_EQ(std::vector<Byte>(bits.begin() + 8, bits.begin() + 14),
            (std::vector<Byte>{0, 0, 255, 255, 255, 255}));

  // A new pixel format makes the old sizes invalid. The header grows from 40 to 40 + 256 * 4 =
  // 1064 bytes, while a row shrinks from 8 to 4 bytes and the image from 16 to 8, so both buffers
  // are sized again.
  b->SetPixelFormat(pf8bit);
  kwGetDIBSizes(b.get(), header, image);
  info.assign(header, 0);
  bits.assign(image, 0);
  // The order of the entries decides the pixel indices: white is 0, blue 1 and red 2. In the
  // colour table each entry is stored as blue, green, red and a zero byte, so kBlue appears as
  // 255, 0, 0, 0.
  HPALETTE palette = CreatePalette({kWhite, kBlue, kRed});
  ASSERT_TRUE(kwGetDIB(b.get(), palette, info.data(), bits.data()));
  DeletePalette(palette);
  const Byte* quads = info.data() + 40;
  EXPECT_EQ(std::vector<Byte>(quads, quads + 12),
            (std::vector<Byte>{255, 255, 255, 0, 255, 0, 0, 0, 0, 0, 255, 0}));
  EXPECT_EQ(std::vector<Byte>(bits.begin(), bits.begin() + 2), (std::vector<Byte>{0, 1}));      // white, blue
  EXPECT_EQ(std::vector<Byte>(bits.begin() + 4, bits.begin() + 6), (std::vector<Byte>{2, 0}));  // red, white
}

TEST(KwDrawDIBitmap, StretchesTheWholeBitmapWithTheRasterOperation) {
  auto source = FilledBitmap(2, 2, clWhite);
  source->Canvas()->SetPixels(0, 0, clRed);
  source->Canvas()->SetPixels(1, 1, clBlue);
  for (Cardinal rop : {SRCCOPY, SRCAND}) {
    auto dest = FilledBitmap(6, 6, clLime);
    kwDrawDIBitmap(dest->Canvas(), TRect{1, 1, 5, 5}, source.get(), rop);
    // SRCAND combines the source with the lime destination bit by bit: white leaves green, while
    // red and blue share no bits with green and give black.
    const Cardinal white = rop == SRCAND ? kGreen : kWhite;
    const Cardinal red = rop == SRCAND ? 0 : kRed, blue = rop == SRCAND ? 0 : kBlue;
    EXPECT_EQ(At(dest.get(), 0, 0), kGreen);
    // Each source pixel covers a 2 x 2 block of the 4 x 4 target. (1, 1) and (2, 2) both lie in
    // the red block, (3, 1) in the white one and (4, 4) in the blue one. The right and bottom
    // edges are exclusive, so (5, 5) keeps its colour.
    EXPECT_EQ(At(dest.get(), 1, 1), red) << rop;
    EXPECT_EQ(At(dest.get(), 2, 2), red) << rop;
    EXPECT_EQ(At(dest.get(), 3, 1), white) << rop;
    EXPECT_EQ(At(dest.get(), 4, 4), blue) << rop;
    EXPECT_EQ(At(dest.get(), 5, 5), kGreen);
  }
}

// ---- transparent drawing

TEST(KwCreateMaskBitmap, WhiteWhereTheTransparentColourIs) {
  auto b = FilledBitmap(3, 3, clWhite);
  b->Canvas()->SetPixels(1, 1, clBlue);
  b->Canvas()->SetPixels(0, 2, clRed);  // bottom-left: the automatic transparent colour
  // The mask is a new bitmap that the caller must free, hence the owning wrapper.
  TOwned<TBitmap> automatic(kwCreateMaskBitmap(b.get()));
  EXPECT_EQ(At(automatic.get(), 0, 2), kWhite);
  EXPECT_EQ(At(automatic.get(), 0, 0), kBlack);
  EXPECT_EQ(automatic->PixelFormat(), pf1bit);
  // Once a colour is set, the bottom-left pixel no longer decides. The red pixel at (0, 2), white
  // in the first mask, becomes black in the second, and the white area changes the other way
  // round.
  b->SetTransparentColor(clWhite);  // fixed
  TOwned<TBitmap> fixed(kwCreateMaskBitmap(b.get()));
  EXPECT_EQ(At(fixed.get(), 0, 0), kWhite);
  EXPECT_EQ(At(fixed.get(), 1, 1), kBlack);
  EXPECT_EQ(At(fixed.get(), 0, 2), kBlack);
  // The source is untouched.
  EXPECT_EQ(At(b.get(), 1, 1), kBlue);
}

TEST(KwDrawTransparentDIBitmap, LeavesTheDestinationWhereTheMaskIsWhiteWhenTheDeviceCanStretch) {
  // A white picture with a blue block; white is the transparent colour (bottom-left pixel).
  auto picture = FilledBitmap(10, 10, clWhite);
  picture->Canvas()->Brush()->SetColor(clBlue);
  picture->Canvas()->FillRect(TRect{3, 3, 7, 7});
  // With stretching, the red destination shows through the white parts of the picture. Without it,
  // the whole picture is drawn, white background included, and the blue block must come out at the
  // same place in both passes.
  for (bool canStretch : {true, false}) {
    SCOPED_TRACE(canStretch);
    std::unique_ptr<TDeviceContext> dc =
        canStretch ? std::make_unique<TDeviceContext>(30, 30) : std::make_unique<TNoStretchContext>(30, 30);
    auto canvas = MakeOwned<TCanvas>();
    canvas->SetHandle(dc.get());
    canvas->Brush()->SetColor(clRed);
    canvas->FillRect(TRect{0, 0, 30, 30});
    // Drawn at twice its size.
    kwDrawTransparentDIBitmap(canvas.get(), TRect{5, 5, 25, 25}, picture.get(), SRCCOPY);
    EXPECT_EQ(dc->GetPixel(0, 0), kRed);
    EXPECT_EQ(dc->GetPixel(6, 6), canStretch ? kRed : kWhite);
    EXPECT_EQ(dc->GetPixel(24, 24), canStretch ? kRed : kWhite);
    // The block from 3 to 7 is doubled and moved by 5, which gives 11 up to but excluding 19; 11
    // and 18 are its outermost pixels.
    for (Integer p : {11, 15, 18}) EXPECT_EQ(dc->GetPixel(p, p), kBlue) << p;
    EXPECT_EQ(dc->GetPixel(25, 25), kRed);
    // The canvas merely borrows the context that dc owns, so the handle is taken out before both
    // go out of scope.
    canvas->SetHandle(nullptr);
  }
}

TEST(KwTransparentStretchBlt, MaskedCopyRestoresTheDestinationColours) {
  TDeviceContext dest(4, 1), source(2, 1), mask(2, 1);
  dest.Pixels().assign(4, 0xFF00FF00u);          // green
  // Raw pixels hold alpha, red, green and blue from the highest byte down, unlike the values
  // GetPixel returns: 0xFFFF0000 here is read back as kRed, 0x0000FF.
  source.Pixels() = {0xFFFF0000u, 0xFF0000FFu};  // red, blue
  mask.Pixels() = {0xFF000000u, 0xFFFFFFFFu};    // draw, keep
  // Two unusual colours, so that a call that leaves its own working colours in the context is
  // noticed.
  dest.SetTextColor(0x123456);
  dest.SetBkColor(0x654321);
  EXPECT_TRUE(kwTransparentStretchBlt(&dest, 0, 0, 4, 1, &source, 0, 0, 2, 1, &mask, 0, 0));
  // One source pixel covers two target pixels. The mask is stretched along with the source: its
  // black pixel lets red through at 0 and 1, its white pixel keeps green at 2 and 3.
  EXPECT_EQ(dest.GetPixel(0, 0), kRed);
  EXPECT_EQ(dest.GetPixel(1, 0), kRed);
  EXPECT_EQ(dest.GetPixel(2, 0), kGreen);
  EXPECT_EQ(dest.GetPixel(3, 0), kGreen);
  EXPECT_EQ(dest.TextColor(), 0x123456u);
  EXPECT_EQ(dest.BkColor(), 0x654321u);
}

// ---- rotation

using TRotate = void (*)(TBitmap*, Integer, bool, TColor);

// Takes the rotation routine as parameter, so both implementations must pass the same pixel
// checks. They change the bitmap in place and share one signature: bitmap, angle in degrees,
// whether the size adapts, and the background colour.
class KwRotateBitmap : public ::testing::TestWithParam<TRotate> {};

// 40 x 20, green, with a red pixel in the top-left corner and a blue one in the bottom-left.
TOwned<TBitmap> RotationSample() {
  // The two marks sit on one short edge, so their places after a turn show both its direction and
  // any mirroring.
  auto b = FilledBitmap(40, 20, clLime);
  b->Canvas()->SetPixels(0, 0, clRed);
  b->Canvas()->SetPixels(0, 19, clBlue);
  b->SetTransparentColor(clRed);
  b->SetTransparent(true);
  return b;
}

TEST_P(KwRotateBitmap, QuarterTurnWithSizeAdjustment) {
  auto b = RotationSample();
  GetParam()(b.get(), 90, true, clWhite);
  ASSERT_EQ(b->Width(), 20);
  ASSERT_EQ(b->Height(), 40);
  // x' = -y + 20, y' = x: the top-left goes to the top-right, the bottom-left to the top-left.
  EXPECT_EQ(At(b.get(), 19, 0), kRed);
  // The formula applies to pixel centres. The blue pixel's centre at y 19.5 goes to x 0.5, which
  // is column 0, and the red one's at y 0.5 goes to 19.5, which is column 19.
  EXPECT_EQ(At(b.get(), 0, 0), kBlue);
  for (auto [x, y] : {std::pair{10, 20}, {0, 39}, {19, 39}}) EXPECT_EQ(At(b.get(), x, y), kGreen);
  // The transparency goes with the picture.
  EXPECT_TRUE(b->Transparent());
  EXPECT_EQ(b->TransparentColor(), clRed);
}

TEST_P(KwRotateBitmap, WithoutAdjustmentUncoveredCornersKeepTheBackground) {
  auto b = RotationSample();
  GetParam()(b.get(), 90, false, clWhite);
  ASSERT_EQ(b->Width(), 40);
  ASSERT_EQ(b->Height(), 20);
  // The turned picture is 20 wide and stands in the middle: x 10 to 29.
  for (auto [x, y] : {std::pair{0, 0}, {9, 19}, {30, 0}, {39, 19}}) EXPECT_EQ(At(b.get(), x, y), kWhite);
  // The turned picture is 40 high and loses 10 rows at the top and at the bottom. The red and blue
  // marks were in its top row, so (10, 0) is plain green.
  for (auto [x, y] : {std::pair{10, 0}, {29, 19}, {20, 10}}) EXPECT_EQ(At(b.get(), x, y), kGreen);
}

TEST_P(KwRotateBitmap, HalfTurnAndNoTurn) {
  auto b = RotationSample();
  GetParam()(b.get(), 180, true, clWhite);
  ASSERT_EQ(b->Width(), 40);
  ASSERT_EQ(b->Height(), 20);
  EXPECT_EQ(At(b.get(), 39, 19), kRed);
  EXPECT_EQ(At(b.get(), 39, 0), kBlue);
  // This turn starts from the result of the previous one, so an angle of 0 must leave the red mark
  // at (39, 19).
  GetParam()(b.get(), 0, true, clWhite);
  EXPECT_EQ(At(b.get(), 39, 19), kRed);
}

TEST_P(KwRotateBitmap, AnyAngleTakesTheBoundingBoxAroundTheSameCentre) {
  auto b = RotationSample();
  GetParam()(b.get(), 30, true, clWhite);
  // Round(40 cos 30 + 20 sin 30) x Round(40 sin 30 + 20 cos 30).
  ASSERT_EQ(b->Width(), 45);
  // The width is 34.64 + 10 = 44.64, rounded to 45, and the height 20 + 17.32 = 37.32, rounded to
  // 37. The box is larger than the picture at its corners, which therefore show the background.
  ASSERT_EQ(b->Height(), 37);
  EXPECT_EQ(At(b.get(), 22, 18), kGreen);
  for (auto [x, y] : {std::pair{0, 0}, {44, 0}, {0, 36}, {44, 36}}) EXPECT_EQ(At(b.get(), x, y), kWhite);
}

// A new rotation routine with the same signature can be covered by one more line like these.
INSTANTIATE_TEST_SUITE_P(Transform, KwRotateBitmap, ::testing::Values(&kwRotateBitmap));
INSTANTIATE_TEST_SUITE_P(Parallelogram, KwRotateBitmap, ::testing::Values(&kwRotateBitmapPlg));

// ---- small helpers

TEST(KwCalcAspectRatio, TheScaleThatFitsTheBox) {
  struct Case {
    Single W, H, MaxW, MaxH, Ratio;
  } cases[] = {
      {200, 100, 100, 100, 0.5f}, {100, 200, 100, 100, 0.5f}, {50, 25, 100, 100, 2.0f},
      {100, 100, 300, 150, 1.5f}, {0, 100, 100, 100, 0.0f},   {100, 0, 100, 100, 0.0f},
      {-5, 10, 100, 100, 0.0f},
  };
  // The ratio is the smaller of MaxW / W and MaxH / H, and it may enlarge: 100 x 100 in 300 x 150
  // gives the smaller of 3 and 1.5. A zero or negative size gives 0 instead of a division.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(kwCalcAspectRatio(c.W, c.H, c.MaxW, c.MaxH), c.Ratio);
}

TEST(KwCopyPalette, AnOwnCopyOfTheColours) {
  HPALETTE original = CreatePalette({0x010203, 0x040506});
  HPALETTE copy = kwCopyPalette(original);
  ASSERT_NE(copy, original);
  // The original goes before the copy is read, so a copy that shared its entries would not pass.
  DeletePalette(original);
  EXPECT_EQ(copy->Entries, (std::vector<Cardinal>{0x010203, 0x040506}));
  DeletePalette(copy);
  EXPECT_EQ(kwCopyPalette(nullptr), nullptr);
  EXPECT_EQ(kwRect(1, 2, 3, 4), (TRect{1, 2, 3, 4}));
}

}  // namespace
}  // namespace quillary
