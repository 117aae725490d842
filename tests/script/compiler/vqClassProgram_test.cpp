#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/platform.h"
#include "script/compiler/program_helpers.h"
#include "stream_round_trip.h"

using namespace quillary;

namespace {

// Serves only the tests that work on text: x is not declared, so this source would not compile,
// whereas kCompilable declares it.
constexpr const char* kFourLines = "procedure P;\r\nbegin\r\n  x := 1;\r\nend;\r\n";
constexpr const char* kCompilable = "procedure P;\r\nvar x: Integer;\r\nbegin\r\n  x := 1;\r\nend;\r\n";

// Counts the source-change notices of a program.
struct TSourceWatch {
  int Calls = 0;
  // The answer given back through aNotify. When true, the program goes on to reset the programs
  // that call it.
  bool AskNotify = false;
  void SetSource(TObject* Sender, bool& aNotify) {
    ++Calls;
    aNotify = AskNotify;
  }
};

// A code module as far as programs see one: it files the programs it is given.
class TFakeModule : public TkwCommunicator, public IvqProgramHolder {
  QUILLARY_CLASS(TFakeModule, TkwCommunicator)
 public:
  TFakeModule() : TkwCommunicator(nullptr) {}
  void AddProgram(TvqProgram* aProgram) override { Log.push_back("add " + Text(aProgram->ProgramName())); }
  void RemoveProgram(TvqProgram* aProgram) override {
    Log.push_back("remove " + Text(aProgram->ProgramName()));
  }
  bool GetOptimizeBuild() const override { return OptimizeBuild; }
  void SetOptimizeBuild(bool aValue) override { OptimizeBuild = aValue; }
  // Compares pointers only, so a test makes a program global by pointing Global at it.
  bool HoldsGlobalProgram(const TvqProgram* aProgram) const override { return aProgram == Global; }

  std::vector<std::string> Log;
  bool OptimizeBuild = true;
  // Not owned, and null means that no real program is global.
  const TvqProgram* Global = nullptr;
};

// A statement that runs a given action.
class TActionStatement : public TvqStatement {
  QUILLARY_CLASS(TActionStatement, TvqStatement)
 public:
  // Does nothing, because these statements are made by hand and given a parent instead of being
  // built from tokens.
  void Build(TvqProgram*, TvqToken*) override {}
  TvqValue* Execute() override {
    // Without an action the statement is an empty step. It has no result, so it returns null
    // either way.
    if (Action) Action();
    return nullptr;
  }
  std::function<void()> Action;
};

// Carries a program as a published sub-object, so that it can be streamed.
class TProgramCarrier : public TComponent {
  QUILLARY_CLASS(TProgramCarrier, TComponent)
 public:
  explicit TProgramCarrier(TComponent* aOwner) : TComponent(aOwner), FProgram(NewObject<TvqProgram>()) {}
  TvqProgram* Program() const { return FProgram.get(); }
  // Publishing the program as a property is what gives its stored lines the prefix Program that
  // the stream test looks for.
  QUILLARY_PUBLISHED(b) { b.Property(u"Program", &TProgramCarrier::Program); }

 private:
  TOwned<TvqProgram> FProgram;
};

}  // namespace

TEST(VqProgram, SameSourceTwiceChangesNothingTheSecondTime) {
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  TSourceWatch watch;
  program->SetOnSetSource(MakeMethod<&TSourceWatch::SetSource>(&watch));
  program->SetSource(Str(kCompilable));
  EXPECT_EQ(watch.Calls, 1);
  // The new text is marked as modified until a compile has taken it in.
  EXPECT_TRUE(program->SourceModified());
  program->Compile(false, false);
  ASSERT_TRUE(program->Compiled()) << ErrorsOf(*program);

  program->SetSource(Str(kCompilable));  // the joined form: nothing changes
  EXPECT_EQ(watch.Calls, 1);
  EXPECT_TRUE(program->Compiled());
  // Without the final line break the text differs from the joined form and counts as a change.
  program->SetSource(Str("procedure P;\r\nvar x: Integer;\r\nbegin\r\n  x := 1;\r\nend;"));
  EXPECT_EQ(watch.Calls, 2);
  EXPECT_FALSE(program->Compiled());
  // The real change dropped the compiled statements at once, without waiting for the next compile.
  EXPECT_EQ(program->GetStatementCount(), 0);
  // Still five lines: the comparison is made on the text, so a missing final break counts as a
  // change even though the lines are equal.
  EXPECT_EQ(program->SourceLines()->Count(), 5);
}

TEST(VqProgram, SourceChangedWhileCompilingOnlyReplacesTheText) {
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  TSourceWatch watch;
  program->SetSource(Str("procedure P; begin end;"));
  program->SetOnSetSource(MakeMethod<&TSourceWatch::SetSource>(&watch));
  // Replaces the source from inside the before-compile event, when the compile has begun but has
  // not yet read the text.
  struct TSwap {
    TvqProgram* Program;
    void Before(TObject*, bool&) { Program->SetSource(Str("function F: Integer; begin Result := 4; end;")); }
  } swap{program.get()};
  program->SetBeforeCompile(MakeMethod<&TSwap::Before>(&swap));
  program->Compile(false, false);
  // No notice is sent for a change made during a compile, and the compile goes on with the new
  // text. That is why the program ends up as F and counts as unmodified.
  EXPECT_EQ(watch.Calls, 0);
  ASSERT_TRUE(program->Compiled()) << ErrorsOf(*program);
  EXPECT_EQ(Text(program->ProgramName()), "F");
  EXPECT_FALSE(program->SourceModified());
}

TEST(VqProgram, CompileEventsAndOptimizedCompile) {
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  program->SetSource(Str("procedure P; begin end;"));
  struct TEvents {
    int Before = 0, After = 0;
    bool Abort = false;
    // Setting aAbort to true stops the compile before it starts.
    void OnBefore(TObject*, bool& aAbort) {
      ++Before;
      aAbort = Abort;
    }
    void OnAfter(TObject*) { ++After; }
  } events;
  program->SetBeforeCompile(MakeMethod<&TEvents::OnBefore>(&events));
  program->SetAfterCompile(MakeMethod<&TEvents::OnAfter>(&events));

  // With true as the first argument an up-to-date program is left alone; with false it is compiled
  // again regardless. Three calls therefore give two compiles.
  program->Compile(true, false);
  EXPECT_TRUE(program->Compiled());
  program->Compile(true, false);  // compiled and unchanged: nothing happens
  EXPECT_EQ(events.Before, 1);
  program->Compile(false, false);
  EXPECT_EQ(events.Before, 2);
  EXPECT_EQ(events.After, 2);

  events.Abort = true;
  program->Compile(false, false);
  EXPECT_EQ(events.Before, 3);
  EXPECT_EQ(events.After, 2);
  // The program was compiled before the aborted attempt, so an abort leaves it without a tree and
  // not with the old one.
  EXPECT_FALSE(program->Compiled());
}

TEST(VqProgram, FailedCompileDropsTheTreeAndKeepsTheLastFunctionFlag) {
  TOwned<TvqProgram> program =
      CompiledProgram("function F(a: Integer): Integer;\nvar v: Integer;\nbegin Result := a; end;");
  ASSERT_TRUE(program->Compiled()) << ErrorsOf(*program);
  EXPECT_TRUE(program->IsFunctionType());
  EXPECT_EQ(program->ProgramType(), ttFunction);

  // The second 1 follows the first without an operator, which gives exactly one error. The
  // parameter a parses well, yet it must not survive the failure.
  program->SetSource(Str("function F(a: Integer): Integer;\r\nbegin Result := 1 1; end;"));
  program->Compile(false, false);
  EXPECT_FALSE(program->Compiled());
  EXPECT_EQ(program->GetSyntaxErrorCount(), 1);
  // The kind is cleared along with the tree, while IsFunctionType still tells what the last
  // successful compile found.
  EXPECT_EQ(program->ProgramType(), ttUnknown);
  EXPECT_TRUE(program->IsFunctionType());
  EXPECT_EQ(program->GetParameterCount(), 0);
  EXPECT_EQ(program->GetStatementCount(), 0);
  EXPECT_EQ(program->ResultValue(), nullptr);
  EXPECT_EQ(program->GetResultValue(), nullptr);
}

TEST(VqProgram, RunsManyTimesAndRecompilesWithoutLeaks) {
  TOwned<TvqProgram> program = CompiledProgram(
      "function F: Integer;\nvar i: Integer;\nbegin\n  i := 3;\n  Result := i * 2 + 1;\nend;");
  ASSERT_TRUE(program->Compiled()) << ErrorsOf(*program);
  for (int run = 0; run < 3; ++run) {
    // Each run returns the same result object and writes 3 * 2 + 1 = 7 into it again, so a caller
    // must read it before the next run.
    EXPECT_EQ(program->Execute(), program->GetResultValue());
    EXPECT_EQ(Text(program->GetResultValue()->AsString()), "7");
    // Intermediate values such as i * 2 may not pile up in the bin from run to run.
    EXPECT_EQ(program->ThrowAwayBin()->Count(), 0);
  }
  for (int round = 0; round < 3; ++round) {
    program->SetSource(
        Str("function F: Integer;\r\nbegin\r\n  Result := " + std::to_string(round) + " + 1;\r\nend;"));
    program->Compile(false, false);
    ASSERT_TRUE(program->Compiled());
    // The count stays at 1, which shows that a new compile replaces the earlier statements and
    // does not add to them.
    EXPECT_EQ(program->GetStatementCount(), 1);
    program->Execute();
    EXPECT_EQ(Text(program->GetResultValue()->AsString()), std::to_string(round + 1));
  }
}

// The two actions change the source and reset the program while it is executing them. Freeing the
// statements at once would destroy the code that is running, so the program has to put it off
// until Execute is done.
TEST(VqProgram, ResetDuringItsOwnRunWaitsForTheRunToEnd) {
  TOwned<TvqProgram> program =
      CompiledProgram("function F: Integer;\nbegin\n  Result := 1;\n  Result := 2;\nend;");
  ASSERT_TRUE(program->Compiled());
  int ran = 0;
  auto* first = NewObject<TActionStatement>();
  first->Action = [&] {
    ++ran;
    program->SetSource(Str("procedure Q; begin end;"));  // frees nothing that is running
  };
  // Giving a statement a parent hands it to the program, which runs it after the two compiled
  // assignments and frees it with the rest.
  first->SetParent(program.get());
  auto* second = NewObject<TActionStatement>();
  second->Action = [&] {
    ++ran;
    program->Reset(true);
  };
  second->SetParent(program.get());
  program->Execute();
  // The second action still ran after the first had replaced the source, so the run kept its
  // statement list to the end.
  EXPECT_EQ(ran, 2);
  EXPECT_FALSE(program->Compiled());
  EXPECT_EQ(program->GetStatementCount(), 0);
  // The delayed reset drops the tree but keeps the text set during the run.
  EXPECT_EQ(Text(program->SourceLines()->Strings(0)), "procedure Q; begin end;");
}

TEST(VqProgram, DeclarationAndBlock) {
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  EXPECT_EQ(Text(program->GetDeclaration()), "");
  program->SetSource(Str(kFourLines));
  // The line break in front of begin belongs to neither part, while the block keeps the one at its
  // end.
  EXPECT_EQ(Text(program->GetDeclaration()), "procedure P;");
  EXPECT_EQ(Text(program->GetBlock()), "begin\r\n  x := 1;\r\nend;\r\n");
}

TEST(VqProgram, BodyTextBetweenBeginAndEnd) {
  const struct {
    const char* Source;
    Integer Start, End;
    const char* Body;
  } cases[] = {
      {kFourLines, 2, 2, "  x := 1;"},
      {"", 0, -1, ""},
      {"x := 1;\r\ny := 2;\r\n", 0, 1, "x := 1;\r\ny := 2;"},
      {"procedure P;\r\nbegin\r\n  a;\r\n  b;\r\nend;\r\n", 2, 3, "  a;\r\n  b;"},
      // "begin" and "end" inside the body's lines: only what lies between them is the body.
      {"procedure P; begin x := 1; end;\r\n", 0, 0, " x := 1; "},
      {"{ begin } procedure P;\r\nbegin\r\n  s := 'end';\r\nend;\r\n", 2, 2, "  s := 'end';"},
  };
  for (const auto& c : cases) {
    TOwned<TvqProgram> program(NewObject<TvqProgram>());
    program->SetSource(Str(c.Source));
    EXPECT_EQ(program->BodyTextStart(), c.Start) << c.Source;
    EXPECT_EQ(program->BodyTextEnd(), c.End) << c.Source;
    EXPECT_EQ(Text(program->BodyText()), c.Body) << c.Source;
  }
}

TEST(VqProgram, SetBodyTextKeepsEverythingAroundTheBody) {
  // Whatever stood on one line with begin and end is split so that the new body gets lines of its
  // own. In the third row x := 1 shares a line with begin while end is further down, so it stays,
  // and the body starts below it.
  const struct {
    const char* Source;
    const char* Body;
    const char* Result;
  } cases[] = {
      {kFourLines, "  a := 1;\r\n  b := 2;", "procedure P;\r\nbegin\r\n  a := 1;\r\n  b := 2;\r\nend;\r\n"},
      {"procedure P; begin x := 1; end;\r\n", " y := 2;", "procedure P; begin\r\n y := 2;\r\nend;\r\n"},
      {"procedure P;\r\nbegin x := 1;\r\nend;\r\n", "  y := 2;",
       "procedure P;\r\nbegin x := 1;\r\n  y := 2;\r\nend;\r\n"},
      {"procedure P; begin\r\n  x := 1; end;\r\n", "  y := 2;",
       "procedure P; begin\r\n  y := 2;\r\nend;\r\n"},
  };
  for (const auto& c : cases) {
    TOwned<TvqProgram> program(NewObject<TvqProgram>());
    program->SetSource(Str(c.Source));
    program->SetBodyText(Str(c.Body));
    EXPECT_EQ(Text(program->Source()), c.Result) << c.Source;
    // Reading the body back must give the text that was set, whichever layout the source had
    // before.
    EXPECT_EQ(Text(program->BodyText()), c.Body) << c.Source;
  }
}

TEST(VqProgram, ShellsOfEachKind) {
  // A kind that is still unknown gets the shell of a procedure. The constant and variable classes
  // add an open section in front of begin, where their declarations go.
  const struct {
    TvqProgramClass Class;
    TvqTokenType Type;
    const char* Shell;
  } cases[] = {
      {&TvqProgram::StaticClass(), ttProcedure, "procedure Globals;\r\nbegin\r\n\r\nend;\r\n"},
      {&TvqProgram::StaticClass(), ttUnknown, "procedure Globals;\r\nbegin\r\n\r\nend;\r\n"},
      {&TvqProgram::StaticClass(), ttFunction,
       "function Globals: Variant;\r\nbegin\r\n\r\n  Result := \r\n\r\nend;\r\n"},
      {&TvqConstProgram::StaticClass(), ttUnknown,
       "procedure Globals;\r\nconst\r\n   \r\nbegin\r\n\r\nend;\r\n"},
      {&TvqVarProgram::StaticClass(), ttUnknown, "procedure Globals;\r\nvar\r\n   \r\nbegin\r\n\r\nend;\r\n"},
  };
  for (const auto& c : cases) {
    // Created through the class reference, so that the class in the row decides which virtual
    // shell is generated.
    TOwned<TvqProgram> program(static_cast<TvqProgram*>(c.Class->Create()));
    // Name and kind are read by GenerateProgramShell, so both have to be set before it.
    program->SetProgramName(u"Globals");
    program->SetProgramType(c.Type);
    program->GenerateProgramShell();
    EXPECT_EQ(Text(program->Source()), c.Shell) << Text(c.Class->ClassName());
  }
  TOwned<TvqProgram> constants(NewObject<TvqConstProgram>());
  TOwned<TvqProgram> variables(NewObject<TvqVarProgram>());
  EXPECT_EQ(constants->ChildType(), vqctGlobalConstants);
  EXPECT_EQ(variables->ChildType(), vqctGlobalVariables);
  constants->SetProgramName(u"Globals");
  // There is no source yet, so the declaration is put together from the program name alone. A
  // plain program without source or name gives an empty text instead.
  EXPECT_EQ(Text(constants->GetDeclaration()), "procedure Globals;\r\n");
}

TEST(VqProgram, DeclarationProgramBodyIsTheSectionBeforeBegin) {
  TOwned<TvqProgram> program(NewObject<TvqVarProgram>());
  program->SetSource(Str("procedure Globals;\r\nvar\r\n  a: Integer;\r\nbegin\r\nend;\r\n"));
  EXPECT_EQ(program->BodyTextStart(), 1);
  EXPECT_EQ(program->BodyTextEnd(), 2);
  EXPECT_EQ(Text(program->BodyText()), "var\r\n  a: Integer;");
  // As the word var is part of the body, the replacement has to bring it along, or the section
  // would lose its heading.
  program->SetBodyText(u"var\r\n  b: String;");
  EXPECT_EQ(Text(program->Source()), "procedure Globals;\r\nvar\r\n  b: String;\r\nbegin\r\nend;\r\n");
}

TEST(VqProgram, CallerIsResetWhenACalledProgramChanges) {
  TOwned<TvqProgram> callee = CompiledProgram("procedure B; begin end;");
  TOwned<TvqProgram> caller = CompiledProgram("procedure A; begin end;");
  // Fails on the undeclared x. It is here to show that a program with errors and no tree is reset
  // by its callee as well.
  TOwned<TvqProgram> broken = CompiledProgram("procedure C; begin x := 1; end;");
  ASSERT_TRUE(caller->Compiled());
  ASSERT_EQ(broken->GetSyntaxErrorCount(), 1);
  for (TvqProgram* program : {caller.get(), broken.get()}) {
    program->AddGlobalProgramCall(callee.get());
    // Registering the same callee twice makes one link, so one change leads to one reset.
    program->AddGlobalProgramCall(callee.get());
    EXPECT_EQ(program->GlobalProgramCallCount(), 1);
  }

  TSourceWatch watch;
  callee->SetOnSetSource(MakeMethod<&TSourceWatch::SetSource>(&watch));
  // The extra space makes this a real change. The handler answers false, so the callers keep their
  // trees.
  callee->SetSource(Str("procedure B; begin  end;"));  // no notice asked for
  EXPECT_TRUE(caller->Compiled());
  watch.AskNotify = true;
  callee->SetSource(Str("procedure B; begin end;"));
  EXPECT_FALSE(caller->Compiled());
  // The reset also drops the links to called programs; a new compile has to register them again.
  EXPECT_EQ(caller->GlobalProgramCallCount(), 0);
  // For the broken program the reset clears the old error, since the change in the callee may have
  // made it outdated.
  EXPECT_EQ(broken->GetSyntaxErrorCount(), 0);

  caller->AddGlobalProgramCall(callee.get());
  // A freed callee takes itself off the caller's list, so no dangling pointer is left there.
  callee.reset();
  EXPECT_EQ(caller->GlobalProgramCallCount(), 0);
}

TEST(VqProgram, CodeModuleLink) {
  TOwned<TFakeModule> module(NewObject<TFakeModule>());
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  program->SetProgramName(u"P");
  program->SetCodeModule(module.get());
  EXPECT_EQ(program->CodeModule(), module.get());
  // A module files programs by kind, so a change of kind takes the program out and adds it again;
  // the log shows this as a remove followed by an add.
  program->SetProgramType(ttFunction);
  EXPECT_EQ(module->Log, (std::vector<std::string>{"add P", "remove P", "add P"}));

  // A global program's source change turns the module's optimized build off, unless it is read.
  EXPECT_FALSE(program->ProgramIsGlobal());
  module->Global = program.get();
  EXPECT_TRUE(program->ProgramIsGlobal());
  // While the program is being read from a stream, setting its source is loading and not editing,
  // so the module's flag must stay on.
  program->SetReading(true);
  program->SetSource(u"procedure P; begin end;");
  EXPECT_TRUE(module->OptimizeBuild);
  program->SetReading(false);
  program->SetSource(u"procedure P; begin  end;");
  EXPECT_FALSE(module->OptimizeBuild);
  // The module still names this program in Global, so the answer depends on more than
  // HoldsGlobalProgram.
  EXPECT_FALSE(program->ProgramIsGlobal());

  module.reset();
  // The module went first, and the program must have forgotten it before its own destructor runs.
  EXPECT_EQ(program->CodeModule(), nullptr);
}

// The reverse order of the test above: the program goes first and has to cut its link, or the
// module would later notify freed memory.
TEST(VqProgram, ProgramFreedBeforeItsModuleUnlinks) {
  TOwned<TFakeModule> module(NewObject<TFakeModule>());
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  program->SetCodeModule(module.get());
  EXPECT_EQ(module->NotifyCommunicatorCount(), 1);
  program.reset();
  EXPECT_EQ(module->NotifyCommunicatorCount(), 0);
}

TEST(VqProgram, StoredForm) {
  TOwned<TProgramCarrier> carrier(NewObject<TProgramCarrier>(nullptr));
  carrier->SetName(u"Carrier");
  TvqProgram* program = carrier->Program();
  program->SetSource(u"function F: Integer; begin Result := 1; end;");
  // The compile sets the name F and the kind ttFunction that the stored text is checked for.
  program->Compile(false, false);
  program->SetHidden(true);
  program->SetCaretPos({3, 7});
  const std::string text = stream_test::ToText(stream_test::WriteRoot(carrier.get()));
  EXPECT_NE(text.find("Program.IsFunctionType = True"), std::string::npos) << text;
  EXPECT_NE(text.find("Program.Hidden = True"), std::string::npos) << text;
  // Locked was not changed, and a property at its default is not written. ChildType and
  // SourceModified are state of the running tree and must not appear either.
  EXPECT_EQ(text.find("Program.Locked"), std::string::npos) << text;
  EXPECT_NE(text.find("Program.ProgramName = 'F'"), std::string::npos) << text;
  EXPECT_NE(text.find("Program.ProgramType = ttFunction"), std::string::npos) << text;
  EXPECT_NE(text.find("Program.CaretPos = ("), std::string::npos) << text;
  EXPECT_EQ(text.find("Program.ChildType"), std::string::npos) << text;
  EXPECT_EQ(text.find("Program.SourceModified"), std::string::npos) << text;

  // The copy has made its own program in its constructor, so reading fills that one in and does
  // not replace it.
  TOwned<TProgramCarrier> copy(NewObject<TProgramCarrier>(nullptr));
  stream_test::ReadRoot(stream_test::WriteRoot(carrier.get()), copy.get());
  EXPECT_EQ(copy->Program()->Source(), program->Source());
  EXPECT_EQ(copy->Program()->ProgramType(), ttFunction);
  EXPECT_TRUE(copy->Program()->Hidden());
  EXPECT_EQ(copy->Program()->CaretPos(), (TvqCaretPos{3, 7}));
}

TEST(VqProgram, ChildTypeFilesANodeInAnotherList) {
  TOwned<TvqProgram> program = CompiledProgram("procedure P;\nvar a, b: Integer;\nbegin end;");
  ASSERT_EQ(program->GetLocalVarCount(), 2);
  TvqVariableValue* b = program->GetLocalVarForIndex(1);
  // The variable changes lists without being copied or freed: the parameter found afterwards is
  // the same pointer b.
  b->SetChildType(vqctParameter);
  EXPECT_EQ(program->GetLocalVarCount(), 1);
  ASSERT_EQ(program->GetParameterCount(), 1);
  EXPECT_EQ(program->GetParameterForIndex(0), b);
  b->SetChildType(vqctStatement);
  EXPECT_EQ(program->GetParameterCount(), 0);
  EXPECT_EQ(program->GetStatementCount(), 1);
  // One statement is left, so index 1 is just past the end and must raise instead of returning
  // null.
  EXPECT_THROW(program->GetStatementForIndex(1), EListError);
}
