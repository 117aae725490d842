// Units of measure and DPI scaling.
//
// Report geometry is stored in thousandths of a millimetre; these routines convert it to and from
// what a user or a device sees. Conversions work in extended precision and round halves to the
// even neighbour. Screen layouts are designed at 96 pixels per inch and scaled to the screen's
// (or a device's) resolution with kwScaleToDPI / kwScaleFromDPI.
//
// A printer object passed to the printer-aware forms is asked for its pixels per inch through the
// hook the printer unit installs; any other object, nil included, means the screen.
#pragma once

#include <concepts>

#include "core/kwTypes.h"
#include "platform/base/object.h"
#include "platform/base/types.h"

namespace quillary {

class TStrings;
class TFont;
class TCanvas;

// Answers True and sets aPixelsPerInch when aPrinter is a printer it knows, for the given axis.
using TkwPrinterPixelsPerInchFunc = bool (*)(const TObject* aPrinter, TkwResolutionType aResolution,
                                             Integer& aPixelsPerInch);
// The printer unit sets this at start-up and clears it (nullptr) at shut-down.
void kwSetPrinterPixelsPerInchHook(TkwPrinterPixelsPerInchFunc aHook);
TkwPrinterPixelsPerInchFunc kwGetPrinterPixelsPerInchHook();

// Results that do not fit their integer type, and conversions of values that are not finite,
// raise EInvalidOp or ERangeError instead of answering a wrapped number.
Single kwFromMMThousandths(Integer aValue, TkwUnitType aUnits, TkwResolutionType aResolution,
                           const TObject* aPrinter);
Integer kwToMMThousandths(Single aValue, TkwUnitType aUnits, TkwResolutionType aResolution,
                          const TObject* aPrinter);
// Both pixel units use aPixelsPerInch.
Single kwFromMMThousandths(Integer aValue, TkwUnitType aUnits, Integer aPixelsPerInch);
Integer kwToMMThousandths(Single aValue, TkwUnitType aUnits, Integer aPixelsPerInch);

Single kwFromScreenPixels(Integer aValue, TkwUnitType aUnits, TkwResolutionType aResolution,
                          const TObject* aPrinter);
// Truncates to whole screen pixels.
Integer kwToScreenPixels(Single aValue, TkwUnitType aUnits, TkwResolutionType aResolution,
                         const TObject* aPrinter);

// The older family in tenths of a millimetre.
Single kwFromMMTenths(Integer aValue, TkwUnitType aUnits, TkwResolutionType aResolution,
                      const TObject* aPrinter);
Integer kwToMMTenths(Single aValue, TkwUnitType aUnits, TkwResolutionType aResolution,
                     const TObject* aPrinter);

// Convert every line of aStrings in place.
void kwStringsFromMMThousandths(TStrings* aStrings, TkwUnitType aUnits, TkwResolutionType aResolution,
                                const TObject* aPrinter);
void kwStringsToMMThousandths(TStrings* aStrings, TkwUnitType aUnits, TkwResolutionType aResolution,
                              const TObject* aPrinter);

// DPI scaling from and to the design resolution of 96. The product is taken in 64 bits; a ppi of
// 0 counts as 96. The forms without a ppi use the screen's.
Integer kwScaleToDPI(Integer aValue);
Integer kwScaleToDPI(Integer aValue, Integer aPPI);
TRect kwScaleToDPI(const TRect& aRect, Integer aPPI);
TPoint kwScaleToDPI(Integer aX, Integer aY, Integer aPPI);
Integer kwScaleFromDPI(Integer aValue);
Integer kwScaleFromDPI(Integer aValue, Integer aPPI);
TRect kwScaleFromDPI(const TRect& aRect, Integer aPPI);

// The pixels per inch a control is shown at: the screen's, whatever the control.
Integer GetCurrentPPIForControl(const TObject* aControl);

// The screen device's resolution in pixels.
TPoint kwGetScreenRes();

// Text measured in screen pixels, each on a new bitmap compatible with the screen whose canvas
// stays locked while it is used (scripts measure on print threads too). A nil font measures
// with the canvas's default font.
Integer kwGetSpTextWidth(const TFont* aFont, const String& aText);
// Ascent plus descent of the font.
Integer kwGetSpTextHeight(const TFont* aFont, const String& aText);
// The average character width of the font's metrics.
Integer kwGetSpAvgCharWidth(const TFont* aFont);
// The height of "H".
Integer kwCalcTextHeight(const TFont* aFont);
// (aWidth + 1) times the width of "0" on aCanvas: a display width counted in characters; 0
// without a canvas.
Integer kwDisplayWidthToPixels(Integer aWidth, TCanvas* aCanvas);

// Anything with bounds that can be set in one call.
template <class T>
concept TkwScalableControl = requires(T& c, Integer v) {
  { c.Left() } -> std::convertible_to<Integer>;
  { c.Top() } -> std::convertible_to<Integer>;
  { c.Width() } -> std::convertible_to<Integer>;
  { c.Height() } -> std::convertible_to<Integer>;
  c.SetBounds(v, v, v, v);
};

// A font with a point size, its own pixels per inch and a settable height in pixels.
template <class T>
concept TkwScalableFont = requires(T& f, Integer v) {
  { f.Size() } -> std::convertible_to<Integer>;
  { f.PixelsPerInch() } -> std::convertible_to<Integer>;
  f.SetHeight(v);
};

namespace detail {
// -MulDiv(aSize, aPPI, 72): the pixel height of a font of aSize points at aPPI.
Integer kwFontHeightForPPI(Integer aSize, Integer aPPI);
}  // namespace detail

// Scales the control's Left, Top, Width and Height to its current ppi, in one SetBounds call.
template <TkwScalableControl T>
void kwScaleToDPI(T* aControl) {
  const Integer ppi = GetCurrentPPIForControl(aControl);
  aControl->SetBounds(kwScaleToDPI(aControl->Left(), ppi), kwScaleToDPI(aControl->Top(), ppi),
                      kwScaleToDPI(aControl->Width(), ppi), kwScaleToDPI(aControl->Height(), ppi));
}

// Sets the font's height for aPPI when that differs from the font's own pixels per inch (which
// stays as it is); otherwise leaves the font alone.
template <TkwScalableFont T>
void kwScaleToDPI(T* aFont, Integer aPPI) {
  if (aPPI != aFont->PixelsPerInch()) aFont->SetHeight(detail::kwFontHeightForPPI(aFont->Size(), aPPI));
}

}  // namespace quillary
