// The graphics library's enumerations that report objects publish and scripts name.
#pragma once

#include "platform/base/typeinfo.h"

namespace quillary {

// How a brush fills an area.
QUILLARY_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross,
              bsDiagCross);

// How a pen draws a line.
QUILLARY_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle,
              psAlternate);

// Horizontal alignment of text in a control.
QUILLARY_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter);

// The figures a shape control draws.
QUILLARY_ENUM(TShapeType, stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle);

}  // namespace quillary
