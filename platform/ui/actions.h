// Actions: commands that menu items and tool items share, and the links through which their
// clients follow them. Their properties are published, so the type bridge reaches them by name.
#pragma once

#include <vector>

#include "platform/classes/component.h"

namespace quillary {

class TActionLink;

class TBasicAction : public TComponent {
  QUILLARY_CLASS(TBasicAction, TComponent)
 public:
  explicit TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}
  void BeforeDestruction() override;

  const String& Caption() const { return FCaption; }
  void SetCaption(const String& aValue);
  bool Checked() const { return FChecked; }
  // Checking an action of a group (GroupIndex above 0) unchecks the other actions of its group
  // that share its owner.
  void SetChecked(bool aValue);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool aValue);
  Integer GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Integer aValue) { FGroupIndex = aValue; }
  const String& Hint() const { return FHint; }
  void SetHint(const String& aValue);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer aValue);
  bool Visible() const { return FVisible; }
  void SetVisible(bool aValue);
  const String& Text() const { return FText; }
  void SetText(const String& aValue);
  TComponent* ActionComponent() const { return FActionComponent; }
  void SetActionComponent(TComponent* aValue) { FActionComponent = aValue; }

  TNotifyEvent OnExecute() const { return FOnExecute; }
  void SetOnExecute(TNotifyEvent aValue) { FOnExecute = aValue; }
  TNotifyEvent OnUpdate() const { return FOnUpdate; }
  void SetOnUpdate(TNotifyEvent aValue) { FOnUpdate = aValue; }

  // Runs OnExecute when the action is enabled and has one; answers whether it ran.
  virtual bool Execute();
  // Runs OnUpdate; answers whether there was one.
  virtual bool Update();

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, Caption);
    QUILLARY_PROPERTY(b, Checked).Default(false);
    QUILLARY_PROPERTY(b, Enabled).Default(true);
    QUILLARY_PROPERTY(b, GroupIndex).Default(0);
    QUILLARY_PROPERTY(b, Hint);
    QUILLARY_PROPERTY(b, ImageIndex).Default(-1);
    QUILLARY_PROPERTY(b, Text);
    QUILLARY_PROPERTY(b, Visible).Default(true);
    QUILLARY_PROPERTY(b, OnExecute);
    QUILLARY_PROPERTY(b, OnUpdate);
  }

 protected:
  ~TBasicAction() override = default;
  // Tells every link that a property changed.
  void Change();

 private:
  friend class TActionLink;
  std::vector<TActionLink*> FLinks;
  String FCaption, FHint, FText;
  bool FChecked = false, FEnabled = true, FVisible = true;
  Integer FGroupIndex = 0, FImageIndex = -1;
  TComponent* FActionComponent = nullptr;
  TNotifyEvent FOnExecute, FOnUpdate;
};

// Ties a client to an action: the client hears every change of the action through OnChange, and
// the link lets go of an action that is freed.
class TActionLink : public TObject {
  QUILLARY_CLASS(TActionLink, TObject)
 public:
  explicit TActionLink(TObject* aClient) : FClient(aClient) {}
  void BeforeDestruction() override;

  TObject* Client() const { return FClient; }
  TBasicAction* Action() const { return FAction; }
  void SetAction(TBasicAction* aValue);
  TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent aValue) { FOnChange = aValue; }
  // Executes the action for the client; False without an action.
  bool Execute();

 protected:
  ~TActionLink() override = default;

 private:
  friend class TBasicAction;
  TObject* FClient;
  TBasicAction* FAction = nullptr;
  TNotifyEvent FOnChange;
};

}  // namespace quillary
