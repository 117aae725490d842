/*
 * Tests the image lists that hold tool glyphs and the constant tables that name those glyphs and
 * their hints. The list tests register small bitmaps made in memory as resources, add them by name
 * and read pixels and masks back. The table tests check that parallel tables have equal lengths,
 * that each named glyph exists in the expected size and key colour, and that each hint has a text.
 * The last test draws all glyphs on one sheet and saves it as a picture for a person to look at.
 */
#include "designer-ui/kwToolResources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <vector>

#include "core/kwUtilsLanguage.h"
#include "core/kwUtilsResources.h"
#include "platform/classes/streams.h"

namespace quillary {
namespace {

using TList = TOwned<TkwToolImageList>;

// The list has no owner, so each test holds and frees its own and starts from an empty one.
TList NewList() {
  return TList(NewObject<TkwToolImageList>(nullptr));
}

TColor PixelOf(TkwToolImageList* aList, Integer aIndex, Integer X, Integer Y) {
  TOwned<TBitmap> b(NewObject<TBitmap>());
  aList->GetBitmap(aIndex, b.get());
  return b->Canvas()->Pixels(X, Y);
}

// In the extracted mask white marks a transparent pixel and black a drawn one, so Clear answers
// whether the pixel lets the background through.
bool Clear(TkwToolImageList* aList, Integer aIndex, Integer X, Integer Y) {
  TOwned<TBitmap> image(NewObject<TBitmap>()), mask(NewObject<TBitmap>());
  aList->ExtractImageWithMask(aIndex, image.get(), mask.get());
  return mask->Canvas()->Pixels(X, Y) == clWhite;
}

TOwned<TBitmap> Filled(Integer aSize, TColor aColor) {
  TOwned<TBitmap> b(NewObject<TBitmap>(aSize, aSize));
  b->Canvas()->Brush()->SetColor(aColor);
  b->Canvas()->FillRect(TRect{0, 0, aSize, aSize});
  return b;
}

// Copies the bytes out before returning, because the stream and the memory that p points into are
// freed at the end of the function.
std::vector<Byte> Bytes(TBitmap* aBitmap, bool aPng) {
  TOwned<TMemoryStream> s(NewObject<TMemoryStream>());
  if (aPng)
    aBitmap->SavePNGToStream(s.get());
  else
    aBitmap->SaveToStream(s.get());
  const Byte* p = static_cast<const Byte*>(s->Memory());
  return std::vector<Byte>(p, p + s->Size());
}

// Resources of one test, registered after corelib's: a 20 by 20 bitmap whose pixel (0, 15) is
// green and (0, 19) red; a tool held both as PNG (blue) and as bitmap (red); a mask.
struct TestResources {
  // The entries below point into these vectors, so the bytes must be complete before Entries is
  // filled and must not change or move while the table is registered.
  std::vector<Byte> Big, Png, Bmp, Mask;
  std::vector<TResourceEntry> Entries;
  TResourceTable Table{"designertests", nullptr, 0};
  TestResources() {
    auto big = Filled(20, clYellow);
    big->Canvas()->SetPixels(0, 15, clGreen);
    // Before cropping, the bottom-left pixel of the 20 by 20 bitmap is this red one; after
    // cropping to 16 by 16 it is the green one at (0, 15). The colours thus show when the key was
    // taken.
    big->Canvas()->SetPixels(0, 19, clRed);
    Big = Bytes(big.get(), false);
    Png = Bytes(Filled(16, clBlue).get(), true);
    Bmp = Bytes(Filled(16, clRed).get(), false);
    auto mask = Filled(16, clBlack);
    // One white pixel in a black mask: only (3, 3) of a tool with this mask is transparent.
    mask->Canvas()->SetPixels(3, 3, clWhite);
    Mask = Bytes(mask.get(), false);
    Entries = {{u"KWTESTBIG", RT_BITMAP, Big.data(), Big.size()},
               {u"KWTESTBOTH", RT_RCDATA, Png.data(), Png.size()},
               {u"KWTESTBOTH", RT_BITMAP, Bmp.data(), Bmp.size()},
               {u"KWTESTMASK", RT_BITMAP, Mask.data(), Mask.size()}};
    // The table starts out empty and must be filled in before it is registered.
    Table.Entries = Entries.data();
    Table.Count = Entries.size();
    RegisterResourceTable(Table);
  }
  // The destructor's body runs before the members are destroyed, so the table is unregistered
  // while its bytes still exist.
  ~TestResources() { UnregisterResourceTable(Table); }
};

TEST(kwToolImageList, AMissingToolGetsTheStandInGlyphAndIsFoundInAnyCase) {
  auto list = NewList();
  EXPECT_EQ(list->AddTool(u"NoSuchTool"), 0);
  // The spelling differs only in case, so the first image is found again and its index 0 returned;
  // the count stays at 1.
  EXPECT_EQ(list->AddTool(u"NOSUCHTOOL"), 0);
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(list->IndexOfTool(u"nosuchtool"), 0);
  EXPECT_EQ(list->IndexOfTool(u"Other"), -1);
  auto reference = NewList();
  reference->AddIcon(u"KWNOBITMAP");
  for (Integer y = 0; y < 16; ++y)
    for (Integer x = 0; x < 16; ++x)
      ASSERT_EQ(PixelOf(list.get(), 0, x, y), PixelOf(reference.get(), 0, x, y));
}

TEST(kwToolImageList, ALargerGlyphIsCroppedAndKeyedByItsNewBottomLeftPixel) {
  TestResources resources;
  auto list = NewList();
  const Integer i = list->AddTool(u"KWTESTBIG");
  // A key taken before cropping would have been red, which is no longer in the picture, and this
  // green pixel would be opaque.
  EXPECT_TRUE(Clear(list.get(), i, 0, 15));   // green, at (0, 15) of the cropped picture
  EXPECT_FALSE(Clear(list.get(), i, 1, 15));  // yellow
  EXPECT_EQ(PixelOf(list.get(), i, 5, 5), clYellow);
  // With a mask colour given, that colour is transparent and the corner is not.
  const Integer j = list->AddTool(u"KWTESTBIG2", clYellow);  // missing: the stand-in glyph
  EXPECT_EQ(j, 1);
  auto other = NewList();
  other->AddTool(u"KWTESTBIG", clYellow);
  // The given yellow replaces the corner rule: the yellow body turns transparent and the green
  // corner pixel becomes opaque.
  EXPECT_TRUE(Clear(other.get(), 0, 5, 5));
  EXPECT_FALSE(Clear(other.get(), 0, 0, 15));
}

TEST(kwToolImageList, APngIsPreferredToABitmapOfTheSameName) {
  TestResources resources;
  auto list = NewList();
  list->AddTool(u"KWTESTBOTH");
  EXPECT_EQ(PixelOf(list.get(), 0, 4, 4), clBlue);
  list->AddTool(u"KWTESTBOTH2", clNone);
  list->AddTool(u"KWTESTBOTH", clNone);  // present: no second image
  EXPECT_EQ(list->Count(), 2);
  auto bitmaps = NewList();
  bitmaps->AddTool(u"KWTESTBOTH", clNone);  // bitmap resources only
  EXPECT_EQ(PixelOf(bitmaps.get(), 0, 4, 4), clRed);
}

TEST(kwToolImageList, IconsHaveNoStandInAndMaskedToolsMayRepeat) {
  TestResources resources;
  auto list = NewList();
  EXPECT_EQ(list->AddIcon(u"NoSuchIcon"), -1);
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(list->ToolNames()->Count(), 0);
  EXPECT_EQ(list->AddIcon(u"KWTESTBIG"), 0);
  EXPECT_EQ(list->AddToolWithMask(u"KWTESTBOTH", u"KWTESTMASK"), 1);
  // The masked variant does not look for an existing name, so the same tool is added again at
  // index 2, and a search by name then finds the first one, 1.
  EXPECT_EQ(list->AddToolWithMask(u"KWTESTBOTH", u"KWTESTMASK"), 2);
  EXPECT_EQ(list->IndexOfTool(u"kwtestboth"), 1);
  EXPECT_TRUE(Clear(list.get(), 2, 3, 3));
  EXPECT_FALSE(Clear(list.get(), 2, 4, 4));
  EXPECT_THROW(list->AddToolWithMask(u"KWTESTBOTH", u"NoSuchMask"), EResNotFound);
  // Images and names run in parallel by index. The failed call must leave both untouched, or later
  // names would point at the wrong images.
  EXPECT_EQ(list->Count(), list->ToolNames()->Count());
}

TEST(kwToolImageList, GivenBitmapsAndReplacements) {
  auto list = NewList();
  auto red = Filled(16, clRed);
  red->Canvas()->SetPixels(0, 15, clWhite);
  EXPECT_EQ(list->AddTool(u"Red", red.get()), 0);
  // The name matches in any case, so the blue bitmap is not added and the red image stays at index
  // 0.
  EXPECT_EQ(list->AddTool(u"red", Filled(16, clBlue).get()), 0);
  EXPECT_TRUE(Clear(list.get(), 0, 0, 15));  // the bitmap's own transparent colour
  auto blue = Filled(16, clBlue);
  // Replacing changes the image in place: the tool keeps its index 0.
  list->ReplaceToolImage(u"Red", blue.get());
  EXPECT_EQ(PixelOf(list.get(), 0, 2, 2), clBlue);
  // An unknown name is ignored and not added, as the final count of 2 confirms.
  list->ReplaceToolImage(u"Absent", red.get());
  // Made through the class registry by name, to get a graphic that is not a bitmap.
  TOwned<TGraphic> metafile(static_cast<TGraphic*>(FindClass(u"TMetafile").Create()));
  list->ReplaceToolImage(u"Red", metafile.get());  // not a bitmap: nothing
  EXPECT_EQ(PixelOf(list.get(), 0, 2, 2), clBlue);
  auto mask = Filled(16, clBlack);
  mask->Canvas()->SetPixels(1, 1, clWhite);
  list->ReplaceToolImage(u"Red", red.get(), mask.get());
  EXPECT_EQ(PixelOf(list.get(), 0, 2, 2), clRed);
  EXPECT_TRUE(Clear(list.get(), 0, 1, 1));
  // Adding with a mask takes a new index even though "Red" exists, unlike the plain AddTool above.
  EXPECT_EQ(list->AddToolWithMask(u"Red", blue.get(), mask.get()), 1);
  EXPECT_EQ(list->Count(), 2);
}

TEST(kwToolImageList, TheGlobalListsAreMadeOnceInTheirSizes) {
  TkwToolImageList* small = ToolImageList();
  TkwToolImageList* large = ToolLargeImageList();
  EXPECT_EQ(ToolImageList(), small);
  EXPECT_EQ(ToolLargeImageList(), large);
  EXPECT_EQ(small->Width(), 16);
  EXPECT_EQ(large->Width(), 32);
  EXPECT_EQ(large->Height(), 32);
  // The bitmap resource of this name is 16 pixels wide, yet the image read back has the large
  // list's own width of 32.
  const Integer i = large->AddTool(cZOrderResNames[0]);
  TOwned<TBitmap> b(NewObject<TBitmap>());
  large->GetBitmap(i, b.get());
  EXPECT_EQ(b->Width(), 32);
}

// Pairs a table's name with its length, so that a failure names the table that is out of step.
#define QUILLARY_TABLE(t) \
  { #t, t.size() }
TEST(ToolTables, ParallelTablesHaveEqualLengths) {
  // The tables of a group are read with the same index, so an entry added to one needs a partner
  // at the same place in the others.
  struct Group {
    std::vector<std::pair<const char*, std::size_t>> Tables;
  } groups[] = {
      {{QUILLARY_TABLE(cAnchors), QUILLARY_TABLE(cAnchorResNames)}},
      {{QUILLARY_TABLE(cLineStyle), QUILLARY_TABLE(cLineStyleResNames)}},
      {{QUILLARY_TABLE(cLineThickness), QUILLARY_TABLE(cLineThicknessStyle),
        QUILLARY_TABLE(cLineThicknessResNames)}},
      {{QUILLARY_TABLE(cAlignNames), QUILLARY_TABLE(cAlignResNames), QUILLARY_TABLE(cAlignHints)}},
      {{QUILLARY_TABLE(cSizeNames), QUILLARY_TABLE(cSizeResNames), QUILLARY_TABLE(cSizeHints)}},
      {{QUILLARY_TABLE(cNudgeItemNames), QUILLARY_TABLE(cNudgeResNames), QUILLARY_TABLE(cNudgeHints)}},
      {{QUILLARY_TABLE(cColorItemNames), QUILLARY_TABLE(cColorResNames), QUILLARY_TABLE(cColorItemHints)}},
      {{QUILLARY_TABLE(cStandardItemNames), QUILLARY_TABLE(cStandardItemResNames),
        QUILLARY_TABLE(cStandardItemHints)}},
      {{QUILLARY_TABLE(cTextAlignmentNames), QUILLARY_TABLE(cTextAlignmentResNames),
        QUILLARY_TABLE(cTextAlignmentHints)}},
      {{QUILLARY_TABLE(cVerticalAlignmentNames), QUILLARY_TABLE(cVerticalAlignmentResNames),
        QUILLARY_TABLE(cVerticalAlignmentHints)}},
      {{QUILLARY_TABLE(cFontStyleNames), QUILLARY_TABLE(cFontStyleResNames),
        QUILLARY_TABLE(cFontStyleHints)}},
      {{QUILLARY_TABLE(cZOrderNames), QUILLARY_TABLE(cZOrderResNames), QUILLARY_TABLE(cZOrderHints)}},
  };
  for (const auto& g : groups)
    for (const auto& t : g.Tables) EXPECT_EQ(t.second, g.Tables[0].second) << t.first;
  // Equal lengths would not reveal entries that have moved, so a few are also pinned by their
  // index.
  EXPECT_EQ(cLineThicknessStyle[9], lsSingle);
  EXPECT_EQ(cLineThicknessStyle[10], lsDouble);
  EXPECT_EQ(cAnchors[4], TAnchors{});
  EXPECT_EQ(cAnchors[8], (TAnchors{akRight, akBottom}));
}
#undef QUILLARY_TABLE

std::vector<String> AllResNames() {
  // These two glyphs are in none of the tables below, so they are listed by hand.
  std::vector<String> names = {u"KWNOBITMAP", u"KWTBXGLYPHS"};
  auto add = [&](const auto& table) {
    for (const Char* n : table) names.push_back(n);
  };
  add(cAnchorResNames), add(cLineStyleResNames), add(cLineThicknessResNames), add(cAlignResNames);
  add(cSizeResNames), add(cNudgeResNames), add(cColorResNames), add(cStandardItemResNames);
  add(cTextAlignmentResNames), add(cVerticalAlignmentResNames), add(cFontStyleResNames), add(cZOrderResNames);
  return names;
}

TEST(ToolTables, EveryGlyphIsACorelibBitmapKeyedAtItsBottomLeft) {
  for (const String& name : AllResNames()) {
    HMODULE module = nullptr;
    ASSERT_TRUE(kwFindResource(name, RT_BITMAP, module)) << UTF8Encode(name);
    // The resource is loaded as a handle and wrapped in a bitmap object, which the TOwned frees on
    // each pass.
    TOwned<TBitmap> b(kwBitmapOfHandle(kwBitmapFromResource(name)));
    ASSERT_TRUE(b) << UTF8Encode(name);
    // KWTBXGLYPHS is a strip as wide as four 16-pixel glyphs; the other resources hold one glyph
    // each.
    EXPECT_EQ(b->Width(), name == u"KWTBXGLYPHS" ? 64 : 16) << UTF8Encode(name);
    EXPECT_EQ(b->Height(), 16);
    // The glyphs are keyed by their bottom-left pixel, so it must be the key colour.
    EXPECT_EQ(b->Canvas()->Pixels(0, 15), name == u"KWTBXGLYPHS" ? clWhite : clFuchsia) << UTF8Encode(name);
  }
}

std::set<long> IdsOf(const char* aTable) {
  std::ifstream in(std::string(QUILLARY_SOURCE_DIR) + "/resources/" + aTable);
  std::set<long> ids;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) ids.insert(std::stol(line));
  return ids;
}

TEST(ToolTables, EveryHintHasATextOfCorelibsOwnThatNoScriptlibTextShares) {
  std::vector<Integer> hints;
  auto add = [&](const auto& table) { hints.insert(hints.end(), table.begin(), table.end()); };
  add(cAlignHints), add(cSizeHints), add(cNudgeHints), add(cColorItemHints), add(cStandardItemHints);
  add(cTextAlignmentHints), add(cVerticalAlignmentHints), add(cFontStyleHints), add(cZOrderHints);
  const auto corelib = IdsOf("corelib.txt"), scriptlib = IdsOf("scriptlib.txt");
  // A file that cannot be opened gives an empty set, with which the last loop would pass without
  // having compared anything.
  ASSERT_FALSE(scriptlib.empty());
  for (Integer hint : hints) {
    EXPECT_FALSE(kwLoadStr(hint).empty()) << hint;
    // The text file numbers its entries 43000 higher than the hint constants: a hint of 12, for
    // example, would be looked up as 43012.
    EXPECT_TRUE(corelib.count(43000 + hint)) << hint;
  }
  for (long id : corelib) EXPECT_FALSE(scriptlib.count(id)) << id;
}

TEST(ToolTables, SheetOfAllToolImagesToLookAt) {
  const std::vector<String> names = AllResNames();
  auto list = NewList();
  for (const String& n : names) list->AddTool(n);
  // AddTool returns the existing index for a name it already has, so equal counts also prove that
  // no name occurs twice.
  ASSERT_EQ(list->Count(), static_cast<Integer>(names.size()));  // of the window glyphs, the first cell
  const Integer columns = 12, cell = 20;
  // Rounds up so that a partly filled last row has room: 25 images give (25 + 11) / 12 = 3 rows.
  const Integer rows = (list->Count() + columns - 1) / columns;
  TOwned<TBitmap> sheet(NewObject<TBitmap>(columns * cell, rows * cell));
  sheet->Canvas()->Brush()->SetColor(clWhite);
  sheet->Canvas()->FillRect(TRect{0, 0, sheet->Width(), sheet->Height()});
  // Places the images row by row, each 16-pixel glyph set in by 2 pixels in its 20-pixel cell.
  // Image 13 lands in column 1, row 1, at (22, 22).
  for (Integer i = 0; i < list->Count(); ++i)
    list->Draw(sheet->Canvas(), i % columns * cell + 2, i / columns * cell + 2, i);
  const auto folder = std::filesystem::temp_directory_path() / "quillary-pictograms";
  std::filesystem::create_directories(folder);
  // The name is fixed, so each run replaces the picture of the run before.
  const auto file = folder / "tool_images.png";
  sheet->SaveToFile(UTF8ToString(file.string()));
  std::cout << "Tool images to look at: " << file.string() << "\n";
  // Only the writing of the file is checked; whether the glyphs look right is left to whoever
  // opens it.
  EXPECT_TRUE(std::filesystem::file_size(file) > 0);
}

}  // namespace
}  // namespace quillary
