// The graphics library's enumerations that report objects publish and scripts name.
#pragma once

#include "platform/base/exceptions.h"
#include "platform/base/set.h"
#include "platform/base/typeinfo.h"

namespace quillary {

// A picture file or stream that cannot be read; an operation a graphic does not support; a surface
// too large to make.
QUILLARY_EXCEPTION(EInvalidGraphic, Exception);
QUILLARY_EXCEPTION(EInvalidGraphicOperation, Exception);
QUILLARY_EXCEPTION(EOutOfResources, EOutOfMemory);

// How a brush fills an area.
QUILLARY_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross,
              bsDiagCross);

// How a pen draws a line.
QUILLARY_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle,
              psAlternate);

// How a pen's colour combines with what is already there.
QUILLARY_ENUM(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
              pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor);

// Horizontal alignment of text in a control.
QUILLARY_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter);

// The figures a shape control draws.
QUILLARY_ENUM(TShapeType, stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle);

QUILLARY_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut);
using TFontStyles = Set<TFontStyle, 8>;
QUILLARY_ENUM(TFontPitch, fpDefault, fpVariable, fpFixed);
QUILLARY_ENUM(TFontQuality, fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType,
              fqClearTypeNatural);

// Where a bitmap's transparent colour comes from: its bottom-left pixel, or a fixed colour.
QUILLARY_ENUM(TTransparentMode, tmAuto, tmFixed);
QUILLARY_ENUM(TPixelFormat, pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom);
// Flood fill: the area of one colour, or everything up to a border colour.
QUILLARY_ENUM(TFillStyle, fsSurface, fsBorder);

}  // namespace quillary
