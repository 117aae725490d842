// vqClsVal: the values through which a Talvo program reaches objects and calls code: object
// references, class references with their casts, member chains (Label1.Font.Bold,
// List.Strings[2], TStringList.Create), calls of host methods, built-in functions and other
// script programs, and the copying between script values and parameter blocks.
//
// Ownership: every value here is a node of the compiled tree, owned by its parent. A class value
// owns its chain (child type 8) and its cast operand (9); a property value owns its member value;
// a call owns its formal parameters, its result value, its argument expressions (23) and its
// chain. Objects and called programs are never owned: an object is checked to be alive before
// every use, a called program is followed by notification.
#pragma once

#include <vector>

#include "core/kwRTTI.h"
#include "script/values/vqValue.h"

namespace quillary {

class TvqClassManager;
class TvqRTTI;

// A member record found for one class, kept by the node that uses the member so that a run does
// not ask the type classes again while the class and the registry stay the same. Records of
// methods are never kept (their parameter lists bind to the values of one call).
struct TvqMemberCache {
  TClass Class = nullptr;
  UInt64 Generation = 0;
  bool Found = false;
  TvqPropRec Rec;  // without Params
  // The type class that serves the member; nil when the registry has none.
  const TvqRTTI* RTTIClass = nullptr;
};

// The object behind a script reference, or a run-time error when the reference no longer
// designates a live object (freed by the script or the host). aWhat names the use in the message.
TObject* vqCheckedObject(TObject* aObject, const String& aWhat);

class TvqObjectResolver : public TvqValue {
  QUILLARY_CLASS(TvqObjectResolver, TvqValue)
 public:
  TvqObjectResolver() : TvqValue(vkValue) {}

  TObject* GetObjectInstance() override { return nullptr; }
  virtual void SetObjectInstance(TObject* aObject) {}
  // SetObjectInstance, then the set-value notice, as the typed setters of other values do.
  void TakeObject(TObject* aObject) {
    SetObjectInstance(aObject);
    NotifySetValue();
  }

  // The object of the node this one hangs under.
  TObject* GetObjectInstanceFromParent();
  // aValue's class when it is (or a variable holds) a class value.
  bool GetClassFromValue(TvqValue* aValue, TClass& aClass);
  // aValue's object when it is an object or class value or a number; False for anything else.
  bool GetObjectFromValue(TvqValue* aValue, TObject*& aObject);
  // The object that aResolver's name stands for in this node's program, found again now.
  TObject* GetObjectFromProgram(TvqValue* aResolver);
  // Identity (=, <>) and class membership (is) of this value's object and aValue's; a new
  // temporary Boolean, or nil when an operand carries no object.
  TvqValue* CompareObjects(TvqValue* aValue, TvqTokenType aOperator);

  const String& ObjectName() const { return FObjectName; }
  void SetObjectName(const String& aValue) { FObjectName = aValue; }

  QUILLARY_PUBLISHED(b) { QUILLARY_PROPERTY(b, ObjectName); }

 protected:
  explicit TvqObjectResolver(TvqValueKind aKind) : TvqValue(aKind) {}
  ~TvqObjectResolver() override = default;

  String FObjectName;
};

// A plain object reference; named ones ("nil", an object variable) are looked up on each use.
class TvqObjectValue : public TvqObjectResolver {
  QUILLARY_CLASS(TvqObjectValue, TvqObjectResolver)
 public:
  TvqObjectValue() : TvqObjectValue(nullptr) {}
  explicit TvqObjectValue(TObject* aObject);
  static TvqObjectValue* CreateValue(TObject* aObject) { return NewObject<TvqObjectValue>(aObject); }

  void Initialize() override;
  String AsString() override;
  void Clone(TvqValue* aSource) override;
  TvqValue* CompareValue(TvqValue* aValue, TvqTokenType aOperator) override;
  TvqDataType DataType() override { return daObject; }
  Pointer GetPointerToValue() override { return &FObject; }
  bool IsSimpleType() override { return false; }
  bool SetValue(TvqValue* aValue) override;
  TObject* GetObjectInstance() override;
  void SetObjectInstance(TObject* aObject) override;

  // The held reference as it stands, without a lookup by name.
  TObject* HeldObject() const { return FObject; }

 protected:
  ~TvqObjectValue() override = default;

 private:
  TObject* FObject;
};

// A class reference: holds an instance (in its result value), can carry a cast (TClass(x),
// x as TClass, Integer(x)) and starts a member chain.
class TvqClassValue : public TvqObjectResolver {
  QUILLARY_CLASS(TvqClassValue, TvqObjectResolver)
 public:
  TvqClassValue() : TvqClassValue(nullptr) {}
  explicit TvqClassValue(TClass aClass);
  static TvqClassValue* CreateValue(TClass aClass) { return NewObject<TvqClassValue>(aClass); }

  void BeforeDestruction() override;
  void Notify(TvqCommunicator* aCommunicator, TkwOperationType aOperation) override;
  void AddChild(TvqRelative* aChild) override;
  Integer RemoveChild(TvqRelative* aChild) override;
  void Build(TvqProgram* aProgram, TvqToken* aToken) override;
  void Initialize() override;
  String AsString() override;
  void Clone(TvqValue* aSource) override;
  TvqValue* CombineValue(TvqValue* aValue, TvqTokenType aOperator) override;
  TvqValue* CompareValue(TvqValue* aValue, TvqTokenType aOperator) override;
  TvqDataType DataType() override;
  Pointer GetPointerToValue() override;
  TvqValue* GetValue() override;
  bool IsSimpleType() override { return false; }
  bool SetValue(TvqValue* aValue) override;
  TObject* GetObjectInstance() override;
  void SetObjectInstance(TObject* aObject) override;

  TClass GetClass() const { return FClass; }
  void SetClass(TClass aClass) { FClass = aClass; }
  bool ParenTypeCast() const { return FParenTypeCast; }
  TvqValue* PropertyValue() const { return FPropertyValue; }
  TvqDataType SimpleTypeCast() const { return FSimpleTypeCast; }
  void SetSimpleTypeCast(TvqDataType aValue) { FSimpleTypeCast = aValue; }
  TvqValue* TypeCast() const { return FTypeCast; }

 protected:
  ~TvqClassValue() override = default;

 private:
  // The held instance.
  TvqObjectValue* Instance() const;
  // Frees an owned cast operand, unlinks a borrowed one.
  void DropTypeCast();

  TClass FClass;
  bool FParenTypeCast = false;
  TvqValue* FPropertyValue = nullptr;  // child type 8
  TvqDataType FSimpleTypeCast = daUnknown;
  TvqValue* FTypeCast = nullptr;  // child type 9, or a linked declaration of the program
  bool FTypeCastBorrowed = false;
  bool FTypeCasting = false;
};

// One member of a host object; the object always comes from the parent node.
class TvqPropertyValue : public TvqObjectResolver {
  QUILLARY_CLASS(TvqPropertyValue, TvqObjectResolver)
 public:
  TvqPropertyValue() : TvqPropertyValue(String(), nullptr) {}
  TvqPropertyValue(const String& aPropertyName, TvqValue* aValue);

  void AddChild(TvqRelative* aChild) override;
  Integer RemoveChild(TvqRelative* aChild) override;
  void Build(TvqProgram* aProgram, TvqToken* aToken) override;
  void Initialize() override;
  String AsString() override { return FPropertyName; }
  TvqValue* CombineValue(TvqValue* aValue, TvqTokenType aOperator) override;
  TvqValue* CompareValue(TvqValue* aValue, TvqTokenType aOperator) override;
  TvqDataType DataType() override;
  TvqValue* GetValue() override;
  bool IsSimpleType() override { return false; }
  bool SetValue(TvqValue* aValue) override;

  // The class in which the member name is looked up.
  TClass GetClassInstanceFromParent();

  const String& PropertyName() const { return FPropertyName; }
  TvqValue* Value() const { return FValue; }

 protected:
  ~TvqPropertyValue() override = default;

 private:
  // Reads the member of aObject into FValue.
  void Refresh(TObject* aObject);

  String FPropertyName;
  TvqValue* FValue = nullptr;  // owned child
  TvqMemberCache FCache;
};

// The base of every call: host methods, constructors, indexed members, built-in functions and
// script programs. Formal parameters are the ordinary children in order; arguments are expressions.
class TvqProgramCallValue : public TvqObjectResolver {
  QUILLARY_CLASS(TvqProgramCallValue, TvqObjectResolver)
 public:
  TvqProgramCallValue();

  void BeforeDestruction() override;
  void Notify(TvqCommunicator* aCommunicator, TkwOperationType aOperation) override;
  void AddChild(TvqRelative* aChild) override;
  Integer RemoveChild(TvqRelative* aChild) override;
  Integer GetAllChildCount() override;
  TvqRelative* GetAllChildForIndex(Integer aIndex) override;
  void Build(TvqProgram* aProgram, TvqToken* aToken) override;
  void Initialize() override;
  String AsString() override;
  TvqValue* CombineValue(TvqValue* aValue, TvqTokenType aOperator) override;
  TvqValue* CompareValue(TvqValue* aValue, TvqTokenType aOperator) override;
  TvqDataType DataType() override;
  TvqValue* GetValue() override;
  bool IsSimpleType() override { return false; }
  bool ReadOnly() override { return true; }
  bool SetValue(TvqValue* aValue) override;
  TObject* GetObjectInstance() override;

  // Formal parameters.
  Integer GetParameterCount() const { return GetChildCount(); }
  Integer ParameterCount() const { return GetParameterCount(); }
  TvqVariableValue* GetParameterForIndex(Integer aIndex) const;
  // aRecordIndex: the parameter record of the host member that the formal stands for.
  void AddParameter(TvqValue* aValue, Integer aRecordIndex = -1);
  // The parameter record of formal aIndex; its own position when none was given.
  Integer GetParameterRecordIndex(Integer aIndex) const;

  // Argument expressions.
  Integer GetRunParameterCount() const { return static_cast<Integer>(FRunParameters.size()); }
  Integer RunParameterCount() const { return GetRunParameterCount(); }
  TvqValue* GetRunParameterForIndex(Integer aIndex) const;
  void AddRunParameter(TvqValue* aValue);
  void FreeRunParameters();

  TvqStatement* GetStatementForIndex(Integer aIndex) const;
  // Evaluates argument aIndex into formal aIndex and answers the formal's value; raises
  // ECodeError "<name>: missing parameter value" for an absent argument or one without value.
  TvqValue* GetParameterValue(Integer aIndex);
  // Copies a writable formal back into argument aIndex.
  void SetParameterValue(Integer aIndex);
  // The value the result holds; nil without result.
  TvqValue* GetResultValue() const;

  const String& ProgramName() const { return FProgramName; }
  void SetProgramName(const String& aValue) { FProgramName = aValue; }
  TvqTokenType ProgramType() const { return FProgramType; }
  void SetProgramType(TvqTokenType aValue) { FProgramType = aValue; }
  TvqValue* PropertyValue() const { return FPropertyValue; }
  bool GettingValue() const { return FGettingValue; }

  TvqTokens DefaultStartToken() const { return FDefaultStartToken; }
  void SetDefaultStartToken(TvqTokens aValue) { FDefaultStartToken = aValue; }
  TvqTokens DefaultEndToken() const { return FDefaultEndToken; }
  void SetDefaultEndToken(TvqTokens aValue) { FDefaultEndToken = aValue; }

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, ProgramName);
    QUILLARY_PROPERTY(b, ProgramType);
  }

 protected:
  ~TvqProgramCallValue() override = default;

  // The error of an argument that yields no value.
  [[noreturn]] void RaiseMissingParameter() const;
  // The value of argument aIndex (evaluated), or the missing-parameter error.
  TvqValue* EvaluateArgument(Integer aIndex);
  TvqMemberCache& Cache() { return FCache; }

  TvqTokens FDefaultEndToken{ttRParen};
  TvqTokens FDefaultStartToken{ttLParen};
  bool FGettingValue = false;
  String FProgramName;
  TvqTokenType FProgramType = ttUnknown;
  TvqValue* FPropertyValue = nullptr;     // child type 8
  std::vector<TvqValue*> FRunParameters;  // child type 23, owned
  std::vector<Integer> FParamRecIndex;    // per formal parameter

 private:
  friend class TvqClassManager;
  class TvqRTTI;
  TvqMemberCache FCache;
};

// A call with a result value given at creation.
class TvqFunctionCallValue : public TvqProgramCallValue {
  QUILLARY_CLASS(TvqFunctionCallValue, TvqProgramCallValue)
 public:
  TvqFunctionCallValue() : TvqFunctionCallValue(nullptr) {}
  explicit TvqFunctionCallValue(TvqValue* aResultValue);

 protected:
  ~TvqFunctionCallValue() override = default;
};

// A call of a script-defined global procedure or function of the code module.
class TvqTalvoProgramCallValue : public TvqProgramCallValue {
  QUILLARY_CLASS(TvqTalvoProgramCallValue, TvqProgramCallValue)
 public:
  TvqTalvoProgramCallValue();
  explicit TvqTalvoProgramCallValue(TvqProgram* aProgram);

  void BeforeDestruction() override;
  void Notify(TvqCommunicator* aCommunicator, TkwOperationType aOperation) override;
  TvqValue* GetValue() override;

  TvqProgram* ProgramObject() const { return FProgramObject; }
  void SetProgramObject(TvqProgram* aProgram);
  void FreeParameters();
  void CloneParameters();

 protected:
  ~TvqTalvoProgramCallValue() override = default;

 private:
  TvqProgram* FProgramObject = nullptr;
};

// Parameter copying between a block's storage and a script value. Nothing is copied when the
// value's type and the parameter's type do not share one storage form, so a record of another
// type is never overrun or read short.
void vqAssignParamToValue(TvqParamRec* aParamRec, TvqValue* aValue);
void vqAssignValueToParam(TvqValue* aValue, TvqParamRec* aParamRec);

void InitializeVqClsVal();
void FinalizeVqClsVal();

}  // namespace quillary
