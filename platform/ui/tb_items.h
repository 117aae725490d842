// The toolbar pack's item tree: items own their sub-items, follow an action, click with the pack's
// rules (a disabled item does nothing; AutoCheck toggles, or checks within a radio group), and
// edit, combo-box, separator and palette items; item viewers stand for an item shown in a view.
#pragma once

#include <vector>

#include "platform/base/set.h"
#include "platform/classes/stringlist.h"
#include "platform/ui/actions.h"
#include "platform/ui/controls.h"

namespace quillary {

class TImageList;
class TkwTBXItemViewer;

using TkwTBShortCut = Word;

// Items and bars share the pack's one set of options.
QUILLARY_ENUM(TTBToolbarOption, tboDefault, tboDropdownArrow, tboImageAboveCaption, tboNoRotation,
              tboSameWidth, tboShowHint, tboToolbarStyle, tboToolbarSize)
using TTBToolbarOptions = Set<TTBToolbarOption, 8>;
using TTBItemOption = TTBToolbarOption;
using TTBItemOptions = TTBToolbarOptions;

class TkwTBCustomItem : public TComponent {
  QUILLARY_CLASS(TkwTBCustomItem, TComponent)
 public:
  explicit TkwTBCustomItem(TComponent* AOwner);
  void BeforeDestruction() override;

  TkwTBCustomItem* Parent() const { return FParent; }
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  // Raises EListError for an index out of range.
  TkwTBCustomItem* Items(Integer aIndex) const;
  Integer IndexOf(const TkwTBCustomItem* aItem) const;
  // Takes the item from where it was; raises ETBItemError for this item or one of its parents.
  void Add(TkwTBCustomItem* aItem);
  // Appends and answers a new item of class T without owner; this item frees it.
  template <class T>
  T* AddNew() {
    auto* item = NewObject<T>(nullptr);
    Add(item);
    return item;
  }
  void Insert(Integer aIndex, TkwTBCustomItem* aItem);
  void Remove(TkwTBCustomItem* aItem);
  void Delete(Integer aIndex);
  void Clear();
  // Changes made between the two are announced once, at the outermost EndUpdate.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  Integer ChangeCount() const { return FChangeCount; }

  const String& Caption() const { return FCaption; }
  void SetCaption(const String& aValue);
  const String& Hint() const { return FHint; }
  void SetHint(const String& aValue);
  bool Enabled() const { return FEnabled; }
  // A change calls EnabledChanged; setting the value the item has does nothing.
  void SetEnabled(bool aValue);
  bool Visible() const { return FVisible; }
  void SetVisible(bool aValue);
  bool Checked() const { return FChecked; }
  // Checking an item of a group (GroupIndex not 0) unchecks the others of its group under the
  // same parent.
  void SetChecked(bool aValue);
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool aValue) { FAutoCheck = aValue; }
  Integer GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Integer aValue) { FGroupIndex = aValue; }
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer aValue);
  // The images of the item and of the sub-items that have none of their own.
  TImageList* Images() const;
  void SetImages(TImageList* aValue) { FImages = aValue; }
  Integer HelpContext() const { return FHelpContext; }
  void SetHelpContext(Integer aValue) { FHelpContext = aValue; }
  TkwTBShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TkwTBShortCut aValue) { FShortCut = aValue; }
  Integer MinHeight() const { return FMinHeight; }
  void SetMinHeight(Integer aValue) { FMinHeight = aValue; }
  Integer MinWidth() const { return FMinWidth; }
  void SetMinWidth(Integer aValue) { FMinWidth = aValue; }
  TTBItemOptions Options() const { return FOptions; }
  void SetOptions(TTBItemOptions aValue);
  bool ToolBoxPopup() const { return FToolBoxPopup; }
  void SetToolBoxPopup(bool aValue) { FToolBoxPopup = aValue; }
  TNotifyEvent OnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent aValue) { FOnClick = aValue; }

  // The action the item follows: its caption, hint, enabled, visible, checked and image index
  // are taken on linking and on every change of the action; nil unlinks.
  TBasicAction* Action() const { return FActionLink ? FActionLink->Action() : nullptr; }
  void SetAction(TBasicAction* aValue);

  // What choosing the item does: nothing when it is disabled; else AutoCheck checks (in a group)
  // or toggles, then OnClick runs, or the action executes when there is no OnClick.
  virtual void Click();
  // The viewer class a view makes for this item.
  virtual TClass GetItemViewerClass() const;

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, Caption);
    QUILLARY_PROPERTY(b, Checked).Default(false);
    QUILLARY_PROPERTY(b, Enabled).Default(true);
    QUILLARY_PROPERTY(b, GroupIndex).Default(0);
    QUILLARY_PROPERTY(b, HelpContext).Default(0);
    QUILLARY_PROPERTY(b, Hint);
    QUILLARY_PROPERTY(b, ImageIndex).Default(-1);
    QUILLARY_PROPERTY(b, Visible).Default(true);
    QUILLARY_PROPERTY(b, OnClick);
  }

 protected:
  ~TkwTBCustomItem() override = default;
  virtual void EnabledChanged() { Changed(); }
  // Announces a change of the item (counted; deferred while updating).
  void Changed();
  virtual void ActionChange(TBasicAction* aAction);

 private:
  void ActionChanged(TObject* Sender) { ActionChange(Action()); }
  void UncheckGroup();
  TkwTBCustomItem* FParent = nullptr;
  std::vector<TkwTBCustomItem*> FItems;
  TOwned<TActionLink> FActionLink;
  String FCaption, FHint;
  bool FEnabled = true, FVisible = true, FChecked = false, FAutoCheck = false, FToolBoxPopup = false;
  Integer FGroupIndex = 0, FImageIndex = -1, FHelpContext = 0, FMinHeight = 0, FMinWidth = 0;
  TkwTBShortCut FShortCut = 0;
  TTBItemOptions FOptions;
  TImageList* FImages = nullptr;
  TNotifyEvent FOnClick;
  Integer FUpdateCount = 0, FChangeCount = 0;
  bool FChangedWhileUpdating = false;
};

QUILLARY_EXCEPTION(ETBItemError, Exception);

class TkwTBXItem : public TkwTBCustomItem {
  QUILLARY_CLASS(TkwTBXItem, TkwTBCustomItem)
 public:
  explicit TkwTBXItem(TComponent* AOwner) : TkwTBCustomItem(AOwner) {}

 protected:
  ~TkwTBXItem() override = default;
};

class TkwTBXSubmenuItem : public TkwTBXItem {
  QUILLARY_CLASS(TkwTBXSubmenuItem, TkwTBXItem)
 public:
  explicit TkwTBXSubmenuItem(TComponent* AOwner) : TkwTBXItem(AOwner) {}
  bool DropdownCombo() const { return FDropdownCombo; }
  void SetDropdownCombo(bool aValue) { FDropdownCombo = aValue; }

 protected:
  ~TkwTBXSubmenuItem() override = default;

 private:
  bool FDropdownCombo = false;
};

class TkwTBXSeparatorItem : public TkwTBCustomItem {
  QUILLARY_CLASS(TkwTBXSeparatorItem, TkwTBCustomItem)
 public:
  explicit TkwTBXSeparatorItem(TComponent* AOwner) : TkwTBCustomItem(AOwner) {}
  // A blank separator draws no line.
  bool Blank() const { return FBlank; }
  void SetBlank(bool aValue) { FBlank = aValue; }
  // Its extent along the bar in pixels; 0 for the theme's separator size.
  Integer Size() const { return FSize; }
  void SetSize(Integer aValue) { FSize = aValue; }
  // A separator is never chosen.
  void Click() override {}

 protected:
  ~TkwTBXSeparatorItem() override = default;

 private:
  bool FBlank = false;
  Integer FSize = 0;
};

class TkwTBXEditItem : public TkwTBXItem {
  QUILLARY_CLASS(TkwTBXEditItem, TkwTBXItem)
 public:
  explicit TkwTBXEditItem(TComponent* AOwner) : TkwTBXItem(AOwner) {}
  const String& Text() const { return FText; }
  // What typing does: the text changes through DoChange.
  void SetText(const String& aValue);
  const String& EditCaption() const { return FEditCaption; }
  void SetEditCaption(const String& aValue) { FEditCaption = aValue; }
  Integer EditWidth() const { return FEditWidth; }
  void SetEditWidth(Integer aValue) { FEditWidth = aValue; }
  TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent aValue) { FOnChange = aValue; }

  QUILLARY_PUBLISHED(b) { QUILLARY_PROPERTY(b, Text); }

 protected:
  ~TkwTBXEditItem() override = default;
  // Stores the text and runs OnChange.
  virtual void DoChange(const String& aStringValue);

 private:
  String FText, FEditCaption;
  Integer FEditWidth = 64;
  TNotifyEvent FOnChange;
};

class TkwTBXComboBoxItem : public TkwTBXEditItem {
  QUILLARY_CLASS(TkwTBXComboBoxItem, TkwTBXEditItem)
 public:
  explicit TkwTBXComboBoxItem(TComponent* AOwner);
  // The drop-down list's lines, owned by the item; assigning copies.
  TStrings* Strings() const { return FStrings.get(); }
  void SetStrings(TStrings* aValue) { FStrings->Assign(aValue); }
  Integer ItemIndex() const { return FItemIndex; }
  // Choosing a line makes it the text.
  void SetItemIndex(Integer aValue);
  TNotifyEvent OnPopup() const { return FOnPopup; }
  void SetOnPopup(TNotifyEvent aValue) { FOnPopup = aValue; }
  // What opening the drop-down list does.
  void DropDown() { DoPopup(); }

 protected:
  ~TkwTBXComboBoxItem() override = default;
  // Runs OnPopup.
  virtual void DoPopup();

 private:
  TOwned<TStringList> FStrings;
  Integer FItemIndex = -1;
  TNotifyEvent FOnPopup;
};

// A grid of cells chosen by a click, one cell selected at a time.
class TkwTBXToolPalette : public TkwTBXItem {
  QUILLARY_CLASS(TkwTBXToolPalette, TkwTBXItem)
 public:
  using TCellClickEvent =
      Method<void(TkwTBXToolPalette* Sender, Integer& ACol, Integer& ARow, bool& AllowChange)>;
  explicit TkwTBXToolPalette(TComponent* AOwner) : TkwTBXItem(AOwner) {}
  Byte ColCount() const { return FColCount; }
  // A new count is announced as a change of the item.
  virtual void SetColCount(Byte aValue);
  Byte RowCount() const { return FRowCount; }
  virtual void SetRowCount(Byte aValue);
  // The selected cell; (-1, -1) for none. Another cell is announced as a change of the item,
  // then through DoChange.
  TPoint SelectedCell() const { return FSelectedCell; }
  void SetSelectedCell(TPoint aValue);
  TCellClickEvent OnCellClick() const { return FOnCellClick; }
  void SetOnCellClick(TCellClickEvent aValue) { FOnCellClick = aValue; }
  TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent aValue) { FOnChange = aValue; }
  // What clicking a cell does: the item's click, then DoCellClick, then the cell it allows is
  // selected; a cell outside the grid or a disabled palette does nothing.
  virtual void HandleClickCell(Integer ACol, Integer ARow);
  TClass GetItemViewerClass() const override;

 protected:
  ~TkwTBXToolPalette() override = default;
  // Whether a click on the cell counts: the palette is enabled and the cell is in its grid.
  bool CanClickCell(Integer ACol, Integer ARow) const;
  // Runs OnCellClick, which may change the cell or refuse it; answers whether it allows it.
  virtual bool DoCellClick(Integer& ACol, Integer& ARow);
  // Runs OnChange.
  virtual void DoChange();

 private:
  Byte FColCount = 1, FRowCount = 1;
  TPoint FSelectedCell{-1, -1};
  TCellClickEvent FOnCellClick;
  TNotifyEvent FOnChange;
};

// An item shown in a view: its place there, and repainting asked of the view.
class TkwTBXItemViewer : public TObject {
  QUILLARY_CLASS(TkwTBXItemViewer, TObject)
 public:
  TkwTBXItemViewer() = default;
  // A new viewer of the class, for the item in the view; the caller frees it.
  static TkwTBXItemViewer* Make(TClass aViewerClass, TkwTBCustomItem* aItem, TControl* aView);
  TkwTBCustomItem* Item() const { return FItem; }
  TControl* View() const { return FView; }
  const TRect& BoundsRect() const { return FBoundsRect; }
  void SetBoundsRect(const TRect& aValue) { FBoundsRect = aValue; }
  // Asks the view to repaint this viewer's area; counted.
  virtual void Invalidate();
  Integer InvalidateCount() const { return FInvalidateCount; }
  // Paints the viewer onto the canvas through the current theme.
  virtual void Paint(TCanvas* aCanvas, const TRect& aClientArea, bool aIsHoverItem, bool aIsPushed,
                     bool aUseDisabledShadow);

 protected:
  ~TkwTBXItemViewer() override = default;

 private:
  TkwTBCustomItem* FItem = nullptr;
  TControl* FView = nullptr;
  TRect FBoundsRect;
  Integer FInvalidateCount = 0;
};

// The viewer of a palette: cells of the item's images, in rows.
class TkwTBXToolViewer : public TkwTBXItemViewer {
  QUILLARY_CLASS(TkwTBXToolViewer, TkwTBXItemViewer)
 public:
  TkwTBXToolViewer() = default;
  // The cell under a point of the viewer; False outside the grid.
  virtual bool GetCellAt(Integer X, Integer Y, Integer& Col, Integer& Row) const;
  Integer CellWidth() const;
  Integer CellHeight() const;
  // Paints the cells row by row, each row from its first column to its last, every cell in the
  // selected look that IsCellSelected answers for it.
  void Paint(TCanvas* aCanvas, const TRect& aClientArea, bool aIsHoverItem, bool aIsPushed,
             bool aUseDisabledShadow) override;

 protected:
  ~TkwTBXToolViewer() override = default;
  // Whether the cell shows as selected: here, whether it is the palette's selected cell. A viewer
  // of a palette that selects otherwise answers from that palette.
  virtual bool IsCellSelected(Integer ACol, Integer ARow) const;
};

}  // namespace quillary
