/*
 * Keeps the process's catalogue of printers with their papers and bins, and knows which one is the
 * system default. kwPrinters creates the list on first use; the list asks the print backend for
 * the printers, puts two pseudo entries in front and looks up the default. An entry asks its
 * driver for papers and bins on first request, repairs the answer and keeps it. The lists and
 * caches share one lock, which must be re-entrant because the methods call each other while
 * holding it. Papers, bins and printers are matched by position across parallel lists, so a change
 * to one list must be made to its partners.
 */
#include "printing/kwPrintrList.h"
#include "printing/kwPrintrRTTI.h"

#include <algorithm>
#include <atomic>

#include "core/kwUnits.h"
#include "platform/base/strings.h"
#include "platform/print/print_backend.h"
#include "platform/text/numbers.h"

namespace quillary {
namespace {

// The code of the "Custom" paper. kPapers has no entry for it, so its size comes out as 0 x 0.
constexpr Word kCustomPaper = 256;
const String kXpsWriter = u"Microsoft XPS Document Writer";

// Display names by paper code, spelled as the templates of earlier versions carry them.
struct TPaperEntry {
  Word Code;
  const Char* Name;
  Integer Width, Height;  // tenths of a millimetre, or thousandths of an inch when InInches
  bool InInches;
};

// Codes absent here, such as 48 and 49, are answered as "Unknown" with size 0 x 0. Codes 1 and 2
// share a name, so a name does not always lead back to its code.
constexpr TPaperEntry kPapers[] = {
    {1, u"Letter 8 1/2 x 11 in", 8500, 11000, true},
    {2, u"Letter 8 1/2 x 11 in", 8500, 11000, true},
    {3, u"Tabloid 11 x 17 in", 11000, 17000, true},
    {4, u"Ledger 17 x 11 in", 17000, 11000, true},
    {5, u"Legal 8 1/2 x 14 in", 8500, 14000, true},
    {6, u"Statement 5 1/2 x 8 12 in", 5500, 8500, true},
    {7, u"Executive 7 14 x 10 1/2 in", 7250, 10500, true},
    {8, u"A3 297 x 420 mm", 2970, 4200, false},
    {9, u"A4 210 x 297 mm", 2100, 2970, false},
    {10, u"A4 Small 210 x 297 mm", 2100, 2970, false},
    {11, u"A5 148 x 210 mm", 1480, 2100, false},
    {12, u"B4 (JIS) 250 x 354", 2500, 3540, false},
    {13, u"B5 (JIS) 182 x 257 mm", 1820, 2570, false},
    {14, u"Folio 8 1/2 x 13 in", 8500, 13000, true},
    {15, u"Quarto 215 x 275 mm", 2150, 2750, false},
    {16, u"10 x 14 in", 10000, 14000, true},
    {17, u"11 x 17 in", 11000, 17000, true},
    {18, u"Note 8 1/2 x 11 in", 8500, 11000, true},
    {19, u"Envelope #9 3 7/8 x 8 7/8", 3875, 8875, true},
    {20, u"Envelope #10 4 18 x 9 1/2", 4125, 9500, true},
    {21, u"Envelope #11 4 12 x 10 3/8", 4500, 10375, true},
    {22, u"Envelope #12 4 276 x 11", 4750, 11000, true},
    {23, u"Envelope #14 5 x 11 1/2", 5000, 11500, true},
    {24, u"C size sheet", 17000, 22000, true},
    {25, u"D size sheet", 22000, 34000, true},
    {26, u"E size sheet", 34000, 44000, true},
    {27, u"Envelope DL 110 x 220mm", 1100, 2200, false},
    {28, u"Envelope C5 162 x 229 mm", 1620, 2290, false},
    {29, u" Envelope C3  324 x 458 mm", 3240, 4580, false},
    {30, u"Envelope C4  229 x 324 mm", 2290, 3240, false},
    {31, u"Envelope C6  114 x 162 mm", 1140, 1620, false},
    {32, u"Envelope C65 114 x 229 mm", 1140, 2290, false},
    {33, u"Envelope B4  250 x 353 mm", 2500, 3530, false},
    {34, u"Envelope B5  176 x 250 mm", 1760, 2500, false},
    {35, u"Envelope B6  176 x 125 mm", 1760, 1250, false},
    {36, u"Envelope 110 x 230 mm", 1100, 2300, false},
    {37, u"Envelope Monarch 3.875 x 7.5 in", 3875, 7500, true},
    {38, u"6 34 Envelope 3 5/8 x 6 1/2 in", 3625, 6500, true},
    {39, u"US Std Fanfold 14 7/8 x 11 in", 14875, 11000, true},
    {40, u"German Std Fanfold 8 1/2 x 12 in", 8500, 12000, true},
    {41, u"German Legal Fanfold 8 1/2 x 13 in", 8500, 13000, true},
    {42, u"B4 (ISO) 250 x 353 mm", 2500, 3530, false},
    {43, u"Japanese Postcard 100 x 148 mm", 1000, 1480, false},
    {44, u"9 x 11 in", 9000, 11000, true},
    {45, u"10 x 11 in", 10000, 11000, true},
    {46, u"15 x 11 in", 15000, 11000, true},
    {47, u"Envelope Invite 220 x 220 mm", 2200, 2200, false},
    {50, u"Letter Extra 9 \\275 x 12 in", 9500, 12000, true},
    {51, u"Legal Extra 9 \\275 x 15 in", 9500, 15000, true},
    {52, u"Tabloid Extra 11.69 x 18 in", 11690, 18000, true},
    {53, u"A4 Extra 9.27 x 12.69 in", 9270, 12690, true},
    {54, u"Letter Transverse 8 \\275 x 11 in", 8500, 11000, true},
    {55, u"A4 Transverse 210 x 297 mm", 2100, 2970, false},
    {56, u"Letter Extra Transverse 9\\275 x 12 in", 9500, 12000, true},
    {57, u"SuperASuperAA4 227 x 356 mm", 2270, 3560, false},
    {58, u"SuperBSuperBA3 305 x 487 mm", 3050, 4870, false},
    {59, u"Letter Plus 8.5 x 12.69 in", 8500, 12690, true},
    {60, u"A4 Plus 210 x 330 mm", 2100, 3300, false},
    {61, u"A5 Transverse 148 x 210 mm", 1480, 2100, false},
    {62, u"B5 (JIS) Transverse 182 x 257 mm", 1820, 2570, false},
    {63, u"A3 Extra 322 x 445 mm", 3220, 4450, false},
    {64, u"A5 Extra 174 x 235 mm", 1740, 2350, false},
    {65, u"B5 (ISO) Extra 201 x 276 mm", 2010, 2760, false},
    {66, u"A2 420 x 594 mm", 4200, 5940, false},
    {67, u"A3 Transverse 297 x 420 mm", 2970, 4200, false},
    {68, u"A3 Extra Transverse 322 x 445 mm", 3220, 4450, false},
    // A name without a size.
    {118, u"DMPAPER_A3_EXTRA_TRANSVERSE", 0, 0, false},
};

const TPaperEntry* FindPaper(Word aCode) {
  for (const auto& p : kPapers)
    if (p.Code == aCode) return &p;
  return nullptr;
}

// The unit's state.
struct TUnitState {
  TCriticalSection Lock;
  // Atomic so that kwPrinters can read it without taking the lock.
  std::atomic<TkwPrinterList*> Printers{nullptr};
  TkwPrinterInfoRef NoPrinterInfo;
  Integer MajorVersion = 0;
  // Set without the lock, hence atomic.
  std::atomic<void (*)()> ReleaseHook{nullptr};
};

// Never destroyed: the unit's shut-down and late callers still reach it after static destructors.
TUnitState& Unit() {
  static TUnitState* state = new TUnitState;
  return *state;
}

String CodeText(Word aCode) {
  return IntToStr(aCode);
}

// Element widths of the driver's name capabilities.
constexpr size_t kPaperNameLength = 64;
constexpr size_t kBinNameLength = 24;

// A name that fills its whole slot has no null: find then answers npos and the slot's length
// decides the cut.
String Clip(const String& aName, size_t aLength) {
  const size_t end = std::min<size_t>({aName.find(Char(0)), aName.size(), aLength});
  return aName.substr(0, end);
}

}  // namespace

TCriticalSection& kwPrintLock() {
  return Unit().Lock;
}

String PaperSizeToName(Word aPaperSize) {
  if (aPaperSize == kCustomPaper) return u"Custom";
  const TPaperEntry* p = FindPaper(aPaperSize);
  // ValidatePaperSizes compares with the text "Unknown", so the two must change together.
  return p ? String(p->Name) : String(u"Unknown");
}

TPoint PaperSizeToDimensions(Word aPaperSize) {
  const TPaperEntry* p = FindPaper(aPaperSize);
  if (!p) return {0, 0};
  // Metric entries are in tenths of a millimetre already. An inch entry is first turned into
  // inches: 8500 becomes 8.5, which is 2159 tenths of a millimetre before any rounding to pixels.
  if (!p->InInches) return {p->Width, p->Height};
  // Through screen pixels, as every inch size of the catalogue has always been converted.
  return {kwToMMTenths(static_cast<Single>(p->Width / 1000.0), utInches, kwrtHorizontal, nullptr),
          kwToMMTenths(static_cast<Single>(p->Height / 1000.0), utInches, kwrtVertical, nullptr)};
}

// Takes tenths of a millimetre and drops the remainder: 2159 x 2794 gives "215 x 279 mm".
String PaperDimensionsToName(Integer aWidth, Integer aHeight) {
  return IntToStr(aWidth / 10) + u" x " + IntToStr(aHeight / 10) + u" mm";
}

// TkwPrinterInfo

TkwPrinterInfo::TkwPrinterInfo(const String& aName, std::optional<String> aDriver,
                               std::optional<String> aDevice, std::optional<String> aPort, bool aIsLocal)
    : FDriver(std::move(aDriver)),
      FDevice(std::move(aDevice)),
      FPort(std::move(aPort)),
      FName(aName),
      FIsLocal(aIsLocal) {}

// The entry owns its capabilities, so a pointer from GetPrinterCapabilities is good only while a
// reference to the entry is held.
TkwPrinterInfo::~TkwPrinterInfo() {
  quillary::Free(FCapabilities);
}

TkwPrinterCapabilities* TkwPrinterInfo::GetPrinterCapabilities() {
  TCriticalSectionLock guard(kwPrintLock());
  // The answer is kept, even one from a driver that failed; a rebuild of the list makes new
  // entries for the printers, which ask again.
  if (FCapabilities) return FCapabilities;
  TOwned<TkwPrinterCapabilities> caps = MakeOwned<TkwPrinterCapabilities>(FName);
  const std::pair<TkwPrinterCapType, TStrings*> order[] = {
      {pcPaperNames, caps->PaperNames()},   {pcPapers, caps->PaperSizes()},
      {pcPaperWidths, caps->PaperWidths()}, {pcPaperHeights, caps->PaperHeights()},
      {pcBinNames, caps->BinNames()},       {pcBins, caps->Bins()}};
  for (const auto& [kind, list] : order) list->Assign(*GetDeviceCapability(kind));
  // Stored before the two repairs, because they work on the member.
  FCapabilities = caps.release();
  ValidatePaperSizes();
  ValidatePaperBins();
  return FCapabilities;
}

// Answers one capability as text, one item per paper or bin. Each kind is a separate query that
// can fail on its own, so lists that belong together may differ in length; the Validate methods
// deal with that.
std::unique_ptr<TStringList> TkwPrinterInfo::GetDeviceCapability(TkwPrinterCapType aCapType) {
  auto items = std::make_unique<TStringList>();
  TPrintBackend& spooler = PrintBackend();
  const String device = Device(), port = Port();
  try {
    switch (aCapType) {
      case pcPaperNames:
        for (const auto& n : spooler.GetPaperNames(device, port)) items->Add(Clip(n, kPaperNameLength));
        break;
      case pcPapers:
        for (Word c : spooler.GetPapers(device, port)) items->Add(CodeText(c));
        break;
      case pcPaperWidths:
        for (const TPoint& s : spooler.GetPaperSizes(device, port)) items->Add(IntToStr(s.X));
        break;
      case pcPaperHeights:
        for (const TPoint& s : spooler.GetPaperSizes(device, port)) items->Add(IntToStr(s.Y));
        break;
      case pcBinNames:
        for (const auto& n : spooler.GetBinNames(device, port)) items->Add(Clip(n, kBinNameLength));
        break;
      case pcBins:
        for (Word c : spooler.GetBins(device, port)) items->Add(CodeText(c));
        break;
    }
  } catch (...) {
    // A driver that fails reports nothing.
    items->Clear();
  }
  return items;
}

// Repairs the four paper lists in a fixed order: names, custom paper, missing sizes, removal of
// papers without a size, and last the move of "Custom" to the end. The custom paper needs its code
// before sizes are filled in, and its final name before the removal, which spares it by that name.
void TkwPrinterInfo::ValidatePaperSizes() {
  TCriticalSectionLock guard(kwPrintLock());
  TStrings& names = *FCapabilities->PaperNames();
  TStrings& codes = *FCapabilities->PaperSizes();
  TStrings& widths = *FCapabilities->PaperWidths();
  TStrings& heights = *FCapabilities->PaperHeights();

  if (names.Count() > codes.Count()) {
    while (names.Count() > codes.Count()) names.Delete(names.Count() - 1);
  } else if (names.Count() < codes.Count()) {
    // With too few names there is no telling which paper lacks one, so all are made anew from the
    // codes. Code 9 becomes "A4 210 x 297 mm"; a code 300 of 1000 x 1500 becomes "100 x 150 mm",
    // and without a size "Unknown: 300".
    names.Clear();
    for (Integer i = 0; i < codes.Count(); ++i) {
      String name = PaperSizeToName(static_cast<Word>(StrToIntDef(codes.Strings(i), 0)));
      if (name == u"Unknown") {
        if (i < widths.Count() && i < heights.Count())
          name = PaperDimensionsToName(StrToIntDef(widths.Strings(i), 0), StrToIntDef(heights.Strings(i), 0));
        else
          name = u"Unknown: " + codes.Strings(i);
      }
      names.Add(name);
    }
  }

  // The code decides first; only without it does the first name holding CUSTOM or USER count, in
  // upper or lower case, such as "User defined".
  Integer custom = codes.IndexOf(CodeText(kCustomPaper));
  if (custom < 0)
    for (Integer i = 0; i < names.Count() && custom < 0; ++i) {
      const String upper = AnsiUpperCase(names.Strings(i));
      if (upper.find(u"CUSTOM") != String::npos || upper.find(u"USER") != String::npos) custom = i;
    }
  if (custom >= 0) {
    if (custom < names.Count()) {
      names.SetStrings(custom, u"Custom");
      if (custom >= codes.Count()) codes.Add(CodeText(kCustomPaper));
      // Other drivers keep the code they use for their custom paper.
      if (FCapabilities->PrinterName() == kXpsWriter) codes.SetStrings(custom, CodeText(kCustomPaper));
    }
  } else {
    // The next loop gives this paper the size 0 x 0 where the driver's size lists do not reach
    // this far.
    names.Add(u"Custom");
    codes.Add(CodeText(kCustomPaper));
  }

  const Integer count = codes.Count();
  for (Integer i = 0; i < count; ++i) {
    // A size counts only when both halves are there; otherwise both come from the paper table, so
    // a driver's width is not paired with a table height. Going upwards, the earlier positions are
    // already filled, so Add lands exactly at i.
    if (i < widths.Count() && i < heights.Count()) continue;
    const TPoint size = PaperSizeToDimensions(static_cast<Word>(StrToIntDef(codes.Strings(i), 0)));
    for (auto [list, value] : {std::pair{&widths, size.X}, std::pair{&heights, size.Y}}) {
      if (i < list->Count())
        list->SetStrings(i, IntToStr(value));
      else
        list->Add(IntToStr(value));
    }
  }

  // Runs backwards so that a deletion does not shift entries still to be checked. Code 118 without
  // a size from the driver has 0 x 0 and goes; "Custom" stays even with that size.
  for (Integer i = codes.Count() - 1; i >= 0; --i) {
    if (i < names.Count() && names.Strings(i) == u"Custom") continue;
    if (widths.Strings(i) != u"0" && heights.Strings(i) != u"0") continue;
    codes.Delete(i);
    widths.Delete(i);
    heights.Delete(i);
    if (i < names.Count()) names.Delete(i);
  }

  // All four lists get the same move, since position ties a name to its code and size; the other
  // papers keep their order.
  const Integer at = names.IndexOf(u"Custom");
  if (at >= 0)
    for (TStrings* list : {&names, &codes, &widths, &heights})
      if (at < list->Count()) list->Move(at, list->Count() - 1);
}

// Names and codes are cut to the shorter list, then "Default" goes in front of both unless the
// driver has it. A driver that reports nothing, or codes without names, ends up with just
// "Default" and code 7.
void TkwPrinterInfo::ValidatePaperBins() {
  TCriticalSectionLock guard(kwPrintLock());
  TStrings& names = *FCapabilities->BinNames();
  TStrings& codes = *FCapabilities->Bins();
  while (names.Count() > codes.Count()) names.Delete(names.Count() - 1);
  while (codes.Count() > names.Count()) codes.Delete(codes.Count() - 1);
  if (names.IndexOf(u"Default") < 0) {
    names.Insert(0, u"Default");
    codes.Insert(0, u"7");
  }
}

TBytes TkwPrinterInfo::GetDevNames() {
  TCriticalSectionLock guard(kwPrintLock());
  const String parts[] = {Driver(), Device(), Port()};
  // The 14 bytes are four 16-bit offsets and three closing nulls; the zero fill supplies those
  // nulls and leaves the fourth offset 0.
  TBytes block(14 + 2 * (parts[0].size() + parts[1].size() + parts[2].size()), 0);
  const auto put = [&](size_t aAt, Word aValue) {
    block[aAt] = static_cast<Byte>(aValue);
    block[aAt + 1] = static_cast<Byte>(aValue >> 8);
  };
  size_t offset = 4;  // in characters, after the four offsets
  for (size_t i = 0; i < 3; ++i) {
    // With driver "winspool", device "Laser" and an empty port the offsets are 4, 13 and 19 and
    // the block has 40 bytes.
    put(2 * i, static_cast<Word>(offset));
    for (size_t k = 0; k < parts[i].size(); ++k) put(2 * (offset + k), parts[i][k]);
    offset += parts[i].size() + 1;
  }
  return block;
}

String TkwPrinterInfo::GetNameAndPort() {
  TCriticalSectionLock guard(kwPrintLock());
  if (!FDevice || !FPort) return {};
  // GetPrinterInfo splits such a name at the same " on ", so the two must agree.
  return *FDevice + u" on " + *FPort;
}

// Compares exactly, case included, unlike GetPrinterNameForDevice.
bool TkwPrinterInfo::IsEqual(const String& aDriver, const String& aDevice, const String& aPort) const {
  return Driver() == aDriver && Device() == aDevice && Port() == aPort;
}

// TkwScreenPrinterInfo

TkwScreenPrinterInfo::TkwScreenPrinterInfo()
    : TkwPrinterInfo(u"Screen", std::nullopt, u"Screen", std::nullopt, true) {}

TkwPrinterCapabilities* TkwScreenPrinterInfo::GetPrinterCapabilities() {
  TCriticalSectionLock guard(kwPrintLock());
  if (FCapabilities) return FCapabilities;
  TOwned<TkwPrinterCapabilities> caps = MakeOwned<TkwPrinterCapabilities>(FName);
  caps->Bins()->Add(u"7");
  caps->BinNames()->Add(u"Default");
  // Each code adds one item to all four lists, so they need no repair. "Custom" comes first here,
  // with size 0 x 0, while a driver's list has it last.
  for (Word code : {256, 1, 5, 8, 9, 17, 39, 40, 19, 20, 21, 22, 23}) {
    const TPoint size = PaperSizeToDimensions(code);
    caps->PaperNames()->Add(PaperSizeToName(code));
    caps->PaperSizes()->Add(CodeText(code));
    caps->PaperWidths()->Add(IntToStr(size.X));
    caps->PaperHeights()->Add(IntToStr(size.Y));
  }
  FCapabilities = caps.release();
  return FCapabilities;
}

// TkwPrinterList

TkwPrinterList::TkwPrinterList() : FScreenPrinterInfo(TkwPrinterInfo::Make<TkwScreenPrinterInfo>()) {
  Refresh();
}

TkwPrinterList::~TkwPrinterList() = default;

void TkwPrinterList::Refresh() {
  TCriticalSectionLock guard(kwPrintLock());
  // The lock lets the same thread in again, so it is the flag that stops a refresh within a
  // refresh. It also tells the default lookups not to rebuild a list that has just been built, and
  // is cleared even when an exception leaves this method.
  if (FUpdating) return;
  struct TUpdating {
    bool& Flag;
    explicit TUpdating(bool& aFlag) : Flag(aFlag) { Flag = true; }
    ~TUpdating() { Flag = false; }
  } updating(FUpdating);
  BuildPrinterList();
  GetSystemDefaultPrinterName();
}

void TkwPrinterList::Insert(Integer aIndex, const String& aName, TkwPrinterInfoRef aInfo) {
  // Both lists get the entry at the same index, because GetPrinterInfo finds the name in one and
  // the reference in the other. The string list holds a bare pointer, which the reference in
  // FEntries keeps valid.
  FPrinters.InsertObject(aIndex, aName, aInfo.get());
  FEntries.insert(FEntries.begin() + aIndex, std::move(aInfo));
}

void TkwPrinterList::FreePrinterList() {
  TCriticalSectionLock guard(kwPrintLock());
  // The names go first since they carry bare pointers to the entries. An entry that a caller still
  // references outlives this.
  FPrinters.Clear();
  FEntries.clear();
}

void TkwPrinterList::BuildPrinterList() {
  TCriticalSectionLock guard(kwPrintLock());
  // The hook runs first, under the lock, while the old entries are still listed.
  if (auto hook = Unit().ReleaseHook.load()) hook();
  FreePrinterList();
  Insert(0, u"Screen", FScreenPrinterInfo);
  // Also inserted at 0, so the order is "Default", "Screen", then the printers as enumerated.
  Insert(0, u"Default", TkwPrinterInfo::Make(u"Default", std::nullopt, std::nullopt, std::nullopt, true));
  for (const TPrinterEnumEntry& p : PrintBackend().EnumPrinters())
    Insert(FPrinters.Count(), p.Name,
           TkwPrinterInfo::Make(p.Name, std::nullopt, p.Name, std::nullopt, !p.IsNetwork));
}

// Takes no lock itself: the methods here that call it hold the lock, which keeps the index valid
// until they have used it.
Integer TkwPrinterList::IndexOf(const String& aName) {
  return FPrinters.IndexOf(aName);
}

Integer TkwPrinterList::GetCount() {
  TCriticalSectionLock guard(kwPrintLock());
  return FPrinters.Count();
}

String TkwPrinterList::GetPrinterName(Integer aIndex) {
  TCriticalSectionLock guard(kwPrintLock());
  return FPrinters.Strings(aIndex);
}

String TkwPrinterList::DefaultPrinterName() {
  TCriticalSectionLock guard(kwPrintLock());
  return FDefaultPrinterName;
}

TkwPrinterInfoRef TkwPrinterList::GetPrinterInfo(const String& aPrinterName) {
  TCriticalSectionLock guard(kwPrintLock());
  // Tries the name itself, then the device in front of " on " ("Laser on LPT1:" looks for
  // "Laser"), then the default printer. The result is null only when the default is not listed
  // either.
  Integer i = IndexOf(aPrinterName == u"Default" ? FDefaultPrinterName : aPrinterName);
  if (i < 0) {
    const size_t on = aPrinterName.find(u" on ");
    if (on != String::npos) i = IndexOf(GetPrinterNameForDevice(aPrinterName.substr(0, on)));
  }
  if (i < 0) i = IndexOf(FDefaultPrinterName);
  return i < 0 ? nullptr : FEntries[i];
}

String TkwPrinterList::GetPrinterNameForDevice(const String& aDevice) {
  TCriticalSectionLock guard(kwPrintLock());
  // Ignores case and takes the first match. The answer is the name in the list, which may differ
  // from the device's, or an empty string.
  for (size_t i = 0; i < FEntries.size(); ++i)
    if (AnsiSameText(FEntries[i]->Device(), aDevice)) return FPrinters.Strings(static_cast<Integer>(i));
  return {};
}

String TkwPrinterList::GetSystemDefaultPrinterName() {
  TCriticalSectionLock guard(kwPrintLock());
  const TPrintPlatformFacts facts = PrintBackend().PlatformFacts();
  String name;
  // A source that finds no listed printer answers empty, which passes the question on; "Screen"
  // ends the chain, so the result is not empty. It is stored, and DefaultPrinterName repeats it
  // without asking the system again.
  if (facts.NTFamily && facts.MajorVersion > 4) name = GetSystemDefaultPrinterNameWin2kAndLater();
  if (name.empty()) name = GetSystemDefaultPrinterNameViaGetProfileString();
  if (name.empty()) name = u"Screen";
  FDefaultPrinterName = name;
  return name;
}

String TkwPrinterList::GetSystemDefaultPrinterNameWin2kAndLater() {
  TCriticalSectionLock guard(kwPrintLock());
  TPrintBackend& spooler = PrintBackend();
  const TPrintPlatformFacts facts = spooler.PlatformFacts();
  if (!facts.SpoolerLoaded || !facts.HasDefaultPrinterQuery) return {};
  const String name = spooler.GetDefaultPrinter().value_or(String());
  if (name.empty()) return {};
  // A default printer added since the list was built is found by building it once more. During
  // Refresh the list is new, so this is left out and a name still missing counts as none.
  if (IndexOf(name) < 0 && !FUpdating) BuildPrinterList();
  return IndexOf(name) < 0 ? String() : name;
}

String TkwPrinterList::GetSystemDefaultPrinterNameViaGetProfileString() {
  TCriticalSectionLock guard(kwPrintLock());
  String buffer = PrintBackend().GetProfileDevice();
  // The profile value is read into a buffer of 1024 characters, terminator included.
  if (buffer.size() > 1023) buffer.resize(1023);
  TStringList items;
  ParseBuffer(buffer, static_cast<Integer>(buffer.size()), &items);
  // The profile value is separated by commas with the device first, as in "Laser,winspool,Ne00:".
  const String device = items.Count() > 0 ? items.Strings(0) : String();
  // Without a device the profile names no printer (an empty device would match the "Default"
  // entry and make the pseudo entry its own default).
  if (device.empty()) return {};
  String name = GetPrinterNameForDevice(device);
  if (name.empty() && !FUpdating) {
    BuildPrinterList();
    name = GetPrinterNameForDevice(device);
  }
  return name;
}

void TkwPrinterList::ParseBuffer(const String& aBuffer, Integer aLength, TStrings* aStrings) {
  aStrings->Clear();
  // Reading stops at aLength, at the end of the text or at a null, whichever comes first; a
  // negative length counts as 0.
  const size_t end = std::min<size_t>(std::max<Integer>(aLength, 0), aBuffer.size());
  String item;
  bool any = false;
  size_t i = 0;
  for (; i < end && aBuffer[i] != 0; ++i) {
    any = true;
    if (aBuffer[i] == u',') {
      aStrings->Add(TrimLeft(item));
      item.clear();
    } else {
      item += aBuffer[i];
    }
  }
  // The last item has no comma after it and is added here: "a," gives "a" and an empty item, while
  // an empty buffer gives none.
  if (any) aStrings->Add(TrimLeft(item));
}

// Singletons

TkwPrinterList* kwPrinters() {
  TUnitState& unit = Unit();
  if (TkwPrinterList* p = unit.Printers.load()) return p;
  TCriticalSectionLock guard(unit.Lock);
  // Another thread may have made the list while this one waited for the lock, hence the second
  // look. The pointer is stored after the constructor has filled the list, so the unlocked read
  // above cannot meet a half-built one.
  if (!unit.Printers.load()) unit.Printers.store(NewObject<TkwPrinterList>());
  return unit.Printers.load();
}

TkwPrinterInfoRef kwNoPrinterInfo() {
  TUnitState& unit = Unit();
  TCriticalSectionLock guard(unit.Lock);
  // Made on first use and then shared; it is not part of the printer list.
  if (!unit.NoPrinterInfo)
    unit.NoPrinterInfo = TkwPrinterInfo::Make(u"No Printer Installed", u"None", u"None", u"", true);
  return unit.NoPrinterInfo;
}

Integer kwGetWin32MajorVersion() {
  // Answers 0 until InitializeKwPrintrList has run.
  return Unit().MajorVersion;
}

void kwSetReleasePrinterResourcesHook(void (*aHook)()) {
  // A null hook turns off the call in BuildPrinterList.
  Unit().ReleaseHook.store(aHook);
}

// The print backend takes the spooler's place; the platform starts it before this unit and stops
// it after, so it outlives everything freed here. The unit's lock is never freed: late callers
// after the shut-down still take it.
void InitializeKwPrintrList() {
  TUnitState& unit = Unit();
  unit.MajorVersion = PrintBackend().PlatformFacts().MajorVersion;
  kwRegisterPrinterRTTI();
}

// The printer is gone by now (its unit shuts down first); the list and the placeholder follow,
// and only then do scripts lose the type classes.
void FinalizeKwPrintrList() {
  TUnitState& unit = Unit();
  {
    TCriticalSectionLock guard(unit.Lock);
    // The pointer is emptied before the list is freed, so kwPrinters cannot hand out a list that
    // is being destroyed.
    if (TkwPrinterList* p = unit.Printers.exchange(nullptr)) p->Free();
    unit.NoPrinterInfo.reset();
  }
  kwUnRegisterPrinterRTTI();
}

}  // namespace quillary
