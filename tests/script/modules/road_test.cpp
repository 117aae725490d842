// The road of a report that prints and runs its authors' Talvo code, driven from a template stored
// in bytes (the default stored form, then the legacy one): loading binds the handlers, print start
// runs the global programs, the label's text event runs its handler, print end runs the destroy
// program; run and compile errors, renaming and freeing the component, load errors, a sub-report's
// handler and a code file.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/kwUtilsHost.h"
#include "platform/os/dialogs.h"
#include "platform/os/main_thread.h"
#include "reportlib/reportlib.h"
#include "script/scriptlib.h"

namespace quillary {
namespace {

// Puts a CR before each LF, so "a\nb" becomes "a\r\nb". Pass text with bare newlines only: a
// source that already holds "\r\n" would come out with "\r\r\n". Expected sources go through the
// same function, so both sides of a comparison get the same line ends.
String Lines(const std::string& aText) {
  std::string crlf;
  for (char c : aText) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return UTF8ToString(crlf);
}

// Turns the library's string into UTF-8 bytes, so that gtest can compare it with plain literals
// and print it when a check fails.
std::string Text(const String& aText) {
  return UTF8Encode(aText);
}

// The user name is set before the parent, so the component already bears its final name when it
// joins aParent. T must be constructible through kwComponentCreate and offer SetUserName and
// SetParent.
template <class T>
T* Add(TkwRelative* aParent, const char16_t* aUserName) {
  T* c = kwComponentCreate<T>(aParent);
  c->SetUserName(aUserName);
  c->SetParent(aParent);
  return c;
}

// The variables, create and destroy sections go in through setters of their own. Other child
// types, constants among them, take the general way of SetTheChildType followed by SetCodeModule.
TvqProgram* AddProgram(TvqCodeModule* aModule, TvqProgram* aProgram, Integer aChildType,
                       const char16_t* aName, const std::string& aSource) {
  aProgram->SetProgramName(aName);
  if (aChildType == vqctGlobalVariables)
    aModule->SetGlobalVarProgram(aProgram);
  else if (aChildType == vqctGlobalCreate)
    aModule->SetGlobalCreateProgram(aProgram);
  else if (aChildType == vqctGlobalDestroy)
    aModule->SetGlobalDestroyProgram(aProgram);
  else {
    // The type comes before the module, because the module files a program by its child type when
    // the program joins it.
    aProgram->SetTheChildType(aChildType);
    aProgram->SetCodeModule(aModule);
  }
  // The source is set last, when the program already belongs to the module; aSource is the whole
  // program text, header included.
  aProgram->SetSource(Lines(aSource));
  return aProgram;
}

// Only declares the names. Until the create program has run, Prefix reads as an empty string and
// Count + 1 gives 1.
const std::string kGlobals = "procedure Globals;\nvar\n  Prefix: String;\n  Count: Variant;\nbegin\nend;\n";
// The '#' shows up in the label's text, which makes it visible there whether this program has run.
const std::string kCreate = "procedure Create;\nbegin\n  Prefix := '#';\n  Count := 0;\nend;\n";
// Leaves its mark in the caption. 'closed' is no number either, so Label1's handler cannot run
// again until a test puts a numeric caption back.
const std::string kDestroy = "procedure Destroy;\nbegin\n  Label1.Caption := 'closed';\nend;\n";
// The trailing blank separates the greeting from the pipeline's name: '#' + 'Hi ' + 'Customers' +
// ' ' + 1 gives "#Hi Customers 1".
const std::string kGreeting = "function Greeting: String;\nbegin\n  Result := 'Hi ';\nend;\n";
// The caption goes through a variant into an integer: a caption that is no number fails the run.
const std::string kLabel1Body =
    "var\n  V: Variant;\n  N: Integer;\nbegin\n  V := Label1.Caption;\n  N := V;\n  Count := Count + 1;\n"
    "  Text := Prefix + Greeting + Customers.UserName + ' ' + Count;\nend;\n";
// Prefix is not declared in the sub-report's module, so this compiles only if the name is looked
// up in the main module as well.
const std::string kLabel2Body = "begin\n  Text := Prefix + 'sub';\nend;\n";

// A form owning a report and a data pipeline "Customers"; the report holds Label1, its module and
// SubReport1 (ChildReport with Label2 and a module of its own).
struct Form {
  // Must stay the first member: the two below are created with form.get() as their owner, and
  // their raw pointers are good only as long as the form lives.
  TOwned<TComponent> form{NewObject<TComponent>(nullptr)};
  TkwReport* report = NewObject<TkwReport>(form.get());
  TkwDataPipeline* customers = NewObject<TkwDataPipeline>(form.get());

  // The pipeline's Name and UserName differ on purpose of the scripts: these write Customers, the
  // user name, and never Pipeline1.
  Form() {
    report->SetName(u"Report1");
    customers->SetName(u"Pipeline1");
    customers->SetUserName(u"Customers");
  }
  // Asked from the report on each call and not kept, since in the loading tests the module comes
  // into being only with the template.
  TvqCodeModule* Module() const { return vqGetCodeModule(report); }
  // The cast is unchecked, so aUserName must belong to a TkwTestLabel. Asking the main report also
  // reaches Label2, which sits in the child report.
  TkwTestLabel* Label(const char16_t* aUserName) const {
    return static_cast<TkwTestLabel*>(report->FindUserObject(aUserName));
  }
  // A handler's program name is the component's user name followed by the event name, as in
  // "Label1OnGetText". The cast is unchecked, so the name must be that of a handler; a name not
  // found stays null.
  TvqEventHandler* Handler(TvqCodeModule* aModule, const String& aName) const {
    return static_cast<TvqEventHandler*>(aModule->FindProgram(aName));
  }
  // Gives the first module below the main report, or null when the list is empty. The designed
  // report has just one.
  TvqCodeModule* SubModule() const {
    TStringList list;
    vqBuildChildCodeModuleList(report, &list);
    return list.Count() > 0 ? static_cast<TvqCodeModule*>(list.Objects(0)) : nullptr;
  }
  // Returns "?" for an undeclared name, so that a missing variable cannot be mistaken for one that
  // is declared but still empty. The module must have a variables program, as it is used without a
  // check.
  String Global(const char16_t* aName) const {
    TvqFound found;
    if (!Module()->GlobalVarProgram()->IsLocalVar(aName, found)) return u"?";
    return found->GetValue()->AsString();
  }
  // To the report and every sub-report, as a print sends it.
  void Send(Integer aEventID) {
    TStringList subReports;
    report->GetSubReports(&subReports);
    // The main report comes first: its create program has to set Prefix before a sub-report's code
    // reads it.
    report->SendEventNotify(report, aEventID, nullptr);
    for (Integer i = 0; i < subReports.Count(); ++i) {
      auto* r = static_cast<TkwCustomReport*>(subReports.Objects(i));
      r->SendEventNotify(r, aEventID, nullptr);
    }
  }
};

// The report as the designer leaves it, with the given extra step before it is stored.
TBytes Design(bool aLegacy, void (*aExtra)(Form&, TvqCodeModule*) = nullptr) {
  // This form dies at the end of the function. Only the bytes get out, so a test that loads them
  // cannot lean on an object of the design.
  Form f;
  TkwTestLabel* label1 = Add<TkwTestLabel>(f.report, u"Label1");
  // Has to be numeric, because Label1's handler converts the caption to an integer on each run.
  label1->SetCaption(u"7");
  auto* module = TkwReportModule::NewForReport<TvqCodeModule>(f.report);
  AddProgram(module, NewObject<TvqVarProgram>(), vqctGlobalVariables, u"Globals", kGlobals);
  AddProgram(module, NewObject<TvqProgram>(), vqctGlobalCreate, u"Create", kCreate);
  AddProgram(module, NewObject<TvqProgram>(), vqctGlobalDestroy, u"Destroy", kDestroy);
  AddProgram(module, NewObject<TvqProgram>(), vqctGlobalProgram, u"Greeting", kGreeting);
  TvqEventHandler* handler = module->CreateEventHandler(label1, u"OnGetText");
  // GetDeclaration yields the header line with its line end, here "procedure Label1OnGetText(var
  // Text: String);", so the body constant starts directly at "var".
  handler->SetSource(handler->GetDeclaration() + Lines(kLabel1Body));
  // Loading must work the id out afresh: the loading test expects kwGetTextEventID and not this
  // number.
  handler->SetEventID(99);  // a stale stored id
  auto* sub = Add<TkwSubReport>(f.report, u"SubReport1");
  TkwChildReport* child = sub->CreateReport();
  TkwTestLabel* label2 = Add<TkwTestLabel>(child, u"Label2");
  auto* subModule = TkwReportModule::NewForReport<TvqCodeModule>(child);
  TvqEventHandler* handler2 = subModule->CreateEventHandler(label2, u"OnGetText");
  handler2->SetSource(handler2->GetDeclaration() + Lines(kLabel2Body));
  // Runs when the report is complete but before it is written, so whatever it changes ends up in
  // the bytes.
  if (aExtra) aExtra(f, module);
  // The storage switch is static and so shared by all modules. The destructor turns it off even if
  // saving throws, which keeps later tests on the default form. Since it is off again when Design
  // returns, legacy bytes are also loaded with the switch off, and the reader has to recognise the
  // form by itself.
  struct TLegacy {
    explicit TLegacy(bool aOn) { TvqCodeModule::SetLegacyStorage(aOn); }
    ~TLegacy() { TvqCodeModule::SetLegacyStorage(false); }
  } legacy(aLegacy);
  TMemoryStream stream;
  f.report->Template()->SaveToStream(&stream);
  return stream.Bytes();
}

// Serves a report's template as well as a module's own, which is how the code file test imports
// code alone.
void Load(TkwTemplate* aTemplate, const TBytes& aBytes) {
  TMemoryStream stream;
  stream.WriteBuffer(aBytes.data(), static_cast<Int64>(aBytes.size()));
  // Writing leaves the position at the end of the stream; without the rewind the template would
  // find nothing to read.
  stream.SetPosition(0);
  aTemplate->LoadFromStream(&stream);
}

// Marks every load error handled, remembering the texts.
struct LoadErrors {
  std::vector<std::string> texts;
  // With false the text is still recorded but the error is reported as unhandled, and the tests
  // then expect the load to throw ETemplateLoadError.
  bool handle = true;
  void OnLoadError(TObject*, TReader*, const String& aMessage, bool& aHandled) {
    texts.push_back(Text(aMessage));
    aHandled = handle;
  }
  // The event holds a pointer to this object, so it must stay alive and in place while the
  // template may load. One recorder can be attached to several templates.
  void Attach(TkwTemplate* aTemplate) {
    aTemplate->SetOnLoadError(TkwTemplateLoadErrorEvent::Bind<&LoadErrors::OnLoadError>(this));
  }
};

// Returns the message of an ECodeError, or "no error" when the step ends normally, so a missing
// exception shows up as a text mismatch. Exceptions of other types pass through to gtest.
std::string CodeErrorOf(const std::function<void()>& aStep) {
  try {
    aStep();
  } catch (const ECodeError& e) {
    return Text(e.Message());
  }
  return "no error";
}

// The parameter picks the stored form: true for legacy, false for the default. A test gets its own
// form, loaded from a design made just for it.
class Road : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { Load(f.report->Template(), Design(GetParam())); }
  Form f;
};

TEST_P(Road, LoadingBindsTheHandlersAndKeepsTheSources) {
  TvqCodeModule* module = f.Module();
  ASSERT_NE(module, nullptr);
  TvqEventHandler* handler = f.Handler(module, u"Label1OnGetText");
  ASSERT_NE(handler, nullptr);
  // Binding has three parts: the component found by name, the id of its event, and the listener
  // subscribed to that id. Without the last one the handler would exist but not be run.
  EXPECT_EQ(handler->Component(), f.Label(u"Label1"));
  EXPECT_EQ(handler->EventID(), kwGetTextEventID);
  EXPECT_TRUE(handler->Listener()->EventNotifies().Contains(kwGetTextEventID));
  EXPECT_EQ(Text(handler->Source()),
            Text(Lines("procedure Label1OnGetText(var Text: String);\n" + kLabel1Body)));
  EXPECT_EQ(Text(module->GlobalVarProgram()->Source()), Text(Lines(kGlobals)));
  EXPECT_EQ(Text(module->FindGlobalProgram(u"Greeting")->Source()), Text(Lines(kGreeting)));
  // Globals, Create, Destroy, Greeting and the label's handler: one wrapper for each program.
  ASSERT_EQ(module->ProgramInfoCount(), 5);
  for (Integer i = 0; i < module->ProgramInfoCount(); ++i)
    EXPECT_EQ(Text(module->GetProgramInfoForIndex(i)->Name()), "vqProgramInfo" + std::to_string(i + 1));
  // Wrapper numbers run on across modules: the main module uses 1 to 5, so the sub-report's single
  // handler gets 6.
  EXPECT_EQ(Text(f.SubModule()->GetProgramInfoForIndex(0)->Name()), "vqProgramInfo6");
}

TEST_P(Road, PrintStartRunsTheGlobalsOnceAndTheHandlerBuildsTheText) {
  TkwTestLabel* label1 = f.Label(u"Label1");
  std::vector<TkwOperationType> pipelineNotices;
  struct Recorder {
    std::vector<TkwOperationType>* log;
    void Notice(TObject*, TkwCommunicator*, TkwOperationType aOperation) { log->push_back(aOperation); }
  } recorder{&pipelineNotices};
  f.report->PipelineCommunicator()->SetOnNotify(TkwNotifyEvent::Bind<&Recorder::Notice>(&recorder));

  // Compiled on load; the globals are set only by the create program.
  EXPECT_EQ(Text(label1->DoGetText()), "Hi Customers 1");
  // The call above has already raised Count to 1. The create program sets it back to 0, which is
  // why the next text ends in 1 again and now starts with '#'.
  f.Send(kwPrintStartEventID);
  EXPECT_EQ(Text(f.Global(u"Prefix")), "#");
  EXPECT_EQ(Text(label1->DoGetText()), "#Hi Customers 1");
  EXPECT_EQ(Text(label1->DoGetText()), "#Hi Customers 2");
  f.Send(kwPrintStartEventID);  // no print end came between: nothing runs again
  EXPECT_EQ(Text(label1->DoGetText()), "#Hi Customers 3");

  // The pipeline named during the build is connected to the report.
  f.Send(kwConnectPipelinesEventID);
  ASSERT_EQ(f.Module()->DataPipelineList()->Count(), 1);
  EXPECT_EQ(f.Module()->DataPipelineList()->GetPipeline(0), f.customers);
  // Just one notice in the whole test so far: the pipeline is reported as new once, although two
  // print starts came before.
  EXPECT_EQ(pipelineNotices, std::vector<TkwOperationType>{kwopNew});

  f.Send(kwPrintEndEventID);
  EXPECT_EQ(Text(label1->Caption()), "closed");
  // Puts a different caption back, so that a second run of the destroy program would show by
  // writing 'closed' over it.
  label1->SetCaption(u"7");
  f.Send(kwPrintEndEventID);
  EXPECT_EQ(Text(label1->Caption()), "7") << "the destroy program runs once per print";
  // The recorder is a local of this test while the report lives on in the fixture, so the binding
  // must go first.
  f.report->PipelineCommunicator()->SetOnNotify(nullptr);
}

TEST_P(Road, ARunErrorFailsOneDeliveryOnly) {
  TkwTestLabel* label1 = f.Label(u"Label1");
  f.Send(kwPrintStartEventID);
  EXPECT_EQ(Text(label1->DoGetText()), "#Hi Customers 1");
  // The handler stops at N := V, which stands before Count := Count + 1. Count therefore stays at
  // 1, and the next good run gives 2.
  label1->SetCaption(u"seven");
  EXPECT_EQ(CodeErrorOf([&] { label1->DoGetText(); }),
            "Could not run program: Label1OnGetText\r\n"
            "Could not convert variant of type (UnicodeString) into type (Integer)");
  // The busy mark has to be cleared on the way out of a failed run too, or the handler could not
  // take the next event.
  EXPECT_FALSE(f.Handler(f.Module(), u"Label1OnGetText")->Busy());
  label1->SetCaption(u"7");
  EXPECT_EQ(Text(label1->DoGetText()), "#Hi Customers 2") << "the failed run changed nothing";
}

TEST_P(Road, ACompileErrorNamesTheProgramAndRunsNoGlobalProgram) {
  TvqEventHandler* handler = f.Handler(f.Module(), u"Label1OnGetText");
  const String good = handler->Source();
  // Replaces only the statements and keeps the header. Missing is declared nowhere, and the error
  // surfaces at print start, when the changed program is compiled again.
  handler->SetBodyText(u"  Text := Missing;");
  try {
    f.Send(kwPrintStartEventID);
    FAIL() << "print start went through";
  } catch (const ECodeError& e) {
    EXPECT_EQ(Text(e.Message()), "Could not compile program: Label1OnGetText");
    EXPECT_EQ(Text(e.ProgramName()), "Label1OnGetText");
    EXPECT_EQ(e.TalvoProgram(), handler);
    EXPECT_EQ(e.ProgramCode(), handler->Source());
  }
  EXPECT_EQ(Text(f.Global(u"Prefix")), "") << "the create program did not run";
  EXPECT_FALSE(f.Module()->CreateExecuted());
  // A print start that failed must not count as done: with the source repaired, the next one
  // compiles and runs the create program.
  handler->SetSource(good);
  f.Send(kwPrintStartEventID);
  EXPECT_EQ(Text(f.Label(u"Label1")->DoGetText()), "#Hi Customers 1");
}

TEST_P(Road, TheHandlerFollowsItsComponent) {
  TvqCodeModule* module = f.Module();
  TkwTestLabel* label1 = f.Label(u"Label1");
  TvqEventHandler* handler = f.Handler(module, u"Label1OnGetText");
  // The program name and the header line are built from the user name, so both change, while the
  // body stays as it was.
  label1->SetUserName(u"Total");
  EXPECT_EQ(Text(handler->ProgramName()), "TotalOnGetText");
  EXPECT_EQ(Text(handler->Source()),
            Text(Lines("procedure TotalOnGetText(var Text: String);\n" + kLabel1Body)));
  const Integer programs = module->ProgramCount();
  const Integer wrappers = module->ProgramInfoCount();
  // Takes the handler and its wrapper along. Both label1 and handler dangle from here on, so the
  // checks go by counts and by name.
  label1->Free();
  EXPECT_EQ(module->ProgramCount(), programs - 1);
  EXPECT_EQ(module->ProgramInfoCount(), wrappers - 1);
  EXPECT_EQ(module->FindProgram(u"TotalOnGetText"), nullptr);
}

TEST_P(Road, ASubReportsHandlerUsesAGlobalOfTheMainModule) {
  TvqCodeModule* sub = f.SubModule();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->GetParentCodeModule(), f.Module());
  f.Send(kwPrintStartEventID);
  // '#' comes from the main module's create program, so print start has to be sent before the text
  // is asked for.
  EXPECT_EQ(Text(f.Label(u"Label2")->DoGetText()), "#sub");
}

TEST_P(Road, ACodeFileImportedWithoutTheComponentDropsTheHandlerOnlyWhenHandled) {
  TMemoryStream file;
  // The module's template holds the code without the report's components, so a report that imports
  // it must supply a Label1 of its own.
  f.Module()->Template()->SaveToStream(&file);
  const TBytes code = file.Bytes();
  for (bool handle : {true, false}) {
    SCOPED_TRACE(handle ? "handled" : "not handled");
    Form other;
    auto* module = TkwReportModule::NewForReport<TvqCodeModule>(other.report);
    LoadErrors errors;
    errors.handle = handle;
    // Attached to the report's template and to the module's, so the text is recorded whichever of
    // the two raises the error.
    errors.Attach(other.report->Template());
    errors.Attach(module->Template());
    if (handle) {
      Load(module->Template(), code);
      // Counts ordinary programs and handlers only. The label's handler is dropped, while Greeting
      // and the variables section, which need no component, are kept.
      EXPECT_EQ(module->ProgramCount(), 0);
      EXPECT_EQ(module->GetGlobalProgramCount(), 1);
      EXPECT_NE(module->GlobalVarProgram(), nullptr);
      ASSERT_FALSE(errors.texts.empty());
      EXPECT_EQ(errors.texts[0], "Unable to load OnGetText code for Label1, no object with this name found.");
    } else {
      EXPECT_THROW(Load(module->Template(), code), ETemplateLoadError);
    }
  }
}

// Runs each Road test twice and ends the test names in Default or Legacy, so a failure tells which
// stored form broke.
INSTANTIATE_TEST_SUITE_P(StoredForms, Road, ::testing::Values(false, true),
                         [](const auto& aInfo) { return aInfo.param ? "Legacy" : "Default"; });

TEST(RoadLoad, AHandlerForAMissingComponentIsOfferedToLoadError) {
  const TBytes bytes = Design(false, [](Form& aForm, TvqCodeModule* aModule) {
    // The handler is created on a label that exists, as creation needs a component, and is then
    // pointed at a name nobody bears.
    TvqEventHandler* ghost = aModule->CreateEventHandler(aForm.Label(u"Label1"), u"OnValidate");
    ghost->SetComponentName(u"Ghost");
  });
  for (bool handle : {true, false}) {
    SCOPED_TRACE(handle ? "handled" : "not handled");
    Form f;
    LoadErrors errors;
    errors.handle = handle;
    errors.Attach(f.report->Template());
    if (handle) {
      Load(f.report->Template(), bytes);
      // The whole list is compared: the one unbound handler is reported once, and Label1's own
      // handler causes no error.
      EXPECT_EQ(errors.texts,
                std::vector<std::string>{"Unable to load OnValidate code for Ghost, no object with "
                                         "this name found."});
      EXPECT_EQ(f.Module()->FindProgram(u"GhostOnValidate"), nullptr);
      EXPECT_NE(f.Module()->FindProgram(u"Label1OnGetText"), nullptr);
    } else {
      try {
        Load(f.report->Template(), bytes);
        FAIL() << "the load went through";
      } catch (const ETemplateLoadError& e) {
        EXPECT_EQ(Text(e.Message()),
                  "Unable to load OnValidate code for Ghost, no object with this name found.");
      }
    }
  }
}

TEST(RoadLoad, AWholePrintSendsTheEventsToEveryModule) {
  Form f;
  Load(f.report->Template(), Design(false));
  f.report->Print();
  EXPECT_EQ(Text(f.Label(u"Label1")->Caption()), "closed");
  // Print end clears the flag in both modules, which lets the next print start run the create
  // programs again.
  EXPECT_FALSE(f.Module()->CreateExecuted());
  EXPECT_FALSE(f.SubModule()->CreateExecuted());
}

// Remembers each message and the thread that showed it.
class TThreadRecordingDialogs : public IDialogService {
 public:
  // Answers at once instead of opening a window. The two lists grow together, so entry i of
  // Threads belongs to entry i of Messages.
  TModalResult MessageDialog(const TMessageDialogRequest& aRequest) override {
    Messages.push_back(Text(aRequest.Message));
    Threads.push_back(std::this_thread::get_id());
    return mrOk;
  }
  std::vector<std::string> Messages;
  std::vector<std::thread::id> Threads;
};

TEST(RoadLoad, APrintOnAWorkerThreadShowsMessagesOnTheMainThread) {
  const TBytes bytes = Design(false, [](Form& aForm, TvqCodeModule* aModule) {
    TvqEventHandler* h = aModule->GetEventHandlerForComponent(aForm.Label(u"Label1"), u"OnGetText");
    // Appended after the assignment, so each message shows the finished text and can be compared
    // with what the label returned.
    h->SetBodyText(h->GetBodyText() + u"\r\n  ShowMessage(Text);");
  });
  Form f;
  Load(f.report->Template(), bytes);
  TThreadRecordingDialogs dialogs;
  SetDialogService(&dialogs);
  // The pages are generated on the worker: the label's text is asked for there.
  struct Pages {
    TkwTestLabel* label;
    std::vector<std::string> texts;
    // Asks twice within one print, so Count goes 1, 2 and two messages are shown.
    void Event(TObject*, TkwCommunicator*, Integer, TvqParamList*) {
      texts.push_back(Text(label->DoGetText()));
      texts.push_back(Text(label->DoGetText()));
    }
  } pages{f.Label(u"Label1"), {}};
  TOwned<TkwCommunicator> generator(NewObject<TkwCommunicator>(nullptr));
  TkwEvents events;
  // The communicator listens to this one event, so Pages::Event is not called for print start or
  // print end.
  events.Include(kwGeneratePagesEventID);
  generator->SetEventNotifies(events);
  generator->SetOnEventNotify(TkwEventNotifyEvent::Bind<&Pages::Event>(&pages));
  f.report->AddEventNotify(generator.get());

  // Set by the worker and polled below. The main thread cannot simply join: the messages are shown
  // from CheckSynchronize, so it must keep calling that while the worker prints.
  std::atomic<bool> done{false};
  std::string failure;
  std::thread worker([&] {
    kwBeginBackgroundPrinting();
    try {
      f.report->Print();
    } catch (const Exception& e) {
      // Keeping the error here lets the worker go on to end background printing and set done;
      // otherwise the polling loop would not finish. The main thread reads the text only after the
      // join.
      failure = Text(e.Message());
    }
    kwEndBackgroundPrinting();
    done = true;
  });
  while (!done) CheckSynchronize(10);
  worker.join();
  // Picks up whatever was queued between the last pass of the loop and the end of the worker.
  CheckSynchronize(0);
  // The service is a pointer to a local of this test and must be taken back before that local
  // goes; the generator is removed from the report for the same reason.
  SetDialogService(nullptr);
  f.report->RemoveEventNotify(generator.get());

  EXPECT_EQ(failure, "");
  EXPECT_EQ(pages.texts, (std::vector<std::string>{"#Hi Customers 1", "#Hi Customers 2"}));
  EXPECT_EQ(dialogs.Messages, pages.texts);
  for (std::thread::id id : dialogs.Threads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(Text(f.Label(u"Label1")->Caption()), "closed");
}

}  // namespace
}  // namespace quillary
