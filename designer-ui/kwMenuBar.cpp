/*
 * Merges platform menus into the bar by cloning each top-level item and inserting it by group
 * index. Merge asks the factory for a clone, which builds the item tree recursively, and
 * FindGroupIndex supplies the position. The search stops at the first equal or higher index, so
 * placement relies on the bar's items being in ascending group order.
 */
#include "designer-ui/kwMenuBar.h"

#include <unordered_set>

namespace quillary {

TkwMenuBar::TkwMenuBar(TComponent* Owner) : TkwToolbar(Owner) {
  SetMenuBar(true);
  SetDockMode(dmCannotFloatOrChangeDocks);
  SetDragHandleStyle(dhNone);
}

Integer TkwMenuBar::FindGroupIndex(Integer aGroupIndex) const {
  const Integer count = Items()->Count();
  for (Integer i = 0; i < count; ++i)
    if (Items()->Items(i)->GroupIndex() >= aGroupIndex) return i;
  return count;
}

void TkwMenuBar::Merge(TMainMenu* aMenu) {
  if (!aMenu) return;
  TMenuItem* root = aMenu->Items();
  std::unordered_set<const TkwTBCustomItem*> merged;
  // Going backwards and inserting at the start of the group restores the menu's order. With A and
  // B both in group 5, B replaces the bar's own item; A then finds B in merged, spares it and goes
  // in front.
  for (Integer i = root->Count() - 1; i >= 0; --i) {
    TMenuItem* source = root->Items(i);
    TOwned<TkwTBCustomItem> clone(TkwMenuItemFactory::CloneTMenuItem(source));
    const Integer index = FindGroupIndex(source->GroupIndex());
    if (index < Items()->Count()) {
      TkwTBCustomItem* present = Items()->Items(index);
      if (present->GroupIndex() == source->GroupIndex() && !merged.contains(present)) present->Free();
    }
    Items()->Insert(index, clone.get());
    // The clone is released only after Insert has returned, so an exception before that still
    // frees it.
    merged.insert(clone.release());
  }
}

TkwTBCustomItem* TkwMenuItemFactory::CloneTMenuItem(TMenuItem* aTMenuItem) {
  TComponent* owner = aTMenuItem->Owner();
  TOwned<TkwTBCustomItem> item;
  if (aTMenuItem->Count() > 0)
    item.reset(NewObject<TkwSubMenuItem>(owner));
  else if (!aTMenuItem->Caption().empty() && aTMenuItem->Caption() != u"-")
    item.reset(NewObject<TkwTBXItem>(owner));
  else
    item.reset(NewObject<TkwTBXSeparatorItem>(owner));
  AssignTMenuItemProps(aTMenuItem, item.get());
  for (Integer i = 0; i < aTMenuItem->Count(); ++i) {
    // The child stays guarded until its parent has accepted it.
    TOwned<TkwTBCustomItem> child(CloneTMenuItem(aTMenuItem->Items(i)));
    item->Add(child.get());
    child.release();
  }
  return item.release();
}

void TkwMenuItemFactory::AssignTMenuItemProps(TMenuItem* aSource, TkwTBCustomItem* aTarget) {
  aTarget->SetCaption(aSource->Caption());
  aTarget->SetAction(aSource->Action());
  aTarget->SetAutoCheck(aSource->AutoCheck());
  aTarget->SetChecked(aSource->Checked());
  aTarget->SetEnabled(aSource->Enabled());
  aTarget->SetGroupIndex(aSource->GroupIndex());
  aTarget->SetHelpContext(aSource->HelpContext());
  aTarget->SetHint(aSource->Hint());
  aTarget->SetImageIndex(aSource->ImageIndex());
  aTarget->SetVisible(aSource->Visible());
  aTarget->SetTag(aSource->Tag());
  aTarget->SetOnClick(aSource->OnClick());
}

}  // namespace quillary
