// The compression library's enumerations.
#pragma once

#include "platform/base/typeinfo.h"

namespace quillary {

// The value names of the compression level clash with the colour constant clNone, so the
// compression library's types live in their own namespace.
namespace zlib {

QUILLARY_ENUM(TCompressionLevel, clNone, clFastest, clDefault, clMax);

}  // namespace zlib
}  // namespace quillary
