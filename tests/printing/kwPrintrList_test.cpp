/*
 * Checks how printers, papers and bins are listed and named when the spooler reports complete,
 * partial or no data. The fixture tests install printers in a memory spooler and read them back
 * through kwPrinters(), which hands out printer entries that in turn give their capabilities.
 * Where a test changes the spooler after Install, the list has to be rebuilt before it shows the
 * change, mostly by an explicit Refresh. Entries are held by reference, so they may outlive the
 * list that produced them. The paper catalogue, buffer parsing and placeholder tests need no
 * spooler.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/corelib.h"
#include "print_fixtures.h"

namespace quillary {
namespace {

using testing::MemorySpoolerTest;

// Sizes are in tenths of a millimetre: 8 1/2 inches are 816 pixels at 96 per inch, and 816 * 254 /
// 96 gives 2159. A code can have a name and still no size, as 118 does; a code without an entry
// gives "Unknown" and a zero size.
TEST(PaperCatalogue, NamesAndSizesByCode) {
  struct Case {
    Word Code;
    const Char* Name;
    TPoint Size;
  };
  // Inch sizes pass through screen pixels at 96 pixels per inch.
  const Case cases[] = {
      {1, u"Letter 8 1/2 x 11 in", {2159, 2794}},
      {4, u"Ledger 17 x 11 in", {4318, 2794}},
      {9, u"A4 210 x 297 mm", {2100, 2970}},
      {12, u"B4 (JIS) 250 x 354", {2500, 3540}},
      {29, u" Envelope C3  324 x 458 mm", {3240, 4580}},
      {50, u"Letter Extra 9 \\275 x 12 in", {2413, 3048}},
      {55, u"A4 Transverse 210 x 297 mm", {2100, 2970}},
      {57, u"SuperASuperAA4 227 x 356 mm", {2270, 3560}},
      {118, u"DMPAPER_A3_EXTRA_TRANSVERSE", {0, 0}},
      {256, u"Custom", {0, 0}},
      {48, u"Unknown", {0, 0}},
      {0, u"Unknown", {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    EXPECT_EQ(PaperSizeToName(c.Code), c.Name);
    EXPECT_EQ(PaperSizeToDimensions(c.Code), c.Size);
  }
  EXPECT_EQ(PaperDimensionsToName(2100, 2970), u"210 x 297 mm");
  // Tenths are cut off, not rounded: 2159 gives 215, although 215.9 is nearer to 216.
  EXPECT_EQ(PaperDimensionsToName(2159, 2794), u"215 x 279 mm");
}

TEST(PrinterList, ParseBufferSplitsAtCommasUpToANull) {
  TStringList items;
  // The buffer tries three rules at once: blanks before an item are dropped, blanks after it are
  // kept, and a null character ends the parse even though the length passed goes further.
  // CommaText puts "winspool " in quotes because of its blank.
  const String buffer = String(u"Office,  winspool ,Ne01:") + Char(0) + u",ignored";
  TkwPrinterList::ParseBuffer(buffer, static_cast<Integer>(buffer.size()), &items);
  EXPECT_EQ(items.CommaText(), u"Office,\"winspool \",Ne01:");
  // The length limits the parse to the first character. The result is "a" alone, so a call
  // replaces what the list held before.
  TkwPrinterList::ParseBuffer(u"a,b", 1, &items);
  EXPECT_EQ(items.CommaText(), u"a");
  TkwPrinterList::ParseBuffer(u"", 0, &items);
  EXPECT_EQ(items.Count(), 0);
}

TEST(PrinterList, PlaceholderInfoIsOneObject) {
  TkwPrinterInfoRef a = kwNoPrinterInfo(), b = kwNoPrinterInfo();
  // Comparing the pointers shows that both calls share one placeholder instead of making an equal
  // copy.
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->Name(), u"No Printer Installed");
  EXPECT_TRUE(a->IsEqual(u"None", u"None", u""));
}

class PrinterListTest : public MemorySpoolerTest {
 protected:
  static TMemoryPrinter Network(const String& aName) {
    TMemoryPrinter p = MakeMemoryPrinter(aName);
    p.IsNetwork = true;
    return p;
  }
};

// The pseudo entries stand before the installed printers, which keep their order of installation.
// The two lookups treat an unknown name differently: GetPrinterInfo falls back to the default
// printer's entry, while GetPrinterNameForDevice returns an empty string. Both ignore case, and an
// empty device name means "Default".
TEST_F(PrinterListTest, PseudoEntriesComeFirst) {
  Install({MakeMemoryPrinter(u"Office"), Network(u"Hall")}, u"Hall");
  TkwPrinterList* list = kwPrinters();
  EXPECT_EQ(Lines(list->PrinterNames()), (std::vector<String>{u"Default", u"Screen", u"Office", u"Hall"}));
  EXPECT_TRUE(list->GetPrinterInfo(u"Office")->IsLocal());
  EXPECT_FALSE(list->GetPrinterInfo(u"hall")->IsLocal());
  EXPECT_EQ(list->DefaultPrinterName(), u"Hall");
  // "Default", unknown names and device-on-port names all find an entry.
  EXPECT_EQ(list->GetPrinterInfo(u"Default")->Name(), u"Hall");
  EXPECT_EQ(list->GetPrinterInfo(u"Nowhere")->Name(), u"Hall");
  EXPECT_EQ(list->GetPrinterInfo(u"Office on Ne01:")->Name(), u"Office");
  EXPECT_EQ(list->GetPrinterNameForDevice(u"OFFICE"), u"Office");
  EXPECT_EQ(list->GetPrinterNameForDevice(u""), u"Default");
  EXPECT_EQ(list->GetPrinterNameForDevice(u"Nowhere"), u"");
}

// With nothing installed, Screen takes the part of the default printer, so a lookup of "Default"
// still finds an entry.
TEST_F(PrinterListTest, NoPrinterLeavesThePseudoEntriesAndScreen) {
  Install({});
  EXPECT_EQ(Lines(kwPrinters()->PrinterNames()), (std::vector<String>{u"Default", u"Screen"}));
  EXPECT_EQ(kwPrinters()->DefaultPrinterName(), u"Screen");
  EXPECT_EQ(kwPrinters()->GetPrinterInfo(u"Default")->Name(), u"Screen");
}

// The spooler's answer wins if it names an installed printer. Otherwise the first item of the
// profile string is tried, under the same condition, and Screen is the last resort. With the old
// or noSpooler facts the spooler's answer is passed over even when it is valid: Query says Hall,
// yet the profile's Office is expected.
TEST_F(PrinterListTest, DefaultPrinterResolution) {
  struct Case {
    const char* What;
    // An empty optional means that the spooler reports no default.
    std::optional<String> Query;
    String Profile;
    TPrintPlatformFacts Facts;
    String Expected;
  };
  const TPrintPlatformFacts modern{}, old{true, 4, true, true}, noSpooler{true, 10, false, false};
  const Case cases[] = {
      {"the spooler's query", u"Hall", u"Office,winspool,Ne01:", modern, u"Hall"},
      {"no default: the profile", std::nullopt, u" Office,winspool,Ne01:", modern, u"Office"},
      {"a default not installed: the profile", u"Gone", u"Office,winspool,Ne01:", modern, u"Office"},
      {"nothing at all", std::nullopt, u"", modern, u"Screen"},
      {"a profile device not installed", std::nullopt, u"Gone,winspool,Ne01:", modern, u"Screen"},
      {"an older platform asks the profile only", u"Hall", u"Office,,", old, u"Office"},
      {"no spooler library", u"Hall", u"Office,,", noSpooler, u"Office"},
  };
  Install({MakeMemoryPrinter(u"Office"), Network(u"Hall")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Spooler->SetDefaultPrinter(c.Query);
    Spooler->SetProfileDevice(c.Profile);
    Spooler->SetPlatformFacts(c.Facts);
    // The cases share one list, so it is rebuilt after the three settings change and before the
    // default is read.
    kwPrinters()->Refresh();
    EXPECT_EQ(kwPrinters()->DefaultPrinterName(), c.Expected);
  }
}

// No Refresh is called here. Asking for the system default meets a name that the list lacks, and
// that makes the list rebuild itself: Default, Screen, Office and New make 4.
TEST_F(PrinterListTest, ADefaultAddedLaterRebuildsTheList) {
  Install({MakeMemoryPrinter(u"Office")});
  Spooler->AddPrinter(MakeMemoryPrinter(u"New"));
  Spooler->SetDefaultPrinter(u"New");
  EXPECT_EQ(kwPrinters()->GetSystemDefaultPrinterName(), u"New");
  EXPECT_EQ(kwPrinters()->Count(), 4);
}

TEST_F(PrinterListTest, EntriesHeldSurviveARebuild) {
  Install({MakeMemoryPrinter(u"Office")});
  // This reference keeps the entry alive once the list has dropped it; a plain pointer would give
  // no such hold.
  TkwPrinterInfoRef held = kwPrinters()->GetPrinterInfo(u"Office");
  Spooler->RemovePrinter(u"Office");
  kwPrinters()->Refresh();
  EXPECT_EQ(kwPrinters()->Count(), 2);
  // The entry and its capabilities are still whole (the sanitizer watches this).
  EXPECT_EQ(held->Name(), u"Office");
  EXPECT_EQ(held->Capabilities()->PaperNames()->Strings(0), u"Custom");
}

// One thread rebuilds the list 100 times while the other keeps fetching an entry and reading its
// papers. A rebuild must not free an entry that the reader still holds.
TEST_F(PrinterListTest, ARebuildOnAnotherThreadFreesNothingInUse) {
  Install({MakeMemoryPrinter(u"Office"), MakeMemoryPrinter(u"Hall")});
  std::atomic<bool> done{false};
  std::thread rebuilder([&] {
    for (int i = 0; i < 100; ++i) kwPrinters()->Refresh();
    done = true;
  });
  Integer papers = 0;
  // Testing done at the end gives at least one read, even if the rebuilder finishes first.
  do {
    // The reference has to stay in scope while the plain Capabilities pointer is used, because the
    // entry owns what that points to.
    TkwPrinterInfoRef info = kwPrinters()->GetPrinterInfo(u"Hall");
    papers = info->Capabilities()->PaperNames()->Count();
  } while (!done);
  rebuilder.join();
  EXPECT_EQ(papers, 6);
}

TEST_F(PrinterListTest, DevNamesBlock) {
  TkwPrinterInfoRef info = TkwPrinterInfo::Make(u"Office", u"winspool", u"Office", u"Ne01:", true);
  const TBytes names = info->GetDevNames();
  // The strings have 8, 6 and 5 characters of two bytes. The other 14 bytes are four 16-bit header
  // fields and three terminating nulls, which makes 52 in all.
  ASSERT_EQ(names.size(), (8u + 6 + 5) * 2 + 14);
  // Offsets in characters: driver 4, device 13, output 20, then the default flag 0.
  EXPECT_EQ(TBytes(names.begin(), names.begin() + 8), (TBytes{4, 0, 13, 0, 20, 0, 0, 0}));
  EXPECT_EQ(names[8], 'w');
  // Character 12 is the null after "winspool", which fills characters 4 to 11; the device name
  // therefore starts at 13.
  EXPECT_EQ(names[2 * 12], 0);
  EXPECT_EQ(names[2 * 13], 'O');
  EXPECT_EQ(names[2 * 20], 'N');
  EXPECT_EQ(names.back(), 0);
  EXPECT_EQ(info->GetNameAndPort(), u"Office on Ne01:");

  // Absent strings are written empty.
  TkwPrinterInfoRef bare = TkwPrinterInfo::Make(u"Default", std::nullopt, std::nullopt, std::nullopt, true);
  // Each empty string still takes its null, so the offsets go up by one: 4, 5, 6.
  EXPECT_EQ(bare->GetDevNames(), (TBytes{4, 0, 5, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(bare->GetNameAndPort(), u"");
}

TEST_F(PrinterListTest, ScreenPapers) {
  Install({});
  TkwPrinterCapabilities* caps = kwPrinters()->ScreenPrinterInfo()->Capabilities();
  // Names, widths and codes are parallel lists. Index 0 is Custom, code 256, with width 0; index 4
  // is code 9, A4.
  EXPECT_EQ(caps->PaperSizes()->CommaText(), u"256,1,5,8,9,17,39,40,19,20,21,22,23");
  EXPECT_EQ(caps->PaperNames()->Strings(0), u"Custom");
  EXPECT_EQ(caps->PaperWidths()->Strings(0), u"0");
  EXPECT_EQ(caps->PaperNames()->Strings(4), u"A4 210 x 297 mm");
  EXPECT_EQ(caps->Bins()->CommaText(), u"7");
  EXPECT_EQ(caps->BinNames()->CommaText(), u"Default");
  EXPECT_EQ(kwPrinters()->ScreenPrinterInfo()->PixelsPerInch(), 600);
}

// What the repair makes of what a driver reports.
TEST_F(PrinterListTest, CapabilityRepair) {
  // Names, Codes and Sizes are what the driver reports and may differ in length. The number of
  // codes decides: surplus names are cut, too few names are all replaced, and missing sizes are
  // looked up by code. The expected lists end with one Custom entry, which gets code 256 unless
  // the driver's own custom code is kept.
  struct Case {
    const char* What;
    String Printer;
    std::vector<String> Names;
    std::vector<Word> Codes;
    std::vector<TPoint> Sizes;
    std::vector<String> ExpectedNames;
    String ExpectedCodes;
  };
  // Code 999 has no catalogue name, so the first case builds one from its size: 1234 by 2345 gives
  // "123 x 234 mm".
  const TPoint a4{2100, 2970}, letter{2159, 2794}, user{1000, 1000};
  const Case cases[] = {
      {"fewer names than codes: names from the codes",
       u"P1",
       {u"A4"},
       {9, 1, 999},
       {a4, letter, {1234, 2345}},
       {u"A4 210 x 297 mm", u"Letter 8 1/2 x 11 in", u"123 x 234 mm", u"Custom"},
       u"9,1,999,256"},
      {"more names than codes: the last names go",
       u"P2",
       {u"A4", u"Letter", u"Extra"},
       {9, 1},
       {a4, letter},
       {u"A4", u"Letter", u"Custom"},
       u"9,1,256"},
      {"a driver's custom paper keeps its code and moves last",
       u"P3",
       {u"User defined", u"A4"},
       {300, 9},
       {user, a4},
       {u"A4", u"Custom"},
       u"9,300"},
      {"the document writer's custom paper gets 256",
       u"Microsoft XPS Document Writer",
       {u"User defined", u"A4"},
       {300, 9},
       {user, a4},
       {u"A4", u"Custom"},
       u"9,256"},
      {"a paper without size goes",
       u"P4",
       {u"A4", u"Nothing"},
       {9, 77},
       {a4, {0, 0}},
       {u"A4", u"Custom"},
       u"9,256"},
      {"missing sizes come from the catalogue",
       u"P5",
       {u"A4", u"Letter"},
       {9, 1},
       {a4},
       {u"A4", u"Letter", u"Custom"},
       u"9,1,256"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TMemoryPrinter p = MakeMemoryPrinter(c.Printer);
    p.PaperNames = c.Names;
    p.Papers = c.Codes;
    p.PaperSizes = c.Sizes;
    Install({p});
    TkwPrinterCapabilities* caps = kwPrinters()->GetPrinterInfo(c.Printer)->Capabilities();
    EXPECT_EQ(Lines(caps->PaperNames()), c.ExpectedNames);
    EXPECT_EQ(caps->PaperSizes()->CommaText(), c.ExpectedCodes);
    // Dropping or moving a paper has to touch its width and height too, or an index would pair a
    // name with another paper's size.
    EXPECT_EQ(caps->PaperWidths()->Count(), caps->PaperSizes()->Count());
    EXPECT_EQ(caps->PaperHeights()->Count(), caps->PaperSizes()->Count());
  }
  // The last case leaves P5 installed, so its filled-in width can be read here: Letter's 2159,
  // which the driver did not report.
  TkwPrinterCapabilities* p5 = kwPrinters()->GetPrinterInfo(u"P5")->Capabilities();
  EXPECT_EQ(p5->PaperWidths()->Strings(1), u"2159");
}

// Two codes for three bin names drop "Spare". The Default bin, code 7, goes first, whereas Custom
// goes last among the papers. A driver that fails still yields one paper and one bin, so that the
// lists are not empty.
TEST_F(PrinterListTest, BinRepairAndFailingDriver) {
  TMemoryPrinter bins = MakeMemoryPrinter(u"Bins");
  bins.BinNames = {u"Upper", u"Lower", u"Spare"};
  bins.Bins = {1, 2};
  TMemoryPrinter failing = MakeMemoryPrinter(u"Failing");
  failing.FailCapabilities = true;
  Install({bins, failing});

  TkwPrinterCapabilities* b = kwPrinters()->GetPrinterInfo(u"Bins")->Capabilities();
  EXPECT_EQ(b->BinNames()->CommaText(), u"Default,Upper,Lower");
  EXPECT_EQ(b->Bins()->CommaText(), u"7,1,2");

  TkwPrinterCapabilities* f = kwPrinters()->GetPrinterInfo(u"Failing")->Capabilities();
  EXPECT_EQ(f->PaperNames()->CommaText(), u"Custom");
  EXPECT_EQ(f->PaperSizes()->CommaText(), u"256");
  EXPECT_EQ(f->BinNames()->CommaText(), u"Default");
  EXPECT_EQ(f->Bins()->CommaText(), u"7");

  // Built once: a second look asks the driver nothing.
  Spooler->ClearCallLog();
  kwPrinters()->GetPrinterInfo(u"Bins")->Capabilities();
  EXPECT_TRUE(Spooler->CallLog().empty());
}

}  // namespace
}  // namespace quillary
