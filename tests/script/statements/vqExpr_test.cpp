/*
 * Compiles short programs and checks the expression trees they give, the order in which operands
 * run and what assignments leave behind. Shape turns a tree into text so that nesting can be
 * compared as a string. TGlobals stands in for a code module: its GetVar is bound to the program
 * before any source is built, because names are resolved at that point. TRecordedVariable writes
 * its name to a shared log at each run, which makes the order of evaluation visible. The log and
 * the globals are declared before the program that refers to them, so they outlive it.
 */
#include <gtest/gtest.h>

#include "script/compiler/program_helpers.h"
#include "script/statements/vqExpr.h"
#include "script/values/vqValue.h"

using namespace quillary;

namespace {

// The tree of an expression as text: inner nodes in parentheses, holders by name.
std::string Shape(TvqValue* aValue) {
  // An operand slot can be empty, for instance after the variable it referred to was freed.
  if (!aValue) return "?";
  // Must come before AsString, which for a variable gives its value too, as in "x: 0".
  if (Is<TvqVariableValue>(aValue)) return Text(static_cast<TvqVariableValue*>(aValue)->VarName());
  if (!Is<TvqExpression>(aValue)) return Text(aValue->AsString());
  auto* node = static_cast<TvqExpression*>(aValue);
  std::string op;
  switch (node->Operator()) {
    case ttUnknown:
      // A node without an operator only passes on its single value, so it adds no parentheses: (a)
      // shows as a.
      return Shape(node->GetValue1());
    case ttUnaryMinus:
      return "(-" + Shape(node->GetValue1()) + ")";
    case ttNot:
      return "(not " + Shape(node->GetValue1()) + ")";
    case ttColonEqual:
      return Shape(node->GetValue1()) + " := " + Shape(node->GetValue2());
    default:
      op = Text(vqTokenTypeToDescription(node->Operator()));
  }
  // The description of an operator has a quote on either side; dropping the first and last
  // character turns '+' into a bare plus sign.
  return "(" + Shape(node->GetValue1()) + " " + op.substr(1, op.size() - 2) + " " + Shape(node->GetValue2()) +
         ")";
}

// A global variable whose every run is written down.
class TRecordedVariable : public TvqVariableValue {
  QUILLARY_CLASS(TRecordedVariable, TvqVariableValue)
 public:
  // Keeps the address of the log, which therefore has to live longer than the variable.
  TRecordedVariable(const String& aName, TvqValue* aValue, std::string& aLog)
      : TvqVariableValue(aName, aValue), FLog(&aLog) {}
  // The name is logged before the inherited run, so the log shows the order in which the runs
  // begin.
  TvqValue* Execute() override {
    *FLog += Text(VarName()) + " ";
    return TvqVariableValue::Execute();
  }

 private:
  std::string* FLog;
};

// A code module's global variables: they belong to a variable section, as in a code module.
struct TGlobals {
  TOwned<TvqProgram> Section{NewObject<TvqVarProgram>()};
  std::vector<TvqVariableValue*> Vars;
  // Makes the section the owner, while Vars is only a list for the lookup. The child type is set
  // before the parent because a program files its children by type as they are added.
  TvqVariableValue* Add(TvqVariableValue* aVar) {
    aVar->SetTheChildType(vqctLocalVariable);
    aVar->SetParent(Section.get());
    Vars.push_back(aVar);
    return aVar;
  }
  // Leaves aValue alone when no name matches, so the answer is right only if the caller passes it
  // in as nil.
  bool GetVar(const String& aName, TvqValue*& aValue) {
    for (auto* var : Vars)
      if (var->VarName() == aName) aValue = var;
    return aValue != nullptr;
  }
};

}  // namespace

TEST(VqExpression, TwoBindingLevelsBothToTheLeft) {
  // An empty Shape marks an expression that must not compile. Grouping to the left matters for the
  // result: with 10, 4 and 3, a - b - c is 3, while grouping to the right would give 9.
  const struct {
    const char* Expression;
    const char* Shape;
  } cases[] = {
      {"a + b * c", "x := (a + (b * c))"},
      {"a * b + c", "x := ((a * b) + c)"},
      {"a - b - c", "x := ((a - b) - c)"},
      {"a + b * c - d", "x := ((a + (b * c)) - d)"},
      {"a * (b + c * d - e)", "x := (a * ((b + (c * d)) - e))"},
      {"-a * b", "x := ((-a) * b)"},
      {"a * -b", "x := (a * (-b))"},
      {"a + -b * c", "x := ((a + (-b)) * c)"},
      {"a = b + c", ""},  // (a = b) + c: a Boolean plus a number
      {"(a)", "x := a"},
      {"((a + b)) * c", "x := ((a + b) * c)"},
      {"a div b mod c", "x := ((a div b) mod c)"},
  };
  for (const auto& c : cases) {
    TOwned<TvqProgram> program =
        CompiledProgram(std::string("procedure P;\nvar a, b, c, d, e, x: Integer;\nbegin\n  x := ") +
                        c.Expression + ";\nend;");
    if (*c.Shape) {
      // A failed compile has to stop here, since the next line reads the first statement.
      ASSERT_TRUE(program->Compiled()) << c.Expression << ErrorsOf(*program);
      EXPECT_EQ(Shape(static_cast<TvqValue*>(program->GetStatementForIndex(0))), c.Shape) << c.Expression;
    } else {
      EXPECT_EQ(ErrorsOf(*program), "1 4:2 Incompatible types.\n") << c.Expression;
    }
  }
  TOwned<TvqProgram> program =
      CompiledProgram("procedure P;\nvar a, b: Boolean;\nbegin\n  a := not a and b;\nend;");
  ASSERT_TRUE(program->Compiled()) << ErrorsOf(*program);
  // The sign and not take just the operand beside them, so not a and b is not read as not (a and
  // b).
  EXPECT_EQ(Shape(static_cast<TvqValue*>(program->GetStatementForIndex(0))), "a := ((not a) and b)");
}

TEST(VqExpression, RightOperandRunsFirstAndBothAlways) {
  std::string log;
  TGlobals globals;
  // All three hold 1, so only the log can reveal the order; the sum is 1 + 1 * 1 = 2.
  for (const char* name : {"f1", "f2", "f3"})
    globals.Add(NewObject<TRecordedVariable>(Str(name), TvqIntegerValue::CreateValue(1), log));
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  program->SetOnGetGlobalVar(MakeMethod<&TGlobals::GetVar>(&globals));
  program->SetSource(u"function F: Integer;\r\nbegin\r\n  Result := f1 + f2 * f3;\r\n  f1 := f2;\r\nend;");
  program->Compile(false, false);
  ASSERT_TRUE(program->Compiled()) << ErrorsOf(*program);
  program->Execute();
  // The right operand of the sum is f2 * f3, which runs f3 and then f2, and f1 follows. The second
  // statement adds only f2: the target of an assignment is not run.
  EXPECT_EQ(log, "f3 f2 f1 f2 ");
  EXPECT_EQ(Text(program->GetResultValue()->AsString()), "2");
}

TEST(VqExpression, AnAssignmentOfNothingIsSkipped) {
  TGlobals globals;
  // A variable with no value inside, so running it yields nothing to assign.
  globals.Add(TvqVariableValue::CreateValue(u"empty", nullptr));
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  program->SetOnGetGlobalVar(MakeMethod<&TGlobals::GetVar>(&globals));
  program->SetSource(u"function F: Integer;\r\nbegin\r\n  Result := 5;\r\n  Result := empty;\r\nend;");
  program->Compile(false, false);
  ASSERT_TRUE(program->Compiled()) << ErrorsOf(*program);
  program->Execute();
  // The value from the first assignment is still there, neither cleared nor replaced by zero.
  EXPECT_EQ(Text(program->GetResultValue()->AsString()), "5");
}

TEST(VqExpression, EvaluateIsTrueOnlyForBooleanTrue) {
  const struct {
    const char* Expression;
    bool Result;
  } cases[] = {{"1 < 2", true}, {"2 < 1", false}, {"True", true}, {"1", false}, {"'True'", false}};
  // The number 1 and the text 'True' are not converted: a condition holds only if its result is a
  // Boolean.
  for (const auto& c : cases) {
    // An empty program that only lends its parser and its error list to the condition built below.
    TOwned<TvqProgram> program = CompiledProgram("procedure P; begin end;");
    program->Reset(true);
    program->Parser()->Read(Str(c.Expression) + u" then");
    TOwned<TvqExpression> condition(TvqExpression::CreateExpression());
    condition->SetAllowAssignment(false);
    // Building stops at this token, as it would in an if statement; the text read above therefore
    // ends with then.
    condition->SetEndToken({ttThen});
    // The condition is declared after the program, so it is freed first, while its parent still
    // exists.
    condition->SetParent(program.get());
    condition->Build(program.get(), program->NextToken());
    ASSERT_FALSE(program->GetSyntaxError()) << c.Expression << ErrorsOf(*program);
    EXPECT_EQ(condition->Evaluate(), c.Result) << c.Expression;
  }
}

TEST(VqExpression, EvaluateTakesAVariantOnlyWhenItHoldsABoolean) {
  TGlobals globals;
  TvqVariableValue* v =
      globals.Add(TvqVariableValue::CreateValue(u"v", TvqVariantValue::CreateValue(Variant(1))));
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  program->SetOnGetGlobalVar(MakeMethod<&TGlobals::GetVar>(&globals));
  program->Parser()->Read(u"v then");
  TOwned<TvqExpression> condition(TvqExpression::CreateExpression());
  condition->SetAllowAssignment(false);
  condition->SetEndToken({ttThen});
  condition->SetParent(program.get());
  condition->Build(program.get(), program->NextToken());
  ASSERT_FALSE(program->GetSyntaxError()) << ErrorsOf(*program);
  // The variant holds the number 1 here, which does not count as true.
  EXPECT_FALSE(condition->Evaluate());
  // Changes the variable's value in place. The condition is not built again, so the next call
  // shows that it reads the variable afresh each time.
  static_cast<TvqVariantValue*>(v->Value())->SetVariantValue(Variant(true));
  EXPECT_TRUE(condition->Evaluate());
}

TEST(VqExpression, OperandsOwnedOrLinked) {
  TGlobals globals;
  TvqVariableValue* g = globals.Add(TvqVariableValue::CreateValue(u"g", TvqIntegerValue::CreateValue(3)));
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  program->SetOnGetGlobalVar(MakeMethod<&TGlobals::GetVar>(&globals));
  program->SetSource(u"procedure P;\r\nvar x: Integer;\r\nbegin\r\n  x := g + 1;\r\nend;");
  program->Compile(false, false);
  ASSERT_TRUE(program->Compiled()) << ErrorsOf(*program);
  auto* statement = static_cast<TvqExpression*>(program->GetStatementForIndex(0));
  EXPECT_EQ(Text(statement->AsString()), "Assignment: daInteger");
  EXPECT_EQ(statement->Operator(), ttColonEqual);
  EXPECT_EQ(statement->DataType(), daInteger);
  // Linked operands are counted as children along with owned ones: the target x belongs to the
  // program, and the sum to the statement.
  EXPECT_EQ(statement->GetAllChildCount(), 2);
  EXPECT_EQ(statement->GetAllChildForIndex(0), program->GetLocalVarForIndex(0));
  auto* sum = static_cast<TvqExpression*>(statement->GetValue2());
  EXPECT_EQ(sum->Parent(), statement);
  EXPECT_EQ(sum->ChildType(), vqctRightOperand);
  EXPECT_EQ(Shape(sum), "(g + 1)");
  EXPECT_TRUE(sum->Value_Value());
  EXPECT_FALSE(sum->Expression_Value());
  EXPECT_EQ(g->Parent(), globals.Section.get());  // a reference stays where it belongs

  // A reference operand that goes away leaves its slot empty.
  globals.Vars.clear();
  // The list was emptied first because it would otherwise keep a pointer to the freed variable,
  // which GetVar could hand out.
  g->Free();
  EXPECT_EQ(Shape(sum), "(? + 1)");
  program->Execute();  // nothing to add to: the assignment is skipped
  // The variable keeps its initial 0, so the missing operand was not treated as zero, which would
  // have given 1.
  EXPECT_EQ(Text(program->GetLocalVarForIndex(0)->AsString()), "x: 0");
}

// A text variable appended to where it stands runs its operands in the usual order and still
// tells the values linked to it.
TEST(VqExpression, AppendingToATextVariableKeepsOrderAndNotice) {
  std::string log;
  TGlobals globals;
  auto* text = globals.Add(NewObject<TRecordedVariable>(u"g", TvqStringValue::CreateValue(u"ab"), log));
  globals.Add(NewObject<TRecordedVariable>(u"f", TvqCharValue::CreateValue(u'x'), log));
  TOwned<TvqVariableValue> mirror(TvqVariableValue::CreateValue(u"mirror", TvqStringValue::CreateValue(u"")));
  // Links the mirror to the value inside g, so it follows only if appending still sends the
  // notice.
  text->GetValue()->AddNotify(mirror.get());
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  program->SetOnGetGlobalVar(MakeMethod<&TGlobals::GetVar>(&globals));
  program->SetSource(u"procedure P;\r\nbegin\r\n  g := g + f;\r\n  g := g + g;\r\nend;");
  program->Compile(false, false);
  ASSERT_TRUE(program->Compiled()) << ErrorsOf(*program);
  program->Execute();
  // The first statement runs f and then g, the second runs g for each operand. Being the target of
  // an assignment adds no entry.
  EXPECT_EQ(log, "f g g g ");
  // The first statement gives "abx" and the second doubles it. Both operands of the second are g
  // itself, so its old text must be read in full before it grows.
  EXPECT_EQ(Text(text->GetValue()->AsString()), "abxabx");
  EXPECT_EQ(Text(mirror->GetValue()->AsString()), "abxabx");
  // Appending must leave no temporary values in the program's bin.
  EXPECT_EQ(program->ThrowAwayBin()->Count(), 0);
}
