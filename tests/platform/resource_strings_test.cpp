/*
 * Exercises the string tables of the platform layer from text to lookup, and the replaceable
 * screen service. The first tests turn table text into id and text pairs and back in memory. The
 * next ones query tables registered in the process, then modules written to and loaded from files
 * in a temporary folder. Table registration and the screen service are process-wide state, so the
 * tests that change them undo this at the end, or later tests would see their values.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/platform.h"

namespace quillary {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  // mkdtemp overwrites the six X's in the array itself and creates the folder. FPath takes a copy
  // of the finished name, so the local array may go out of scope.
  TempDir() {
    char pattern[] = "/tmp/quillary-resstr-XXXXXX";
    FPath = mkdtemp(pattern);
  }
  ~TempDir() { fs::remove_all(FPath); }
  String File(const char* aName, const std::string& aContent) const {
    const fs::path p = FPath / aName;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the path is returned to a caller that will open it. Binary mode keeps the bytes
    // as given.
    std::ofstream(p, std::ios::binary) << aContent;
    return UTF8ToString(p.string());
  }
  fs::path Path() const { return FPath; }

 private:
  fs::path FPath;
};

TEST(StringTableText, ParsesIdsEscapesCommentsAndCrLf) {
  std::vector<TStringTableLine> lines;
  std::string error;
  // The byte order mark, the comment and the blank line yield no entries, which leaves four. The
  // line "7\t" still counts, with an empty text, and the last line is taken although no line break
  // ends it. CR LF counts as one break, so "of" carries no stray CR, while the escaped \r of the
  // second entry stays in its text.
  ASSERT_TRUE(ParseStringTable(
      "\xEF\xBB\xBF# comment\n\n43016\tof\r\n-5\ta\\tb\\nc\\\\d\\r\n7\t\n8\tsch\xC3\xB6n \xF0\x9F\x98\x80",
      lines, error))
      << error;
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].Id, 43016);
  EXPECT_EQ(lines[0].Text, u"of");
  EXPECT_EQ(lines[1].Id, -5);
  EXPECT_EQ(lines[1].Text, u"a\tb\nc\\d\r");
  EXPECT_EQ(lines[2].Text, u"");
  EXPECT_EQ(lines[3].Text, u"sch\u00f6n \U0001F600");
}

TEST(StringTableText, RefusesMalformedLines) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"1\tok\n43016 of\n", "line 2: no tab after the id"},
      {"x1\tno\n", "line 1: the id is not a 32-bit integer"},
      {"\tno\n", "line 1: the id is not a 32-bit integer"},
      {"2147483648\tno\n", "line 1: the id is not a 32-bit integer"},
      {"1\ta\\qb\n", "line 1: unknown escape"},
      {"1\tab\\\n", "line 1: a backslash ends the line"},
      {"1\t\xC3\n", "line 1: invalid UTF-8"},
      {"1\t\xC0\xAF\n", "line 1: invalid UTF-8"},      // overlong '/'
      {"1\t\xED\xA0\x80\n", "line 1: invalid UTF-8"},  // encoded surrogate
      {"1\ta\n2\tb\n1\tc\n", "line 3: the id is given twice"},
  };
  for (const auto& c : cases) {
    // The list starts with a leftover entry, so the check for an empty list below proves that a
    // failed parse clears its output.
    std::vector<TStringTableLine> lines{{9, u"left over"}};
    std::string error;
    EXPECT_FALSE(ParseStringTable(c.text, lines, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_TRUE(lines.empty());
  }
}

TEST(StringTableText, WriteReadsBackTheSameTexts) {
  const std::vector<TStringTableLine> lines{
      {1, u"plain"}, {2, u"tab\there\nnew line \\ back\r"}, {3, u""}, {-4, u"\u00e9\U0001F600"}};
  std::vector<TStringTableLine> back;
  std::string error;
  ASSERT_TRUE(ParseStringTable(WriteStringTable(lines), back, error)) << error;
  ASSERT_EQ(back.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(back[i].Id, lines[i].Id);
    EXPECT_EQ(back[i].Text, lines[i].Text);
  }
  // A lone surrogate cannot be written as UTF-8 and becomes the replacement character.
  ASSERT_TRUE(ParseStringTable(WriteStringTable({{1, String(1, Char(0xD800))}}), back, error));
  EXPECT_EQ(back[0].Text, u"\uFFFD");
}

TEST(ResourceStrings, TablesAnswerInRegistrationOrderAndSkipEmptyTexts) {
  // Id 70002 has an empty text in the first table, so the lookup goes on to the second. Ids 70001
  // and 70004 have texts in both, and the table registered first wins. Id 70003 is in neither and
  // gives an empty string, not an error.
  static const TResourceString first[] = {{70001, u"first"}, {70002, u""}, {70004, u"first only"}};
  static const TResourceString second[] = {{70001, u"hidden"}, {70002, u"second"}, {70004, u"never"}};
  static const TResourceStringTable a{"a", first, 3};
  static const TResourceStringTable b{"b", second, 3};
  RegisterResourceStringTable(a);
  RegisterResourceStringTable(b);
  RegisterResourceStringTable(a);  // once only
  EXPECT_EQ(LoadResourceString(70001), u"first");
  EXPECT_EQ(LoadResourceString(70002), u"second");
  EXPECT_EQ(LoadResourceString(70004), u"first only");
  EXPECT_EQ(LoadResourceString(70003), u"");
  // One call is enough although the table was registered twice. Had the second registration added
  // another entry, 70001 would still answer "first" here.
  UnregisterResourceStringTable(a);
  EXPECT_EQ(LoadResourceString(70001), u"hidden");
  UnregisterResourceStringTable(b);
  // Unregistering a table that is no longer registered has to be harmless.
  UnregisterResourceStringTable(b);
  EXPECT_EQ(LoadResourceString(70001), u"");
}

TEST(ResourceStrings, ModulesLoadAsDataAndRefuseBadFiles) {
  TempDir dir;
  const String saved = UTF8ToString((dir.Path() / "saved.deu").string());
  SaveResourceModule(saved, {{43016, u"von"}, {43018, u"Seite"}});
  TResourceModule* module = LoadResourceModule(saved);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->LoadString(43016), u"von");
  EXPECT_EQ(module->LoadString(43017), u"");
  FreeResourceModule(module);

  // Windows-style delimiters arrive from callers that build names with '\'.
  String backslashed = saved;
  // A backslash is an ordinary file name character on a POSIX system, so this load succeeds only
  // if the delimiters are converted before the file is opened.
  std::replace(backslashed.begin(), backslashed.end(), u'/', u'\\');
  module = LoadResourceModule(backslashed);
  EXPECT_NE(module, nullptr);
  FreeResourceModule(module);

  EXPECT_EQ(LoadResourceModule(dir.File("bad.deu", "43016 no tab\n")), nullptr);
  // The explicit length of 9 keeps the two zero bytes at the end, which a plain C string would
  // lose. The literal is split after \x7f because the E that follows would otherwise be read as
  // another hex digit.
  EXPECT_EQ(LoadResourceModule(dir.File("binary.deu", std::string("\x7f"
                                                                  "ELF\x02\x01\x01\0\0",
                                                                  9))),
            nullptr);
  EXPECT_EQ(LoadResourceModule(UTF8ToString((dir.Path() / "missing.deu").string())), nullptr);
  EXPECT_EQ(LoadResourceModule(UTF8ToString(dir.Path().string())), nullptr);  // a folder
  FreeResourceModule(nullptr);

  EXPECT_THROW(SaveResourceModule(UTF8ToString((dir.Path() / "no/such/dir.deu").string()), {}),
               EFCreateError);
}

TEST(Screen, DefaultAnswers96AndCanBeReplaced) {
  EXPECT_EQ(Screen().PixelsPerInch(), 96);
  DefaultScreen().SetPixelsPerInch(144);
  EXPECT_EQ(Screen().PixelsPerInch(), 144);
  // Zero takes the override away and brings back 96, so the default screen is left as it was
  // found.
  DefaultScreen().SetPixelsPerInch(0);
  EXPECT_EQ(Screen().PixelsPerInch(), 96);

  struct Fake : IScreenService {
    Integer PixelsPerInch() const override { return 120; }
    TPoint Resolution() const override { return {800, 600}; }
  } fake;
  SetScreenService(&fake);
  EXPECT_EQ(Screen().PixelsPerInch(), 120);
  EXPECT_EQ(Screen().Resolution(), (TPoint{800, 600}));
  // The fake lives on this test's stack, so it has to be taken out of service before the test
  // returns.
  SetScreenService(nullptr);
  EXPECT_EQ(Screen().PixelsPerInch(), 96);
}

}  // namespace
}  // namespace quillary
