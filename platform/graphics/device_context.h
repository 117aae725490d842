// The device context: the drawing state (pen, brush, font, colours, clipping, current position)
// and the drawing operations of the platform, on our own ARGB32 surface.
//
// Integer rules as on the desktop: a line leaves out its end pixel; a rectangle (l, t, r, b)
// covers the pixels l..r-1 and t..b-1; a filled shape with an outline has the outline on its
// outermost pixels. Colours are TColor values (0x00BBGGRR); the surface holds 0xAARRGGBB.
//
// The drawing operations are virtual so that other devices (a recording metafile device, a
// printer's page device) take the same calls; the base class draws on its surface, and does
// nothing when it has none (a context that only measures text).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/graphics/graphics_types.h"

namespace quillary {

// The answer of GetFontData when the table or the font is not there.
inline constexpr Cardinal GDI_ERROR = 0xFFFFFFFF;

// Raster operations of the block transfers: the truth table of pattern (brush), source and
// destination is the third byte (index = P * 4 + S * 2 + D).
inline constexpr Cardinal SRCCOPY = 0x00CC0020;
inline constexpr Cardinal SRCPAINT = 0x00EE0086;
inline constexpr Cardinal SRCAND = 0x008800C6;
inline constexpr Cardinal SRCINVERT = 0x00660046;
inline constexpr Cardinal SRCERASE = 0x00440328;
inline constexpr Cardinal NOTSRCCOPY = 0x00330008;
inline constexpr Cardinal NOTSRCERASE = 0x001100A6;
inline constexpr Cardinal MERGECOPY = 0x00C000CA;
inline constexpr Cardinal MERGEPAINT = 0x00BB0226;
inline constexpr Cardinal PATCOPY = 0x00F00021;
inline constexpr Cardinal PATPAINT = 0x00FB0A09;
inline constexpr Cardinal PATINVERT = 0x005A0049;
inline constexpr Cardinal DSTINVERT = 0x00550009;
inline constexpr Cardinal BLACKNESS = 0x00000042;
inline constexpr Cardinal WHITENESS = 0x00FF0062;

// Background modes of text and hatched brushes.
inline constexpr Integer TRANSPARENT = 1;
inline constexpr Integer OPAQUE = 2;

// Device capability flags (GetDeviceCaps RASTERCAPS).
inline constexpr Integer RC_STRETCHBLT = 0x0800;

// What the canvas selects into a context.
struct TDCPen {
  Cardinal Color = 0;  // RGB
  Integer Width = 1;
  TPenStyle Style = psSolid;
  TPenMode Mode = pmCopy;
};

struct TDCBrush {
  Cardinal Color = 0xFFFFFF;  // RGB
  TBrushStyle Style = bsSolid;
  // A pattern bitmap replaces colour and style when it is not empty (ARGB rows).
  std::shared_ptr<const std::vector<uint32_t>> Pattern;
  Integer PatternWidth = 0, PatternHeight = 0;
};

struct TDCFont {
  String Family;
  Integer Height = 0;  // negative: the em size in pixels; positive: the cell height; 0: a default
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  Integer Escapement = 0;  // tenths of a degree, counter-clockwise
  friend bool operator==(const TDCFont&, const TDCFont&) = default;
};

struct TTextMetric {
  Integer tmHeight = 0, tmAscent = 0, tmDescent = 0, tmInternalLeading = 0, tmExternalLeading = 0;
  Integer tmAveCharWidth = 0, tmMaxCharWidth = 0, tmWeight = 400;
  Byte tmItalic = 0, tmUnderlined = 0, tmStruckOut = 0;
};

// The figure a clipping path or a filled shape takes.
enum class TDCShape : Byte { Rectangle, RoundRect, Ellipse };

// A logical palette (platform/graphics/dib.h).
struct TPaletteObject;
using HPALETTE = TPaletteObject*;

class TDeviceContext {
 public:
  TDeviceContext();
  // A context with a surface of aWidth x aHeight pixels, opaque black.
  TDeviceContext(Integer aWidth, Integer aHeight);
  TDeviceContext(const TDeviceContext&) = delete;
  TDeviceContext& operator=(const TDeviceContext&) = delete;
  virtual ~TDeviceContext();

  // ---- surface
  bool HasSurface() const { return FWidth > 0 && FHeight > 0; }
  Integer Width() const { return FWidth; }
  Integer Height() const { return FHeight; }
  // Keeps the pixels that still fit; new pixels take aFill (ARGB). Raises EOutOfResources for a
  // size that does not fit in memory limits.
  void Resize(Integer aWidth, Integer aHeight, uint32_t aFill = 0xFF000000u);
  uint32_t* ScanLine(Integer aRow);
  const uint32_t* ScanLine(Integer aRow) const;
  std::vector<uint32_t>& Pixels() { return FPixels; }
  const std::vector<uint32_t>& Pixels() const { return FPixels; }

  // ---- device
  Integer PixelsPerInchX() const { return FPPIX; }
  Integer PixelsPerInchY() const { return FPPIY; }
  void SetPixelsPerInch(Integer aX, Integer aY);
  // Bits per pixel times planes; the raster capabilities.
  virtual Integer ColorDepth() const { return 32; }
  virtual Integer RasterCaps() const { return RC_STRETCHBLT; }

  // ---- state
  const TDCPen& Pen() const { return FPen; }
  void SetPen(const TDCPen& aPen) { FPen = aPen; }
  const TDCBrush& Brush() const { return FBrush; }
  void SetBrush(const TDCBrush& aBrush) { FBrush = aBrush; }
  Cardinal TextColor() const { return FTextColor; }
  void SetTextColor(Cardinal aRGB) { FTextColor = aRGB & 0xFFFFFF; }
  Cardinal BkColor() const { return FBkColor; }
  void SetBkColor(Cardinal aRGB) { FBkColor = aRGB & 0xFFFFFF; }
  Integer BkMode() const { return FBkMode; }
  void SetBkMode(Integer aMode) { FBkMode = aMode == TRANSPARENT ? TRANSPARENT : OPAQUE; }
  TPoint PenPos() const { return FPenPos; }
  // The selected palette (not owned; nil for none). Surfaces are true colour, so it only gives the
  // colour table of device-independent copies with 8 bits per pixel or fewer.
  HPALETTE Palette() const { return FPalette; }
  void SetPalette(HPALETTE aPalette) { FPalette = aPalette; }

  // Clipping: nothing outside the clip is drawn. The clip box is the bounds of what may be drawn.
  virtual void SetClipRect(const TRect& aRect);
  // Clips to a figure within aRect (the corner size for rounded rectangles), or to a polygon.
  virtual void SetClipShape(TDCShape aShape, const TRect& aRect, TPoint aCorner = {});
  virtual void SetClipPolygon(const std::vector<TPoint>& aPoints);
  // Takes aRect out of what may be drawn, within the clip there is (the whole surface without one).
  virtual void ExcludeClipRect(const TRect& aRect);
  virtual void ResetClip();
  bool HasClip() const { return FClipOn; }
  TRect ClipBox() const;

  // ---- font. Selects the font that matches best; an unknown family gets fontconfig's
  // substitute, as on any desktop. An empty family deselects the font.
  void SelectFont(const String& aFamily, bool aBold = false, bool aItalic = false);
  void SelectFont(const TDCFont& aFont);
  const TDCFont& Font() const { return FFont; }
  const String& FontFamily() const { return FFont.Family; }
  bool FontBold() const { return FFont.Bold; }
  bool FontItalic() const { return FFont.Italic; }
  // The file of the selected font and the face of it in a collection; empty and 0 without a font.
  const std::string& FontFileName() const { return FFileName; }
  Integer FontFaceIndex() const { return FFaceIndex; }
  // The bytes of the font file, read at the first use; empty when the file cannot be read.
  const std::vector<Byte>& FontFileData() const;

  // ---- text: width is the sum of the glyph advances (no kerning); height is ascent plus descent.
  TSize GetTextExtent(const String& aText);
  TTextMetric GetTextMetrics();

  // ---- drawing
  virtual void MoveTo(Integer aX, Integer aY);
  virtual void LineTo(Integer aX, Integer aY);
  virtual void Polyline(const std::vector<TPoint>& aPoints);
  virtual void Rectangle(const TRect& aRect);
  virtual void RoundRect(const TRect& aRect, Integer aCornerWidth, Integer aCornerHeight);
  virtual void Ellipse(const TRect& aRect);
  virtual void Polygon(const std::vector<TPoint>& aPoints);
  // With the brush, no outline.
  virtual void FillRect(const TRect& aRect);
  // A one-pixel frame in the brush's colour.
  virtual void FrameRect(const TRect& aRect);
  // aSurface True: fills the area of aColor around (x, y); False: fills up to a border of aColor.
  virtual void FloodFill(Integer aX, Integer aY, Cardinal aColor, bool aSurface);
  // Linear from aStart to aEnd (RGB), left to right when aHorizontal, else top to bottom.
  virtual void GradientFill(const TRect& aRect, Cardinal aStart, Cardinal aEnd, bool aHorizontal);
  virtual void SetPixel(Integer aX, Integer aY, Cardinal aColor);
  // The RGB colour; 0xFFFFFFFF (CLR_INVALID) outside the surface or the clip.
  virtual Cardinal GetPixel(Integer aX, Integer aY) const;
  // Text at (x, y), the top-left of its cell; aClip, when given, limits it (and an opaque
  // background fills all of aClip when aOpaqueRect).
  virtual void TextOut(Integer aX, Integer aY, const String& aText, const TRect* aClip = nullptr,
                       bool aOpaqueRect = false);
  // Block transfers. aSource may be nil for operations that do not read it.
  virtual void BitBlt(Integer aX, Integer aY, Integer aWidth, Integer aHeight, const TDeviceContext* aSource,
                      Integer aSX, Integer aSY, Cardinal aRop);
  virtual void StretchBlt(Integer aX, Integer aY, Integer aWidth, Integer aHeight,
                          const TDeviceContext* aSource, Integer aSX, Integer aSY, Integer aSWidth,
                          Integer aSHeight, Cardinal aRop);
  // Copies aSource's pixels except those of aTransparent (RGB), stretched.
  virtual void TransparentBlt(const TRect& aDest, const TDeviceContext* aSource, const TRect& aSourceRect,
                              Cardinal aTransparent);

 protected:
  // The pixels the drawing may touch: inside the surface and the clip.
  bool CanPaint(Integer aX, Integer aY) const;
  void Plot(Integer aX, Integer aY, Cardinal aRGB, TPenMode aMode);
  void PlotBrush(Integer aX, Integer aY);
  Cardinal BrushColorAt(Integer aX, Integer aY, bool& aPaint) const;
  void FillSpan(Integer aY, Integer aX0, Integer aX1);
  void PenLine(Integer aX0, Integer aY0, Integer aX1, Integer aY1);
  // Fills and outlines a figure given as a coverage test of pixel centres.
  template <class Inside>
  void Figure(const TRect& aBounds, Inside aInside, Inside aInner);

 private:
  Integer FWidth = 0, FHeight = 0;
  std::vector<uint32_t> FPixels;
  Integer FPPIX, FPPIY;
  TDCPen FPen;
  TDCBrush FBrush;
  Cardinal FTextColor = 0, FBkColor = 0xFFFFFF;
  Integer FBkMode = OPAQUE;
  HPALETTE FPalette = nullptr;
  TPoint FPenPos;
  Integer FDashPhase = 0;
  bool FClipOn = false;
  TRect FClipRect;
  std::vector<uint8_t> FClipMask;  // per surface pixel, when a figure clips

  TDCFont FFont;
  std::string FFileName;
  Integer FFaceIndex = 0;
  mutable bool FLoaded = false;
  mutable std::vector<Byte> FData;
};

using HDC = TDeviceContext*;

// The table tag as GetFontData takes it: the first character in the lowest byte.
constexpr Cardinal MakeFontTableTag(const char (&aTag)[5]) {
  return Cardinal(Byte(aTag[0])) | Cardinal(Byte(aTag[1])) << 8 | Cardinal(Byte(aTag[2])) << 16 |
         Cardinal(Byte(aTag[3])) << 24;
}

// Copies font data of the font selected into aDC. aTable 0 is the whole font file, "ttcf" the whole
// collection (only for a font from one), any other tag that table of the selected face. With no
// buffer or a zero length the answer is the number of bytes available from aOffset; else the
// bytes copied. GDI_ERROR when there is no font, no such table, or aOffset lies beyond it.
Cardinal GetFontData(HDC aDC, Cardinal aTable, Cardinal aOffset, void* aBuffer, Cardinal aLength);

// Makes the fonts of a file available to font selection in this process; 0 when the file holds
// no font fontconfig can read.
Integer AddFontResource(const String& aFileName);

// The font file fontconfig chooses for a family and style (a cached answer per request).
void MatchFontFile(const String& aFamily, bool aBold, bool aItalic, std::string& aFileName,
                   Integer& aFaceIndex);

// The type flags of an enumerated font.
inline constexpr Byte RASTER_FONTTYPE = 1;
inline constexpr Byte DEVICE_FONTTYPE = 2;
inline constexpr Byte TRUETYPE_FONTTYPE = 4;

struct TFontFamilyInfo {
  String Name;
  Byte CharSet = 0;
  Byte FontType = 0;
};

// The desktop's font families, as enumerating them for every character set answers: a family
// once per character set it covers (ANSI, Eastern European, Cyrillic, Greek, Turkish, Baltic;
// SYMBOL for a font without Latin letters), sorted by name. aDC may be nil (the screen).
std::vector<TFontFamilyInfo> EnumFontFamilies(HDC aDC);

// Unit shut-down: releases fontconfig's configuration and caches.
void FinalizeGraphicsFonts();

}  // namespace quillary
