/*
 * Keeps pictures in memory in three forms: ARGB32 pixels inside a device context, drawing calls
 * stored as closures with the pen, brush and font they were made with, and a holder that owns one
 * graphic of whatever class. Bitmaps reach files and streams by way of the BMP and PNG codecs,
 * whole images at a time. A metafile is filled by drawing on its canvas and freeing that canvas;
 * until then the records sit in the recording context and the metafile is unchanged. Playback maps
 * each recorded coordinate into the target rectangle. Edits end in Changed, which the holder hooks
 * so that its owner hears of changes inside the graphic.
 */
#include "platform/graphics/bitmap.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/base/strings.h"
#include "platform/classes/streams.h"
#include "platform/graphics/image_codecs.h"

namespace quillary {
namespace {

// The rest of a stream, bounded by what the stream says it holds.
std::vector<Byte> ReadRest(TStream* aStream) {
  // Counts from the current position, so an image may follow other data in the stream. A position
  // past the end gives a negative size; that and anything above 2 GiB is refused before memory is
  // allocated. The stream is left at its end, whatever length the image itself claims.
  const Int64 size = aStream->Size() - aStream->Position();
  if (size < 0 || size > (Int64(1) << 31)) throw EInvalidGraphic(String(u"The image data is too large"));
  std::vector<Byte> data(static_cast<size_t>(size));
  if (size) aStream->ReadBuffer(data.data(), size);
  return data;
}

void WriteAll(TStream* aStream, const std::vector<Byte>& aData) {
  if (!aData.empty()) aStream->WriteBuffer(aData.data(), Int64(aData.size()));
}

// Never returns, which lets callers go on to use what they have just checked. "a.TIF" is reported
// as (.tif), a name without an extension as (.).
[[noreturn]] void UnknownExtension(const String& aFileName) {
  throw EInvalidGraphic(String(u"Unknown picture file extension (.") + GraphicExtension(aFileName) + u")");
}

}  // namespace

String GraphicExtension(const String& aFileName) {
  size_t slash = aFileName.find_last_of(u"/\\");
  size_t dot = aFileName.rfind(u'.');
  // A dot before the last separator belongs to a folder: in "a.b/c" the dot is at 1 and the slash
  // at 3, so the result is empty. "x.tar.PNG" gives "png".
  if (dot == String::npos || (slash != String::npos && dot < slash)) return String();
  return LowerCase(aFileName.substr(dot + 1));
}

// ---- TGraphic

void TGraphic::SetTransparent(bool aValue) {
  if (aValue == FTransparent) return;
  FTransparent = aValue;
  Changed();
}

// Setting True counts as a change and fires OnChange; setting False only clears the flag,
// silently.
void TGraphic::SetModified(bool aValue) {
  if (aValue)
    Changed();
  else
    FModified = false;
}

void TGraphic::Changed() {
  // Set before the event, so a handler that asks Modified already sees True.
  FModified = true;
  if (FOnChange) FOnChange(this);
}

void TGraphic::LoadFromFile(const String& aFileName) {
  TFileStream stream(aFileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TGraphic::SaveToFile(const String& aFileName) {
  TFileStream stream(aFileName, fmCreate);
  SaveToStream(&stream);
}

// ---- TBitmap

TBitmap::TBitmap() : FCanvas(MakeOwned<TCanvas>()) {
  // The canvas keeps a pointer to FDC, so FDC must stay the same object for the bitmap's whole
  // life. Assign and LoadDecoded therefore refill it.
  FCanvas->SetHandle(&FDC);
}

TBitmap::TBitmap(Integer aWidth, Integer aHeight) : TBitmap() {
  SetSize(aWidth, aHeight);
}

void TBitmap::BeforeDestruction() {
  // Detaches the canvas while FDC still exists, so it holds no pointer into a bitmap that is being
  // torn down.
  FCanvas->SetHandle(nullptr);
  TGraphic::BeforeDestruction();
}

void TBitmap::Assign(TPersistent* Source) {
  if (auto* b = Is<TBitmap>(Source) ? static_cast<TBitmap*>(Source) : nullptr) {
    // Without this test the resize to nothing below would wipe the very pixels about to be copied.
    if (b == this) return;
    // Going through zero drops the old pixels instead of carrying them into the new size. The
    // final size must be set before the pixels are copied, because the pixel store does not bring
    // its width and height along.
    FDC.Resize(0, 0);
    FDC.Resize(b->Width(), b->Height());
    FDC.Pixels() = b->FDC.Pixels();
    FDC.SetPixelsPerInch(b->FDC.PixelsPerInchX(), b->FDC.PixelsPerInchY());
    FPixelFormat = b->FPixelFormat;
    FTransparentColor = b->FTransparentColor;
    FTransparentMode = b->FTransparentMode;
    // Raises OnChange by itself when the flag differs, so such an assignment notifies twice. The
    // pixels and colours are already in place by then.
    if (b->Transparent() != Transparent()) TGraphic::SetTransparent(b->Transparent());
    Changed();
    return;
  }
  if (Source && Source->InheritsFrom(TGraphic::StaticClass())) {
    // Any other graphic is drawn onto a white bitmap of its size.
    auto* g = static_cast<TGraphic*>(Source);
    SetSize(0, 0);
    SetSize(g->Width(), g->Height());
    // White shows wherever the graphic leaves pixels unpainted. The canvas keeps this white solid
    // brush afterwards.
    FCanvas->Brush()->SetColor(clWhite);
    FCanvas->Brush()->SetStyle(bsSolid);
    FCanvas->FillRect(TRect{0, 0, Width(), Height()});
    FCanvas->Draw(0, 0, g);
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

void TBitmap::SetSize(Integer aWidth, Integer aHeight) {
  if (aWidth == Width() && aHeight == Height()) return;
  // Negative sizes count as 0.
  FDC.Resize(std::max(aWidth, 0), std::max(aHeight, 0));
  Changed();
}

Integer TBitmap::BitsPerPixel() const {
  // This is the nominal depth handed to the BMP encoder, not how pixels are stored. 15-bit pixels
  // occupy 16 bits; pf32bit, pfDevice and whatever else is not listed give 32.
  switch (FPixelFormat) {
    case pf1bit:
      return 1;
    case pf4bit:
      return 4;
    case pf8bit:
      return 8;
    case pf15bit:
    case pf16bit:
      return 16;
    case pf24bit:
      return 24;
    default:
      return 32;
  }
}

TColor TBitmap::TransparentColor() const {
  if (FTransparentMode == tmFixed && FTransparentColor != clDefault) return FTransparentColor;
  // There is no corner pixel to sample, so the answer is the "not set" colour.
  if (Empty()) return clDefault;
  const uint32_t p = FDC.ScanLine(Height() - 1)[0];
  // Swaps red and blue and drops alpha, as TColor keeps red in the low byte: 0xFF112233 becomes
  // 0x332211.
  return TColor((p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16);
}

void TBitmap::SetTransparentColor(TColor aValue) {
  if (aValue == FTransparentColor) return;
  FTransparentColor = aValue;
  // The mode follows from the colour: tmFixed goes with a real colour and tmAuto with clDefault.
  // SetTransparentMode also works through here, which keeps the two fields in step.
  FTransparentMode = aValue == clDefault ? tmAuto : tmFixed;
  Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode aValue) {
  if (aValue == FTransparentMode) return;
  // Choosing tmFixed freezes the corner colour of this moment, so later painting there no longer
  // changes it. On an empty bitmap that colour is clDefault, nothing is stored and the mode stays
  // tmAuto.
  if (aValue == tmAuto)
    SetTransparentColor(clDefault);
  else
    SetTransparentColor(TransparentColor());
}

void TBitmap::LoadFromFile(const String& aFileName) {
  const String ext = GraphicExtension(aFileName);
  // The extension alone picks the decoder, and it is checked before the file is touched.
  if (ext != u"bmp" && ext != u"png") UnknownExtension(aFileName);
  TFileStream stream(aFileName, fmOpenRead | fmShareDenyWrite);
  if (ext == u"png")
    LoadFromPNGStream(&stream);
  else
    LoadFromStream(&stream);
}

void TBitmap::SaveToFile(const String& aFileName) {
  // PixelFormat matters for BMP output only; the PNG encoder is given no depth.
  const String ext = GraphicExtension(aFileName);
  if (ext != u"bmp" && ext != u"png") UnknownExtension(aFileName);
  // Encode first, so that a failure leaves no half-written file behind.
  std::vector<Byte> data = ext == u"png" ? WritePNG(FDC) : WriteBMP(FDC, BitsPerPixel());
  TFileStream stream(aFileName, fmCreate);
  WriteAll(&stream, data);
}

void TBitmap::LoadDecoded(TStream* aStream, void (*aDecode)(const Byte*, size_t, TDeviceContext&)) {
  // Decoded aside first: a file that fails leaves the bitmap as it was.
  std::vector<Byte> data = ReadRest(aStream);
  TDeviceContext loaded;
  aDecode(data.data(), data.size(), loaded);
  FDC.Resize(0, 0);
  FDC.Resize(loaded.Width(), loaded.Height());
  // Swapping hands over the decoded pixels without a copy; the resize before it supplies the
  // dimensions that go with them. PixelFormat and the transparency settings stay, so in tmAuto the
  // transparent colour now comes from the new image's corner.
  FDC.Pixels().swap(loaded.Pixels());
  Changed();
}

void TBitmap::LoadFromStream(TStream* aStream) { LoadDecoded(aStream, ReadBMP); }

void TBitmap::SaveToStream(TStream* aStream) {
  // The encoding is complete before the first byte is written, so a failing encoder leaves the
  // stream as it was.
  WriteAll(aStream, WriteBMP(FDC, BitsPerPixel()));
}

void TBitmap::LoadFromPNGStream(TStream* aStream) { LoadDecoded(aStream, ReadPNG); }

void TBitmap::SavePNGToStream(TStream* aStream) {
  WriteAll(aStream, WritePNG(FDC));
}

void TBitmap::Draw(TCanvas* aCanvas, const TRect& aRect) {
  HDC dc = aCanvas->Handle();
  if (!dc || Empty()) return;
  // The canvas's CopyMode applies to the opaque path only; the transparent one leaves out pixels
  // of the key colour.
  if (Transparent())
    dc->TransparentBlt(aRect, &FDC, TRect{0, 0, Width(), Height()}, ColorToRGB(TransparentColor()));
  else
    dc->StretchBlt(aRect.Left, aRect.Top, aRect.Width(), aRect.Height(), &FDC, 0, 0, Width(), Height(),
                   aCanvas->CopyMode());
}

// ---- TMetafile and its recording context

struct TMetafileMap {
  double SX = 1, SY = 1;
  Integer OX = 0, OY = 0;
  Integer X(Integer aX) const { return OX + Integer(std::lround(aX * SX)); }
  Integer Y(Integer aY) const { return OY + Integer(std::lround(aY * SY)); }
  TPoint P(TPoint aP) const { return TPoint{X(aP.X), Y(aP.Y)}; }
  TRect R(const TRect& aR) const { return TRect{X(aR.Left), Y(aR.Top), X(aR.Right), Y(aR.Bottom)}; }
  std::vector<TPoint> Points(const std::vector<TPoint>& aPoints) const {
    std::vector<TPoint> out;
    out.reserve(aPoints.size());
    for (const TPoint& p : aPoints) out.push_back(P(p));
    return out;
  }
};

// Never altered once recorded, which is why metafiles can share records through pointers to const.
struct TMetafileRecord {
  TDCPen Pen;
  TDCBrush Brush;
  TDCFont Font;
  Cardinal TextColor = 0, BkColor = 0;
  Integer BkMode = OPAQUE;
  // Captures the unscaled arguments by value, so one record can be replayed at any size, any
  // number of times.
  std::function<void(TDeviceContext&, const TMetafileMap&)> Play;
};

// Records every drawing call with the state it was made in; measures text like the reference
// device.
class TMetafileContext : public TDeviceContext {
 public:
  explicit TMetafileContext(HDC aReference) {
    // Without a reference device the context keeps the resolution it was built with.
    if (aReference) SetPixelsPerInch(aReference->PixelsPerInchX(), aReference->PixelsPerInchY());
  }
  std::vector<std::shared_ptr<const TMetafileRecord>> Records;
  TRect Bounds;

  void MoveTo(Integer aX, Integer aY) override {
    // Keeps this context's own pen position current, since LineTo reads it while recording. A move
    // marks nothing, so its extent is empty.
    TDeviceContext::MoveTo(aX, aY);
    Add([=](TDeviceContext& dc, const TMetafileMap& m) { dc.MoveTo(m.X(aX), m.Y(aY)); }, {});
  }
  void LineTo(Integer aX, Integer aY) override {
    const TPoint from = PenPos();
    // Called on the base class so that only the position changes; the overridden MoveTo would add
    // a second record.
    TDeviceContext::MoveTo(aX, aY);
    // The start pixel is drawn and the end pixel is not, hence the + 1 on the start alone. From
    // (0, 0) to (10, 0) the bounds reach 10 by 1.
    Add([=](TDeviceContext& dc, const TMetafileMap& m) { dc.LineTo(m.X(aX), m.Y(aY)); },
        {{from.X + 1, from.Y + 1}, {aX, aY}});
  }
  void Polyline(const std::vector<TPoint>& aPoints) override {
    Add([=](TDeviceContext& dc, const TMetafileMap& m) { dc.Polyline(m.Points(aPoints)); }, aPoints);
  }
  void Rectangle(const TRect& aRect) override {
    Add([=](TDeviceContext& dc, const TMetafileMap& m) { dc.Rectangle(m.R(aRect)); }, Corners(aRect));
  }
  void RoundRect(const TRect& aRect, Integer aW, Integer aH) override {
    Add(
        [=](TDeviceContext& dc, const TMetafileMap& m) {
          // Corner sizes are lengths, so they are scaled without the origin. SetClipShape treats
          // its corner the same way.
          dc.RoundRect(m.R(aRect), Integer(std::lround(aW * m.SX)), Integer(std::lround(aH * m.SY)));
        },
        Corners(aRect));
  }
  void Ellipse(const TRect& aRect) override {
    Add([=](TDeviceContext& dc, const TMetafileMap& m) { dc.Ellipse(m.R(aRect)); }, Corners(aRect));
  }
  void Polygon(const std::vector<TPoint>& aPoints) override {
    Add([=](TDeviceContext& dc, const TMetafileMap& m) { dc.Polygon(m.Points(aPoints)); }, aPoints);
  }
  void FillRect(const TRect& aRect) override {
    Add([=](TDeviceContext& dc, const TMetafileMap& m) { dc.FillRect(m.R(aRect)); }, Corners(aRect));
  }
  void FrameRect(const TRect& aRect) override {
    Add([=](TDeviceContext& dc, const TMetafileMap& m) { dc.FrameRect(m.R(aRect)); }, Corners(aRect));
  }
  void FloodFill(Integer aX, Integer aY, Cardinal aColor, bool aSurface) override {
    Add([=](TDeviceContext& dc, const TMetafileMap& m) { dc.FloodFill(m.X(aX), m.Y(aY), aColor, aSurface); },
        {{aX, aY}});
  }
  void GradientFill(const TRect& aRect, Cardinal aStart, Cardinal aEnd, bool aHorizontal) override {
    Add([=](TDeviceContext& dc,
            const TMetafileMap& m) { dc.GradientFill(m.R(aRect), aStart, aEnd, aHorizontal); },
        Corners(aRect));
  }
  void SetPixel(Integer aX, Integer aY, Cardinal aColor) override {
    Add(
        [=](TDeviceContext& dc, const TMetafileMap& m) {
          // Played as a filled block, so that enlarging leaves no gaps and shrinking loses no
          // pixel. At SX = 3, x = 2 covers 6 to 9; at SX = 0.25 both edges of x = 2 map to 1, and
          // the maximum widens the block to 1 to 2.
          dc.FillRect(TRect{m.X(aX), m.Y(aY), std::max(m.X(aX + 1), m.X(aX) + 1),
                            std::max(m.Y(aY + 1), m.Y(aY) + 1)});
        },
        {{aX, aY}, {aX + 1, aY + 1}}, true, aColor);
  }
  void SetClipRect(const TRect& aRect) override {
    // The base call keeps this context's own clip current during recording; the record repeats the
    // step in sequence on playback. Clipping adds nothing to the bounds.
    TDeviceContext::SetClipRect(aRect);
    Add([=](TDeviceContext& dc, const TMetafileMap& m) { dc.SetClipRect(m.R(aRect)); }, {});
  }
  void SetClipShape(TDCShape aShape, const TRect& aRect, TPoint aCorner) override {
    TDeviceContext::SetClipShape(aShape, aRect, aCorner);
    Add(
        [=](TDeviceContext& dc, const TMetafileMap& m) {
          dc.SetClipShape(
              aShape, m.R(aRect),
              TPoint{Integer(std::lround(aCorner.X * m.SX)), Integer(std::lround(aCorner.Y * m.SY))});
        },
        {});
  }
  void SetClipPolygon(const std::vector<TPoint>& aPoints) override {
    TDeviceContext::SetClipPolygon(aPoints);
    Add([=](TDeviceContext& dc, const TMetafileMap& m) { dc.SetClipPolygon(m.Points(aPoints)); }, {});
  }
  void ExcludeClipRect(const TRect& aRect) override {
    TDeviceContext::ExcludeClipRect(aRect);
    Add([=](TDeviceContext& dc, const TMetafileMap& m) { dc.ExcludeClipRect(m.R(aRect)); }, {});
  }
  void ResetClip() override {
    TDeviceContext::ResetClip();
    Add([](TDeviceContext& dc, const TMetafileMap&) { dc.ResetClip(); }, {});
  }
  void TextOut(Integer aX, Integer aY, const String& aText, const TRect* aClip, bool aOpaqueRect) override {
    // The rectangle behind aClip may be gone by playback, so its value is captured, with a flag to
    // stand for nil.
    const bool clip = aClip != nullptr;
    const TRect c = clip ? *aClip : TRect{};
    // Measured with the current font at the reference resolution, and used only to grow the
    // bounds.
    const TSize size = GetTextExtent(aText);
    Add(
        [=](TDeviceContext& dc, const TMetafileMap& m) {
          TRect mapped = m.R(c);
          dc.TextOut(m.X(aX), m.Y(aY), aText, clip ? &mapped : nullptr, aOpaqueRect);
        },
        {{aX, aY}, {aX + size.cx, aY + size.cy}});
  }
  void StretchBlt(Integer aX, Integer aY, Integer aW, Integer aH, const TDeviceContext* aSource, Integer aSX,
                  Integer aSY, Integer aSW, Integer aSH, Cardinal aRop) override {
    // The source's pixels are kept, so the recording does not depend on the source living on.
    auto copy = std::make_shared<TDeviceContext>();
    Integer sx = aSX, sy = aSY;
    if (aSource && aSource->HasSurface() && aSW && aSH) {
      // Negative sizes mean a mirrored copy, so the corners are sorted first and only the part
      // used is kept. With aSX = 20 and aSW = -5, columns 15 to 20 are copied and sx becomes 5;
      // the unchanged aSW of -5 then still mirrors.
      const TRect s{std::min(aSX, aSX + aSW), std::min(aSY, aSY + aSH), std::max(aSX, aSX + aSW),
                    std::max(aSY, aSY + aSH)};
      copy->Resize(s.Width(), s.Height());
      copy->BitBlt(0, 0, s.Width(), s.Height(), aSource, s.Left, s.Top, SRCCOPY);
      sx = aSX - s.Left;
      sy = aSY - s.Top;
    }
    Add(
        [=](TDeviceContext& dc, const TMetafileMap& m) {
          // Sizes are differences of mapped edges, so neighbouring images meet exactly. At SX =
          // 0.5, x = 3 with width 3 runs from 2 to 3, just where an image at 6 begins; rounding
          // the width by itself would give 2 and an overlap.
          dc.StretchBlt(m.X(aX), m.Y(aY), m.X(aX + aW) - m.X(aX), m.Y(aY + aH) - m.Y(aY), copy.get(), sx, sy,
                        aSW, aSH, aRop);
        },
        {{aX, aY}, {aX + aW, aY + aH}});
  }
  void TransparentBlt(const TRect& aDest, const TDeviceContext* aSource, const TRect& aSourceRect,
                      Cardinal aTransparent) override {
    auto copy = std::make_shared<TDeviceContext>();
    if (aSource && aSource->HasSurface()) {
      // The whole source is kept, so aSourceRect stays valid as it is.
      copy->Resize(aSource->Width(), aSource->Height());
      copy->BitBlt(0, 0, aSource->Width(), aSource->Height(), aSource, 0, 0, SRCCOPY);
    }
    Add([=](TDeviceContext& dc,
            const TMetafileMap& m) { dc.TransparentBlt(m.R(aDest), copy.get(), aSourceRect, aTransparent); },
        Corners(aDest));
  }

 private:
  // Two opposite corners are enough, as the bounds take only the largest coordinates.
  static std::vector<TPoint> Corners(const TRect& aR) { return {{aR.Left, aR.Top}, {aR.Right, aR.Bottom}}; }

  void Add(std::function<void(TDeviceContext&, const TMetafileMap&)> aPlay,
           const std::vector<TPoint>& aExtent, bool aSolid = false, Cardinal aColor = 0) {
    auto r = std::make_shared<TMetafileRecord>();
    // The state is copied now, so later pen, brush or font changes affect later records only.
    r->Pen = Pen();
    r->Brush = Brush();
    // SetPixel brings its own colour, which must not depend on the brush selected on the canvas.
    if (aSolid) {
      r->Brush = TDCBrush{};
      r->Brush.Color = aColor;
    }
    r->Font = Font();
    r->TextColor = TextColor();
    r->BkColor = BkColor();
    r->BkMode = BkMode();
    r->Play = std::move(aPlay);
    Records.push_back(std::move(r));
    // Only Right and Bottom grow, so the picture's size is measured from the origin; drawing at
    // negative coordinates does not enlarge it.
    for (const TPoint& p : aExtent) {
      Bounds.Right = std::max(Bounds.Right, p.X);
      Bounds.Bottom = std::max(Bounds.Bottom, p.Y);
    }
  }
};

void TMetafile::Assign(TPersistent* Source) {
  if (auto* m = Is<TMetafile>(Source) ? static_cast<TMetafile*>(Source) : nullptr) {
    if (m == this) return;
    // Copies pointers, not records; they are immutable, so both metafiles can play them.
    FRecords = m->FRecords;
    FWidth = m->FWidth;
    FHeight = m->FHeight;
    FCreatedBy = m->FCreatedBy;
    FDescription = m->FDescription;
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

void TMetafile::SetWidth(Integer aValue) {
  if (aValue == FWidth) return;
  // The records are untouched; the size only sets the scale in Draw. A recording 100 wide that is
  // set to 50 plays twice as large into the same rectangle.
  FWidth = std::max(aValue, 0);
  Changed();
}

void TMetafile::SetHeight(Integer aValue) {
  if (aValue == FHeight) return;
  FHeight = std::max(aValue, 0);
  Changed();
}

void TMetafile::Clear() {
  FRecords.clear();
  FWidth = FHeight = 0;
  FCreatedBy.clear();
  FDescription.clear();
  Changed();
}

void TMetafile::LoadFromStream(TStream*) {
  throw EInvalidGraphicOperation(String(u"Metafiles cannot be read from streams"));
}

void TMetafile::SaveToStream(TStream*) {
  throw EInvalidGraphicOperation(String(u"Metafiles cannot be written to streams"));
}

void TMetafile::Draw(TCanvas* aCanvas, const TRect& aRect) {
  HDC dc = aCanvas->Handle();
  if (!dc || FRecords.empty()) return;
  TMetafileMap map;
  // A width of 200 drawn into 50 pixels gives 0.25, so a recorded x of 100 lands 25 to the right
  // of aRect.Left. A zero size would divide by zero and plays unscaled instead.
  map.SX = FWidth ? double(aRect.Width()) / FWidth : 1.0;
  map.SY = FHeight ? double(aRect.Height()) / FHeight : 1.0;
  map.OX = aRect.Left;
  map.OY = aRect.Top;
  // The target's own state comes back after the playback.
  const TDCPen pen = dc->Pen();
  const TDCBrush brush = dc->Brush();
  const TDCFont font = dc->Font();
  const Cardinal text = dc->TextColor(), back = dc->BkColor();
  const Integer mode = dc->BkMode();
  const TPoint pos = dc->PenPos();
  const bool clipped = dc->HasClip();
  const TRect clip = dc->ClipBox();
  for (const auto& r : FRecords) {
    TDCPen p = r->Pen;
    // Widths of 0 and 1 stay as they are; wider pens follow the horizontal scale but never drop
    // below 1, so 3 at 0.25 becomes 1.
    if (p.Width > 1) p.Width = std::max<Integer>(1, Integer(std::lround(p.Width * map.SX)));
    dc->SetPen(p);
    dc->SetBrush(r->Brush);
    TDCFont f = r->Font;
    // The sign survives scaling: -16 at 0.5 becomes -8.
    f.Height = Integer(std::lround(f.Height * map.SY));
    dc->SelectFont(f);
    dc->SetTextColor(r->TextColor);
    dc->SetBkColor(r->BkColor);
    dc->SetBkMode(r->BkMode);
    // Must come last, because the closure draws with whatever state is selected.
    r->Play(*dc, map);
  }
  dc->SetPen(pen);
  dc->SetBrush(brush);
  dc->SelectFont(font);
  dc->SetTextColor(text);
  dc->SetBkColor(back);
  dc->SetBkMode(mode);
  dc->MoveTo(pos.X, pos.Y);
  // A figure the target clipped to comes back as its bounds.
  if (clipped)
    dc->SetClipRect(clip);
  else
    dc->ResetClip();
}

TMetafileCanvas::TMetafileCanvas(TMetafile* aMetafile, HDC aReferenceDevice)
    : TMetafileCanvas(aMetafile, aReferenceDevice, String(), String()) {}

TMetafileCanvas::TMetafileCanvas(TMetafile* aMetafile, HDC aReferenceDevice, const String& aCreatedBy,
                                 const String& aDescription)
    : FMetafile(aMetafile),
      FContext(std::make_unique<TMetafileContext>(aReferenceDevice)),
      FCreatedBy(aCreatedBy),
      FDescription(aDescription) {}

// Defined here, where TMetafileContext is complete, as the unique_ptr needs that to delete it.
TMetafileCanvas::~TMetafileCanvas() = default;

void TMetafileCanvas::CreateHandle() {
  // The canvas only borrows the context; FContext remains its owner.
  SetHandle(FContext.get());
}

// The metafile is held by plain pointer and must still exist when the canvas is freed. The handle
// is detached first, then the recording replaces the metafile's earlier records; it is not
// appended to them.
void TMetafileCanvas::BeforeDestruction() {
  SetHandle(nullptr);
  if (FMetafile) {
    FMetafile->FRecords = std::move(FContext->Records);
    // The drawn bounds serve only when neither dimension was set; one preset dimension keeps both
    // as they are.
    if (FMetafile->FWidth == 0 && FMetafile->FHeight == 0) {
      FMetafile->FWidth = FContext->Bounds.Right;
      FMetafile->FHeight = FContext->Bounds.Bottom;
    }
    FMetafile->FCreatedBy = FCreatedBy;
    FMetafile->FDescription = FDescription;
    // Comes after the other fields are filled, so handlers see the finished metafile.
    FMetafile->Changed();
  }
  TCanvas::BeforeDestruction();
}

// ---- TPicture

namespace {

struct TFileFormat {
  String Description;
  TGraphicClass Class;
};

struct TFileFormats {
  std::mutex Lock;
  std::map<String, TFileFormat> ByExtension;
};

TFileFormats& FileFormats() {
  // Never deleted, so formats can still be looked up or unregistered while other static objects
  // are being destroyed.
  static TFileFormats* formats = new TFileFormats;
  return *formats;
}

}  // namespace

void TPicture::RegisterFileFormat(const String& aExtension, const String& aDescription,
                                  TGraphicClass aClass) {
  TFileFormats& f = FileFormats();
  std::lock_guard<std::mutex> guard(f.Lock);
  // Keys are lower case, and a later registration for the same extension replaces the earlier one.
  f.ByExtension[LowerCase(aExtension)] = TFileFormat{aDescription, aClass};
}

void TPicture::UnregisterGraphicClass(TGraphicClass aClass) {
  TFileFormats& f = FileFormats();
  std::lock_guard<std::mutex> guard(f.Lock);
  // Removes each extension registered for exactly this class; classes derived from it stay.
  std::erase_if(f.ByExtension, [&](const auto& e) { return e.second.Class == aClass; });
}

TGraphicClass TPicture::GraphicClassForExtension(const String& aExtension) {
  TFileFormats& f = FileFormats();
  std::lock_guard<std::mutex> guard(f.Lock);
  auto it = f.ByExtension.find(LowerCase(aExtension));
  return it == f.ByExtension.end() ? nullptr : it->second.Class;
}

void TPicture::BeforeDestruction() {
  if (FGraphic) FGraphic->SetOnChange(nullptr);
  TPersistent::BeforeDestruction();
}

// The one place where the held graphic is replaced. The old graphic is unhooked before it is let
// go, and the new one's OnChange is overwritten with the picture's own, so outside listeners
// belong on the picture. It notifies even when the picture becomes empty.
void TPicture::Take(TOwned<TGraphic> aGraphic) {
  if (FGraphic) FGraphic->SetOnChange(nullptr);
  FGraphic = std::move(aGraphic);
  if (FGraphic) FGraphic->SetOnChange(MakeMethod<&TPicture::Changed>(this));
  Changed(this);
}

void TPicture::Changed(TObject*) {
  // Listeners receive the picture as sender, not the graphic that changed.
  if (FOnChange) FOnChange(this);
}

void TPicture::SetGraphic(TGraphic* aValue) {
  if (!aValue) {
    Take(nullptr);
    return;
  }
  // The copy has the same class as aValue and is finished before Take. A failing Assign thus
  // leaves the picture unchanged, and passing the picture's own graphic works.
  TOwned<TGraphic> copy(static_cast<TGraphic*>(aValue->ClassType().Create()));
  copy->Assign(aValue);
  Take(std::move(copy));
}

TBitmap* TPicture::Bitmap() {
  // Asking can discard a graphic of another kind and fire OnChange. The picture owns the result,
  // which lasts until the graphic is next replaced.
  if (!Is<TBitmap>(FGraphic.get())) Take(MakeOwned<TBitmap>());
  return static_cast<TBitmap*>(FGraphic.get());
}

TMetafile* TPicture::Metafile() {
  if (!Is<TMetafile>(FGraphic.get())) Take(MakeOwned<TMetafile>());
  return static_cast<TMetafile*>(FGraphic.get());
}

TBitmap* TPicture::HeldBitmap() const {
  return Is<TBitmap>(FGraphic.get()) ? static_cast<TBitmap*>(FGraphic.get()) : nullptr;
}

TMetafile* TPicture::HeldMetafile() const {
  return Is<TMetafile>(FGraphic.get()) ? static_cast<TMetafile*>(FGraphic.get()) : nullptr;
}

void TPicture::LoadFromFile(const String& aFileName) {
  TGraphicClass c = GraphicClassForExtension(GraphicExtension(aFileName));
  if (!c || !c->CanCreate()) UnknownExtension(aFileName);
  TOwned<TGraphic> graphic(static_cast<TGraphic*>(c->Create()));
  // Loaded before it is hooked up: a failure keeps the old graphic, and a success notifies once,
  // from Take.
  graphic->LoadFromFile(aFileName);
  Take(std::move(graphic));
}

void TPicture::SaveToFile(const String& aFileName) {
  if (FGraphic) FGraphic->SaveToFile(aFileName);
}

void TPicture::Assign(TPersistent* Source) {
  if (!Source) {
    SetGraphic(nullptr);
  } else if (auto* p = Is<TPicture>(Source) ? static_cast<TPicture*>(Source) : nullptr) {
    if (p != this) SetGraphic(p->Graphic());
  } else if (Source->InheritsFrom(TGraphic::StaticClass())) {
    SetGraphic(static_cast<TGraphic*>(Source));
  } else {
    TPersistent::Assign(Source);
  }
}

void TPicture::AssignTo(TPersistent* Dest) {
  // Dest does the conversion in its own Assign, so a metafile given to a bitmap is drawn onto
  // white. An empty picture falls through to the base class.
  if (Dest && Dest->InheritsFrom(TGraphic::StaticClass()) && FGraphic)
    Dest->Assign(FGraphic.get());
  else
    TPersistent::AssignTo(Dest);
}

}  // namespace quillary
