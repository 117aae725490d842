// Menus without a window system: a tree of items, each owning its sub-items, with checked radio
// groups and clicks that respect Enabled.
#pragma once

#include <vector>

#include "platform/base/exceptions.h"
#include "platform/base/strings.h"
#include "platform/classes/component.h"
#include "platform/ui/actions.h"

namespace quillary {

using TShortCut = Word;

class TMenuItem : public TComponent {
  QUILLARY_CLASS(TMenuItem, TComponent)
 public:
  explicit TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}
  void BeforeDestruction() override;

  TMenuItem* Parent() const { return FParent; }
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  // Raises EListError for an index out of range.
  TMenuItem* Items(Integer aIndex) const;
  Integer IndexOf(const TMenuItem* aItem) const;
  // Takes aItem from the item it was under; raises EMenuError for an item that is this one or one
  // of its parents.
  void Add(TMenuItem* aItem);
  void Insert(Integer aIndex, TMenuItem* aItem);
  // Takes the item out without freeing it.
  void Remove(TMenuItem* aItem);
  void Delete(Integer aIndex);
  // Frees every sub-item.
  void Clear();
  TMenuItem* Find(const String& aCaption) const;

  const String& Caption() const { return FCaption; }
  void SetCaption(const String& aValue) { FCaption = aValue; }
  const String& Hint() const { return FHint; }
  void SetHint(const String& aValue) { FHint = aValue; }
  bool Checked() const { return FChecked; }
  // Checking a radio item unchecks the other radio items of its group under the same parent.
  void SetChecked(bool aValue);
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool aValue);
  Byte GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Byte aValue);
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool aValue) { FAutoCheck = aValue; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool aValue) { FEnabled = aValue; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool aValue) { FVisible = aValue; }
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer aValue) { FImageIndex = aValue; }
  Integer HelpContext() const { return FHelpContext; }
  void SetHelpContext(Integer aValue) { FHelpContext = aValue; }
  // The action the item runs when it has no OnClick; forgotten when the action is freed.
  TBasicAction* Action() const { return FActionLink ? FActionLink->Action() : nullptr; }
  void SetAction(TBasicAction* aValue);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut aValue) { FShortCut = aValue; }
  bool IsLine() const { return FCaption == u"-"; }
  TNotifyEvent OnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent aValue) { FOnClick = aValue; }

  // What choosing the item does: nothing when it is disabled; else AutoCheck toggles (a radio item
  // only checks), then OnClick runs, or the action executes when there is no OnClick.
  virtual void Click();

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, Caption);
    QUILLARY_PROPERTY(b, Checked).Default(false);
    QUILLARY_PROPERTY(b, Enabled).Default(true);
    QUILLARY_PROPERTY(b, GroupIndex).Default(0);
    QUILLARY_PROPERTY(b, HelpContext).Default(0);
    QUILLARY_PROPERTY(b, Hint);
    QUILLARY_PROPERTY(b, ImageIndex).Default(-1);
    QUILLARY_PROPERTY(b, RadioItem).Default(false);
    QUILLARY_PROPERTY(b, Visible).Default(true);
    QUILLARY_PROPERTY(b, OnClick);
  }

 protected:
  ~TMenuItem() override = default;

 private:
  void TurnSiblingsOff();
  TMenuItem* FParent = nullptr;
  std::vector<TMenuItem*> FItems;
  String FCaption, FHint;
  bool FChecked = false, FRadioItem = false, FAutoCheck = false;
  bool FEnabled = true, FVisible = true;
  Byte FGroupIndex = 0;
  Integer FImageIndex = -1, FHelpContext = 0;
  TShortCut FShortCut = 0;
  TOwned<TActionLink> FActionLink;
  TNotifyEvent FOnClick;
};

QUILLARY_EXCEPTION(EMenuError, Exception);

class TMainMenu : public TComponent {
  QUILLARY_CLASS(TMainMenu, TComponent)
 public:
  explicit TMainMenu(TComponent* AOwner);
  void BeforeDestruction() override;
  // The root whose sub-items are the menu bar's items; owned by the menu.
  TMenuItem* Items() const { return FItems; }

 protected:
  ~TMainMenu() override = default;

 private:
  TMenuItem* FItems = nullptr;
};

}  // namespace quillary
