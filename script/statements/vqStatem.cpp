// Control-flow statements: building from tokens and running.
#include "script/statements/vqStatem.h"

#include <algorithm>
#include <cstdint>

#include "script/compiler/vqClassNames.h"
#include "script/compiler/vqClassProgram.h"
#include "script/values/vqValue.h"

namespace quillary {

namespace {

constexpr Integer kLabelSlot = vqctCaseElse;  // the labels of a case branch

constexpr TvqTokens kStatementStart{ttIdentifier, ttType, ttBegin, ttCase, ttFor, ttIf, ttRepeat, ttWhile};
// The wider set with ttType is used after "then"; after "do", a case colon or a case "else" a body
// may not begin with ttType.
constexpr TvqTokens kBodyStart = kStatementStart - TvqTokens{ttType};
constexpr TvqTokens kConditionStart = cLiterals + TvqTokens{ttIdentifier, ttLParen} + cUnaryOperators;
constexpr TvqTokens kExpressionStart{ttIdentifier, ttNumber, ttString, ttType,
                                     ttLParen,     ttMinus,  ttPlus,   ttNot};
// The keywords here are the same ones that kMakers registers at the end, so a new kind of nested
// statement needs an entry in both, and in kStatementStart to be accepted as a body.
constexpr TvqTokens kNestedStatements{ttCase, ttFor, ttIf, ttRepeat, ttWhile};
// What may begin a case label. Text literals are labels too, so that a text selector can be
// compared with literal texts and not only with named constants.
constexpr TvqTokens kLabelStart{ttIdentifier, ttNumber, ttString, ttMinus};

// An expression that is read, not assigned: a condition (daBoolean), a bound or the iterator
// (daInteger, so the compiler asks for a type compatible with Integer), a selector (daUnknown).
TvqExpression* NewOperandExpression(TvqDataType aReturnDataType, TvqTokens aEndTokens) {
  auto* expression = NewObject<TvqExpression>();
  expression->SetAllowAssignment(false);
  expression->SetReturnDataType(aReturnDataType);
  // The end set does two jobs: it tells the expression where to stop, and the if statement also
  // reads it back through EndToken as the tokens it accepts next.
  expression->SetEndToken(aEndTokens);
  return expression;
}

// A single statement of a body: assignment allowed.
TvqExpression* NewBodyExpression(TvqTokens aEndTokens) {
  TvqExpression* expression = TvqExpression::CreateExpression();
  expression->SetEndToken(aEndTokens);
  return expression;
}

// Makes aNode the child of aParent in slot aType, then builds it from aToken.
void AttachAndBuild(TvqRelative* aParent, TvqCompilable* aNode, Integer aType, TvqProgram* aProgram,
                    TvqToken* aToken) {
  // The slot type is set before the parent because the parent's AddChild files a child by its
  // ChildType. Attaching before building lets the node reach its program and outer statements
  // through its parents while it reads its tokens.
  aNode->SetTheChildType(aType);
  aNode->SetParent(aParent);
  aNode->Build(aProgram, aToken);
}

// Builds aNode from aToken, then makes it the child of aParent in slot aType (a loop's condition
// and body).
void BuildAndAttach(TvqRelative* aParent, TvqCompilable* aNode, Integer aType, TvqProgram* aProgram,
                    TvqToken* aToken) {
  // While it is being built the node has no parent, so the owner here frees it if Build throws. A
  // syntax error does not throw: the half-built node is attached all the same and goes away with
  // the loop. Ownership passes to the parent at the release.
  TOwned<TvqCompilable> node(aNode);
  node->Build(aProgram, aToken);
  node->SetTheChildType(aType);
  node.release()->SetParent(aParent);
}

TvqThrowAwayBin* RunBin(TvqCompilable* aNode) {
  TvqProgram* program = aNode->GetProgram();
  return program ? program->GetThrowAwayBin() : nullptr;
}

// A Boolean, or a variant that holds one; anything else is neither True nor False.
enum class TTruth { Neither, False, True };

TTruth TruthOf(TvqValue* aValue) {
  // Keeping Neither apart from False matters to the callers: a while loop goes on for True alone
  // and a repeat loop for False alone, so a condition that gives no Boolean ends both, and an if
  // statement moves on to its next branch.
  if (!aValue) return TTruth::Neither;
  if (aValue->Kind() == vkBoolean)
    return static_cast<TvqBooleanValue*>(aValue)->Value() ? TTruth::True : TTruth::False;
  if (aValue->Kind() == vkVariant) {
    const Variant& variant = static_cast<TvqVariantValue*>(aValue)->Value();
    if (variant.VarType() == varBoolean) return variant.AsBoolean() ? TTruth::True : TTruth::False;
  }
  return TTruth::Neither;
}

// Runs a condition; its temporaries are gone when the answer is known.
TTruth RunCondition(TvqValue* aCondition, TvqThrowAwayBin* aBin) {
  // A missing condition counts as Neither: a while loop then runs no pass, a repeat loop exactly
  // one.
  if (!aCondition) return TTruth::Neither;
  TvqBinMark mark(aBin);
  TvqValue* result = aCondition->Execute();
  // The truth is read before the result is given to vqFreeTemporary, since the result may be gone
  // after that call.
  const TTruth truth = TruthOf(result);
  vqFreeTemporary(result);
  return truth;
}

// Runs the body statements (the ordinary children) in order, each within its own bin mark.
void RunBody(const TvqRelative& aNode, TvqThrowAwayBin* aBin) {
  // The cast below is unchecked. It holds because the AddChild overrides keep conditions,
  // selectors, labels, bounds and next branches out of the ordinary children, so what remains
  // there is the body. A new slot must be kept out in the same way or it would run as a statement.
  const Integer count = aNode.GetChildCount();
  for (Integer i = 0; i < count; ++i) {
    TvqBinMark mark(aBin);
    vqFreeTemporary(static_cast<TvqStatement*>(aNode.GetChildForIndex(i))->Execute());
  }
}

TvqStatement* BodyStatement(const TvqRelative& aNode, Integer aIndex) {
  return static_cast<TvqStatement*>(aNode.GetChildForIndex(aIndex));
}

// Files aChild in aField when it is a value of slot aType; answers whether it did.
bool FileSlot(TvqRelative* aChild, Integer aType, TvqValue*& aField) {
  // A child with the right slot type that is not a TvqValue is refused too, and the caller then
  // hands it to its base class as an ordinary child.
  if (aChild->ChildType() != aType || !Is<TvqValue>(aChild)) return false;
  aField = static_cast<TvqValue*>(aChild);
  return true;
}

bool ClearSlot(TvqRelative* aChild, TvqValue*& aField) {
  // Called when a child leaves its node. Without the reset, BeforeDestruction would later free a
  // pointer to a value that is already gone or belongs to someone else. The null test keeps an
  // empty field from matching a null child.
  if (!aChild || aChild != aField) return false;
  aField = nullptr;
  return true;
}

// Negates aValue in place. The negation is a temporary of aBin, and aValue passes through the bin
// only to place it: it leaves again, so emptying the bin never frees it.
bool NegateInPlace(TvqValue* aValue, TvqThrowAwayBin* aBin) {
  aValue->SetThrowAwayBin(aBin);
  // With no right operand the unary minus gives a new value, which is then copied back into
  // aValue: a label 5 becomes -5 while the caller's pointer to it stays good. False means that the
  // kind could not be negated or would not take the result.
  TvqValue* negated = aValue->CombineValue(nullptr, ttUnaryMinus);
  const bool done = negated && aValue->SetValue(negated);
  aBin->Remove(aValue);
  quillary::Free(negated);
  return done;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TvqControlFlow

TvqControlFlow::TvqControlFlow() {
  // RunBody executes the children by index, so they have to stay in the order in which they were
  // read.
  SetOrderedChildren(true);
}

void TvqControlFlow::BeforeDestruction() {
  // The chain goes from its far end, so its length never becomes the depth of nested frees.
  std::vector<TvqControlFlow*> chain;
  // The chain is collected first because freeing a branch makes it leave its predecessor through
  // RemoveChild, which clears FNextControlFlow. For "if a ... else if b ... else c" the branch of
  // c is freed first, then that of b, which by then has no next branch left to free.
  for (TvqControlFlow* node = FNextControlFlow; node; node = node->FNextControlFlow) chain.push_back(node);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->Free();
  TvqStatement::BeforeDestruction();
}

void TvqControlFlow::AddChild(TvqRelative* aChild) {
  // The next branch is kept in a field of its own and not among the ordinary children, otherwise
  // RunBody would run the else part as one more statement of the body.
  if (aChild->ChildType() == vqctElse && Is<TvqControlFlow>(aChild)) {
    FNextControlFlow = static_cast<TvqControlFlow*>(aChild);
    return;
  }
  TvqStatement::AddChild(aChild);
}

Integer TvqControlFlow::RemoveChild(TvqRelative* aChild) {
  // The slot is cleared when the branch is detached or freed, so that neither running nor
  // destruction follows an old pointer. A branch has no place in the child list, hence the answer
  // 0.
  if (aChild && aChild == FNextControlFlow) {
    FNextControlFlow = nullptr;
    return 0;
  }
  return TvqStatement::RemoveChild(aChild);
}

TvqStatement* TvqControlFlow::GetStatementForIndex(Integer aIndex) const {
  return BodyStatement(*this, aIndex);
}

void TvqControlFlow::SetNextControlFlow(TvqControlFlow* aNext) {
  // The child type has to be set first: SetParent leads to AddChild, which recognises the next
  // branch by vqctElse and would otherwise file it as a body statement. From here on this node
  // owns aNext.
  aNext->SetTheChildType(vqctElse);
  aNext->SetParent(this);
}

// ---------------------------------------------------------------------------------------------
// TvqIfStatement

void TvqIfStatement::BeforeDestruction() {
  // The condition lives in its own slot, outside the ordinary children, so it is freed here before
  // the base class frees the chain of branches.
  quillary::Free(FCondition);
  TvqControlFlow::BeforeDestruction();
}

void TvqIfStatement::AddChild(TvqRelative* aChild) {
  if (!FileSlot(aChild, vqctCondition, FCondition)) TvqControlFlow::AddChild(aChild);
}

Integer TvqIfStatement::RemoveChild(TvqRelative* aChild) {
  return ClearSlot(aChild, FCondition) ? 0 : TvqControlFlow::RemoveChild(aChild);
}

void TvqIfStatement::Build(TvqProgram* aProgram, TvqToken* aToken) {
  // Each else part is a branch of its own, read in turn rather than from inside the one before.
  TvqToken* keyword = aToken;
  // BuildBranch returns the branch that follows, and keyword carries the "else" that began it. "if
  // a then x else if b then y else z" gives three nodes: a with x, b with y, and a last one with z
  // and no condition. A null return, after ";" or a syntax error, ends the chain.
  for (TvqIfStatement* node = this; node;) node = node->BuildBranch(aProgram, keyword);
}

// if -> "if" condition "then" statement ["else" (statement | if)]
TvqIfStatement* TvqIfStatement::BuildBranch(TvqProgram* aProgram, TvqToken*& aKeyword) {
  // A node begun by "else" may open with "if" or "begin" as well; the first node has just read its
  // "if" and needs a condition.
  const bool afterElse = aKeyword && aKeyword->TokenType() == ttElse;
  TvqTokens valid = kConditionStart + TvqTokens{ttType};
  if (afterElse) valid += TvqTokens{ttIf, ttBegin};
  TvqToken* previous = aKeyword;
  while (!aProgram->GetSyntaxError()) {
    TvqToken* token = aProgram->NextToken();
    if (aProgram->CheckForError(token, previous, valid, -1)) break;
    const TvqTokenType type = token->TokenType();
    const TvqTokenType before = previous ? previous->TokenType() : ttUnknown;
    // The same tokens can begin a condition or a body, so the token before decides: after "then"
    // or "else" it is a body statement, otherwise the condition.
    if (kExpressionStart.Contains(type)) {
      if (before == ttThen || before == ttElse) {
        TvqExpression* body = NewBodyExpression({ttSemiColon, ttElse});
        AttachAndBuild(this, body, vqctStatement, aProgram, token);
        valid = body->EndToken();
      } else {
        TvqExpression* condition = NewOperandExpression(daBoolean, {ttThen});
        AttachAndBuild(this, condition, vqctCondition, aProgram, token);
        valid = condition->EndToken();
      }
    } else {
      switch (type) {
        case ttThen:
          valid = kStatementStart;
          break;
        case ttRParen:
          valid = {ttThen};
          break;
        case ttBegin:
          // The block's statements become children of this node directly. The closing "end" is
          // left for this loop, which reads it next and then allows ";" or "else".
          aProgram->ReadStatements(this, {ttEnd});
          valid = {ttEnd};
          break;
        case ttEnd:
          valid = {ttSemiColon, ttElse};
          break;
        case ttIf:
          if (before == ttElse) {
            // "else if": this branch gets a condition of its own.
            valid = {ttIdentifier, ttLParen};
          } else {
            // A nested if takes a following "else" for itself, because its own Build reads on
            // until ";". In "if a then if b then x else y" the y belongs to the test of b; a
            // "begin" and "end" around the inner if gives it to a.
            aProgram->ReadStatement(this, token);
            valid = {ttSemiColon, ttElse};
          }
          break;
        case ttCase:
        case ttFor:
        case ttRepeat:
        case ttWhile:
          aProgram->ReadStatement(this, token);
          valid = {ttSemiColon, ttElse};
          break;
        case ttSemiColon:
          // The ";" is put back because it separates statements in the enclosing list, which reads
          // it again.
          aProgram->PriorToken();
          return nullptr;
        case ttElse: {
          // The new branch is attached before it is built, so this chain owns it even if a syntax
          // error stops its build. aKeyword then hands it the "else" as its previous token, which
          // is how it knows that a body may follow at once.
          auto* next = NewObject<TvqIfStatement>();
          SetNextControlFlow(next);
          aKeyword = token;
          return next;
        }
        default:
          break;
      }
    }
    previous = token;
  }
  return nullptr;
}

TvqValue* TvqIfStatement::Execute() {
  TvqThrowAwayBin* bin = RunBin(this);
  TvqControlFlow* node = this;
  while (node) {
    // The walk is a loop, so a long else-if chain does not deepen the stack. A next node of
    // another kind takes over completely and its result becomes the result of this statement.
    if (!Is<TvqIfStatement>(node)) return node->Execute();
    auto* branch = static_cast<TvqIfStatement*>(node);
    // A branch without a condition is the plain else part and runs when it is reached. A condition
    // that is False or gives no Boolean leads to the next branch; the first branch that runs ends
    // the walk.
    if (!branch->FCondition || RunCondition(branch->FCondition, bin) == TTruth::True) {
      RunBody(*branch, bin);
      break;
    }
    node = branch->FNextControlFlow;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TvqCaseStatement

TvqCaseStatement* TvqCaseStatement::CreateBranch() {
  auto* branch = NewObject<TvqCaseStatement>();
  // Marks a later branch: BuildBranch then begins with labels instead of a selector, and
  // GetSelector and Execute climb to the first node for the selector.
  branch->FHasSelector = false;
  return branch;
}

void TvqCaseStatement::BeforeDestruction() {
  // Labels and selector sit outside the ordinary children, so they are released here before the
  // base class frees the next branches and the body.
  FreeValues();
  quillary::Free(FSelector);
  TvqControlFlow::BeforeDestruction();
}

// The erase drops all occurrences at once, because the same named value can be a label twice in
// one branch and no entry may outlive it.
void TvqCaseStatement::Notify(TvqCommunicator* aCommunicator, TkwOperationType aOperation) {
  TvqControlFlow::Notify(aCommunicator, aOperation);
  // A reference label goes away with its program's declarations.
  if (aOperation == kwopRemove) std::erase(FValues, aCommunicator);
}

void TvqCaseStatement::AddChild(TvqRelative* aChild) {
  if (FileSlot(aChild, vqctCaseSelector, FSelector)) return;
  if (aChild->ChildType() == kLabelSlot && Is<TvqValue>(aChild)) {
    // Labels are kept in reading order, on which both TakeLastLabel and the last-label test in
    // Matches depend. Owned labels arrive here through SetParent; a reference label is added to
    // the list by AddLabel itself.
    FValues.push_back(static_cast<TvqValue*>(aChild));
    return;
  }
  TvqControlFlow::AddChild(aChild);
}

Integer TvqCaseStatement::RemoveChild(TvqRelative* aChild) {
  if (ClearSlot(aChild, FSelector)) return 0;
  // An owned label leaves the list here whenever its parent changes or it is freed, so code that
  // detaches a label must not erase it a second time.
  if (aChild && aChild->ChildType() == kLabelSlot) {
    const auto it = std::find(FValues.begin(), FValues.end(), aChild);
    if (it != FValues.end()) {
      const auto index = static_cast<Integer>(it - FValues.begin());
      FValues.erase(it);
      return index;
    }
  }
  return TvqControlFlow::RemoveChild(aChild);
}

TvqValue* TvqCaseStatement::GetValueForIndex(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= GetValueCount()) throw EListError(SysConst::SListIndexError, {aIndex});
  return FValues[static_cast<std::size_t>(aIndex)];
}

void TvqCaseStatement::FreeValues() {
  // The list is emptied before anything is freed, because freeing a label calls back into
  // RemoveChild or Notify, which change FValues and would upset a loop running over it. A label
  // that is not a child of this node is only unlinked; it belongs to its program.
  std::vector<TvqValue*> labels;
  labels.swap(FValues);
  for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
    if ((*it)->Parent() == this)
      (*it)->Free();
    else
      RemoveNotify(*it);
  }
}

void TvqCaseStatement::AddLabel(TvqValue* aLabel) {
  if (aLabel->IsReference()) {
    // Stays with its program; the link tells this node when it goes.
    FValues.push_back(aLabel);
    AddNotify(aLabel);
    return;
  }
  // The label leaves its old parent while it still has its old child type, since a parent's
  // RemoveChild finds the slot to clear by pointer or by that type. Only then is it marked as a
  // label and attached, and AddChild puts it in FValues.
  if (aLabel->Parent()) aLabel->SetParent(nullptr);
  aLabel->SetTheChildType(kLabelSlot);
  aLabel->SetParent(this);
}

// Used when ".." turns the label just read into the lower end of a range. Answers nullptr when
// there is no label. An owned label comes back without a parent, so the caller has to give it a
// new owner.
TvqValue* TvqCaseStatement::TakeLastLabel() {
  if (FValues.empty()) return nullptr;
  TvqValue* label = FValues.back();
  if (label->Parent() == this) {
    // Detaching runs RemoveChild, which already erases the entry from FValues; a pop here as well
    // would lose a second label.
    label->SetParent(nullptr);
  } else {
    FValues.pop_back();
    // The same name may be a label twice; the link stays while it is.
    if (std::find(FValues.begin(), FValues.end(), label) == FValues.end()) RemoveNotify(label);
  }
  return label;
}

TvqValue* TvqCaseStatement::GetSelector() {
  // A later branch reaches the first node's selector through its parents.
  TvqCaseStatement* head = this;
  while (!head->FHasSelector) {
    // A branch that does not hang in a case chain as an else part has no selector to look up.
    if (!Is<TvqCaseStatement>(head->Parent()) || head->ChildType() != vqctElse) return nullptr;
    head = static_cast<TvqCaseStatement*>(head->Parent());
  }
  return SelectorOf(head);
}

TvqValue* TvqCaseStatement::SelectorOf(TvqCaseStatement* aHead) {
  // GetValue on an expression runs it, so the selector is evaluated anew on each call and is not
  // cached between labels. Callers set a bin mark first, because the answer may be a temporary.
  TvqValue* value = aHead->FSelector ? aHead->FSelector->GetValue() : nullptr;
  // A later branch looks through the answer once more, as when it asks its parent.
  if (value && aHead != this) value = value->GetValue();
  return value;
}

// The else branch has a single label, a holder named "else" made by ReadCaseCondition. It matches
// without looking at the selector; the other labels are compared with it.
bool TvqCaseStatement::Matches(TvqCaseStatement* aHead, TvqValue* aLabel, bool aLast, TvqThrowAwayBin* aBin) {
  if (aLast && aLabel->Kind() == vkVariable && static_cast<TvqVariableValue*>(aLabel)->VarName() == u"else")
    return true;
  TvqBinMark mark(aBin);
  TvqValue* selector = SelectorOf(aHead);
  if (!selector) return false;
  TvqValue* answer = aLabel->CompareValue(selector, ttEqual);
  // TruthOf accepts a variant holding True as well; the Kind test narrows that to a plain Boolean
  // answer. It comes second because a null answer has already failed the first test.
  const bool match = TruthOf(answer) == TTruth::True && answer->Kind() == vkBoolean;
  vqFreeTemporary(answer);
  return match;
}

TvqValue* TvqCaseStatement::Execute() {
  TvqThrowAwayBin* bin = RunBin(this);
  TvqCaseStatement* head = this;
  // Running normally starts at the first node, and the climb ends at once. Started on a later
  // branch, it borrows the selector of the first node but tries labels from that branch onward.
  while (!head->FHasSelector && Is<TvqCaseStatement>(head->Parent()) && head->ChildType() == vqctElse)
    head = static_cast<TvqCaseStatement*>(head->Parent());
  if (!head->FHasSelector) return nullptr;
  TvqControlFlow* node = this;
  while (node) {
    if (!Is<TvqCaseStatement>(node)) return node->Execute();
    auto* branch = static_cast<TvqCaseStatement*>(node);
    {
      // The inner block ends the mark before the labels are compared, so the value made for this
      // check does not stay in the bin while the branch runs.
      TvqBinMark mark(bin);
      // A selector without a value, or a branch without labels, ends the whole statement: not even
      // an else branch further on is tried.
      if (!branch->SelectorOf(head) || branch->FValues.empty()) return nullptr;
    }
    const std::size_t count = branch->FValues.size();
    for (std::size_t i = 0; i < count; ++i) {
      // The first matching label runs its body and ends the statement, so there is no falling
      // through into the next branch. The comparison with count tells Matches which label is last.
      if (branch->Matches(head, branch->FValues[i], i + 1 == count, bin)) {
        RunBody(*branch, bin);
        return nullptr;
      }
    }
    node = branch->FNextControlFlow;
  }
  return nullptr;
}

void TvqCaseStatement::Build(TvqProgram* aProgram, TvqToken* aToken) {
  // Every further branch is read in turn rather than from inside the one before.
  TvqToken* token = aToken;
  // For "case n of 1: a; 2, 3: b; else c; end;" three nodes arise: the first with the selector n
  // and label 1, the second with labels 2 and 3, the third with the else label. token passes on
  // the token that began the next branch.
  for (TvqCaseStatement* node = this; node;) node = node->BuildBranch(aProgram, token);
}

// case -> "case" selector "of" branch {branch} ["else" statement ";"] "end";
// branch -> label {"," label} ":" statement ";"; label -> value [".." value]
TvqCaseStatement* TvqCaseStatement::BuildBranch(TvqProgram* aProgram, TvqToken*& aToken) {
  // The first node must read its selector, which begins with a name. A later branch starts at its
  // label or "else", which ReadCaseCondition has put back for it to read again.
  TvqTokens valid = FHasSelector ? TvqTokens{ttIdentifier} : kLabelStart + TvqTokens{ttElse};
  bool elseSeen = false;
  bool semicolonSeen = false;
  TvqToken* previous = aToken;
  while (!aProgram->GetSyntaxError()) {
    TvqToken* token = aProgram->NextToken();
    if (aProgram->CheckForError(token, previous, valid, -1)) break;
    switch (token->TokenType()) {
      case ttIdentifier:
        semicolonSeen = false;
        // A name has three possible roles: the selector if the first node has none yet, a body
        // statement after ":" or "else", and otherwise a label.
        if (FHasSelector && !FSelector) {
          AttachAndBuild(this, NewOperandExpression(daUnknown, {ttOf}), vqctCaseSelector, aProgram, token);
          valid = {ttOf};
        } else if (previous->TokenType() == ttColon || elseSeen) {
          AttachAndBuild(this, NewBodyExpression({ttSemiColon}), vqctStatement, aProgram, token);
          valid = {ttSemiColon};
        } else {
          if (TvqCaseStatement* next = ReadCaseCondition(aProgram, token)) {
            aToken = token;
            return next;
          }
          valid = {ttColon};
        }
        break;
      case ttNumber:
      case ttString:
      case ttMinus:
        semicolonSeen = false;
        if (TvqCaseStatement* next = ReadCaseCondition(aProgram, token)) {
          aToken = token;
          return next;
        }
        valid = {ttColon};
        break;
      case ttElse:
        // If this node already has labels, "else" begins a new branch, which reads the token
        // again. There, with no labels yet, the call adds the else label and the statement that
        // follows is its body.
        if (TvqCaseStatement* next = ReadCaseCondition(aProgram, token)) {
          aToken = token;
          return next;
        }
        elseSeen = true;
        valid = kBodyStart;
        break;
      case ttOf:
        valid = kLabelStart;
        break;
      case ttColon:
        valid = kBodyStart;
        break;
      case ttSemiColon:
        if (semicolonSeen) {
          // The ";" after the final "end" belongs to the enclosing list.
          aProgram->PriorToken();
          return nullptr;
        }
        // The first ";" closes the branch's statement, after which a label, "else" or the final
        // "end" may come. A second one with no new label between them can only follow that "end",
        // and it finishes the case.
        semicolonSeen = true;
        valid = elseSeen ? TvqTokens{ttEnd} : kLabelStart + TvqTokens{ttElse, ttEnd};
        break;
      case ttBegin:
        aProgram->ReadStatements(this, {ttEnd});
        valid = {ttEnd};
        break;
      // Serves both the "end" of a block and the "end" of the whole case; either is followed by
      // ";", and semicolonSeen tells the two apart there.
      case ttEnd:
        valid = {ttSemiColon};
        break;
      default:
        if (kNestedStatements.Contains(token->TokenType())) {
          aProgram->ReadStatement(this, token);
          valid = {ttSemiColon};
        }
        break;
    }
    previous = token;
  }
  return nullptr;
}

TvqCaseStatement* TvqCaseStatement::ReadCaseCondition(TvqProgram* aProgram, TvqToken* aToken) {
  // One branch holds one label list. A token that begins a label when the list is already filled
  // therefore belongs to the next branch: it is put back, and the new node reads it as its first
  // token.
  if (!FValues.empty()) {
    aProgram->PriorToken();
    TvqCaseStatement* next = CreateBranch();
    SetNextControlFlow(next);
    return next;
  }
  if (aToken->TokenType() == ttElse) {
    TvqVariableValue* holder = TvqVariableValue::CreateValue(u"else", TvqBooleanValue::CreateValue(true));
    // The holder is not a reference, so AddLabel makes it a child of this node and it is freed
    // with the branch.
    holder->SetIsReference(false);
    AddLabel(holder);
    return nullptr;
  }
  // The first label token is put back so that the loop below handles it like the later ones,
  // including a leading minus.
  aProgram->PriorToken();
  TvqTokens valid{ttIdentifier, ttNumber, ttString, ttMinus};
  bool minus = false;
  TvqToken* previous = aToken;
  while (!aProgram->GetSyntaxError()) {
    TvqToken* token = aProgram->NextToken();
    if (aProgram->CheckForError(token, previous, valid, -1)) break;
    switch (token->TokenType()) {
      case ttNumber:
      case ttString:
      case ttIdentifier: {
        // owned frees a label made for this branch if an error stops the reading; label alone
        // points to a named value that belongs to the program and must not be freed here.
        TOwned<TvqValue> owned;
        TvqValue* label = nullptr;
        if (token->TokenType() == ttIdentifier) {
          TvqFound found;
          if (aProgram->IsValue(token->AsString(), found)) {
            if (minus) {
              // A minus before a name negates a number it stands for, in a label of its own;
              // the named value itself stays untouched.
              TvqValue* source = found.Owned() ? found.Get() : found->GetValue();
              if (source && source->IsNumericKind()) {
                owned = found.Owned() ? TOwned<TvqValue>(found.Release()) : vqCopyValue(source);
                owned->SetIsReference(false);
                if (!NegateInPlace(owned.get(), aProgram->GetThrowAwayBin())) owned.reset();
              }
            } else if (found.Owned()) {
              owned.reset(found.Release());
            } else {
              label = found.Release();
            }
          }
        } else {
          TvqValue* literal = nullptr;
          if (aProgram->LiteralToValue(token, literal)) {
            owned.reset(literal);
            if (minus && !NegateInPlace(literal, aProgram->GetThrowAwayBin())) owned.reset();
          }
        }
        if (owned) label = owned.get();
        // A minus applies to the one value after it: in "-3, 4" the second label stays 4.
        minus = false;
        // Reached when a name is unknown, a literal cannot be converted, or a minus stands before
        // something that cannot be negated. The break leaves the switch alone; the recorded syntax
        // error then ends the loop.
        if (!label) {
          aProgram->TokenToSyntaxError(token, TvqTokens(), 13);
          break;
        }
        // A named value builds from its token (a call reads its arguments); its own end set, which
        // may belong to a declaration of the program, comes back afterwards.
        const bool borrowed = !owned;
        const TvqTokens ownEnd = label->EndToken();
        label->SetEndToken({ttColon, ttComma, ttDotDot});
        label->Build(aProgram, token);
        if (borrowed) label->SetEndToken(ownEnd);
        if (aProgram->GetSyntaxError()) break;
        // Released only after the build has succeeded, since from here AddLabel or the subrange
        // takes the value over. On the error exit above, owned still frees it.
        owned.release();
        // In "1..5" the label 1 is already in the list when 5 arrives, so it is taken out again
        // and both become one subrange label. Another ".." may not follow the result.
        if (previous->TokenType() == ttDotDot && !FValues.empty()) {
          TvqValue* lower = TakeLastLabel();
          AddLabel(TvqSubrangeValue::CreateValue(lower, label));
          valid = {ttColon, ttComma};
        } else {
          AddLabel(label);
          valid = {ttColon, ttComma, ttDotDot};
        }
        break;
      }
      case ttMinus:
        minus = true;
        valid = {ttIdentifier, ttNumber};
        break;
      case ttComma:
      case ttDotDot:
        valid = {ttIdentifier, ttNumber, ttString, ttMinus};
        break;
      case ttColon:
        // The ":" is put back so that BuildBranch reads it itself: it has to be the previous token
        // there for the next name to count as a body statement and not as a label.
        aProgram->PriorToken();
        return nullptr;
      default:
        break;
    }
    previous = token;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TvqForLoop

TvqForLoop::TvqForLoop() {
  SetOrderedChildren(true);
}

void TvqForLoop::BeforeDestruction() {
  // Iterator and bounds are held in slots of their own and are freed here; the body is left to the
  // base class.
  quillary::Free(FIterator);
  quillary::Free(FIteratorStart);
  quillary::Free(FIteratorStop);
  TvqStatement::BeforeDestruction();
}

void TvqForLoop::AddChild(TvqRelative* aChild) {
  if (FileSlot(aChild, vqctForIterator, FIterator) || FileSlot(aChild, vqctForStart, FIteratorStart) ||
      FileSlot(aChild, vqctForStop, FIteratorStop))
    return;
  TvqStatement::AddChild(aChild);
}

Integer TvqForLoop::RemoveChild(TvqRelative* aChild) {
  if (ClearSlot(aChild, FIterator) || ClearSlot(aChild, FIteratorStart) || ClearSlot(aChild, FIteratorStop))
    return 0;
  return TvqStatement::RemoveChild(aChild);
}

TvqStatement* TvqForLoop::GetStatementForIndex(Integer aIndex) const {
  return BodyStatement(*this, aIndex);
}

// for -> "for" name ":=" bound ("to" | "downto") bound "do" statement; a bound begins with a name
// or a number
void TvqForLoop::Build(TvqProgram* aProgram, TvqToken* aToken) {
  TvqTokens valid{ttIdentifier};
  TvqToken* previous = aToken;
  while (!aProgram->GetSyntaxError()) {
    TvqToken* token = aProgram->NextToken();
    if (aProgram->CheckForError(token, previous, valid, -1)) break;
    const TvqTokenType type = token->TokenType();
    if (type == ttIdentifier || type == ttNumber) {
      // The token before gives a name or number its role: iterator after "for", start after ":=",
      // stop after "to" or "downto", body after "do". This works because an expression leaves its
      // end token unread, so the loop meets that token next.
      switch (previous ? previous->TokenType() : ttUnknown) {
        case ttFor:
          AttachAndBuild(this, NewOperandExpression(daInteger, {ttColonEqual}), vqctForIterator, aProgram,
                         token);
          valid = {ttColonEqual};
          break;
        case ttColonEqual:
          AttachAndBuild(this, NewOperandExpression(daInteger, {ttTo, ttDownTo}), vqctForStart, aProgram,
                         token);
          valid = {ttTo, ttDownTo};
          break;
        case ttTo:
        case ttDownTo:
          AttachAndBuild(this, NewOperandExpression(daInteger, {ttDo}), vqctForStop, aProgram, token);
          valid = {ttDo};
          break;
        case ttDo:
          BuildAndAttach(this, NewBodyExpression({ttSemiColon, ttElse}), vqctStatement, aProgram, token);
          valid = {ttSemiColon, ttElse};
          break;
        default:
          aProgram->TokenToSyntaxError(token, TvqTokens(), 13);
          break;
      }
    } else {
      switch (type) {
        case ttColonEqual:
          valid = {ttIdentifier, ttNumber};
          break;
        case ttTo:
        case ttDownTo:
          FDownTo = type == ttDownTo;
          valid = {ttIdentifier, ttNumber};
          break;
        case ttDo:
          valid = kBodyStart;
          break;
        case ttBegin:
          aProgram->ReadStatements(this, {ttEnd});
          valid = {ttEnd};
          break;
        case ttEnd:
          valid = {ttSemiColon};
          break;
        case ttSemiColon:
        case ttElse:
          // The token is put back for whoever encloses the loop: ";" for a statement list, "else"
          // for an if whose then part is this loop, as in "if a then for i := 1 to 3 do x else y".
          aProgram->PriorToken();
          return;
        default:
          if (kNestedStatements.Contains(type)) {
            aProgram->ReadStatement(this, token);
            valid = {ttSemiColon};
          }
          break;
      }
    }
    previous = token;
  }
}

namespace {

// A bound as a whole number; False when it gives none.
bool ReadBound(TvqValue* aBound, Int64& aResult) {
  TvqValue* value = aBound->GetValue();
  return value && TvqInt64Value::GetInt64FromValue(value, aResult);
}

// Steps the count without overflowing: past the last representable value it wraps, which ends
// the loop.
Int64 Stepped(Int64 aCount, bool aDownTo) {
  // Unsigned arithmetic wraps by definition where signed overflow would be undefined:
  // 9223372036854775807 plus 1 becomes -9223372036854775808, which fails the test against any
  // greater lower bound.
  const auto count = static_cast<std::uint64_t>(aCount);
  return static_cast<Int64>(aDownTo ? count - 1 : count + 1);
}

}  // namespace

TvqValue* TvqForLoop::Execute() {
  if (!FIterator || !FIteratorStart || !FIteratorStop) return nullptr;
  TvqThrowAwayBin* bin = RunBin(this);
  // This mark spans the whole loop, while RunBody sets its own for each statement, so temporaries
  // of the bounds and the iterator last until the loop is done.
  TvqBinMark mark(bin);
  Int64 start = 0;
  Int64 stop = 0;
  // Both bounds are read once, before the variable is first written, so a body that changes what
  // they were computed from does not change the number of passes. A bound that is not a whole
  // number means no pass and leaves the variable untouched.
  if (!ReadBound(FIteratorStart, start) || !ReadBound(FIteratorStop, stop)) return nullptr;
  TvqValue* variable = FIterator->GetValue();
  if (!variable) return nullptr;
  // Ordering the bounds lets one test serve both directions: "5 downto 1" gives low 1 and high 5.
  // For "5 to 1" low is 5 and high 1, so no count passes.
  const Int64 low = FDownTo ? stop : start;
  const Int64 high = FDownTo ? start : stop;

  // An Integer variable takes the count directly; any other type the compiler admits (Int64, a
  // real, an enumeration) converts it from a value of its own, so it is never written as the
  // wrong type.
  TOwned<TvqIntegerValue> asInteger;
  TOwned<TvqInt64Value> asInt64;
  const auto store = [&](Int64 aCount) {
    // The cast back is compared with aCount to see whether the count fits an Integer: 2147483647
    // does, 2147483648 does not and goes through an Int64 value. Either helper value is created at
    // first need and reused on later passes.
    const Integer low32 = static_cast<Integer>(aCount);
    if (variable->Kind() == vkInteger) {
      static_cast<TvqIntegerValue*>(variable)->SetIntegerValue(low32);
    } else if (low32 == aCount) {
      if (!asInteger) asInteger.reset(TvqIntegerValue::CreateValue(0));
      asInteger->SetIntegerValue(low32);
      variable->SetValue(asInteger.get());
    } else {
      if (!asInt64) asInt64.reset(TvqInt64Value::CreateValue(0));
      asInt64->SetInt64Value(aCount);
      variable->SetValue(asInt64.get());
    }
  };

  // The count is kept apart from the script's variable, so an assignment to the variable in the
  // body lasts until the next store and does not affect how often the loop runs.
  Int64 count = start;
  // The store comes before the test, so a loop with no passes still leaves the start value in the
  // variable. After "1 to 3" the values stored were 1, 2, 3 and 4, and the variable ends at 4.
  store(count);
  while (low <= count && count <= high) {
    RunBody(*this, bin);
    count = Stepped(count, FDownTo);
    store(count);
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TvqWhileLoop and TvqRepeatLoop

TvqWhileLoop::TvqWhileLoop() {
  SetOrderedChildren(true);
}

void TvqWhileLoop::BeforeDestruction() {
  quillary::Free(FCondition);
  TvqStatement::BeforeDestruction();
}

void TvqWhileLoop::AddChild(TvqRelative* aChild) {
  if (!FileSlot(aChild, vqctCondition, FCondition)) TvqStatement::AddChild(aChild);
}

Integer TvqWhileLoop::RemoveChild(TvqRelative* aChild) {
  return ClearSlot(aChild, FCondition) ? 0 : TvqStatement::RemoveChild(aChild);
}

TvqStatement* TvqWhileLoop::GetStatementForIndex(Integer aIndex) const {
  return BodyStatement(*this, aIndex);
}

// while -> "while" condition "do" statement
void TvqWhileLoop::Build(TvqProgram* aProgram, TvqToken* aToken) {
  TvqTokens valid = kConditionStart;
  TvqToken* previous = aToken;
  while (!aProgram->GetSyntaxError()) {
    TvqToken* token = aProgram->NextToken();
    if (aProgram->CheckForError(token, previous, valid, -1)) break;
    const TvqTokenType type = token->TokenType();
    const TvqTokenType before = previous ? previous->TokenType() : ttUnknown;
    if (kExpressionStart.Contains(type)) {
      // The condition directly follows "while" and the body directly follows "do"; an expression
      // in any other place is a syntax error.
      if (before == ttWhile) {
        BuildAndAttach(this, NewOperandExpression(daBoolean, {ttDo}), vqctCondition, aProgram, token);
        valid = {ttDo};
      } else if (before == ttDo) {
        BuildAndAttach(this, NewBodyExpression({ttSemiColon, ttElse}), vqctStatement, aProgram, token);
        valid = {ttSemiColon, ttElse};
      } else {
        aProgram->TokenToSyntaxError(token, TvqTokens(), 13);
      }
    } else {
      switch (type) {
        case ttDo:
          valid = kBodyStart;
          break;
        case ttBegin:
          aProgram->ReadStatements(this, {ttEnd});
          valid = {ttEnd};
          break;
        case ttEnd:
          valid = {ttSemiColon, ttElse};
          break;
        case ttSemiColon:
        case ttElse:
          // Put back for the enclosing statement, as in the for loop: an "else" here belongs to an
          // if around this loop.
          aProgram->PriorToken();
          return;
        default:
          if (kNestedStatements.Contains(type)) {
            aProgram->ReadStatement(this, token);
            valid = {ttSemiColon};
          }
          break;
      }
    }
    previous = token;
  }
}

// The condition is run again before each pass, and its temporaries are released before the body
// starts. A loop whose condition is not True at first runs nothing.
TvqValue* TvqWhileLoop::Execute() {
  TvqThrowAwayBin* bin = RunBin(this);
  while (RunCondition(FCondition, bin) == TTruth::True) RunBody(*this, bin);
  return nullptr;
}

TvqRepeatLoop::TvqRepeatLoop() {
  SetOrderedChildren(true);
}

void TvqRepeatLoop::BeforeDestruction() {
  quillary::Free(FCondition);
  TvqStatement::BeforeDestruction();
}

void TvqRepeatLoop::AddChild(TvqRelative* aChild) {
  if (!FileSlot(aChild, vqctCondition, FCondition)) TvqStatement::AddChild(aChild);
}

Integer TvqRepeatLoop::RemoveChild(TvqRelative* aChild) {
  return ClearSlot(aChild, FCondition) ? 0 : TvqStatement::RemoveChild(aChild);
}

TvqStatement* TvqRepeatLoop::GetStatementForIndex(Integer aIndex) const {
  return BodyStatement(*this, aIndex);
}

// repeat -> "repeat" statements "until" condition; the first statement begins with a name
void TvqRepeatLoop::Build(TvqProgram* aProgram, TvqToken* aToken) {
  TvqTokens valid{ttIdentifier};
  TvqToken* previous = aToken;
  while (!aProgram->GetSyntaxError()) {
    TvqToken* token = aProgram->NextToken();
    if (aProgram->CheckForError(token, previous, valid, -1)) break;
    const TvqTokenType type = token->TokenType();
    const TvqTokenType before = previous ? previous->TokenType() : ttUnknown;
    if (type == ttIdentifier && before == ttRepeat) {
      // The name is the first token of the first statement, so it is put back for ReadStatements
      // to read the list from its start. The list needs no "begin" and "end", since "until" closes
      // it and is left for this loop.
      aProgram->PriorToken();
      aProgram->ReadStatements(this, {ttUntil});
      valid = {ttUntil};
    } else if (kExpressionStart.Contains(type)) {
      if (before == ttUntil) {
        // The condition is the last part of the statement, so it ends at what may follow the whole
        // loop: ";" or an "else" of an enclosing if.
        BuildAndAttach(this, NewOperandExpression(daBoolean, {ttSemiColon, ttElse}), vqctCondition, aProgram,
                       token);
        valid = {ttSemiColon, ttElse};
      } else {
        aProgram->TokenToSyntaxError(token, TvqTokens(), 13);
      }
    } else {
      switch (type) {
        case ttUntil:
          valid = kConditionStart;
          break;
        case ttSemiColon:
        case ttElse:
          aProgram->PriorToken();
          return;
        default:
          break;
      }
    }
    previous = token;
  }
}

// The body runs before the first test, hence at least once. The loop repeats while the condition
// is plainly False; True ends it, and so does a condition that gives no Boolean, which would
// otherwise repeat without end.
TvqValue* TvqRepeatLoop::Execute() {
  TvqThrowAwayBin* bin = RunBin(this);
  do {
    RunBody(*this, bin);
  } while (RunCondition(FCondition, bin) == TTruth::False);
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Unit start-up

namespace {

// Gives each statement class a maker of one common signature, so that the makers fit in a single
// constant table.
template <class T>
TvqStatement* MakeStatement() {
  return NewObject<T>();
}

constexpr std::pair<TvqTokenType, TvqStatementMaker> kMakers[] = {
    {ttCase, MakeStatement<TvqCaseStatement>}, {ttFor, MakeStatement<TvqForLoop>},
    {ttIf, MakeStatement<TvqIfStatement>},     {ttRepeat, MakeStatement<TvqRepeatLoop>},
    {ttWhile, MakeStatement<TvqWhileLoop>},
};

}  // namespace

// Has to run before a script with these statements is built, since the makers are looked up by
// keyword. Registration and removal walk the same table, so a keyword added there is covered by
// both.
void InitializeVqStatem() {
  for (const auto& [keyword, maker] : kMakers) vqRegisterStatementMaker(keyword, maker);
}

void FinalizeVqStatem() {
  // A null maker takes the keyword's entry back.
  for (const auto& [keyword, maker] : kMakers) vqRegisterStatementMaker(keyword, nullptr);
}

}  // namespace quillary
