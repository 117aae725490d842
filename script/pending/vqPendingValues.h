// TEMPORARY stand-ins for the value classes that are being built elsewhere; dropped at the merge.
#pragma once

#include "platform/base/strings.h"
#include "script/values/vqClassValue.h"

namespace quillary {

// Stores one plain value of type T and fixes its data type tag and value kind at compile time.
// PENDING_VALUE derives a class for each simple script type from this template and declares the
// operations that are defined separately, while the enum and variant classes derive from it by
// hand. GetPointerToValue hands out the address of FValue, so a write through that pointer changes
// the value without passing SetValue and its notice.
template <class T, TvqDataType D, TvqValueKind K>
class TvqPendingValue : public TvqValue {
 public:
  TvqPendingValue() : TvqValue(K) {}
  explicit TvqPendingValue(T aValue) : TvqValue(K), FValue(aValue) {}
  TvqDataType DataType() override { return D; }
  Pointer GetPointerToValue() override { return &FValue; }
  // The braces matter for the default constructor: numbers start at zero and a Boolean at false.
  T FValue{};
};

// The inherited constructors let NewObject pass the start value straight to the template. T must
// suit the tag D, because code elsewhere casts by DataType() and then reads FValue.
#define PENDING_VALUE(Name, T, D, K)                                           \
  class Name : public TvqPendingValue<T, D, K> {                               \
    QUILLARY_CLASS(Name, TvqValue)                                             \
   public:                                                                     \
    using TvqPendingValue::TvqPendingValue;                                    \
    static Name* CreateValue(T aValue) { return NewObject<Name>(aValue); }     \
    String AsString() override;                                                \
    bool SetValue(TvqValue* aValue) override;                                  \
    TvqValue* CombineValue(TvqValue* aValue, TvqTokenType aOperator) override; \
    TvqValue* CompareValue(TvqValue* aValue, TvqTokenType aOperator) override; \
  };

PENDING_VALUE(TvqIntegerValue, Integer, daInteger, vkInteger)
PENDING_VALUE(TvqInt64Value, Int64, daInt64, vkInt64)
PENDING_VALUE(TvqSingleValue, Single, daSingle, vkSingle)
PENDING_VALUE(TvqDoubleValue, Double, daDouble, vkDouble)
PENDING_VALUE(TvqExtendedValue, Extended, daExtended, vkExtended)
PENDING_VALUE(TvqCurrencyValue, Currency, daCurrency, vkCurrency)
PENDING_VALUE(TvqCharValue, Char, daChar, vkChar)
PENDING_VALUE(TvqStringValue, String, daString, vkString)
PENDING_VALUE(TvqBooleanValue, bool, daBoolean, vkBoolean)

class TvqEnumValue : public TvqPendingValue<Integer, daEnum, vkEnum> {
  QUILLARY_CLASS(TvqEnumValue, TvqValue)
 public:
  using TvqPendingValue::TvqPendingValue;
  static TvqEnumValue* CreateValue(const String& aTypeName, Integer aOrd) {
    auto* v = NewObject<TvqEnumValue>(aOrd);
    // The inherited constructor takes only the ordinal, so the type name is filled in afterwards.
    v->FTypeName = aTypeName;
    return v;
  }
  void SetTypeName(const String& a) { FTypeName = a; }
  String FTypeName;
};

class TvqVariantValue : public TvqPendingValue<Integer, daVariant, vkVariant> {
  QUILLARY_CLASS(TvqVariantValue, TvqValue)
 public:
  using TvqPendingValue::TvqPendingValue;
};

bool vqPendingDataTypeToValue(TvqDataType aDataType, TvqValue*& aValue);

}  // namespace quillary
