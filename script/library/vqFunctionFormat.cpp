// The format built-ins: numeric and date-time pictures and edit masks, as display formats use them.
#include "script/library/vqFunctionFormat.h"

#include "platform/text/datetime.h"
#include "platform/text/mask.h"
#include "platform/text/numbers.h"

namespace quillary {

// The value is read as Currency, matching the declared signature, where FormatFloat reads
// Extended.
void TvqFormatCurrFunction::ExecuteFunction(TvqParamList*) {
  SetResult(FormatCurr(Param<String>(0), Param<Currency>(1)));
}

// The picture is parameter 0 and the moment parameter 1, the order shared by the built-ins here.
void TvqFormatDateTimeFunction::ExecuteFunction(TvqParamList*) {
  SetResult(FormatDateTime(Param<String>(0), Param<TDateTime>(1)));
}

void TvqFormatFloatFunction::ExecuteFunction(TvqParamList*) {
  SetResult(FormatFloat(Param<String>(0), Param<Extended>(1)));
}

void TvqFormatMaskTextFunction::ExecuteFunction(TvqParamList*) {
  SetResult(FormatMaskText(Param<String>(0), Param<String>(1)));
}

// Makes the same call as FormatMaskText, so the two script names give equal results; a change to
// one has to be repeated in the other to keep that.
void TvqFormatStringFunction::ExecuteFunction(TvqParamList*) {
  SetResult(FormatMaskText(Param<String>(0), Param<String>(1)));
}

// Keeps the order of the rows in the header.
void vqAddFormatFunctions() {
  TvqFunctionRegistry::AddFunction(u"FormatCurr", TvqFormatCurrFunction::Class());
  TvqFunctionRegistry::AddFunction(u"FormatDateTime", TvqFormatDateTimeFunction::Class());
  TvqFunctionRegistry::AddFunction(u"FormatFloat", TvqFormatFloatFunction::Class());
  TvqFunctionRegistry::AddFunction(u"FormatMaskText", TvqFormatMaskTextFunction::Class());
  TvqFunctionRegistry::AddFunction(u"FormatString", TvqFormatStringFunction::Class());
}

}  // namespace quillary
