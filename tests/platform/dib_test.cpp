// Device-independent pixel transfer, palettes and transformed transfers.
#include "platform/graphics/dib.h"

#include <gtest/gtest.h>

#include <cstring>

namespace quillary {
namespace {

std::vector<Byte> InfoFor(Integer aWidth, Integer aHeight, Word aBits) {
  std::vector<Byte> info(40 + DIBColorCount(aBits) * 4);
  TBitmapInfoHeader h;
  h.biWidth = aWidth;
  h.biHeight = aHeight;
  h.biBitCount = aBits;
  std::memcpy(info.data(), &h, sizeof h);
  return info;
}

TEST(DeviceIndependentBits, RoundTripAtEveryBitCount) {
  // Colours every table holds exactly: black, white, and for 4 bits and up red and blue.
  TDeviceContext source(5, 3);
  source.Pixels().assign(15, 0xFFFFFFFFu);
  source.ScanLine(0)[0] = 0xFF000000u;
  for (Word bits : {Word(1), Word(4), Word(8), Word(24), Word(32)}) {
    SCOPED_TRACE(bits);
    if (bits > 1) {
      source.ScanLine(1)[2] = 0xFFFF0000u;  // red
      source.ScanLine(2)[4] = 0xFF0000FFu;  // blue
    }
    for (Integer height : {3, -3}) {
      std::vector<Byte> info = InfoFor(5, height, bits);
      std::vector<Byte> data(size_t(DIBScanLineBytes(5, bits) * 3));
      ASSERT_EQ(GetDIBits(nullptr, source, 0, 3, data.data(), info.data()), 3);
      TDeviceContext back(5, 3);
      EXPECT_EQ(StretchDIBits(&back, 0, 0, 5, 3, 0, 0, 5, 3, data.data(), data.size(), info.data(),
                              DIB_RGB_COLORS, SRCCOPY),
                3);
      EXPECT_EQ(back.Pixels(), source.Pixels()) << height;
    }
  }
}

TEST(DeviceIndependentBits, HeadersAndSizesThatDoNotFitDrawNothing) {
  TDeviceContext dest(4, 4);
  std::vector<Byte> data(64, 0xFF);
  struct Case {
    Integer Width, Height;
    Word Bits;
    size_t Size;
  } cases[] = {
      {4, 4, 24, 47},  // one byte short of 4 rows of 12 bytes
      {4, 4, 16, 64},  // a bit count we do not read
      {0, 4, 24, 64}, {4, 0, 24, 64}, {0x7FFFFFFF, 0x7FFFFFFF, 32, 64},  // a size that would overflow
  };
  for (const Case& c : cases) {
    std::vector<Byte> info = InfoFor(c.Width, c.Height, c.Bits);
    EXPECT_EQ(StretchDIBits(&dest, 0, 0, 4, 4, 0, 0, 4, 4, data.data(), c.Size, info.data(), DIB_RGB_COLORS,
                            SRCCOPY),
              0);
  }
  EXPECT_EQ(dest.GetPixel(0, 0), 0u);
}

TEST(Palettes, SelectionAnswersThePreviousOneAndStockPalettesStay) {
  TDeviceContext dc;
  HPALETTE p = CreatePalette(std::vector<Cardinal>(300, 0x12345678));
  EXPECT_EQ(p->Entries.size(), 256u);
  EXPECT_EQ(p->Entries[0], 0x345678u);
  EXPECT_EQ(SelectPalette(&dc, p, false), nullptr);
  EXPECT_EQ(SelectPalette(&dc, SystemPalette16(), false), p);
  EXPECT_EQ(RealizePalette(&dc), 0);
  DeletePalette(p);
  DeletePalette(SystemPalette16());
  EXPECT_EQ(SystemPalette16()->Entries.size(), 16u);
}

TEST(TransformedTransfer, ParallelogramAndTransform) {
  TDeviceContext source(2, 1), dest(3, 3);
  source.Pixels() = {0xFFFF0000u, 0xFF0000FFu};
  dest.Pixels().assign(9, 0xFFFFFFFFu);
  // The row stood upright: top-left (1, 0), top-right (1, 2), bottom-left (0, 0).
  const TPoint corners[3] = {{1, 0}, {1, 2}, {0, 0}};
  ASSERT_TRUE(PlgBlt(&dest, corners, &source, 0, 0, 2, 1));
  EXPECT_EQ(dest.GetPixel(0, 0), 0x0000FFu);
  EXPECT_EQ(dest.GetPixel(0, 1), 0xFF0000u);
  EXPECT_EQ(dest.GetPixel(1, 0), 0xFFFFFFu);
  // A transform that flattens everything onto a line cannot be inverted.
  TXForm flat;
  flat.eM22 = 0;
  EXPECT_FALSE(TransformBlt(&dest, flat, &source, 0, 0, 2, 1));
}

}  // namespace
}  // namespace quillary
