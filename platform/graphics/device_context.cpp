/*
 * Finds the font file for a family and style through fontconfig, loads its bytes for a device
 * context and cuts single tables out of them. SelectFont settles file name and face index,
 * FontFileData reads the file when first asked, and GetFontData works on those bytes. One
 * process-wide lock covers the fontconfig calls and the cache of earlier matches. Adding a font
 * file empties that cache, and the shut-down function releases the rest.
 */
#include "platform/graphics/device_context.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/base/strings.h"
#include "platform/graphics/font_engine.h"

namespace quillary {
namespace {

// fontconfig's default configuration is shared by the whole process.
std::mutex& FontConfigLock() {
  // The mutex is not recursive: code that holds it must not call another function here that takes
  // it, such as MatchFontFile.
  static std::mutex lock;
  return lock;
}

using TMatchCache = std::map<std::tuple<String, bool, bool>, std::pair<std::string, Integer>>;
// Allocated once and not deleted, so no destructor runs at process exit while other code may still
// ask for a match.
TMatchCache& MatchCache() {
  static TMatchCache* cache = new TMatchCache;  // guarded by FontConfigLock
  return *cache;
}

// Checks no bounds; the caller makes sure that four bytes exist at aAt. The casts come before the
// shifts because a Byte promotes to int, where a high byte shifted by 24 would reach the sign bit.
Cardinal ReadBE32(const std::vector<Byte>& aData, std::size_t aAt) {
  return Cardinal(aData[aAt]) << 24 | Cardinal(aData[aAt + 1]) << 16 | Cardinal(aData[aAt + 2]) << 8 |
         Cardinal(aData[aAt + 3]);
}

Word ReadBE16(const std::vector<Byte>& aData, std::size_t aAt) {
  return Word(aData[aAt] << 8 | aData[aAt + 1]);
}

// The twelve bytes cover the tag, the version and the face count, so a caller may read the count
// at offset 8 after a true answer.
bool IsCollection(const std::vector<Byte>& aData) {
  return aData.size() >= 12 && std::memcmp(aData.data(), "ttcf", 4) == 0;
}

// Finds the table with the tag of the face at aFaceIndex; false when it is absent or lies outside
// the file.
bool FindTable(const std::vector<Byte>& aData, Integer aFaceIndex, Cardinal aTag, std::size_t& aOffset,
               std::size_t& aLength) {
  // A plain font file has its table directory at offset 0; a collection gives one offset per face.
  std::size_t face = 0;
  if (IsCollection(aData)) {
    Cardinal count = ReadBE32(aData, 8);
    if (aFaceIndex < 0 || Cardinal(aFaceIndex) >= count) return false;
    // The face offsets follow the 12-byte header, four bytes each: face 2 has its offset at 12 + 8
    // = 20.
    std::size_t at = 12 + std::size_t(aFaceIndex) * 4;
    if (at + 4 > aData.size()) return false;
    face = ReadBE32(aData, at);
  } else if (aFaceIndex != 0) {
    return false;
  }
  if (face + 12 > aData.size()) return false;
  Word tables = ReadBE16(aData, face + 4);
  for (Word i = 0; i < tables; ++i) {
    // Each directory record takes 16 bytes after the 12-byte face header, so record 3 begins at
    // face + 60.
    std::size_t entry = face + 12 + std::size_t(i) * 16;
    if (entry + 16 > aData.size()) return false;
    // Built with the first character lowest, as MakeFontTableTag does, while the numbers in the
    // file are big-endian. "head" becomes 0x64616568.
    Cardinal tag = Cardinal(aData[entry]) | Cardinal(aData[entry + 1]) << 8 |
                   Cardinal(aData[entry + 2]) << 16 | Cardinal(aData[entry + 3]) << 24;
    if (tag != aTag) continue;
    std::size_t offset = ReadBE32(aData, entry + 8);
    std::size_t length = ReadBE32(aData, entry + 12);
    // Subtracting avoids a sum that could wrap. With 1000 bytes, offset 900 and length 200, only
    // 100 bytes remain and the table is refused.
    if (offset > aData.size() || length > aData.size() - offset) return false;
    aOffset = offset;
    aLength = length;
    return true;
  }
  return false;
}

}  // namespace

void MatchFontFile(const String& aFamily, bool aBold, bool aItalic, std::string& aFileName,
                   Integer& aFaceIndex) {
  // Cleared first, so that an early return or a failed match leaves an empty name and face 0.
  aFileName.clear();
  aFaceIndex = 0;
  if (aFamily.empty()) return;
  std::lock_guard<std::mutex> guard(FontConfigLock());
  auto key = std::make_tuple(aFamily, aBold, aItalic);
  auto& cache = MatchCache();
  if (auto it = cache.find(key); it != cache.end()) {
    aFileName = it->second.first;
    aFaceIndex = it->second.second;
    return;
  }
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return;
  std::string family = UTF8Encode(aFamily);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, aBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, aItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // fontconfig needs the configuration's rules and then the defaults applied to the pattern before
  // FcFontMatch.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  if (match) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
      // The string belongs to match, so it is copied before the pattern is destroyed.
      aFileName = reinterpret_cast<const char*>(file);
      if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
        aFaceIndex = index & 0xFFFF;  // the upper half numbers named instances of a variable font
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  // Emptied as a whole rather than entry by entry, which keeps it at 1025 entries at most. A
  // request without a match is stored too, as an empty name.
  if (cache.size() > 1024) cache.clear();
  cache.emplace(key, std::make_pair(aFileName, aFaceIndex));
}

void TDeviceContext::SelectFont(const String& aFamily, bool aBold, bool aItalic) {
  // Starts from the current font so that height, underline, strike-out and escapement carry over.
  TDCFont font = FFont;
  font.Family = aFamily;
  font.Bold = aBold;
  font.Italic = aItalic;
  SelectFont(font);
}

void TDeviceContext::SelectFont(const TDCFont& aFont) {
  // Must be compared before FFont is overwritten.
  const bool sameFace =
      FFont.Family == aFont.Family && FFont.Bold == aFont.Bold && FFont.Italic == aFont.Italic;
  FFont = aFont;
  // A change of size or decoration keeps the file and any loaded bytes. Without a file name the
  // match is tried again.
  if (sameFace && !FFileName.empty()) return;
  FLoaded = false;
  FData.clear();
  MatchFontFile(aFont.Family, aFont.Bold, aFont.Italic, FFileName, FFaceIndex);
}

const std::vector<Byte>& TDeviceContext::FontFileData() const {
  if (!FLoaded) {
    // Set before reading, so a file that cannot be read is not tried again until another face is
    // selected.
    FLoaded = true;
    FData.clear();
    if (!FFileName.empty()) {
      std::ifstream file(FFileName, std::ios::binary);
      if (file) FData.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
      if (!file.good() && !file.eof()) FData.clear();
    }
  }
  return FData;
}

Cardinal GetFontData(HDC aDC, Cardinal aTable, Cardinal aOffset, void* aBuffer, Cardinal aLength) {
  if (!aDC) return GDI_ERROR;
  const std::vector<Byte>& data = aDC->FontFileData();
  if (data.empty()) return GDI_ERROR;
  std::size_t start = 0, length = 0;
  if (aTable == 0) {
    length = data.size();
  } else if (aTable == MakeFontTableTag("ttcf")) {
    if (!IsCollection(data)) return GDI_ERROR;
    length = data.size();
  } else if (!FindTable(data, aDC->FontFaceIndex(), aTable, start, length)) {
    return GDI_ERROR;
  }
  // An offset equal to the length is no error; it leaves zero bytes available.
  if (aOffset > length) return GDI_ERROR;
  std::size_t available = length - aOffset;
  // The answer has 32 bits and its highest value means failure, so a size that large cannot be
  // reported.
  if (available >= GDI_ERROR) return GDI_ERROR;
  if (!aBuffer || aLength == 0) return Cardinal(available);
  // A 54-byte table read from offset 50 into a 10-byte buffer yields 4 bytes.
  std::size_t count = std::min<std::size_t>(available, aLength);
  std::memcpy(aBuffer, data.data() + start + aOffset, count);
  return Cardinal(count);
}

Integer AddFontResource(const String& aFileName) {
  std::lock_guard<std::mutex> guard(FontConfigLock());
  // A new font may be a better match for requests already answered.
  MatchCache().clear();
  std::string name = UTF8Encode(aFileName);
  return FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(name.c_str())) ? 1 : 0;
}

std::vector<TFontFamilyInfo> EnumFontFamilies(HDC) {
  // Character sets by letters only they hold.
  static const struct {
    // The position in this table is the bit number in the charset bits below, so entry 2,
    // Cyrillic, is bit 2.
    Byte CharSet;
    FcChar32 Probe;
  } kSets[] = {{0, 0x00C4}, {238, 0x0150}, {204, 0x0416}, {161, 0x03A9}, {162, 0x011E}, {186, 0x0116}};
  std::map<String, std::pair<Byte, Integer>> families;  // name -> (type flags, charset bits)
  {
    std::lock_guard<std::mutex> guard(FontConfigLock());
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, FC_SCALABLE, FC_CHARSET, nullptr);
    // An empty pattern matches every font; the object set names the properties the listed fonts
    // carry.
    FcFontSet* set = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    for (int i = 0; set && i < set->nfont; ++i) {
      FcPattern* font = set->fonts[i];
      FcChar8* family = nullptr;
      if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch || !family) continue;
      String name = UTF8ToString(reinterpret_cast<const char*>(family));
      if (name.empty()) continue;
      FcBool scalable = FcFalse;
      FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
      FcChar8* format = nullptr;
      FcPatternGetString(font, FC_FONTFORMAT, 0, &format);
      const std::string f = format ? reinterpret_cast<const char*>(format) : "";
      Byte type = scalable ? ((f == "TrueType" || f == "CFF") ? TRUETYPE_FONTTYPE : 0) : RASTER_FONTTYPE;
      Integer sets = 0;
      FcCharSet* chars = nullptr;
      if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) == FcResultMatch && chars) {
        for (size_t k = 0; k < std::size(kSets); ++k)
          if (FcCharSetHasChar(chars, kSets[k].Probe)) sets |= 1 << k;
        // Replaces the bits found so far with bit 6 alone, one past the last probe.
        if (!FcCharSetHasChar(chars, 'A')) sets = 1 << std::size(kSets);  // a symbol font
      }
      // Faces of one family share an entry and their flags add up; a face that holds 'A' but no
      // probe counts as ANSI.
      auto& entry = families[name];
      entry.first |= type;
      entry.second |= sets ? sets : 1;
    }
    if (set) FcFontSetDestroy(set);
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
  }
  std::vector<TFontFamilyInfo> result;
  for (const auto& [name, entry] : families) {
    // Runs one step past the table for the symbol bit, which gives charset 2. Bits of 5 yield two
    // entries, charsets 0 and 204.
    for (size_t k = 0; k <= std::size(kSets); ++k) {
      if (!(entry.second >> k & 1)) continue;
      result.push_back(TFontFamilyInfo{name, k < std::size(kSets) ? kSets[k].CharSet : Byte(2), entry.first});
    }
  }
  return result;
}

void FinalizeGraphicsFonts() {
  // The font engine shuts down before fontconfig does, and before the lock is taken.
  fontengine::Finalize();
  std::lock_guard<std::mutex> guard(FontConfigLock());
  MatchCache().clear();
  FcFini();
}

}  // namespace quillary
