/*
 * Searches the resource tables of the loaded libraries and turns what it finds into streams or
 * bitmaps. The lookups share one walk over the tables, which stops at the first table its callback
 * accepts. Bitmap data passes through the installed decoder, which loads it into a TBitmap and
 * hands that object out as a handle.
 */
#include "core/kwUtilsResources.h"

#include "platform/graphics/bitmap.h"

namespace quillary {
namespace {

// A read-only stream over bytes it does not own.
class TResourceBytesStream : public TCustomMemoryStream {
 public:
  TResourceBytesStream(const Byte* aData, std::size_t aSize) {
    // The cast only satisfies SetPointer; Write below stores nothing and reports 0 bytes, so the
    // constant data stays unchanged.
    SetPointer(const_cast<Byte*>(aData), static_cast<Int64>(aSize));
  }
  Int64 Write(const void*, Int64) override { return 0; }
};

// The tables to search for one loaded library: its resource instance first, then itself.
template <class F>
bool ForEachTable(F&& aVisit) {
  for (HMODULE module : ResourceModules()) {
    HMODULE instance = FindResourceHInstance(module);
    // A module that is its own resource instance is visited once, not twice.
    if (instance != module && aVisit(instance)) return true;
    if (aVisit(module)) return true;
  }
  return false;
}

}  // namespace

TBitmap* kwBitmapOfHandle(HBITMAP aHandle) {
  // The handle is the object's address itself, so only a handle made by kwHandleOfBitmap may be
  // passed; 0 gives a null pointer.
  return reinterpret_cast<TBitmap*>(aHandle);
}

HBITMAP kwHandleOfBitmap(TBitmap* aBitmap) {
  return reinterpret_cast<HBITMAP>(aBitmap);
}

HBITMAP kwDecodeResourceBitmap(const Byte* aData, std::size_t aSize) {
  TOwned<TBitmap> bitmap(NewObject<TBitmap>());
  try {
    TResourceBytesStream bytes(aData, aSize);
    bitmap->LoadFromStream(&bytes);
  } catch (const Exception&) {
    // The holder still owns the half-loaded bitmap here and frees it.
    return 0;
  }
  // Ownership passes to the caller with the handle; without release() the holder would free the
  // bitmap on return.
  return kwHandleOfBitmap(bitmap.release());
}

bool kwFindResource(const String& aName, const String& aResType, HMODULE& aModule) {
  return ForEachTable([&](HMODULE m) {
    if (!FindResource(m, aName, aResType)) return false;
    aModule = m;
    return true;
  });
}

TResourceStream* kwImageStreamFromResource(const String& aName) {
  HMODULE module = nullptr;
  if (!kwFindResource(aName, RT_RCDATA, module)) return nullptr;
  return NewObject<TResourceStream>(module, aName, String(RT_RCDATA));
}

HBITMAP kwBitmapFromResource(const String& aName) {
  HBITMAP bitmap = 0;
  ForEachTable([&](HMODULE m) {
    bitmap = LoadBitmapResource(m, aName);
    // A table whose bitmap gives 0 does not end the search, so a later table can still supply one.
    return bitmap != 0;
  });
  return bitmap;
}

void InitializeKwUtilsResources() {
  SetResourceBitmapDecoder(kwDecodeResourceBitmap);
}

void FinalizeKwUtilsResources() {
  SetResourceBitmapDecoder(nullptr);
}

}  // namespace quillary
