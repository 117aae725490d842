/*
 * Converts lengths between integer thousandths of a millimetre and display units, scales layout
 * values between 96 ppi and a target ppi, and measures text on temporary bitmaps. Length
 * conversions meet in FromMM and ToMM, which take the resolutions as plain numbers; the public
 * forms first fetch these from the screen or the printer hook. Screen pixel and tenths conversions
 * are chained from the thousandths ones, so each step's rounding carries into the next. The
 * installed hook is the state kept here between calls, and until one is set printer pixels use the
 * screen's ppi.
 */
#include "core/kwUnits.h"

#include <atomic>
#include <cmath>
#include <limits>

#include "platform/base/exceptions.h"
#include "platform/base/strings.h"
#include "platform/classes/stringlist.h"
#include "platform/graphics/bitmap.h"
#include "platform/os/screen.h"
#include "platform/text/numbers.h"

namespace quillary {
namespace {

// Intermediate results are carried in the widest floating type the machine has.
using Ext = long double;

constexpr Integer kDesignPPI = 96;
// Rounded to Single before widening, so the extended arithmetic carries that rounded factor. Both
// directions share it; changing its precision can move results that lie close to a half.
constexpr Ext kInchPerMM = static_cast<Single>(InchPerMM);

// Atomic, so one thread can replace the hook while another is converting.
std::atomic<TkwPrinterPixelsPerInchFunc> gPrinterHook{nullptr};

[[noreturn]] void RaiseInvalidOp() {
  throw EInvalidOp(u"Invalid floating point operation");
}

// Nearest integer, halves to even.
Int64 Round(Ext aValue) {
  // 2.5 gives 2 and 3.5 gives 4 under the default floating-point rounding mode, which nearbyint
  // follows.
  const Ext r = std::nearbyint(aValue);
  // The upper bound is exclusive because 2^63 itself does not fit Int64. NaN would pass both
  // comparisons, so it needs the isfinite test before the cast.
  if (!std::isfinite(r) || r < -0x1p63L || r >= 0x1p63L) RaiseInvalidOp();
  return static_cast<Int64>(r);
}

Int64 Trunc(Ext aValue) {
  const Ext r = std::trunc(aValue);
  if (!std::isfinite(r) || r < -0x1p63L || r >= 0x1p63L) RaiseInvalidOp();
  return static_cast<Int64>(r);
}

Integer ToInteger(Int64 aValue) {
  if (aValue < std::numeric_limits<Integer>::min() || aValue > std::numeric_limits<Integer>::max())
    throw ERangeError(u"Range check error");
  return static_cast<Integer>(aValue);
}

Integer ScreenPPI() {
  return Screen().PixelsPerInch();
}

Integer PrinterPPI(TkwResolutionType aResolution, const TObject* aPrinter) {
  Integer ppi = 0;
  // Loaded once, so the null test and the call see the same pointer even if the hook is cleared in
  // between.
  const TkwPrinterPixelsPerInchFunc hook = gPrinterHook.load();
  if (aPrinter && hook && hook(aPrinter, aResolution, ppi)) return ppi;
  return ScreenPPI();
}

Single FromMM(Integer aValue, TkwUnitType aUnits, Integer aScreenPPI, Integer aPrinterPPI) {
  const Ext mm = static_cast<Ext>(aValue) / 1000;
  switch (aUnits) {
    case utScreenPixels:
      return static_cast<Single>(Round(mm * kInchPerMM * aScreenPPI));
    case utInches:
      // Keeps four decimals of an inch: 1.23456 becomes 12346, then 1.2346.
      return static_cast<Single>(static_cast<Ext>(Round(mm * kInchPerMM * 10000)) / 10000);
    case utMillimeters:
      return static_cast<Single>(mm);
    case utPrinterPixels:
      return static_cast<Single>(Round(mm * kInchPerMM * aPrinterPPI));
    case utMMThousandths:
      return static_cast<Single>(aValue);
  }
  return 0;
}

// A ppi of zero in a pixel unit makes the quotient infinite or NaN, which Round reports as
// EInvalidOp. Finite results too large for Integer raise ERangeError from ToInteger.
Integer ToMM(Single aValue, TkwUnitType aUnits, Integer aScreenPPI, Integer aPrinterPPI) {
  const Ext value = aValue;
  switch (aUnits) {
    case utScreenPixels:
      return ToInteger(Round(value / aScreenPPI / kInchPerMM * 1000));
    case utInches:
      return ToInteger(Round(value / kInchPerMM * 1000));
    case utMillimeters:
      return ToInteger(Round(value * 1000));
    case utPrinterPixels:
      return ToInteger(Round(value / aPrinterPPI / kInchPerMM * 1000));
    case utMMThousandths:
      // Already in the target unit, so the fraction is cut off, not rounded: 12.9 gives 12.
      return ToInteger(Trunc(value));
  }
  return 0;
}

Integer EffectivePPI(Integer aPPI) {
  return aPPI == 0 ? kDesignPPI : aPPI;
}

}  // namespace

void kwSetPrinterPixelsPerInchHook(TkwPrinterPixelsPerInchFunc aHook) {
  gPrinterHook.store(aHook);
}
TkwPrinterPixelsPerInchFunc kwGetPrinterPixelsPerInchHook() {
  return gPrinterHook.load();
}

Single kwFromMMThousandths(Integer aValue, TkwUnitType aUnits, TkwResolutionType aResolution,
                           const TObject* aPrinter) {
  // The hook is consulted just for printer pixels. For other units the 0 is a filler that FromMM
  // does not read.
  const Integer printerPPI = aUnits == utPrinterPixels ? PrinterPPI(aResolution, aPrinter) : 0;
  return FromMM(aValue, aUnits, ScreenPPI(), printerPPI);
}

Integer kwToMMThousandths(Single aValue, TkwUnitType aUnits, TkwResolutionType aResolution,
                          const TObject* aPrinter) {
  const Integer printerPPI = aUnits == utPrinterPixels ? PrinterPPI(aResolution, aPrinter) : 0;
  return ToMM(aValue, aUnits, ScreenPPI(), printerPPI);
}

Single kwFromMMThousandths(Integer aValue, TkwUnitType aUnits, Integer aPixelsPerInch) {
  return FromMM(aValue, aUnits, aPixelsPerInch, aPixelsPerInch);
}

Integer kwToMMThousandths(Single aValue, TkwUnitType aUnits, Integer aPixelsPerInch) {
  return ToMM(aValue, aUnits, aPixelsPerInch, aPixelsPerInch);
}

Single kwFromScreenPixels(Integer aValue, TkwUnitType aUnits, TkwResolutionType aResolution,
                          const TObject* aPrinter) {
  const Integer mm = kwToMMThousandths(static_cast<Single>(aValue), utScreenPixels, aResolution, aPrinter);
  return kwFromMMThousandths(mm, aUnits, aResolution, aPrinter);
}

Integer kwToScreenPixels(Single aValue, TkwUnitType aUnits, TkwResolutionType aResolution,
                         const TObject* aPrinter) {
  const Integer mm = kwToMMThousandths(aValue, aUnits, aResolution, aPrinter);
  // FromMM has already rounded to a whole pixel, so Trunc merely changes the type: 1.6 pixels
  // arrives here as 2.
  return ToInteger(Trunc(kwFromMMThousandths(mm, utScreenPixels, aResolution, aPrinter)));
}

Single kwFromMMTenths(Integer aValue, TkwUnitType aUnits, TkwResolutionType aResolution,
                      const TObject* aPrinter) {
  // Widened before multiplying, since beyond 21474836 tenths the product no longer fits Integer.
  // The pixel units then raise ERangeError, while utMMThousandths still returns the value as a
  // Single.
  const Int64 thousandths = static_cast<Int64>(aValue) * 100;
  switch (aUnits) {
    case utInches: {
      // Quantised to whole screen pixels on the way.
      const Integer pixels =
          kwToScreenPixels(static_cast<Single>(thousandths), utMMThousandths, aResolution, aPrinter);
      // At 96 ppi and 25.4 mm to the inch, 10 tenths are 3.78 pixels, rounded to 4; these come
      // back as 1058 thousandths, or 0.0417 inch instead of 0.0394.
      return kwFromScreenPixels(pixels, utInches, aResolution, aPrinter);
    }
    case utMillimeters:
      // Gives whole millimetres, halves to even: 25 tenths become 2 and 35 become 4.
      return static_cast<Single>(Round(static_cast<Ext>(aValue) / 10));
    case utMMThousandths:
      return static_cast<Single>(thousandths);
    case utScreenPixels:
    case utPrinterPixels:
      return kwFromMMThousandths(ToInteger(thousandths), aUnits, aResolution, aPrinter);
  }
  return 0;
}

Integer kwToMMTenths(Single aValue, TkwUnitType aUnits, TkwResolutionType aResolution,
                     const TObject* aPrinter) {
  switch (aUnits) {
    case utInches: {
      const Integer pixels = kwToScreenPixels(aValue, utInches, aResolution, aPrinter);
      const Single thousandths = kwFromScreenPixels(pixels, utMMThousandths, aResolution, aPrinter);
      return ToInteger(Trunc(static_cast<Ext>(thousandths) / 100));
    }
    case utMillimeters:
      return ToInteger(Round(static_cast<Ext>(aValue) * 10));
    case utMMThousandths:
      return ToInteger(Round(static_cast<Ext>(aValue) / 100));
    case utScreenPixels:
    case utPrinterPixels:
      // Integer division drops the remainder, so 199 thousandths give 1 here, whereas the
      // utMMThousandths case rounds 199 to 2.
      return kwToMMThousandths(aValue, aUnits, aResolution, aPrinter) / 100;
  }
  return 0;
}

void kwStringsFromMMThousandths(TStrings* aStrings, TkwUnitType aUnits, TkwResolutionType aResolution,
                                const TObject* aPrinter) {
  if (!aStrings) return;
  for (Integer i = 0; i < aStrings->Count(); ++i) {
    const Single value =
        kwFromMMThousandths(StrToIntDef(aStrings->Strings(i), 0), aUnits, aResolution, aPrinter);
    String text;
    try {
      // Seven significant digits are about what a Single can hold.
      text = FloatToStrF(value, ffGeneral, 7, 0);
    } catch (const EConvertError&) {
      text = u"0.0";
    }
    aStrings->SetStrings(i, text);
  }
}

void kwStringsToMMThousandths(TStrings* aStrings, TkwUnitType aUnits, TkwResolutionType aResolution,
                              const TObject* aPrinter) {
  if (!aStrings) return;
  for (Integer i = 0; i < aStrings->Count(); ++i) {
    const Extended value = StrToFloatDef(aStrings->Strings(i), 0);
    // A number beyond a Single, or a result beyond 32 bits, is a conversion error of the line.
    String text = u"0";
    // Tested before the cast, because converting a value outside Single's range is undefined.
    if (std::isfinite(value) && std::fabs(value) <= std::numeric_limits<Single>::max()) {
      try {
        // On an exception text keeps its "0" and the loop goes on. For example, 3000000 mm is
        // 3000000000 thousandths, too large for Integer, so that line becomes "0".
        text = IntToStr(kwToMMThousandths(static_cast<Single>(value), aUnits, aResolution, aPrinter));
      } catch (const ERangeError&) {
      } catch (const EInvalidOp&) {
      }
    }
    aStrings->SetStrings(i, text);
  }
}

Integer kwScaleToDPI(Integer aValue) {
  return kwScaleToDPI(aValue, ScreenPPI());
}

// At 120 ppi, 10 gives 12.5 and so 12, while 30 gives 37.5 and so 38.
Integer kwScaleToDPI(Integer aValue, Integer aPPI) {
  const Integer ppi = EffectivePPI(aPPI);
  if (ppi == kDesignPPI) return aValue;
  return ToInteger(Round(static_cast<Ext>(static_cast<Int64>(aValue) * ppi) / kDesignPPI));
}

// Edges are scaled separately, so touching rectangles still touch, but a width may differ from the
// scaled width. At 120 ppi, edges 10 and 20 become 12 and 25, 13 apart, while a width of 10 scales
// to 12.
TRect kwScaleToDPI(const TRect& aRect, Integer aPPI) {
  return {kwScaleToDPI(aRect.Left, aPPI), kwScaleToDPI(aRect.Top, aPPI), kwScaleToDPI(aRect.Right, aPPI),
          kwScaleToDPI(aRect.Bottom, aPPI)};
}

TPoint kwScaleToDPI(Integer aX, Integer aY, Integer aPPI) {
  return {kwScaleToDPI(aX, aPPI), kwScaleToDPI(aY, aPPI)};
}

Integer kwScaleFromDPI(Integer aValue) {
  return kwScaleFromDPI(aValue, ScreenPPI());
}

// Does not always undo kwScaleToDPI: at 48 ppi, 1 scales to 0.5, rounds to 0 and stays 0 on the
// way back. EffectivePPI also keeps a zero ppi out of the division.
Integer kwScaleFromDPI(Integer aValue, Integer aPPI) {
  const Integer ppi = EffectivePPI(aPPI);
  if (ppi == kDesignPPI) return aValue;
  return ToInteger(Round(static_cast<Ext>(static_cast<Int64>(aValue) * kDesignPPI) / ppi));
}

TRect kwScaleFromDPI(const TRect& aRect, Integer aPPI) {
  return {kwScaleFromDPI(aRect.Left, aPPI), kwScaleFromDPI(aRect.Top, aPPI),
          kwScaleFromDPI(aRect.Right, aPPI), kwScaleFromDPI(aRect.Bottom, aPPI)};
}

Integer GetCurrentPPIForControl(const TObject* aControl) {
  return ScreenPPI();
}

TPoint kwGetScreenRes() {
  return Screen().Resolution();
}

namespace detail {

Integer kwFontHeightForPPI(Integer aSize, Integer aPPI) {
  // The platform's MulDiv: 64-bit product, division rounded half away from zero.
  const Int64 product = static_cast<Int64>(aSize) * aPPI;
  // Adding 36, half of 72, with the product's sign makes the truncating division round. Size 9 at
  // 100 ppi is 900 / 72 = 12.5, giving 13 and a result of -13, where Round would have given 12.
  const Int64 quotient = (product >= 0 ? product + 36 : product - 36) / 72;
  return ToInteger(-quotient);
}

}  // namespace detail

namespace {

// Runs aMeasure on the locked canvas of a new screen bitmap that has aFont's properties.
template <class F>
Integer MeasureOnScreenBitmap(const TFont* aFont, F aMeasure) {
  // Declared before the unlock guard, so it is destroyed after it: the canvas is unlocked while
  // its bitmap still exists, also when aMeasure throws.
  TOwned<TBitmap> bitmap = MakeOwned<TBitmap>();
  TCanvas* canvas = bitmap->Canvas();
  canvas->Lock();
  struct TUnlock {
    TCanvas* Canvas;
    ~TUnlock() { Canvas->Unlock(); }
  } unlock{canvas};
  if (aFont) canvas->SetFont(const_cast<TFont*>(aFont));
  return aMeasure(canvas);
}

}  // namespace

Integer kwGetSpTextWidth(const TFont* aFont, const String& aText) {
  return MeasureOnScreenBitmap(aFont, [&](TCanvas* c) { return c->TextWidth(aText); });
}

Integer kwGetSpTextHeight(const TFont* aFont, const String& aText) {
  return MeasureOnScreenBitmap(aFont, [&](TCanvas* c) { return c->TextHeight(aText); });
}

Integer kwGetSpAvgCharWidth(const TFont* aFont) {
  return MeasureOnScreenBitmap(aFont, [](TCanvas* c) { return c->TextMetrics().tmAveCharWidth; });
}

Integer kwCalcTextHeight(const TFont* aFont) {
  return kwGetSpTextHeight(aFont, u"H");
}

Integer kwDisplayWidthToPixels(Integer aWidth, TCanvas* aCanvas) {
  if (!aCanvas) return 0;
  // Widened before adding 1, so the largest Integer width cannot overflow. With a "0" 7 pixels
  // wide, a width of 10 gives 77.
  return ToInteger((Int64(aWidth) + 1) * aCanvas->TextWidth(u"0"));
}

}  // namespace quillary
