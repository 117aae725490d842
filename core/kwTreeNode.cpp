/*
 * Implements a tree of nodes on top of the parent and index bookkeeping of TkwRelative, and
 * exposes it to scripts. The navigation methods keep no state: each works out its answer from the
 * parent, the child list and the node's index, and GetNext and GetPrevious are composed of the
 * simpler steps. Cloning and comparison recurse over the children and leave a node's own data to
 * Assign and CompareNode. The RTTI class describes the members by name, and its CallMethod reads
 * arguments by the positions GetParams laid down.
 */
#include "core/kwTreeNode.h"

#include "core/kwUtilsText.h"

namespace quillary {

// ClassType gives the run-time class, so Add on a descendant yields a node of that descendant.
// Owner and parent are both this node, unlike a clone, which has no owner.
TkwTreeNode* TkwTreeNode::Add() {
  auto* node = As<TkwTreeNode>(ClassType().Create(this));
  node->SetParent(this);
  return node;
}

TkwTreeNode* TkwTreeNode::CloneNode(TkwTreeNode* aNewParent, bool aRecurse) {
  return CloneUnder(aNewParent, aRecurse, nullptr);
}

// Works top down: the new node is attached, filled and only then given clones of the children,
// each made by this method with the new node as parent. Example: cloning A, whose child is B,
// under A itself puts the clone A1 after B; the loop copies B into A1, then meets A1, which equals
// aTop, and passes over it.
TkwTreeNode* TkwTreeNode::CloneUnder(TkwTreeNode* aNewParent, bool aRecurse, const TkwTreeNode* aTop) {
  auto* node = As<TkwTreeNode>(ClassType().Create(nullptr));
  try {
    node->SetParentNode(aNewParent);
    node->Assign(this);
    // A node cloned under itself or one of its descendants lands inside the subtree being copied;
    // the first clone is skipped there, or the copy would go on copying itself.
    if (!aTop) aTop = node;
    if (aRecurse)
      for (TkwTreeNode* child = GetFirstChild(); child; child = child->GetNextSibling())
        if (child != aTop) child->CloneUnder(node, true, aTop);
  } catch (...) {
    // Assign or a child's clone may raise after this node already hangs in the new parent, so it
    // is freed before the exception goes on. Each level of the recursion does this for its own
    // node.
    node->Free();
    throw;
  }
  return node;
}

// Tests run from cheap to costly: identity, nil, own data, then the child counts, and only with
// equal counts the children in order. CompareNode is asked of this node, so its override decides
// whether a node of another class can match.
bool TkwTreeNode::IsEqualTo(TkwTreeNode* aNode, bool aRecurse) {
  if (aNode == this) return true;
  if (!aNode) return false;
  if (!CompareNode(aNode)) return false;
  if (!aRecurse) return true;
  const Integer count = GetChildNodeCount();
  if (count != aNode->GetChildNodeCount()) return false;
  for (Integer i = 0; i < count; ++i) {
    TkwTreeNode* a = GetChildNodes(i);
    TkwTreeNode* b = aNode->GetChildNodes(i);
    if (!a || !a->IsEqualTo(b, true)) return false;
  }
  return true;
}

TkwTreeNode* TkwTreeNode::GetChildNodes(Integer aIndex) const {
  TkwRelative* child = GetChildForIndex(aIndex);
  return Is<TkwTreeNode>(child) ? static_cast<TkwTreeNode*>(child) : nullptr;
}

TkwTreeNode* TkwTreeNode::GetParentNode() const {
  TkwRelative* parent = GetParent();
  return Is<TkwTreeNode>(parent) ? static_cast<TkwTreeNode*>(parent) : nullptr;
}

TkwTreeNode* TkwTreeNode::GetFirstChild() const {
  return GetChildCount() > 0 ? GetChildNodes(0) : nullptr;
}

TkwTreeNode* TkwTreeNode::GetLastChild() const {
  return GetChildCount() > 0 ? GetChildNodes(GetChildCount() - 1) : nullptr;
}

TkwTreeNode* TkwTreeNode::GetLastChildDescendent() const {
  // Example: with children A and B, where B has the single child C, the loop goes from this node
  // to B and then to C. When this node is a leaf the loop never moves, and that case is turned
  // into nil.
  const TkwTreeNode* node = this;
  while (node && node->GetChildCount() > 0) node = node->GetLastChild();
  return node == this ? nullptr : const_cast<TkwTreeNode*>(node);
}

TkwTreeNode* TkwTreeNode::GetNextSibling() const {
  TkwTreeNode* parent = GetParentNode();
  if (!parent) return nullptr;
  const Integer index = GetIndex();
  return index + 1 < parent->GetChildCount() ? parent->GetChildNodes(index + 1) : nullptr;
}

TkwTreeNode* TkwTreeNode::GetPreviousSibling() const {
  TkwTreeNode* parent = GetParentNode();
  if (!parent) return nullptr;
  const Integer index = GetIndex();
  return index > 0 ? parent->GetChildNodes(index - 1) : nullptr;
}

// Climbs one parent per call and ends with nil at a node without a parent. This node's own next
// sibling is not considered; GetNext has tried it before coming here.
TkwTreeNode* TkwTreeNode::GetAncestorsNextSibling() const {
  TkwTreeNode* parent = GetParentNode();
  if (!parent) return nullptr;
  if (TkwTreeNode* sibling = parent->GetNextSibling()) return sibling;
  return parent->GetAncestorsNextSibling();
}

// Nil marks the end of the whole tree, not of the subtree the walk began in; a caller that wants
// only a subtree has to stop by itself.
TkwTreeNode* TkwTreeNode::GetNext() const {
  if (TkwTreeNode* child = GetFirstChild()) return child;
  if (!GetParentNode()) return nullptr;
  if (TkwTreeNode* sibling = GetNextSibling()) return sibling;
  return GetAncestorsNextSibling();
}

// The node before this one is the deepest last descendant of the previous sibling, or that sibling
// when it is a leaf, or the parent when there is no previous sibling. The root therefore answers
// nil.
TkwTreeNode* TkwTreeNode::GetPrevious() const {
  TkwTreeNode* sibling = GetPreviousSibling();
  if (!sibling) return GetParentNode();
  if (TkwTreeNode* last = sibling->GetLastChildDescendent()) return last;
  return sibling;
}

Integer TkwTreeNode::GetAbsoluteChildNodeCount() const {
  Integer count = 0;
  for (Integer i = 0; i < GetChildCount(); ++i) {
    // Each child counts, but only tree nodes are descended into. A root with children A and B, A
    // having two leaves, gives 1 + 2 + 1 = 4.
    ++count;
    if (TkwTreeNode* child = GetChildNodes(i)) count += child->GetAbsoluteChildNodeCount();
  }
  return count;
}

Integer TkwTreeNode::GetLevel() const {
  Integer level = 0;
  for (TkwTreeNode* p = GetParentNode(); p; p = p->GetParentNode()) ++level;
  return level;
}

// Walks from the root with GetNext until it meets this node, so the cost grows with the number of
// nodes before it. In a root with children A and B, where A has the child A1, B comes after root,
// A and A1 and gets 3.
Integer TkwTreeNode::GetAbsoluteIndex() const {
  const TkwTreeNode* root = this;
  while (TkwTreeNode* p = root->GetParentNode()) root = p;
  Integer index = 0;
  for (const TkwTreeNode* n = root; n && n != this; n = n->GetNext()) ++index;
  return index;
}

// TvqTkwTreeNodeRTTI

namespace {

// The one list behind publishing, describing and recognising these methods. A name added here also
// needs its own branch in Navigate, whose last line takes an unmatched name for
// GetPreviousSibling.
const Char* const kNavigationMethods[] = {
    u"GetFirstChild",  u"GetLastChild", u"GetLastChildDescendent", u"GetNext",
    u"GetNextSibling", u"GetPrevious",  u"GetPreviousSibling",
};

bool IsNavigationMethod(const String& aName) {
  for (const Char* name : kNavigationMethods)
    if (kwEqual(aName, name)) return true;
  return false;
}

TkwTreeNode* Navigate(TkwTreeNode* aNode, const String& aName) {
  if (kwEqual(aName, u"GetFirstChild")) return aNode->GetFirstChild();
  if (kwEqual(aName, u"GetLastChild")) return aNode->GetLastChild();
  if (kwEqual(aName, u"GetLastChildDescendent")) return aNode->GetLastChildDescendent();
  if (kwEqual(aName, u"GetNext")) return aNode->GetNext();
  if (kwEqual(aName, u"GetNextSibling")) return aNode->GetNextSibling();
  if (kwEqual(aName, u"GetPrevious")) return aNode->GetPrevious();
  return aNode->GetPreviousSibling();
}

bool IsCountMember(const String& aName) {
  return kwEqual(aName, u"AbsoluteChildNodeCount") || kwEqual(aName, u"ChildNodeCount") ||
         kwEqual(aName, u"Level");
}

// Has to be called after the inputs are added, since CallMethod writes the answer behind them:
// index 0 for Add and navigation, 1 for ChildNodes, 2 for CloneNode.
void AddResult(TvqParamList* aParams) {
  aParams->AddParam(u"Result", daClass, &TkwTreeNode::StaticClass(), String(), false, false);
}

// The object a script passed: nil, or a tree node; anything else is refused.
bool ReadNode(TvqParamList* aParams, Integer aIndex, TkwTreeNode*& aNode) {
  TObject* object = nullptr;
  aParams->GetParamValue(aIndex, &object);
  if (object && !Is<TkwTreeNode>(object)) return false;
  aNode = static_cast<TkwTreeNode*>(object);
  return true;
}

void WriteObject(TvqParamList* aParams, Integer aIndex, TObject* aObject) {
  aParams->SetParamValue(aIndex, &aObject);
}

}  // namespace

void TvqTkwTreeNodeRTTI::GetPropList(TClass aClass, TvqPropList* aPropList) const {
  TvqTComponentRTTI::GetPropList(aClass, aPropList);
  for (const Char* name :
       {u"AbsoluteChildNodeCount", u"ChildNodeCount", u"ChildNodes", u"Level", u"ParentNode"})
    aPropList->AddProp(name);
  for (const Char* name : {u"Add", u"Assign", u"CloneNode"}) aPropList->AddMethod(name);
  for (const Char* name : kNavigationMethods) aPropList->AddMethod(name);
}

bool TvqTkwTreeNodeRTTI::GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const {
  if (IsCountMember(aPropName))
    PropToRec(aPropName, daInteger, true, aPropRec);
  else if (kwEqual(aPropName, u"ChildNodes"))
    AccessSpecifierToRec(aPropName, aPropRec);
  else if (kwEqual(aPropName, u"ParentNode"))
    ClassPropToRec(aPropName, &TkwTreeNode::StaticClass(), false, aPropRec);
  else if (kwEqual(aPropName, u"Assign") || kwEqual(aPropName, u"CloneNode") || kwEqual(aPropName, u"Add") ||
           IsNavigationMethod(aPropName))
    MethodToRec(aPropName, true, aPropRec);
  else
    return TvqTkwRelativeRTTI::GetPropRec(aClass, aPropName, aPropRec);
  return true;
}

TvqParamList* TvqTkwTreeNodeRTTI::GetParams(const String& aMethodName) const {
  if (kwEqual(aMethodName, u"Assign")) {
    auto* params = NewObject<TvqParamList>();
    params->AddParam(u"Source", daClass, &TPersistent::StaticClass(), String(), false, false);
    return params;
  }
  if (kwEqual(aMethodName, u"CloneNode")) {
    auto* params = NewObject<TvqParamList>();
    params->AddParam(u"aNewParent", daClass, &TkwTreeNode::StaticClass(), String(), false, false);
    params->AddParam(u"aRecurse", daBoolean, nullptr, String(), false, false);
    AddResult(params);
    return params;
  }
  if (kwEqual(aMethodName, u"ChildNodes")) {
    auto* params = NewObject<TvqParamList>();
    params->AddParam(u"Index", daInteger, nullptr, String(), false, false);
    AddResult(params);
    return params;
  }
  if (kwEqual(aMethodName, u"Add") || IsNavigationMethod(aMethodName)) {
    auto* params = NewObject<TvqParamList>();
    AddResult(params);
    return params;
  }
  return TvqTComponentRTTI::GetParams(aMethodName);
}

bool TvqTkwTreeNodeRTTI::CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                                    bool aGet) const {
  // ChildNodes is answered only as a read; with aGet False the name goes to the inherited class.
  const bool childNodes = aGet && kwEqual(aMethodName, u"ChildNodes");
  const bool add = kwEqual(aMethodName, u"Add");
  const bool assign = kwEqual(aMethodName, u"Assign");
  const bool clone = kwEqual(aMethodName, u"CloneNode");
  const bool navigate = IsNavigationMethod(aMethodName);
  // Names not handled here leave before the object and parameter checks, so those checks cannot
  // refuse an inherited method.
  if (!childNodes && !add && !assign && !clone && !navigate)
    return TvqTComponentRTTI::CallMethod(aObject, aMethodName, aParams, aGet);
  if (!Is<TkwTreeNode>(aObject) || !aParams) return false;
  auto* node = static_cast<TkwTreeNode*>(aObject);
  if (childNodes) {
    if (aParams->Count() < 2) return false;
    Integer index = 0;
    aParams->GetParamValue(0, &index);
    WriteObject(aParams, 1, node->GetChildNodes(index));
  } else if (add) {
    if (aParams->Count() < 1) return false;
    WriteObject(aParams, 0, node->Add());
  } else if (assign) {
    if (aParams->Count() < 1) return false;
    TObject* source = nullptr;
    aParams->GetParamValue(0, &source);
    if (source && !Is<TPersistent>(source)) return false;
    node->Assign(static_cast<TPersistent*>(source));
  } else if (clone) {
    if (aParams->Count() < 3) return false;
    TkwTreeNode* newParent = nullptr;
    if (!ReadNode(aParams, 0, newParent)) return false;
    bool recurse = false;
    aParams->GetParamValue(1, &recurse);
    WriteObject(aParams, 2, node->CloneNode(newParent, recurse));
  } else {
    if (aParams->Count() < 1) return false;
    WriteObject(aParams, 0, Navigate(node, aMethodName));
  }
  return true;
}

// aValue has to point at an Integer for the three counts and at a TObject pointer for ParentNode,
// as the result is written straight through it.
bool TvqTkwTreeNodeRTTI::GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const {
  if (Is<TkwTreeNode>(aObject) && aValue) {
    auto* node = static_cast<TkwTreeNode*>(aObject);
    Integer count = 0;
    bool isCount = true;
    if (kwEqual(aPropName, u"AbsoluteChildNodeCount"))
      count = node->GetAbsoluteChildNodeCount();
    else if (kwEqual(aPropName, u"ChildNodeCount"))
      count = node->GetChildNodeCount();
    else if (kwEqual(aPropName, u"Level"))
      count = node->GetLevel();
    else
      isCount = false;
    if (isCount) {
      *static_cast<Integer*>(aValue) = count;
      return true;
    }
    if (kwEqual(aPropName, u"ParentNode")) {
      *static_cast<TObject**>(aValue) = node->GetParentNode();
      return true;
    }
  }
  return TvqTkwRelativeRTTI::GetPropValue(aObject, aPropName, aValue);
}

bool TvqTkwTreeNodeRTTI::SetPropValue(TObject* aObject, const String& aPropName, const void* aValue) const {
  if (Is<TkwTreeNode>(aObject) && aValue && kwEqual(aPropName, u"ParentNode")) {
    TObject* parent = *static_cast<TObject* const*>(aValue);
    if (parent && !Is<TkwTreeNode>(parent)) return false;
    static_cast<TkwTreeNode*>(aObject)->SetParentNode(static_cast<TkwTreeNode*>(parent));
    return true;
  }
  return TvqTkwRelativeRTTI::SetPropValue(aObject, aPropName, aValue);
}

void InitializeKwTreeNode() {
  RegisterClass(TkwTreeNode::StaticClass());
  vqRegisterRTTI(TvqTkwTreeNodeRTTI::Class());
}

// Undoes InitializeKwTreeNode in reverse order, so the RTTI is gone before the class it refers to.
void FinalizeKwTreeNode() {
  vqUnRegisterRTTI(TvqTkwTreeNodeRTTI::Class());
  UnRegisterClass(TkwTreeNode::StaticClass());
}

}  // namespace quillary
