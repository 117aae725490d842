/*
 * Checks that scripts can read, change and call printer setups and printers, and that the change
 * events, the device settings and the spooler see the effect. A test compiles a short source whose
 * object names are resolved by the fixture's GetObject, executes it, and compares both the text it
 * returns and the state of the C++ objects. Setups keep their state between scripts of one test,
 * so a later script builds on an earlier one. The last test shuts the unit down and has to start
 * it again, because type class registration is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "core/corelib.h"
#include "print_fixtures.h"
#include "printing/kwPrintrRTTI.h"
#include "script/compiler/program_helpers.h"
#include "script/values/vqValue.h"
#include "temp_folder.h"

namespace quillary {
namespace {

using testing::MemorySpoolerTest;

// Two setups and a printer in reach of a script as Setup1, Setup2 and Printer1.
class PrinterScriptTest : public MemorySpoolerTest {
 protected:
  void SetUp() override {
    // The base class goes first because Install works on the memory spooler it provides.
    MemorySpoolerTest::SetUp();
    Install({MakeMemoryPrinter(u"Office")}, u"Office");
    Setup1 = MakeOwned<TkwPrinterSetup>();
    Setup2 = MakeOwned<TkwPrinterSetup>();
    Printer = MakeOwned<TkwPrinter>();
    // Only Setup1 reports its page changes; changes to Setup2 leave Events untouched.
    Setup1->SetOnPageDefChangeQuery(MakeMethod<&PrinterScriptTest::Query>(this));
    Setup1->SetOnPageDefChange(MakeMethod<&PrinterScriptTest::PageChange>(this));
  }
  void TearDown() override {
    // The printer goes before the base class takes down the spooler it prints to.
    Printer.reset();
    MemorySpoolerTest::TearDown();
  }

  // Runs before a page change and decides it through CanChange. The width is logged in thousandths
  // of a millimetre, so 100 mm appears as "query 100000".
  void Query(TObject*, TObject* aNewPageDef, bool& CanChange) {
    Events.push_back("query " + std::to_string(static_cast<TkwPageDef*>(aNewPageDef)->mmWidth()));
    CanChange = Allow;
  }
  void PageChange(TObject*) { Events.push_back("page"); }

  // Resolves a name in a script to a fixture object, ignoring case. With an unknown name aObject
  // stays as the caller passed it, and the return value follows from that.
  bool GetObject(TObject*, const String& aName, TObject*& aObject) {
    if (SameText(aName, u"Setup1")) aObject = Setup1.get();
    if (SameText(aName, u"Setup2")) aObject = Setup2.get();
    if (SameText(aName, u"Printer1")) aObject = Printer.get();
    return aObject != nullptr;
  }

  // The program calls back into this fixture to find its objects, so it must not outlive the
  // fixture.
  TOwned<TvqProgram> Compiled(const std::string& aSource) {
    return CompiledProgram(aSource, [this](TvqProgram& aProgram) {
      aProgram.SetOnGetObject(MakeMethod<&PrinterScriptTest::GetObject>(this));
    });
  }
  // The function's result as text after one run.
  std::string Run(const std::string& aSource) {
    TOwned<TvqProgram> program = Compiled(aSource);
    // A failed EXPECT does not end the function, so the check after it is needed to keep an
    // uncompiled program from being executed. The bracketed texts make a missing result stand out
    // in the comparison.
    EXPECT_TRUE(program->Compiled()) << ErrorsOf(*program) << aSource;
    if (!program->Compiled()) return "(not compiled)";
    program->Execute();
    TvqValue* result = program->GetResultValue();
    return result ? UTF8Encode(result->AsString()) : "(none)";
  }

  TOwned<TkwPrinterSetup> Setup1, Setup2;
  TOwned<TkwPrinter> Printer;
  std::vector<std::string> Events;
  // The answer Query gives; a test sets it to false to veto page changes.
  bool Allow = true;
};

TEST_F(PrinterScriptTest, BothTypeClassesAreRegistered) {
  EXPECT_EQ(TvqRTTIClassRegistry::GetRTTIClass(&TkwPrinterSetup::StaticClass()),
            TvqTkwPrinterSetupRTTI::Class());
  EXPECT_EQ(TvqRTTIClassRegistry::GetRTTIClass(&TkwPrinter::StaticClass()), TvqTkwPrinterRTTI::Class());
}

TEST_F(PrinterScriptTest, PaperWidthFromAScriptRunsTheChangeProtocol) {
  const std::string source =
      "function Width: String;\n"
      "begin\n"
      "  Setup1.Units := utMillimeters;\n"
      "  Setup1.PaperWidth := 100;\n"
      "  Result := FloatToStr(Setup1.PaperWidth) + ' ' + Setup1.PaperName;\n"
      "end;\n";
  // With units set to millimetres, 100 becomes 100000 in the page definition, and the paper is
  // then named Custom.
  EXPECT_EQ(Run(source), "100 Custom");
  // The query has to come before the page event, as it can still stop the change.
  EXPECT_EQ(Events, (std::vector<std::string>{"query 100000", "page"}));
  EXPECT_EQ(Setup1->PageDef()->mmWidth(), 100000);

  // A vetoed change leaves the page as it was and tells no one.
  Events.clear();
  Allow = false;
  // The units set by the first script still hold, so 120 is proposed as 120000. Only the query is
  // logged, and the width reads 100 again.
  EXPECT_EQ(Run("function W: String;\nbegin\n  Setup1.PaperWidth := 120;\n"
                "  Result := FloatToStr(Setup1.PaperWidth);\nend;\n"),
            "100");
  EXPECT_EQ(Events, (std::vector<std::string>{"query 120000"}));
}

// The values are set from C++ and read by the script, the opposite direction to the test before.
// "ok" is added only if the Boolean and both enumerated values match, which shows that enumeration
// names compare correctly inside a script.
TEST_F(PrinterScriptTest, ValuesReadAsTheSetupAnswers) {
  Setup1->SetCopies(3);
  Setup1->SetDuplex(dpVertical);
  Setup1->SetOrientation(poLandscape);
  const std::string source =
      "function Info: String;\n"
      "begin\n"
      "  Result := IntToStr(Setup1.Bin) + ' ' + IntToStr(Setup1.Copies) + ' ' + Setup1.PrinterDescription + "
      "' ' +\n"
      "    Setup1.PrinterNames.ClassName + ' ' + Setup1.PrinterInfo.ClassName + ' ' +\n"
      "    Setup1.PageDef.ClassName;\n"
      "  if Setup1.Active and (Setup1.Duplex = dpVertical) and (Setup1.Orientation = poLandscape) then\n"
      "    Result := Result + ' ok';\n"
      "end;\n";
  // The bin and the class name of the list are taken from the setup itself, so the test does not
  // depend on their actual values.
  EXPECT_EQ(Run(source), std::to_string(Setup1->GetBin()) + " 3 Office " +
                             UTF8Encode(Setup1->GetPrinterNames()->ClassName()) +
                             " TkwPrinterInfo TkwPageDef ok");
}

// The current values are noted first, then a script tries to assign each member. What counts is
// that the values stay the same afterwards.
TEST_F(PrinterScriptTest, ReadOnlyMembersRefuseAssignment) {
  Setup1->SetPrinterName(u"Office");
  const Integer bin = Setup1->GetBin();
  TkwPageDef* page = Setup1->PageDef();
  const Single printable = Setup1->PrintableHeight();
  TStrings* names = Setup1->GetPrinterNames();
  for (const char* member : {"Active := False", "Bin := 1", "BinNames := nil", "PaperNames := nil",
                             "PrinterNames := nil", "PrinterDescription := 'x'", "PrinterInfo := nil",
                             "PageDef := nil", "PrintableHeight := 1", "PrintableWidth := 1"}) {
    TOwned<TvqProgram> program =
        Compiled(std::string("procedure P;\nbegin\n  Setup1.") + member + ";\nend;\n");
    // An assignment may be refused by the compiler or have no effect at run time, and the test
    // accepts either. A program that did not compile is skipped.
    if (program->Compiled()) program->Execute();
  }
  EXPECT_TRUE(Setup1->GetActive());
  EXPECT_EQ(Setup1->GetBin(), bin);
  EXPECT_EQ(Setup1->PageDef(), page);
  EXPECT_EQ(Setup1->PrintableHeight(), printable);
  EXPECT_EQ(Setup1->GetPrinterNames(), names);
  EXPECT_EQ(Setup1->GetPrinterDescription(), u"Office");
  TvqPropRec rec;
  // The property record must say read-only as well, so that a caller can tell without trying an
  // assignment.
  for (const Char* member : {u"Active", u"Bin", u"BinNames", u"PrinterInfo", u"PageDef", u"PrintableWidth"}) {
    ASSERT_TRUE(TvqTkwPrinterSetupRTTI::Class()->GetPropRec(&TkwPrinterSetup::StaticClass(), member, rec));
    EXPECT_TRUE(rec.IsReadOnly) << UTF8Encode(member);
  }
  // The lower-case name shows that members are found regardless of case. Units is an enumeration,
  // so the record also has to name its type.
  ASSERT_TRUE(TvqTkwPrinterSetupRTTI::Class()->GetPropRec(&TkwPrinterSetup::StaticClass(), u"units", rec));
  EXPECT_FALSE(rec.IsReadOnly);
  EXPECT_EQ(rec.DataType, daEnum);
  EXPECT_EQ(rec.EnumTypeName, u"TkwUnitType");

  // Writable members of every kind compile.
  EXPECT_EQ(Run("function F: String;\nbegin\n  Setup1.DocumentName := 'Invoices';\n  Setup1.Copies := 2;\n"
                "  Setup1.Collation := False;\n  Setup1.DelegateCopies := True;\n  Setup1.MarginLeft := 1;\n"
                "  Setup1.Duplex := dpHorizontal;\n  Result := Setup1.DocumentName;\nend;\n"),
            "Invoices");
  EXPECT_EQ(Setup1->Copies(), 2);
  EXPECT_FALSE(Setup1->Collation());
  EXPECT_TRUE(Setup1->DelegateCopies());
  EXPECT_EQ(Setup1->Duplex(), dpHorizontal);
  // Units were not set in this test, and a margin of 1 comes out as 25400 thousandths of a
  // millimetre, which is one inch.
  EXPECT_EQ(Setup1->PageDef()->mmMarginLeft(), 25400);
}

// Setup1 saves its landscape settings and Setup2, on the same printer, loads them, both from
// within one script. Setup2 is never set to landscape from C++, so a result of 1 has to come from
// the file.
TEST_F(PrinterScriptTest, DeviceSettingsSavedAndLoadedByAScript) {
  testing::TempFolder folder;
  const std::string file = folder / "office.dev";
  Setup1->SetPrinterName(u"Office");
  Setup1->SetOrientation(poLandscape);
  Setup2->SetPrinterName(u"Office");
  const std::string source =
      "function F: Integer;\nbegin\n  Setup1.SaveDeviceSettingsToFile('" + file +
      "');\n  Setup2.LoadDeviceSettingsFromFile('" + file +
      "');\n  Result := 0;\n  if Setup2.Orientation = poLandscape then Result := 1;\nend;\n";
  EXPECT_EQ(Run(source), "1");
  const TDevMode* saved = Setup1->GetPDeviceMode();
  ASSERT_TRUE(saved);
  // The file holds the device mode block and nothing else, so its size is the block's size and the
  // loaded copy can be compared byte by byte.
  ASSERT_EQ(std::filesystem::file_size(file), saved->Size());
  ASSERT_TRUE(Setup2->GetPDeviceMode());
  EXPECT_EQ(Setup2->GetPDeviceMode()->Size(), saved->Size());
  EXPECT_EQ(std::memcmp(Setup2->GetPDeviceMode()->Data(), saved->Data(), saved->Size()), 0);
  // A file that is not there fails the call as a run-time error.
  TOwned<TvqProgram> missing = Compiled("procedure P;\nbegin\n  Setup2.LoadDeviceSettingsFromFile('" +
                                        (folder / "none.dev") + "');\nend;\n");
  // The file name is not looked at during compilation, so the program compiles and the error comes
  // with Execute.
  ASSERT_TRUE(missing->Compiled());
  EXPECT_ANY_THROW(missing->Execute());
}

TEST_F(PrinterScriptTest, DeviceSettingsEditedFromAScript) {
  testing::ScriptedDialogs dialogs;
  dialogs.ActiveForm = 5;
  Setup1->SetPrinterName(u"Office");
  // Plays the part of the user in the driver's dialog: it changes the orientation directly in the
  // block it is given and reports success. The setup then has to take the new orientation over
  // from that block.
  Spooler->SetEditDevModeHandler([](const String&, TDevMode& d) {
    d.SetShort(TDevMode::oOrientation, DMORIENT_LANDSCAPE);
    return true;
  });
  EXPECT_EQ(Run("function F: Integer;\nbegin\n  Setup1.EditDeviceSettings;\n  Result := 0;\n"
                "  if Setup1.Orientation = poLandscape then Result := 1;\nend;\n"),
            "1");
  EXPECT_EQ(Setup1->Orientation(), poLandscape);
}

// The escapes are sent while a document and a page are open, and Abort ends the job before the
// results are checked.
TEST_F(PrinterScriptTest, EscapesFromAScriptReachTheDevice) {
  Printer->BeginDoc();
  Printer->StartPage();
  EXPECT_EQ(Run("function F: Integer;\nbegin\n  Printer1.QueryEscapeSupport('PCL');\n"
                "  Printer1.SendEscape('PCL');\n  Result := 1;\nend;\n"),
            "1");
  Printer->Abort();
  ASSERT_EQ(Spooler->Escapes().size(), 1u);
  // The text is preceded by its length as a 16-bit number, low byte first: 3, 0, then the three
  // letters.
  EXPECT_EQ(Spooler->Escapes()[0], (TBytes{3, 0, 'P', 'C', 'L'}));
  const std::vector<String> log = Spooler->CallLog();
  // The log counts both the query for support and the sending, whereas Escapes() holds only the
  // data sent.
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const String& l) { return l.starts_with(u"Escape "); }),
            2);
}

TEST_F(PrinterScriptTest, MemberListAndParameters) {
  TOwned<TvqPropList> list(NewObject<TvqPropList>());
  TvqTkwPrinterSetupRTTI::Class()->GetPropList(&TkwPrinterSetup::StaticClass(), list.get());
  const Integer n = list->Count();
  // The loop below starts at n - 6, which would be negative for a shorter list.
  ASSERT_GE(n, 6);
  const char* tail[] = {"Bin",
                        "Units",
                        "DelegateCopies",
                        "EditDeviceSettings",
                        "LoadDeviceSettingsFromFile",
                        "SaveDeviceSettingsToFile"};
  // These six members stand at the end of the list in exactly this order. Inherited ones such as
  // Free are in the same list, so the position is counted from the end.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(UTF8Encode(list->Strings(n - 6 + i)), tail[i]);
  EXPECT_GE(list->IndexOf(u"Free"), 0);

  // The caller owns the parameter list it gets back; the reset below frees this one before the
  // next is used.
  TOwned<TvqParamList> params(TvqTkwPrinterSetupRTTI::Class()->GetParams(u"savedevicesettingstofile"));
  ASSERT_EQ(params->Count(), 1);
  EXPECT_EQ(params->GetParam(0)->Name, u"aFileName");
  EXPECT_EQ(params->GetParam(0)->DataType, daString);
  params.reset(TvqTkwPrinterRTTI::Class()->GetParams(u"SendEscape"));
  ASSERT_EQ(params->Count(), 1);
  EXPECT_EQ(params->GetParam(0)->Name, u"aCommandString");
  // Calls on an object of another class are refused.
  TOwned<TStringList> other = MakeOwned<TStringList>();
  String name = u"x";
  // The list is given the address of name, so name has to live until the call is over.
  params->SetValuePointer(0, &name);
  // The method and its parameter are valid, but a TStringList is no printer, so the call must
  // return false instead of treating it as one.
  EXPECT_FALSE(TvqTkwPrinterRTTI::Class()->CallMethod(other.get(), u"SendEscape", params.get(), false));
}

// The unit's shut-down frees the printer, the list and the placeholder and leaves no type class;
// start-up brings them back.
TEST(PrinterUnit, ShutDownUnregistersAndStartUpRegistersAgain) {
  // These two calls create the shared printer and the placeholder, so that the shut-down has
  // something to free.
  kwPrinter();
  kwNoPrinterInfo();
  // The printer unit is shut down before the list unit, and start-up below runs in the opposite
  // order.
  FinalizeKwPrintr();
  FinalizeKwPrintrList();
  // The lookup is compared with the unit's own class rather than with null, so any other answer
  // passes.
  EXPECT_NE(TvqRTTIClassRegistry::GetRTTIClass(&TkwPrinterSetup::StaticClass()),
            TvqTkwPrinterSetupRTTI::Class());
  EXPECT_NE(TvqRTTIClassRegistry::GetRTTIClass(&TkwPrinter::StaticClass()), TvqTkwPrinterRTTI::Class());
  // Without this start-up, later tests in the same process would find no type classes for setups
  // and printers.
  InitializeKwPrintrList();
  InitializeKwPrintr();
  EXPECT_EQ(TvqRTTIClassRegistry::GetRTTIClass(&TkwPrinterSetup::StaticClass()),
            TvqTkwPrinterSetupRTTI::Class());
  EXPECT_EQ(TvqRTTIClassRegistry::GetRTTIClass(&TkwPrinter::StaticClass()), TvqTkwPrinterRTTI::Class());
  EXPECT_NE(kwPrinter(), nullptr);
}

}  // namespace
}  // namespace quillary
