/*
 * Wraps a Variant as a script value, tests whether a value lies in a range, and converts between
 * values and variants. Operands enter the variant class through GetVariantFromValue, which first
 * resolves a holder to its current value and then reads it by data type; copying, assigning,
 * comparing and combining all build on it. Results of operators leave as temporaries. The range
 * class keeps two bounds that are either owned children or linked holders, and clears its pointers
 * when one of them goes. The two conversion routines at the end go by class and by type code
 * instead, and do not resolve holders.
 */
#include "script/values/vqValueVariant.h"

#include <cstdint>

#include "platform/text/numbers.h"
#include "script/values/vqValue.h"

namespace quillary {

namespace {

// CombineValue uses this set to decide when an Empty or Null operand becomes 0. The 64-bit,
// varShortInt, varWord and varLongWord codes are not in it, so IsZero has to name them itself.
bool IsNumberType(TVarType aType) {
  switch (aType) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
    case varByte:
      return true;
    default:
      return false;
  }
}

bool IsTextType(TVarType aType) {
  return aType == varOleStr || aType == varStrArg || aType == varString || aType == varUString;
}

// Whether a divisor counts as 0, so that / and div give 0 instead of failing.
bool IsZero(const Variant& aValue) {
  // Empty counts as 0 but Null does not. Text counts only if it parses as a number equal to 0: "0"
  // does, while "abc" does not and goes on to the variant operator.
  const TVarType type = aValue.VarType();
  if (type == varEmpty) return true;
  if (type == varNull) return false;
  if (IsTextType(type)) {
    Extended number = 0;
    return TryStrToFloat(aValue.AsString(), number) && number == 0;
  }
  if (type == varBoolean) return !aValue.AsBoolean();
  if (type == varInt64 || type == varUInt64 || IsNumberType(type) || type == varShortInt || type == varWord ||
      type == varLongWord)
    return aValue.AsDouble() == 0;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TvqVariantValue

TvqVariantValue::TvqVariantValue(const Variant& aValue) : TvqValue(vkVariant), FValue(aValue) {}

String TvqVariantValue::AsString() {
  return VarToStr(FValue);
}

// The result of the conversion is ignored: a source without a variant form leaves the old variant
// in place.
void TvqVariantValue::Clone(TvqValue* aSource) {
  inherited::Clone(aSource);
  GetVariantFromValue(aSource, FValue);
}

// The notice goes out even when the conversion fails. In that case the old variant is still there,
// because GetVariantFromValue writes its result only after a successful read.
bool TvqVariantValue::SetValue(TvqValue* aValue) {
  const bool ok = GetVariantFromValue(aValue, FValue);
  NotifySetValue();
  return ok;
}

void TvqVariantValue::SetVariantValue(const Variant& aValue) {
  FValue = aValue;
  NotifySetValue();
}

// Returns False with aResult untouched for nil, for a holder that resolves to nothing, for a data
// type outside cVariantCompatibleTypes and for a failed read. Each typed case reads into a local
// first to keep that promise.
bool TvqVariantValue::GetVariantFromValue(TvqValue* aValue, Variant& aResult) {
  TvqValue* v = aValue ? aValue->GetValue() : nullptr;
  if (!v) return false;
  const TvqDataType type = v->DataType();
  if (!cVariantCompatibleTypes.Contains(type)) return false;
  switch (type) {
    case daInteger: {
      Integer i = 0;
      if (!TvqIntegerValue::GetIntegerFromValue(v, i)) return false;
      aResult = Variant(i);
      return true;
    }
    // All three floating types travel as Double, so the variant does not tell which of them the
    // value had.
    case daSingle:
    case daDouble:
    case daExtended: {
      Double d = 0;
      if (!TvqDoubleValue::GetDoubleFromValue(v, d)) return false;
      aResult = Variant(d);
      return true;
    }
    case daCurrency: {
      Currency c;
      if (!TvqCurrencyValue::GetCurrencyFromValue(v, c)) return false;
      aResult = Variant(c);
      return true;
    }
    // The character becomes a text of length one.
    case daChar: {
      Char c = 0;
      if (!TvqCharValue::GetCharFromValue(v, c)) return false;
      aResult = Variant(String(1, c));
      return true;
    }
    case daString: {
      String s;
      if (!TvqStringValue::GetStringFromValue(v, s)) return false;
      aResult = Variant(std::move(s));
      return true;
    }
    case daDateTime:
    case daDate:
    case daTime: {
      TDateTime d = 0;
      if (!TvqDateTimeValue::GetDateTimeFromValue(v, d)) return false;
      aResult = Variant::FromDate(d);
      return true;
    }
    case daBoolean: {
      bool b = false;
      if (!TvqBooleanValue::GetBooleanFromValue(v, b)) return false;
      aResult = Variant(b);
      return true;
    }
    case daVariant:
      // The data type alone does not prove the class, so Kind is checked before the cast. An Empty
      // variant arrives as Null here, since vqVariantForDataType gives Null for daVariant.
      if (v->Kind() != vkVariant) return false;
      aResult = vqVariantForDataType(static_cast<TvqVariantValue*>(v), daVariant);
      return true;
    case daObject:
    case daClass:
      // Only the address is stored, as an integer. The variant does not keep the object alive.
      aResult = Variant(static_cast<long long>(reinterpret_cast<std::intptr_t>(v->GetObjectInstance())));
      return true;
    case daEnum: {
      Integer ord = 0;
      if (!TvqEnumValue::GetOrdFromValue(v, ord)) return false;
      aResult = Variant(ord);
      return true;
    }
    case daInt64: {
      Int64 i = 0;
      if (!TvqInt64Value::GetInt64FromValue(v, i)) return false;
      aResult = Variant(static_cast<long long>(i));
      return true;
    }
    default:
      // The caller's variant stays as it was, so an operand in CompareValue or CombineValue is
      // still Empty after this success.
      return true;  // daUnknown: nothing to take
  }
}

// Returns nil if the operand has no variant form. An operator that is not a comparison gives False
// instead, because result is never set.
TvqValue* TvqVariantValue::CompareValue(TvqValue* aValue, TvqTokenType aOperator) {
  Variant operand;
  if (!GetVariantFromValue(aValue, operand)) return nullptr;
  bool result = false;
  switch (aOperator) {
    case ttEqual:
      result = FValue == operand;
      break;
    case ttNe:
      result = !(FValue == operand);
      break;
    case ttLt:
      result = FValue < operand;
      break;
    case ttGt:
      result = FValue > operand;
      break;
    case ttLe:
      result = FValue <= operand;
      break;
    case ttGe:
      result = FValue >= operand;
      break;
    default:
      break;
  }
  return NewTemporary<TvqBooleanValue>(result);
}

// A nil aValue selects the unary operators. The result starts as the integer 0, and that is what
// comes back for an unsupported operator, an operand without a variant form or a zero divisor;
// unlike CompareValue, this method does not return nil.
TvqValue* TvqVariantValue::CombineValue(TvqValue* aValue, TvqTokenType aOperator) {
  RequireThrowAwayBin();
  Variant result(0);
  if (!aValue) {
    switch (aOperator) {
      case ttUnaryPlus:
      case ttPlus:
        result = FValue;
        break;
      case ttUnaryMinus:
      case ttMinus:
        result = -FValue;
        break;
      case ttNot:
        result = !FValue;
        break;
      default:
        break;
    }
    return NewTemporary<TvqVariantValue>(result);
  }
  Variant operand;
  if (!GetVariantFromValue(aValue, operand)) return NewTemporary<TvqVariantValue>(result);
  // An Empty or Null right operand takes a neutral value of the left side's type: 5 + Null becomes
  // 5 + 0 = 5, and "ab" + Null becomes "ab". For other left types it is passed on unchanged.
  // FValue itself is not adjusted.
  if (operand.IsEmpty() || operand.IsNull()) {
    const TVarType own = FValue.VarType();
    if (IsNumberType(own))
      operand = Variant(0);
    else if (IsTextType(own))
      operand = Variant(String());
    else if (own == varBoolean)
      operand = Variant(false);
  }
  switch (aOperator) {
    case ttStar:
      result = FValue * operand;
      break;
    case ttMinus:
      result = FValue - operand;
      break;
    case ttPlus:
      result = FValue + operand;
      break;
    case ttSlash:
      // With a zero divisor the initial 0 stays, so 7 / 0 gives 0.
      if (!IsZero(operand)) result = FValue / operand;
      break;
    case ttDiv:
      if (!IsZero(operand)) result = VarIntDiv(FValue, operand);
      break;
    case ttMod:
      result = FValue % operand;
      break;
    case ttAnd:
      result = FValue & operand;
      break;
    case ttOr:
      result = FValue | operand;
      break;
    case ttXor:
      result = FValue ^ operand;
      break;
    default:
      break;
  }
  return NewTemporary<TvqVariantValue>(result);
}

// ---------------------------------------------------------------------------------------------
// TvqSubrangeValue

TvqSubrangeValue::TvqSubrangeValue(TvqValue* aValue1, TvqValue* aValue2) : TvqSubrangeValue() {
  // The default constructor runs first, so both fields are nil before SetBound looks for an old
  // bound. A bound that is not a reference is taken over and must not be freed by the caller.
  SetBound(FValue1, aValue1, aValue1 && !aValue1->IsReference());
  SetBound(FValue2, aValue2, aValue2 && !aValue2->IsReference());
}

void TvqSubrangeValue::SetBound(TvqValue*& aField, TvqValue* aValue, bool aOwned) {
  TvqValue* old = aField;
  // Emptied before the old bound is released, so a RemoveChild or Notify call during the release
  // finds no match here.
  aField = nullptr;
  if (old) {
    // The parent tells how the old bound was held: a child is freed, while a bound that was only
    // linked is left alive and unlinked.
    if (old->Parent() == this)
      old->Free();
    else
      RemoveNotify(old);
  }
  if (!aValue) return;
  if (aOwned)
    aValue->SetParent(this);
  else
    AddNotify(aValue);  // to learn when it goes
  aField = aValue;
}

void TvqSubrangeValue::Notify(TvqCommunicator* aCommunicator, TkwOperationType aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation != kwopRemove) return;
  // Both fields are tested because one holder may serve as both bounds.
  if (aCommunicator == FValue1) FValue1 = nullptr;
  if (aCommunicator == FValue2) FValue2 = nullptr;
}

// Covers the owned bounds as Notify covers the linked ones: a child that leaves must not stay
// reachable through a field.
Integer TvqSubrangeValue::RemoveChild(TvqRelative* aChild) {
  if (aChild == FValue1) FValue1 = nullptr;
  if (aChild == FValue2) FValue2 = nullptr;
  return inherited::RemoveChild(aChild);
}

void TvqSubrangeValue::Clone(TvqValue* aSource) {
  inherited::Clone(aSource);
  // Copying from itself has to stop here, since the next steps free the owned bounds before they
  // are copied. The kind check makes the cast valid.
  if (!aSource || aSource == this || aSource->Kind() != vkSubrange) return;
  auto* source = static_cast<TvqSubrangeValue*>(aSource);
  SetBound(FValue1, nullptr, false);
  SetBound(FValue2, nullptr, false);
  for (auto [field, bound] : {std::pair{&FValue1, source->FValue1}, std::pair{&FValue2, source->FValue2}})
    SetBound(*field, vqCopyValue(bound).release(), true);  // a copy is owned here
}

bool TvqSubrangeValue::SetValue(TvqValue*) {
  NotifySetValue();
  return false;
}

namespace {

// An Integer by its value and a character by its code.
bool OrdinalOf(TvqValue* aValue, Integer& aResult) {
  // Goes by the exact kind, so an Int64, a Boolean or an enumeration value has no ordinal here.
  // The character 'a' gives 97.
  if (!aValue) return false;
  if (aValue->Kind() == vkInteger) {
    aResult = static_cast<TvqIntegerValue*>(aValue)->Value();
    return true;
  }
  if (aValue->Kind() == vkChar) {
    aResult = static_cast<TvqCharValue*>(aValue)->Value();
    return true;
  }
  return false;
}

bool IsText(TvqValue* aValue) {
  return aValue && (aValue->Kind() == vkString || aValue->Kind() == vkChar);
}

// Tries ordinals, then text, then numbers; the first form that all three values share decides. A
// missing value or no common form gives False. Integers and characters mix by code: 98 lies in
// 'a'..'c' because 97 <= 98 <= 99.
bool Within(TvqValue* x, TvqValue* lower, TvqValue* upper) {
  if (!x || !lower || !upper) return false;
  Integer xi = 0, li = 0, ui = 0;
  if (OrdinalOf(x, xi) && OrdinalOf(lower, li) && OrdinalOf(upper, ui)) return li <= xi && xi <= ui;
  // Text ranges ('a'..'z') by code order, numbers of other classes by their numeric value.
  if (IsText(x) && IsText(lower) && IsText(upper)) {
    // Three single characters were already settled by their codes, so at least one string is
    // involved. Longer texts compare as a whole: "bc" lies in 'a'..'z', but "zz" does not, as it
    // sorts after "z".
    const String xs = x->AsString(), ls = lower->AsString(), us = upper->AsString();
    return ls <= xs && xs <= us;
  }
  Double xd = 0, ld = 0, ud = 0;
  // Reached, for example, by 2.5 in 1..5, where x has no ordinal but all three values are numeric.
  if (x->IsNumericKind() && lower->IsNumericKind() && upper->IsNumericKind() &&
      TvqNumericValue::GetNumericFromValue(x, xd) && TvqNumericValue::GetNumericFromValue(lower, ld) &&
      TvqNumericValue::GetNumericFromValue(upper, ud))
    return ld <= xd && xd <= ud;
  return false;
}

}  // namespace

// The bounds are resolved on every call, so a holder used as a bound counts with its value at that
// moment. A bound that has gone makes the answer False, not nil.
TvqValue* TvqSubrangeValue::CompareValue(TvqValue* aValue, TvqTokenType) {
  TvqValue* x = aValue ? aValue->GetValue() : nullptr;
  TvqValue* lower = FValue1 ? FValue1->GetValue() : nullptr;
  TvqValue* upper = FValue2 ? FValue2->GetValue() : nullptr;
  return NewTemporary<TvqBooleanValue>(Within(x, lower, upper));
}

// ---------------------------------------------------------------------------------------------
// Routines

Variant vqVariantForDataType(TvqVariantValue* aValue, TvqDataType aDataType) {
  // A nil aValue is treated like an Empty variant and gets the substitute for the data type.
  if (aValue && !aValue->Value().IsEmpty() && !aValue->Value().IsNull()) return aValue->Value();
  if (aDataType == daChar) return Variant(String(u" "));
  if (aDataType == daString) return Variant(String());
  return Null();
}

// Branches on the class of aValue itself without calling GetValue. A caller that wants a holder's
// content has to resolve it first or use GetVariantFromValue.
Variant vqValueToVariant(TvqValue* aValue) {
  if (!aValue) return Variant();
  switch (aValue->Kind()) {
    case vkBoolean:
      return Variant(static_cast<TvqBooleanValue*>(aValue)->Value());
    case vkChar:
      return Variant(String(1, static_cast<TvqCharValue*>(aValue)->Value()));
    case vkCurrency:
      return Variant(static_cast<TvqCurrencyValue*>(aValue)->Value());
    case vkDouble:
      return Variant(static_cast<TvqDoubleValue*>(aValue)->Value());
    case vkDateTime:
      return Variant::FromDate(static_cast<TvqDateTimeValue*>(aValue)->Value());
    case vkDate:
      return Variant::FromDate(static_cast<TvqDateValue*>(aValue)->Value());
    case vkExtended:
      return Variant(static_cast<TvqExtendedValue*>(aValue)->Value());
    case vkInteger:
      return Variant(static_cast<TvqIntegerValue*>(aValue)->Value());
    case vkEnum:
      // Only the ordinal survives; the type name is lost, so converting back cannot restore the
      // enumeration value.
      return Variant(static_cast<TvqEnumValue*>(aValue)->Ord());
    case vkSingle:
      return Variant(static_cast<Double>(static_cast<TvqSingleValue*>(aValue)->Value()));
    case vkString:
      return Variant(static_cast<TvqStringValue*>(aValue)->Value());
    case vkTime:
      return Variant::FromDate(static_cast<TvqTimeValue*>(aValue)->Value());
    case vkVariant:
      return static_cast<TvqVariantValue*>(aValue)->Value();
    default:
      return Variant();
  }
}

// The caller owns the result and has to check it for nil. Empty and Null both become an empty
// string value, so neither survives a round trip.
TOwned<TvqValue> vqVariantToValue(const Variant& aVariant) {
  TvqValue* value = nullptr;
  switch (aVariant.VarType()) {
    case varEmpty:
    case varNull:
      value = NewObject<TvqStringValue>(String());
      break;
    case varSmallint:
    case varInteger:
    case varByte:
      value = NewObject<TvqIntegerValue>(aVariant.AsInteger());
      break;
    case varSingle:
      value = NewObject<TvqSingleValue>(aVariant.AsDouble());
      break;
    case varDouble:
      value = NewObject<TvqDoubleValue>(aVariant.AsDouble());
      break;
    case varCurrency:
      value = NewObject<TvqCurrencyValue>(aVariant.AsCurrency());
      break;
    case varDate:
      value = NewObject<TvqDateTimeValue>(aVariant.AsDateTime());
      break;
    case varOleStr:
    case varStrArg:
    case varString:
    case varUString:
      value = NewObject<TvqStringValue>(aVariant.AsString());
      break;
    case varBoolean:
      value = NewObject<TvqBooleanValue>(aVariant.AsBoolean());
      break;
    case varVariant:
      // The variant is kept whole inside a variant value instead of being unpacked.
      value = NewObject<TvqVariantValue>(aVariant);
      break;
    default:
      break;
  }
  return TOwned<TvqValue>(value);
}

}  // namespace quillary
