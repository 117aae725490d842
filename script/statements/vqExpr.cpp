// Expressions: building the operand tree from tokens, and running it.
#include "script/statements/vqExpr.h"

#include <algorithm>

#include "platform/base/typeinfo.h"
#include "script/compiler/vqClassNames.h"
#include "script/compiler/vqClassProgram.h"
#include "script/values/vqValue.h"

namespace quillary {

namespace {

// Parses script expressions into trees of two-operand nodes and runs those trees. Build reads
// tokens, passing operands to AssignValueToExpression and operators to AssignOperatorToExpression;
// these grow the tree around FCurrentExpression while FRootExpression keeps its top. The finished
// root is then hung under the expression being built, as second operand of an assignment and
// otherwise as first. SetOperand keeps ownership, notices and heights in step, so tree changes go
// through it. Execute walks the finished tree recursively, and Evaluate reduces the result to a
// bool.
constexpr Integer kLeftSlot = vqctLeftOperand;
constexpr Integer kRightSlot = vqctRightOperand;

// A value found by name, ready to be an operand: a variable holder is replaced by the value that
// stands for it.
TvqValue* TakeOperand(TvqFound& aFound) {
  if (Is<TvqVariableValue>(aFound.Get())) {
    TvqValue* standIn = vqVariableToValue(static_cast<TvqVariableValue*>(aFound.Get()));
    // vqVariableToValue returns its argument when there is no substitute; the variable is then
    // released to the caller like any other value.
    if (standIn != aFound.Get()) {
      aFound.Reset();
      return standIn;
    }
  }
  return aFound.Release();
}

// Builds aValue from aToken with aEndTokens as its end set for the build, its own set restored after.
void BuildOperand(TvqValue* aValue, TvqProgram* aProgram, TvqToken* aToken, TvqTokens aEndTokens) {
  // Build reads an operand's end set again after this returns, to recognize the token that closes
  // it. It must find the operand's own set there, not the wider one used during the build.
  const TvqTokens own = aValue->EndToken();
  aValue->SetEndToken(aEndTokens);
  aValue->Build(aProgram, aToken);
  aValue->SetEndToken(own);
}

}  // namespace

// Makes an expression that can stand as a statement: with FAllowAssignment set, Build wants a
// target or a call first. Inner nodes come from NewInner and do not get this flag.
TvqExpression* TvqExpression::CreateExpression() {
  auto* expression = NewObject<TvqExpression>();
  expression->FAllowAssignment = true;
  return expression;
}

// Empties the slots while this node is still whole, so that owned operands are freed and
// referenced ones stop notifying it.
void TvqExpression::BeforeDestruction() {
  SetOperand(1, nullptr);
  SetOperand(2, nullptr);
  TvqValue::BeforeDestruction();
}

// The child type is checked as well as the parent's class, because an expression can also hang
// under another one without being its operand.
TvqExpression* TvqExpression::ParentExpression() const {
  TvqRelative* parent = Parent();
  return Is<TvqExpression>(parent) && (ChildType() == kLeftSlot || ChildType() == kRightSlot)
             ? static_cast<TvqExpression*>(parent)
             : nullptr;
}

// The node is stamped with the current parenthesis depth, which AssignOperatorToExpression later
// compares to tell whether a parent lies outside the group.
TvqExpression* TvqExpression::NewInner(TvqDataType aReturnDataType) const {
  auto* node = NewObject<TvqExpression>();
  node->FLevel = FParenCount;
  node->FReturnDataType = aReturnDataType;
  return node;
}

// Recomputes heights from this node upward. Plain values count as 0, so a + b has height 1 and a +
// b + c has height 2. The starting node never ends the climb, even when its own height is
// unchanged.
void TvqExpression::UpdateHeights() {
  for (TvqExpression* node = this; node; node = node->ParentExpression()) {
    Integer below = 0;
    for (TvqValue* operand : {node->FValue1, node->FValue2})
      if (Is<TvqExpression>(operand)) below = std::max(below, static_cast<TvqExpression*>(operand)->FHeight);
    const Integer height = below + 1;
    if (height == node->FHeight && node != this) break;  // nothing above changes either
    node->FHeight = height;
  }
}

// Puts a value into slot 1 or 2, or empties the slot when aValue is null. A reference is only
// watched through notices; any other value becomes a child of this node and is freed with it.
void TvqExpression::SetOperand(int aSlot, TvqValue* aValue) {
  TvqValue*& field = aSlot == 1 ? FValue1 : FValue2;
  if (field == aValue) return;
  if (TvqValue* old = field) {
    // Cleared before the old operand is let go, so that notices or RemoveChild calls arising from
    // its removal no longer match this slot.
    field = nullptr;
    RemoveNotify(old);
    // An owned operand that was not moved to another node goes with its slot.
    if (old->Parent() == this && old->ChildType() == (aSlot == 1 ? kLeftSlot : kRightSlot)) old->Free();
  }
  if (aValue) {
    if (aValue->IsReference()) {
      field = aValue;
    } else {
      if (aValue->Parent()) aValue->SetParent(nullptr);
      // AddChild chooses the slot by child type, so the type has to be set before the value gets
      // its new parent.
      aValue->SetTheChildType(aSlot == 1 ? kLeftSlot : kRightSlot);
      aValue->SetParent(this);
      field = aValue;
    }
    AddNotify(aValue);
  }
  UpdateHeights();
}

// Operands are held in the two fields and not in the inherited child list, which is why counting,
// indexing and removal treat them separately as well.
void TvqExpression::AddChild(TvqRelative* aChild) {
  if (Is<TvqValue>(aChild) && (aChild->ChildType() == kLeftSlot || aChild->ChildType() == kRightSlot)) {
    TvqValue*& field = aChild->ChildType() == kLeftSlot ? FValue1 : FValue2;
    field = static_cast<TvqValue*>(aChild);
    return;
  }
  TvqValue::AddChild(aChild);
}

Integer TvqExpression::RemoveChild(TvqRelative* aChild) {
  if (aChild && (aChild == FValue1 || aChild == FValue2) &&
      (aChild->ChildType() == kLeftSlot || aChild->ChildType() == kRightSlot)) {
    // Taken before the field is cleared, since the comparison would no longer work afterwards.
    const Integer index = aChild == FValue1 ? 0 : 1;
    (aChild == FValue1 ? FValue1 : FValue2) = nullptr;
    RemoveNotify(aChild);
    UpdateHeights();
    return index;
  }
  return TvqValue::RemoveChild(aChild);
}

// Forgets an operand that is going away, without freeing it. Both slots are tested because one
// referenced value can fill both, as in x + x.
void TvqExpression::Notify(TvqCommunicator* aCommunicator, TkwOperationType aOperation) {
  TvqValue::Notify(aCommunicator, aOperation);
  if (aOperation != kwopRemove) return;
  if (aCommunicator == FValue1) FValue1 = nullptr;
  if (aCommunicator == FValue2) FValue2 = nullptr;
}

Integer TvqExpression::GetAllChildCount() {
  return TvqValue::GetAllChildCount() + (FValue1 ? 1 : 0) + (FValue2 ? 1 : 0);
}

// Operands follow the inherited children and empty slots are skipped. With three inherited
// children, no left operand and a right one, index 3 gives the right operand. Indexes past the end
// are left to the base class.
TvqRelative* TvqExpression::GetAllChildForIndex(Integer aIndex) {
  const Integer own = TvqValue::GetAllChildCount();
  if (aIndex < own) return TvqValue::GetAllChildForIndex(aIndex);
  Integer rest = aIndex - own;
  for (TvqValue* operand : {FValue1, FValue2}) {
    if (!operand) continue;
    if (rest == 0) return operand;
    --rest;
  }
  return TvqValue::GetAllChildForIndex(aIndex);
}

String TvqExpression::AsString() {
  return String(FAllowAssignment ? u"Assignment: " : u"") +
         GetEnumName(TypeInfoOf<TvqDataType>(), FReturnDataType);
}

// A comparison or Boolean operator gives daBoolean whatever its operands are, so a < b is Boolean
// for two integers. Otherwise the first operand present decides, and an empty node is daUnknown.
TvqDataType TvqExpression::DataType() {
  if (cRelationalOperators.Contains(FOperator) || cBooleanOperators.Contains(FOperator)) return daBoolean;
  if (FValue1) return FValue1->DataType();
  if (FValue2) return FValue2->DataType();
  return daUnknown;
}

void TvqExpression::Initialize() {
  TvqValue::Initialize();
  if (FValue1) FValue1->Initialize();
  if (FValue2) FValue2->Initialize();
}

// Returns true when the statement has been dealt with and false when Execute must take the general
// path. The left side of the plus must be the very target: s := s + a matches, but s := s + a + b
// does not, because there the left side is the inner node s + a.
bool TvqExpression::ExecuteAppend() {
  if (!FValue1 || FValue1->Kind() != vkVariable || !FValue2 || FValue2->Kind() != vkValue) return false;
  if (!Is<TvqExpression>(FValue2)) return false;
  auto* join = static_cast<TvqExpression*>(FValue2);
  if (join->FOperator != ttPlus || join->FValue1 != FValue1 || !join->FValue2) return false;
  // The same steps as the general path below, in the same order: the appended operand, then the
  // variable, then the assignment with its notice; only the joined copy is left out.
  TvqValue* appended = join->FValue2->Execute();
  TvqValue* text = FValue1->Execute();
  // Both operands have already run, so true is returned to keep Execute from running them a second
  // time.
  if (!text || !appended) return true;
  auto* target = static_cast<TvqVariableValue*>(FValue1);
  // Appending in place is allowed only if the text is the object the variable itself holds. A
  // read-only target goes on to SetValue like in any other assignment.
  if (text->Kind() == vkString && text == target->GetValue() && !target->IsReadOnly()) {
    static_cast<TvqStringValue*>(text)->AppendValue(appended);
    return true;
  }
  if (TvqValue* joined = text->CombineValue(appended, ttPlus)) {
    FValue1->SetValue(joined);
    vqFreeTemporary(joined);
  }
  return true;
}

// Returns the node's value, or null after an assignment or when a needed operand gave nothing. For
// (2 + 3) * 4 the right side gives 4, then the left side gives 5, and CombineValue makes 20.
TvqValue* TvqExpression::Execute() {
  // "s := s + e" appends in place, so a text built piece by piece costs time in its length.
  if (FOperator == ttColonEqual && ExecuteAppend()) return nullptr;
  // The right operand runs first.
  TvqValue* right = FValue2 ? FValue2->Execute() : nullptr;
  if (FOperator == ttColonEqual && right) {
    if (FValue1) FValue1->SetValue(right);
    // The value is copied into the target. A temporary made in another program's bin (a global
    // variable's section, emptied only between programs) would otherwise outlive this statement.
    vqFreeTemporary(right);
    return nullptr;
  }
  TvqValue* left = FValue1 ? FValue1->Execute() : nullptr;
  if (!left) return nullptr;
  if (cRelationalOperators.Contains(FOperator)) return right ? left->CompareValue(right, FOperator) : nullptr;
  if (cOperators.Contains(FOperator)) {
    // A binary operator whose right side gave nothing has nothing to combine.
    if (!IsUnaryNode() && !right) return nullptr;
    // A unary operand sits in the left slot, so the value class receives null as its argument and
    // must handle the operator before checking it.
    return left->CombineValue(IsUnaryNode() ? nullptr : right, FOperator);
  }
  // A node without an operator, such as the wrapper around a closed parenthesis or a call used as
  // a statement, just passes on its left value.
  return left;
}

// Only a real Boolean, or a variant holding one, can give true. A null result or a number such as
// 1 counts as false.
bool TvqExpression::Evaluate() {
  TvqValue* result = Execute();
  if (Is<TvqBooleanValue>(result)) return static_cast<TvqBooleanValue*>(result)->Value();
  if (Is<TvqVariantValue>(result)) {
    const Variant& variant = static_cast<TvqVariantValue*>(result)->Value();
    return variant.VarType() == varBoolean && variant.AsBoolean();
  }
  return false;
}

// This test and the three after it overlap: Value_Value also holds for a node on which
// Expression_Expression is true, so the narrower tests have to be asked first.
bool TvqExpression::Expression_Expression() const {
  return Is<TvqExpression>(FValue1) && Is<TvqExpression>(GetValue2());
}
bool TvqExpression::Expression_Value() const {
  return Is<TvqExpression>(FValue1) && GetValue2();
}
bool TvqExpression::Value_Expression() const {
  return FValue1 && Is<TvqExpression>(GetValue2());
}
bool TvqExpression::Value_Value() const {
  return FValue1 && GetValue2();
}

// Tree growth.

bool TvqExpression::IsUnary(const TvqToken* aToken, const TvqToken* aPrevToken) {
  static constexpr TvqTokens kSigns{ttMinus, ttPlus, ttNot};
  // A sign after a sign already taken as unary is unary too ("- -x").
  static constexpr TvqTokens kBefore{
      ttColonEqual, ttStar, ttLParen, ttMinus, ttPlus, ttEqual, ttLt, ttGt,  ttSlash,      ttLe,
      ttGe,         ttNe,   ttAnd,    ttDiv,   ttMod,  ttNot,   ttOr, ttXor, ttUnaryMinus, ttUnaryPlus};
  return aToken && aPrevToken && kSigns.Contains(aToken->TokenType()) &&
         kBefore.Contains(aPrevToken->TokenType());
}

// Makes sure the current node has room. An incomplete node is left alone; a complete one is pushed
// down to become the left operand of a larger node. After a + b, a further minus thus gets (a + b)
// as its left side.
void TvqExpression::LevelExpression() {
  if (!FCurrentExpression) FCurrentExpression = NewInner(daUnknown);
  if (!FRootExpression) FRootExpression = FCurrentExpression;
  TvqExpression* current = FCurrentExpression;
  if (!current->IsComplete()) return;
  TvqExpression* node = NewInner(current->GetValue2()->DataType());
  // The root has no parent slot to preserve, so the new node simply goes on top.
  if (current == FRootExpression) {
    node->SetOperand(1, current);
    FRootExpression = FCurrentExpression = node;
    return;
  }
  // The current node's content moves down into the new node, which becomes its left operand.
  TvqValue* left = current->FValue1;
  TvqValue* right = current->FValue2;
  node->FOperator = current->FOperator;
  node->SetOperand(1, left);
  if (right) node->SetOperand(2, right);
  current->FOperator = ttUnknown;
  // Emptying the slots does not free the moved operands, since SetOperand frees an old operand
  // only while this node is still its parent. The current node itself stays in its parent's slot.
  current->SetOperand(2, nullptr);
  current->SetOperand(1, node);
}

// Fills the first free slot and returns true once the node is complete, which is when Build
// compares the operand types.
bool TvqExpression::AssignValueToExpression(TvqValue* aValue) {
  LevelExpression();
  TvqExpression* current = FCurrentExpression;
  current->SetOperand(current->FValue1 ? 2 : 1, aValue);
  if (current->FReturnDataType == daUnknown) current->FReturnDataType = aValue->DataType();
  return current->IsComplete();
}

// Places an operator by how tightly it binds compared with the current one. With * tight and +
// loose, a + b * c moves b into a new node, giving a + (b * c). A following - d then takes that
// whole sum as its left side, giving (a + (b * c)) - d.
void TvqExpression::AssignOperatorToExpression(TvqTokenType aOperator) {
  TvqExpression* current = FCurrentExpression;
  const bool curTight = current && cPrecedenceOperators.Contains(current->FOperator);
  const bool newTight = cPrecedenceOperators.Contains(aOperator);
  const bool curUnary = current && current->IsUnaryNode();
  TvqExpression* parent = current ? current->ParentExpression() : nullptr;
  if (aOperator == ttUnaryPlus || aOperator == ttUnaryMinus || aOperator == ttNot) {
    LevelExpression();
    current = FCurrentExpression;
    // A leading unary operator goes on the empty node itself; one that follows another unary
    // operator nests inside it ("not not x" is not "not x").
    if (current->FValue1) {
      TvqExpression* node = NewInner(current->FValue1->DataType());
      current->SetOperand(2, node);
      FCurrentExpression = node;
    } else if (current->IsUnaryNode()) {
      TvqExpression* node = NewInner(daUnknown);
      current->SetOperand(1, node);
      FCurrentExpression = node;
    }
  } else if ((!curTight && !newTight) || !current || !current->GetValue2()) {
    LevelExpression();
  } else if (newTight && !curTight && !curUnary) {
    // The tight operator takes the last operand.
    TvqValue* last = current->FValue2;
    TvqExpression* node = NewInner(last->DataType());
    node->SetOperand(1, last);
    current->SetOperand(2, node);
    FCurrentExpression = node;
  } else if (((curTight && !newTight) || (newTight && curUnary)) && parent) {
    // A parent with a lower level lies outside the open parenthesis. In x * (a * b + c) the plus
    // must therefore stay inside the group and take only a * b, not x.
    if (parent->FLevel < current->FLevel) {
      LevelExpression();
    } else {
      // The loose operator applies to everything on its left inside the group.
      TvqExpression* node = NewInner(current->GetValue2()->DataType());
      TvqExpression* above = parent->ParentExpression();
      // Worked out before the parent moves, because the move removes it from this slot and the
      // comparison would no longer tell left from right.
      const int slot = above && above->FValue1 == parent ? 1 : 2;
      node->SetOperand(1, parent);
      if (above)
        above->SetOperand(slot, node);
      else
        FRootExpression = node;
      FCurrentExpression = node;
    }
  } else {
    LevelExpression();
  }
  // Set last, on whichever node the branches made current; LevelExpression may have just reset
  // that node's operator.
  FCurrentExpression->FOperator = aOperator;
}

// expression -> [target ":="] operand {operator operand}; operand -> ["-" | "+" | "not"] (name |
// literal | type name | "(" expression ")")
void TvqExpression::Build(TvqProgram* aProgram, TvqToken* aToken) {
  // If the scope refuses, the build ends before any token is read.
  TvqProgram::TvqNestingScope nesting(*aProgram, aToken);
  if (!nesting) return;
  const TvqTokens endTokens = EndToken();
  TvqTokens operatorSet = cOperators;
  const TvqTokens operandSet = cOperands + TvqTokens{ttLParen} + cUnaryOperators;
  // A statement may start only with a name or a type; other expressions may also open with a
  // literal, a sign or a parenthesis.
  TvqTokens valid = FAllowAssignment
                        ? TvqTokens{ttIdentifier, ttType}
                        : cLiterals + TvqTokens{ttIdentifier, ttType, ttLParen} + cUnaryOperators;
  FParenCount = 0;
  FCurrentExpression = FRootExpression = nullptr;
  // Holds the starting token itself, so a leading minus finds a minus before it and IsUnary takes
  // "-x" as unary.
  TvqToken* previous = aToken;
  // Steps back so that the loop reads the starting token again as its first.
  aProgram->PriorToken();

  const auto fail = [&](TvqToken* aAt, TvqTokens aValid, Integer aCode) {
    aProgram->TokenToSyntaxError(aAt, aValid, aCode);
  };
  bool done = false;
  while (!done && !aProgram->GetSyntaxError()) {
    TvqToken* token = aProgram->NextToken();
    if (aProgram->CheckForError(token, previous, valid + endTokens, -1)) break;
    // A branch may read past this token. The last one used up is kept here, so that in f(x) - y
    // the minus is judged after the closing parenthesis and not after f.
    TvqToken* handled = token;
    bool completed = false;
    const String& name = token->AsString();
    switch (token->TokenType()) {
      case ttIdentifier: {
        TvqFound found;
        if (FAllowAssignment && !FValue1) {
          if (aProgram->IsAssignable(name, found)) {
            TvqValue* target = TakeOperand(found);
            // With ":=" among the end tokens, the target's own build stops in front of the
            // assignment.
            BuildOperand(target, aProgram, token, endTokens + TvqTokens{ttSemiColon, ttColonEqual});
            TvqToken* peek = aProgram->NextToken();
            aProgram->PriorToken();
            SetOperand(1, target);
            FReturnDataType = target->DataType();
            if (!peek || peek->TokenType() != ttSemiColon) valid = {ttColonEqual};
          } else if (aProgram->IsProgram(name, found)) {
            // A procedure or function called as a statement.
            TvqValue* call = found.Release();
            const TvqTokens own = call->EndToken();
            call->SetEndToken(own + endTokens + operatorSet);
            call->Build(aProgram, token);
            SetOperand(1, call);
            TvqToken* next = aProgram->NextToken();
            // An end token is put back for the loop to finish on; any other token is taken as the
            // one that closes the call.
            if (next && endTokens.Contains(next->TokenType()))
              aProgram->PriorToken();
            else if (next)
              handled = next;
            valid = endTokens;
          } else {
            fail(token, TvqTokens(), 11);
          }
          break;
        }
        if (!aProgram->IsValue(name, found)) {
          fail(token, TvqTokens(), 11);
          break;
        }
        TvqValue* operand = TakeOperand(found);
        BuildOperand(operand, aProgram, token, operand->EndToken() + endTokens + operatorSet);
        completed = AssignValueToExpression(operand);
        TvqToken* next = aProgram->NextToken();
        // A token from the operand's own end set belongs to the operand and is used up; any other
        // is put back for the loop.
        if (next && operand->EndToken().Contains(next->TokenType()))
          handled = next;
        else
          aProgram->PriorToken();
        valid = operatorSet;
        break;
      }
      case ttNumber:
      case ttString: {
        TvqValue* literal = nullptr;
        if (!aProgram->LiteralToValue(token, literal)) {
          fail(aToken, valid, -1);
          break;
        }
        completed = AssignValueToExpression(literal);
        valid = operatorSet;
        break;
      }
      case ttType: {
        TvqFound found;
        if (!aProgram->IsValue(name, found)) {
          fail(aToken, TvqTokens(), 9);
          break;
        }
        TvqValue* value = TakeOperand(found);
        if (FAllowAssignment && !FValue1) {
          value->SetEndToken({ttSemiColon, ttColonEqual});
          value->Build(aProgram, token);
          TvqToken* peek = aProgram->NextToken();
          aProgram->PriorToken();
          SetOperand(1, value);
          FReturnDataType = value->DataType();
          if (!peek || peek->TokenType() != ttSemiColon) valid = {ttColonEqual};
          break;
        }
        value->SetEndToken(endTokens + operatorSet);
        value->Build(aProgram, token);
        completed = AssignValueToExpression(value);
        TvqToken* next = aProgram->NextToken();
        if (next && endTokens.Contains(next->TokenType())) {
          aProgram->PriorToken();
          // With an empty set only the end tokens remain acceptable on the next round.
          valid = TvqTokens();
        } else if (next && operatorSet.Contains(next->TokenType())) {
          aProgram->PriorToken();
          valid = operatorSet;
        } else {
          // The token closes the value's own parentheses.
          if (next) handled = next;
          valid = operatorSet;
        }
        break;
      }
      case ttStar:
      case ttMinus:
      case ttPlus:
      case ttEqual:
      case ttLt:
      case ttGt:
      case ttSlash:
      case ttLe:
      case ttGe:
      case ttNe:
      case ttAnd:
      case ttDiv:
      case ttIs:
      case ttMod:
      case ttNot:
      case ttOr:
      case ttXor:
        // Must come before TokenType() is read below, so that the operator is recorded in its
        // unary form.
        if (IsUnary(token, previous)) token->SetUnary(true);
        AssignOperatorToExpression(token->TokenType());
        valid = operandSet;
        break;
      case ttLParen:
        // A node still waiting for an operand gets the group as a nested node in its free slot;
        // otherwise LevelExpression provides the node.
        if (!FCurrentExpression || FCurrentExpression->GetValue2()) {
          LevelExpression();
        } else {
          TvqExpression* node = NewInner(daUnknown);
          FCurrentExpression->SetOperand(FCurrentExpression->FValue1 ? 2 : 1, node);
          FCurrentExpression = node;
        }
        ++FParenCount;
        // NewInner stamped the old depth, so the level is set again after the count has gone up.
        // The set of valid tokens can stay, as whatever may start an operand may also follow "(".
        FCurrentExpression->FLevel = FParenCount;
        operatorSet.Include(ttRParen);
        break;
      case ttRParen: {
        if (endTokens.Contains(ttRParen) && FParenCount == 0) {
          // It closes an enclosing call or cast.
          aProgram->PriorToken();
          done = true;
          break;
        }
        bool wrap = true;
        if (FCurrentExpression) {
          if (TvqExpression* parent = FCurrentExpression->ParentExpression()) {
            // Going back to the parent leaves the group as a finished operand: in x + (a + b) * c
            // the star then takes the whole group as its left side.
            FCurrentExpression = parent;
            wrap = parent == FRootExpression && parent->FLevel == FParenCount;
          }
        }
        // Wraps a group that reaches up to the root in a node holding just that group. In (a + b)
        // * c the star finds room in the wrapper and applies to the sum; without it, the star
        // would take b alone.
        if (wrap) {
          TvqExpression* node =
              NewInner(FCurrentExpression ? FCurrentExpression->FReturnDataType : daUnknown);
          node->FLevel = FParenCount;
          if (FCurrentExpression) node->SetOperand(1, FCurrentExpression);
          FCurrentExpression = FRootExpression = node;
        }
        // Lowered only now, because the wrap test above compares levels with the depth of the
        // group being closed.
        --FParenCount;
        if (FParenCount == 0) {
          operatorSet.Exclude(ttRParen);
          valid.Exclude(ttRParen);
        } else if (FParenCount < 0) {
          fail(token, TvqTokens(), 8);
        }
        break;
      }
      case ttColonEqual:
        if (endTokens.Contains(ttColonEqual)) {
          aProgram->PriorToken();
          done = true;
          break;
        }
        // The operator goes on this expression itself, not into the growing tree, so the tokens
        // that follow build a separate tree for the right side.
        FOperator = ttColonEqual;
        valid = operandSet;
        break;
      default:
        if (endTokens.Contains(token->TokenType())) {
          aProgram->PriorToken();
          done = true;
        } else {
          fail(token, TvqTokens(), 13);
        }
        break;
    }
    if (completed && !aProgram->GetSyntaxError() &&
        !vqTypesCompatible(FCurrentExpression->FValue1->DataType(),
                           FCurrentExpression->GetValue2()->DataType()))
      fail(aToken, TvqTokens(), 1);
    // Each further operator in a chain like a + b + c can deepen the tree by one, and Execute
    // recurses through it. Tree height therefore counts toward the same limit as nested builds.
    if (FRootExpression && !aProgram->GetSyntaxError() &&
        FRootExpression->FHeight + aProgram->NestingLevel() > TvqProgram::cMaxNestingLevel)
      fail(token, TvqTokens(), 10);
    previous = handled;
  }

  TvqExpression* root = std::exchange(FRootExpression, nullptr);
  FCurrentExpression = nullptr;
  if (root && !aProgram->GetSyntaxError() && !vqTypesCompatible(root->DataType(), FReturnDataType))
    fail(aToken, TvqTokens(), 1);
  if (aProgram->GetSyntaxError()) {
    // The root has no parent yet, so on an error nothing else would free it.
    quillary::Free(root);
    return;
  }
  // A statement that is only a call or a target has no tree; its value already sits in the first
  // slot.
  if (!root) return;
  SetOperand(FOperator == ttColonEqual ? 2 : 1, root);
}

// Asks the registered maker for a value to use in place of the variable. If there is no maker, or
// it returns null, the variable itself comes back, so the result is null only for a null argument.
TvqValue* vqVariableToValue(TvqVariableValue* aVariable) {
  if (!aVariable) return nullptr;
  const TvqClassValueMakers* makers = vqClassValueMakers();
  TvqValue* standIn = makers && makers->VariableValue ? makers->VariableValue(aVariable) : nullptr;
  if (!standIn) return aVariable;
  standIn->AddNotify(aVariable);
  return standIn;
}

}  // namespace quillary
