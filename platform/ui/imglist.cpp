/*
 * Stores each picture as two bitmaps of the list's size, an image and a black or white mask, and
 * copies or draws them pixel by pixel. Adding and replacing go through MakeEntry, which settles
 * transparency once; Draw and GetImages then go by the mask. Edits of the contents end in Change,
 * and a new size empties the list because stored entries fit only the old one.
 */
#include "platform/ui/imglist.h"

#include "platform/graphics/graphics.h"

namespace quillary {
namespace {

// Mask pixels carry full alpha as well, so tests against these constants compare all 32 bits.
constexpr uint32_t kMaskOpaque = 0xFF000000u;
constexpr uint32_t kMaskClear = 0xFFFFFFFFu;

uint32_t ArgbOf(TColor aColor) {
  const Cardinal bgr = ColorToRGB(aColor);
  // TColor holds red in its low byte and the bitmap rows hold blue there, so the outer bytes swap:
  // 0x123456 becomes 0xFF563412.
  return 0xFF000000u | (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
}

}  // namespace

void TImageList::SetWidth(Integer aValue) {
  SetSize(aValue, FHeight);
}
void TImageList::SetHeight(Integer aValue) {
  SetSize(FWidth, aValue);
}

void TImageList::SetSize(Integer aWidth, Integer aHeight) {
  if (aWidth <= 0 || aHeight <= 0) throw EInvalidOperation(u"Invalid image size");
  if (aWidth == FWidth && aHeight == FHeight) return;
  FWidth = aWidth;
  FHeight = aHeight;
  // Draw and GetImages read FWidth by FHeight pixels of each entry, so none of the old size may
  // stay. Clear calls OnChange only if there were images.
  Clear();
}

void TImageList::Change() {
  if (FOnChange) FOnChange(this);
}

void TImageList::CheckIndex(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= Count()) throw EInvalidOperation(u"Invalid image index %d", {aIndex});
}

TImageList::TEntry TImageList::MakeEntry(TBitmap* aImage, Integer aLeft, TBitmap* aMask,
                                         const TColor* aMaskColor) const {
  TEntry e{TOwned<TBitmap>(NewObject<TBitmap>(FWidth, FHeight)),
           TOwned<TBitmap>(NewObject<TBitmap>(FWidth, FHeight))};
  // A mask colour takes precedence over a mask bitmap; alpha is left out of the comparison.
  const uint32_t key = aMaskColor ? ArgbOf(*aMaskColor) & 0xFFFFFFu : 0;
  for (Integer y = 0; y < FHeight; ++y) {
    uint32_t* dst = e.Image->ScanLine(y);
    uint32_t* mask = e.Mask->ScanLine(y);
    for (Integer x = 0; x < FWidth; ++x) {
      const Integer sx = aLeft + x;
      const bool inside = y < aImage->Height() && sx < aImage->Width();
      // Pixels beyond the picture are black, as a bitmap extended to the size would have them.
      const uint32_t p = inside ? aImage->ScanLine(y)[sx] | 0xFF000000u : 0xFF000000u;
      // The key is tested on the padded pixel too, so with black as mask colour the area beyond
      // the picture turns transparent. Beyond the edge of a mask bitmap, pixels stay opaque.
      bool clear = false;
      if (aMaskColor)
        clear = (p & 0xFFFFFFu) == key;
      else if (aMask)
        clear = y < aMask->Height() && sx < aMask->Width() && (aMask->ScanLine(y)[sx] & 0xFFFFFFu) != 0;
      dst[x] = p;
      mask[x] = clear ? kMaskClear : kMaskOpaque;
    }
  }
  return e;
}

Integer TImageList::AddCells(TBitmap* aImage, TBitmap* aMask, const TColor* aMaskColor) {
  if (!aImage || aImage->Empty()) return -1;
  const Integer first = Count();
  // With a list width of 16, a picture 48 wide gives 3 cells, while one 40 wide is no exact
  // multiple and gives 1, cropped to its left 16 columns.
  const Integer cells =
      aImage->Width() > FWidth && aImage->Width() % FWidth == 0 ? aImage->Width() / FWidth : 1;
  for (Integer i = 0; i < cells; ++i) FImages.push_back(MakeEntry(aImage, i * FWidth, aMask, aMaskColor));
  // Called once after the last cell, so a strip of several images raises a single OnChange.
  Change();
  return first;
}

Integer TImageList::Add(TBitmap* aImage, TBitmap* aMask) {
  return AddCells(aImage, aMask, nullptr);
}

Integer TImageList::AddMasked(TBitmap* aImage, TColor aMaskColor) {
  return AddCells(aImage, nullptr, &aMaskColor);
}

void TImageList::Replace(Integer aIndex, TBitmap* aImage, TBitmap* aMask) {
  CheckIndex(aIndex);
  if (!aImage) return;
  // Takes only the leftmost cell, even of a wide picture, and the index keeps its place.
  FImages[aIndex] = MakeEntry(aImage, 0, aMask, nullptr);
  Change();
}

void TImageList::ReplaceMasked(Integer aIndex, TBitmap* aImage, TColor aMaskColor) {
  CheckIndex(aIndex);
  if (!aImage) return;
  FImages[aIndex] = MakeEntry(aImage, 0, nullptr, &aMaskColor);
  Change();
}

void TImageList::Delete(Integer aIndex) {
  CheckIndex(aIndex);
  // Later images move down by one, so indexes held elsewhere for them no longer match.
  FImages.erase(FImages.begin() + aIndex);
  Change();
}

void TImageList::Clear() {
  if (FImages.empty()) return;
  FImages.clear();
  Change();
}

void TImageList::GetImages(Integer aIndex, TBitmap* aImage, TBitmap* aMask) const {
  CheckIndex(aIndex);
  const TEntry& e = FImages[aIndex];
  if (aImage) {
    aImage->SetSize(FWidth, FHeight);
    // With BkColor at clNone, transparent pixels are copied with the colour they were stored with.
    const uint32_t bk = FBkColor == clNone ? 0 : ArgbOf(FBkColor);
    for (Integer y = 0; y < FHeight; ++y)
      for (Integer x = 0; x < FWidth; ++x) {
        const bool clear = e.Mask->ScanLine(y)[x] == kMaskClear;
        aImage->ScanLine(y)[x] = clear && FBkColor != clNone ? bk : e.Image->ScanLine(y)[x];
      }
  }
  if (aMask) {
    aMask->SetSize(FWidth, FHeight);
    for (Integer y = 0; y < FHeight; ++y)
      for (Integer x = 0; x < FWidth; ++x) aMask->ScanLine(y)[x] = e.Mask->ScanLine(y)[x];
  }
}

void TImageList::Draw(TCanvas* aCanvas, Integer X, Integer Y, Integer aIndex, bool aEnabled) const {
  CheckIndex(aIndex);
  const TEntry& e = FImages[aIndex];
  auto paint = [&](Integer dx, Integer dy, const TColor* aFlat) {
    for (Integer y = 0; y < FHeight; ++y)
      for (Integer x = 0; x < FWidth; ++x) {
        if (e.Mask->ScanLine(y)[x] == kMaskClear) continue;
        const uint32_t p = e.Image->ScanLine(y)[x];
        if (aFlat) {
          // Only the darker pixels make the disabled shape, so light fills do not turn into a block.
          const uint32_t lum = ((p >> 16 & 0xFF) * 3 + (p >> 8 & 0xFF) * 4 + (p & 0xFF)) / 8;
          // The weights 3, 4 and 1 for red, green and blue add up to 8. Pure yellow gives 255 * 7
          // / 8 = 223 and is skipped; pure green gives 127 and is painted.
          if (lum >= 192) continue;
          aCanvas->SetPixels(X + x + dx, Y + y + dy, *aFlat);
        } else {
          // Swaps red and blue back to the TColor order, the reverse of ArgbOf.
          aCanvas->SetPixels(X + x, Y + y, TColor((p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16));
        }
      }
  };
  if (aEnabled) {
    paint(0, 0, nullptr);
  } else {
    const TColor light = clBtnHighlight, dark = clBtnShadow;
    // The highlight copy comes first, so the shadow shape covers it where they overlap and it
    // shows only along the lower right edges.
    paint(1, 1, &light);
    paint(0, 0, &dark);
  }
}

}  // namespace quillary
