// The numeric values: TvqNumericValue does the arithmetic and numeric comparison of every numeric
// class (the date family derives from it too), and the concrete Integer, Int64, Single, Double,
// Extended and Currency values.
//
// The class of a result follows the operands and the result's value: two Integer or two Int64
// operands keep their class; a whole result of magnitude 2147483647 or more is an Int64, another
// whole result an Integer, anything else an Extended (6 / 2 is the Integer 3, 7 / 2 the Extended
// 3.5). Integer and Int64 operands are computed exactly in 64-bit integers (overflow raises
// EIntOverflow); other operands in doubles.
#pragma once

#include "script/values/vqClassValue.h"

namespace quillary {

class TvqNumericValue : public TvqValue {
  QUILLARY_CLASS(TvqNumericValue, TvqValue)
 public:
  TvqValue* CombineValue(TvqValue* aValue, TvqTokenType aOperator) override;
  TvqValue* CompareValue(TvqValue* aValue, TvqTokenType aOperator) override;

  // aValue itself as a number (no look-through): numbers, dates, enumerations and variants.
  static bool GetNumericFromValue(TvqValue* aValue, Double& aResult);
  // A new temporary in aValue1's bin, or nil when an operand is not numeric. aValue2 is nil for a
  // unary operator.
  static TvqValue* CombineNumericValues(TvqValue* aValue1, TvqValue* aValue2, TvqTokenType aOperator);
  // A new temporary TvqBooleanValue in aValue1's bin, or nil when an operand is not numeric.
  static TvqValue* CompareNumericValues(TvqValue* aValue1, TvqValue* aValue2, TvqTokenType aOperator);

 protected:
  TvqNumericValue() : TvqValue(vkValue) {}
  explicit TvqNumericValue(TvqValueKind aKind) : TvqValue(aKind) {}
  ~TvqNumericValue() override = default;
};

// The common declarations of a value class with one native field FValue: its constructors, its
// data type, its pointer, its text, clone and assignment, its typed setter and the Value property.
#define QUILLARY_NATIVE_VALUE(Self, T, aKind, aDataType, Setter) \
 public:                                                         \
  Self() : Self(T{}) {}                                          \
  explicit Self(T aValue);                                       \
  static Self* CreateValue(T aValue) {                           \
    return NewObject<Self>(aValue);                              \
  }                                                              \
  String AsString() override;                                    \
  void Clone(TvqValue* aSource) override;                        \
  TvqDataType DataType() override {                              \
    return aDataType;                                            \
  }                                                              \
  Pointer GetPointerToValue() override {                         \
    return &FValue;                                              \
  }                                                              \
  bool SetValue(TvqValue* aValue) override;                      \
  void Setter(T aValue);                                         \
  const T& Value() const {                                       \
    return FValue;                                               \
  }                                                              \
  static constexpr TvqValueKind cKind = aKind;                   \
                                                                 \
 protected:                                                      \
  ~Self() override = default;                                    \
                                                                 \
 private:                                                        \
  T FValue;                                                      \
                                                                 \
 public:

class TvqIntegerValue : public TvqNumericValue {
  QUILLARY_CLASS(TvqIntegerValue, TvqNumericValue)
  QUILLARY_NATIVE_VALUE(TvqIntegerValue, Integer, vkInteger, daInteger, SetIntegerValue)
  static bool GetIntegerFromValue(TvqValue* aValue, Integer& aResult);
  QUILLARY_PUBLISHED(b) { b.Property(u"Value", &TvqIntegerValue::Value, &TvqIntegerValue::SetIntegerValue); }
};

// Integer nodes are the most common temporaries; keep them small.
static_assert(sizeof(TvqIntegerValue) <= 96);

class TvqInt64Value : public TvqNumericValue {
  QUILLARY_CLASS(TvqInt64Value, TvqNumericValue)
  QUILLARY_NATIVE_VALUE(TvqInt64Value, Int64, vkInt64, daInt64, SetInt64Value)
  static bool GetInt64FromValue(TvqValue* aValue, Int64& aResult);
  QUILLARY_PUBLISHED(b) { b.Property(u"Value", &TvqInt64Value::Value, &TvqInt64Value::SetInt64Value); }
};

// The common base of the float values.
class TvqFloatValue : public TvqNumericValue {
  QUILLARY_CLASS(TvqFloatValue, TvqNumericValue)
 protected:
  TvqFloatValue() = default;
  explicit TvqFloatValue(TvqValueKind aKind) : TvqNumericValue(aKind) {}
  ~TvqFloatValue() override = default;
};

class TvqSingleValue : public TvqFloatValue {
  QUILLARY_CLASS(TvqSingleValue, TvqFloatValue)
  QUILLARY_NATIVE_VALUE(TvqSingleValue, Single, vkSingle, daSingle, SetSingleValue)
  // A double rounded to single precision (beyond its range: an infinity).
  explicit TvqSingleValue(Double aValue);
  void SetSingleValue(Double aValue);
  static bool GetSingleFromValue(TvqValue* aValue, Single& aResult);
  QUILLARY_PUBLISHED(b) {
    b.Property(u"Value", &TvqSingleValue::Value,
               static_cast<void (TvqSingleValue::*)(Single)>(&TvqSingleValue::SetSingleValue));
  }
};

class TvqDoubleValue : public TvqFloatValue {
  QUILLARY_CLASS(TvqDoubleValue, TvqFloatValue)
  QUILLARY_NATIVE_VALUE(TvqDoubleValue, Double, vkDouble, daDouble, SetDoubleValue)
  static bool GetDoubleFromValue(TvqValue* aValue, Double& aResult);
  QUILLARY_PUBLISHED(b) { b.Property(u"Value", &TvqDoubleValue::Value, &TvqDoubleValue::SetDoubleValue); }
};

// Extended is a double in every build.
class TvqExtendedValue : public TvqFloatValue {
  QUILLARY_CLASS(TvqExtendedValue, TvqFloatValue)
  QUILLARY_NATIVE_VALUE(TvqExtendedValue, Extended, vkExtended, daExtended, SetExtendedValue)
  static bool GetExtendedFromValue(TvqValue* aValue, Extended& aResult);
  QUILLARY_PUBLISHED(b) {
    b.Property(u"Value", &TvqExtendedValue::Value, &TvqExtendedValue::SetExtendedValue);
  }
};

// The amount times 10000 in a 64-bit integer.
class TvqCurrencyValue : public TvqFloatValue {
  QUILLARY_CLASS(TvqCurrencyValue, TvqFloatValue)
  QUILLARY_NATIVE_VALUE(TvqCurrencyValue, Currency, vkCurrency, daCurrency, SetCurrencyValue)
  static bool GetCurrencyFromValue(TvqValue* aValue, Currency& aResult);
  QUILLARY_PUBLISHED(b) {
    b.Property(u"Value", &TvqCurrencyValue::Value, &TvqCurrencyValue::SetCurrencyValue);
  }
};

}  // namespace quillary
