/*
 * Runs print jobs and answers paper measurements through one device context, opened when first
 * needed. Outside a job GetDC opens a context for measuring, during a job one that prints, and
 * DeviceContextChanged caches the metrics of whichever is open. A job runs BeginDoc, then
 * StartPage and EndPage for each page, then EndDoc or Abort. TkwPrinter drives this from a printer
 * setup, which supplies the device mode and the names. The printers share one print lock that
 * nested calls take again, so it must stay reentrant. The shared printer and the hooks through
 * which setups reach it are kept here too.
 */
#include "printing/kwPrintr.h"

#include <atomic>
#include <cfenv>

#include "core/kwUnits.h"
#include "core/kwUtilsLanguage.h"
#include "platform/classes/encoding.h"

namespace quillary {
namespace {

// Besides naming a list entry, this marks the state without a real printer: measuring works, but
// GetPrinterDC refuses it and so no job starts.
const String kScreen = u"Screen";

// The screen pseudo printer's resolution.
Integer ScreenPrinterPPI() {
  return kwPrinters()->ScreenPrinterInfo()->PixelsPerInch();
}

// Drivers may trap on floating-point exceptions: all are masked while they finish a job, and the
// platform's default environment is put back afterwards, also when the job fails.
class TMaskedFloatingPoint {
 public:
  TMaskedFloatingPoint() {
    // feholdexcept needs a place to store the old environment. The copy is dropped, because the
    // destructor restores the default environment and not the one found here.
    std::fenv_t held;
    std::feholdexcept(&held);
  }
  ~TMaskedFloatingPoint() { std::fesetenv(FE_DFL_ENV); }
  TMaskedFloatingPoint(const TMaskedFloatingPoint&) = delete;
  TMaskedFloatingPoint& operator=(const TMaskedFloatingPoint&) = delete;
};

}  // namespace

// ---- TkwCustomPrinter

TkwCustomPrinter::TkwCustomPrinter() : FLock(kwPrintLock()) {}

TkwCustomPrinter::~TkwCustomPrinter() = default;

void TkwCustomPrinter::BeforeDestruction() {
  {
    TCriticalSectionLock guard(FLock);
    // A job still running is dropped.
    Abort();
    // This works only after the Abort above: with FPrinting still set it would return and leave
    // the context, the handle and the cached default mode in place.
    FreePrinterResources();
    FCanvas.reset();
  }
  TObject::BeforeDestruction();
}

TkwPrinterCanvas* TkwCustomPrinter::GetCanvas() {
  TCriticalSectionLock guard(FLock);
  // The canvas is made on first use and then kept. When the context changes, the canvas is given
  // the new handle instead of being replaced, so callers may hold on to the pointer between jobs.
  if (!FCanvas) FCanvas = MakeOwned<TkwPrinterCanvas>(this);
  return FCanvas.get();
}

// Contexts

HDC TkwCustomPrinter::GetDC() {
  TCriticalSectionLock guard(FLock);
  // A context that is already open is answered as it is, so code that changes the printer or its
  // settings must free or reset it. FPrinting alone decides which kind is opened.
  if (!FDC) {
    String error;
    if (FPrinting)
      GetPrinterDC(error);
    else
      GetPrinterIC(error);
    if (!FDC) throw EPrintError(error);
  }
  return FDC.get();
}

// Tests whether the printer can really print by opening a printing context, which replaces any
// measuring context and stays open on success. During a job the answer is true without a test,
// since opening another context would destroy the one in use.
bool TkwCustomPrinter::CheckDC(String& aErrorMessage) {
  TCriticalSectionLock guard(FLock);
  if (FPrinting) return true;
  return GetPrinterDC(aErrorMessage) != nullptr;
}

void TkwCustomPrinter::Initialize() {
  TCriticalSectionLock guard(FLock);
  GetDC();
  DeviceContextChanged();
}

HDC TkwCustomPrinter::GetPrinterDC(String& aErrorMessage) {
  FreeDC();
  aErrorMessage.clear();
  TkwPrinterList* list = kwPrinters();
  // A list of two entries or fewer counts as having no printer to print on. It is read again once
  // before giving up, as printers may have been added since.
  if (list->Count() <= 2) {
    list->Refresh();
    if (list->Count() <= 2) {
      aErrorMessage = kwLoadStr(1095);
      return nullptr;
    }
  }
  if (FPrinterName == kScreen) {
    aErrorMessage = kwLoadStr(1096);
    return nullptr;
  }
  TCriticalSectionLock guard(FLock);
  TkwPrinterInfoRef info = list->GetPrinterInfo(FPrinterName);
  if (!info) {
    aErrorMessage = kwLoadStr(1097) + u", " + FPrinterName;
    return nullptr;
  }
  // "Default" when the system names no default printer.
  if (info->Name() == kScreen) {
    aErrorMessage = kwLoadStr(1096);
    return nullptr;
  }
  String error;
  FDC = PrintBackend().CreateDC(info->Driver(), info->Device(), info->Port(), GetPDeviceMode(), false, error);
  if (FDC) {
    if (FCanvas) FCanvas->SetHandle(FDC.get());
    DeviceContextChanged();
  } else {
    aErrorMessage = error;
  }
  return FDC.get();
}

// Where GetPrinterDC answers an error, this falls back to the screen, so layout can still be
// measured without a printer. An unknown name gets a second chance after the list has been read
// again.
HDC TkwCustomPrinter::GetPrinterIC(String& aErrorMessage) {
  FreeDC();
  aErrorMessage.clear();
  TCriticalSectionLock guard(FLock);
  TkwPrinterInfoRef info = kwPrinters()->GetPrinterInfo(FPrinterName);
  if (!info) {
    kwPrinters()->Refresh();
    info = kwPrinters()->GetPrinterInfo(FPrinterName);
  }
  String error;
  const bool printer = info && info->Name() != kScreen;
  if (printer)
    FDC =
        PrintBackend().CreateDC(info->Driver(), info->Device(), info->Port(), GetPDeviceMode(), true, error);
  if (!FDC) {
    // A printer that refuses even to be measured is skipped from now on.
    if (printer) info->SetIsValid(false);
    // The name changes along with the context: later calls then treat this printer as the screen,
    // and DeviceContextChanged takes the screen's resolution.
    FPrinterName = kScreen;
    FDC = CreateScreenContext();
  }
  if (FDC) {
    if (FCanvas) FCanvas->SetHandle(FDC.get());
    DeviceContextChanged();
  } else {
    aErrorMessage = error;
  }
  return FDC.get();
}

void TkwCustomPrinter::FreeDC() {
  TCriticalSectionLock guard(FLock);
  if (!FDC) return;
  // The canvas must let go before the context is destroyed, or it would keep a dead handle.
  if (FCanvas) FCanvas->SetHandle(nullptr);
  FDC.reset();
}

void TkwCustomPrinter::FreePrinterHandle() {
  TCriticalSectionLock guard(FLock);
  if (FPrinterHandle) PrintBackend().ClosePrinter(FPrinterHandle);
  FPrinterHandle = 0;
}

// Does nothing during a job, whose context has to live until EndDoc or Abort detaches it.
// Otherwise everything freed here is opened or fetched again on demand, so this may be called at
// any idle moment.
void TkwCustomPrinter::FreePrinterResources() {
  TCriticalSectionLock guard(FLock);
  if (FPrinting) return;
  FDefaultDevMode.reset();
  FreeDC();
  FreePrinterHandle();
}

void TkwCustomPrinter::DeviceContextChanged() {
  TCriticalSectionLock guard(FLock);
  if (!FDC) return;
  const TPrintDeviceMetrics m = FDC->Metrics();
  // The screen's resolution comes from its list entry and not from the context. Both names are
  // tested because "Default" may itself resolve to the screen.
  if (FPrinterName != kScreen && GetPrinterDescription() != kScreen)
    FPixelsPerInch = m.PixelsPerInch;
  else
    FPixelsPerInch = TPoint{ScreenPrinterPPI(), ScreenPrinterPPI()};
  FPaperWidth = m.PhysicalWidth;
  FPaperHeight = m.PhysicalHeight;
  FPrintableWidth = m.HorzRes;
  FPrintableHeight = m.VertRes;
  FPageGutters.Left = m.PhysicalOffsetX;
  FPageGutters.Top = m.PhysicalOffsetY;
  // The far margins are what the near margin and the printable area leave over: a sheet 5100 wide
  // with an offset of 100 and a printable width of 4900 has 5100 - 100 - 4900 = 100 on the right.
  FPageGutters.Right = FPaperWidth - FPageGutters.Left - FPrintableWidth;
  FPageGutters.Bottom = FPaperHeight - FPageGutters.Top - FPrintableHeight;
}

// The job

void TkwCustomPrinter::BeginDoc() {
  TCriticalSectionLock guard(FLock);
  if (FPrinting) return;
  // Set before any context is opened, because GetDC opens a printing context only when it sees
  // this flag. The measuring context is freed below for the same reason: GetDC would otherwise
  // hand it back.
  FPrinting = true;
  FPageNumber = 0;
  FStartPage = false;
  try {
    FreeDC();
    ResetDC();
    GetDC();
    String error;
    if (!FDC->StartDoc(TPrintDocInfo{FDocumentName, FFileName}, error)) throw EPrintError(error);
  } catch (...) {
    // With the flag cleared and the context gone, a failed start leaves the printer idle, ready
    // for measuring or another BeginDoc.
    FPrinting = false;
    FreeDC();
    throw;
  }
}

void TkwCustomPrinter::StartPage() {
  TCriticalSectionLock guard(FLock);
  if (!FPrinting || FStartPage) return;
  FStartPage = true;
  // Settings changed since the last page take effect here, before the new page opens; a page under
  // way keeps the settings it began with.
  if (FResetDC) ResetDC();
  GetDC();
  FDC->StartPage();
  ++FPageNumber;
  GetCanvas()->Refresh();
}

void TkwCustomPrinter::EndPage() {
  TCriticalSectionLock guard(FLock);
  if (!FPrinting || !FStartPage) return;
  FStartPage = false;
  if (FDC) FDC->EndPage();
}

// Hands the job's context to the caller and makes the printer idle, so that the caller can finish
// or drop the job after leaving the lock. It takes no lock itself and must be called with FLock
// held. The canvas is detached first, because the new owner destroys the context.
std::unique_ptr<TPrintDeviceContext> TkwCustomPrinter::DetachJob() {
  if (FCanvas) FCanvas->SetHandle(nullptr);
  std::unique_ptr<TPrintDeviceContext> dc = std::move(FDC);
  FPrinting = false;
  FStartPage = false;
  FPageNumber = 0;
  return dc;
}

void TkwCustomPrinter::EndDoc() {
  // Declared before dc and therefore destroyed after it: the context is released while the
  // exceptions are still masked, also when an error is thrown.
  TMaskedFloatingPoint masked;
  std::unique_ptr<TPrintDeviceContext> dc;
  {
    TCriticalSectionLock guard(FLock);
    if (!FPrinting) return;
    EndPage();
    dc = DetachJob();
  }
  // Writing the file or handing the job to the printer may take long: other threads may measure
  // and print meanwhile.
  String error;
  const bool done = dc && dc->EndDoc(error);
  dc.reset();
  if (!done) throw EPrintError(error);
}

// Unlike EndDoc, this does not close an open page and reports no failure. Without a job it does
// nothing.
void TkwCustomPrinter::Abort() {
  std::unique_ptr<TPrintDeviceContext> dc;
  {
    TCriticalSectionLock guard(FLock);
    if (!FPrinting) return;
    dc = DetachJob();
  }
  if (dc) dc->AbortDoc();
}

// Brings the job's open context in line with the current device mode. The metrics are read again
// afterwards, since paper or orientation may have changed, and the canvas is updated last, when
// the cached values are right.
void TkwCustomPrinter::ResetDC() {
  TCriticalSectionLock guard(FLock);
  if (!FPrinting) return;
  FResetDC = false;
  TkwPrinterCanvas* canvas = GetCanvas();
  canvas->Refresh();
  if (FDC) FDC->ResetDC(GetPDeviceMode());
  DeviceContextChanged();
  canvas->UpdateDeviceContext();
}

// Device modes

std::unique_ptr<TDevMode> TkwCustomPrinter::CopyHandle(const TDevMode* aHandle) {
  TCriticalSectionLock guard(FLock);
  return aHandle ? aHandle->Copy() : nullptr;
}

std::unique_ptr<TDevMode> TkwCustomPrinter::GetDevMode() {
  TCriticalSectionLock guard(FLock);
  return CopyHandle(GetDeviceMode());
}

// Only makes the change take effect; the mode itself is stored by TkwPrinter. During a job the
// context waits for the next StartPage, and outside one it is dropped so that the next measurement
// uses the new mode.
void TkwCustomPrinter::SetDevMode(const TDevMode*) {
  TCriticalSectionLock guard(FLock);
  if (FPrinting)
    FResetDC = true;
  else
    FreeDC();
}

// Answers a copy that the caller owns, or null for the screen. The driver is asked once and the
// result is kept until FreePrinterResources, so changing the copy does not touch the cached
// default.
std::unique_ptr<TDevMode> TkwCustomPrinter::GetDefaultDevMode() {
  TCriticalSectionLock guard(FLock);
  TkwPrinterInfoRef info = GetPrinterInfo();
  if (!info || info->Name() == kScreen || FPrinterName == kScreen) return nullptr;
  if (!FDefaultDevMode) FDefaultDevMode = GetDocumentProperties();
  return CopyHandle(FDefaultDevMode.get());
}

std::unique_ptr<TDevMode> TkwCustomPrinter::GetDocumentProperties() {
  TCriticalSectionLock guard(FLock);
  TkwPrinterInfoRef info = GetPrinterInfo();
  if (!info) return nullptr;
  return PrintBackend().GetDefaultDevMode(GetPrinterHandle(), info->Device());
}

// Names and list entries

void TkwCustomPrinter::SetPrinterName(const String& Value) {
  TCriticalSectionLock guard(FLock);
  if (FPrinting) return;
  TkwPrinterList* list = kwPrinters();
  const TkwPrinterInfoRef old = list->GetPrinterInfo(FPrinterName);
  const String name = Value == u"Default" ? list->GetSystemDefaultPrinterName() : Value;
  TkwPrinterInfoRef info = list->GetPrinterInfo(name);
  if (!info || !info->IsValid()) info = list->GetPrinterInfo(kScreen);
  // Another name for the entry in use, such as "Default" when that printer is already selected,
  // leaves the open context and handle alone.
  if (!info || info == old) return;
  // Context, handle and default mode all belong to the old printer, so they go before the name
  // changes.
  FreePrinterResources();
  FPrinterName = info->Name();
}

TPrinterHandle TkwCustomPrinter::GetPrinterHandle() {
  TCriticalSectionLock guard(FLock);
  if (!FPrinterHandle)
    if (TkwPrinterInfoRef info = GetPrinterInfo())
      FPrinterHandle = PrintBackend().OpenPrinter(info->Device());
  return FPrinterHandle;
}

TkwPrinterInfoRef TkwCustomPrinter::GetPrinterInfo() {
  TCriticalSectionLock guard(FLock);
  return kwPrinters()->GetPrinterInfo(FPrinterName);
}

TkwPrinterCapabilitiesRef TkwCustomPrinter::GetPrinterCapabilities() {
  TCriticalSectionLock guard(FLock);
  TkwPrinterInfoRef info = GetPrinterInfo();
  if (!info) return nullptr;
  TkwPrinterCapabilities* caps = info->Capabilities();
  return TkwPrinterCapabilitiesRef(info, caps);
}

String TkwCustomPrinter::GetPrinterDescription() {
  TCriticalSectionLock guard(FLock);
  return FPrinterName == u"Default" ? kwPrinters()->DefaultPrinterName() : FPrinterName;
}

// Metrics

TPoint TkwCustomPrinter::GetPixelsPerInch() {
  TCriticalSectionLock guard(FLock);
  // Called for its side effect: opening a context fills the cached metrics, so the field read next
  // fits the current printer. The other metric getters rely on the same step.
  GetDC();
  return FPixelsPerInch;
}

Integer TkwCustomPrinter::GetPaperWidth() {
  TCriticalSectionLock guard(FLock);
  GetDC();
  return FPaperWidth;
}

Integer TkwCustomPrinter::GetPaperHeight() {
  TCriticalSectionLock guard(FLock);
  GetDC();
  return FPaperHeight;
}

Integer TkwCustomPrinter::GetPrintableWidth() {
  TCriticalSectionLock guard(FLock);
  GetDC();
  return FPrintableWidth;
}

Integer TkwCustomPrinter::GetPrintableHeight() {
  TCriticalSectionLock guard(FLock);
  GetDC();
  return FPrintableHeight;
}

TRect TkwCustomPrinter::GetPageGutters() {
  TCriticalSectionLock guard(FLock);
  GetDC();
  return FPageGutters;
}

bool TkwCustomPrinter::GetCanGrayScale() {
  TCriticalSectionLock guard(FLock);
  GetDC();
  return FCanGrayScale;
}

bool TkwCustomPrinter::HasColor() {
  TCriticalSectionLock guard(FLock);
  GetDC();
  const TPrintDeviceMetrics m = FDC->Metrics();
  const TDevMode* mode = GetPDeviceMode();
  // Both sides must agree: the device offers at least three colors and the device mode asks for
  // color. Without a device mode the answer is false.
  return m.NumColors >= 3 && mode && mode->GetShort(TDevMode::oColor) == DMCOLOR_COLOR;
}

// Dialogs

bool TkwCustomPrinter::ShowSetupDialog() {
  TOwned<TkwPrinterSetupDialog> dialog = MakeOwned<TkwPrinterSetupDialog>(nullptr);
  dialog->SetPrinter(this);
  const bool confirmed = dialog->Execute();
  if (confirmed && FOnSetupChange) FOnSetupChange(this);
  return confirmed;
}

bool TkwCustomPrinter::ShowPropertiesDialog() {
  const HWND form = PrintDialogs().ActiveFormWindow();
  return form != 0 && ShowPropertiesDialog(form);
}

// The dialog edits a private copy of the device mode outside the lock, so other threads can go on
// printing while the user decides. Only a confirmed copy is stored, after the lock has been taken
// again; cancelling leaves the settings untouched.
bool TkwCustomPrinter::ShowPropertiesDialog(HWND aParentWnd) {
  std::unique_ptr<TDevMode> mode;
  TkwPrinterInfoRef info;
  TPrinterHandle handle = 0;
  {
    TCriticalSectionLock guard(FLock);
    info = GetPrinterInfo();
    if (!info) return false;
    mode = GetDevMode();
    // A short block never reaches the driver: its dialog starts from the driver's default.
    if (!mode || !mode->IsComplete()) mode = GetDefaultDevMode();
    handle = GetPrinterHandle();
  }
  if (!mode) return false;
  const bool confirmed = PrintBackend().EditDevMode(aParentWnd, handle, info->Device(), *mode);
  if (!confirmed) return false;
  {
    TCriticalSectionLock guard(FLock);
    SetDevMode(mode.get());
    if (FOnSetupChange) FOnSetupChange(this);
  }
  return true;
}

// Forms and escapes

void TkwCustomPrinter::UpdateForm(const String& aFormName, TPoint aSize, TRect aImageableArea) {
  if (!PrintBackend().PlatformFacts().NTFamily) return;
  TCriticalSectionLock guard(FLock);
  const TPrinterForm form{aFormName, aSize, aImageableArea};
  TPrintBackend& spooler = PrintBackend();
  const TPrinterHandle handle = GetPrinterHandle();
  if (std::optional<TPrinterForm> existing = spooler.GetForm(handle, aFormName)) {
    // An identical form is left alone, so the spooler is written to only when size or area differ.
    if (!(*existing == form)) spooler.SetForm(handle, form);
  } else {
    spooler.AddForm(handle, form);
  }
}

bool TkwCustomPrinter::EscapeBuffer(const String& aCommandString, TBytes& aBuffer) {
  const TBytes bytes = TEncoding::ANSI()->GetBytes(aCommandString);
  if (bytes.size() > 0xFFFF) return false;
  aBuffer.clear();
  aBuffer.reserve(bytes.size() + 2);
  // The data follows a 16-bit length, low byte first: a command of 300 bytes starts with 2C 01 and
  // fills 302 bytes. This is why 65535 bytes is the limit.
  aBuffer.push_back(static_cast<Byte>(bytes.size() & 0xFF));
  aBuffer.push_back(static_cast<Byte>(bytes.size() >> 8));
  aBuffer.insert(aBuffer.end(), bytes.begin(), bytes.end());
  return true;
}

void TkwCustomPrinter::SendEscape(const String& aCommandString) {
  TBytes buffer;
  if (!EscapeBuffer(aCommandString, buffer))
    throw EPrintError(u"The printer command is longer than 65535 bytes.");
  TCriticalSectionLock guard(FLock);
  GetCanvas()->Handle();
  if (FDC) FDC->Escape(PASSTHROUGH, buffer);
}

bool TkwCustomPrinter::QueryEscapeSupport(const String& aCommandString) {
  TBytes buffer;
  if (!EscapeBuffer(aCommandString, buffer)) return false;
  TCriticalSectionLock guard(FLock);
  GetCanvas()->Handle();
  return FDC && FDC->Escape(QUERYESCSUPPORT, buffer) != 0;
}

// ---- TkwPrinter

TkwPrinter::TkwPrinter() : FPrinterSetup(MakeOwned<TkwPrinterSetup>(nullptr)) {
  // From here on, changes the setup reports are copied into the printer, and a setup that asks for
  // its printer is given this one.
  FPrinterSetup->SetOnPageDefChange(MakeMethod<&TkwPrinter::PrinterSetupChangeEvent>(this));
  FPrinterSetup->SetOnPrintJobChange(MakeMethod<&TkwPrinter::PrinterSetupChangeEvent>(this));
  FPrinterSetup->SetOnGetPrinter(MakeMethod<&TkwPrinter::PrinterSetupGetPrinterEvent>(this));
}

TkwPrinter::~TkwPrinter() = default;

void TkwPrinter::PrinterSetupChangeEvent(TObject*) {
  PrinterSetupToPrinter();
}

void TkwPrinter::PrinterSetupGetPrinterEvent(TObject*, TkwPrinter*& aPrinter) {
  aPrinter = this;
}

TDevMode* TkwPrinter::GetPDeviceMode() {
  return FPrinterSetup->GetPDeviceMode();
}

TDevMode* TkwPrinter::GetDeviceMode() {
  return FPrinterSetup->GetDeviceSettings();
}

std::unique_ptr<TDevMode> TkwPrinter::GetDevMode() {
  TCriticalSectionLock guard(FLock);
  return CopyHandle(FPrinterSetup->GetDeviceSettings());
}

void TkwPrinter::SetDevMode(const TDevMode* aDevMode) {
  TCriticalSectionLock guard(FLock);
  TkwCustomPrinter::SetDevMode(aDevMode);
  FPrinterSetup->SetDeviceSettings(aDevMode);
}

void TkwPrinter::SetPrinterName(const String& Value) {
  TCriticalSectionLock guard(FLock);
  TkwCustomPrinter::SetPrinterName(Value);
  // The setup keeps the name as requested, even if the base class fell back to the screen. The
  // comparison also ends the round trip when the name came from the setup in the first place.
  if (FPrinterSetup->PrinterName() != Value) FPrinterSetup->SetPrinterName(Value);
}

void TkwPrinter::BeginDoc() {
  TCriticalSectionLock guard(FLock);
  // This has to run before the job starts: afterwards a change of printer is ignored, and StartDoc
  // reads the document and file names copied here.
  PrinterSetupToPrinter();
  TkwCustomPrinter::BeginDoc();
}

void TkwPrinter::PrinterSetupToPrinter() {
  TCriticalSectionLock guard(FLock);
  if (FPrinterName != FPrinterSetup->PrinterName()) SetPrinterName(FPrinterSetup->PrinterName());
  FDocumentName = FPrinterSetup->DocumentName();
  FFileName = FPrinterSetup->FileName();
  FCanGrayScale = FPrinterSetup->CanGrayScale();
  if (FPrinterSetup->GetPaperName() == u"Custom") UpdateForm();
}

void TkwPrinter::UpdateForm() {
  TCriticalSectionLock guard(FLock);
  if (GetPrinterDescription() == kScreen || !PrintBackend().PlatformFacts().NTFamily) return;
  if (FPrinterSetup->GetPaperName() != u"Custom") return;
  Integer w = FPrinterSetup->PageDef()->mmWidth(), h = FPrinterSetup->PageDef()->mmHeight();
  // The form describes the upright sheet, so a landscape page 297 wide and 210 high is registered
  // as 210 by 297.
  if (FPrinterSetup->Orientation() == poLandscape) std::swap(w, h);
  TkwCustomPrinter::UpdateForm(u"Custom", TPoint{w, h}, TRect{0, 0, w, h});
  if (TDevMode* mode = FPrinterSetup->GetPDeviceMode())
    mode->SetName(TDevMode::oFormName, FPrinterSetup->GetPaperName());
}

void TkwPrinter::SetPrinterSetup(TkwPrinterSetup* Value) {
  if (!Value) return;
  TCriticalSectionLock guard(FLock);
  TkwPrinterInfoRef info = GetPrinterInfo();
  // Equal setups are not enough to stop here: a printer that fell back to the screen must still be
  // moved to the one the setup names.
  if (FPrinterSetup->IsEqual(Value) && (!info || info->Name() == Value->GetPrinterDescription())) return;
  if (!FPrinting && FPrinterSetup->GetPrinterDescription() != Value->GetPrinterDescription())
    SetPrinterName(Value->PrinterName());
  FPrinterSetup->Assign(Value);
  PrinterSetupToPrinter();
  if (FPrinting) {
    // The job's context cannot be replaced, so the new settings wait for the next StartPage.
    FResetDC = true;
  } else {
    // Looked up again because the printer may have changed above. A real printer's context still
    // carries the old device mode and is dropped; the next measurement opens a new one.
    info = GetPrinterInfo();
    if (info && info->Name() != kScreen) FreeDC();
  }
}

TkwPrinterSetup* TkwPrinter::GetDefaultPrinterSetup() {
  TCriticalSectionLock guard(FLock);
  if (!FDefaultPrinterSetup) {
    FDefaultPrinterSetup = MakeOwned<TkwPrinterSetup>(nullptr);
    FDefaultPrinterSetup->SetDuplex(dpDefault);
    FDefaultPrinterSetup->SetOnGetPrinter(MakeMethod<&TkwPrinter::PrinterSetupGetPrinterEvent>(this));
  }
  // Set on each call, since the selected printer may have changed since the setup was made. The
  // printer keeps ownership of the answered object.
  FDefaultPrinterSetup->SetPrinterName(FPrinterName);
  if (std::unique_ptr<TDevMode> mode = GetDefaultDevMode()) {
    FDefaultPrinterSetup->SetDeviceSettings(mode.get());
    FDefaultPrinterSetup->SetSaveDeviceSettings(false);
  }
  return FDefaultPrinterSetup.get();
}

String TkwPrinter::GetDefaultBinName() {
  TCriticalSectionLock guard(FLock);
  return FPrinterSetup->GetDefaultBinName();
}

// ---- the unit

namespace {

std::atomic<TkwPrinter*> gPrinter{nullptr};

// What the printer setups ask of the printers.
class TPrinterLink final : public TkwSetupPrinterLink {
 public:
  TkwPrinter* DefaultPrinter() override { return kwPrinter(); }
  const TObject* AsObject(TkwPrinter* aPrinter) override { return aPrinter; }
  std::unique_ptr<TDevMode> GetDefaultDevMode(TkwPrinter* aPrinter, const String& aPrinterName) override {
    if (!aPrinter) return nullptr;
    // The selection is not undone afterwards: aPrinter stays on the named printer.
    aPrinter->SetPrinterName(aPrinterName);
    return aPrinter->GetDefaultDevMode();
  }
  // Works on a temporary printer, so the dialog leaves the shared printer alone, and aSetup is
  // written only after confirmation.
  bool EditDeviceSettings(TkwPrinterSetup* aSetup) override {
    TOwned<TkwPrinter> printer = MakeOwned<TkwPrinter>();
    printer->SetPrinterSetup(aSetup);
    if (!printer->ShowPropertiesDialog()) return false;
    aSetup->Assign(printer->PrinterSetup());
    return true;
  }
};

TPrinterLink& Link() {
  static TPrinterLink link;
  return link;
}

// Answers false for objects that are not printers and for a resolution that is not positive. The
// const_cast is needed because measuring may open a context and so change the printer.
bool PrinterPixelsPerInch(const TObject* aPrinter, TkwResolutionType aResolution, Integer& aPixelsPerInch) {
  if (!Is<TkwCustomPrinter>(aPrinter)) return false;
  const TPoint ppi =
      const_cast<TkwCustomPrinter*>(static_cast<const TkwCustomPrinter*>(aPrinter))->GetPixelsPerInch();
  aPixelsPerInch = aResolution == kwrtVertical ? ppi.Y : ppi.X;
  return aPixelsPerInch > 0;
}

void ReleasePrinterResources() {
  // Reads the pointer directly instead of calling kwPrinter, which would create a printer just to
  // release its resources.
  if (TkwPrinter* p = gPrinter.load()) p->FreePrinterResources();
}

}  // namespace

TkwPrinter* kwPrinter() {
  if (TkwPrinter* p = gPrinter.load()) return p;
  // The print lock, not a lock of its own: creating the printer takes it, and so do the setups
  // that ask for the printer.
  TCriticalSectionLock guard(kwPrintLock());
  // Checked again under the lock, because another thread may have created the printer after the
  // first look.
  if (!gPrinter.load()) gPrinter.store(NewObject<TkwPrinter>());
  return gPrinter.load();
}

void InitializeKwPrintr() {
  kwSetSetupPrinterLink(&Link());
  kwSetReleasePrinterResourcesHook(ReleasePrinterResources);
  kwSetPrinterPixelsPerInchHook(PrinterPixelsPerInch);
}

void FinalizeKwPrintr() {
  // The hooks are removed before the printer is freed, so that setups and unit conversions no
  // longer reach it through them.
  kwSetPrinterPixelsPerInchHook(nullptr);
  kwSetReleasePrinterResourcesHook(nullptr);
  kwSetSetupPrinterLink(nullptr);
  TCriticalSectionLock guard(kwPrintLock());
  // The exchange empties the pointer before Free runs, so kwPrinter cannot hand out a printer that
  // is being destroyed.
  if (TkwPrinter* p = gPrinter.exchange(nullptr)) p->Free();
}

}  // namespace quillary
