/*
 * Keeps tool images next to a list of their names, so that the position of a name serves as the
 * index of its image. Adding a tool by name alone first looks the name up, and on a miss loads a
 * glyph, fits it to the list's size, adds it with a mask and then adds the name; image and name
 * must be added together or later lookups would answer the wrong image. The two process-wide lists
 * have no owner and live until FinalizeKwToolResources frees them.
 */
#include "designer-ui/kwToolResources.h"

#include "core/kwUtilsResources.h"

namespace quillary {
namespace {

TkwToolImageList* gToolImageList = nullptr;
TkwToolImageList* gToolLargeImageList = nullptr;

// The bitmap of a bitmap resource, owned by the caller; nil when there is none.
TOwned<TBitmap> ResourceBitmap(const String& aName) {
  return TOwned<TBitmap>(kwBitmapOfHandle(kwBitmapFromResource(aName)));
}

// The bitmap of a PNG raw-data resource, its alpha channel dropped; nil when there is none or it
// cannot be read.
TOwned<TBitmap> PngBitmap(const String& aName) {
  TOwned<TResourceStream> stream(kwImageStreamFromResource(aName));
  if (!stream) return nullptr;
  TOwned<TBitmap> bitmap(NewObject<TBitmap>());
  try {
    bitmap->LoadFromPNGStream(stream.get());
  } catch (const Exception&) {
    // An unreadable image counts as absent, so AddTool goes on to the bitmap resource.
    return nullptr;
  }
  for (Integer y = 0; y < bitmap->Height(); ++y) {
    uint32_t* row = bitmap->ScanLine(y);
    // Bits 24 to 31 hold alpha: 0x00102030 becomes 0xFF102030, opaque with its colour unchanged.
    for (Integer x = 0; x < bitmap->Width(); ++x) row[x] |= 0xFF000000u;
  }
  return bitmap;
}

TOwned<TBitmap> NoBitmap() {
  TOwned<TBitmap> bitmap = ResourceBitmap(u"KWNOBITMAP");
  if (!bitmap) throw EResNotFound(u"Resource KWNOBITMAP not found");
  return bitmap;
}

}  // namespace

TkwToolImageList::TkwToolImageList(TComponent* aOwner)
    : TImageList(aOwner), FToolNames(NewObject<TStringList>()) {
  Clear();
}

void TkwToolImageList::BeforeDestruction() {
  // A later ToolImageList call then makes a new list instead of answering a destroyed one.
  if (gToolImageList == this) gToolImageList = nullptr;
  if (gToolLargeImageList == this) gToolLargeImageList = nullptr;
  inherited::BeforeDestruction();
}

Integer TkwToolImageList::IndexOfTool(const String& aToolName) const {
  return FToolNames->IndexOf(aToolName);
}

Integer TkwToolImageList::AddSized(const String& aToolName, TBitmap* aBitmap, TColor aMaskColor) {
  aBitmap->SetSize(Width(), Height());
  AddMasked(aBitmap, aMaskColor);
  return FToolNames->Add(aToolName);
}

namespace {
TColor BottomLeft(TBitmap* aBitmap) {
  const uint32_t p = aBitmap->ScanLine(aBitmap->Height() - 1)[0];
  // Swaps red and blue, as TColor has red in the low byte: pixel 0xFF102030 becomes 0x302010.
  return TColor((p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16);
}
}  // namespace

Integer TkwToolImageList::AddTool(const String& aToolName) {
  const Integer index = IndexOfTool(aToolName);
  if (index >= 0) return index;
  TOwned<TBitmap> bitmap = PngBitmap(aToolName);
  if (!bitmap || bitmap->Empty()) bitmap = ResourceBitmap(aToolName);
  if (!bitmap || bitmap->Empty()) bitmap = NoBitmap();
  // Fitted before BottomLeft reads it, so the mask colour comes from the image as it will be
  // stored: a 24 by 24 glyph cropped to 16 by 16 gives the pixel at column 0, row 15, not row 23.
  bitmap->SetSize(Width(), Height());
  return AddSized(aToolName, bitmap.get(), BottomLeft(bitmap.get()));
}

Integer TkwToolImageList::AddTool(const String& aToolName, TColor aMaskColor) {
  const Integer index = IndexOfTool(aToolName);
  if (index >= 0) return index;
  TOwned<TBitmap> bitmap = ResourceBitmap(aToolName);
  if (!bitmap || bitmap->Empty()) bitmap = NoBitmap();
  return AddSized(aToolName, bitmap.get(), aMaskColor);
}

Integer TkwToolImageList::AddTool(const String& aToolName, TBitmap* aBitmap) {
  const Integer index = IndexOfTool(aToolName);
  if (index >= 0) return index;
  if (!aBitmap || aBitmap->Empty()) return -1;
  // Unlike AddSized, this does not resize the bitmap, which belongs to the caller.
  AddMasked(aBitmap, aBitmap->TransparentColor());
  return FToolNames->Add(aToolName);
}

Integer TkwToolImageList::AddIcon(const String& aIconName) {
  // Icons and tools share one list of names, so an icon named like a present tool answers that
  // tool's index.
  const Integer index = IndexOfTool(aIconName);
  if (index >= 0) return index;
  TOwned<TBitmap> bitmap = ResourceBitmap(aIconName);
  if (!bitmap || bitmap->Empty()) return -1;
  bitmap->SetSize(Width(), Height());
  return AddSized(aIconName, bitmap.get(), BottomLeft(bitmap.get()));
}

Integer TkwToolImageList::AddToolWithMask(const String& aToolName, const String& aMaskName) {
  TOwned<TBitmap> image = ResourceBitmap(aToolName);
  if (!image) throw EResNotFound(u"Resource %s not found", {aToolName});
  // Both resources are fetched before anything is added, so a missing mask leaves the list
  // unchanged.
  TOwned<TBitmap> mask = ResourceBitmap(aMaskName);
  if (!mask) throw EResNotFound(u"Resource %s not found", {aMaskName});
  return AddToolWithMask(aToolName, image.get(), mask.get());
}

Integer TkwToolImageList::AddToolWithMask(const String& aToolName, TBitmap* aBitmap, TBitmap* aMask) {
  // Every name gets an image, so names and images keep one position.
  if (Add(aBitmap, aMask) < 0) throw EInvalidOperation(u"Tool %s has no image", {aToolName});
  return FToolNames->Add(aToolName);
}

void TkwToolImageList::ReplaceToolImage(const String& aToolName, TGraphic* aGraphic) {
  const Integer index = IndexOfTool(aToolName);
  if (index < 0 || !Is<TBitmap>(aGraphic)) return;
  auto* bitmap = static_cast<TBitmap*>(aGraphic);
  // The image is replaced at its index, so the names and the other positions stay as they are.
  ReplaceMasked(index, bitmap, bitmap->TransparentColor());
}

void TkwToolImageList::ReplaceToolImage(const String& aToolName, TBitmap* aBitmap, TBitmap* aMaskBitmap) {
  const Integer index = IndexOfTool(aToolName);
  if (index < 0) return;
  Replace(index, aBitmap, aMaskBitmap);
}

TkwToolImageList* ToolImageList() {
  if (!gToolImageList) gToolImageList = NewObject<TkwToolImageList>(nullptr);
  return gToolImageList;
}

TkwToolImageList* ToolLargeImageList() {
  if (!gToolLargeImageList) {
    TkwToolImageList* list = NewObject<TkwToolImageList>(nullptr);
    list->SetSize(32, 32);
    gToolLargeImageList = list;
  }
  return gToolLargeImageList;
}

void InitializeKwToolResources() {
  gToolImageList = nullptr;
}

void FinalizeKwToolResources() {
  TkwToolImageList* list = gToolImageList;
  TkwToolImageList* large = gToolLargeImageList;
  // Cleared before the lists are freed, so code that runs during their destruction cannot get a
  // dying list from these pointers.
  gToolImageList = nullptr;
  gToolLargeImageList = nullptr;
  Free(list);
  Free(large);
}

}  // namespace quillary
