// kwUtils resources: finding a resource among the loaded libraries' resource tables (each
// library's resource instance before the library itself), raw-data resources as streams and
// bitmap resources as bitmaps.
//
// A bitmap handle made here stands for a TBitmap of the graphics layer, which its owner releases
// with Free; kwBitmapOfHandle gives the bitmap back. corelib's start-up installs the decoder that
// makes them (platform/os/resources.h); a host may install another.
#pragma once

#include "platform/os/resources.h"

namespace quillary {

class TBitmap;

TBitmap* kwBitmapOfHandle(HBITMAP aHandle);
HBITMAP kwHandleOfBitmap(TBitmap* aBitmap);
// The decoder corelib installs: a BMP file's bytes as a new TBitmap; 0 for bytes it cannot read.
HBITMAP kwDecodeResourceBitmap(const Byte* aData, std::size_t aSize);

// True with aModule set to the first table (in load order, a resource instance before its
// library) that holds the resource.
bool kwFindResource(const String& aName, const String& aResType, HMODULE& aModule);
// A new stream over the raw-data resource of that name (the caller frees it); nil when none.
TResourceStream* kwImageStreamFromResource(const String& aName);
// A bitmap from the first bitmap resource of that name that can be made into one; 0 when none.
// The caller owns the handle.
HBITMAP kwBitmapFromResource(const String& aName);

void InitializeKwUtilsResources();
void FinalizeKwUtilsResources();

}  // namespace quillary
