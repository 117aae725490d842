/*
 * Gives script values their common behaviour, implements the named variable that holds one value,
 * and turns data types into fresh values. A holder owns its value through the parent link:
 * SetHeldValue makes the holder the parent, AddChild stores the value, and the holder frees it on
 * replacement or on its own destruction. Type, combine, compare and assignment calls on a holder
 * pass to the held value; an empty holder answers daUnknown, null or false. Class values come from
 * a factory that has to be registered before they are asked for.
 */
#include "script/values/vqClassValue.h"

#include <atomic>

#include "platform/text/datetime.h"
#include "script/values/vqValue.h"
#include "script/values/vqValuePool.h"

namespace quillary {

// ---------------------------------------------------------------------------------------------
// TvqValue

// Values are made and freed by the million and never designated from outside, so they stay out of
// the live set of objects.
void* TvqValue::operator new(std::size_t aSize) {
  void* block = vqPoolAllocate(aSize);
  KeepOutOfLiveSet(block);
  return block;
}

TvqValue::~TvqValue() {
  if (FOutOfLiveSet) LeaveLiveSetAlone();
}

// The virtual destructor makes aSize the size of the dynamic type, so the pool gets back the same
// size it was asked for.
void TvqValue::operator delete(void* aBlock, std::size_t aSize) noexcept {
  vqPoolFree(aBlock, aSize);
}

void TvqValue::BeforeDestruction() {
  // The slot, not the pointer, tells membership: GetThrowAwayBin caches the bin for values that
  // were never added to it. A member has to leave here, or the bin would keep a pointer to a freed
  // value.
  if (FBinSlot >= 0 && FThrowAwayBin) FThrowAwayBin->Remove(this);
  inherited::BeforeDestruction();
}

String TvqValue::AsString() {
  return ClassName();
}

// Copies the child type, the flags and a deep copy of the result value, but neither the parent nor
// the bin slot. A source without a result value leaves the present one in place.
void TvqValue::Clone(TvqValue* aSource) {
  if (!aSource || aSource == this) return;
  SetChildType(aSource->ChildType());
  if (TvqValue* result = aSource->ResultValue()) {
    TOwned<TvqValue> copy = vqCopyValue(result);
    SetResultValue(copy.release());
  }
  FIsPublished = aSource->FIsPublished;
  FIsReadOnly = aSource->FIsReadOnly;
  FIsReference = aSource->FIsReference;
}

TvqValue* TvqValue::CombineValue(TvqValue*, TvqTokenType) {
  return nullptr;
}

TvqValue* TvqValue::CompareValue(TvqValue*, TvqTokenType) {
  return nullptr;
}

TvqDataType TvqValue::DataType() {
  return daUnknown;
}

Pointer TvqValue::GetPointerToValue() {
  return nullptr;
}

TvqValue* TvqValue::GetValue() {
  return this;
}

bool TvqValue::IsSimpleType() {
  return true;
}

bool TvqValue::ReadOnly() {
  return false;
}

// The base class has nowhere to store a value, so it answers false, but the notification still
// goes out.
bool TvqValue::SetValue(TvqValue*) {
  NotifySetValue();
  return false;
}

TvqThrowAwayBin* TvqValue::GetThrowAwayBin() {
  if (!FThrowAwayBin) {
    // Without a program node the field stays null, and the next call looks again.
    if (TvqCompilable* program = ProgramNode()) FThrowAwayBin = program->ProgramThrowAwayBin();
  }
  return FThrowAwayBin;
}

TvqThrowAwayBin* TvqValue::RequireThrowAwayBin() {
  TvqThrowAwayBin* bin = GetThrowAwayBin();
  if (!bin) throw ECodeError(String(u"TvqValue.SetThrowAwayBin: aThrowAwayBin is nil"));
  return bin;
}

void TvqValue::SetThrowAwayBin(TvqThrowAwayBin* aBin) {
  if (!aBin) throw ECodeError(String(u"TvqValue.SetThrowAwayBin: aThrowAwayBin is nil"));
  // No field is set here: the slot that IsTemporary and BeforeDestruction test is left to the
  // bin's Add.
  aBin->Add(this);
}

// A value with a parent is left to that parent, and one marked as a reference is in use elsewhere;
// only a bin member with neither may be freed by whoever has finished with it.
bool TvqValue::IsTemporary() const {
  return !Parent() && FBinSlot >= 0 && !FIsReference;
}

void vqFreeTemporary(TvqValue* aValue) {
  if (aValue && aValue->IsTemporary()) aValue->Free();
}

TOwned<TvqValue> vqCopyValue(TvqValue* aSource) {
  if (!aSource) return nullptr;
  // The source's runtime class makes the copy, so a derived value keeps its type. The copy is
  // owned before Clone runs and is freed if Clone throws.
  TOwned<TvqValue> copy(static_cast<TvqValue*>(aSource->ClassType().Create()));
  copy->Clone(aSource);
  return copy;
}

// ---------------------------------------------------------------------------------------------
// TvqVariableValue

TvqVariableValue::TvqVariableValue(const String& aName, TvqValue* aValue) : TvqVariableValue() {
  FVarName = aName;
  if (aValue) {
    SetHeldValue(aValue);
    // The mark outlasts the parent link: a value later detached from the holder still does not
    // pass for a temporary in vqFreeTemporary.
    aValue->SetIsReference(true);
  }
}

TvqVariableValue* TvqVariableValue::CreateValue(const String& aName, TvqValue* aValue) {
  return NewObject<TvqVariableValue>(aName, aValue);
}

void TvqVariableValue::BeforeDestruction() {
  if (TvqValue* value = FValue) {
    // The field is cleared before Free so that a call back into this holder meanwhile finds no
    // dying value.
    FValue = nullptr;
    value->Free();
  }
  inherited::BeforeDestruction();
}

// Takes aValue over. Null empties the holder and frees the old value; passing the value already
// held changes nothing.
void TvqVariableValue::SetHeldValue(TvqValue* aValue) {
  if (aValue == FValue) return;
  if (!aValue) {
    TvqValue* old = FValue;
    FValue = nullptr;
    if (old) old->Free();
    return;
  }
  // AddChild sends result values to the inherited children, so without this change the value would
  // never reach FValue.
  if (aValue->ChildType() == vqctResultValue) aValue->SetTheChildType(vqctStatement);
  aValue->SetParent(this);
}

// The held value is kept in FValue alone and not passed to the inherited method, which is why
// RemoveChild, Initialize and BeforeDestruction each deal with it separately. A different value
// already held is freed.
void TvqVariableValue::AddChild(TvqRelative* aChild) {
  if (aChild && aChild->ChildType() != vqctResultValue && Is<TvqValue>(aChild)) {
    auto* value = static_cast<TvqValue*>(aChild);
    if (FValue && FValue != value) {
      TvqValue* old = FValue;
      FValue = nullptr;
      old->Free();
    }
    FValue = value;
    return;
  }
  inherited::AddChild(aChild);
}

Integer TvqVariableValue::RemoveChild(TvqRelative* aChild) {
  if (aChild && aChild == FValue) {
    // Only lets go of the value without freeing it; whoever removes it has to see to its lifetime.
    FValue = nullptr;
    return 0;
  }
  return inherited::RemoveChild(aChild);
}

void TvqVariableValue::Notify(TvqCommunicator* aCommunicator, TkwOperationType aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  // The held value's own assignment notifies its partners, so a cycle of linked holders would
  // copy for ever without the guard.
  if (aOperation != kwopSetValue || !FValue || aCommunicator == FValue || FCopying) return;
  if (!Is<TvqValue>(aCommunicator)) return;
  FCopying = true;
  try {
    FValue->SetValue(static_cast<TvqValue*>(aCommunicator));
  } catch (...) {
    // Reset on failure too, or one assignment that throws would make the holder ignore every later
    // notification.
    FCopying = false;
    throw;
  }
  FCopying = false;
}

void TvqVariableValue::Clone(TvqValue* aSource) {
  inherited::Clone(aSource);
  // The kind test makes the cast below valid. A source of another kind passes on only what the
  // inherited Clone copies, and a source holding nothing leaves the present held value.
  if (!aSource || aSource == this || aSource->Kind() != vkVariable) return;
  auto* source = static_cast<TvqVariableValue*>(aSource);
  FVarName = source->FVarName;
  if (source->FValue) {
    TOwned<TvqValue> copy = vqCopyValue(source->FValue);
    SetHeldValue(copy.release());
  }
}

void TvqVariableValue::Initialize() {
  inherited::Initialize();
  if (FValue) FValue->Initialize();
}

String TvqVariableValue::AsString() {
  // An empty holder named x gives "x: ".
  return FVarName + u": " + (FValue ? FValue->AsString() : String());
}

TvqValue* TvqVariableValue::CombineValue(TvqValue* aValue, TvqTokenType aOperator) {
  return FValue ? FValue->CombineValue(aValue, aOperator) : nullptr;
}

TvqValue* TvqVariableValue::CompareValue(TvqValue* aValue, TvqTokenType aOperator) {
  return FValue ? FValue->CompareValue(aValue, aOperator) : nullptr;
}

TvqDataType TvqVariableValue::DataType() {
  return FValue ? FValue->DataType() : daUnknown;
}

bool TvqVariableValue::ReadOnly() {
  return FValue ? FValue->ReadOnly() : false;
}

Pointer TvqVariableValue::GetPointerToValue() {
  return FValue ? FValue->GetPointerToValue() : nullptr;
}

bool TvqVariableValue::SetValue(TvqValue* aValue) {
  // An empty holder refuses just as a read-only one does; otherwise the held value's own SetValue
  // decides.
  if (IsReadOnly() || !FValue) return false;
  return FValue->SetValue(aValue);
}

// ---------------------------------------------------------------------------------------------
// Routines

bool vqTypesCompatible(TvqDataType a, TvqDataType b) {
  // An unknown type goes with everything. The relation is symmetric but not transitive: daEnum
  // goes with daInteger and daInteger with daObject, yet daEnum with daObject fails every test and
  // gives false.
  if (a == daUnknown || b == daUnknown || a == b) return true;
  auto both = [&](TvqDataTypeSet s) { return s.Contains(a) && s.Contains(b); };
  if (both({daObject, daClass})) return true;
  if (both({daInteger, daObject, daClass, daInt64})) return true;
  if (both({daInteger, daEnum, daInt64})) return true;
  // cRealTypes includes the date and time types, so daDate goes with daInteger and daCurrency with
  // daTime.
  if ((cIntegerTypes.Contains(a) && cRealTypes.Contains(b)) ||
      (cRealTypes.Contains(a) && cIntegerTypes.Contains(b)) || both(cRealTypes))
    return true;
  if (both(cStringTypes)) return true;
  return (a == daVariant && cVariantCompatibleTypes.Contains(b)) ||
         (b == daVariant && cVariantCompatibleTypes.Contains(a));
}

// Goes by the value's kind and does not look inside a holder: vkVariable ends in the default as
// daUnknown, whereas the holder's DataType asks the held value. Objects and classes both give
// daClass.
TvqDataType vqDataTypeOfValue(TvqValue* aValue) {
  if (!aValue) return daUnknown;
  switch (aValue->Kind()) {
    case vkString:
      return daString;
    case vkInteger:
      return daInteger;
    case vkInt64:
      return daInt64;
    case vkBoolean:
      return daBoolean;
    case vkChar:
      return daChar;
    case vkCurrency:
      return daCurrency;
    case vkSingle:
      return daSingle;
    case vkDouble:
      return daDouble;
    case vkExtended:
      return daExtended;
    case vkDateTime:
      return daDateTime;
    case vkDate:
      return daDate;
    case vkTime:
      return daTime;
    case vkClass:
    case vkObject:
      return daClass;
    case vkEnum:
      return daEnum;
    case vkVariant:
      return daVariant;
    default:
      return daUnknown;
  }
}

namespace {
// Null until a factory is registered; until then daObject and daClass yield no value.
std::atomic<TvqClassValueFactory> gClassValueFactory{nullptr};
}  // namespace

void vqSetClassValueFactory(TvqClassValueFactory aFactory) {
  gClassValueFactory.store(aFactory);
}

TvqClassValueFactory vqGetClassValueFactory() {
  return gClassValueFactory.load();
}

// Frees what aValue held before, then returns whether a new value was made. False, with aValue
// null, is the answer for types without a case, such as daUnknown.
bool vqDataTypeToValue(TvqDataType aDataType, TOwned<TvqValue>& aValue) {
  aValue.reset();
  switch (aDataType) {
    case daInteger:
      aValue.reset(NewObject<TvqIntegerValue>(0));
      break;
    case daSingle:
      aValue.reset(NewObject<TvqSingleValue>(0.0f));
      break;
    case daDouble:
      aValue.reset(NewObject<TvqDoubleValue>(0.0));
      break;
    case daExtended:
      aValue.reset(NewObject<TvqExtendedValue>(0.0));
      break;
    case daCurrency:
      aValue.reset(NewObject<TvqCurrencyValue>(Currency()));
      break;
    case daChar:
      aValue.reset(NewObject<TvqCharValue>(u' '));
      break;
    case daString:
      aValue.reset(NewObject<TvqStringValue>(String()));
      break;
    // A fresh date, date-time or time holds the moment it was made.
    case daDateTime:
      aValue.reset(NewObject<TvqDateTimeValue>(Now()));
      break;
    case daDate:
      aValue.reset(NewObject<TvqDateValue>(Date()));
      break;
    case daTime:
      aValue.reset(NewObject<TvqTimeValue>(Time()));
      break;
    case daBoolean:
      aValue.reset(NewObject<TvqBooleanValue>(false));
      break;
    case daVariant:
      // The variant starts out holding the number 0, not empty.
      aValue.reset(NewObject<TvqVariantValue>(Variant(0)));
      break;
    case daEnum:
      aValue.reset(NewObject<TvqEnumValue>(String(), 0));
      break;
    case daInt64:
      aValue.reset(NewObject<TvqInt64Value>(Int64{0}));
      break;
    case daObject:
    case daClass:
      // The pointer is loaded once, so the factory tested is the one called even if another is
      // registered meanwhile.
      if (TvqClassValueFactory factory = vqGetClassValueFactory()) aValue.reset(factory(nullptr));
      break;
    default:
      break;
  }
  return aValue != nullptr;
}

TOwned<TvqVariableValue> vqDataTypeToVariable(const String& aName, TvqDataType aDataType) {
  TOwned<TvqValue> value;
  // The result is not needed: a type without a value gives a named but empty holder, so callers
  // have to allow for a null Value().
  vqDataTypeToValue(aDataType, value);
  return TOwned<TvqVariableValue>(TvqVariableValue::CreateValue(aName, value.release()));
}

TOwned<TvqVariableValue> vqDataTypeToReadOnlyVariable(const String& aName, TvqDataType aDataType) {
  TOwned<TvqVariableValue> holder = vqDataTypeToVariable(aName, aDataType);
  // Both levels are marked, as the holder's mark stops only assignments made through the holder.
  // An empty holder has no value to mark.
  if (TvqValue* value = holder->Value()) value->SetIsReadOnly(true);
  holder->SetIsReadOnly(true);
  return holder;
}

TOwned<TvqVariableValue> vqClassTypeToVariable(const String& aName, TClass aClass) {
  TvqClassValueFactory factory = vqGetClassValueFactory();
  TOwned<TvqValue> value(factory ? factory(aClass) : nullptr);
  return TOwned<TvqVariableValue>(TvqVariableValue::CreateValue(aName, value.release()));
}

TOwned<TvqVariableValue> vqClassTypeToReadOnlyVariable(const String& aName, TClass aClass) {
  TOwned<TvqVariableValue> holder = vqClassTypeToVariable(aName, aClass);
  // Marks the holder alone, unlike vqDataTypeToReadOnlyVariable: the variable cannot be assigned,
  // while the class value in it gets no mark here.
  holder->SetIsReadOnly(true);
  return holder;
}

}  // namespace quillary
