/*
 * Tests the tree under the script compiler: nodes that own their children, links over which nodes
 * notify one another, and the bin that holds temporary values. The fixture counts live nodes and
 * values around each tree test, so a leak or a double free shows up even where the test does not
 * look for it. TRecorder notes the notices it gets and can free another node in the middle of a
 * send, the hardest case for the link lists. The bin tests then show how marks, early frees and
 * adoption by the tree decide whether a temporary is freed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/kwUtilsLanguage.h"
#include "platform/base/exceptions.h"
#include "script/compiler/vqClass.h"
#include "script/script_nodes.h"

namespace quillary {
namespace {

using testing::TCountedNode;
using testing::TCountedValue;
using testing::TFakeProgram;
using testing::TFilingNode;

class TreeTest : public ::testing::Test {
 protected:
  // The counters are shared by the whole binary, so the test compares against their values at the
  // start and not against zero.
  void SetUp() override { nodes = TCountedNode::Live, values = TCountedValue::Live; }
  // Runs after the local variables of the test body are gone, so nodes held in TOwned are already
  // freed when the counts are compared.
  void TearDown() override {
    EXPECT_EQ(TCountedNode::Live, nodes) << "nodes left alive";
    EXPECT_EQ(TCountedValue::Live, values) << "values left alive";
  }
  int nodes = 0;
  int values = 0;
};

// Records every notice it receives and can act on it.
class TRecorder : public TCountedNode {
  QUILLARY_CLASS(TRecorder, TCountedNode)
 public:
  std::vector<TkwOperationType>* Log = nullptr;
  std::vector<TRecorder*>* Order = nullptr;
  // A node to free at the next notice. It may be the sender itself or a partner that has not had
  // its turn.
  TvqCommunicator* FreeOnNotify = nullptr;
  void Notify(TvqCommunicator* aCommunicator, TkwOperationType aOperation) override {
    inherited::Notify(aCommunicator, aOperation);
    if (Log) Log->push_back(aOperation);
    if (Order) Order->push_back(this);
    if (TvqCommunicator* victim = FreeOnNotify) {
      // Cleared before the call, because freeing a linked node sends this recorder a notice of its
      // own. With the pointer still set, that inner call would free the victim a second time.
      FreeOnNotify = nullptr;
      victim->Free();
    }
  }
};

TEST_F(TreeTest, LinksAreSymmetricAndCutWhenANodeGoes) {
  TOwned<TRecorder> a(NewObject<TRecorder>()), b(NewObject<TRecorder>()), c(NewObject<TRecorder>());
  TRecorder* d = NewObject<TRecorder>();
  std::vector<TkwOperationType> log;
  for (TRecorder* r : {a.get(), b.get(), c.get()}) {
    d->AddNotify(r);
    d->AddNotify(r);  // once only
    r->Log = &log;
  }
  // Two calls per partner gave three links and not six, so the freed node sends three notices
  // below.
  EXPECT_EQ(d->NotifyCount(), 3);
  EXPECT_TRUE(a->IsLinkedTo(d));
  d->Free();
  EXPECT_EQ(log, std::vector<TkwOperationType>(3, kwopRemove));
  for (TRecorder* r : {a.get(), b.get(), c.get()}) EXPECT_EQ(r->NotifyCount(), 0);

  a->AddNotify(b.get());
  // Made from a and cut from b: a link has no direction, and removing it on either side clears
  // both lists.
  b->RemoveNotify(a.get());
  EXPECT_FALSE(a->IsLinkedTo(b.get()));
  EXPECT_FALSE(b->IsLinkedTo(a.get()));
}

TEST_F(TreeTest, SendCallsEachStillLinkedPartnerOnceLastFirst) {
  // Partners are called from the last to the first. Here r[2] frees r[0], so the calls are r[2]
  // and then r[1].
  TOwned<TRecorder> sender(NewObject<TRecorder>());
  std::vector<TRecorder*> order;
  TRecorder* r[3];
  for (auto*& p : r) {
    p = NewObject<TRecorder>();
    p->Order = &order;
    sender->AddNotify(p);
  }
  // The last partner, called first, frees the first one before its turn: it is skipped, not
  // called on freed memory.
  r[2]->FreeOnNotify = r[0];
  sender->SendNotify(sender.get(), kwopSetValue);
  EXPECT_EQ(order, (std::vector<TRecorder*>{r[2], r[1]}));
  // The test owns the partners that are left; r[0] is gone already and must not be freed again.
  r[1]->Free();
  r[2]->Free();
}

// A node with many partners (a variable named by thousands of statements) keeps their order and
// count through links dropped anywhere, partners freed during a send and links made again.
TEST_F(TreeTest, ManyPartnersKeepTheirOrderThroughDropsAndSends) {
  TOwned<TRecorder> hub(NewObject<TRecorder>());
  std::vector<TRecorder*> order;
  std::vector<TRecorder*> partners;
  for (int i = 0; i < 100; ++i) {
    partners.push_back(NewObject<TRecorder>());
    partners.back()->Order = &order;
    hub->AddNotify(partners.back());
  }
  std::vector<TRecorder*> expected;
  for (int i = 0; i < 100; ++i) {
    // Drops 0, 3, 6 up to 99, which is 34 of the 100 partners. The 66 others keep their order, and
    // linking partner 0 again brings the count to 67.
    if (i % 3 == 0) {
      hub->RemoveNotify(partners[i]);  // from the middle, the front and the back
      EXPECT_FALSE(hub->IsLinkedTo(partners[i]));
    } else {
      expected.push_back(partners[i]);
    }
  }
  hub->AddNotify(partners[0]);  // linked again: now the last
  hub->AddNotify(partners[1]);  // already linked: stays where it is
  expected.push_back(partners[0]);
  ASSERT_EQ(hub->NotifyCount(), static_cast<Integer>(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(hub->GetNotifyForIndex(static_cast<Integer>(i)), expected[i]) << i;

  // The last partner frees one further up before its turn: skipped, the others called last first.
  expected.back()->FreeOnNotify = partners[50];
  hub->SendNotify(hub.get(), kwopSetValue);
  std::vector<TRecorder*> sent;
  for (auto it = expected.rbegin(); it != expected.rend(); ++it)
    if (*it != partners[50]) sent.push_back(*it);
  EXPECT_EQ(order, sent);
  EXPECT_EQ(hub->NotifyCount(), static_cast<Integer>(expected.size()) - 1);
  // The dropped partners have no link to the hub any more but are still alive, so the loop has to
  // free them along with the linked ones.
  for (TRecorder* p : partners)
    if (p != partners[50]) p->Free();
  EXPECT_EQ(hub->NotifyCount(), 0);
}

TEST_F(TreeTest, APartnerMayFreeTheSenderDuringASend) {
  TRecorder* sender = NewObject<TRecorder>();
  TOwned<TRecorder> killer(NewObject<TRecorder>()), other(NewObject<TRecorder>());
  std::vector<TRecorder*> order;
  other->Order = &order;
  killer->Order = &order;
  sender->AddNotify(other.get());
  // Added last and so called first: the sender is freed while other is still waiting for its turn.
  sender->AddNotify(killer.get());
  killer->FreeOnNotify = sender;
  sender->SendNotify(sender, kwopSetValue);
  // Only the first entry is checked, since the dying sender tells its remaining partners that it
  // goes, and such a notice is recorded as well.
  EXPECT_EQ(order.front(), killer.get());
  EXPECT_EQ(killer->NotifyCount(), 0);
  EXPECT_EQ(other->NotifyCount(), 0);
}

TEST_F(TreeTest, OnNotifySeesEveryNotice) {
  struct THandler {
    int Calls = 0;
    // Starts with an operation that the test does not send, so a handler that was never called
    // cannot pass by chance.
    TkwOperationType Last = kwopNew;
    void Handle(TObject*, TvqCommunicator*, TkwOperationType aOperation) { ++Calls, Last = aOperation; }
  } handler;
  TOwned<TRecorder> a(NewObject<TRecorder>()), b(NewObject<TRecorder>());
  b->SetOnNotify(MakeMethod<&THandler::Handle>(&handler));
  a->AddNotify(b.get());
  a->SendNotify(a.get(), kwopProgramChange);
  a.reset();
  // One call for the program change and one for the removal that a sends when it is freed.
  EXPECT_EQ(handler.Calls, 2);
  EXPECT_EQ(handler.Last, kwopRemove);
  EXPECT_EQ(b->NotifyCount(), 0);
}

TEST_F(TreeTest, AParentOwnsItsChildrenAndReParentingMovesThem) {
  TOwned<TCountedNode> first(NewObject<TCountedNode>()), second(NewObject<TCountedNode>());
  TCountedNode* child = NewObject<TCountedNode>();
  // Never held in a variable: its parent owns it from here on, so only the live count can show
  // that it is freed.
  NewObject<TCountedNode>()->SetParent(child);  // a grandchild
  child->SetParent(first.get());
  ASSERT_EQ(first->ChildCount(), 1);
  child->SetParent(second.get());
  EXPECT_EQ(first->ChildCount(), 0);
  EXPECT_EQ(second->GetChildForIndex(0), child);
  EXPECT_EQ(child->Parent(), second.get());
  const int before = TCountedNode::Live;
  second.reset();
  // Three nodes go at once: second, its child and the grandchild.
  EXPECT_EQ(TCountedNode::Live, before - 3);
  EXPECT_THROW(first->GetChildForIndex(0), EListError);
}

TEST_F(TreeTest, SetChildTypeRefilesAChildInItsParent) {
  TOwned<TFilingNode> parent(NewObject<TFilingNode>());
  TCountedNode* child = NewObject<TCountedNode>();
  child->SetParent(parent.get());
  ASSERT_EQ(parent->ChildCount(), 1);
  child->SetChildType(vqctLocalVariable);
  // The filing node keeps local variables in a list of its own, so changing the type moves the
  // child out of the common one.
  EXPECT_EQ(parent->ChildCount(), 0);
  EXPECT_EQ(parent->Locals, std::vector<TvqRelative*>{child});
  // Sets the field alone. The parent's lists no longer match the type afterwards, so this is no
  // replacement for SetChildType on a child that is already filed.
  child->SetTheChildType(vqctStatement);  // stored, not re-filed
  EXPECT_EQ(parent->Locals.size(), 1u);
}

TEST_F(TreeTest, PositionIsClampedToTheParentsList) {
  // With three children the valid positions are 0 to 2, so 99 becomes 2 and -5 becomes 0. The
  // other two rows are a move to the same place and one by a single step.
  struct TCase {
    Integer from, to, expected;
  };
  for (const TCase& c : {TCase{0, 99, 2}, TCase{2, -5, 0}, TCase{1, 1, 1}, TCase{0, 1, 1}}) {
    TOwned<TCountedNode> parent(NewObject<TCountedNode>());
    TCountedNode* kids[3];
    for (auto*& k : kids) (k = NewObject<TCountedNode>())->SetParent(parent.get());
    kids[c.from]->SetPosition(c.to);
    EXPECT_EQ(kids[c.from]->Position(), c.expected) << c.from << " -> " << c.to;
    EXPECT_EQ(parent->ChildCount(), 3);
  }
  TOwned<TCountedNode> orphan(NewObject<TCountedNode>());
  orphan->SetPosition(3);
  // Without a parent there is no list to stand in; the position is -1 and setting it has no
  // effect.
  EXPECT_EQ(orphan->Position(), -1);
}

// Raises while it is being freed.
class TFailingNode : public TCountedNode {
  QUILLARY_CLASS(TFailingNode, TCountedNode)
 public:
  void BeforeDestruction() override {
    // The inherited part runs first, so the node has finished its own preparations before it
    // raises.
    inherited::BeforeDestruction();
    throw EInvalidOperation(String(u"cannot go"));
  }
};

TEST_F(TreeTest, ChildrenAreAllFreedWhenOneRaises) {
  TCountedNode* parent = NewObject<TCountedNode>();
  NewObject<TCountedNode>()->SetParent(parent);
  // Placed in the middle, so there is a child left to free on either side of it, whichever end the
  // parent starts from.
  NewObject<TFailingNode>()->SetParent(parent);
  NewObject<TCountedNode>()->SetParent(parent);
  EXPECT_THROW(parent->FreeChildren(), EInvalidOperation);
  EXPECT_EQ(parent->ChildCount(), 0);
  // The flag must be reset although an exception passed through, or the parent would still look
  // busy freeing its children.
  EXPECT_FALSE(parent->FreeingChildren());
  parent->Free();
}

TEST_F(TreeTest, TheResultValueIsAReferenceOwnedByItsStatement) {
  TOwned<TCountedNode> statement(NewObject<TCountedNode>());
  TCountedValue* result = NewObject<TCountedValue>();
  statement->SetResultValue(result);
  EXPECT_EQ(statement->ResultValue(), result);
  EXPECT_TRUE(result->IsReference());
  EXPECT_EQ(result->ChildType(), vqctResultValue);
  EXPECT_EQ(result->Parent(), statement.get());
  // The statement is the parent and the owner, yet the result is kept apart from the ordinary
  // children.
  EXPECT_EQ(statement->ChildCount(), 0);
  EXPECT_FALSE(result->IsTemporary());
  // Consumers call this on every operand. Owned by a statement, the result is no temporary, so the
  // call must leave it alone.
  vqFreeTemporary(result);  // a consumer never frees it
  EXPECT_EQ(statement->ResultValue(), result);

  statement->SetResultValue(NewObject<TCountedValue>());  // the old one is freed
  // One more than at the start: the new result lives and the one it replaced is gone.
  EXPECT_EQ(TCountedValue::Live, values + 1);
}

TEST_F(TreeTest, GetProgramFindsTheNearestProgram) {
  TOwned<TFakeProgram> outer(NewObject<TFakeProgram>());
  TFakeProgram* inner = NewObject<TFakeProgram>();
  inner->SetParent(outer.get());
  TCountedNode* statement = NewObject<TCountedNode>();
  statement->SetParent(inner);
  TCountedValue* value = NewObject<TCountedValue>();
  value->SetParent(statement);
  EXPECT_EQ(value->GetProgram(), inner->AsProgram());
  // The search begins at the parent and not at the node itself, so a program gets the one around
  // it, and the outermost gets null.
  EXPECT_EQ(inner->GetProgram(), outer->AsProgram());
  EXPECT_EQ(outer->GetProgram(), nullptr);
  EXPECT_EQ(value->GetThrowAwayBin(), inner->Bin.get());
  // Asking a value for its bin goes up to the program, but does not put the value into that bin.
  EXPECT_EQ(inner->Bin->Count(), 0);  // remembered, not added
}

TEST_F(TreeTest, SyntaxErrorMessageNamesProgramAndLine) {
  TOwned<TFakeProgram> program(NewObject<TFakeProgram>());
  TvqSyntaxError* error = TvqSyntaxError::CreateError();
  EXPECT_EQ(error->ChildType(), vqctSyntaxError);
  // Stays at -1 until a code is set.
  EXPECT_EQ(error->ErrorCode(), -1);
  error->SetParent(program.get());
  error->SetMsg(u"Undeclared identifier: 'Foo'");
  EXPECT_EQ(error->ProgramObject(), program->AsProgram());
  // The name in the message comes from the program above the error, so the error needs its parent
  // before the text is asked for.
  EXPECT_EQ(error->ErrorMessage(), u"Error: DetailBeforePrint, Line 0: Undeclared identifier: 'Foo'");
  error->SetLineNo(4);
  EXPECT_EQ(error->ErrorMessage(), u"Error: DetailBeforePrint, Line 4: Undeclared identifier: 'Foo'");
}

class BinTest : public TreeTest {};

TEST_F(BinTest, ClearFreesEveryItemAndEarlyFreedItemsLeave) {
  TOwned<TvqThrowAwayBin> bin(NewObject<TvqThrowAwayBin>());
  TCountedValue* items[5];
  for (auto*& v : items) (v = NewObject<TCountedValue>())->SetThrowAwayBin(bin.get());
  bin->Add(items[0]);  // present already
  EXPECT_EQ(bin->Count(), 5);
  EXPECT_TRUE(items[3]->IsTemporary());
  items[3]->Free();
  EXPECT_EQ(bin->Count(), 4);
  // The later items close the gap: items[4] moves from index 4 to 3.
  EXPECT_EQ(bin->GetItemForIndex(3), items[4]);
  bin->Clear();
  EXPECT_EQ(bin->Count(), 0);
  EXPECT_EQ(TCountedValue::Live, values);
  EXPECT_THROW(bin->GetItemForIndex(0), EListError);
}

TEST_F(BinTest, ReleaseToAMarkFreesOnlyWhatCameAfterIt) {
  TOwned<TvqThrowAwayBin> bin(NewObject<TvqThrowAwayBin>());
  TCountedValue* outer = NewObject<TCountedValue>();
  outer->SetThrowAwayBin(bin.get());
  {
    // Set while the bin holds one item. The three below bring it to 4, the nested mark adds one
    // and frees it again, and leaving this block brings the count back to 1.
    TvqBinMark statement(bin.get());
    for (int i = 0; i < 3; ++i) NewObject<TCountedValue>()->SetThrowAwayBin(bin.get());
    {
      TvqBinMark nested(bin.get());  // a handler run from inside the statement
      NewObject<TCountedValue>()->SetThrowAwayBin(bin.get());
    }
    EXPECT_EQ(bin->Count(), 4);
  }
  EXPECT_EQ(bin->Count(), 1);
  EXPECT_EQ(bin->GetItemForIndex(0), outer);
}

TEST_F(BinTest, AnItemMovesBetweenBinsAndTreeChildrenAreNeverFreedByIt) {
  TOwned<TvqThrowAwayBin> a(NewObject<TvqThrowAwayBin>()), b(NewObject<TvqThrowAwayBin>());
  TCountedValue* temp = NewObject<TCountedValue>();
  temp->SetThrowAwayBin(a.get());
  // A value is in one bin at most, so entering the second takes it out of the first, or both would
  // free it.
  temp->SetThrowAwayBin(b.get());
  EXPECT_EQ(a->Count(), 0);
  EXPECT_EQ(b->Count(), 1);
  // A temporary cannot be left without a bin this way, since nobody would then free it.
  EXPECT_THROW(temp->SetThrowAwayBin(nullptr), ECodeError);

  TOwned<TFakeProgram> program(NewObject<TFakeProgram>());
  TCountedValue* literal = NewObject<TCountedValue>();
  literal->SetParent(program.get());
  EXPECT_FALSE(literal->IsTemporary());
  vqFreeTemporary(literal);
  EXPECT_EQ(program->ChildCount(), 1);
  b->Clear();
  // Clearing b freed temp, so the literal in the tree is the one value still alive.
  EXPECT_EQ(TCountedValue::Live, values + 1);
}

TEST_F(BinTest, ATemporaryAdoptedByTheTreeOnlyLeavesTheBin) {
  TOwned<TvqThrowAwayBin> bin(NewObject<TvqThrowAwayBin>());
  TOwned<TCountedNode> statement(NewObject<TCountedNode>());
  TCountedValue* temp = NewObject<TCountedValue>();
  temp->SetThrowAwayBin(bin.get());
  // Adoption passes the ownership to the statement and takes the value out of the bin, so the
  // Clear that follows has nothing to free.
  statement->SetResultValue(temp);
  bin->Clear();
  EXPECT_EQ(statement->ResultValue(), temp);
  EXPECT_EQ(temp->GetThrowAwayBin(), nullptr);  // now found through its program, and it has none
  // Puts a value in the bin that the tree still owns. Releasing then only drops the entry, because
  // freeing it would leave the statement with a dangling result.
  temp->SetThrowAwayBin(bin.get());
  bin->ReleaseTo(0);
  EXPECT_EQ(statement->ResultValue(), temp);
  EXPECT_EQ(bin->Count(), 0);
}

TEST_F(BinTest, StorageStaysFlatOverManyRounds) {
  TOwned<TvqThrowAwayBin> bin(NewObject<TvqThrowAwayBin>());
  const TvqThrowAwayBin::TMark mark = bin->Mark();
  for (int round = 0; round < 20000; ++round) {
    TvqBinMark body(bin.get());
    TCountedValue* first = NewObject<TCountedValue>();
    first->SetThrowAwayBin(bin.get());
    NewObject<TCountedValue>()->SetThrowAwayBin(bin.get());
    // Frees the older of the two first, so the gap is not at the end of the storage. The mark at
    // the end of the round still has to bring the bin back to its start.
    vqFreeTemporary(first);  // a consumer frees one early
  }
  // The mark tells how far the storage has grown. The count alone would also be 0 if gaps piled up
  // over the 20000 rounds.
  EXPECT_EQ(bin->Mark(), mark);
  EXPECT_EQ(bin->Count(), 0);
}

TEST(ProgramCommunicator, KnowsItsProgram) {
  TOwned<TFakeProgram> program(NewObject<TFakeProgram>());
  TOwned<TvqProgramCommunicator> link(TvqProgramCommunicator::CreateWithProgram(program->AsProgram()));
  EXPECT_EQ(link->NotifyProgram(), program->AsProgram());
  // It has no owning component, so the TOwned that holds it is what frees it.
  EXPECT_EQ(link->Owner(), nullptr);
}

}  // namespace
}  // namespace quillary
