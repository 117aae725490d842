/*
 * Keeps the drawing tools, font, pen and brush, and applies them to a device context through a
 * canvas. The tools report changes through a callback, but the canvas does not depend on it:
 * before drawing or measuring it copies the state of its three tools into the context. Drawing
 * calls are bracketed by the canvas's own changing and changed callbacks, while queries and
 * clipping go without them. Colours stay symbolic in the tools and are resolved to plain RGB on
 * the way to the context.
 */
#include "platform/graphics/graphics.h"

#include <cmath>

#include "platform/graphics/bitmap.h"
#include "platform/os/screen.h"

namespace quillary {
namespace {

// The headless desktop's system colours (RGB as TColor), by index.
constexpr TColor kSystemColors[] = {0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464,
                                    0x000000, 0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800,
                                    0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF,
                                    0x696969, 0xE3E3E3, 0x000000, 0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9,
                                    0xF2E4D7, 0xFF9933, 0xF0F0F0};

// MulDiv: 64-bit product, division rounded half away from zero.
Integer MulDiv(Integer aNumber, Integer aNumerator, Integer aDenominator) {
  if (aDenominator == 0) return -1;
  int64_t p = int64_t(aNumber) * aNumerator;
  // Adding half the divisor to absolute values rounds half away from zero, and the sign is put
  // back afterwards: 8 * 96 / 72 is (768 + 36) / 72 = 11.
  int64_t q = (std::abs(p) + std::abs(int64_t(aDenominator)) / 2) / std::abs(int64_t(aDenominator));
  return Integer((p < 0) != (aDenominator < 0) ? -q : q);
}

}  // namespace

Cardinal ColorToRGB(TColor aColor) {
  // With the system marker in the top byte, the low byte is an index into the table above; an
  // index past its end gives black.
  if ((Cardinal(aColor) & 0xFF000000u) == Cardinal(clSystemColor)) {
    Cardinal index = Cardinal(aColor) & 0xFF;
    return index < std::size(kSystemColors) ? Cardinal(kSystemColors[index]) : 0;
  }
  if (aColor == clNone) return 0;
  if (aColor == clDefault) return 0xFFFFFF;
  return Cardinal(aColor) & 0xFFFFFF;
}

void TGraphicsObject::Changed() {
  if (FOnChange) FOnChange(this);
}

// ---- TFont

TFont::TFont() : FPixelsPerInch(Screen().PixelsPerInch()) {
  // Eight points, stored negative to mean the em size: -11 at 96 pixels per inch.
  FHeight = -MulDiv(8, FPixelsPerInch, 72);
}

void TFont::Assign(TPersistent* Source) {
  if (auto* f = Is<TFont>(Source) ? static_cast<TFont*>(Source) : nullptr) {
    if (f == this) return;
    // This font keeps its own FPixelsPerInch, so the height may need converting: -13 at 96 is 10
    // points, which at 144 becomes -20.
    FName = f->FName;
    // The same point size on a device of another resolution.
    FHeight = f->FPixelsPerInch != FPixelsPerInch ? -MulDiv(f->Size(), FPixelsPerInch, 72) : f->FHeight;
    FStyle = f->FStyle;
    FColor = f->FColor;
    FCharset = f->FCharset;
    FPitch = f->FPitch;
    FOrientation = f->FOrientation;
    FQuality = f->FQuality;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

void TFont::SetName(const String& aValue) {
  if (aValue.empty() || aValue == FName) return;
  FName = aValue;
  Changed();
}

// Turns the stored height back into points: -11 at 96 gives (792 + 48) / 96 = 8. A positive height
// comes out as a negative size.
Integer TFont::Size() const {
  return -MulDiv(FHeight, 72, FPixelsPerInch);
}

// Going through SetHeight means that a size which rounds to the present height raises no change.
void TFont::SetSize(Integer aValue) {
  SetHeight(-MulDiv(aValue, FPixelsPerInch, 72));
}

void TFont::SetHeight(Integer aValue) {
  if (aValue == FHeight) return;
  FHeight = aValue;
  Changed();
}

// The height stays and no change is raised, so Size answers differently afterwards: -11 is 8
// points at 96 but 4 at 192. Zero and negative values are ignored, as Size divides by this field.
void TFont::SetPixelsPerInch(Integer aValue) {
  if (aValue > 0) FPixelsPerInch = aValue;
}

void TFont::SetStyle(TFontStyles aValue) {
  if (aValue == FStyle) return;
  FStyle = aValue;
  Changed();
}

void TFont::SetColor(TColor aValue) {
  if (aValue == FColor) return;
  FColor = aValue;
  Changed();
}

void TFont::SetCharset(TFontCharset aValue) {
  if (aValue == FCharset) return;
  FCharset = aValue;
  Changed();
}

void TFont::SetPitch(TFontPitch aValue) {
  if (aValue == FPitch) return;
  FPitch = aValue;
  Changed();
}

void TFont::SetOrientation(Integer aValue) {
  if (aValue == FOrientation) return;
  FOrientation = aValue;
  Changed();
}

void TFont::SetQuality(TFontQuality aValue) {
  if (aValue == FQuality) return;
  FQuality = aValue;
  Changed();
}

TDCFont TFont::DCFont() const {
  TDCFont f;
  f.Family = FName;
  f.Height = FHeight;
  f.Bold = FStyle.Contains(fsBold);
  f.Italic = FStyle.Contains(fsItalic);
  f.Underline = FStyle.Contains(fsUnderline);
  f.StrikeOut = FStyle.Contains(fsStrikeOut);
  f.Escapement = FOrientation;
  return f;
}

// ---- TPen

void TPen::Assign(TPersistent* Source) {
  if (auto* p = Is<TPen>(Source) ? static_cast<TPen*>(Source) : nullptr) {
    FColor = p->FColor;
    FMode = p->FMode;
    FStyle = p->FStyle;
    FWidth = p->FWidth;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

void TPen::SetColor(TColor aValue) {
  if (aValue == FColor) return;
  FColor = aValue;
  Changed();
}

void TPen::SetMode(TPenMode aValue) {
  if (aValue == FMode) return;
  FMode = aValue;
  Changed();
}

void TPen::SetStyle(TPenStyle aValue) {
  if (aValue == FStyle) return;
  FStyle = aValue;
  Changed();
}

void TPen::SetWidth(Integer aValue) {
  if (aValue < 0 || aValue == FWidth) return;
  FWidth = aValue;
  Changed();
}

// The colour is resolved here and not in SetColor, so the pen keeps the system colour it was given
// and looks it up at each use.
TDCPen TPen::DCPen() const {
  return TDCPen{ColorToRGB(FColor), FWidth, FStyle, FMode};
}

// ---- TBrush

void TBrush::Assign(TPersistent* Source) {
  if (auto* b = Is<TBrush>(Source) ? static_cast<TBrush*>(Source) : nullptr) {
    FColor = b->FColor;
    FStyle = b->FStyle;
    FBitmap = b->FBitmap;
    // Both brushes now share one pixel vector. It is const, and SetBitmap replaces the pointer
    // instead of writing through it, so neither brush can alter the other's pattern.
    FPattern = b->FPattern;
    FPatternWidth = b->FPatternWidth;
    FPatternHeight = b->FPatternHeight;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

void TBrush::SetColor(TColor aValue) {
  // On a clear brush even an equal colour goes on, because setting a colour also turns the brush
  // solid.
  if (aValue == FColor && FStyle != bsClear) return;
  FColor = aValue;
  if (FStyle == bsClear) FStyle = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle aValue) {
  if (aValue == FStyle) return;
  FStyle = aValue;
  Changed();
}

// The pattern is a snapshot in a vector of its own: later drawing on the bitmap does not reach it
// until SetBitmap is called again, even with the same bitmap. Null or an empty bitmap leaves no
// pattern.
void TBrush::SetBitmap(TBitmap* aValue) {
  FBitmap = aValue;
  FPattern.reset();
  FPatternWidth = FPatternHeight = 0;
  if (aValue && !aValue->Empty()) {
    FPattern = std::make_shared<const std::vector<uint32_t>>(aValue->Handle()->Pixels());
    FPatternWidth = aValue->Width();
    FPatternHeight = aValue->Height();
  }
  Changed();
}

TDCBrush TBrush::DCBrush() const {
  TDCBrush b;
  b.Color = ColorToRGB(FColor);
  b.Style = FStyle;
  b.Pattern = FPattern;
  b.PatternWidth = FPatternWidth;
  b.PatternHeight = FPatternHeight;
  return b;
}

// ---- TCanvas

TCanvas::TCanvas() : FFont(MakeOwned<TFont>()), FPen(MakeOwned<TPen>()), FBrush(MakeOwned<TBrush>()) {
  FFont->SetOnChange(MakeMethod<&TCanvas::ObjectChanged>(this));
  FPen->SetOnChange(MakeMethod<&TCanvas::ObjectChanged>(this));
  FBrush->SetOnChange(MakeMethod<&TCanvas::ObjectChanged>(this));
}

void TCanvas::BeforeDestruction() {
  // Detaches the tools first, so that a late change in one of them cannot call into a canvas being
  // destroyed.
  FFont->SetOnChange(nullptr);
  FPen->SetOnChange(nullptr);
  FBrush->SetOnChange(nullptr);
  TPersistent::BeforeDestruction();
}

// A changed tool needs no action here, since RequiredState sends the full state again before the
// next use.
void TCanvas::ObjectChanged(TObject*) {}

// FLockCount is touched only while FLock is held: raised after taking it, lowered before releasing
// it. An Unlock must match an earlier Lock or a TryLock that answered true.
void TCanvas::Lock() {
  FLock.lock();
  ++FLockCount;
}

void TCanvas::Unlock() {
  --FLockCount;
  FLock.unlock();
}

bool TCanvas::TryLock() {
  if (!FLock.try_lock()) return false;
  ++FLockCount;
  return true;
}

// The context is created on first use. If CreateHandle leaves FHandle null, the caller gets null
// and the next call tries again.
HDC TCanvas::Handle() {
  if (!FHandle) CreateHandle();
  return FHandle;
}

void TCanvas::SetHandle(HDC aValue) {
  FHandle = aValue;
}

// Has to run before drawing or measuring, because the context may still carry settings from
// another user of the same handle. Null means there is nothing to draw on.
HDC TCanvas::RequiredState() {
  HDC dc = Handle();
  if (!dc) return nullptr;
  dc->SetPen(FPen->DCPen());
  dc->SetBrush(FBrush->DCBrush());
  dc->SelectFont(FFont->DCFont());
  dc->SetTextColor(ColorToRGB(FFont->Color()));
  // A hatched brush leaves its background alone; so does text drawn with any but a solid brush.
  const bool solid = FBrush->Style() == bsSolid;
  // A brush that is not solid gets the inverted colour, 0x0000FF becoming 0xFFFF00; the mask
  // clears the top byte that ~ has set.
  dc->SetBkColor(solid ? ColorToRGB(FBrush->Color()) : ~ColorToRGB(FBrush->Color()) & 0xFFFFFF);
  dc->SetBkMode(solid ? OPAQUE : TRANSPARENT);
  return dc;
}

void TCanvas::Changing() {
  if (FOnChanging) FOnChanging(this);
}

void TCanvas::Changed() {
  if (FOnChange) FOnChange(this);
}

TPoint TCanvas::PenPos() {
  HDC dc = Handle();
  return dc ? dc->PenPos() : TPoint{};
}

TRect TCanvas::ClipRect() {
  HDC dc = Handle();
  return dc ? dc->ClipBox() : TRect{};
}

// Every drawing call: Changing, the operation on the prepared context, Changed.
#define QUILLARY_CANVAS_DRAW(op)    \
  do {                              \
    Changing();                     \
    if (HDC dc = RequiredState()) { \
      op;                           \
    }                               \
    Changed();                      \
  } while (0)

// Only the pen position moves and no pixel changes, so the two callbacks are left out.
void TCanvas::MoveTo(Integer X, Integer Y) {
  if (HDC dc = RequiredState()) dc->MoveTo(X, Y);
}

// As in the other calls built on the macro, Changed follows Changing even when there is no
// context, so handlers can rely on the pair.
void TCanvas::LineTo(Integer X, Integer Y) {
  QUILLARY_CANVAS_DRAW(dc->LineTo(X, Y));
}
void TCanvas::Polyline(const std::vector<TPoint>& Points) {
  QUILLARY_CANVAS_DRAW(dc->Polyline(Points));
}
void TCanvas::Polygon(const std::vector<TPoint>& Points) {
  QUILLARY_CANVAS_DRAW(dc->Polygon(Points));
}
void TCanvas::Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  QUILLARY_CANVAS_DRAW(dc->Rectangle(TRect{X1, Y1, X2, Y2}));
}
void TCanvas::RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3) {
  QUILLARY_CANVAS_DRAW(dc->RoundRect(TRect{X1, Y1, X2, Y2}, X3, Y3));
}
void TCanvas::Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  QUILLARY_CANVAS_DRAW(dc->Ellipse(TRect{X1, Y1, X2, Y2}));
}
void TCanvas::FillRect(const TRect& Rect) {
  QUILLARY_CANVAS_DRAW(dc->FillRect(Rect));
}
void TCanvas::FrameRect(const TRect& Rect) {
  QUILLARY_CANVAS_DRAW(dc->FrameRect(Rect));
}
void TCanvas::FloodFill(Integer X, Integer Y, TColor Color, TFillStyle FillStyle) {
  QUILLARY_CANVAS_DRAW(dc->FloodFill(X, Y, ColorToRGB(Color), FillStyle == fsSurface));
}
void TCanvas::GradientFill(const TRect& Rect, TColor StartColor, TColor EndColor, bool aHorizontal) {
  QUILLARY_CANVAS_DRAW(dc->GradientFill(Rect, ColorToRGB(StartColor), ColorToRGB(EndColor), aHorizontal));
}

TColor TCanvas::Pixels(Integer X, Integer Y) {
  HDC dc = Handle();
  if (!dc) return clNone;
  Cardinal c = dc->GetPixel(X, Y);
  return c == 0xFFFFFFFF ? TColor(-1) : TColor(c);
}

void TCanvas::SetPixels(Integer X, Integer Y, TColor Value) {
  QUILLARY_CANVAS_DRAW(dc->SetPixel(X, Y, ColorToRGB(Value)));
}

void TCanvas::TextOut(Integer X, Integer Y, const String& Text) {
  // The braces make two statements one macro argument. The pen ends behind the text: X = 10 with
  // an extent of 42 leaves it at 52.
  QUILLARY_CANVAS_DRAW({
    dc->TextOut(X, Y, Text);
    dc->MoveTo(X + dc->GetTextExtent(Text).cx, Y);
  });
}

void TCanvas::TextRect(const TRect& Rect, Integer X, Integer Y, const String& Text) {
  // The last argument uses the same solid-brush test as the background mode in RequiredState, so
  // the two agree.
  QUILLARY_CANVAS_DRAW(dc->TextOut(X, Y, Text, &Rect, FBrush->Style() == bsSolid));
}

TSize TCanvas::TextExtent(const String& Text) {
  // Handle alone would not do: the font has to be selected before the text is measured.
  HDC dc = RequiredState();
  return dc ? dc->GetTextExtent(Text) : TSize{};
}

TTextMetric TCanvas::TextMetrics() {
  HDC dc = RequiredState();
  return dc ? dc->GetTextMetrics() : TTextMetric{};
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
  if (!Canvas) return;
  HDC source = Canvas->RequiredState();
  QUILLARY_CANVAS_DRAW(dc->StretchBlt(Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), source, Source.Left,
                                      Source.Top, Source.Width(), Source.Height(), FCopyMode));
}

void TCanvas::Draw(Integer X, Integer Y, TGraphic* Graphic) {
  // An empty graphic ends here and raises no callbacks; StretchDraw itself tests for null alone.
  if (!Graphic || Graphic->Empty()) return;
  StretchDraw(TRect{X, Y, X + Graphic->Width(), Y + Graphic->Height()}, Graphic);
}

void TCanvas::StretchDraw(const TRect& Rect, TGraphic* Graphic) {
  if (!Graphic) return;
  Changing();
  // The graphic draws through this canvas, so canvas drawing calls it makes raise their own
  // callbacks inside this pair.
  if (RequiredState()) Graphic->Draw(this, Rect);
  Changed();
}

// Like the other clipping calls, this changes the context and records nothing in the canvas, so a
// context set later through SetHandle does not receive the clip.
void TCanvas::ClipTo(const TRect& Rect) {
  if (HDC dc = Handle()) dc->SetClipRect(Rect);
}

void TCanvas::ClipToShape(TDCShape Shape, const TRect& Rect, TPoint Corner) {
  if (HDC dc = Handle()) dc->SetClipShape(Shape, Rect, Corner);
}

void TCanvas::ClipToPolygon(const std::vector<TPoint>& Points) {
  if (HDC dc = Handle()) dc->SetClipPolygon(Points);
}

void TCanvas::ExcludeClipRect(const TRect& Rect) {
  if (HDC dc = Handle()) dc->ExcludeClipRect(Rect);
}

void TCanvas::ResetClip() {
  if (HDC dc = Handle()) dc->ResetClip();
}

void TCanvas::Refresh() {}

#undef QUILLARY_CANVAS_DRAW

void InitializeGraphics() {
  RegisterClasses({&TFont::StaticClass(), &TPen::StaticClass(), &TBrush::StaticClass(),
                   &TBitmap::StaticClass(), &TMetafile::StaticClass(), &TPicture::StaticClass()});
  // Both extensions lead to TBitmap, which is registered as a class just before.
  TPicture::RegisterFileFormat(u"bmp", u"Bitmaps", &TBitmap::StaticClass());
  TPicture::RegisterFileFormat(u"png", u"Portable Network Graphics", &TBitmap::StaticClass());
}

void FinalizeGraphics() {
  // File formats are withdrawn before the class they refer to; the classes then go in the reverse
  // of their registration order.
  TPicture::UnregisterGraphicClass(&TBitmap::StaticClass());
  for (const MetaClass* c : {&TPicture::StaticClass(), &TMetafile::StaticClass(), &TBitmap::StaticClass(),
                             &TBrush::StaticClass(), &TPen::StaticClass(), &TFont::StaticClass()})
    UnRegisterClass(*c);
}

}  // namespace quillary
