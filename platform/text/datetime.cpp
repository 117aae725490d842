/*
 * Converts day-count values to and from calendar fields and text, and supplies the current time.
 * Decoding goes through DateTimeToTimeStamp, which rounds to the millisecond once, so date and
 * time of one value agree. Formatting walks a format string and appends to one output, expanding
 * nested formats from the settings; parsing moves a scanner over the text and then hands the
 * numbers to the TryEncode functions for range checks. The clock pointer is the shared state here,
 * and it also affects parsing, since missing and two-digit years depend on the current year.
 */
#include "platform/text/datetime.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/base/exceptions.h"
#include "platform/base/strings.h"

namespace quillary {

namespace {

// Row 0 is a common year, row 1 a leap year; the column is the month less one, so a month must be
// checked before it is used as an index.
constexpr Word kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// Day number (1 January 0001 = 1) of 31 December 9999.
constexpr Integer kLastDay = 2958465 + DateDelta;

[[noreturn]] void InvalidOp() {
  throw EInvalidOp(String(SysConst::SInvalidOp));
}

}  // namespace

TTimeStamp DateTimeToTimeStamp(TDateTime aDateTime) {
  // This test has to come first: a NaN compares false with everything and would slip past the
  // range check below.
  if (!std::isfinite(aDateTime)) InvalidOp();
  // Rounded to the millisecond (halves to even) so that 23:59:59.9999 becomes the next midnight.
  const double ms = std::nearbyint(aDateTime * MSecsPerDay);
  // Converting a double beyond the Int64 range is undefined, so the size is checked before the
  // cast; 9.0e18 lies just below the limit of about 9.22e18.
  if (std::fabs(ms) > 9.0e18) InvalidOp();
  const Int64 total = static_cast<Int64>(ms);
  // For -1.25, total is -108000000, which divides to -1, so the day is 693593; the rest without
  // its sign is 21600000 ms, or 06:00.
  const Int64 days = total / MSecsPerDay + DateDelta;  // toward zero: the fraction keeps the day
  if (days > INT32_MAX || days < INT32_MIN) InvalidOp();
  TTimeStamp r;
  r.Date = static_cast<Integer>(days);
  r.Time = static_cast<Integer>((total < 0 ? -total : total) % MSecsPerDay);
  return r;
}

TDateTime TimeStampToDateTime(const TTimeStamp& aTimeStamp) {
  const double days = static_cast<double>(aTimeStamp.Date) - DateDelta;
  const double time = static_cast<double>(aTimeStamp.Time) / MSecsPerDay;
  // Before day zero the time moves the value away from zero, mirroring the split above: day 693593
  // with 21600000 ms gives -1 - 0.25 = -1.25.
  return days < 0 ? days - time : days + time;
}

bool IsLeapYear(Word aYear) {
  return aYear % 4 == 0 && (aYear % 100 != 0 || aYear % 400 == 0);
}

Word DaysInAMonth(Word aYear, Word aMonth) {
  if (aMonth < 1 || aMonth > 12) return 0;
  return kMonthDays[IsLeapYear(aYear) ? 1 : 0][aMonth - 1];
}

Word DaysInMonth(TDateTime aDateTime) {
  Word y, m, d;
  DecodeDate(aDateTime, y, m, d);
  // A date outside the decodable range arrives here as month 0, so the answer is 0.
  return DaysInAMonth(y, m);
}

bool TryEncodeDate(Word aYear, Word aMonth, Word aDay, TDateTime& aDate) {
  if (aYear < 1 || aYear > 9999 || aMonth < 1 || aMonth > 12) return false;
  const Word* table = kMonthDays[IsLeapYear(aYear) ? 1 : 0];
  if (aDay < 1 || aDay > table[aMonth - 1]) return false;
  Integer day = aDay;
  for (int m = 0; m < aMonth - 1; ++m) day += table[m];
  const Integer i = aYear - 1;
  // Counts the days of the i full years before this one, with their leap days, then shifts to the
  // 1899 base. For 1 January 1900, i is 1899: 693135 + 474 - 18 + 4 + 1 - 693594 = 2. aDate is
  // written only on success.
  aDate = static_cast<TDateTime>(i * 365 + i / 4 - i / 100 + i / 400 + day - DateDelta);
  return true;
}

TDateTime EncodeDate(Word aYear, Word aMonth, Word aDay) {
  TDateTime r;
  if (!TryEncodeDate(aYear, aMonth, aDay, r)) throw EConvertError(String(SysConst::SDateEncodeError));
  return r;
}

bool TryEncodeTime(Word aHour, Word aMin, Word aSec, Word aMSec, TDateTime& aTime) {
  if (aHour >= HoursPerDay || aMin >= MinsPerHour || aSec >= SecsPerMin || aMSec >= MSecsPerSec) return false;
  // The range check above keeps this at 86399999 or less, which fits an Integer. 13:30 is 48600000
  // ms, or 0.5625 of a day.
  const Integer ms = aHour * 3600000 + aMin * 60000 + aSec * 1000 + aMSec;
  aTime = static_cast<TDateTime>(ms) / MSecsPerDay;
  return true;
}

TDateTime EncodeTime(Word aHour, Word aMin, Word aSec, Word aMSec) {
  TDateTime r;
  if (!TryEncodeTime(aHour, aMin, aSec, aMSec, r)) throw EConvertError(String(SysConst::STimeEncodeError));
  return r;
}

bool TryEncodeDateTime(Word aYear, Word aMonth, Word aDay, Word aHour, Word aMin, Word aSec, Word aMSec,
                       TDateTime& aValue) {
  TDateTime date, time;
  if (!TryEncodeDate(aYear, aMonth, aDay, date) || !TryEncodeTime(aHour, aMin, aSec, aMSec, time))
    return false;
  // On a negative date the time is subtracted, since the fraction counts forward from midnight
  // whatever the sign: 29 December 1899 at 06:00 is -1 - 0.25. A plain sum would name another
  // moment.
  aValue = date < 0 ? date - time : date + time;
  return true;
}

TDateTime EncodeDateTime(Word aYear, Word aMonth, Word aDay, Word aHour, Word aMin, Word aSec, Word aMSec) {
  TDateTime date = EncodeDate(aYear, aMonth, aDay);
  TDateTime time = EncodeTime(aHour, aMin, aSec, aMSec);
  return date < 0 ? date - time : date + time;
}

// The result tells whether the year is a leap year, not whether decoding worked: an ordinary
// common year also gives false. Callers that need to detect a date out of range must look for a
// zero year, month or day.
bool DecodeDateFully(TDateTime aDate, Word& aYear, Word& aMonth, Word& aDay, Word& aDOW) {
  constexpr Integer D1 = 365;
  constexpr Integer D4 = D1 * 4 + 1;
  constexpr Integer D100 = D4 * 25 - 1;
  constexpr Integer D400 = D100 * 4 + 1;
  Integer t = DateTimeToTimeStamp(aDate).Date;
  if (t <= 0 || t > kLastDay) {
    aYear = aMonth = aDay = aDOW = 0;
    return false;
  }
  // Day 1 is a Monday, so 1 % 7 + 1 gives 2, and day 7 gives 1 for Sunday. This must be taken
  // before t is made zero-based.
  aDOW = static_cast<Word>(t % 7 + 1);
  --t;
  Integer y = 1;
  // Takes off whole 400-year cycles of 146097 days, after which t is the zero-based day within one
  // cycle.
  while (t >= D400) {
    t -= D400;
    y += 400;
  }
  Integer i = t / D100, d = t % D100;
  // The fourth century of a cycle is one day longer than D100, so its last day divides to 4. With
  // t = 146096, i = 4 and d = 0 are turned back into i = 3 and d = 36524, which leads to 31
  // December of year 400 rather than to year 401.
  if (i == 4) {
    --i;
    d += D100;
  }
  y += i * 100;
  i = d / D4;
  d = d % D4;
  y += i * 4;
  i = d / D1;
  d = d % D1;
  // The same correction for the last day of a leap year: 1460 / 365 is 4 with rest 0, and becomes
  // the fourth year with day index 365.
  if (i == 4) {
    --i;
    d += D1;
  }
  y += i;
  const bool leap = IsLeapYear(static_cast<Word>(y));
  const Word* table = kMonthDays[leap ? 1 : 0];
  Integer m = 0;
  // d is below the length of the year, so the loop stops within the twelve months. Day index 59
  // leaves 28 after January: that is 1 March in a common year and 29 February in a leap year.
  while (d >= table[m]) {
    d -= table[m];
    ++m;
  }
  aYear = static_cast<Word>(y);
  aMonth = static_cast<Word>(m + 1);
  aDay = static_cast<Word>(d + 1);
  return leap;
}

void DecodeDate(TDateTime aDate, Word& aYear, Word& aMonth, Word& aDay) {
  Word dow;
  DecodeDateFully(aDate, aYear, aMonth, aDay, dow);
}

void DecodeTime(TDateTime aTime, Word& aHour, Word& aMin, Word& aSec, Word& aMSec) {
  // Time carries no sign, so a negative value decodes to a normal time of day: -1.25 gives 06:00.
  const Integer ms = DateTimeToTimeStamp(aTime).Time;
  aHour = static_cast<Word>(ms / 3600000);
  aMin = static_cast<Word>(ms / 60000 % 60);
  aSec = static_cast<Word>(ms / 1000 % 60);
  aMSec = static_cast<Word>(ms % 1000);
}

void DecodeDateTime(TDateTime aValue, Word& aYear, Word& aMonth, Word& aDay, Word& aHour, Word& aMin,
                    Word& aSec, Word& aMSec) {
  // Both calls round in the same way, so a value a fraction of a millisecond before midnight gives
  // the next day together with 00:00:00.000, not a mix of the two days.
  DecodeDate(aValue, aYear, aMonth, aDay);
  DecodeTime(aValue, aHour, aMin, aSec, aMSec);
}

Word DayOfWeek(TDateTime aDate) {
  const Integer t = DateTimeToTimeStamp(aDate).Date;
  // The second remainder keeps days before year 1 in range: for t = -1, -1 % 7 is -1, then 6, and
  // the result is 7 for Saturday.
  return static_cast<Word>((t % 7 + 7) % 7 + 1);
}

// ---- clock ----

TDateTime TSystemClock::Now() const {
  using namespace std::chrono;
  const auto now = system_clock::now();
  // Seconds and milliseconds come from this single reading, so they belong to the same instant.
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  TDateTime r;
  // The seconds are wrapped because tm_sec may be 60 in a leap second, which the encoder would
  // refuse. If encoding fails all the same, the result is 0, that is 30 December 1899.
  if (!TryEncodeDateTime(static_cast<Word>(local.tm_year + 1900), static_cast<Word>(local.tm_mon + 1),
                         static_cast<Word>(local.tm_mday), static_cast<Word>(local.tm_hour),
                         static_cast<Word>(local.tm_min), static_cast<Word>(local.tm_sec % 60),
                         static_cast<Word>(ms % 1000), r))
    return 0;
  return r;
}

namespace {

// Null stands for the system clock. The pointer is not owned; nothing here deletes the clock it
// names.
std::atomic<TClock*> gClock{nullptr};

TClock& SystemClockInstance() {
  // Built on first use, so code that asks for the time during static initialization still finds a
  // constructed clock.
  static TSystemClock clock;
  return clock;
}

}  // namespace

TClock& Clock() {
  // The acquire pairs with the release in SetClock: a thread that sees a new pointer also sees the
  // clock object as it was set up beforehand.
  TClock* c = gClock.load(std::memory_order_acquire);
  return c ? *c : SystemClockInstance();
}

TClock* SetClock(TClock* aClock) {
  // The raw pointer is answered, null included, so handing it back to SetClock restores the system
  // clock as well. Nested scopes must therefore end in the reverse order of their creation.
  TClock* previous = gClock.exchange(aClock, std::memory_order_acq_rel);
  return previous;
}

TDateTime Now() {
  return Clock().Now();
}

TDateTime Date() {
  // Cutting toward zero, not down, keeps the day of negative values: -1.25 gives -1, where
  // rounding down would give -2.
  return std::trunc(Now());
}

TDateTime Time() {
  // The clock is read once; two readings could fall on either side of midnight and give a wrong
  // difference.
  const TDateTime now = Now();
  return std::fabs(now - std::trunc(now));
}

Word CurrentYear() {
  Word y, m, d;
  DecodeDate(Now(), y, m, d);
  return y;
}

// ---- formatting ----

namespace {

// Only a to z are changed, so format tokens do not depend on the locale.
Char UpperAscii(Char c) {
  return (c >= u'a' && c <= u'z') ? static_cast<Char>(c - 32) : c;
}

// The prefix must be given in upper case, since only the text is converted. pos must not exceed
// the size of s, or the unsigned subtraction would wrap.
bool StartsWithIgnoringCase(std::u16string_view s, size_t pos, std::u16string_view prefix) {
  if (s.size() - pos < prefix.size()) return false;
  for (size_t k = 0; k < prefix.size(); ++k)
    if (UpperAscii(s[pos + k]) != prefix[k]) return false;
  return true;
}

// Formats one value into FOut, which nested formats share, so their text lands in place. The
// settings are held by reference and must outlive the formatter.
class DateTimeFormatter {
 public:
  DateTimeFormatter(TDateTime aValue, const TFormatSettings& aSettings)
      : FValue(aValue), FSettings(aSettings) {}

  // Nested formats (c, ddddd, t...) expand one level deep, so a record whose formats name each
  // other cannot recurse without end.
  void Append(std::u16string_view aFormat) {
    // The caller's format runs as level 1 and a format it names as level 2; anything that one
    // names in turn adds no text.
    if (FLevel >= 2) return;
    ++FLevel;
    Run(aFormat);
    --FLevel;
  }

  String& Result() { return FOut; }

 private:
  TDateTime FValue;
  const TFormatSettings& FSettings;
  String FOut;
  int FLevel = 0;

  void Number(Integer aValue, size_t aDigits) {
    String s = IntToStr(aValue);
    // The width is a minimum: 5 with two digits gives "05", while 123 with one digit stays "123".
    if (s.size() < aDigits) s.insert(0, aDigits - s.size(), u'0');
    FOut += s;
  }

  template <size_t N>
  void Name(const std::array<String, N>& aNames, Word aIndex) {
    // Names are counted from 1. The month 0 of a date that could not be decoded writes nothing
    // instead of reading outside the array.
    if (aIndex >= 1 && aIndex <= N) FOut += aNames[aIndex - 1];
  }

  void Run(std::u16string_view f) {
    // The fields are decoded on first need and kept for the rest of this run. They are local, like
    // the 12-hour flag and the last token, so a nested format starts afresh and leaves the outer
    // one unchanged.
    Word year = 0, month = 0, day = 0, hour = 0, min = 0, sec = 0, msec = 0;
    bool haveDate = false, haveTime = false, use12Hour = false;
    auto getDate = [&] {
      if (!haveDate) {
        DecodeDate(FValue, year, month, day);
        haveDate = true;
      }
    };
    auto getTime = [&] {
      if (!haveTime) {
        DecodeTime(FValue, hour, min, sec, msec);
        haveTime = true;
      }
    };
    Char lastToken = u' ';
    size_t i = 0;
    const size_t n = f.size();
    while (i < n) {
      const Char starter = f[i++];
      Char token = UpperAscii(starter);
      if (token >= u'A' && token <= u'Z') {
        // Separators do not touch lastToken, so the mm in "hh:mm" still follows H and means
        // minutes. It is then stored as N, so a further mm in "hh:mm mm" is the month again.
        if (token == u'M' && lastToken == u'H') token = u'N';
        lastToken = token;
      }
      // Length of the run of the same character (exact case) that starts the token.
      auto count = [&]() -> size_t {
        const size_t start = i;
        while (i < n && f[i] == starter) ++i;
        // i already stands behind the first character, hence the 1: for "yyyy", start is 1 and i
        // ends at 4, giving 4.
        return i - start + 1;
      };
      switch (token) {
        case u'Y': {
          const size_t c = count();
          getDate();
          // 2005 gives "05" for y or yy, and "2005" for three letters or more.
          if (c <= 2)
            Number(year % 100, 2);
          else
            Number(year, 4);
          break;
        }
        case u'M': {
          const size_t c = count();
          getDate();
          if (c <= 2)
            Number(month, c);
          else if (c == 3)
            Name(FSettings.ShortMonthNames, month);
          else
            Name(FSettings.LongMonthNames, month);
          break;
        }
        case u'D': {
          const size_t c = count();
          if (c <= 2) {
            getDate();
            Number(day, c);
          } else if (c == 3) {
            Name(FSettings.ShortDayNames, DayOfWeek(FValue));
          } else if (c == 4) {
            Name(FSettings.LongDayNames, DayOfWeek(FValue));
          } else if (c == 5) {
            Append(FSettings.ShortDateFormat);
          } else {
            Append(FSettings.LongDateFormat);
          }
          break;
        }
        case u'H': {
          size_t c = count();
          getTime();
          // A 12-hour marker later in the format (before the next hour) applies to this hour.
          bool quoted = false;
          // Looks ahead without moving i. Quoted text is passed over, and the search ends at the
          // first unquoted a, marker or not, or at the next h. In "h:nn am/pm" the marker is found
          // while the hour is still to be written, so 13:30 begins with 1.
          for (size_t p = i; p < n; ++p) {
            const Char ch = f[p];
            if (ch == u'\'' || ch == u'"') {
              quoted = !quoted;
            } else if (!quoted && (ch == u'a' || ch == u'A')) {
              if (StartsWithIgnoringCase(f, p, u"AM/PM") || StartsWithIgnoringCase(f, p, u"A/P") ||
                  StartsWithIgnoringCase(f, p, u"AMPM"))
                use12Hour = true;
              break;
            } else if (ch == u'h' || ch == u'H') {
              break;
            }
          }
          Word h = hour;
          // Midnight becomes 12, noon stays 12 and 13 becomes 1.
          if (use12Hour) {
            if (h == 0)
              h = 12;
            else if (h > 12)
              h -= 12;
          }
          Number(h, c > 2 ? 2 : c);
          break;
        }
        case u'N':
        case u'S': {
          const size_t c = count();
          getTime();
          Number(token == u'N' ? min : sec, c > 2 ? 2 : c);
          break;
        }
        case u'Z': {
          const size_t c = count();
          getTime();
          // This is a count of milliseconds, not a decimal fraction: 5 ms is "5" with z and "005"
          // with zzz.
          Number(msec, c > 3 ? 3 : c);
          break;
        }
        case u'T': {
          const size_t c = count();
          Append(c == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat);
          break;
        }
        case u'C': {
          count();
          Append(FSettings.ShortDateFormat);
          getTime();
          // The fields are already rounded, so a value that rounds to midnight is written as a
          // date alone.
          if (hour != 0 || min != 0 || sec != 0 || msec != 0) {
            FOut += u' ';
            Append(FSettings.LongTimeFormat);
          }
          break;
        }
        case u'A': {
          // i has moved past the letter, so p steps back to it; the branches below set i behind
          // the whole marker.
          const size_t p = i - 1;
          if (StartsWithIgnoringCase(f, p, u"AM/PM")) {
            getTime();
            // The two letters are copied from the format itself, which keeps their case: from
            // 12:00 on, "am/pm" yields the "pm" at p + 3.
            FOut += f.substr(hour >= 12 ? p + 3 : p, 2);
            i = p + 5;
            use12Hour = true;
          } else if (StartsWithIgnoringCase(f, p, u"A/P")) {
            getTime();
            FOut += f[hour >= 12 ? p + 2 : p];
            i = p + 3;
            use12Hour = true;
          } else if (StartsWithIgnoringCase(f, p, u"AMPM")) {
            getTime();
            FOut += hour < 12 ? FSettings.TimeAMString : FSettings.TimePMString;
            i = p + 4;
            use12Hour = true;
          } else if (StartsWithIgnoringCase(f, p, u"AAAA")) {
            // Tested before the three-letter form, which would also match here and leave one
            // letter over.
            Name(FSettings.LongDayNames, DayOfWeek(FValue));
            i = p + 4;
          } else if (StartsWithIgnoringCase(f, p, u"AAA")) {
            Name(FSettings.ShortDayNames, DayOfWeek(FValue));
            i = p + 3;
          } else {
            FOut += starter;
          }
          break;
        }
        case u'/':
          if (FSettings.DateSeparator != 0) FOut += FSettings.DateSeparator;
          break;
        case u':':
          if (FSettings.TimeSeparator != 0) FOut += FSettings.TimeSeparator;
          break;
        case u'\'':
        case u'"': {
          // The text runs to the next quote of the same kind, so the other kind can stand inside
          // it. Without a closing quote the rest of the format is literal.
          const size_t start = i;
          while (i < n && f[i] != starter) ++i;
          FOut += f.substr(start, i - start);
          if (i < n) ++i;
          break;
        }
        default:
          FOut += starter;
      }
    }
  }
};

}  // namespace

String FormatDateTime(std::u16string_view aFormat, TDateTime aDateTime, const TFormatSettings& aSettings) {
  DateTimeFormatter f(aDateTime, aSettings);
  f.Append(aFormat.empty() ? std::u16string_view(u"C") : aFormat);
  // Result answers a reference, so the move is needed to hand over the text without copying it;
  // the formatter ends here.
  return std::move(f.Result());
}

String FormatDateTime(std::u16string_view aFormat, TDateTime aDateTime) {
  return FormatDateTime(aFormat, aDateTime, FormatSettings());
}

String DateToStr(TDateTime aDate, const TFormatSettings& aSettings) {
  // Five d's expand the short date format as a nested format, so that format may use d, m and y
  // tokens but not lead to a further format.
  return FormatDateTime(u"ddddd", aDate, aSettings);
}
String DateToStr(TDateTime aDate) {
  return DateToStr(aDate, FormatSettings());
}

String TimeToStr(TDateTime aTime, const TFormatSettings& aSettings) {
  return FormatDateTime(u"tt", aTime, aSettings);
}
String TimeToStr(TDateTime aTime) {
  return TimeToStr(aTime, FormatSettings());
}

String DateTimeToStr(TDateTime aDateTime, const TFormatSettings& aSettings) {
  // The empty format selects "C", so a value at midnight has no time part; TryStrToDateTime
  // accepts such a date alone.
  return FormatDateTime(u"", aDateTime, aSettings);
}
String DateTimeToStr(TDateTime aDateTime) {
  return DateTimeToStr(aDateTime, FormatSettings());
}

// ---- parsing ----

namespace {

enum class DateOrder { MDY, DMY, YMD };

// The order is that of the first of y, m or d in the short date format.
DateOrder GetDateOrder(std::u16string_view aFormat) {
  // "dd/mm/yyyy" meets d first and gives DMY, "yyyy-mm-dd" gives YMD; a format with none of the
  // three letters counts as MDY.
  for (Char c : aFormat) {
    switch (UpperAscii(c)) {
      case u'Y':
        return DateOrder::YMD;
      case u'M':
        return DateOrder::MDY;
      case u'D':
        return DateOrder::DMY;
      default:
        break;
    }
  }
  return DateOrder::MDY;
}

// Reads numbers, separators and words from left to right, with FPos as the only moving state. A
// failed step may still have skipped blanks, and a failed scan may have read part of the text, so
// a fresh attempt needs a new scanner.
class DateTimeScanner {
 public:
  DateTimeScanner(std::u16string_view aText, const TFormatSettings& aSettings)
      : FText(aText), FSettings(aSettings) {}

  size_t FPos = 0;
  bool AtEnd() const { return FPos >= FText.size(); }

  void Blanks() {
    while (FPos < FText.size() && FText[FPos] == u' ') ++FPos;
  }

  bool Char_(Char aChar) {
    Blanks();
    if (FPos < FText.size() && FText[FPos] == aChar) {
      ++FPos;
      return true;
    }
    return false;
  }

  // Digits up to a value of four digits; the rest is left for the next step.
  bool Number(Word& aNumber, size_t& aDigits) {
    Blanks();
    size_t p = FPos;
    Word v = 0;
    // Stopping once v reaches 1000 keeps it at 9999 or less, within a Word: "19951" reads 1995 and
    // leaves the 1. Leading zeros do not raise v, so the digit count may exceed four.
    while (p < FText.size() && FText[p] >= u'0' && FText[p] <= u'9' && v < 1000) {
      v = static_cast<Word>(v * 10 + (FText[p] - u'0'));
      ++p;
    }
    if (p == FPos) return false;
    aDigits = p - FPos;
    FPos = p;
    aNumber = v;
    return true;
  }

  bool Symbol(std::u16string_view aSymbol) {
    // An empty text would match anywhere without reading anything, and a record without an AM text
    // would then mark every time as AM.
    if (aSymbol.empty()) return false;
    Blanks();
    if (FText.size() - FPos < aSymbol.size()) return false;
    if (!AnsiSameText(aSymbol, FText.substr(FPos, aSymbol.size()))) return false;
    FPos += aSymbol.size();
    return true;
  }

  bool ScanDate(TDateTime& aDate) {
    const DateOrder order = GetDateOrder(FSettings.ShortDateFormat);
    Word n1, n2, n3, y, m, d;
    size_t l1, l2, l3;
    if (!(Number(n1, l1) && Char_(FSettings.DateSeparator) && Number(n2, l2))) return false;
    // A second separator commits to three numbers; if no number follows, the date is refused
    // instead of falling back to the form without a year.
    if (Char_(FSettings.DateSeparator)) {
      if (!Number(n3, l3)) return false;
      size_t yearDigits;
      switch (order) {
        case DateOrder::MDY:
          y = n3, yearDigits = l3, m = n1, d = n2;
          break;
        case DateOrder::DMY:
          y = n3, yearDigits = l3, m = n2, d = n1;
          break;
        default:
          y = n1, yearDigits = l1, m = n2, d = n3;
          break;
      }
      // The count of digits typed decides, not the value: "95" goes through the window, "0095" is
      // the year 95.
      if (yearDigits <= 2) {
        const Integer window = FSettings.TwoDigitYearCenturyWindow;
        const Integer base = static_cast<Integer>(CurrentYear()) - window;
        // With the current year 2024 and a window of 50, base is 1974: 95 becomes 1995, while 30
        // becomes 1930, lies below base and moves to 2030. With a window of 0 the year stays in
        // the current century.
        Integer year = y + base / 100 * 100;
        if (window > 0 && year < base) year += 100;
        if (year < 0 || year > 9999) return false;
        y = static_cast<Word>(year);
      }
    } else {
      y = CurrentYear();
      // Without a year, YMD leaves month before day, just as MDY does.
      if (order == DateOrder::DMY)
        d = n1, m = n2;
      else
        m = n1, d = n2;
    }
    // Accepts a closing separator after three numbers, as in "4.3.1995.". The blanks are then
    // skipped so that AtEnd can hold.
    Char_(FSettings.DateSeparator);
    Blanks();
    return TryEncodeDate(y, m, d, aDate);
  }

  bool ScanTime(TDateTime& aTime) {
    // Answers the hours to add, 0 or 12, or -1 without a marker. The texts of the settings are
    // tried before the plain AM and PM.
    auto marker = [&]() -> int {
      if (Symbol(FSettings.TimeAMString) || Symbol(u"AM")) return 0;
      if (Symbol(FSettings.TimePMString) || Symbol(u"PM")) return 12;
      return -1;
    };
    int baseHour = marker();
    if (baseHour >= 0) Blanks();
    Word hour, min = 0, sec = 0, msec = 0;
    size_t digits;
    if (!Number(hour, digits)) return false;
    if (Char_(FSettings.TimeSeparator)) {
      if (!Number(min, digits)) return false;
      if (Char_(FSettings.TimeSeparator)) {
        if (!Number(sec, digits)) return false;
        // The digits are taken as a whole number of milliseconds, so ".5" is 5 ms. A missing
        // separator is fine, but one without digits is refused.
        if (Char_(FSettings.DecimalSeparator) && !Number(msec, digits)) return false;
      }
    }
    // Only looked for when none stood in front; a second marker stays unread and makes the
    // callers' end check fail.
    if (baseHour < 0) baseHour = marker();
    if (baseHour >= 0) {
      // With a marker the hour must be 1 to 12: 12 AM becomes 0, 12 PM is 0 + 12 = 12, and 1 PM is
      // 13.
      if (hour == 0 || hour > 12) return false;
      if (hour == 12) hour = 0;
      hour = static_cast<Word>(hour + baseHour);
    }
    Blanks();
    return TryEncodeTime(hour, min, sec, msec, aTime);
  }

 private:
  std::u16string_view FText;
  const TFormatSettings& FSettings;
};

}  // namespace

bool TryStrToDate(std::u16string_view aText, TDateTime& aValue, const TFormatSettings& aSettings) {
  DateTimeScanner s(aText, aSettings);
  TDateTime d;
  // Text left over after the date is a failure too. The local d keeps aValue unchanged in both
  // cases.
  if (!s.ScanDate(d) || !s.AtEnd()) return false;
  aValue = d;
  return true;
}
bool TryStrToDate(std::u16string_view aText, TDateTime& aValue) {
  return TryStrToDate(aText, aValue, FormatSettings());
}

TDateTime StrToDate(std::u16string_view aText, const TFormatSettings& aSettings) {
  TDateTime r;
  if (!TryStrToDate(aText, r, aSettings)) throw EConvertError(SysConst::SInvalidDate, {String(aText)});
  return r;
}
TDateTime StrToDate(std::u16string_view aText) {
  return StrToDate(aText, FormatSettings());
}

TDateTime StrToDateDef(std::u16string_view aText, TDateTime aDefault, const TFormatSettings& aSettings) {
  TDateTime r;
  // r is read only after success, so it needs no starting value; unreadable text gives the default
  // without raising.
  return TryStrToDate(aText, r, aSettings) ? r : aDefault;
}
TDateTime StrToDateDef(std::u16string_view aText, TDateTime aDefault) {
  return StrToDateDef(aText, aDefault, FormatSettings());
}

bool TryStrToTime(std::u16string_view aText, TDateTime& aValue, const TFormatSettings& aSettings) {
  DateTimeScanner s(aText, aSettings);
  TDateTime t;
  if (!s.ScanTime(t) || !s.AtEnd()) return false;
  aValue = t;
  return true;
}
bool TryStrToTime(std::u16string_view aText, TDateTime& aValue) {
  return TryStrToTime(aText, aValue, FormatSettings());
}

TDateTime StrToTime(std::u16string_view aText, const TFormatSettings& aSettings) {
  TDateTime r;
  if (!TryStrToTime(aText, r, aSettings)) throw EConvertError(SysConst::SInvalidTime, {String(aText)});
  return r;
}
TDateTime StrToTime(std::u16string_view aText) {
  return StrToTime(aText, FormatSettings());
}

TDateTime StrToTimeDef(std::u16string_view aText, TDateTime aDefault, const TFormatSettings& aSettings) {
  TDateTime r;
  return TryStrToTime(aText, r, aSettings) ? r : aDefault;
}
TDateTime StrToTimeDef(std::u16string_view aText, TDateTime aDefault) {
  return StrToTimeDef(aText, aDefault, FormatSettings());
}

bool TryStrToDateTime(std::u16string_view aText, TDateTime& aValue, const TFormatSettings& aSettings) {
  DateTimeScanner s(aText, aSettings);
  // time starts at 0 so that a date alone means its midnight.
  TDateTime date, time = 0;
  // The whole text must be read: a date followed by anything but a time is refused.
  if (s.ScanDate(date) && (s.AtEnd() || (s.ScanTime(time) && s.AtEnd()))) {
    aValue = date < 0 ? date - time : date + time;
    return true;
  }
  // The text is read again from its start by a new scanner, because the failed date attempt has
  // moved FPos. For "13:30" with "/" as the date separator, the date fails after 13 and the time
  // is found here.
  return TryStrToTime(aText, aValue, aSettings);
}
bool TryStrToDateTime(std::u16string_view aText, TDateTime& aValue) {
  return TryStrToDateTime(aText, aValue, FormatSettings());
}

TDateTime StrToDateTime(std::u16string_view aText, const TFormatSettings& aSettings) {
  TDateTime r;
  if (!TryStrToDateTime(aText, r, aSettings))
    throw EConvertError(SysConst::SInvalidDateTime, {String(aText)});
  return r;
}
TDateTime StrToDateTime(std::u16string_view aText) {
  return StrToDateTime(aText, FormatSettings());
}

TDateTime StrToDateTimeDef(std::u16string_view aText, TDateTime aDefault, const TFormatSettings& aSettings) {
  TDateTime r;
  return TryStrToDateTime(aText, r, aSettings) ? r : aDefault;
}
TDateTime StrToDateTimeDef(std::u16string_view aText, TDateTime aDefault) {
  return StrToDateTimeDef(aText, aDefault, FormatSettings());
}

}  // namespace quillary
