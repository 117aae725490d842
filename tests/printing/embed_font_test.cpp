/*
 * Checks font subsetting and the readers of font tables beneath it. A device context selects a
 * font, kwCreateFontSubset writes a reduced copy into a buffer, and FreeType opens both the copy
 * and the original so that their glyph ids, characters and outlines can be compared. A two-face
 * collection, built for the tests, covers the choice of a face by name. Cut, patched and random
 * data then check that the readers report a missing table or the usual error. A FreeType face
 * reads straight from the caller's buffer, so the buffer must outlive it.
 */
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <type_traits>

#include "core/corelib.h"
#include "font_fixtures.h"
#include "temp_folder.h"

namespace quillary {
namespace {

using namespace testing;

// A buffer handed out by the font routines.
struct TFontBuffer {
  // Starts null, so a test can see that a failed call stored nothing.
  Pointer Data = nullptr;
  ~TFontBuffer() { kwFreeMem(Data); }
};

struct TStringLines : TStringList {
  TStringLines(std::initializer_list<String> aLines) {
    for (const String& line : aLines) Add(line);
  }
};

// A font opened with FreeType, for looking at what a subset holds.
class TFreeTypeFace {
 public:
  // The checks here do not stop the test; when the data cannot be opened, FFace stays null, and
  // Opened tells whether the other methods may be called.
  TFreeTypeFace(const void* aData, Integer aSize) {
    EXPECT_EQ(FT_Init_FreeType(&FLibrary), 0);
    EXPECT_EQ(FT_New_Memory_Face(FLibrary, static_cast<const FT_Byte*>(aData), aSize, 0, &FFace), 0);
  }
  ~TFreeTypeFace() {
    if (FFace) FT_Done_Face(FFace);
    FT_Done_FreeType(FLibrary);
  }
  bool Opened() const { return FFace != nullptr; }
  Cardinal Glyph(Cardinal aChar) const { return FT_Get_Char_Index(FFace, aChar); }
  // Counts outline points in font units, so no size has to be set. An empty glyph such as the
  // space gives 0 and one that does not load gives -1.
  Integer Points(Cardinal aGlyph) const {
    if (FT_Load_Glyph(FFace, aGlyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return -1;
    return FFace->glyph->outline.n_points;
  }
  std::set<Cardinal> MappedChars() const {
    std::set<Cardinal> chars;
    FT_UInt glyph = 0;
    // FreeType reports the end of the character map with glyph 0, also when the map is empty.
    for (FT_ULong c = FT_Get_First_Char(FFace, &glyph); glyph != 0; c = FT_Get_Next_Char(FFace, c, &glyph))
      chars.insert(Cardinal(c));
    return chars;
  }
  Integer GlyphCount() const { return Integer(FFace->num_glyphs); }

 private:
  FT_Library FLibrary = nullptr;
  FT_Face FFace = nullptr;
};

// Requires the plain Exception class; a derived one fails the check even with the right text. The
// fixed answer without an exception makes the comparison fail with a readable message.
String Message(const std::function<void()>& aAction) {
  try {
    aAction();
  } catch (const Exception& e) {
    EXPECT_EQ(&e.ClassType(), &Exception::StaticClass());
    return e.Message();
  }
  return u"(no exception)";
}

TEST(FontSubset, KeepsTheRequestedCharactersAtTheirGlyphIds) {
  TDeviceContext dc;
  dc.SelectFont(u"DejaVu Sans");
  ASSERT_EQ(dc.FontFileName(), kDejaVuSans);
  ASSERT_FALSE(kwIsTTC(&dc));
  ASSERT_FALSE(kwIsCFF(&dc));
  ASSERT_EQ(kwGetNumFonts(&dc), 1);
  std::vector<Byte> font = ReadFileBytes(kDejaVuSans);
  TFreeTypeFace original(font.data(), Integer(font.size()));

  // Two lines, a Greek character and one outside the BMP (a surrogate pair in the list).
  TStringLines text{u"Hello W", u"orld \u03A9\U0001F600"};
  TFontBuffer subset;
  Integer glyphs = 0;
  Integer size = kwCreateFontSubset(&dc, text, u"DejaVu Sans", subset.Data, false, glyphs);
  ASSERT_GT(size, 0);
  EXPECT_LT(size, Integer(font.size() / 10));
  EXPECT_EQ(kwFontNameFromFile(subset.Data, size), "DejaVu Sans");

  TFreeTypeFace face(subset.Data, size);
  ASSERT_TRUE(face.Opened());
  EXPECT_EQ(glyphs, face.GlyphCount());
  std::set<Cardinal> wanted{'H', 'e', 'l', 'o', 'W', 'r', 'd', ' ', 0x3A9, 0x1F600};
  EXPECT_EQ(face.MappedChars(), wanted);
  Cardinal highest = 0;
  for (Cardinal c : wanted) {
    SCOPED_TRACE(c);
    Cardinal glyph = original.Glyph(c);
    // Glyph ids must not change, so the subset keeps the slots up to the highest wanted glyph. If
    // that one were 5000, the count would be 5001.
    EXPECT_EQ(face.Glyph(c), glyph);
    EXPECT_EQ(face.Points(glyph), original.Points(glyph));
    highest = std::max(highest, glyph);
  }
  EXPECT_EQ(glyphs, Integer(highest + 1));
  EXPECT_GT(face.Points(0), 0);  // .notdef keeps its outline
  // No other glyph keeps an outline: nothing reachable only through substitutions comes along.
  std::set<Cardinal> wantedGlyphs{0};
  for (Cardinal c : wanted) wantedGlyphs.insert(original.Glyph(c));
  // The slots between wanted glyphs remain, but empty: 0 points, or -1 if the glyph does not load.
  for (Integer g = 0; g < glyphs; ++g) {
    if (!wantedGlyphs.count(Cardinal(g))) {
      EXPECT_LE(face.Points(Cardinal(g)), 0) << g;
    }
  }
}

TEST(FontSubset, GlyphListModeKeepsTheListedGlyphs) {
  TDeviceContext dc;
  dc.SelectFont(u"DejaVu Sans");
  std::vector<Byte> font = ReadFileBytes(kDejaVuSans);
  TFreeTypeFace original(font.data(), Integer(font.size()));
  Cardinal a = original.Glyph('A'), b = original.Glyph('b');
  // With the list flag true, each character of a line is a glyph id, not a character code.
  TStringLines list{String{Char(a)}, String{Char(b)}};

  TFontBuffer subset;
  Integer glyphs = 0;
  Integer size = kwCreateFontSubset(&dc, list, u"DejaVu Sans", subset.Data, true, glyphs);
  TFreeTypeFace face(subset.Data, size);
  ASSERT_TRUE(face.Opened());
  EXPECT_EQ(glyphs, Integer(std::max(a, b) + 1));
  EXPECT_EQ(face.Points(a), original.Points(a));
  EXPECT_EQ(face.Points(b), original.Points(b));
  // B lies below the highest kept glyph, so its slot still exists and loads, with no outline.
  EXPECT_EQ(face.Points(original.Glyph('B')), 0);
}

TEST(FontSubset, KeepListJoinsTheLinesWithoutBreaks) {
  EXPECT_EQ(kwFontKeepList(TStringLines{u"AB", u"C"}), (std::vector<Word>{0x41, 0x42, 0x43}));
  // U+1F600 less 0x10000 is 0xF600; its upper bits 0x3D give 0xD83D and its lower ten bits 0x200
  // give 0xDE00. The list holds these two units, not one code point.
  EXPECT_EQ(kwFontKeepList(TStringLines{u"\U0001F600"}), (std::vector<Word>{0xD83D, 0xDE00}));
  EXPECT_TRUE(kwFontKeepList(TStringLines{}).empty());
}

TEST(FontSubset, FontWithoutDataGivesTheEmptyFontMessage) {
  TDeviceContext dc;  // no font selected: the platform gives no data
  TFontBuffer buffer;
  Integer glyphs = -1;
  EXPECT_EQ(kwGetFontFile(&dc, buffer.Data, glyphs), 0);
  EXPECT_EQ(buffer.Data, nullptr);
  EXPECT_EQ(
      Message([&] { kwCreateFontSubset(&dc, TStringLines{u"A"}, u"Ghost", buffer.Data, false, glyphs); }),
      u"CreateFontPackage Error: 1009 - Ghost font empty or not found");
  EXPECT_EQ(buffer.Data, nullptr);
}

// A name counts as non-Latin through its characters, as with U+5B8B but not U+00E9, or through a
// case-sensitive match with a known name: Yu Gothic Light passes and yu gothic light does not.
TEST(FontSubset, NonLatinFontNames) {
  struct Case {
    const Char* Name;
    bool NonLatin;
  } cases[] = {{u"DejaVu Sans", false},
               {u"Caf\u00e9", false},
               {u"\u5b8b\u4f53", true},
               {u"Yu Gothic Light", true},
               {u"yu gothic light", false},
               {u"CAMBRIA MATH", true},
               {u"Cambria Math", false},
               {u"Arial Unicode MS", true},
               {u"Microsoft JhengHei Bold", true},
               {u"Microsoft JhengHei", true},
               {u"", false}};
  for (const Case& c : cases) EXPECT_EQ(kwNonLatinFontName(c.Name), c.NonLatin) << UTF8Encode(c.Name);
}

// A collection of DejaVu Sans (as "Quillary Test One") and DejaVu Serif (as "Quillary Test Two"),
// made available to font selection.
class FontCollectionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Folder = new TempFolder;
    WriteFileBytes(*Folder / "pair.ttc",
                   MakeCollection({{kDejaVuSans, "Quillary Test One"}, {kDejaVuSerif, "Quillary Test Two"}}));
    ASSERT_NE(AddFontResource(Str(*Folder / "pair.ttc")), 0);
  }
  static void TearDownTestSuite() {
    delete Folder;
    Folder = nullptr;
  }
  void SetUp() override {
    DC.SelectFont(u"Quillary Test Two");
    ASSERT_EQ(DC.FontFileName(), *Folder / "pair.ttc");
    ASSERT_EQ(DC.FontFaceIndex(), 1);
  }

  static inline TempFolder* Folder = nullptr;
  TDeviceContext DC;
};

TEST_F(FontCollectionTest, FindsTheFaceByFamilyName) {
  EXPECT_TRUE(kwIsTTC(&DC));
  EXPECT_EQ(kwGetNumFonts(&DC), 2);
  TFontBuffer whole;
  Integer glyphs = 0;
  EXPECT_EQ(kwGetFontFile(&DC, whole.Data, glyphs),
            Integer(std::filesystem::file_size(*Folder / "pair.ttc")));

  // A leading @, which marks the vertical variant of a font on the platform, must lead to the same
  // face.
  for (const Char* name : {u"Quillary Test Two", u"@Quillary Test Two"}) {
    TFontBuffer subset;
    Integer size = kwCreateFontSubset(&DC, TStringLines{u"Abc"}, name, subset.Data, false, glyphs);
    EXPECT_EQ(kwFontNameFromFile(subset.Data, size), "Quillary Test Two");
    std::vector<Byte> serif = ReadFileBytes(kDejaVuSerif);
    TFreeTypeFace original(serif.data(), Integer(serif.size())), face(subset.Data, size);
    EXPECT_EQ(face.Glyph('b'), original.Glyph('b'));
    EXPECT_EQ(face.Points(face.Glyph('b')), original.Points(original.Glyph('b')));
  }
}

// The device context has the second face selected, yet a non-Latin name is not looked up among the
// faces and takes the first.
TEST_F(FontCollectionTest, NonLatinNameTakesTheFirstFace) {
  TFontBuffer subset;
  Integer glyphs = 0;
  Integer size = kwCreateFontSubset(&DC, TStringLines{u"A"}, u"\u5b8b\u4f53", subset.Data, false, glyphs);
  EXPECT_EQ(kwFontNameFromFile(subset.Data, size), "Quillary Test One");
}

TEST_F(FontCollectionTest, Failures) {
  TFontBuffer subset;
  Integer glyphs = 0;
  EXPECT_EQ(Message([&] {
              kwCreateFontSubset(&DC, TStringLines{u"A"}, u"@Elsewhere", subset.Data, false, glyphs);
            }),
            u"CreateFontPackage: Font: (Elsewhere), Not In Collection");
  // The collection has faces 0 and 1, so index 2 is the first one out of range and gives error
  // 1015.
  EXPECT_EQ(Message([&] {
              kwCreateFontPackage(&DC, TStringLines{u"A"}, u"Quillary Test Two", subset.Data, 2, false);
            }),
            u"Error Embedding Font (Quillary Test Two). CreateFontPackage Error: 1015");
  EXPECT_EQ(subset.Data, nullptr);
}

TEST(DeviceContextFontData, AnswersTablesOfTheSelectedFace) {
  TDeviceContext dc;
  dc.SelectFont(u"DejaVu Sans");
  std::vector<Byte> font = ReadFileBytes(kDejaVuSans);
  TT_TABLE_DIRECTORY head = kwFontTableDirectory(font.data(), Int64(font.size()), u"head");
  ASSERT_EQ(head.uLength, 54u);
  const Cardinal kHead = MakeFontTableTag("head");

  // Tag 0 stands for the whole file, and a null buffer only asks for the size that is left after
  // the offset: 54 - 50 = 4 for the head table. An offset of 55 lies past its end and gives
  // GDI_ERROR.
  EXPECT_EQ(GetFontData(&dc, 0, 0, nullptr, 0), font.size());
  EXPECT_EQ(GetFontData(&dc, kHead, 0, nullptr, 0), 54u);
  EXPECT_EQ(GetFontData(&dc, kHead, 50, nullptr, 0), 4u);
  EXPECT_EQ(GetFontData(&dc, kHead, 55, nullptr, 0), GDI_ERROR);
  EXPECT_EQ(GetFontData(&dc, MakeFontTableTag("ttcf"), 0, nullptr, 0), GDI_ERROR);
  EXPECT_EQ(GetFontData(&dc, MakeFontTableTag("CFF "), 0, nullptr, 0), GDI_ERROR);
  Byte bytes[60] = {};
  ASSERT_EQ(GetFontData(&dc, kHead, 12, bytes, sizeof bytes), 42u);
  EXPECT_EQ(GetBE32(std::vector<Byte>(bytes, bytes + 4), 0), 0x5F0F3CF5u);  // the head table's magic number
  EXPECT_EQ(GetFontData(nullptr, 0, 0, nullptr, 0), GDI_ERROR);
}

// The font file changes under a selected font (or arrives damaged): whatever the bytes, the font
// data, the collection header and the subsetting answer or raise the platform's error, and never
// read outside the file.
TEST(DeviceContextFontData, DamagedCollectionFileIsReadSafely) {
  TempFolder folder;
  const std::string file = folder / "damaged.ttc";
  const std::vector<Byte> good =
      MakeCollection({{kDejaVuSans, "Quillary Damaged One"}, {kDejaVuSerif, "Quillary Damaged Two"}});
  // The file is registered while intact, so that selection by name keeps working after its bytes
  // are replaced.
  WriteFileBytes(file, good);
  ASSERT_NE(AddFontResource(Str(file)), 0);
  // The collection header takes 12 bytes; the offset of face 0 follows at 12 and that of face 1 at
  // 16.
  const Cardinal face1 = GetBE32(good, 16);

  // Takes the data by value, so good stays intact for the next variant. The number is written high
  // byte first, the order of font files: k = 0 shifts by 24, k = 3 by 0.
  auto put32 = [](std::vector<Byte> d, std::size_t at, Cardinal v) {
    for (int k = 0; k < 4; ++k) d[at + k] = Byte(v >> (24 - 8 * k));
    return d;
  };
  std::vector<std::vector<Byte>> variants;
  // The cuts fall on the ends of fields and just before them: 11 and 12 around the header, 15 and
  // 16 around the first face offset, then likewise in face 1.
  for (std::size_t cut :
       {0u, 4u, 11u, 12u, 15u, 16u, 19u, 20u, unsigned(face1), unsigned(face1) + 11, unsigned(face1) + 12,
        unsigned(face1) + 100, unsigned(good.size() / 2), unsigned(good.size() - 1)})
    variants.emplace_back(good.begin(), good.begin() + Int64(cut));
  variants.push_back(put32(good, 8, 0xFFFFFFFF));   // face count
  variants.push_back(put32(good, 8, 0));            // no faces
  variants.push_back(put32(good, 16, 0xFFFFFFF0));  // face offset beyond the file
  variants.push_back(put32(good, 16, Cardinal(good.size())));
  // A face starts with 12 bytes, then one record of 16 bytes per table, with the offset at 8 and
  // the length at 12. For entry 1 that is face1 + 36 and face1 + 40.
  for (std::size_t entry = 0; entry < 6; ++entry) {  // table offsets and lengths of face 1
    variants.push_back(put32(good, face1 + 12 + entry * 16 + 8, 0xFFFFFFF0));
    variants.push_back(put32(good, face1 + 12 + entry * 16 + 12, 0xFFFFFFF0));
  }
  std::mt19937 random(1995);
  for (int round = 0; round < 8; ++round) {
    std::vector<Byte> noisy = good;
    // The first 12 bytes stay intact, so the header still announces a collection of two faces. The
    // damage falls between byte 12 and face1 + 399, and the fixed seed repeats it in each run.
    for (int k = 0; k < 64; ++k) noisy[12 + random() % (face1 + 400 - 12)] = Byte(random());
    variants.push_back(std::move(noisy));
  }

  for (std::size_t v = 0; v < variants.size(); ++v) {
    SCOPED_TRACE(v);
    WriteFileBytes(file, variants[v]);
    TDeviceContext dc;
    dc.SelectFont(u"Quillary Damaged Two");
    ASSERT_EQ(dc.FontFileName(), file);
    Byte bytes[64];
    // The answers are not compared; the calls only have to stay within the data. Each tag is four
    // characters and a null, hence the cast to an array of five.
    for (const char* tag : {"head", "maxp", "name", "cmap", "glyf", "CFF "})
      GetFontData(&dc, MakeFontTableTag(*reinterpret_cast<const char(*)[5]>(tag)), 0, bytes, sizeof bytes);
    EXPECT_EQ(GetFontData(&dc, 0, 0, nullptr, 0), variants[v].empty() ? GDI_ERROR : variants[v].size());
    kwIsCFF(&dc);
    kwGetNumFonts(&dc);
    TFontBuffer whole;
    Integer glyphs = 0;
    EXPECT_EQ(kwGetFontFile(&dc, whole.Data, glyphs), Integer(variants[v].size()));
    TFontBuffer subset;
    // Damage may leave the font usable or not, so both ends are accepted: the right name, or an
    // exception of exactly the platform's class.
    try {
      Integer size =
          kwCreateFontSubset(&dc, TStringLines{u"Ab"}, u"Quillary Damaged Two", subset.Data, false, glyphs);
      EXPECT_EQ(kwFontNameFromFile(subset.Data, size), "Quillary Damaged Two");
    } catch (const Exception& e) {
      EXPECT_EQ(&e.ClassType(), &Exception::StaticClass()) << e.what();
    }
  }
}

TEST(FontTables, ReadTheDejaVuFont) {
  std::vector<Byte> font = ReadFileBytes(kDejaVuSans);
  TFreeTypeFace face(font.data(), Integer(font.size()));
  EXPECT_EQ(kwGlyphCountFromFile(font.data(), Int64(font.size())), face.GlyphCount());
  EXPECT_EQ(kwFontNameFromFile(font.data(), Int64(font.size())), "DejaVu Sans");
  TT_TABLE_DIRECTORY none = kwFontTableDirectory(font.data(), Int64(font.size()), u"zzzz");
  EXPECT_EQ(none.uOffset, 0u);
  EXPECT_EQ(none.uLength, 0u);

  TkwFontTableData table;
  TT_TABLE_DIRECTORY maxp = kwFontTableDirectory(font.data(), Int64(font.size()), u"maxp");
  maxp.uOffset = kwSwapLong(maxp.uOffset);  // the holder keeps file byte order
  maxp.uLength = kwSwapLong(maxp.uLength);
  table.SetTableDir(maxp);
  EXPECT_EQ(table.TableName(), u"maxp");
  EXPECT_EQ(table.TableSize(), 32u);
  // The offset goes in and comes out as a normal number, while the record itself holds it swapped.
  table.SetTableOffset(0x01020304);
  EXPECT_EQ(table.TableOffset(), 0x01020304u);
  EXPECT_EQ(kwSwapLong(table.TableDir().uOffset), 0x01020304u);
  EXPECT_EQ(table.TableData().Size(), 0);
  EXPECT_EQ(kwSwapShort(0x1234), 0x3412);
}

// The holder owns its stream; a copy would free it twice.
static_assert(!std::is_copy_constructible_v<TkwFontTableData> &&
              !std::is_copy_assignable_v<TkwFontTableData>);

TEST(FontTables, RemoveNull) {
  // The length is given because a plain C string would end at the first null. The 9 bytes are four
  // pairs of null and letter plus the literal's own final null.
  AnsiString text("\0D\0e\0j\0a", 9);
  kwRemoveNull(text);
  EXPECT_EQ(text, "Deja");
}

// Cut at every interesting place, damaged in its offsets, or pure noise: the readers answer
// "missing" and never read outside the data.
TEST(FontTables, SurviveTruncatedAndGarbageData) {
  std::vector<Byte> font = ReadFileBytes(kDejaVuSans);
  TT_TABLE_DIRECTORY name = kwFontTableDirectory(font.data(), Int64(font.size()), u"name");
  TT_TABLE_DIRECTORY maxp = kwFontTableDirectory(font.data(), Int64(font.size()), u"maxp");
  // 12 ends the file header and 28 the first table record. In maxp the glyph count ends at byte 6,
  // and the header of the name table ends there too.
  const std::size_t cuts[] = {0,
                              1,
                              11,
                              12,
                              13,
                              27,
                              28,
                              100,
                              maxp.uOffset,
                              maxp.uOffset + 5,
                              maxp.uOffset + 6,
                              name.uOffset,
                              name.uOffset + 5,
                              name.uOffset + 6,
                              name.uOffset + 100,
                              name.uOffset + name.uLength - 1};
  for (std::size_t cut : cuts) {
    SCOPED_TRACE(cut);
    // A copy of exactly the cut size, so the sanitizers see any read beyond it.
    std::vector<Byte> part(font.begin(), font.begin() + Int64(cut));
    const void* data = part.empty() ? nullptr : part.data();
    kwFontNameFromFile(data, Int64(part.size()));
    Integer glyphs = kwGlyphCountFromFile(data, Int64(part.size()));
    // A table that is cut short counts as missing: at maxp.uOffset + 6 the glyph count itself is
    // still there, yet 0 is expected.
    if (cut < maxp.uOffset + maxp.uLength) {
      EXPECT_EQ(glyphs, 0);
    }
    if (cut < name.uOffset + name.uLength) {
      EXPECT_EQ(kwFontNameFromFile(data, Int64(part.size())), "");
    }
  }

  // Name records that point beyond their table.
  std::vector<Byte> damaged = font;
  damaged[name.uOffset + 4] = 0xFF;  // storage offset
  damaged[name.uOffset + 5] = 0xFF;
  EXPECT_EQ(kwFontNameFromFile(damaged.data(), Int64(damaged.size())), "");

  std::mt19937 random(20261227);
  for (int round = 0; round < 200; ++round) {
    std::vector<Byte> noise(std::size_t(random() % 400));
    for (Byte& b : noise) b = Byte(random());
    // Odd rounds get a table count below 30, so that random records are walked as if they were a
    // table directory.
    if (noise.size() >= 6 && round % 2) noise[4] = 0, noise[5] = Byte(random() % 30);  // a plausible count
    kwFontTableDirectory(noise.data(), Int64(noise.size()), u"name");
    kwFontNameFromFile(noise.data(), Int64(noise.size()));
    kwGlyphCountFromFile(noise.data(), Int64(noise.size()));
  }
  EXPECT_EQ(kwGlyphCountFromFile(font.data(), -1), 0);
}

TEST(FontPackage, RefusesWhatIsNotAFont) {
  const Word keep[] = {'A'};
  Byte* dest = nullptr;
  Cardinal size = 0, written = 0;
  // Three refusals with codes of their own: bytes that are no font, no data at all, and a plain
  // font passed with the collection flag. None of them may leave an output, so dest is still null
  // at the end.
  std::vector<Byte> garbage(400, 0x5A);
  EXPECT_EQ(CreateFontPackage(garbage.data(), Cardinal(garbage.size()), &dest, &size, &written,
                              TTFCFP_FLAGS_SUBSET, 0, TTFCFP_SUBSET, 0, TTFCFP_MS_PLATFORMID,
                              TTFCFP_DONT_CARE, keep, 1, kwAllocMem, kwReAllocMem, kwFreeMem, nullptr),
            ERR_FORMAT);
  EXPECT_EQ(CreateFontPackage(nullptr, 0, &dest, &size, &written, TTFCFP_FLAGS_SUBSET, 0, TTFCFP_SUBSET, 0,
                              TTFCFP_MS_PLATFORMID, TTFCFP_DONT_CARE, keep, 1, kwAllocMem, kwReAllocMem,
                              kwFreeMem, nullptr),
            ERR_NO_GLYPHS);
  std::vector<Byte> font = ReadFileBytes(kDejaVuSans);
  EXPECT_EQ(
      CreateFontPackage(font.data(), Cardinal(font.size()), &dest, &size, &written,
                        TTFCFP_FLAGS_SUBSET | TTFCFP_FLAGS_TTC, 0, TTFCFP_SUBSET, 0, TTFCFP_MS_PLATFORMID,
                        TTFCFP_DONT_CARE, keep, 1, kwAllocMem, kwReAllocMem, kwFreeMem, nullptr),
      ERR_NOT_TTC);
  EXPECT_EQ(dest, nullptr);
}

}  // namespace
}  // namespace quillary
