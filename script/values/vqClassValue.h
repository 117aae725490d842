// The value base of the Talvo runtime: the protocol every script value follows (assignment by
// conversion, comparison and combination by operator token into temporaries, cloning, the
// set-value notice to linked nodes), the named holder of variables, parameters and constants, the
// compile-time type compatibility and the factories by data type.
//
// Ownership: a value whose IsReference flag is set belongs to someone else and is never freed by
// whoever received it. A temporary (the answer of CompareValue or CombineValue) sits in the
// throw-away bin of its left operand's program, has no parent and is freed by the bin; a consumer
// may free it early, and only it (IsTemporary, vqFreeTemporary).
#pragma once

#include <cstddef>

#include "platform/base/types.h"
#include "script/compiler/vqClass.h"

namespace quillary {

// The class of a value for the hot tests, so that evaluation asks one byte instead of walking
// class references. Classes of higher rooms pass vkObject or vkClass, or leave vkValue.
enum TvqValueKind : Byte {
  vkValue,
  vkVariable,
  vkInteger,
  vkInt64,
  vkSingle,
  vkDouble,
  vkExtended,
  vkCurrency,
  vkDateTime,
  vkDate,
  vkTime,
  vkString,
  vkChar,
  vkEnum,
  vkBoolean,
  vkVariant,
  vkSubrange,
  vkObject,
  vkClass,
};

class TvqValue : public TvqStatement {
  QUILLARY_CLASS(TvqValue, TvqStatement)
 public:
  TvqValue() : TvqValue(vkValue) {}

  // Values live in pooled storage: a temporary costs no heap allocation once the pool is warm.
  static void* operator new(std::size_t aSize);
  static void operator delete(void* aBlock, std::size_t aSize) noexcept;

  // Leaves its bin, then the tree.
  void BeforeDestruction() override;

  // A plain value reads no tokens.
  void Build(TvqProgram* aProgram, TvqToken* aToken) override {}
  TvqValue* Execute() override { return GetValue(); }

  virtual String AsString();
  // Makes this value a copy of aSource's content (not of its place in the tree).
  virtual void Clone(TvqValue* aSource);
  // A new temporary for this value combined with aValue (nil for a unary operator), or nil.
  virtual TvqValue* CombineValue(TvqValue* aValue, TvqTokenType aOperator);
  // A new temporary TvqBooleanValue for this value compared with aValue, or nil.
  virtual TvqValue* CompareValue(TvqValue* aValue, TvqTokenType aOperator);
  virtual TvqDataType DataType();
  // The native storage, for binding host-call parameters; nil for the base.
  virtual Pointer GetPointerToValue();
  // The value that holds the data: a holder answers what it holds.
  virtual TvqValue* GetValue();
  virtual bool IsSimpleType();
  virtual bool ReadOnly();
  // Assignment by conversion; sends the set-value notice also when the source is not accepted.
  virtual bool SetValue(TvqValue* aValue);
  // The object an object or class value stands for; nil for every other value.
  virtual TObject* GetObjectInstance() { return nullptr; }

  // The bin temporaries made from this value go to: remembered, else the owning program's.
  TvqThrowAwayBin* GetThrowAwayBin();
  TvqThrowAwayBin* ThrowAwayBin() { return GetThrowAwayBin(); }
  // Moves the value into aBin; raises ECodeError for nil.
  void SetThrowAwayBin(TvqThrowAwayBin* aBin);

  // A new temporary in this value's bin; raises ECodeError (before making it) without a bin.
  template <class T, class... Args>
  T* NewTemporary(Args&&... aArgs) {
    TvqThrowAwayBin* bin = RequireThrowAwayBin();
    T* value = NewObject<T>(std::forward<Args>(aArgs)...);
    bin->Add(value);
    return value;
  }
  TvqThrowAwayBin* RequireThrowAwayBin();

  // A temporary that a consumer may free: no parent, in a bin, not a reference.
  bool IsTemporary() const;

  TvqValueKind Kind() const { return FKind; }
  bool IsNumericKind() const { return FKind >= vkInteger && FKind <= vkTime; }
  bool IsEnumKind() const { return FKind == vkEnum || FKind == vkBoolean; }

  bool HasPropertyValue() const { return FHasPropertyValue; }
  void SetHasPropertyValue(bool aValue) { FHasPropertyValue = aValue; }
  bool IsPublished() const { return FIsPublished; }
  void SetIsPublished(bool aValue) { FIsPublished = aValue; }
  bool IsReadOnly() const { return FIsReadOnly; }
  void SetIsReadOnly(bool aValue) { FIsReadOnly = aValue; }
  bool IsReference() const { return FIsReference; }
  void SetIsReference(bool aValue) { FIsReference = aValue; }

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, HasPropertyValue);
    QUILLARY_PROPERTY(b, IsPublished).Default(1);
    QUILLARY_PROPERTY(b, IsReadOnly);
    QUILLARY_PROPERTY(b, IsReference);
  }

 protected:
  explicit TvqValue(TvqValueKind aKind) : FKind(aKind), FOutOfLiveSet(KeptOutOfLiveSet()) {}
  ~TvqValue() override;

  // Tells the linked nodes that this value was assigned.
  void NotifySetValue() { SendNotify(this, kwopSetValue); }

 private:
  bool FHasPropertyValue = false;
  bool FIsPublished = true;
  bool FIsReadOnly = false;
  bool FIsReference = false;
  TvqValueKind FKind;
  bool FOutOfLiveSet;
};

using TvqValueClass = const MetaClass*;

// Frees aValue when it is a temporary (IsTemporary); anything else is left alone.
void vqFreeTemporary(TvqValue* aValue);
// A new value of aSource's class holding a copy of its content; nil for nil.
TOwned<TvqValue> vqCopyValue(TvqValue* aSource);

// The named holder of variables, parameters, constants and a function's Result.
class TvqVariableValue : public TvqValue {
  QUILLARY_CLASS(TvqVariableValue, TvqValue)
 public:
  TvqVariableValue() : TvqValue(vkVariable) { SetIsReference(true); }
  // aValue (when given) becomes the held value, marked as a reference.
  TvqVariableValue(const String& aName, TvqValue* aValue);
  static TvqVariableValue* CreateValue(const String& aName, TvqValue* aValue);

  void BeforeDestruction() override;

  // Copies a linked value's content when that value was assigned, also on a read-only holder.
  void Notify(TvqCommunicator* aCommunicator, TkwOperationType aOperation) override;
  void Clone(TvqValue* aSource) override;
  void Initialize() override;
  String AsString() override;
  TvqValue* CombineValue(TvqValue* aValue, TvqTokenType aOperator) override;
  TvqValue* CompareValue(TvqValue* aValue, TvqTokenType aOperator) override;
  TvqDataType DataType() override;
  bool ReadOnly() override;
  bool IsSimpleType() override { return false; }
  Pointer GetPointerToValue() override;
  TvqValue* GetValue() override { return FValue; }
  // Ignored (False) on a read-only holder.
  bool SetValue(TvqValue* aValue) override;

  // A value child other than the result value becomes the held value (a previous one is freed).
  void AddChild(TvqRelative* aChild) override;
  Integer RemoveChild(TvqRelative* aChild) override;

  const String& VarName() const { return FVarName; }
  void SetVarName(const String& aValue) { FVarName = aValue; }
  TvqValue* Value() const { return FValue; }
  // aValue becomes the held value (a child of the holder); the previous one is freed.
  void SetHeldValue(TvqValue* aValue);

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, VarName);
    b.Property(u"Value", &TvqVariableValue::Value, &TvqVariableValue::SetHeldValue);
  }

 protected:
  ~TvqVariableValue() override = default;

 private:
  String FVarName;
  TvqValue* FValue = nullptr;  // owned: a child of the holder
  bool FCopying = false;
};

// Compile-time compatibility of two operand or target types; symmetric.
bool vqTypesCompatible(TvqDataType a, TvqDataType b);
// The data type of a value by its class (callers pass the inner value, not a holder): a class or
// object value counts as daClass; a holder, subrange or expression as daUnknown.
TvqDataType vqDataTypeOfValue(TvqValue* aValue);

// A new default value of aDataType (a character holds a space, a variant the integer 0, a date
// the moment it was made); False and no value for daUnknown and daMethod (and for daObject and
// daClass while no class-value factory is registered).
bool vqDataTypeToValue(TvqDataType aDataType, TOwned<TvqValue>& aValue);
// A new holder named aName holding the default value (no value for daUnknown and daMethod).
TOwned<TvqVariableValue> vqDataTypeToVariable(const String& aName, TvqDataType aDataType);
// As above, with the holder and its value read-only.
TOwned<TvqVariableValue> vqDataTypeToReadOnlyVariable(const String& aName, TvqDataType aDataType);
// A new holder named aName holding a class value of aClass.
TOwned<TvqVariableValue> vqClassTypeToVariable(const String& aName, TClass aClass);
// As above, with the holder (not its value) read-only.
TOwned<TvqVariableValue> vqClassTypeToReadOnlyVariable(const String& aName, TClass aClass);

// Class values are made by the binding room; it registers their factory at start-up. aClass nil
// makes a class value without class.
using TvqClassValueFactory = TvqValue* (*)(TClass aClass);
void vqSetClassValueFactory(TvqClassValueFactory aFactory);
TvqClassValueFactory vqGetClassValueFactory();

}  // namespace quillary
