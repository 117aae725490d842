// vqRelatv: the owned parent/child tree of a compiled program. A parent owns and frees its
// children; a child's ChildType says which slot of its parent it fills, and a parent's AddChild and
// RemoveChild file the child by it (derived nodes keep some slots in lists of their own).
#pragma once

#include <memory>
#include <vector>

#include "platform/classes/published.h"
#include "script/compiler/vqComm.h"

namespace quillary {

class TvqCompilable;
class TvqThrowAwayBin;

// Child slots used by the runtime's nodes.
inline constexpr Integer vqctStatement = 0;
inline constexpr Integer vqctCondition = 1;
inline constexpr Integer vqctElse = 2;
inline constexpr Integer vqctCaseSelector = 6;
inline constexpr Integer vqctCaseElse = 7;
inline constexpr Integer vqctNextLink = 8;
inline constexpr Integer vqctCastOperand = 9;
inline constexpr Integer vqctResultValue = 10;
inline constexpr Integer vqctLeftOperand = 11;
inline constexpr Integer vqctRightOperand = 12;
inline constexpr Integer vqctParameter = 13;
inline constexpr Integer vqctConstant = 14;
inline constexpr Integer vqctLocalVariable = 15;
inline constexpr Integer vqctSyntaxError = 16;
inline constexpr Integer vqctGlobalVariables = 17;
inline constexpr Integer vqctGlobalConstants = 18;
inline constexpr Integer vqctGlobalCreate = 19;
inline constexpr Integer vqctGlobalDestroy = 20;
inline constexpr Integer vqctArgument = 23;

class TvqRelative : public TvqCommunicator {
  QUILLARY_CLASS(TvqRelative, TvqCommunicator)
 public:
  TvqRelative() = default;

  // Leaves the parent, then frees the children (and leaves a throw-away bin it sits in).
  void BeforeDestruction() override;

  // Whether the node builds from tokens, without a class test on the hot path.
  virtual TvqCompilable* AsCompilable() { return nullptr; }
  // Hook called after the base child list changed.
  virtual void ChildListChanged() {}
  virtual Integer GetAllChildCount();
  virtual TvqRelative* GetAllChildForIndex(Integer aIndex);
  // The old parent's RemoveChild(this), then the field, then the new parent's AddChild(this).
  virtual void SetParent(TvqRelative* aParent);
  virtual void AddChild(TvqRelative* aChild);
  // Raises EListError for a position outside 0 .. ChildCount.
  virtual void InsertChild(Integer aPosition, TvqRelative* aChild);
  virtual Integer IndexOfChild(TvqRelative* aChild);
  // The former index of aChild, -1 when it was not a child.
  virtual Integer RemoveChild(TvqRelative* aChild);

  // Frees the children from the last to the first.
  void FreeChildren();

  Integer GetChildCount() const { return FChildren ? static_cast<Integer>(FChildren->size()) : 0; }
  Integer ChildCount() const { return GetChildCount(); }
  // Raises EListError for a bad index.
  TvqRelative* GetChildForIndex(Integer aIndex) const;
  Integer AllChildCount() { return GetAllChildCount(); }

  TvqRelative* Parent() const { return FParent; }
  Integer ChildType() const { return FChildType; }
  // Re-files the node in its parent under the new type.
  void SetChildType(Integer aValue);
  // Stores the type without re-filing.
  void SetTheChildType(Integer aValue) { FChildType = aValue; }
  bool FreeingChildren() const { return FFreeingChildren; }
  bool OrderedChildren() const { return FOrderedChildren; }
  void SetOrderedChildren(bool aValue) { FOrderedChildren = aValue; }

  // The index in the parent's child list; -1 without parent.
  Integer Index();
  Integer Position() { return Index(); }
  // Moves the node within its parent; the position is clamped to the parent's list.
  void SetPosition(Integer aPosition);

  QUILLARY_PUBLISHED(b) { QUILLARY_PROPERTY(b, ChildType); }

 protected:
  ~TvqRelative() override;

 private:
  friend class TvqThrowAwayBin;
  friend class TvqValue;

  // Owning: the children are freed by FreeChildren. Made on the first child.
  std::unique_ptr<std::vector<TvqRelative*>> FChildren;
  TvqRelative* FParent = nullptr;
  // The bin remembered for temporaries made from this node; the node sits in it when FBinSlot >= 0.
  TvqThrowAwayBin* FThrowAwayBin = nullptr;
  Integer FChildType = 0;
  Integer FBinSlot = -1;
  bool FFreeingChildren = false;
  bool FOrderedChildren = false;
};

}  // namespace quillary
