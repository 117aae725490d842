// The designer's tool items: the sub-menu base whose descendants build their children as they are
// made, the edit and combo-box items bound to their action's properties, and the viewers of items
// that draw clickable sub-areas.
#pragma once

#include "platform/classes/input_types.h"
#include "platform/ui/tb_items.h"

namespace quillary {

class TkwIniStorage;

// Base of the designer's sub menus. Once constructed, CreateControls builds the children.
class TkwSubMenuItem : public TkwTBXSubmenuItem {
  QUILLARY_CLASS(TkwSubMenuItem, TkwTBXSubmenuItem)
 public:
  explicit TkwSubMenuItem(TComponent* AOwner) : TkwTBXSubmenuItem(AOwner) {}
  void AfterConstruction() override;

  virtual void CreateControls() {}
  virtual void LanguageChanged() {}
  virtual void LoadPreferences(TkwIniStorage* aIniStorage) {}
  virtual void SavePreferences(TkwIniStorage* aIniStorage) {}

  // Append (or insert) and answer a new child without owner; the item frees it.
  TkwTBXItem* AddChildItem();
  TkwTBXSeparatorItem* AddSeparator();
  TkwTBXSeparatorItem* InsertSeparator(Integer aIndex);

 protected:
  ~TkwSubMenuItem() override = default;
};

class TkwEditToolItem : public TkwTBXEditItem {
  QUILLARY_CLASS(TkwEditToolItem, TkwTBXEditItem)
 public:
  explicit TkwEditToolItem(TComponent* AOwner) : TkwTBXEditItem(AOwner) {}

 protected:
  ~TkwEditToolItem() override = default;
};

// A combo box whose list comes from its action's "Items" when it drops down, and whose text goes
// to the action's "Text" (then the action runs) when it changes. Changes made while the list is
// being filled are ignored.
class TkwComboBoxToolItem : public TkwTBXComboBoxItem {
  QUILLARY_CLASS(TkwComboBoxToolItem, TkwTBXComboBoxItem)
 public:
  explicit TkwComboBoxToolItem(TComponent* AOwner) : TkwTBXComboBoxItem(AOwner) {}
  // Whether a typed text is taken; every text is here.
  virtual bool IsValid(const String& aStringValue) { return true; }
  bool IsUpdating() const { return FIsUpdating; }

 protected:
  ~TkwComboBoxToolItem() override = default;
  void DoPopup() override;
  void DoChange(const String& aStringValue) override;

 private:
  bool FIsUpdating = false;
};

class TkwToolItemParentViewer : public TkwTBXItemViewer {
  QUILLARY_CLASS(TkwToolItemParentViewer, TkwTBXItemViewer)
 public:
  TkwToolItemParentViewer() = default;

 protected:
  ~TkwToolItemParentViewer() override = default;
};

// A clickable rectangle inside a parent viewer, in the parent's pixels. A click inside toggles
// Selected and fires OnSelectedChanged; moving the mouse tracks whether it is over.
class TkwToolItemChildViewer : public TObject {
  QUILLARY_CLASS(TkwToolItemChildViewer, TObject)
 public:
  explicit TkwToolItemChildViewer(TkwToolItemParentViewer* aParent) : FParent(aParent) {}

  Integer Height() const { return FHeight; }
  void SetHeight(Integer aValue) { FHeight = aValue; }
  Integer Left() const { return FLeft; }
  void SetLeft(Integer aValue) { FLeft = aValue; }
  Integer Top() const { return FTop; }
  void SetTop(Integer aValue) { FTop = aValue; }
  Integer Width() const { return FWidth; }
  void SetWidth(Integer aValue) { FWidth = aValue; }
  bool MouseOver() const { return FMouseOver; }
  bool Selected() const { return FSelected; }
  TkwToolItemParentViewer* Parent() const { return FParent; }
  TNotifyEvent OnSelectedChanged() const { return FOnSelectedChanged; }
  void SetOnSelectedChanged(TNotifyEvent aValue) { FOnSelectedChanged = aValue; }

  virtual void SetMouseOver(bool Value);
  virtual void SetSelected(bool Value);
  virtual void Paint(TCanvas* aCanvas, const TRect& aClientArea) = 0;
  // Both edges count as inside.
  bool IsMouseOver(TPoint aPoint) const;
  virtual void MouseDown(TShiftState Shift, Integer X, Integer Y, bool& MouseDownOnMenu);
  virtual void MouseMove(Integer X, Integer Y);
  virtual void MouseUp(Integer X, Integer Y, bool MouseWasDownOnMenu) {}
  // Asks the parent viewer to repaint.
  void Invalidate();

 protected:
  ~TkwToolItemChildViewer() override = default;

 private:
  Integer FHeight = 0, FLeft = 0;
  bool FMouseOver = false;
  Integer FTop = 0, FWidth = 0;
  TPoint FMousePos;
  TNotifyEvent FOnSelectedChanged;
  bool FSelected = false;
  TkwToolItemParentViewer* FParent;
};

}  // namespace quillary
