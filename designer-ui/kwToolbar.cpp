#include "designer-ui/kwToolbar.h"

#include "core/kwIniStorage.h"
#include "core/kwUnits.h"
#include "designer-ui/kwToolResources.h"
#include "designer-ui/kwToolbarTBX.h"

namespace quillary {
namespace {

// The theme choice is loaded before the first bar is constructed.
TComponent* LoadThemeFirst(TComponent* aOwner) {
  kwLoadThemePreferencesOnce();
  return aOwner;
}

}  // namespace

TkwToolbar::TkwToolbar(TComponent* AOwner) : TkwTBXToolbar(LoadThemeFirst(AOwner)) {
  SetChevronPriorityForNewItems(tbcpLowest);
  SetUpdateActions(false);
  SetShowHint(true);
}

Integer TkwToolbar::GetCurrentPPI() const {
  return GetCurrentPPIForControl(this);
}

TkwToolImageList* TkwToolbar::GetToolImageList() const {
  return dynamic_cast<TkwToolImageList*>(Images());
}

TkwTBXItem* TkwToolbar::AddButton() {
  auto* item = Items()->AddNew<TkwTBXItem>();
  const Integer size = kwScaleToDPI(24, CurrentPPI());
  item->SetMinHeight(size);
  item->SetMinWidth(size);
  return item;
}

TkwTBXEditItem* TkwToolbar::AddEdit() {
  return Items()->AddNew<TkwTBXEditItem>();
}

TkwTBXSeparatorItem* TkwToolbar::AddSeparator() {
  return Items()->AddNew<TkwTBXSeparatorItem>();
}

TkwTBXSeparatorItem* TkwToolbar::AddSpacer(Integer aMinWidth) {
  auto* spacer = Items()->AddNew<TkwTBXSeparatorItem>();
  spacer->SetBlank(true);
  spacer->SetSize(kwScaleToDPI(aMinWidth, CurrentPPI()));
  return spacer;
}

TkwSubMenuItem* TkwToolbar::AddSubMenu() {
  return Items()->AddNew<TkwSubMenuItem>();
}

void TkwToolbar::EnableItems(bool Value) {
  for (Integer i = 0; i < Items()->Count(); ++i) Items()->Items(i)->SetEnabled(Value);
}

Integer TkwToolbar::IndexOfItem(const String& aItemName) const {
  for (Integer i = 0; i < Items()->Count(); ++i)
    if (Items()->Items(i)->Name() == aItemName) return i;
  return -1;
}

TkwTBCustomItem* TkwToolbar::GetItemForName(const String& aItemName) const {
  const Integer index = IndexOfItem(aItemName);
  return index < 0 ? nullptr : Items()->Items(index);
}

void TkwToolbar::Initialize(TWinControl* aParent) {
  SetParent(aParent);
  CreateItems();
}

void TkwToolbar::LoadPreferences(TkwIniStorage* aIniStorage) {
  const String section = SectionName();
  const TPoint floating = FloatingPosition();
  const Integer x = aIniStorage->ReadInteger(section, u"FloatingPositionX", floating.X);
  const Integer y = aIniStorage->ReadInteger(section, u"FloatingPositionY", floating.Y);
  SetFloatingPosition(TPoint{x, y});
  SetDockPos(aIniStorage->ReadInteger(section, u"DockPos", DockPos()));
  SetDockRow(aIniStorage->ReadInteger(section, u"DockRow", DockRow()));
}

void TkwToolbar::SavePreferences(TkwIniStorage* aIniStorage) {
  const String section = SectionName();
  aIniStorage->WriteInteger(section, u"FloatingPositionX", FloatingPosition().X);
  aIniStorage->WriteInteger(section, u"FloatingPositionY", FloatingPosition().Y);
  aIniStorage->WriteInteger(section, u"DockPos", DockPos());
  aIniStorage->WriteInteger(section, u"DockRow", DockRow());
}

}  // namespace quillary
