// Forms: the base of the windows that hosts show (dialogs, designer windows). Here a form is a
// component that carries the modal result a dialog ends with; drawing and showing belong to the
// host's window layer.
#pragma once

#include "platform/classes/component.h"
#include "platform/os/dialogs.h"

namespace quillary {

class TCustomForm : public TComponent {
  QUILLARY_CLASS(TCustomForm, TComponent)
 public:
  explicit TCustomForm(TComponent* AOwner) : TComponent(AOwner) {}

  // mrNone while the form is up; any other value ends a modal run with that answer.
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult aValue) { FModalResult = aValue; }

 protected:
  ~TCustomForm() override = default;

 private:
  TModalResult FModalResult = mrNone;
};

class TForm : public TCustomForm {
  QUILLARY_CLASS(TForm, TCustomForm)
 public:
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}

 protected:
  ~TForm() override = default;
};

}  // namespace quillary
