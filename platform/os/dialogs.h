// The dialog service: message dialogs shown modally. The headless default shows nothing and
// answers mrNone (closed without a choice), so nothing is confirmed behind the user's back; a host
// puts in its own, tests put in the recording fake.
#pragma once

#include <vector>

#include "platform/base/set.h"
#include "platform/base/typeinfo.h"
#include "platform/base/types.h"

namespace quillary {

QUILLARY_ENUM(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom)
QUILLARY_ENUM(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll,
              mbYesToAll, mbHelp, mbClose)
using TMsgDlgButtons = Set<TMsgDlgBtn, 16>;

// Modal results.
using TModalResult = Integer;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrClose = 8;
inline constexpr TModalResult mrHelp = 9;
inline constexpr TModalResult mrAll = 12;
inline constexpr TModalResult mrNoToAll = 13;
inline constexpr TModalResult mrYesToAll = 14;

// A bitmap handle as the graphics layer hands it out; 0 is none.
using HBITMAP = NativeUInt;

struct TMessageDialogRequest {
  String Caption;  // empty: the dialog type's own caption
  String Message;
  TMsgDlgType DlgType = mtInformation;
  TMsgDlgButtons Buttons;
  HBITMAP Picture = 0;  // 0: the dialog type's own picture
  bool PictureTransparent = false;
};

class IDialogService {
 public:
  virtual ~IDialogService() = default;
  // Shows the dialog modally; answers its modal result.
  virtual TModalResult MessageDialog(const TMessageDialogRequest& aRequest) = 0;
};

class TDefaultDialogService : public IDialogService {
 public:
  TModalResult MessageDialog(const TMessageDialogRequest& aRequest) override { return mrNone; }
};

// Keeps every request and answers Result.
class TRecordingDialogService : public IDialogService {
 public:
  TModalResult MessageDialog(const TMessageDialogRequest& aRequest) override {
    Requests.push_back(aRequest);
    return Result;
  }
  std::vector<TMessageDialogRequest> Requests;
  TModalResult Result = mrOk;
};

// The service in use; never null. SetDialogService takes a service the caller keeps alive; nullptr
// goes back to the default.
IDialogService& Dialogs();
void SetDialogService(IDialogService* aService);

}  // namespace quillary
