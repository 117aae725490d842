// The stored forms of a code module's programs: golden bytes of both forms and their round trips,
// what readers accept (integer prefixes, the older handler class name, a property stream followed
// by wrappers) and refuse (an unknown class, a refused program), the checks of an imported code
// file, and a fixed-seed loop of mutated streams through both readers.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "reportlib/reportlib.h"
#include "script/scriptlib.h"
#include "stream_round_trip.h"

namespace quillary {
namespace {

using stream_test::FromText;
using stream_test::ToText;

std::string Text(const String& aText) {
  return UTF8Encode(aText);
}

// The switch is static, so it holds for every module in the process, and the destructor keeps a
// failed assertion from leaking it into later tests. It sets the switch to false and not back to
// an earlier value, so scopes must not be nested: the end of an inner one would turn the legacy
// form off for the outer one too.
struct TLegacyScope {
  explicit TLegacyScope(bool aOn) { TvqCodeModule::SetLegacyStorage(aOn); }
  ~TLegacyScope() { TvqCodeModule::SetLegacyStorage(false); }
};

TBytes Save(TkwTemplate* aTemplate) {
  TMemoryStream stream;
  aTemplate->SaveToStream(&stream);
  return stream.Bytes();
}

void Load(TkwTemplate* aTemplate, const TBytes& aBytes) {
  TMemoryStream stream;
  // Mutate can return an empty vector, whose data() may be null, so nothing is written then and
  // the load sees an empty stream.
  if (!aBytes.empty()) stream.WriteBuffer(aBytes.data(), static_cast<Int64>(aBytes.size()));
  // Writing leaves the position at the end; without the rewind the load would find nothing to
  // read.
  stream.SetPosition(0);
  aTemplate->LoadFromStream(&stream);
}

// Report1 with Label1 and a module holding a variable section and a handler for Label1's text.
struct Small {
  TOwned<TkwReport> report{NewObject<TkwReport>(nullptr)};
  // Set once by the constructor and not updated by a load, so a test that has loaded must ask
  // Module() instead.
  TvqCodeModule* module = nullptr;
  // A load replaces the module: the one the report has now.
  TvqCodeModule* Module() const { return vqGetCodeModule(report.get()); }

  // With false the report still has its label and its module but no programs, which makes it the
  // target for a load.
  explicit Small(bool aPrograms = true) {
    report->SetName(u"Report1");
    auto* label = kwComponentCreate<TkwTestLabel>(report.get());
    label->SetUserName(u"Label1");
    label->SetParent(report.get());
    module = TkwReportModule::NewForReport<TvqCodeModule>(report.get());
    if (!aPrograms) return;
    auto* vars = NewObject<TvqVarProgram>();
    vars->SetProgramName(u"Globals");
    vars->SetSource(u"procedure Globals;\r\nvar\r\n  X: Integer;\r\nbegin\r\nend;\r\n");
    module->SetGlobalVarProgram(vars);
    TvqEventHandler* h = module->CreateEventHandler(label, u"OnGetText");
    // Only the body is given; the stored source also has the procedure line, begin and end around
    // it, as the golden texts below show.
    h->SetBodyText(u"  Text := 'x';");
  }
};

// As the designer stores it (not compiled yet), and as a loaded report stores it again (compiled on
// load: the program type is known, the source is no longer modified).
std::string DefaultForm(bool aCompiled) {
  // The two flags exclude each other: each program carries either its program type or the modified
  // mark, and both programs of the report are in the same state.
  const std::string compiled = aCompiled ? "      vqProgram.ProgramType = ttProcedure\n" : "";
  const std::string modified = aCompiled ? "" : "      vqProgram.SourceModified = True\n";
  // In the text form a quote inside a string becomes #39 and a line end #13#10, so the body Text
  // := 'x'; is stored as 'Text := '#39'x'#39';'.
  return "object Report1: TkwReport\n  DeviceType = 'Screen'\n  UserName = 'Report1'\n"
         "  object kwTestLabel1: TkwTestLabel\n    UserName = 'Label1'\n  end\n"
         "  object vqCodeModule1: TvqCodeModule\n"
         "    object vqProgramInfo1: TvqProgramInfo\n      vqClassName = 'TvqVarProgram'\n"
         "      vqProgram.ChildType = 17\n      vqProgram.ProgramName = 'Globals'\n" +
         compiled +
         "      vqProgram.Source = 'procedure Globals;'#13#10'var'#13#10'  X: "
         "Integer;'#13#10'begin'#13#10'end;'#13#10\n" +
         modified +
         "    end\n    object vqProgramInfo2: TvqProgramInfo\n      vqClassName = 'TvqEventHandler'\n"
         "      vqProgram.ProgramName = 'Label1OnGetText'\n" +
         compiled +
         "      vqProgram.Source = 'procedure Label1OnGetText(var Text: String);'#13#10'begin'#13#10'  Text "
         ":= "
         "'#39'x'#39';'#13#10'end;'#13#10\n" +
         modified +
         "      vqProgram.ComponentName = 'Label1'\n      vqProgram.EventName = 'OnGetText'\n"
         "      vqProgram.EventID = 40\n    end\n  end\nend\n";
}

// The bytes of one legacy entry's start: list start and the class name as a short string.
void Entry(TBytes& aBytes, const std::string& aClassName) {
  aBytes.push_back(0x01);
  aBytes.push_back(0x06);
  // The length is one byte, so a class name can have at most 255 characters.
  aBytes.push_back(static_cast<Byte>(aClassName.size()));
  aBytes.insert(aBytes.end(), aClassName.begin(), aClassName.end());
}
// A bare name has no type byte in front, only its length and its characters; property names and
// identifiers share this layout.
void Name(TBytes& aBytes, const std::string& aName) {
  aBytes.push_back(static_cast<Byte>(aName.size()));
  aBytes.insert(aBytes.end(), aName.begin(), aName.end());
}
// A property is its name, the type byte 0x06, a length byte and the text. The cast would cut the
// length of a value over 255 bytes and spoil the rest of the stream, so sources used here must
// stay short.
void StringProp(TBytes& aBytes, const std::string& aName, const std::string& aValue) {
  Name(aBytes, aName);
  aBytes.push_back(0x06);
  aBytes.push_back(static_cast<Byte>(aValue.size()));
  aBytes.insert(aBytes.end(), aValue.begin(), aValue.end());
}
// Type byte 0x02 announces a one-byte integer: ChildType 17 becomes 09, the nine letters of the
// name, then 02 11.
void IntProp(TBytes& aBytes, const std::string& aName, Byte aValue) {
  Name(aBytes, aName);
  aBytes.push_back(0x02);
  aBytes.push_back(aValue);
}
// The type byte 0x09 is itself the value True, so no data follows it. A property that is False is
// left out of the stream altogether.
void TrueProp(TBytes& aBytes, const std::string& aName) {
  Name(aBytes, aName);
  aBytes.push_back(0x09);
}
// An identifier is laid out like a short string but under type byte 0x07, which is how an
// enumeration value such as ttProcedure differs from plain text.
void IdentProp(TBytes& aBytes, const std::string& aName, const std::string& aIdent) {
  Name(aBytes, aName);
  aBytes.push_back(0x07);
  Name(aBytes, aIdent);
}

// The "ProgramStream" data of Small, as stored before and after compiling.
TBytes LegacyStream(bool aCompiled = false) {
  TBytes b;
  Entry(b, "TvqVarProgram");
  IntProp(b, "ChildType", 17);
  StringProp(b, "ProgramName", "Globals");
  if (aCompiled) IdentProp(b, "ProgramType", "ttProcedure");
  StringProp(b, "Source", "procedure Globals;\r\nvar\r\n  X: Integer;\r\nbegin\r\nend;\r\n");
  if (!aCompiled) TrueProp(b, "SourceModified");
  // Ends the property list of this entry; the next byte starts another entry.
  b.push_back(0x00);
  Entry(b, "TvqEventHandler");
  StringProp(b, "ProgramName", "Label1OnGetText");
  if (aCompiled) IdentProp(b, "ProgramType", "ttProcedure");
  StringProp(b, "Source",
             "procedure Label1OnGetText(var Text: String);\r\nbegin\r\n  Text := 'x';\r\nend;\r\n");
  if (!aCompiled) TrueProp(b, "SourceModified");
  StringProp(b, "ComponentName", "Label1");
  StringProp(b, "EventName", "OnGetText");
  IntProp(b, "EventID", 40);
  // The first zero closes the handler's entry and the second one the whole list of programs.
  b.push_back(0x00);
  b.push_back(0x00);
  return b;
}

std::string Hex(const TBytes& aBytes) {
  std::string hex;
  // Room for two digits and the terminating zero that snprintf adds.
  char digits[3];
  for (Byte b : aBytes) {
    std::snprintf(digits, sizeof digits, "%02X", b);
    hex += digits;
  }
  return hex;
}

// A report text whose module carries aStream as its "ProgramStream" and the given wrappers.
std::string LegacyForm(const TBytes& aStream, const std::string& aWrappers = "") {
  // Properties come before nested objects in the text form, so the stream is placed ahead of the
  // wrappers. Each wrapper has to be a complete object block that ends with its own line break.
  return "object Report1: TkwReport\n  DeviceType = 'Screen'\n  UserName = 'Report1'\n"
         "  object kwTestLabel1: TkwTestLabel\n"
         "    UserName = 'Label1'\n  end\n  object vqCodeModule1: TvqCodeModule\n    ProgramStream = {" +
         Hex(aStream) + "}\n" + aWrappers + "  end\nend\n";
}

// Stored, loaded and stored again, then once more: the second store is a fixed point.
void RoundTrip(bool aLegacy, const TBytes& aDesigned, const TBytes& aReloaded) {
  Small s;
  // Stays in force until the function returns, so all three saves below use the same form.
  TLegacyScope legacy(aLegacy);
  const TBytes bytes = Save(s.report->Template());
  EXPECT_EQ(bytes, aDesigned) << ToText(bytes);
  // Starts without programs, so the two counted after the load can only come from the stored
  // bytes.
  Small loaded(false);
  Load(loaded.report->Template(), bytes);
  ASSERT_EQ(loaded.Module()->ProgramInfoCount(), 2);
  const TBytes again = Save(loaded.report->Template());
  // Differs from the first store because loading compiles the programs: they gain a program type
  // and lose the modified mark.
  EXPECT_EQ(again, aReloaded) << ToText(again);
  Small third(false);
  Load(third.report->Template(), again);
  // The third report starts out from compiled programs, so from here on storing must not change a
  // single byte.
  EXPECT_EQ(Save(third.report->Template()), again);
}

TEST(ProgramStorage, TheDefaultFormIsAWrapperPerProgram) {
  RoundTrip(false, FromText(DefaultForm(false)), FromText(DefaultForm(true)));
}

TEST(ProgramStorage, TheLegacyFormIsOneBinaryProperty) {
  RoundTrip(true, FromText(LegacyForm(LegacyStream())), FromText(LegacyForm(LegacyStream(true))));
}

TEST(ProgramStorage, ReadersAcceptIntegerPrefixesAndTheOlderHandlerName) {
  TBytes plain = LegacyStream();
  TBytes prefixed;
  // Integers of one, two and four bytes, each led by its type byte. The reader has to step over
  // the right number of bytes to land on the list start that follows.
  const TBytes prefixes[] = {{0x02, 0x07}, {0x03, 0x34, 0x12}, {0x04, 1, 2, 3, 4}};
  size_t entry = 0;
  // Copies the stream and puts an integer in front of each entry. A start counts only at offset 0
  // or right after a zero byte, so the same pair of bytes in the middle of other data is not taken
  // for one.
  for (size_t i = 0; i < plain.size(); ++i) {
    // Each entry starts with list start and a short string (0x01 0x06).
    if (plain[i] == 0x01 && i + 1 < plain.size() && plain[i + 1] == 0x06 &&
        (i == 0 || plain[i - 1] == 0x00)) {
      // The variable section, entry 0, gets 02 07 and the handler, entry 1, gets 03 34 12.
      const TBytes& p = prefixes[entry++ % 3];
      prefixed.insert(prefixed.end(), p.begin(), p.end());
    }
    prefixed.push_back(plain[i]);
  }
  // Proves that the scan found both entries; otherwise the load below would pass without testing
  // prefixes.
  ASSERT_EQ(entry, 2u);
  std::string text = LegacyForm(prefixed);
  // The type byte and the length are part of the searched text, so the replacement changes the
  // length from 15 to 21 together with the name.
  const std::string handler = Hex(TBytes{0x06, 15}) + Hex(TBytes{'T', 'v', 'q', 'E', 'v', 'e', 'n', 't', 'H',
                                                                 'a', 'n', 'd', 'l', 'e', 'r'});
  const std::string older =
      Hex(TBytes{0x06, 21}) + Hex(TBytes{'T', 'v', 'q', 'O', 'n', 'C', 'a', 'l', 'c', 'E', 'v',
                                         'e', 'n', 't', 'H', 'a', 'n', 'd', 'l', 'e', 'r'});
  // Editing the hex digits is enough because the text form gives the binary property no total
  // length. If the name were not found, replace would throw and the test would fail.
  text.replace(text.find(handler), handler.size(), older);
  Small loaded(false);
  Load(loaded.report->Template(), FromText(text));
  TvqCodeModule* m = loaded.Module();
  ASSERT_NE(m->GlobalVarProgram(), nullptr);
  // The variable section is held apart from the other programs, so of the two entries only the
  // handler is counted here.
  ASSERT_EQ(m->ProgramCount(), 1);
  ASSERT_TRUE(Is<TvqEventHandler>(m->Programs(0)));
  // The stream holds the component only by name; the load has to turn Label1 into the object of
  // the loaded report.
  EXPECT_EQ(static_cast<TvqEventHandler*>(m->Programs(0))->Component(),
            loaded.report->FindUserObject(u"Label1"));
}

TEST(ProgramStorage, APropertyStreamIsReadIntoAnEmptyModuleBeforeItsWrappers) {
  const std::string wrapper =
      "    object vqProgramInfo9: TvqProgramInfo\n      vqClassName = 'TvqProgram'\n"
      "      vqProgram.ProgramName = 'Extra'\n      vqProgram.Source = 'procedure Extra;'\n    end\n";
  Small loaded(false);
  // Two programs come from the property stream and a third from the wrapper.
  Load(loaded.report->Template(), FromText(LegacyForm(LegacyStream(), wrapper)));
  std::vector<TvqProgram*> all;
  loaded.Module()->GetAllPrograms(all);
  ASSERT_EQ(all.size(), 3u);
  // Index 0 is the handler from the stream, so finding Extra at index 1 shows that the wrapper was
  // added after the stream and did not replace it.
  EXPECT_EQ(Text(loaded.Module()->Programs(1)->ProgramName()), "Extra");
  EXPECT_FALSE(loaded.Module()->Programs(1)->Reading());
}

TEST(ProgramStorage, UnknownClassesAndRefusedProgramsEndTheRead) {
  // Runs the reader alone over some bytes and returns "read" when it gets to the end, or else the
  // message of the error that stopped it.
  auto read = [](const TBytes& aBytes, bool aAccept) {
    TMemoryStream stream;
    stream.WriteBuffer(aBytes.data(), static_cast<Int64>(aBytes.size()));
    stream.SetPosition(0);
    TvqProgramReader reader(&stream, 4096);
    struct Taker {
      bool accept;
      std::vector<TvqProgram*> taken;
      // Called for each program read. The message is set in both cases, but it should surface only
      // when the program is refused.
      void Take(TObject*, TvqProgram* aProgram, bool& aIsValid, String& aMessage) {
        aIsValid = accept;
        aMessage = u"refused";
        // An accepted program belongs to the taker from here on and a refused one does not, so
        // only accepted ones are listed for freeing.
        if (accept) taken.push_back(aProgram);
      }
    } taker{aAccept, {}};
    reader.SetOnReadProgram(TvqReadProgramEvent::Bind<&Taker::Take>(&taker));
    std::string outcome = "read";
    try {
      reader.ReadPrograms();
    } catch (const EReadError& e) {
      outcome = Text(e.Message());
    }
    // Comes after the catch, so programs accepted before an error are freed as well.
    for (TvqProgram* p : taker.taken) p->Free();
    return outcome;
  };
  // A well-formed stream in all but its class name, and the taker would accept it, so the error
  // can only come from the class lookup.
  TBytes unknown;
  Entry(unknown, "TvqMacro");
  StringProp(unknown, "ProgramName", "M");
  unknown.push_back(0x00);
  unknown.push_back(0x00);
  EXPECT_EQ(read(unknown, true), "Unknown program class TvqMacro");
  // The refusal's own message becomes the text of the read error.
  EXPECT_EQ(read(LegacyStream(), false), "refused");
  EXPECT_EQ(read(LegacyStream(), true), "read");
}

TEST(ProgramStorage, TheLegacySwitchDecidesTheFormWritten) {
  Small s;
  const std::string plain = ToText(Save(s.report->Template()));
  EXPECT_EQ(plain.find("ProgramStream"), std::string::npos);
  // Begins only after the first save, so the same unchanged report is written once in each form.
  TLegacyScope legacy(true);
  const std::string legacyText = ToText(Save(s.report->Template()));
  EXPECT_EQ(legacyText.find("TvqProgramInfo"), std::string::npos);
}

TEST(ProgramStorage, ImportedHandlersMustFindTheirComponent) {
  for (bool handle : {true, false}) {
    Small s;
    auto* ghost = NewObject<TvqEventHandler>();
    ghost->SetEventName(u"OnGetText");
    // The report has no object of this name, so the import has to report this handler while the
    // one for Label1 is in order.
    ghost->SetComponentName(u"Ghost");
    ghost->SetCodeModule(s.module);
    // Keeps the message and answers whether the error counts as handled, which decides if the
    // import goes on or ends.
    struct Handling {
      bool handle;
      std::string text;
      void OnLoadError(TObject*, TReader*, const String& aMessage, bool& aHandled) {
        text = Text(aMessage);
        aHandled = handle;
      }
    } handling{handle, {}};
    s.module->Template()->SetOnLoadError(TkwTemplateLoadErrorEvent::Bind<&Handling::OnLoadError>(&handling));
    if (handle) {
      s.module->Template()->LoadCallback(s.module);
      // Two programs were present before the import, so one left means that only the handler
      // without a component was dropped.
      EXPECT_EQ(s.module->ProgramCount(), 1) << "the handler of Label1 stays";
    } else {
      try {
        s.module->Template()->LoadCallback(s.module);
        ADD_FAILURE() << "no error";
      } catch (const ETemplateLoadError& e) {
        // An unhandled error ends the import with this general message; the detailed one has gone
        // to the event.
        EXPECT_EQ(Text(e.Message()), "Unable to import code module.");
      }
    }
    // Checked for both answers, since the event is asked before the outcome is decided.
    EXPECT_EQ(handling.text, "Unable to import OnGetText code for Ghost, no object with this name found.");
  }
  Small s(false);
  EXPECT_EQ(Text(s.module->Template()->DefaultFileExt()), "ctm");
  EXPECT_EQ(Text(s.module->Template()->FileFilter()), "Talvo code module files (*.ctm)|*.ctm");
}

// Mutations of a valid stream: bytes changed, cut, doubled or dropped.
TBytes Mutate(const TBytes& aBytes, std::mt19937& aRandom) {
  TBytes b = aBytes;
  const int edits = 1 + static_cast<int>(aRandom() % 4);
  // One to four edits, ended early once a cut or a drop has emptied the bytes, because an offset
  // modulo zero is undefined.
  for (int e = 0; e < edits && !b.empty(); ++e) {
    const size_t at = aRandom() % b.size();
    switch (aRandom() % 4) {
      case 0:
        // Keeps the low eight bits of the random number, which may happen to equal the old byte.
        b[at] = static_cast<Byte>(aRandom());
        break;
      case 1:
        // Keeps the bytes before the chosen offset; offset 0 leaves an empty stream.
        b.resize(at);
        break;
      case 2:
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), b[at]);
        break;
      default:
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(at));
        break;
    }
  }
  return b;
}

TEST(ProgramStorage, MutatedStreamsFailCleanly) {
  // The standard fixes the sequence of this generator for a given seed, so a failing round can be
  // repeated exactly.
  std::mt19937 random(18);
  const TBytes legacy = FromText(LegacyForm(LegacyStream()));
  Small source;
  // Saved with the switch off, which gives the wrapper form.
  const TBytes wrapped = Save(source.report->Template());
  int loaded = 0;
  for (int round = 0; round < 600; ++round) {
    // Even rounds change the wrapper form and odd rounds the legacy form.
    const TBytes& seed = round % 2 ? legacy : wrapped;
    // A fresh report for each round, so what a broken load leaves behind cannot influence the next
    // one.
    Small target(false);
    try {
      Load(target.report->Template(), Mutate(seed, random));
      // Reached only when the load did not throw. Only the library's own exceptions are caught;
      // any other kind fails the test.
      ++loaded;
    } catch (const Exception&) {
    }
  }
  // Feeds the program reader directly, so each mutation hits program data and not the report
  // around it.
  for (int round = 0; round < 600; ++round) {
    const TBytes bytes = Mutate(LegacyStream(), random);
    TMemoryStream stream;
    if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    stream.SetPosition(0);
    TvqProgramReader reader(&stream, 4096);
    try {
      reader.ReadPrograms();  // nobody takes the programs: each is freed as soon as it is read
    } catch (const Exception&) {
    }
  }
  // If every load failed, the loop would no longer show that the readers get past damage, only
  // that they reject everything.
  EXPECT_GT(loaded, 0) << "some mutations still load";
}

}  // namespace
}  // namespace quillary
