// Tool palettes of the designer: a button whose sub menu opens as a tool box and is filled by a
// palette object that forwards enabling to it and carries out the choice through an action, and a
// grid palette in which any number of cells can be selected at once.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/ui/actions.h"
#include "platform/ui/tb_items.h"

namespace quillary {

class TkwToolPalette;

// A class of tool palettes: the class-level constructor Create(aParent).
class TkwToolPaletteMetaClass : public MetaClass {
 public:
  using CreateProc = TkwToolPalette* (*)(TkwTBXSubmenuItem* aParent);
  TkwToolPaletteMetaClass(String aName, const MetaClass* aParent, CreateProc aCreate)
      : MetaClass(std::move(aName), aParent, nullptr), FCreate(aCreate) {}
  // A new palette for the sub-menu item, freed by the caller; raises EAbstractError for a class
  // that cannot be made.
  TkwToolPalette* Create(TkwTBXSubmenuItem* aParent) const;

 private:
  CreateProc FCreate;
};

using TkwToolPaletteClass = const TkwToolPaletteMetaClass*;

namespace detail {
template <class T>
TkwToolPaletteMetaClass::CreateProc ToolPaletteFactoryOf() {
  if constexpr (!std::is_abstract_v<T> && requires(TkwTBXSubmenuItem * p) { new T(p); })
    return [](TkwTBXSubmenuItem* aParent) -> TkwToolPalette* { return NewObject<T>(aParent); };
  else
    return nullptr;
}
}  // namespace detail

// Declares the class reference of a tool-palette class.
#define QUILLARY_TOOL_PALETTE_CLASS(Self, Parent)                                             \
 public:                                                                                      \
  using inherited = Parent;                                                                   \
  static const ::quillary::TkwToolPaletteMetaClass& StaticClass() {                           \
    static const auto& meta = *new ::quillary::TkwToolPaletteMetaClass(                       \
        u"" #Self, &Parent::StaticClass(), ::quillary::detail::ToolPaletteFactoryOf<Self>()); \
    return meta;                                                                              \
  }                                                                                           \
  const ::quillary::TkwToolPaletteMetaClass& ClassType() const override {                     \
    return StaticClass();                                                                     \
  }                                                                                           \
                                                                                              \
 public:

// The class of an action link a palette makes: a maker of a new link for a client.
using TkwActionLinkClass = TActionLink* (*)(TObject* aClient);
template <class T>
TActionLink* NewActionLink(TObject* aClient) {
  return NewObject<T>(aClient);
}

// Fills a sub-menu item with choices, forwards enabling to it and binds the choice to an action.
// The palette neither owns its parent item nor its action: both must outlive it.
class TkwToolPalette : public TPersistent {
  QUILLARY_TOOL_PALETTE_CLASS(TkwToolPalette, TPersistent)
 public:
  explicit TkwToolPalette(TkwTBXSubmenuItem* aParent) : FParent(aParent) {}
  // Makes the action link when GetActionLinkClass answers a class; the palette is its client.
  void AfterConstruction() override;
  void BeforeDestruction() override;

  // A new item or separator appended to the parent item, which owns it. A separator's item options
  // are exactly [tboShowHint]. Raises ETBItemError for a palette without a parent item.
  TkwTBXItem* AddButton();
  TkwTBXSeparatorItem* AddSeparator();

  bool Enabled() const { return FEnabled; }
  // Enables or disables the parent item, then its children, unless the first child shows Value
  // already: then the children stay as they are.
  void SetEnabled(bool Value);
  TBasicAction* Action() const { return FAction; }
  // Binds the action, and the action link when there is one.
  virtual void SetAction(TBasicAction* Value);

  virtual TkwActionLinkClass GetActionLinkClass() const { return nullptr; }
  virtual void CreateControls(TkwTBXSubmenuItem* aParent) {}
  // Executes the action; without one it does nothing.
  virtual void ExecuteAction();
  virtual void LanguageChanged() {}

 protected:
  ~TkwToolPalette() override = default;
  TkwTBXSubmenuItem* Parent() const { return FParent; }
  TActionLink* ActionLink() const { return FActionLink.get(); }

 private:
  TkwTBXSubmenuItem* ParentToFill() const;
  bool FEnabled = false;
  TBasicAction* FAction = nullptr;
  TkwTBXSubmenuItem* FParent;
  TOwned<TActionLink> FActionLink;
};

// A sub-menu item that opens as a tool box and owns the palette that fills it. A descendant answers
// its palette in CreateToolPalette; the host calls Initialize once after making the button.
class TkwPalettButton : public TkwTBXSubmenuItem {
  QUILLARY_CLASS(TkwPalettButton, TkwTBXSubmenuItem)
 public:
  explicit TkwPalettButton(TComponent* AOwner);
  void BeforeDestruction() override;

  bool PaletteEnabled() const { return FPaletteEnabled; }
  // Stores Value and enables or disables the button, which cascades through the palette.
  virtual void SetPaletteEnabled(bool Value);
  TBasicAction* PaletteAction() const { return FPaletteAction; }
  // Stores the action (not owned) and binds it to the palette when there is one.
  virtual void SetPaletteAction(TBasicAction* Value);
  // Makes the palette and binds the palette action to it; a palette made before is freed.
  virtual void Initialize();
  virtual void LanguageChanged();

 protected:
  ~TkwPalettButton() override = default;
  // A new palette for this button; the button owns it.
  virtual TkwToolPalette* CreateToolPalette() = 0;
  TkwToolPalette* ToolPalette() const { return FToolPalette.get(); }
  // The pack's handling, then the palette follows the button's Enabled.
  void EnabledChanged() override;

 private:
  TBasicAction* FPaletteAction = nullptr;
  bool FPaletteEnabled = false;
  TOwned<TkwToolPalette> FToolPalette;
};

// The selected cells of a multi-select palette, indexed [row][column]. Copies share one grid, as
// references to one array do: a change made through one copy, resizing included, is seen through
// every other. Rows may differ in length; a cell that is not there reads as not selected.
class TkwSelectedCellsArray {
 public:
  TkwSelectedCellsArray() : FRows(std::make_shared<std::vector<std::vector<bool>>>()) {}
  TkwSelectedCellsArray(std::initializer_list<std::initializer_list<bool>> aRows);

  // The number of rows, and of cells in a row (0 for a row that is not there).
  Integer Length() const { return static_cast<Integer>(FRows->size()); }
  Integer Length(Integer aRow) const;
  bool Contains(Integer aRow, Integer aCol) const { return aCol >= 0 && aCol < Length(aRow); }
  bool Cell(Integer aRow, Integer aCol) const { return Contains(aRow, aCol) && (*FRows)[aRow][aCol]; }
  // Raises ERangeError for a cell that is not there.
  void SetCell(Integer aRow, Integer aCol, bool aValue);
  // Makes aRows rows of aCols cells each: cells that stay keep their state, new ones are False.
  // Raises ERangeError for a negative count.
  void SetLength(Integer aRows, Integer aCols);

 private:
  std::shared_ptr<std::vector<std::vector<bool>>> FRows;
};

// The pack's grid palette with any number of cells selected: a click toggles its cell. The grid
// follows the palette's counts; one of another shape may be given, and then a cell it lacks shows
// as not selected and a click on it is ignored.
class TkwToolPaletteTBXMultiSelect : public TkwTBXToolPalette {
  QUILLARY_CLASS(TkwToolPaletteTBXMultiSelect, TkwTBXToolPalette)
 public:
  explicit TkwToolPaletteTBXMultiSelect(TComponent* AOwner);

  const TkwSelectedCellsArray& SelectedCells() const { return FSelectedCells; }
  // Takes Value as the grid, shared with the caller, announces the item as changed, then DoChange.
  void SetSelectedCells(const TkwSelectedCellsArray& Value);
  // The grid takes the new count first, keeping the cells it had.
  void SetColCount(Byte Value) override;
  void SetRowCount(Byte Value) override;
  // Toggles the cell, then DoCellClick (OnCellClick), whose answer is ignored; the pack's single
  // selected cell stays as it is.
  void HandleClickCell(Integer ACol, Integer ARow) override;
  TClass GetItemViewerClass() const override;

 protected:
  ~TkwToolPaletteTBXMultiSelect() override = default;

 private:
  TkwSelectedCellsArray FSelectedCells;
};

// Paints like the pack's palette viewer, each cell selected as its palette's grid says.
class TkwToolPaletteTBXViewerMultiSelect : public TkwTBXToolViewer {
  QUILLARY_CLASS(TkwToolPaletteTBXViewerMultiSelect, TkwTBXToolViewer)
 public:
  TkwToolPaletteTBXViewerMultiSelect() = default;

 protected:
  ~TkwToolPaletteTBXViewerMultiSelect() override = default;
  bool IsCellSelected(Integer ACol, Integer ARow) const override;
};

}  // namespace quillary
