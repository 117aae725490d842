// Name resolution: what a name stands for in a program, asked of its own declarations first, then of
// the code module through the program's events, then of the shared registries.
#include "script/compiler/vqClassNames.h"

#include <array>
#include <atomic>

#include "core/kwEnum.h"
#include "core/kwRTTIClasses.h"
#include "platform/base/strings.h"
#include "script/compiler/vqClassProgram.h"
#include "script/values/vqClassValue.h"
#include "script/values/vqValue.h"

namespace quillary {

// The answer of a lookup.

void TvqFound::Borrow(TvqValue* aValue) {
  // Whatever was held before is let go first, and freed if it was owned. Reset also clears the
  // owned flag, so the borrowed value stays with its real owner.
  Reset();
  FValue = aValue;
}

// The value must not be the one already owned here, because Reset would free it before it is
// stored. A nil value counts as no answer and is not marked as owned.
void TvqFound::Own(TvqValue* aValue) {
  Reset();
  FValue = aValue;
  FOwned = aValue != nullptr;
}

// The result does not tell whether the value was owned. A caller may keep or free it only after a
// lookup that answers with an owned value, such as IsEnum, and not after one that borrows.
TvqValue* TvqFound::Release() {
  TvqValue* value = FValue;
  FValue = nullptr;
  FOwned = false;
  return value;
}

void TvqFound::Reset() {
  // The flag is saved because Release clears it. The fields are emptied before the value is freed,
  // so this object no longer points at it while its destructor runs.
  const bool owned = FOwned;
  TvqValue* value = Release();
  if (value && owned) value->Free();
}

// Registration points. They are set at unit start-up and read while compiling, possibly on a print
// thread, hence atomics.

namespace {

std::atomic<const TvqClassValueMakers*> gClassValueMakers{nullptr};
std::atomic<TvqSystemConstantLookup> gSystemConstantLookup{nullptr};
std::atomic<TvqSystemCallLookup> gSystemCallLookup{nullptr};
std::array<std::atomic<TvqStatementMaker>, cTokenTypeCount> gStatementMakers{};

}  // namespace

// Only the pointer is stored, so the table must live as long as it is registered. The previous
// table is returned, which lets a caller put it back later.
const TvqClassValueMakers* vqRegisterClassValueMakers(const TvqClassValueMakers* aMakers) {
  return gClassValueMakers.exchange(aMakers);
}
const TvqClassValueMakers* vqClassValueMakers() {
  return gClassValueMakers;
}

TvqSystemConstantLookup vqRegisterSystemConstantLookup(TvqSystemConstantLookup aLookup) {
  return gSystemConstantLookup.exchange(aLookup);
}

bool vqLookUpSystemConstant(const String& aName, TvqValue*& aValue) {
  aValue = nullptr;
  // The pointer is read once, so the test and the call use the same lookup even if another thread
  // registers a new one in between.
  const TvqSystemConstantLookup lookup = gSystemConstantLookup;
  if (!lookup) return false;
  if (!lookup(aName, aValue)) {
    // A lookup may have made a value and still answer false. That value is freed and aValue
    // cleared, so callers can rely on nil whenever the answer is false.
    quillary::Free(std::exchange(aValue, nullptr));
    return false;
  }
  return aValue != nullptr;
}

TvqSystemCallLookup vqRegisterSystemCallLookup(TvqSystemCallLookup aLookup) {
  return gSystemCallLookup.exchange(aLookup);
}

TvqValue* vqLookUpSystemCall(TvqProgram* aProgram, const String& aName, bool aProcedure) {
  const TvqSystemCallLookup lookup = gSystemCallLookup;
  return lookup ? lookup(aProgram, aName, aProcedure) : nullptr;
}

void vqRegisterStatementMaker(TvqTokenType aKeyword, TvqStatementMaker aMaker) {
  // The keyword is used directly as an index without a range check, so it must be below
  // cTokenTypeCount. A second registration for a keyword replaces the first.
  gStatementMakers[aKeyword] = aMaker;
}

TvqStatementMaker vqStatementMaker(TvqTokenType aKeyword) {
  return gStatementMakers[aKeyword];
}

// The program's lookups.

TvqVariableValue* TvqProgram::GetVariableFromList(const std::vector<TvqVariableValue*>& aList,
                                                  const String& aName) {
  // Names match without regard to case, and the first match in the list wins.
  for (TvqVariableValue* variable : aList)
    if (AnsiSameText(variable->VarName(), aName)) return variable;
  return nullptr;
}

bool TvqProgram::IsParameter(const String& aName, TvqFound& aValue) {
  // The variable stays the property of the program; aValue only points at it. Without a match the
  // borrowed nil clears any earlier answer, so one TvqFound can be passed through a whole chain of
  // lookups.
  aValue.Borrow(GetVariableFromList(FParameters, aName));
  return bool(aValue);
}

bool TvqProgram::IsLocalVar(const String& aName, TvqFound& aValue) {
  aValue.Borrow(GetVariableFromList(FLocalVars, aName));
  return bool(aValue);
}

bool TvqProgram::IsLocalConstant(const String& aName, TvqFound& aValue) {
  aValue.Borrow(GetVariableFromList(FConstants, aName));
  return bool(aValue);
}

namespace {

// Asks a global-lookup event; its own answer is ignored, the value alone counts.
TvqValue* AskGlobal(const TvqGetGlobalEvent& aEvent, const String& aName) {
  TvqValue* value = nullptr;
  if (aEvent) aEvent(aName, value);
  return value;
}

}  // namespace

bool TvqProgram::IsGlobalVar(const String& aName, TvqFound& aValue) {
  aValue.Borrow(AskGlobal(FOnGetGlobalVar, aName));
  return bool(aValue);
}

bool TvqProgram::IsGlobalConst(const String& aName, TvqFound& aValue) {
  aValue.Borrow(AskGlobal(FOnGetGlobalConst, aName));
  return bool(aValue);
}

bool TvqProgram::IsGlobalProgram(const String& aName, TvqFound& aValue) {
  // Unlike global variables and constants, which are borrowed, the value from this event is owned
  // and will be freed. A handler must therefore hand over an object that nobody else frees.
  aValue.Own(AskGlobal(FOnGetGlobalProgram, aName));
  return bool(aValue);
}

bool TvqProgram::IsGlobalFunction(const String& aName, TvqFound& aValue) {
  if (!IsGlobalProgram(aName, aValue)) return false;
  const TvqClassValueMakers* makers = vqClassValueMakers();
  // The first lookup accepts procedures too, so the kind is checked here. A procedure, or a
  // program whose kind cannot be asked because no maker is registered, is freed again and reported
  // as not found.
  if (makers && makers->CallProgramType && makers->CallProgramType(aValue.Get()) == ttFunction) return true;
  aValue.Reset();
  return false;
}

bool TvqProgram::IsObject(const String& aName, TvqFound& aValue) {
  aValue.Reset();
  if (!FOnGetObject) return false;
  TObject* object = nullptr;
  // Here the event's answer counts as well as the object, unlike in AskGlobal. What aValue owns is
  // the value made around the object.
  if (!FOnGetObject(this, aName, object) || !object) return false;
  const TvqClassValueMakers* makers = vqClassValueMakers();
  if (makers && makers->ObjectValue) aValue.Own(makers->ObjectValue(object, aName));
  return bool(aValue);
}

bool TvqProgram::IsClass(const String& aName, TvqFound& aValue) {
  aValue.Reset();
  const TClass aClass = TvqRTTIClassRegistry::GetClass(aName);
  const TvqClassValueFactory factory = vqGetClassValueFactory();
  if (aClass && factory) aValue.Own(factory(aClass));
  return bool(aValue);
}

bool TvqProgram::IsSimpleType(const String& aName, TvqFound& aValue) {
  aValue.Reset();
  TvqDataType dataType = daUnknown;
  const TvqClassValueMakers* makers = vqClassValueMakers();
  if (vqIsType(aName, dataType) && makers && makers->SimpleTypeCast)
    aValue.Own(makers->SimpleTypeCast(dataType));
  return bool(aValue);
}

bool TvqProgram::IsEnum(const String& aName, TvqFound& aValue) {
  aValue.Reset();
  String typeName;
  Integer ord = 0;
  if (!vqIsEnumValue(aName, typeName, ord)) return false;
  // Boolean constants have a value class of their own, so they do not become enumeration values:
  // type name "Boolean" with ordinal 1 gives a true value, with ordinal 0 a false one.
  if (AnsiSameText(typeName, u"Boolean")) {
    aValue.Own(TvqBooleanValue::CreateValue(ord == 1));
  } else {
    aValue.Own(TvqEnumValue::CreateValue(typeName, ord));
  }
  return true;
}

bool TvqProgram::IsSystemConstant(const String& aName, TvqFound& aValue) {
  TvqValue* value = nullptr;
  // The answer can be ignored, because a failed lookup leaves value nil and owning nil gives an
  // empty result.
  vqLookUpSystemConstant(aName, value);
  aValue.Own(value);
  return bool(aValue);
}

bool TvqProgram::IsSystemFunction(const String& aName, TvqFound& aValue) {
  aValue.Own(vqLookUpSystemCall(this, aName, false));
  return bool(aValue);
}

bool TvqProgram::IsSystemProcedure(const String& aName, TvqFound& aValue) {
  aValue.Own(vqLookUpSystemCall(this, aName, true));
  return bool(aValue);
}

bool TvqProgram::IsVariable(const String& aName, TvqFound& aValue) {
  // The order decides which declaration hides another: a local variable is found before a global
  // one of the same name.
  return IsLocalVar(aName, aValue) || IsGlobalVar(aName, aValue);
}

bool TvqProgram::IsConstant(const String& aName, TvqFound& aValue) {
  return IsLocalConstant(aName, aValue) || IsGlobalConst(aName, aValue) || IsSystemConstant(aName, aValue);
}

bool TvqProgram::IsFunction(const String& aName, TvqFound& aValue) {
  return IsGlobalFunction(aName, aValue) || IsSystemFunction(aName, aValue);
}

bool TvqProgram::IsProgram(const String& aName, TvqFound& aValue) {
  return IsGlobalProgram(aName, aValue) || IsSystemFunction(aName, aValue) ||
         IsSystemProcedure(aName, aValue);
}

bool TvqProgram::IsAssignable(const String& aName, TvqFound& aValue) {
  // Result is tested first, so no other declaration can hide it inside a function. In a procedure,
  // or before the result type has been read, the name goes through the normal lookups.
  if (FProgramType == ttFunction && AnsiSameText(aName, u"Result") && ResultValue()) {
    aValue.Borrow(ResultValue());
    return true;
  }
  return IsParameter(aName, aValue) || IsVariable(aName, aValue) || IsObject(aName, aValue) ||
         IsClass(aName, aValue) || IsSimpleType(aName, aValue);
}

bool TvqProgram::IsValue(const String& aName, TvqFound& aValue) {
  // Functions are asked before enumerated values, so a function hides an enumerated value of the
  // same name.
  return IsAssignable(aName, aValue) || IsConstant(aName, aValue) || IsFunction(aName, aValue) ||
         IsEnum(aName, aValue);
}

bool TvqProgram::IsIdentifier(const String& aName, TvqFound& aValue) {
  // IsValue finds functions only, so IsProgram asks again and this time lets procedures through.
  return IsValue(aName, aValue) || IsProgram(aName, aValue);
}

bool TvqProgram::IsUniqueIdentifier(TvqToken* aToken) {
  if (!aToken) return false;
  const String& name = aToken->AsString();
  TvqFound found;
  // A clash with the program's own declarations only answers false; the readers of constants and
  // variables then file error 0 themselves.
  if (IsLocalVar(name, found) || IsLocalConstant(name, found) || IsParameter(name, found)) return false;
  if (IsSystemConstant(name, found)) {
    found.Reset();
    TokenToSyntaxError(aToken, TvqTokens(), 3);
    return false;
  }
  if (FOnIsUniqueIdentifier) {
    TObject* clash = nullptr;
    FOnIsUniqueIdentifier(this, aToken, clash);
    if (clash) {
      // The event passes ownership of clash. A syntax error is adopted by the program and so ends
      // the compile; any other object serves only as a sign and is freed, so a handler must not
      // pass one that is still in use.
      if (Is<TvqSyntaxError>(clash)) {
        auto* error = static_cast<TvqSyntaxError*>(clash);
        error->SetTheChildType(16);
        error->SetParent(this);
      } else {
        clash->Free();
      }
      return false;
    }
  }
  return true;
}

}  // namespace quillary
