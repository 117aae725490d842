/*
 * Copies, compares and converts the plain fields of a page definition: lengths stay whole
 * thousandths of a millimetre, and only ScreenPixels, which the header's screen pixel getters
 * share, turns them into pixels.
 */
#include "printing/kwPrintrPageDef.h"

#include <cmath>

#include "core/kwUnits.h"

namespace quillary {

void TkwPageDef::Assign(TPersistent* Source) {
  if (!Is<TkwPageDef>(Source)) {
    TPersistent::Assign(Source);
    return;
  }
  const TkwPageDef* s = static_cast<TkwPageDef*>(Source);
  FCurrentPPI = s->FCurrentPPI;
  FHeight = s->FHeight;
  FWidth = s->FWidth;
  FMarginLeft = s->FMarginLeft;
  FMarginRight = s->FMarginRight;
  FMarginTop = s->FMarginTop;
  FMarginBottom = s->FMarginBottom;
}

// A nil argument compares as different.
bool TkwPageDef::IsEqual(const TkwPageDef* aPageDef) const {
  return aPageDef && FHeight == aPageDef->FHeight && FWidth == aPageDef->FWidth &&
         FMarginLeft == aPageDef->FMarginLeft && FMarginRight == aPageDef->FMarginRight &&
         FMarginTop == aPageDef->FMarginTop && FMarginBottom == aPageDef->FMarginBottom;
}

// The area inside the margins, measured from the page's top left corner: 210000 x 297000 with
// margins of 6350 gives 6350, 6350, 203650, 290650.
TkwRect TkwPageDef::PageRect() const {
  TkwRect r;
  r.Left = FMarginLeft;
  r.Top = FMarginTop;
  r.Right = FWidth - FMarginRight;
  r.Bottom = FHeight - FMarginBottom;
  return r;
}

Integer TkwPageDef::ScreenPixels(Integer aValue) const {
  return static_cast<Integer>(std::trunc(kwFromMMThousandths(aValue, utScreenPixels, FCurrentPPI)));
}

}  // namespace quillary
