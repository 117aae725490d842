/*
 * Compiles short Pascal-like routines built around control-flow statements and checks the
 * resulting statement tree, the exact error texts, and what a run leaves behind. ProcedureWith
 * puts each statement into the same fixed frame, so names and error positions mean the same in
 * case after case, and Describe flattens a compiled statement into one line that can be compared
 * with a literal. Later tests run statements directly or through their program, count selector
 * reads, and free the constants under a live tree. The last two set long branch chains, which have
 * to work, against deep nesting, which has to be refused.
 */
#include <gtest/gtest.h>

#include "script/compiler/program_helpers.h"
#include "script/statements/vqStatem.h"
#include "script/values/vqValue.h"

using namespace quillary;

namespace {

// The compiled shape of a control-flow statement: its class, its slots and body sizes, and the
// nodes of its chain separated by "|".
std::string Describe(TvqStatement* aStatement) {
  std::string text = Text(aStatement->ClassName());
  if (auto* node = dynamic_cast<TvqIfStatement*>(aStatement)) {
    // Only the head is tested with dynamic_cast; the static_cast relies on an if chain holding
    // TvqIfStatement links throughout. A link without a Condition is the closing else, so "if a ..
    // else if b .. else .." gives "cond:1 | cond:1 | else:1".
    for (TvqControlFlow* branch = node; branch; branch = branch->NextControlFlow())
      text += std::string(static_cast<TvqIfStatement*>(branch)->Condition() ? " cond" : " else") + ":" +
              std::to_string(branch->StatementCount()) + (branch->NextControlFlow() ? " |" : "");
  } else if (auto* node = dynamic_cast<TvqCaseStatement*>(aStatement)) {
    for (TvqControlFlow* branch = node; branch; branch = branch->NextControlFlow()) {
      auto* c = static_cast<TvqCaseStatement*>(branch);
      // The expected shapes have "sel" on the head alone, so a later branch that reported a
      // selector of its own would fail the comparison.
      text += c->HasSelector() && c->Selector() ? " sel" : "";
      // The else of a case is not recognisable by an empty label list: in the expected shape it
      // shows one TvqVariableValue, just like the branch labelled with the constant c.
      for (Integer i = 0; i < c->GetValueCount(); ++i)
        text += " " + Text(c->GetValueForIndex(i)->ClassName());
      text += ":" + std::to_string(c->StatementCount()) + (c->NextControlFlow() ? " |" : "");
    }
  } else if (auto* node = dynamic_cast<TvqForLoop*>(aStatement)) {
    // "bounds" needs the iterator, start and stop together; if one is missing the word disappears
    // and the shape no longer matches.
    text += std::string(node->IsDownTo() ? " downto" : " to") +
            (node->Iterator() && node->IteratorStart() && node->IteratorStop() ? " bounds" : "") + ":" +
            std::to_string(node->StatementCount());
  } else if (auto* node = dynamic_cast<TvqWhileLoop*>(aStatement)) {
    text += std::string(node->Condition() ? " cond" : "") + ":" + std::to_string(node->StatementCount());
  } else if (auto* node = dynamic_cast<TvqRepeatLoop*>(aStatement)) {
    text += std::string(node->Condition() ? " cond" : "") + ":" + std::to_string(node->StatementCount());
  }
  return text;
}

TOwned<TvqProgram> ProcedureWith(const std::string& aStatement) {
  return CompiledProgram("procedure P;\nconst c = 7;\nvar a, b: Boolean;\n    i, x: Integer;\nbegin\n  " +
                         aStatement + "\nend;");
}

// A global variable that counts its runs.
class TCountedVariable : public TvqVariableValue {
  QUILLARY_CLASS(TCountedVariable, TvqVariableValue)
 public:
  // Keeps a pointer to the caller's counter, so the counter has to outlive the variable.
  TCountedVariable(const String& aName, TvqValue* aValue, int& aRuns)
      : TvqVariableValue(aName, aValue), FRuns(&aRuns) {}
  TvqValue* Execute() override {
    ++*FRuns;
    return TvqVariableValue::Execute();
  }

 private:
  int* FRuns;
};

// Global variables as a code module keeps them: in a variable section of their own.
struct TGlobals {
  TOwned<TvqProgram> Section{NewObject<TvqVarProgram>()};
  std::vector<TvqVariableValue*> Vars;
  void Add(TvqVariableValue* aVar) {
    aVar->SetTheChildType(vqctLocalVariable);
    aVar->SetParent(Section.get());
    Vars.push_back(aVar);
  }
  // aValue is written only on a match, compared without regard to case, and the result tests
  // aValue itself. The caller therefore has to pass it in as null for the result to mean "found".
  bool GetVar(const String& aName, TvqValue*& aValue) {
    for (auto* var : Vars)
      if (AnsiSameText(var->VarName(), aName)) aValue = var;
    return aValue != nullptr;
  }
};

}  // namespace

TEST(VqStatem, EachKeywordBuildsItsStatement) {
  // Body counts ignore the begin..end around a body: two statements inside give 2 and an empty
  // block gives 0. In "if a then if b .. else .." the else belongs to the inner if, so the outer
  // one shows a single branch with one statement.
  const struct {
    const char* Statement;
    const char* Shape;
  } cases[] = {
      {"if a then x := 1;", "TvqIfStatement cond:1"},
      {"if a then x := 1 else if b then x := 2 else x := 3;", "TvqIfStatement cond:1 | cond:1 | else:1"},
      {"if a then begin x := 1; x := 2; end else begin end;", "TvqIfStatement cond:2 | else:0"},
      {"if a then if b then x := 1 else x := 2;", "TvqIfStatement cond:1"},
      {"case x of 1, 2: x := 1; 3..5: x := 2; c: x := 0; else x := 3; end;",
       "TvqCaseStatement sel TvqIntegerValue TvqIntegerValue:1 | TvqSubrangeValue:1 | TvqVariableValue:1 | "
       "TvqVariableValue:1"},
      {"case x of -c..c, 9: begin x := 1; x := 2; end; end;",
       "TvqCaseStatement sel TvqSubrangeValue TvqIntegerValue:2"},
      {"for i := 1 to 3 do x := i;", "TvqForLoop to bounds:1"},
      {"for i := x downto 1 do begin x := 1; x := 2; end;", "TvqForLoop downto bounds:2"},
      {"while a do x := 1;", "TvqWhileLoop cond:1"},
      {"while (x < 3) and a do begin end;", "TvqWhileLoop cond:0"},
      {"repeat x := 1; x := 2; until a;", "TvqRepeatLoop cond:2"},
  };
  for (const auto& c : cases) {
    TOwned<TvqProgram> program = ProcedureWith(c.Statement);
    ASSERT_TRUE(program->Compiled()) << c.Statement << "\n" << ErrorsOf(*program);
    // Branches hang on the head's chain and are not statements of the program, so even a
    // four-branch case counts as one.
    ASSERT_EQ(program->GetStatementCount(), 1) << c.Statement;
    EXPECT_EQ(Describe(program->GetStatementForIndex(0)), c.Shape) << c.Statement;
  }
}

TEST(VqStatem, MalformedStatementsAreSyntaxErrors) {
  // Columns count from 0 and the statement starts at column 2, so in "if x then" the x stands at
  // 6:5. The whole error list is compared, which means a second, follow-up error would fail the
  // case too.
  const struct {
    const char* Statement;
    const char* Errors;
  } cases[] = {
      {"if x then x := 1;", "1 6:5 Incompatible types.\n"},
      {"if a then else x := 1;",
       "-1 6:12 Expected: identifier, type, 'begin', 'case', 'for', 'if', 'repeat' or 'while', but found "
       "'else' "
       "instead.\n"},
      {"case (x) of 1: x := 1; end;", "-1 6:7 Expected: identifier, but found '(' instead.\n"},
      {"case x of 1: begin end end;", "-1 6:25 Expected: ';', but found 'end' instead.\n"},
      {"case x of 1: x := 1; 2 x := 2; end;", "-1 6:25 Expected: ':', ',' or '..', but found 'x' instead.\n"},
      {"case x of y: x := 1; end;", "13 6:12 Unexpected token: 'y'\n"},
      {"case x of -a: x := 1; end;", "13 6:13 Unexpected token: 'a'\n"},
      {"for 1 to 3 do x := 1;", "-1 6:6 Expected: identifier, but found '1' instead.\n"},
      {"for i := (1) to 3 do x := 1;", "-1 6:11 Expected: identifier or number, but found '(' instead.\n"},
      {"for i := 'a' to 3 do x := 1;", "-1 6:11 Expected: identifier or number, but found 'a' instead.\n"},
      {"for a := 1 to 3 do x := 1;", "1 6:6 Incompatible types.\n"},
      {"while a do begin end x := 1;", "-1 6:23 Expected: ';' or 'else', but found 'x' instead.\n"},
      {"repeat x := 1; until;",
       "-1 6:22 Expected: identifier, number, string, '(', '-', '+' or 'not', but found ';' instead.\n"},
  };
  for (const auto& c : cases) {
    TOwned<TvqProgram> program = ProcedureWith(c.Statement);
    EXPECT_FALSE(program->Compiled()) << c.Statement;
    EXPECT_EQ(ErrorsOf(*program), c.Errors) << c.Statement;
  }
}

// Run straight from the statement (not from the program, which empties its bin after every
// statement): each round and condition frees its temporaries, so none is left afterwards.
TEST(VqStatem, LoopsLeaveNoTemporaries) {
  // The bodies are chosen to take different branches. With x starting at 0, the case loop selects
  // 1, 3 and 5 (first branch, x becomes 3), then 3 + 4 = 7, which is c, then 3 + 5 = 8, which
  // falls to else.
  const char* statements[] = {
      "for i := 1 to 2000 do x := x + i;",
      "while x < 2000 do x := x + 1;",
      "repeat x := x + 1; until x > 2000;",
      "for i := 1 to 2000 do if x + 1 > 0 then x := x - 1 else x := x + 1;",
      "for i := 1 to 2000 do case x + i of 1..5: x := x + 1; c: x := x * 1; else x := x - 1; end;",
  };
  for (const char* statement : statements) {
    TOwned<TvqProgram> program = ProcedureWith(statement);
    ASSERT_TRUE(program->Compiled()) << statement << "\n" << ErrorsOf(*program);
    // Needed here because the statement is executed on its own; the tests that go through
    // program->Execute() make no such call.
    program->Initialize();
    program->GetStatementForIndex(0)->Execute();
    EXPECT_EQ(program->ThrowAwayBin()->Count(), 0) << statement;
  }
}

TEST(VqStatem, CaseSelectorRunsForEachLabelTried) {
  // The order of these locals matters: they are destroyed in reverse, so the program goes before
  // the globals it refers to, and the counted variable before its counter.
  int runs = 0;
  TGlobals globals;
  globals.Add(NewObject<TCountedVariable>(u"g", TvqIntegerValue::CreateValue(3), runs));
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  // The source does not declare g, so the handler has to be in place before Compile looks the name
  // up.
  program->SetOnGetGlobalVar(MakeMethod<&TGlobals::GetVar>(&globals));
  // g is 3: labels 1 and 2 fail, 3 matches, and the branch for 4 is not tried. A selector value
  // kept between labels would give the same result but a lower count.
  program->SetSource(
      u"function F: Integer;\r\nbegin\r\n  case g of 1, 2: Result := 1; 3: Result := 2; 4: Result := 3; end;"
      u"\r\nend;");
  program->Compile(false, false);
  ASSERT_TRUE(program->Compiled()) << ErrorsOf(*program);
  program->Execute();
  EXPECT_EQ(Text(program->GetResultValue()->AsString()), "2");
  // First branch: the emptiness test and two labels; second: the test and one label.
  EXPECT_EQ(runs, 5);
}

TEST(VqStatem, ReferenceLabelsStayWithTheirProgram) {
  TOwned<TvqProgram> program = ProcedureWith("case x of c: x := 1; 1..c: x := 2; end;");
  ASSERT_TRUE(program->Compiled()) << ErrorsOf(*program);
  auto* first = static_cast<TvqCaseStatement*>(program->GetStatementForIndex(0));
  TvqValue* label = first->GetValueForIndex(0);
  // A constant used as a label is the program's own object and not a copy, which is why freeing
  // the constants has to reach into the case statement.
  EXPECT_EQ(label, program->GetConstantForIndex(0));
  EXPECT_EQ(label->Parent(), program.get());
  // The constants go before the statements when the program drops its tree; the labels let go.
  program->FreeConstants();
  EXPECT_EQ(first->GetValueCount(), 0);
  auto* range = static_cast<TvqSubrangeValue*>(
      static_cast<TvqCaseStatement*>(first->NextControlFlow())->GetValueForIndex(0));
  // A range is not dropped when one end goes: 1..c stays in its branch with an empty upper end.
  EXPECT_EQ(range->Value2(), nullptr);
  program->Initialize();
  // Running the statement now must cope with the missing label and the half-empty range instead of
  // touching the freed constant.
  EXPECT_EQ(first->Execute(), nullptr);

  // A name that is a label twice keeps its link while one of them is left.
  program = ProcedureWith("case x of c, c..9: x := 1; end;");
  ASSERT_TRUE(program->Compiled()) << ErrorsOf(*program);
  first = static_cast<TvqCaseStatement*>(program->GetStatementForIndex(0));
  EXPECT_EQ(Describe(first), "TvqCaseStatement sel TvqVariableValue TvqSubrangeValue:1");
  program->FreeConstants();
  // The plain label c is gone, while the range c..9 keeps its place in the list, hence 1 out of 2.
  EXPECT_EQ(first->GetValueCount(), 1);
  program->Initialize();
  EXPECT_EQ(first->Execute(), nullptr);
}

TEST(VqStatem, LongChainsBuildRunAndFreeWithoutNesting) {
  constexpr int kBranches = 2000;
  std::string cases = "case x of ";
  std::string ifs = "if x = 0 then i := 0";
  for (int n = 1; n <= kBranches; ++n) {
    cases += std::to_string(n) + ": i := " + std::to_string(n) + "; ";
    ifs += " else if x = " + std::to_string(n) + " then i := " + std::to_string(n);
  }
  cases += "end;";
  ifs += ";";
  for (const std::string& statement : {cases, ifs}) {
    // x is 1999, so the match sits almost at the end of the chain: a run has to pass 1998 case
    // branches, or 1999 if conditions counting the leading x = 0, before it sets i.
    TOwned<TvqProgram> program =
        CompiledProgram("function F: Integer;\nvar i, x: Integer;\nbegin\n  x := 1999;\n  " + statement +
                        "\n  Result := i;\nend;");
    ASSERT_TRUE(program->Compiled()) << ErrorsOf(*program).substr(0, 200);
    program->Execute();
    EXPECT_EQ(Text(program->GetResultValue()->AsString()), "1999");
  }
}

TEST(VqStatem, DeepNestingIsASyntaxError) {
  std::string statement;
  // Each "if a then " is the body of the one before, so this nests 400 levels, unlike the else-if
  // chain above, whose branches are links side by side. It has to end in an error with code 10.
  for (int n = 0; n < 400; ++n) statement += "if a then ";
  statement += "x := 1;";
  TOwned<TvqProgram> program = ProcedureWith(statement);
  EXPECT_FALSE(program->Compiled());
  EXPECT_EQ(program->GetSyntaxErrorForIndex(0)->ErrorCode(), 10);
}
