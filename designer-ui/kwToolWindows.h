// The frame of the designer's workspace: the dockable tool windows, the six docks around the
// workspace, and the process-wide registries through which the designer's packages register their
// toolbar and tool-window classes, with the factories that make one instance of each, in
// registration order. Tool windows keep their position and size in the settings in pixels at 96
// pixels per inch, so they come back the same size on a screen of another resolution.
// User-interface thread only: nothing here takes a lock.
#pragma once

#include <array>

#include "core/kwCollectionBase.h"
#include "designer-ui/kwToolbar.h"
#include "platform/ui/imglist.h"
#include "platform/ui/tb_bars.h"

namespace quillary {

class TkwIniStorage;
class TkwToolImageList;

// A tool window docks only into multi-docks.
class TkwToolWindow : public TkwTBXDockablePanel {
  QUILLARY_CLASS(TkwToolWindow, TkwTBXDockablePanel)
 public:
  using TkwTBXDockablePanel::TkwTBXDockablePanel;

  // The image list the factory gave; not owned, and forgotten when it is freed.
  TImageList* Images() const { return FImages; }
  Integer CurrentPPI() const { return GetCurrentPPI(); }
  Integer GetCurrentPPI() const;
  TkwToolImageList* ToolImageList() const { return GetToolImageList(); }
  // The images when they are the designer's tool images, else nil.
  TkwToolImageList* GetToolImageList() const;

  // Descendants build their controls here.
  virtual void CreateControls() {}
  // Sets the parent, lets the window dock into multi-docks only, then builds the controls.
  virtual void Initialize(TWinControl* aParent);
  // Descendants refresh their texts here.
  virtual void LanguageChanged() {}
  // Floating: section Name, keys "Left" and "Top" of the floating window; docked: section
  // "ToolWindow" + Name, keys "DockPos" and "DockRow"; always section Name, keys "Width" and
  // "Height". Positions and sizes are kept at 96 pixels per inch, dock places as they are. A
  // missing key leaves its value as it is, but for the rounding of scaling it there and back.
  virtual void LoadPreferences(TkwIniStorage* aIniStorage);
  virtual void SavePreferences(TkwIniStorage* aIniStorage);
  // Descendants react to being shown or hidden here.
  virtual void ShowingChanged(bool aVisible) {}

 protected:
  ~TkwToolWindow() override = default;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TImageList* FImages = nullptr;

 private:
  friend class TkwToolWindowFactory;
  void SetImages(TImageList* aValue);
};

// A class reference of a tool-window class: its virtual constructor makes an instance with an owner.
using TkwToolWindowClass = const MetaClass*;

// The docks that hold toolbars.
class TkwDock : public TkwTBXDock {
  QUILLARY_CLASS(TkwDock, TkwTBXDock)
 public:
  using TkwTBXDock::TkwTBXDock;

 protected:
  ~TkwDock() override = default;
};

// The docks that hold tool windows.
class TkwToolWindowDock : public TkwTBXMultiDock {
  QUILLARY_CLASS(TkwToolWindowDock, TkwTBXMultiDock)
 public:
  using TkwTBXMultiDock::TkwTBXMultiDock;

 protected:
  ~TkwToolWindowDock() override = default;
};

// The six docks around a parent control. The docks have no owner: they are children of the
// parent, which frees them, and the collection frees nothing, so it must not outlive the parent.
class TkwToolDockCollection : public TObject {
  QUILLARY_CLASS(TkwToolDockCollection, TObject)
 public:
  // Creates "Top" and "Bottom" as wide as aParent's client area, then on each side the tool-window
  // dock ("LeftMultiDock", "RightMultiDock") before the toolbar dock ("Left", "Right"), as high as
  // the client area. Raises EArgumentException for a nil parent.
  explicit TkwToolDockCollection(TWinControl* aParent);

  TkwDock* Top() const { return FTop; }
  TkwDock* Bottom() const { return FBottom; }
  TkwDock* Left() const { return FLeft; }
  TkwToolWindowDock* LeftToolWindowDock() const { return FLeftToolWindowDock; }
  TkwDock* Right() const { return FRight; }
  TkwToolWindowDock* RightToolWindowDock() const { return FRightToolWindowDock; }

  // The dock of that name, letter case counting; any other name answers the top dock.
  TkwTBXCustomDock* GetDockForName(const String& aDockName) const;
  // On every dock, in the order Top, Bottom, Left, LeftMultiDock, Right, RightMultiDock.
  void BeginUpdate();
  void EndUpdate();

 protected:
  ~TkwToolDockCollection() override = default;

 private:
  std::array<TkwTBXCustomDock*, 6> UpdateOrder() const;

  TkwDock* FBottom = nullptr;
  TkwToolWindowDock* FLeftToolWindowDock = nullptr;
  TkwDock* FLeft = nullptr;
  TkwDock* FRight = nullptr;
  TkwToolWindowDock* FRightToolWindowDock = nullptr;
  TkwDock* FTop = nullptr;
};

namespace detail {
// The position of the first component of that name in aList, letter case counting; -1 when none.
Integer IndexOfComponentName(const TObjectList& aList, const String& aName);
}  // namespace detail

// The typed operations of the lists of toolbars and of tool windows. They own none of their
// items; names compare exactly, and a lookup by name answers the first item of that name.
template <class T>
class TkwComponentCollectionOf : public TkwCollectionBase {
 public:
  // Duplicates are kept; answers the new index.
  Integer Add(T* aObject) { return FInnerList->Add(aObject); }
  void Insert(Integer aIndex, T* aObject) { FInnerList->Insert(aIndex, aObject); }
  // Removes the first occurrence and answers its former index; -1 when absent.
  Integer Remove(T* aObject) { return FInnerList->Remove(aObject); }
  Integer IndexOf(const T* aObject) const { return FInnerList->IndexOf(aObject); }
  Integer IndexOf(const String& aName) const { return detail::IndexOfComponentName(*FInnerList, aName); }
  // Raises EListError for a bad index.
  T* GetItemForIndex(Integer aIndex) const { return static_cast<T*>(FInnerList->Items(aIndex)); }
  // Nil when absent.
  T* GetItemForName(const String& aName) const {
    const Integer index = IndexOf(aName);
    return index < 0 ? nullptr : GetItemForIndex(index);
  }
  T* Items(Integer aIndex) const { return GetItemForIndex(aIndex); }
  T* ItemsByName(const String& aName) const { return GetItemForName(aName); }
};

class TkwToolbarCollection : public TkwComponentCollectionOf<TkwToolbar> {
  QUILLARY_CLASS(TkwToolbarCollection, TkwComponentCollectionOf<TkwToolbar>)
};

class TkwToolWindowCollection : public TkwComponentCollectionOf<TkwToolWindow> {
  QUILLARY_CLASS(TkwToolWindowCollection, TkwComponentCollectionOf<TkwToolWindow>)
};

// Lists of toolbar and tool-window classes in the order they were added; a class that is not a
// toolbar (a tool window) is ignored by Add.
class TkwToolbarClassCollection : public TkwClassCollectionBase {
  QUILLARY_CLASS(TkwToolbarClassCollection, TkwClassCollectionBase)
 public:
  TkwToolbarClassCollection();
  // Raises EListError for a bad index.
  TkwToolbarClass GetItemForIndex(Integer aIndex) const;
  TkwToolbarClass Items(Integer aIndex) const { return GetItemForIndex(aIndex); }
};

class TkwToolWindowClassCollection : public TkwClassCollectionBase {
  QUILLARY_CLASS(TkwToolWindowClassCollection, TkwClassCollectionBase)
 public:
  TkwToolWindowClassCollection();
  TkwToolWindowClass GetItemForIndex(Integer aIndex) const;
  TkwToolWindowClass Items(Integer aIndex) const { return GetItemForIndex(aIndex); }
};

class TkwToolbarFactory {
 public:
  TkwToolbarFactory() = delete;

  // The registry, made on first use.
  static TkwToolbarClassCollection* ToolbarClassCollection();
  // Appends the class; a class registered twice is made twice.
  static void Register(TkwToolbarClass aToolbarClass);
  // Removes the first registration; a class not registered is ignored.
  static void UnRegister(TkwToolbarClass aToolbarClass);
  // One toolbar of each registered class, in registration order, owned by aOwner and showing
  // aImages. The caller owns the collection; the toolbars are neither initialised nor given their
  // settings. When one cannot be made, the ones made already are freed and the error goes on.
  static TOwned<TkwToolbarCollection> CreateToolbars(TComponent* aOwner, TImageList* aImages);
};

class TkwToolWindowFactory {
 public:
  TkwToolWindowFactory() = delete;

  static TkwToolWindowClassCollection* ToolWindowClassCollection();
  static void Register(TkwToolWindowClass aToolWindowClass);
  static void UnRegister(TkwToolWindowClass aToolWindowClass);
  // As CreateToolbars, for tool windows.
  static TOwned<TkwToolWindowCollection> CreateToolWindows(TComponent* aOwner, TImageList* aImages);
};

// Unit shut-down: frees both registries; a later call makes fresh, empty ones.
void FinalizeKwToolbarTBX();

}  // namespace quillary
