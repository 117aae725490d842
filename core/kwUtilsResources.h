// kwUtils resources: finding a resource among the loaded libraries' resource tables (each
// library's resource instance before the library itself), raw-data resources as streams and
// bitmap resources as bitmaps (made by the graphics layer's decoder; see platform/os/resources.h).
#pragma once

#include "platform/os/resources.h"

namespace quillary {

// True with aModule set to the first table (in load order, a resource instance before its
// library) that holds the resource.
bool kwFindResource(const String& aName, const String& aResType, HMODULE& aModule);
// A new stream over the raw-data resource of that name (the caller frees it); nil when none.
TResourceStream* kwImageStreamFromResource(const String& aName);
// A bitmap from the first bitmap resource of that name that can be made into one; 0 when none.
// The caller owns the handle.
HBITMAP kwBitmapFromResource(const String& aName);

}  // namespace quillary
