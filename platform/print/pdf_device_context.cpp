/*
 * Draws device context calls as vector PDF pages through cairo, for one job at a time. StartDoc
 * opens a surface that streams into a temporary file or into memory, StartPage sets the page size
 * and scales it so that coordinates are device pixels, and EndDoc renames the file to its target
 * or submits the bytes. Job state lives in the TCairo object, and Release drops it on success,
 * failure, abort and destruction alike. Drawing needs an open page; outside one, the calls put
 * nothing on paper. The clip is remembered separately and applied anew around each drawing call,
 * so it can be set at any time.
 */
#include "platform/print/pdf_device_context.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/base/strings.h"
#include "platform/graphics/font_engine.h"

namespace quillary {
namespace {

constexpr Cardinal CLR_INVALID = 0xFFFFFFFF;

// Red sits in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue.
void SetColor(cairo_t* aCr, Cardinal aRGB) {
  cairo_set_source_rgb(aCr, (aRGB & 0xFF) / 255.0, (aRGB >> 8 & 0xFF) / 255.0, (aRGB >> 16 & 0xFF) / 255.0);
}

TRect Normalized(const TRect& r) {
  return TRect{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
               std::max(r.Top, r.Bottom)};
}

// Scales a unit circle to the box. The path survives cairo_restore while the scaling does not, so
// a later stroke has the same width all round. An empty box adds nothing to the path.
void EllipsePath(cairo_t* aCr, double aX, double aY, double aWidth, double aHeight) {
  if (aWidth <= 0 || aHeight <= 0) return;
  cairo_save(aCr);
  cairo_translate(aCr, aX + aWidth / 2, aY + aHeight / 2);
  cairo_scale(aCr, aWidth / 2, aHeight / 2);
  cairo_new_sub_path(aCr);
  cairo_arc(aCr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(aCr);
  cairo_restore(aCr);
}

void RoundRectPath(cairo_t* aCr, double aX, double aY, double aWidth, double aHeight, double aRX,
                   double aRY) {
  // Radii are limited to half the box so that opposite corners cannot overlap; without a positive
  // radius the figure is a plain rectangle.
  aRX = std::min(aRX, aWidth / 2);
  aRY = std::min(aRY, aHeight / 2);
  if (aRX <= 0 || aRY <= 0) {
    cairo_rectangle(aCr, aX, aY, aWidth, aHeight);
    return;
  }
  // Each call adds a quarter turn, and cairo joins it to the previous one with a straight line.
  // With y pointing down the angles grow clockwise, so the corners must follow in the order top
  // right, bottom right, bottom left, top left.
  const auto corner = [&](double cx, double cy, double from) {
    cairo_save(aCr);
    cairo_translate(aCr, cx, cy);
    cairo_scale(aCr, aRX, aRY);
    cairo_arc(aCr, 0, 0, 1, from, from + M_PI / 2);
    cairo_restore(aCr);
  };
  cairo_new_sub_path(aCr);
  corner(aX + aWidth - aRX, aY + aRY, -M_PI / 2);
  corner(aX + aWidth - aRX, aY + aHeight - aRY, 0);
  corner(aX + aRX, aY + aHeight - aRY, M_PI / 2);
  corner(aX + aRX, aY + aRY, M_PI);
  cairo_close_path(aCr);
}

// The figure a pen of width w outlines inside a rectangle: its centre line lies w/2 inside.
struct TInset {
  double X, Y, Width, Height;
};
// A pen of width 4 in a box from 0 to 100 gives a path from 2 to 98, whose stroke covers exactly 0
// to 100. A pen wider than the box leaves a size of 0, not a negative one.
TInset Inset(const TRect& r, double w) {
  return {r.Left + w / 2, r.Top + w / 2, std::max(0.0, r.Width() - w), std::max(0.0, r.Height() - w)};
}

// A short write becomes a cairo error, which stays in the surface status until EndDoc reads it.
cairo_status_t WriteToFile(void* aClosure, const unsigned char* aData, unsigned int aLength) {
  return std::fwrite(aData, 1, aLength, static_cast<FILE*>(aClosure)) == aLength ? CAIRO_STATUS_SUCCESS
                                                                                 : CAIRO_STATUS_WRITE_ERROR;
}

cairo_status_t WriteToBytes(void* aClosure, const unsigned char* aData, unsigned int aLength) {
  auto* bytes = static_cast<TBytes*>(aClosure);
  bytes->insert(bytes->end(), aData, aData + aLength);
  return CAIRO_STATUS_SUCCESS;
}

// Reads errno, so it has to be called before another library call can change it.
String ErrnoText(const String& aWhat, const std::string& aPath) {
  return aWhat + u" " + UTF8ToString(aPath) + u": " + UTF8ToString(std::strerror(errno));
}

}  // namespace

// The state of the running job, plus the clip and the font faces, which outlast a job. A non-null
// Surface is what marks a job as running.
struct TPdfDeviceContext::TCairo {
  cairo_surface_t* Surface = nullptr;
  cairo_t* Cr = nullptr;
  FILE* File = nullptr;
  // Temporary is non-empty only while there is a file that Release has to delete.
  std::string Target, Temporary;
  TBytes Bytes;
  String DocumentName;
  Integer Pages = 0;
  bool PageOpen = false;
  // The clip, redrawn as a path before each drawing call.
  enum class TClip { None, Rect, Shape, Polygon } Clip = TClip::None;
  TDCShape Shape = TDCShape::Rectangle;
  TRect ClipRect;
  TPoint Corner;
  std::vector<TPoint> ClipPoints;
  // Faces already created, by font file and face index. They are owned here and freed with the
  // object, not at the end of a job.
  std::map<std::pair<std::string, Integer>, cairo_font_face_t*> Faces;

  ~TCairo() {
    for (auto& [key, face] : Faces) cairo_font_face_destroy(face);
  }

  cairo_font_face_t* Face(const std::string& aFile, Integer aIndex) {
    // A reference into the map: a new key starts as null, and the assignment below fills the cache
    // entry itself.
    auto& face = Faces[{aFile, aIndex}];
    if (!face) {
      FcPattern* pattern = FcPatternCreate();
      FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(aFile.c_str()));
      FcPatternAddInteger(pattern, FC_INDEX, aIndex);
      face = cairo_ft_font_face_create_for_pattern(pattern);
      FcPatternDestroy(pattern);
    }
    return face;
  }
};

// The base class is built first, so aMetricsOf is called there before it is moved into the member.
// The device mode is copied, and the caller's need not outlive the constructor.
TPdfDeviceContext::TPdfDeviceContext(const TDevMode* aDevMode, TMetricsOf aMetricsOf, TSubmit aSubmit)
    : TPrintDeviceContext(false, aMetricsOf(aDevMode).PixelsPerInch),
      FMetricsOf(std::move(aMetricsOf)),
      FSubmit(std::move(aSubmit)),
      FDevMode(aDevMode ? aDevMode->Copy() : nullptr),
      F(std::make_unique<TCairo>()) {
  FMetrics = FMetricsOf(FDevMode.get());
}

// A job still running is dropped here, and its temporary file is deleted.
TPdfDeviceContext::~TPdfDeviceContext() {
  Release();
}

// Ends whatever is left of a job; calling it again does no harm, as each resource is reset once
// freed. The surface must go before the file and the byte buffer, because destroying an unfinished
// surface still writes its remaining output through the callbacks.
void TPdfDeviceContext::Release() {
  if (F->Cr) cairo_destroy(F->Cr);
  if (F->Surface) cairo_surface_destroy(F->Surface);
  F->Cr = nullptr;
  F->Surface = nullptr;
  if (F->File) std::fclose(F->File);
  F->File = nullptr;
  if (!F->Temporary.empty()) ::unlink(F->Temporary.c_str());
  F->Temporary.clear();
  F->Bytes.clear();
  F->PageOpen = false;
}

TPrintDeviceMetrics TPdfDeviceContext::Metrics() const {
  return FMetrics;
}

// Turns false within EndDoc before the job is submitted.
bool TPdfDeviceContext::InJob() const {
  return F->Surface != nullptr;
}

bool TPdfDeviceContext::PageOpen() const {
  return F->PageOpen;
}

bool TPdfDeviceContext::StartDoc(const TPrintDocInfo& aInfo, String& aError) {
  if (InJob()) {
    aError = u"A job is running on this context.";
    return false;
  }
  F->DocumentName = aInfo.DocumentName;
  F->Pages = 0;
  F->Bytes.clear();
  // Converts pixels to points of 1/72 inch: 5100 pixels at 600 ppi are 612 points. A size or
  // resolution that is not positive gives 1 point, so the surface never gets an empty page.
  const auto points = [](Integer aPixels, Integer aPPI) {
    return aPixels > 0 && aPPI > 0 ? aPixels * 72.0 / aPPI : 1.0;
  };
  const double w = points(FMetrics.PhysicalWidth, FMetrics.PixelsPerInch.X);
  const double h = points(FMetrics.PhysicalHeight, FMetrics.PixelsPerInch.Y);
  if (!aInfo.OutputFile.empty()) {
    String name = aInfo.OutputFile;
    // Windows path separators are turned into the ones used here.
    for (Char& c : name)
      if (c == u'\\') c = u'/';
    F->Target = UTF8Encode(name);
    // The temporary file lies beside the target, hence on the same file system, so that the final
    // rename can replace the target in one step. mkstemp writes the actual name over the Xs.
    std::string temporary = F->Target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
      aError = ErrnoText(u"Cannot create the file", F->Target);
      return false;
    }
    // Recorded as soon as the file exists, so that every later failure deletes it through Release.
    F->Temporary = temporary;
    F->File = ::fdopen(fd, "wb");
    // The stream owns the descriptor only if fdopen succeeds; otherwise it has to be closed
    // separately.
    if (!F->File) {
      ::close(fd);
      aError = ErrnoText(u"Cannot write the file", F->Target);
      Release();
      return false;
    }
    F->Surface = cairo_pdf_surface_create_for_stream(WriteToFile, F->File, w, h);
  } else {
    F->Target.clear();
    F->Surface = cairo_pdf_surface_create_for_stream(WriteToBytes, &F->Bytes, w, h);
  }
  // cairo reports a failed creation through the status of the surface and not through a null
  // pointer.
  if (cairo_surface_status(F->Surface) != CAIRO_STATUS_SUCCESS) {
    aError = UTF8ToString(cairo_status_to_string(cairo_surface_status(F->Surface)));
    Release();
    return false;
  }
  cairo_pdf_surface_set_metadata(F->Surface, CAIRO_PDF_METADATA_TITLE,
                                 UTF8Encode(aInfo.DocumentName).c_str());
  F->Cr = cairo_create(F->Surface);
  return true;
}

// Fails outside a job or while a page is open. The size is taken from the current metrics each
// time, so a ResetDC between two pages changes the next one.
bool TPdfDeviceContext::StartPage() {
  if (!InJob() || F->PageOpen) return false;
  const TPoint ppi = FMetrics.PixelsPerInch;
  const auto points = [](Integer aPixels, Integer aPPI) {
    return aPixels > 0 && aPPI > 0 ? aPixels * 72.0 / aPPI : 1.0;
  };
  // The size of a page is fixed before anything is drawn on it.
  cairo_pdf_surface_set_size(F->Surface, points(FMetrics.PhysicalWidth, ppi.X),
                             points(FMetrics.PhysicalHeight, ppi.Y));
  // The matrix would otherwise carry over from the previous page and the scales would multiply. At
  // 600 ppi one drawing unit becomes 72 / 600 = 0.12 points, which is one device pixel.
  cairo_identity_matrix(F->Cr);
  if (ppi.X > 0 && ppi.Y > 0) cairo_scale(F->Cr, 72.0 / ppi.X, 72.0 / ppi.Y);
  F->PageOpen = true;
  ++F->Pages;
  return true;
}

bool TPdfDeviceContext::EndPage() {
  if (!F->PageOpen) return false;
  cairo_show_page(F->Cr);
  F->PageOpen = false;
  return true;
}

bool TPdfDeviceContext::EndDoc(String& aError) {
  if (!InJob()) {
    aError = u"No job is running on this context.";
    return false;
  }
  // This is a virtual call, so an override in a derived context runs as well.
  if (F->PageOpen) EndPage();
  cairo_destroy(F->Cr);
  F->Cr = nullptr;
  // Finishing writes the rest of the PDF, so the status is read after it, and before the surface
  // is destroyed.
  cairo_surface_finish(F->Surface);
  const cairo_status_t status = cairo_surface_status(F->Surface);
  cairo_surface_destroy(F->Surface);
  F->Surface = nullptr;
  bool ok = status == CAIRO_STATUS_SUCCESS;
  if (!ok) aError = UTF8ToString(cairo_status_to_string(status));
  if (F->File) {
    // The member is cleared first, so that Release does not close the stream a second time.
    FILE* file = F->File;
    F->File = nullptr;
    // The data is forced to disk before the rename, so the target name does not come to stand for
    // a file that is only partly written. An error already found keeps its text.
    if (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0) {
      if (ok) aError = ErrnoText(u"Cannot write the file", F->Target);
      ok = false;
    }
    if (std::fclose(file) != 0 && ok) {
      aError = ErrnoText(u"Cannot write the file", F->Target);
      ok = false;
    }
    if (ok && std::rename(F->Temporary.c_str(), F->Target.c_str()) != 0) {
      aError = ErrnoText(u"Cannot replace the file", F->Target);
      ok = false;
    }
    // The file now bears the target name; forgetting the temporary one leaves Release nothing to
    // delete.
    if (ok) F->Temporary.clear();
  } else if (ok) {
    // Without an output file the job goes to the submit function, which decides the result. The
    // bytes are moved and the device mode is copied, since the context keeps its own.
    TPdfJob job;
    job.DocumentName = F->DocumentName;
    job.Pages = F->Pages;
    job.Pdf = std::move(F->Bytes);
    job.DevMode = FDevMode ? FDevMode->Copy() : nullptr;
    ok = FSubmit ? FSubmit(job, aError) : (aError = u"The printer takes no jobs.", false);
  }
  // On failure this deletes the temporary file, and an existing target stays as it was.
  Release();
  return ok;
}

// Discards the pages drawn so far; a target file is not touched, as only EndDoc renames.
void TPdfDeviceContext::AbortDoc() {
  Release();
}

// Takes effect for paper size and scale at the next StartPage; an open page keeps its own. A null
// mode lets the metrics function choose its defaults.
bool TPdfDeviceContext::ResetDC(const TDevMode* aDevMode) {
  FDevMode = aDevMode ? aDevMode->Copy() : nullptr;
  FMetrics = FMetricsOf(FDevMode.get());
  if (FMetrics.PixelsPerInch.X > 0 && FMetrics.PixelsPerInch.Y > 0)
    SetPixelsPerInch(FMetrics.PixelsPerInch.X, FMetrics.PixelsPerInch.Y);
  return true;
}

// ---- clipping

void TPdfDeviceContext::SetClipRect(const TRect& aRect) {
  TPrintDeviceContext::SetClipRect(aRect);
  F->Clip = TCairo::TClip::Rect;
  // Stored normalized, because the path is later built from the left and top edges plus a width
  // and height.
  F->ClipRect = Normalized(aRect);
}

void TPdfDeviceContext::SetClipShape(TDCShape aShape, const TRect& aRect, TPoint aCorner) {
  TPrintDeviceContext::SetClipShape(aShape, aRect, aCorner);
  F->Clip = TCairo::TClip::Shape;
  F->Shape = aShape;
  F->ClipRect = Normalized(aRect);
  // Kept as the full width and height of the corner ellipse; ApplyClip halves them into radii.
  F->Corner = aCorner;
}

void TPdfDeviceContext::SetClipPolygon(const std::vector<TPoint>& aPoints) {
  TPrintDeviceContext::SetClipPolygon(aPoints);
  F->Clip = TCairo::TClip::Polygon;
  F->ClipPoints = aPoints;
}

void TPdfDeviceContext::ResetClip() {
  TPrintDeviceContext::ResetClip();
  F->Clip = TCairo::TClip::None;
}

// Runs aDraw on the open page inside the clip; nothing without a page.
#define QUILLARY_PDF_PAGE(cr)           \
  if (!F->PageOpen) return;             \
  cairo_t* cr = F->Cr;                  \
  struct TRestore {                     \
    cairo_t* C;                         \
    ~TRestore() { cairo_restore(C); }   \
  } restore {                           \
    (cairo_save(cr), ApplyClip(*F), cr) \
  }

namespace {

// Runs right after the cairo_save of a drawing call, so the clip ends with the matching restore.
// An empty ellipse adds no path, and clipping to an empty path hides everything.
void ApplyClip(auto& f) {
  cairo_t* cr = f.Cr;
  using TClip = typename std::remove_reference_t<decltype(f)>::TClip;
  const TRect& r = f.ClipRect;
  switch (f.Clip) {
    case TClip::None:
      return;
    case TClip::Rect:
      cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
      break;
    case TClip::Shape:
      if (f.Shape == TDCShape::Ellipse)
        EllipsePath(cr, r.Left, r.Top, r.Width(), r.Height());
      else if (f.Shape == TDCShape::RoundRect)
        RoundRectPath(cr, r.Left, r.Top, r.Width(), r.Height(), f.Corner.X / 2.0, f.Corner.Y / 2.0);
      else
        cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
      break;
    case TClip::Polygon:
      for (size_t i = 0; i < f.ClipPoints.size(); ++i)
        (i ? cairo_line_to : cairo_move_to)(cr, f.ClipPoints[i].X, f.ClipPoints[i].Y);
      cairo_close_path(cr);
      // Where the polygon overlaps itself, areas alternate between inside and outside. The rule is
      // set back after the clip so that it does not affect the figure drawn next.
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      break;
  }
  cairo_clip(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// Sets the pen on aCr; False when it draws nothing.
bool UsePen(cairo_t* aCr, const TDCPen& aPen) {
  if (aPen.Style == psClear || aPen.Mode == pmNop) return false;
  // Black and white modes override the pen's colour; the remaining modes draw with the colour
  // itself, without combining it with the page.
  const Cardinal color = aPen.Mode == pmBlack ? 0 : aPen.Mode == pmWhite ? 0xFFFFFF : aPen.Color;
  SetColor(aCr, color);
  // A pen of width 0 still draws a line one pixel wide.
  const double w = std::max(1, aPen.Width);
  cairo_set_line_width(aCr, w);
  cairo_set_line_cap(aCr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(aCr, CAIRO_LINE_JOIN_MITER);
  // Dashes of a cosmetic pen, in device pixels.
  static const double kDash[] = {18, 6}, kDot[] = {3, 3}, kDashDot[] = {9, 6, 3, 6},
                      kDashDotDot[] = {9, 3, 3, 3, 3, 3};
  // The arrays alternate drawn and skipped lengths: psDash draws 18 pixels and skips 6. Styles
  // without an array get a solid line.
  switch (aPen.Style) {
    case psDash:
      cairo_set_dash(aCr, kDash, 2, 0);
      break;
    case psDot:
    case psAlternate:
      cairo_set_dash(aCr, kDot, 2, 0);
      break;
    case psDashDot:
      cairo_set_dash(aCr, kDashDot, 4, 0);
      break;
    case psDashDotDot:
      cairo_set_dash(aCr, kDashDotDot, 6, 0);
      break;
    default:
      cairo_set_dash(aCr, nullptr, 0, 0);
  }
  return true;
}

// The brush's hatch as a repeating 8 x 8 pattern over a transparent ground.
cairo_pattern_t* Hatch(TBrushStyle aStyle, Cardinal aColor) {
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_t* cr = cairo_create(tile);
  SetColor(cr, aColor);
  cairo_set_line_width(cr, 1);
  const auto line = [&](double x0, double y0, double x1, double y1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
  };
  // At 3.5 a line of width 1 covers exactly the pixels from 3 to 4, so it stays sharp. The
  // diagonals run from corner to corner and continue in the neighbouring tile.
  if (aStyle == bsHorizontal || aStyle == bsCross) line(0, 3.5, 8, 3.5);
  if (aStyle == bsVertical || aStyle == bsCross) line(3.5, 0, 3.5, 8);
  if (aStyle == bsFDiagonal || aStyle == bsDiagCross) line(0, 0, 8, 8);
  if (aStyle == bsBDiagonal || aStyle == bsDiagCross) line(0, 8, 8, 0);
  cairo_stroke(cr);
  cairo_destroy(cr);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
  // The pattern holds its own reference to the tile, so only the local one is dropped here; the
  // caller has to destroy the pattern.
  cairo_surface_destroy(tile);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  return p;
}

// An image surface of ARGB rows (0xAARRGGBB), opaque unless aTransparent marks a colour.
cairo_surface_t* ImageOf(const std::vector<uint32_t>& aPixels, Integer aWidth, Integer aHeight,
                         const Cardinal* aTransparent) {
  // The caller owns the surface, also when its creation failed and it is returned with an error
  // status. aPixels must hold at least aWidth x aHeight values.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, aWidth, aHeight);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return s;
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (Integer y = 0; y < aHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    for (Integer x = 0; x < aWidth; ++x) {
      // The source's alpha is ignored and set to opaque. With full alpha the colour needs no
      // premultiplying for cairo's ARGB format.
      const uint32_t p = aPixels[size_t(y) * aWidth + x] | 0xFF000000u;
      // Swaps red and blue to match the byte order of aTransparent: a red pixel 0xFFFF0000 becomes
      // 0x0000FF.
      const Cardinal rgb = (p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16;
      row[x] = aTransparent && rgb == (*aTransparent & 0xFFFFFF) ? 0 : p;
    }
  }
  // cairo has to be told that the pixels were written behind its back.
  cairo_surface_mark_dirty(s);
  return s;
}

}  // namespace

// Fills the current path with the brush; keeps the path.
static void FillWithBrush(cairo_t* aCr, const TDCBrush& aBrush) {
  if (aBrush.Style == bsClear) return;
  // A pattern takes precedence over the style, except for bsClear, which was handled above. One
  // pattern pixel covers one device pixel.
  if (aBrush.Pattern && aBrush.PatternWidth > 0 && aBrush.PatternHeight > 0) {
    cairo_surface_t* s = ImageOf(*aBrush.Pattern, aBrush.PatternWidth, aBrush.PatternHeight, nullptr);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
    cairo_surface_destroy(s);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_set_source(aCr, p);
    cairo_pattern_destroy(p);
  } else if (aBrush.Style != bsSolid) {
    cairo_pattern_t* p = Hatch(aBrush.Style, aBrush.Color);
    cairo_set_source(aCr, p);
    cairo_pattern_destroy(p);
  } else {
    SetColor(aCr, aBrush.Color);
  }
  // The path is kept so that Polygon can stroke it too; other callers have to discard it.
  cairo_fill_preserve(aCr);
}

void TPdfDeviceContext::LineTo(Integer aX, Integer aY) {
  // The start must be read before the base class moves the pen position. That move comes ahead of
  // the page check, so the position also advances when no page is open.
  const TPoint from = PenPos();
  TPrintDeviceContext::LineTo(aX, aY);
  QUILLARY_PDF_PAGE(cr);
  if (!UsePen(cr, Pen())) return;
  // The half pixel puts the line through pixel centres, so a line one pixel wide fills one row and
  // not two halves.
  cairo_move_to(cr, from.X + 0.5, from.Y + 0.5);
  cairo_line_to(cr, aX + 0.5, aY + 0.5);
  cairo_stroke(cr);
}

void TPdfDeviceContext::Polyline(const std::vector<TPoint>& aPoints) {
  QUILLARY_PDF_PAGE(cr);
  if (aPoints.size() < 2 || !UsePen(cr, Pen())) return;
  for (size_t i = 0; i < aPoints.size(); ++i)
    (i ? cairo_line_to : cairo_move_to)(cr, aPoints[i].X + 0.5, aPoints[i].Y + 0.5);
  cairo_stroke(cr);
}

void TPdfDeviceContext::Rectangle(const TRect& aRect) {
  QUILLARY_PDF_PAGE(cr);
  const TRect r = Normalized(aRect);
  // The brush fills the whole rectangle, while the outline is a second path drawn inside the same
  // edges.
  cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
  FillWithBrush(cr, Brush());
  cairo_new_path(cr);
  if (!UsePen(cr, Pen())) return;
  const TInset i = Inset(r, std::max(1, Pen().Width));
  cairo_rectangle(cr, i.X, i.Y, i.Width, i.Height);
  cairo_stroke(cr);
}

void TPdfDeviceContext::RoundRect(const TRect& aRect, Integer aCornerWidth, Integer aCornerHeight) {
  QUILLARY_PDF_PAGE(cr);
  const TRect r = Normalized(aRect);
  RoundRectPath(cr, r.Left, r.Top, r.Width(), r.Height(), aCornerWidth / 2.0, aCornerHeight / 2.0);
  FillWithBrush(cr, Brush());
  cairo_new_path(cr);
  if (!UsePen(cr, Pen())) return;
  const double w = std::max(1, Pen().Width);
  const TInset i = Inset(r, w);
  // The path's radius shrinks by half the pen so that the outer edge keeps its curve: a corner
  // width of 40 with a pen of 4 gives (40 - 4) / 2 = 18, and the stroke adds 2 to reach 20. A pen
  // at least as wide as the corner yields square corners.
  RoundRectPath(cr, i.X, i.Y, i.Width, i.Height, (aCornerWidth - w) / 2, (aCornerHeight - w) / 2);
  cairo_stroke(cr);
}

void TPdfDeviceContext::Ellipse(const TRect& aRect) {
  QUILLARY_PDF_PAGE(cr);
  const TRect r = Normalized(aRect);
  EllipsePath(cr, r.Left, r.Top, r.Width(), r.Height());
  FillWithBrush(cr, Brush());
  cairo_new_path(cr);
  if (!UsePen(cr, Pen())) return;
  const TInset i = Inset(r, std::max(1, Pen().Width));
  EllipsePath(cr, i.X, i.Y, i.Width, i.Height);
  cairo_stroke(cr);
}

// Fill and outline share one path, so the pen straddles the edge here and is not inset as for
// rectangles. Self-overlapping areas are filled alternately.
void TPdfDeviceContext::Polygon(const std::vector<TPoint>& aPoints) {
  QUILLARY_PDF_PAGE(cr);
  if (aPoints.size() < 2) return;
  for (size_t i = 0; i < aPoints.size(); ++i)
    (i ? cairo_line_to : cairo_move_to)(cr, aPoints[i].X + 0.5, aPoints[i].Y + 0.5);
  cairo_close_path(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  FillWithBrush(cr, Brush());
  // A path is not part of the state that cairo_restore resets. If it were left behind without a
  // stroke, it would join the clip or figure of the next call.
  if (UsePen(cr, Pen()))
    cairo_stroke(cr);
  else
    cairo_new_path(cr);
}

void TPdfDeviceContext::FillRect(const TRect& aRect) {
  QUILLARY_PDF_PAGE(cr);
  const TRect r = Normalized(aRect);
  cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
  FillWithBrush(cr, Brush());
  cairo_new_path(cr);
}

// Draws one pixel wide in the brush's colour, whatever its style. For a rectangle from 0 to 10 the
// path runs from 0.5 to 9.5, so the frame covers pixels 0 to 9.
void TPdfDeviceContext::FrameRect(const TRect& aRect) {
  QUILLARY_PDF_PAGE(cr);
  const TRect r = Normalized(aRect);
  SetColor(cr, Brush().Color);
  cairo_set_line_width(cr, 1);
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_rectangle(cr, r.Left + 0.5, r.Top + 0.5, std::max(0, r.Width() - 1), std::max(0, r.Height() - 1));
  cairo_stroke(cr);
}

// Does nothing, since a PDF page holds drawing instructions and has no pixels to search for a
// border.
void TPdfDeviceContext::FloodFill(Integer, Integer, Cardinal, bool) {}

void TPdfDeviceContext::GradientFill(const TRect& aRect, Cardinal aStart, Cardinal aEnd, bool aHorizontal) {
  QUILLARY_PDF_PAGE(cr);
  const TRect r = Normalized(aRect);
  // After normalizing, the start colour is at the left or top edge even if the caller gave the
  // edges reversed.
  cairo_pattern_t* p = aHorizontal ? cairo_pattern_create_linear(r.Left, 0, r.Right, 0)
                                   : cairo_pattern_create_linear(0, r.Top, 0, r.Bottom);
  for (auto [offset, c] : {std::pair{0.0, aStart}, std::pair{1.0, aEnd}})
    cairo_pattern_add_color_stop_rgb(p, offset, (c & 0xFF) / 255.0, (c >> 8 & 0xFF) / 255.0,
                                     (c >> 16 & 0xFF) / 255.0);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
  cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
  cairo_fill(cr);
}

void TPdfDeviceContext::SetPixel(Integer aX, Integer aY, Cardinal aColor) {
  QUILLARY_PDF_PAGE(cr);
  SetColor(cr, aColor);
  cairo_rectangle(cr, aX, aY, 1, 1);
  cairo_fill(cr);
}

// There are no pixels to read back, so every position reports the invalid colour.
Cardinal TPdfDeviceContext::GetPixel(Integer, Integer) const {
  return CLR_INVALID;
}

// aX and aY name the top left of the text cell and not the baseline. Clip and background are laid
// down in page coordinates; then the origin moves to that point and turns, so the glyphs and bars
// share one rotated system.
void TPdfDeviceContext::TextOut(Integer aX, Integer aY, const String& aText, const TRect* aClip,
                                bool aOpaqueRect) {
  QUILLARY_PDF_PAGE(cr);
  std::string file = FontFileName();
  Integer index = FontFaceIndex();
  // Without a file for the chosen font a sans-serif one is sought; if that fails too, no text is
  // drawn.
  if (file.empty()) MatchFontFile(u"sans-serif", Font().Bold, Font().Italic, file, index);
  fontengine::TFaceMetrics m;
  if (file.empty() || !fontengine::Metrics(file, index, Font().Height, m)) return;
  if (aClip) {
    const TRect c = Normalized(*aClip);
    cairo_rectangle(cr, c.Left, c.Top, c.Width(), c.Height());
    // Narrows the clip already in force and does not replace it.
    cairo_clip(cr);
  }
  const Integer width = fontengine::TextWidth(file, index, Font().Height, aText);
  const bool rotated = Font().Escapement % 3600 != 0;
  // The measured background box is upright and would not fit turned text, so rotated text gets a
  // background only when aOpaqueRect asks for one.
  if (BkMode() == OPAQUE && (aOpaqueRect || !rotated)) {
    const TRect back =
        aOpaqueRect && aClip ? Normalized(*aClip) : TRect{aX, aY, aX + width, aY + m.Ascent + m.Descent};
    SetColor(cr, BkColor());
    cairo_rectangle(cr, back.Left, back.Top, back.Width(), back.Height());
    cairo_fill(cr);
  }
  cairo_translate(cr, aX, aY);
  // Escapement counts tenths of a degree anticlockwise, while cairo turns clockwise with y
  // pointing down, hence the minus: 900 gives a quarter turn, and the text runs upwards.
  cairo_rotate(cr, -(Font().Escapement % 3600) * M_PI / 1800.0);
  cairo_set_font_face(cr, F->Face(file, index));
  cairo_set_font_size(cr, m.EmPixels);
  SetColor(cr, TextColor());
  cairo_move_to(cr, 0, m.Ascent);
  cairo_show_text(cr, UTF8Encode(aText).c_str());
  const auto bar = [&](double aY0) {
    cairo_rectangle(cr, 0, aY0, width, m.UnderlineThickness);
    cairo_fill(cr);
  };
  // The bar is centred on the underline position, but the maximum with 0 keeps its top from rising
  // above the baseline.
  if (Font().Underline) bar(m.Ascent + std::max<Integer>(m.UnderlinePosition - m.UnderlineThickness / 2, 0));
  if (Font().StrikeOut) bar(m.Ascent - m.StrikeOutPosition);
}

void TPdfDeviceContext::BitBlt(Integer aX, Integer aY, Integer aWidth, Integer aHeight,
                               const TDeviceContext* aSource, Integer aSX, Integer aSY, Cardinal aRop) {
  StretchBlt(aX, aY, aWidth, aHeight, aSource, aSX, aSY, aWidth, aHeight, aRop);
}

void TPdfDeviceContext::StretchBlt(Integer aX, Integer aY, Integer aWidth, Integer aHeight,
                                   const TDeviceContext* aSource, Integer aSX, Integer aSY, Integer aSWidth,
                                   Integer aSHeight, Cardinal aRop) {
  const TRect dest{aX, aY, aX + aWidth, aY + aHeight};
  // These operations need no source, so aSource may be null for them. The page macro stays inside
  // this branch because Image sets up its own clip.
  if (aRop == BLACKNESS || aRop == WHITENESS || aRop == PATCOPY) {
    QUILLARY_PDF_PAGE(cr);
    cairo_rectangle(cr, dest.Left, dest.Top, aWidth, aHeight);
    if (aRop == PATCOPY) {
      FillWithBrush(cr, Brush());
      cairo_new_path(cr);
    } else {
      SetColor(cr, aRop == BLACKNESS ? 0 : 0xFFFFFF);
      cairo_fill(cr);
    }
    return;
  }
  // Every other operation copies the source: a page cannot combine with what lies below.
  Image(dest, aSource, TRect{aSX, aSY, aSX + aSWidth, aSY + aSHeight}, nullptr);
}

void TPdfDeviceContext::TransparentBlt(const TRect& aDest, const TDeviceContext* aSource,
                                       const TRect& aSourceRect, Cardinal aTransparent) {
  // Unlike a plain copy, pixels of the given colour are left out, and what was drawn below them
  // stays visible.
  Image(aDest, aSource, aSourceRect, &aTransparent);
}

void TPdfDeviceContext::Image(const TRect& aDest, const TDeviceContext* aSource, const TRect& aSourceRect,
                              const Cardinal* aTransparent) {
  QUILLARY_PDF_PAGE(cr);
  if (!aSource || !aSource->HasSurface() || aSourceRect.Width() == 0 || aSourceRect.Height() == 0 ||
      aDest.Width() == 0 || aDest.Height() == 0)
    return;
  // The whole source becomes an image, not just aSourceRect; the clip on the destination hides the
  // rest.
  cairo_surface_t* s = ImageOf(aSource->Pixels(), aSource->Width(), aSource->Height(), aTransparent);
  cairo_rectangle(cr, std::min(aDest.Left, aDest.Right), std::min(aDest.Top, aDest.Bottom),
                  std::abs(aDest.Width()), std::abs(aDest.Height()));
  cairo_clip(cr);
  // The signed sizes mirror the image: with Left 100, Right 0 and a source 50 wide the scale is
  // -2, so the first source column starts at 100 and the image runs to the left. The clip above
  // therefore uses the smaller edges and absolute sizes.
  cairo_translate(cr, aDest.Left, aDest.Top);
  cairo_scale(cr, double(aDest.Width()) / aSourceRect.Width(), double(aDest.Height()) / aSourceRect.Height());
  // The offset brings the corner of aSourceRect to the destination's corner.
  cairo_set_source_surface(cr, s, -aSourceRect.Left, -aSourceRect.Top);
  // The nearest filter keeps enlarged pixels hard-edged and does not blend neighbouring colours.
  // It belongs to the current source, so it must be set after it.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_surface_destroy(s);
}

#undef QUILLARY_PDF_PAGE

}  // namespace quillary
