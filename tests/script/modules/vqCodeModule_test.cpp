// Event handlers and code modules on a report built in memory: declarations and shells, delivery
// (var parameters, re-entry, mismatched headers, the component freed during a run), filing and the
// list arithmetic, lookups across modules, fix-up rules and the destruction path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reportlib/reportlib.h"
#include "script/scriptlib.h"

namespace quillary {
namespace {

// Script sources here are written with bare newlines and stored with CRLF; expected texts in this
// file spell out "\r\n" themselves.
String Lines(const std::string& aText) {
  std::string crlf;
  for (char c : aText) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return UTF8ToString(crlf);
}

// UTF-8 form of a library string, for comparing with literals and for readable failures.
std::string Text(const String& aText) {
  return UTF8Encode(aText);
}

// Names the component before it joins the parent, so that scripts and handler names can refer to
// it by aUserName from the start.
template <class T>
T* Add(TkwRelative* aParent, const char16_t* aUserName) {
  T* c = kwComponentCreate<T>(aParent);
  c->SetUserName(aUserName);
  c->SetParent(aParent);
  return c;
}

// The smallest report that can run code: one label and one module, with no form around it. The
// members are initialised in the order written, and label and module both need the report, so
// report must stay first.
struct Fixture {
  TOwned<TkwReport> report{NewObject<TkwReport>(nullptr)};
  TkwTestLabel* label = Add<TkwTestLabel>(report.get(), u"Label1");
  TvqCodeModule* module = TkwReportModule::NewForReport<TvqCodeModule>(report.get());

  Fixture() { report->SetName(u"Report1"); }

  // Makes a handler that is ready to fire, without a print start. aBody starts after the header,
  // which GetDeclaration supplies. Use it once per event: CreateEventHandler returns null for an
  // event that already has a handler, and the result is used unchecked.
  TvqEventHandler* Handler(const char16_t* aEvent, const std::string& aBody) {
    TvqEventHandler* h = module->CreateEventHandler(label, aEvent);
    h->SetSource(h->GetDeclaration() + Lines(aBody));
    module->CompileProgram(h, false, true);
    return h;
  }
  // The child type picks the class and must be set before SetCodeModule, which files the program
  // by it; 0 makes an ordinary program. The program is not compiled here. No name is given either:
  // error texts use the one in the source's header, such as D for "procedure D;".
  TvqProgram* Global(Integer aChildType, const std::string& aSource) {
    TvqProgram* p = aChildType == vqctGlobalVariables   ? NewObject<TvqVarProgram>()
                    : aChildType == vqctGlobalConstants ? NewObject<TvqConstProgram>()
                                                        : NewObject<TvqProgram>();
    p->SetTheChildType(aChildType);
    p->SetSource(Lines(aSource));
    p->SetCodeModule(module);
    return p;
  }
};

TEST(EventHandler, DeclarationsAndShellsFollowTheEventsRecord) {
  Fixture f;
  // The event's record decides the shape: a var parameter gives a procedure, here with the
  // assignment to Text already begun, while OnValidate below has a Boolean result and becomes a
  // function.
  TvqEventHandler* text = f.module->CreateEventHandler(f.label, u"OnGetText");
  EXPECT_EQ(Text(text->Source()),
            "procedure Label1OnGetText(var Text: String);\r\nbegin\r\n\r\n  Text := \r\n\r\nend;\r\n");
  TvqEventHandler* validate = f.module->CreateEventHandler(f.label, u"OnValidate");
  EXPECT_EQ(Text(validate->Source()),
            "function Label1OnValidate(const Value: String):Boolean;\r\nbegin\r\n\r\nend;\r\n");
  EXPECT_EQ(f.module->CreateEventHandler(f.label, u"OnGetText"), nullptr) << "one handler per event";
  EXPECT_EQ(f.module->GetEventHandlerForComponent(f.label, u"OnValidate"), validate);
  EXPECT_EQ(f.module->GetEventHandlerForComponent(f.label, u"onvalidate"), nullptr)
      << "event names are exact";

  // An event without parameters: a bare procedure.
  TOwned<TkwReport> other(NewObject<TkwReport>(nullptr));
  // The handler's name starts with the user name, so the report needs one before the handler is
  // made.
  other->SetUserName(u"Report2");
  auto* module = TkwReportModule::NewForReport<TvqCodeModule>(other.get());
  TvqEventHandler* before = module->CreateEventHandler(other.get(), u"BeforePrint");
  EXPECT_EQ(Text(before->Source()), "procedure Report2BeforePrint;\r\nbegin\r\n\r\nend;\r\n");
  EXPECT_EQ(before->EventID(), kwBeforePrintEventID);
}

TEST(EventHandler, AnEventWithoutIdIsRefused) {
  Fixture f;
  try {
    // The error arises while the event name is being set, when the handler object already exists;
    // the count below checks that it does not stay behind in the module.
    f.module->CreateEventHandler(f.label, u"OnClick");
    FAIL() << "no error";
  } catch (const EQuillaryError& e) {
    EXPECT_EQ(Text(e.Message()), "TvqEventHandler.SetEventName: No RTTI for event OnClick exists.");
  }
  EXPECT_EQ(f.module->ProgramCount(), 0) << "the half-made handler is gone";
}

TEST(EventHandler, VarParametersGoBackOthersNever) {
  Fixture f;
  f.Handler(u"OnValidate", "begin\n  Value := 'changed';\nend;\n");
  f.Handler(u"OnGetText", "begin\n  Text := Text + '!';\nend;\n");
  f.label->SetCaption(u"a");
  // Text comes in as the caption "a", the handler appends '!', and the var parameter carries "a!"
  // back to the caller.
  EXPECT_EQ(Text(f.label->DoGetText()), "a!");
  String value = u"kept";
  bool result = true;
  // The list describes OnValidate: entry 0 is the const parameter Value, entry 1 the Boolean
  // result.
  TOwned<TvqParamList> params(TvqTkwTestLabelRTTI::Class()->GetParams(u"OnValidate"));
  // Ties the entry to the local variable itself, so value and result must outlive the firing. A
  // write back would show up in value directly.
  params->CreateValuePointer(0, value);
  params->CreateValuePointer(1, result);
  // The script may assign to its const parameter, but the change stays within the run, so value is
  // still "kept".
  f.label->FireEvent(u"OnValidate", params.get());
  EXPECT_EQ(Text(value), "kept");
}

// A label whose property Again fires its text event once more, from inside a script.
class TReentrantLabel : public TkwTestLabel {
  QUILLARY_CLASS(TReentrantLabel, TkwTestLabel)
 public:
  explicit TReentrantLabel(TComponent* aOwner) : TkwTestLabel(aOwner) {}
  // Only writing the property matters; the getter is there because a published property needs one.
  Integer Again() const { return 0; }
  // Ignores the value and asks for the label's text while the handler that made the assignment is
  // still running. Inner keeps what that nested call returned.
  void SetAgain(Integer) { Inner = DoGetText(); }
  String Inner;
  // Published so that the script can reach the property by name, as Label2.Again.
  QUILLARY_PUBLISHED(b) { QUILLARY_PROPERTY(b, Again); }

 protected:
  ~TReentrantLabel() override = default;
};

TEST(EventHandler, AHandlerFiredFromItsOwnRunRunsOnce) {
  Fixture f;
  auto* label = Add<TReentrantLabel>(f.report.get(), u"Label2");
  TvqEventHandler* h = f.module->CreateEventHandler(label, u"OnGetText");
  // The nested call comes before the '!' is added. Its delivery is dropped, so Inner gets the bare
  // caption "x", while the outer run goes on and makes "x!".
  h->SetSource(h->GetDeclaration() + Lines("begin\n  Label2.Again := 1;\n  Text := Text + '!';\nend;\n"));
  f.module->CompileProgram(h, false, true);
  label->SetCaption(u"x");
  EXPECT_EQ(Text(label->DoGetText()), "x!");
  EXPECT_EQ(Text(label->Inner), "x") << "the inner delivery was dropped";
  // The guard against re-entry lasts for one run only; a later, separate call is delivered again.
  EXPECT_EQ(Text(label->DoGetText()), "x!");
}

TEST(EventHandler, AHeaderOfAnotherTypeFailsTheRunNamingTheParameter) {
  Fixture f;
  TvqEventHandler* h = f.module->CreateEventHandler(f.label, u"OnGetText");
  // Replaces the generated header as well. The program is valid by itself, so compiling succeeds,
  // and the mismatch with the event's String parameter is found only when the event is delivered.
  h->SetSource(Lines("procedure Label1OnGetText(var Count: Integer);\nbegin\n  Count := 5;\nend;\n"));
  f.module->CompileProgram(h, false, true);
  f.label->SetCaption(u"caption");
  try {
    f.label->DoGetText();
    FAIL() << "no error";
  } catch (const ECodeError& e) {
    EXPECT_EQ(
        Text(e.Message()),
        "Could not run program: Label1OnGetText\r\nThe handler declares parameter Count with a type other "
        "than the event's String.");
  }
  // The refusal must also leave the handler free for its next event.
  EXPECT_FALSE(h->Busy());
}

TEST(EventHandler, AComponentFreedDuringTheRunFreesTheHandlerAfterIt) {
  Fixture f;
  // The script frees the component it is attached to and then carries on, so the handler must not
  // be destroyed before its run has ended.
  f.Handler(u"OnGetText", "begin\n  Label1.Free;\n  Text := 'after';\nend;\n");
  TkwTestLabel* label = f.label;
  String text = u"before";
  // Parameters and text are held outside the label, so the result can still be read when the label
  // is gone.
  TOwned<TvqParamList> params(TvqTkwTestLabelRTTI::Class()->GetParams(u"OnGetText"));
  params->CreateValuePointer(0, text);
  // The label is deleted inside this call; after it neither label nor f.label may be used.
  label->FireEvent(u"OnGetText", params.get());
  EXPECT_EQ(Text(text), "after") << "the delivery ended normally";
  EXPECT_EQ(f.module->ProgramCount(), 0);
  EXPECT_EQ(f.module->ProgramInfoCount(), 0);
}

TEST(EventHandler, RenamingKeepsTheBodyAndTellsTheLinkedNodes) {
  Fixture f;
  TvqEventHandler* h = f.Handler(u"OnGetText", "begin\n  Text := 'x';\nend;\n");
  // Stands for a node that watches a program, and records the operations it is told about.
  struct Linked {
    TOwned<TvqRelative> node{NewObject<TvqRelative>()};
    std::vector<TkwOperationType> seen;
    void Notice(TObject*, TvqCommunicator*, TkwOperationType aOperation) { seen.push_back(aOperation); }
  } linked;
  linked.node->SetOnNotify(TvqNotifyEvent::Bind<&Linked::Notice>(&linked));
  h->AddNotify(linked.node.get());
  f.label->SetUserName(u"Total");
  EXPECT_EQ(Text(h->Source()),
            "procedure TotalOnGetText(var Text: String);\r\nbegin\r\n  Text := 'x';\r\nend;\r\n");
  // A rename changes the name and the source, yet a linked node gets a single notice for it.
  EXPECT_EQ(linked.seen, std::vector<TkwOperationType>{kwopUserNameChange});
  // The members of Linked are destroyed in reverse order, seen before node, so the callback is
  // taken off while seen still exists.
  linked.node->SetOnNotify(nullptr);
}

TEST(CodeModule, ProgramsAreFiledByChildType) {
  Fixture f;
  // An empty module already counts four: the fixed places for the global sections, which give null
  // until they are filled.
  EXPECT_EQ(f.module->GetAllGlobalProgramCount(), 4);
  for (Integer i = 0; i < 4; ++i) EXPECT_EQ(f.module->GetAllGlobalProgramForIndex(i), nullptr);
  EXPECT_TRUE(f.module->IsEmpty());
  EXPECT_TRUE(f.module->DesignState().Contains(kwpcEmpty) || f.module->GetAllProgramCount() == 0);

  TvqProgram* ordinary = f.Global(0, "procedure P;\nbegin\nend;\n");
  TvqProgram* global = f.Global(vqctGlobalProgram, "procedure G;\nbegin\nend;\n");
  TvqProgram* vars = f.Global(vqctGlobalVariables, "procedure V;\nvar\n  X: Integer;\nbegin\nend;\n");
  TvqProgram* create = f.Global(vqctGlobalCreate, "procedure C;\nbegin\nend;\n");
  EXPECT_FALSE(f.module->DesignState().Contains(kwpcEmpty));
  EXPECT_EQ(f.module->GetAllProgramCount(), 4);
  EXPECT_EQ(f.module->GlobalVarProgram(), vars);
  EXPECT_EQ(f.module->GlobalCreateProgram(), create);
  EXPECT_EQ(f.module->GetAllGlobalProgramForIndex(0), global);
  // The fixed places follow the ordinary global programs. With G at 0, the variables section is at
  // 2 and the create program at 3.
  EXPECT_EQ(f.module->GetAllGlobalProgramForIndex(2), vars);
  EXPECT_EQ(f.module->IndexOfAllGlobalProgram(create), 3);
  // The count includes the two global programs, which the index does not reach.
  EXPECT_EQ(f.module->GetAllProgramForIndex(0), ordinary);
  EXPECT_EQ(f.module->GetAllProgramForIndex(1), global);
  // An index past the reachable programs gives null here, whereas Programs(5) at the end of this
  // test throws. A loop up to GetAllProgramCount must therefore expect nulls.
  EXPECT_EQ(f.module->GetAllProgramForIndex(2), nullptr);
  EXPECT_EQ(f.module->GetAllProgramForIndex(3), nullptr);
  std::vector<TvqProgram*> all;
  f.module->GetAllPrograms(all);
  // This list does contain the global sections, and in another order than the index: sections
  // first, then global programs, then ordinary ones.
  EXPECT_EQ(all, (std::vector<TvqProgram*>{vars, create, global, ordinary}));
  EXPECT_EQ(f.module->ProgramInfoCount(), 4);

  TvqProgram* inserted = NewObject<TvqProgram>();
  // InsertProgram places the program at the given position but, unlike SetCodeModule, adds no
  // wrapper, so the wrapper count stays at 4.
  f.module->InsertProgram(0, inserted);
  EXPECT_EQ(f.module->Programs(0), inserted);
  EXPECT_EQ(f.module->ProgramInfoCount(), 4) << "an inserted program gets no wrapper";
  EXPECT_THROW(f.module->Programs(5), EListError);
}

TEST(CodeModule, RemovingAProgramDecidesTheNextBuild) {
  Fixture f;
  TvqProgram* ordinary = f.Global(0, "procedure P;\nbegin\nend;\n");
  TvqProgram* global = f.Global(vqctGlobalProgram, "procedure G;\nbegin\nend;\n");
  f.module->BuildAll(true);
  EXPECT_TRUE(f.module->OptimizeBuild());
  global->Free();
  // Other programs may call a global one, so its removal rules out the optimized build.
  EXPECT_FALSE(f.module->OptimizeBuild());
  ordinary->Free();
  // Freeing the ordinary program, which also leaves the module empty, turns the flag on again.
  EXPECT_TRUE(f.module->OptimizeBuild());
  EXPECT_EQ(f.module->ProgramInfoCount(), 0);
  EXPECT_TRUE(f.module->DesignState().Contains(kwpcEmpty));
}

TEST(CodeModule, GlobalProgramNamesAreUniqueUpToTheMainModule) {
  Fixture f;
  auto* sub = Add<TkwSubReport>(f.report.get(), u"SubReport1");
  auto* child = TkwReportModule::NewForReport<TvqCodeModule>(sub->CreateReport());
  f.Global(vqctGlobalProgram, "procedure P2;\nbegin\nend;\n")->SetProgramName(u"P2");
  TvqProgram* p1 = NewObject<TvqProgram>();
  p1->SetTheChildType(vqctGlobalProgram);
  p1->SetProgramName(u"P1");
  p1->SetCodeModule(child);
  // The child sees its own P1 and the main module's P2, so the first free name is P3.
  EXPECT_EQ(Text(child->GetUniqueGlobalProgramName(u"P")), "P3");
  EXPECT_EQ(Text(child->FullProgramName(p1)), "SubReport1.P1") << "error texts name the sub-report";
  // The search goes upwards only: P1 in the sub-report does not block the name for the main
  // module.
  EXPECT_EQ(Text(f.module->GetUniqueGlobalProgramName(u"P")), "P1");
  EXPECT_EQ(child->GetParentCodeModule(), f.module);
  TStringList parents;
  vqBuildParentCodeModuleList(child, &parents);
  // The list starts with the main module and ends with the entry named after the sub-report.
  ASSERT_EQ(parents.Count(), 2);
  EXPECT_EQ(parents.Objects(0), f.module);
  EXPECT_EQ(Text(parents.Strings(1)), "SubReport1");
}

TEST(CodeModule, TheNearerGlobalWins) {
  Fixture f;
  // Both is declared in the two modules, Top only in this one, so the reading program below needs
  // a lookup in each.
  f.Global(vqctGlobalVariables, "procedure V;\nvar\n  Both: String;\n  Top: String;\nbegin\nend;\n");
  f.Global(vqctGlobalCreate, "procedure C;\nbegin\n  Both := 'main';\n  Top := 'top';\nend;\n");
  auto* sub = Add<TkwSubReport>(f.report.get(), u"SubReport1");
  TkwChildReport* childReport = sub->CreateReport();
  auto* child = TkwReportModule::NewForReport<TvqCodeModule>(childReport);
  TvqProgram* vars = NewObject<TvqVarProgram>();
  vars->SetSource(Lines("procedure V;\nvar\n  Both: String;\nbegin\nend;\n"));
  child->SetGlobalVarProgram(vars);
  TvqProgram* read = NewObject<TvqProgram>();
  read->SetSource(Lines("function R: String;\nbegin\n  Both := 'sub';\n  Result := Both + Top;\nend;\n"));
  read->SetCodeModule(child);
  // Goes to the main report alone and runs its create program, which gives Top its value before R
  // is executed.
  f.report->SendEventNotify(f.report.get(), kwPrintStartEventID, nullptr);
  child->ExecuteProgram(read);
  // 'sub' from the child's own Both and 'top' from the main module's Top.
  EXPECT_EQ(Text(read->GetResultValue()->AsString()), "subtop");
}

// A sum assigned to a global variable is made in the global section's bin, which the module only
// empties between programs: a long loop must not pile up one temporary a round there.
TEST(CodeModule, ALoopAssigningAGlobalLeavesNoTemporariesInTheGlobalSection) {
  Fixture f;
  TvqProgram* vars = f.Global(vqctGlobalVariables, "procedure V;\nvar\n  G: Integer;\nbegin\nend;\n");
  // Makes the globals ready before the loop program is added, so that G can be assigned.
  f.report->SendEventNotify(f.report.get(), kwPrintStartEventID, nullptr);
  TvqProgram* loop = NewObject<TvqProgram>();
  loop->SetSource(
      Lines("procedure L;\nvar\n  i: Integer;\nbegin\n  for i := 1 to 1000 do\n    G := G + i;\nend;\n"));
  loop->SetCodeModule(f.module);
  f.module->CompileProgram(loop, false, true);
  ASSERT_TRUE(loop->Compiled());
  // Run directly and not through the module: as the module empties the bin between programs, going
  // through it could hide what the loop leaves behind.
  loop->Execute();
  EXPECT_EQ(vars->GetThrowAwayBin()->Count(), 0);
  TvqProgram* read = NewObject<TvqProgram>();
  read->SetSource(Lines("function R: Integer;\nbegin\n  Result := G;\nend;\n"));
  read->SetCodeModule(f.module);
  f.module->CompileProgram(read, false, true);
  f.module->ExecuteProgram(read);
  ASSERT_NE(read->GetResultValue(), nullptr);
  // The sum of 1 to 1000 is 1000 * 1001 / 2 = 500500, so no round was lost and G started at 0.
  EXPECT_EQ(Text(read->GetResultValue()->AsString()), "500500");
}

TEST(CodeModule, ClashesBetweenTheGlobalSectionsAreSyntaxErrors) {
  Fixture f;
  TvqProgram* vars = f.Global(vqctGlobalVariables, "procedure V;\nvar\n  Rate: Integer;\nbegin\nend;\n");
  TvqProgram* consts = f.Global(vqctGlobalConstants, "procedure C;\nconst\n  Rate = 2;\nbegin\nend;\n");
  // The variables are compiled first, so Rate is known as a variable when the constants are
  // checked and the error lands on the constants.
  f.module->CompileProgram(vars, false, false);
  f.module->CompileProgram(consts, false, false);
  ASSERT_GE(consts->GetSyntaxErrorCount(), 1);
  EXPECT_EQ(consts->GetSyntaxErrorForIndex(0)->ErrorCode(), 4);
  EXPECT_EQ(Text(consts->GetSyntaxErrorForIndex(0)->Msg()),
            "'Rate' is already declared as a global variable.");
  // Only the source changes and vars is not compiled again, yet the clash is gone: the check must
  // not rely on the names of the earlier compile.
  vars->SetSource(Lines("procedure V;\nvar\n  Other: Integer;\nbegin\nend;\n"));
  f.module->CompileProgram(consts, false, false);
  EXPECT_FALSE(consts->GetSyntaxError());
  vars->SetSource(Lines("procedure V;\nvar\n  Rate: Integer;\nbegin\nend;\n"));
  // Now the variables are the side being compiled. The code depends on the side: 4 for a constant
  // that meets a variable, 5 for a variable that meets a constant.
  f.module->CompileProgram(vars, false, false);
  ASSERT_GE(vars->GetSyntaxErrorCount(), 1);
  EXPECT_EQ(vars->GetSyntaxErrorForIndex(0)->ErrorCode(), 5);
}

TEST(CodeModule, ObjectsAndPipelinesAreFoundInOrder) {
  TOwned<TComponent> form(NewObject<TComponent>(nullptr));
  TkwReport* report = NewObject<TkwReport>(form.get());
  report->SetName(u"Report1");
  auto* module = TkwReportModule::NewForReport<TvqCodeModule>(report);
  // The pipelines hang on the form beside the report, not inside it, so the lookup has to reach
  // the report's owner.
  auto* first = NewObject<TkwDataPipeline>(form.get());
  auto* second = NewObject<TkwDataPipeline>(form.get());
  first->SetName(u"P1");
  second->SetName(u"P2");
  first->SetUserName(u"Orders");
  second->SetUserName(u"Other");
  TvqProgram* p = NewObject<TvqProgram>();
  // Orders is the user name the script looks up, while .Name reads the component name; the
  // expected "P1" therefore shows which of the two pipelines was found.
  p->SetSource(Lines("function F: String;\nbegin\n  Result := Orders.Name;\nend;\n"));
  p->SetCodeModule(module);
  // Building also collects the pipelines that the code names, which is what fills
  // DataPipelineList.
  module->BuildAll(true);
  EXPECT_EQ(module->DataPipelineList()->GetPipelineForName(u"Orders"), first);
  module->ExecuteProgram(p);
  EXPECT_EQ(Text(p->GetResultValue()->AsString()), "P1");
}

TEST(CodeModule, AFailingDestroyProgramRaisesOnDetachAndIsDroppedOnDestruction) {
  std::vector<std::string> dropped;
  // The hook is static and refers to the local vector, so it has to be taken off before this test
  // returns.
  TvqCodeModule::SetDiagnosticsHook([&](const String& aMessage) { dropped.push_back(Text(aMessage)); });
  // 'x' cannot become an integer, so the program compiles but fails in each run.
  const std::string failing =
      "procedure D;\nvar\n  V: Variant;\n  N: Integer;\nbegin\n  V := 'x';\n  N := V;\nend;\n";
  {
    Fixture f;
    f.Global(vqctGlobalDestroy, failing);
    // Marks the create step as executed, so that a destroy run is due when the module loses its
    // report.
    f.report->SendEventNotify(f.report.get(), kwPrintStartEventID, nullptr);
    // The error reaches the caller, but the module must be off the report by then, with its flag
    // cleared, as the next two checks show.
    EXPECT_THROW(f.module->SetReport(nullptr), ECodeError);
    EXPECT_EQ(f.module->Report(), nullptr) << "the detach was completed";
    EXPECT_FALSE(f.module->CreateExecuted());
    // Once detached, the module is no longer freed with the report and has to be freed by hand.
    f.module->Free();
  }
  EXPECT_TRUE(dropped.empty());
  {
    Fixture f;
    f.Global(vqctGlobalDestroy, failing);
    // The fixture is destroyed right after this with the print still open. The destroy program
    // then runs during the teardown, where its error cannot be thrown on and goes to the hook
    // instead.
    f.report->SendEventNotify(f.report.get(), kwPrintStartEventID, nullptr);
  }
  TvqCodeModule::SetDiagnosticsHook(nullptr);
  ASSERT_EQ(dropped.size(), 1u);
  // rfind with position 0 tests for a prefix: the text after the line break, the reason for the
  // failure, is left open.
  EXPECT_EQ(dropped[0].rfind("Could not run program: D\r\n", 0), 0u);
}

TEST(CodeModule, FixupDropsOnFormatAndBindsAShorterName) {
  Fixture f;
  std::vector<std::string> errors;
  struct Handling {
    std::vector<std::string>* texts;
    void OnLoadError(TObject*, TReader*, const String& aMessage, bool& aHandled) {
      texts->push_back(Text(aMessage));
      aHandled = true;
    }
  } handling{&errors};
  f.report->Template()->SetOnLoadError(TkwTemplateLoadErrorEvent::Bind<&Handling::OnLoadError>(&handling));
  // Makes a handler that knows its component by name only, as it is before fix-up has bound it.
  auto unbound = [&](const char16_t* aComponent, const char16_t* aEvent) {
    auto* h = NewObject<TvqEventHandler>();
    h->SetEventName(aEvent);
    h->SetComponentName(aComponent);
    h->SetCodeModule(f.module);
    return h;
  };
  // Label1 exists, so this handler is deleted because of its event and not for want of a
  // component.
  unbound(u"Label1", u"OnFormat");
  // No component is called Label12. Fix-up finds the shorter Label1 instead, binds to it and
  // renames the program, without reporting a load error.
  TvqEventHandler* twelve = unbound(u"Label12", u"OnGetText");
  f.module->FixupProgramReferences();
  EXPECT_EQ(errors,
            std::vector<std::string>{"The Talvo OnFormat event is no longer supported.\r\nThe Talvo code "
                                     "associated with this event will be deleted."});
  ASSERT_EQ(f.module->ProgramCount(), 1);
  EXPECT_EQ(f.module->Programs(0), twelve);
  EXPECT_EQ(twelve->Component(), f.label);
  EXPECT_EQ(Text(twelve->ProgramName()), "Label1OnGetText");
}

TEST(CodeModule, AGlobalProgramCompiledAloneRebuildsTheModule) {
  Fixture f;
  TvqEventHandler* h = f.module->CreateEventHandler(f.label, u"OnGetText");
  h->SetSource(h->GetDeclaration() + Lines("begin\n  Text := Twice('a');\nend;\n"));
  // The compile fails without throwing, so the handler simply stays uncompiled.
  f.module->CompileProgram(h, false, false);
  EXPECT_FALSE(h->Compiled()) << "Twice is not there yet";
  TvqProgram* twice =
      f.Global(vqctGlobalProgram, "function Twice(S: String): String;\nbegin\n  Result := S + S;\nend;\n");
  twice->SetProgramName(u"Twice");
  // Only Twice is compiled by name, yet the handler that calls it becomes compiled too: a changed
  // global program makes the module build its other programs again.
  f.module->CompileProgram(twice, false, true);
  EXPECT_TRUE(h->Compiled());
  EXPECT_EQ(Text(f.label->DoGetText()), "aa");
}

TEST(CodeModule, TransferMovesEveryProgram) {
  Fixture from;
  from.Handler(u"OnGetText", "begin\nend;\n");
  from.Global(vqctGlobalVariables, "procedure V;\nvar\n  X: Integer;\nbegin\nend;\n");
  from.Global(vqctGlobalProgram, "procedure G;\nbegin\nend;\n");
  // The target has neither owner nor report, so a transfer must work on a module that stands
  // alone.
  TOwned<TvqCodeModule> to(NewObject<TvqCodeModule>(nullptr));
  to->Transfer(from.module);
  EXPECT_EQ(from.module->GetAllProgramCount(), 0);
  EXPECT_EQ(to->GetAllProgramCount(), 3);
  EXPECT_NE(to->GlobalVarProgram(), nullptr);
  // The moved handler must point at its new module, since lookups start from there.
  EXPECT_EQ(to->Programs(0)->CodeModule(), to.get());
}

}  // namespace
}  // namespace quillary
