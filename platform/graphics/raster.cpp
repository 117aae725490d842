// The drawing operations of the device context on its ARGB32 surface.
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/graphics/device_context.h"
#include "platform/graphics/font_engine.h"
#include "platform/os/screen.h"

namespace quillary {
namespace {

// Large enough for an A4 page at 1200 dpi (1 GB), small enough that a wrong size cannot take all
// of the process's memory.
constexpr int64_t kMaxSurfacePixels = int64_t(1) << 28;

// Colours arrive with red in the low byte, while the surface keeps blue there, so red and blue
// change places. The top byte of the input is dropped and alpha is forced opaque: 0x0000FF becomes
// 0xFFFF0000.
uint32_t ToARGB(Cardinal aRGB) {
  return 0xFF000000u | (aRGB & 0xFF) << 16 | (aRGB & 0xFF00) | (aRGB >> 16 & 0xFF);
}

// The inverse of ToARGB apart from alpha, which is lost. The top byte of the result is always 0,
// and the colour comparisons in FloodFill and TransparentBlt rely on that.
Cardinal ToRGB(uint32_t aARGB) {
  return (aARGB >> 16 & 0xFF) | (aARGB & 0xFF00) | (aARGB & 0xFF) << 16;
}

// The binary raster operation of each pen mode, as its truth table over (pen, destination):
// bit (P * 2 + D).
constexpr Byte kPenModeTable[] = {0x0, 0xF, 0xA, 0x5, 0xC, 0x3, 0xD, 0x4,
                                  0xB, 0x2, 0xE, 0x1, 0x8, 0x7, 0x6, 0x9};
// The table is indexed directly by the pen mode. The check catches a change in the number of
// modes, but not a change in their order.
static_assert(std::size(kPenModeTable) == pmNotXor + 1);

// Each set bit of the table adds one combination of pen and destination bits. For table 0x6, bits
// 1 and 2 give (~P & D) | (P & ~D), an exclusive or. The final mask removes the top byte that the
// complements fill with ones.
Cardinal Binary(Byte aTable, Cardinal aP, Cardinal aD) {
  Cardinal r = 0;
  if (aTable & 1) r |= ~aP & ~aD;
  if (aTable & 2) r |= ~aP & aD;
  if (aTable & 4) r |= aP & ~aD;
  if (aTable & 8) r |= aP & aD;
  return r & 0xFFFFFF;
}

// The same idea with three operands, where the table index is P * 4 + S * 2 + D. Table 0xCC has
// bits 2, 3, 6 and 7 set, exactly the entries with S = 1, so the result is the source.
Cardinal Ternary(Byte aTable, Cardinal aP, Cardinal aS, Cardinal aD) {
  Cardinal r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(aTable >> i & 1)) continue;
    r |= ((i & 4) ? aP : ~aP) & ((i & 2) ? aS : ~aS) & ((i & 1) ? aD : ~aD);
  }
  return r & 0xFFFFFF;
}

// Compares the entries where S is 1 with their partners where S is 0; if they all agree, the
// source cannot affect the result. 0xCC gives 0x33 against 0x00 and needs a source, while 0xF0
// gives 0x30 on both sides and does not.
bool UsesSource(Byte aTable) {
  return ((aTable >> 2) & 0x33) != (aTable & 0x33);
}
// The high nibble holds the entries with P = 1 and the low nibble those with P = 0, so equal
// nibbles mean that the brush does not matter.
bool UsesPattern(Byte aTable) {
  return (aTable >> 4) != (aTable & 0x0F);
}

// Callers may pass edges in either order. The loops and width tests that follow rely on Left <=
// Right and Top <= Bottom.
TRect Normalized(const TRect& aRect) {
  return TRect{std::min(aRect.Left, aRect.Right), std::min(aRect.Top, aRect.Bottom),
               std::max(aRect.Left, aRect.Right), std::max(aRect.Top, aRect.Bottom)};
}

// Dash patterns of cosmetic pens, in pixels on and off.
const std::vector<Integer>& DashPattern(TPenStyle aStyle) {
  // Entries alternate between on and off, starting with on, so each pattern needs an even number
  // of them to repeat cleanly. The vectors are static because the function returns references to
  // them.
  static const std::vector<Integer> none, dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6},
      dashDotDot{9, 3, 3, 3, 3, 3}, alternate{1, 1};
  switch (aStyle) {
    case psDash:
      return dash;
    case psDot:
      return dot;
    case psDashDot:
      return dashDot;
    case psDashDotDot:
      return dashDotDot;
    case psAlternate:
      return alternate;
    // An empty pattern has a period of 0, which PenLine takes as an unbroken line.
    default:
      return none;
  }
}

bool InEllipse(double aX, double aY, double aCX, double aCY, double aRX, double aRY) {
  // A radius of zero or less holds no pixels, and the test also keeps the divisions below away
  // from zero.
  if (aRX <= 0 || aRY <= 0) return false;
  double dx = (aX - aCX) / aRX, dy = (aY - aCY) / aRY;
  return dx * dx + dy * dy <= 1.0;
}

// Pixel centres of a figure within aR (l..r-1, t..b-1).
bool InShape(TDCShape aShape, const TRect& aR, double aCornerW, double aCornerH, Integer aX, Integer aY) {
  const double px = aX + 0.5, py = aY + 0.5;
  // Centres lie on halves and edges on whole numbers, so equality cannot occur, and the right and
  // bottom edges are in effect exclusive.
  if (px < aR.Left || px > aR.Right || py < aR.Top || py > aR.Bottom) return false;
  switch (aShape) {
    case TDCShape::Rectangle:
      return true;
    case TDCShape::Ellipse:
      // For the rectangle 0..4 in both directions, pixel (0, 0) has its centre 0.75 radii away on
      // each axis, a sum of 1.125, and is left out. Pixel (1, 0) gives 0.0625 + 0.5625 and belongs
      // to the figure.
      return InEllipse(px, py, (aR.Left + aR.Right) / 2.0, (aR.Top + aR.Bottom) / 2.0, aR.Width() / 2.0,
                       aR.Height() / 2.0);
    case TDCShape::RoundRect: {
      // The corner sizes are full diameters. Capping them at the size of the rectangle keeps the
      // lower bound of each clamp below from passing the upper one, as std::clamp requires.
      double rx = std::min<double>(aCornerW, aR.Width()) / 2.0,
             ry = std::min<double>(aCornerH, aR.Height()) / 2.0;
      if (rx <= 0 || ry <= 0) return true;
      // Moves the point to the nearest place in the area spanned by the four corner centres. If
      // either coordinate stays put, the pixel is beside no corner and is inside; otherwise the
      // nearest corner's ellipse decides.
      double qx = std::clamp(px, aR.Left + rx, aR.Right - rx),
             qy = std::clamp(py, aR.Top + ry, aR.Bottom - ry);
      if (qx == px || qy == py) return true;
      return InEllipse(px, py, qx, qy, rx, ry);
    }
  }
  return false;
}

// Even-odd coverage of pixel centres by a polygon: calls aSpan(y, x0, x1) for x0 <= x < x1.
template <class F>
void PolygonSpans(const std::vector<TPoint>& aPoints, F aSpan) {
  // Fewer than three points enclose no area.
  if (aPoints.size() < 3) return;
  Integer top = aPoints[0].Y, bottom = aPoints[0].Y;
  for (const TPoint& p : aPoints) {
    top = std::min(top, p.Y);
    bottom = std::max(bottom, p.Y);
  }
  std::vector<double> xs;
  for (Integer y = top; y < bottom; ++y) {
    // Vertices have whole coordinates, so a scan line through the pixel centres never meets one,
    // and each crossing is counted once.
    const double yc = y + 0.5;
    xs.clear();
    for (size_t i = 0; i < aPoints.size(); ++i) {
      const TPoint& a = aPoints[i];
      const TPoint& b = aPoints[(i + 1) % aPoints.size()];
      // Edges with both ends on the same side of the scan line are skipped. That includes
      // horizontal ones, so the division below never has a zero divisor.
      if ((a.Y <= yc) == (b.Y <= yc)) continue;
      xs.push_back(a.X + (yc - a.Y) * double(b.X - a.X) / double(b.Y - a.Y));
    }
    std::sort(xs.begin(), xs.end());
    // A closed outline crosses the line an even number of times. Sorted crossings therefore pair
    // up as entry and exit, and an area enclosed twice becomes a hole.
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      // Rounds to the first pixel whose centre is at or right of the crossing: 2.5 gives 2 and 2.6
      // gives 3. Both ends use the same rule, so figures that share an edge neither overlap nor
      // leave a gap there.
      Integer x0 = Integer(std::ceil(xs[i] - 0.5)), x1 = Integer(std::ceil(xs[i + 1] - 0.5));
      if (x1 > x0) aSpan(y, x0, x1);
    }
  }
}

}  // namespace

TDeviceContext::TDeviceContext() : FPPIX(Screen().PixelsPerInch()), FPPIY(Screen().PixelsPerInch()) {}

TDeviceContext::TDeviceContext(Integer aWidth, Integer aHeight) : TDeviceContext() {
  Resize(aWidth, aHeight);
}

TDeviceContext::~TDeviceContext() = default;

// Keeps the overlapping top left part of the old picture and gives new pixels aFill, which is a
// surface ARGB value and not a colour with red in the low byte.
void TDeviceContext::Resize(Integer aWidth, Integer aHeight, uint32_t aFill) {
  // The product is taken in 64 bits and checked before anything is allocated. A surface of 20000
  // by 20000 is 400 million pixels, above the limit of about 268 million, and throws.
  if (aWidth < 0 || aHeight < 0 || int64_t(aWidth) * aHeight > kMaxSurfacePixels)
    throw EOutOfResources(String(u"Out of system resources"));
  // A surface without area is stored as 0 by 0, so a size of 10 by 0 does not leave a width behind
  // with no pixels to go with it.
  if (aWidth == 0 || aHeight == 0) aWidth = aHeight = 0;
  // The new buffer is built completely before any member changes, so a failed allocation leaves
  // the old surface as it was.
  std::vector<uint32_t> pixels(size_t(aWidth) * size_t(aHeight), aFill);
  const Integer w = std::min(aWidth, FWidth), h = std::min(aHeight, FHeight);
  for (Integer y = 0; y < h; ++y)
    std::copy_n(FPixels.begin() + size_t(y) * FWidth, w, pixels.begin() + size_t(y) * aWidth);
  FPixels.swap(pixels);
  FWidth = aWidth;
  FHeight = aHeight;
  // The mask is laid out by the old width and height, so it cannot outlive a resize. The whole
  // clip goes with it, and callers have to set theirs again.
  FClipMask.clear();
  FClipOn = false;
}

// Gives null for a row outside the surface. The pointer covers FWidth pixels and is no longer
// valid after Resize, which replaces the buffer.
uint32_t* TDeviceContext::ScanLine(Integer aRow) {
  return aRow >= 0 && aRow < FHeight ? FPixels.data() + size_t(aRow) * FWidth : nullptr;
}

const uint32_t* TDeviceContext::ScanLine(Integer aRow) const {
  return aRow >= 0 && aRow < FHeight ? FPixels.data() + size_t(aRow) * FWidth : nullptr;
}

// A value of zero or less selects the screen's resolution, separately for each axis.
void TDeviceContext::SetPixelsPerInch(Integer aX, Integer aY) {
  FPPIX = aX > 0 ? aX : Screen().PixelsPerInch();
  FPPIY = aY > 0 ? aY : Screen().PixelsPerInch();
}

// ---- clipping

void TDeviceContext::SetClipRect(const TRect& aRect) {
  // The new rectangle replaces the earlier clip and is not intersected with it. Dropping the mask
  // matters, since CanPaint would otherwise go on applying the old shape.
  FClipOn = true;
  FClipRect = Normalized(aRect);
  FClipMask.clear();
}

void TDeviceContext::SetClipShape(TDCShape aShape, const TRect& aRect, TPoint aCorner) {
  const TRect r = Normalized(aRect);
  // Sets the bounding box and clears any earlier mask, so this has to come before the new mask is
  // built.
  TDeviceContext::SetClipRect(r);
  // A rectangle is fully described by the box. Without a surface there is nothing to size a mask
  // by, so just the box applies.
  if (aShape == TDCShape::Rectangle || !HasSurface()) return;
  FClipMask.assign(FPixels.size(), 0);
  for (Integer y = std::max(r.Top, 0); y < std::min(r.Bottom, FHeight); ++y)
    for (Integer x = std::max(r.Left, 0); x < std::min(r.Right, FWidth); ++x)
      FClipMask[size_t(y) * FWidth + x] = InShape(aShape, r, aCorner.X, aCorner.Y, x, y);
}

void TDeviceContext::SetClipPolygon(const std::vector<TPoint>& aPoints) {
  TRect bounds;
  // Starting from the first point keeps the origin out of the bounds of a polygon that lies
  // elsewhere.
  if (!aPoints.empty()) bounds = TRect{aPoints[0].X, aPoints[0].Y, aPoints[0].X, aPoints[0].Y};
  for (const TPoint& p : aPoints)
    bounds = TRect{std::min(bounds.Left, p.X), std::min(bounds.Top, p.Y), std::max(bounds.Right, p.X),
                   std::max(bounds.Bottom, p.Y)};
  TDeviceContext::SetClipRect(bounds);
  if (!HasSurface()) return;
  // The mask starts out blocking everything, so a polygon of fewer than three points, which yields
  // no spans, lets nothing be painted.
  FClipMask.assign(FPixels.size(), 0);
  PolygonSpans(aPoints, [&](Integer y, Integer x0, Integer x1) {
    // PolygonSpans knows nothing of the surface, so rows and columns outside it have to be cut off
    // before the mask is indexed.
    if (y < 0 || y >= FHeight) return;
    for (Integer x = std::max(x0, 0); x < std::min(x1, FWidth); ++x) FClipMask[size_t(y) * FWidth + x] = 1;
  });
}

void TDeviceContext::ExcludeClipRect(const TRect& aRect) {
  if (!HasSurface()) return;
  if (FClipMask.empty()) {
    // The rectangle clip there is becomes a mask, so a hole can be cut into it.
    const TRect box = ClipBox();
    FClipMask.assign(FPixels.size(), 0);
    for (Integer y = box.Top; y < box.Bottom; ++y)
      std::fill_n(FClipMask.begin() + size_t(y) * FWidth + box.Left, box.Right - box.Left, 1);
    // CanPaint tests the rectangle before the mask. When no clip was on, the rectangle may hold
    // anything, so it is opened to the whole surface and the mask alone decides.
    if (!FClipOn) FClipRect = TRect{0, 0, FWidth, FHeight};
    FClipOn = true;
  }
  const TRect r = Normalized(aRect);
  const Integer left = std::max(r.Left, 0), right = std::min(r.Right, FWidth);
  // A hole wholly to the left or right of the surface cuts nothing, and the fill below needs a
  // positive count.
  if (left >= right) return;
  for (Integer y = std::max(r.Top, 0); y < std::min(r.Bottom, FHeight); ++y)
    std::fill_n(FClipMask.begin() + size_t(y) * FWidth + left, right - left, 0);
}

void TDeviceContext::ResetClip() {
  FClipOn = false;
  FClipMask.clear();
}

// The part of the surface within the clip rectangle. The mask is not considered, so not every
// pixel in the box need be paintable.
TRect TDeviceContext::ClipBox() const {
  TRect surface{0, 0, FWidth, FHeight};
  if (!FClipOn) return surface;
  TRect r{std::max(surface.Left, FClipRect.Left), std::max(surface.Top, FClipRect.Top),
          std::min(surface.Right, FClipRect.Right), std::min(surface.Bottom, FClipRect.Bottom)};
  // A clip at 50..60 on a surface 40 wide would give Left 50 and Right 40. It becomes an empty
  // rectangle, so ExcludeClipRect does not compute a negative count from it.
  if (r.Right < r.Left || r.Bottom < r.Top) r = TRect{};
  return r;
}

// The common gate for writing and for GetPixel and FloodFill. The surface test comes first because
// the mask lookup depends on it; an empty mask means that the rectangle is the whole clip.
bool TDeviceContext::CanPaint(Integer aX, Integer aY) const {
  if (aX < 0 || aY < 0 || aX >= FWidth || aY >= FHeight) return false;
  if (!FClipOn) return true;
  if (aX < FClipRect.Left || aX >= FClipRect.Right || aY < FClipRect.Top || aY >= FClipRect.Bottom)
    return false;
  return FClipMask.empty() || FClipMask[size_t(aY) * FWidth + aX];
}

// ---- pixels

void TDeviceContext::Plot(Integer aX, Integer aY, Cardinal aRGB, TPenMode aMode) {
  if (!CanPaint(aX, aY)) return;
  uint32_t& pixel = FPixels[size_t(aY) * FWidth + aX];
  // The pen mode table works on colours with red in the low byte, so the destination is converted
  // before combining and back afterwards. Either way the pixel ends up opaque.
  pixel = aMode == pmCopy ? ToARGB(aRGB) : ToARGB(Binary(kPenModeTable[aMode], aRGB, ToRGB(pixel)));
}

// Clears aPaint where the brush leaves the pixel alone. Patterns and hatches are anchored at the
// surface origin and not at the figure, so neighbouring figures join without a seam.
Cardinal TDeviceContext::BrushColorAt(Integer aX, Integer aY, bool& aPaint) const {
  aPaint = true;
  if (FBrush.Pattern && FBrush.PatternWidth > 0 && FBrush.PatternHeight > 0) {
    // The remainder of a negative number is negative in C++, so the width is added and the
    // remainder taken again. With a width of 8, -1 becomes 7.
    Integer px = ((aX % FBrush.PatternWidth) + FBrush.PatternWidth) % FBrush.PatternWidth;
    Integer py = ((aY % FBrush.PatternHeight) + FBrush.PatternHeight) % FBrush.PatternHeight;
    return ToRGB((*FBrush.Pattern)[size_t(py) * FBrush.PatternWidth + px]);
  }
  // Hatches repeat every 8 pixels in both directions.
  const Integer x = aX & 7, y = aY & 7;
  bool on;
  switch (FBrush.Style) {
    case bsSolid:
      return FBrush.Color;
    case bsClear:
      aPaint = false;
      return 0;
    case bsHorizontal:
      on = y == 0;
      break;
    case bsVertical:
      on = x == 0;
      break;
    case bsFDiagonal:
      on = x == y;
      break;
    case bsBDiagonal:
      on = x == 7 - y;
      break;
    case bsCross:
      on = x == 0 || y == 0;
      break;
    case bsDiagCross:
      on = x == y || x == 7 - y;
      break;
    default:
      return FBrush.Color;
  }
  if (on) return FBrush.Color;
  // The gaps of a hatch take the background colour in opaque mode and stay untouched in
  // transparent mode.
  aPaint = FBkMode == OPAQUE;
  return FBkColor;
}

// Brush pixels of the figures are combined by the pen's mode as well. FillRect and FloodFill go
// around this and always copy.
void TDeviceContext::PlotBrush(Integer aX, Integer aY) {
  bool paint;
  Cardinal color = BrushColorAt(aX, aY, paint);
  if (paint) Plot(aX, aY, color, FPen.Mode);
}

void TDeviceContext::FillSpan(Integer aY, Integer aX0, Integer aX1) {
  for (Integer x = aX0; x < aX1; ++x) PlotBrush(x, aY);
}

void TDeviceContext::SetPixel(Integer aX, Integer aY, Cardinal aColor) {
  Plot(aX, aY, aColor & 0xFFFFFF, pmCopy);
}

Cardinal TDeviceContext::GetPixel(Integer aX, Integer aY) const {
  // Pixels outside the surface or the clip give 0xFFFFFFFF. No real colour can equal it, because
  // ToRGB leaves the top byte 0.
  if (!CanPaint(aX, aY)) return 0xFFFFFFFF;
  return ToRGB(FPixels[size_t(aY) * FWidth + aX]);
}

// ---- lines

void TDeviceContext::PenLine(Integer aX0, Integer aY0, Integer aX1, Integer aY1) {
  if (FPen.Style == psClear || !HasSurface()) return;
  // Dashes apply to pens up to one pixel wide; a wider pen draws an unbroken line whatever its
  // dash style.
  const std::vector<Integer>& dashes = FPen.Width <= 1 ? DashPattern(FPen.Style) : DashPattern(psSolid);
  Integer period = 0;
  for (Integer d : dashes) period += d;
  // The square pen is centred on the line, with the extra pixel of an even width going right and
  // down: width 3 covers -1..1 and width 4 covers -1..2.
  const Integer w = std::max(FPen.Width, 1), lo = -(w - 1) / 2;
  auto stamp = [&](Integer x, Integer y) {
    if (period > 0) {
      // The phase is a member that runs on from one line to the next, so dashes continue round the
      // corners of a polyline until MoveTo resets it.
      Integer at = FDashPhase++ % period, sum = 0;
      size_t k = 0;
      while (at >= sum + dashes[k]) sum += dashes[k++];
      // Odd entries are gaps. With the pattern 18, 6, position 20 falls in entry 1 and is a gap.
      if (k % 2 == 1) {
        if (FBkMode == OPAQUE) Plot(x, y, FBkColor, pmCopy);
        return;
      }
    }
    if (w == 1) {
      Plot(x, y, FPen.Color, FPen.Mode);
      return;
    }
    for (Integer dy = lo; dy < lo + w; ++dy)
      for (Integer dx = lo; dx < lo + w; ++dx) Plot(x + dx, y + dy, FPen.Color, FPen.Mode);
  };
  // Bresenham, without the end point.
  int64_t dx = std::abs(int64_t(aX1) - aX0), dy = -std::abs(int64_t(aY1) - aY0);
  const Integer sx = aX0 < aX1 ? 1 : -1, sy = aY0 < aY1 ? 1 : -1;
  int64_t err = dx + dy;
  Integer x = aX0, y = aY0;
  // A line far outside the surface is not walked pixel by pixel forever.
  const int64_t limit = std::max<int64_t>(dx, -dy);
  // The longer axis sets the number of steps, and the end point is never stamped. From (0, 0) to
  // (3, 1) this stamps (0, 0), (1, 0) and (2, 1); a line of zero length draws nothing.
  for (int64_t n = 0; n < limit && n < (int64_t(1) << 26); ++n) {
    stamp(x, y);
    // Both tests use the error from before this step, so both can hold and give a diagonal move.
    int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void TDeviceContext::MoveTo(Integer aX, Integer aY) {
  FPenPos = TPoint{aX, aY};
  FDashPhase = 0;
}

// Since the end point is left out, the next line starts by drawing it, and a joint is plotted
// once.
void TDeviceContext::LineTo(Integer aX, Integer aY) {
  PenLine(FPenPos.X, FPenPos.Y, aX, aY);
  FPenPos = TPoint{aX, aY};
}

void TDeviceContext::Polyline(const std::vector<TPoint>& aPoints) {
  if (aPoints.empty()) return;
  // The pen position is restored, so drawing a polyline does not change where the next LineTo
  // starts.
  const TPoint saved = FPenPos;
  MoveTo(aPoints[0].X, aPoints[0].Y);
  for (size_t i = 1; i < aPoints.size(); ++i) LineTo(aPoints[i].X, aPoints[i].Y);
  FPenPos = saved;
}

// ---- filled figures

template <class Inside>
void TDeviceContext::Figure(const TRect& aBounds, Inside aInside, Inside aInner) {
  // A pixel within the outer shape but not the inner one belongs to the outline. Each pixel gets
  // either the pen or the brush, never both, so a pen mode combines once. Without an outline the
  // brush fills the whole outer shape.
  const bool outline = FPen.Style != psClear;
  const Integer top = std::max(aBounds.Top, 0), bottom = std::min(aBounds.Bottom, FHeight);
  const Integer left = std::max(aBounds.Left, 0), right = std::min(aBounds.Right, FWidth);
  for (Integer y = top; y < bottom; ++y)
    for (Integer x = left; x < right; ++x) {
      if (!aInside(x, y)) continue;
      if (outline && !aInner(x, y))
        Plot(x, y, FPen.Color, FPen.Mode);
      else
        PlotBrush(x, y);
    }
}

void TDeviceContext::Rectangle(const TRect& aRect) {
  if (!HasSurface()) return;
  TRect r = Normalized(aRect);
  if (FPen.Style == psClear) {
    // Without an outline the figure is one pixel smaller to the right and below.
    for (Integer y = std::max(r.Top, 0); y < std::min(r.Bottom - 1, FHeight); ++y)
      FillSpan(y, std::max(r.Left, 0), std::min(r.Right - 1, FWidth));
    return;
  }
  // The interior is inset by the pen width on each side, so the fill and the outline do not touch
  // the same pixels.
  const Integer w = std::max(FPen.Width, 1);
  for (Integer y = std::max(r.Top + w, 0); y < std::min(r.Bottom - w, FHeight); ++y)
    FillSpan(y, std::max(r.Left + w, 0), std::min(r.Right - w, FWidth));
  if (r.Width() == 0 || r.Height() == 0) return;
  // On a strip one pixel thick the closed outline would run there and back over the same pixels,
  // and at 1 by 1 all four lines would have zero length and draw nothing. The strip is therefore
  // plotted directly.
  if (w == 1 && (r.Width() == 1 || r.Height() == 1)) {
    for (Integer y = r.Top; y < r.Bottom; ++y)
      for (Integer x = r.Left; x < r.Right; ++x) Plot(x, y, FPen.Color, FPen.Mode);
    return;
  }
  if (w == 1) {
    // The closed outline as lines, each pixel once, so that the pen modes combine once.
    const TPoint saved = FPenPos;
    // The far edges are exclusive, hence the - 1. For a rectangle of 4 by 3 the lines plot 3 + 2 +
    // 3 + 2 = 10 pixels, the whole border with each corner once.
    MoveTo(r.Left, r.Top);
    LineTo(r.Right - 1, r.Top);
    LineTo(r.Right - 1, r.Bottom - 1);
    LineTo(r.Left, r.Bottom - 1);
    LineTo(r.Left, r.Top);
    FPenPos = saved;
    return;
  }
  for (Integer y = std::max(r.Top, 0); y < std::min(r.Bottom, FHeight); ++y)
    for (Integer x = std::max(r.Left, 0); x < std::min(r.Right, FWidth); ++x)
      if (x < r.Left + w || x >= r.Right - w || y < r.Top + w || y >= r.Bottom - w)
        Plot(x, y, FPen.Color, FPen.Mode);
}

void TDeviceContext::Ellipse(const TRect& aRect) {
  if (!HasSurface()) return;
  TRect r = Normalized(aRect);
  if (FPen.Style == psClear) r = TRect{r.Left, r.Top, r.Right - 1, r.Bottom - 1};
  const Integer w = std::max(FPen.Width, 1);
  const TRect inner{r.Left + w, r.Top + w, r.Right - w, r.Bottom - w};
  auto outer = [&](Integer x, Integer y) { return InShape(TDCShape::Ellipse, r, 0, 0, x, y); };
  auto in = [&](Integer x, Integer y) {
    // With a pen at least half as wide as the figure the inner rectangle is empty or inverted, so
    // nothing counts as interior and the whole ellipse takes the pen colour.
    return inner.Right > inner.Left && inner.Bottom > inner.Top &&
           InShape(TDCShape::Ellipse, inner, 0, 0, x, y);
  };
  // Figure takes both tests as one type, and two lambdas never share a type, so they are wrapped
  // in std::function.
  Figure(r, std::function<bool(Integer, Integer)>(outer), std::function<bool(Integer, Integer)>(in));
}

void TDeviceContext::RoundRect(const TRect& aRect, Integer aCornerWidth, Integer aCornerHeight) {
  if (!HasSurface()) return;
  TRect r = Normalized(aRect);
  if (FPen.Style == psClear) r = TRect{r.Left, r.Top, r.Right - 1, r.Bottom - 1};
  const Integer w = std::max(FPen.Width, 1);
  const TRect inner{r.Left + w, r.Top + w, r.Right - w, r.Bottom - w};
  auto outer = [&](Integer x, Integer y) {
    return InShape(TDCShape::RoundRect, r, aCornerWidth, aCornerHeight, x, y);
  };
  auto in = [&](Integer x, Integer y) {
    // The corner sizes are diameters, so taking off 2 * w shortens each radius by w and keeps the
    // band even round the corner. Corners no larger than that leave the interior with square ones.
    return inner.Right > inner.Left && inner.Bottom > inner.Top &&
           InShape(TDCShape::RoundRect, inner, aCornerWidth - 2 * w, aCornerHeight - 2 * w, x, y);
  };
  Figure(r, std::function<bool(Integer, Integer)>(outer), std::function<bool(Integer, Integer)>(in));
}

void TDeviceContext::Polygon(const std::vector<TPoint>& aPoints) {
  if (!HasSurface() || aPoints.empty()) return;
  // The fill goes first, so that the outline is drawn over the boundary pixels the spans also
  // cover. Fewer than three points give no fill, just the lines.
  PolygonSpans(aPoints, [&](Integer y, Integer x0, Integer x1) {
    if (y >= 0 && y < FHeight) FillSpan(y, std::max(x0, 0), std::min(x1, FWidth));
  });
  const TPoint saved = FPenPos;
  MoveTo(aPoints[0].X, aPoints[0].Y);
  for (size_t i = 1; i < aPoints.size(); ++i) LineTo(aPoints[i].X, aPoints[i].Y);
  // Closes the figure. The first point is not plotted again, as it is the excluded end of this
  // line.
  LineTo(aPoints[0].X, aPoints[0].Y);
  FPenPos = saved;
}

// Covers the full rectangle whatever the pen is, with no outline and no inset, and the brush
// colour replaces the pixels without a pen mode.
void TDeviceContext::FillRect(const TRect& aRect) {
  if (!HasSurface()) return;
  const TRect r = Normalized(aRect);
  for (Integer y = std::max(r.Top, 0); y < std::min(r.Bottom, FHeight); ++y)
    for (Integer x = std::max(r.Left, 0); x < std::min(r.Right, FWidth); ++x) {
      bool paint;
      Cardinal color = BrushColorAt(x, y, paint);
      if (paint) Plot(x, y, color, pmCopy);
    }
}

// The frame is one pixel wide, lies inside the rectangle and uses the brush's plain colour; its
// style and pattern play no part.
void TDeviceContext::FrameRect(const TRect& aRect) {
  if (!HasSurface()) return;
  const TRect r = Normalized(aRect);
  if (r.Width() == 0 || r.Height() == 0) return;
  for (Integer y = r.Top; y < r.Bottom; ++y)
    for (Integer x = r.Left; x < r.Right; ++x)
      if (y == r.Top || y == r.Bottom - 1 || x == r.Left || x == r.Right - 1)
        Plot(x, y, FBrush.Color, pmCopy);
}

void TDeviceContext::FloodFill(Integer aX, Integer aY, Cardinal aColor, bool aSurface) {
  if (!CanPaint(aX, aY)) return;
  aColor &= 0xFFFFFF;
  // With aSurface the fill spreads over pixels of aColor; without it, over everything up to a
  // border of aColor. Pixels outside the clip also stop it.
  auto fillable = [&](Integer x, Integer y) {
    if (!CanPaint(x, y)) return false;
    Cardinal c = ToRGB(FPixels[size_t(y) * FWidth + x]);
    return aSurface ? c == aColor : c != aColor;
  };
  if (!fillable(aX, aY)) return;
  // Decide the whole area first, so that a brush of the area's own colour still ends.
  std::vector<uint8_t> area(FPixels.size(), 0);
  std::vector<TPoint> stack{{aX, aY}};
  while (!stack.empty()) {
    TPoint p = stack.back();
    stack.pop_back();
    Integer x0 = p.X;
    // The same run can be pushed from more than one neighbour, so an entry may already have been
    // taken when it is popped.
    if (area[size_t(p.Y) * FWidth + x0] || !fillable(x0, p.Y)) continue;
    while (x0 > 0 && !area[size_t(p.Y) * FWidth + x0 - 1] && fillable(x0 - 1, p.Y)) --x0;
    Integer x1 = x0;
    while (x1 < FWidth && !area[size_t(p.Y) * FWidth + x1] && fillable(x1, p.Y))
      area[size_t(p.Y) * FWidth + x1++] = 1;
    // Just the rows above and below are searched, so areas that touch diagonally are not joined.
    // One seed for each fillable run is enough, because the run is widened both ways when it is
    // popped.
    for (Integer ny : {p.Y - 1, p.Y + 1}) {
      if (ny < 0 || ny >= FHeight) continue;
      for (Integer x = x0; x < x1; ++x)
        if (!area[size_t(ny) * FWidth + x] && fillable(x, ny) && (x == x0 || !fillable(x - 1, ny)))
          stack.push_back({x, ny});
    }
  }
  for (Integer y = 0; y < FHeight; ++y)
    for (Integer x = 0; x < FWidth; ++x)
      if (area[size_t(y) * FWidth + x]) {
        bool paint;
        Cardinal color = BrushColorAt(x, y, paint);
        if (paint) Plot(x, y, color, pmCopy);
      }
}

void TDeviceContext::GradientFill(const TRect& aRect, Cardinal aStart, Cardinal aEnd, bool aHorizontal) {
  if (!HasSurface()) return;
  const TRect r = Normalized(aRect);
  const Integer n = aHorizontal ? r.Width() : r.Height();
  if (n <= 0) return;
  // Each channel is interpolated in its own byte. The first line is exactly aStart, but the last
  // stops short of aEnd: from 0 to 255 over 4 lines, the values are 0, 63, 127 and 191.
  auto channel = [&](int aShift, Integer aI) {
    int s = aStart >> aShift & 0xFF, e = aEnd >> aShift & 0xFF;
    return Cardinal(s + int64_t(e - s) * aI / n) << aShift;
  };
  for (Integer y = std::max(r.Top, 0); y < std::min(r.Bottom, FHeight); ++y)
    for (Integer x = std::max(r.Left, 0); x < std::min(r.Right, FWidth); ++x) {
      // The position counts from the rectangle's own edge and not from the visible part, so the
      // colours do not shift when the surface cuts it off.
      Integer i = aHorizontal ? x - r.Left : y - r.Top;
      Plot(x, y, channel(0, i) | channel(8, i) | channel(16, i), pmCopy);
    }
}

// ---- text

namespace {

// A false result means that no face was found; the callers then return default measurements or
// draw nothing.
bool FontFile(const TDeviceContext& aDC, std::string& aFile, Integer& aIndex) {
  aFile = aDC.FontFileName();
  aIndex = aDC.FontFaceIndex();
  // With no font selected the context draws with the desktop's sans-serif face.
  if (aFile.empty()) MatchFontFile(u"sans-serif", aDC.Font().Bold, aDC.Font().Italic, aFile, aIndex);
  return !aFile.empty();
}

}  // namespace

TSize TDeviceContext::GetTextExtent(const String& aText) {
  std::string file;
  Integer index;
  fontengine::TFaceMetrics m;
  if (!FontFile(*this, file, index) || !fontengine::Metrics(file, index, FFont.Height, m)) return TSize{};
  // Empty text has no width but still has the height of a line.
  return TSize{aText.empty() ? 0 : fontengine::TextWidth(file, index, FFont.Height, aText),
               m.Ascent + m.Descent};
}

TTextMetric TDeviceContext::GetTextMetrics() {
  TTextMetric tm;
  std::string file;
  Integer index;
  fontengine::TFaceMetrics m;
  if (!FontFile(*this, file, index) || !fontengine::Metrics(file, index, FFont.Height, m)) return tm;
  tm.tmAscent = m.Ascent;
  tm.tmDescent = m.Descent;
  tm.tmHeight = m.Ascent + m.Descent;
  tm.tmInternalLeading = m.InternalLeading;
  tm.tmExternalLeading = m.ExternalLeading;
  tm.tmAveCharWidth = m.AveCharWidth;
  tm.tmMaxCharWidth = m.MaxCharWidth;
  tm.tmWeight = FFont.Bold ? 700 : 400;
  tm.tmItalic = FFont.Italic;
  tm.tmUnderlined = FFont.Underline;
  tm.tmStruckOut = FFont.StrikeOut;
  return tm;
}

void TDeviceContext::TextOut(Integer aX, Integer aY, const String& aText, const TRect* aClip,
                             bool aOpaqueRect) {
  if (!HasSurface()) return;
  std::string file;
  Integer index;
  fontengine::TFaceMetrics m;
  if (!FontFile(*this, file, index) || !fontengine::Metrics(file, index, FFont.Height, m)) return;
  // The clip is changed for the duration of the call and put back at the end, so nothing between
  // these points may return early.
  const bool savedOn = FClipOn;
  const TRect savedRect = FClipRect;
  if (aClip) {
    TRect c = Normalized(*aClip);
    if (FClipOn)
      c = TRect{std::max(c.Left, FClipRect.Left), std::max(c.Top, FClipRect.Top),
                std::min(c.Right, FClipRect.Right), std::min(c.Bottom, FClipRect.Bottom)};
    FClipOn = true;
    // If the two rectangles do not meet, this one is inverted, and CanPaint then refuses every
    // pixel. An existing mask stays in force as well.
    FClipRect = c;
  }
  const bool rotated = FFont.Escapement % 3600 != 0;
  const Integer width = fontengine::TextWidth(file, index, FFont.Height, aText);
  // Rotated text gets a background just when the caller asks for the opaque rectangle, since the
  // plain text box is not rotated.
  if (FBkMode == OPAQUE && (aOpaqueRect || !rotated)) {
    TRect back =
        aOpaqueRect && aClip ? Normalized(*aClip) : TRect{aX, aY, aX + width, aY + m.Ascent + m.Descent};
    for (Integer y = std::max(back.Top, 0); y < std::min(back.Bottom, FHeight); ++y)
      for (Integer x = std::max(back.Left, 0); x < std::min(back.Right, FWidth); ++x)
        Plot(x, y, FBkColor, pmCopy);
  }
  const double angle = (FFont.Escapement % 3600) * M_PI / 1800.0;
  // The given point is the top left of the text, while glyphs are placed from the baseline, so the
  // ascent is turned by the same angle. At 0 the baseline lies at aY + Ascent; at 900, a quarter
  // turn, it starts at aX + Ascent.
  const double baseX = aX + m.Ascent * std::sin(angle), baseY = aY + m.Ascent * std::cos(angle);
  const uint32_t text = ToARGB(FTextColor);
  fontengine::RenderText(file, index, FFont.Height, FFont.Escapement, aText, baseX, baseY,
                         [&](Integer x, Integer y, uint8_t coverage) {
                           // The callback writes to the surface without Plot, so it has to test
                           // the clip itself.
                           if (!CanPaint(x, y)) return;
                           uint32_t& p = FPixels[size_t(y) * FWidth + x];
                           uint32_t out = 0xFF000000u;
                           for (int shift : {0, 8, 16}) {
                             // Weighted sum of non-negative terms, so full coverage is exactly
                             // the text colour and no coverage leaves the pixel as it was.
                             uint32_t d = p >> shift & 0xFF, s = text >> shift & 0xFF;
                             // Adding 127 rounds to nearest: white over black at coverage 128
                             // gives (255 * 128 + 127) / 255 = 128.
                             out |= (d * (255u - coverage) + s * coverage + 127) / 255 << shift;
                           }
                           p = out;
                         });
  if (!rotated && (FFont.Underline || FFont.StrikeOut)) {
    auto bar = [&](Integer y0) {
      for (Integer y = y0; y < y0 + m.UnderlineThickness; ++y)
        for (Integer x = aX; x < aX + width; ++x) Plot(x, y, FTextColor, pmCopy);
    };
    // The lower limit of 0 keeps a thick underline from rising above the baseline.
    if (FFont.Underline)
      bar(aY + m.Ascent + std::max<Integer>(m.UnderlinePosition - m.UnderlineThickness / 2, 0));
    if (FFont.StrikeOut) bar(aY + m.Ascent - m.StrikeOutPosition);
  }
  FClipOn = savedOn;
  FClipRect = savedRect;
}

// ---- block transfers

void TDeviceContext::BitBlt(Integer aX, Integer aY, Integer aWidth, Integer aHeight,
                            const TDeviceContext* aSource, Integer aSX, Integer aSY, Cardinal aRop) {
  // With equal extents the sampling in StretchBlt maps each pixel to itself: for i = 3 and a width
  // of 10, 7 * 10 / 20 is 3.
  StretchBlt(aX, aY, aWidth, aHeight, aSource, aSX, aSY, aWidth, aHeight, aRop);
}

void TDeviceContext::StretchBlt(Integer aX, Integer aY, Integer aWidth, Integer aHeight,
                                const TDeviceContext* aSource, Integer aSX, Integer aSY, Integer aSWidth,
                                Integer aSHeight, Cardinal aRop) {
  if (!HasSurface() || aWidth == 0 || aHeight == 0) return;
  // The third byte of the operation code is its truth table; SRCCOPY, 0x00CC0020, gives 0xCC. The
  // other bytes are not used.
  const Byte table = Byte(aRop >> 16);
  const bool source = UsesSource(table), pattern = UsesPattern(table);
  // A source is demanded just when the table depends on it, so pure brush operations may pass
  // null.
  if (source && (!aSource || !aSource->HasSurface() || aSWidth == 0 || aSHeight == 0)) return;
  // A negative extent mirrors; a transfer within one surface reads a copy.
  std::vector<uint32_t> copy;
  const std::vector<uint32_t>* src = source ? &aSource->FPixels : nullptr;
  if (source && aSource == this) {
    copy = FPixels;
    src = &copy;
  }
  const Integer dw = std::abs(aWidth), dh = std::abs(aHeight);
  // A negative extent reaches back from the start: aX = 10 with a width of -4 covers 6..9.
  const Integer x0 = aWidth < 0 ? aX + aWidth : aX, y0 = aHeight < 0 ? aY + aHeight : aY;
  // Two negative extents cancel out, so the picture is flipped only when the signs differ.
  const bool mirrorX = (aWidth < 0) != (aSWidth < 0), mirrorY = (aHeight < 0) != (aSHeight < 0);
  const Integer sw = std::abs(aSWidth), sh = std::abs(aSHeight);
  const Integer sx0 = aSWidth < 0 ? aSX + aSWidth : aSX, sy0 = aSHeight < 0 ? aSY + aSHeight : aSY;
  for (Integer j = std::max(0, -y0); j < dh && y0 + j < FHeight; ++j) {
    for (Integer i = std::max(0, -x0); i < dw && x0 + i < FWidth; ++i) {
      const Integer x = x0 + i, y = y0 + j;
      if (!CanPaint(x, y)) continue;
      Cardinal s = 0, p = 0;
      if (source) {
        // Takes the source pixel under the centre of the destination pixel. Stretching 2 pixels to
        // 4 reads 0, 0, 1, 1. The products are in 64 bits, as they can outgrow an Integer.
        int64_t si = (int64_t(i) * 2 + 1) * sw / (int64_t(dw) * 2),
                sj = (int64_t(j) * 2 + 1) * sh / (int64_t(dh) * 2);
        if (mirrorX) si = sw - 1 - si;
        if (mirrorY) sj = sh - 1 - sj;
        const int64_t sx = sx0 + si, sy = sy0 + sj;
        // Where the source rectangle reaches beyond its surface, the destination keeps its pixels.
        if (sx < 0 || sy < 0 || sx >= aSource->FWidth || sy >= aSource->FHeight) continue;
        s = ToRGB((*src)[size_t(sy) * aSource->FWidth + size_t(sx)]);
      }
      if (pattern) {
        bool paint;
        p = BrushColorAt(x, y, paint);
      }
      uint32_t& d = FPixels[size_t(y) * FWidth + x];
      d = ToARGB(Ternary(table, p, s, ToRGB(d)));
    }
  }
}

void TDeviceContext::TransparentBlt(const TRect& aDest, const TDeviceContext* aSource,
                                    const TRect& aSourceRect, Cardinal aTransparent) {
  if (!HasSurface() || !aSource || !aSource->HasSurface()) return;
  const TRect d = Normalized(aDest), s = Normalized(aSourceRect);
  if (d.Width() == 0 || d.Height() == 0 || s.Width() == 0 || s.Height() == 0) return;
  // Sampled colours have a top byte of 0, so the key must have one too or it would never match.
  aTransparent &= 0xFFFFFF;
  for (Integer j = 0; j < d.Height(); ++j)
    for (Integer i = 0; i < d.Width(); ++i) {
      const int64_t sx = s.Left + (int64_t(i) * 2 + 1) * s.Width() / (int64_t(d.Width()) * 2);
      const int64_t sy = s.Top + (int64_t(j) * 2 + 1) * s.Height() / (int64_t(d.Height()) * 2);
      if (sx < 0 || sy < 0 || sx >= aSource->FWidth || sy >= aSource->FHeight) continue;
      const uint32_t pixel = aSource->FPixels[size_t(sy) * aSource->FWidth + size_t(sx)];
      // Pixels are picked and not blended when scaling, so the transparent colour is still matched
      // exactly and leaves no mixed fringe.
      if (ToRGB(pixel) != aTransparent) Plot(d.Left + i, d.Top + j, ToRGB(pixel), pmCopy);
    }
}

}  // namespace quillary
