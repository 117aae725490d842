// kwRelatv: the relative, a communicator with a parent relative and an ordered list of child
// relatives that it owns. The parent relation is independent of component ownership: a relative is
// owned by a component (a form, the report's owner) and, separately, is the child of its parent.
//
// Children are streamed as sub-components of their parent, in child order, and may carry a stored
// Position that restores their order after loading (OrderedChildren). A relative frees its children,
// last first, while it is still whole; each child leaves its parent before it goes.
#pragma once

#include "core/kwComm.h"

namespace quillary {

class TkwRelative;
using TkwRelativeClass = const MetaClass*;

class TkwRelative : public TkwCommunicator {
  QUILLARY_CLASS(TkwRelative, TkwCommunicator)
 public:
  explicit TkwRelative(TComponent* aOwner);

  // Leaves the parent, then frees the children, then the communicator's destruction.
  void BeforeDestruction() override;

  virtual bool AppearsOnComponentPalette() { return false; }
  virtual void ChildListChanged() {}

  // Tree.
  virtual TkwRelative* GetParent() const { return FParent; }
  // Leaves the current parent and joins Value at the end of its children (also when Value is the
  // current parent). Raises EQuillaryError, changing nothing, when Value is this relative or one of
  // its descendants.
  virtual void SetParent(TkwRelative* Value);
  TkwRelative* Parent() const { return GetParent(); }
  virtual Integer GetAllChildCount() { return GetChildCount(); }
  virtual TkwRelative* GetAllChildForIndex(Integer aIndex) { return GetChildForIndex(aIndex); }
  // Streams further sub-components after the children; empty here.
  virtual void SaveComponents(TGetChildProc aProc) {}
  // These maintain the list only; parent fields are maintained by SetParent.
  virtual void AddChild(TkwRelative* aChild);
  virtual void InsertChild(Integer aPosition, TkwRelative* aChild);
  virtual Integer IndexOfChild(TkwRelative* aChild) const;
  virtual void MoveChild(Integer aCurIndex, Integer aNewIndex);
  // Answers the child's former index, -1 when it was not a child.
  virtual Integer RemoveChild(TkwRelative* aChild);
  // Takes over aSource's parent, its children and its OrderedChildren flag, freeing this relative's
  // own children first; children that shared aSource's owner take this relative's owner. Nothing
  // for a source that is no relative; EQuillaryError for this relative itself, an ancestor or a
  // descendant.
  virtual void Transfer(TkwCommunicator* aSource);

  Integer GetChildCount() const { return FChildren->Count(); }
  Integer ChildCount() const { return GetChildCount(); }
  // Raises EListError for an index outside the children.
  TkwRelative* GetChildForIndex(Integer aIndex) const;
  Integer AllChildCount() { return GetAllChildCount(); }
  // The place among the parent's children; -1 without parent.
  Integer GetIndex() const;
  Integer Index() const { return GetIndex(); }
  Integer GetPosition() const { return GetIndex(); }
  Integer Position() const { return GetPosition(); }
  // While the relative is being read, only remembers the stored position; otherwise moves it there
  // (clamped to the parent's children) and announces the change.
  void SetPosition(Integer aValue);
  Integer ChildType() const { return FChildType; }
  // Leaves the parent and joins it again, so that a parent filing its children by type re-files it.
  void SetChildType(Integer aValue);
  bool OrderedChildren() const { return FOrderedChildren; }
  void SetOrderedChildren(bool aValue) { FOrderedChildren = aValue; }
  bool FreeingChildren() const { return FFreeingChildren; }
  // Frees the children from the last to the first.
  void FreeChildren();

  // Children by the text of their key property (exact comparison).
  Integer IndexOfKeyPropValue(const String& aValue) const;
  TkwRelative* GetChildForKeyPropValue(const String& aValue) const;
  // Clears aStrings and adds every child's key text in child order; whether any line was added.
  bool GetChildKeyPropValues(TStrings* aStrings) const;
  const String& KeyPropName() const { return FKeyPropName; }

  // Re-owns this relative and, recursively, the children that shared its old owner.
  void ChangeOwner(TComponent* aNewOwner) override;
  void PropertyChange() override;

  // Streaming.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override { return GetParent(); }
  void SetParentComponent(TComponent* Value) override;
  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  void ReadState(TReader* Reader) override;
  // Restores the child order from the children's stored positions (OrderedChildren only).
  void FixChildList();

 protected:
  ~TkwRelative() override;

  void DefineProperties(TFiler* Filer) override;
  // Moves this relative to aValue among its parent's children, clamped to them.
  void UpdatePosition(Integer aValue);
  void SetKeyPropName(const String& aValue) { FKeyPropName = aValue; }
  // The position read from the stream; -1 when none.
  Integer StoredPosition() const { return FPosition; }

 private:
  void ReadChildType(TReader* Reader);
  bool IsSelfOrDescendant(const TkwRelative* aRelative) const;

  TOwned<TList> FChildren;
  Integer FChildType = 0;
  bool FFreeingChildren = false;
  String FKeyPropName;
  bool FOrderedChildren = false;
  TkwRelative* FParent = nullptr;
  Integer FPosition = -1;
};

// Exposes the tree to scripts: AllChildCount, ChildCount, ChildType, FreeingChildren, Index,
// OrderedChildren, Parent and Position.
class TvqTkwRelativeRTTI : public TvqTkwCommunicatorRTTI {
  QUILLARY_RTTI_CLASS(TvqTkwRelativeRTTI, TvqTkwCommunicatorRTTI)
  TClass RefClass() const override { return &TkwRelative::StaticClass(); }
  bool GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const override;
  bool GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const override;
  // Writing a read-only member answers False; a Parent that is no relative is refused (False).
  bool SetPropValue(TObject* aObject, const String& aPropName, const void* aValue) const override;
};

void InitializeKwRelatv();
void FinalizeKwRelatv();

}  // namespace quillary
