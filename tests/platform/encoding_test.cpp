/*
 * Checks the shared TEncoding instances: their properties, their conversions between UTF-16
 * strings and bytes, and detection by byte order mark. Tables and byte literals give the expected
 * result for each encoding. Text that cannot be represented is replaced, while a bad range or a
 * null encoding raises an exception. GetBufferEncoding reads its encoding argument before writing
 * it, so the value passed in selects the kind of detection.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace quillary {
namespace {

// Takes ints so that character literals and values up to 0xFF can stand in one list.
TBytes B(std::initializer_list<int> bytes) {
  TBytes out;
  for (int b : bytes) out.push_back(static_cast<Byte>(b));
  return out;
}

struct EncodingRow {
  const char* name;
  // A getter rather than an instance, so the test can call it twice and compare the pointers.
  TEncoding* (*get)();
  TBytes preamble;
  Cardinal codePage;
  bool singleByte;
};

TEST(TEncoding, StandardInstances) {
  const EncodingRow rows[] = {
      {"UTF8", &TEncoding::UTF8, B({0xEF, 0xBB, 0xBF}), 65001, false},
      {"Unicode", &TEncoding::Unicode, B({0xFF, 0xFE}), 1200, false},
      {"BigEndianUnicode", &TEncoding::BigEndianUnicode, B({0xFE, 0xFF}), 1201, false},
      {"Default", &TEncoding::Default, {}, 1252, true},
      {"ASCII", &TEncoding::ASCII, {}, 20127, true},
  };
  for (const EncodingRow& r : rows) {
    SCOPED_TRACE(r.name);
    TEncoding* e = r.get();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e, r.get());  // one shared instance
    EXPECT_EQ(e->GetPreamble(), r.preamble);
    EXPECT_EQ(e->CodePage(), r.codePage);
    EXPECT_EQ(e->IsSingleByte(), r.singleByte);
    EXPECT_TRUE(TEncoding::IsStandardEncoding(e));
  }
  EXPECT_EQ(TEncoding::ANSI(), TEncoding::Default());
  EXPECT_FALSE(TEncoding::IsStandardEncoding(nullptr));
}

TEST(TEncoding, RoundTrips) {
  // Latin, Windows-1252's own block, CJK, a pair (U+1F600) and a control character.
  const String text = u"Gr\u00FC\u00DFe \u20AC\u2018x\u2019 \u4E2D\U0001F600\u0001";
  for (TEncoding* e : {TEncoding::UTF8(), TEncoding::Unicode(), TEncoding::BigEndianUnicode()}) {
    TBytes bytes = e->GetBytes(text);
    EXPECT_EQ(e->GetByteCount(text), static_cast<Integer>(bytes.size()));
    EXPECT_EQ(e->GetString(bytes), text);
    // Characters are counted in UTF-16 units, so the surrogate pair counts as two here.
    EXPECT_EQ(e->GetCharCount(bytes), static_cast<Integer>(text.size()));
  }
  EXPECT_EQ(TEncoding::UTF8()->GetBytes(u"\u00E9\u20AC"), B({0xC3, 0xA9, 0xE2, 0x82, 0xAC}));
  EXPECT_EQ(TEncoding::Unicode()->GetBytes(u"A\u20AC"), B({0x41, 0x00, 0xAC, 0x20}));
  EXPECT_EQ(TEncoding::BigEndianUnicode()->GetBytes(u"A\u20AC"), B({0x00, 0x41, 0x20, 0xAC}));
}

TEST(TEncoding, Windows1252) {
  TEncoding* ansi = TEncoding::Default();
  // Every byte decodes to one character and encodes back to itself, the five undefined bytes
  // included.
  TBytes all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<Byte>(b));
  String decoded = ansi->GetString(all);
  ASSERT_EQ(decoded.size(), 256u);
  EXPECT_EQ(ansi->GetBytes(decoded), all);
  EXPECT_EQ(decoded[0x80], u'\u20AC');
  EXPECT_EQ(decoded[0x8A], u'\u0160');
  EXPECT_EQ(decoded[0x9F], u'\u0178');
  // These five bytes decode to the control character of the same number. Without that the round
  // trip above would lose them.
  for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(decoded[b], static_cast<Char>(b));
  EXPECT_EQ(decoded[0xE9], u'\u00E9');
  // Characters outside the code page become one '?' each, a surrogate pair included.
  EXPECT_EQ(ansi->GetBytes(u"a\u0100\u0080\U0001F600" + String(1, Char(0xD800)) + u"b"),
            B({'a', '?', '?', '?', '?', 'b'}));
  // The count must agree with GetBytes: two UTF-16 units, one '?'.
  EXPECT_EQ(ansi->GetByteCount(u"\U0001F600"), 1);
}

TEST(TEncoding, ASCII) {
  TEncoding* ascii = TEncoding::ASCII();
  EXPECT_EQ(ascii->GetBytes(u"A\u00E9\u20AC~"), B({'A', '?', '?', '~'}));
  // Decoding also replaces with '?', not U+FFFD. 0x7F is the highest valid byte and passes
  // through.
  EXPECT_EQ(ascii->GetString(B({'h', 0xE9, 0x7F})), u"h?\u007F");
}

TEST(TEncoding, MalformedInputIsReplacedNotDropped) {
  // 0xC3 opens a two-byte sequence that 'b' cannot continue. Only the 0xC3 is replaced and 'b' is
  // kept; 0xFF can never start a sequence.
  EXPECT_EQ(TEncoding::UTF8()->GetString(B({'a', 0xC3, 'b', 0xFF})), u"a\uFFFDb\uFFFD");
  EXPECT_EQ(TEncoding::UTF8()->GetBytes(String(1, Char(0xD800))), B({0xEF, 0xBF, 0xBD}));
  // The odd last byte is half a unit and becomes one U+FFFD.
  EXPECT_EQ(TEncoding::Unicode()->GetString(B({0x41, 0x00, 0x42})), u"A\uFFFD");
  // A lone surrogate survives UTF-16 both ways.
  EXPECT_EQ(TEncoding::BigEndianUnicode()->GetString(B({0xD8, 0x00})), String(1, Char(0xD800)));
}

TEST(TEncoding, RangesAndConvert) {
  TBytes bytes = B({'x', 'a', 'b', 'c'});
  EXPECT_EQ(TEncoding::Default()->GetString(bytes, 1, 2), u"ab");
  // A start equal to the length is valid for an empty range; one past it raises even with a count
  // of 0.
  EXPECT_EQ(TEncoding::Default()->GetString(bytes, 4, 0), u"");
  EXPECT_EQ(TEncoding::Default()->GetCharCount(bytes, 1, 3), 3);
  EXPECT_THROW(TEncoding::Default()->GetString(bytes, -1, 1), EEncodingError);
  EXPECT_THROW(TEncoding::Default()->GetString(bytes, 5, 0), EEncodingError);
  EXPECT_THROW(TEncoding::Default()->GetString(bytes, 2, 3), EEncodingError);
  EXPECT_THROW(TEncoding::Default()->GetString(bytes, 0, -1), EEncodingError);

  TBytes ansi = B({0x80, 'a'});
  EXPECT_EQ(TEncoding::Convert(TEncoding::Default(), TEncoding::UTF8(), ansi), B({0xE2, 0x82, 0xAC, 'a'}));
  // The range counts source bytes: skip 'x', take C3 A9, which is U+00E9 and comes out as 00 E9.
  EXPECT_EQ(TEncoding::Convert(TEncoding::UTF8(), TEncoding::BigEndianUnicode(), B({'x', 0xC3, 0xA9}), 1, 2),
            B({0x00, 0xE9}));
  EXPECT_THROW(TEncoding::Convert(nullptr, TEncoding::UTF8(), ansi), EArgumentException);
  // Equal source and target encodings do not bypass the range check.
  EXPECT_THROW(TEncoding::Convert(TEncoding::UTF8(), TEncoding::UTF8(), ansi, 1, 5), EEncodingError);
}

TEST(TEncoding, GetBufferEncoding) {
  struct Row {
    TBytes buffer;
    TEncoding* expected;
    Integer length;
  };
  const Row rows[] = {
      {B({0xEF, 0xBB, 0xBF, 'a'}), TEncoding::UTF8(), 3},
      {B({0xFF, 0xFE, 'a', 0}), TEncoding::Unicode(), 2},
      {B({0xFE, 0xFF, 0, 'a'}), TEncoding::BigEndianUnicode(), 2},
      {B({0xEF, 0xBB}), TEncoding::Default(), 0},  // shorter than the mark
      {B({'a', 'b'}), TEncoding::Default(), 0},
      {{}, TEncoding::Default(), 0},
  };
  for (const Row& r : rows) {
    // Must be null again for each row: a non-null value would limit the search to that encoding's
    // own mark.
    TEncoding* found = nullptr;
    EXPECT_EQ(TEncoding::GetBufferEncoding(r.buffer, found), r.length);
    EXPECT_EQ(found, r.expected);
  }
  // Without a mark the given default is taken.
  TEncoding* found = nullptr;
  EXPECT_EQ(TEncoding::GetBufferEncoding(B({'a'}), found, TEncoding::UTF8()), 0);
  EXPECT_EQ(found, TEncoding::UTF8());
  // With an encoding given, only its own mark counts.
  TEncoding* given = TEncoding::Unicode();
  EXPECT_EQ(TEncoding::GetBufferEncoding(B({0xEF, 0xBB, 0xBF}), given), 0);
  EXPECT_EQ(given, TEncoding::Unicode());
  EXPECT_EQ(TEncoding::GetBufferEncoding(B({0xFF, 0xFE}), given), 2);
  given = TEncoding::Default();
  // The default encoding has an empty preamble, so no buffer can match it and the length is 0.
  EXPECT_EQ(TEncoding::GetBufferEncoding(B({0xFF, 0xFE}), given), 0);
}

}  // namespace
}  // namespace quillary
