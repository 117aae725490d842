// Palettes, device-independent pixel transfer and transformed block transfers on the raster
// device context.
//
// Surfaces are true colour: selecting or realizing a palette changes no pixel. A palette matters
// where colours are reduced to a table, in device-independent copies of 8 bits per pixel or fewer.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/types.h"
#include "platform/graphics/device_context.h"

namespace quillary {

// ---- palettes

struct TPaletteObject {
  std::vector<Cardinal> Entries;  // RGB colours (0x00BBGGRR)
  bool Stock = false;             // a stock palette is never deleted
};

// A palette of the given colours (at most 256 are kept).
HPALETTE CreatePalette(const std::vector<Cardinal>& aEntries);
// A new palette with the same colours; nil for nil. The caller deletes it.
HPALETTE CopyPalette(HPALETTE aPalette);
// Null-safe; stock palettes stay.
void DeletePalette(HPALETTE aPalette);
// The stock palette of the 16 VGA colours.
HPALETTE SystemPalette16();
// Selects aPalette into aDC and answers the palette selected before. aForceBackground is accepted
// for the callers' sake; a true-colour surface has no foreground palette to favour.
HPALETTE SelectPalette(HDC aDC, HPALETTE aPalette, bool aForceBackground);
// The number of entries mapped into the device's own palette: 0 on a true-colour surface.
Integer RealizePalette(HDC aDC);

// ---- device-independent bitmaps

// The 40-byte header, as stored in files and memory blocks.
#pragma pack(push, 1)
struct TBitmapInfoHeader {
  Cardinal biSize = 40;
  Integer biWidth = 0;
  Integer biHeight = 0;  // positive: rows bottom-up; negative: top-down
  Word biPlanes = 1;
  Word biBitCount = 0;
  Cardinal biCompression = 0;  // BI_RGB only
  Cardinal biSizeImage = 0;
  Integer biXPelsPerMeter = 0;
  Integer biYPelsPerMeter = 0;
  Cardinal biClrUsed = 0;
  Cardinal biClrImportant = 0;
};
struct TRGBQuad {
  Byte rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};
#pragma pack(pop)
static_assert(sizeof(TBitmapInfoHeader) == 40 && sizeof(TRGBQuad) == 4);

inline constexpr Cardinal BI_RGB = 0;
inline constexpr Cardinal DIB_RGB_COLORS = 0;

// Colour-table entries of a bit count: 2^bits up to 8 bits, none above.
Integer DIBColorCount(Integer aBitCount);
// ((width * bits + 31) rounded down to a multiple of 32) / 8, in 64 bits.
Int64 DIBScanLineBytes(Integer aWidth, Integer aBitCount);

// Copies aLines rows of aSurface, from row aStart counted from the bottom, into aBits in the format
// aInfo's header asks for (1, 4, 8, 24 or 32 bits, BI_RGB), and writes the colour table after the
// header: black and white for 1 bit, else aDC's palette (the 16 VGA colours without one, padded
// from a fixed 256-colour table for 8 bits). Colours map to the nearest entry. aInfo must hold the
// header and the colour table, aBits the rows. Answers the rows copied; 0 for a header it cannot
// serve. aBits may be nil to fill in the header and the table only.
Integer GetDIBits(HDC aDC, const TDeviceContext& aSurface, Integer aStart, Integer aLines, void* aBits,
                  void* aInfo);

// Stretches a device-independent image onto aDest with the raster operation aRop. The source
// rectangle counts rows from the top of the picture. aBitsSize is the size of aBits: a header
// or a size that does not match the data draws nothing. Answers the rows drawn.
Integer StretchDIBits(HDC aDest, Integer aX, Integer aY, Integer aWidth, Integer aHeight, Integer aSX,
                      Integer aSY, Integer aSWidth, Integer aSHeight, const void* aBits, size_t aBitsSize,
                      const void* aInfo, Cardinal aUsage, Cardinal aRop);

// ---- transformed transfers

// x' = x * eM11 + y * eM21 + eDx; y' = x * eM12 + y * eM22 + eDy.
struct TXForm {
  Single eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
};

// Copies the rectangle (aSX, aSY, aWidth, aHeight) of aSource through the transform: the source's
// pixel (aSX + x, aSY + y) covers the transformed unit square at (x, y). Every destination pixel
// whose centre falls in the transformed rectangle takes its source pixel; no other changes. False
// for a transform that cannot be inverted.
bool TransformBlt(HDC aDest, const TXForm& aXForm, const TDeviceContext* aSource, Integer aSX, Integer aSY,
                  Integer aWidth, Integer aHeight);

// Maps the source rectangle onto the parallelogram of aPoints: top-left, top-right, bottom-left
// corners.
bool PlgBlt(HDC aDest, const TPoint (&aPoints)[3], const TDeviceContext* aSource, Integer aSX, Integer aSY,
            Integer aWidth, Integer aHeight);

}  // namespace quillary
