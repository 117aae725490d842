// The print spooler as the printing library sees it: printers and their capabilities, the
// driver's device modes and its settings dialog, device contexts with their metrics, forms, and a
// few facts about the platform. One backend serves the process; an in-memory one is the default
// (it also serves the tests), the CUPS one reaches real printers. A host may set another.
//
// Backends are called from any thread and lock what they keep themselves.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/base/types.h"
#include "platform/graphics/device_context.h"
#include "platform/print/devmode.h"

namespace quillary {

// A printer as the spooler lists it.
struct TPrinterEnumEntry {
  String Name;
  bool IsNetwork = false;
};

// A spooler handle of an open printer; 0 is none.
using TPrinterHandle = NativeUInt;

// What a device context measures, in device pixels.
struct TPrintDeviceMetrics {
  TPoint PixelsPerInch{0, 0};
  Integer PhysicalWidth = 0, PhysicalHeight = 0;
  Integer HorzRes = 0, VertRes = 0;  // the printable area
  Integer PhysicalOffsetX = 0, PhysicalOffsetY = 0;
  Integer NumColors = 0;
};

// What a job starts with: the spooler's document name and, when not empty, the file that takes
// the job instead of the printer.
struct TPrintDocInfo {
  String DocumentName;
  String OutputFile;
};

// Escapes of the job's device.
inline constexpr Integer QUERYESCSUPPORT = 8;
inline constexpr Integer PASSTHROUGH = 19;

// A context on a printer, drawn on with the device context's calls: an information context only
// measures (its drawing does nothing); a device context also runs jobs. Coordinates are device
// pixels of the metrics' resolution.
class TPrintDeviceContext : public TDeviceContext {
 public:
  bool IsInformationContext() const { return FInformationOnly; }
  virtual TPrintDeviceMetrics Metrics() const = 0;

  // The job calls; an information context refuses them. StartDoc and EndDoc give the reason of a
  // failure in aError; EndDoc hands the job to its file or printer.
  virtual bool StartDoc(const TPrintDocInfo& aInfo, String& aError);
  virtual bool StartPage();
  virtual bool EndPage();
  virtual bool EndDoc(String& aError);
  // Drops the job: nothing is written or printed.
  virtual void AbortDoc() {}
  // Takes a changed device mode (its size applies from the next page on); False when refused.
  virtual bool ResetDC(const TDevMode* aDevMode);
  // An escape with its input bytes: positive when done, 0 when the device does not know it,
  // negative when it failed. QUERYESCSUPPORT asks whether the device passes raw data through.
  virtual Integer Escape(Integer aEscape, const TBytes& aInput);

 protected:
  TPrintDeviceContext(bool aInformationOnly, TPoint aPixelsPerInch);

 private:
  bool FInformationOnly;
};

// A context that holds fixed metrics and runs no jobs: the information contexts of the backends.
class TInformationContext final : public TPrintDeviceContext {
 public:
  explicit TInformationContext(const TPrintDeviceMetrics& aMetrics)
      : TPrintDeviceContext(true, aMetrics.PixelsPerInch), FMetrics(aMetrics) {}
  TPrintDeviceMetrics Metrics() const override { return FMetrics; }

 private:
  TPrintDeviceMetrics FMetrics;
};

// The screen's own context: its resolution and size, no paper.
std::unique_ptr<TPrintDeviceContext> CreateScreenContext();

// A form the spooler knows by name; sizes in thousandths of a millimetre.
struct TPrinterForm {
  String Name;
  TPoint Size{0, 0};
  TRect ImageableArea{0, 0, 0, 0};
  friend bool operator==(const TPrinterForm&, const TPrinterForm&) = default;
};

// Facts about the platform that the printer list reads at start-up.
struct TPrintPlatformFacts {
  bool NTFamily = true;
  Integer MajorVersion = 10;
  // Whether the spooler library is there and offers its default-printer query.
  bool SpoolerLoaded = true;
  bool HasDefaultPrinterQuery = true;
};

class TPrintBackend {
 public:
  virtual ~TPrintBackend() = default;

  // The printers, local ones and connections, in the spooler's order.
  virtual std::vector<TPrinterEnumEntry> EnumPrinters() = 0;
  // The system default printer's name; nothing when there is none.
  virtual std::optional<String> GetDefaultPrinter() = 0;
  // The "device" value of the "windows" section of the user profile ("device,driver,port"); empty
  // where there is no such profile.
  virtual String GetProfileDevice() = 0;

  // The driver's capabilities; a driver that fails raises, which callers count as none. Paper
  // sizes are in tenths of a millimetre, width then height.
  virtual std::vector<String> GetPaperNames(const String& aDevice, const String& aPort) = 0;
  virtual std::vector<Word> GetPapers(const String& aDevice, const String& aPort) = 0;
  virtual std::vector<TPoint> GetPaperSizes(const String& aDevice, const String& aPort) = 0;
  virtual std::vector<String> GetBinNames(const String& aDevice, const String& aPort) = 0;
  virtual std::vector<Word> GetBins(const String& aDevice, const String& aPort) = 0;

  // 0 when the printer cannot be opened.
  virtual TPrinterHandle OpenPrinter(const String& aDevice) = 0;
  virtual void ClosePrinter(TPrinterHandle aHandle) = 0;
  // The driver's default device mode; nothing when it gives none.
  virtual std::unique_ptr<TDevMode> GetDefaultDevMode(TPrinterHandle aHandle, const String& aDevice) = 0;
  // The driver's settings dialog over aDevMode, which it changes in place; True when confirmed.
  // A backend without a user interface answers False.
  virtual bool EditDevMode(NativeUInt aParentWindow, TPrinterHandle aHandle, const String& aDevice,
                           TDevMode& aDevMode) = 0;

  // A context on a printer, built with aDevMode (nil or an incomplete block: the driver's
  // default). Nil on failure, with the reason in aError.
  virtual std::unique_ptr<TPrintDeviceContext> CreateDC(const String& aDriver, const String& aDevice,
                                                        const String& aPort, const TDevMode* aDevMode,
                                                        bool aInformationOnly, String& aError) = 0;

  virtual std::optional<TPrinterForm> GetForm(TPrinterHandle aHandle, const String& aFormName) = 0;
  virtual bool SetForm(TPrinterHandle aHandle, const TPrinterForm& aForm) = 0;
  virtual bool AddForm(TPrinterHandle aHandle, const TPrinterForm& aForm) = 0;

  virtual TPrintPlatformFacts PlatformFacts() = 0;
};

// The backend in use; never nil between the platform's start-up and shut-down.
TPrintBackend& PrintBackend();
// Puts aBackend in place and answers the one it replaces. The printing library's lists built on the
// old backend are stale afterwards: refresh them.
std::unique_ptr<TPrintBackend> SetPrintBackend(std::unique_ptr<TPrintBackend> aBackend);

// Unit start-up: the in-memory backend, or the CUPS one with the system's printers when the
// environment variable QUILLARY_PRINT_BACKEND is "cups".
void InitializePrintBackend();
void FinalizePrintBackend();

}  // namespace quillary
