#include "core/kwUtilsResources.h"

#include <gtest/gtest.h>

#include "core/corelib.h"

namespace quillary {

// From the generated source of tests/core/resources/.
void InitializeResources_coretests();
void FinalizeResources_coretests();

namespace {

// The test executable's own table, registered for one test as a library's is at start-up.
struct TestResources {
  TestResources() { InitializeResources_coretests(); }
  ~TestResources() { FinalizeResources_coretests(); }
};

HMODULE TableNamed(const char* aName) {
  for (HMODULE m : ResourceModules())
    if (std::string(static_cast<const TResourceTable*>(m)->Name) == aName) return m;
  return nullptr;
}

TEST(kwUtilsResources, EmbeddedFilesAreFoundByNameAndType) {
  EXPECT_NE(TableNamed("corelib"), nullptr);  // corelib registers its table at start-up
  TestResources resources;
  HMODULE tests = TableNamed("coretests");
  ASSERT_NE(tests, nullptr);

  HMODULE found = nullptr;
  ASSERT_TRUE(kwFindResource(u"sample_TEXT", RT_RCDATA, found));
  EXPECT_EQ(found, tests);
  EXPECT_FALSE(kwFindResource(u"SAMPLE_TEXT", RT_BITMAP, found));
  EXPECT_TRUE(kwFindResource(u"TOOL_IMAGE", RT_BITMAP, found));

  TOwned<TResourceStream> stream(kwImageStreamFromResource(u"SAMPLE_TEXT"));
  ASSERT_TRUE(stream);
  std::string text(static_cast<std::size_t>(stream->Size()), '\0');
  stream->ReadBuffer(text.data(), stream->Size());
  EXPECT_EQ(text, "Hello resources\n");
  EXPECT_THROW(stream->WriteBuffer("x", 1), EStreamError);
  EXPECT_EQ(kwImageStreamFromResource(u"TOOL_IMAGE"), nullptr);  // a bitmap, not raw data
  EXPECT_EQ(kwImageStreamFromResource(u"NONE"), nullptr);
}

TEST(kwUtilsResources, AResourceInstanceIsSearchedFirst) {
  TestResources resources;
  static const Byte kText[] = {'h', 'i'};
  static const TResourceEntry kEntries[] = {{u"SAMPLE_TEXT", RT_RCDATA, kText, 2}};
  static const TResourceTable kLanguage{"coretests.DEU", kEntries, 1};
  HMODULE tests = TableNamed("coretests");
  SetResourceInstance(tests, ModuleOf(kLanguage));
  HMODULE found = nullptr;
  ASSERT_TRUE(kwFindResource(u"SAMPLE_TEXT", RT_RCDATA, found));
  EXPECT_EQ(found, ModuleOf(kLanguage));
  TOwned<TResourceStream> stream(kwImageStreamFromResource(u"SAMPLE_TEXT"));
  EXPECT_EQ(stream->Size(), 2);
  // What the instance lacks still comes from the library.
  ASSERT_TRUE(kwFindResource(u"TOOL_IMAGE", RT_BITMAP, found));
  EXPECT_EQ(found, tests);
  SetResourceInstance(tests, nullptr);
}

std::size_t gDecodedSize = 0;
HBITMAP DecodeForTest(const Byte* aData, std::size_t aSize) {
  gDecodedSize = aSize;
  return 0x1234;
}

TEST(kwUtilsResources, BitmapsDecodeThroughTheGraphicsLayer) {
  TestResources resources;
  TOwned<TBitmap> bitmap(kwBitmapOfHandle(kwBitmapFromResource(u"tool_image")));
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->Width(), 1);
  EXPECT_EQ(bitmap->Height(), 1);
  EXPECT_EQ(bitmap->ScanLine(0)[0], 0xFFFF0000u);
  EXPECT_EQ(kwBitmapFromResource(u"SAMPLE_TEXT"), 0u);  // raw data, not a bitmap
  // Bytes that are no bitmap make none.
  static const Byte kBroken[] = {'B', 'M', 1, 2};
  static const TResourceEntry kEntries[] = {{u"BROKEN", RT_BITMAP, kBroken, 4}};
  static const TResourceTable kTable{"broken", kEntries, 1};
  RegisterResourceTable(kTable);
  EXPECT_EQ(kwBitmapFromResource(u"BROKEN"), 0u);
  UnregisterResourceTable(kTable);

  // A host may put in its own decoder; without any, no bitmap is made.
  SetResourceBitmapDecoder(DecodeForTest);
  EXPECT_EQ(kwBitmapFromResource(u"TOOL_IMAGE"), 0x1234u);
  EXPECT_EQ(gDecodedSize, 58u);
  SetResourceBitmapDecoder(nullptr);
  EXPECT_EQ(kwBitmapFromResource(u"TOOL_IMAGE"), 0u);
  SetResourceBitmapDecoder(kwDecodeResourceBitmap);
}

}  // namespace
}  // namespace quillary
