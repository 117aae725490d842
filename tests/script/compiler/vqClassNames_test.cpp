/*
 * Checks which source answers when a program looks up a name, and who owns the value it gets back.
 * TResolvers swaps in global hooks that answer with TTagValue objects, whose text tells the
 * source, and restores the former hooks when it goes. Declared compiles a small program after
 * binding its global lookups to such a resolver, and the tests then ask that program through a
 * TvqFound, which reports both the value and whether it is owned. The resolver has to be declared
 * before the programs, because they hold method pointers into it and must go first.
 */
#include <gtest/gtest.h>

#include <map>

#include "script/compiler/program_helpers.h"
#include "script/values/vqValue.h"

using namespace quillary;

namespace {

// A value that says where it came from, and counts its live instances.
class TTagValue : public TvqValue {
  QUILLARY_CLASS(TTagValue, TvqValue)
 public:
  // Shared by the whole test binary, so a test that leaks a tag value also upsets the zero checks
  // of later tests.
  static inline int Live = 0;
  TTagValue() { ++Live; }
  explicit TTagValue(std::string aTag, TvqTokenType aProgramType = ttUnknown)
      : Tag(std::move(aTag)), ProgramType(aProgramType) {
    ++Live;
  }
  std::string Tag;
  TvqTokenType ProgramType = ttUnknown;

 protected:
  // Protected, so a plain delete from outside does not compile; a value goes through Free or
  // through its owner.
  ~TTagValue() override { --Live; }
};

// A value of another class gives an empty text, which matches none of the tags made here, as they
// start with a word for their source.
std::string TagOf(TvqValue* aValue) {
  return Is<TTagValue>(aValue) ? static_cast<TTagValue*>(aValue)->Tag : "";
}

// What the later rooms answer, and a code module's globals, for the time of a test.
class TResolvers {
 public:
  // The registration calls return the hook they replace, which is kept for the destructor. FMakers
  // is filled first and registered by address, so this object must stay where it is for as long as
  // the hooks are in place.
  TResolvers() {
    FMakers.ObjectValue = [](TObject*, const String& aName) -> TvqValue* {
      return NewObject<TTagValue>("object " + Text(aName));
    };
    FMakers.SimpleTypeCast = [](TvqDataType aType) -> TvqValue* {
      return NewObject<TTagValue>("cast " + std::to_string(aType));
    };
    // The cast is unchecked: it relies on the call values being tags made by GetProgram, which
    // gave them the program type returned here.
    FMakers.CallProgramType = [](TvqValue* aCall) { return static_cast<TTagValue*>(aCall)->ProgramType; };
    FOldMakers = vqRegisterClassValueMakers(&FMakers);
    // Setting the class factory returns nothing that is kept, so the former one has to be read
    // before it is replaced.
    FOldFactory = vqGetClassValueFactory();
    vqSetClassValueFactory([](TClass aClass) -> TvqValue* {
      return NewObject<TTagValue>("class " + Text(aClass->ClassName()));
    });
    FOldCalls =
        vqRegisterSystemCallLookup([](TvqProgram*, const String& aName, bool aProcedure) -> TvqValue* {
          // One name exists for each kind of call: ShowMessage only when a procedure is asked for,
          // Copy only when a function is. Asking for ShowMessage as a function therefore finds
          // nothing.
          if (aName == (aProcedure ? u"ShowMessage" : u"Copy"))
            return NewObject<TTagValue>("builtin " + Text(aName));
          return nullptr;
        });
    FOldConstants = vqRegisterSystemConstantLookup([](const String& aName, TvqValue*& aValue) {
      // On a miss aValue is left as it came, and only the false result tells the caller.
      if (aName != u"clRed") return false;
      aValue = NewObject<TTagValue>("system clRed");
      return true;
    });
  }
  // Without this the hooks would outlive the test and, in the case of the makers, point to a dead
  // FMakers.
  ~TResolvers() {
    vqRegisterClassValueMakers(FOldMakers);
    vqSetClassValueFactory(FOldFactory);
    vqRegisterSystemCallLookup(FOldCalls);
    vqRegisterSystemConstantLookup(FOldConstants);
  }

  // Plugs the globals into aProgram.
  void Attach(TvqProgram& aProgram) {
    // The four method pointers are bound to this object, so aProgram may not look up names once
    // the resolver is gone.
    aProgram.SetOnGetGlobalVar(MakeMethod<&TResolvers::GetVar>(this));
    aProgram.SetOnGetGlobalConst(MakeMethod<&TResolvers::GetConst>(this));
    aProgram.SetOnGetGlobalProgram(MakeMethod<&TResolvers::GetProgram>(this));
    aProgram.SetOnGetObject(MakeMethod<&TResolvers::GetObject>(this));
  }
  TvqVariableValue* AddVar(const char* aName) { return Add(FVars, aName); }
  TvqVariableValue* AddConst(const char* aName) { return Add(FConsts, aName); }

  // Name and kind of the global programs. The text is compared as written, so case matters here
  // even where the program itself ignores it.
  std::map<std::string, TvqTokenType> Programs;
  std::vector<std::string> Objects;

 private:
  using THolders = std::map<std::string, TOwned<TvqVariableValue>>;
  // Adding a name again frees the value held for it before. The map keeps the ownership, and the
  // returned pointer serves only to compare identities.
  static TvqVariableValue* Add(THolders& aHolders, const char* aName) {
    auto& holder = aHolders[aName];
    holder.reset(TvqVariableValue::CreateValue(Str(aName), TvqIntegerValue::CreateValue(0)));
    return holder.get();
  }
  static TvqValue* Find(THolders& aHolders, const String& aName) {
    auto it = aHolders.find(Text(aName));
    return it == aHolders.end() ? nullptr : it->second.get();
  }
  // Lends the value held in the map, unlike GetProgram, which makes a new one for the caller.
  bool GetVar(const String& aName, TvqValue*& aValue) { return (aValue = Find(FVars, aName)) != nullptr; }
  bool GetConst(const String& aName, TvqValue*& aValue) { return (aValue = Find(FConsts, aName)) != nullptr; }
  bool GetProgram(const String& aName, TvqValue*& aValue) {
    auto it = Programs.find(Text(aName));
    // A new tag is made on every hit, so a caller that turns the answer down must free it. For an
    // unknown name aValue stays untouched although the result is still true.
    if (it != Programs.end()) aValue = NewObject<TTagValue>("program " + it->first, it->second);
    return true;  // the answer is judged by the value alone
  }
  bool GetObject(TObject* Sender, const String& aName, TObject*& aObject) {
    // The object found is simply the sender. The result reads aObject and not the loop, so the
    // caller must pass it in as null for a miss to count as one.
    for (const std::string& name : Objects)
      if (Str(name) == aName) aObject = Sender;
    return aObject != nullptr;
  }

  TvqClassValueMakers FMakers;
  TvqClassValueFactory FOldFactory = nullptr;
  TvqSystemConstantLookup FOldConstants = nullptr;
  const TvqClassValueMakers* FOldMakers = nullptr;
  TvqSystemCallLookup FOldCalls = nullptr;
  THolders FVars, FConsts;
};

// A program with aSource's declarations, its lookups plugged into aResolvers.
TOwned<TvqProgram> Declared(TResolvers& aResolvers, const char* aSource) {
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  // Attached before the compile, so that names met while compiling already reach the resolver.
  aResolvers.Attach(*program);
  program->SetSource(Str(aSource));
  program->Compile(false, false);
  EXPECT_TRUE(program->Compiled()) << aSource << "\n" << ErrorsOf(*program);
  return program;
}

}  // namespace

// The declarations overlap on purpose: x is both a global variable and a local constant, Copy is a
// local variable, a built-in function and a global procedure. The pointer or tag that comes back
// shows which source was asked first.
TEST(VqNames, FirstSourceInTheFixedOrderAnswers) {
  TResolvers resolvers;
  TvqVariableValue* globalX = resolvers.AddVar("x");
  TvqVariableValue* globalK = resolvers.AddConst("utInches");
  resolvers.Objects = {"Report1", "TComponent"};
  resolvers.Programs = {{"Total", ttFunction}, {"Copy", ttProcedure}};

  TOwned<TvqProgram> function = Declared(
      resolvers,
      "function F(Result: Integer): Integer;\nconst x = 1;\nvar Report1, Copy: Integer;\nbegin end;");
  TOwned<TvqProgram> procedure = Declared(resolvers, "procedure P(Result: Integer); begin end;");
  TvqFound found;
  // Result, in a function only, and in any case.
  EXPECT_TRUE(function->IsValue(u"result", found));
  // The function has a parameter called Result too, yet its own result value wins. The procedure
  // has no result value, so there the parameter answers.
  EXPECT_EQ(found.Get(), function->ResultValue());
  EXPECT_TRUE(procedure->IsValue(u"Result", found));
  EXPECT_EQ(found.Get(), procedure->GetParameterForIndex(0));
  // Declared nodes belong to the program or the resolver and are only lent; values made by a hook
  // are owned by the answer, as with the built-in Copy below.
  EXPECT_FALSE(found.Owned());
  // A global variable hides a local constant; a local variable hides a report object and the
  // built-in function of its name.
  EXPECT_TRUE(function->IsValue(u"x", found));
  EXPECT_EQ(found.Get(), globalX);
  EXPECT_TRUE(function->IsValue(u"report1", found));
  EXPECT_EQ(found.Get(), function->GetLocalVarForIndex(0));
  EXPECT_TRUE(function->IsValue(u"Copy", found));
  EXPECT_EQ(found.Get(), function->GetLocalVarForIndex(1));
  EXPECT_TRUE(procedure->IsValue(u"Copy", found));
  EXPECT_EQ(TagOf(found.Get()), "builtin Copy");
  EXPECT_TRUE(found.Owned());
  // A report object hides a registered class; a global constant hides an enumerated value.
  EXPECT_TRUE(procedure->IsValue(u"TComponent", found));
  EXPECT_EQ(TagOf(found.Get()), "object TComponent");
  EXPECT_TRUE(procedure->IsValue(u"utInches", found));
  EXPECT_EQ(found.Get(), globalK);
  // Programs come last: a global function is a value, a global procedure only a program.
  EXPECT_TRUE(procedure->IsValue(u"Total", found));
  EXPECT_EQ(TagOf(found.Get()), "program Total");
  // The same name gives two answers: an identifier lookup stops at the built-in function, while a
  // program lookup asks the global programs first and finds the procedure.
  EXPECT_TRUE(procedure->IsIdentifier(u"Copy", found));
  EXPECT_EQ(TagOf(found.Get()), "builtin Copy");
  EXPECT_TRUE(procedure->IsProgram(u"Copy", found));
  EXPECT_EQ(TagOf(found.Get()), "program Copy");
  // No global program has this name, so GetProgram returns true without a value, and the lookup
  // must go on to the built-in procedure.
  EXPECT_TRUE(procedure->IsProgram(u"ShowMessage", found));
  EXPECT_EQ(TagOf(found.Get()), "builtin ShowMessage");
  EXPECT_FALSE(procedure->IsValue(u"ShowMessage", found));
  // The failed lookup has also dropped the tag that the previous line left in found.
  EXPECT_EQ(found.Get(), nullptr);
}

TEST(VqNames, RegistriesAnswerWithNewValues) {
  TResolvers resolvers;
  TOwned<TvqProgram> program = Declared(resolvers, "procedure P; begin end;");
  TvqFound found;
  EXPECT_TRUE(program->IsValue(u"TvqProgram", found) || program->IsValue(u"TComponent", found));
  // A find from position 0 that returns 0 means that the tag starts with this word, whichever of
  // the two class names was registered.
  EXPECT_EQ(TagOf(found.Get()).rfind("class ", 0), 0u) << TagOf(found.Get());
  EXPECT_TRUE(program->IsValue(u"Integer", found));
  // The tag carries the number of the data type passed to the maker, which proves that the type
  // name was translated and not just recognized.
  EXPECT_EQ(TagOf(found.Get()), "cast " + std::to_string(daInteger));
  EXPECT_TRUE(program->IsConstant(u"clRed", found));
  EXPECT_EQ(TagOf(found.Get()), "system clRed");

  ASSERT_TRUE(program->IsEnum(u"True", found));
  EXPECT_EQ(found->DataType(), daBoolean);
  EXPECT_TRUE(static_cast<TvqBooleanValue*>(found.Get())->Value());
  ASSERT_TRUE(program->IsEnum(u"utInches", found));
  EXPECT_EQ(found->DataType(), daEnum);
  EXPECT_EQ(static_cast<TvqEnumValue*>(found.Get())->Ord(), 1);
  // An unknown name leaves no value behind, also when the answer held one before.
  EXPECT_FALSE(program->IsEnum(u"NoSuchValue", found));
  EXPECT_EQ(found.Get(), nullptr);
  // The class, cast and constant tags were each replaced in the same found, so a count of zero
  // shows that a new answer frees the one before.
  EXPECT_EQ(TTagValue::Live, 0);
}

TEST(VqNames, GlobalProcedureIsNoFunctionAndLeavesNothing) {
  TResolvers resolvers;
  resolvers.Programs = {{"Print", ttProcedure}, {"Total", ttFunction}};
  TOwned<TvqProgram> program = Declared(resolvers, "procedure P; begin end;");
  TvqFound found;
  // GetProgram does make a tag for Print. Its kind is ttProcedure, so the lookup has to refuse it
  // and free it, which the count of zero confirms.
  EXPECT_FALSE(program->IsGlobalFunction(u"Print", found));
  EXPECT_EQ(found.Get(), nullptr);
  EXPECT_EQ(TTagValue::Live, 0);
  EXPECT_TRUE(program->IsGlobalFunction(u"Total", found));
  EXPECT_TRUE(found.Owned());
  // Release hands the value over to the test: found no longer frees it, the count stays at 1, and
  // the test must call Free itself.
  TvqValue* released = found.Release();
  EXPECT_EQ(TTagValue::Live, 1);
  released->Free();
}

TEST(VqNames, WithoutAModuleGlobalsAndObjectsAreNeverFound) {
  TResolvers resolvers;
  resolvers.AddVar("g");
  resolvers.Objects = {"Report1"};
  // Compiled without Attach, so the names stored in the resolver cannot be reached although its
  // global hooks are in place.
  TOwned<TvqProgram> program = CompiledProgram("procedure P; begin end;");
  TvqFound found;
  for (const Char* name : {u"g", u"Report1"}) EXPECT_FALSE(program->IsIdentifier(name, found)) << Text(name);
}

TEST(VqNames, UniqueIdentifier) {
  TResolvers resolvers;
  TOwned<TvqProgram> program = Declared(resolvers, "procedure P(a: Integer); begin end;");
  TvqParser tokens;
  // The three tokens stand for a clash with the parameter a in another case, a clash with a system
  // constant, and a free name.
  tokens.Read(u"A clRed fresh");
  EXPECT_FALSE(program->IsUniqueIdentifier(nullptr));
  EXPECT_FALSE(program->IsUniqueIdentifier(tokens.GetTokenForIndex(0)));
  // A missing token and a clash with a parameter are refused silently; only the system constant
  // below adds a syntax error.
  EXPECT_EQ(program->GetSyntaxErrorCount(), 0);
  EXPECT_FALSE(program->IsUniqueIdentifier(tokens.GetTokenForIndex(1)));
  EXPECT_EQ(ErrorsOf(*program), "3 1:2 'clRed' is a system constant, and cannot be used as an identifier.\n");
  EXPECT_EQ(Text(program->GetSyntaxErrorForIndex(0)->Source()), "clRed");
  EXPECT_TRUE(program->IsUniqueIdentifier(tokens.GetTokenForIndex(2)));
  // The check of clRed made a tag value, which must not outlive the question.
  EXPECT_EQ(TTagValue::Live, 0);
}
