// Expressions: the compiled node of every expression and of every simple statement (assignment,
// procedure call, bare expression). A build grows a binary tree of expression nodes in one pass
// over the tokens with two binding levels: * / div mod and bind tighter, every other binary
// operator (relational ones included) binds like + and -, both to the left. Running evaluates the
// right operand before the left one, and both always.
//
// Ownership: an operand that is not a reference (a literal, a temporary of name resolution, an
// inner node) is a child of its node (slot 11 left, 12 right) and is freed with it; a reference
// operand (a variable holder, a statement's result) is only linked. Either way a node learns
// through kwopRemove when its operand goes away.
#pragma once

#include "script/values/vqClassValue.h"

namespace quillary {

class TvqExpression : public TvqValue {
  QUILLARY_CLASS(TvqExpression, TvqValue)
 public:
  TvqExpression() = default;
  // A statement expression: assignment allowed, no operator, daUnknown, no operands.
  static TvqExpression* CreateExpression();
  void BeforeDestruction() override;

  void Notify(TvqCommunicator* aCommunicator, TkwOperationType aOperation) override;
  Integer GetAllChildCount() override;
  TvqRelative* GetAllChildForIndex(Integer aIndex) override;
  void AddChild(TvqRelative* aChild) override;
  Integer RemoveChild(TvqRelative* aChild) override;

  String AsString() override;
  void Build(TvqProgram* aProgram, TvqToken* aToken) override;
  TvqValue* Execute() override;
  void Initialize() override;
  TvqValue* GetValue() override { return Execute(); }
  TvqDataType DataType() override;
  bool ReadOnly() override { return true; }

  // Runs the expression: True only for a Boolean True (a Boolean value, or a variant holding one).
  bool Evaluate();

  TvqValue* GetValue1() const { return FValue1; }
  void SetValue1(TvqValue* aValue) { SetOperand(1, aValue); }
  // A unary node's only operand is its left one.
  TvqValue* GetValue2() const { return IsUnaryNode() ? FValue1 : FValue2; }
  void SetValue2(TvqValue* aValue) {
    if (!IsUnaryNode()) SetOperand(2, aValue);
  }
  TvqValue* Value1() const { return GetValue1(); }
  TvqValue* Value2() const { return GetValue2(); }

  // Shapes, for tools.
  bool Expression_Expression() const;
  bool Expression_Value() const;
  bool Value_Expression() const;
  bool Value_Value() const;

  // The tree-building steps.
  static bool IsUnary(const TvqToken* aToken, const TvqToken* aPrevToken);
  void LevelExpression();
  void AssignOperatorToExpression(TvqTokenType aOperator);
  bool AssignValueToExpression(TvqValue* aValue);

  bool AllowAssignment() const { return FAllowAssignment; }
  void SetAllowAssignment(bool aValue) { FAllowAssignment = aValue; }
  TvqTokenType Operator() const { return FOperator; }
  void SetOperator(TvqTokenType aValue) { FOperator = aValue; }
  TvqDataType ReturnDataType() const { return FReturnDataType; }
  void SetReturnDataType(TvqDataType aValue) { FReturnDataType = aValue; }
  Integer Level() const { return FLevel; }
  void SetLevel(Integer aValue) { FLevel = aValue; }

  QUILLARY_PUBLISHED(b) {
    b.Property(u"AllowAssignment", &TvqExpression::AllowAssignment, &TvqExpression::SetAllowAssignment);
    b.Property(u"Operator", &TvqExpression::Operator, &TvqExpression::SetOperator);
    b.Property(u"ReturnDataType", &TvqExpression::ReturnDataType, &TvqExpression::SetReturnDataType);
    b.Property(u"Value1", &TvqExpression::Value1);
    b.Property(u"Value2", &TvqExpression::Value2);
    b.Property(u"Level", &TvqExpression::Level, &TvqExpression::SetLevel);
  }

 protected:
  ~TvqExpression() override = default;

 private:
  bool IsUnaryNode() const {
    return FOperator == ttUnaryPlus || FOperator == ttUnaryMinus || FOperator == ttNot;
  }
  bool IsComplete() const { return FValue1 && GetValue2(); }
  // Runs "v := v + e" for a text variable v by appending to v in place; False (nothing run) for
  // an assignment of any other shape.
  bool ExecuteAppend();
  // Stores aValue in slot 1 or 2, owning it unless it is a reference; an owned operand that is
  // replaced without being moved elsewhere is freed.
  void SetOperand(int aSlot, TvqValue* aValue);
  // The inner node this node hangs in, or nil.
  TvqExpression* ParentExpression() const;
  TvqExpression* NewInner(TvqDataType aReturnDataType) const;
  // Recomputes the subtree heights from this node up to the root of its tree.
  void UpdateHeights();

  bool FAllowAssignment = false;
  Integer FLevel = 0;
  TvqDataType FReturnDataType = daUnknown;
  TvqTokenType FOperator = ttUnknown;
  TvqValue* FValue1 = nullptr;
  TvqValue* FValue2 = nullptr;
  // Build state.
  TvqExpression* FCurrentExpression = nullptr;
  Integer FParenCount = 0;
  TvqExpression* FRootExpression = nullptr;
  // Levels of inner nodes below this one, bounded while building so running cannot overflow.
  Integer FHeight = 1;
};

// The value that stands for aVariable in an expression: for an object or class variable a new value
// of its own, linked to the variable (so assignments to it reach the variable); otherwise the
// variable itself.
TvqValue* vqVariableToValue(TvqVariableValue* aVariable);

}  // namespace quillary
