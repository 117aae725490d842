// kwTreeNode: a generic, streamable tree of relatives of one kind, with pre-order navigation,
// levels, absolute indices, cloning and structural comparison. Descendants add their data and
// override CompareNode and Assign.
#pragma once

#include "core/kwRelatv.h"

namespace quillary {

class TkwTreeNode;
using TkwTreeNodeClass = const MetaClass*;

class TkwTreeNode : public TkwRelative {
  QUILLARY_CLASS(TkwTreeNode, TkwRelative)
 public:
  explicit TkwTreeNode(TComponent* aOwner) : TkwRelative(aOwner) {}

  // Whether this node's own data equals aNode's; True here.
  virtual bool CompareNode(TkwTreeNode* aNode) { return true; }
  // A new node of this node's class, owned by this node and placed as its last child.
  virtual TkwTreeNode* Add();

  // A new owner-less node of this node's class under aNewParent, filled by Assign (a class without
  // its own Assign raises the assignment error and leaves nothing behind); with aRecurse the
  // children are cloned into it as well.
  TkwTreeNode* CloneNode(TkwTreeNode* aNewParent, bool aRecurse);
  // True for this node itself, False for nil. Otherwise CompareNode and, with aRecurse, the same
  // number of children, equal pairwise.
  bool IsEqualTo(TkwTreeNode* aNode, bool aRecurse);

  // Navigation; each answers nil where there is no such node.
  TkwTreeNode* GetFirstChild() const;
  TkwTreeNode* GetLastChild() const;
  // The last child's last child and so on; nil for a leaf.
  TkwTreeNode* GetLastChildDescendent() const;
  TkwTreeNode* GetNextSibling() const;
  TkwTreeNode* GetPreviousSibling() const;
  // The next sibling of the nearest ancestor that has one.
  TkwTreeNode* GetAncestorsNextSibling() const;
  // Pre-order successor and predecessor.
  TkwTreeNode* GetNext() const;
  TkwTreeNode* GetPrevious() const;

  // Raises EListError for an index outside the children; a child of another kind answers nil.
  TkwTreeNode* GetChildNodes(Integer aIndex) const;
  TkwTreeNode* ChildNodes(Integer aIndex) const { return GetChildNodes(aIndex); }
  Integer GetChildNodeCount() const { return GetChildCount(); }
  Integer ChildNodeCount() const { return GetChildNodeCount(); }
  // The number of all descendants.
  Integer GetAbsoluteChildNodeCount() const;
  Integer AbsoluteChildNodeCount() const { return GetAbsoluteChildNodeCount(); }
  // The place in the pre-order walk from the root (0).
  Integer GetAbsoluteIndex() const;
  Integer AbsoluteIndex() const { return GetAbsoluteIndex(); }
  // The number of tree-node ancestors.
  Integer GetLevel() const;
  Integer Level() const { return GetLevel(); }
  TkwTreeNode* GetParentNode() const;
  TkwTreeNode* ParentNode() const { return GetParentNode(); }
  void SetParentNode(TkwTreeNode* Value) { SetParent(Value); }

 protected:
  ~TkwTreeNode() override = default;

 private:
  // CloneNode with aTop, the first clone made (nil for the call that makes it).
  TkwTreeNode* CloneUnder(TkwTreeNode* aNewParent, bool aRecurse, const TkwTreeNode* aTop);
};

// Exposes the navigation to scripts. Add, ChildNodes, CloneNode and the navigation methods answer
// through a last parameter named Result.
class TvqTkwTreeNodeRTTI : public TvqTkwRelativeRTTI {
  QUILLARY_RTTI_CLASS(TvqTkwTreeNodeRTTI, TvqTkwRelativeRTTI)
  void GetPropList(TClass aClass, TvqPropList* aPropList) const override;
  TClass RefClass() const override { return &TkwTreeNode::StaticClass(); }
  bool GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const override;
  bool CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                  bool aGet) const override;
  TvqParamList* GetParams(const String& aMethodName) const override;
  bool GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const override;
  // A ParentNode that is no tree node is refused (False).
  bool SetPropValue(TObject* aObject, const String& aPropName, const void* aValue) const override;
};

void InitializeKwTreeNode();
void FinalizeKwTreeNode();

}  // namespace quillary
