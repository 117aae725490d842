// The date and time built-ins. Dates are day counts from 30 December 1899 with the time of day as
// the fraction; the clock is the platform's replaceable one.
#include "script/library/vqFunctionDateTime.h"

#include <cmath>

#include "platform/base/exceptions.h"
#include "platform/text/datetime.h"

namespace quillary {

namespace {

// A part of a date or time as the encoders take it; a value no part can have is the encoders' error.
Word DatePart(Integer aValue, const Char* aError) {
  // The range is tested before the cast because a Word would wrap: 65537 would become 1 and pass
  // as a valid month. Values that fit a Word but not the calendar or clock, such as month 13, go
  // on to the encoder.
  if (aValue < 0 || aValue > 0xFFFF) throw EConvertError(String(aError));
  return static_cast<Word>(aValue);
}

// Whole periods of aDays days between two moments, in either order.
Integer PeriodsBetween(TDateTime aNow, TDateTime aThen, double aDays) {
  // The fraction of the day counts too: moments 10.5 days apart hold 1 whole week, and two moments
  // 23 hours apart hold 0 days even across midnight.
  const double periods = std::trunc(std::fabs(aNow - aThen) / aDays);
  // Written as a negated range so that a NaN, for which every comparison is false, is rejected as
  // well. The test must precede the cast, since converting a double outside the Integer range is
  // undefined.
  if (!(periods >= 0 && periods <= 2147483647.0)) throw EInvalidOp(SysConst::SInvalidOp);
  return static_cast<Integer>(periods);
}

}  // namespace

void TvqCurrentDateFunction::ExecuteFunction(TvqParamList*) {
  SetResult(Date());
}

void TvqDayOfWeekFunction::ExecuteFunction(TvqParamList*) {
  SetResult(static_cast<Integer>(DayOfWeek(Param<TDateTime>(0))));
}

void TvqCurrentDateTimeFunction::ExecuteFunction(TvqParamList*) {
  SetResult(Now());
}

void TvqCurrentTimeFunction::ExecuteFunction(TvqParamList*) {
  SetResult(Time());
}

void TvqEncodeTimeFunction::ExecuteFunction(TvqParamList*) {
  const Char* error = SysConst::STimeEncodeError;
  // Entries 0 to 3 are hour, minute, second and millisecond; one bad part raises the time error
  // before EncodeTime is called.
  SetResult(EncodeTime(DatePart(Param<Integer>(0), error), DatePart(Param<Integer>(1), error),
                       DatePart(Param<Integer>(2), error), DatePart(Param<Integer>(3), error)));
}

void TvqDecodeTimeFunction::ExecuteFunction(TvqParamList*) {
  Word hour = 0, min = 0, sec = 0, msec = 0;
  DecodeTime(Param<TDateTime>(0), hour, min, sec, msec);
  // The parts are widened because SetParam takes its type from the argument; a bare Word would be
  // checked as 2 bytes against the entry. Entry 0 is the input, so the outputs start at 1.
  SetParam(1, Integer(hour));
  SetParam(2, Integer(min));
  SetParam(3, Integer(sec));
  SetParam(4, Integer(msec));
}

void TvqEncodeDateFunction::ExecuteFunction(TvqParamList*) {
  const Char* error = SysConst::SDateEncodeError;
  SetResult(EncodeDate(DatePart(Param<Integer>(0), error), DatePart(Param<Integer>(1), error),
                       DatePart(Param<Integer>(2), error)));
}

void TvqDecodeDateFunction::ExecuteFunction(TvqParamList*) {
  Word year = 0, month = 0, day = 0;
  DecodeDate(Param<TDateTime>(0), year, month, day);
  // Widened to Integer for the same reason as in DecodeTime.
  SetParam(1, Integer(year));
  SetParam(2, Integer(month));
  SetParam(3, Integer(day));
}

void TvqDaysBetweenFunction::ExecuteFunction(TvqParamList*) {
  SetResult(PeriodsBetween(Param<TDateTime>(0), Param<TDateTime>(1), 1));
}

void TvqWeeksBetweenFunction::ExecuteFunction(TvqParamList*) {
  SetResult(PeriodsBetween(Param<TDateTime>(0), Param<TDateTime>(1), 7));
}

void TvqMonthsBetweenFunction::ExecuteFunction(TvqParamList*) {
  // 30.4375 is 365.25 / 12, an average month, so calendar months are not counted: 1 February to 1
  // March of a common year is 28 days and gives 0, while a span of 31 days gives 1.
  SetResult(PeriodsBetween(Param<TDateTime>(0), Param<TDateTime>(1), 30.4375));
}

void TvqYearsBetweenFunction::ExecuteFunction(TvqParamList*) {
  // An average year again: 365 days give 0 and 366 days give 1, so the same date one year later
  // counts as a year only if a leap day lies between.
  SetResult(PeriodsBetween(Param<TDateTime>(0), Param<TDateTime>(1), 365.25));
}

void vqAddDateTimeFunctions() {
  // As with the conversions, the caller must hold the registry lock, and the order here becomes
  // the listing order.
  TvqFunctionRegistry::AddFunction(u"CurrentDate", TvqCurrentDateFunction::Class());
  TvqFunctionRegistry::AddFunction(u"DayOfWeek", TvqDayOfWeekFunction::Class());
  TvqFunctionRegistry::AddFunction(u"CurrentDateTime", TvqCurrentDateTimeFunction::Class());
  TvqFunctionRegistry::AddFunction(u"CurrentTime", TvqCurrentTimeFunction::Class());
  TvqFunctionRegistry::AddFunction(u"EncodeTime", TvqEncodeTimeFunction::Class());
  TvqFunctionRegistry::AddFunction(u"DecodeTime", TvqDecodeTimeFunction::Class());
  TvqFunctionRegistry::AddFunction(u"EncodeDate", TvqEncodeDateFunction::Class());
  TvqFunctionRegistry::AddFunction(u"DecodeDate", TvqDecodeDateFunction::Class());
  TvqFunctionRegistry::AddFunction(u"DaysBetween", TvqDaysBetweenFunction::Class());
  TvqFunctionRegistry::AddFunction(u"WeeksBetween", TvqWeeksBetweenFunction::Class());
  TvqFunctionRegistry::AddFunction(u"MonthsBetween", TvqMonthsBetweenFunction::Class());
  TvqFunctionRegistry::AddFunction(u"YearsBetween", TvqYearsBetweenFunction::Class());
}

}  // namespace quillary
