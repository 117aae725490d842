// The screen service: what the system needs to know of the display. The default works headless
// (96 pixels per inch, a 1920 by 1080 desktop); a host puts in its own, tests put in a fake or set
// the default's values.
#pragma once

#include "platform/base/types.h"

namespace quillary {

class IScreenService {
 public:
  virtual ~IScreenService() = default;
  // Logical pixels per inch of the screen; positive.
  virtual Integer PixelsPerInch() const = 0;
  // The screen device's resolution in pixels (horizontal, vertical).
  virtual TPoint Resolution() const = 0;
};

// The headless default.
class TDefaultScreenService : public IScreenService {
 public:
  static constexpr Integer DefaultPixelsPerInch = 96;

  Integer PixelsPerInch() const override { return FPixelsPerInch; }
  TPoint Resolution() const override { return FResolution; }
  // A value below 1 restores the default of 96.
  void SetPixelsPerInch(Integer aValue) { FPixelsPerInch = aValue > 0 ? aValue : DefaultPixelsPerInch; }
  void SetResolution(TPoint aValue) { FResolution = aValue; }

 private:
  Integer FPixelsPerInch = DefaultPixelsPerInch;
  TPoint FResolution{1920, 1080};
};

// The service in use. Never null: without one set, the default answers.
IScreenService& Screen();
// The default service, whose values tests may change.
TDefaultScreenService& DefaultScreen();
// Puts in a service the caller keeps alive; nullptr goes back to the default.
void SetScreenService(IScreenService* aService);

}  // namespace quillary
