#include <gtest/gtest.h>

#include <random>

#include "platform/platform.h"

namespace quillary {
namespace {

struct MaskCase {
  const char16_t* mask;
  const char16_t* value;
  const char16_t* expected;
};

// The masks the display-format list offers for texts, and masks with saved literals.
const MaskCase kMaskCases[] = {
    // Literals not saved: the value holds the data characters only.
    {u"!\\(999\\)\\ 000\\-0000;0; ", u"5551234567", u"(555) 123-4567"},
    {u"!\\(999\\)\\ 000\\-0000;0; ", u"1234567", u"(   ) 123-4567"},  // '!' leaves the area code blank
    {u"!99999;0; ", u"42", u"   42"},
    {u"000\\-00\\-0000;0; ", u"123456789", u"123-45-6789"},
    {u"000\\-00\\-0000;0; ", u"12345", u"123-45-    "},
    {u"00000;0; ", u"90210", u"90210"},
    {u"00000\\-9999;0; ", u"123456789", u"12345-6789"},
    {u"00000\\-9999;0; ", u"12345", u"12345-    "},
    {u"!99/99/00;0; ", u"030495", u"03/04/95"},
    {u"!99/99/00;0; ", u"30495", u" 3/04/95"},
    {u"!90:00:00\\ >LL;0; ", u"133055PM", u"13:30:55 PM"},
    {u"!90:00:00\\ >LL;0; ", u"13055pm", u" 1:30:55 PM"},  // '>' upper-cases the letters
    {u"!90:00;0; ", u"930", u" 9:30"},
    {u"00000;0; ", u"1234567", u"1234567"},  // nothing beyond the mask is lost
    {u"!999;0; ", u"12345", u"12345"},
    // Unescaped literals, the blank literal and the case directives.
    {u"(000)_000;0;_", u"123456", u"(123) 456"},
    {u">LL<ll<>LL;0;_", u"abCDeF", u"ABcdeF"},
    {u"\\\\000;0;_", u"123", u"\\123"},
    // Literals saved: the value carries them; short stretches are padded, missing literals added.
    {u"!(999)000-0000;1;_", u"(555)123-4567", u"(555)123-4567"},
    {u"!(999)000-0000;1;_", u"(55)123-4567", u"( 55)123-4567"},
    {u"(999)000-0000;1;_", u"(55)123-4567", u"(55 )123-4567"},
    {u"(999)000-0000;1;_", u"5551234567", u"(555)123-4567"},
    {u"(999)000-0000", u"(555)12-45", u"(555)12 -45  "},  // no fields: literals are saved
    {u">LL-00;1;_", u"ab-12", u"AB-12"},
    // No mask at all.
    {u"", u"abc", u"abc"},
    {u";0;_", u"abc", u"abc"},
};

TEST(FormatMaskText, LaysValuesIntoMasks) {
  for (const MaskCase& c : kMaskCases) {
    EXPECT_EQ(UTF8Encode(FormatMaskText(c.mask, c.value)), UTF8Encode(c.expected))
        << "mask " << UTF8Encode(c.mask) << " value " << UTF8Encode(c.value);
  }
}

TEST(FormatMaskText, SeparatorsComeFromTheFormatSettings) {
  TFormatSettings saved = FormatSettings();
  FormatSettings().DateSeparator = u'.';
  FormatSettings().TimeSeparator = u'-';
  EXPECT_EQ(FormatMaskText(u"99/99/00;0; ", u"040395"), u"04.03.95");
  EXPECT_EQ(FormatMaskText(u"90:00;0; ", u"1330"), u"13-30");
  // With saved literals the value's separators are the settings' ones.
  EXPECT_EQ(FormatMaskText(u"99/99/00;1;_", u"4.3.95"), u"4 .3 .95");
  FormatSettings() = saved;
}

TEST(FormatMaskText, Fields) {
  EXPECT_FALSE(MaskGetMaskSave(u"000;0;_"));
  EXPECT_TRUE(MaskGetMaskSave(u"000;1;_"));
  EXPECT_TRUE(MaskGetMaskSave(u"000"));
  EXPECT_FALSE(MaskGetMaskSave(u"\\;000;0; "));  // an escaped ';' is part of the mask
  EXPECT_EQ(MaskGetMaskBlank(u"000;0; "), u' ');
  EXPECT_EQ(MaskGetMaskBlank(u"000;0;*"), u'*');
  EXPECT_EQ(MaskGetMaskBlank(u"000;0"), u'_');
  EXPECT_EQ(MaskGetMaskBlank(u"000"), u'_');
  EXPECT_EQ(FormatMaskText(u"\\;000;0; ", u"12"), u";12 ");
}

// Masks arrive with templates: random masks and values must never read out of bounds, and with
// literals not saved every data character reaches the text in order.
TEST(FormatMaskText, RandomMasksRunClean) {
  const String alphabet = u"!><\\LlAaCc09#:/_;-() x";
  std::mt19937 random(20260401);
  for (int round = 0; round < 5000; ++round) {
    String mask, value;
    for (int i = random() % 16; i > 0; --i) mask += alphabet[random() % alphabet.size()];
    for (int i = random() % 12; i > 0; --i) value += static_cast<Char>(u'a' + random() % 3);
    String text = FormatMaskText(mask, value);
    if (!MaskGetMaskSave(mask) && mask.find_first_of(u"<>") == String::npos) {
      size_t at = 0;
      for (Char c : value) {
        at = text.find(c, at);
        ASSERT_NE(at, String::npos) << UTF8Encode(mask) << " / " << UTF8Encode(value);
        ++at;
      }
    }
  }
}

}  // namespace
}  // namespace quillary
