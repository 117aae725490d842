// The in-memory print backend: printers that a host or a test configures, with their capabilities,
// driver default device modes, resolutions and margins; failures can be injected (a refused
// context, capabilities that fail, no default printer), and every spooler call is logged.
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

  // Each spooler call as "Call device" (or "Call" alone), in order.
  std::vector<String> CallLog() const;
  void ClearCallLog();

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

  mutable std::recursive_mutex FLock;
  std::vector<TMemoryPrinter> FPrinters;
  std::optional<String> FDefaultPrinter;
  String FProfileDevice;
  TPrintPlatformFacts FFacts;
  std::function<bool(const String&, TDevMode&)> FEditHandler;
  std::map<TPrinterHandle, String> FOpen;
  TPrinterHandle FNextHandle = 1;
  std::vector<TPrinterForm> FForms;
  std::vector<String> FLog;
};

}  // namespace quillary
