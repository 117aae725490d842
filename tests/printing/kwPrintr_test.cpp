#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "core/corelib.h"
#include "print_fixtures.h"
#include "temp_folder.h"

namespace quillary {
namespace {

using testing::MemorySpoolerTest;
using testing::ScriptedDialogs;
using testing::TempFolder;

// "Office" (600 pixels per inch, monochrome), "Colour" (300, colour) and "Refuser", whose driver
// refuses every context.
class PrinterTest : public MemorySpoolerTest {
 protected:
  // The printers are installed before the printer object is made. Office comes first and is the
  // default, so a new printer object measures it.
  void SetUp() override {
    MemorySpoolerTest::SetUp();
    TMemoryPrinter colour = MakeMemoryPrinter(u"Colour");
    colour.Resolution = {300, 300};
    colour.NumColors = 256;
    colour.DefaultDevMode->SetShort(TDevMode::oColor, DMCOLOR_COLOR);
    TMemoryPrinter refuser = MakeMemoryPrinter(u"Refuser");
    refuser.RefuseContext = true;
    Install({MakeMemoryPrinter(u"Office"), colour, refuser}, u"Office");
    Printer = MakeOwned<TkwPrinter>();
  }
  void TearDown() override {
    // The printer goes before the base fixture's teardown, while the spooler is still available to
    // it. It also has to go before Folder, which as the last member would otherwise be destroyed
    // first, perhaps with a job's file still in it.
    Printer.reset();
    MemorySpoolerTest::TearDown();
  }

  // The job calls of the log, in order.
  std::vector<String> JobCalls() {
    std::vector<String> calls;
    // The trailing space in the comparison makes the whole call name match. CreateIC is left out,
    // so measuring does not disturb the order of job calls.
    static const std::vector<String> kJob = {u"CreateDC", u"StartDoc", u"StartPage", u"EndPage",
                                             u"ResetDC",  u"EndDoc",   u"AbortDoc"};
    for (const String& line : Spooler->CallLog())
      for (const String& k : kJob)
        if (line.starts_with(k + u" ")) calls.push_back(line);
    return calls;
  }
  Integer Count(const String& aLine) {
    const std::vector<String> log = Spooler->CallLog();
    // Compares whole log lines, including the printer or form name.
    return static_cast<Integer>(std::count(log.begin(), log.end(), aLine));
  }
  void PrintPage() {
    // Expects a job to be open already, since StartPage belongs to one.
    Printer->StartPage();
    Printer->Canvas()->TextOut(100, 100, u"Quillary");
    Printer->EndPage();
  }

  TOwned<TkwPrinter> Printer;
  TempFolder Folder;
};

// Returns the command's normal and error output together, so a failed expectation can print the
// tool's complaint. The exit status is not reported, and a command that cannot be started gives an
// empty string. Callers put quotes around paths, as one file name contains a space.
std::string Shell(const std::string& aCommand) {
  std::string out;
  if (FILE* p = ::popen((aCommand + " 2>&1").c_str(), "r")) {
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

TEST_F(PrinterTest, MetricsOfTheChosenPrinter) {
  // Letter at 600 pixels per inch with margins of 4.233 mm.
  EXPECT_EQ(Printer->GetPrinterDescription(), u"Office");
  // Letter is 8.5 by 11 inches, which is 5100 by 6600 pixels at 600 per inch. A margin of 4.233 mm
  // is 99.99 pixels and is cut to 99 on each side.
  EXPECT_EQ(Printer->GetPixelsPerInch(), (TPoint{600, 600}));
  EXPECT_EQ(Printer->GetPaperWidth(), 5100);
  EXPECT_EQ(Printer->GetPaperHeight(), 6600);
  EXPECT_EQ(Printer->GetPageGutters(), (TRect{99, 99, 99, 99}));
  EXPECT_EQ(Printer->GetPrintableWidth(), 5100 - 198);
  EXPECT_EQ(Printer->GetPrintableHeight(), 6600 - 198);
  EXPECT_FALSE(Printer->HasColor());
  // Unit conversions ask the printer for its pixels.
  EXPECT_EQ(kwFromMMThousandths(25400, utPrinterPixels, kwrtHorizontal, Printer.get()), 600.0f);

  // A new device mode is measured from the next metric on.
  TOwned<TkwPrinterSetup> a4 = MakeOwned<TkwPrinterSetup>();
  a4->SetPrinterName(u"Office");
  a4->SetPaperName(u"A4");
  Printer->SetPrinterSetup(a4.get());
  // 210 mm at 600 pixels per inch is 4960.6, cut to 4960.
  EXPECT_EQ(Printer->GetPaperWidth(), 4960);

  Printer->SetPrinterName(u"Colour");
  EXPECT_EQ(Printer->PrinterSetup()->PrinterName(), u"Colour");
  EXPECT_EQ(Printer->GetPixelsPerInch(), (TPoint{300, 300}));
  EXPECT_TRUE(Printer->HasColor());
}

TEST_F(PrinterTest, ARefusedContextFallsBackToTheScreen) {
  Printer->SetPrinterName(u"Refuser");
  // Choosing the printer does not yet ask for a context, so the name still stands. The next metric
  // does ask, is refused, moves the printer to the screen and marks Refuser invalid.
  EXPECT_EQ(Printer->PrinterName(), u"Refuser");
  EXPECT_EQ(Printer->GetPixelsPerInch(), (TPoint{600, 600}));
  EXPECT_EQ(Printer->PrinterName(), u"Screen");
  EXPECT_FALSE(kwPrinters()->GetPrinterInfo(u"Refuser")->IsValid());
  // The invalid printer is skipped from now on.
  Printer->SetPrinterName(u"Office");
  // This time the name changes at once, without any metric in between.
  Printer->SetPrinterName(u"Refuser");
  EXPECT_EQ(Printer->PrinterName(), u"Screen");
  // Unknown names become the default printer's.
  Printer->SetPrinterName(u"Nowhere");
  EXPECT_EQ(Printer->PrinterName(), u"Office");
}

TEST_F(PrinterTest, ContextsThatCannotBeHad) {
  Printer->SetPrinterName(u"Screen");
  String error;
  // The reason for a failure comes back as text: 1096 when the screen is chosen, 1095 when no
  // printer exists.
  EXPECT_FALSE(Printer->CheckDC(error));
  EXPECT_EQ(error, kwLoadStr(1096));
  try {
    Printer->PrinterSetup()->SetPrinterName(u"Screen");
    Printer->BeginDoc();
    FAIL() << "printing to the screen";
  } catch (const EPrintError& e) {
    EXPECT_EQ(e.Message(), kwLoadStr(1096));
  }
  EXPECT_FALSE(Printer->Printing());

  Spooler->RemovePrinter(u"Office");
  Spooler->RemovePrinter(u"Colour");
  Spooler->RemovePrinter(u"Refuser");
  // Removing printers from the spooler does not suffice; the list has to be rebuilt before the
  // printer object is asked again.
  kwPrinters()->Refresh();
  EXPECT_FALSE(Printer->CheckDC(error));
  EXPECT_EQ(error, kwLoadStr(1095));
  // Measuring still works: on the screen.
  EXPECT_EQ(Printer->GetPixelsPerInch(), (TPoint{600, 600}));
}

TEST_F(PrinterTest, TheCallsOfAJob) {
  Printer->PrinterSetup()->SetDocumentName(u"Invoices");
  Printer->PrinterSetup()->SetFileName(UTF8ToString(Folder / "out.pdf"));
  // Measuring first means the printer already holds a context when the job begins. The log is then
  // cleared so that it starts with the job.
  Printer->GetPixelsPerInch();
  Spooler->ClearCallLog();

  Printer->EndPage();  // nothing: no job
  Printer->EndDoc();
  Printer->BeginDoc();
  Printer->BeginDoc();  // nothing: already printing
  EXPECT_TRUE(Printer->Printing());
  Printer->StartPage();
  Printer->StartPage();  // nothing: a page is open
  EXPECT_EQ(Printer->PageNumber(), 1);
  Printer->Canvas()->TextOut(10, 10, u"page one");
  // A change within the page waits for the next one.
  TOwned<TkwPrinterSetup> a4 = MakeOwned<TkwPrinterSetup>();
  a4->Assign(Printer->PrinterSetup());
  a4->SetPaperName(u"A4");
  Printer->SetPrinterSetup(a4.get());
  // The A4 setup is accepted while a page is open, but the metrics stay those of Letter until the
  // next page starts.
  EXPECT_EQ(Printer->GetPaperWidth(), 5100);
  Printer->EndPage();
  Printer->EndPage();  // nothing: no page is open
  PrintPage();
  EXPECT_EQ(Printer->PageNumber(), 2);
  EXPECT_EQ(Printer->GetPaperWidth(), 4960);
  Printer->EndDoc();
  EXPECT_FALSE(Printer->Printing());
  EXPECT_EQ(Printer->PageNumber(), 0);

  const String file = UTF8ToString(Folder / "out.pdf");
  // The waiting change appears as one ResetDC between the two pages. The ignored calls leave no
  // trace, and a job written to a file does not reach the spooler's job list.
  EXPECT_EQ(JobCalls(), (std::vector<String>{u"CreateDC Office", u"StartDoc Office Invoices -> " + file,
                                             u"StartPage Office", u"EndPage Office", u"ResetDC Office",
                                             u"StartPage Office", u"EndPage Office", u"EndDoc Office"}));
  EXPECT_TRUE(std::filesystem::exists(Folder / "out.pdf"));
  EXPECT_TRUE(Spooler->Jobs().empty());
  // Measuring again after the job.
  Spooler->ClearCallLog();
  // The job's context is gone, so the metric creates one new information context. It measures A4,
  // the setup in force when the job ended.
  EXPECT_EQ(Printer->GetPaperWidth(), 4960);
  EXPECT_EQ(Count(u"CreateIC Office"), 1);
}

TEST_F(PrinterTest, ADeviceModeSetWithinAJobAppliesAtTheNextPage) {
  Printer->BeginDoc();
  Printer->StartPage();
  // The caller owns the returned block. Changing it has no effect until SetDevMode hands it over.
  std::unique_ptr<TDevMode> mode = Printer->GetDevMode();
  mode->SetShort(TDevMode::oOrientation, DMORIENT_LANDSCAPE);
  Printer->SetDevMode(mode.get());
  EXPECT_EQ(Printer->GetPaperWidth(), 5100);
  Printer->EndPage();
  Printer->StartPage();
  EXPECT_EQ(Printer->GetPaperWidth(), 6600);
  // EndDoc is called with the second page still open, and that page is counted all the same.
  Printer->EndDoc();
  // Without a file the job goes to the printer.
  const std::vector<TMemoryPrintJob> jobs = Spooler->Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].Printer, u"Office");
  EXPECT_EQ(jobs[0].DocumentName, u"Report");
  EXPECT_EQ(jobs[0].Pages, 2);
  EXPECT_EQ(std::string(jobs[0].Pdf.begin(), jobs[0].Pdf.begin() + 5), "%PDF-");
  ASSERT_TRUE(jobs[0].DevMode);
  EXPECT_EQ(jobs[0].DevMode->GetShort(TDevMode::oOrientation), DMORIENT_LANDSCAPE);
}

TEST_F(PrinterTest, AJobThatCannotStartOrEnd) {
  // An empty File means that the job goes to the printer itself.
  struct Case {
    const char* Name;
    std::string File;
    bool Refuse;
    String Text;
  };
  const Case cases[] = {
      {"an output file that cannot be created", Folder / "missing/out.pdf", false,
       u"Cannot create the file " + UTF8ToString(Folder / "missing/out.pdf") +
           u": No such file or directory"},
      {"a printer that refuses the job", "", true, u"The printer refused the job."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The flag is set in both directions, so a case does not depend on the one before it.
    Spooler->ChangePrinter(u"Office", [&](TMemoryPrinter& p) { p.RefuseJob = c.Refuse; });
    Printer->PrinterSetup()->SetFileName(UTF8ToString(c.File));
    try {
      Printer->BeginDoc();
      // Records the failure without leaving the test, so the remaining case still runs.
      ADD_FAILURE() << "the job started";
    } catch (const EPrintError& e) {
      EXPECT_EQ(e.Message(), c.Text);
    }
    EXPECT_FALSE(Printer->Printing());
    // The printer measures again.
    EXPECT_EQ(Printer->GetPaperWidth(), 5100);
  }
  Spooler->ChangePrinter(u"Office", [](TMemoryPrinter& p) { p.RefuseJob = false; });

  // The file's folder goes away during the job: the end raises, after its cleanup.
  std::filesystem::create_directory(Folder / "gone");
  Printer->PrinterSetup()->SetFileName(UTF8ToString(Folder / "gone/out.pdf"));
  Printer->BeginDoc();
  PrintPage();
  // BeginDoc and the page succeed because the folder still exists then; its loss shows when EndDoc
  // has to finish the file.
  std::filesystem::remove_all(Folder / "gone");
  EXPECT_THROW(Printer->EndDoc(), EPrintError);
  EXPECT_FALSE(Printer->Printing());
  EXPECT_EQ(Printer->PageNumber(), 0);
}

TEST_F(PrinterTest, AnAbortedJobLeavesNothing) {
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // job begins.
  std::ofstream(Folder / "out.pdf") << "earlier";
  Printer->PrinterSetup()->SetFileName(UTF8ToString(Folder / "out.pdf"));
  Printer->BeginDoc();
  PrintPage();
  Printer->Abort();
  EXPECT_FALSE(Printer->Printing());
  EXPECT_EQ(JobCalls().back(), u"AbortDoc Office");
  // The earlier file is kept, and no temporary is left beside it.
  std::ifstream in(Folder / "out.pdf");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier");
  // One directory entry means just out.pdf. A leftover temporary file would make it two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path()), {}), 1);
  // A printer freed within a job drops it too.
  Printer->PrinterSetup()->SetFileName(UTF8ToString(Folder / "other.pdf"));
  Printer->BeginDoc();
  PrintPage();
  // Freeing the printer stands in for Abort: neither other.pdf nor a job may appear.
  Printer.reset();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path()), {}), 1);
  EXPECT_TRUE(Spooler->Jobs().empty());
}

TEST_F(PrinterTest, ATwoPageJobToAPdfFile) {
  const std::string file = Folder / "two pages.pdf";
  // This pointer belongs to the printer. Its settings, including the file name, are copied into
  // the Letter setup further down.
  TkwPrinterSetup* setup = Printer->PrinterSetup();
  setup->SetPaperName(u"A4");
  setup->SetFileName(UTF8ToString(file));
  Printer->BeginDoc();
  Printer->StartPage();
  TkwPrinterCanvas* c = Printer->Canvas();
  c->Font()->SetName(u"DejaVu Sans");
  c->Font()->SetSize(24);
  // Canvas coordinates are device pixels, so 600 is one inch from the edge.
  c->TextOut(600, 600, u"Quillary: page one, A4");
  c->Brush()->SetColor(clYellow);
  c->Pen()->SetWidth(8);
  c->Ellipse(600, 1200, 2400, 2400);
  c->Brush()->SetStyle(bsDiagCross);
  c->Rectangle(2600, 1200, 4000, 2400);
  c->Brush()->SetStyle(bsSolid);
  c->GradientFill(TRect{600, 2600, 4000, 3000}, clNavy, clAqua, true);
  Printer->EndPage();
  TOwned<TkwPrinterSetup> letter = MakeOwned<TkwPrinterSetup>();
  letter->Assign(setup);
  letter->SetPaperName(u"Letter");
  // No page is open here, so the change takes effect with the StartPage that follows.
  Printer->SetPrinterSetup(letter.get());
  Printer->StartPage();
  Printer->Canvas()->TextOut(600, 600, u"page two, Letter");
  Printer->EndPage();
  Printer->EndDoc();

  const std::string info = Shell("pdfinfo -f 1 -l 2 '" + file + "'");
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  // The sizes come from whole pixels: 4960 / 600 * 72 is 595.2 points and 7015 / 600 * 72 is
  // 841.8. Exact A4 would be a little larger.
  EXPECT_TRUE(std::regex_search(info, std::regex("Page +1 size: +595\\.2 x 841\\.8 pts \\(A4\\)"))) << info;
  EXPECT_TRUE(std::regex_search(info, std::regex("Page +2 size: +612 x 792 pts \\(letter\\)"))) << info;
  const std::string fonts = Shell("pdffonts '" + file + "'");
  EXPECT_NE(fonts.find("DejaVuSans"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find(" yes yes "), std::string::npos) << fonts;  // embedded, as a subset
  // The first page as a picture, kept next to the test for a person to look at.
  std::filesystem::remove("print_job_page1.png");
  // With -singlefile the tool adds no page number to the name, so the result is
  // print_job_page1.png.
  Shell("pdftoppm -png -r 40 -f 1 -singlefile '" + file + "' print_job_page1");
  EXPECT_GT(std::filesystem::file_size("print_job_page1.png"), 1000u);
}

TEST_F(PrinterTest, TheCustomFormIsAddedOnceAndUpdatedWhenItsSizeChanges) {
  TkwPrinterSetup* setup = Printer->PrinterSetup();
  setup->SetUnits(utMillimeters);
  // Setting width and height separately makes two changes: the width adds the form, and the height
  // updates it.
  setup->SetPaperWidth(100);
  setup->SetPaperHeight(150);
  ASSERT_EQ(setup->GetPaperName(), u"Custom");
  // Each change of the page reaches the form: added at the first, updated at the second.
  EXPECT_EQ(Count(u"AddForm Custom"), 1);
  EXPECT_EQ(Count(u"SetForm Custom"), 1);
  setup->SetFileName(UTF8ToString(Folder / "custom.pdf"));
  Spooler->ClearCallLog();
  // Each BeginDoc looks the form up once and finds it at the right size, so two lookups and no
  // further writes are expected.
  for (int job = 0; job < 2; ++job) {
    Printer->BeginDoc();
    Printer->Abort();
  }
  ASSERT_EQ(Spooler->Forms().size(), 1u);
  EXPECT_EQ(Spooler->Forms()[0], (TPrinterForm{u"Custom", {100000, 150000}, {0, 0, 100000, 150000}}));
  EXPECT_EQ(Count(u"GetForm Custom"), 2);
  EXPECT_EQ(Count(u"AddForm Custom") + Count(u"SetForm Custom"), 0);
  EXPECT_EQ(setup->GetPDeviceMode()->GetName(TDevMode::oFormName), u"Custom");
  // Landscape keeps the form upright.
  setup->SetOrientation(poLandscape);
  Printer->BeginDoc();
  Printer->Abort();
  EXPECT_EQ(Count(u"SetForm Custom"), 0);
  setup->SetPaperWidth(120);
  EXPECT_EQ(Count(u"SetForm Custom"), 1);
  EXPECT_EQ(Spooler->Forms()[0].Size, (TPoint{100000, 120000}));
}

TEST_F(PrinterTest, EscapesCarryTheirByteCount) {
  // A measuring context passes nothing through; a job's does.
  EXPECT_FALSE(Printer->QueryEscapeSupport(u"PCL"));
  Printer->BeginDoc();
  Printer->StartPage();
  Printer->SendEscape(String(300, u'x'));
  ASSERT_EQ(Spooler->Escapes().size(), 1u);
  const TBytes sent = Spooler->Escapes()[0];
  // Two bytes of count and 300 of text. The count is little-endian, so 300 is sent as 0x2C, 0x01.
  ASSERT_EQ(sent.size(), 302u);
  EXPECT_EQ(sent[0] | sent[1] << 8, 300);
  EXPECT_EQ(sent[2], 'x');
  // In the default ANSI code page.
  Printer->SendEscape(u"\u20AC");
  // One character becomes one byte, 0x80, and the count gives bytes of the converted text.
  EXPECT_EQ(Spooler->Escapes()[1], (TBytes{1, 0, 0x80}));
  EXPECT_TRUE(Printer->QueryEscapeSupport(u"PCL"));
  // More than the count can hold is refused.
  EXPECT_THROW(Printer->SendEscape(String(65536, u'x')), EPrintError);
  EXPECT_FALSE(Printer->QueryEscapeSupport(String(65536, u'x')));
  EXPECT_EQ(Spooler->Escapes().size(), 2u);
  Printer->Abort();
  // A device without pass-through.
  Spooler->ChangePrinter(u"Office", [](TMemoryPrinter& p) { p.PassThrough = false; });
  Printer->BeginDoc();
  EXPECT_FALSE(Printer->QueryEscapeSupport(u"PCL"));
  Printer->Abort();
}

TEST_F(PrinterTest, TheCanvasFollowsTheResolutionAndTheGreyRule) {
  TkwPrinterCanvas* c = Printer->Canvas();
  c->Font()->SetSize(10);
  // Drawing is what makes the canvas take up the printer's resolution. 10 points are 10 * 600 /
  // 72, or 83 pixels; the minus sign marks a character height. At 300 per inch the same size is
  // 41.7, rounded to 42.
  c->LineTo(1, 1);
  EXPECT_EQ(c->Font()->PixelsPerInch(), 600);
  EXPECT_EQ(c->Font()->Height(), -83);
  // Another resolution: the same point size in the new device's pixels.
  Printer->SetPrinterName(u"Colour");
  c->LineTo(2, 2);
  EXPECT_EQ(c->Font()->Size(), 10);
  EXPECT_EQ(c->Font()->Height(), -42);

  struct Case {
    TColor Color, Expected;
  };
  const Case cases[] = {{clRed, clBlack}, {clWhite, clWhite}, {clBlack, clBlack}, {clWindowText, clBlack}};
  for (bool grey : {true, false}) {
    // Colour is still the chosen printer here, so the rule follows this setting and not the
    // device's ability to print colour.
    Printer->SetCanGrayScale(grey);
    for (const Case& k : cases) {
      c->Pen()->SetColor(k.Color);
      c->Brush()->SetColor(k.Color);
      c->Font()->SetColor(k.Color);
      // The drawing call applies the rule and writes the result back into pen, brush and font, so
      // their colours can be read afterwards. With grey off, white stays white and the other
      // colours tried become black.
      c->Rectangle(0, 0, 10, 10);
      const TColor expected = grey ? k.Color : k.Expected;
      EXPECT_EQ(c->Pen()->Color(), expected) << grey << " " << k.Color;
      EXPECT_EQ(c->Brush()->Color(), expected);
      EXPECT_EQ(c->Font()->Color(), expected);
    }
  }
}

TEST_F(PrinterTest, TheDefaultSetupHoldsTheDriversDefaults) {
  Printer->PrinterSetup()->SetPaperName(u"A4");
  TkwPrinterSetup* defaults = Printer->GetDefaultPrinterSetup();
  EXPECT_EQ(defaults->PrinterName(), Printer->PrinterName());
  // The A4 chosen above belongs to the printer's own setup. The default setup keeps to the
  // driver's Letter, and a second request returns the same object.
  EXPECT_EQ(defaults->GetPaperName(), u"Letter");
  EXPECT_EQ(defaults->Duplex(), dpDefault);
  EXPECT_FALSE(defaults->SaveDeviceSettings());
  EXPECT_EQ(defaults->GetPrinter(), Printer.get());
  EXPECT_EQ(Printer->GetDefaultPrinterSetup(), defaults);
}

TEST_F(PrinterTest, TheProcessWidePrinterReleasesWhatItHoldsWhenTheListIsRebuilt) {
  TkwPrinter* p = kwPrinter();
  EXPECT_EQ(kwPrinter(), p);
  p->SetPrinterName(u"Office");
  p->GetPixelsPerInch();
  // The log is cleared after the first metric. The one CreateIC that follows therefore shows that
  // rebuilding the list released the old context; had it been kept, the count would be 0.
  Spooler->ClearCallLog();
  kwPrinters()->Refresh();
  p->GetPixelsPerInch();
  EXPECT_EQ(Count(u"CreateIC Office"), 1);
  // A setup without a printer of its own converts printer pixels with this one.
  TOwned<TkwPrinterSetup> s = MakeOwned<TkwPrinterSetup>();
  s->SetPrinterName(u"Colour");
  s->SetUnits(utPrinterPixels);
  // 300 pixels on Colour, at 300 per inch, are one inch. With Office's 600 the result would be
  // half of that.
  s->SetPaperWidth(300);
  EXPECT_EQ(s->PageDef()->mmWidth(), 25400);
}

TEST_F(PrinterTest, TheDriversSettingsDialog) {
  bool changed = false;
  // A local class cannot capture the test's variables, so it reaches the flag through a pointer.
  struct Listener {
    bool* Flag;
    void Changed(TObject*) { *Flag = true; }
  } listener{&changed};
  Printer->SetOnChange(MakeMethod<&Listener::Changed>(&listener));
  EXPECT_FALSE(Printer->ShowPropertiesDialog(7));  // no handler: cancelled
  EXPECT_FALSE(changed);
  Spooler->SetEditDevModeHandler([](const String&, TDevMode& d) {
    d.SetShort(TDevMode::oOrientation, DMORIENT_LANDSCAPE);
    return true;
  });
  EXPECT_TRUE(Printer->ShowPropertiesDialog(7));
  EXPECT_TRUE(changed);
  EXPECT_EQ(Printer->PrinterSetup()->Orientation(), poLandscape);
  // The accepted landscape reaches the metrics too: the width is now 11 inches at 600 pixels per
  // inch.
  EXPECT_EQ(Printer->GetPaperWidth(), 6600);
  // Without a window: the active form's, and without one no dialog.
  changed = false;
  // The handler would still accept, but this fixture scripts no active form, so it is not reached.
  EXPECT_FALSE(Printer->ShowPropertiesDialog());
  EXPECT_FALSE(changed);
}

class PrinterDialogTest : public PrinterTest {
 protected:
  // As a member, the scripted desktop exists before SetUp runs and until after TearDown.
  ScriptedDialogs Desktop;
};

TEST_F(PrinterDialogTest, TheSetupDialogChoosesAPrinterAndItsSettings) {
  bool changed = false;
  struct Listener {
    bool* Flag;
    void Changed(TObject*) { *Flag = true; }
  } listener{&changed};
  Printer->SetOnChange(MakeMethod<&Listener::Changed>(&listener));
  Printer->SetPrinterName(u"Office");

  // Cancelled: nothing changes.
  EXPECT_FALSE(Printer->ShowSetupDialog());
  EXPECT_FALSE(changed);
  EXPECT_EQ(Desktop.SetupFlags, PD_PRINTSETUP | PD_ENABLESETUPHOOK);
  EXPECT_EQ(Desktop.OfferedDevNames, kwPrinters()->GetPrinterInfo(u"Office")->GetDevNames());
  ASSERT_TRUE(Desktop.OfferedDevMode);
  EXPECT_EQ(Desktop.OfferedDevMode->GetName(TDevMode::oDeviceName), u"Office");
  // Centred on the screen, a third from the top.
  EXPECT_EQ(Desktop.Placed, (TPoint{760, 260}));

  Desktop.SetupAnswer = [](TPrintSetupRequest& r) {
    // The answer's device names choose the printer, and its device mode supplies the settings.
    // Just the orientation is marked as a valid field in that mode.
    r.DevNames = kwPrinters()->GetPrinterInfo(u"Colour")->GetDevNames();
    r.DevMode = std::make_unique<TDevMode>(TDevMode::Make(u"Colour", 16));
    r.DevMode->SetFields(DM_ORIENTATION);
    r.DevMode->SetShort(TDevMode::oOrientation, DMORIENT_LANDSCAPE);
    return true;
  };
  EXPECT_TRUE(Printer->ShowSetupDialog());
  EXPECT_TRUE(changed);
  EXPECT_EQ(Printer->PrinterName(), u"Colour");
  EXPECT_EQ(Printer->PrinterSetup()->PrinterName(), u"Colour");
  EXPECT_EQ(Printer->PrinterSetup()->Orientation(), poLandscape);
}

TEST_F(PrinterDialogTest, DialogsBelongToTheMainFormAndCentreOnItsMonitor) {
  TOwned<TkwPrinterSetupDialog> dialog = MakeOwned<TkwPrinterSetupDialog>(nullptr);
  EXPECT_FALSE(dialog->Execute());  // no printer
  dialog->SetPrinter(Printer.get());
  // The main form owns the dialog when it is on the task bar; otherwise, or without a main form,
  // window 10 does. The monitor follows the active form, or the main form when none is active, so
  // owner and position can differ as in the fourth case. On the second monitor, 2360 is 200 left
  // of its middle at 2560, and 241 is 100 above a third of its height.
  struct Case {
    HWND MainForm, ActiveForm;
    bool OnTaskBar;
    HWND Owner;
    TPoint Placed;
  };
  // Window 20 is on the second monitor (1920, 0, 3200, 1024).
  const Case cases[] = {
      {0, 0, true, 10, {760, 260}},    {20, 0, false, 10, {2360, 241}}, {20, 0, true, 20, {2360, 241}},
      {30, 20, true, 30, {2360, 241}}, {20, 30, true, 20, {760, 260}},
  };
  for (const Case& c : cases) {
    Desktop.MainForm = c.MainForm;
    Desktop.ActiveForm = c.ActiveForm;
    Desktop.OnTaskBar = c.OnTaskBar;
    // The result is ignored because the desktop cancels; just the owner and the position matter.
    dialog->Execute();
    EXPECT_EQ(Desktop.SetupOwner, c.Owner) << c.MainForm << " " << c.ActiveForm;
    EXPECT_EQ(Desktop.Placed, c.Placed) << c.MainForm << " " << c.ActiveForm;
  }
}

TEST_F(PrinterDialogTest, TheFontDialog) {
  TOwned<TkwPrinterFontDialog> dialog = MakeOwned<TkwPrinterFontDialog>(nullptr);
  EXPECT_FALSE(dialog->Execute());  // no printer
  dialog->SetPrinter(Printer.get());
  TFont* font = dialog->Font();
  font->SetName(u"Tahoma");
  font->SetCharset(ANSI_CHARSET);
  font->SetColor(clBlue);

  EXPECT_FALSE(dialog->Execute());
  EXPECT_EQ(Desktop.FontFlags, 331u);
  // The dialog works with the printer's own context, so it is the printer's fonts that it can
  // offer.
  EXPECT_EQ(Desktop.FontDC, Printer->GetDC());
  EXPECT_EQ(Desktop.OfferedFont.FaceName, u"Tahoma");
  EXPECT_EQ(Desktop.OfferedColor, 0xFF0000u);
  EXPECT_EQ(Desktop.Placed, (TPoint{760, 260}));

  struct Case {
    String Face;
    Cardinal Color;
    TFontCharset Charset;  // what the font keeps
    TColor FontColor;
  };
  // An unchanged face, in whatever case, keeps the character set.
  const Case cases[] = {{u"TAHOMA", 0xFF0000, ANSI_CHARSET, clBlue}, {u"DejaVu Serif", 0x0000FF, 238, clRed}};
  for (const Case& c : cases) {
    // The answer refers to the loop's current case, so it is replaced in each round before the
    // dialog runs.
    Desktop.FontAnswer = [&](TChooseFontRequest& r) {
      r.LogFont.FaceName = c.Face;
      r.LogFont.CharSet = 238;
      r.LogFont.Height = -50;
      r.LogFont.Weight = 700;
      r.LogFont.Italic = true;
      r.Colors = c.Color;
      return true;
    };
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(font->Charset(), c.Charset);
    EXPECT_EQ(font->Color(), c.FontColor);
    EXPECT_EQ(font->Height(), -50);
    // Weight 700 becomes fsBold and the italic flag fsItalic.
    EXPECT_EQ(font->Style(), (TFontStyles{fsBold, fsItalic}));
  }
  EXPECT_EQ(font->Name(), u"DejaVu Serif");
}

// Stands outside the fixtures, so no scripted desktop is in place and the built-in one answers.
// Each dialog must return false instead of waiting for a user.
TEST(PrinterDialogs, TheHeadlessDesktopCancelsEveryDialog) {
  TOwned<TkwPrinter> printer = MakeOwned<TkwPrinter>();
  EXPECT_FALSE(printer->ShowSetupDialog());
  TOwned<TkwPrinterFontDialog> font = MakeOwned<TkwPrinterFontDialog>(nullptr);
  font->SetPrinter(printer.get());
  EXPECT_FALSE(font->Execute());
  EXPECT_FALSE(printer->ShowPropertiesDialog());
}

}  // namespace
}  // namespace quillary
