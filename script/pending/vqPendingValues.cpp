// TEMPORARY: see the header.
#include "script/pending/vqPendingValues.h"

#include <cmath>

namespace quillary {

namespace {
// Gives the simple script values their text form, assignment, arithmetic and comparison, and makes
// a fresh value for a data type tag. An operand is first resolved through GetValue(), then its
// DataType() picks the class to cast to; Num does this for numbers, accepts integer and extended
// operands only, and writes d only when it returns true. Combining leaves both operands unchanged
// and returns a new temporary, or null when the operand does not fit. A failed assignment keeps
// the old content and returns false, but NotifySetValue() runs in both cases.
bool Num(TvqValue* v, double& d) {
  v = v ? v->GetValue() : nullptr;
  if (!v) return false;
  switch (v->DataType()) {
    case daInteger:
      d = static_cast<TvqIntegerValue*>(v)->FValue;
      return true;
    case daExtended:
      d = static_cast<TvqExtendedValue*>(v)->FValue;
      return true;
    default:
      return false;
  }
}
// Resolves the operand the same way as Num, so a null operand, or one that resolves to null,
// counts as not an integer. NUMERIC_IMPL uses the answer to choose the class of its result.
bool IsInt(TvqValue* v) {
  v = v ? v->GetValue() : nullptr;
  return v && v->DataType() == daInteger;
}
}  // namespace

// Defines the members of one numeric class whose field has type T. SetValue cuts the fraction
// toward zero, so 7.9 is stored as 7 and -7.9 as -7. Unary minus is answered before Num because it
// comes with a null operand, which Num would refuse. The right operand picks the result class: for
// an integer 7, adding integer 3 gives Integer 10 and adding 0.5 gives Extended 7.5. Division
// leaves early, so 7 / 2 is Extended 3.5 even between integers. In CompareValue the last branch,
// not equal, takes each operator that is not listed.
#define NUMERIC_IMPL(Name, T)                                                               \
  String Name::AsString() {                                                                 \
    return IntToStr(static_cast<Int64>(FValue));                                            \
  }                                                                                         \
  bool Name::SetValue(TvqValue* aValue) {                                                   \
    double d;                                                                               \
    bool ok = Num(aValue, d);                                                               \
    if (ok) FValue = static_cast<T>(std::trunc(d));                                         \
    NotifySetValue();                                                                       \
    return ok;                                                                              \
  }                                                                                         \
  TvqValue* Name::CombineValue(TvqValue* aValue, TvqTokenType op) {                         \
    double a = FValue, b = 0;                                                               \
    if (op == ttUnaryMinus) return NewTemporary<TvqIntegerValue>(static_cast<Integer>(-a)); \
    if (!Num(aValue, b)) return nullptr;                                                    \
    bool ints = IsInt(aValue);                                                              \
    double r;                                                                               \
    switch (op) {                                                                           \
      case ttPlus:                                                                          \
        r = a + b;                                                                          \
        break;                                                                              \
      case ttMinus:                                                                         \
        r = a - b;                                                                          \
        break;                                                                              \
      case ttStar:                                                                          \
        r = a * b;                                                                          \
        break;                                                                              \
      case ttSlash:                                                                         \
        return NewTemporary<TvqExtendedValue>(a / b);                                       \
      default:                                                                              \
        return nullptr;                                                                     \
    }                                                                                       \
    if (ints) return NewTemporary<TvqIntegerValue>(static_cast<Integer>(r));                \
    return NewTemporary<TvqExtendedValue>(r);                                               \
  }                                                                                         \
  TvqValue* Name::CompareValue(TvqValue* aValue, TvqTokenType op) {                         \
    double a = FValue, b = 0;                                                               \
    if (!Num(aValue, b)) return nullptr;                                                    \
    bool r = op == ttEqual ? a == b                                                         \
             : op == ttLt  ? a < b                                                          \
             : op == ttGt  ? a > b                                                          \
             : op == ttLe  ? a <= b                                                         \
             : op == ttGe  ? a >= b                                                         \
                           : a != b;                                                         \
    return NewTemporary<TvqBooleanValue>(r);                                                \
  }

// The second argument has to match the field type in the class declaration, because SetValue casts
// the truncated number to it before storing.
NUMERIC_IMPL(TvqIntegerValue, Integer)
NUMERIC_IMPL(TvqInt64Value, Int64)
NUMERIC_IMPL(TvqSingleValue, Single)
NUMERIC_IMPL(TvqDoubleValue, Double)

String TvqExtendedValue::AsString() {
  // std::to_string writes six digits after the point, so 1.5 becomes "1.500000" and 0.0000001
  // becomes "0.000000". It returns a narrow string, hence the conversion.
  return UTF8ToString(std::to_string(FValue));
}
bool TvqExtendedValue::SetValue(TvqValue* aValue) {
  // Has no value until Num succeeds, so it may only be read behind ok.
  double d;
  bool ok = Num(aValue, d);
  // The number is kept with its fraction here, unlike in the classes made by NUMERIC_IMPL.
  if (ok) FValue = d;
  NotifySetValue();
  return ok;
}
TvqValue* TvqExtendedValue::CombineValue(TvqValue* aValue, TvqTokenType op) {
  double b = 0;
  // Has to come before the Num test: a unary operator arrives with a null operand, and Num would
  // turn that into a null result.
  if (op == ttUnaryMinus) return NewTemporary<TvqExtendedValue>(-FValue);
  if (!Num(aValue, b)) return nullptr;
  // The result is Extended even when the right operand is an integer: 1.5 + 2 gives 3.5.
  return NewTemporary<TvqExtendedValue>(op == ttPlus    ? FValue + b
                                        : op == ttMinus ? FValue - b
                                        : op == ttStar  ? FValue * b
                                                        : FValue / b);
}
TvqValue* TvqExtendedValue::CompareValue(TvqValue*, TvqTokenType) {
  return nullptr;
}

// Supplies the four overrides without any arithmetic or conversion. SetValue leaves the field
// alone and reports false, yet still sends the set notice, so listeners see the same call as with
// the other classes.
#define NOOP_IMPL(Name)                                   \
  String Name::AsString() {                               \
    return u"?";                                          \
  }                                                       \
  bool Name::SetValue(TvqValue*) {                        \
    NotifySetValue();                                     \
    return false;                                         \
  }                                                       \
  TvqValue* Name::CombineValue(TvqValue*, TvqTokenType) { \
    return nullptr;                                       \
  }                                                       \
  TvqValue* Name::CompareValue(TvqValue*, TvqTokenType) { \
    return nullptr;                                       \
  }
NOOP_IMPL(TvqCurrencyValue)
NOOP_IMPL(TvqCharValue)

String TvqStringValue::AsString() {
  return FValue;
}
bool TvqStringValue::SetValue(TvqValue* aValue) {
  TvqValue* v = aValue ? aValue->GetValue() : nullptr;
  // Only a string is accepted; a number is not converted to text on the way in. The cast in the
  // next step relies on this check.
  bool ok = v && v->DataType() == daString;
  if (ok) FValue = static_cast<TvqStringValue*>(v)->FValue;
  NotifySetValue();
  return ok;
}
TvqValue* TvqStringValue::CombineValue(TvqValue* aValue, TvqTokenType op) {
  TvqValue* v = aValue ? aValue->GetValue() : nullptr;
  // Plus is the one operator strings combine with, and both sides must be strings. Everything else
  // gives null, which callers have to expect.
  if (op != ttPlus || !v || v->DataType() != daString) return nullptr;
  // 'ab' + 'cd' gives a new 'abcd'; this value's own text stays as it was.
  return NewTemporary<TvqStringValue>(FValue + static_cast<TvqStringValue*>(v)->FValue);
}
TvqValue* TvqStringValue::CompareValue(TvqValue*, TvqTokenType) {
  return nullptr;
}

String TvqBooleanValue::AsString() {
  return FValue ? u"True" : u"False";
}
bool TvqBooleanValue::SetValue(TvqValue* aValue) {
  TvqValue* v = aValue ? aValue->GetValue() : nullptr;
  // Integers are refused, so 0 and 1 do not turn into False and True.
  bool ok = v && v->DataType() == daBoolean;
  if (ok) FValue = static_cast<TvqBooleanValue*>(v)->FValue;
  NotifySetValue();
  return ok;
}
TvqValue* TvqBooleanValue::CombineValue(TvqValue* aValue, TvqTokenType op) {
  TvqValue* v = aValue ? aValue->GetValue() : nullptr;
  // Answered before the operand is looked at, since "not" has no second operand and v is null
  // then.
  if (op == ttNot) return NewTemporary<TvqBooleanValue>(!FValue);
  if (!v || v->DataType() != daBoolean) return nullptr;
  bool b = static_cast<TvqBooleanValue*>(v)->FValue;
  // What is neither "and" nor "or" ends in the inequality, which is exclusive or for Booleans:
  // True with True gives False, True with False gives True.
  return NewTemporary<TvqBooleanValue>(op == ttAnd ? FValue && b : op == ttOr ? FValue || b : FValue != b);
}
TvqValue* TvqBooleanValue::CompareValue(TvqValue*, TvqTokenType) {
  return nullptr;
}

// Creates a new value holding zero, an empty string or False for the tag and hands it out through
// aValue. A tag without a case, such as daEnum, returns false and leaves aValue as it was, so
// callers must test the result before using the pointer.
bool vqPendingDataTypeToValue(TvqDataType aDataType, TvqValue*& aValue) {
  switch (aDataType) {
    case daInteger:
      aValue = TvqIntegerValue::CreateValue(0);
      break;
    case daInt64:
      aValue = TvqInt64Value::CreateValue(0);
      break;
    case daExtended:
      aValue = TvqExtendedValue::CreateValue(0);
      break;
    case daString:
      aValue = TvqStringValue::CreateValue(String());
      break;
    case daBoolean:
      aValue = TvqBooleanValue::CreateValue(false);
      break;
    case daVariant:
      // This class declares no CreateValue of its own, so the object is made directly.
      aValue = NewObject<TvqVariantValue>(0);
      break;
    default:
      return false;
  }
  return true;
}

}  // namespace quillary
