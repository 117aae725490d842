// Subset font programs of the font selected into a device context, for embedding in documents.
// Buffers handed out are allocated with kwAllocMem and freed by the caller with kwFreeMem.
#pragma once

#include <vector>

#include "platform/base/types.h"
#include "platform/graphics/device_context.h"
#include "printing/kwFontTables.h"

namespace quillary {

class TStrings;

// The size of the whole font file of the DC's font (of the whole collection for a font from one),
// copied into a new aBuffer, with its glyph count; 0 when there is no font data (aBuffer unchanged).
Integer kwGetFontFile(HDC aDC, Pointer& aBuffer, Integer& aGlyphCount);

// The subset of the DC's font that keeps the characters of aCharList (glyph ids with aUseGlyphList)
// in aBuffer, its glyph count and its size. For a font from a collection the face is the one whose
// family name is aFontName (without a leading "@").
Integer kwCreateFontSubset(HDC aDC, const TStrings& aCharList, const String& aFontName, Pointer& aBuffer,
                           bool aUseGlyphList, Integer& aGlyphCount);
// One subset of face aTTCIndex of the DC's font; the size of aBuffer.
Integer kwCreateFontPackage(HDC aDC, const TStrings& aCharList, const String& aFontName, Pointer& aBuffer,
                            Integer aTTCIndex, bool aUseGlyphList);

// The keep list of a character list: its lines joined, line breaks left out, one element per UTF-16
// code unit.
std::vector<Word> kwFontKeepList(const TStrings& aCharList);

bool kwIsTTC(HDC aDC);
bool kwIsCFF(HDC aDC);
// The number of faces of the collection the DC's font comes from; 1 for a font of its own.
Integer kwGetNumFonts(HDC aDC);
// Faces whose collection is not searched by family name: names beyond Latin-1 and a few known
// collections whose family names differ from the face names.
bool kwNonLatinFontName(const String& aFontName);

}  // namespace quillary
