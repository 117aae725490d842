// The raster device context's pixel rules, the graphics objects and the image files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/platform.h"
#include "printing/temp_folder.h"

namespace quillary {
namespace {

constexpr Cardinal kWhite = 0xFFFFFF, kBlack = 0, kRed = 0x0000FF, kBlue = 0xFF0000;

// A white bitmap with a black one-pixel pen and a red brush.
struct Surface {
  TOwned<TBitmap> bmp;
  TCanvas* c;
  explicit Surface(Integer w = 12, Integer h = 10) : bmp(MakeOwned<TBitmap>(w, h)), c(bmp->Canvas()) {
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect{0, 0, w, h});
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetColor(clRed);
  }
  Cardinal At(Integer x, Integer y) { return Cardinal(c->Pixels(x, y)); }
  // The pixels of colour aColor as a picture, row by row: '#' for it, '.' for anything else.
  std::string Map(Cardinal aColor, Integer w = 12, Integer h = 10) {
    std::string s;
    for (Integer y = 0; y < h; ++y) {
      for (Integer x = 0; x < w; ++x) s += At(x, y) == aColor ? '#' : '.';
      s += '\n';
    }
    return s;
  }
};

TEST(RasterContext, LinesLeaveOutTheirEndPixel) {
  Surface s;
  s.c->MoveTo(1, 1);
  s.c->LineTo(5, 1);  // horizontal
  s.c->MoveTo(1, 3);
  s.c->LineTo(1, 6);  // vertical
  s.c->MoveTo(3, 3);
  s.c->LineTo(6, 6);  // diagonal
  EXPECT_EQ(s.Map(kBlack, 8, 7),
            "........\n"
            ".####...\n"
            "........\n"
            ".#.#....\n"
            ".#..#...\n"
            ".#...#..\n"
            "........\n");
  EXPECT_EQ(s.c->PenPos(), (TPoint{6, 6}));
  // A line to the point itself draws nothing.
  s.c->MoveTo(9, 9);
  s.c->LineTo(9, 9);
  EXPECT_EQ(s.At(9, 9), kWhite);
}

TEST(RasterContext, RectangleFillAndFrameBounds) {
  Surface s;
  s.c->Rectangle(1, 1, 6, 5);  // outline on l..r-1, t..b-1, brush inside
  EXPECT_EQ(s.Map(kBlack, 8, 6),
            "........\n"
            ".#####..\n"
            ".#...#..\n"
            ".#...#..\n"
            ".#####..\n"
            "........\n");
  EXPECT_EQ(s.Map(kRed, 8, 6),
            "........\n"
            "........\n"
            "..###...\n"
            "..###...\n"
            "........\n"
            "........\n");

  Surface f;
  f.c->FillRect(TRect{2, 2, 5, 4});  // brush only, l..r-1
  f.c->Brush()->SetColor(clBlue);
  f.c->FrameRect(TRect{7, 1, 10, 5});  // one pixel in the brush's colour
  EXPECT_EQ(f.Map(kRed, 12, 6).substr(0, 13 * 5),
            "............\n"
            "............\n"
            "..###.......\n"
            "..###.......\n"
            "............\n");
  EXPECT_EQ(f.Map(kBlue, 12, 6),
            "............\n"
            ".......###..\n"
            ".......#.#..\n"
            ".......#.#..\n"
            ".......###..\n"
            "............\n");

  // An outline in xor mode meets every pixel once, a one-pixel-wide figure too.
  Surface x;
  x.c->Pen()->SetMode(pmXor);
  x.c->Pen()->SetColor(clWhite);
  x.c->Brush()->SetStyle(bsClear);
  x.c->Rectangle(1, 1, 5, 4);
  x.c->Rectangle(7, 1, 8, 5);
  EXPECT_EQ(x.Map(kBlack, 9, 6),
            ".........\n"
            ".####..#.\n"
            ".#..#..#.\n"
            ".####..#.\n"
            ".......#.\n"
            ".........\n");

  // Without an outline the figure is one pixel smaller to the right and below.
  Surface n;
  n.c->Pen()->SetStyle(psClear);
  n.c->Rectangle(1, 1, 4, 4);
  EXPECT_EQ(n.Map(kRed, 5, 5), ".....\n.##..\n.##..\n.....\n.....\n");
}

TEST(RasterContext, EllipseAndPolygonStayInTheirBounds) {
  Surface s;
  s.c->Ellipse(1, 1, 9, 7);
  for (Integer y = 0; y < 10; ++y)
    for (Integer x = 0; x < 12; ++x)
      if (x < 1 || x >= 9 || y < 1 || y >= 7) EXPECT_EQ(s.At(x, y), kWhite) << x << "," << y;
  EXPECT_EQ(s.At(5, 4), kRed);                          // the middle is filled
  EXPECT_EQ(s.At(1, 1), kWhite);                        // corners are not
  EXPECT_EQ(s.At(1, 4), kBlack);                        // the outline touches the bounds' sides
  EXPECT_EQ(s.Map(kBlack, 12, 10).find("#"), 13u + 3);  // and is symmetric on the top row
  Surface p;
  p.c->Pen()->SetStyle(psClear);
  p.c->Polygon({{0, 0}, {8, 0}, {0, 8}});
  EXPECT_EQ(p.At(0, 0), kRed);
  EXPECT_EQ(p.At(6, 0), kRed);
  EXPECT_EQ(p.At(7, 7), kWhite);
  EXPECT_EQ(p.At(8, 0), kWhite);
}

TEST(RasterContext, FloodFillExtent) {
  Surface s;
  s.c->Brush()->SetStyle(bsClear);
  s.c->Rectangle(1, 1, 7, 6);  // a black frame around 4 x 3 white pixels
  s.c->Brush()->SetColor(clBlue);
  s.c->FloodFill(3, 3, clWhite, fsSurface);
  EXPECT_EQ(s.Map(kBlue, 9, 7),
            ".........\n"
            ".........\n"
            "..####...\n"
            "..####...\n"
            "..####...\n"
            ".........\n"
            ".........\n");
  // Up to a border: everything not black, outside the frame too.
  Surface b;
  b.c->Brush()->SetStyle(bsClear);
  b.c->Rectangle(1, 1, 7, 6);
  b.c->Brush()->SetColor(clBlue);
  b.c->FloodFill(0, 0, clBlack, fsBorder);
  EXPECT_EQ(b.At(0, 0), kBlue);
  EXPECT_EQ(b.At(11, 9), kBlue);
  EXPECT_EQ(b.At(3, 3), kWhite);  // inside the frame is not reached
  // A brush of the area's own colour ends too.
  b.c->Brush()->SetColor(clWhite);
  b.c->FloodFill(3, 3, clWhite, fsSurface);
  EXPECT_EQ(b.At(3, 3), kWhite);
}

// With pattern 0xF0, source 0xCC and destination 0xAA in every channel, bit k of the result is
// bit k of the operation's truth table.
TEST(RasterContext, BlockTransferTruthTables) {
  const Cardinal rops[] = {SRCCOPY,    SRCPAINT,    SRCAND,    SRCINVERT,  SRCERASE,
                           NOTSRCCOPY, NOTSRCERASE, MERGECOPY, MERGEPAINT, PATCOPY,
                           PATPAINT,   PATINVERT,   DSTINVERT, BLACKNESS,  WHITENESS};
  TDeviceContext source(1, 1);
  source.SetPixel(0, 0, 0xCCCCCC);
  for (Cardinal rop : rops) {
    TDeviceContext dest(1, 1);
    dest.SetPixel(0, 0, 0xAAAAAA);
    TDCBrush brush;
    brush.Color = 0xF0F0F0;
    dest.SetBrush(brush);
    dest.BitBlt(0, 0, 1, 1, &source, 0, 0, rop);
    const Cardinal t = rop >> 16 & 0xFF;
    EXPECT_EQ(dest.GetPixel(0, 0), t | t << 8 | t << 16) << std::hex << rop;
  }
}

// Pen modes as truth tables over pen 0xCC and destination 0xAA: the result repeats the
// operation's four bits.
TEST(RasterContext, PenModeTruthTables) {
  const struct {
    TPenMode mode;
    Cardinal table;
  } cases[] = {{pmBlack, 0x0},       {pmWhite, 0xF},      {pmNop, 0xA},         {pmNot, 0x5},
               {pmCopy, 0xC},        {pmNotCopy, 0x3},    {pmMerge, 0xE},       {pmMask, 0x8},
               {pmXor, 0x6},         {pmNotXor, 0x9},     {pmMergePenNot, 0xD}, {pmMaskPenNot, 0x4},
               {pmMergeNotPen, 0xB}, {pmMaskNotPen, 0x2}, {pmNotMerge, 0x1},    {pmNotMask, 0x7}};
  for (const auto& c : cases) {
    TDeviceContext dc(2, 1);
    dc.SetPixel(0, 0, 0xAAAAAA);
    dc.SetPen(TDCPen{0xCCCCCC, 1, psSolid, c.mode});
    dc.MoveTo(0, 0);
    dc.LineTo(1, 0);
    const Cardinal byte = c.table | c.table << 4;
    EXPECT_EQ(dc.GetPixel(0, 0), byte | byte << 8 | byte << 16) << int(c.mode);
  }
}

TEST(RasterContext, GradientRunsFromStartToEnd) {
  for (bool horizontal : {true, false}) {
    Surface s;
    s.c->GradientFill(TRect{0, 0, 10, 10}, clRed, clBlue, horizontal);
    EXPECT_EQ(s.At(0, 0), kRed);
    const Cardinal last = horizontal ? s.At(9, 0) : s.At(0, 9);
    EXPECT_GT(last >> 16 & 0xFF, 0xE0u);  // nearly blue at the far end
    EXPECT_LT(last & 0xFF, 0x20u);
    // Constant across the other axis.
    EXPECT_EQ(horizontal ? s.At(5, 0) : s.At(0, 5), horizontal ? s.At(5, 9) : s.At(9, 5));
    EXPECT_NE(s.At(5, 5), s.At(0, 0));
  }
}

TEST(RasterContext, ClippingAndStretching) {
  Surface s;
  s.c->ClipTo(TRect{2, 2, 4, 4});
  s.c->FillRect(TRect{0, 0, 12, 10});
  EXPECT_EQ(s.Map(kRed, 6, 5), "......\n......\n..##..\n..##..\n......\n");
  s.c->ResetClip();
  s.c->ClipToShape(TDCShape::Ellipse, TRect{0, 0, 12, 10});
  s.c->Brush()->SetColor(clBlue);
  s.c->FillRect(TRect{0, 0, 12, 10});
  s.c->ResetClip();
  EXPECT_EQ(s.At(0, 0), kWhite);  // outside the ellipse
  EXPECT_EQ(s.At(6, 5), kBlue);

  TOwned<TBitmap> small = MakeOwned<TBitmap>(2, 2);
  small->Canvas()->SetPixels(0, 0, clRed);
  small->Canvas()->SetPixels(1, 0, clBlue);
  small->Canvas()->SetPixels(0, 1, clBlue);
  small->Canvas()->SetPixels(1, 1, clRed);
  Surface t;
  t.c->StretchDraw(TRect{0, 0, 4, 4}, small.get());
  EXPECT_EQ(t.Map(kRed, 5, 5), "##...\n##...\n..##.\n..##.\n.....\n");
}

TEST(RasterContext, ExcludedRectanglesAreCutOutOfTheClip) {
  // Without a clip the hole is cut from the whole surface.
  Surface s;
  s.c->ExcludeClipRect(TRect{1, 1, 4, 3});
  s.c->FillRect(TRect{0, 0, 12, 10});
  EXPECT_EQ(s.Map(kRed, 6, 4), "######\n#...##\n#...##\n######\n");
  EXPECT_EQ(s.c->ClipRect(), (TRect{0, 0, 12, 10}));
  // Within a clip rectangle, twice; a rectangle reaching off the surface is cut where it lies.
  Surface t;
  t.c->ClipTo(TRect{1, 0, 5, 4});
  t.c->ExcludeClipRect(TRect{2, 1, 3, 3});
  t.c->ExcludeClipRect(TRect{4, -5, 20, 1});
  t.c->FillRect(TRect{0, 0, 12, 10});
  EXPECT_EQ(t.Map(kRed, 6, 5), ".###..\n.#.##.\n.#.##.\n.####.\n......\n");
  t.c->ResetClip();
  t.c->Brush()->SetColor(clBlue);
  t.c->FillRect(TRect{0, 0, 12, 10});
  EXPECT_EQ(t.Map(kBlue), Surface().Map(kWhite));
  // A recording repeats the hole.
  TOwned<TMetafile> mf = MakeOwned<TMetafile>();
  {
    TOwned<TMetafileCanvas> mc = MakeOwned<TMetafileCanvas>(mf.get(), nullptr);
    mc->Brush()->SetColor(clRed);
    mc->ExcludeClipRect(TRect{1, 1, 4, 3});
    mc->FillRect(TRect{0, 0, 6, 4});
  }
  Surface played;
  played.c->Draw(0, 0, mf.get());
  EXPECT_EQ(played.Map(kRed, 6, 4), s.Map(kRed, 6, 4));
}

TEST(RasterContext, FullyCoveredTextPixelsTakeTheTextColourExactly) {
  for (TColor text : {clBlack, TColor(0x010203), clWhite}) {
    Surface s(40, 24);
    s.c->Brush()->SetColor(text == clWhite ? clBlack : clWhite);
    s.c->FillRect(TRect{0, 0, 40, 24});
    s.c->Font()->SetHeight(-16);
    s.c->Font()->SetColor(text);
    s.c->Brush()->SetStyle(bsClear);
    s.c->TextOut(2, 2, u"HI");
    int exact = 0;
    for (Integer y = 0; y < 24; ++y)
      for (Integer x = 0; x < 40; ++x) exact += s.At(x, y) == Cardinal(text);
    EXPECT_GT(exact, 10) << std::hex << text;
  }
}

TEST(GraphicsObjects, FontSizeFollowsHeightAndChangesAreTold) {
  TOwned<TFont> font = MakeOwned<TFont>();
  EXPECT_EQ(font->PixelsPerInch(), 96);
  EXPECT_EQ(font->Size(), 8);
  EXPECT_EQ(font->Height(), -11);
  int changes = 0;
  struct Counter : TObject {
    int* n;
    void Changed(TObject*) { ++*n; }
  };
  TOwned<Counter> counter = MakeOwned<Counter>();
  counter->n = &changes;
  font->SetOnChange(MakeMethod<&Counter::Changed>(counter.get()));
  font->SetSize(12);
  EXPECT_EQ(font->Height(), -16);
  font->SetSize(12);  // unchanged: no notice
  font->SetStyle(TFontStyles{fsBold});
  EXPECT_EQ(changes, 2);
  // The same point size on a device of another resolution.
  TOwned<TFont> printer = MakeOwned<TFont>();
  printer->SetPixelsPerInch(600);
  printer->Assign(font.get());
  EXPECT_EQ(printer->Size(), 12);
  EXPECT_EQ(printer->Height(), -100);
  EXPECT_TRUE(printer->Style().Contains(fsBold));
  TOwned<TPen> pen = MakeOwned<TPen>();
  EXPECT_THROW(pen->Assign(font.get()), EConvertError);
}

TEST(GraphicsObjects, TextIsMeasuredAndDrawnWithASubstitutedFont) {
  Surface s;
  s.c->Font()->SetName(u"Arial");  // not installed here: fontconfig substitutes
  s.c->Font()->SetSize(8);
  s.c->Font()->SetColor(clBlack);
  s.c->Brush()->SetStyle(bsClear);
  const TSize extent = s.c->TextExtent(u"Hi");
  EXPECT_GT(extent.cx, 0);
  EXPECT_GT(extent.cy, 0);
  s.c->TextOut(1, 0, u"Hi");
  int inked = 0;
  for (Integer y = 0; y < 10; ++y)
    for (Integer x = 0; x < 12; ++x)
      if (s.At(x, y) != kWhite) {
        ++inked;
        EXPECT_LT(x, 1 + extent.cx + 1);
      }
  EXPECT_GT(inked, 5);
  EXPECT_EQ(s.c->PenPos(), (TPoint{1 + extent.cx, 0}));
}

TEST(GraphicsObjects, FontFamiliesAreListedPerCharacterSet) {
  const std::vector<TFontFamilyInfo> families = EnumFontFamilies(nullptr);
  bool dejaVu = false;
  std::vector<Byte> dejaVuSets;
  for (const TFontFamilyInfo& f : families) {
    EXPECT_FALSE(f.Name.empty());
    if (f.Name == u"DejaVu Sans") {
      dejaVu = true;
      dejaVuSets.push_back(f.CharSet);
      EXPECT_EQ(f.FontType & TRUETYPE_FONTTYPE, TRUETYPE_FONTTYPE);
    }
  }
  ASSERT_TRUE(dejaVu);
  // A face with Latin, Cyrillic and Greek letters appears once for each.
  for (Byte set : {ANSI_CHARSET, RUSSIAN_CHARSET, GREEK_CHARSET})
    EXPECT_NE(std::find(dejaVuSets.begin(), dejaVuSets.end(), set), dejaVuSets.end()) << int(set);
}

TEST(Metafiles, PlaybackRepeatsTheDrawingScaled) {
  TOwned<TMetafile> mf = MakeOwned<TMetafile>();
  {
    TOwned<TMetafileCanvas> mc = MakeOwned<TMetafileCanvas>(mf.get(), nullptr, u"tests", u"a sample");
    mc->Brush()->SetColor(clRed);
    mc->Rectangle(0, 0, 6, 4);
    mc->MoveTo(0, 5);
    mc->LineTo(6, 5);
  }
  EXPECT_EQ(mf->Width(), 6);
  EXPECT_EQ(mf->Height(), 6);
  EXPECT_EQ(mf->Description(), u"a sample");
  Surface direct, played;
  direct.c->Rectangle(0, 0, 6, 4);
  direct.c->MoveTo(0, 5);
  direct.c->LineTo(6, 5);
  played.c->Draw(0, 0, mf.get());
  EXPECT_EQ(played.Map(kBlack), direct.Map(kBlack));
  EXPECT_EQ(played.Map(kRed), direct.Map(kRed));
  Surface scaled;
  scaled.c->StretchDraw(TRect{0, 0, 12, 12}, mf.get());
  EXPECT_EQ(scaled.At(11, 0), kBlack);  // the rectangle's right edge moved to x = 11
  EXPECT_EQ(scaled.At(5, 4), kRed);
  TOwned<TMemoryStream> stream = MakeOwned<TMemoryStream>();
  EXPECT_THROW(mf->SaveToStream(stream.get()), EInvalidGraphicOperation);
}

TEST(ImageFiles, BitmapAndPNGRoundTripAndAPictureToLookAt) {
  testing::TempFolder dir;
  Surface s;
  s.c->Rectangle(1, 1, 11, 9);
  s.c->Pen()->SetColor(clBlue);
  s.c->MoveTo(0, 0);
  s.c->LineTo(12, 10);
  for (const char* name : {"a.bmp", "a.PNG"}) {
    const String file = UTF8ToString(dir / name);
    s.bmp->SaveToFile(file);
    TOwned<TBitmap> back = MakeOwned<TBitmap>();
    back->LoadFromFile(file);
    ASSERT_EQ(back->Width(), 12);
    ASSERT_EQ(back->Height(), 10);
    EXPECT_EQ(back->Handle()->Pixels(), s.bmp->Handle()->Pixels()) << name;
  }
  TOwned<TPicture> picture = MakeOwned<TPicture>();
  picture->LoadFromFile(UTF8ToString(dir / "a.PNG"));
  EXPECT_TRUE(Is<TBitmap>(picture->Graphic()));
  EXPECT_EQ(picture->Width(), 12);
  for (const char* name : {"a.gif", "noextension"}) {
    EXPECT_THROW(s.bmp->SaveToFile(UTF8ToString(dir / name)), EInvalidGraphic);
    EXPECT_THROW(picture->LoadFromFile(UTF8ToString(dir / name)), EInvalidGraphic);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "a.gif"));

  // A picture of the primitives, kept next to the test for a person to look at.
  TOwned<TBitmap> sample = MakeOwned<TBitmap>(240, 120);
  TCanvas* c = sample->Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(TRect{0, 0, 240, 120});
  c->GradientFill(TRect{0, 0, 240, 30}, clNavy, clAqua, true);
  c->Brush()->SetColor(clYellow);
  c->Ellipse(10, 40, 70, 100);
  c->Brush()->SetStyle(bsDiagCross);
  c->Brush()->SetColor(clGreen);
  c->Rectangle(80, 40, 140, 100);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clFuchsia);
  c->Polygon({{150, 100}, {190, 40}, {230, 100}});
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetName(u"DejaVu Sans");
  c->Font()->SetSize(12);
  c->Font()->SetColor(clWhite);
  c->TextOut(8, 6, u"Quillary raster context");
  sample->SaveToFile(u"graphics_sample.png");
  EXPECT_TRUE(std::filesystem::file_size("graphics_sample.png") > 100);
}

TEST(ImageFiles, MalformedFilesGiveAClearError) {
  // A valid 2 x 2, 24-bit file to break in different ways.
  TOwned<TBitmap> good = MakeOwned<TBitmap>(2, 2);
  TOwned<TMemoryStream> stream = MakeOwned<TMemoryStream>();
  good->SaveToStream(stream.get());
  const TBytes bmp = stream->Bytes();
  auto put32 = [](TBytes b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = Byte(v >> (8 * i));
    return b;
  };
  const struct {
    const char* what;
    TBytes data;
    const char* reason;
  } cases[] = {
      {"cut short", TBytes(bmp.begin(), bmp.begin() + 60), "cut short"},
      {"no signature", put32(bmp, 0, 0), "signature"},
      {"zero width", put32(bmp, 18, 0), "dimensions"},
      {"huge", put32(put32(bmp, 18, 60000), 22, 60000), "too large"},
      {"offset beyond", put32(bmp, 10, 1u << 30), "offset"},
      {"rle", put32(bmp, 30, 1), "compressed"},
      {"depth", put32(bmp, 26, 1 | 7 << 16), "bits per pixel"},
      {"header", put32(bmp, 14, 99), "header size"},
      {"palette", put32(put32(bmp, 26, 1 | 8 << 16), 46, 300), "colour table"},
  };
  for (const auto& c : cases) {
    TOwned<TMemoryStream> in = MakeOwned<TMemoryStream>();
    in->WriteBuffer(c.data.data(), Int64(c.data.size()));
    in->SetPosition(0);
    TOwned<TBitmap> b = MakeOwned<TBitmap>(3, 3);
    try {
      b->LoadFromStream(in.get());
      ADD_FAILURE() << c.what;
    } catch (const EInvalidGraphic& e) {
      EXPECT_NE(UTF8Encode(e.Message()).find(c.reason), std::string::npos)
          << c.what << ": " << UTF8Encode(e.Message());
    }
    EXPECT_EQ(b->Width(), 3) << c.what;  // a failed load leaves the bitmap as it was
  }

  TOwned<TMemoryStream> png = MakeOwned<TMemoryStream>();
  good->SavePNGToStream(png.get());
  TBytes bytes = png->Bytes();
  TBytes cut(bytes.begin(), bytes.begin() + bytes.size() / 2);
  TBytes crc = bytes;
  crc[30] ^= 0xFF;  // inside the header chunk: its CRC no longer matches
  for (const TBytes& data : {cut, crc, TBytes(bytes.begin(), bytes.begin() + 8)}) {
    TOwned<TMemoryStream> in = MakeOwned<TMemoryStream>();
    in->WriteBuffer(data.data(), Int64(data.size()));
    in->SetPosition(0);
    TOwned<TBitmap> b = MakeOwned<TBitmap>();
    EXPECT_THROW(b->LoadFromPNGStream(in.get()), EInvalidGraphic);
  }
}

}  // namespace
}  // namespace quillary
