// The printing library's enumerations that report objects publish and scripts name.
#pragma once

#include "platform/base/typeinfo.h"

namespace quillary {

QUILLARY_ENUM(TPrinterOrientation, poPortrait, poLandscape);

}  // namespace quillary
