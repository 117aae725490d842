// The built-ins of the message box and the beep (category Utility), in registration order.
#pragma once

#include "script/library/vqFunction.h"

namespace quillary {

QUILLARY_BUILTIN(MessageBeep, TvqUtilityFunction, "procedure MessageBeep;", false, false)

// Shows its text in a modal box with one OK button, always on the main thread: called elsewhere
// (a report printing in the background), it hands the box to the main thread and waits for it.
class TvqShowMessageFunction : public TvqUtilityFunction {
  QUILLARY_SYSTEM_FUNCTION(TvqShowMessageFunction, TvqUtilityFunction)
  static String GetSignature() { return u"procedure ShowMessage(const Msg: string);"; }
  static bool IsFunction() { return false; }
  void ExecuteFunction(TvqParamList* aParams) override;

  // The text being shown.
  const String& Message() const { return FMessage; }

 private:
  String FMessage;
};

}  // namespace quillary
