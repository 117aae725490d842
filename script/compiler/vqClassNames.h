// Name resolution support: the answer of a lookup (TvqFound), and the registration points through
// which the rooms above the compiler answer the lookups that need their classes (class and object
// standing for objects and variables, system constants, built-in calls, control-flow statements;
// class values of a class come from the value room's class-value factory). Until a room registers its
// answer, the lookup finds nothing.
#pragma once

#include "platform/base/object.h"
#include "platform/base/types.h"
#include "script/tokenizer/vqTypes.h"
#include "script/vqForward.h"

namespace quillary {

// The value a name stands for. The program's own declarations and the code module's globals are
// borrowed; every other answer is a new value that the TvqFound owns until Release() hands it on,
// so an answer that is dropped frees itself.
class TvqFound {
 public:
  TvqFound() = default;
  TvqFound(const TvqFound&) = delete;
  TvqFound& operator=(const TvqFound&) = delete;
  ~TvqFound() { Reset(); }

  TvqValue* Get() const { return FValue; }
  TvqValue* operator->() const { return FValue; }
  explicit operator bool() const { return FValue != nullptr; }
  // Whether the answer is a new value (freed with the answer unless released).
  bool Owned() const { return FOwned; }

  // Replace the answer (the old one is freed when owned).
  void Borrow(TvqValue* aValue);
  void Own(TvqValue* aValue);
  // The value, no longer freed by the answer: the caller takes it over when it was owned.
  TvqValue* Release();
  void Reset();

 private:
  TvqValue* FValue = nullptr;
  bool FOwned = false;
};

// Class values and call values (made by the binding room).
struct TvqClassValueMakers {
  // A new class value standing for the host object aObject, named aObjectName.
  TvqValue* (*ObjectValue)(TObject* aObject, const String& aObjectName) = nullptr;
  // A new class value without class that casts to aDataType.
  TvqValue* (*SimpleTypeCast)(TvqDataType aDataType) = nullptr;
  // A new value standing for aVariable when it holds an object or class value, else nil.
  TvqValue* (*VariableValue)(TvqVariableValue* aVariable) = nullptr;
  // The program type (ttProcedure, ttFunction) of a call value of a global program.
  TvqTokenType (*CallProgramType)(TvqValue* aCall) = nullptr;
};
// aMakers stays in use until it is replaced; nil removes it. Answers the makers it replaces.
const TvqClassValueMakers* vqRegisterClassValueMakers(const TvqClassValueMakers* aMakers);
const TvqClassValueMakers* vqClassValueMakers();

// System constants: a new value for aName, or false.
using TvqSystemConstantLookup = bool (*)(const String& aName, TvqValue*& aValue);
// Answers the lookup it replaces.
TvqSystemConstantLookup vqRegisterSystemConstantLookup(TvqSystemConstantLookup aLookup);
bool vqLookUpSystemConstant(const String& aName, TvqValue*& aValue);

// Built-in functions (aProcedure False) and procedures: a new call value for aName, or nil. The call
// value is built right after, inside aProgram, which it may keep as its build context.
using TvqSystemCallLookup = TvqValue* (*)(TvqProgram* aProgram, const String& aName, bool aProcedure);
// Answers the lookup it replaces.
TvqSystemCallLookup vqRegisterSystemCallLookup(TvqSystemCallLookup aLookup);
TvqValue* vqLookUpSystemCall(TvqProgram* aProgram, const String& aName, bool aProcedure);

// The statement that a keyword (case, for, if, repeat, while) begins.
using TvqStatementMaker = TvqStatement* (*)();
void vqRegisterStatementMaker(TvqTokenType aKeyword, TvqStatementMaker aMaker);
TvqStatementMaker vqStatementMaker(TvqTokenType aKeyword);

}  // namespace quillary
