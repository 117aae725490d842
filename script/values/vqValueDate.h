// The date-time, date and time values: an OLE Automation date (days since 30 December 1899, the
// time of day as the fraction), compared and combined as numbers.
#pragma once

#include "script/values/vqValueNumeric.h"

namespace quillary {

class TvqDateTimeValue : public TvqNumericValue {
  QUILLARY_CLASS(TvqDateTimeValue, TvqNumericValue)
  QUILLARY_NATIVE_VALUE(TvqDateTimeValue, TDateTime, vkDateTime, daDateTime, SetDateTimeValue)
  static bool GetDateTimeFromValue(TvqValue* aValue, TDateTime& aResult);
  QUILLARY_PUBLISHED(b) {
    b.Property(u"Value", &TvqDateTimeValue::Value, &TvqDateTimeValue::SetDateTimeValue)
        .As(DateTimeTypeInfo());
  }
};

class TvqDateValue : public TvqNumericValue {
  QUILLARY_CLASS(TvqDateValue, TvqNumericValue)
  QUILLARY_NATIVE_VALUE(TvqDateValue, TDateTime, vkDate, daDate, SetDateValue)
  static bool GetDateFromValue(TvqValue* aValue, TDateTime& aResult);
  QUILLARY_PUBLISHED(b) {
    b.Property(u"Value", &TvqDateValue::Value, &TvqDateValue::SetDateValue).As(DateTimeTypeInfo());
  }
};

class TvqTimeValue : public TvqNumericValue {
  QUILLARY_CLASS(TvqTimeValue, TvqNumericValue)
  QUILLARY_NATIVE_VALUE(TvqTimeValue, TDateTime, vkTime, daTime, SetTimeValue)
  static bool GetTimeFromValue(TvqValue* aValue, TDateTime& aResult);
  QUILLARY_PUBLISHED(b) {
    b.Property(u"Value", &TvqTimeValue::Value, &TvqTimeValue::SetTimeValue).As(DateTimeTypeInfo());
  }
};

}  // namespace quillary
