/*
 * Checks tree nodes by direct calls and by name through the run-time type information registered
 * for them. The direct tests work mainly on one five-node tree and read the outcome as a string
 * built by following GetNext, so one comparison covers order and structure. The tests by name bind
 * a shared result variable into a parameter list, call the method and then look at that variable.
 * Cloning and comparing rely on the Assign and CompareNode overrides of the node class defined
 * here.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/corelib.h"

namespace quillary {
namespace {

// A node with data, a copy and a comparison of its own.
class TTextNode : public TkwTreeNode {
  QUILLARY_CLASS(TTextNode, TkwTreeNode)
 public:
  explicit TTextNode(TComponent* aOwner) : TkwTreeNode(aOwner) {}
  String Text;
  // The type check has to come first: it makes the cast valid and lets a node of another class
  // compare unequal.
  bool CompareNode(TkwTreeNode* aNode) override {
    return Is<TTextNode>(aNode) && static_cast<TTextNode*>(aNode)->Text == Text;
  }
  // Copies only Text, not the children, so CloneNode has to rebuild the structure itself.
  void Assign(TPersistent* Source) override {
    if (Is<TTextNode>(Source))
      Text = static_cast<TTextNode*>(Source)->Text;
    else
      TkwTreeNode::Assign(Source);
  }

 protected:
  ~TTextNode() override = default;
};

// The node gets no owner. With a null parent the caller has to hold the result, as Tree does for
// R.
TTextNode* Node(TkwTreeNode* aParent, const char16_t* aText) {
  auto* n = NewObject<TTextNode>(nullptr);
  n->Text = aText;
  n->SetParentNode(aParent);
  return n;
}

// Casts without a check, so a node that is not null must be a TTextNode.
std::string TextOf(const TkwTreeNode* aNode) {
  return aNode ? UTF8Encode(static_cast<const TTextNode*>(aNode)->Text) : "nil";
}

// R(A(A1, A2), B)
struct Tree {
  // Members are initialised in declaration order, so r must precede a, and a must precede a1 and
  // a2. The same order fixes the order of the siblings.
  TOwned<TTextNode> r{Node(nullptr, u"R")};
  TTextNode* a = Node(r.get(), u"A");
  TTextNode* a1 = Node(a, u"A1");
  TTextNode* a2 = Node(a, u"A2");
  TTextNode* b = Node(r.get(), u"B");
};

// Runs until GetNext gives null, not to the end of aFrom's subtree: from A it would go on to B.
std::string Walk(const TkwTreeNode* aFrom) {
  std::string s;
  for (const TkwTreeNode* n = aFrom; n; n = n->GetNext()) s += TextOf(n) + " ";
  return s;
}

TEST(TreeNodes, NavigatesInPreOrder) {
  Tree t;
  EXPECT_EQ(Walk(t.r.get()), "R A A1 A2 B ");
  struct Case {
    TkwTreeNode* node;
    std::string previous, nextSibling, previousSibling, lastDescendent, ancestorsNext;
    Integer absoluteIndex, level;
  };
  // For A1 the ancestor's next sibling is B, although A1 has the sibling A2: the search starts at
  // its parent. For A it is nil, since R has no sibling.
  const Case cases[] = {
      {t.r.get(), "nil", "nil", "nil", "B", "nil", 0, 0}, {t.a, "R", "B", "nil", "A2", "nil", 1, 1},
      {t.a1, "A", "A2", "nil", "nil", "B", 2, 2},         {t.a2, "A1", "nil", "A1", "nil", "B", 3, 2},
      {t.b, "A2", "nil", "A", "nil", "nil", 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TextOf(c.node));
    EXPECT_EQ(TextOf(c.node->GetPrevious()), c.previous);
    EXPECT_EQ(TextOf(c.node->GetNextSibling()), c.nextSibling);
    EXPECT_EQ(TextOf(c.node->GetPreviousSibling()), c.previousSibling);
    EXPECT_EQ(TextOf(c.node->GetLastChildDescendent()), c.lastDescendent);
    EXPECT_EQ(TextOf(c.node->GetAncestorsNextSibling()), c.ancestorsNext);
    EXPECT_EQ(c.node->GetAbsoluteIndex(), c.absoluteIndex);
    EXPECT_EQ(c.node->GetLevel(), c.level);
  }
  EXPECT_EQ(t.r->GetAbsoluteChildNodeCount(), 4);
  EXPECT_EQ(TextOf(t.r->GetFirstChild()), "A");
  EXPECT_EQ(TextOf(t.r->GetLastChild()), "B");
  EXPECT_EQ(t.b->GetFirstChild(), nullptr);
}

TEST(TreeNodes, AddCreatesAnOwnedLastChildOfTheSameClass) {
  Tree t;
  TkwTreeNode* added = t.a->Add();
  EXPECT_TRUE(Is<TTextNode>(added));
  EXPECT_EQ(added->Owner(), t.a);
  EXPECT_EQ(added->ParentNode(), t.a);
  EXPECT_EQ(t.a->GetLastChild(), added);
}

TEST(TreeNodes, CloneNodeCopiesStructureAndData) {
  Tree t;
  TOwned<TTextNode> target(Node(nullptr, u"T"));
  auto* copy = static_cast<TTextNode*>(t.a->CloneNode(target.get(), true));
  EXPECT_EQ(copy->ParentNode(), target.get());
  EXPECT_EQ(copy->Owner(), nullptr);
  EXPECT_EQ(Walk(copy), "A A1 A2 ");
  EXPECT_TRUE(copy->IsEqualTo(t.a, true));
  // Cloned without a parent, so nothing else holds this copy and the test must free it.
  TkwTreeNode* flat = t.a->CloneNode(nullptr, false);
  EXPECT_EQ(flat->ChildNodeCount(), 0);
  flat->Free();
}

TEST(TreeNodes, CloneNodeIntoItsOwnSubtreeCopiesTheSubtreeAsItWas) {
  Tree self;
  self.r->CloneNode(self.r.get(), true);
  EXPECT_EQ(Walk(self.r.get()), "R A A1 A2 B R A A1 A2 B ");
  Tree below;
  // The copy of A goes under A1, itself part of what is copied. The new A1 must stay a leaf;
  // copying from the tree while it grows could go on without end.
  below.a->CloneNode(below.a1, true);
  EXPECT_EQ(Walk(below.r.get()), "R A A1 A A1 A2 A2 B ");
}

TEST(TreeNodes, CloneNodeWithoutAssignRaisesAndLeavesNothingBehind) {
  TOwned<TkwTreeNode> plain(NewObject<TkwTreeNode>(nullptr));
  TOwned<TkwTreeNode> parent(NewObject<TkwTreeNode>(nullptr));
  // A plain node has no Assign of its own, so copying its data raises, and no half-made copy may
  // stay under parent.
  EXPECT_THROW(plain->CloneNode(parent.get(), true), EConvertError);
  EXPECT_EQ(parent->ChildNodeCount(), 0);
}

TEST(TreeNodes, IsEqualToComparesTheSubtreesOnly) {
  Tree t, u;
  EXPECT_TRUE(t.r->IsEqualTo(u.r.get(), true));
  EXPECT_TRUE(t.r->IsEqualTo(t.r.get(), true));
  EXPECT_FALSE(t.r->IsEqualTo(nullptr, false));
  Node(u.b, u"extra");  // a longer second tree
  EXPECT_FALSE(t.r->IsEqualTo(u.r.get(), true));
  // Without recursion only the two R nodes are compared, so the extra node goes unseen.
  EXPECT_TRUE(t.r->IsEqualTo(u.r.get(), false));
  // Equal subtrees in trees that differ past them.
  EXPECT_TRUE(t.a->IsEqualTo(u.a, true));
  u.a2->Text = u"other";
  EXPECT_FALSE(t.a->IsEqualTo(u.a, true));
}

class TreeNodeRTTI : public ::testing::Test {
 protected:
  const TvqRTTI* rtti = TvqRTTIClassRegistry::GetRTTIClass(&TTextNode::StaticClass());
  Tree t;
  TObject* result = nullptr;

  // Returns a list the caller owns, or null for an unknown name. The last parameter is the
  // method's result and is bound to the fixture's result variable.
  TvqParamList* Params(const String& aName) {
    TvqParamList* params = rtti->GetParams(aName);
    if (!params) return nullptr;
    params->CreateValuePointer(params->Count() - 1, result);
    return params;
  }
};

TEST_F(TreeNodeRTTI, IsRegisteredWithTheTreeNodeClass) {
  // TTextNode has no entry of its own, so the lookup yields that of its base class.
  EXPECT_EQ(rtti, TvqTkwTreeNodeRTTI::Class());
  EXPECT_EQ(GetClass(u"TkwTreeNode"), &TkwTreeNode::StaticClass());
  TOwned<TvqPropList> list(NewObject<TvqPropList>());
  rtti->GetPropList(&TTextNode::StaticClass(), list.get());
  EXPECT_GE(list->IndexOf(u"ChildNodes"), 0);
  EXPECT_GE(list->IndexOf(u"GetPreviousSibling"), 0);
}

TEST_F(TreeNodeRTTI, MethodsAnswerThroughAResultParameter) {
  struct Case {
    const char16_t* name;
    TkwTreeNode* self;
    TkwTreeNode* expected;
  };
  // The last name is in lower case, as lookup must ignore case.
  const Case cases[] = {
      {u"GetFirstChild", t.a, t.a1},
      {u"GetLastChild", t.r.get(), t.b},
      {u"GetLastChildDescendent", t.r.get(), t.b},
      {u"GetNext", t.a2, t.b},
      {u"GetNextSibling", t.a1, t.a2},
      {u"GetPrevious", t.b, t.a2},
      {u"getprevioussibling", t.b, t.a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(UTF8Encode(c.name));
    TvqPropRec rec;
    ASSERT_TRUE(rtti->GetPropRec(&TTextNode::StaticClass(), c.name, rec));
    ASSERT_NE(rec.Params, nullptr);
    EXPECT_EQ(rec.ClassType, &TkwTreeNode::StaticClass());
    // This list belongs to the caller too; the call below uses a separate one.
    rec.Params->Free();
    TOwned<TvqParamList> params(Params(c.name));
    EXPECT_TRUE(rtti->CallMethod(c.self, c.name, params.get(), false));
    EXPECT_EQ(result, c.expected);
  }
  TOwned<TvqParamList> params(Params(u"ChildNodes"));
  Integer index = 1;
  params->CreateValuePointer(0, index);
  EXPECT_TRUE(rtti->CallMethod(t.a, u"ChildNodes", params.get(), true));
  EXPECT_EQ(result, t.a2);
  params.reset(Params(u"Add"));
  EXPECT_TRUE(rtti->CallMethod(t.b, u"Add", params.get(), false));
  EXPECT_EQ(static_cast<TkwTreeNode*>(result)->ParentNode(), t.b);
}

TEST_F(TreeNodeRTTI, CloneNodeAndParentNodeRefuseObjectsOfAnotherClass) {
  TOwned<TStringList> other(NewObject<TStringList>());
  TObject* wrong = other.get();
  TOwned<TvqParamList> params(Params(u"CloneNode"));
  // The three are the new parent, the recurse flag and the result.
  ASSERT_EQ(params->Count(), 3);
  bool recurse = true;
  params->CreateValuePointer(0, wrong);
  params->CreateValuePointer(1, recurse);
  EXPECT_FALSE(rtti->CallMethod(t.a, u"CloneNode", params.get(), false));
  EXPECT_EQ(result, nullptr);
  TObject* target = t.b;
  // Only the first slot is bound again; the flag and the result keep their earlier bindings.
  params->CreateValuePointer(0, target);
  EXPECT_TRUE(rtti->CallMethod(t.a, u"CloneNode", params.get(), false));
  EXPECT_EQ(Walk(static_cast<TkwTreeNode*>(result)), "A A1 A2 ");
  EXPECT_EQ(static_cast<TkwTreeNode*>(result)->ParentNode(), t.b);

  EXPECT_FALSE(rtti->SetPropValue(t.a1, u"ParentNode", &wrong));
  EXPECT_EQ(t.a1->ParentNode(), t.a);
  EXPECT_TRUE(rtti->SetPropValue(t.a1, u"ParentNode", &target));
  EXPECT_EQ(t.a1->ParentNode(), t.b);
  Integer level = 0;
  EXPECT_TRUE(rtti->GetPropValue(t.a1, u"Level", &level));
  EXPECT_EQ(level, 2);
}

}  // namespace
}  // namespace quillary
