// Pictures drawn by code, so they stay sharp at any resolution: a picture class describes its size
// at 96 pixels per inch, a background colour and how to draw itself, and is rendered into a bitmap
// at the resolution asked for. The primitives take inclusive pixel coordinates; their DPI forms
// scale them from 96 pixels per inch first. TkwWizardBitmap adds the data wizards' pictograms.
#pragma once

#include <vector>

#include "platform/graphics/bitmap.h"

namespace quillary {

class TkwMetaBitmap : public TObject {
  QUILLARY_CLASS(TkwMetaBitmap, TObject)
 public:
  // Renders at the screen's pixels per inch until CurrentPPI is set.
  TkwMetaBitmap();

  TColor BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(TColor aValue) { FBackgroundColor = aValue; }
  Integer CurrentPPI() const { return FCurrentPPI; }
  void SetCurrentPPI(Integer aValue) { FCurrentPPI = aValue; }
  // The picture's size at 96 pixels per inch.
  Integer Height() const { return FHeight; }
  void SetHeight(Integer aValue) { FHeight = aValue; }
  Integer Width() const { return FWidth; }
  void SetWidth(Integer aValue) { FWidth = aValue; }

  // Sizes aBitmap for CurrentPPI, fills it with the background colour and draws the picture on it.
  // Nothing for nil.
  void RenderBitmap(TBitmap* aBitmap);

 protected:
  ~TkwMetaBitmap() override = default;
  // In 96-dpi coordinates through the DPI primitives, or in device pixels through the plain ones.
  virtual void Draw(TCanvas* aCanvas) = 0;

 private:
  TOwned<TBitmap> FBitmap;
  TColor FBackgroundColor = 0;
  Integer FCurrentPPI;
  Integer FHeight = 0, FWidth = 0;
};

using TkwMetaBitmapClass = const MetaClass*;

// A new bitmap (the caller frees it) with a picture of aClass at the screen's resolution.
// Raises EInvalidCast for a class that is not a TkwMetaBitmap and EAbstractError for one that
// cannot be created.
TBitmap* kwGetMetaBitmap(TkwMetaBitmapClass aClass);
// Renders a picture of aClass into aBitmap at aPPI (0: the screen's).
void kwDrawMetaBitmap(TkwMetaBitmapClass aClass, TBitmap* aBitmap, Integer aPPI);

// ---- primitives: device pixels, rectangles and lines include both end points

// A single point draws one pixel.
void kwLine(TCanvas* aCanvas, Integer x1, Integer y1, Integer x2, Integer y2, TColor aColor);
void kwFillRect(TCanvas* aCanvas, Integer aLeft, Integer aTop, Integer aRight, Integer aBottom,
                TColor aColor);
void kwFrameRect(TCanvas* aCanvas, Integer aLeft, Integer aTop, Integer aRight, Integer aBottom,
                 TColor aColor);
void kwEllipse(TCanvas* aCanvas, Integer aLeft, Integer aTop, Integer aRight, Integer aBottom, TColor aColor);
// Fills the area around (x, y) that has the colour of that pixel.
void kwFloodFill(TCanvas* aCanvas, Integer x, Integer y, TColor aColor);
// The text at (x - 1, y - 2) in the canvas's font.
void kwTextOut(TCanvas* aCanvas, Integer x, Integer y, const String& aText);
// The text at (aLeft, aTop) on white (black for a white font), clipped to the rectangle when it
// does not fit.
void kwTextRect(TCanvas* aCanvas, Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight,
                const String& aText);
// Left: kwTextOut; right: the text ends at x; centred text is not drawn.
void kwTextOutJustified(TCanvas* aCanvas, Integer x, Integer y, const String& aText, TAlignment aAlignment);

// The same in 96-dpi coordinates, scaled to aPPI (0: the screen's).
void kwLineDPI(TCanvas* aCanvas, Integer x1, Integer y1, Integer x2, Integer y2, TColor aColor, Integer aPPI);
void kwFillRectDPI(TCanvas* aCanvas, Integer aLeft, Integer aTop, Integer aRight, Integer aBottom,
                   TColor aColor, Integer aPPI);
void kwFrameRectDPI(TCanvas* aCanvas, Integer aLeft, Integer aTop, Integer aRight, Integer aBottom,
                    TColor aColor, Integer aPPI);
void kwEllipseDPI(TCanvas* aCanvas, Integer aLeft, Integer aTop, Integer aRight, Integer aBottom,
                  TColor aColor, Integer aPPI);
void kwFloodFillDPI(TCanvas* aCanvas, Integer x, Integer y, TColor aColor, Integer aPPI);
void kwTextOutDPI(TCanvas* aCanvas, Integer x, Integer y, const String& aText, Integer aPPI);
void kwTextRectDPI(TCanvas* aCanvas, Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight,
                   const String& aText, Integer aPPI);
void kwTextOutJustifiedDPI(TCanvas* aCanvas, Integer x, Integer y, const String& aText, TAlignment aAlignment,
                           Integer aPPI);

// The data wizards' pictograms, for descendants to draw. x, y is the top-left corner.
class TkwWizardBitmap : public TkwMetaBitmap {
  QUILLARY_CLASS(TkwWizardBitmap, TkwMetaBitmap)
 protected:
  TkwWizardBitmap() = default;
  ~TkwWizardBitmap() override = default;

  // A filter funnel, 32 x 32 device pixels.
  void DrawFunnel(TCanvas* aCanvas, Integer x, Integer y);
  // A small table window at 96 dpi with three columns; a selected column is highlighted.
  void DrawDataBox(TCanvas* aCanvas, Integer x, Integer y, bool aColumn1, bool aColumn2, bool aColumn3);
  // A larger table in device pixels; aSelected holds one flag per column (missing ones are off).
  // The cells' bars have random lengths, so no two renderings are alike.
  void DrawMainDataBox(TCanvas* aCanvas, Integer x, Integer y, Integer aColumns, Integer aRows,
                       const std::vector<bool>& aSelected);
  // A 64 x 48 table of sample keys, in device pixels; up to four rows are drawn.
  void DrawSortBox(TCanvas* aCanvas, Integer x, Integer y, Integer aRows, bool aSorted, bool aHighlight);
};

}  // namespace quillary
