/*
 * Keeps actions and the links of their clients in step: a setter here that sees a new value stores
 * it and calls Change, which runs the OnChange of the linked clients. The tie is held on both
 * sides, FAction in the link and FLinks in the action. Both are edited in TActionLink::SetAction,
 * so either object can be destroyed first.
 */
#include "platform/ui/actions.h"

#include <algorithm>

namespace quillary {

void TBasicAction::BeforeDestruction() {
  while (!FLinks.empty()) FLinks.back()->SetAction(nullptr);
  inherited::BeforeDestruction();
}

void TBasicAction::Change() {
  // An OnChange handler may link or unlink clients, which edits FLinks, so the walk uses a copy
  // and skips links that have left the list meanwhile.
  const std::vector<TActionLink*> snapshot = FLinks;
  for (TActionLink* link : snapshot)
    if (std::find(FLinks.begin(), FLinks.end(), link) != FLinks.end() && link->FOnChange)
      link->FOnChange(this);
}

void TBasicAction::SetCaption(const String& aValue) {
  if (aValue == FCaption) return;
  FCaption = aValue;
  Change();
}

void TBasicAction::SetChecked(bool aValue) {
  if (aValue == FChecked) return;
  // Stored before the walk, in which the others of the group announce their change ahead of this
  // action. Their SetChecked(false) fails the FChecked test below, so it does not walk the group
  // again.
  FChecked = aValue;
  if (FChecked && FGroupIndex > 0 && Owner()) {
    for (Integer i = 0; i < Owner()->ComponentCount(); ++i) {
      auto* other = dynamic_cast<TBasicAction*>(Owner()->Components(i));
      if (other && other != this && other->FGroupIndex == FGroupIndex) other->SetChecked(false);
    }
  }
  Change();
}

void TBasicAction::SetEnabled(bool aValue) {
  if (aValue == FEnabled) return;
  FEnabled = aValue;
  Change();
}

void TBasicAction::SetHint(const String& aValue) {
  if (aValue == FHint) return;
  FHint = aValue;
  Change();
}

void TBasicAction::SetImageIndex(Integer aValue) {
  if (aValue == FImageIndex) return;
  FImageIndex = aValue;
  Change();
}

void TBasicAction::SetVisible(bool aValue) {
  if (aValue == FVisible) return;
  FVisible = aValue;
  Change();
}

void TBasicAction::SetText(const String& aValue) {
  if (aValue == FText) return;
  FText = aValue;
  Change();
}

bool TBasicAction::Execute() {
  if (!FEnabled || !FOnExecute) return false;
  FOnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!FOnUpdate) return false;
  FOnUpdate(this);
  return true;
}

void TActionLink::BeforeDestruction() {
  SetAction(nullptr);
  inherited::BeforeDestruction();
}

void TActionLink::SetAction(TBasicAction* aValue) {
  if (aValue == FAction) return;
  if (FAction) {
    auto& links = FAction->FLinks;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
  }
  FAction = aValue;
  if (FAction) FAction->FLinks.push_back(this);
}

bool TActionLink::Execute() {
  if (!FAction) return false;
  FAction->SetActionComponent(dynamic_cast<TComponent*>(FClient));
  // The destructor clears ActionComponent on return and also when OnExecute throws. The handler
  // may free the action, hence the test before it is touched.
  struct Reset {
    TBasicAction* a;
    ~Reset() {
      if (IsLiveObject(a)) a->SetActionComponent(nullptr);
    }
  } reset{FAction};
  return FAction->Execute();
}

}  // namespace quillary
