// The built-in function registry and the call binding of built-ins.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/kwTypes.h"
#include "platform/classes/stringlist.h"
#include "reportlib/kwReport.h"
#include "script/binding/vqClsValBuffer.h"
#include "script/compiler/program_helpers.h"
#include "script/library/vqFunction.h"
#include "script/library/vqFunctionString.h"
#include "script/library/vqFunctionUtility.h"
#include "script/statements/vqExpr.h"

namespace {

using namespace quillary;

// A built-in whose declaration does not compile.
class TvqBrokenFunction : public TvqMathFunction {
  // The declaration has a colon right after the opening parenthesis and no closing one. Nothing
  // parses it at registration, so the class can be registered like a valid one, and the error
  // shows up when the signature is compiled.
  QUILLARY_SYSTEM_FUNCTION(TvqBrokenFunction, TvqMathFunction)
  static String GetSignature() { return u"function Broken(: Integer;"; }
  // Left empty because a call to this built-in does not get past compiling.
  void ExecuteFunction(TvqParamList*) override {}
};

// Registers a built-in for the time of a test.
class TRegistered {
 public:
  // The destructor takes the name out of the registry and does not bring back a class that held it
  // before. Use it for new names only: with a library name such as Copy, the built-in would be
  // gone for the tests that follow.
  TRegistered(const String& aName, TvqSystemFunctionClass aClass) : FName(aName) {
    vqRegisterFunction(aName, aClass);
  }
  ~TRegistered() { vqUnRegisterFunction(FName); }

 private:
  String FName;
};

// The rows are compared by position, so a new built-in needs its row at the place where it is
// registered, and the count below has to grow with it. Eight rows are procedures, with IsFunction
// false; MessageBeep is the one that also has no parameters.
TEST(VqFunctionRegistry, HoldsTheLibraryInTableOrderWithItsMarks) {
  struct TRow {
    const char16_t* Name;
    const char16_t* Category;
    bool IsFunction;
    bool HasParams;
  };
  const TRow rows[] = {{u"Capitalize", u"String", true, true},
                       {u"Copy", u"String", true, true},
                       {u"Delete", u"String", false, true},
                       {u"Insert", u"String", false, true},
                       {u"Length", u"String", true, true},
                       {u"Pos", u"String", true, true},
                       {u"CompareText", u"String", true, true},
                       {u"UpperCase", u"String", true, true},
                       {u"LowerCase", u"String", true, true},
                       {u"StringReplace", u"String", true, true},
                       {u"StringReplaceAll", u"String", true, true},
                       {u"Trim", u"String", true, true},
                       {u"TrimLeft", u"String", true, true},
                       {u"TrimRight", u"String", true, true},
                       {u"PadLeft", u"String", true, true},
                       {u"PadRight", u"String", true, true},
                       {u"StringOfChar", u"String", true, true},
                       {u"StrToCurr", u"Conversion", true, true},
                       {u"StrToCurrDef", u"Conversion", true, true},
                       {u"StrToDate", u"Conversion", true, true},
                       {u"StrToDateDef", u"Conversion", true, true},
                       {u"StrToDateTime", u"Conversion", true, true},
                       {u"StrToDateTimeDef", u"Conversion", true, true},
                       {u"StrToFloat", u"Conversion", true, true},
                       {u"StrToFloatDef", u"Conversion", true, true},
                       {u"StrToInt", u"Conversion", true, true},
                       {u"StrToIntDef", u"Conversion", true, true},
                       {u"StrToInt64", u"Conversion", true, true},
                       {u"StrToInt64Def", u"Conversion", true, true},
                       {u"StrToTime", u"Conversion", true, true},
                       {u"StrToTimeDef", u"Conversion", true, true},
                       {u"TryStrToCurr", u"Conversion", true, true},
                       {u"TryStrToDate", u"Conversion", true, true},
                       {u"TryStrToDateTime", u"Conversion", true, true},
                       {u"TryStrToFloat", u"Conversion", true, true},
                       {u"TryStrToInt", u"Conversion", true, true},
                       {u"TryStrToInt64", u"Conversion", true, true},
                       {u"TryStrToTime", u"Conversion", true, true},
                       {u"CurrToStr", u"Conversion", true, true},
                       {u"DateToStr", u"Conversion", true, true},
                       {u"DateTimeToStr", u"Conversion", true, true},
                       {u"FloatToStr", u"Conversion", true, true},
                       {u"IntToStr", u"Conversion", true, true},
                       {u"Int64ToStr", u"Conversion", true, true},
                       {u"IntToHex", u"Conversion", true, true},
                       {u"RGB", u"Conversion", true, true},
                       {u"TimeToStr", u"Conversion", true, true},
                       {u"Chr", u"Conversion", true, true},
                       {u"Ord", u"Conversion", true, true},
                       {u"DirectoryExists", u"File", true, true},
                       {u"FileExists", u"File", true, true},
                       {u"ExtractFileExt", u"File", true, true},
                       {u"ExtractFileName", u"File", true, true},
                       {u"ExtractFilePath", u"File", true, true},
                       {u"FormatCurr", u"Format", true, true},
                       {u"FormatDateTime", u"Format", true, true},
                       {u"FormatFloat", u"Format", true, true},
                       {u"FormatMaskText", u"Format", true, true},
                       {u"FormatString", u"Format", true, true},
                       {u"TextWidth", u"Graphics", true, true},
                       {u"TextHeight", u"Graphics", true, true},
                       {u"CurrentDate", u"DateTime", true, false},
                       {u"DayOfWeek", u"DateTime", true, true},
                       {u"CurrentDateTime", u"DateTime", true, false},
                       {u"CurrentTime", u"DateTime", true, false},
                       {u"EncodeTime", u"DateTime", true, true},
                       {u"DecodeTime", u"DateTime", false, true},
                       {u"EncodeDate", u"DateTime", true, true},
                       {u"DecodeDate", u"DateTime", false, true},
                       {u"DaysBetween", u"DateTime", true, true},
                       {u"WeeksBetween", u"DateTime", true, true},
                       {u"MonthsBetween", u"DateTime", true, true},
                       {u"YearsBetween", u"DateTime", true, true},
                       {u"Abs", u"Math", true, true},
                       {u"ArcTan", u"Math", true, true},
                       {u"Ceil", u"Math", true, true},
                       {u"Cos", u"Math", true, true},
                       {u"Cosh", u"Math", true, true},
                       {u"Cotan", u"Math", true, true},
                       {u"Dec", u"Math", false, true},
                       {u"Exp", u"Math", true, true},
                       {u"Floor", u"Math", true, true},
                       {u"Frac", u"Math", true, true},
                       {u"Inc", u"Math", false, true},
                       {u"Int", u"Math", true, true},
                       {u"IntPower", u"Math", true, true},
                       {u"Ln", u"Math", true, true},
                       {u"Max", u"Math", true, true},
                       {u"Min", u"Math", true, true},
                       {u"Odd", u"Math", true, true},
                       {u"Power", u"Math", true, true},
                       {u"Pred", u"Math", true, true},
                       {u"Round", u"Math", true, true},
                       {u"RoundTo", u"Math", true, true},
                       {u"SimpleRoundTo", u"Math", true, true},
                       {u"Sin", u"Math", true, true},
                       {u"Sqr", u"Math", true, true},
                       {u"Sqrt", u"Math", true, true},
                       {u"Succ", u"Math", true, true},
                       {u"Tan", u"Math", true, true},
                       {u"Tanh", u"Math", true, true},
                       {u"Trunc", u"Math", true, true},
                       {u"MessageBeep", u"Utility", false, false},
                       {u"ShowMessage", u"Utility", false, true}};
  TOwned<TStringList> list(NewObject<TStringList>());
  TvqFunctionRegistry::GetFunctionList(list.get());
  // This has to stop the test, since the loop uses the list's index to read rows. A name left
  // registered by another test would make it 105 and fail here.
  ASSERT_EQ(list->Count(), 104);
  for (Integer i = 0; i < list->Count(); ++i) {
    const TRow& row = rows[i];
    SCOPED_TRACE(Text(row.Name));
    EXPECT_EQ(list->Strings(i), row.Name);
    // The list carries the class of each built-in in its object slot, next to the name, and
    // vqFunctionClassOf turns that slot back into a class reference.
    TvqSystemFunctionClass functionClass = vqFunctionClassOf(list->Objects(i));
    ASSERT_NE(functionClass, nullptr);
    // Class names follow from the registered name: Copy has to be TvqCopyFunction. A new built-in
    // must keep to this pattern.
    EXPECT_EQ(functionClass->FunctionClassName(), u"Tvq" + String(row.Name) + u"Function");
    EXPECT_EQ(functionClass->Category(), row.Category);
    EXPECT_EQ(functionClass->IsFunction(), row.IsFunction);
    EXPECT_EQ(functionClass->HasParams(), row.HasParams);
    // Every declaration compiles, and declares the built-in's own name.
    TOwned<TvqSystemFunction> call(functionClass->CreateFunction());
    // This comes before the checks below because they look at what the declaration yields: its
    // name, its kind and its result object. A signature whose name differs from the registered one
    // is caught by the next check.
    EXPECT_NO_THROW(call->CompileSignature(nullptr));
    EXPECT_EQ(call->ProgramName(), row.Name);
    EXPECT_EQ(call->ProgramType(), row.IsFunction ? ttFunction : ttProcedure);
    // A function gets a result object from its declaration, while a procedure has none, so the
    // pointer must be null exactly for the procedures.
    EXPECT_EQ(call->ResultValue() != nullptr, row.IsFunction);
    // A built-in with parameters expects an opening parenthesis next. One without, such as
    // CurrentDate, gives the empty set.
    EXPECT_EQ(call->StartToken(), row.HasParams ? TvqTokens{ttLParen} : TvqTokens());
  }
}

TEST(VqFunctionRegistry, RegisteringAgainReplacesTheClassInPlace) {
  // The name has to be in the list before the first snapshot, so that the TWICE below meets an
  // existing entry and does not add one.
  TRegistered added(u"Twice", TvqBrokenFunction::Class());
  TOwned<TStringList> before(NewObject<TStringList>());
  TvqFunctionRegistry::GetFunctionList(before.get());

  // Both calls spell the name in another case than the first registration. Names are matched
  // without regard to case, so each one finds its old entry.
  vqRegisterFunction(u"TWICE", TvqCopyFunction::Class());
  vqRegisterFunction(u"copy", TvqBrokenFunction::Class());
  TOwned<TStringList> after(NewObject<TStringList>());
  TvqFunctionRegistry::GetFunctionList(after.get());
  EXPECT_EQ(after->Text(), before->Text());  // first spellings, first places
  // The list text shows names only, so the lookups are needed to see that the classes behind them
  // did change.
  EXPECT_EQ(TvqFunctionRegistry::GetFunctionClassForName(u"twice"), TvqCopyFunction::Class());
  EXPECT_EQ(TvqFunctionRegistry::GetFunctionClassForName(u"Copy"), TvqBrokenFunction::Class());
  // The registry is shared by the whole process, so Copy gets its real class back before other
  // tests compile calls to it.
  vqRegisterFunction(u"Copy", TvqCopyFunction::Class());

  // Removing an unknown name changes nothing and raises nothing. Looking it up gives null, which a
  // caller has to check.
  vqUnRegisterFunction(u"NoSuchFunction");
  TOwned<TStringList> unchanged(NewObject<TStringList>());
  TvqFunctionRegistry::GetFunctionList(unchanged.get());
  EXPECT_EQ(unchanged->Text(), before->Text());
  EXPECT_EQ(TvqFunctionRegistry::GetFunctionClassForName(u"NoSuchFunction"), nullptr);
}

TEST(VqFunctionRegistry, ProcedureOnlyBuiltInsAreNoFunctions) {
  // A made-up address that is not null, and must not be followed. It shows that a failed lookup
  // writes null into the argument and does not leave the old value there.
  TvqSystemFunction* call = reinterpret_cast<TvqSystemFunction*>(1);
  EXPECT_FALSE(TvqFunctionRegistry::IsSystemFunction(u"Delete", call));
  EXPECT_EQ(call, nullptr);
  // On success the argument receives a new instance that belongs to the caller, hence the Free
  // below. The lower-case name finds it as well.
  ASSERT_TRUE(TvqFunctionRegistry::IsSystemProcedure(u"delete", call));
  EXPECT_TRUE(Is<TvqDeleteFunction>(call));
  call->Free();
  EXPECT_TRUE(TvqFunctionRegistry::IsSystemFunction(u"COPY"));
  EXPECT_FALSE(TvqFunctionRegistry::IsSystemProcedure(u"Unknown"));

  // As a value Delete is unknown; as a statement it runs.
  EXPECT_EQ(
      ErrorsOf(*CompiledProgram("function F: Integer;\nbegin\n  Result := Dec(x);\nend;\n")).substr(0, 2),
      "11");
  // Here x is declared, so nothing but the use of Dec as a statement is under test. The program is
  // compiled and not run.
  EXPECT_TRUE(CompiledProgram("procedure P;\nvar x: Integer;\nbegin\n  Dec(x);\nend;\n")->Compiled());
}

// The signature has to be compiled before BuildParamList, which lays out the block from the
// declared parameters. For Copy that makes three parameters and the result, so Count is 4 and the
// result sits at index 3.
TEST(VqFunctionRegistry, ParameterBlockHasTheResultLast) {
  TOwned<TvqSystemFunction> copy(TvqCopyFunction::Class()->CreateFunction());
  copy->CompileSignature(nullptr);
  copy->BuildParamList();
  TvqParamList* block = copy->ParamList();
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(block->Count(), 4);
  const struct {
    const char16_t* Name;
    TvqDataType DataType;
  } expected[] = {{u"S", daString}, {u"Index", daInteger}, {u"Count", daInteger}, {u"Result", daString}};
  for (Integer i = 0; i < 4; ++i) {
    EXPECT_EQ(block->GetParam(i)->Name, expected[i].Name);
    EXPECT_EQ(block->GetParam(i)->DataType, expected[i].DataType);
    // Only the slot at index 3 is marked here, because the built-in writes its result there.
    EXPECT_EQ(block->GetParam(i)->IsVar, i == 3);  // value parameters are read-only
  }

  TOwned<TvqSystemFunction> insert(TvqFunctionRegistry::IsSystemProcedure(u"Insert"));
  insert->CompileSignature(nullptr);
  insert->BuildParamList();
  // Insert is a procedure, so no result slot follows and the block holds just its three
  // parameters.
  ASSERT_EQ(insert->ParamList()->Count(), 3);
  EXPECT_FALSE(insert->ParamList()->GetParam(0)->IsVar);
  // The second parameter is the text that Insert changes in place, so it is marked like a result
  // although it is an ordinary argument.
  EXPECT_TRUE(insert->ParamList()->GetParam(1)->IsVar);

  TOwned<TvqSystemFunction> beep(TvqFunctionRegistry::IsSystemProcedure(u"MessageBeep"));
  beep->CompileSignature(nullptr);
  beep->BuildParamList();
  // With neither parameters nor a result there is no block at all, not an empty one. Code that
  // reads ParamList must allow for null.
  EXPECT_EQ(beep->ParamList(), nullptr);
}

TEST(VqFunctionRegistry, SignatureCompilesOnceAndGivesTheEditorText) {
  TOwned<TvqSystemFunction> copy(TvqCopyFunction::Class()->CreateFunction());
  // The text is asked for twice on the same object: a second compile of the signature could add
  // the parameters again, and the count below would no longer be 3.
  EXPECT_EQ(copy->EditorText(), u"Copy(S, Index, Count);");
  EXPECT_EQ(copy->EditorText(), u"Copy(S, Index, Count);");
  // The result is not counted here, unlike in the parameter block, where Copy has four entries.
  EXPECT_EQ(copy->GetParameterCount(), 3);
  // Without parameters the parentheses are left out as well. The class can be asked directly, with
  // no instance made by the caller.
  EXPECT_EQ(TvqFunctionRegistry::GetFunctionClassForName(u"CurrentDate")->GetEditorText(), u"CurrentDate;");
  EXPECT_EQ(TvqShowMessageFunction::Class()->GetEditorText(), u"ShowMessage(Msg);");
  EXPECT_EQ(vqGetDataTypeAsString(daInteger), u"Integer");
  EXPECT_EQ(vqGetDataTypeAsString(daString), u"String");
}

// A bad declaration is a mistake in the built-in and not in the script, so it leaves the compile
// as an exception and is not collected among the program's errors.
TEST(VqFunctionRegistry, BadDeclarationFailsAtTheCallSite) {
  TRegistered added(u"Broken", TvqBrokenFunction::Class());
  try {
    CompiledProgram("function F: Integer;\nbegin\n  Result := Broken(1);\nend;\n");
    // Without this line the test would pass when nothing is thrown.
    FAIL() << "no error";
  } catch (const ECodeError& e) {
    EXPECT_EQ(e.Message(), u"Cannot compile signature for Math function: Broken");
    EXPECT_EQ(e.ProgramName(), u"Broken");
    // The declaration is completed with an empty body, begin end; and a line break, so that it can
    // be compiled as a small program of its own. The error carries that whole text.
    EXPECT_EQ(e.ProgramCode(), u"function Broken(: Integer;begin end;\r\n");
    EXPECT_EQ(e.TalvoProgram(), nullptr);
  }
  // Asking for the editor text compiles the declaration too, so the same error comes up without
  // any script.
  EXPECT_THROW(TvqBrokenFunction::Class()->GetEditorText(), ECodeError);
}

TEST(VqFunctionRegistry, MissingParameterValueNamesTheDeclaredName) {
  const char* sources[] = {
      // An argument left out compiles; the call fails when it runs.
      "function F: String;\nbegin\n  Result := copy('abc', 1);\nend;\n",
      // An argument that yields no value: a cast of a text to Integer gives no object.
      "function F: Variant;\nvar s: String;\nbegin\n  Result := abs(Integer(s));\nend;\n",
  };
  // Paired with sources by index. The scripts write copy and abs in lower case, while the messages
  // say Copy and Abs, so the name has to come from the declaration and not from the call.
  const char16_t* messages[] = {u"Copy: missing parameter value", u"Abs: missing parameter value"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(sources[i]);
    TOwned<TvqProgram> program = CompiledProgram(sources[i]);
    // Compiling must succeed in both cases, as the missing value is noticed only when the call
    // runs.
    ASSERT_TRUE(program->Compiled()) << ErrorsOf(*program);
    try {
      program->Execute();
      FAIL() << "no error";
    } catch (const ECodeError& e) {
      EXPECT_EQ(e.Message(), messages[i]);
    }
  }
}

// The call is taken out of the compiled program and questioned directly, so nothing is executed
// and no beep sounds.
TEST(VqFunctionRegistry, CallReachesTheReportItRunsFor) {
  TOwned<TvqProgram> program = CompiledProgram("procedure P;\nbegin\n  MessageBeep;\nend;\n");
  ASSERT_TRUE(program->Compiled()) << ErrorsOf(*program);
  // The call is the first value of the expression that forms the only statement. Both casts are
  // checked before use, since another kind of node would give null.
  auto* statement = vqCast<TvqExpression>(program->GetStatementForIndex(0));
  ASSERT_NE(statement, nullptr);
  auto* call = vqCast<TvqSystemFunction>(statement->GetValue1());
  ASSERT_NE(call, nullptr);
  // Before a module is set all three answers are null, so a built-in that needs its report has to
  // expect a program running without one.
  EXPECT_EQ(call->GetCodeModule(), nullptr);
  EXPECT_EQ(call->GetReport(), nullptr);
  EXPECT_EQ(call->GetMainReport(), nullptr);

  TOwned<TkwReport> report(NewObject<TkwReport>(nullptr));
  TkwReportModule* module = TkwReportModule::NewForReport<TkwReportModule>(report.get());
  // Only the program is told of the module, after compiling. That the call then finds it shows
  // that it looks the module up when asked and keeps no copy from compile time.
  program->SetCodeModule(module);
  EXPECT_EQ(call->GetCodeModule(), module);
  EXPECT_EQ(call->GetReport(), report.get());
  // This report was created without a parent, so it is its own main report.
  EXPECT_EQ(call->GetMainReport(), report.get());
  // The report is declared after the program and so destroyed first. Detaching the module keeps
  // the program from holding a pointer that belongs to a report already gone.
  program->SetCodeModule(nullptr);
}

TEST(VqFunctionRegistry, ConcurrentCallSitesWhileTheRegistryChanges) {
  std::vector<std::thread> threads;
  // One slot for each thread, sized before the threads start. Each writes only its own slot, so
  // the vector needs no lock.
  std::vector<std::string> results(2);
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([t, &results] {
      for (int i = 0; i < 20; ++i) {
        TOwned<TvqProgram> program = CompiledProgram(
            "function F: String;\nbegin\n  Result := Copy(PadLeft('ab', 4, '*'), 2, 2);\nend;\n");
        if (!program->Compiled()) return;
        program->Execute();
        // PadLeft makes '**ab' out of 'ab', and Copy takes two characters from position 2, which
        // gives '*a'. A thread whose first compile fails leaves its slot empty, and the last check
        // reports it.
        results[static_cast<size_t>(t)] = Text(program->GetResultValue()->AsString());
      }
    });
  // The main thread adds and removes a name that the scripts do not use, so the registry changes
  // size while the workers look up Copy and PadLeft. The broken declaration does no harm, because
  // it is never compiled here.
  for (int i = 0; i < 200; ++i) {
    vqRegisterFunction(u"Twice", TvqBrokenFunction::Class());
    vqUnRegisterFunction(u"Twice");
  }
  // All threads are joined before results is read, which makes the plain strings visible to this
  // thread.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(results, (std::vector<std::string>{"*a", "*a"}));
}

}  // namespace
