/*
 * Turns value nodes into numbers, computes and compares them, and converts between the numeric
 * classes on assignment. Arithmetic and comparison first read both operands as doubles, which also
 * rejects non-numeric ones, then return to the stored integers when both are Integer or Int64; the
 * size and wholeness of the result pick the class of the new temporary, which is made through the
 * left operand. Assignment takes another path: the conversions behind SetValue look through a node
 * with GetValue, switch on its kind and return false with the target untouched when no case fits.
 * The setters write FValue before they call NotifySetValue.
 */
#include "script/values/vqValueNumeric.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/base/exceptions.h"
#include "platform/base/strings.h"
#include "platform/text/currency.h"
#include "platform/text/math.h"
#include "platform/text/numbers.h"
#include "script/values/vqValue.h"

namespace quillary {

namespace {

// A whole result of this magnitude or more is an Int64 (the bound itself included).
constexpr Int64 kIntegerBound = 2147483647;
// A power of two and so exact as a double, whereas 2^63 - 1 would round up to this same number.
// Range tests on doubles therefore compare with a strict less-than.
constexpr Double kInt64Limit = 9223372036854775808.0;  // 2^63
constexpr Int64 kInt64Min = std::numeric_limits<Int64>::min();
constexpr Int64 kInt64Max = std::numeric_limits<Int64>::max();

// Tells whether IntegerOf may be called. Enumerations and Booleans have ordinals but don't count
// as integers here, so arithmetic on them runs through doubles.
bool IsIntegerKind(const TvqValue* aValue) {
  return aValue && (aValue->Kind() == vkInteger || aValue->Kind() == vkInt64);
}

// Requires a node that passed IsIntegerKind: whatever is not vkInteger is cast to TvqInt64Value
// without a further test.
Int64 IntegerOf(TvqValue* aValue) {
  return aValue->Kind() == vkInteger ? static_cast<TvqIntegerValue*>(aValue)->Value()
                                     : static_cast<TvqInt64Value*>(aValue)->Value();
}

// Keeps the low 32 bits and reads them as signed, so a value that is too large wraps instead of
// raising: 4294967297 becomes 1, and 2147483648 becomes -2147483648.
Integer Low32(Int64 aValue) {
  return static_cast<Integer>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(aValue)));
}

// Single precision without undefined behaviour beyond its range: the infinity IEEE rounding gives.
Single ToSingle(Double aValue) {
  // The bound lies halfway between the largest finite Single and 2^128. From there on rounding to
  // nearest, ties to even, goes to infinity, while smaller values still round to a finite Single.
  // A NaN fails the comparison and passes through the cast below as a NaN.
  if (std::fabs(aValue) >= 0x1.ffffffp+127)
    return aValue > 0 ? std::numeric_limits<Single>::infinity() : -std::numeric_limits<Single>::infinity();
  return static_cast<Single>(aValue);
}

Double CurrencyAsDouble(Currency aValue) {
  constexpr Int64 exact = Int64{1} << 53;
  // A raw amount below 2^53 in magnitude converts to a double exactly, so the division is the only
  // step that rounds: 12345 gives 1.2345. Larger amounts would round twice and go to
  // CurrencyToDouble instead.
  if (aValue.Value > -exact && aValue.Value < exact)
    return static_cast<Double>(aValue.Value) / Currency::Scale;
  return CurrencyToDouble(aValue);
}

[[noreturn]] void RaiseCurrencyOverflow() {
  throw EOverflow(String(u"Currency overflow"));
}

// Scales a whole number to the raw amount. The limits are divided rather than the value
// multiplied, so the test itself can't overflow: up to 922337203685477 either way is accepted, one
// more raises EOverflow.
Currency CurrencyOfInt(Int64 aValue) {
  if (aValue > kInt64Max / Currency::Scale || aValue < kInt64Min / Currency::Scale) RaiseCurrencyOverflow();
  return Currency::FromRaw(aValue * Currency::Scale);
}

// The amount times 10000, rounded to the nearest integer with ties to even.
Currency CurrencyOfFloat(Double aValue) {
  // Tested before the range, because a NaN would also fail the comparison below and be reported as
  // an overflow.
  if (std::isnan(aValue)) throw EInvalidOp(SysConst::SInvalidOp);
  const Double scaled = aValue * Currency::Scale;
  // Written as a negated less-than so that infinities are caught too. Both ends are excluded, so
  // 2^63 and -2^63 raise alike, and Round receives only values that fit an Int64.
  if (!(std::fabs(scaled) < kInt64Limit)) RaiseCurrencyOverflow();
  return Currency::FromRaw(Round(scaled));
}

// Truncates toward zero, as C++ division does: -7 by 2 gives -3. The smallest Int64 divided by -1
// would be 2^63, which has no Int64 form, so it raises EIntOverflow.
Int64 CheckedDiv(Int64 a, Int64 b) {
  if (b == 0) throw EDivByZero(SysConst::SDivByZero);
  if (a == kInt64Min && b == -1) throw EIntOverflow(SysConst::SIntOverflow);
  return a / b;
}

// The remainder takes the sign of the dividend: -7 mod 2 is -1. The smallest Int64 with -1 needs
// the same guard as in CheckedDiv, since the C++ remainder is undefined whenever the quotient
// can't be represented.
Int64 CheckedMod(Int64 a, Int64 b) {
  if (b == 0) throw EDivByZero(SysConst::SDivByZero);
  if (a == kInt64Min && b == -1) throw EIntOverflow(SysConst::SIntOverflow);
  return a % b;
}

// Picks the class of an exact integer result. 2147483646 + 1 reaches the bound and becomes an
// Int64 although it would fit 32 bits, and so does -2147483647; two Int64 operands give an Int64
// however small the result is.
TvqValue* IntegerResult(TvqValue* aLeft, Int64 aResult, bool aBothInt64) {
  if (aBothInt64 || aResult >= kIntegerBound || aResult <= -kIntegerBound)
    return aLeft->NewTemporary<TvqInt64Value>(aResult);
  return aLeft->NewTemporary<TvqIntegerValue>(static_cast<Integer>(aResult));
}

// Picks the class of a result computed in doubles: 3.0 becomes an Integer, 3e9 an Int64, 1e19 and
// 3.5 an Extended. Infinities and NaN don't count as whole and so stay Extended as well.
TvqValue* FloatResult(TvqValue* aLeft, Double aResult, bool aBothInt64) {
  const bool whole = std::isfinite(aResult) && aResult == std::trunc(aResult);
  // The lower end is included because -2^63 is itself an Int64; the upper end is not, because the
  // largest Int64 is 2^63 - 1. Without this test the casts below would be undefined for large
  // values.
  const bool fitsInt64 = whole && aResult >= -kInt64Limit && aResult < kInt64Limit;
  // A whole number beyond 64 bits stays a float rather than failing to narrow.
  if (aBothInt64 && fitsInt64) return aLeft->NewTemporary<TvqInt64Value>(static_cast<Int64>(aResult));
  if (whole && std::fabs(aResult) >= static_cast<Double>(kIntegerBound))
    return fitsInt64 ? static_cast<TvqValue*>(aLeft->NewTemporary<TvqInt64Value>(static_cast<Int64>(aResult)))
                     : aLeft->NewTemporary<TvqExtendedValue>(aResult);
  // The larger magnitudes have been handled above, so the narrowing to Integer can't lose
  // anything.
  if (whole) return aLeft->NewTemporary<TvqIntegerValue>(static_cast<Integer>(std::trunc(aResult)));
  return aLeft->NewTemporary<TvqExtendedValue>(aResult);
}

// Applies a comparison operator to two operands of one type. A token that is no comparison gives
// false, and a NaN on either side makes every comparison false except ttNe.
template <class T>
bool Relation(T x, T y, TvqTokenType aOperator) {
  switch (aOperator) {
    case ttEqual:
      return x == y;
    case ttLt:
      return x < y;
    case ttGt:
      return x > y;
    case ttLe:
      return x <= y;
    case ttGe:
      return x >= y;
    case ttNe:
      return x != y;
    default:
      return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TvqNumericValue

TvqValue* TvqNumericValue::CombineValue(TvqValue* aValue, TvqTokenType aOperator) {
  return CombineNumericValues(this, aValue, aOperator);
}

TvqValue* TvqNumericValue::CompareValue(TvqValue* aValue, TvqTokenType aOperator) {
  return CompareNumericValues(this, aValue, aOperator);
}

// Converts by the kind of the node itself, without GetValue, unlike the conversions used for
// assignment. On a null node or a kind without a case it returns false and leaves aResult alone,
// which is how the callers recognise an operand that is not numeric.
bool TvqNumericValue::GetNumericFromValue(TvqValue* aValue, Double& aResult) {
  if (!aValue) return false;
  switch (aValue->Kind()) {
    case vkCurrency:
      aResult = CurrencyAsDouble(static_cast<TvqCurrencyValue*>(aValue)->Value());
      return true;
    case vkDouble:
      aResult = static_cast<TvqDoubleValue*>(aValue)->Value();
      return true;
    case vkDateTime:
      aResult = static_cast<TvqDateTimeValue*>(aValue)->Value();
      return true;
    case vkDate:
      aResult = static_cast<TvqDateValue*>(aValue)->Value();
      return true;
    case vkExtended:
      aResult = static_cast<TvqExtendedValue*>(aValue)->Value();
      return true;
    case vkInteger:
      aResult = static_cast<TvqIntegerValue*>(aValue)->Value();
      return true;
    case vkInt64:
      // Above 2^53 in magnitude this can round, which is why integer pairs are computed and
      // compared from their stored values instead.
      aResult = static_cast<Double>(static_cast<TvqInt64Value*>(aValue)->Value());
      return true;
    case vkEnum:
    case vkBoolean:
      aResult = static_cast<TvqEnumValue*>(aValue)->Ord();
      return true;
    case vkSingle:
      aResult = static_cast<TvqSingleValue*>(aValue)->Value();
      return true;
    case vkTime:
      aResult = static_cast<TvqTimeValue*>(aValue)->Value();
      return true;
    case vkVariant:
      aResult = vqVariantForDataType(static_cast<TvqVariantValue*>(aValue), daExtended).AsDouble();
      return true;
    default:
      return false;
  }
}

// Evaluates one operator in three stages: both operands must read as numbers, integer pairs are
// then computed in 64 bits, and the rest runs in doubles. A unary operator ignores aValue2. A
// token without a case yields the initial 0 rather than null.
TvqValue* TvqNumericValue::CombineNumericValues(TvqValue* aValue1, TvqValue* aValue2,
                                                TvqTokenType aOperator) {
  const bool unary = aOperator == ttUnaryPlus || aOperator == ttUnaryMinus;
  Double x = 0, y = 0;
  if (!GetNumericFromValue(aValue1, x)) return nullptr;
  if (!unary && !GetNumericFromValue(aValue2, y)) return nullptr;
  const bool slash = aOperator == ttSlash;
  // A quotient by ttSlash is left out, so its class follows its value: Int64 6 / Int64 2 is the
  // Integer 3. A unary operator without a second operand isn't counted either, so minus an Int64 5
  // is the Integer -5.
  const bool bothInt64 = !slash && aValue2 && aValue1->Kind() == vkInt64 && aValue2->Kind() == vkInt64;

  // Integer operands are computed exactly: through doubles, 9007199254740993 + 0 would lose its
  // last digit.
  if (!slash && IsIntegerKind(aValue1) && (unary || IsIntegerKind(aValue2))) {
    const Int64 a = IntegerOf(aValue1);
    const Int64 b = unary ? 0 : IntegerOf(aValue2);
    Int64 r = 0;
    switch (aOperator) {
      case ttUnaryPlus:
        r = a;
        break;
      case ttUnaryMinus:
        // Negation is a subtraction from zero so that it shares the overflow check: the smallest
        // Int64 has no positive counterpart and raises.
        r = IntSub(0, a);
        break;
      case ttStar:
        r = IntMul(a, b);
        break;
      case ttMinus:
        r = IntSub(a, b);
        break;
      case ttPlus:
        r = IntAdd(a, b);
        break;
      case ttDiv:
        // Division by zero yields 0 here, while ttMod below raises EDivByZero through CheckedMod.
        // The smallest Int64 by -1 still raises.
        r = b == 0 ? 0 : CheckedDiv(a, b);
        break;
      case ttMod:
        r = CheckedMod(a, b);
        break;
      default:
        break;
    }
    return IntegerResult(aValue1, r, bothInt64);
  }

  Double r = 0;
  switch (aOperator) {
    case ttUnaryPlus:
      r = x;
      break;
    case ttUnaryMinus:
      r = 0 - x;
      break;
    case ttStar:
      r = x * y;
      break;
    case ttMinus:
      r = x - y;
      break;
    case ttPlus:
      r = x + y;
      break;
    case ttSlash:
      // The zero test keeps an infinity or NaN from arising out of a zero divisor; x / 0 is the
      // Integer 0.
      r = y == 0 ? 0 : x / y;
      break;
    case ttDiv:
      // Leaves r at 0, so the result is the Integer 0. The test sees the divisor before
      // truncation: 0.5 passes it, is cut to 0 on the next line and raises EDivByZero.
      if (y == 0) break;
      // Both operands lose their fraction before the division, not after it: 7.9 div 2.5 is 7 div
      // 2, which is 3, the same as for whole operands.
      return IntegerResult(aValue1, CheckedDiv(Trunc(x), Trunc(y)), bothInt64);
    case ttMod:
      // The operands are truncated first here too, so 7.9 mod 2.5 is 7 mod 2, which is 1. A
      // divisor that truncates to 0 raises.
      return IntegerResult(aValue1, CheckedMod(Trunc(x), Trunc(y)), bothInt64);
    default:
      break;
  }
  return FloatResult(aValue1, r, bothInt64);
}

// Returns null when an operand isn't numeric, so a caller can tell "not comparable" from a
// comparison that came out false.
TvqValue* TvqNumericValue::CompareNumericValues(TvqValue* aValue1, TvqValue* aValue2,
                                                TvqTokenType aOperator) {
  Double x = 0, y = 0;
  if (!GetNumericFromValue(aValue1, x) || !GetNumericFromValue(aValue2, y)) return nullptr;
  // Integer pairs are compared in 64 bits: as doubles, 9007199254740993 and 9007199254740992 would
  // be equal. A pair with any other kind in it is compared as doubles.
  const bool result = IsIntegerKind(aValue1) && IsIntegerKind(aValue2)
                          ? Relation(IntegerOf(aValue1), IntegerOf(aValue2), aOperator)
                          : Relation(x, y, aOperator);
  return aValue1->NewTemporary<TvqBooleanValue>(result);
}

// ---------------------------------------------------------------------------------------------
// TvqIntegerValue

TvqIntegerValue::TvqIntegerValue(Integer aValue) : TvqNumericValue(cKind), FValue(aValue) {}

String TvqIntegerValue::AsString() {
  return IntToStr(FValue);
}

// Takes over the number of any source that converts to an Integer, not just of another
// TvqIntegerValue. A source that doesn't convert leaves FValue as it was.
void TvqIntegerValue::Clone(TvqValue* aSource) {
  inherited::Clone(aSource);
  GetIntegerFromValue(aSource, FValue);
}

// The listener call is made even when the conversion fails; FValue then still holds its old number
// and the caller learns of the failure from the return value.
bool TvqIntegerValue::SetValue(TvqValue* aValue) {
  const bool ok = GetIntegerFromValue(aValue, FValue);
  NotifySetValue();
  return ok;
}

void TvqIntegerValue::SetIntegerValue(Integer aValue) {
  FValue = aValue;
  NotifySetValue();
}

// Narrows any convertible source to 32 bits: fractions are cut toward zero and excess high bits
// dropped, so a large number wraps rather than failing. Null, strings and the date family return
// false.
bool TvqIntegerValue::GetIntegerFromValue(TvqValue* aValue, Integer& aResult) {
  TvqValue* v = aValue ? aValue->GetValue() : nullptr;
  if (!v) return false;
  switch (v->Kind()) {
    case vkInteger:
      aResult = static_cast<TvqIntegerValue*>(v)->Value();
      return true;
    case vkInt64:
      aResult = Low32(static_cast<TvqInt64Value*>(v)->Value());
      return true;
    case vkSingle:
      // Truncated to 64 bits first and narrowed second, so 4294967297.5 ends as 1 and -2.9 as -2.
      aResult = Low32(Trunc(static_cast<TvqSingleValue*>(v)->Value()));
      return true;
    case vkDouble:
      aResult = Low32(Trunc(static_cast<TvqDoubleValue*>(v)->Value()));
      return true;
    case vkExtended:
      aResult = Low32(Trunc(static_cast<TvqExtendedValue*>(v)->Value()));
      return true;
    case vkCurrency:
      // Integer division of the raw amount drops the fraction without a detour through doubles:
      // 2.9999 is stored as 29999 and gives 2.
      aResult = Low32(static_cast<TvqCurrencyValue*>(v)->Value().Value / Currency::Scale);
      return true;
    case vkEnum:
    case vkBoolean:
      aResult = static_cast<TvqEnumValue*>(v)->Ord();
      return true;
    case vkObject:
      // An object stands for its address; with 64-bit pointers only the lower half survives,
      // whereas GetInt64FromValue keeps it whole.
      aResult = Low32(reinterpret_cast<std::intptr_t>(v->GetObjectInstance()));
      return true;
    case vkVariant:
      aResult = vqVariantForDataType(static_cast<TvqVariantValue*>(v), daInteger).AsInteger();
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------------------------
// TvqInt64Value

TvqInt64Value::TvqInt64Value(Int64 aValue) : TvqNumericValue(cKind), FValue(aValue) {}

String TvqInt64Value::AsString() {
  return IntToStr(FValue);
}

void TvqInt64Value::Clone(TvqValue* aSource) {
  inherited::Clone(aSource);
  GetInt64FromValue(aSource, FValue);
}

bool TvqInt64Value::SetValue(TvqValue* aValue) {
  const bool ok = GetInt64FromValue(aValue, FValue);
  NotifySetValue();
  return ok;
}

void TvqInt64Value::SetInt64Value(Int64 aValue) {
  FValue = aValue;
  NotifySetValue();
}

// Follows GetIntegerFromValue case by case but without narrowing, so 4294967297 stays as it is.
// Fractions are again cut toward zero.
bool TvqInt64Value::GetInt64FromValue(TvqValue* aValue, Int64& aResult) {
  TvqValue* v = aValue ? aValue->GetValue() : nullptr;
  if (!v) return false;
  switch (v->Kind()) {
    case vkInteger:
      aResult = static_cast<TvqIntegerValue*>(v)->Value();
      return true;
    case vkInt64:
      aResult = static_cast<TvqInt64Value*>(v)->Value();
      return true;
    case vkSingle:
      aResult = Trunc(static_cast<TvqSingleValue*>(v)->Value());
      return true;
    case vkDouble:
      aResult = Trunc(static_cast<TvqDoubleValue*>(v)->Value());
      return true;
    case vkExtended:
      aResult = Trunc(static_cast<TvqExtendedValue*>(v)->Value());
      return true;
    case vkCurrency:
      aResult = static_cast<TvqCurrencyValue*>(v)->Value().Value / Currency::Scale;
      return true;
    case vkEnum:
    case vkBoolean:
      aResult = static_cast<TvqEnumValue*>(v)->Ord();
      return true;
    case vkObject:
      aResult = reinterpret_cast<std::intptr_t>(v->GetObjectInstance());
      return true;
    case vkVariant:
      aResult = vqVariantForDataType(static_cast<TvqVariantValue*>(v), daInteger).AsInt64();
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------------------------
// Floats: the double a source stands for, shared by the Single, Double and Extended targets.

namespace {
// The kind of target a conversion is for. It decides whether a date-time is accepted and which
// type a variant is converted to.
enum class TFloatTarget { Single, Double };

// Looks through the node and widens its number to a double. aResult is written only in the cases
// that return true, so a caller may pass its own field and keep the old number on failure.
bool FloatOf(TvqValue* aValue, TFloatTarget aTarget, Double& aResult) {
  TvqValue* v = aValue ? aValue->GetValue() : nullptr;
  if (!v) return false;
  switch (v->Kind()) {
    case vkInteger:
      aResult = static_cast<TvqIntegerValue*>(v)->Value();
      return true;
    case vkInt64:
      aResult = static_cast<Double>(static_cast<TvqInt64Value*>(v)->Value());
      return true;
    case vkSingle:
      aResult = static_cast<TvqSingleValue*>(v)->Value();
      return true;
    case vkDouble:
      aResult = static_cast<TvqDoubleValue*>(v)->Value();
      return true;
    case vkExtended:
      aResult = static_cast<TvqExtendedValue*>(v)->Value();
      return true;
    case vkCurrency:
      aResult = CurrencyAsDouble(static_cast<TvqCurrencyValue*>(v)->Value());
      return true;
    case vkDateTime:
      // A date-time is a day count with the time as its fraction; it converts for Double and
      // Extended targets but is refused for a Single.
      if (aTarget == TFloatTarget::Single) return false;
      aResult = static_cast<TvqDateTimeValue*>(v)->Value();
      return true;
    case vkEnum:
    case vkBoolean:
      aResult = static_cast<TvqEnumValue*>(v)->Ord();
      return true;
    case vkVariant:
      aResult = vqVariantForDataType(static_cast<TvqVariantValue*>(v),
                                     aTarget == TFloatTarget::Single ? daSingle : daDouble)
                    .AsDouble();
      return true;
    default:
      return false;
  }
}

// General notation with aPrecision significant digits, shared by the three float classes so that
// they differ only in that number.
String GeneralText(Double aValue, Integer aPrecision) {
  return FloatToStrF(aValue, ffGeneral, aPrecision, 0);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// TvqSingleValue

TvqSingleValue::TvqSingleValue(Single aValue) : TvqFloatValue(cKind), FValue(aValue) {}
// Narrows through ToSingle, so a double out of range becomes an infinity here instead of meeting
// an undefined cast.
TvqSingleValue::TvqSingleValue(Double aValue) : TvqSingleValue(ToSingle(aValue)) {}

String TvqSingleValue::AsString() {
  // Eight digits hide the error of the binary form: 0.1 as a Single is about 0.1000000015 and
  // still prints as 0.1.
  return GeneralText(FValue, 8);
}

// Copies between nodes of the same kind only, without conversion. Any other source leaves FValue
// alone, unlike the Clone of the integer classes.
void TvqSingleValue::Clone(TvqValue* aSource) {
  inherited::Clone(aSource);
  if (aSource && aSource->Kind() == cKind) FValue = static_cast<TvqSingleValue*>(aSource)->FValue;
}

bool TvqSingleValue::SetValue(TvqValue* aValue) {
  const bool ok = GetSingleFromValue(aValue, FValue);
  NotifySetValue();
  return ok;
}

void TvqSingleValue::SetSingleValue(Single aValue) {
  FValue = aValue;
  NotifySetValue();
}

void TvqSingleValue::SetSingleValue(Double aValue) {
  SetSingleValue(ToSingle(aValue));
}

// Converts into a local double first, so aResult changes only on success and the rounding to
// single precision happens once, at the end.
bool TvqSingleValue::GetSingleFromValue(TvqValue* aValue, Single& aResult) {
  Double d = 0;
  if (!FloatOf(aValue, TFloatTarget::Single, d)) return false;
  aResult = ToSingle(d);
  return true;
}

// ---------------------------------------------------------------------------------------------
// TvqDoubleValue

TvqDoubleValue::TvqDoubleValue(Double aValue) : TvqFloatValue(cKind), FValue(aValue) {}

String TvqDoubleValue::AsString() {
  return GeneralText(FValue, 15);
}

void TvqDoubleValue::Clone(TvqValue* aSource) {
  inherited::Clone(aSource);
  if (aSource && aSource->Kind() == cKind) FValue = static_cast<TvqDoubleValue*>(aSource)->FValue;
}

bool TvqDoubleValue::SetValue(TvqValue* aValue) {
  const bool ok = GetDoubleFromValue(aValue, FValue);
  NotifySetValue();
  return ok;
}

void TvqDoubleValue::SetDoubleValue(Double aValue) {
  FValue = aValue;
  NotifySetValue();
}

bool TvqDoubleValue::GetDoubleFromValue(TvqValue* aValue, Double& aResult) {
  return FloatOf(aValue, TFloatTarget::Double, aResult);
}

// ---------------------------------------------------------------------------------------------
// TvqExtendedValue

TvqExtendedValue::TvqExtendedValue(Extended aValue) : TvqFloatValue(cKind), FValue(aValue) {}

// Extended holds a double here: digits past the fifteenth would show the binary form's noise
// (0.1 as 0.100000000000000006), so the text keeps the precision a double carries.
String TvqExtendedValue::AsString() {
  return GeneralText(FValue, 15);
}

void TvqExtendedValue::Clone(TvqValue* aSource) {
  inherited::Clone(aSource);
  if (aSource && aSource->Kind() == cKind) FValue = static_cast<TvqExtendedValue*>(aSource)->FValue;
}

bool TvqExtendedValue::SetValue(TvqValue* aValue) {
  const bool ok = GetExtendedFromValue(aValue, FValue);
  NotifySetValue();
  return ok;
}

void TvqExtendedValue::SetExtendedValue(Extended aValue) {
  FValue = aValue;
  NotifySetValue();
}

// Uses the Double target because Extended is a double here, so both classes accept the same
// sources with the same results.
bool TvqExtendedValue::GetExtendedFromValue(TvqValue* aValue, Extended& aResult) {
  return FloatOf(aValue, TFloatTarget::Double, aResult);
}

// ---------------------------------------------------------------------------------------------
// TvqCurrencyValue

TvqCurrencyValue::TvqCurrencyValue(Currency aValue) : TvqFloatValue(cKind), FValue(aValue) {}

String TvqCurrencyValue::AsString() {
  // Hands over the Currency itself with eighteen digits; the fifteen used for doubles would cut
  // large amounts short.
  return FloatToText(FValue, ffGeneral, 18, 0, FormatSettings());
}

void TvqCurrencyValue::Clone(TvqValue* aSource) {
  inherited::Clone(aSource);
  if (aSource && aSource->Kind() == cKind) FValue = static_cast<TvqCurrencyValue*>(aSource)->FValue;
}

// A source out of range raises inside the conversion, before FValue is written and before the
// notification. A source of an unsuitable kind returns false and still notifies.
bool TvqCurrencyValue::SetValue(TvqValue* aValue) {
  const bool ok = GetCurrencyFromValue(aValue, FValue);
  NotifySetValue();
  return ok;
}

void TvqCurrencyValue::SetCurrencyValue(Currency aValue) {
  FValue = aValue;
  NotifySetValue();
}

// Converts to the raw amount times 10000. Integers are scaled in integer arithmetic and floats
// rounded to four decimals; both raise EOverflow beyond the range instead of returning false,
// which is kept for null and unsuitable kinds.
bool TvqCurrencyValue::GetCurrencyFromValue(TvqValue* aValue, Currency& aResult) {
  TvqValue* v = aValue ? aValue->GetValue() : nullptr;
  if (!v) return false;
  switch (v->Kind()) {
    case vkInteger:
      aResult = CurrencyOfInt(static_cast<TvqIntegerValue*>(v)->Value());
      return true;
    case vkInt64:
      aResult = CurrencyOfInt(static_cast<TvqInt64Value*>(v)->Value());
      return true;
    case vkSingle:
      aResult = CurrencyOfFloat(static_cast<TvqSingleValue*>(v)->Value());
      return true;
    case vkDouble:
      aResult = CurrencyOfFloat(static_cast<TvqDoubleValue*>(v)->Value());
      return true;
    case vkExtended:
      aResult = CurrencyOfFloat(static_cast<TvqExtendedValue*>(v)->Value());
      return true;
    case vkCurrency:
      aResult = static_cast<TvqCurrencyValue*>(v)->Value();
      return true;
    case vkEnum:
    case vkBoolean:
      // The ordinal counts as whole units, so True becomes 1.0000, stored as 10000.
      aResult = CurrencyOfInt(static_cast<TvqEnumValue*>(v)->Ord());
      return true;
    case vkVariant:
      aResult = vqVariantForDataType(static_cast<TvqVariantValue*>(v), daCurrency).AsCurrency();
      return true;
    default:
      return false;
  }
}

}  // namespace quillary
