// The in-memory print backend: printers that a host or a test configures, with their capabilities,
// driver default device modes, resolutions and margins; failures can be injected (a refused
// context or job, capabilities that fail, no default printer), and every spooler call is logged.
// Jobs render to PDF like any other; one without an output file is kept here.
#pragma once

#include <functional>
#include <map>
#include <mutex>

#include "platform/print/print_backend.h"

namespace quillary {

struct TMemoryPrinter {
  String Name;
  bool IsNetwork = false;
  std::vector<String> PaperNames;
  std::vector<Word> Papers;
  std::vector<TPoint> PaperSizes;  // tenths of a millimetre
  std::vector<String> BinNames;
  std::vector<Word> Bins;
  // Nothing: the driver gives no device mode.
  std::optional<TDevMode> DefaultDevMode;
  TPoint Resolution{600, 600};
  // Unprintable margins in thousandths of a millimetre.
  TRect Margins{4233, 4233, 4233, 4233};
  Integer NumColors = 2;
  // Failure injection.
  bool FailCapabilities = false;
  bool RefuseContext = false;
  String RefusalText = u"The printer refused the context.";
  bool RefuseJob = false;
  String JobRefusalText = u"The printer refused the job.";
  // Whether the device passes raw escapes through.
  bool PassThrough = true;
};

// A job that reached a printer of the backend.
struct TMemoryPrintJob {
  String Printer;
  String DocumentName;
  Integer Pages = 0;
  TBytes Pdf;
  std::optional<TDevMode> DevMode;
};

// A printer with Letter, Legal, A4, A5 and an envelope, bins "Automatically Select" (7) and
// "Manual Feed" (4), and a default device mode for Letter with aDriverExtra driver bytes.
TMemoryPrinter MakeMemoryPrinter(const String& aName, Word aDriverExtra = 16);

class TMemoryPrintBackend : public TPrintBackend {
 public:
  TMemoryPrintBackend() = default;

  // Configuration; a printer of an existing name is replaced.
  void AddPrinter(TMemoryPrinter aPrinter);
  void RemovePrinter(const String& aName);
  void SetDefaultPrinter(std::optional<String> aName);
  void SetProfileDevice(const String& aValue);
  void SetPlatformFacts(const TPrintPlatformFacts& aFacts);
  // Answers the settings dialog; without a handler the dialog is cancelled.
  void SetEditDevModeHandler(std::function<bool(const String& aDevice, TDevMode& aDevMode)> aHandler);
  // The printer as configured, changed in place (under the backend's lock).
  void ChangePrinter(const String& aName, const std::function<void(TMemoryPrinter&)>& aChange);
  std::vector<TPrinterForm> Forms() const;

  // Each spooler call as "Call device" (or "Call" alone), in order; the job calls of a device
  // context as "StartDoc device document" (followed by " -> file" with an output file),
  // "StartPage device", "EndPage device", "ResetDC device", "EndDoc device", "AbortDoc device" and
  // "Escape device code byte-count".
  std::vector<String> CallLog() const;
  void ClearCallLog();
  // The jobs printed (not those written to a file), and the input of every escape passed through.
  std::vector<TMemoryPrintJob> Jobs() const;
  std::vector<TBytes> Escapes() const;

  std::vector<TPrinterEnumEntry> EnumPrinters() override;
  std::optional<String> GetDefaultPrinter() override;
  String GetProfileDevice() override;
  std::vector<String> GetPaperNames(const String& aDevice, const String& aPort) override;
  std::vector<Word> GetPapers(const String& aDevice, const String& aPort) override;
  std::vector<TPoint> GetPaperSizes(const String& aDevice, const String& aPort) override;
  std::vector<String> GetBinNames(const String& aDevice, const String& aPort) override;
  std::vector<Word> GetBins(const String& aDevice, const String& aPort) override;
  TPrinterHandle OpenPrinter(const String& aDevice) override;
  void ClosePrinter(TPrinterHandle aHandle) override;
  std::unique_ptr<TDevMode> GetDefaultDevMode(TPrinterHandle aHandle, const String& aDevice) override;
  bool EditDevMode(NativeUInt aParentWindow, TPrinterHandle aHandle, const String& aDevice,
                   TDevMode& aDevMode) override;
  std::unique_ptr<TPrintDeviceContext> CreateDC(const String& aDriver, const String& aDevice,
                                                const String& aPort, const TDevMode* aDevMode,
                                                bool aInformationOnly, String& aError) override;
  std::optional<TPrinterForm> GetForm(TPrinterHandle aHandle, const String& aFormName) override;
  bool SetForm(TPrinterHandle aHandle, const TPrinterForm& aForm) override;
  bool AddForm(TPrinterHandle aHandle, const TPrinterForm& aForm) override;
  TPrintPlatformFacts PlatformFacts() override;

 private:
  const TMemoryPrinter* Find(const String& aDevice) const;
  const TMemoryPrinter& Capable(const String& aCall, const String& aDevice);
  void Log(const String& aCall, const String& aDevice = {});

 public:
  // What the backend and its device contexts record; contexts may outlive the backend.
  struct TRecorder {
    mutable std::mutex Lock;
    std::vector<String> Log;
    std::vector<TMemoryPrintJob> Jobs;
    std::vector<TBytes> Escapes;
    void Add(const String& aLine) {
      std::lock_guard guard(Lock);
      Log.push_back(aLine);
    }
  };

 private:
  mutable std::recursive_mutex FLock;
  std::vector<TMemoryPrinter> FPrinters;
  std::optional<String> FDefaultPrinter;
  String FProfileDevice;
  TPrintPlatformFacts FFacts;
  std::function<bool(const String&, TDevMode&)> FEditHandler;
  std::map<TPrinterHandle, String> FOpen;
  TPrinterHandle FNextHandle = 1;
  std::vector<TPrinterForm> FForms;
  std::shared_ptr<TRecorder> FRecorder = std::make_shared<TRecorder>();
};

}  // namespace quillary
