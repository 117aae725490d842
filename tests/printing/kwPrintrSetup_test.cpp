/*
 * Checks the printer setup as an object in memory: its defaults, its change events, the conversion
 * of lengths, the choice of paper and bin, and its exchange with the driver's device mode. Most
 * tests start from a setup on Office with A4, change one thing, and compare the page geometry in
 * thousandths of a millimetre or a field of the device mode. A recorder attached to the setup's
 * events shows their order. The printers are in-memory ones, so codes and private bytes are known
 * in advance. The last test uses a page definition alone, without printers.
 */
#include <gtest/gtest.h>

#include "core/corelib.h"
#include "print_fixtures.h"

namespace quillary {
namespace {

using testing::MemorySpoolerTest;

// Records the setup's events; the query answers Allow.
struct Recorder {
  std::vector<std::string> Events;
  bool Allow = true;
  // The page definition passed in carries the proposed size, not the present one. The answer goes
  // back through CanChange, and the query is recorded even when it is refused.
  void Query(TObject*, TObject* aNewPageDef, bool& CanChange) {
    auto* p = static_cast<TkwPageDef*>(aNewPageDef);
    Events.push_back("query " + std::to_string(p->mmWidth()) + "x" + std::to_string(p->mmHeight()));
    CanChange = Allow;
  }
  void PageChange(TObject*) { Events.push_back("page"); }
  void JobChange(TObject*) { Events.push_back("job"); }
  // The setup keeps pointers to this recorder, so the recorder must stay where it is while events
  // can fire.
  void Attach(TkwPrinterSetup* aSetup) {
    aSetup->SetOnPageDefChangeQuery(MakeMethod<&Recorder::Query>(this));
    aSetup->SetOnPageDefChange(MakeMethod<&Recorder::PageChange>(this));
    aSetup->SetOnPrintJobChange(MakeMethod<&Recorder::JobChange>(this));
  }
  // Hands over the list and leaves it empty, so each expectation covers just the events since the
  // previous one.
  std::vector<std::string> Take() { return std::exchange(Events, {}); }
};

using Events = std::vector<std::string>;

class PrinterSetupTest : public MemorySpoolerTest {
 protected:
  void SetUp() override {
    MemorySpoolerTest::SetUp();
    // Small offers A5 and Letter but no A4, which forces the fallback to Custom later. Its three
    // lists run in parallel: index 0 is A5 with code 11 and a size of 1480 by 2100 tenths of a
    // millimetre.
    TMemoryPrinter small = MakeMemoryPrinter(u"Small");
    small.PaperNames = {u"A5", u"Letter"};
    small.Papers = {11, 1};
    small.PaperSizes = {{1480, 2100}, {2159, 2794}};
    Install({MakeMemoryPrinter(u"Office"), small}, u"Office");
  }
  // A setup on Office with A4 paper.
  TOwned<TkwPrinterSetup> OfficeA4() {
    TOwned<TkwPrinterSetup> s = MakeOwned<TkwPrinterSetup>();
    s->SetPrinterName(u"Office");
    s->SetPaperName(u"A4");
    return s;
  }
};

TEST_F(PrinterSetupTest, DefaultsFollowTheDecimalSeparator) {
  // The separator is set before the setup is constructed, since it picks the default paper: a
  // point gives Letter and a comma gives A4.
  kwFormatSettings().DecimalSeparator = u'.';
  TOwned<TkwPrinterSetup> letter = MakeOwned<TkwPrinterSetup>();
  EXPECT_EQ(letter->PageDef()->mmWidth(), 215900);
  // 11 inches is 279400 thousandths; the expected value is one more, and the comparison is exact.
  EXPECT_EQ(letter->PageDef()->mmHeight(), 279401);
  kwFormatSettings().DecimalSeparator = u',';
  TOwned<TkwPrinterSetup> a4 = MakeOwned<TkwPrinterSetup>();
  EXPECT_EQ(a4->PageDef()->mmWidth(), 210000);
  EXPECT_EQ(a4->PageDef()->mmHeight(), 297000);
  for (TkwPrinterSetup* s : {letter.get(), a4.get()}) {
    EXPECT_EQ(s->PageDef()->mmMarginLeft(), 6350);
    EXPECT_EQ(s->PageDef()->mmMarginBottom(), 6350);
    EXPECT_EQ(s->BinName(), u"Default");
    EXPECT_EQ(s->Copies(), 1);
    EXPECT_TRUE(s->Collation());
    EXPECT_EQ(s->DocumentName(), u"Report");
    EXPECT_EQ(s->Duplex(), dpDefault);
    // The name stays the symbolic "Default", while the description resolves it to the actual
    // printer.
    EXPECT_EQ(s->PrinterName(), u"Default");
    EXPECT_EQ(s->Units(), utInches);
    EXPECT_EQ(s->GetPrinterDescription(), u"Office");
  }
  // The default printer's own paper names answer for a size that matches.
  EXPECT_EQ(letter->GetPaperName(), u"Letter");
  EXPECT_EQ(a4->GetPaperName(), u"A4");
}

TEST_F(PrinterSetupTest, GeometryChangesAskFirstAndTellAfter) {
  TOwned<TkwPrinterSetup> s = OfficeA4();
  Recorder r;
  r.Attach(s.get());
  s->SetMarginLeft(0.5f);
  // A margin leaves the page size alone, so the query reports the unchanged 210000x297000. Half an
  // inch is 12700 thousandths.
  EXPECT_EQ(r.Take(), (Events{"query 210000x297000", "page"}));
  EXPECT_EQ(s->PageDef()->mmMarginLeft(), 12700);

  // Refused changes still ask, so two queries appear and no "page". The second already shows width
  // and height exchanged for landscape.
  r.Allow = false;
  s->SetMarginLeft(1.0f);
  s->SetOrientation(poLandscape);
  EXPECT_EQ(r.Take(), (Events{"query 210000x297000", "query 297000x210000"}));
  EXPECT_EQ(s->PageDef()->mmMarginLeft(), 12700);
  EXPECT_EQ(s->Orientation(), poPortrait);

  // An envelope turns the page sideways even when the new size is refused.
  s->SetPaperName(u"Envelope #10");
  EXPECT_EQ(r.Take(), (Events{"query 241300x104800"}));
  EXPECT_EQ(s->Orientation(), poLandscape);
  EXPECT_EQ(s->GetPaperName(), u"A4");

  r.Allow = true;
  s->SetPaperName(u"Envelope #10");
  EXPECT_EQ(r.Take(), (Events{"query 241300x104800", "page"}));
  EXPECT_EQ(s->PageDef()->mmWidth(), 241300);
  // None of these three calls even asks: the page is landscape already, and a negative margin or
  // one that is not a number is dropped before the query.
  s->SetOrientation(poLandscape);
  s->SetMarginTop(-1.0f);
  s->SetMarginTop(std::numeric_limits<Single>::quiet_NaN());
  EXPECT_TRUE(r.Take().empty());
  s->SetOrientation(poPortrait);
  EXPECT_EQ(r.Take(), (Events{"query 104800x241300", "page"}));
}

TEST_F(PrinterSetupTest, JobSettingsTellOnlyOfChanges) {
  TOwned<TkwPrinterSetup> s = OfficeA4();
  Recorder r;
  r.Attach(s.get());
  s->SetCopies(2);
  s->SetCopies(2);
  s->SetBinName(u"Current");  // is "Default", unchanged
  s->SetBinName(u"Manual Feed");
  s->SetDuplex(dpVertical);
  s->SetDocumentName(u"Invoice");
  s->SetFileName(u"/tmp/out.pdf");
  s->SetCollation(true);
  s->SetDelegateCopies(true);
  // Six events from nine calls. The repeated copies, "Current" for "Default" and the collation
  // that is already true are silent. Delegating the copies also clears Collation, yet raises a
  // single event.
  EXPECT_EQ(r.Take(), (Events{"job", "job", "job", "job", "job", "job"}));
  EXPECT_FALSE(s->Collation());

  // An inactive setup stores values without telling anyone. Copies and margin still arrive, but
  // the paper name is not turned into a size.
  s->SetActive(false);
  s->SetCopies(5);
  s->SetMarginLeft(1.0f);
  s->SetPaperName(u"Letter");
  EXPECT_TRUE(r.Take().empty());
  EXPECT_EQ(s->Copies(), 5);
  EXPECT_EQ(s->PageDef()->mmMarginLeft(), 25400);
  // Inactive, the name is only assigned.
  EXPECT_EQ(s->PageDef()->mmWidth(), 210000);
}

TEST_F(PrinterSetupTest, LengthsInTheSetupsUnits) {
  struct Case {
    TkwUnitType Units;
    Single Value;
    Integer Thousandths;
  };
  // All cases but the second and third describe one inch: 96 pixels at 96 per inch and 600 pixels
  // at 600 per inch both give 25400.
  const Case cases[] = {
      {utInches, 1.0f, 25400},
      {utMillimeters, 100.0f, 100000},
      {utMMThousandths, 12345.0f, 12345},
      {utScreenPixels, 96.0f, 25400},
      // The print-job printer's pixels: 600 per inch.
      {utPrinterPixels, 600.0f, 25400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Units);
    // A fresh setup per case keeps units and width from carrying over.
    TOwned<TkwPrinterSetup> s = OfficeA4();
    s->SetUnits(c.Units);
    s->SetPaperWidth(c.Value);
    EXPECT_EQ(s->PageDef()->mmWidth(), c.Thousandths);
    // The length is read back from whole thousandths, so it may differ slightly from the value
    // given.
    EXPECT_NEAR(s->PaperWidth(), c.Value, 0.01);
  }
  TOwned<TkwPrinterSetup> s = OfficeA4();
  s->SetUnits(utScreenPixels);
  // At 192 pixels per inch, 192 pixels are one inch again. The value must also reach the page
  // definition.
  s->SetCurrentPPI(192);
  s->SetMarginTop(192.0f);
  EXPECT_EQ(s->PageDef()->mmMarginTop(), 25400);
  EXPECT_EQ(s->PageDef()->CurrentPPI(), 192);
}

TEST_F(PrinterSetupTest, PaperResolvesAgainstThePrintersPapers) {
  TOwned<TkwPrinterSetup> s = OfficeA4();
  // A custom size within a millimetre of A4 is A4.
  s->SetUnits(utMillimeters);
  // Naming the paper Custom first releases the A4 size. 210.5 mm is then half a millimetre off A4
  // and resolves to it without being corrected to 210000, while 212 mm is 2 mm off and stays
  // Custom with code 256.
  s->SetPaperName(u"Custom");
  s->SetPaperWidth(210.5f);
  EXPECT_EQ(s->PageDef()->mmWidth(), 210500);
  EXPECT_EQ(s->GetPaperName(), u"A4");
  EXPECT_EQ(s->GetPaperSize(), 9);
  s->SetPaperName(u"Custom");
  s->SetPaperWidth(212.0f);
  EXPECT_EQ(s->GetPaperName(), u"Custom");
  EXPECT_EQ(s->GetPaperSize(), 256);

  // Another printer takes the paper by code, else by size, else Custom.
  s->SetPaperName(u"Letter");
  s->SetPrinterName(u"Small");
  EXPECT_EQ(s->GetPaperName(), u"Letter");
  s->SetPrinterName(u"Office");
  s->SetPaperName(u"A4");
  s->SetPrinterName(u"Small");
  EXPECT_EQ(s->GetPaperName(), u"Custom");
  EXPECT_EQ(s->GetPaperSize(), 256);

  // Unknown printers are the default printer's; "Current" is "Default".
  s->SetPrinterName(u"Nowhere");
  EXPECT_EQ(s->PrinterName(), u"Office");
  s->SetPrinterName(u"Current");
  EXPECT_EQ(s->PrinterName(), u"Default");
}

TEST_F(PrinterSetupTest, BinsByNameAndTheDriversDefault) {
  TOwned<TkwPrinterSetup> s = MakeOwned<TkwPrinterSetup>();
  // The driver's default bin is unknown until the device mode has been fetched. The next call is
  // made for that effect, after which "Default" stands for code 7.
  EXPECT_EQ(s->GetBin(), -1);
  s->GetDeviceSettings();
  EXPECT_EQ(s->GetBin(), 7);
  EXPECT_EQ(s->GetDefaultBinName(), u"Default");
  s->SetBinName(u"Manual Feed");
  EXPECT_EQ(s->GetBin(), 4);
  // A name the printer does not list gives -1, the same answer as an unknown default.
  s->SetBinName(u"No such bin");
  EXPECT_EQ(s->GetBin(), -1);
  EXPECT_EQ(Lines(s->GetBinNames().get()),
            (std::vector<String>{u"Default", u"Automatically Select", u"Manual Feed"}));
}

// The settings written into the driver's block.
TEST_F(PrinterSetupTest, SettingsToTheDeviceMode) {
  // Offset and Value name one 16-bit field and what it must hold. All bits in FieldsSet must be
  // marked in the block, and none of those in FieldsClear.
  struct Case {
    const char* What;
    std::function<void(TkwPrinterSetup&)> Change;
    size_t Offset;
    SmallInt Value;
    Cardinal FieldsSet, FieldsClear;
  };
  // Copies reach the block when they are delegated; otherwise it says 1 and the setup keeps its 3.
  // Lengths are written in tenths of a millimetre: 250 mm becomes 2500, while 4000 mm would be
  // 40000 and is held at 32767, the largest value of the field. A known paper is written as a code
  // with the width bit cleared, and a custom one as both lengths.
  const Case cases[] = {
      {"copies stay with the driver", [](TkwPrinterSetup& s) { s.SetCopies(3); }, TDevMode::oCopies, 1,
       DM_COPIES, 0},
      {"delegated uncollated copies", [](TkwPrinterSetup& s) { s.SetDelegateCopies(true), s.SetCopies(3); },
       TDevMode::oCopies, 3, DM_COPIES, 0},
      {"no duplex setting", [](TkwPrinterSetup&) {}, TDevMode::oDuplex, 1, 0, DM_DUPLEX},
      {"duplex", [](TkwPrinterSetup& s) { s.SetDuplex(dpHorizontal); }, TDevMode::oDuplex, 3, DM_DUPLEX, 0},
      {"landscape", [](TkwPrinterSetup& s) { s.SetOrientation(poLandscape); }, TDevMode::oOrientation, 2,
       DM_ORIENTATION, 0},
      {"paper code", [](TkwPrinterSetup&) {}, TDevMode::oPaperSize, 9, DM_PAPERSIZE, DM_PAPERWIDTH},
      {"custom size", [](TkwPrinterSetup& s) { s.SetUnits(utMillimeters), s.SetPaperWidth(250); },
       TDevMode::oPaperWidth, 2500, DM_PAPERWIDTH | DM_PAPERLENGTH, 0},
      {"a size beyond the field",
       [](TkwPrinterSetup& s) { s.SetUnits(utMillimeters), s.SetPaperWidth(4000); }, TDevMode::oPaperWidth,
       32767, DM_PAPERWIDTH, 0},
      {"bin", [](TkwPrinterSetup& s) { s.SetBinName(u"Manual Feed"); }, TDevMode::oDefaultSource, 4,
       DM_DEFAULTSOURCE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TOwned<TkwPrinterSetup> s = OfficeA4();
    c.Change(*s);
    const TDevMode* d = s->GetDeviceSettings();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetShort(c.Offset), c.Value);
    EXPECT_TRUE(d->HasFieldBits(c.FieldsSet));
    EXPECT_EQ(d->dmFields() & c.FieldsClear, 0u);
    // The driver's own bytes are left alone.
    EXPECT_EQ(d->Data()[TDevMode::FixedSize], 0xA0);
  }
}

// The settings read back from a block given from outside.
TEST_F(PrinterSetupTest, SettingsFromTheDeviceMode) {
  // A copy of the unchanged driver block, from which each case makes its own.
  const TDevMode driver = *MakeMemoryPrinter(u"Office").DefaultDevMode;
  struct Case {
    const char* What;
    std::function<void(TDevMode&)> Change;
    std::function<void(TkwPrinterSetup&)> Check;
  };
  const Case cases[] = {
      {"duplex", [](TDevMode& d) { d.SetShort(TDevMode::oDuplex, 3); },
       [](TkwPrinterSetup& s) { EXPECT_EQ(s.Duplex(), dpHorizontal); }},
      {"a duplex value out of range is ignored", [](TDevMode& d) { d.SetShort(TDevMode::oDuplex, 9); },
       [](TkwPrinterSetup& s) { EXPECT_EQ(s.Duplex(), dpDefault); }},
      {"the driver's own duplex keeps the default", [](TDevMode&) {},
       [](TkwPrinterSetup& s) { EXPECT_EQ(s.Duplex(), dpDefault); }},
      {"an orientation out of range is ignored", [](TDevMode& d) { d.SetShort(TDevMode::oOrientation, 7); },
       [](TkwPrinterSetup& s) { EXPECT_EQ(s.Orientation(), poPortrait); }},
      {"landscape A5 takes the printer's size",
       [](TDevMode& d) {
         // Code 11 is a paper the printer knows, so the stored width of 1 is ignored. A5's 148 by
         // 210 mm is exchanged for landscape, giving 210000 by 148000.
         d.SetShort(TDevMode::oOrientation, 2);
         d.SetShort(TDevMode::oPaperSize, 11);
         d.SetShort(TDevMode::oPaperWidth, 1);
       },
       [](TkwPrinterSetup& s) {
         EXPECT_EQ(s.Orientation(), poLandscape);
         EXPECT_EQ(s.GetPaperName(), u"A5");
         EXPECT_EQ(s.PageDef()->mmWidth(), 210000);
         EXPECT_EQ(s.PageDef()->mmHeight(), 148000);
       }},
      {"a custom size",
       [](TDevMode& d) {
         // Code 256 matches no listed paper, so here the lengths count: 1000 tenths of a
         // millimetre are 100000 thousandths.
         d.SetShort(TDevMode::oPaperSize, 256);
         d.SetShort(TDevMode::oPaperWidth, 1000);
         d.SetShort(TDevMode::oPaperLength, 1500);
       },
       [](TkwPrinterSetup& s) {
         EXPECT_EQ(s.PageDef()->mmWidth(), 100000);
         EXPECT_EQ(s.PageDef()->mmHeight(), 150000);
       }},
      {"a bin by code", [](TDevMode& d) { d.SetShort(TDevMode::oDefaultSource, 4); },
       [](TkwPrinterSetup& s) { EXPECT_EQ(s.BinName(), u"Manual Feed"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TOwned<TkwPrinterSetup> s = OfficeA4();
    TDevMode given = driver;
    c.Change(given);
    s->SetDeviceSettings(&given);
    // Giving a block marks the settings for saving without a separate call.
    EXPECT_TRUE(s->SaveDeviceSettings());
    c.Check(*s);
  }
  // The driver's default source is the bin "Default".
  TOwned<TkwPrinterSetup> s = OfficeA4();
  s->SetBinName(u"Manual Feed");
  s->SetDeviceSettings(&driver);
  EXPECT_EQ(s->BinName(), u"Default");
}

TEST_F(PrinterSetupTest, AStoredBlockKeepsItsSourceWhileTheDefaultBinIsUnknown) {
  // As a template loads: the printer is named and the block given while inactive.
  TOwned<TkwPrinterSetup> s = MakeOwned<TkwPrinterSetup>();
  TDevMode stored = *MakeMemoryPrinter(u"Office").DefaultDevMode;
  // Code 4 differs from the driver's own default of 7, so an overwritten field would be noticed.
  stored.SetShort(TDevMode::oDefaultSource, 4);
  s->SetActive(false);
  s->SetPrinterName(u"Office");
  s->SetDeviceSettings(&stored);
  s->SetActive(true);
  // With the default bin unknown, the bin name "Default" has no code to write, and the stored 4
  // has to remain in the block.
  EXPECT_EQ(s->DefaultBin(), -1);
  EXPECT_EQ(s->GetDeviceSettings()->GetShort(TDevMode::oDefaultSource), 4);
}

TEST_F(PrinterSetupTest, DeviceModeStepsKeepTheActiveValue) {
  TOwned<TkwPrinterSetup> s = OfficeA4();
  s->GetDeviceSettings();
  s->SetActive(false);
  // Writing the properties into the block, and Assign below, must hand back the active flag as
  // they found it, here false.
  s->PropertiesToDevMode();
  EXPECT_FALSE(s->GetActive());
  TOwned<TkwPrinterSetup> copy = MakeOwned<TkwPrinterSetup>();
  copy->SetActive(false);
  copy->Assign(s.get());
  EXPECT_FALSE(copy->GetActive());
}

TEST_F(PrinterSetupTest, AShortBlockIsHeldButNeverRead) {
  TOwned<TkwPrinterSetup> s = OfficeA4();
  // 40 bytes is less than the fixed part of a device mode. Filling them with 0xFF marks every
  // field bit as set, so any attempt to read settings from the block would disturb the A4 paper.
  TDevMode shortBlock(40);
  for (size_t i = 0; i < shortBlock.Size(); ++i) shortBlock.Data()[i] = 0xFF;
  s->SetDeviceSettings(&shortBlock);
  EXPECT_EQ(s->GetPaperName(), u"A4");
  EXPECT_EQ(s->GetDeviceSettings()->Bytes(), shortBlock.Bytes());
  // The dialog starts from the driver's default instead.
  testing::ScriptedDialogs desktop;
  // Some window has to be active, or the dialog would not open and seen would stay 0.
  desktop.ActiveForm = 5;
  size_t seen = 0;
  // Records the size of the block on offer and returns false, which cancels the dialog.
  Spooler->SetEditDevModeHandler([&](const String&, TDevMode& d) {
    seen = d.Size();
    return false;
  });
  EXPECT_FALSE(s->EditDeviceSettings());
  EXPECT_EQ(seen, TDevMode::FixedSize + 16);
}

TEST_F(PrinterSetupTest, EditDeviceSettingsThroughTheDriversDialog) {
  TOwned<TkwPrinterSetup> s = OfficeA4();
  testing::ScriptedDialogs desktop;
  // The driver's dialog belongs to the active form; without one it is not shown.
  EXPECT_FALSE(s->EditDeviceSettings());
  desktop.ActiveForm = 5;
  Spooler->SetEditDevModeHandler([](const String& aDevice, TDevMode& d) {
    EXPECT_EQ(aDevice, u"Office");
    d.SetShort(TDevMode::oOrientation, DMORIENT_LANDSCAPE);
    return true;
  });
  EXPECT_TRUE(s->EditDeviceSettings());
  EXPECT_EQ(s->Orientation(), poLandscape);
  EXPECT_TRUE(s->SaveDeviceSettings());
  // Without a handler the dialog counts as cancelled, and the landscape page from the accepted one
  // remains.
  Spooler->SetEditDevModeHandler(nullptr);
  EXPECT_FALSE(s->EditDeviceSettings());
  EXPECT_EQ(s->Orientation(), poLandscape);
}

TEST_F(PrinterSetupTest, AssignAndCompare) {
  TOwned<TkwPrinterSetup> a = OfficeA4();
  a->SetCopies(4);
  a->SetDuplex(dpVertical);
  a->SetMarginLeft(1.0f);
  TOwned<TkwPrinterSetup> b = MakeOwned<TkwPrinterSetup>();
  Recorder r;
  r.Attach(b.get());
  b->Assign(a.get());
  // Assign copies settings but raises none of the target's events.
  EXPECT_TRUE(r.Take().empty());
  EXPECT_TRUE(b->IsEqual(a.get()));
  EXPECT_TRUE(b->IsPrinterDefEqual(a.get()));
  EXPECT_EQ(b->GetDeviceSettings()->GetShort(TDevMode::oDuplex), 2);

  // The device mode goes along only when it belongs to the stored settings.
  TDevMode given = *a->GetDeviceSettings();
  // The first private byte serves as a marker: 0x55 for a block given to a, 0x66 for one given to
  // b, and 0xA0 for the driver's own. Since the two blocks differ just there, IsEqual must compare
  // their private bytes as well.
  given.Data()[TDevMode::FixedSize] = 0x55;
  a->SetDeviceSettings(&given);
  b->Assign(a.get());
  EXPECT_EQ(b->GetDeviceSettings()->Data()[TDevMode::FixedSize], 0x55);
  EXPECT_TRUE(b->IsEqual(a.get()));
  given.Data()[TDevMode::FixedSize] = 0x66;
  b->SetDeviceSettings(&given);
  EXPECT_FALSE(b->IsEqual(a.get()));
  // With saving turned off, Assign leaves the block behind, and b shows the driver's 0xA0 again.
  a->SetSaveDeviceSettings(false);
  b->Assign(a.get());
  EXPECT_FALSE(b->SaveDeviceSettings());
  EXPECT_EQ(b->GetDeviceSettings()->Data()[TDevMode::FixedSize], 0xA0);

  b->SetCopies(1);
  EXPECT_FALSE(b->IsEqual(a.get()));
  // A page definition is not a setup, so Assign refuses it with a conversion error.
  EXPECT_THROW(b->Assign(b->PageDef()), EConvertError);
}

TEST(PageDef, GeometryAndScreenPixels) {
  TOwned<TkwPageDef> a = MakeOwned<TkwPageDef>();
  a->SetmmWidth(210000);
  a->SetmmHeight(297000);
  a->SetmmMarginLeft(6350);
  a->SetmmMarginRight(6350);
  a->SetmmMarginTop(6350);
  a->SetmmMarginBottom(6350);
  a->SetCurrentPPI(96);
  // 210000 less two margins of 6350 is 197300. On the screen, 210000 / 25400 * 96 is 793.7,
  // rounded to 794.
  EXPECT_EQ(a->GetPrintableWidth(), 197300);
  EXPECT_EQ(a->GetScreenPixelWidth(), 794);
  EXPECT_EQ(a->PageRect(), (TkwRect{6350, 6350, 203650, 290650}));
  TOwned<TkwPageDef> b = MakeOwned<TkwPageDef>();
  b->Assign(a.get());
  EXPECT_EQ(b->CurrentPPI(), 96);
  // The resolution is copied by Assign but takes no part in the comparison.
  b->SetCurrentPPI(300);
  EXPECT_TRUE(b->IsEqual(a.get()));
  b->SetmmMarginLeft(300000);
  // Margins wider than the page are not limited: 210000 - 300000 - 6350 is -96350.
  EXPECT_EQ(b->GetPrintableWidth(), -96350);
}

}  // namespace
}  // namespace quillary
