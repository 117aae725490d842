/*
 * Implements the string, character, enumeration and Boolean values: their text, assignment,
 * comparison and operators. Text operands pass through TextOf, which yields a view and copies only
 * when the source is no string; ordinals and Booleans have their own strict conversions. An
 * operand of an unsuitable kind makes a comparison or combination return null, while results are
 * new temporaries. A Boolean is an enumeration that holds its state twice, in FValue and FOrd, and
 * its methods keep the two in step.
 */
#include "script/values/vqValueText.h"

#include "core/kwEnum.h"
#include "script/values/vqValue.h"

namespace quillary {

namespace {

// Strings compare by UTF-16 code unit, without locale or case folding, so "Z" sorts before "a";
// for Booleans False sorts before True. A token that is no comparison gives false.
template <class T>
bool Order(const T& x, const T& y, TvqTokenType aOperator) {
  switch (aOperator) {
    case ttEqual:
      return x == y;
    case ttNe:
      return x != y;
    case ttLt:
      return x < y;
    case ttGt:
      return x > y;
    case ttLe:
      return x <= y;
    case ttGe:
      return x >= y;
    default:
      return false;
  }
}

// The text of a string operand without copying it; other accepted sources are converted into
// aStorage.
bool TextOf(TvqValue* aValue, std::u16string_view& aText, String& aStorage) {
  // The view points into the operand's own text or into aStorage, so both must outlive it and stay
  // unchanged while it is used.
  TvqValue* v = aValue ? aValue->GetValue() : nullptr;
  if (v && v->Kind() == vkString) {
    aText = static_cast<TvqStringValue*>(v)->Value();
    return true;
  }
  if (!TvqStringValue::GetStringFromValue(v, aStorage)) return false;
  aText = aStorage;
  return true;
}

// Reserves the full length first, so the two appends need no further growth.
String Concatenation(std::u16string_view a, std::u16string_view b) {
  String result;
  result.reserve(a.size() + b.size());
  result.append(a).append(b);
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TvqStringValue

TvqStringValue::TvqStringValue(String aValue) : TvqValue(cKind), FValue(std::move(aValue)) {}

String TvqStringValue::AsString() {
  return FValue;
}

void TvqStringValue::Clone(TvqValue* aSource) {
  inherited::Clone(aSource);
  GetStringFromValue(aSource, FValue);
}

bool TvqStringValue::SetValue(TvqValue* aValue) {
  const bool ok = GetStringFromValue(aValue, FValue);
  NotifySetValue();
  return ok;
}

void TvqStringValue::SetStringValue(String aValue) {
  FValue = std::move(aValue);
  NotifySetValue();
}

// Accepts strings, characters and variants only. A number is refused rather than formatted, so
// adding an Integer to a string through CombineValue returns null.
bool TvqStringValue::GetStringFromValue(TvqValue* aValue, String& aResult) {
  TvqValue* v = aValue ? aValue->GetValue() : nullptr;
  if (!v) return false;
  switch (v->Kind()) {
    case vkString:
      aResult = static_cast<TvqStringValue*>(v)->Value();
      return true;
    case vkChar:
      aResult.assign(1, static_cast<TvqCharValue*>(v)->Value());
      return true;
    case vkVariant:
      aResult = VarToStr(vqVariantForDataType(static_cast<TvqVariantValue*>(v), daString));
      return true;
    default:
      return false;
  }
}

TvqValue* TvqStringValue::CompareValue(TvqValue* aValue, TvqTokenType aOperator) {
  std::u16string_view operand;
  String storage;
  if (!TextOf(aValue, operand, storage)) return nullptr;
  return NewTemporary<TvqBooleanValue>(Order(std::u16string_view(FValue), operand, aOperator));
}

// Extends the text in place, without the temporary that CombineValue makes. Returns false, with no
// change and no notification, when the operand has no text.
bool TvqStringValue::AppendValue(TvqValue* aValue) {
  std::u16string_view operand;
  String storage;
  if (!TextOf(aValue, operand, storage)) return false;
  // Equal data pointers mean the operand is this node's own text. The copy keeps the view valid
  // while FValue grows, so "ab" appended to itself gives "abab".
  if (operand.data() == FValue.data()) {
    storage = FValue;  // the text appended to itself
    operand = storage;
  }
  FValue.append(operand);
  NotifySetValue();
  return true;
}

TvqValue* TvqStringValue::CombineValue(TvqValue* aValue, TvqTokenType aOperator) {
  std::u16string_view operand;
  String storage;
  if (!TextOf(aValue, operand, storage)) return nullptr;
  // The operand is checked first, so null means an unsuitable operand; an unsupported operator
  // still returns a string value.
  if (aOperator != ttPlus) return NewTemporary<TvqStringValue>(String());
  return NewTemporary<TvqStringValue>(Concatenation(FValue, operand));
}

// ---------------------------------------------------------------------------------------------
// TvqCharValue

TvqCharValue::TvqCharValue(Char aValue) : TvqValue(cKind), FValue(aValue) {}

String TvqCharValue::AsString() {
  return String(1, FValue);
}

void TvqCharValue::Clone(TvqValue* aSource) {
  inherited::Clone(aSource);
  GetCharFromValue(aSource, FValue);
}

bool TvqCharValue::SetValue(TvqValue* aValue) {
  const bool ok = GetCharFromValue(aValue, FValue);
  NotifySetValue();
  return ok;
}

void TvqCharValue::SetCharValue(Char aValue) {
  FValue = aValue;
  NotifySetValue();
}

// Takes the first character of a string, "abc" giving "a", and a zero character for an empty one.
// Unlike GetStringFromValue it has no case for variants.
bool TvqCharValue::GetCharFromValue(TvqValue* aValue, Char& aResult) {
  TvqValue* v = aValue ? aValue->GetValue() : nullptr;
  if (!v) return false;
  switch (v->Kind()) {
    case vkChar:
      aResult = static_cast<TvqCharValue*>(v)->Value();
      return true;
    case vkString: {
      const String& text = static_cast<TvqStringValue*>(v)->Value();
      aResult = text.empty() ? Char(0) : text[0];
      return true;
    }
    default:
      return false;
  }
}

// A string operand counts by its first character alone, so the character "a" equals the string
// "abc". With the string on the left, TvqStringValue compares the whole texts and they differ.
TvqValue* TvqCharValue::CompareValue(TvqValue* aValue, TvqTokenType aOperator) {
  Char operand = 0;
  if (!GetCharFromValue(aValue, operand)) return nullptr;
  return NewTemporary<TvqBooleanValue>(Order(FValue, operand, aOperator));
}

TvqValue* TvqCharValue::CombineValue(TvqValue* aValue, TvqTokenType aOperator) {
  RequireThrowAwayBin();
  std::u16string_view operand;
  String storage;
  if (!TextOf(aValue, operand, storage)) return nullptr;
  if (aOperator != ttPlus) return NewTemporary<TvqStringValue>(String());
  // Views the single character in place instead of building a string for it. The sum is a string
  // value even when the other operand is a character too.
  return NewTemporary<TvqStringValue>(Concatenation(std::u16string_view(&FValue, 1), operand));
}

// ---------------------------------------------------------------------------------------------
// TvqEnumValue

TvqEnumValue::TvqEnumValue(const String& aTypeName, Integer aValue)
    : TvqValue(vkEnum), FTypeName(aTypeName), FOrd(aValue) {}

// A Boolean answers from its own FValue and not from the inherited FOrd, hence the cast by kind.
Integer TvqEnumValue::Ord() const {
  return Kind() == vkBoolean ? static_cast<const TvqBooleanValue*>(this)->FValue : FOrd;
}

String TvqEnumValue::AsString() {
  return vqEnumNameForValue(FTypeName, FOrd);
}

// Copies the type name along with the ordinal, since AsString needs both to find the name. A
// Boolean source is not copied here, as its kind is vkBoolean.
void TvqEnumValue::Clone(TvqValue* aSource) {
  inherited::Clone(aSource);
  if (aSource && aSource->Kind() == vkEnum) {
    auto* source = static_cast<TvqEnumValue*>(aSource);
    FTypeName = source->FTypeName;
    FOrd = source->FOrd;
  }
}

// Changes the ordinal only: FTypeName stays, so after assignment from another enumeration the
// number is shown under this value's own type.
bool TvqEnumValue::SetValue(TvqValue* aValue) {
  const bool ok = GetOrdFromValue(aValue, FOrd);
  NotifySetValue();
  return ok;
}

void TvqEnumValue::SetOrdValue(Integer aValue) {
  FOrd = aValue;
  NotifySetValue();
}

bool TvqEnumValue::GetOrdFromValue(TvqValue* aValue, Integer& aResult) {
  TvqValue* v = aValue ? aValue->GetValue() : nullptr;
  if (!v || !v->IsEnumKind()) return false;
  aResult = static_cast<TvqEnumValue*>(v)->Ord();
  return true;
}

// Compares ordinals and doesn't look at the type names, so values of two enumerations with equal
// ordinals are equal.
TvqValue* TvqEnumValue::CompareValue(TvqValue* aValue, TvqTokenType aOperator) {
  Integer operand = 0;
  if (!GetOrdFromValue(aValue, operand)) return nullptr;
  return NewTemporary<TvqBooleanValue>(Order(Ord(), operand, aOperator));
}

// ---------------------------------------------------------------------------------------------
// TvqBooleanValue

TvqBooleanValue::TvqBooleanValue(bool aValue) : TvqEnumValue(vkBoolean), FValue(aValue) {
  FTypeName = u"Boolean";
  FOrd = aValue ? 1 : 0;
}

String TvqBooleanValue::AsString() {
  return FValue ? u"True" : u"False";
}

void TvqBooleanValue::Clone(TvqValue* aSource) {
  inherited::Clone(aSource);
  if (GetBooleanFromValue(aSource, FValue)) FOrd = FValue ? 1 : 0;
}

bool TvqBooleanValue::SetValue(TvqValue* aValue) {
  const bool ok = GetBooleanFromValue(aValue, FValue);
  // Derived from FValue whether or not the conversion worked; after a failure both fields simply
  // keep their old state.
  FOrd = FValue ? 1 : 0;
  NotifySetValue();
  return ok;
}

void TvqBooleanValue::SetBooleanValue(bool aValue) {
  FValue = aValue;
  FOrd = aValue ? 1 : 0;
  NotifySetValue();
}

// Stricter than the numeric conversions: a variant must already hold a Boolean, and numbers and
// other enumerations are refused instead of being tested against zero.
bool TvqBooleanValue::GetBooleanFromValue(TvqValue* aValue, bool& aResult) {
  TvqValue* v = aValue ? aValue->GetValue() : nullptr;
  if (!v) return false;
  if (v->Kind() == vkBoolean) {
    aResult = static_cast<TvqBooleanValue*>(v)->FValue;
    return true;
  }
  if (v->Kind() == vkVariant) {
    const Variant& variant = static_cast<TvqVariantValue*>(v)->Value();
    if (variant.VarType() != varBoolean) return false;
    aResult = variant.AsBoolean();
    return true;
  }
  return false;
}

TvqValue* TvqBooleanValue::CompareValue(TvqValue* aValue, TvqTokenType aOperator) {
  bool operand = false;
  if (!GetBooleanFromValue(aValue, operand)) return nullptr;
  return NewTemporary<TvqBooleanValue>(Order(FValue, operand, aOperator));
}

// The result starts as False, which is also what an operator without a case returns. ttNot is
// handled before the operand is read, so aValue may be null for it.
TvqValue* TvqBooleanValue::CombineValue(TvqValue* aValue, TvqTokenType aOperator) {
  TvqBooleanValue* result = NewTemporary<TvqBooleanValue>(false);
  if (aOperator == ttNot) {
    result->FValue = !FValue;
    result->FOrd = result->FValue;
    return result;
  }
  bool operand = false;
  if (!GetBooleanFromValue(aValue, operand)) return nullptr;  // the bin frees the new value
  switch (aOperator) {
    case ttAnd:
      result->FValue = FValue && operand;
      break;
    case ttOr:
      result->FValue = FValue || operand;
      break;
    case ttXor:
      result->FValue = FValue != operand;
      break;
    default:
      break;
  }
  // The operators wrote FValue alone; this brings the ordinal back in step before the value is
  // handed out.
  result->FOrd = result->FValue;
  return result;
}

}  // namespace quillary
