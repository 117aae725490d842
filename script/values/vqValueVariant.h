// The variant value, the subrange label of case statements, and the conversions between values
// and variants.
#pragma once

#include "platform/text/variant.h"
#include "script/values/vqValueText.h"

namespace quillary {

class TvqVariantValue : public TvqValue {
  QUILLARY_CLASS(TvqVariantValue, TvqValue)
 public:
  // A new variant value holds the integer 0 (not Empty).
  TvqVariantValue() : TvqVariantValue(Variant(0)) {}
  explicit TvqVariantValue(const Variant& aValue);
  static TvqVariantValue* CreateValue(const Variant& aValue) { return NewObject<TvqVariantValue>(aValue); }

  String AsString() override;
  void Clone(TvqValue* aSource) override;
  TvqValue* CombineValue(TvqValue* aValue, TvqTokenType aOperator) override;
  TvqValue* CompareValue(TvqValue* aValue, TvqTokenType aOperator) override;
  TvqDataType DataType() override { return daVariant; }
  Pointer GetPointerToValue() override { return &FValue; }
  bool SetValue(TvqValue* aValue) override;
  void SetVariantValue(const Variant& aValue);
  // Any value of a variant-compatible data type, by that type.
  static bool GetVariantFromValue(TvqValue* aValue, Variant& aResult);

  const Variant& Value() const { return FValue; }

  QUILLARY_PUBLISHED(b) { b.Property(u"Value", &TvqVariantValue::Value, &TvqVariantValue::SetVariantValue); }

 protected:
  ~TvqVariantValue() override = default;

 private:
  Variant FValue;
};

// A range label such as 1..5. Bounds that are references (holders) are only pointed to; the
// others are owned as children.
class TvqSubrangeValue : public TvqValue {
  QUILLARY_CLASS(TvqSubrangeValue, TvqValue)
 public:
  TvqSubrangeValue() : TvqValue(vkSubrange) {}
  TvqSubrangeValue(TvqValue* aValue1, TvqValue* aValue2);
  static TvqSubrangeValue* CreateValue(TvqValue* aValue1, TvqValue* aValue2) {
    return NewObject<TvqSubrangeValue>(aValue1, aValue2);
  }

  // Forgets a bound that goes away on its own (a holder it only points to).
  void Notify(TvqCommunicator* aCommunicator, TkwOperationType aOperation) override;
  Integer RemoveChild(TvqRelative* aChild) override;
  void Clone(TvqValue* aSource) override;
  // Whether aValue lies within the bounds (both inclusive); the operator is ignored.
  TvqValue* CompareValue(TvqValue* aValue, TvqTokenType aOperator) override;
  TvqDataType DataType() override { return FValue1 ? FValue1->DataType() : daUnknown; }
  // Changes nothing; sends the set-value notice.
  bool SetValue(TvqValue* aValue) override;

  TvqValue* Value1() const { return FValue1; }
  TvqValue* Value2() const { return FValue2; }

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY_READONLY(b, Value1);
    QUILLARY_PROPERTY_READONLY(b, Value2);
  }

 protected:
  ~TvqSubrangeValue() override = default;

 private:
  // aOwned: the bound becomes a child; else it is only pointed to and linked.
  void SetBound(TvqValue*& aField, TvqValue* aValue, bool aOwned);

  TvqValue* FValue1 = nullptr;
  TvqValue* FValue2 = nullptr;
};

// A copy of aValue's variant; Empty and Null become a text of one space for daChar, the empty
// text for daString and Null for every other type.
Variant vqVariantForDataType(TvqVariantValue* aValue, TvqDataType aDataType);
// The variant of a value by its class; Empty for Int64, object, class values and holders.
Variant vqValueToVariant(TvqValue* aValue);
// A new value by the variant's type code; nil for the codes without a value class.
TOwned<TvqValue> vqVariantToValue(const Variant& aVariant);

}  // namespace quillary
