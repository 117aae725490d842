// The page geometry of a printer setup: paper width and height and the four margins in
// thousandths of a millimetre, with the screen resolution used to show them in screen pixels.
#pragma once

#include "core/kwTypes.h"
#include "platform/classes/persistent.h"
#include "platform/classes/published.h"

namespace quillary {

class TkwPageDef : public TPersistent {
  QUILLARY_CLASS(TkwPageDef, TPersistent)
 public:
  TkwPageDef() = default;
  ~TkwPageDef() override = default;

  // From another page definition all seven fields, CurrentPPI included.
  void Assign(TPersistent* Source) override;
  // The six lengths; CurrentPPI is not compared.
  bool IsEqual(const TkwPageDef* aPageDef) const;
  TkwRect PageRect() const;
  // No clamping: margins larger than the page give negative sizes.
  Integer GetPrintableHeight() const { return FHeight - FMarginTop - FMarginBottom; }
  Integer GetPrintableWidth() const { return FWidth - FMarginLeft - FMarginRight; }

  // In screen pixels at CurrentPPI, truncated toward zero.
  Integer GetScreenPixelPrintableHeight() const { return ScreenPixels(GetPrintableHeight()); }
  Integer GetScreenPixelPrintableWidth() const { return ScreenPixels(GetPrintableWidth()); }
  Integer GetScreenPixelHeight() const { return ScreenPixels(FHeight); }
  Integer GetScreenPixelWidth() const { return ScreenPixels(FWidth); }
  Integer GetScreenPixelMarginLeft() const { return ScreenPixels(FMarginLeft); }
  Integer GetScreenPixelMarginRight() const { return ScreenPixels(FMarginRight); }
  Integer GetScreenPixelMarginTop() const { return ScreenPixels(FMarginTop); }
  Integer GetScreenPixelMarginBottom() const { return ScreenPixels(FMarginBottom); }

  Integer CurrentPPI() const { return FCurrentPPI; }
  void SetCurrentPPI(Integer aValue) { FCurrentPPI = aValue; }
  Integer mmHeight() const { return FHeight; }
  void SetmmHeight(Integer aValue) { FHeight = aValue; }
  Integer mmWidth() const { return FWidth; }
  void SetmmWidth(Integer aValue) { FWidth = aValue; }
  Integer mmMarginLeft() const { return FMarginLeft; }
  void SetmmMarginLeft(Integer aValue) { FMarginLeft = aValue; }
  Integer mmMarginRight() const { return FMarginRight; }
  void SetmmMarginRight(Integer aValue) { FMarginRight = aValue; }
  Integer mmMarginTop() const { return FMarginTop; }
  void SetmmMarginTop(Integer aValue) { FMarginTop = aValue; }
  Integer mmMarginBottom() const { return FMarginBottom; }
  void SetmmMarginBottom(Integer aValue) { FMarginBottom = aValue; }
  Integer mmPrintableHeight() const { return GetPrintableHeight(); }
  Integer mmPrintableWidth() const { return GetPrintableWidth(); }

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, mmHeight);
    QUILLARY_PROPERTY(b, mmWidth);
    QUILLARY_PROPERTY(b, mmMarginLeft);
    QUILLARY_PROPERTY(b, mmMarginRight);
    QUILLARY_PROPERTY(b, mmMarginTop);
    QUILLARY_PROPERTY(b, mmMarginBottom);
  }

 private:
  Integer ScreenPixels(Integer aValue) const;

  Integer FCurrentPPI = 0;
  Integer FHeight = 0;
  Integer FWidth = 0;
  Integer FMarginLeft = 0;
  Integer FMarginRight = 0;
  Integer FMarginTop = 0;
  Integer FMarginBottom = 0;
};

}  // namespace quillary
