/*
 * Converts pixels between raster surfaces and packed rows of 1 to 32 bits, and resamples one
 * surface onto another through an affine transform. Copying out reads the header in the caller's
 * block, writes a colour table behind it and then fills the rows, looking up the nearest table
 * entry where the format has a table. Copying in checks the header against the buffer size,
 * decodes into a temporary surface and leaves scaling to the destination's own stretch. Palettes
 * serve here as a source for the colour table.
 */
#include "platform/graphics/dib.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace quillary {
namespace {

constexpr Cardinal kVGA[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                               0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                               0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// Surface pixels are 0xAARRGGBB, colours 0x00BBGGRR.
Cardinal SurfaceToRGB(uint32_t aPixel) {
  // Swaps the outer bytes and drops alpha: 0xFF102030 becomes 0x00302010.
  return (aPixel >> 16 & 0xFF) | (aPixel & 0xFF00) | (aPixel & 0xFF) << 16;
}
uint32_t RGBToSurface(Cardinal aRGB) {
  return 0xFF000000u | (aRGB & 0xFF) << 16 | (aRGB & 0xFF00) | (aRGB >> 16 & 0xFF);
}

// The fixed table 8-bit copies fall back on: the VGA colours, a 6 x 6 x 6 cube, then greys.
const std::vector<Cardinal>& Table256() {
  static const std::vector<Cardinal> table = [] {
    std::vector<Cardinal> t(std::begin(kVGA), std::end(kVGA));
    // Red runs fastest, so a cube colour sits at 16 + r + 6g + 36b; pure red, r = 5, lands at
    // index 21.
    for (Cardinal b = 0; b < 6; ++b)
      for (Cardinal g = 0; g < 6; ++g)
        for (Cardinal r = 0; r < 6; ++r) t.push_back(r * 51 | (g * 51) << 8 | (b * 51) << 16);
    // 16 + 216 entries leave 24 slots, filled with greys 10, 20 and so on up to 240.
    for (Cardinal i = 1; t.size() < 256; ++i) {
      const Cardinal v = i * 10;
      t.push_back(v | v << 8 | v << 16);
    }
    return t;
  }();
  return table;
}

std::vector<Cardinal> ColorTable(HDC aDC, Integer aBitCount) {
  const size_t count = size_t(DIBColorCount(aBitCount));
  if (aBitCount == 1) return {0x000000, 0xFFFFFF};
  std::vector<Cardinal> table;
  if (HPALETTE p = aDC ? aDC->Palette() : nullptr) table = p->Entries;
  if (table.empty()) table.assign(std::begin(kVGA), std::end(kVGA));
  // Padding keeps the index: a 20-entry palette at 8 bits takes entries 20 to 255 from the same
  // places in the fixed table. A longer palette is cut by the resize.
  for (size_t i = table.size(); i < count; ++i) table.push_back(Table256()[i]);
  table.resize(count);
  return table;
}

// Nearest entry by squared distance, remembered per colour.
class TNearest {
 public:
  // Keeps a reference, so the table must outlive this object and must not change while remembered
  // answers are in use.
  explicit TNearest(const std::vector<Cardinal>& aTable) : FTable(aTable) {}
  Cardinal operator()(Cardinal aRGB) {
    auto [it, added] = FCache.try_emplace(aRGB, 0);
    if (!added) return it->second;
    int64_t best = INT64_MAX;
    for (size_t i = 0; i < FTable.size(); ++i) {
      const int dr = int(aRGB & 0xFF) - int(FTable[i] & 0xFF);
      const int dg = int(aRGB >> 8 & 0xFF) - int(FTable[i] >> 8 & 0xFF);
      const int db = int(aRGB >> 16 & 0xFF) - int(FTable[i] >> 16 & 0xFF);
      const int64_t d = int64_t(dr) * dr + int64_t(dg) * dg + int64_t(db) * db;
      // Strictly less, so among equally near entries the lowest index wins.
      if (d < best) {
        best = d;
        it->second = Cardinal(i);
      }
    }
    return it->second;
  }

 private:
  const std::vector<Cardinal>& FTable;
  std::unordered_map<Cardinal, Cardinal> FCache;
};

bool Supported(const TBitmapInfoHeader& aHeader) {
  const Word b = aHeader.biBitCount;
  // INT32_MIN is refused because its absolute value does not fit an Integer, and both copy
  // routines take std::abs of the height.
  return aHeader.biSize == 40 && aHeader.biCompression == BI_RGB && aHeader.biWidth > 0 &&
         aHeader.biHeight != 0 && aHeader.biHeight != INT32_MIN &&
         (b == 1 || b == 4 || b == 8 || b == 24 || b == 32);
}

}  // namespace

HPALETTE CreatePalette(const std::vector<Cardinal>& aEntries) {
  auto* p = new TPaletteObject;
  p->Entries.assign(aEntries.begin(), aEntries.begin() + std::min<size_t>(aEntries.size(), 256));
  for (Cardinal& e : p->Entries) e &= 0xFFFFFF;
  return p;
}

HPALETTE CopyPalette(HPALETTE aPalette) {
  return aPalette ? CreatePalette(aPalette->Entries) : nullptr;
}

void DeletePalette(HPALETTE aPalette) {
  if (aPalette && !aPalette->Stock) delete aPalette;
}

HPALETTE SystemPalette16() {
  static TPaletteObject* palette = [] {
    auto* p = new TPaletteObject;
    p->Entries.assign(std::begin(kVGA), std::end(kVGA));
    p->Stock = true;
    return p;
  }();
  return palette;
}

HPALETTE SelectPalette(HDC aDC, HPALETTE aPalette, bool) {
  if (!aDC) return nullptr;
  HPALETTE old = aDC->Palette();
  aDC->SetPalette(aPalette);
  return old;
}

Integer RealizePalette(HDC) {
  return 0;
}

Integer DIBColorCount(Integer aBitCount) {
  return aBitCount >= 1 && aBitCount <= 8 ? 1 << aBitCount : 0;
}

Int64 DIBScanLineBytes(Integer aWidth, Integer aBitCount) {
  // Width 3 at 24 bits is 72 bits; (72 + 31) / 32 * 4 gives 12 bytes, padding included.
  return (Int64(aWidth) * aBitCount + 31) / 32 * 4;
}

Integer GetDIBits(HDC aDC, const TDeviceContext& aSurface, Integer aStart, Integer aLines, void* aBits,
                  void* aInfo) {
  if (!aInfo) return 0;
  TBitmapInfoHeader h;
  std::memcpy(&h, aInfo, sizeof h);
  if (!Supported(h)) return 0;
  const Integer bits = h.biBitCount;
  const std::vector<Cardinal> table = ColorTable(aDC, bits);
  auto* quads = static_cast<Byte*>(aInfo) + sizeof h;
  // Stored blue first. The table is written before the test for aBits, so a call without a pixel
  // buffer still receives it although the answer is 0.
  for (size_t i = 0; i < table.size(); ++i) {
    TRGBQuad q{Byte(table[i] >> 16), Byte(table[i] >> 8), Byte(table[i]), 0};
    std::memcpy(quads + i * sizeof q, &q, sizeof q);
  }
  if (!aBits || !aSurface.HasSurface()) return 0;
  const Integer width = std::min(h.biWidth, aSurface.Width());
  const Integer height = std::abs(h.biHeight);
  const bool bottomUp = h.biHeight > 0;
  const Int64 stride = DIBScanLineBytes(h.biWidth, bits);
  aStart = std::max(aStart, 0);
  const Integer end = std::min({aStart + std::max(aLines, 0), height, aSurface.Height()});
  TNearest nearest(table);
  Integer copied = 0;
  for (Integer line = aStart; line < end; ++line) {
    // Line n of a bottom-up image is the n-th row from the bottom of the surface.
    const Integer surfaceRow = bottomUp ? aSurface.Height() - 1 - line : line;
    if (surfaceRow < 0 || surfaceRow >= aSurface.Height()) continue;
    const uint32_t* src = aSurface.ScanLine(surfaceRow);
    // Rows are packed from the start of aBits: the one at aStart goes to offset 0.
    Byte* row = static_cast<Byte*>(aBits) + (line - aStart) * stride;
    // Needed because the 4-bit and 1-bit cases OR pixels into their bytes; it also leaves zeros in
    // the padding and in columns past the surface's width.
    std::memset(row, 0, size_t(stride));
    for (Integer x = 0; x < width; ++x) {
      const Cardinal rgb = SurfaceToRGB(src[x]);
      switch (bits) {
        case 32:
          // On a little-endian machine 0xAARRGGBB already lies in memory as blue, green, red,
          // alpha; the last byte is then cleared.
          std::memcpy(row + x * 4, &src[x], 4);
          row[x * 4 + 3] = 0;
          break;
        case 24:
          row[x * 3] = Byte(rgb >> 16);
          row[x * 3 + 1] = Byte(rgb >> 8);
          row[x * 3 + 2] = Byte(rgb);
          break;
        case 8:
          row[x] = Byte(nearest(rgb));
          break;
        case 4:
          row[x / 2] |= Byte(nearest(rgb) << (x % 2 ? 0 : 4));
          break;
        default:
          // The leftmost pixel is the top bit: x = 10 goes to byte 1, shifted by 5.
          row[x / 8] |= Byte(nearest(rgb) << (7 - x % 8));
          break;
      }
    }
    ++copied;
  }
  return copied;
}

Integer StretchDIBits(HDC aDest, Integer aX, Integer aY, Integer aWidth, Integer aHeight, Integer aSX,
                      Integer aSY, Integer aSWidth, Integer aSHeight, const void* aBits, size_t aBitsSize,
                      const void* aInfo, Cardinal aUsage, Cardinal aRop) {
  if (!aDest || !aInfo || !aBits || aUsage != DIB_RGB_COLORS) return 0;
  TBitmapInfoHeader h;
  std::memcpy(&h, aInfo, sizeof h);
  if (!Supported(h)) return 0;
  const Integer bits = h.biBitCount, height = std::abs(h.biHeight);
  const Int64 stride = DIBScanLineBytes(h.biWidth, bits);
  // 10 x 4 pixels at 24 bits have a stride of 32, so 128 bytes pass, while 127 / 4 gives 31 and
  // fails.
  if (stride > Int64(aBitsSize / size_t(height))) return 0;  // also keeps stride * height in range
  // The full 2^bits entries are read whatever biClrUsed says, so aInfo must hold that many; in
  // return no pixel index can run past the table.
  std::vector<Cardinal> table(size_t(DIBColorCount(bits)));
  const auto* quads = static_cast<const Byte*>(aInfo) + sizeof h;
  for (size_t i = 0; i < table.size(); ++i)
    table[i] = Cardinal(quads[i * 4 + 2]) | Cardinal(quads[i * 4 + 1]) << 8 | Cardinal(quads[i * 4]) << 16;
  TDeviceContext image(h.biWidth, height);
  for (Integer line = 0; line < height; ++line) {
    const Byte* row = static_cast<const Byte*>(aBits) + line * stride;
    uint32_t* out = image.ScanLine(h.biHeight > 0 ? height - 1 - line : line);
    for (Integer x = 0; x < h.biWidth; ++x) {
      Cardinal rgb;
      switch (bits) {
        case 32:
          rgb = Cardinal(row[x * 4 + 2]) | Cardinal(row[x * 4 + 1]) << 8 | Cardinal(row[x * 4]) << 16;
          break;
        case 24:
          rgb = Cardinal(row[x * 3 + 2]) | Cardinal(row[x * 3 + 1]) << 8 | Cardinal(row[x * 3]) << 16;
          break;
        case 8:
          rgb = table[row[x]];
          break;
        case 4:
          rgb = table[row[x / 2] >> (x % 2 ? 0 : 4) & 0xF];
          break;
        default:
          rgb = table[row[x / 8] >> (7 - x % 8) & 1];
          break;
      }
      out[x] = RGBToSurface(rgb);
    }
  }
  aDest->StretchBlt(aX, aY, aWidth, aHeight, &image, aSX, aSY, aSWidth, aSHeight, aRop);
  return height;
}

// Works backwards: a destination pixel goes through the inverse matrix to find its source, so
// enlarging leaves no holes.
bool TransformBlt(HDC aDest, const TXForm& aXForm, const TDeviceContext* aSource, Integer aSX, Integer aSY,
                  Integer aWidth, Integer aHeight) {
  if (!aDest || !aSource || aWidth <= 0 || aHeight <= 0) return false;
  const double a = aXForm.eM11, b = aXForm.eM12, c = aXForm.eM21, d = aXForm.eM22;
  const double det = a * d - b * c;
  // A determinant near zero flattens the rectangle to a line or a point, and it is the divisor
  // below.
  if (std::abs(det) < 1e-12) return false;
  if (!aDest->HasSurface() || !aSource->HasSurface()) return true;
  // The destination pixels the transformed rectangle can reach.
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (auto [x, y] : {std::pair<double, double>{0, 0}, {aWidth, 0}, {0, aHeight}, {aWidth, aHeight}}) {
    const double tx = x * a + y * c + aXForm.eDx, ty = x * b + y * d + aXForm.eDy;
    minX = std::min(minX, tx), maxX = std::max(maxX, tx);
    minY = std::min(minY, ty), maxY = std::max(maxY, ty);
  }
  const Integer x0 = Integer(std::max(0.0, std::floor(minX))),
                x1 = Integer(std::min<double>(aDest->Width(), std::ceil(maxX)));
  const Integer y0 = Integer(std::max(0.0, std::floor(minY))),
                y1 = Integer(std::min<double>(aDest->Height(), std::ceil(maxY)));
  for (Integer y = y0; y < y1; ++y)
    for (Integer x = x0; x < x1; ++x) {
      // The pixel's centre, back in source coordinates.
      const double px = x + 0.5 - aXForm.eDx, py = y + 0.5 - aXForm.eDy;
      // With a = d = 2 and no offset, x = 3 has its centre at 3.5, and 3.5 * 2 / 4 = 1.75 picks
      // source column 1.
      const double sx = (px * d - py * c) / det, sy = (py * a - px * b) / det;
      // Half-open bounds keep adjoining rectangles under one transform from both claiming a pixel
      // centred on their shared edge.
      if (sx < 0 || sy < 0 || sx >= aWidth || sy >= aHeight) continue;
      const Integer ix = aSX + Integer(sx), iy = aSY + Integer(sy);
      if (ix < 0 || iy < 0 || ix >= aSource->Width() || iy >= aSource->Height()) continue;
      aDest->SetPixel(x, y, SurfaceToRGB(aSource->ScanLine(iy)[ix]));
    }
  return true;
}

// Derives the matrix from the two edges that leave the first corner: (10, 10) to (30, 10) for a
// source 10 wide gives eM11 = 2. The sizes are tested first because they are divisors.
bool PlgBlt(HDC aDest, const TPoint (&aPoints)[3], const TDeviceContext* aSource, Integer aSX, Integer aSY,
            Integer aWidth, Integer aHeight) {
  if (aWidth <= 0 || aHeight <= 0) return false;
  TXForm x;
  x.eM11 = Single(double(aPoints[1].X - aPoints[0].X) / aWidth);
  x.eM12 = Single(double(aPoints[1].Y - aPoints[0].Y) / aWidth);
  x.eM21 = Single(double(aPoints[2].X - aPoints[0].X) / aHeight);
  x.eM22 = Single(double(aPoints[2].Y - aPoints[0].Y) / aHeight);
  x.eDx = Single(aPoints[0].X);
  x.eDy = Single(aPoints[0].Y);
  return TransformBlt(aDest, x, aSource, aSX, aSY, aWidth, aHeight);
}

}  // namespace quillary
