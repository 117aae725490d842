// Pictures: the graphic base class, the ARGB32 bitmap, the metafile (recorded drawing calls played
// back onto any canvas) and the picture that holds one graphic of any kind.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/persistent.h"
#include "platform/graphics/graphics.h"

namespace quillary {

class TStream;
class TMetafileContext;

class TGraphic : public TPersistent {
  QUILLARY_CLASS(TGraphic, TPersistent)
 public:
  virtual bool Empty() const = 0;
  virtual Integer Width() const = 0;
  virtual void SetWidth(Integer aValue) = 0;
  virtual Integer Height() const = 0;
  virtual void SetHeight(Integer aValue) = 0;
  virtual bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool aValue);
  bool Modified() const { return FModified; }
  void SetModified(bool aValue);

  // Raise EInvalidGraphic for data the graphic cannot read; EFOpenError and EFCreateError for
  // files that cannot be opened or made.
  virtual void LoadFromFile(const String& aFileName);
  virtual void SaveToFile(const String& aFileName);
  virtual void LoadFromStream(TStream* aStream) = 0;
  virtual void SaveToStream(TStream* aStream) = 0;

  TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent aValue) { FOnChange = aValue; }

 protected:
  TGraphic() = default;
  ~TGraphic() override = default;
  friend class TCanvas;
  // Paints the graphic into aRect of aCanvas, stretched to fit.
  virtual void Draw(TCanvas* aCanvas, const TRect& aRect) = 0;
  virtual void Changed();

 private:
  TNotifyEvent FOnChange;
  bool FTransparent = false;
  bool FModified = false;
};

using TGraphicClass = const MetaClass*;

class TBitmap : public TGraphic {
  QUILLARY_CLASS(TBitmap, TGraphic)
 public:
  TBitmap();
  TBitmap(Integer aWidth, Integer aHeight);
  void BeforeDestruction() override;
  void Assign(TPersistent* Source) override;

  bool Empty() const override { return FDC.Width() == 0; }
  Integer Width() const override { return FDC.Width(); }
  void SetWidth(Integer aValue) override { SetSize(aValue, Height()); }
  Integer Height() const override { return FDC.Height(); }
  void SetHeight(Integer aValue) override { SetSize(Width(), aValue); }
  // Keeps the pixels that still fit; new ones are opaque black.
  void SetSize(Integer aWidth, Integer aHeight);

  TCanvas* Canvas() const { return FCanvas.get(); }
  // The bitmap's device context, with its surface.
  HDC Handle() { return &FDC; }
  const TDeviceContext* Handle() const { return &FDC; }
  // Row aRow of pixels as 0xAARRGGBB; nil outside the bitmap.
  uint32_t* ScanLine(Integer aRow) { return FDC.ScanLine(aRow); }
  const uint32_t* ScanLine(Integer aRow) const { return FDC.ScanLine(aRow); }
  // The depth the bitmap stands for; pixels are always held as ARGB32. BMP files are written
  // with 32 bits for pf32bit, else 24.
  TPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TPixelFormat aValue) { FPixelFormat = aValue; }
  // Bits per pixel of PixelFormat (pfDevice: the screen's 32).
  Integer BitsPerPixel() const;
  // No palettes here: always 0.
  Integer Palette() const { return 0; }

  // The colour left out when the bitmap is drawn transparently: the bottom-left pixel (tmAuto)
  // or the fixed colour.
  TColor TransparentColor() const;
  void SetTransparentColor(TColor aValue);
  TTransparentMode TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(TTransparentMode aValue);

  // By the file's extension: ".bmp" or ".png" (any case); another extension raises EInvalidGraphic.
  void LoadFromFile(const String& aFileName) override;
  void SaveToFile(const String& aFileName) override;
  // Streams hold BMP data.
  void LoadFromStream(TStream* aStream) override;
  void SaveToStream(TStream* aStream) override;
  void LoadFromPNGStream(TStream* aStream);
  void SavePNGToStream(TStream* aStream);

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, TransparentColor).As(TColorTypeInfo()).Default(clDefault);
    QUILLARY_PROPERTY(b, TransparentMode).Default(tmAuto);
  }

 protected:
  ~TBitmap() override = default;
  void Draw(TCanvas* aCanvas, const TRect& aRect) override;

 private:
  void LoadDecoded(TStream* aStream, void (*aDecode)(const Byte*, size_t, TDeviceContext&));

  TDeviceContext FDC;
  TOwned<TCanvas> FCanvas;
  TPixelFormat FPixelFormat = pfDevice;
  TColor FTransparentColor = clDefault;
  TTransparentMode FTransparentMode = tmAuto;
};

// One recorded drawing call (private to the metafile).
struct TMetafileRecord;

// Recorded drawing calls, played back onto any canvas scaled to the rectangle drawn into.
class TMetafile : public TGraphic {
  QUILLARY_CLASS(TMetafile, TGraphic)
 public:
  TMetafile() = default;
  void Assign(TPersistent* Source) override;

  bool Empty() const override { return FRecords.empty() && FWidth == 0 && FHeight == 0; }
  // The size of the recorded picture in the reference device's pixels.
  Integer Width() const override { return FWidth; }
  void SetWidth(Integer aValue) override;
  Integer Height() const override { return FHeight; }
  void SetHeight(Integer aValue) override;
  const String& CreatedBy() const { return FCreatedBy; }
  const String& Description() const { return FDescription; }
  void Clear();
  size_t RecordCount() const { return FRecords.size(); }

  // Our metafiles live in memory only: these raise EInvalidGraphicOperation.
  void LoadFromStream(TStream* aStream) override;
  void SaveToStream(TStream* aStream) override;

 protected:
  ~TMetafile() override = default;
  void Draw(TCanvas* aCanvas, const TRect& aRect) override;

 private:
  friend class TMetafileCanvas;
  std::vector<std::shared_ptr<const TMetafileRecord>> FRecords;
  Integer FWidth = 0, FHeight = 0;
  String FCreatedBy, FDescription;
};

// Records what is drawn on it; freeing the canvas hands the recording to the metafile.
class TMetafileCanvas : public TCanvas {
  QUILLARY_CLASS(TMetafileCanvas, TCanvas)
 public:
  // aReferenceDevice gives the resolution (nil: the screen's).
  TMetafileCanvas(TMetafile* aMetafile, HDC aReferenceDevice);
  TMetafileCanvas(TMetafile* aMetafile, HDC aReferenceDevice, const String& aCreatedBy,
                  const String& aDescription);
  void BeforeDestruction() override;

 protected:
  ~TMetafileCanvas() override;
  void CreateHandle() override;

 private:
  TMetafile* FMetafile;
  std::unique_ptr<TMetafileContext> FContext;
  String FCreatedBy, FDescription;
};

// Holds one graphic of any class; makes the kind asked for when another is there.
class TPicture : public TPersistent {
  QUILLARY_CLASS(TPicture, TPersistent)
 public:
  TPicture() = default;
  void BeforeDestruction() override;
  void Assign(TPersistent* Source) override;

  TGraphic* Graphic() const { return FGraphic.get(); }
  // Keeps a copy of aValue (nil empties the picture).
  void SetGraphic(TGraphic* aValue);
  // The graphic as a bitmap or metafile; a graphic of another kind is replaced by an empty one.
  TBitmap* Bitmap();
  TMetafile* Metafile();
  // The graphic when it is a bitmap or metafile, else nil; the graphic is never replaced.
  TBitmap* HeldBitmap() const;
  TMetafile* HeldMetafile() const;
  Integer Width() const { return FGraphic ? FGraphic->Width() : 0; }
  Integer Height() const { return FGraphic ? FGraphic->Height() : 0; }

  // The graphic class comes from the file's extension; an extension no class reads raises
  // EInvalidGraphic.
  void LoadFromFile(const String& aFileName);
  // Nothing without a graphic.
  void SaveToFile(const String& aFileName);

  // The graphic class that reads files with extension aExtension (without the point).
  static void RegisterFileFormat(const String& aExtension, const String& aDescription, TGraphicClass aClass);
  static void UnregisterGraphicClass(TGraphicClass aClass);
  static TGraphicClass GraphicClassForExtension(const String& aExtension);

  TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent aValue) { FOnChange = aValue; }

 protected:
  ~TPicture() override = default;
  void AssignTo(TPersistent* Dest) override;

 private:
  void Changed(TObject* Sender);
  void Take(TOwned<TGraphic> aGraphic);

  TOwned<TGraphic> FGraphic;
  TNotifyEvent FOnChange;
};

// The file's extension in lower case, without the point.
String GraphicExtension(const String& aFileName);

}  // namespace quillary
