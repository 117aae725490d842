// The designer's toolbars: a bar of the pack that appends items sized for its pixels per inch,
// finds them by name, builds them when it is given its parent, and keeps its position in the
// settings (section "Toolbar" + its name) in the bar's pixels as they are.
#pragma once

#include "designer-ui/kwToolItems.h"
#include "platform/ui/tb_bars.h"

namespace quillary {

class TkwIniStorage;
class TkwToolImageList;

class TkwToolbar : public TkwTBXToolbar {
  QUILLARY_CLASS(TkwToolbar, TkwTBXToolbar)
 public:
  // The first toolbar of the process puts the stored theme in force before it is made.
  explicit TkwToolbar(TComponent* AOwner);

  Integer CurrentPPI() const { return GetCurrentPPI(); }
  Integer GetCurrentPPI() const;
  TkwToolImageList* ToolImageList() const { return GetToolImageList(); }
  // The bar's images when they are the designer's tool images, else nil.
  TkwToolImageList* GetToolImageList() const;

  // Append and answer a new item without owner; the bar's item tree frees it.
  TkwTBXItem* AddButton();
  TkwTBXEditItem* AddEdit();
  TkwTBXSeparatorItem* AddSeparator();
  // A blank separator aMinWidth pixels (at 96 pixels per inch) wide.
  TkwTBXSeparatorItem* AddSpacer(Integer aMinWidth = 16);
  TkwSubMenuItem* AddSubMenu();

  void EnableItems(bool Value);
  // The first top-level item of that name, letter case counting; -1 or nil when none.
  Integer IndexOfItem(const String& aItemName) const;
  TkwTBCustomItem* GetItemForName(const String& aItemName) const;

  virtual void CreateItems() {}
  // Sets the parent, then builds the items.
  virtual void Initialize(TWinControl* aParent);
  virtual void LanguageChanged() {}
  virtual void LoadPreferences(TkwIniStorage* aIniStorage);
  virtual void SavePreferences(TkwIniStorage* aIniStorage);

 protected:
  ~TkwToolbar() override = default;
  String SectionName() const { return u"Toolbar" + Name(); }
};

// A class reference of a toolbar class: its virtual constructor makes an instance with an owner.
using TkwToolbarClass = const MetaClass*;

}  // namespace quillary
