// The control library's input vocabulary: mouse buttons, shift states and drag states, as the
// designer's mouse, keyboard and drag events carry them.
#pragma once

#include "platform/base/set.h"
#include "platform/base/typeinfo.h"

namespace quillary {

QUILLARY_ENUM(TMouseButton, mbLeft, mbRight, mbMiddle)
QUILLARY_ENUM(TShiftStateFlag, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble, ssTouch, ssPen,
              ssCommand, ssHorizontal)
using TShiftState = Set<TShiftStateFlag, 16>;
QUILLARY_ENUM(TDragState, dsDragEnter, dsDragLeave, dsDragMove)

}  // namespace quillary
