// A print job's device: every page is a page of a PDF document on cairo's PDF surface. A page is
// as large as the device mode in force when it starts says (a change within a job takes effect at
// the next page); device pixels map to points by the device's resolution; text embeds subsets of
// the fonts it uses. With an output file the document is written there (through a temporary file
// and a rename, so a failed job leaves an earlier file alone); without one it goes to the printer
// through the backend's submission.
//
// Drawing follows the raster context's integer rules where a vector page can: a rectangle
// (l, t, r, b) covers l..r-1 and t..b-1 with its outline inside; lines run through pixel centres.
// A page has no pixels to read: FloodFill draws nothing and GetPixel answers CLR_INVALID; pen
// modes other than black, white and no-operation draw as copy.
#pragma once

#include <functional>
#include <memory>

#include "platform/print/print_backend.h"

namespace quillary {

// A finished job on its way to a printer.
struct TPdfJob {
  String DocumentName;
  Integer Pages = 0;
  TBytes Pdf;
  // The device mode in force at the end of the job; nil when none was given.
  std::unique_ptr<TDevMode> DevMode;
};

class TPdfDeviceContext : public TPrintDeviceContext {
 public:
  // The metrics of the device for a device mode (nil: the driver's default).
  using TMetricsOf = std::function<TPrintDeviceMetrics(const TDevMode* aDevMode)>;
  // Prints a job that has no output file; False with the reason in aError.
  using TSubmit = std::function<bool(TPdfJob& aJob, String& aError)>;

  TPdfDeviceContext(const TDevMode* aDevMode, TMetricsOf aMetricsOf, TSubmit aSubmit);
  ~TPdfDeviceContext() override;

  TPrintDeviceMetrics Metrics() const override;
  const TDevMode* DevMode() const { return FDevMode.get(); }

  bool StartDoc(const TPrintDocInfo& aInfo, String& aError) override;
  bool StartPage() override;
  bool EndPage() override;
  bool EndDoc(String& aError) override;
  void AbortDoc() override;
  bool ResetDC(const TDevMode* aDevMode) override;

  void SetClipRect(const TRect& aRect) override;
  void SetClipShape(TDCShape aShape, const TRect& aRect, TPoint aCorner = {}) override;
  void SetClipPolygon(const std::vector<TPoint>& aPoints) override;
  void ResetClip() override;

  void LineTo(Integer aX, Integer aY) override;
  void Polyline(const std::vector<TPoint>& aPoints) override;
  void Rectangle(const TRect& aRect) override;
  void RoundRect(const TRect& aRect, Integer aCornerWidth, Integer aCornerHeight) override;
  void Ellipse(const TRect& aRect) override;
  void Polygon(const std::vector<TPoint>& aPoints) override;
  void FillRect(const TRect& aRect) override;
  void FrameRect(const TRect& aRect) override;
  void FloodFill(Integer aX, Integer aY, Cardinal aColor, bool aSurface) override;
  void GradientFill(const TRect& aRect, Cardinal aStart, Cardinal aEnd, bool aHorizontal) override;
  void SetPixel(Integer aX, Integer aY, Cardinal aColor) override;
  Cardinal GetPixel(Integer aX, Integer aY) const override;
  void TextOut(Integer aX, Integer aY, const String& aText, const TRect* aClip = nullptr,
               bool aOpaqueRect = false) override;
  void BitBlt(Integer aX, Integer aY, Integer aWidth, Integer aHeight, const TDeviceContext* aSource,
              Integer aSX, Integer aSY, Cardinal aRop) override;
  void StretchBlt(Integer aX, Integer aY, Integer aWidth, Integer aHeight, const TDeviceContext* aSource,
                  Integer aSX, Integer aSY, Integer aSWidth, Integer aSHeight, Cardinal aRop) override;
  void TransparentBlt(const TRect& aDest, const TDeviceContext* aSource, const TRect& aSourceRect,
                      Cardinal aTransparent) override;

 protected:
  bool InJob() const;
  bool PageOpen() const;

 private:
  struct TCairo;
  void Image(const TRect& aDest, const TDeviceContext* aSource, const TRect& aSourceRect,
             const Cardinal* aTransparent);
  void Release();

  TMetricsOf FMetricsOf;
  TSubmit FSubmit;
  std::unique_ptr<TDevMode> FDevMode;
  TPrintDeviceMetrics FMetrics;
  std::unique_ptr<TCairo> F;
};

}  // namespace quillary
