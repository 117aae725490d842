// Dates and times: TDateTime is a double counting days since 30 December 1899, the time of day as
// its fraction. A negative value is a day before that date with the fraction, taken without its
// sign, as the time of day (-1.25 is 29 December 1899, 06:00).
//
// The current time comes from a replaceable clock, so that tests can fix it:
//
//   TFixedClock clock(EncodeDate(1995, 3, 4) + EncodeTime(13, 30, 55, 0));
//   TClockScope scope(clock);
//   FormatDateTime(u"mmmm d, yyyy", Now());   // "March 4, 1995"
#pragma once

#include <string_view>

#include "platform/base/types.h"
#include "platform/text/format_settings.h"

namespace quillary {

inline constexpr Integer HoursPerDay = 24;
inline constexpr Integer MinsPerHour = 60;
inline constexpr Integer SecsPerMin = 60;
inline constexpr Integer MSecsPerSec = 1000;
inline constexpr Integer MinsPerDay = HoursPerDay * MinsPerHour;
inline constexpr Integer SecsPerDay = MinsPerDay * SecsPerMin;
inline constexpr Integer MSecsPerDay = SecsPerDay * MSecsPerSec;
// Days from 1 January 0001 to 30 December 1899.
inline constexpr Integer DateDelta = 693594;
inline constexpr TDateTime MinDateTime = -693593.0;      // 1 January 0001
inline constexpr TDateTime MaxDateTime = 2958465.99999;  // 31 December 9999, 23:59:59.999

// A point in time as whole days since 1 January 0001 (day 1) and milliseconds since midnight.
struct TTimeStamp {
  Integer Time = 0;
  Integer Date = 0;
};

// Raises EInvalidOp for values that are no number or lie far outside any calendar.
TTimeStamp DateTimeToTimeStamp(TDateTime aDateTime);
TDateTime TimeStampToDateTime(const TTimeStamp& aTimeStamp);

bool IsLeapYear(Word aYear);
// Days of a month of a year; 0 for a month outside 1..12.
Word DaysInAMonth(Word aYear, Word aMonth);
// Days of the month that holds the date.
Word DaysInMonth(TDateTime aDateTime);

// Year 1..9999, month 1..12, day within the month; EncodeDate raises EConvertError otherwise.
bool TryEncodeDate(Word aYear, Word aMonth, Word aDay, TDateTime& aDate);
TDateTime EncodeDate(Word aYear, Word aMonth, Word aDay);
// Hour < 24, minute < 60, second < 60, millisecond < 1000; EncodeTime raises EConvertError otherwise.
bool TryEncodeTime(Word aHour, Word aMin, Word aSec, Word aMSec, TDateTime& aTime);
TDateTime EncodeTime(Word aHour, Word aMin, Word aSec, Word aMSec);
bool TryEncodeDateTime(Word aYear, Word aMonth, Word aDay, Word aHour, Word aMin, Word aSec, Word aMSec,
                       TDateTime& aValue);
TDateTime EncodeDateTime(Word aYear, Word aMonth, Word aDay, Word aHour, Word aMin, Word aSec, Word aMSec);

// Dates outside 1 January 0001 .. 31 December 9999 decode to zeros (DecodeDateFully answers False
// for them). The time is rounded to the nearest millisecond first.
void DecodeDate(TDateTime aDate, Word& aYear, Word& aMonth, Word& aDay);
bool DecodeDateFully(TDateTime aDate, Word& aYear, Word& aMonth, Word& aDay, Word& aDOW);
void DecodeTime(TDateTime aTime, Word& aHour, Word& aMin, Word& aSec, Word& aMSec);
void DecodeDateTime(TDateTime aValue, Word& aYear, Word& aMonth, Word& aDay, Word& aHour, Word& aMin,
                    Word& aSec, Word& aMSec);
// 1 = Sunday .. 7 = Saturday.
Word DayOfWeek(TDateTime aDate);

// The source of the current local time.
class TClock {
 public:
  virtual ~TClock() = default;
  virtual TDateTime Now() const = 0;
};

// The operating system's local time, to the millisecond.
class TSystemClock : public TClock {
 public:
  TDateTime Now() const override;
};

// A clock that stands still (tests, reproducible output).
class TFixedClock : public TClock {
 public:
  explicit TFixedClock(TDateTime aNow = 0) : FNow(aNow) {}
  TDateTime Now() const override { return FNow; }
  void SetNow(TDateTime aNow) { FNow = aNow; }

 private:
  TDateTime FNow;
};

// The clock in use; the system clock unless one was set.
TClock& Clock();
// Puts in a clock (nullptr: the system clock) and answers the one it replaces. The caller keeps
// ownership and keeps the clock alive while it is set.
TClock* SetClock(TClock* aClock);

// Sets a clock for the lifetime of the scope and puts the previous one back.
class TClockScope {
 public:
  explicit TClockScope(TClock& aClock) : FPrevious(SetClock(&aClock)) {}
  ~TClockScope() { SetClock(FPrevious); }
  TClockScope(const TClockScope&) = delete;
  TClockScope& operator=(const TClockScope&) = delete;

 private:
  TClock* FPrevious;
};

TDateTime Now();
TDateTime Date();  // today at midnight
TDateTime Time();  // the time of day alone
Word CurrentYear();

// Date-time texts. Tokens (letters in either case):
//   c          short date, then a blank and the long time unless the time is midnight
//   d dd       day; ddd dddd short/long day name; ddddd short date; dddddd long date
//   m mm       month; mmm mmmm short/long month name; right after h or hh: minutes
//   yy yyyy    two-digit/four-digit year
//   h hh n nn s ss z zzz   hour, minute, second, millisecond
//   t tt       short/long time
//   am/pm a/p  12-hour clock, written in the case of the format; ampm the AM/PM texts of the record
//   / :        the date and time separators of the record
//   "..." '...'  literal text
// An empty format means "c".
String FormatDateTime(std::u16string_view aFormat, TDateTime aDateTime);
String FormatDateTime(std::u16string_view aFormat, TDateTime aDateTime, const TFormatSettings& aSettings);

String DateToStr(TDateTime aDate);
String DateToStr(TDateTime aDate, const TFormatSettings& aSettings);
String TimeToStr(TDateTime aTime);
String TimeToStr(TDateTime aTime, const TFormatSettings& aSettings);
String DateTimeToStr(TDateTime aDateTime);
String DateTimeToStr(TDateTime aDateTime, const TFormatSettings& aSettings);

// Parsing: a date is two or three numbers joined by the date separator, in the order of the short
// date format (a missing year is the current one; a year of one or two digits goes through the
// two-digit year window); a time is hours with optional minutes, seconds and milliseconds joined
// by the time separator (milliseconds after the decimal separator), with an AM/PM marker before or
// after. Blanks around the parts are skipped. The raising forms raise EConvertError.
TDateTime StrToDate(std::u16string_view aText);
TDateTime StrToDate(std::u16string_view aText, const TFormatSettings& aSettings);
TDateTime StrToDateDef(std::u16string_view aText, TDateTime aDefault);
TDateTime StrToDateDef(std::u16string_view aText, TDateTime aDefault, const TFormatSettings& aSettings);
bool TryStrToDate(std::u16string_view aText, TDateTime& aValue);
bool TryStrToDate(std::u16string_view aText, TDateTime& aValue, const TFormatSettings& aSettings);

TDateTime StrToTime(std::u16string_view aText);
TDateTime StrToTime(std::u16string_view aText, const TFormatSettings& aSettings);
TDateTime StrToTimeDef(std::u16string_view aText, TDateTime aDefault);
TDateTime StrToTimeDef(std::u16string_view aText, TDateTime aDefault, const TFormatSettings& aSettings);
bool TryStrToTime(std::u16string_view aText, TDateTime& aValue);
bool TryStrToTime(std::u16string_view aText, TDateTime& aValue, const TFormatSettings& aSettings);

// A date optionally followed by a time, or a time alone.
TDateTime StrToDateTime(std::u16string_view aText);
TDateTime StrToDateTime(std::u16string_view aText, const TFormatSettings& aSettings);
TDateTime StrToDateTimeDef(std::u16string_view aText, TDateTime aDefault);
TDateTime StrToDateTimeDef(std::u16string_view aText, TDateTime aDefault, const TFormatSettings& aSettings);
bool TryStrToDateTime(std::u16string_view aText, TDateTime& aValue);
bool TryStrToDateTime(std::u16string_view aText, TDateTime& aValue, const TFormatSettings& aSettings);

namespace SysConst {
inline constexpr const Char* SDateEncodeError = u"Invalid argument to date encode";
inline constexpr const Char* STimeEncodeError = u"Invalid argument to time encode";
inline constexpr const Char* SInvalidDate = u"'%s' is not a valid date";
inline constexpr const Char* SInvalidTime = u"'%s' is not a valid time";
inline constexpr const Char* SInvalidDateTime = u"'%s' is not a valid date and time";
}  // namespace SysConst

}  // namespace quillary
