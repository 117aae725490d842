/*
 * Cuts the font selected in a device context down to the characters a document uses, for
 * embedding. kwCreateFontSubset is the main entry: it picks the face and calls
 * kwCreateFontPackage, which reads the font file with kwGetFontFile and has CreateFontPackage
 * subset it. Buffers come from kwAllocMem, and one handed out through aBuffer belongs to the
 * caller, to be freed with kwFreeMem.
 */
#include "printing/kwWinEmbedFont.h"

#include "platform/base/exceptions.h"
#include "platform/base/strings.h"
#include "platform/classes/stringlist.h"
#include "printing/font_package.h"

namespace quillary {
namespace {

constexpr Cardinal kTagTTCF = MakeFontTableTag("ttcf");

// Frees a buffer from kwAllocMem when the scope ends, unless released.
struct TBufferGuard {
  // A reference, so the guard frees whatever the variable points to when the scope ends.
  Pointer& Buffer;
  ~TBufferGuard() {
    kwFreeMem(Buffer);
    Buffer = nullptr;
  }
};

// The face name as the 8-bit family names of font files spell it: the name records hold Latin-1
// text, in UTF-16 with its zero bytes removed. Only names within Latin-1 come here.
AnsiString FaceNameBytes(const String& aName) {
  AnsiString bytes;
  bytes.reserve(aName.size());
  // Each character becomes one byte, so é (U+00E9) gives E9, ready for comparison with
  // kwFontNameFromFile.
  for (Char c : aName) bytes.push_back(char(Byte(c)));
  return bytes;
}

}  // namespace

std::vector<Word> kwFontKeepList(const TStrings& aCharList) {
  String text = aCharList.Text();
  std::vector<Word> keep;
  keep.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Line breaks between the list's strings are not characters to keep: "AB\r\nC\r\n" gives 65,
    // 66, 67. A lone \r or \n is kept.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      ++i;
      continue;
    }
    keep.push_back(Word(text[i]));
  }
  return keep;
}

bool kwIsTTC(HDC aDC) {
  // With no buffer GetFontData just reports the size, and GDI_ERROR means the font has no such
  // table.
  return GetFontData(aDC, kTagTTCF, 0, nullptr, 0) != GDI_ERROR;
}

bool kwIsCFF(HDC aDC) {
  return GetFontData(aDC, MakeFontTableTag("CFF "), 0, nullptr, 0) != GDI_ERROR ||
         GetFontData(aDC, MakeFontTableTag("CFF2"), 0, nullptr, 0) != GDI_ERROR;
}

Integer kwGetNumFonts(HDC aDC) {
  if (!kwIsTTC(aDC)) return 1;
  Cardinal count = 0;
  // The count is at offset 8 of the collection header, high byte first: 00 00 00 03 needs the swap
  // to read as 3. A failed read gives 0 faces, which makes kwCreateFontSubset raise.
  if (GetFontData(aDC, kTagTTCF, 8, &count, 4) != 4) return 0;
  return Integer(kwSwapLong(count));
}

Integer kwGetFontFile(HDC aDC, Pointer& aBuffer, Integer& aGlyphCount) {
  // For a collection, tag 0 would return just the selected face; the ttcf tag returns the whole
  // file, which the face index needs.
  Cardinal table = kwIsTTC(aDC) ? kTagTTCF : 0;
  Cardinal size = GetFontData(aDC, table, 0, nullptr, 0);
  // Larger sizes would not fit the Integer result. On failure the result is 0 and the outputs are
  // left untouched.
  if (size == GDI_ERROR || size == 0 || size > Cardinal(INT32_MAX)) return 0;
  Pointer buffer = kwAllocMem(size);
  if (GetFontData(aDC, table, 0, buffer, size) != size) {
    kwFreeMem(buffer);
    return 0;
  }
  aBuffer = buffer;
  aGlyphCount = kwGlyphCountFromFile(buffer, size);
  return Integer(size);
}

Integer kwCreateFontPackage(HDC aDC, const TStrings& aCharList, const String& aFontName, Pointer& aBuffer,
                            Integer aTTCIndex, bool aUseGlyphList) {
  Pointer font = nullptr;
  Integer glyphs = 0;
  Integer size = kwGetFontFile(aDC, font, glyphs);
  TBufferGuard fontGuard{font};
  bool collection = kwIsTTC(aDC);

  std::vector<Word> keep = kwFontKeepList(aCharList);
  Word flags = TTFCFP_FLAGS_SUBSET;
  if (collection) flags |= TTFCFP_FLAGS_TTC;
  if (aUseGlyphList) flags |= TTFCFP_FLAGS_GLYPHLIST;
  Byte* package = nullptr;
  Cardinal packageSize = 0, written = 0;
  // The index is checked before it is narrowed to a Word, where 65536 would turn into face 0.
  Cardinal error =
      aTTCIndex < 0 || aTTCIndex > 0xFFFF
          ? ERR_INVALID_TTC_INDEX
          : CreateFontPackage(static_cast<const Byte*>(font), Cardinal(size), &package, &packageSize,
                              &written, flags, Word(aTTCIndex), TTFCFP_SUBSET, 0, TTFCFP_MS_PLATFORMID,
                              TTFCFP_DONT_CARE, keep.data(), Cardinal(keep.size()), kwAllocMem, kwReAllocMem,
                              kwFreeMem, nullptr);
  if (error == ERR_NO_GLYPHS)
    throw Exception(u"CreateFontPackage Error: " + IntToStr(error) + u" - " + aFontName +
                    u" font empty or not found");
  if (error != 0)
    throw Exception(u"Error Embedding Font (" + aFontName + u"). CreateFontPackage Error: " +
                    IntToStr(error));
  aBuffer = package;
  // Returns the bytes written, not packageSize, which is the size of the allocated buffer.
  return Integer(written);
}

Integer kwCreateFontSubset(HDC aDC, const TStrings& aCharList, const String& aFontName, Pointer& aBuffer,
                           bool aUseGlyphList, Integer& aGlyphCount) {
  String faceName = aFontName;
  // Windows puts @ before the names of vertical fonts; the names stored in the file lack it.
  if (auto at = faceName.find(u'@'); at != String::npos) faceName.erase(at, 1);

  Integer size = 0;
  // Single fonts, and names that kwNonLatinFontName singles out, use face 0 without a name
  // comparison.
  if (!kwIsTTC(aDC) || kwNonLatinFontName(faceName)) {
    size = kwCreateFontPackage(aDC, aCharList, aFontName, aBuffer, 0, aUseGlyphList);
  } else {
    AnsiString wanted = FaceNameBytes(faceName);
    Integer faces = kwGetNumFonts(aDC);
    bool found = false;
    for (Integer index = 0; index < faces && !found; ++index) {
      Pointer subset = nullptr;
      // The name is read from the finished subset, so faces are built one by one until one
      // matches. If the second of three matches, the first is built and freed and the third is
      // never built.
      Integer subsetSize = kwCreateFontPackage(aDC, aCharList, aFontName, subset, index, aUseGlyphList);
      if (kwFontNameFromFile(subset, subsetSize) == wanted) {
        aBuffer = subset;
        size = subsetSize;
        found = true;
      } else {
        kwFreeMem(subset);
      }
    }
    if (!found) throw Exception(u"CreateFontPackage: Font: (" + faceName + u"), Not In Collection");
  }
  // Counts the glyphs of the subset, not of the full font.
  aGlyphCount = kwGlyphCountFromFile(aBuffer, size);
  return size;
}

bool kwNonLatinFontName(const String& aFontName) {
  for (Char c : aFontName)
    if (c > 255) return true;
  // These names are within Latin-1 but are treated like non-Latin ones. The comparison is exact,
  // including case.
  static const Char* const kNames[] = {
      u"Microsoft JhengHei", u"Microsoft JhengHei Light", u"Microsoft JhengHei Bold",
      u"Yu Gothic Regular",  u"Yu Gothic Light",          u"Yu Gothic Bold",
      u"CAMBRIA MATH",       u"Arial Unicode MS"};
  for (const Char* name : kNames)
    if (aFontName == name) return true;
  return false;
}

}  // namespace quillary
