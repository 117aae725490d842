// The conversion built-ins, on the platform's locale-dependent number and date texts. StrToDate and
// StrToDateTime parse tolerantly; the Def and Try forms parse plainly and never raise for a text
// that does not convert (a Try form writes its variable only when the text converted).
#include "script/library/vqFunctionConversion.h"

#include "core/kwUtilsDates.h"
#include "platform/base/strings.h"
#include "platform/text/datetime.h"
#include "platform/text/numbers.h"
#include "script/library/vqFunctionText.h"

namespace quillary {

// Each method here is the native body of one script function: it reads the evaluated arguments by
// index with Param, hands them to a platform conversion and stores the answer with SetResult. The
// C++ type used in these calls selects the storage size or kind that is checked against the entry
// at run time, so it has to agree with the declaration text of the built-in. The Try forms share
// TryConvert, which also writes back through a var parameter. vqAddConversionFunctions ties the
// script names to the classes, and without an entry there a body cannot be found by name.
void TvqStrToCurrFunction::ExecuteFunction(TvqParamList*) {
  SetResult(StrToCurr(Param<String>(0)));
}

void TvqStrToCurrDefFunction::ExecuteFunction(TvqParamList*) {
  Currency value;
  // The condition is evaluated before either branch, so value is read only after TryStrToCurr has
  // filled it. The default is fetched only when the conversion failed. Both branches are Currency,
  // which makes SetResult write a Currency entry.
  SetResult(TryStrToCurr(Param<String>(0), value) ? value : Param<Currency>(1));
}

void TvqStrToDateFunction::ExecuteFunction(TvqParamList*) {
  SetResult(kwStrToDate(Param<String>(0)));
}

void TvqStrToDateDefFunction::ExecuteFunction(TvqParamList*) {
  // Because this form parses plainly, a text that StrToDate still accepts through its tolerant
  // parser can yield the default here.
  SetResult(StrToDateDef(Param<String>(0), Param<TDateTime>(1)));
}

void TvqStrToDateTimeFunction::ExecuteFunction(TvqParamList*) {
  SetResult(kwStrToDateTime(Param<String>(0)));
}

void TvqStrToDateTimeDefFunction::ExecuteFunction(TvqParamList*) {
  SetResult(StrToDateTimeDef(Param<String>(0), Param<TDateTime>(1)));
}

void TvqStrToFloatFunction::ExecuteFunction(TvqParamList*) {
  SetResult(StrToFloat(Param<String>(0)));
}

void TvqStrToFloatDefFunction::ExecuteFunction(TvqParamList*) {
  SetResult(StrToFloatDef(Param<String>(0), Param<Extended>(1)));
}

void TvqStrToIntFunction::ExecuteFunction(TvqParamList*) {
  SetResult(StrToInt(Param<String>(0)));
}

void TvqStrToIntDefFunction::ExecuteFunction(TvqParamList*) {
  // Unlike in StrToCurrDef, the default is read before the conversion is tried, since both
  // arguments are evaluated before the call.
  SetResult(StrToIntDef(Param<String>(0), Param<Integer>(1)));
}

void TvqStrToInt64Function::ExecuteFunction(TvqParamList*) {
  SetResult(StrToInt64(Param<String>(0)));
}

void TvqStrToInt64DefFunction::ExecuteFunction(TvqParamList*) {
  Int64 value;
  // Same pattern as StrToCurrDef: value has no initial content and is used only on success. A text
  // such as 9000000000 converts here although it exceeds the Integer maximum of 2147483647.
  SetResult(TryStrToInt64(Param<String>(0), value) ? value : Param<Int64>(1));
}

void TvqStrToTimeFunction::ExecuteFunction(TvqParamList*) {
  SetResult(StrToTime(Param<String>(0)));
}

void TvqStrToTimeDefFunction::ExecuteFunction(TvqParamList*) {
  SetResult(StrToTimeDef(Param<String>(0), Param<TDateTime>(1)));
}

namespace {

// The Try forms: Value (parameter 1) is written only when the text converted.
template <class T, class Parse>
void TryConvert(TvqSystemFunction& aCall, Parse aParse) {
  // T cannot be deduced from the arguments, so each caller names it. It must fit the declared type
  // of Value, because it decides the storage kind that SetParam checks and writes.
  T value{};
  const bool converted = aParse(aCall.Param<String>(0), value);
  // For the text 12, TryStrToInt stores 12 in entry 1 and True in entry 2, the result. For abc,
  // entry 1 is left alone and still holds the value the caller's variable had, so the copy back
  // after the call changes nothing.
  if (converted) aCall.SetParam(1, value);
  // The result is set on both paths. Passing the bool itself makes the entry's type check run
  // against the size of a bool, as the Boolean result needs.
  aCall.SetResult(converted);
}

}  // namespace

void TvqTryStrToCurrFunction::ExecuteFunction(TvqParamList*) {
  // The lambda gives the platform call the shape that TryConvert expects: the text in, the value
  // out by reference, and success as the return value.
  TryConvert<Currency>(*this, [](const String& s, Currency& v) { return TryStrToCurr(s, v); });
}

void TvqTryStrToDateFunction::ExecuteFunction(TvqParamList*) {
  TryConvert<TDateTime>(*this, [](const String& s, TDateTime& v) { return TryStrToDate(s, v); });
}

void TvqTryStrToDateTimeFunction::ExecuteFunction(TvqParamList*) {
  TryConvert<TDateTime>(*this, [](const String& s, TDateTime& v) { return TryStrToDateTime(s, v); });
}

void TvqTryStrToFloatFunction::ExecuteFunction(TvqParamList*) {
  TryConvert<Extended>(*this, [](const String& s, Extended& v) { return TryStrToFloat(s, v); });
}

void TvqTryStrToIntFunction::ExecuteFunction(TvqParamList*) {
  TryConvert<Integer>(*this, [](const String& s, Integer& v) { return TryStrToInt(s, v); });
}

void TvqTryStrToInt64Function::ExecuteFunction(TvqParamList*) {
  TryConvert<Int64>(*this, [](const String& s, Int64& v) { return TryStrToInt64(s, v); });
}

void TvqTryStrToTimeFunction::ExecuteFunction(TvqParamList*) {
  // Value is declared as DateTime in the script, while StrToTime returns Time; natively both are
  // handled as TDateTime.
  TryConvert<TDateTime>(*this, [](const String& s, TDateTime& v) { return TryStrToTime(s, v); });
}

void TvqCurrToStrFunction::ExecuteFunction(TvqParamList*) {
  SetResult(CurrToStr(Param<Currency>(0)));
}

void TvqDateToStrFunction::ExecuteFunction(TvqParamList*) {
  SetResult(DateToStr(Param<TDateTime>(0)));
}

void TvqDateTimeToStrFunction::ExecuteFunction(TvqParamList*) {
  SetResult(DateTimeToStr(Param<TDateTime>(0)));
}

void TvqFloatToStrFunction::ExecuteFunction(TvqParamList*) {
  SetResult(FloatToStr(Param<Extended>(0)));
}

void TvqIntToStrFunction::ExecuteFunction(TvqParamList*) {
  // Widening to Int64 selects the same IntToStr form as Int64ToStr uses and keeps the sign, so -5
  // remains -5.
  SetResult(IntToStr(Int64(Param<Integer>(0))));
}

void TvqInt64ToStrFunction::ExecuteFunction(TvqParamList*) {
  SetResult(IntToStr(Param<Int64>(0)));
}

void TvqIntToHexFunction::ExecuteFunction(TvqParamList*) {
  // A minimum width of 0 asks for the bare digits; padding is added below.
  const String digits = IntToHex(Param<Integer>(0), 0);
  // The zeros are made here, bounded, so that a huge Digits is a run-time error.
  const Int64 missing = Int64(Param<Integer>(1)) - Int64(digits.size());
  // Digits is a minimum width and never shortens the number: 255 with Digits 4 gives FF, 2 zeros
  // missing, hence 00FF, while Digits 1 gives -1 missing and FF unchanged. The subtraction is done
  // in Int64 so that a very negative Digits cannot overflow.
  SetResult(missing > 0 ? vqJoinTexts(vqRepeatChar(u'0', missing), digits) : digits);
}

void TvqRGBFunction::ExecuteFunction(TvqParamList*) {
  // Only the low byte of each component counts, so 256 becomes 0 and -1 becomes 255. Without the
  // mask an oversized component would spill into its neighbour's bits.
  const Cardinal red = static_cast<Cardinal>(Param<Integer>(0)) & 0xFF;
  const Cardinal green = static_cast<Cardinal>(Param<Integer>(1)) & 0xFF;
  const Cardinal blue = static_cast<Cardinal>(Param<Integer>(2)) & 0xFF;
  // Red sits in the lowest byte, then green, then blue: RGB(255, 128, 0) is 255 + 128 * 256 =
  // 33023. The largest result is 16777215, so the cast back to Integer never turns negative.
  SetResult(static_cast<Integer>(red | (green << 8) | (blue << 16)));
}

void TvqTimeToStrFunction::ExecuteFunction(TvqParamList*) {
  SetResult(TimeToStr(Param<TDateTime>(0)));
}

void TvqChrFunction::ExecuteFunction(TvqParamList*) {
  // Values outside 0 to 65535 wrap to their low 16 bits: 65 and 65601 both give the letter A. The
  // cast to Char makes SetResult write a Char entry rather than an Integer one.
  SetResult(static_cast<Char>(static_cast<Cardinal>(Param<Integer>(0)) & 0xFFFF));
}

void TvqOrdFunction::ExecuteFunction(TvqParamList*) {
  // SetResult takes its type from the argument, so without this cast the Integer result would be
  // offered a Char and fail the type check.
  SetResult(static_cast<Integer>(Param<Char>(0)));
}

void vqAddConversionFunctions() {
  // AddFunction does not take the registry lock, so the caller must hold it. The order of these
  // calls is the order in which GetFunctionList reports the names, and the text given here is the
  // name that lookups match. A new conversion needs its declaration, its ExecuteFunction and an
  // entry in this list.
  TvqFunctionRegistry::AddFunction(u"StrToCurr", TvqStrToCurrFunction::Class());
  TvqFunctionRegistry::AddFunction(u"StrToCurrDef", TvqStrToCurrDefFunction::Class());
  TvqFunctionRegistry::AddFunction(u"StrToDate", TvqStrToDateFunction::Class());
  TvqFunctionRegistry::AddFunction(u"StrToDateDef", TvqStrToDateDefFunction::Class());
  TvqFunctionRegistry::AddFunction(u"StrToDateTime", TvqStrToDateTimeFunction::Class());
  TvqFunctionRegistry::AddFunction(u"StrToDateTimeDef", TvqStrToDateTimeDefFunction::Class());
  TvqFunctionRegistry::AddFunction(u"StrToFloat", TvqStrToFloatFunction::Class());
  TvqFunctionRegistry::AddFunction(u"StrToFloatDef", TvqStrToFloatDefFunction::Class());
  TvqFunctionRegistry::AddFunction(u"StrToInt", TvqStrToIntFunction::Class());
  TvqFunctionRegistry::AddFunction(u"StrToIntDef", TvqStrToIntDefFunction::Class());
  TvqFunctionRegistry::AddFunction(u"StrToInt64", TvqStrToInt64Function::Class());
  TvqFunctionRegistry::AddFunction(u"StrToInt64Def", TvqStrToInt64DefFunction::Class());
  TvqFunctionRegistry::AddFunction(u"StrToTime", TvqStrToTimeFunction::Class());
  TvqFunctionRegistry::AddFunction(u"StrToTimeDef", TvqStrToTimeDefFunction::Class());
  TvqFunctionRegistry::AddFunction(u"TryStrToCurr", TvqTryStrToCurrFunction::Class());
  TvqFunctionRegistry::AddFunction(u"TryStrToDate", TvqTryStrToDateFunction::Class());
  TvqFunctionRegistry::AddFunction(u"TryStrToDateTime", TvqTryStrToDateTimeFunction::Class());
  TvqFunctionRegistry::AddFunction(u"TryStrToFloat", TvqTryStrToFloatFunction::Class());
  TvqFunctionRegistry::AddFunction(u"TryStrToInt", TvqTryStrToIntFunction::Class());
  TvqFunctionRegistry::AddFunction(u"TryStrToInt64", TvqTryStrToInt64Function::Class());
  TvqFunctionRegistry::AddFunction(u"TryStrToTime", TvqTryStrToTimeFunction::Class());
  TvqFunctionRegistry::AddFunction(u"CurrToStr", TvqCurrToStrFunction::Class());
  TvqFunctionRegistry::AddFunction(u"DateToStr", TvqDateToStrFunction::Class());
  TvqFunctionRegistry::AddFunction(u"DateTimeToStr", TvqDateTimeToStrFunction::Class());
  TvqFunctionRegistry::AddFunction(u"FloatToStr", TvqFloatToStrFunction::Class());
  TvqFunctionRegistry::AddFunction(u"IntToStr", TvqIntToStrFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Int64ToStr", TvqInt64ToStrFunction::Class());
  TvqFunctionRegistry::AddFunction(u"IntToHex", TvqIntToHexFunction::Class());
  TvqFunctionRegistry::AddFunction(u"RGB", TvqRGBFunction::Class());
  TvqFunctionRegistry::AddFunction(u"TimeToStr", TvqTimeToStrFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Chr", TvqChrFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Ord", TvqOrdFunction::Class());
}

}  // namespace quillary
