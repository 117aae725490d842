// The text, character, enumeration and Boolean values.
#pragma once

#include "script/values/vqValueNumeric.h"

namespace quillary {

class TvqStringValue : public TvqValue {
  QUILLARY_CLASS(TvqStringValue, TvqValue)
  QUILLARY_NATIVE_VALUE(TvqStringValue, String, vkString, daString, SetStringValue)
  TvqValue* CombineValue(TvqValue* aValue, TvqTokenType aOperator) override;
  TvqValue* CompareValue(TvqValue* aValue, TvqTokenType aOperator) override;
  // Strings, characters and variants (Empty and Null as the empty text).
  static bool GetStringFromValue(TvqValue* aValue, String& aResult);
  // Moves the text out, for a consumer that owns a temporary and frees it next.
  String TakeValue() { return std::move(FValue); }
  // Appends aValue's text where this text stands (what "+" then assignment would give, without the
  // joined copy) and sends the set-value notice; False, with nothing changed or sent, for a value
  // without text.
  bool AppendValue(TvqValue* aValue);
  QUILLARY_PUBLISHED(b) { b.Property(u"Value", &TvqStringValue::Value, &TvqStringValue::SetStringValue); }
};

class TvqCharValue : public TvqValue {
  QUILLARY_CLASS(TvqCharValue, TvqValue)
  QUILLARY_NATIVE_VALUE(TvqCharValue, Char, vkChar, daChar, SetCharValue)
  TvqValue* CombineValue(TvqValue* aValue, TvqTokenType aOperator) override;
  TvqValue* CompareValue(TvqValue* aValue, TvqTokenType aOperator) override;
  // The first code unit of a character or string (code 0 for the empty text).
  static bool GetCharFromValue(TvqValue* aValue, Char& aResult);
  QUILLARY_PUBLISHED(b) { b.Property(u"Value", &TvqCharValue::Value, &TvqCharValue::SetCharValue); }
};

// A value of a registered enumerated type: its type name and ordinal.
class TvqEnumValue : public TvqValue {
  QUILLARY_CLASS(TvqEnumValue, TvqValue)
 public:
  TvqEnumValue() : TvqValue(vkEnum) {}
  TvqEnumValue(const String& aTypeName, Integer aValue);
  static TvqEnumValue* CreateValue(const String& aTypeName, Integer aValue) {
    return NewObject<TvqEnumValue>(aTypeName, aValue);
  }

  // The value's name within its registered type.
  String AsString() override;
  void Clone(TvqValue* aSource) override;
  TvqValue* CompareValue(TvqValue* aValue, TvqTokenType aOperator) override;
  TvqDataType DataType() override { return daEnum; }
  Pointer GetPointerToValue() override { return &FOrd; }
  bool SetValue(TvqValue* aValue) override;
  // Takes the ordinal only; the type name stays.
  void SetOrdValue(Integer aValue);
  // The ordinal of any enumeration value, a Boolean included; the type name is not compared.
  static bool GetOrdFromValue(TvqValue* aValue, Integer& aResult);

  Integer Ord() const;
  const String& TypeName() const { return FTypeName; }
  void SetTypeName(const String& aValue) { FTypeName = aValue; }

  QUILLARY_PUBLISHED(b) { QUILLARY_PROPERTY(b, TypeName); }

 protected:
  explicit TvqEnumValue(TvqValueKind aKind) : TvqValue(aKind) {}
  ~TvqEnumValue() override = default;

 private:
  friend class TvqBooleanValue;
  String FTypeName;
  Integer FOrd = 0;
};

// An enumeration value of type "Boolean". Its ordinal is derived from the truth value, so a host
// that writes through the value's pointer never leaves a stale ordinal behind.
class TvqBooleanValue : public TvqEnumValue {
  QUILLARY_CLASS(TvqBooleanValue, TvqEnumValue)
 public:
  TvqBooleanValue() : TvqBooleanValue(false) {}
  explicit TvqBooleanValue(bool aValue);
  static TvqBooleanValue* CreateValue(bool aValue) { return NewObject<TvqBooleanValue>(aValue); }

  String AsString() override;
  void Clone(TvqValue* aSource) override;
  TvqValue* CombineValue(TvqValue* aValue, TvqTokenType aOperator) override;
  TvqValue* CompareValue(TvqValue* aValue, TvqTokenType aOperator) override;
  TvqDataType DataType() override { return daBoolean; }
  Pointer GetPointerToValue() override { return &FValue; }
  bool SetValue(TvqValue* aValue) override;
  void SetBooleanValue(bool aValue);
  // A Boolean value or a variant holding a Boolean.
  static bool GetBooleanFromValue(TvqValue* aValue, bool& aResult);

  bool Value() const { return FValue; }

  QUILLARY_PUBLISHED(b) { b.Property(u"Value", &TvqBooleanValue::Value, &TvqBooleanValue::SetBooleanValue); }

 protected:
  ~TvqBooleanValue() override = default;

 private:
  friend class TvqEnumValue;
  bool FValue;
};

}  // namespace quillary
