// A label-like report component whose type class declares events, and the ways to fire them.
//
// Events (ids and parameters as the type class declares them):
// - OnGetText (kwGetTextEventID, 40): [var Text: String], fired by DoGetText before the caption
//   is printed; a handler may change the text.
// - OnValidate (kwValidateEventID, 41): [Value: String; Result: Boolean], a function-style event
//   fired by DoValidate; Result starts True.
// - OnClick (id -1): [Sender: TObject], never sent through the communicator.
#pragma once

#include "core/corelib.h"

namespace quillary {

inline constexpr Integer kwGetTextEventID = 40;
inline constexpr Integer kwValidateEventID = 41;

class TkwTestLabel : public TkwRelative {
  QUILLARY_CLASS(TkwTestLabel, TkwRelative)
 public:
  explicit TkwTestLabel(TComponent* aOwner) : TkwRelative(aOwner) {}

  const String& Caption() const { return FCaption; }
  void SetCaption(const String& aValue) { FCaption = aValue; }

  // The caption as OnGetText handlers leave it.
  String DoGetText();
  // What OnValidate handlers answer for aValue; True without handlers.
  bool DoValidate(const String& aValue);
  // Sends the event of that name with aParams to the subscribers; False for a name that is no
  // event of this class or an event without id.
  bool FireEvent(const String& aEventName, TvqParamList* aParams);

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, UserName);
    QUILLARY_PROPERTY(b, Caption);
  }

 protected:
  ~TkwTestLabel() override = default;

 private:
  String FCaption;
};

class TvqTkwTestLabelRTTI : public TvqTkwRelativeRTTI {
  QUILLARY_RTTI_CLASS(TvqTkwTestLabelRTTI, TvqTkwRelativeRTTI)
  TClass RefClass() const override { return &TkwTestLabel::StaticClass(); }
  void GetEventList(TClass aClass, TvqPropList* aPropList) const override;
  bool GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const override;
  // A new list for each event; nil for other names not known to the relative's type class.
  TvqParamList* GetParams(const String& aMethodName) const override;
};

}  // namespace quillary
