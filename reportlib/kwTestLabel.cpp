/*
 * Keeps one table of the label's events and answers two sides from it: the type class lists the
 * events, describes them and builds their parameter lists, and the label fires them through
 * SendEventNotify. The fire methods place pointers to their own locals in a parameter list, so
 * whatever a subscriber writes there is what they return.
 */
#include "reportlib/kwTestLabel.h"

namespace quillary {

namespace {

struct LabelEvent {
  const Char* Name;
  Integer EventID;
};

// An id of -1 marks an event that is listed and described like the others but that FireEvent
// refuses to send.
const LabelEvent kLabelEvents[] = {
    {u"OnGetText", kwGetTextEventID},
    {u"OnValidate", kwValidateEventID},
    {u"OnClick", -1},
};

const LabelEvent* FindLabelEvent(const String& aName) {
  for (const LabelEvent& e : kLabelEvents)
    if (kwEqual(aName, e.Name)) return &e;
  return nullptr;
}

}  // namespace

String TkwTestLabel::DoGetText() {
  String text = FCaption;
  TOwned<TvqParamList> params(TvqTkwTestLabelRTTI::Class()->GetParams(u"OnGetText"));
  // Index 0 is the Text parameter added in GetParams; the two orders must agree.
  params->CreateValuePointer(0, text);
  SendEventNotify(this, kwGetTextEventID, params.get());
  return text;
}

bool TkwTestLabel::DoValidate(const String& aValue) {
  String value = aValue;
  bool result = true;
  TOwned<TvqParamList> params(TvqTkwTestLabelRTTI::Class()->GetParams(u"OnValidate"));
  params->CreateValuePointer(0, value);
  params->CreateValuePointer(1, result);
  SendEventNotify(this, kwValidateEventID, params.get());
  return result;
}

bool TkwTestLabel::FireEvent(const String& aEventName, TvqParamList* aParams) {
  TvqRTTIClass rtti = TvqRTTIClassRegistry::GetRTTIClass(&ClassType());
  if (!rtti) return false;
  TvqPropRec rec;
  if (!rtti->GetPropRec(&ClassType(), aEventName, rec)) return false;
  // The list came with the record and is not needed here, so it is freed before the checks that
  // can return early.
  if (rec.Params) rec.Params->Free();
  if (rec.DataType != daMethod || rec.EventID < 0 || rec.EventID > 255) return false;
  SendEventNotify(this, rec.EventID, aParams);
  return true;
}

// TvqTkwTestLabelRTTI

void TvqTkwTestLabelRTTI::GetEventList(TClass aClass, TvqPropList* aPropList) const {
  TvqTkwRelativeRTTI::GetEventList(aClass, aPropList);
  for (const LabelEvent& e : kLabelEvents) aPropList->AddProp(e.Name);
}

bool TvqTkwTestLabelRTTI::GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const {
  const LabelEvent* e = FindLabelEvent(aPropName);
  // Names outside the table go to the base class, so inherited members stay reachable.
  if (!e) return TvqTkwRelativeRTTI::GetPropRec(aClass, aPropName, aPropRec);
  EventToRec(e->Name, e->EventID, true, aPropRec);
  return true;
}

TvqParamList* TvqTkwTestLabelRTTI::GetParams(const String& aMethodName) const {
  const LabelEvent* e = FindLabelEvent(aMethodName);
  if (!e) return TvqTkwRelativeRTTI::GetParams(aMethodName);
  auto* params = NewObject<TvqParamList>();
  if (e->EventID == kwGetTextEventID) {
    params->AddParam(u"Text", daString, nullptr, String(), false, true);
  } else if (e->EventID == kwValidateEventID) {
    params->AddParam(u"Value", daString, nullptr, String(), true, false);
    params->AddParam(u"Result", daBoolean, nullptr, String(), false, false);
  } else {
    params->AddParam(u"Sender", daClass, &TObject::StaticClass(), String(), false, false);
  }
  // The caller owns the new list; DoGetText and DoValidate hold it in a TOwned.
  return params;
}

}  // namespace quillary
