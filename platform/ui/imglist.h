// Image lists: pictures of one size kept with their masks and drawn by index. A mask pixel that
// is white marks the image pixel under it as transparent, a black one as opaque.
#pragma once

#include <vector>

#include "platform/classes/component.h"
#include "platform/graphics/bitmap.h"

namespace quillary {

class TCanvas;

class TImageList : public TComponent {
  QUILLARY_CLASS(TImageList, TComponent)
 public:
  explicit TImageList(TComponent* AOwner) : TComponent(AOwner) {}

  Integer Width() const { return FWidth; }
  // Changing the size clears the list.
  void SetWidth(Integer aValue);
  Integer Height() const { return FHeight; }
  void SetHeight(Integer aValue);
  void SetSize(Integer aWidth, Integer aHeight);
  Integer Count() const { return static_cast<Integer>(FImages.size()); }

  // Adds the image (with its mask, or opaque without one) and answers the index of the first image
  // added: a picture as wide as several images of the list is cut into that many images; any other
  // is cropped or extended to the list's size. Answers -1 for an empty picture.
  Integer Add(TBitmap* aImage, TBitmap* aMask);
  // Adds the image, every pixel of aMaskColor being transparent.
  Integer AddMasked(TBitmap* aImage, TColor aMaskColor);
  // Raises EInvalidOperation for an index out of range.
  void Replace(Integer aIndex, TBitmap* aImage, TBitmap* aMask);
  void ReplaceMasked(Integer aIndex, TBitmap* aImage, TColor aMaskColor);
  void Delete(Integer aIndex);
  void Clear();
  // Copies image aIndex onto aImage (with its transparent pixels in the list's BkColor) and its mask
  // onto aMask; either may be nil.
  void GetImages(Integer aIndex, TBitmap* aImage, TBitmap* aMask) const;
  void GetBitmap(Integer aIndex, TBitmap* aImage) const { GetImages(aIndex, aImage, nullptr); }

  TColor BkColor() const { return FBkColor; }
  void SetBkColor(TColor aValue) { FBkColor = aValue; }

  // Draws image aIndex at (X, Y), its transparent pixels left alone. A disabled image is drawn as
  // its shape in the button-shadow colour over a highlight copy one pixel down and right.
  void Draw(TCanvas* aCanvas, Integer X, Integer Y, Integer aIndex, bool aEnabled = true) const;

  TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent aValue) { FOnChange = aValue; }

 protected:
  ~TImageList() override = default;
  void Change();

 private:
  struct TEntry {
    TOwned<TBitmap> Image;
    TOwned<TBitmap> Mask;
  };
  TEntry MakeEntry(TBitmap* aImage, Integer aLeft, TBitmap* aMask, const TColor* aMaskColor) const;
  void CheckIndex(Integer aIndex) const;
  Integer AddCells(TBitmap* aImage, TBitmap* aMask, const TColor* aMaskColor);
  std::vector<TEntry> FImages;
  Integer FWidth = 16, FHeight = 16;
  TColor FBkColor = clNone;
  TNotifyEvent FOnChange;
};

}  // namespace quillary
