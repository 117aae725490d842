// The font-subsetting service: makes a font program that holds only the glyphs a document uses.
// Glyph ids stay as they are in the source font, glyph 0 (.notdef) keeps its outline and every name
// record is kept, so the subset can stand in for the font with the same glyph numbers.
#pragma once

#include "platform/base/types.h"

namespace quillary {

// Flags.
inline constexpr Word TTFCFP_FLAGS_SUBSET = 1;
inline constexpr Word TTFCFP_FLAGS_COMPRESS = 2;
inline constexpr Word TTFCFP_FLAGS_TTC = 4;
inline constexpr Word TTFCFP_FLAGS_GLYPHLIST = 8;
// Subset formats.
inline constexpr Word TTFCFP_SUBSET = 0;
// Platform and encoding of the character codes in the keep list.
inline constexpr Word TTFCFP_UNICODE_PLATFORMID = 0;
inline constexpr Word TTFCFP_MS_PLATFORMID = 3;
inline constexpr Word TTFCFP_DONT_CARE = 0xFFFF;

// Error numbers; 0 is success.
inline constexpr Cardinal NO_ERROR_FONTPACKAGE = 0;
inline constexpr Cardinal ERR_GENERIC = 1000;
inline constexpr Cardinal ERR_MEM = 1005;
inline constexpr Cardinal ERR_FORMAT = 1006;
inline constexpr Cardinal ERR_NO_GLYPHS = 1009;
inline constexpr Cardinal ERR_NOT_TTC = 1014;
inline constexpr Cardinal ERR_INVALID_TTC_INDEX = 1015;

using CFP_ALLOCPROC = Pointer (*)(Int64 aSize);
using CFP_REALLOCPROC = Pointer (*)(Pointer aMemory, Int64 aSize);
using CFP_FREEPROC = void (*)(Pointer aMemory);

// Subsets face aTTCIndex of the font file aSource (a collection with TTFCFP_FLAGS_TTC). The keep
// list holds UTF-16 code units of the characters to keep (surrogate pairs make one character), or
// glyph ids with TTFCFP_FLAGS_GLYPHLIST. The package is allocated with aAlloc into *aDest
// (*aDestSize its allocated size, *aBytesWritten its length); the caller frees it. Only subset
// format TTFCFP_SUBSET is made; characters are looked up in the font's Unicode character map
// whatever aPlatformID and aEncodingID say.
Cardinal CreateFontPackage(const Byte* aSource, Cardinal aSourceSize, Byte** aDest, Cardinal* aDestSize,
                           Cardinal* aBytesWritten, Word aFlags, Word aTTCIndex, Word aSubsetFormat,
                           Word aSubsetLanguage, Word aPlatformID, Word aEncodingID, const Word* aKeepList,
                           Cardinal aKeepCount, CFP_ALLOCPROC aAlloc, CFP_REALLOCPROC aReAlloc,
                           CFP_FREEPROC aFree, Pointer aReserved);

}  // namespace quillary
