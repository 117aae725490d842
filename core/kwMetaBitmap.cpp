/*
 * Turns a picture class into pixels: the class is instantiated, given a resolution and asked to
 * draw itself on a bitmap that has already been sized and filled with its background colour. The
 * DPI primitives settle the resolution, scale their coordinates and hand over to the plain ones,
 * which adapt inclusive coordinates to a canvas that leaves out the far edge. The wizard
 * pictograms are layered from these, later shapes covering earlier ones, so the order of the
 * drawing calls matters. The primitives leave the pen and brush colours as they last set them.
 */
#include "core/kwMetaBitmap.h"

#include <algorithm>
#include <random>

#include "core/kwUnits.h"
#include "platform/base/strings.h"
#include "platform/os/screen.h"

namespace quillary {
namespace {

// Blue sits in the high byte and red in the low one, so 0x800000 is dark blue and 0xFFFF00 is
// cyan.
constexpr TColor kBlack = 0x000000, kGrey = 0x808080, kSilver = 0xC0C0C0, kNavy = 0x800000, kTeal = 0x808000,
                 kAqua = 0xFFFF00, kWhite = 0xFFFFFF;

Integer ResolvePPI(Integer aPPI) {
  return aPPI == 0 ? Screen().PixelsPerInch() : aPPI;
}

Integer Scale(Integer aValue, Integer aPPI) {
  return kwScaleToDPI(aValue, aPPI);
}

// Areas are painted with the brush and outlines with the pen, so both take the colour to make a
// shape of one colour.
void SetColors(TCanvas* aCanvas, TColor aColor) {
  aCanvas->Brush()->SetColor(aColor);
  aCanvas->Pen()->SetColor(aColor);
}

TOwned<TkwMetaBitmap> NewMetaBitmap(TkwMetaBitmapClass aClass) {
  // The static_cast below checks nothing at run time, so the class is tested before an object is
  // made. The null test has to come first because InheritsFrom is called through the pointer.
  if (!aClass || !aClass->InheritsFrom(TkwMetaBitmap::StaticClass()))
    throw EInvalidCast(String(u"Not a drawn picture class"));
  return TOwned<TkwMetaBitmap>(static_cast<TkwMetaBitmap*>(aClass->Create()));
}

// The cells' bar lengths vary from one rendering to the next.
Integer RandomBelow(Integer aRange) {
  // Each thread has its own engine, seeded once at its first call, so no locking is needed.
  thread_local std::minstd_rand engine{std::random_device{}()};
  // The distribution includes both ends, hence the minus one: a range of 4 gives 0 to 3. The range
  // must be at least 1.
  return Integer(std::uniform_int_distribution<Integer>(0, aRange - 1)(engine));
}

}  // namespace

// ---- TkwMetaBitmap

TkwMetaBitmap::TkwMetaBitmap() : FBitmap(MakeOwned<TBitmap>()), FCurrentPPI(Screen().PixelsPerInch()) {}

void TkwMetaBitmap::RenderBitmap(TBitmap* aBitmap) {
  if (!aBitmap) return;
  // Both at once: a surface with no width has no height either.
  aBitmap->SetSize(kwScaleToDPI(FWidth, FCurrentPPI), kwScaleToDPI(FHeight, FCurrentPPI));
  TCanvas* canvas = aBitmap->Canvas();
  // The background goes down before Draw, which would otherwise be painted over. The fill uses the
  // bitmap's own size, so it covers the whole surface.
  canvas->Brush()->SetColor(FBackgroundColor);
  canvas->FillRect(TRect{0, 0, aBitmap->Width(), aBitmap->Height()});
  Draw(canvas);
}

TBitmap* kwGetMetaBitmap(TkwMetaBitmapClass aClass) {
  TOwned<TkwMetaBitmap> picture = NewMetaBitmap(aClass);
  // The bitmap stays owned here until drawing is done, so an exception from Draw frees it. No
  // resolution is set, which leaves the screen's from the constructor.
  auto bitmap = MakeOwned<TBitmap>();
  picture->RenderBitmap(bitmap.get());
  return bitmap.release();
}

void kwDrawMetaBitmap(TkwMetaBitmapClass aClass, TBitmap* aBitmap, Integer aPPI) {
  TOwned<TkwMetaBitmap> picture = NewMetaBitmap(aClass);
  // This must precede rendering, since RenderBitmap sizes the bitmap from the current resolution.
  picture->SetCurrentPPI(ResolvePPI(aPPI));
  picture->RenderBitmap(aBitmap);
}

// ---- primitives

void kwLine(TCanvas* aCanvas, Integer x1, Integer y1, Integer x2, Integer y2, TColor aColor) {
  aCanvas->Pen()->SetColor(aColor);
  // Lines leave out their end pixel: a horizontal or vertical one goes one further, towards where
  // it runs, so that both ends are drawn.
  if (y1 == y2)
    x2 += x2 >= x1 ? 1 : -1;
  else if (x1 == x2)
    y2 += y2 >= y1 ? 1 : -1;
  // A single point at (5, 5) has become a line to (6, 5), which draws one pixel. A slanting line
  // is not extended, so its end pixel stays undrawn.
  aCanvas->MoveTo(x1, y1);
  aCanvas->LineTo(x2, y2);
}

void kwFillRect(TCanvas* aCanvas, Integer aLeft, Integer aTop, Integer aRight, Integer aBottom,
                TColor aColor) {
  SetColors(aCanvas, aColor);
  // The canvas leaves out the right and bottom edges, so one is added to each: 0 to 3 paints four
  // columns.
  aCanvas->FillRect(TRect{aLeft, aTop, aRight + 1, aBottom + 1});
}

void kwFrameRect(TCanvas* aCanvas, Integer aLeft, Integer aTop, Integer aRight, Integer aBottom,
                 TColor aColor) {
  SetColors(aCanvas, aColor);
  aCanvas->FrameRect(TRect{aLeft, aTop, aRight + 1, aBottom + 1});
}

void kwEllipse(TCanvas* aCanvas, Integer aLeft, Integer aTop, Integer aRight, Integer aBottom,
               TColor aColor) {
  SetColors(aCanvas, aColor);
  aCanvas->Ellipse(aLeft, aTop, aRight + 1, aBottom + 1);
}

void kwFloodFill(TCanvas* aCanvas, Integer x, Integer y, TColor aColor) {
  SetColors(aCanvas, aColor);
  // The colour to replace is read from the start pixel itself. An outline meant to hold the fill
  // must be closed, already drawn and of another colour.
  aCanvas->FloodFill(x, y, aCanvas->Pixels(x, y), fsSurface);
}

void kwTextOut(TCanvas* aCanvas, Integer x, Integer y, const String& aText) {
  aCanvas->TextOut(x - 1, y - 2, aText);
}

void kwTextRect(TCanvas* aCanvas, Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight,
                const String& aText) {
  // The brush colour becomes the background behind the text and stays set afterwards.
  aCanvas->Brush()->SetColor(aCanvas->Font()->Color() == clWhite ? kBlack : kWhite);
  const TSize extent = aCanvas->TextExtent(aText);
  // Text that fits goes through kwTextOut and gets its small shift up and left; clipped text
  // starts exactly at the rectangle's corner.
  if (aWidth >= extent.cx && aHeight >= extent.cy)
    kwTextOut(aCanvas, aLeft, aTop, aText);
  else
    aCanvas->TextRect(TRect{aLeft, aTop, aLeft + aWidth, aTop + aHeight}, aLeft, aTop, aText);
}

void kwTextOutJustified(TCanvas* aCanvas, Integer x, Integer y, const String& aText, TAlignment aAlignment) {
  if (aAlignment == taLeftJustify)
    kwTextOut(aCanvas, x, y, aText);
  else if (aAlignment == taRightJustify)
    aCanvas->TextOut(x - aCanvas->TextWidth(aText) + 1, y - 2, aText);
}

void kwLineDPI(TCanvas* aCanvas, Integer x1, Integer y1, Integer x2, Integer y2, TColor aColor,
               Integer aPPI) {
  // Zero has to be replaced before scaling, because Scale passes the resolution on as it is.
  aPPI = ResolvePPI(aPPI);
  kwLine(aCanvas, Scale(x1, aPPI), Scale(y1, aPPI), Scale(x2, aPPI), Scale(y2, aPPI), aColor);
}

void kwFillRectDPI(TCanvas* aCanvas, Integer aLeft, Integer aTop, Integer aRight, Integer aBottom,
                   TColor aColor, Integer aPPI) {
  aPPI = ResolvePPI(aPPI);
  // The edges are scaled before the inclusive pixel is added, so at 192 pixels per inch the span 0
  // to 3 becomes 0 to 6, seven pixels and not eight.
  kwFillRect(aCanvas, Scale(aLeft, aPPI), Scale(aTop, aPPI), Scale(aRight, aPPI), Scale(aBottom, aPPI),
             aColor);
}

void kwFrameRectDPI(TCanvas* aCanvas, Integer aLeft, Integer aTop, Integer aRight, Integer aBottom,
                    TColor aColor, Integer aPPI) {
  aPPI = ResolvePPI(aPPI);
  kwFrameRect(aCanvas, Scale(aLeft, aPPI), Scale(aTop, aPPI), Scale(aRight, aPPI), Scale(aBottom, aPPI),
              aColor);
}

void kwEllipseDPI(TCanvas* aCanvas, Integer aLeft, Integer aTop, Integer aRight, Integer aBottom,
                  TColor aColor, Integer aPPI) {
  aPPI = ResolvePPI(aPPI);
  kwEllipse(aCanvas, Scale(aLeft, aPPI), Scale(aTop, aPPI), Scale(aRight, aPPI), Scale(aBottom, aPPI),
            aColor);
}

void kwFloodFillDPI(TCanvas* aCanvas, Integer x, Integer y, TColor aColor, Integer aPPI) {
  aPPI = ResolvePPI(aPPI);
  kwFloodFill(aCanvas, Scale(x, aPPI), Scale(y, aPPI), aColor);
}

void kwTextOutDPI(TCanvas* aCanvas, Integer x, Integer y, const String& aText, Integer aPPI) {
  aPPI = ResolvePPI(aPPI);
  // Only the position is scaled; the size of the text comes from the font already set on the
  // canvas.
  kwTextOut(aCanvas, Scale(x, aPPI), Scale(y, aPPI), aText);
}

void kwTextRectDPI(TCanvas* aCanvas, Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight,
                   const String& aText, Integer aPPI) {
  aPPI = ResolvePPI(aPPI);
  kwTextRect(aCanvas, Scale(aLeft, aPPI), Scale(aTop, aPPI), Scale(aWidth, aPPI), Scale(aHeight, aPPI),
             aText);
}

void kwTextOutJustifiedDPI(TCanvas* aCanvas, Integer x, Integer y, const String& aText, TAlignment aAlignment,
                           Integer aPPI) {
  aPPI = ResolvePPI(aPPI);
  // Alignment is worked out after scaling, since the text width is measured in device pixels.
  kwTextOutJustified(aCanvas, Scale(x, aPPI), Scale(y, aPPI), aText, aAlignment);
}

// ---- TkwWizardBitmap

void TkwWizardBitmap::DrawFunnel(TCanvas* aCanvas, Integer x, Integer y) {
  auto line = [&](Integer x1, Integer y1, Integer x2, Integer y2, TColor c) {
    kwLine(aCanvas, x + x1, y + y1, x + x2, y + y2, c);
  };
  auto fill = [&](Integer l, Integer t, Integer r, Integer b, TColor c) {
    kwFillRect(aCanvas, x + l, y + t, x + r, y + b, c);
  };
  auto point = [&](Integer px, Integer py, TColor c) { line(px, py, px, py, c); };
  // The black outline comes first because the flood fills further down stop at it.
  kwEllipse(aCanvas, x, y + 2, x + 29, y + 6, kBlack);
  line(13, 31, 16, 31, kBlack);
  line(0, 4, 12, 23, kBlack);
  line(29, 4, 17, 23, kBlack);
  line(30, 4, 18, 23, kGrey);
  line(31, 5, 19, 22, kGrey);
  line(12, 23, 12, 30, kBlack);
  line(17, 23, 17, 30, kBlack);
  line(18, 23, 18, 30, kGrey);
  // These fills replace whatever colour the background has inside the cone, so they work on any
  // background that differs from the outline.
  kwFloodFill(aCanvas, x + 14, y + 13, kAqua);
  kwFloodFill(aCanvas, x + 14, y + 20, kAqua);
  // This paints the stem solidly between its black sides at 12 and 17. The teal mouth then covers
  // most of the black ellipse, and the silver and aqua marks go on top of it.
  fill(13, 8, 16, 30, kAqua);
  fill(7, 3, 24, 5, kTeal);
  fill(1, 4, 28, 4, kTeal);
  point(24, 3, kSilver);
  point(22, 4, kSilver);
  point(20, 5, kSilver);
  fill(8, 3, 11, 3, kAqua);
  fill(9, 4, 10, 5, kAqua);
  point(7, 3, kSilver);
  point(10, 3, kSilver);
  fill(8, 4, 8, 5, kSilver);
  fill(11, 4, 11, 5, kSilver);
}

void TkwWizardBitmap::DrawDataBox(TCanvas* aCanvas, Integer x, Integer y, bool aColumn1, bool aColumn2,
                                  bool aColumn3) {
  constexpr Integer ppi = 0;  // the screen's
  kwFrameRectDPI(aCanvas, x, y, x + 30, y + 24, kBlack, ppi);
  // The title bar covers the top of the frame, and the white area stays one unit inside the other
  // three sides.
  kwFillRectDPI(aCanvas, x, y, x + 30, y + 2, kNavy, ppi);
  kwFillRectDPI(aCanvas, x + 1, y + 3, x + 29, y + 23, kWhite, ppi);
  const Integer columns[] = {3, 12, 21};
  const bool selected[] = {aColumn1, aColumn2, aColumn3};
  for (int i = 0; i < 3; ++i) {
    const Integer cx = x + columns[i];
    // The highlight reaches one unit past the 7-wide lines on both sides. Columns start 9 apart,
    // so highlights cover 2 to 10, 11 to 19 and 20 to 28 and meet without overlapping.
    if (selected[i]) kwFillRectDPI(aCanvas, cx - 1, y + 4, cx + 7, y + 22, kAqua, ppi);
    for (Integer ly = 5; ly <= 21; ly += 2)
      kwLineDPI(aCanvas, cx, y + ly, cx + 6, y + ly, selected[i] ? kBlack : kGrey, ppi);
  }
}

void TkwWizardBitmap::DrawMainDataBox(TCanvas* aCanvas, Integer x, Integer y, Integer aColumns, Integer aRows,
                                      const std::vector<bool>& aSelected) {
  aColumns = std::max(aColumns, 0);
  aRows = std::max(aRows, 0);
  // These are offsets of the right and bottom edges, not pixel counts: 3 columns and 7 rows give
  // 41 and 35, a frame of 42 by 36 pixels.
  const Integer w = 12 * aColumns + 5, h = 4 * aRows + 7;
  auto fill = [&](Integer l, Integer t, Integer r, Integer b, TColor c) {
    kwFillRect(aCanvas, x + l, y + t, x + r, y + b, c);
  };
  auto line = [&](Integer x1, Integer y1, Integer x2, Integer y2, TColor c) {
    kwLine(aCanvas, x + x1, y + y1, x + x2, y + y2, c);
  };
  kwFrameRect(aCanvas, x, y, x + w, y + h, kBlack);
  fill(0, 0, w, 3, kNavy);
  fill(1, 4, w - 1, h - 1, kWhite);
  // The two grey strips form a shadow outside the frame, so the picture takes up three pixels more
  // than w and h each way.
  fill(w + 1, 2, w + 2, h + 1, kGrey);
  fill(2, h + 1, w + 2, h + 2, kGrey);
  for (Integer i = 0; i < aColumns; ++i)
    if (size_t(i) < aSelected.size() && aSelected[size_t(i)]) fill(5 + 12 * i, 4, 15 + 12 * i, 34, kAqua);
  // The grid has to follow the highlights, which would otherwise cover its horizontal lines.
  for (Integer j = 0; j < aRows; ++j) line(1, 7 + 4 * j, w - 1, 7 + 4 * j, kSilver);
  for (Integer i = 0; i < aColumns; ++i) line(4 + 12 * i, 4, 4 + 12 * i, h - 1, kSilver);
  // One mark more than there are rows, because the heading row gets one too.
  for (Integer j = 0; j <= aRows; ++j) fill(2, 5 + 4 * j, 3, 6 + 4 * j, kSilver);
  for (Integer i = 0; i < aColumns; ++i) fill(6 + 12 * i, 5, 15 + 12 * i, 6, kSilver);
  for (Integer i = 0; i < aColumns; ++i)
    for (Integer j = 0; j < aRows; ++j) {
      const Integer bx = 6 + 12 * i, by = 9 + 4 * j;
      // Bars are 5 to 8 pixels long. In the first column they end at 13 at most, short of the grid
      // line at 16.
      line(bx, by, bx + RandomBelow(4) + 4, by, kGrey);
    }
}

void TkwWizardBitmap::DrawSortBox(TCanvas* aCanvas, Integer x, Integer y, Integer aRows, bool aSorted,
                                  bool aHighlight) {
  // There are four sample keys.
  aRows = std::clamp(aRows, 0, 4);
  auto fill = [&](Integer l, Integer t, Integer r, Integer b, TColor c) {
    kwFillRect(aCanvas, x + l, y + t, x + r, y + b, c);
  };
  kwFrameRect(aCanvas, x, y, x + 63, y + 47, kBlack);
  fill(0, 0, 63, 3, kNavy);
  fill(1, 4, 62, 46, kWhite);
  fill(2, 48, 63, 49, kGrey);
  fill(64, 1, 65, 49, kGrey);
  if (aHighlight)
    for (Integer i = 0; i < aRows; ++i) fill(3, 7 + 12 * i, 65, 17 + 12 * i, kAqua);
  // The fills above changed the brush, which also colours the ground behind the text, so it is set
  // again to match the rows.
  aCanvas->Brush()->SetColor(aHighlight ? kAqua : kWhite);
  TFont* font = aCanvas->Font();
  // The canvas keeps these font settings afterwards, so later text that needs another font must
  // set it.
  font->SetName(u"SMALL FONTS");
  font->SetSize(6);
  font->SetStyle(TFontStyles{fsBold});
  font->SetColor(kGrey);
  for (Integer i = 0; i < aRows; ++i) kwTextOut(aCanvas, x + 5, y + 10 + 12 * i, IntToStr(i + 1));
  // Three keys exist even when fewer rows are drawn: two rows show BBB and CCC unsorted, but AAA
  // and BBB sorted.
  std::vector<String> keys = {u"BBB", u"CCC", u"AAA"};
  if (aRows == 4) keys.push_back(u"DDD");
  if (aSorted) std::sort(keys.begin(), keys.end());
  font->SetSize(5);
  font->SetStyle(TFontStyles{});
  for (Integer i = 0; i < aRows; ++i) {
    const Integer ty = y + 11 + 12 * i;
    font->SetColor(kBlack);
    kwTextOut(aCanvas, x + 15, ty, keys[size_t(i)]);
    font->SetColor(kGrey);
    kwTextOut(aCanvas, x + 34, ty, u"XXX");
    kwTextOut(aCanvas, x + 48, ty, u"XXX");
  }
}

}  // namespace quillary
