/*
 * Gives the date-time, date and time values their text form, copying and assignment. Each keeps
 * one TDateTime number, with days in the whole part and the time of day in the fraction.
 * Assignment from another value goes through DateOf, which tests the source's kind and writes the
 * number only if the target accepts it; the linked nodes are then notified. The number 0 stands
 * for empty and gives an empty text.
 */
#include "script/values/vqValueDate.h"

#include "platform/text/datetime.h"
#include "script/values/vqValue.h"

namespace quillary {

namespace {

// The number a date target takes from a source: aTakesTime and aTakesDate say whether it accepts
// time and date values, aVariantType how a variant is read.
bool DateOf(TvqValue* aValue, bool aTakesTime, bool aTakesDate, TvqDataType aVariantType,
            TDateTime& aResult) {
  // A holder is replaced by the value it holds. For nil or an empty holder the answer is False and
  // aResult keeps its old number.
  TvqValue* v = aValue ? aValue->GetValue() : nullptr;
  if (!v) return false;
  switch (v->Kind()) {
    case vkDateTime:
      // The number is taken whole: a date target given 45000.75 keeps the .75, although DateToStr
      // shows only the day.
      aResult = static_cast<TvqDateTimeValue*>(v)->Value();
      return true;
    case vkDate:
      if (!aTakesDate) return false;
      aResult = static_cast<TvqDateValue*>(v)->Value();
      return true;
    case vkTime:
      if (!aTakesTime) return false;
      aResult = static_cast<TvqTimeValue*>(v)->Value();
      return true;
    case vkDouble:
      aResult = static_cast<TvqDoubleValue*>(v)->Value();
      return true;
    case vkExtended:
      aResult = static_cast<TvqExtendedValue*>(v)->Value();
      return true;
    case vkVariant:
      // The variant is first read as the target's own type, and only then as a number.
      aResult = vqVariantForDataType(static_cast<TvqVariantValue*>(v), aVariantType).AsDouble();
      return true;
    case vkInteger:
      aResult = static_cast<TvqIntegerValue*>(v)->Value();
      return true;
    case vkInt64:
      // A Double is exact only up to 2^53, so larger integers may be rounded.
      aResult = static_cast<Double>(static_cast<TvqInt64Value*>(v)->Value());
      return true;
    case vkEnum:
    case vkBoolean:
      aResult = static_cast<TvqEnumValue*>(v)->Ord();
      return true;
    default:
      // Other kinds, such as strings, are refused with aResult unchanged.
      return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TvqDateTimeValue

TvqDateTimeValue::TvqDateTimeValue(TDateTime aValue) : TvqNumericValue(cKind), FValue(aValue) {}

String TvqDateTimeValue::AsString() {
  return FValue == 0 ? String() : DateTimeToStr(FValue);
}

void TvqDateTimeValue::Clone(TvqValue* aSource) {
  inherited::Clone(aSource);
  if (aSource && aSource->Kind() == cKind) FValue = static_cast<TvqDateTimeValue*>(aSource)->FValue;
}

bool TvqDateTimeValue::SetValue(TvqValue* aValue) {
  // FValue itself is the output, so a refused source leaves the old number in place.
  const bool ok = GetDateTimeFromValue(aValue, FValue);
  NotifySetValue();
  return ok;
}

void TvqDateTimeValue::SetDateTimeValue(TDateTime aValue) {
  // Stored before the notice, so that a linked node reads the new number.
  FValue = aValue;
  NotifySetValue();
}

bool TvqDateTimeValue::GetDateTimeFromValue(TvqValue* aValue, TDateTime& aResult) {
  return DateOf(aValue, true, true, daDateTime, aResult);
}

// ---------------------------------------------------------------------------------------------
// TvqDateValue

TvqDateValue::TvqDateValue(TDateTime aValue) : TvqNumericValue(cKind), FValue(aValue) {}

String TvqDateValue::AsString() {
  return FValue == 0 ? String() : DateToStr(FValue);
}

void TvqDateValue::Clone(TvqValue* aSource) {
  inherited::Clone(aSource);
  // Only another date value is copied; a source of a different kind leaves FValue as it was.
  if (aSource && aSource->Kind() == cKind) FValue = static_cast<TvqDateValue*>(aSource)->FValue;
}

bool TvqDateValue::SetValue(TvqValue* aValue) {
  const bool ok = GetDateFromValue(aValue, FValue);
  NotifySetValue();
  return ok;
}

void TvqDateValue::SetDateValue(TDateTime aValue) {
  FValue = aValue;
  NotifySetValue();
}

bool TvqDateValue::GetDateFromValue(TvqValue* aValue, TDateTime& aResult) {
  // A time value is refused here.
  return DateOf(aValue, false, true, daDate, aResult);
}

// ---------------------------------------------------------------------------------------------
// TvqTimeValue

TvqTimeValue::TvqTimeValue(TDateTime aValue) : TvqNumericValue(cKind), FValue(aValue) {}

String TvqTimeValue::AsString() {
  return FValue == 0 ? String() : TimeToStr(FValue);
}

void TvqTimeValue::Clone(TvqValue* aSource) {
  inherited::Clone(aSource);
  // Unlike the other two Clone methods, this converts: a holder or a number is accepted as well as
  // a time value.
  GetTimeFromValue(aSource, FValue);
}

bool TvqTimeValue::SetValue(TvqValue* aValue) {
  const bool ok = GetTimeFromValue(aValue, FValue);
  NotifySetValue();
  return ok;
}

void TvqTimeValue::SetTimeValue(TDateTime aValue) {
  FValue = aValue;
  NotifySetValue();
}

bool TvqTimeValue::GetTimeFromValue(TvqValue* aValue, TDateTime& aResult) {
  return DateOf(aValue, true, true, daTime, aResult);
}

}  // namespace quillary
