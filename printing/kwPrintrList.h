// The paper catalogue and the printer list.
//
// One process-wide list names the printers a user can choose: two pseudo entries first, "Default"
// (whatever the system calls its default printer) and "Screen" (fixed papers, for no printer at
// all), then the print backend's printers. Each entry builds its papers and bins once, repaired
// so that every printer offers a paper "Custom" and a bin "Default".
//
// Entries are shared: the list hands out counted references, so a rebuild on one thread never
// frees an entry that another thread still holds (it only drops it from the list). The list, its
// entries, the printers and the printer setups all take one process-wide re-entrant lock,
// kwPrintLock: with one lock, a printer thread and the main thread cannot take two locks in
// opposite orders.
#pragma once

#include <memory>
#include <optional>

#include "core/kwTypes.h"
#include "platform/base/object.h"
#include "platform/base/sync.h"
#include "platform/classes/stringlist.h"

namespace quillary {

TCriticalSection& kwPrintLock();

// Paper catalogue: the platform's paper codes (DMPAPER values).
// The display name, spelled as stored templates carry it; "Custom" for 256, else "Unknown".
String PaperSizeToName(Word aPaperSize);
// Width (X) and height (Y) in tenths of a millimetre; 0 x 0 for codes without a size.
TPoint PaperSizeToDimensions(Word aPaperSize);
// "210 x 297 mm" for 2100, 2970 (tenths of a millimetre, truncated to millimetres).
String PaperDimensionsToName(Integer aWidth, Integer aHeight);

// The papers and bins of one printer. Entries are decimal texts; index i of the four paper lists
// is one paper (name, code, width and height in tenths of a millimetre), index i of the two bin
// lists one bin (code, name).
class TkwPrinterCapabilities : public TObject {
  QUILLARY_CLASS(TkwPrinterCapabilities, TObject)
 public:
  explicit TkwPrinterCapabilities(const String& aPrinterName) : FPrinterName(aPrinterName) {}

  TStrings* Bins() { return &FBins; }
  TStrings* BinNames() { return &FBinNames; }
  TStrings* PaperHeights() { return &FPaperHeights; }
  TStrings* PaperNames() { return &FPaperNames; }
  TStrings* PaperSizes() { return &FPaperSizes; }
  TStrings* PaperWidths() { return &FPaperWidths; }
  const String& PrinterName() const { return FPrinterName; }

 protected:
  ~TkwPrinterCapabilities() override = default;

 private:
  TStringList FBins, FBinNames, FPaperHeights, FPaperNames, FPaperSizes, FPaperWidths;
  String FPrinterName;
};

class TkwPrinterInfo;
using TkwPrinterInfoRef = std::shared_ptr<TkwPrinterInfo>;
// A reference to a list that an entry owns; it keeps the entry alive.
using TkwPrinterStringsRef = std::shared_ptr<TStrings>;

// One printer of the list: its spooler names and, built on first use, its capabilities.
class TkwPrinterInfo : public TObject {
  QUILLARY_CLASS(TkwPrinterInfo, TObject)
 public:
  // Absent strings are nothing, not empty texts.
  TkwPrinterInfo(const String& aName, std::optional<String> aDriver, std::optional<String> aDevice,
                 std::optional<String> aPort, bool aIsLocal);
  template <class T = TkwPrinterInfo, class... A>
  static std::shared_ptr<T> Make(A&&... args) {
    return std::shared_ptr<T>(NewObject<T>(std::forward<A>(args)...), FreeDeleter{});
  }

  // Built on the first call and kept.
  virtual TkwPrinterCapabilities* GetPrinterCapabilities();
  TkwPrinterCapabilities* Capabilities() { return GetPrinterCapabilities(); }

  // One capability as the driver reports it; a driver that fails gives an empty list.
  std::unique_ptr<TStringList> GetDeviceCapability(TkwPrinterCapType aCapType);
  void ValidatePaperSizes();
  void ValidatePaperBins();
  // A DEVNAMES block: four 16-bit offsets in characters (driver, device, output, default flag 0),
  // then the driver, device and port, each null-terminated.
  TBytes GetDevNames();
  // "device on port" when both are there, else empty.
  String GetNameAndPort();
  // Exact comparison; an absent string compares as empty.
  bool IsEqual(const String& aDriver, const String& aDevice, const String& aPort) const;

  String Driver() const { return FDriver.value_or(String()); }
  String Device() const { return FDevice.value_or(String()); }
  String Port() const { return FPort.value_or(String()); }
  bool HasDevice() const { return FDevice.has_value(); }
  bool IsLocal() const { return FIsLocal; }
  const String& Name() const { return FName; }
  bool IsValid() const { return FIsValid; }
  void SetIsValid(bool aValue) { FIsValid = aValue; }

 protected:
  ~TkwPrinterInfo() override;

  std::optional<String> FDriver, FDevice, FPort;
  TkwPrinterCapabilities* FCapabilities = nullptr;
  String FName;
  bool FIsValid = true;
  bool FIsLocal;
};

// The pseudo printer "Screen": fixed papers, 600 pixels per inch.
class TkwScreenPrinterInfo : public TkwPrinterInfo {
  QUILLARY_CLASS(TkwScreenPrinterInfo, TkwPrinterInfo)
 public:
  TkwScreenPrinterInfo();
  TkwPrinterCapabilities* GetPrinterCapabilities() override;
  Integer PixelsPerInch() const { return FPixelsPerInch; }

 protected:
  ~TkwScreenPrinterInfo() override = default;

 private:
  Integer FPixelsPerInch = 600;
};

class TkwPrinterList : public TObject {
  QUILLARY_CLASS(TkwPrinterList, TObject)
 public:
  // Builds the list and finds the default printer.
  TkwPrinterList();

  // Rebuilds the list and finds the default printer again; nothing while a rebuild runs.
  void Refresh();
  void BuildPrinterList();
  void FreePrinterList();

  Integer GetCount();
  Integer Count() { return GetCount(); }
  String GetPrinterName(Integer aIndex);
  // "Default" means the default printer; an unknown name, also "device on port", resolves to the
  // default printer's entry. Nil only when even the default is not in the list.
  TkwPrinterInfoRef GetPrinterInfo(const String& aPrinterName);
  // The first entry whose device equals aDevice ignoring case; empty when none does.
  String GetPrinterNameForDevice(const String& aDevice);
  String GetSystemDefaultPrinterName();
  String GetSystemDefaultPrinterNameWin2kAndLater();
  String GetSystemDefaultPrinterNameViaGetProfileString();
  // Splits the first aLength characters at commas (up to a null), dropping leading blanks.
  static void ParseBuffer(const String& aBuffer, Integer aLength, TStrings* aStrings);

  String DefaultPrinterName();
  // The names of the entries, the list itself: read it under kwPrintLock.
  TStrings* PrinterNames() { return &FPrinters; }
  std::shared_ptr<TkwScreenPrinterInfo> ScreenPrinterInfo() const { return FScreenPrinterInfo; }

 protected:
  ~TkwPrinterList() override;

 private:
  Integer IndexOf(const String& aName);
  void Insert(Integer aIndex, const String& aName, TkwPrinterInfoRef aInfo);

  TStringList FPrinters;
  std::vector<TkwPrinterInfoRef> FEntries;  // parallel to FPrinters
  String FDefaultPrinterName;
  std::shared_ptr<TkwScreenPrinterInfo> FScreenPrinterInfo;
  bool FUpdating = false;
};

// The process-wide list, created on first use.
TkwPrinterList* kwPrinters();
// The placeholder for a setup whose printer has no entry: "No Printer Installed" on device "None".
TkwPrinterInfoRef kwNoPrinterInfo();
// The platform's major version, read at start-up.
Integer kwGetWin32MajorVersion();

// A rebuild of the list first has the print-job printer release its printer resources; the
// printer unit installs that step (nil: nothing to release).
void kwSetReleasePrinterResourcesHook(void (*aHook)());

void InitializeKwPrintrList();
void FinalizeKwPrintrList();

}  // namespace quillary
