/*
 * Turns report values and system variables into display text, and offers the format choices that
 * go with each data type. The free functions kwFormat and kwGetDisplayFormats forward to the
 * object behind gcDisplayFormat, so they give an empty text or leave the list untouched until
 * InitializeKwDisplayFormat has run and after FinalizeKwDisplayFormat. The constant tables feed
 * the lists, and a format chosen from them can be passed to Format as it stands. The variable and
 * event mappings further down are plain lookups that do not use gcDisplayFormat.
 */
#include "core/kwDisplayFormat.h"

#include "core/kwUtilsFormat.h"
#include "core/kwUtilsLanguage.h"
#include "platform/base/strings.h"
#include "platform/classes/stringlist.h"
#include "platform/text/datetime.h"
#include "platform/text/mask.h"
#include "platform/text/numbers.h"
#include "platform/text/variant.h"

namespace quillary {

TkwDisplayFormatClass gcDisplayFormat = nullptr;

namespace {

struct TFormatEntry {
  const Char* Sample;
  const Char* Format;
};

// The part before the semicolon is written for true and the part after it for false, so "OK;"
// shows nothing for false and ";Not OK" shows nothing for true.
const TFormatEntry kBooleanFormats[] = {
    {u"Yes", u"Yes;No"}, {u"Y", u"Y;N"},      {u"True", u"True;False"}, {u"T", u"T;F"},
    {u"OK", u"OK;"},     {u"Done", u"Done;"}, {u"", u";Not OK"},        {u"", u";Not Done"},
};

// The samples show 4 March 1995; two of them end in a blank.
const TFormatEntry kDateFormats[] = {
    {u"3/4/95", u"m/d/yy"},
    {u"03/04/95", u"mm/dd/yy"},
    {u"03/04/1995", u"mm/dd/yyyy"},
    {u"4-Mar-95 ", u"d-mmm-yy"},
    {u"04-Mar-95 ", u"dd-mmm-yy"},
    {u"March 4, 1995", u"mmmm d, yyyy"},
    {u"3/4", u"m/d"},
    {u"Mar-95", u"mmm-yy"},
    {u"March-95", u"mmmm-yy"},
};

// Minutes are written nn because m stands for the month in a date format. AM/PM in a format
// switches h to the 12-hour clock, so 13:30 shows as 1:30 PM.
const TFormatEntry kTimeFormats[] = {
    {u"1:30 PM", u"h:nn AM/PM"},
    {u"13:30", u"h:nn"},
    {u"1:30:55 PM", u"h:nn:ss AM/PM"},
    {u"13:30:55", u"h:nn:ss"},
};

const TFormatEntry kDateTimeFormats[] = {
    {u"3/4/95 1:30:55 PM", u"m/d/yy h:nn:ss AM/PM"},
    {u"3/4/95 13:30:55", u"m/d/yy h:nn:ss"},
};

// The section after the semicolon formats negative numbers and must bring its own sign or
// parentheses, which is why the samples are negative. The dollar sign is a placeholder that Format
// swaps for the configured currency string.
const TFormatEntry kNumericFormats[] = {
    {u"-1,234", u"#,0;-#,0"},
    {u"-1,234.40", u"#,0.00;-#,0.00"},
    {u"(1,234.40)", u"#,0.00;(#,0.00)"},
    {u"($1,234.40)", u"$#,0.00;($#,0.00)"},
    {u"-$1,234.40", u"$#,0.00;-$#,0.00"},
    {u"-$1,234", u"$#,0;-$#,0"},
    {u"($1,234)", u"$#,0;($#,0)"},
    {u"-1234 %", u"0 %"},
    {u"-1234.40 %", u"0.00 %"},
};

// Edit masks; each ends in its blank-character field, a blank.
const TFormatEntry kStringFormats[] = {
    {u"Phone", u"!\\(999\\)\\ 000\\-0000;0; "},   {u"Extension", u"!99999;0; "},
    {u"Social Security", u"000\\-00\\-0000;0; "}, {u"Short Zip Code", u"00000;0; "},
    {u"Long Zip Code", u"00000\\-9999;0; "},      {u"Date", u"!99/99/00;0; "},
    {u"Long Time", u"!90:00:00\\ >LL;0; "},       {u"Short Time", u"!90:00;0; "},
};

// Taking the table by array reference lets the compiler supply its length. Entries are appended
// without clearing, so one list can be filled from several tables.
template <size_t N>
void AddEntries(TStrings& aList, const TFormatEntry (&aEntries)[N]) {
  for (const TFormatEntry& e : aEntries) aList.Add(String(e.Sample) + kwDisplayFormatSeparator + e.Format);
}

// Shared by Format and GetDisplayFormats, so a type added here is both formatted as a number and
// offered the numeric formats.
bool IsNumeric(TkwDataType aDataType) {
  switch (aDataType) {
    case dtInteger:
    case dtSingle:
    case dtDouble:
    case dtExtended:
    case dtCurrency:
    case dtLargeInt:
    case dtLongint:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The static local is built once and never deleted, so class references taken from it stay valid
// even after gcDisplayFormat is reset.
TkwDisplayFormatClass TkwDisplayFormat::Instance() {
  static const TkwDisplayFormat* instance = new TkwDisplayFormat();  // lives for the whole process
  return instance;
}

// Copies the format character by character while tracking which kind of quote is open; a quote of
// the other kind inside a section is ordinary text. With the currency string EUR, $#,0;($#,0)
// becomes "EUR"#,0;("EUR"#,0).
String TkwDisplayFormat::ReplaceCurrencySymbol(const String& aDisplayFormat) const {
  const String& currency = kwFormatSettings().CurrencyString;
  String result;
  bool inDouble = false;
  bool inSingle = false;
  for (Char c : aDisplayFormat) {
    if (c == u'"' && !inSingle)
      inDouble = !inDouble;
    else if (c == u'\'' && !inDouble)
      inSingle = !inSingle;
    else if (c == u'$' && !inDouble && !inSingle) {
      // The quotes keep letters of the currency string from being read as format characters, such
      // as the E of an exponent.
      result += u'"';
      result += currency;
      result += u'"';
      continue;
    }
    result += c;
  }
  return result;
}

String TkwDisplayFormat::Format(const String& aDisplayFormat, TkwDataType aDataType,
                                const Variant& aValue) const {
  // Tested before the switch so that Null gives an empty text for each data type and never reaches
  // a conversion.
  if (VarIsNull(aValue)) return String();
  const TFormatSettings& settings = kwFormatSettings();
  switch (aDataType) {
    case dtBoolean: {
      // A value that is not really a boolean is written as it is, since there is no true or false
      // to choose a part by.
      if (aDisplayFormat.empty() || VarType(aValue) != varBoolean) return VarToStr(aValue);
      size_t split = aDisplayFormat.find(u';');
      // Without a semicolon the whole format is the text for true and false gives an empty text;
      // "Yes;No" splits into "Yes" and "No".
      if (aValue.AsBoolean()) return aDisplayFormat.substr(0, split);
      return split == String::npos ? String() : aDisplayFormat.substr(split + 1);
    }
    case dtDate:
      return FormatDateTime(aDisplayFormat.empty() ? settings.ShortDateFormat : aDisplayFormat,
                            aValue.AsDateTime());
    case dtTime:
      return FormatDateTime(aDisplayFormat.empty() ? settings.LongTimeFormat : aDisplayFormat,
                            aValue.AsDateTime());
    case dtDateTime:
      // The format "c" writes the short date followed by the long time, both from the platform's
      // settings.
      return FormatDateTime(aDisplayFormat.empty() ? String(u"c") : aDisplayFormat, aValue.AsDateTime());
    case dtChar:
    case dtString:
    case dtMemo:
    case dtGUID: {
      String text = VarToStr(aValue);
      // The text is expected without the mask's literals when the mask's second field is 0: the
      // Social Security mask turns 123456789 into 123-45-6789.
      return aDisplayFormat.empty() ? text : FormatMaskText(aDisplayFormat, text);
    }
    default:
      break;
  }
  // What is left must be numeric; other data types give an empty text whatever the value.
  if (!IsNumeric(aDataType)) return String();
  String format = aDisplayFormat;
  // With "$" as the currency string the format is already right and is used unchanged.
  if (format.find(u'$') != String::npos && settings.CurrencyString != u"$")
    format = ReplaceCurrencySymbol(format);
  // Currency is formatted from its own type, so a format is not applied to a value that went
  // through a binary floating-point number first.
  if (aDataType == dtCurrency) {
    Currency value = aValue.AsCurrency();
    if (!format.empty()) return FormatCurr(format, value);
    // The cast comes before the division so that the scaled value keeps its decimals.
    return FloatToStrF(static_cast<Extended>(value.Value) / Currency::Scale, ffCurrency, 15,
                       settings.CurrencyDecimals);
  }
  Extended value = aValue.AsDouble();
  if (!format.empty()) return FormatFloat(format, value);
  return FloatToStrF(value, ffGeneral, 15, 0);
}

// The list is cleared before the type is looked at, so a type with no formats, such as dtMemo,
// ends with an empty list and no leftovers from an earlier call.
void TkwDisplayFormat::GetDisplayFormats(TkwDataType aDataType, TStrings* aFormatList) const {
  if (!aFormatList) return;
  aFormatList->Clear();
  switch (aDataType) {
    case dtBoolean:
      AddEntries(*aFormatList, kBooleanFormats);
      break;
    case dtDate:
      AddEntries(*aFormatList, kDateFormats);
      break;
    case dtTime:
      AddEntries(*aFormatList, kTimeFormats);
      break;
    case dtDateTime:
      // The combined formats come first, then the date-only ones, which are equally valid for a
      // date with a time.
      AddEntries(*aFormatList, kDateTimeFormats);
      AddEntries(*aFormatList, kDateFormats);
      break;
    case dtString:
      AddEntries(*aFormatList, kStringFormats);
      break;
    default:
      if (IsNumeric(aDataType)) AddEntries(*aFormatList, kNumericFormats);
  }
}

void kwGetDisplayFormats(TkwDataType aDataType, TStrings* aList) {
  if (gcDisplayFormat) gcDisplayFormat->GetDisplayFormats(aDataType, aList);
}

String kwFormat(const String& aDisplayFormat, TkwDataType aDataType, const Variant& aValue) {
  return gcDisplayFormat ? gcDisplayFormat->Format(aDisplayFormat, aDataType, aValue) : String();
}

// The date and time kinds read the clock on each call, except vtPrintDateTime when
// aUsePrintDateTime is set: it then repeats the caller's moment, so that pages can agree. Page 3
// of 12 as vtPageSet gives 3, the loaded word, then 12.
String kwFormatVarValue(TkwVarType aVarType, Integer aPageNo, Integer aPageCount, TDateTime aPrintDateTime,
                        Integer /*aUnused*/, bool aUsePrintDateTime) {
  switch (aVarType) {
    case vtDate:
      return DateTimeToStr(Date());
    case vtDateTime:
      return DateTimeToStr(Now());
    case vtPrintDateTime:
      return DateTimeToStr(aUsePrintDateTime ? aPrintDateTime : Now());
    case vtPageCount:
      return IntToStr(aPageCount);
    case vtPageSet:
      return IntToStr(aPageNo) + u" " + kwLoadStr(16) + u" " + IntToStr(aPageCount);
    case vtPageSetDesc:
      return kwLoadStr(18) + u" " + IntToStr(aPageNo) + u" " + kwLoadStr(16) + u" " + IntToStr(aPageCount);
    case vtPageNo:
      return IntToStr(aPageNo);
    case vtPageNoDesc:
      return kwLoadStr(18) + u" " + IntToStr(aPageNo);
    case vtTime:
      return TimeToStr(Now());
    default:
      return String();
  }
}

// ctCustom has no text of its own here: it maps to vtDate and so gives the current date.
String kwFormatCalcValue(TkwCalcType aCalcType, Integer aPageNo, Integer aPageCount, TDateTime aPrintDateTime,
                         Integer aUnused, bool aUsePrintDateTime) {
  return kwFormatVarValue(kwCalcTypeToVarType(aCalcType), aPageNo, aPageCount, aPrintDateTime, aUnused,
                          aUsePrintDateTime);
}

TkwVarType kwCalcTypeToVarType(TkwCalcType aCalcType) {
  switch (aCalcType) {
    case ctDateTime:
      return vtDateTime;
    case ctPrintDateTime:
      return vtPrintDateTime;
    case ctPageCount:
      return vtPageCount;
    case ctPageSet:
      return vtPageSet;
    case ctPageSetDesc:
      return vtPageSetDesc;
    case ctPageNo:
      return vtPageNo;
    case ctPageNoDesc:
      return vtPageNoDesc;
    case ctTime:
      return vtTime;
    default:
      return vtDate;  // ctDate and ctCustom
  }
}

namespace {

struct TVarEventId {
  TkwVarEventType Event;
  Integer Id;
};

// The report's numbered events at which a variable resets or computes.
const TVarEventId kVarEventIds[] = {
    {veDataPipelineTraversal, 39},
    {vePageStart, 21},
    {vePageEnd, 17},
    {veColumnStart, 19},
    {veColumnEnd, 15},
    {veReportStart, 13},
    {veReportEnd, 14},
    {veGroupStart, 28},
    {veGroupEnd, 27},
    {veGroupBeforeHeader, 29},
    {veGroupBeforeFooter, 30},
};

// Kept out of the table because it is the fallback: kwEventToVarEvent answers veTraversal for this
// id as for an unlisted one.
constexpr Integer kTraversalEventId = 35;

}  // namespace

// The mapping back is not exact for unlisted ids: 99 gives veTraversal, which kwVarEventToEvent
// turns into 35.
TkwVarEventType kwEventToVarEvent(Integer aEventId) {
  for (const TVarEventId& e : kVarEventIds)
    if (e.Id == aEventId) return e.Event;
  return veTraversal;
}

Integer kwVarEventToEvent(TkwVarEventType aVarEvent) {
  for (const TVarEventId& e : kVarEventIds)
    if (e.Event == aVarEvent) return e.Id;
  return kTraversalEventId;
}

// Integer variants up to 32 bits share dtInteger and only varInt64 becomes dtLargeInt. A date
// variant does not say whether it holds a time, so it maps to dtDateTime. Null and empty variants
// end as dtNotKnown.
TkwDataType kwVariantTypeToDataType(Integer aVarType) {
  switch (aVarType) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
      return dtInteger;
    case varSingle:
      return dtSingle;
    case varDouble:
      return dtDouble;
    case varCurrency:
      return dtCurrency;
    case varDate:
      return dtDateTime;
    case varOleStr:
    case varStrArg:
    case varString:
    case varUString:
      return dtString;
    case varBoolean:
      return dtBoolean;
    case varInt64:
      return dtLargeInt;
    default:
      return dtNotKnown;
  }
}

// Puts the base class in place, so a descendant has to be assigned after this call or it is
// overwritten.
void InitializeKwDisplayFormat() {
  gcDisplayFormat = TkwDisplayFormat::Instance();
}

void FinalizeKwDisplayFormat() {
  gcDisplayFormat = nullptr;
}

}  // namespace quillary
