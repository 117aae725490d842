// kwUtils drawing helpers for the output devices: the installed fonts with their kinds, an
// off-screen canvas that matches a device, a metafile canvas whose font follows its reference
// device, bitmaps drawn through device-independent copies (printer drivers render those
// reliably), transparent drawing through a mask, rotation and a fit-to-box scale. None keeps state.
#pragma once

#include "platform/classes/stringlist.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/dib.h"

namespace quillary {

// One installed font family.
class TkwFontInfo : public TObject {
  QUILLARY_CLASS(TkwFontInfo, TObject)
 public:
  TkwFontInfo() = default;
  TFontCharset CharSet() const { return FCharSet; }
  void SetCharSet(TFontCharset aValue) { FCharSet = aValue; }
  const String& FontName() const { return FFontName; }
  void SetFontName(const String& aValue) { FFontName = aValue; }
  // RASTER_FONTTYPE, DEVICE_FONTTYPE, TRUETYPE_FONTTYPE.
  Byte FontType() const { return FFontType; }
  void SetFontType(Byte aValue) { FFontType = aValue; }
  bool IsTrueTypeFont() const { return FFontType & TRUETYPE_FONTTYPE; }
  bool IsDeviceFont() const { return (FFontType & DEVICE_FONTTYPE) && !IsTrueTypeFont(); }

 protected:
  ~TkwFontInfo() override = default;

 private:
  TFontCharset FCharSet = DEFAULT_CHARSET;
  String FFontName;
  Byte FFontType = 0;
};

// The font families of a device, sorted by name, each line owning its TkwFontInfo.
class TkwFontList : public TStringList {
  QUILLARY_CLASS(TkwFontList, TStringList)
 public:
  // aDC nil: the screen's fonts.
  static TOwned<TkwFontList> CreateList(HDC aDC);
  TkwFontInfo* GetFontInfo(Integer aIndex) const;

 protected:
  TkwFontList() : TStringList(true) {}
  ~TkwFontList() override = default;
  // One enumerated face: vertical-writing faces ("@" names) are left out, and a face that repeats
  // the last one added (in another character set) makes that entry's character set the default.
  void AddFace(const TFontFamilyInfo& aFace);
  void Build(HDC aDC);
};

// An off-screen canvas of a given size whose text is measured and drawn at the resolution of a
// reference device; RenderToDevice copies it onto that device.
class TkwDeviceCompatibleCanvas : public TCanvas {
  QUILLARY_CLASS(TkwDeviceCompatibleCanvas, TCanvas)
 public:
  // White, aWidth x aHeight device pixels; aPalette nil selects the 16-colour system palette.
  TkwDeviceCompatibleCanvas(HDC aReferenceDC, Integer aWidth, Integer aHeight, HPALETTE aPalette);
  void BeforeDestruction() override;

  Integer Width() const { return FWidth; }
  Integer Height() const { return FHeight; }
  // The whole canvas to aDestRect's top-left corner of the reference device, unstretched.
  void RenderToDevice(const TRect& aDestRect, HPALETTE aPalette, Cardinal aCopyMode);

 protected:
  ~TkwDeviceCompatibleCanvas() override = default;
  void CreateHandle() override;
  void Changing() override;

 private:
  void UpdateFont();

  HDC FReferenceDC;
  std::unique_ptr<TDeviceContext> FCompatibleDC;  // its surface is the canvas's bitmap
  Integer FWidth, FHeight;
  HPALETTE FSavePalette = nullptr;
  bool FRestorePalette = false;
};

// A metafile canvas whose font takes the reference device's vertical resolution, so text recorded
// on it measures as on that device.
class TkwMetaFileCanvas : public TMetafileCanvas {
  QUILLARY_CLASS(TkwMetaFileCanvas, TMetafileCanvas)
 public:
  // ReferenceDevice nil: the screen. The metafile's author and description become the comment.
  TkwMetaFileCanvas(TMetafile* AMetafile, HDC ReferenceDevice);
  // Horizontal and vertical pixels per inch of the reference device.
  TPoint PixelsPerInch() const { return FPixelsPerInch; }
  void UpdateDeviceContext();

 protected:
  ~TkwMetaFileCanvas() override = default;
  void Changing() override;
  void CreateHandle() override;

 private:
  TPoint FPixelsPerInch;
};

// The header size (40 bytes plus the colour table) and the image size of a device-independent
// copy of aBitmap. Raises EOutOfResources for an image beyond 1 GiB.
void kwGetDIBSizes(const TBitmap* aBitmap, Cardinal& aInfoHeaderSize, Cardinal& aImageSize);
// Fills aBitmapInfo (header and colour table) and aBits (kwGetDIBSizes tells their sizes) with
// aBitmap's pixels, with aPalette selected when given. True when any scan line was copied.
bool kwGetDIB(const TBitmap* aBitmap, HPALETTE aPalette, void* aBitmapInfo, void* aBits);
// aBitmap stretched into aRect through a device-independent copy, with the raster operation.
void kwDrawDIBitmap(TCanvas* aCanvas, const TRect& aRect, TBitmap* aBitmap, Cardinal aCopyMode);
// As kwDrawDIBitmap, leaving out the bitmap's transparent colour where the device can stretch.
void kwDrawTransparentDIBitmap(TCanvas* aCanvas, const TRect& aRect, TBitmap* aBitmap, Cardinal aCopyMode);
// The source stretched onto the destination where the mask is black; the destination stays where
// it is white. Always True.
bool kwTransparentStretchBlt(HDC DstDC, Integer DstX, Integer DstY, Integer DstW, Integer DstH, HDC SrcDC,
                             Integer SrcX, Integer SrcY, Integer SrcW, Integer SrcH, HDC MaskDC,
                             Integer MaskX, Integer MaskY);
// A new bitmap (the caller frees it): white where aBitmap has its transparent colour, else black.
TBitmap* kwCreateMaskBitmap(TBitmap* aBitmap);
// Replace aBitmap by a copy turned about its centre by aAngle degrees (x' = x cos - y sin,
// y' = x sin + y cos: clockwise on the screen, whose y axis points down); with aAdjustSize the copy takes the
// rotated bounding box's size. What the picture does not cover is aBackgroundColor.
void kwRotateBitmap(TBitmap* aBitmap, Integer aAngle, bool aAdjustSize, TColor aBackgroundColor);
void kwRotateBitmapPlg(TBitmap* aBitmap, Integer aAngle, bool aAdjustSize, TColor aBackgroundColor);
// A new palette with aPalette's colours; the caller deletes it.
HPALETTE kwCopyPalette(HPALETTE aPalette);
// The scale that fits a width x height box into the maximum box keeping its proportions; 0 for a
// box without area.
Single kwCalcAspectRatio(Single aWidth, Single aHeight, Single aMaxWidth, Single aMaxHeight);
TRect kwRect(Integer aLeft, Integer aTop, Integer aRight, Integer aBottom);

}  // namespace quillary
