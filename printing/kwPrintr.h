// The print-job printer, its canvas and its dialogs.
//
// A printer measures and prints. While idle or measuring it holds an information context of its
// printer (the screen's for the pseudo printer "Screen") and answers the device's resolution,
// paper, printable area and gutters. Between BeginDoc and EndDoc it holds a device context of
// the print backend: every job is rendered to PDF, written to FileName when that is set, else
// handed to the printer. A device-mode change within a job applies at the next page.
//
// Locking: every printer takes kwPrintLock, the one re-entrant lock of the printer list and the
// printer setups, so a printer calling its setup and a setup calling a printer never wait for
// each other. The modal part of a dialog runs without the lock; what a dialog chose is applied
// under it, after the dialog closed (a change another thread made meanwhile is overwritten). The
// font dialog is the exception: it lists the printer's fonts from its context, so it holds the lock
// while it is open. Event handlers (OnChange, the setup's events) run under the lock: they must not wait for
// a thread that prints.
#pragma once

#include <memory>

#include "core/kwTypes.h"
#include "platform/base/method.h"
#include "platform/graphics/graphics.h"
#include "platform/print/print_backend.h"
#include "platform/print/print_dialogs.h"
#include "printing/kwPrintrList.h"
#include "printing/kwPrintrSetup.h"

namespace quillary {

class TkwCustomPrinter;

// Draws on the printer's context; follows the printer's resolution and, on a device that cannot
// render grey, forces colours other than black and white to black.
class TkwPrinterCanvas : public TCanvas {
  QUILLARY_CLASS(TkwPrinterCanvas, TCanvas)
 public:
  explicit TkwPrinterCanvas(TkwCustomPrinter* aPrinter) : FPrinter(aPrinter) {}
  void UpdateDeviceContext();
  TkwCustomPrinter* Printer() const { return FPrinter; }

 protected:
  ~TkwPrinterCanvas() override = default;
  void CreateHandle() override;
  void Changing() override;

 private:
  TkwCustomPrinter* FPrinter;
};

// Shared references to the printer list's entries, which a rebuild may drop.
using TkwPrinterCapabilitiesRef = std::shared_ptr<TkwPrinterCapabilities>;

class TkwCustomPrinter : public TObject {
  QUILLARY_CLASS(TkwCustomPrinter, TObject)
 public:
  TkwCustomPrinter();
  // Frees the printer's resources, then the canvas.
  void BeforeDestruction() override;

  // The device mode in use (nil: none) and the block that holds it.
  virtual TDevMode* GetPDeviceMode() = 0;
  virtual TDevMode* GetDeviceMode() = 0;
  virtual void DeviceContextChanged();
  // Ignored while printing; an unknown or invalid name becomes the default printer's, or "Screen".
  virtual void SetPrinterName(const String& Value);

  // The job: BeginDoc raises EPrintError (and is not printing) when the job cannot start; EndDoc
  // raises after its cleanup when the job could not be written or printed. Abort drops the job.
  virtual void BeginDoc();
  virtual void EndDoc();
  virtual void EndPage();
  virtual void StartPage();
  void Abort();
  // Applies a changed device mode within a job.
  void ResetDC();

  // A copy of the device mode, and a device mode to use from now on (while printing: from the
  // next page on).
  virtual std::unique_ptr<TDevMode> GetDevMode();
  virtual void SetDevMode(const TDevMode* aDevMode);
  std::unique_ptr<TDevMode> CopyHandle(const TDevMode* aHandle);
  // A copy of the driver's default device mode, fetched once; nil for "Screen" or a driver that
  // gives none. GetDocumentProperties asks the driver afresh.
  std::unique_ptr<TDevMode> GetDefaultDevMode();
  std::unique_ptr<TDevMode> GetDocumentProperties();

  // The current context, made on demand; raises EPrintError when none can be had.
  HDC GetDC();
  // True while printing; else whether a printing context can be made, the reason in aErrorMessage.
  bool CheckDC(String& aErrorMessage);
  void Initialize();
  TPrinterHandle GetPrinterHandle();
  TkwPrinterInfoRef GetPrinterInfo();
  TkwPrinterCapabilitiesRef GetPrinterCapabilities();
  // The printer name; "Default" is answered with the default printer's name.
  String GetPrinterDescription();
  TkwPrinterList* InstalledPrinters() { return kwPrinters(); }

  // Metrics in device pixels; each makes the context when there is none.
  TPoint GetPixelsPerInch();
  Integer GetPaperWidth();
  Integer GetPaperHeight();
  Integer GetPrintableWidth();
  Integer GetPrintableHeight();
  TRect GetPageGutters();
  bool GetCanGrayScale();
  bool HasColor();

  // The print-setup dialog and the driver's settings dialog; True (and OnChange) when confirmed.
  // Without a window the settings dialog belongs to the active form, and without one it is not shown.
  bool ShowSetupDialog();
  bool ShowPropertiesDialog();
  bool ShowPropertiesDialog(HWND aParentWnd);
  // Creates or updates the spooler's form; sizes in thousandths of a millimetre.
  void UpdateForm(const String& aFormName, TPoint aSize, TRect aImageableArea);
  // Raw data for the device, in the default ANSI code page with a 16-bit byte count in front;
  // SendEscape raises EPrintError for a command longer than that count holds.
  void SendEscape(const String& aCommandString);
  bool QueryEscapeSupport(const String& aCommandString);

  void FreeDC();
  void FreePrinterHandle();
  // Nothing while printing.
  void FreePrinterResources();
  HDC GetPrinterDC(String& aErrorMessage);
  HDC GetPrinterIC(String& aErrorMessage);
  TkwPrinterCanvas* GetCanvas();

  // Properties.
  TkwPrinterCanvas* Canvas() { return GetCanvas(); }
  HDC DC() { return GetDC(); }
  TPrinterHandle PrinterHandle() { return GetPrinterHandle(); }
  Integer PageNumber() const { return FPageNumber; }
  bool Printing() const { return FPrinting; }
  String PrinterName() const { return FPrinterName; }
  String DocumentName() const { return FDocumentName; }
  void SetDocumentName(const String& aValue) { FDocumentName = aValue; }
  String FileName() const { return FFileName; }
  void SetFileName(const String& aValue) { FFileName = aValue; }
  bool CanGrayScale() { return GetCanGrayScale(); }
  void SetCanGrayScale(bool aValue) { FCanGrayScale = aValue; }
  TNotifyEvent OnChange() const { return FOnSetupChange; }
  void SetOnChange(TNotifyEvent aValue) { FOnSetupChange = aValue; }

  // The device context (DC), the spooler handle, the gutters and the resolution are records and
  // handles, and the list entries are shared references: scripts reach them through methods.
  QUILLARY_PUBLISHED(b) {
    b.Property(u"Canvas", [](const QuillaryThis& p) { return Self(p)->GetCanvas(); });
    QUILLARY_PROPERTY_READONLY(b, PageNumber);
    QUILLARY_PROPERTY_READONLY(b, Printing);
    b.Property(u"PrinterDescription", [](const QuillaryThis& p) { return Self(p)->GetPrinterDescription(); });
    b.Property(u"PrintableHeight", [](const QuillaryThis& p) { return Self(p)->GetPrintableHeight(); });
    b.Property(u"PrintableWidth", [](const QuillaryThis& p) { return Self(p)->GetPrintableWidth(); });
    b.Property(u"PaperWidth", [](const QuillaryThis& p) { return Self(p)->GetPaperWidth(); });
    b.Property(u"PaperHeight", [](const QuillaryThis& p) { return Self(p)->GetPaperHeight(); });
    QUILLARY_PROPERTY(b, DocumentName);
    QUILLARY_PROPERTY(b, FileName);
    b.Property(u"PrinterName", &QuillaryThis::PrinterName, &QuillaryThis::SetPrinterName);
    b.Property(
        u"CanGrayScale", [](const QuillaryThis& p) { return Self(p)->GetCanGrayScale(); },
        &QuillaryThis::SetCanGrayScale);
    QUILLARY_PROPERTY(b, OnChange);
  }

 protected:
  ~TkwCustomPrinter() override;
  static TkwCustomPrinter* Self(const TkwCustomPrinter& p) { return const_cast<TkwCustomPrinter*>(&p); }
  // The escape buffer: count, then the bytes; false when the command is too long.
  static bool EscapeBuffer(const String& aCommandString, TBytes& aBuffer);

  bool FCanGrayScale = true;
  TOwned<TkwPrinterCanvas> FCanvas;
  std::unique_ptr<TPrintDeviceContext> FDC;
  std::unique_ptr<TDevMode> FDefaultDevMode;
  String FDocumentName;
  String FFileName;
  TCriticalSection& FLock;
  Integer FPageNumber = 0;
  bool FPrinting = false;
  TPrinterHandle FPrinterHandle = 0;
  bool FResetDC = false;
  bool FStartPage = false;
  TNotifyEvent FOnSetupChange;
  TRect FPageGutters;
  TPoint FPixelsPerInch;
  Integer FPaperWidth = 0, FPaperHeight = 0, FPrintableHeight = 0, FPrintableWidth = 0;
  String FPrinterName = u"Default";

 private:
  // Takes the job's context away from the printer and resets the job state.
  std::unique_ptr<TPrintDeviceContext> DetachJob();
};

// The printer that mirrors a printer setup onto its device.
class TkwPrinter : public TkwCustomPrinter {
  QUILLARY_CLASS(TkwPrinter, TkwCustomPrinter)
 public:
  TkwPrinter();

  TDevMode* GetPDeviceMode() override;
  TDevMode* GetDeviceMode() override;
  void SetPrinterName(const String& Value) override;
  void BeginDoc() override;
  std::unique_ptr<TDevMode> GetDevMode() override;
  void SetDevMode(const TDevMode* aDevMode) override;
  using TkwCustomPrinter::UpdateForm;
  // The spooler form "Custom" for a setup whose paper is "Custom".
  void UpdateForm();

  void SetPrinterSetup(TkwPrinterSetup* Value);
  void PrinterSetupToPrinter();
  // A setup of the driver's defaults for the current printer, renewed on every call.
  TkwPrinterSetup* GetDefaultPrinterSetup();
  String GetDefaultBinName();

  TkwPrinterSetup* PrinterSetup() const { return FPrinterSetup.get(); }
  TkwPrinterSetup* DefaultPrinterSetup() { return GetDefaultPrinterSetup(); }
  String DefaultBinName() { return GetDefaultBinName(); }

  QUILLARY_PUBLISHED(b) {
    b.Property(u"DefaultBinName", [](const QuillaryThis& p) { return Mine(p)->GetDefaultBinName(); });
    b.Property(u"DefaultPrinterSetup",
               [](const QuillaryThis& p) { return Mine(p)->GetDefaultPrinterSetup(); });
    b.Property(u"PrinterSetup", &QuillaryThis::PrinterSetup, &QuillaryThis::SetPrinterSetup);
  }

 protected:
  ~TkwPrinter() override;

 private:
  static TkwPrinter* Mine(const TkwPrinter& p) { return const_cast<TkwPrinter*>(&p); }
  void PrinterSetupChangeEvent(TObject* Sender);
  void PrinterSetupGetPrinterEvent(TObject* Sender, TkwPrinter*& aPrinter);

  TOwned<TkwPrinterSetup> FDefaultPrinterSetup;
  TOwned<TkwPrinterSetup> FPrinterSetup;
};

// The platform's print-setup dialog bound to one printer.
class TkwPrinterSetupDialog : public TCommonDialog {
  QUILLARY_CLASS(TkwPrinterSetupDialog, TCommonDialog)
 public:
  // The owner is not taken: whoever creates the dialog frees it.
  explicit TkwPrinterSetupDialog(TComponent* aOwner = nullptr);
  bool Execute() override;
  HWND GetApplicationMainHandle();
  TkwCustomPrinter* Printer() const { return FPrinter; }
  void SetPrinter(TkwCustomPrinter* aValue) { FPrinter = aValue; }

 protected:
  ~TkwPrinterSetupDialog() override = default;

 private:
  TkwCustomPrinter* FPrinter = nullptr;
};

// The font dialog offering the printer's fonts besides the screen's.
class TkwPrinterFontDialog : public TCommonDialog {
  QUILLARY_CLASS(TkwPrinterFontDialog, TCommonDialog)
 public:
  // The owner is not taken: whoever creates the dialog frees it.
  explicit TkwPrinterFontDialog(TComponent* aOwner = nullptr);
  // Raises the printer's EPrintError when it has no context.
  bool Execute() override;
  TkwCustomPrinter* Printer() const { return FPrinter; }
  void SetPrinter(TkwCustomPrinter* aValue) { FPrinter = aValue; }
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* aValue) { FFont->Assign(aValue); }

 protected:
  ~TkwPrinterFontDialog() override = default;

 private:
  TkwCustomPrinter* FPrinter = nullptr;
  TOwned<TFont> FFont;
};

// The centring hook of both dialogs: at WM_INITDIALOG the dialog moves to the middle of the
// active form's monitor (the main form's when no form is active), a third from the top.
NativeUInt kwCenterDialogHook(TDialogWindow& aWindow, Cardinal aMessage);

// The process-wide printer, created on first use.
TkwPrinter* kwPrinter();

// Unit start-up and shut-down: the printer's links into the setup, the printer list and the unit
// conversions, and the process-wide printer.
void InitializeKwPrintr();
void FinalizeKwPrintr();

}  // namespace quillary
