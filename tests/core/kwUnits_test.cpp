/*
 * Exercises conversions between thousandths or tenths of a millimetre and inches, millimetres and
 * pixels, and the scaling of numbers, rectangles, controls and fonts by resolution. The fixture
 * installs a printer hook that answers only for the fake printer defined here; for other objects
 * the routines are expected to use the screen's resolution. That resolution is global state, which
 * some tests raise to 144 and the teardown puts back to 96. Results are compared exactly, so
 * rounding is part of what is tested.
 */
#include "core/kwUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/base/exceptions.h"
#include "platform/classes/stringlist.h"
#include "platform/os/screen.h"
#include "platform/text/format_settings.h"

namespace quillary {
namespace {

// Stands in for the print-job printer: different resolutions per axis.
class TFakePrinter : public TObject {
  QUILLARY_CLASS(TFakePrinter, TObject)
 public:
  // The values differ so that a mix-up of the axes shows up as 300 in place of 600, or the
  // reverse.
  Integer HorzPPI = 600;
  Integer VertPPI = 300;
};

// Returns false and leaves aPPI alone for anything but a TFakePrinter; the conversion then takes
// the screen's resolution.
bool FakePrinterPPI(const TObject* aPrinter, TkwResolutionType aResolution, Integer& aPPI) {
  if (!Is<TFakePrinter>(aPrinter)) return false;
  const auto* printer = static_cast<const TFakePrinter*>(aPrinter);
  aPPI = aResolution == kwrtHorizontal ? printer->HorzPPI : printer->VertPPI;
  return true;
}

class KwUnits : public ::testing::Test {
 protected:
  void SetUp() override { kwSetPrinterPixelsPerInchHook(&FakePrinterPPI); }
  void TearDown() override {
    // The hook and the screen resolution both outlive a test, so leaving them set would change the
    // results of tests that follow.
    kwSetPrinterPixelsPerInchHook(nullptr);
    DefaultScreen().SetPixelsPerInch(96);
  }
  TOwned<TFakePrinter> FPrinter = MakeOwned<TFakePrinter>();
  TOwned<TObject> FOther = MakeOwned<TObject>();
};

TEST_F(KwUnits, Conversions) {
  const TObject* p = FPrinter.get();
  const TObject* other = FOther.get();
  const auto H = kwrtHorizontal;
  const auto V = kwrtVertical;
  const auto badUnit = static_cast<TkwUnitType>(9);
  struct Case {
    const char* what;
    // Wrapping each call lets whole and fractional results share one table as double. A Single
    // widens without change, so a fractional result is compared with a literal such as 0.486f; the
    // double 0.486 is a different number.
    std::function<double()> call;
    double expected;
  };
  // Inches use 0.03937 per millimetre, so 10 inches are 10 / 0.03937 * 1000 = 254000.5, rounded to
  // 254001 and not 254000. 12345 thousandths are 12.345 * 0.03937 = 0.48602 inches, kept to four
  // decimals as 0.486. A screen pixel at 96 per inch is 2.65 tenths, so -1 pixel is cut to -2.
  // 30000000 * 192 exceeds 32 bits although the quotient by 96 fits again, so the product needs a
  // wider type.
  const Case cases[] = {
      {"25400 to inches", [&] { return kwFromMMThousandths(25400, utInches, H, nullptr); }, 1.0},
      {"12345 to inches, four decimals", [&] { return kwFromMMThousandths(12345, utInches, H, nullptr); },
       0.486f},
      {"1000 to mm", [&] { return kwFromMMThousandths(1000, utMillimeters, H, nullptr); }, 1.0},
      {"1 to mm, unrounded", [&] { return kwFromMMThousandths(1, utMillimeters, H, nullptr); }, 0.001f},
      {"25400 to screen px", [&] { return kwFromMMThousandths(25400, utScreenPixels, V, p); }, 96},
      {"mm thousandths as is", [&] { return kwFromMMThousandths(-12345, utMMThousandths, H, p); }, -12345},
      {"unknown unit", [&] { return kwFromMMThousandths(25400, badUnit, H, p); }, 0},
      {"printer px, horizontal", [&] { return kwFromMMThousandths(25400, utPrinterPixels, H, p); }, 600},
      {"printer px, vertical", [&] { return kwFromMMThousandths(25400, utPrinterPixels, V, p); }, 300},
      {"printer px, nil is the screen",
       [&] { return kwFromMMThousandths(25400, utPrinterPixels, V, nullptr); }, 96},
      {"printer px, other object is the screen",
       [&] { return kwFromMMThousandths(25400, utPrinterPixels, H, other); }, 96},
      {"explicit ppi, screen px", [&] { return kwFromMMThousandths(25400, utScreenPixels, 300); }, 300},
      {"explicit ppi, printer px", [&] { return kwFromMMThousandths(25400, utPrinterPixels, 300); }, 300},

      {"1 inch back", [&] { return kwToMMThousandths(1.0f, utInches, H, nullptr); }, 25400},
      {"10 inches", [&] { return kwToMMThousandths(10.0f, utInches, H, nullptr); }, 254001},
      {"96 screen px back", [&] { return kwToMMThousandths(96.0f, utScreenPixels, H, p); }, 25400},
      {"1.5 mm", [&] { return kwToMMThousandths(1.5f, utMillimeters, H, nullptr); }, 1500},
      {"2.9 thousandths truncated", [&] { return kwToMMThousandths(2.9f, utMMThousandths, H, nullptr); }, 2},
      {"-2.9 thousandths truncated", [&] { return kwToMMThousandths(-2.9f, utMMThousandths, H, nullptr); },
       -2},
      {"unknown unit back", [&] { return kwToMMThousandths(5.0f, badUnit, H, nullptr); }, 0},
      {"printer px back, horizontal", [&] { return kwToMMThousandths(600.0f, utPrinterPixels, H, p); },
       25400},
      {"printer px back, vertical", [&] { return kwToMMThousandths(300.0f, utPrinterPixels, V, p); }, 25400},
      {"printer px back, other object", [&] { return kwToMMThousandths(96.0f, utPrinterPixels, V, other); },
       25400},
      {"explicit ppi back", [&] { return kwToMMThousandths(300.0f, utPrinterPixels, 300); }, 25400},

      {"96 screen px to inches", [&] { return kwFromScreenPixels(96, utInches, H, nullptr); }, 1.0},
      {"96 screen px to thousandths", [&] { return kwFromScreenPixels(96, utMMThousandths, H, nullptr); },
       25400},
      {"96 screen px to printer px", [&] { return kwFromScreenPixels(96, utPrinterPixels, V, p); }, 300},
      {"half an inch to screen px", [&] { return kwToScreenPixels(0.5f, utInches, H, nullptr); }, 48},
      {"printer px to screen px", [&] { return kwToScreenPixels(600.0f, utPrinterPixels, H, p); }, 96},

      // Tenths: inches pass through whole screen pixels (1 mm is 3.78 px, taken as 4).
      {"254 tenths to inches", [&] { return kwFromMMTenths(254, utInches, H, nullptr); }, 1.0},
      {"10 tenths to inches, quantised", [&] { return kwFromMMTenths(10, utInches, H, nullptr); }, 0.0417f},
      {"15 tenths to mm, halves to even", [&] { return kwFromMMTenths(15, utMillimeters, H, nullptr); }, 2},
      {"25 tenths to mm, halves to even", [&] { return kwFromMMTenths(25, utMillimeters, H, nullptr); }, 2},
      {"35 tenths to mm", [&] { return kwFromMMTenths(35, utMillimeters, H, nullptr); }, 4},
      {"15 tenths to thousandths", [&] { return kwFromMMTenths(15, utMMThousandths, H, nullptr); }, 1500},
      {"254 tenths to printer px", [&] { return kwFromMMTenths(254, utPrinterPixels, H, p); }, 600},
      {"tenths, unknown unit", [&] { return kwFromMMTenths(254, badUnit, H, p); }, 0},
      {"1 inch to tenths", [&] { return kwToMMTenths(1.0f, utInches, H, nullptr); }, 254},
      {"0.25 mm to tenths, halves to even", [&] { return kwToMMTenths(0.25f, utMillimeters, H, nullptr); },
       2},
      {"250 thousandths to tenths", [&] { return kwToMMTenths(250.0f, utMMThousandths, H, nullptr); }, 2},
      {"350 thousandths to tenths", [&] { return kwToMMTenths(350.0f, utMMThousandths, H, nullptr); }, 4},
      {"96 screen px to tenths", [&] { return kwToMMTenths(96.0f, utScreenPixels, H, nullptr); }, 254},
      {"-1 screen px, division toward zero", [&] { return kwToMMTenths(-1.0f, utScreenPixels, H, nullptr); },
       -2},
      {"300 printer px to tenths, vertical", [&] { return kwToMMTenths(300.0f, utPrinterPixels, V, p); },
       254},

      {"scale 10 at 96", [&] { return kwScaleToDPI(10, 96); }, 10},
      {"scale 10 at 144", [&] { return kwScaleToDPI(10, 144); }, 15},
      {"scale 5 at 120, 6.25", [&] { return kwScaleToDPI(5, 120); }, 6},
      {"scale 3 at 144, 4.5 to even", [&] { return kwScaleToDPI(3, 144); }, 4},
      {"scale 5 at 144, 7.5 to even", [&] { return kwScaleToDPI(5, 144); }, 8},
      {"scale at ppi 0 is 96", [&] { return kwScaleToDPI(7, 0); }, 7},
      {"scale beyond 32-bit product", [&] { return kwScaleToDPI(30000000, 192); }, 60000000},
      {"scale back 15 from 144", [&] { return kwScaleFromDPI(15, 144); }, 10},
      {"scale back 3 from 192, 1.5 to even", [&] { return kwScaleFromDPI(3, 192); }, 2},
      {"scale back at ppi 0 is 96", [&] { return kwScaleFromDPI(7, 0); }, 7},
      {"scale back beyond 32-bit product", [&] { return kwScaleFromDPI(60000000, 192); }, 30000000},
  };
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
}

TEST_F(KwUnits, ResultsOutsideTheirTypeRaise) {
  const Single nan = std::numeric_limits<Single>::quiet_NaN();
  EXPECT_THROW(kwToMMThousandths(nan, utInches, kwrtHorizontal, nullptr), EInvalidOp);
  // 1e30 is beyond even a 64-bit integer and raises EInvalidOp. In the next check 1e10 mm is 1e13
  // thousandths, which 64 bits hold but Integer does not, and that raises ERangeError.
  EXPECT_THROW(kwToMMThousandths(1e30f, utMMThousandths, kwrtHorizontal, nullptr), EInvalidOp);
  EXPECT_THROW(kwToMMThousandths(1e10f, utMillimeters, kwrtHorizontal, nullptr), ERangeError);
  // A resolution of 0 raises here, whereas kwScaleToDPI and kwScaleFromDPI take 0 as 96.
  EXPECT_THROW(kwToMMThousandths(1.0f, utScreenPixels, 0), EInvalidOp);
  // 192 / 96 doubles the largest Integer, so the result no longer fits.
  EXPECT_THROW(kwScaleToDPI(std::numeric_limits<Integer>::max(), 192), ERangeError);
}

TEST_F(KwUnits, ScreenFormsFollowTheScreen) {
  // An inch is now 144 pixels and the scale factor 144 / 96 = 1.5. Calls without a resolution
  // argument must read the current value, not one kept from before.
  DefaultScreen().SetPixelsPerInch(144);
  EXPECT_EQ(kwScaleToDPI(10), 15);
  EXPECT_EQ(kwScaleFromDPI(15), 10);
  EXPECT_EQ(GetCurrentPPIForControl(nullptr), 144);
  // An object that is no control has no resolution of its own and gets the screen's, as null does.
  EXPECT_EQ(GetCurrentPPIForControl(FOther.get()), 144);
  EXPECT_EQ(kwFromMMThousandths(25400, utScreenPixels, kwrtHorizontal, nullptr), 144);
  EXPECT_EQ(kwFromMMThousandths(25400, utPrinterPixels, kwrtHorizontal, FOther.get()), 144);
  EXPECT_EQ(kwToScreenPixels(1.0f, utInches, kwrtVertical, nullptr), 144);
  EXPECT_EQ(kwGetScreenRes(), (TPoint{1920, 1080}));
}

TEST_F(KwUnits, RectanglesAndPointsScaleEachCoordinate) {
  // 1.5 and 4.5 both go to even: the scaled width (2) is not the width scaled (3).
  EXPECT_EQ(kwScaleToDPI(TRect{1, 1, 3, 3}, 144), (TRect{2, 2, 4, 4}));
  EXPECT_EQ(kwScaleToDPI(TRect{1, 2, 3, 4}, 96), (TRect{1, 2, 3, 4}));
  EXPECT_EQ(kwScaleToDPI(1, 3, 144), (TPoint{2, 4}));
  // Scaling back divides each edge by 1.5: 3, 6, 9 and 15 become 2, 4, 6 and 10.
  EXPECT_EQ(kwScaleFromDPI(TRect{3, 6, 9, 15}, 144), (TRect{2, 4, 6, 10}));
}

// Offers the members that scaling a control needs without deriving from a control class, so
// kwScaleToDPI has to work from the members alone. The counter shows whether the bounds are set in
// one step.
class TFakeControl : public TObject {
  QUILLARY_CLASS(TFakeControl, TObject)
 public:
  Integer Left() const { return FBounds.Left; }
  Integer Top() const { return FBounds.Top; }
  Integer Width() const { return FBounds.Width(); }
  Integer Height() const { return FBounds.Height(); }
  void SetBounds(Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight) {
    // Takes a width and a height but stores the right and bottom edges.
    FBounds = {aLeft, aTop, aLeft + aWidth, aTop + aHeight};
    ++SetBoundsCalls;
  }
  // The width is 3 and the height 20. Scaled by 1.5, the right edge becomes 15 + 4 = 19; scaling
  // 13 directly would give 19.5 and round to 20.
  TRect FBounds{10, 5, 13, 25};
  int SetBoundsCalls = 0;
};

struct TFakeFont {
  Integer Size() const { return FSize; }
  Integer PixelsPerInch() const { return FPixelsPerInch; }
  void SetHeight(Integer aHeight) { FHeight = aHeight; }
  Integer FSize;
  Integer FPixelsPerInch;
  // Starts at a value that no scaled row gives, so an untouched height can be told from one that
  // was set.
  Integer FHeight = 12345;
};

TEST_F(KwUnits, ControlsAndFonts) {
  DefaultScreen().SetPixelsPerInch(144);
  auto control = MakeOwned<TFakeControl>();
  kwScaleToDPI(control.get());
  EXPECT_EQ(control->SetBoundsCalls, 1);
  // Left 15, Top 7.5 -> 8, Width 4.5 -> 4, Height 30.
  EXPECT_EQ(control->FBounds, (TRect{15, 8, 19, 38}));

  // A point is 1/72 inch, so the height is -(size * ppi / 72): 10 points at 144 give -20, and 9
  // points at 120 give -15.
  const struct {
    Integer size, fontPPI, ppi, height;
  } fonts[] = {
      {10, 96, 144, -20},
      {9, 96, 120, -15},
      {3, 96, 108, -5},       // 4.5 rounds away from zero, as the platform's MulDiv does
      {10, 144, 144, 12345},  // same resolution: untouched
  };
  for (const auto& f : fonts) {
    TFakeFont font{f.size, f.fontPPI};
    kwScaleToDPI(&font, f.ppi);
    EXPECT_EQ(font.FHeight, f.height) << f.size << " pt at " << f.ppi;
    // Only the height changes; the font keeps its own resolution.
    EXPECT_EQ(font.FPixelsPerInch, f.fontPPI);
  }
}

TEST_F(KwUnits, StringListsConvertEveryLine) {
  TStringList lines;
  // Lines that are not numbers, the empty one included, become 0, and the list keeps its length.
  // 1000 thousandths are 0.03937 inches, written with four decimals as 0.0394.
  lines.SetText(u"12345\nabc\n-25400\n\n1000");
  kwStringsFromMMThousandths(&lines, utInches, kwrtHorizontal, nullptr);
  EXPECT_EQ(lines.CommaText(), u"0.486,0,-1,0,0.0394");

  // Where a direct call raises for a value out of range, the list form writes 0 for that line.
  lines.SetText(u"1.5\nabc\n-0.25\n1E30\n1E300");
  kwStringsToMMThousandths(&lines, utMillimeters, kwrtHorizontal, nullptr);
  // 1E30 mm does not fit the result; 1E300 does not even fit a Single.
  EXPECT_EQ(lines.CommaText(), u"1500,0,-250,0,0");
}

TEST_F(KwUnits, StringListsUseTheCurrentDecimalSeparator) {
  // Taken as a copy because the global settings change next; without the restore at the end, later
  // tests would still use the comma.
  const TFormatSettings saved = FormatSettings();
  FormatSettings().DecimalSeparator = u',';
  TStringList lines;
  lines.Add(u"1500");
  kwStringsFromMMThousandths(&lines, utMillimeters, kwrtHorizontal, nullptr);
  EXPECT_EQ(lines.Strings(0), u"1,5");
  // The comma is also read as the separator: 2,25 mm are 2250 thousandths.
  lines.SetStrings(0, u"2,25");
  kwStringsToMMThousandths(&lines, utMillimeters, kwrtHorizontal, nullptr);
  EXPECT_EQ(lines.Strings(0), u"2250");
  FormatSettings() = saved;
}

}  // namespace
}  // namespace quillary
