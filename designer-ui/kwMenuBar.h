// The designer's main menu: a docked menu bar of the toolbar pack into which the platform's menus
// of a host or an embedded form are merged by group index.
//
// Merging converts each top-level item of the platform menu into pack items and puts it where the
// bar's items of its group index begin, replacing the bar's item of that group that was there
// before the merge. Several top-level items of one group index are all kept, in the menu's
// order (as the platform merges its own menus); a merge never replaces what it put in itself.
#pragma once

#include "designer-ui/kwToolbar.h"
#include "platform/ui/menus.h"

namespace quillary {

class TkwMenuBar : public TkwToolbar {
  QUILLARY_CLASS(TkwMenuBar, TkwToolbar)
 public:
  // A menu bar that can neither float nor move to another dock, without a drag handle.
  explicit TkwMenuBar(TComponent* Owner);

  // The position of the first top-level item of this group index or a higher one; the item
  // count when there is none.
  Integer FindGroupIndex(Integer aGroupIndex) const;
  // Puts the clones of aMenu's top-level items into the bar; the menu itself is left as it is.
  // A nil menu does nothing.
  void Merge(TMainMenu* aMenu);

 protected:
  ~TkwMenuBar() override = default;
};

class TkwMenuItemFactory {
 public:
  TkwMenuItemFactory() = delete;
  // A new pack item mirroring the platform item and all its descendants, owned by the platform
  // item's owner: a sub menu for an item with children, a separator for a childless item whose
  // caption is empty or "-", else a plain item.
  static TkwTBCustomItem* CloneTMenuItem(TMenuItem* aTMenuItem);
  // Caption, Action, AutoCheck, Checked, Enabled, GroupIndex, HelpContext, Hint, ImageIndex,
  // Visible, Tag and the OnClick handler, in that order.
  static void AssignTMenuItemProps(TMenuItem* aSource, TkwTBCustomItem* aTarget);
};

}  // namespace quillary
