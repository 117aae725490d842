/*
 * Translates one report's print settings to and from a printer driver's device mode block. Page
 * lengths are held in thousandths of a millimetre for the page as turned, while the paper lists
 * and the block use tenths for the upright sheet. A geometry setter tries the change on a scratch
 * page, has it confirmed, applies it and then notifies. The block is fetched when first needed,
 * takes in the settings whenever it is asked for, and is read back when a new one is set. Setters
 * lock and then call methods that lock again, so one thread must be able to re-enter kwPrintLock.
 */
#include "printing/kwPrintrSetup.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/kwUnits.h"
#include "core/kwUtilsFormat.h"
#include "platform/base/strings.h"
#include "platform/os/screen.h"
#include "platform/print/print_backend.h"
#include "platform/text/numbers.h"

namespace quillary {
namespace {

// GetPaperSize answers this code when no list entry fits; PropertiesToDevMode then marks the
// explicit length and width as valid too.
constexpr Word kCustomPaper = 256;

// Without the print-job printer: the backend's driver default and settings dialog, screen pixels.
class TBackendPrinterLink final : public TkwSetupPrinterLink {
 public:
  TkwPrinter* DefaultPrinter() override { return nullptr; }
  const TObject* AsObject(TkwPrinter*) override { return nullptr; }

  // Ignores the printer object and goes by name alone. The handle is closed before returning, and
  // the caller owns the block. Null means an unknown name, "Screen", or a printer that did not
  // open or gave no default.
  std::unique_ptr<TDevMode> GetDefaultDevMode(TkwPrinter*, const String& aPrinterName) override {
    TCriticalSectionLock guard(kwPrintLock());
    TkwPrinterInfoRef info = kwPrinters()->GetPrinterInfo(aPrinterName);
    if (!info || info->Name() == u"Screen") return nullptr;
    TPrintBackend& spooler = PrintBackend();
    const TPrinterHandle handle = spooler.OpenPrinter(info->Device());
    if (!handle) return nullptr;
    std::unique_ptr<TDevMode> mode = spooler.GetDefaultDevMode(handle, info->Device());
    spooler.ClosePrinter(handle);
    return mode;
  }

  bool EditDeviceSettings(TkwPrinterSetup* aSetup) override {
    // The dialog works on an ownerless copy without event handlers, so a cancelled or failed edit
    // leaves aSetup as it was.
    TOwned<TkwPrinterSetup> edited = MakeOwned<TkwPrinterSetup>(nullptr);
    edited->Assign(aSetup);
    std::unique_ptr<TDevMode> mode;
    // A copy is edited rather than the held block, because SetDeviceSettings below skips copying
    // when it is handed the very block it already holds.
    if (TDevMode* held = edited->GetDeviceSettings()) mode = held->Copy();
    // A short block never reaches the driver: its dialog starts from the driver's default.
    if (!mode || !mode->IsComplete()) mode = edited->GetDefaultDevMode();
    if (!mode) return false;
    TkwPrinterInfoRef info = edited->GetPrinterInfo();
    TPrintBackend& spooler = PrintBackend();
    const TPrinterHandle handle = spooler.OpenPrinter(info->Device());
    if (!handle) return false;
    const bool confirmed = spooler.EditDevMode(0, handle, info->Device(), *mode);
    spooler.ClosePrinter(handle);
    if (!confirmed) return false;
    // This reads the edited block back into the copy's settings and turns its FSaveDeviceSettings
    // on, which is what makes the Assign below carry the block over to aSetup.
    edited->SetDeviceSettings(mode.get());
    aSetup->Assign(edited.get());
    return true;
  }
};

TBackendPrinterLink& BackendLink() {
  static TBackendPrinterLink link;
  return link;
}

std::atomic<TkwSetupPrinterLink*> gLink{nullptr};

// Looks the link up at each call, so a link installed later takes effect at once and removing it
// falls back to the backend.
TkwSetupPrinterLink& Link() {
  TkwSetupPrinterLink* link = gLink.load();
  return link ? *link : BackendLink();
}

// Restores a flag on the way out, also when something raises.
class TFlagRestore {
 public:
  // The old value is saved by the initialisers before the body overwrites it. Nested uses on the
  // same flag therefore unwind correctly, each putting back what it found.
  TFlagRestore(bool& aFlag, bool aValue) : FFlag(aFlag), FSaved(aFlag) { aFlag = aValue; }
  ~TFlagRestore() { FFlag = FSaved; }

 private:
  bool& FFlag;
  bool FSaved;
};

Integer StrToIntOr(const String& aText, Integer aDefault) {
  return StrToIntDef(aText, aDefault);
}

// A 16-bit field of the device mode holds at most 3276.7 mm.
SmallInt ToShort(Integer aValue) {
  // Clamping keeps an oversized value at the limit: 40000 becomes 32767, where a bare cast would
  // wrap it to -25536.
  return static_cast<SmallInt>(std::clamp<Integer>(aValue, INT16_MIN, INT16_MAX));
}

Integer RoundHalfEven(double aValue) {
  // In the default rounding mode ties go to the even neighbour: 2100.5 gives 2100 and 2101.5 gives
  // 2102.
  return static_cast<Integer>(std::nearbyint(aValue));
}

}  // namespace

void kwSetSetupPrinterLink(TkwSetupPrinterLink* aLink) {
  gLink.store(aLink);
}

// FNewPageDef is the scratch page for candidates, FPageDef the real one. The page is filled
// directly, so nothing is queried or notified, and the paper name stays "Custom" until
// GetPaperName matches these dimensions against the printer's list.
TkwPrinterSetup::TkwPrinterSetup(TComponent* aOwner)
    : FCurrentPPI(Screen().PixelsPerInch()),
      FNewPageDef(MakeOwned<TkwPageDef>()),
      FPageDef(MakeOwned<TkwPageDef>()),
      FOwner(aOwner) {
  // Where numbers are written with a decimal point the paper is Letter, elsewhere A4.
  if (kwFormatSettings().DecimalSeparator == u'.') {
    FPageDef->SetmmWidth(215900);
    // In tenths of a millimetre this rounds to 2794, well inside the tolerance of
    // PaperDimensionsToName.
    FPageDef->SetmmHeight(279401);
  } else {
    FPageDef->SetmmWidth(210000);
    FPageDef->SetmmHeight(297000);
  }
  // The margins are 6.35 mm, a quarter of an inch.
  FPageDef->SetmmMarginBottom(6350);
  FPageDef->SetmmMarginLeft(6350);
  FPageDef->SetmmMarginRight(6350);
  FPageDef->SetmmMarginTop(6350);
  FPageDef->SetCurrentPPI(FCurrentPPI);
  FNewPageDef->SetCurrentPPI(FCurrentPPI);
}

TkwPrinterSetup::~TkwPrinterSetup() = default;

// Activity and events

bool TkwPrinterSetup::OwnerReading() const {
  // Narrower than the test in GetActive, which also counts csLoading: paper lengths are set aside
  // only while properties are actually being read.
  return FOwner && FOwner->ComponentState().Contains(csReading);
}

bool TkwPrinterSetup::GetActive() {
  TCriticalSectionLock guard(kwPrintLock());
  // The owner's state overrides FActive, so code that decides about events must ask this method
  // and not the field.
  if (FOwner &&
      (FOwner->ComponentState().Contains(csLoading) || FOwner->ComponentState().Contains(csReading)))
    return false;
  return FActive;
}

bool TkwPrinterSetup::DoConfirmPageDefChange(TkwPageDef* aPageDef) {
  // The change stands unless a handler clears this, so an inactive setup or one without a handler
  // accepts everything.
  bool canChange = true;
  if (GetActive() && FOnPageDefChangeQuery) FOnPageDefChangeQuery(this, aPageDef, canChange);
  return canChange;
}

void TkwPrinterSetup::DoPageDefChange() {
  if (FOnPageDefChange && GetActive()) FOnPageDefChange(this);
}

void TkwPrinterSetup::DoPrintJobChange() {
  if (FOnPrintJobChange && GetActive()) FOnPrintJobChange(this);
}

template <class F>
bool TkwPrinterSetup::ChangePage(F aChange) {
  TCriticalSectionLock guard(kwPrintLock());
  // The change runs twice, first on a fresh copy for the query and then on the real page. It must
  // give the same result from the same page, and whatever the handler alters in the candidate is
  // dropped. The handler runs with the lock held.
  FNewPageDef->Assign(FPageDef.get());
  aChange(*FNewPageDef);
  if (!DoConfirmPageDefChange(FNewPageDef.get())) return false;
  aChange(*FPageDef);
  return true;
}

void TkwPrinterSetup::SetMargin(Single aValue, TkwResolutionType aResolution,
                                void (TkwPageDef::*aSet)(Integer)) {
  // Written as a negated comparison so that NaN is refused along with negative values.
  if (!(aValue >= 0)) return;
  TCriticalSectionLock guard(kwPrintLock());
  const Integer value = ToMMThousandths(aValue, aResolution);
  if (ChangePage([&](TkwPageDef& p) { (p.*aSet)(value); })) DoPageDefChange();
}

void TkwPrinterSetup::SetMarginBottom(Single aValue) {
  SetMargin(aValue, kwrtVertical, &TkwPageDef::SetmmMarginBottom);
}
void TkwPrinterSetup::SetMarginLeft(Single aValue) {
  SetMargin(aValue, kwrtHorizontal, &TkwPageDef::SetmmMarginLeft);
}
void TkwPrinterSetup::SetMarginRight(Single aValue) {
  SetMargin(aValue, kwrtHorizontal, &TkwPageDef::SetmmMarginRight);
}
void TkwPrinterSetup::SetMarginTop(Single aValue) {
  SetMargin(aValue, kwrtVertical, &TkwPageDef::SetmmMarginTop);
}

void TkwPrinterSetup::SetPaperHeight(Single aValue) {
  if (!(aValue >= 0)) return;
  TCriticalSectionLock guard(kwPrintLock());
  if (OwnerReading()) {
    // The length is set aside unconverted, in the template's units; ConvertPrinterSetup turns it
    // into thousandths later, with the units in force by then.
    FOldPaperHeight = aValue;
    return;
  }
  const Integer value = ToMMThousandths(aValue, kwrtVertical);
  if (!ChangePage([&](TkwPageDef& p) { p.SetmmHeight(value); })) return;
  // The old name may no longer fit the new height. The lookup finds the matching paper or leaves
  // "Custom".
  PaperDimensionsToName(FPageDef.get(), FPaperName);
  DoPageDefChange();
}

void TkwPrinterSetup::SetPaperWidth(Single aValue) {
  if (!(aValue >= 0)) return;
  TCriticalSectionLock guard(kwPrintLock());
  if (OwnerReading()) {
    FOldPaperWidth = aValue;
    return;
  }
  const Integer value = ToMMThousandths(aValue, kwrtHorizontal);
  if (!ChangePage([&](TkwPageDef& p) { p.SetmmWidth(value); })) return;
  PaperDimensionsToName(FPageDef.get(), FPaperName);
  DoPageDefChange();
}

void TkwPrinterSetup::SetOrientation(TPrinterOrientation aValue) {
  TCriticalSectionLock guard(kwPrintLock());
  // This test is needed for more than speed: a repeated call would exchange the sides again while
  // the orientation stayed the same.
  if (aValue == FOrientation) return;
  // The page is stored as turned, so A4 goes from 210000 x 297000 to 297000 x 210000. Margins stay
  // with their sides.
  const auto exchange = [](TkwPageDef& p) {
    const Integer w = p.mmWidth();
    p.SetmmWidth(p.mmHeight());
    p.SetmmHeight(w);
  };
  if (!ChangePage(exchange)) return;
  // Set only after the page was accepted, so a veto leaves sides and orientation matching. During
  // the query the setup still reports the old orientation.
  FOrientation = aValue;
  DoPageDefChange();
}

void TkwPrinterSetup::SetPaperName(const String& aValue) {
  TCriticalSectionLock guard(kwPrintLock());
  // An inactive setup only notes the name. "Custom" keeps the present dimensions and raises no
  // event.
  if (!GetActive() || aValue == u"Custom") {
    FPaperName = aValue;
    return;
  }
  // Called for its side effect: it uses up a paper code still waiting from a template, which would
  // otherwise replace the new name at the next read.
  GetPaperName();
  // Envelopes are fed sideways, whatever the query answers below.
  if (aValue.find(u"Envelope") != String::npos) FOrientation = poLandscape;
  FNewPageDef->Assign(FPageDef.get());
  // A name the printer doesn't list leaves the candidate at the current size, so the name can
  // still be accepted without changing the page.
  PaperNameToDimensions(aValue, FNewPageDef.get());
  if (!DoConfirmPageDefChange(FNewPageDef.get())) return;
  FPaperName = aValue;
  // Unlike ChangePage, this takes the sides from the candidate itself, so a handler's changes to
  // width or height count here. Margins are not copied.
  FPageDef->SetmmWidth(FNewPageDef->mmWidth());
  FPageDef->SetmmHeight(FNewPageDef->mmHeight());
  DoPageDefChange();
}

// Print-job settings

void TkwPrinterSetup::SetCollation(bool aValue) {
  TCriticalSectionLock guard(kwPrintLock());
  if (aValue == FCollation) return;
  FCollation = aValue;
  DoPrintJobChange();
}

void TkwPrinterSetup::SetCopies(Integer aValue) {
  TCriticalSectionLock guard(kwPrintLock());
  if (aValue == FCopies) return;
  FCopies = aValue;
  DoPrintJobChange();
}

void TkwPrinterSetup::SetDuplex(TkwDuplexType aValue) {
  TCriticalSectionLock guard(kwPrintLock());
  if (aValue == FDuplex) return;
  FDuplex = aValue;
  DoPrintJobChange();
}

void TkwPrinterSetup::SetDocumentName(const String& aValue) {
  TCriticalSectionLock guard(kwPrintLock());
  if (aValue == FDocumentName) return;
  FDocumentName = aValue;
  DoPrintJobChange();
}

void TkwPrinterSetup::SetFileName(const String& aValue) {
  if (aValue == FFileName) return;
  FFileName = aValue;
  DoPrintJobChange();
}

void TkwPrinterSetup::SetDelegateCopies(bool aValue) {
  if (aValue == FDelegateCopies) return;
  FDelegateCopies = aValue;
  // PropertiesToDevMode hands the driver a copy count only for uncollated jobs, so delegating
  // turns collation off. Assigning the field directly keeps this to a single event.
  if (aValue) FCollation = false;
  DoPrintJobChange();
}

void TkwPrinterSetup::SetBinName(const String& aValue) {
  TCriticalSectionLock guard(kwPrintLock());
  // "Current" is stored as "Default", so later comparisons need to know just one spelling.
  const String name = aValue == u"Current" ? String(u"Default") : aValue;
  if (name == FBinName) return;
  FBinName = name;
  DoPrintJobChange();
}

void TkwPrinterSetup::SetUnits(TkwUnitType aValue) {
  TCriticalSectionLock guard(kwPrintLock());
  FUnits = aValue;
}

void TkwPrinterSetup::SetCurrentPPI(Integer aValue) {
  FCurrentPPI = aValue;
  // Both pages must share the setting's resolution, or a candidate would convert lengths
  // differently from the real page.
  FPageDef->SetCurrentPPI(aValue);
  FNewPageDef->SetCurrentPPI(aValue);
}

void TkwPrinterSetup::SetPrinterName(const String& aValue) {
  TCriticalSectionLock guard(kwPrintLock());
  String name = aValue == u"Current" ? String(u"Default") : aValue;
  // Must be read before FPrinterName changes, since the code is looked up in the old printer's
  // lists. Zero marks an inactive setup.
  const Word paperSize = GetActive() ? GetPaperSize() : 0;
  TkwPrinterInfoRef info = kwPrinters()->GetPrinterInfo(name);
  if (!info) return;
  // Unknown names become the default printer's; "Default" stays "Default".
  if (name != u"Default") name = info->Name();
  // The block belongs to the previous printer's driver and can't be carried over to another one.
  if (name != FPrinterName) FreeDevMode();
  FPrinterName = name;
  // -1 means that the driver's default is not known.
  FDefaultBin = -1;
  FDefaultDuplex = -1;
  if (!GetActive()) return;
  // The paper is carried over by its code, under the name the new printer gives it. If there is no
  // usable code, or the new printer doesn't list it, the page dimensions pick the name.
  String paperName;
  if (paperSize == 0 || paperSize == kCustomPaper || !PaperSizeToName(paperSize, paperName))
    PaperDimensionsToName(FPageDef.get(), paperName);
  FPaperName = paperName;
  InitializeDeviceSettings();
  DoPrintJobChange();
}

// Printer and lists

TkwPrinter* TkwPrinterSetup::DoGetPrinter() {
  TCriticalSectionLock guard(kwPrintLock());
  TkwPrinter* printer = nullptr;
  // The event handler has the first say. The result can still be null, as the backend's link has
  // no default printer.
  if (FOnGetPrinter) FOnGetPrinter(this, printer);
  return printer ? printer : Link().DefaultPrinter();
}

TkwPrinterInfoRef TkwPrinterSetup::GetPrinterInfo() {
  TCriticalSectionLock guard(kwPrintLock());
  TkwPrinterInfoRef info = kwPrinters()->GetPrinterInfo(FPrinterName);
  // The fallback entry lets Capabilities dereference the result without a check.
  return info ? info : kwNoPrinterInfo();
}

TkwPrinterCapabilities* TkwPrinterSetup::Capabilities(TkwPrinterInfoRef& aInfo) {
  aInfo = GetPrinterInfo();
  return aInfo->Capabilities();
}

String TkwPrinterSetup::GetPrinterDescription() {
  TCriticalSectionLock guard(kwPrintLock());
  // Resolving "Default" here lets IsEqual and IsPrinterDefEqual match it with a setup that names
  // the same printer outright.
  return FPrinterName == u"Default" ? kwPrinters()->DefaultPrinterName() : FPrinterName;
}

TStrings* TkwPrinterSetup::GetPrinterNames() {
  return kwPrinters()->PrinterNames();
}

TkwPrinterStringsRef TkwPrinterSetup::GetPaperNames() {
  TCriticalSectionLock guard(kwPrintLock());
  TkwPrinterInfoRef info;
  TStrings* names = Capabilities(info)->PaperNames();
  // The result carries the list entry along with the names, because the names belong to that
  // entry's capabilities.
  return TkwPrinterStringsRef(info, names);
}

TkwPrinterStringsRef TkwPrinterSetup::GetBinNames() {
  TCriticalSectionLock guard(kwPrintLock());
  TkwPrinterInfoRef info;
  TStrings* names = Capabilities(info)->BinNames();
  return TkwPrinterStringsRef(info, names);
}

// Paper resolution

TPoint TkwPrinterSetup::GetPaperDimensions(TkwPageDef* aPageDef) {
  // Converts to tenths and undoes the turning: a landscape A4 page of 297000 x 210000 gives 2970
  // and 2100, answered as 2100 x 2970, the way the printer lists it.
  const Integer w = RoundHalfEven(aPageDef->mmWidth() / 100.0);
  const Integer h = RoundHalfEven(aPageDef->mmHeight() / 100.0);
  return FOrientation == poLandscape ? TPoint{h, w} : TPoint{w, h};
}

void TkwPrinterSetup::PaperDimensionsToName(TkwPageDef* aPageDef, String& aPaperName) {
  TCriticalSectionLock guard(kwPrintLock());
  TkwPrinterInfoRef info;
  TkwPrinterCapabilities* caps = Capabilities(info);
  const TPoint size = GetPaperDimensions(aPageDef);
  TStrings& widths = *caps->PaperWidths();
  TStrings& heights = *caps->PaperHeights();
  TStrings& names = *caps->PaperNames();
  // Stays the answer when nothing fits, and also when the first fitting entry has no name, since
  // the search ends there.
  aPaperName = u"Custom";
  for (Integer i = 0; i < widths.Count() && i < heights.Count(); ++i) {
    const Integer w = StrToIntOr(widths.Strings(i), 0), h = StrToIntOr(heights.Strings(i), 0);
    // Each side may be off by 10 tenths, that is 1 mm. A page of 2159 x 2794 matches an entry of
    // 2160 x 2790, with differences of 1 and 4; the first match in list order wins.
    if (std::abs(h - size.Y) > 10 || std::abs(w - size.X) > 10) continue;
    if (i < names.Count() && !names.Strings(i).empty()) aPaperName = names.Strings(i);
    return;
  }
}

void TkwPrinterSetup::PaperNameToDimensions(const String& aPaperName, TkwPageDef* aPageDef) {
  TCriticalSectionLock guard(kwPrintLock());
  TkwPrinterInfoRef info;
  TkwPrinterCapabilities* caps = Capabilities(info);
  const Integer i = caps->PaperNames()->IndexOf(aPaperName);
  // An unknown name leaves the page untouched; PropertiesFromDevMode relies on this to keep the
  // size taken from the block.
  if (i < 0 || i >= caps->PaperWidths()->Count()) return;
  // List entries are tenths and the page wants thousandths: 2100 becomes 210000.
  const Integer w = StrToIntOr(caps->PaperWidths()->Strings(i), 0) * 100;
  const Integer h =
      i < caps->PaperHeights()->Count() ? StrToIntOr(caps->PaperHeights()->Strings(i), 0) * 100 : 0;
  aPageDef->SetmmWidth(FOrientation == poLandscape ? h : w);
  aPageDef->SetmmHeight(FOrientation == poLandscape ? w : h);
}

bool TkwPrinterSetup::PaperSizeToName(Word aPaperSize, String& aPaperName) {
  TCriticalSectionLock guard(kwPrintLock());
  TkwPrinterInfoRef info;
  TkwPrinterCapabilities* caps = Capabilities(info);
  // Codes are kept as decimal text, parallel to the names, so the lookup compares strings.
  const Integer i = caps->PaperSizes()->IndexOf(IntToStr(aPaperSize));
  // The output is cleared on failure, so callers pass a local string to avoid losing the current
  // name.
  aPaperName = i >= 0 && i < caps->PaperNames()->Count() ? caps->PaperNames()->Strings(i) : String();
  return !aPaperName.empty();
}

Word TkwPrinterSetup::GetPaperSize() {
  TCriticalSectionLock guard(kwPrintLock());
  TkwPrinterInfoRef info;
  TkwPrinterCapabilities* caps = Capabilities(info);
  Integer i = caps->PaperNames()->IndexOf(FPaperName);
  // The first entry is treated like a missing name: in both cases the page dimensions decide the
  // code.
  if (i <= 0) {
    String name;
    PaperDimensionsToName(FPageDef.get(), name);
    i = caps->PaperNames()->IndexOf(name);
  }
  if (i < 0 || i >= caps->PaperSizes()->Count()) return kCustomPaper;
  return static_cast<Word>(StrToIntOr(caps->PaperSizes()->Strings(i), kCustomPaper));
}

String TkwPrinterSetup::GetPaperName() {
  TCriticalSectionLock guard(kwPrintLock());
  // A waiting code is used once and then cleared, found or not. Reading the name can therefore
  // change the stored name, though it raises no event.
  if (FReadPaperSize != 0) {
    String name;
    if (PaperSizeToName(FReadPaperSize, name)) FPaperName = name;
    FReadPaperSize = 0;
  }
  // "Custom" is matched again at each read, so a size that the current printer does list gets its
  // proper name.
  if (FPaperName == u"Custom") PaperDimensionsToName(FPageDef.get(), FPaperName);
  return FPaperName;
}

// Bins

Integer TkwPrinterSetup::GetBin() {
  TCriticalSectionLock guard(kwPrintLock());
  // FDefaultBin may be -1, which is also the answer for a bin the printer doesn't list.
  if (FBinName == u"Default") return FDefaultBin;
  TkwPrinterInfoRef info;
  TkwPrinterCapabilities* caps = Capabilities(info);
  const Integer i = caps->BinNames()->IndexOf(FBinName);
  return i >= 0 && i < caps->Bins()->Count() ? StrToIntOr(caps->Bins()->Strings(i), -1) : -1;
}

String TkwPrinterSetup::GetDefaultBinName() {
  TCriticalSectionLock guard(kwPrintLock());
  TkwPrinterInfoRef info;
  TkwPrinterCapabilities* caps = Capabilities(info);
  const Integer i = caps->Bins()->IndexOf(IntToStr(FDefaultBin));
  return i >= 0 && i < caps->BinNames()->Count() ? caps->BinNames()->Strings(i) : String();
}

// Device mode

std::unique_ptr<TDevMode> TkwPrinterSetup::GetDefaultDevMode() {
  TCriticalSectionLock guard(kwPrintLock());
  return Link().GetDefaultDevMode(DoGetPrinter(), FPrinterName);
}

void TkwPrinterSetup::HoldDevMode(std::unique_ptr<TDevMode> aDevMode) {
  FDevMode = std::move(aDevMode);
}

void TkwPrinterSetup::InitializeDeviceSettings() {
  TCriticalSectionLock guard(kwPrintLock());
  if (FDevMode) return;
  HoldDevMode(GetDefaultDevMode());
  if (!FDevMode) return;
  // The driver's own defaults must be noted before PropertiesToDevMode writes the settings over
  // them in the same block.
  FDefaultBin =
      FDevMode->HasField(TDevMode::oDefaultSource, 2) ? FDevMode->GetShort(TDevMode::oDefaultSource) : -1;
  FDefaultDuplex = FDevMode->HasField(TDevMode::oDuplex, 2) ? FDevMode->GetShort(TDevMode::oDuplex) : -1;
  PropertiesToDevMode();
}

TDevMode* TkwPrinterSetup::GetPDeviceMode() {
  TCriticalSectionLock guard(kwPrintLock());
  if (FDevMode)
    PropertiesToDevMode();
  else
    InitializeDeviceSettings();
  // The setup keeps ownership. The pointer dies when the block is replaced or freed, for instance
  // by a new printer name.
  return FDevMode.get();
}

TDevMode* TkwPrinterSetup::GetDeviceSettings() {
  return GetPDeviceMode();
}

void TkwPrinterSetup::FreeDevMode() {
  FDevMode.reset();
}

void TkwPrinterSetup::PropertiesToDevMode() {
  TCriticalSectionLock guard(kwPrintLock());
  if (!FDevMode) return;
  // GetActive answers False until this returns, so methods called meanwhile raise none of the
  // setup's events.
  TFlagRestore inactive(FActive, false);
  TDevMode& d = *FDevMode;
  d.IncludeFields(DM_COPIES);
  // The driver gets the real count only when copies are delegated and uncollated. Three copies are
  // written as 3 in that case and as 1 in any other.
  d.SetShort(TDevMode::oCopies, FDelegateCopies && !FCollation ? ToShort(FCopies) : 1);
  if (FDuplex == dpDefault) {
    // Without the field bit the driver applies its own duplex default.
    d.ExcludeFields(DM_DUPLEX);
  } else {
    d.IncludeFields(DM_DUPLEX);
    // The platform counts these values from 1 and the enumeration from 0; PropertiesFromDevMode
    // subtracts the same 1.
    d.SetShort(TDevMode::oDuplex, static_cast<SmallInt>(FDuplex + 1));
  }
  d.IncludeFields(DM_ORIENTATION | DM_PAPERSIZE);
  d.SetShort(TDevMode::oOrientation, static_cast<SmallInt>(FOrientation + 1));
  const Word paperSize = GetPaperSize();
  d.SetWord(TDevMode::oPaperSize, paperSize);
  // The size is written below in every case; these bits tell the driver to go by it when no listed
  // paper describes the page.
  if (FPaperName == u"Custom" || paperSize == kCustomPaper) d.IncludeFields(DM_PAPERLENGTH | DM_PAPERWIDTH);
  // Upright dimensions even for landscape, as the orientation travels in its own field.
  const TPoint size = GetPaperDimensions();
  d.SetShort(TDevMode::oPaperWidth, ToShort(size.X));
  d.SetShort(TDevMode::oPaperLength, ToShort(size.Y));

  TkwPrinterInfoRef info;
  TkwPrinterCapabilities* caps = Capabilities(info);
  const Integer bin = caps->BinNames()->IndexOf(FBinName);
  if (bin >= 0 && bin < caps->Bins()->Count()) {
    const bool isDefault = FBinName == u"Default";
    // Without a known driver default (a stored device mode) the block keeps its own source.
    if (!isDefault || FDefaultBin != -1) {
      const Integer source = isDefault ? FDefaultBin : StrToIntOr(caps->Bins()->Strings(bin), 0);
      d.SetShort(TDevMode::oDefaultSource, ToShort(source));
      d.IncludeFields(DM_DEFAULTSOURCE);
    }
  }
}

void TkwPrinterSetup::PropertiesFromDevMode() {
  TCriticalSectionLock guard(kwPrintLock());
  // This lets Assign hand over a block without its contents overriding the settings just copied.
  if (!FDevMode || !GetActive()) return;
  // The setters used below still change the fields and the page, but without query or events;
  // SetDeviceSettings sends one notification afterwards.
  TFlagRestore inactive(FActive, false);
  const TDevMode& d = *FDevMode;
  if (d.HasFieldBits(DM_DUPLEX)) {
    // If the setup says dpDefault and the block merely repeats the driver's default, dpDefault is
    // kept and doesn't harden into an explicit choice.
    const SmallInt duplex = d.GetShort(TDevMode::oDuplex);
    // Only the three values the platform defines; anything else is no duplex setting.
    if (duplex >= DMDUP_SIMPLEX && duplex <= DMDUP_HORIZONTAL &&
        !(FDuplex == dpDefault && duplex == FDefaultDuplex))
      SetDuplex(static_cast<TkwDuplexType>(duplex - 1));
  }
  if (d.HasFieldBits(DM_ORIENTATION)) {
    // Orientation comes before the paper, because the sizes read below are placed according to
    // FOrientation.
    const SmallInt orientation = d.GetShort(TDevMode::oOrientation);
    if (orientation == DMORIENT_PORTRAIT || orientation == DMORIENT_LANDSCAPE)
      SetOrientation(static_cast<TPrinterOrientation>(orientation - 1));
  }
  const Word paperSize = d.GetWord(TDevMode::oPaperSize);
  const auto takeSize = [&] {
    // Tenths become thousandths: a block with 2100 x 2970 gives 210000 x 297000, with the sides
    // exchanged for landscape.
    const Integer w = d.GetShort(TDevMode::oPaperWidth) * 100, h = d.GetShort(TDevMode::oPaperLength) * 100;
    FPageDef->SetmmWidth(FOrientation == poLandscape ? h : w);
    FPageDef->SetmmHeight(FOrientation == poLandscape ? w : h);
  };
  String name;
  if (d.HasFieldBits(DM_PAPERSIZE) && PaperSizeToName(paperSize, name)) {
    FPaperName = name;
    takeSize();
    // The printer's own size for the paper wins when it gives one.
    PaperNameToDimensions(FPaperName, FPageDef.get());
  }
  if (paperSize == kCustomPaper) takeSize();
  if (d.HasFieldBits(DM_DEFAULTSOURCE)) {
    const SmallInt source = d.GetShort(TDevMode::oDefaultSource);
    if (source == FDefaultBin) {
      FBinName = u"Default";
    } else {
      TkwPrinterInfoRef info;
      TkwPrinterCapabilities* caps = Capabilities(info);
      const Integer i = caps->Bins()->IndexOf(IntToStr(source));
      // A source the printer doesn't list leaves the bin name as it was.
      if (i >= 0 && i < caps->BinNames()->Count()) FBinName = caps->BinNames()->Strings(i);
    }
  }
}

void TkwPrinterSetup::SetDeviceSettings(const TDevMode* aDevMode) {
  TCriticalSectionLock guard(kwPrintLock());
  // Handing in the held block itself only reads it again. Without this test, freeing it first
  // would leave aDevMode dangling before the copy.
  if (aDevMode != FDevMode.get()) {
    FreeDevMode();
    if (aDevMode) HoldDevMode(aDevMode->Copy());
    // Setting a block also asks for it to be stored; setting null in place of a held block turns
    // that off.
    FSaveDeviceSettings = FDevMode != nullptr;
    if (GetActive() && FDefaultBin == -1)
      if (std::unique_ptr<TDevMode> driver = GetDefaultDevMode()) {
        // The driver's defaults are needed before PropertiesFromDevMode, which compares the
        // block's bin and duplex with them.
        FDefaultBin = driver->GetShort(TDevMode::oDefaultSource);
        FDefaultDuplex = driver->GetShort(TDevMode::oDuplex);
      }
  }
  if (FDevMode) PropertiesFromDevMode();
  DoPrintJobChange();
}

bool TkwPrinterSetup::EditDeviceSettings() {
  return Link().EditDeviceSettings(this);
}

// Units

Single TkwPrinterSetup::FromMMThousandths(Integer aValue, TkwResolutionType aResolution) {
  TCriticalSectionLock guard(kwPrintLock());
  // The printer is looked up for printer pixels alone, since that may run the OnGetPrinter
  // handler; the remaining units need no device.
  switch (FUnits) {
    case utScreenPixels:
      return kwFromMMThousandths(aValue, utScreenPixels, FCurrentPPI);
    case utPrinterPixels:
      return kwFromMMThousandths(aValue, utPrinterPixels, aResolution, Link().AsObject(DoGetPrinter()));
    default:
      return kwFromMMThousandths(aValue, FUnits, aResolution, nullptr);
  }
}

Integer TkwPrinterSetup::ToMMThousandths(Single aValue, TkwResolutionType aResolution) {
  TCriticalSectionLock guard(kwPrintLock());
  switch (FUnits) {
    case utScreenPixels:
      return kwToMMThousandths(aValue, utScreenPixels, FCurrentPPI);
    case utPrinterPixels:
      return kwToMMThousandths(aValue, utPrinterPixels, aResolution, Link().AsObject(DoGetPrinter()));
    default:
      return kwToMMThousandths(aValue, FUnits, aResolution, nullptr);
  }
}

// Copying and comparing

void TkwPrinterSetup::Assign(TPersistent* Source) {
  if (Source == this) return;
  if (!Is<TkwPrinterSetup>(Source)) {
    TPersistent::Assign(Source);
    return;
  }
  TkwPrinterSetup* s = static_cast<TkwPrinterSetup*>(Source);
  TCriticalSectionLock guard(kwPrintLock());
  // A setup that was inactive before stays inactive.
  TFlagRestore inactive(FActive, false);
  SetCurrentPPI(s->FCurrentPPI);
  FPrinterName = s->FPrinterName;
  // Drops the block of the former printer. If the source doesn't store one, the next request
  // fetches a fresh default.
  FreeDevMode();
  FCollation = s->FCollation;
  FCopies = s->FCopies;
  FDelegateCopies = s->FDelegateCopies;
  FCanGrayScale = s->FCanGrayScale;
  FDocumentName = s->FDocumentName;
  FFileName = s->FFileName;
  FDuplex = s->FDuplex;
  FOrientation = s->FOrientation;
  FPageDef->Assign(s->FPageDef.get());
  FPaperName = s->FPaperName;
  FBinName = s->FBinName;
  FDefaultBin = s->FDefaultBin;
  FUnits = s->FUnits;
  FReadPaperSize = 0;
  // The setup is inactive here, so the block is only copied and the fields set above stand.
  if (s->FSaveDeviceSettings) SetDeviceSettings(s->FDevMode.get());
  // SetDeviceSettings derives this flag from whether a block is held, so the source's own value is
  // put in last.
  FSaveDeviceSettings = s->FSaveDeviceSettings;
}

void TkwPrinterSetup::Transfer(TkwPrinterSetup* Source) {
  TCriticalSectionLock guard(kwPrintLock());
  Assign(Source);
  // Must follow Assign, which clears the waiting code.
  if (Source) FReadPaperSize = Source->FReadPaperSize;
}

void TkwPrinterSetup::AssignJobDef(TkwPrinterSetup* aPrinterSetup) {
  TCriticalSectionLock guard(kwPrintLock());
  FPrinterName = aPrinterSetup->FPrinterName;
  FBinName = aPrinterSetup->FBinName;
  FCollation = aPrinterSetup->FCollation;
  FCopies = aPrinterSetup->FCopies;
  FDuplex = aPrinterSetup->FDuplex;
}

bool TkwPrinterSetup::IsEqual(TkwPrinterSetup* aPrinterSetup) {
  TCriticalSectionLock guard(kwPrintLock());
  TkwPrinterSetup* o = aPrinterSetup;
  if (!o) return false;
  // The paper name is left out: the page itself is compared, and its name can vary from printer to
  // printer.
  const bool equal = GetPrinterDescription() == o->GetPrinterDescription() && FBinName == o->FBinName &&
                     FCollation == o->FCollation && FCopies == o->FCopies &&
                     FDelegateCopies == o->FDelegateCopies && FDocumentName == o->FDocumentName &&
                     FFileName == o->FFileName && FDuplex == o->FDuplex && FOrientation == o->FOrientation &&
                     FCanGrayScale == o->FCanGrayScale && FSaveDeviceSettings == o->FSaveDeviceSettings &&
                     FPageDef->IsEqual(o->FPageDef.get());
  // Blocks count only if they are stored and both sides hold one; a block not fetched yet makes no
  // difference.
  if (!equal || !FSaveDeviceSettings || !FDevMode || !o->FDevMode) return equal;
  // Over this setup's block; a shorter other block differs.
  return o->FDevMode->Size() >= FDevMode->Size() &&
         std::equal(FDevMode->Bytes().begin(), FDevMode->Bytes().end(), o->FDevMode->Bytes().begin());
}

bool TkwPrinterSetup::IsPrinterDefEqual(TkwPrinterSetup* aPrinterSetup) {
  TCriticalSectionLock guard(kwPrintLock());
  // Either the paper name or the whole page may match, so one sheet listed under two names still
  // counts as equal.
  return GetPrinterDescription() == aPrinterSetup->GetPrinterDescription() &&
         FOrientation == aPrinterSetup->FOrientation &&
         (FPaperName == aPrinterSetup->FPaperName || FPageDef->IsEqual(aPrinterSetup->FPageDef.get()));
}

void TkwPrinterSetup::Convert(Integer aVersionNo) {
  // Templates below this version get dpNone in place of dpDefault, so that the driver's duplex
  // default doesn't apply to them.
  if (aVersionNo < 17000 && FDuplex == dpDefault) FDuplex = dpNone;
}

void TkwPrinterSetup::ConvertPrinterSetup() {
  TCriticalSectionLock guard(kwPrintLock());
  // Converts the lengths set aside during reading and writes them straight to the page, without a
  // query. Both sides are written, so both must have been read, and FUnits must already hold the
  // template's units.
  FPageDef->SetmmHeight(ToMMThousandths(FOldPaperHeight, kwrtVertical));
  FPageDef->SetmmWidth(ToMMThousandths(FOldPaperWidth, kwrtHorizontal));
}

}  // namespace quillary
