/*
 * Creates the designer's toolbars, tool windows and docks, and stores the place and size of a tool
 * window. Toolbar and tool window classes are registered with their factories, which keep them in
 * process-wide collections and later make one instance of each class, handing it the image list. A
 * tool window gets its parent and controls in Initialize. Its preferences are filed under its
 * component name, so the name must be set before loading or saving and stay the same between
 * sessions.
 */
#include "designer-ui/kwToolWindows.h"

#include "core/kwIniStorage.h"
#include "core/kwUnits.h"
#include "designer-ui/kwToolResources.h"

namespace quillary {
namespace {

// Loading and saving share these keys; after renaming one, values stored under the old key are no
// longer found and the window's current ones apply.
const String kLeft = u"Left", kTop = u"Top", kWidth = u"Width", kHeight = u"Height";
const String kDockPos = u"DockPos", kDockRow = u"DockRow";

// Made on first use, freed at unit shut-down.
TkwToolbarClassCollection* gToolbarClasses = nullptr;
TkwToolWindowClassCollection* gToolWindowClasses = nullptr;

template <class T>
T* MakeDock(TWinControl* aParent, const String& aName, TTBDockPosition aPosition) {
  auto* dock = NewObject<T>(nullptr);
  dock->SetName(aName);
  dock->SetPosition(aPosition);
  dock->SetParent(aParent);
  dock->SetShowHint(true);
  return dock;
}

// One instance of each class of aClasses, in order, owned by aOwner and prepared by aPrepare.
template <class TItem, class TItems, class TClasses, class TPrepare>
TOwned<TItems> CreateEach(const TClasses& aClasses, TComponent* aOwner, TPrepare aPrepare) {
  // The collection does not free its items when an exception unwinds it, so the catch block has to
  // do so.
  TOwned<TItems> items(NewObject<TItems>());
  try {
    for (Integer i = 0; i < aClasses.Count(); ++i) {
      // The class lists take only classes of TItem and its descendants.
      TOwned<TItem> item(static_cast<TItem*>(aClasses.GetItemForIndex(i)->Create(aOwner)));
      // Until release, the TOwned frees this item if aPrepare or Add raises; the catch block frees
      // those already listed, so no item is freed twice.
      aPrepare(item.get());
      items->Add(item.get());
      item.release();
    }
  } catch (...) {
    // Last made goes first: when the third class raises, items 1 and 0 are freed and the exception
    // goes on to the caller.
    for (Integer i = items->Count() - 1; i >= 0; --i) items->GetItemForIndex(i)->Free();
    throw;
  }
  return items;
}

}  // namespace

// ---- TkwToolWindow

Integer TkwToolWindow::GetCurrentPPI() const {
  return GetCurrentPPIForControl(this);
}

TkwToolImageList* TkwToolWindow::GetToolImageList() const {
  // Null when no list is set, and also when the list is a plain TImageList, which SetImages
  // accepts as well.
  return dynamic_cast<TkwToolImageList*>(FImages);
}

void TkwToolWindow::SetImages(TImageList* aValue) {
  if (aValue == FImages) return;
  // The list is not owned. Asking for a free notification makes it report its destruction to
  // Notification, and the request to the old list is withdrawn before the pointer to it is lost.
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = aValue;
  if (FImages) FImages->FreeNotification(this);
}

void TkwToolWindow::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // Without this, FImages would point to a destroyed list.
  if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

void TkwToolWindow::Initialize(TWinControl* aParent) {
  SetParent(aParent);
  SetSupportedDocks(TTBDockKinds{dkMultiDock});
  // Comes last, so a descendant's controls are made in a window that already has its parent.
  CreateControls();
}

void TkwToolWindow::LoadPreferences(TkwIniStorage* aIniStorage) {
  const String& section = Name();
  if (TkwTBXFloatingWindow* window = FloatingWindow()) {
    // Positions are stored scaled from the current DPI and scaled back on reading, so they carry
    // over to a screen of another resolution. The present position, in the stored scale, is the
    // default for a missing entry.
    const Integer left = kwScaleFromDPI(window->Left, CurrentPPI());
    const Integer top = kwScaleFromDPI(window->Top, CurrentPPI());
    const Integer storedLeft = aIniStorage->ReadInteger(section, kLeft, left);
    const Integer storedTop = aIniStorage->ReadInteger(section, kTop, top);
    // Through the floating position, so docking and floating again come back to the same place.
    SetFloatingPosition(TPoint{kwScaleToDPI(storedLeft, CurrentPPI()), window->Top});
    // Left is read again from the window, so this call keeps the left set just before and changes
    // the top.
    SetFloatingPosition(TPoint{window->Left, kwScaleToDPI(storedTop, CurrentPPI())});
  } else {
    // The docked place has a section of its own: for a window named Tree it is ToolWindowTree,
    // while the size stays under Tree. Position and row are stored without DPI scaling, and
    // SavePreferences has to match both choices.
    const String dockSection = u"ToolWindow" + section;
    SetDockPos(aIniStorage->ReadInteger(dockSection, kDockPos, DockPos()));
    SetDockRow(aIniStorage->ReadInteger(dockSection, kDockRow, DockRow()));
  }
  // Measured after the window has been placed; the size is read for floating and docked windows
  // alike.
  const Integer width = kwScaleFromDPI(Width(), CurrentPPI());
  const Integer height = kwScaleFromDPI(Height(), CurrentPPI());
  const Integer storedWidth = aIniStorage->ReadInteger(section, kWidth, width);
  const Integer storedHeight = aIniStorage->ReadInteger(section, kHeight, height);
  SetWidth(kwScaleToDPI(storedWidth, CurrentPPI()));
  SetHeight(kwScaleToDPI(storedHeight, CurrentPPI()));
}

void TkwToolWindow::SavePreferences(TkwIniStorage* aIniStorage) {
  const String& section = Name();
  // Just the entries for the present state are written, so saving a docked window leaves the Left
  // and Top of an earlier floating place in the store.
  if (const TkwTBXFloatingWindow* window = FloatingWindow()) {
    aIniStorage->WriteInteger(section, kLeft, kwScaleFromDPI(window->Left, CurrentPPI()));
    aIniStorage->WriteInteger(section, kTop, kwScaleFromDPI(window->Top, CurrentPPI()));
  } else {
    const String dockSection = u"ToolWindow" + section;
    aIniStorage->WriteInteger(dockSection, kDockPos, DockPos());
    aIniStorage->WriteInteger(dockSection, kDockRow, DockRow());
  }
  aIniStorage->WriteInteger(section, kWidth, kwScaleFromDPI(Width(), CurrentPPI()));
  aIniStorage->WriteInteger(section, kHeight, kwScaleFromDPI(Height(), CurrentPPI()));
}

// ---- TkwToolDockCollection

TkwToolDockCollection::TkwToolDockCollection(TWinControl* aParent) {
  if (!aParent) throw EArgumentException(u"The docks need a parent control");
  // Measured once before the docks are added, so they are all sized from the same client area.
  const Integer width = aParent->ClientWidth(), height = aParent->ClientHeight();
  FTop = MakeDock<TkwDock>(aParent, u"Top", dpTop);
  FTop->SetWidth(width);
  FBottom = MakeDock<TkwDock>(aParent, u"Bottom", dpBottom);
  FBottom->SetWidth(width);
  FLeftToolWindowDock = MakeDock<TkwToolWindowDock>(aParent, u"LeftMultiDock", dpLeft);
  FLeftToolWindowDock->SetHeight(height);
  FLeft = MakeDock<TkwDock>(aParent, u"Left", dpLeft);
  FLeft->SetHeight(height);
  FRightToolWindowDock = MakeDock<TkwToolWindowDock>(aParent, u"RightMultiDock", dpRight);
  FRightToolWindowDock->SetHeight(height);
  FRight = MakeDock<TkwDock>(aParent, u"Right", dpRight);
  FRight->SetHeight(height);
}

TkwTBXCustomDock* TkwToolDockCollection::GetDockForName(const String& aDockName) const {
  if (aDockName == u"Bottom") return FBottom;
  if (aDockName == u"Left") return FLeft;
  if (aDockName == u"LeftMultiDock") return FLeftToolWindowDock;
  if (aDockName == u"Right") return FRight;
  if (aDockName == u"RightMultiDock") return FRightToolWindowDock;
  // Reached for "Top" and for an unknown name alike, so the caller gets a dock whatever the name.
  // The names tested above must match those given in the constructor.
  return FTop;
}

std::array<TkwTBXCustomDock*, 6> TkwToolDockCollection::UpdateOrder() const {
  // BeginUpdate and EndUpdate both walk this list, which keeps their calls paired on each dock; a
  // dock added to the class belongs here too.
  return {FTop, FBottom, FLeft, FLeftToolWindowDock, FRight, FRightToolWindowDock};
}

void TkwToolDockCollection::BeginUpdate() {
  for (TkwTBXCustomDock* dock : UpdateOrder()) dock->BeginUpdate();
}

void TkwToolDockCollection::EndUpdate() {
  for (TkwTBXCustomDock* dock : UpdateOrder()) dock->EndUpdate();
}

// ---- The collections

Integer detail::IndexOfComponentName(const TObjectList& aList, const String& aName) {
  // The cast is unchecked, so the list must hold components. The first match wins: among A, B, B
  // the name B answers 1.
  for (Integer i = 0; i < aList.Count(); ++i)
    if (static_cast<TComponent*>(aList.Items(i))->Name() == aName) return i;
  return -1;
}

TkwToolbarClassCollection::TkwToolbarClassCollection() {
  // CreateEach casts new instances to TkwToolbar without a check and relies on this bound.
  FValidClassType = &TkwToolbar::StaticClass();
}

TkwToolbarClass TkwToolbarClassCollection::GetItemForIndex(Integer aIndex) const {
  return FInnerList->Items(aIndex);
}

TkwToolWindowClassCollection::TkwToolWindowClassCollection() {
  // The same bound for tool windows, on which their cast in CreateEach relies.
  FValidClassType = &TkwToolWindow::StaticClass();
}

TkwToolWindowClass TkwToolWindowClassCollection::GetItemForIndex(Integer aIndex) const {
  return FInnerList->Items(aIndex);
}

// ---- The factories

TkwToolbarClassCollection* TkwToolbarFactory::ToolbarClassCollection() {
  if (!gToolbarClasses) gToolbarClasses = NewObject<TkwToolbarClassCollection>();
  return gToolbarClasses;
}

void TkwToolbarFactory::Register(TkwToolbarClass aToolbarClass) {
  ToolbarClassCollection()->Add(aToolbarClass);
}

void TkwToolbarFactory::UnRegister(TkwToolbarClass aToolbarClass) {
  ToolbarClassCollection()->Remove(aToolbarClass);
}

TOwned<TkwToolbarCollection> TkwToolbarFactory::CreateToolbars(TComponent* aOwner, TImageList* aImages) {
  // The caller owns the returned collection, while the toolbars in it belong to aOwner and must
  // not be used once that is gone.
  return CreateEach<TkwToolbar, TkwToolbarCollection>(
      *ToolbarClassCollection(), aOwner, [aImages](TkwToolbar* aBar) { aBar->SetImages(aImages); });
}

TkwToolWindowClassCollection* TkwToolWindowFactory::ToolWindowClassCollection() {
  if (!gToolWindowClasses) gToolWindowClasses = NewObject<TkwToolWindowClassCollection>();
  return gToolWindowClasses;
}

void TkwToolWindowFactory::Register(TkwToolWindowClass aToolWindowClass) {
  ToolWindowClassCollection()->Add(aToolWindowClass);
}

void TkwToolWindowFactory::UnRegister(TkwToolWindowClass aToolWindowClass) {
  ToolWindowClassCollection()->Remove(aToolWindowClass);
}

TOwned<TkwToolWindowCollection> TkwToolWindowFactory::CreateToolWindows(TComponent* aOwner,
                                                                        TImageList* aImages) {
  // Ownership is as for toolbars. The windows get their images here, but Initialize is left to the
  // caller.
  return CreateEach<TkwToolWindow, TkwToolWindowCollection>(
      *ToolWindowClassCollection(), aOwner,
      [aImages](TkwToolWindow* aWindow) { aWindow->SetImages(aImages); });
}

void FinalizeKwToolbarTBX() {
  // The pointers become null as well, so a later call of either accessor makes a new, empty
  // collection.
  FreeAndNil(gToolbarClasses);
  FreeAndNil(gToolWindowClasses);
}

}  // namespace quillary
