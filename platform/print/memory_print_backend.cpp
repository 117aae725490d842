/*
 * Keeps printers, forms, handles and finished jobs in memory and answers spooler calls from them,
 * so that printing code can run without a real spooler. Printers are configured first; a caller
 * then opens a handle or creates a context by printer name. A job context works on its own copy of
 * the printer, leaves the rendering to its PDF base class and puts the finished job into a
 * recorder shared with the backend. FLock guards the configuration; the recorder has a lock of its
 * own, taken second where both are held. Calls that look up a printer are logged before the
 * lookup, so failed ones appear in the log too.
 */
#include "platform/print/memory_print_backend.h"

#include <algorithm>

#include "platform/base/exceptions.h"
#include "platform/base/strings.h"
#include "platform/print/pdf_device_context.h"

namespace quillary {
namespace {

// An inch has 254 tenths of a millimetre. The product is formed in 64 bits so that large sizes do
// not overflow before the division. Fractions are cut off; 2159 at 600 ppi gives exactly 5100.
Integer TenthsToPixels(Integer aTenths, Integer aPPI) {
  return static_cast<Integer>(static_cast<Int64>(aTenths) * aPPI / 254);
}

// The same scheme with 25400 thousandths to the inch: a margin of 4233 at 600 ppi is 99.99 pixels
// and becomes 99.
Integer ThousandthsToPixels(Integer aThousandths, Integer aPPI) {
  return static_cast<Integer>(static_cast<Int64>(aThousandths) * aPPI / 25400);
}

// The paper a context is built for: the device mode's, else the driver default's, else the first.
TPoint PaperOf(const TMemoryPrinter& aPrinter, const TDevMode* aDevMode) {
  // An incomplete device mode counts as none, so its fields are not read and the driver default
  // takes over.
  const TDevMode* mode = aDevMode && aDevMode->IsComplete() ? aDevMode : nullptr;
  if (!mode && aPrinter.DefaultDevMode) mode = &*aPrinter.DefaultDevMode;
  TPoint size = aPrinter.PaperSizes.empty() ? TPoint{2159, 2794} : aPrinter.PaperSizes.front();
  bool landscape = false;
  if (mode) {
    const Word code = mode->GetWord(TDevMode::oPaperSize);
    // The position of the code in Papers selects the entry of PaperSizes, so the two lists must
    // run parallel. The bound check below keeps the earlier size when the size list is too short
    // for the position.
    auto at = std::find(aPrinter.Papers.begin(), aPrinter.Papers.end(), code);
    const size_t i = static_cast<size_t>(at - aPrinter.Papers.begin());
    if (mode->HasFieldBits(DM_PAPERSIZE) && i < aPrinter.PaperSizes.size()) size = aPrinter.PaperSizes[i];
    // Explicit dimensions come after the table lookup and so win over it. A user-defined paper
    // code takes them even when the field bits do not announce them.
    if (mode->HasFieldBits(DM_PAPERWIDTH | DM_PAPERLENGTH) || code == DMPAPER_USER)
      size = {mode->GetShort(TDevMode::oPaperWidth), mode->GetShort(TDevMode::oPaperLength)};
    landscape =
        mode->HasFieldBits(DM_ORIENTATION) && mode->GetShort(TDevMode::oOrientation) == DMORIENT_LANDSCAPE;
  }
  // The swap comes last, so it turns the paper whichever source its size came from.
  if (landscape) std::swap(size.X, size.Y);
  return size;
}

// The printable area is the paper less the margins on both sides, each converted and cut off
// separately. Letter at 600 ppi with margins of 4233 is 5100 x 6600 pixels, with an offset of 99
// and a printable area of 4902 x 6402.
TPrintDeviceMetrics MetricsOf(const TMemoryPrinter& p, const TDevMode* aDevMode) {
  const TPoint paper = PaperOf(p, aDevMode);
  TPrintDeviceMetrics m;
  m.PixelsPerInch = p.Resolution;
  m.PhysicalWidth = TenthsToPixels(paper.X, p.Resolution.X);
  m.PhysicalHeight = TenthsToPixels(paper.Y, p.Resolution.Y);
  m.PhysicalOffsetX = ThousandthsToPixels(p.Margins.Left, p.Resolution.X);
  m.PhysicalOffsetY = ThousandthsToPixels(p.Margins.Top, p.Resolution.Y);
  m.HorzRes = m.PhysicalWidth - m.PhysicalOffsetX - ThousandthsToPixels(p.Margins.Right, p.Resolution.X);
  m.VertRes = m.PhysicalHeight - m.PhysicalOffsetY - ThousandthsToPixels(p.Margins.Bottom, p.Resolution.Y);
  m.NumColors = p.NumColors;
  return m;
}

using TRecorder = TMemoryPrintBackend::TRecorder;

// A job context that logs its calls and keeps the jobs it prints.
class TMemoryJobContext final : public TPdfDeviceContext {
 public:
  // The metrics function captures its own copy of the printer because the base constructor already
  // calls it, before FPrinter exists. The submit function may use this, since it is not called
  // until EndDoc.
  TMemoryJobContext(const TMemoryPrinter& aPrinter, const TDevMode* aDevMode,
                    std::shared_ptr<TRecorder> aRecorder)
      : TPdfDeviceContext(
            aDevMode, [p = aPrinter](const TDevMode* aMode) { return MetricsOf(p, aMode); },
            [this](TPdfJob& aJob, String& aError) { return Keep(aJob, aError); }),
        FPrinter(aPrinter),
        FRecorder(std::move(aRecorder)) {}

  // The call is logged before the refusal is checked, so a refused job leaves its StartDoc line
  // but never starts a PDF.
  bool StartDoc(const TPrintDocInfo& aInfo, String& aError) override {
    FRecorder->Add(u"StartDoc " + FPrinter.Name + u" " + aInfo.DocumentName +
                   (aInfo.OutputFile.empty() ? String() : u" -> " + aInfo.OutputFile));
    if (FPrinter.RefuseJob) {
      aError = FPrinter.JobRefusalText;
      return false;
    }
    return TPdfDeviceContext::StartDoc(aInfo, aError);
  }
  bool StartPage() override {
    FRecorder->Add(u"StartPage " + FPrinter.Name);
    return TPdfDeviceContext::StartPage();
  }
  bool EndPage() override {
    // Without an open page nothing is logged, and the base class returns false.
    if (PageOpen()) FRecorder->Add(u"EndPage " + FPrinter.Name);
    return TPdfDeviceContext::EndPage();
  }
  bool EndDoc(String& aError) override {
    // Closing the page here puts its EndPage line before the EndDoc line. Left to the base class,
    // which calls the virtual EndPage itself, the two would be logged the other way round.
    if (PageOpen()) EndPage();
    FRecorder->Add(u"EndDoc " + FPrinter.Name);
    return TPdfDeviceContext::EndDoc(aError);
  }
  void AbortDoc() override {
    FRecorder->Add(u"AbortDoc " + FPrinter.Name);
    TPdfDeviceContext::AbortDoc();
  }
  bool ResetDC(const TDevMode* aDevMode) override {
    FRecorder->Add(u"ResetDC " + FPrinter.Name);
    return TPdfDeviceContext::ResetDC(aDevMode);
  }
  // Returns 0 for whatever is not supported; a device without pass-through answers 0 even to the
  // support query. Passed-through input is recorded and its byte count returned, so an empty input
  // also yields 0 although it is recorded.
  Integer Escape(Integer aEscape, const TBytes& aInput) override {
    FRecorder->Add(u"Escape " + FPrinter.Name + u" " + IntToStr(aEscape) + u" " +
                   IntToStr(static_cast<Integer>(aInput.size())));
    if (!FPrinter.PassThrough) return 0;
    if (aEscape == QUERYESCSUPPORT) return 1;
    if (aEscape != PASSTHROUGH) return 0;
    // Taken only after Add has returned: Add locks the same non-recursive mutex, and calling it
    // under this guard would deadlock.
    std::lock_guard guard(FRecorder->Lock);
    FRecorder->Escapes.push_back(aInput);
    return static_cast<Integer>(aInput.size());
  }

 private:
  // Called by the base class at the end of a job without an output file. The PDF bytes are moved
  // out of aJob, which must not be read for them afterwards.
  bool Keep(TPdfJob& aJob, String&) {
    TMemoryPrintJob job{FPrinter.Name, aJob.DocumentName, aJob.Pages, std::move(aJob.Pdf), std::nullopt};
    if (aJob.DevMode) job.DevMode = *aJob.DevMode;
    std::lock_guard guard(FRecorder->Lock);
    FRecorder->Jobs.push_back(std::move(job));
    return true;
  }

  // The printer as it was when the context was created; later changes in the backend do not reach
  // a running context.
  TMemoryPrinter FPrinter;
  // Shared ownership keeps the records alive until both the backend and its last context are gone.
  std::shared_ptr<TRecorder> FRecorder;
};

}  // namespace

TMemoryPrinter MakeMemoryPrinter(const String& aName, Word aDriverExtra) {
  TMemoryPrinter p;
  p.Name = aName;
  // Names, codes and sizes belong together by index: entry 2 is A4, with code 9 and 2100 x 2970. A
  // new paper needs an entry in all three lists.
  p.PaperNames = {u"Letter", u"Legal", u"A4", u"A5", u"Envelope #10"};
  p.Papers = {1, 5, 9, 11, 20};
  p.PaperSizes = {{2159, 2794}, {2159, 3556}, {2100, 2970}, {1480, 2100}, {1048, 2413}};
  p.BinNames = {u"Automatically Select", u"Manual Feed"};
  p.Bins = {DMBIN_AUTO, DMBIN_MANUAL};
  TDevMode d = TDevMode::Make(aName, aDriverExtra);
  d.SetFields(DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_DUPLEX | DM_COLOR);
  d.SetShort(TDevMode::oOrientation, DMORIENT_PORTRAIT);
  d.SetShort(TDevMode::oPaperSize, 1);
  // Width and length are filled in, but their field bits are not set above, so the size is looked
  // up through the paper code.
  d.SetShort(TDevMode::oPaperWidth, 2159);
  d.SetShort(TDevMode::oPaperLength, 2794);
  d.SetShort(TDevMode::oCopies, 1);
  d.SetShort(TDevMode::oDefaultSource, DMBIN_AUTO);
  d.SetShort(TDevMode::oDuplex, DMDUP_SIMPLEX);
  d.SetShort(TDevMode::oColor, DMCOLOR_MONOCHROME);
  // Driver bytes that must come back as they went.
  for (Word i = 0; i < aDriverExtra; ++i) d.Data()[TDevMode::FixedSize + i] = static_cast<Byte>(0xA0 + i);
  p.DefaultDevMode = std::move(d);
  return p;
}

// A replaced printer keeps its place in the list and thus in the enumeration order.
void TMemoryPrintBackend::AddPrinter(TMemoryPrinter aPrinter) {
  std::lock_guard guard(FLock);
  for (auto& p : FPrinters)
    if (p.Name == aPrinter.Name) {
      p = std::move(aPrinter);
      return;
    }
  FPrinters.push_back(std::move(aPrinter));
}

// Handles opened on the printer stay open, but lookups by its name fail from now on.
void TMemoryPrintBackend::RemovePrinter(const String& aName) {
  std::lock_guard guard(FLock);
  std::erase_if(FPrinters, [&](const TMemoryPrinter& p) { return p.Name == aName; });
}

// The name is not checked against the configured printers; no value means that there is no default
// printer.
void TMemoryPrintBackend::SetDefaultPrinter(std::optional<String> aName) {
  std::lock_guard guard(FLock);
  FDefaultPrinter = std::move(aName);
}

void TMemoryPrintBackend::SetProfileDevice(const String& aValue) {
  std::lock_guard guard(FLock);
  FProfileDevice = aValue;
}

void TMemoryPrintBackend::SetPlatformFacts(const TPrintPlatformFacts& aFacts) {
  std::lock_guard guard(FLock);
  FFacts = aFacts;
}

void TMemoryPrintBackend::SetEditDevModeHandler(std::function<bool(const String&, TDevMode&)> aHandler) {
  std::lock_guard guard(FLock);
  FEditHandler = std::move(aHandler);
}

// aChange may call back into the backend, as the lock is recursive, but it must not add or remove
// printers: that would invalidate the reference it holds and the running loop. An unknown name
// changes nothing.
void TMemoryPrintBackend::ChangePrinter(const String& aName,
                                        const std::function<void(TMemoryPrinter&)>& aChange) {
  std::lock_guard guard(FLock);
  for (auto& p : FPrinters)
    if (p.Name == aName) aChange(p);
}

std::vector<TPrinterForm> TMemoryPrintBackend::Forms() const {
  std::lock_guard guard(FLock);
  return FForms;
}

// Returns a copy under the recorder's lock alone, so contexts on other threads can go on logging
// afterwards.
std::vector<String> TMemoryPrintBackend::CallLog() const {
  std::lock_guard guard(FRecorder->Lock);
  return FRecorder->Log;
}

// Clears the lines only; kept jobs and escapes remain.
void TMemoryPrintBackend::ClearCallLog() {
  std::lock_guard guard(FRecorder->Lock);
  FRecorder->Log.clear();
}

std::vector<TMemoryPrintJob> TMemoryPrintBackend::Jobs() const {
  std::lock_guard guard(FRecorder->Lock);
  return FRecorder->Jobs;
}

std::vector<TBytes> TMemoryPrintBackend::Escapes() const {
  std::lock_guard guard(FRecorder->Lock);
  return FRecorder->Escapes;
}

void TMemoryPrintBackend::Log(const String& aCall, const String& aDevice) {
  FRecorder->Add(aDevice.empty() ? aCall : aCall + u" " + aDevice);
}

// The pointer leads into FPrinters, so it is valid only while the caller holds FLock and the list
// does not change.
const TMemoryPrinter* TMemoryPrintBackend::Find(const String& aDevice) const {
  for (const auto& p : FPrinters)
    if (p.Name == aDevice) return &p;
  return nullptr;
}

// The common path of the capability queries: log, look up, then throw for an unknown printer or an
// injected failure. Callers hold FLock and copy the list they need out of the returned reference
// before the lock is released.
const TMemoryPrinter& TMemoryPrintBackend::Capable(const String& aCall, const String& aDevice) {
  Log(aCall, aDevice);
  const TMemoryPrinter* p = Find(aDevice);
  if (!p) throw EOSError(u"The printer name is invalid.");
  if (p->FailCapabilities) throw EOSError(u"The printer driver failed.");
  return *p;
}

std::vector<TPrinterEnumEntry> TMemoryPrintBackend::EnumPrinters() {
  std::lock_guard guard(FLock);
  Log(u"EnumPrinters");
  std::vector<TPrinterEnumEntry> result;
  for (const auto& p : FPrinters) result.push_back({p.Name, p.IsNetwork});
  return result;
}

std::optional<String> TMemoryPrintBackend::GetDefaultPrinter() {
  std::lock_guard guard(FLock);
  Log(u"GetDefaultPrinter");
  return FDefaultPrinter;
}

String TMemoryPrintBackend::GetProfileDevice() {
  std::lock_guard guard(FLock);
  Log(u"GetProfileDevice");
  return FProfileDevice;
}

std::vector<String> TMemoryPrintBackend::GetPaperNames(const String& aDevice, const String&) {
  std::lock_guard guard(FLock);
  return Capable(u"GetPaperNames", aDevice).PaperNames;
}

std::vector<Word> TMemoryPrintBackend::GetPapers(const String& aDevice, const String&) {
  std::lock_guard guard(FLock);
  return Capable(u"GetPapers", aDevice).Papers;
}

std::vector<TPoint> TMemoryPrintBackend::GetPaperSizes(const String& aDevice, const String&) {
  std::lock_guard guard(FLock);
  return Capable(u"GetPaperSizes", aDevice).PaperSizes;
}

std::vector<String> TMemoryPrintBackend::GetBinNames(const String& aDevice, const String&) {
  std::lock_guard guard(FLock);
  return Capable(u"GetBinNames", aDevice).BinNames;
}

std::vector<Word> TMemoryPrintBackend::GetBins(const String& aDevice, const String&) {
  std::lock_guard guard(FLock);
  return Capable(u"GetBins", aDevice).Bins;
}

TPrinterHandle TMemoryPrintBackend::OpenPrinter(const String& aDevice) {
  std::lock_guard guard(FLock);
  Log(u"OpenPrinter", aDevice);
  if (!Find(aDevice)) return 0;
  // Handles start at 1 and are not reused, which leaves 0 free to report failure.
  const TPrinterHandle h = FNextHandle++;
  FOpen[h] = aDevice;
  return h;
}

void TMemoryPrintBackend::ClosePrinter(TPrinterHandle aHandle) {
  std::lock_guard guard(FLock);
  auto it = FOpen.find(aHandle);
  // An unknown or already closed handle is ignored and not logged.
  if (it == FOpen.end()) return;
  Log(u"ClosePrinter", it->second);
  FOpen.erase(it);
}

std::unique_ptr<TDevMode> TMemoryPrintBackend::GetDefaultDevMode(TPrinterHandle aHandle,
                                                                 const String& aDevice) {
  std::lock_guard guard(FLock);
  Log(u"GetDefaultDevMode", aDevice);
  const TMemoryPrinter* p = Find(aDevice);
  // The handle only has to be open; the printer itself is found by aDevice. The caller gets its
  // own copy of the mode and may change it.
  if (!p || !p->DefaultDevMode || !FOpen.contains(aHandle)) return nullptr;
  return p->DefaultDevMode->Copy();
}

bool TMemoryPrintBackend::EditDevMode(NativeUInt, TPrinterHandle aHandle, const String& aDevice,
                                      TDevMode& aDevMode) {
  // Copied under the lock and called after it, so another thread may replace the handler while a
  // dialog is still running.
  std::function<bool(const String&, TDevMode&)> handler;
  {
    std::lock_guard guard(FLock);
    Log(u"EditDevMode", aDevice);
    if (!FOpen.contains(aHandle) || !aDevMode.IsComplete()) return false;
    handler = FEditHandler;
  }
  // The handler stands for a modal dialog: it runs without the backend's lock.
  return handler && handler(aDevice, aDevMode);
}

std::unique_ptr<TPrintDeviceContext> TMemoryPrintBackend::CreateDC(const String&, const String& aDevice,
                                                                   const String&, const TDevMode* aDevMode,
                                                                   bool aInformationOnly, String& aError) {
  std::lock_guard guard(FLock);
  Log(aInformationOnly ? u"CreateIC" : u"CreateDC", aDevice);
  const TMemoryPrinter* p = Find(aDevice);
  if (!p) {
    aError = u"The printer name is invalid.";
    return nullptr;
  }
  if (p->RefuseContext) {
    aError = p->RefusalText;
    return nullptr;
  }
  // An information context gets the metrics alone and no recorder, so nothing after its creation
  // is logged. The refusal above applies to both kinds.
  if (aInformationOnly) return std::make_unique<TInformationContext>(MetricsOf(*p, aDevMode));
  return std::make_unique<TMemoryJobContext>(*p, aDevMode, FRecorder);
}

// Forms belong to the backend and not to one printer: every open handle sees the same list.
std::optional<TPrinterForm> TMemoryPrintBackend::GetForm(TPrinterHandle aHandle, const String& aFormName) {
  std::lock_guard guard(FLock);
  Log(u"GetForm", aFormName);
  if (!FOpen.contains(aHandle)) return std::nullopt;
  for (const auto& f : FForms)
    if (f.Name == aFormName) return f;
  return std::nullopt;
}

// Changes an existing form only and returns false for an unknown name; AddForm is the counterpart
// that accepts new names only. Together they keep form names unique.
bool TMemoryPrintBackend::SetForm(TPrinterHandle aHandle, const TPrinterForm& aForm) {
  std::lock_guard guard(FLock);
  Log(u"SetForm", aForm.Name);
  if (!FOpen.contains(aHandle)) return false;
  for (auto& f : FForms)
    if (f.Name == aForm.Name) {
      f = aForm;
      return true;
    }
  return false;
}

bool TMemoryPrintBackend::AddForm(TPrinterHandle aHandle, const TPrinterForm& aForm) {
  std::lock_guard guard(FLock);
  Log(u"AddForm", aForm.Name);
  if (!FOpen.contains(aHandle)) return false;
  for (const auto& f : FForms)
    if (f.Name == aForm.Name) return false;
  FForms.push_back(aForm);
  return true;
}

TPrintPlatformFacts TMemoryPrintBackend::PlatformFacts() {
  std::lock_guard guard(FLock);
  return FFacts;
}

}  // namespace quillary
