/*
 * Compiles short sources and checks the syntax errors they give or the parameters, constants,
 * variables and results they declare. Errors are compared as text, so their code, position,
 * wording and order all count. Tests that need a handler, a signature-only compile or just the
 * token cursor set up the program themselves. Each program is new; the state shared between tests
 * is the system constant lookup, which a scope object swaps in and puts back.
 */
#include <gtest/gtest.h>

#include "script/compiler/program_helpers.h"
#include "script/values/vqValue.h"

using namespace quillary;

namespace {

// clRed stands for the system constants while the test runs.
class TSystemConstantScope {
 public:
  // Registering returns the lookup that was there before. It is kept and put back by the
  // destructor, which also runs when a failed ASSERT leaves the test early.
  TSystemConstantScope() : FOld(vqRegisterSystemConstantLookup(&Lookup)) {}
  ~TSystemConstantScope() { vqRegisterSystemConstantLookup(FOld); }

 private:
  TvqSystemConstantLookup FOld;
  // For other names it returns false and leaves aValue alone; for a match it hands out a newly
  // created value. The comparison ignores case, which is why CLRED is refused as a name too.
  static bool Lookup(const String& aName, TvqValue*& aValue) {
    if (!AnsiSameText(aName, u"clRed")) return false;
    aValue = TvqIntegerValue::CreateValue(255);
    return true;
  }
};

// Nested(2, "2 * (", "1", ")") gives "2 * (2 * (1))". With an empty aClose it builds a chain of
// prefixes, and with an empty aInner as well a plain run of aOpen.
std::string Nested(int aDepth, const std::string& aOpen, const std::string& aInner,
                   const std::string& aClose) {
  std::string text;
  for (int i = 0; i < aDepth; ++i) text += aOpen;
  text += aInner;
  for (int i = 0; i < aDepth; ++i) text += aClose;
  return text;
}

}  // namespace

// Lines count from 1 and columns from 0: in "function F;" the semicolon is the eleventh character
// and is reported at 1:10. A source with no token after its first word reports 0:0. Text after the
// closing "end;" is ignored, while an empty statement right after "begin" is an error.
TEST(VqCompiler, HeaderAndSectionErrors) {
  const struct {
    const char* Source;
    const char* Errors;
  } cases[] = {
      {"", "12 0:0 Unexpected end of source.\n"},
      {"procedure", "12 0:0 Unexpected end of source.\n"},
      {"procedure P",
       "-1 1:10 Expected: '(' or ';', but found 'P' instead.\n12 1:10 Unexpected end of source.\n"},
      {"function F;", "-1 1:10 Expected: '(' or ':', but found ';' instead.\n"},
      {"function F: Foo;", "9 1:12 'Foo' is not type identifier.\n"},
      {"procedure Integer;", "7 1:10 Missing the program name.\n"},
      {"procedure P; begin end; x", ""},
      {"procedure P; begin ; end;",
       "-1 1:19 Expected: identifier, type, '(', 'begin', 'case', 'end', 'for', 'if', 'repeat' or 'while', "
       "but found "
       "';' instead.\n"},
      {"procedure P; const x = 1 y = 2; begin end;", "-1 1:25 Expected: ';', but found 'y' instead.\n"},
      {"procedure P; const x = undefinedName; begin end;",
       "11 1:23 Undeclared identifier: 'undefinedName'.\n"},
      {"procedure P; var a, b Integer; begin end;",
       "-1 1:22 Expected: ':' or ',', but found 'Integer' instead.\n"},
      {"procedure P(var a: Integer; const b: String); begin end;", ""},
      {"procedure P(a: Integer) begin end;", "-1 1:24 Expected: ';', but found 'begin' instead.\n"},
      {"procedure P; # begin end;", "-1 1:13 Expected: 'begin', 'const' or 'var', but found '#' instead.\n"},
  };
  for (const auto& c : cases) {
    TOwned<TvqProgram> program = CompiledProgram(c.Source);
    EXPECT_EQ(ErrorsOf(*program), c.Errors) << c.Source;
    // A program counts as compiled exactly when its row expects no errors.
    EXPECT_EQ(program->Compiled(), std::string(c.Errors).empty()) << c.Source;
  }
}

TEST(VqCompiler, ParametersAndResult) {
  // a and b share one type and are read-only, as neither is marked var; c is var and can be
  // written.
  TOwned<TvqProgram> program = CompiledProgram("procedure P(a, b: Integer; var c: String); begin end;");
  ASSERT_TRUE(program->Compiled()) << ErrorsOf(*program);
  ASSERT_EQ(program->GetParameterCount(), 3);
  const struct {
    const char* Name;
    TvqDataType Type;
    bool ReadOnly;
  } expected[] = {{"a", daInteger, true}, {"b", daInteger, true}, {"c", daString, false}};
  for (Integer i = 0; i < 3; ++i) {
    TvqVariableValue* parameter = program->GetParameterForIndex(i);
    EXPECT_EQ(Text(parameter->VarName()), expected[i].Name);
    EXPECT_EQ(parameter->DataType(), expected[i].Type);
    EXPECT_EQ(parameter->IsReadOnly(), expected[i].ReadOnly) << i;
    // The flag is held both by the variable and by the value inside it, and the two must agree.
    EXPECT_EQ(parameter->Value()->IsReadOnly(), expected[i].ReadOnly) << i;
    EXPECT_EQ(parameter->ChildType(), vqctParameter);
  }
  EXPECT_EQ(program->ResultValue(), nullptr);
  EXPECT_EQ(program->ProgramType(), ttProcedure);

  // A function may leave out its parameter list, so the result is checked with and without one.
  for (const char* source :
       {"function F: String; begin end;", "function F(x: Integer): String; begin end;"}) {
    TOwned<TvqProgram> function = CompiledProgram(source);
    ASSERT_TRUE(function->Compiled()) << ErrorsOf(*function);
    // ResultValue is declared with a more general type, so the cast is needed to reach the
    // variable's name and kind.
    auto* result = static_cast<TvqVariableValue*>(function->ResultValue());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Text(result->VarName()), "Result");
    EXPECT_EQ(result->DataType(), daString);
    EXPECT_EQ(result->ChildType(), vqctResultValue);
    EXPECT_TRUE(function->IsFunctionType());
  }
}

TEST(VqCompiler, ConstantsAndLocalVariables) {
  TOwned<TvqProgram> program = CompiledProgram(
      "procedure P;\nconst x = -5; y = 'abc'; z = +2.5;\nvar i, j: Integer; s: String;\nbegin end;");
  ASSERT_TRUE(program->Compiled()) << ErrorsOf(*program);
  ASSERT_EQ(program->GetConstantCount(), 3);
  // A constant's text is its name, a colon and its value; the sign has become part of the value.
  EXPECT_EQ(Text(program->GetConstantForIndex(0)->AsString()), "x: -5");
  EXPECT_EQ(Text(program->GetConstantForIndex(1)->AsString()), "y: abc");
  EXPECT_EQ(program->GetConstantForIndex(2)->DataType(), daExtended);
  // Reading the signed constants must leave no value behind in the bin.
  EXPECT_EQ(program->ThrowAwayBin()->Count(), 0);
  ASSERT_EQ(program->GetLocalVarCount(), 3);
  // Variables keep their order of declaration across groups: i, j, then s, so index 1 is j and
  // index 2 is s.
  EXPECT_EQ(Text(program->GetLocalVarForIndex(1)->VarName()), "j");
  EXPECT_EQ(program->GetLocalVarForIndex(2)->DataType(), daString);
  EXPECT_EQ(program->GetLocalVarForIndex(0)->ChildType(), vqctLocalVariable);
}

TEST(VqCompiler, NamesThatCannotBeDeclared) {
  // Must exist before the first compile below, since clRed is known only while this object lives.
  TSystemConstantScope constants;
  const struct {
    const char* Source;
    const char* Errors;
  } cases[] = {
      {"procedure P(a: Integer); var a: Integer; begin end;", "0 1:29 Identifier redeclared: 'a'.\n"},
      {"procedure P; const a = 1; var A: Integer; begin end;", "0 1:30 Identifier redeclared: 'A'.\n"},
      {"procedure P; var clRed: Integer; begin end;",
       "3 1:17 'clRed' is a system constant, and cannot be used as an identifier.\n"
       "0 1:17 Identifier redeclared: 'clRed'.\n"},
      {"procedure P; const CLRED = 1; begin end;",
       "3 1:19 'CLRED' is a system constant, and cannot be used as an identifier.\n"
       "0 1:19 Identifier redeclared: 'CLRED'.\n"},
  };
  // Names clash regardless of case, as A does with a. A system constant gives two errors at the
  // same place, code 3 and then code 0, both with the spelling used in the source. The temporary
  // program lives until the end of the statement, long enough for its errors to be read.
  for (const auto& c : cases) EXPECT_EQ(ErrorsOf(*CompiledProgram(c.Source)), c.Errors) << c.Source;

  // A system constant is a constant's value.
  TOwned<TvqProgram> program = CompiledProgram("procedure P; const red = clRed; begin end;");
  ASSERT_TRUE(program->Compiled()) << ErrorsOf(*program);
  EXPECT_EQ(Text(program->GetConstantForIndex(0)->AsString()), "red: 255");
}

TEST(VqCompiler, TheModulesUniquenessCheckAddsItsError) {
  struct TModule {
    TvqProgram* Program = nullptr;
    void Check(TObject*, TvqToken* aToken, TObject*& aSyntaxError) {
      // Leaving aSyntaxError untouched means the name is free, so Count is accepted.
      if (aToken->AsString() != u"Total") return;
      TvqSyntaxError* error = TvqSyntaxError::CreateError();
      error->SetErrorCode(4);
      error->SetMsg(vqErrorMessageForCode(aToken, TvqTokens(), 4));
      // The position is copied from the token, which is how the error ends up at 1:24, where Total
      // stands.
      error->SetLineNo(aToken->LineStart());
      error->SetCharPos(aToken->CharPos());
      aSyntaxError = error;
    }
  } module;
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  // The handler points to module, which is declared before the program and so outlives it.
  program->SetOnIsUniqueIdentifier(MakeMethod<&TModule::Check>(&module));
  program->SetSource(u"procedure P; var Count, Total: Integer; begin end;");
  program->Compile(false, false);
  EXPECT_EQ(
      ErrorsOf(*program),
      "4 1:24 'Total' is already declared as a global variable.\n0 1:24 Identifier redeclared: 'Total'.\n");
}

// The depths lie on either side of the limit without fixing its exact value: 200 brackets pass and
// 300 fail. Chains of "+ 1" and of "not" count towards it as well, although they contain no
// brackets.
TEST(VqCompiler, NestingDeeperThanTheLimitIsASyntaxError) {
  const struct {
    std::string Body;
    bool Compiles;
  } cases[] = {
      {"x := " + Nested(200, "(", "1", ")") + ";", true},
      {"x := " + Nested(300, "(", "1", ")") + ";", false},
      {"x := " + Nested(100, "2 * (", "1", ")") + ";", true},
      {"x := " + Nested(300, "2 * (", "1", ")") + ";", false},
      {"x := 1" + Nested(200, " + 1", "", "") + ";", true},
      {"x := 1" + Nested(300, " + 1", "", "") + ";", false},
      {"b := " + Nested(300, "not ", "True", "") + ";", false},
  };
  for (const auto& c : cases) {
    TOwned<TvqProgram> program =
        CompiledProgram("procedure P;\nvar x: Integer; b: Boolean;\nbegin\n" + c.Body + "\nend;");
    EXPECT_EQ(program->Compiled(), c.Compiles) << c.Body.substr(0, 40) << ErrorsOf(*program);
    if (!c.Compiles) {
      // Going too deep gives one error and no trail of follow-up errors from the brackets left
      // open.
      ASSERT_EQ(program->GetSyntaxErrorCount(), 1) << ErrorsOf(*program);
      EXPECT_EQ(program->GetSyntaxErrorForIndex(0)->ErrorCode(), 10);
      EXPECT_EQ(program->GetSyntaxErrorForIndex(0)->LineNo(), 4);
    }
    // The level must be back at 0 after a failed compile too, not only after a successful one.
    EXPECT_EQ(program->NestingLevel(), 0);
  }
}

TEST(VqCompiler, SignatureOnlyCompileStopsAfterTheParameters) {
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  program->SetSource(u"function F(a: Integer): String; begin Result := undefinedName; end;");
  // The second argument asks for the signature only. The undeclared name in the body would be an
  // error in a full compile, so the count of 0 shows that the body was not read.
  program->Compile(false, true);
  // False here does not mean failure; callers of this mode have to look at the error count.
  EXPECT_FALSE(program->Compiled());
  EXPECT_EQ(program->GetSyntaxErrorCount(), 0);
  EXPECT_EQ(Text(program->ProgramName()), "F");
  EXPECT_EQ(program->ProgramType(), ttUnknown);
  // The name is kept, but the parameter that was read is not, so this mode cannot be used to list
  // parameters.
  EXPECT_EQ(program->GetParameterCount(), 0);
}

TEST(VqCompiler, TokenCursor) {
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  // Fills the parser directly, without a compile. The text gives two tokens, at indexes 0 and 1,
  // so the blank is not one.
  program->Parser()->Read(u"a b");
  EXPECT_EQ(program->PriorToken(), program->Parser()->GetTokenForIndex(0));  // not below 0
  // NextToken returns the token at the index and then steps on; PriorToken steps back first and
  // then returns.
  EXPECT_EQ(program->NextToken(), program->Parser()->GetTokenForIndex(0));
  EXPECT_EQ(program->NextToken(), program->Parser()->GetTokenForIndex(1));
  EXPECT_EQ(program->NextToken(), nullptr);
  // The index moves on even when there is no token: three calls take it from 0 to 3, one past the
  // end position.
  EXPECT_EQ(program->TokenIndex(), 3);
  // Steps back from 3 to 2, which is still past the last token; a second step is needed to reach
  // index 1.
  EXPECT_EQ(program->PriorToken(), nullptr);
  EXPECT_EQ(program->PriorToken(), program->Parser()->GetTokenForIndex(1));
  // Gives the same token as the PriorToken call before it, because that call left the index on it.
  // Stepping back once and reading again therefore repeats a token.
  EXPECT_EQ(program->NextToken(), program->Parser()->GetTokenForIndex(1));
}
