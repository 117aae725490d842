// The built-ins of dates and times (category DateTime), in registration order.
#pragma once

#include "script/library/vqFunction.h"

namespace quillary {

// Declares the script built-ins that read the clock, put dates and times together, take them apart
// and count the days, weeks, months or years between two moments. Each row ties a script name to
// the signature that scripts call it by. DecodeTime and DecodeDate are procedures: they hand their
// parts back through var parameters, and their fourth argument is false where the functions have
// true. The last argument is false just for the three clock readers, which take no parameters and
// whose answer changes between calls.
QUILLARY_BUILTIN(CurrentDate, TvqDateTimeFunction, "function CurrentDate: Date;", true, false)
QUILLARY_BUILTIN(DayOfWeek, TvqDateTimeFunction, "function DayOfWeek(aDate: DateTime): Integer;", true, true)
QUILLARY_BUILTIN(CurrentDateTime, TvqDateTimeFunction, "function CurrentDateTime: DateTime;", true, false)
QUILLARY_BUILTIN(CurrentTime, TvqDateTimeFunction, "function CurrentTime: DateTime;", true, false)
QUILLARY_BUILTIN(EncodeTime, TvqDateTimeFunction,
                 "function EncodeTime(Hour, Min, Sec, MSec: Integer): DateTime;", true, true)
QUILLARY_BUILTIN(DecodeTime, TvqDateTimeFunction,
                 "procedure DecodeTime(aTime: DateTime; var Hour, Min, Sec, MSec: Integer);", false, true)
QUILLARY_BUILTIN(EncodeDate, TvqDateTimeFunction, "function EncodeDate(Year, Month, Day: Integer): DateTime;",
                 true, true)
QUILLARY_BUILTIN(DecodeDate, TvqDateTimeFunction,
                 "procedure DecodeDate(aDate: DateTime; var Year, Month, Day: Integer);", false, true)
QUILLARY_BUILTIN(DaysBetween, TvqDateTimeFunction,
                 "function DaysBetween(const ANow, AThen: DateTime): Integer;", true, true)
QUILLARY_BUILTIN(WeeksBetween, TvqDateTimeFunction,
                 "function WeeksBetween(const ANow, AThen: DateTime): Integer;", true, true)
QUILLARY_BUILTIN(MonthsBetween, TvqDateTimeFunction,
                 "function MonthsBetween(const ANow, AThen: DateTime): Integer;", true, true)
QUILLARY_BUILTIN(YearsBetween, TvqDateTimeFunction,
                 "function YearsBetween(const ANow, AThen: DateTime): Integer;", true, true)

}  // namespace quillary
