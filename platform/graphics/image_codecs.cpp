/*
 * Converts BMP and PNG data in memory to and from the 0xAARRGGBB pixels of a device context. The
 * readers resize the target only after the BMP checks or the whole PNG decode have passed, so
 * rejected input throws EInvalidGraphic and leaves the target as it was. PNG work goes through
 * libpng, whose errors leave by longjmp. DecodePNG and EncodePNG contain that jump and return
 * false, and ReadPNG and WritePNG turn the false into an exception. The writers collect their
 * output in a byte vector that they return.
 */
#include "platform/graphics/image_codecs.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/graphics/graphics_types.h"

namespace quillary {
namespace {

// At four bytes a pixel this caps a decoded image at 512 MiB. Two sides of at most 65536 give a
// product of at most 2^32, so the 64-bit comparison cannot overflow.
constexpr int64_t kMaxImagePixels = int64_t(1) << 27;
constexpr Integer kMaxImageSide = 1 << 16;

[[noreturn]] void BadBitmap(const char16_t* aWhy) {
  throw EInvalidGraphic(String(u"Bitmap image is not valid: ") + aWhy);
}

[[noreturn]] void BadPNG(const String& aWhy) {
  throw EInvalidGraphic(String(u"PNG image is not valid: ") + aWhy);
}

// Assembles the value byte by byte, so the result depends neither on the host's byte order nor on
// the alignment of p. The caller must have checked that four bytes are there.
uint32_t LE32(const Byte* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t LE16(const Byte* p) {
  return uint16_t(p[0] | p[1] << 8);
}

void Put32(std::vector<Byte>& aOut, uint32_t aValue) {
  for (int i = 0; i < 4; ++i) aOut.push_back(Byte(aValue >> (8 * i)));
}
void Put16(std::vector<Byte>& aOut, uint16_t aValue) {
  aOut.push_back(Byte(aValue));
  aOut.push_back(Byte(aValue >> 8));
}

// One channel of a bit-field mask: its shift and width.
struct TField {
  // A mask of 0x03E0 gives Shift 5 and Bits 5. A zero mask must return early, as the first loop
  // would never find a set bit. Only the lowest unbroken run of ones counts.
  int Shift = 0, Bits = 0;
  explicit TField(uint32_t aMask) {
    if (!aMask) return;
    while (!(aMask >> Shift & 1)) ++Shift;
    while (Shift + Bits < 32 && (aMask >> (Shift + Bits) & 1)) ++Bits;
  }
  // Scales the channel to 0..255: wide fields drop their low bits, narrow ones are stretched so
  // that full stays full. In five bits, 31 gives 255 and 16 gives 16 * 255 / 31 = 131. The 32-bit
  // case is separate because shifting by the full width is undefined.
  uint32_t Get(uint32_t aValue) const {
    if (!Bits) return 0;
    uint32_t v = (aValue >> Shift) & ((Bits == 32 ? 0 : (1u << Bits)) - 1);
    if (Bits >= 8) return v >> (Bits - 8);
    return v * 255 / ((1u << Bits) - 1);
  }
};

}  // namespace

void ReadBMP(const Byte* aData, size_t aSize, TDeviceContext& aDC) {
  // 14 bytes of file header plus the smallest info header, 12 bytes. This covers the reads up to
  // the header size; the fields after it wait for the check of the stated size.
  if (aSize < 14 + 12) BadBitmap(u"the data is too short");
  if (aData[0] != 'B' || aData[1] != 'M') BadBitmap(u"no bitmap signature");
  const uint32_t offBits = LE32(aData + 10);
  const Byte* info = aData + 14;
  const uint32_t headerSize = LE32(info);
  if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 64 &&
      headerSize != 108 && headerSize != 124)
    BadBitmap(u"unknown header size");
  if (14 + uint64_t(headerSize) > aSize) BadBitmap(u"the header is cut short");
  int64_t width, height;
  uint32_t planes, bits, compression = 0, colorsUsed = 0;
  // The 12-byte header has 16-bit dimensions and no compression or colour count, so those two keep
  // their zero defaults.
  if (headerSize == 12) {
    width = LE16(info + 4);
    height = int16_t(LE16(info + 6));
    planes = LE16(info + 8);
    bits = LE16(info + 10);
  } else {
    width = int32_t(LE32(info + 4));
    height = int32_t(LE32(info + 8));
    planes = LE16(info + 12);
    bits = LE16(info + 14);
    compression = LE32(info + 16);
    colorsUsed = LE32(info + 32);
  }
  if (planes != 1) BadBitmap(u"planes must be 1");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    BadBitmap(u"unsupported bits per pixel");
  const bool bitFields = compression == 3 || compression == 6;
  if (compression != 0 && !(bitFields && (bits == 16 || bits == 32)))
    BadBitmap(u"compressed bitmaps are not supported");
  // A negative height marks rows stored top to bottom. The height is held in 64 bits, so negating
  // even the lowest 32-bit value is well defined.
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
    BadBitmap(u"the dimensions are out of range");
  if (width * height > kMaxImagePixels) BadBitmap(u"the image is too large");

  // Colour table or masks follow the header.
  uint64_t at = 14 + uint64_t(headerSize);
  uint32_t masks[4] = {0, 0, 0, 0};
  if (bits == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else if (bits == 32) {
    masks[0] = 0x00FF0000, masks[1] = 0x0000FF00, masks[2] = 0x000000FF;
  }
  // With a 40-byte header the masks come after it and push the earliest pixel offset back by 12
  // bytes. Longer headers contain them: 52 bytes hold three, 56 or more also hold the alpha mask.
  if (bitFields) {
    if (headerSize == 40) {
      if (at + 12 > aSize) BadBitmap(u"the colour masks are cut short");
      for (int i = 0; i < 3; ++i) masks[i] = LE32(aData + at + 4 * i);
      at += 12;
    } else {
      for (uint32_t i = 0; i < 4 && 40 + 4 * i + 4 <= headerSize; ++i) masks[i] = LE32(info + 40 + 4 * i);
    }
  } else if (headerSize >= 56 && bits == 32) {
    masks[3] = 0;  // plain 32-bit rows: the fourth byte is not alpha
  }
  std::vector<uint32_t> palette;
  if (bits <= 8) {
    const uint32_t maxColors = 1u << bits;
    if (colorsUsed > maxColors) BadBitmap(u"the colour table is larger than the depth allows");
    const uint32_t count = colorsUsed ? colorsUsed : maxColors;
    const uint32_t entry = headerSize == 12 ? 3 : 4;
    if (at + uint64_t(count) * entry > aSize) BadBitmap(u"the colour table is cut short");
    // The palette is filled to the full depth with opaque black, whatever the file supplies. A
    // 4-bit image with 3 colours may still contain index 9, which then reads black instead of
    // running past the table.
    palette.resize(maxColors, 0xFF000000u);
    for (uint32_t i = 0; i < count; ++i) {
      const Byte* e = aData + at + uint64_t(i) * entry;
      palette[i] = 0xFF000000u | uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
    }
    at += uint64_t(count) * entry;
  }
  // Keeping offBits within aSize also stops the subtraction in the next size check from wrapping
  // round.
  if (offBits < at || offBits > aSize) BadBitmap(u"the pixel offset lies outside the data");
  // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits are 15 bytes, (120 + 31) / 32
  // * 4 = 16 with the padding.
  const uint64_t stride = ((uint64_t(width) * bits + 31) / 32) * 4;
  if (stride * uint64_t(height) > aSize - offBits) BadBitmap(u"the pixel data is cut short");

  aDC.Resize(Integer(width), Integer(height));
  const TField r(masks[0]), g(masks[1]), b(masks[2]), a(masks[3]);
  for (int64_t row = 0; row < height; ++row) {
    const Byte* src = aData + offBits + uint64_t(row) * stride;
    // Unless the file is top-down its first row is the bottom of the picture, so row 0 goes to
    // scan line height - 1.
    uint32_t* dst = aDC.ScanLine(Integer(topDown ? row : height - 1 - row));
    for (int64_t x = 0; x < width; ++x) {
      uint32_t pixel;
      switch (bits) {
        case 1:
          // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 shifted right by 5.
          // The 4-bit case likewise takes the high half of the byte first.
          pixel = palette[src[x >> 3] >> (7 - (x & 7)) & 1];
          break;
        case 4:
          pixel = palette[src[x >> 1] >> ((x & 1) ? 0 : 4) & 0xF];
          break;
        case 8:
          pixel = palette[src[x]];
          break;
        case 24:
          pixel = 0xFF000000u | uint32_t(src[3 * x + 2]) << 16 | uint32_t(src[3 * x + 1]) << 8 | src[3 * x];
          break;
        default: {
          uint32_t v = bits == 16 ? LE16(src + 2 * x) : LE32(src + 4 * x);
          // Without an alpha mask the pixel is opaque, whatever its spare bits hold.
          uint32_t alpha = masks[3] ? a.Get(v) : 0xFF;
          pixel = alpha << 24 | r.Get(v) << 16 | g.Get(v) << 8 | b.Get(v);
        }
      }
      dst[x] = pixel;
    }
  }
}

std::vector<Byte> WriteBMP(const TDeviceContext& aDC, Integer aBitsPerPixel) {
  // Any depth other than 32 is written as 24 bits, which drops alpha.
  const uint32_t bits = aBitsPerPixel == 32 ? 32 : 24;
  const uint32_t w = aDC.Width(), h = aDC.Height();
  const uint64_t stride = ((uint64_t(w) * bits + 31) / 32) * 4;
  const uint64_t image = stride * h;
  std::vector<Byte> out;
  out.reserve(54 + image);
  out.push_back('B');
  out.push_back('M');
  Put32(out, uint32_t(54 + image));
  Put32(out, 0);
  // Pixels start right after the 14-byte file header and the 40-byte info header; no colour table
  // is written.
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, w);
  Put32(out, h);
  Put16(out, 1);
  Put16(out, uint16_t(bits));
  Put32(out, 0);
  Put32(out, uint32_t(image));
  // The header wants pixels per metre, rounded: 96 per inch gives 96 / 0.0254 + 0.5, stored as
  // 3780.
  Put32(out, uint32_t(aDC.PixelsPerInchX() / 0.0254 + 0.5));
  Put32(out, uint32_t(aDC.PixelsPerInchY() / 0.0254 + 0.5));
  Put32(out, 0);
  Put32(out, 0);
  for (uint32_t row = 0; row < h; ++row) {
    // The height was written as positive, so the rows must go out bottom first.
    const uint32_t* src = aDC.ScanLine(Integer(h - 1 - row));
    const size_t start = out.size();
    for (uint32_t x = 0; x < w; ++x) {
      out.push_back(Byte(src[x]));
      out.push_back(Byte(src[x] >> 8));
      out.push_back(Byte(src[x] >> 16));
      if (bits == 32) out.push_back(Byte(src[x] >> 24));
    }
    // Zero-fills the row up to the stride; a 24-bit row one pixel wide grows from 3 bytes to 4.
    out.resize(start + stride, 0);
  }
  return out;
}

namespace {

struct TPNGSource {
  const Byte* Data;
  size_t Size;
  // Stays at or below Size, which PNGRead relies on when it subtracts the two.
  size_t At;
};

struct TPNGError {
  char Text[200];
};

// libpng requires that its error handler does not return. This one keeps the message, cut to 199
// characters, and jumps to the setjmp of the running DecodePNG or EncodePNG.
void PNGError(png_structp aPNG, png_const_charp aMessage) {
  auto* error = static_cast<TPNGError*>(png_get_error_ptr(aPNG));
  std::snprintf(error->Text, sizeof error->Text, "%s", aMessage ? aMessage : "unknown error");
  png_longjmp(aPNG, 1);
}

void PNGWarning(png_structp, png_const_charp) {}

void PNGRead(png_structp aPNG, png_bytep aOut, png_size_t aCount) {
  auto* source = static_cast<TPNGSource*>(png_get_io_ptr(aPNG));
  // Short data is an error, not a partial read; png_error does not come back, so the copy below
  // stays within the source.
  if (aCount > source->Size - source->At) png_error(aPNG, "the data is cut short");
  std::memcpy(aOut, source->Data + source->At, aCount);
  source->At += aCount;
}

// Plain C state only between setjmp and longjmp: the pixels go to a malloc'ed block.
bool DecodePNG(const Byte* aData, size_t aSize, uint32_t** aPixels, uint32_t* aWidth, uint32_t* aHeight,
               TPNGError* aError) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, aError, PNGError, PNGWarning);
  if (!png) {
    std::snprintf(aError->Text, sizeof aError->Text, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  TPNGSource source{aData, aSize, 0};
  // Both pointers change after setjmp. Without volatile their values would be indeterminate after
  // a longjmp, and the cleanup could not free them reliably.
  uint32_t* volatile pixels = nullptr;
  png_bytep* volatile rows = nullptr;
  // Reached with a null info or by a later jump from PNGError. Blocks not yet allocated are still
  // null, which free accepts.
  if (!info || setjmp(png_jmpbuf(png))) {
    std::free(pixels);
    std::free(rows);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!info) std::snprintf(aError->Text, sizeof aError->Text, "out of memory");
    return false;
  }
  png_set_read_fn(png, &source, PNGRead);
  // The limits must be set before png_read_info, which is where the header and the chunks ahead of
  // the pixels are read.
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_set_chunk_malloc_max(png, 1 << 24);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
  if (int64_t(width) * height > kMaxImagePixels) png_error(png, "the image is too large");
  // These steps bring every colour type to four bytes a pixel in the order B, G, R, A, which is
  // 0xAARRGGBB on a little-endian machine. The filler adds an alpha of 0xFF only where the image
  // has none. They must precede png_read_update_info, which recomputes the row size.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The block below is sized at four bytes a pixel, so longer rows would overrun it.
  if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "unexpected row layout");
  pixels = static_cast<uint32_t*>(std::malloc(size_t(width) * height * 4));
  rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
  if (!pixels || !rows) png_error(png, "out of memory");
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(pixels + size_t(y) * width);
  png_read_image(png, rows);
  // Reads on to the end of the file; an error here still discards the decoded pixels.
  png_read_end(png, nullptr);
  std::free(rows);
  // From here the caller owns the pixel block and must release it with free.
  png_destroy_read_struct(&png, &info, nullptr);
  *aPixels = pixels;
  *aWidth = width;
  *aHeight = height;
  return true;
}

struct TPNGSink {
  std::vector<Byte>* Out;
};

void PNGWrite(png_structp aPNG, png_bytep aData, png_size_t aCount) {
  auto* sink = static_cast<TPNGSink*>(png_get_io_ptr(aPNG));
  sink->Out->insert(sink->Out->end(), aData, aData + aCount);
}

// Nothing is buffered, but the function must exist: given null, libpng would use its own flush,
// which takes the io pointer for a FILE.
void PNGFlush(png_structp) {}

// The caller owns the row table and the sink, so a jump out of libpng leaves only the libpng
// structures to destroy here.
bool EncodePNG(const uint32_t* aPixels, uint32_t aWidth, uint32_t aHeight, bool aAlpha, png_bytep* aRows,
               TPNGSink* aSink, TPNGError* aError) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, aError, PNGError, PNGWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, aSink, PNGWrite, PNGFlush);
  png_set_IHDR(png, info, aWidth, aHeight, 8, aAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_bgr(png);
  // When writing, the filler setting makes libpng skip the fourth byte of each pixel, matching the
  // RGB type declared in the header.
  if (!aAlpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
  png_write_image(png, aRows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void ReadPNG(const Byte* aData, size_t aSize, TDeviceContext& aDC) {
  if (aSize < 8 || png_sig_cmp(aData, 0, 8) != 0) BadPNG(u"no PNG signature");
  uint32_t* pixels = nullptr;
  uint32_t width = 0, height = 0;
  TPNGError error{};
  if (!DecodePNG(aData, aSize, &pixels, &width, &height, &error)) {
    String why;
    // Going through unsigned char keeps bytes above 0x7F from being sign-extended into other
    // characters.
    for (const char* p = error.Text; *p; ++p) why.push_back(Char(static_cast<unsigned char>(*p)));
    BadPNG(why);
  }
  // Takes ownership before Resize, so the block is freed even if that throws.
  std::unique_ptr<uint32_t, decltype(&std::free)> hold(pixels, &std::free);
  aDC.Resize(Integer(width), Integer(height));
  if (width && height) std::memcpy(aDC.Pixels().data(), pixels, size_t(width) * height * 4);
}

std::vector<Byte> WritePNG(const TDeviceContext& aDC) {
  if (!aDC.HasSurface()) throw EInvalidGraphic(String(u"Cannot write an empty image as PNG"));
  const uint32_t w = aDC.Width(), h = aDC.Height();
  // A single pixel that is not fully opaque selects RGBA; otherwise the file is written as smaller
  // RGB without loss.
  bool alpha = false;
  for (uint32_t p : aDC.Pixels())
    if ((p >> 24) != 0xFF) {
      alpha = true;
      break;
    }
  // Built here rather than in EncodePNG, so the vector is destroyed normally and no longjmp passes
  // over it.
  std::vector<png_bytep> rows(h);
  for (uint32_t y = 0; y < h; ++y)
    rows[y] = reinterpret_cast<png_bytep>(const_cast<uint32_t*>(aDC.ScanLine(Integer(y))));
  std::vector<Byte> out;
  TPNGSink sink{&out};
  TPNGError error{};
  if (!EncodePNG(aDC.Pixels().data(), w, h, alpha, rows.data(), &sink, &error))
    throw EInvalidGraphic(String(u"Could not write the PNG image"));
  return out;
}

}  // namespace quillary
