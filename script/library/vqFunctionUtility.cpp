// The message box and the beep, through the host's services.
#include "script/library/vqFunctionUtility.h"

#include "platform/os/alert_sound.h"
#include "platform/os/dialogs.h"
#include "platform/os/main_thread.h"
#include "platform/os/process.h"

namespace quillary {

// Runs two script built-ins and registers their classes by name; the beep is started from the
// calling thread, while the box is always shown from the main one.
void TvqMessageBeepFunction::ExecuteFunction(TvqParamList*) {
  AlertSound().PlayAlert();
}

void TvqShowMessageFunction::ExecuteFunction(TvqParamList*) {
  FMessage = Param<String>(0);
  // Captures this, so the object must outlive the call; Synchronize returns only once the box has
  // been closed.
  const auto show = [this] {
    TMessageDialogRequest request;
    request.Message = FMessage;
    request.DlgType = mtCustom;
    request.Buttons = TMsgDlgButtons{mbOK};
    Dialogs().MessageDialog(request);
  };
  if (IsMainThread())
    show();
  else
    Synchronize(show);
}

void vqAddUtilityFunctions() {
  TvqFunctionRegistry::AddFunction(u"MessageBeep", TvqMessageBeepFunction::Class());
  TvqFunctionRegistry::AddFunction(u"ShowMessage", TvqShowMessageFunction::Class());
}

}  // namespace quillary
