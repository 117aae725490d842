// The graphics objects: font, pen and brush (persistent, with change events) and the canvas that
// draws with them on a device context.
#pragma once

#include <mutex>
#include <vector>

#include "platform/base/method.h"
#include "platform/classes/persistent.h"
#include "platform/classes/published.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/device_context.h"
#include "platform/graphics/graphics_types.h"

namespace quillary {

class TBitmap;
class TGraphic;

// The RGB value of a colour: system colours become the headless desktop's colours.
Cardinal ColorToRGB(TColor aColor);

// A font, pen or brush: tells its owner (a canvas) of every change.
class TGraphicsObject : public TPersistent {
  QUILLARY_CLASS(TGraphicsObject, TPersistent)
 public:
  TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent aValue) { FOnChange = aValue; }

 protected:
  TGraphicsObject() = default;
  ~TGraphicsObject() override = default;
  virtual void Changed();

 private:
  TNotifyEvent FOnChange;
};

class TFont : public TGraphicsObject {
  QUILLARY_CLASS(TFont, TGraphicsObject)
 public:
  // Name "Tahoma", 8 points at the screen's pixels per inch, the window-text colour.
  TFont();

  void Assign(TPersistent* Source) override;

  const String& Name() const { return FName; }
  void SetName(const String& aValue);
  // Points; follows the height: -MulDiv(Height, 72, PixelsPerInch).
  Integer Size() const;
  void SetSize(Integer aValue);
  // Pixels: negative for the character height, positive for the cell height.
  Integer Height() const { return FHeight; }
  void SetHeight(Integer aValue);
  // The resolution the height is meant for; a printer's canvas sets its device's.
  Integer PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(Integer aValue);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles aValue);
  TColor Color() const { return FColor; }
  void SetColor(TColor aValue);
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset aValue);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch aValue);
  // Tenths of a degree, counter-clockwise.
  Integer Orientation() const { return FOrientation; }
  void SetOrientation(Integer aValue);
  TFontQuality Quality() const { return FQuality; }
  void SetQuality(TFontQuality aValue);

  // What a device context selects for this font.
  TDCFont DCFont() const;

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, Charset).As(TFontCharsetTypeInfo()).Default(DEFAULT_CHARSET);
    QUILLARY_PROPERTY(b, Color).As(TColorTypeInfo()).Default(clWindowText);
    QUILLARY_PROPERTY(b, Height);
    QUILLARY_PROPERTY(b, Name);
    QUILLARY_PROPERTY(b, Orientation).Default(0);
    QUILLARY_PROPERTY(b, Pitch).Default(fpDefault);
    QUILLARY_PROPERTY(b, Quality).Default(fqDefault);
    QUILLARY_PROPERTY(b, Size).Stored(false);
    QUILLARY_PROPERTY(b, Style).Default(0);
  }

 protected:
  ~TFont() override = default;

 private:
  String FName = u"Tahoma";
  Integer FHeight;
  Integer FPixelsPerInch;
  TFontStyles FStyle;
  TColor FColor = clWindowText;
  TFontCharset FCharset = DEFAULT_CHARSET;
  TFontPitch FPitch = fpDefault;
  Integer FOrientation = 0;
  TFontQuality FQuality = fqDefault;
};

class TPen : public TGraphicsObject {
  QUILLARY_CLASS(TPen, TGraphicsObject)
 public:
  TPen() = default;
  void Assign(TPersistent* Source) override;

  TColor Color() const { return FColor; }
  void SetColor(TColor aValue);
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode aValue);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle aValue);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer aValue);

  TDCPen DCPen() const;

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, Color).As(TColorTypeInfo()).Default(clBlack);
    QUILLARY_PROPERTY(b, Mode).Default(pmCopy);
    QUILLARY_PROPERTY(b, Style).Default(psSolid);
    QUILLARY_PROPERTY(b, Width).Default(1);
  }

 protected:
  ~TPen() override = default;

 private:
  TColor FColor = clBlack;
  TPenMode FMode = pmCopy;
  TPenStyle FStyle = psSolid;
  Integer FWidth = 1;
};

class TBrush : public TGraphicsObject {
  QUILLARY_CLASS(TBrush, TGraphicsObject)
 public:
  TBrush() = default;
  void Assign(TPersistent* Source) override;

  TColor Color() const { return FColor; }
  // Also makes a clear brush solid.
  void SetColor(TColor aValue);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle aValue);
  // The pattern the brush paints with; the brush keeps a copy of its pixels, not the bitmap.
  TBitmap* Bitmap() const { return FBitmap; }
  void SetBitmap(TBitmap* aValue);

  TDCBrush DCBrush() const;

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, Color).As(TColorTypeInfo()).Default(clWhite);
    QUILLARY_PROPERTY(b, Style).Default(bsSolid);
  }

 protected:
  ~TBrush() override = default;

 private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
  TBitmap* FBitmap = nullptr;
  std::shared_ptr<const std::vector<uint32_t>> FPattern;
  Integer FPatternWidth = 0, FPatternHeight = 0;
};

// Draws with its font, pen and brush on a device context. The context comes from CreateHandle
// (descendants: a bitmap's, a printer's, a metafile's) or from SetHandle. Lock makes one thread
// the canvas's user at a time.
class TCanvas : public TPersistent {
  QUILLARY_CLASS(TCanvas, TPersistent)
 public:
  TCanvas();
  void BeforeDestruction() override;

  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* aValue) { FFont->Assign(aValue); }
  TPen* Pen() const { return FPen.get(); }
  void SetPen(TPen* aValue) { FPen->Assign(aValue); }
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TBrush* aValue) { FBrush->Assign(aValue); }
  // The raster operation of CopyRect and Draw.
  Cardinal CopyMode() const { return FCopyMode; }
  void SetCopyMode(Cardinal aValue) { FCopyMode = aValue; }
  TPoint PenPos();
  void SetPenPos(TPoint aValue) { MoveTo(aValue.X, aValue.Y); }
  // The context; made with CreateHandle on first use. Nil when there is none.
  HDC Handle();
  void SetHandle(HDC aValue);
  bool HandleAllocated() const { return FHandle != nullptr; }
  TRect ClipRect();

  TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent aValue) { FOnChange = aValue; }
  TNotifyEvent OnChanging() const { return FOnChanging; }
  void SetOnChanging(TNotifyEvent aValue) { FOnChanging = aValue; }

  void Lock();
  void Unlock();
  bool TryLock();
  Integer LockCount() const { return FLockCount; }

  void MoveTo(Integer X, Integer Y);
  // Leaves out the end pixel.
  void LineTo(Integer X, Integer Y);
  void Polyline(const std::vector<TPoint>& Points);
  void Polygon(const std::vector<TPoint>& Points);
  void Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2);
  void Rectangle(const TRect& Rect) { Rectangle(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }
  void RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3);
  void Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2);
  void Ellipse(const TRect& Rect) { Ellipse(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }
  void FillRect(const TRect& Rect);
  void FrameRect(const TRect& Rect);
  void FloodFill(Integer X, Integer Y, TColor Color, TFillStyle FillStyle);
  // Two colours, linear per channel; left to right when aHorizontal, else top to bottom.
  void GradientFill(const TRect& Rect, TColor StartColor, TColor EndColor, bool aHorizontal);
  TColor Pixels(Integer X, Integer Y);
  void SetPixels(Integer X, Integer Y, TColor Value);
  // A clear brush draws text transparently; any other paints its colour behind the text.
  void TextOut(Integer X, Integer Y, const String& Text);
  // The text at (X, Y), clipped to Rect.
  void TextRect(const TRect& Rect, Integer X, Integer Y, const String& Text);
  TSize TextExtent(const String& Text);
  Integer TextWidth(const String& Text) { return TextExtent(Text).cx; }
  Integer TextHeight(const String& Text) { return TextExtent(Text).cy; }
  TTextMetric TextMetrics();
  void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);
  void Draw(Integer X, Integer Y, TGraphic* Graphic);
  void StretchDraw(const TRect& Rect, TGraphic* Graphic);
  // Clips what follows to a rectangle or a figure; ResetClip draws everywhere again.
  void ClipTo(const TRect& Rect);
  void ClipToShape(TDCShape Shape, const TRect& Rect, TPoint Corner = {});
  void ClipToPolygon(const std::vector<TPoint>& Points);
  // Leaves Rect out of what may be drawn, within the clip there is.
  void ExcludeClipRect(const TRect& Rect);
  void ResetClip();
  void Refresh();

 protected:
  ~TCanvas() override = default;
  // Gives the canvas its context (SetHandle); the plain canvas has none to give.
  virtual void CreateHandle() {}
  virtual void Changing();
  virtual void Changed();
  // The context with the canvas's font, pen and brush selected; nil without one.
  HDC RequiredState();

 private:
  void ObjectChanged(TObject* Sender);

  TOwned<TFont> FFont;
  TOwned<TPen> FPen;
  TOwned<TBrush> FBrush;
  HDC FHandle = nullptr;
  Cardinal FCopyMode = SRCCOPY;
  TNotifyEvent FOnChange, FOnChanging;
  std::recursive_mutex FLock;
  Integer FLockCount = 0;
};

// Unit start-up and shut-down: the graphics classes for streams and the font and pen types.
void InitializeGraphics();
void FinalizeGraphics();

}  // namespace quillary
