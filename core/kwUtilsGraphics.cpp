/*
 * Lists a device's fonts, draws off-screen or into a metafile at a device's resolution, and
 * paints, masks and rotates bitmaps. Bitmaps reach a canvas by being copied into a header and a
 * pixel buffer, which are then stretched onto the target. Transparent drawing builds on that path:
 * it renders picture and mask into two device-compatible canvases of equal size and combines them
 * on the destination with raster operations. Both canvas classes adjust their font before the
 * handle is made and again on changes. The two rotations share one geometry and one way of
 * preparing the target, and differ in the call that moves the pixels.
 */
#include "core/kwUtilsGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/base/strings.h"
#include "platform/os/screen.h"

namespace quillary {
namespace {

// Device-independent copies beyond this are refused: the product would not fit 32-bit sizes,
// and no page or picture we draw needs one.
constexpr Int64 kMaxDIBImageSize = Int64(1) << 30;

// Bits per pixel of the device-independent form: 16 and 32 become 24.
Integer DIBBitCount(const TBitmap* aBitmap) {
  const Integer bits = aBitmap->BitsPerPixel();
  return bits == 16 || bits == 32 ? 24 : bits;
}

TBitmapInfoHeader DIBHeader(const TBitmap* aBitmap, Int64& aImageSize) {
  TBitmapInfoHeader h;
  h.biWidth = aBitmap->Width();
  h.biHeight = aBitmap->Height();
  h.biBitCount = Word(DIBBitCount(aBitmap));
  // The product is formed in 64 bits and checked before it is narrowed to Cardinal, so the stored
  // size is never a wrapped one. The height counts without its sign.
  aImageSize = DIBScanLineBytes(h.biWidth, h.biBitCount) * std::abs(Int64(h.biHeight));
  if (aImageSize > kMaxDIBImageSize)
    throw EOutOfResources(String(u"The bitmap is too large for a device-independent copy"));
  h.biSizeImage = Cardinal(aImageSize);
  return h;
}

// Keeps a font's point size while it takes another resolution, so its pixel height follows.
void FollowResolution(TFont* aFont, Integer aPPI) {
  // A font that already matches is left untouched, so the repeated calls from the canvases cost
  // nothing.
  if (aPPI <= 0 || aFont->PixelsPerInch() == aPPI) return;
  // The size has to be read before the resolution changes and set again after it. A 12-point font
  // is 16 pixels high at 96 pixels per inch and 100 at 600.
  const Integer size = aFont->Size();
  aFont->SetPixelsPerInch(aPPI);
  aFont->SetSize(size);
}

Integer ColorDepthOf(HDC aDC) {
  return aDC ? aDC->ColorDepth() : 32;
}

struct TRotation {
  Single c, s;
  Integer width, height;
  Single dx, dy;
};

TRotation Rotation(const TBitmap* aBitmap, Integer aAngle, bool aAdjustSize) {
  const double theta = aAngle * M_PI / 180.0;
  TRotation r;
  r.c = Single(std::cos(theta));
  r.s = Single(std::sin(theta));
  const Single w = Single(aBitmap->Width()), h = Single(aBitmap->Height());
  if (aAdjustSize) {
    // The box around the turned picture: 200 x 100 at 30 degrees gives 0.866 * 200 + 0.5 * 100 =
    // 223 wide and 0.5 * 200 + 0.866 * 100 = 187 high.
    r.width = Integer(std::nearbyint(std::abs(r.c) * w + std::abs(r.s) * h));
    r.height = Integer(std::nearbyint(std::abs(r.s) * w + std::abs(r.c) * h));
  } else {
    r.width = aBitmap->Width();
    r.height = aBitmap->Height();
  }
  // Keeps the picture's centre in the centre of the new bitmap.
  r.dx = (Single(r.width) - w * r.c + h * r.s) / 2;
  // For 200 x 100 turned by 90 degrees into 100 x 200, dx is (100 - 0 + 100) / 2 = 100 and dy is
  // (200 - 200 - 0) / 2 = 0. The old centre (100, 50) then lands on (50, 100), the new centre.
  r.dy = (Single(r.height) - w * r.s - h * r.c) / 2;
  return r;
}

// A bitmap to rotate into: the source's transparency, filled with the background colour.
TOwned<TBitmap> RotationTarget(const TBitmap* aSource, const TRotation& aRotation, TColor aBackground) {
  auto target = MakeOwned<TBitmap>();
  target->SetPixelFormat(aSource->PixelFormat());
  target->SetTransparentColor(aSource->TransparentColor());
  target->SetTransparentMode(aSource->TransparentMode());
  target->SetTransparent(aSource->Transparent());
  target->Canvas()->Brush()->SetColor(aBackground);
  target->SetSize(aRotation.width, aRotation.height);
  // The fill comes after SetSize because it has to cover the final area; the rotated picture
  // leaves the corners of it showing.
  target->Canvas()->FillRect(TRect{0, 0, aRotation.width, aRotation.height});
  return target;
}

}  // namespace

// ---- fonts

TOwned<TkwFontList> TkwFontList::CreateList(HDC aDC) {
  TOwned<TkwFontList> list(new TkwFontList);
  // The protected constructor rules out making the list from outside, so it is built here with new
  // and AfterConstruction is called by hand before any face is added.
  list->AfterConstruction();
  list->Build(aDC);
  return list;
}

void TkwFontList::Build(HDC aDC) {
  for (const TFontFamilyInfo& face : EnumFontFamilies(aDC)) AddFace(face);
  // Sorting waits until all faces are in, because AddFace compares a face with the last line and
  // needs that line to be the one added last.
  Sort();
}

void TkwFontList::AddFace(const TFontFamilyInfo& aFace) {
  if (!aFace.Name.empty() && aFace.Name[0] == u'@') return;
  // Comparing with the last line alone merges repeats that arrive directly after one another,
  // which keeps one entry per run of equal names.
  if (Count() > 0 && AnsiSameText(Strings(Count() - 1), aFace.Name)) {
    if (TkwFontInfo* last = GetFontInfo(Count() - 1)) last->SetCharSet(DEFAULT_CHARSET);
    return;
  }
  auto info = MakeOwned<TkwFontInfo>();
  info->SetFontName(aFace.Name);
  // The mask keeps the three kind flags, bits 1, 2 and 4.
  info->SetFontType(aFace.FontType & 7);
  info->SetCharSet(aFace.CharSet);
  AddObject(aFace.Name, info.get());
  // The list owns the object once AddObject has returned. Until then info still holds it, so an
  // exception while adding frees it; without the release it would be freed twice.
  info.release();
}

TkwFontInfo* TkwFontList::GetFontInfo(Integer aIndex) const {
  TObject* o = Objects(aIndex);
  // An entry whose object is of another class answers null, so callers have to check the result.
  return Is<TkwFontInfo>(o) ? static_cast<TkwFontInfo*>(o) : nullptr;
}

// ---- device-compatible canvas

TkwDeviceCompatibleCanvas::TkwDeviceCompatibleCanvas(HDC aReferenceDC, Integer aWidth, Integer aHeight,
                                                     HPALETTE aPalette)
    : FReferenceDC(aReferenceDC), FWidth(std::max(aWidth, 0)), FHeight(std::max(aHeight, 0)) {
  FCompatibleDC = std::make_unique<TDeviceContext>(FWidth, FHeight);
  if (aReferenceDC)
    FCompatibleDC->SetPixelsPerInch(aReferenceDC->PixelsPerInchX(), aReferenceDC->PixelsPerInchY());
  else
    FCompatibleDC->SetPixelsPerInch(Screen().PixelsPerInch(), Screen().PixelsPerInch());
  FSavePalette = SelectPalette(FCompatibleDC.get(), aPalette ? aPalette : SystemPalette16(), false);
  // A separate flag is kept because the palette replaced above may itself be null; it tells
  // BeforeDestruction that there is something to put back.
  FRestorePalette = true;
  RealizePalette(FCompatibleDC.get());
  std::fill(FCompatibleDC->Pixels().begin(), FCompatibleDC->Pixels().end(), 0xFFFFFFFFu);
}

void TkwDeviceCompatibleCanvas::BeforeDestruction() {
  // The canvas lets go of the context before it is destroyed below, so it never holds a handle to
  // a freed one.
  SetHandle(nullptr);
  // The memory context goes with the canvas; it gets its own palette back first so that no
  // caller's palette stays selected in it.
  if (FRestorePalette) SelectPalette(FCompatibleDC.get(), FSavePalette, true);
  FCompatibleDC.reset();
  TCanvas::BeforeDestruction();
}

void TkwDeviceCompatibleCanvas::UpdateFont() {
  // The vertical resolution decides, as a font's size is a height. Without a reference device the
  // font keeps its own resolution.
  if (FReferenceDC) FollowResolution(Font(), FReferenceDC->PixelsPerInchY());
}

void TkwDeviceCompatibleCanvas::CreateHandle() {
  UpdateFont();
  SetHandle(FCompatibleDC.get());
}

void TkwDeviceCompatibleCanvas::Changing() {
  TCanvas::Changing();
  // A font assigned or altered after CreateHandle would otherwise keep its old resolution.
  UpdateFont();
}

void TkwDeviceCompatibleCanvas::RenderToDevice(const TRect& aDestRect, HPALETTE aPalette,
                                               Cardinal aCopyMode) {
  if (!FReferenceDC) return;
  HPALETTE old = nullptr;
  if (aPalette) {
    old = SelectPalette(FReferenceDC, aPalette, false);
    RealizePalette(FReferenceDC);
  }
  // The rectangle's size says how much is copied, always starting at the canvas's top-left corner,
  // so a smaller rectangle crops the picture instead of shrinking it.
  FReferenceDC->BitBlt(aDestRect.Left, aDestRect.Top, aDestRect.Width(), aDestRect.Height(),
                       FCompatibleDC.get(), 0, 0, aCopyMode);
  // The device belongs to the caller, so the palette it had before is selected again.
  if (aPalette) SelectPalette(FReferenceDC, old, false);
}

// ---- metafile canvas

TkwMetaFileCanvas::TkwMetaFileCanvas(TMetafile* AMetafile, HDC ReferenceDevice)
    : TMetafileCanvas(AMetafile, ReferenceDevice, AMetafile ? AMetafile->CreatedBy() : String(),
                      AMetafile ? AMetafile->Description() : String()) {
  const Integer screen = Screen().PixelsPerInch();
  FPixelsPerInch = ReferenceDevice
                       ? TPoint{ReferenceDevice->PixelsPerInchX(), ReferenceDevice->PixelsPerInchY()}
                       : TPoint{screen, screen};
}

void TkwMetaFileCanvas::UpdateDeviceContext() {
  FollowResolution(Font(), FPixelsPerInch.Y);
}

void TkwMetaFileCanvas::Changing() {
  TMetafileCanvas::Changing();
  UpdateDeviceContext();
}

void TkwMetaFileCanvas::CreateHandle() {
  UpdateDeviceContext();
  // The recording context is made on first use here, not in the constructor.
  TMetafileCanvas::CreateHandle();
}

// ---- device-independent drawing

void kwGetDIBSizes(const TBitmap* aBitmap, Cardinal& aInfoHeaderSize, Cardinal& aImageSize) {
  // Both sizes are cleared first, so a null bitmap reports 0 for each.
  aInfoHeaderSize = 0;
  aImageSize = 0;
  if (!aBitmap) return;
  Int64 image;
  const TBitmapInfoHeader h = DIBHeader(aBitmap, image);
  aInfoHeaderSize = Cardinal(sizeof(TBitmapInfoHeader) + DIBColorCount(h.biBitCount) * sizeof(TRGBQuad));
  aImageSize = Cardinal(image);
}

bool kwGetDIB(const TBitmap* aBitmap, HPALETTE aPalette, void* aBitmapInfo, void* aBits) {
  if (!aBitmap || !aBitmapInfo) return false;
  Int64 image;
  const TBitmapInfoHeader h = DIBHeader(aBitmap, image);
  // GetDIBits reads the wanted size and depth from this header, so it must be in place before the
  // call. Both buffers need at least the sizes kwGetDIBSizes reports for the same bitmap.
  std::memcpy(aBitmapInfo, &h, sizeof h);
  // The pixels go through a memory context compatible with the screen.
  TDeviceContext dc;
  if (aPalette) {
    SelectPalette(&dc, aPalette, false);
    RealizePalette(&dc);
  }
  return GetDIBits(&dc, *aBitmap->Handle(), 0, std::abs(h.biHeight), aBits, aBitmapInfo) > 0;
}

void kwDrawDIBitmap(TCanvas* aCanvas, const TRect& aRect, TBitmap* aBitmap, Cardinal aCopyMode) {
  if (!aCanvas || !aBitmap || aBitmap->Empty()) return;
  HDC dc = aCanvas->Handle();
  if (!dc) return;
  // Combining with AND needs the bitmap at the screen's own depth.
  TOwned<TBitmap> deviceCopy;
  const TBitmap* bitmap = aBitmap;
  if (aCopyMode == SRCAND) {
    deviceCopy = MakeOwned<TBitmap>(aBitmap->Width(), aBitmap->Height());
    // Both bitmaps have the same width and height, so the pixels can be copied as one block. The
    // caller's bitmap stays as it is.
    deviceCopy->Handle()->Pixels() = aBitmap->Handle()->Pixels();
    bitmap = deviceCopy.get();
  }
  // Bitmaps here carry no palette of their own: the system palette stands in.
  SelectPalette(dc, SystemPalette16(), false);
  RealizePalette(dc);
  // Our stretching takes the nearest pixel in every mode, so the halftone and colour-on-colour
  // choice has nothing to select.
  Cardinal headerSize, imageSize;
  // The sizes come from the bitmap actually drawn, which for SRCAND is the copy, and must be known
  // before the buffers are allocated.
  kwGetDIBSizes(bitmap, headerSize, imageSize);
  std::vector<Byte> header(headerSize), bits(imageSize);
  kwGetDIB(bitmap, nullptr, header.data(), bits.data());
  StretchDIBits(dc, aRect.Left, aRect.Top, aRect.Width(), aRect.Height(), 0, 0, bitmap->Width(),
                bitmap->Height(), bits.data(), bits.size(), header.data(), DIB_RGB_COLORS, aCopyMode);
}

void kwDrawTransparentDIBitmap(TCanvas* aCanvas, const TRect& aRect, TBitmap* aBitmap, Cardinal aCopyMode) {
  if (!aCanvas || !aBitmap || aBitmap->Empty()) return;
  HDC dc = aCanvas->Handle();
  if (!dc) return;
  if (!(dc->RasterCaps() & RC_STRETCHBLT)) {
    // A device that cannot stretch gets the bitmap opaque. This is the one path where aCopyMode
    // has an effect; the masked drawing below uses fixed operations.
    kwDrawDIBitmap(aCanvas, aRect, aBitmap, aCopyMode);
    return;
  }
  const Integer destW = aRect.Width(), destH = aRect.Height();
  const bool monochrome = ColorDepthOf(dc) == 1;
  // The work canvases never exceed the destination: a 100 x 50 bitmap drawn into 400 x 20 is
  // prepared at 100 x 20. On a monochrome device they take the full destination size, here 400 x
  // 20, so the last step does not stretch.
  const Integer w = std::min(monochrome ? destW : aBitmap->Width(), destW);
  const Integer h = std::min(monochrome ? destH : aBitmap->Height(), destH);
  if (w <= 0 || h <= 0) return;
  TOwned<TBitmap> mask(kwCreateMaskBitmap(aBitmap));
  // Bitmaps here carry no palette: the canvases take the system palette.
  auto image = MakeOwned<TkwDeviceCompatibleCanvas>(dc, w, h, nullptr);
  auto maskCanvas = MakeOwned<TkwDeviceCompatibleCanvas>(dc, w, h, nullptr);
  kwDrawDIBitmap(image.get(), TRect{0, 0, w, h}, aBitmap, SRCCOPY);
  // Picture and mask are scaled by the same routine to the same size, so their pixels still match.
  kwDrawDIBitmap(maskCanvas.get(), TRect{0, 0, w, h}, mask.get(), SRCCOPY);
  // The brush is left clear when the function returns.
  aCanvas->Brush()->SetStyle(bsClear);
  kwTransparentStretchBlt(dc, aRect.Left, aRect.Top, destW, destH, image->Handle(), 0, 0, w, h,
                          maskCanvas->Handle(), 0, 0);
}

bool kwTransparentStretchBlt(HDC DstDC, Integer DstX, Integer DstY, Integer DstW, Integer DstH, HDC SrcDC,
                             Integer SrcX, Integer SrcY, Integer SrcW, Integer SrcH, HDC MaskDC,
                             Integer MaskX, Integer MaskY) {
  // Nothing is drawn for a missing context or an empty source, and the answer is still true.
  if (!DstDC || !SrcDC || !MaskDC || SrcW <= 0 || SrcH <= 0) return true;
  TDeviceContext memory(SrcW, SrcH);
  memory.SetPixelsPerInch(SrcDC->PixelsPerInchX(), SrcDC->PixelsPerInchY());
  SelectPalette(&memory, SrcDC->Palette() ? SrcDC->Palette() : SystemPalette16(), true);
  RealizePalette(&memory);
  // Source where the mask is black, black where it is white.
  memory.BitBlt(0, 0, SrcW, SrcH, MaskDC, MaskX, MaskY, SRCCOPY);
  // SRCERASE keeps source AND NOT destination, and the destination holds the mask at this moment,
  // so the mask has to be copied in first.
  memory.BitBlt(0, 0, SrcW, SrcH, SrcDC, SrcX, SrcY, SRCERASE);
  const Cardinal text = DstDC->TextColor(), back = DstDC->BkColor();
  // A monochrome source is coloured with the destination's text and background colours, so black
  // and white are needed for the mask to act as plain 0 and 1 bits. The caller's colours are put
  // back at the end.
  DstDC->SetTextColor(0x000000);
  DstDC->SetBkColor(0xFFFFFF);
  DstDC->StretchBlt(DstX, DstY, DstW, DstH, MaskDC, MaskX, MaskY, SrcW, SrcH, SRCAND);
  // Where the mask is white, AND keeps the destination and XOR with black changes nothing. Where
  // it is black, AND clears the destination and XOR puts the source there. The two steps cannot be
  // swapped.
  DstDC->StretchBlt(DstX, DstY, DstW, DstH, &memory, 0, 0, SrcW, SrcH, SRCINVERT);
  DstDC->SetTextColor(text);
  DstDC->SetBkColor(back);
  return true;
}

TBitmap* kwCreateMaskBitmap(TBitmap* aBitmap) {
  auto mask = MakeOwned<TBitmap>();
  if (!aBitmap) return mask.release();
  mask->Assign(aBitmap);
  if (!mask->Empty()) {
    // The palette-relative flag names no colour of its own.
    const TColor fixed = aBitmap->TransparentMode() == tmFixed ? aBitmap->TransparentColor() & ~0x02000000
                                                               : aBitmap->TransparentColor();
    const Cardinal transparent = ColorToRGB(fixed);
    // The colour value holds red in its lowest byte while the pixels hold blue there, so the outer
    // bytes change places: 0x0000FF, pure red, becomes 0xFFFF0000. The top byte is forced on both
    // sides, so a pixel's alpha does not affect the match.
    const uint32_t key =
        0xFF000000u | (transparent & 0xFF) << 16 | (transparent & 0xFF00) | transparent >> 16;
    for (uint32_t& p : mask->Handle()->Pixels()) p = (p | 0xFF000000u) == key ? 0xFFFFFFFFu : 0xFF000000u;
  }
  // The depth is reduced after the comparison, when black and white are the only colours left;
  // reducing it earlier would lose the colours to compare.
  mask->SetPixelFormat(pf1bit);
  // Assign also brought over the source's transparency, which would leave holes when the mask is
  // drawn.
  mask->SetTransparent(false);
  return mask.release();
}

void kwRotateBitmap(TBitmap* aBitmap, Integer aAngle, bool aAdjustSize, TColor aBackgroundColor) {
  if (!aBitmap) return;
  const TRotation r = Rotation(aBitmap, aAngle, aAdjustSize);
  TOwned<TBitmap> target = RotationTarget(aBitmap, r, aBackgroundColor);
  TXForm x;
  x.eM11 = r.c;
  x.eM12 = r.s;
  // The transform computes x' = x * eM11 + y * eM21 + eDx, so the minus sign belongs to the sine
  // in eM21.
  x.eM21 = -r.s;
  x.eM22 = r.c;
  x.eDx = r.dx;
  x.eDy = r.dy;
  TransformBlt(target->Handle(), x, aBitmap->Handle(), 0, 0, aBitmap->Width(), aBitmap->Height());
  aBitmap->Assign(target.get());
}

void kwRotateBitmapPlg(TBitmap* aBitmap, Integer aAngle, bool aAdjustSize, TColor aBackgroundColor) {
  if (!aBitmap) return;
  const TRotation r = Rotation(aBitmap, aAngle, aAdjustSize);
  TOwned<TBitmap> target = RotationTarget(aBitmap, r, aBackgroundColor);
  const Single w = Single(aBitmap->Width()), h = Single(aBitmap->Height());
  auto round = [](Single v) { return Integer(std::nearbyint(v)); };
  // The corners are where the source's top-left, top-right and bottom-left go; the fourth follows
  // from them. For 200 x 100 at 90 degrees with adjusted size they are (100, 0), (100, 200) and
  // (0, 0). Rounding to whole pixels can shift edges slightly against kwRotateBitmap.
  const TPoint corners[3] = {{round(r.dx), round(r.dy)},
                             {round(w * r.c + r.dx), round(w * r.s + r.dy)},
                             {round(r.dx - h * r.s), round(h * r.c + r.dy)}};
  PlgBlt(target->Handle(), corners, aBitmap->Handle(), 0, 0, aBitmap->Width(), aBitmap->Height());
  aBitmap->Assign(target.get());
}

HPALETTE kwCopyPalette(HPALETTE aPalette) {
  return CopyPalette(aPalette);
}

Single kwCalcAspectRatio(Single aWidth, Single aHeight, Single aMaxWidth, Single aMaxHeight) {
  // Written as negations so that a NaN also answers 0.
  if (!(aWidth > 0) || !(aHeight > 0)) return 0;
  // The smaller ratio wins: 400 x 200 into 100 x 100 gives min(0.25, 0.5) = 0.25, hence 100 x 50.
  return std::min(aMaxWidth / aWidth, aMaxHeight / aHeight);
}

TRect kwRect(Integer aLeft, Integer aTop, Integer aRight, Integer aBottom) {
  return TRect{aLeft, aTop, aRight, aBottom};
}

}  // namespace quillary
