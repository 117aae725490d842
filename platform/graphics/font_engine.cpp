/*
 * Measures and draws text with FreeType faces that are opened once and kept. A call takes the
 * engine's lock, finds or opens the face, turns the font height into an em size, sets that on the
 * face and then walks the text by code points. Unrotated text moves by cached whole-pixel
 * advances, so drawing and measuring agree; rotated text reads its advance from the transformed
 * glyph. The current size and transform live in the shared face, so the lock has to be held for
 * the whole call.
 */
#include "platform/graphics/font_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>

namespace quillary::fontengine {
namespace {

struct TEngine {
  std::mutex Lock;
  FT_Library Library = nullptr;
  std::map<std::pair<std::string, Integer>, FT_Face> Faces;
  // (face number, em pixels, glyph) -> advance in pixels
  std::unordered_map<uint64_t, Integer> Advances;
  // Small numbers stand in for the face pointers, so that a face fits into the top 16 bits of an
  // advance key.
  std::map<FT_Face, uint32_t> FaceNumbers;
};

TEngine& Engine() {
  static TEngine* engine = new TEngine;  // lives until Finalize; never destroyed at exit
  return *engine;
}

// Caller holds the lock.
FT_Face OpenFace(TEngine& e, const std::string& aFile, Integer aIndex) {
  if (aFile.empty()) return nullptr;
  auto key = std::make_pair(aFile, aIndex);
  auto it = e.Faces.find(key);
  if (it != e.Faces.end()) return it->second;
  // Failing here stores nothing under the key, so the next call tries the library again.
  if (!e.Library && FT_Init_FreeType(&e.Library) != 0) {
    e.Library = nullptr;
    return nullptr;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(e.Library, aFile.c_str(), aIndex, &face) != 0) face = nullptr;
  if (face && !FT_IS_SCALABLE(face) && face->num_fixed_sizes == 0) {
    FT_Done_Face(face);
    face = nullptr;
  }
  if (face) {
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    // The right side is evaluated before operator[] adds the entry, so the first face gets number
    // 1.
    e.FaceNumbers[face] = static_cast<uint32_t>(e.FaceNumbers.size() + 1);
  }
  e.Faces[key] = face;  // a file that fails is remembered as failing
  return face;
}

Integer RoundDiv(int64_t aNum, int64_t aDen) {
  if (aDen == 0) return 0;
  double v = double(aNum) / double(aDen);
  return static_cast<Integer>(std::lround(v));
}

// Answers both as distances from the base line in font units, descent counted downwards. The OS/2
// table's Windows values come first, then the face's own. If the sum is not positive, the em is
// split 4 to 1: 1000 units give 800 and 200.
void VerticalUnits(FT_Face aFace, int64_t& aAscent, int64_t& aDescent) {
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(aFace, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent)) {
    aAscent = os2->usWinAscent;
    aDescent = os2->usWinDescent;
  } else {
    aAscent = aFace->ascender;
    aDescent = -aFace->descender;
  }
  if (aAscent + aDescent <= 0) {
    aAscent = aFace->units_per_EM * 4 / 5;
    aDescent = aFace->units_per_EM / 5;
  }
}

Integer EmPixels(FT_Face aFace, Integer aHeight) {
  // Negating INT32_MIN would overflow, so it goes straight to the cap of 16384.
  if (aHeight < 0) return aHeight == INT32_MIN ? 1 << 14 : std::min<Integer>(-aHeight, 1 << 14);
  if (aHeight == 0) return 12;
  int64_t ascent, descent;
  VerticalUnits(aFace, ascent, descent);
  // A cell height of 20 on a 2048-unit face with ascent + descent of 2400 gives 20 * 2048 / 2400 =
  // 17.07, so 17 pixels.
  Integer em = RoundDiv(int64_t(std::min<Integer>(aHeight, 1 << 14)) * aFace->units_per_EM, ascent + descent);
  return std::max<Integer>(em, 1);
}

bool SetSize(FT_Face aFace, Integer aEm) {
  if (FT_IS_SCALABLE(aFace)) return FT_Set_Pixel_Sizes(aFace, 0, FT_UInt(aEm)) == 0;
  // A bitmap-only face: the nearest strike.
  int best = 0;
  for (int i = 1; i < aFace->num_fixed_sizes; ++i)
    if (std::abs(aFace->available_sizes[i].height - aEm) <
        std::abs(aFace->available_sizes[best].height - aEm))
      best = i;
  return FT_Select_Size(aFace, best) == 0;
}

// Code points of UTF-16 text; a lone surrogate stands for itself.
template <class F>
void ForEachCodePoint(const String& aText, F aF) {
  for (size_t i = 0; i < aText.size(); ++i) {
    char32_t c = aText[i];
    // A high surrogate joins only with a low one right behind it: D83D DE00 makes 0x10000 + 0xF400
    // + 0x200 = 0x1F600.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < aText.size() && aText[i + 1] >= 0xDC00 &&
        aText[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (aText[i + 1] - 0xDC00);
      ++i;
    }
    aF(c);
  }
}

// The caller must hold the lock, have set aEm through SetSize and have no transform in place: the
// glyph is loaded as the face stands, and the result is cached under aEm.
Integer Advance(TEngine& e, FT_Face aFace, Integer aEm, FT_UInt aGlyph) {
  uint64_t key = uint64_t(e.FaceNumbers[aFace]) << 48 | uint64_t(aEm & 0xFFFF) << 32 | aGlyph;
  auto it = e.Advances.find(key);
  if (it != e.Advances.end()) return it->second;
  Integer advance = 0;
  // The advance counts 64ths of a pixel and adding 32 rounds it: 470 becomes 502 >> 6 = 7. A glyph
  // that fails to load is cached with width 0.
  if (FT_Load_Glyph(aFace, aGlyph, FT_LOAD_DEFAULT) == 0)
    advance = Integer((aFace->glyph->advance.x + 32) >> 6);
  if (e.Advances.size() > 200000) e.Advances.clear();
  e.Advances.emplace(key, advance);
  return advance;
}

}  // namespace

bool Metrics(const std::string& aFile, Integer aFaceIndex, Integer aHeight, TFaceMetrics& aMetrics) {
  TEngine& e = Engine();
  std::lock_guard<std::mutex> guard(e.Lock);
  FT_Face face = OpenFace(e, aFile, aFaceIndex);
  if (!face) return false;
  Integer em = EmPixels(face, aHeight);
  if (!SetSize(face, em)) return false;
  TFaceMetrics m;
  m.EmPixels = em;
  if (FT_IS_SCALABLE(face)) {
    int64_t upem = face->units_per_EM, ascent, descent;
    VerticalUnits(face, ascent, descent);
    m.Ascent = RoundDiv(ascent * em, upem);
    m.Descent = RoundDiv(descent * em, upem);
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    int64_t lineGap = hhea ? hhea->Line_Gap : 0;
    // What the face's own line spacing has beyond the cell of ascent and descent, never below 0.
    m.ExternalLeading = std::max<Integer>(
        0, RoundDiv((face->ascender - face->descender + lineGap) * em, upem) - (m.Ascent + m.Descent));
    m.AveCharWidth = os2 && os2->version != 0xFFFF ? RoundDiv(int64_t(os2->xAvgCharWidth) * em, upem) : 0;
    m.MaxCharWidth = RoundDiv(int64_t(face->max_advance_width) * em, upem);
    m.UnderlinePosition = RoundDiv(-int64_t(face->underline_position) * em, upem);
    m.UnderlineThickness = std::max<Integer>(1, RoundDiv(int64_t(face->underline_thickness) * em, upem));
    m.StrikeOutPosition = os2 && os2->version != 0xFFFF && os2->yStrikeoutPosition
                              ? RoundDiv(int64_t(os2->yStrikeoutPosition) * em, upem)
                              : m.Ascent / 3;
  } else {
    m.Ascent = Integer(face->size->metrics.ascender >> 6);
    m.Descent = Integer(-face->size->metrics.descender >> 6);
    m.MaxCharWidth = Integer(face->size->metrics.max_advance >> 6);
    m.UnderlinePosition = 1;
    m.StrikeOutPosition = m.Ascent / 3;
  }
  m.InternalLeading = std::max<Integer>(0, m.Ascent + m.Descent - em);
  // Without a usable average from the font, the advance of 'x' serves, or half the widest advance
  // if the face lacks that letter.
  if (m.AveCharWidth <= 0) {
    FT_UInt x = FT_Get_Char_Index(face, 'x');
    m.AveCharWidth = x ? Advance(e, face, em, x) : m.MaxCharWidth / 2;
  }
  m.Bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  m.Italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  // Written last, so a failed call leaves the caller's record untouched.
  aMetrics = m;
  return true;
}

Integer TextWidth(const std::string& aFile, Integer aFaceIndex, Integer aHeight, const String& aText) {
  TEngine& e = Engine();
  std::lock_guard<std::mutex> guard(e.Lock);
  FT_Face face = OpenFace(e, aFile, aFaceIndex);
  if (!face) return 0;
  Integer em = EmPixels(face, aHeight);
  if (!SetSize(face, em)) return 0;
  int64_t width = 0;
  ForEachCodePoint(aText, [&](char32_t c) { width += Advance(e, face, em, FT_Get_Char_Index(face, c)); });
  return static_cast<Integer>(std::min<int64_t>(width, INT32_MAX));
}

namespace {

// With aPlot null this just adds up advances. Otherwise aPlot runs while the lock is held, and one
// thread cannot take a std::mutex twice, so it must not call back into this engine.
void Walk(const std::string& aFile, Integer aFaceIndex, Integer aHeight, Integer aEscapement,
          const String& aText, double aX, double aY, const TPlot* aPlot, double& aDX, double& aDY) {
  aDX = aDY = 0;
  TEngine& e = Engine();
  std::lock_guard<std::mutex> guard(e.Lock);
  FT_Face face = OpenFace(e, aFile, aFaceIndex);
  if (!face) return;
  Integer em = EmPixels(face, aHeight);
  if (!SetSize(face, em)) return;
  const double angle = (aEscapement % 3600) * M_PI / 1800.0;
  // Whole turns count as unrotated, and so does a bitmap-only face, which has no outlines for the
  // matrix to turn.
  const bool rotated = aEscapement % 3600 != 0 && FT_IS_SCALABLE(face);
  const double cs = std::cos(angle), sn = std::sin(angle);
  if (rotated) {
    FT_Matrix m;
    // 16.16 fixed point with y upwards, so a positive angle turns counter-clockwise: at 900 tenths
    // an advance of (w, 0) becomes (0, w).
    m.xx = FT_Fixed(cs * 65536.0);
    m.xy = FT_Fixed(-sn * 65536.0);
    m.yx = FT_Fixed(sn * 65536.0);
    m.yy = FT_Fixed(cs * 65536.0);
    FT_Set_Transform(face, &m, nullptr);
  }
  double penX = aX, penY = aY;
  ForEachCodePoint(aText, [&](char32_t c) {
    FT_UInt glyph = FT_Get_Char_Index(face, c);
    // Unrotated text advances by whole pixels, as it is measured.
    double advX, advY;
    if (!rotated) {
      advX = Advance(e, face, em, glyph);
      advY = 0;
    }
    if (aPlot) {
      FT_Int32 flags = FT_LOAD_RENDER | (rotated ? FT_LOAD_NO_HINTING : FT_LOAD_DEFAULT);
      if (FT_Load_Glyph(face, glyph, flags) == 0 && face->glyph->format == FT_GLYPH_FORMAT_BITMAP) {
        const FT_Bitmap& bm = face->glyph->bitmap;
        const Integer left = Integer(std::floor(penX)) + face->glyph->bitmap_left;
        // bitmap_top counts upwards from the base line while plotted rows count downwards, hence
        // the subtraction.
        const Integer top = Integer(std::floor(penY)) - face->glyph->bitmap_top;
        for (unsigned row = 0; row < bm.rows; ++row) {
          const unsigned char* line = bm.buffer + int64_t(row) * bm.pitch;
          for (unsigned col = 0; col < bm.width; ++col) {
            uint8_t coverage;
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
              coverage = (line[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
            else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
              coverage = line[col];
            else
              continue;
            if (coverage) (*aPlot)(left + Integer(col), top + Integer(row), coverage);
          }
        }
      }
    }
    if (rotated) {
      if (!aPlot && FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING) != 0) return;
      advX = face->glyph->advance.x / 64.0;
      // Negated for the screen's downward y: at 90 degrees the pen climbs.
      advY = -face->glyph->advance.y / 64.0;
    }
    penX += advX;
    penY += advY;
    aDX += advX;
    aDY += advY;
  });
  // The face is kept for later calls; a matrix left behind would turn their text and spoil the
  // advances cached from it.
  if (rotated) FT_Set_Transform(face, nullptr, nullptr);
}

}  // namespace

void RenderText(const std::string& aFile, Integer aFaceIndex, Integer aHeight, Integer aEscapement,
                const String& aText, double aX, double aY, const TPlot& aPlot) {
  double dx, dy;
  Walk(aFile, aFaceIndex, aHeight, aEscapement, aText, aX, aY, &aPlot, dx, dy);
}

void TextAdvance(const std::string& aFile, Integer aFaceIndex, Integer aHeight, Integer aEscapement,
                 const String& aText, double& aDX, double& aDY) {
  Walk(aFile, aFaceIndex, aHeight, aEscapement, aText, 0, 0, nullptr, aDX, aDY);
}

// Faces are closed before the library they belong to. Numbers and advances are cleared together,
// since numbering restarts at 1 and an old key could then match another face. A later call opens
// the library afresh.
void Finalize() {
  TEngine& e = Engine();
  std::lock_guard<std::mutex> guard(e.Lock);
  for (auto& [key, face] : e.Faces)
    if (face) FT_Done_Face(face);
  e.Faces.clear();
  e.FaceNumbers.clear();
  e.Advances.clear();
  if (e.Library) FT_Done_FreeType(e.Library);
  e.Library = nullptr;
}

}  // namespace quillary::fontengine
