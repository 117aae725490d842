/*
 * Cuts one face of an in-memory font down to the requested glyphs with HarfBuzz and hands back a
 * new font file. Arguments and source are checked first, then the keep list becomes a subset plan,
 * and the finished bytes are copied into memory from the caller's allocator. Results travel as
 * return codes, and the HarfBuzz objects are released on every exit path by the deleters.
 */
#include "printing/font_package.h"

#include <hb-subset.h>
#include <hb.h>

#include <cstring>
#include <memory>

namespace quillary {
namespace {

struct BlobDeleter {
  void operator()(hb_blob_t* aBlob) const { hb_blob_destroy(aBlob); }
};
struct FaceDeleter {
  void operator()(hb_face_t* aFace) const { hb_face_destroy(aFace); }
};
struct InputDeleter {
  void operator()(hb_subset_input_t* aInput) const { hb_subset_input_destroy(aInput); }
};

void KeepAll(hb_subset_input_t* aInput, hb_subset_sets_t aSet) {
  // The set may start with default entries, so it is emptied before inverting; inverting it
  // directly would drop exactly those entries.
  hb_set_t* set = hb_subset_input_set(aInput, aSet);
  hb_set_clear(set);
  hb_set_invert(set);
}

void AddCharacters(hb_set_t* aSet, const Word* aKeepList, Cardinal aKeepCount) {
  for (Cardinal i = 0; i < aKeepCount; ++i) {
    hb_codepoint_t code = aKeepList[i];
    // A high surrogate followed by a low one forms a single character: D83D DE00 gives 10000 + (3D
    // << 10) + 200 = 1F600 hex. An unpaired half is added as it stands.
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < aKeepCount && aKeepList[i + 1] >= 0xDC00 &&
        aKeepList[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (aKeepList[i + 1] - 0xDC00);
      ++i;
    }
    hb_set_add(aSet, code);
  }
}

}  // namespace

Cardinal CreateFontPackage(const Byte* aSource, Cardinal aSourceSize, Byte** aDest, Cardinal* aDestSize,
                           Cardinal* aBytesWritten, Word aFlags, Word aTTCIndex, Word aSubsetFormat,
                           Word aSubsetLanguage, Word aPlatformID, Word aEncodingID, const Word* aKeepList,
                           Cardinal aKeepCount, CFP_ALLOCPROC aAlloc, CFP_REALLOCPROC aReAlloc,
                           CFP_FREEPROC aFree, Pointer aReserved) {
  // An empty keep list may be null. Once this check passes, the outputs are cleared, so later
  // failures leave them null and zero.
  if (!aDest || !aDestSize || !aBytesWritten || !aAlloc || (aKeepCount > 0 && !aKeepList)) return ERR_GENERIC;
  *aDest = nullptr;
  *aDestSize = 0;
  *aBytesWritten = 0;
  if (aSubsetFormat != TTFCFP_SUBSET || (aFlags & TTFCFP_FLAGS_COMPRESS)) return ERR_GENERIC;
  if (!aSource || aSourceSize == 0) return ERR_NO_GLYPHS;

  // Read-only mode makes the blob refer to the caller's bytes without copying, so they must stay
  // unchanged during the call.
  std::unique_ptr<hb_blob_t, BlobDeleter> blob(hb_blob_create_or_fail(
      reinterpret_cast<const char*>(aSource), aSourceSize, HB_MEMORY_MODE_READONLY, nullptr, nullptr));
  if (!blob) return ERR_MEM;
  bool collection = aSourceSize >= 4 && std::memcmp(aSource, "ttcf", 4) == 0;
  if ((aFlags & TTFCFP_FLAGS_TTC) && !collection) return ERR_NOT_TTC;
  unsigned faces = hb_face_count(blob.get());
  if (faces == 0) return ERR_FORMAT;
  // Without the TTC flag only index 0 is accepted, which for a collection selects its first face.
  if (aTTCIndex >= faces || (!(aFlags & TTFCFP_FLAGS_TTC) && aTTCIndex != 0)) return ERR_INVALID_TTC_INDEX;
  std::unique_ptr<hb_face_t, FaceDeleter> face(hb_face_create(blob.get(), aTTCIndex));
  if (hb_face_get_glyph_count(face.get()) == 0) return ERR_NO_GLYPHS;

  std::unique_ptr<hb_subset_input_t, InputDeleter> input(hb_subset_input_create_or_fail());
  if (!input) return ERR_MEM;
  // Retained glyph ids keep the original numbering, so text already encoded by glyph index still
  // matches the subset.
  hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NOTDEF_OUTLINE |
                                             HB_SUBSET_FLAGS_NAME_LEGACY);
  KeepAll(input.get(), HB_SUBSET_SETS_NAME_ID);
  KeepAll(input.get(), HB_SUBSET_SETS_NAME_LANG_ID);
  // A PDF places glyphs itself: without the layout tables the subset keeps exactly the glyphs asked
  // for (and the parts of composite glyphs), not every glyph a substitution could reach from them.
  hb_set_t* dropped = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (const char* tag : {"GSUB", "GPOS", "GDEF", "JSTF", "BASE", "morx", "mort", "kerx", "kern"})
    hb_set_add(dropped, HB_TAG(tag[0], tag[1], tag[2], tag[3]));
  if (aFlags & TTFCFP_FLAGS_GLYPHLIST) {
    hb_set_t* glyphs = hb_subset_input_glyph_set(input.get());
    for (Cardinal i = 0; i < aKeepCount; ++i) hb_set_add(glyphs, aKeepList[i]);
  } else {
    AddCharacters(hb_subset_input_unicode_set(input.get()), aKeepList, aKeepCount);
  }
  // Adding to a set reports no failure itself; the set remembers it, so one check after filling
  // suffices.
  if (!hb_set_allocation_successful(hb_subset_input_unicode_set(input.get())) ||
      !hb_set_allocation_successful(hb_subset_input_glyph_set(input.get())))
    return ERR_MEM;

  std::unique_ptr<hb_face_t, FaceDeleter> subset(hb_subset_or_fail(face.get(), input.get()));
  if (!subset) return ERR_GENERIC;
  std::unique_ptr<hb_blob_t, BlobDeleter> result(hb_face_reference_blob(subset.get()));
  unsigned length = 0;
  const char* bytes = hb_blob_get_data(result.get(), &length);
  if (!bytes || length == 0) return ERR_GENERIC;
  // The bytes belong to the blob, which dies on return, hence the copy; the caller owns the new
  // block.
  Byte* dest = static_cast<Byte*>(aAlloc(length));
  if (!dest) return ERR_MEM;
  std::memcpy(dest, bytes, length);
  *aDest = dest;
  *aDestSize = length;
  *aBytesWritten = length;
  return NO_ERROR_FONTPACKAGE;
}

}  // namespace quillary
