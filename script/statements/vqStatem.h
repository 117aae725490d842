// Control-flow statements: if (with else-if and else parts), case (value lists, ranges, else), for
// (to and downto), while and repeat. Each node is made by the compiler's statement dispatcher when
// it meets the keyword, reads its own tokens and runs its children. The language has no break,
// continue or exit.
//
// Shape: the statements of a body are ordinary children, in source order. Everything else fills a
// named slot by child type: a condition (1), the next branch of an if or case chain (2), the for
// loop's iterator (3), stop (4) and start (5), a case selector (6) and case labels (7). An if with
// else parts and a case with several branches are chains of nodes linked through slot 2; only the
// first case node holds the selector.
//
// Ownership: every slot child is owned and freed with its node, except case labels that are
// references (a variable or named constant found by name): those stay with their program and are
// only linked, so the node learns when they go. A chain is freed from its far end, so a long
// chain never nests its destruction.
//
// Temporaries: every body statement, loop round and condition takes a mark of the program's
// throw-away bin and releases to it, so a loop runs in flat memory; a body statement's own answer
// is freed at once when it is a temporary.
//
//   case x of 1, 3: y := 1; 5..7: y := 2; else y := 3; end;
#pragma once

#include <vector>

#include "script/statements/vqExpr.h"

namespace quillary {

inline constexpr Integer vqctForIterator = 3;
inline constexpr Integer vqctForStop = 4;
inline constexpr Integer vqctForStart = 5;

// The common base of the two branching statements: a body and the next branch.
class TvqControlFlow : public TvqStatement {
  QUILLARY_CLASS(TvqControlFlow, TvqStatement)
 public:
  TvqControlFlow();
  void BeforeDestruction() override;

  void AddChild(TvqRelative* aChild) override;
  Integer RemoveChild(TvqRelative* aChild) override;

  Integer StatementCount() const { return GetChildCount(); }
  // Body statement aIndex; raises EListError for a bad index.
  TvqStatement* GetStatementForIndex(Integer aIndex) const;
  TvqControlFlow* NextControlFlow() const { return FNextControlFlow; }

  QUILLARY_PUBLISHED(b) {
    b.Property(u"NextControlFlow", &TvqControlFlow::NextControlFlow);
    b.Property(u"StatementCount", &TvqControlFlow::StatementCount);
  }

 protected:
  ~TvqControlFlow() override = default;
  // Makes aNext this node's next branch (slot 2).
  void SetNextControlFlow(TvqControlFlow* aNext);

  TvqControlFlow* FNextControlFlow = nullptr;
};

class TvqIfStatement : public TvqControlFlow {
  QUILLARY_CLASS(TvqIfStatement, TvqControlFlow)
 public:
  TvqIfStatement() = default;
  void BeforeDestruction() override;

  void AddChild(TvqRelative* aChild) override;
  Integer RemoveChild(TvqRelative* aChild) override;
  // Reads the node from its keyword ("if" or "else"), then each else part into a new next branch.
  void Build(TvqProgram* aProgram, TvqToken* aToken) override;
  // Runs the first branch whose condition holds (a branch without condition always does).
  TvqValue* Execute() override;

  // Nil on a plain else branch.
  TvqValue* Condition() const { return FCondition; }

  QUILLARY_PUBLISHED(b) { b.Property(u"Condition", &TvqIfStatement::Condition); }

 protected:
  ~TvqIfStatement() override = default;

 private:
  // Reads this branch; answers the next branch it made, or nil, and then sets aKeyword to the
  // "else" that begins it.
  TvqIfStatement* BuildBranch(TvqProgram* aProgram, TvqToken*& aKeyword);

  TvqValue* FCondition = nullptr;
};

class TvqCaseStatement : public TvqControlFlow {
  QUILLARY_CLASS(TvqCaseStatement, TvqControlFlow)
 public:
  // The first node of a case statement, which owns the selector.
  TvqCaseStatement() = default;
  static TvqCaseStatement* CreateBranch();
  void BeforeDestruction() override;

  void Notify(TvqCommunicator* aCommunicator, TkwOperationType aOperation) override;
  void AddChild(TvqRelative* aChild) override;
  Integer RemoveChild(TvqRelative* aChild) override;
  void Build(TvqProgram* aProgram, TvqToken* aToken) override;
  // Tries the labels of each branch in turn and runs the body of the first branch that matches.
  TvqValue* Execute() override;

  // The selector's value, evaluated anew on every call; the first node's selector for every branch.
  TvqValue* GetSelector();
  TvqValue* GetValueForIndex(Integer aIndex) const;
  Integer GetValueCount() const { return static_cast<Integer>(FValues.size()); }
  Integer ValueCount() const { return GetValueCount(); }
  // Frees every label that is not a reference, last first, and empties the list.
  void FreeValues();
  // Reads one label list (or "else") starting at aToken; when this node has labels already, a new
  // next branch is made and built from aToken instead, and answered.
  TvqCaseStatement* ReadCaseCondition(TvqProgram* aProgram, TvqToken* aToken);

  bool HasSelector() const { return FHasSelector; }
  // The selector expression (first node only).
  TvqValue* Selector() const { return FSelector; }

  QUILLARY_PUBLISHED(b) {
    b.Property(u"HasSelector", &TvqCaseStatement::HasSelector);
    b.Property(u"Selector", &TvqCaseStatement::Selector);
    b.Property(u"ValueCount", &TvqCaseStatement::ValueCount);
  }

 protected:
  ~TvqCaseStatement() override = default;

 private:
  // Reads this branch; answers the next branch it made, or nil, and then sets aToken to the token
  // the next branch begins with.
  TvqCaseStatement* BuildBranch(TvqProgram* aProgram, TvqToken*& aToken);
  // Appends a label: an owned one becomes a child (slot 7), a reference is only linked.
  void AddLabel(TvqValue* aLabel);
  // Takes the last label out of the list without freeing it.
  TvqValue* TakeLastLabel();
  // The selector's value as this branch sees it, aHead being the chain's first node.
  TvqValue* SelectorOf(TvqCaseStatement* aHead);
  bool Matches(TvqCaseStatement* aHead, TvqValue* aLabel, bool aLast, TvqThrowAwayBin* aBin);

  TvqValue* FSelector = nullptr;
  bool FHasSelector = true;
  std::vector<TvqValue*> FValues;
};

class TvqForLoop : public TvqStatement {
  QUILLARY_CLASS(TvqForLoop, TvqStatement)
 public:
  TvqForLoop();
  void BeforeDestruction() override;

  void AddChild(TvqRelative* aChild) override;
  Integer RemoveChild(TvqRelative* aChild) override;
  void Build(TvqProgram* aProgram, TvqToken* aToken) override;
  // The bounds are read once; the count runs on its own, so assigning the variable or a bound in
  // the body changes nothing. Afterwards the variable holds the first value outside the range, or
  // the start when no round ran.
  TvqValue* Execute() override;

  Integer StatementCount() const { return GetChildCount(); }
  TvqStatement* GetStatementForIndex(Integer aIndex) const;
  bool IsDownTo() const { return FDownTo; }
  TvqValue* Iterator() const { return FIterator; }
  TvqValue* IteratorStart() const { return FIteratorStart; }
  TvqValue* IteratorStop() const { return FIteratorStop; }

  QUILLARY_PUBLISHED(b) {
    b.Property(u"IsDownTo", &TvqForLoop::IsDownTo);
    b.Property(u"StatementCount", &TvqForLoop::StatementCount);
    b.Property(u"Iterator", &TvqForLoop::Iterator);
    b.Property(u"IteratorStart", &TvqForLoop::IteratorStart);
    b.Property(u"IteratorStop", &TvqForLoop::IteratorStop);
  }

 protected:
  ~TvqForLoop() override = default;

 private:
  bool FDownTo = false;
  TvqValue* FIterator = nullptr;
  TvqValue* FIteratorStart = nullptr;
  TvqValue* FIteratorStop = nullptr;
};

class TvqWhileLoop : public TvqStatement {
  QUILLARY_CLASS(TvqWhileLoop, TvqStatement)
 public:
  TvqWhileLoop();
  void BeforeDestruction() override;

  void AddChild(TvqRelative* aChild) override;
  Integer RemoveChild(TvqRelative* aChild) override;
  void Build(TvqProgram* aProgram, TvqToken* aToken) override;
  // Runs the body while the condition gives True.
  TvqValue* Execute() override;

  Integer StatementCount() const { return GetChildCount(); }
  TvqStatement* GetStatementForIndex(Integer aIndex) const;
  TvqValue* Condition() const { return FCondition; }

  QUILLARY_PUBLISHED(b) {
    b.Property(u"Condition", &TvqWhileLoop::Condition);
    b.Property(u"StatementCount", &TvqWhileLoop::StatementCount);
  }

 protected:
  ~TvqWhileLoop() override = default;

 private:
  TvqValue* FCondition = nullptr;
};

class TvqRepeatLoop : public TvqStatement {
  QUILLARY_CLASS(TvqRepeatLoop, TvqStatement)
 public:
  TvqRepeatLoop();
  void BeforeDestruction() override;

  void AddChild(TvqRelative* aChild) override;
  Integer RemoveChild(TvqRelative* aChild) override;
  void Build(TvqProgram* aProgram, TvqToken* aToken) override;
  // Runs the body, then again while the condition gives False.
  TvqValue* Execute() override;

  Integer StatementCount() const { return GetChildCount(); }
  TvqStatement* GetStatementForIndex(Integer aIndex) const;
  TvqValue* Condition() const { return FCondition; }

  QUILLARY_PUBLISHED(b) {
    b.Property(u"Condition", &TvqRepeatLoop::Condition);
    b.Property(u"StatementCount", &TvqRepeatLoop::StatementCount);
  }

 protected:
  ~TvqRepeatLoop() override = default;

 private:
  TvqValue* FCondition = nullptr;
};

// Unit start-up and shut-down: the statement dispatcher learns (and forgets) the five keywords.
void InitializeVqStatem();
void FinalizeVqStatem();

}  // namespace quillary
