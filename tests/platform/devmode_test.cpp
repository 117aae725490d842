/*
 * Checks the byte layout and bounds rules of TDevMode, a printer settings block held as raw bytes.
 * Each test builds a block by name, by size or from bytes, writes through the typed setters, then
 * reads back through getters or the bytes themselves. What is readable depends on two lengths, the
 * real block and the size field stored inside it.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace quillary {
namespace {

TEST(DevMode, FieldsAreLittleEndianAtTheirOffsets) {
  TDevMode d = TDevMode::Make(u"A printer name that is longer than thirty-one units", 4);
  // The 220 bytes of the fixed part plus the 4 driver bytes.
  EXPECT_EQ(d.Size(), 224u);
  EXPECT_TRUE(d.IsComplete());
  EXPECT_EQ(d.dmSize(), 220);
  EXPECT_EQ(d.dmDriverExtra(), 4);
  EXPECT_EQ(d.GetName(TDevMode::oDeviceName), u"A printer name that is longer t");
  d.SetFields(DM_PAPERSIZE | DM_DUPLEX);
  d.SetShort(TDevMode::oPaperSize, 9);
  d.SetShort(TDevMode::oPaperWidth, -2);
  // The two flags are 0x2 and 0x1000, so their sum 0x1002 is stored low byte first as 02 10.
  EXPECT_EQ(d.Data()[72], 0x02);
  EXPECT_EQ(d.Data()[73], 0x10);
  EXPECT_EQ(d.Data()[78], 9);
  EXPECT_EQ(d.Data()[82], 0xFE);
  EXPECT_EQ(d.Data()[83], 0xFF);
  EXPECT_EQ(d.GetShort(TDevMode::oPaperWidth), -2);
  EXPECT_TRUE(d.HasFieldBits(DM_DUPLEX));
  d.ExcludeFields(DM_DUPLEX);
  EXPECT_EQ(d.dmFields(), DM_PAPERSIZE);
}

// A field counts only inside both the block and its own size field.
TEST(DevMode, FieldsOutsideTheBlockOrItsSizeAreNotThere) {
  struct Case {
    const char* What;
    size_t BlockSize;
    Word SizeField;
    bool PaperSize, FormName;
    bool Complete;
  };
  const Case cases[] = {
      {"whole", 220, 220, true, true, true},
      {"block cut short", 78, 220, false, false, false},
      {"size field below the union", 220, 76, false, false, false},
      {"an older layout without the form name", 220, 156, true, false, false},
      {"too short for the size field", 60, 0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TDevMode d(c.BlockSize);
    d.SetWord(TDevMode::oSize, c.SizeField);
    // The paper size takes bytes 78 and 79, so a 78-byte block ends just before it. Refused writes
    // return false and leave reads at 0.
    EXPECT_EQ(d.HasField(TDevMode::oPaperSize, 2), c.PaperSize);
    EXPECT_EQ(d.SetShort(TDevMode::oPaperSize, 9), c.PaperSize);
    EXPECT_EQ(d.GetShort(TDevMode::oPaperSize), c.PaperSize ? 9 : 0);
    EXPECT_EQ(d.SetName(TDevMode::oFormName, u"A4"), c.FormName);
    EXPECT_EQ(d.IsComplete(), c.Complete);
    EXPECT_EQ(d.Size(), c.BlockSize);
  }
  // A block whose size fields claim more driver bytes than it has is not complete either.
  TDevMode lying = TDevMode::Make(u"P", 0);
  lying.SetWord(TDevMode::oDriverExtra, 100);
  EXPECT_FALSE(lying.IsComplete());
}

TEST(DevMode, BytesRoundTripVerbatim) {
  TBytes bytes(300);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<Byte>(i * 7);
  TDevMode d(bytes);
  // The size field holds pattern bytes here, so construction must neither check nor correct it.
  EXPECT_EQ(d.Bytes(), bytes);
  EXPECT_EQ(*d.Copy(), d);
}

}  // namespace
}  // namespace quillary
