// Text measured in screen pixels. Tests rely on relative facts of a pinned DejaVu face, never on
// absolute widths of a system font. This file needs only the unit routines and the platform, so
// the thread-sanitizer build runs it on its own.
#include <gtest/gtest.h>

#include <thread>

#include "core/kwUnits.h"
#include "platform/platform.h"

namespace quillary {
namespace {

TOwned<TFont> DejaVu(Integer aSize) {
  TOwned<TFont> font = MakeOwned<TFont>();
  font->SetName(u"DejaVu Sans");
  font->SetSize(aSize);
  return font;
}

TEST(TextMetrics, WidthsAddUpAndHeightsGrowWithSize) {
  Integer lastHeight = 0;
  for (Integer size : {6, 8, 10, 12, 20, 36}) {
    TOwned<TFont> font = DejaVu(size);
    const Integer zero = kwGetSpTextWidth(font.get(), u"0");
    EXPECT_GT(zero, 0);
    EXPECT_EQ(kwGetSpTextWidth(font.get(), u"00"), 2 * zero) << size;
    EXPECT_EQ(kwGetSpTextWidth(font.get(), u"0W0"), 2 * zero + kwGetSpTextWidth(font.get(), u"W"));
    EXPECT_EQ(kwGetSpTextWidth(font.get(), u""), 0);
    const Integer height = kwGetSpTextHeight(font.get(), u"x");
    EXPECT_GT(height, lastHeight) << size;
    lastHeight = height;
    // Ascent plus descent, whatever the text.
    EXPECT_EQ(kwCalcTextHeight(font.get()), height);
    EXPECT_EQ(kwGetSpTextHeight(font.get(), u"gÅ"), height);
    const Integer average = kwGetSpAvgCharWidth(font.get());
    EXPECT_GT(average, 0);
    EXPECT_LE(average, kwGetSpTextWidth(font.get(), u"W"));
  }
  // Bold is wider.
  TOwned<TFont> bold = DejaVu(20);
  bold->SetStyle(TFontStyles{fsBold});
  EXPECT_GT(kwGetSpTextWidth(bold.get(), u"mmmm"), kwGetSpTextWidth(DejaVu(20).get(), u"mmmm"));
}

TEST(TextMetrics, PrinterFontsMeasureAtTheScreensResolution) {
  TOwned<TFont> printer = MakeOwned<TFont>();
  printer->SetPixelsPerInch(600);
  printer->SetName(u"DejaVu Sans");
  printer->SetSize(10);
  EXPECT_EQ(kwGetSpTextWidth(printer.get(), u"Total"), kwGetSpTextWidth(DejaVu(10).get(), u"Total"));
  // Names the machine lacks resolve through substitution and still measure.
  for (const char16_t* name : {u"Arial", u"SMALL FONTS", u"MS Sans Serif"}) {
    TOwned<TFont> font = DejaVu(8);
    font->SetName(name);
    EXPECT_GT(kwGetSpTextWidth(font.get(), u"Total"), 0) << UTF8Encode(name);
  }
}

TEST(TextMetrics, DisplayWidthCountsCharactersOfZero) {
  TOwned<TBitmap> bmp = MakeOwned<TBitmap>(10, 10);
  TCanvas* canvas = bmp->Canvas();
  canvas->Font()->Assign(DejaVu(10).get());
  const Integer zero = canvas->TextWidth(u"0");
  EXPECT_EQ(kwDisplayWidthToPixels(0, canvas), zero);
  EXPECT_EQ(kwDisplayWidthToPixels(9, canvas), 10 * zero);
  EXPECT_EQ(kwDisplayWidthToPixels(3, nullptr), 0);
  EXPECT_THROW(kwDisplayWidthToPixels(0x7FFFFFFF, canvas), ERangeError);
}

// Scripts measure text on print threads while the main thread does too. Sizes and letters no
// other test measures, so that both threads fill the face and glyph caches at once.
TEST(TextMetrics, TwoThreadsMeasureAtOnce) {
  bool consistent[2] = {true, true};
  auto run = [&](int aThread) {
    for (Integer n = 0; n < 120; ++n) {
      TOwned<TFont> font = DejaVu(41 + n);
      const String one(1, Char(u'A' + (n + aThread) % 26));
      const Integer w = kwGetSpTextWidth(font.get(), one);
      if (w <= 0 || kwGetSpTextWidth(font.get(), one + one) != 2 * w) consistent[aThread] = false;
      if (kwGetSpTextHeight(font.get(), one) <= 0 || kwGetSpAvgCharWidth(font.get()) <= 0)
        consistent[aThread] = false;
    }
  };
  std::thread a(run, 0), b(run, 1);
  a.join();
  b.join();
  EXPECT_TRUE(consistent[0]);
  EXPECT_TRUE(consistent[1]);
}

}  // namespace
}  // namespace quillary
