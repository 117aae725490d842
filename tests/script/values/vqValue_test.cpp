/*
 * Covers the string, character, Boolean, enumeration, date, variant and subrange values, and the
 * routines that turn values into variants and back. For comparing and combining, the left
 * operand's class decides which right operands it takes and how they are read, so swapping
 * operands can change the answer. For assigning, the target's class decides. A subrange uses
 * comparison in turn to test a selector against its two bounds. Values made inside a test and used
 * for comparison are given the fixture's program as parent, because results are filed in that
 * program's bin.
 */
#include <gtest/gtest.h>

#include "script/script_nodes.h"
#include "script/values/vqValue.h"

namespace quillary {
namespace {

using testing::Describe;
using testing::MakeValue;
using testing::TValueFixture;

// Besides plain kinds such as s for string, ch for character and en for enumeration, a spec can
// name a variant: v holds a number, vs a text and vb a Boolean, while vnull and vempty hold
// nothing.
struct TOperationCase {
  const char* left;
  TvqTokenType op;
  const char* right;
  const char* result;  // "<class> <text>" or "nil"
};

void RunCompare(const TOperationCase& c) {
  // The fixture lives for one case, and the result belongs to its program, so it has to be
  // described before the function ends.
  TValueFixture f;
  EXPECT_EQ(Describe(f.Literal(c.left)->CompareValue(f.Literal(c.right), c.op)), c.result)
      << c.left << " " << int(c.op) << " " << c.right;
}

void RunCombine(const TOperationCase& c) {
  TValueFixture f;
  EXPECT_EQ(Describe(f.Literal(c.left)->CombineValue(f.Literal(c.right), c.op)), c.result)
      << c.left << " " << int(c.op) << " " << c.right;
}

TEST(OtherValues, CompareTakesTheLeftOperandsClass) {
  // Text compares by character code, so B comes before a and case matters. A character on the left
  // looks at just the first character of a string, which makes a equal to abc; with the string on
  // the left the whole text counts and they differ. A Boolean takes a variant that holds a Boolean
  // but no integer. Two Nulls are equal, and Null differs from 5.
  const TOperationCase cases[] = {
      {"s:abc", ttLt, "s:abd", "TvqBooleanValue True"},
      {"s:B", ttLt, "s:a", "TvqBooleanValue True"},
      {"s:abc", ttEqual, "s:ABC", "TvqBooleanValue False"},
      {"s:abc", ttNe, "s:ABC", "TvqBooleanValue True"},
      {"ch:a", ttEqual, "s:abc", "TvqBooleanValue True"},
      {"s:abc", ttEqual, "ch:a", "TvqBooleanValue False"},
      {"s:a", ttEqual, "vs:a", "TvqBooleanValue True"},
      {"s:abc", ttIs, "s:abc", "TvqBooleanValue False"},
      {"s:5", ttEqual, "i:5", "nil"},
      {"ch:a", ttLt, "ch:b", "TvqBooleanValue True"},
      {"ch:a", ttEqual, "vs:a", "nil"},
      {"b:1", ttGt, "b:0", "TvqBooleanValue True"},
      {"b:1", ttEqual, "vb:1", "TvqBooleanValue True"},
      {"b:1", ttEqual, "i:1", "nil"},
      {"en:2", ttGt, "en:1", "TvqBooleanValue True"},
      {"en:1", ttEqual, "b:1", "TvqBooleanValue True"},
      {"en:1", ttEqual, "i:1", "nil"},
      {"v:5", ttEqual, "i:5", "TvqBooleanValue True"},
      {"v:5", ttLt, "d:5.5", "TvqBooleanValue True"},
      {"vnull", ttEqual, "vnull", "TvqBooleanValue True"},
      {"v:5", ttEqual, "vnull", "TvqBooleanValue False"},
      {"dt:2", ttLt, "i:3", "TvqBooleanValue True"},
  };
  for (const TOperationCase& c : cases) RunCompare(c);
}

TEST(OtherValues, Combine) {
  // An operand of the wrong class gives nil, but an operator without meaning for accepted operands
  // gives an empty result: string minus string is an empty text, Boolean plus Boolean is False.
  // Null on the right of a variant plus leaves the left side as it is, so 5 stays 5, whereas Null
  // on the left stays Null. Variant division by zero with ttSlash or ttDiv gives 0.
  const TOperationCase cases[] = {
      {"s:x", ttPlus, "i:5", "nil"},
      {"s:x", ttPlus, "s:y", "TvqStringValue xy"},
      {"s:x", ttPlus, "ch:y", "TvqStringValue xy"},
      {"s:x", ttPlus, "vnull", "TvqStringValue x"},
      {"s:a", ttMinus, "s:b", "TvqStringValue "},
      {"s:a", ttUnaryMinus, "nil", "nil"},
      {"ch:a", ttPlus, "s:b", "TvqStringValue ab"},
      {"ch:a", ttPlus, "ch:b", "TvqStringValue ab"},
      {"ch:a", ttStar, "ch:b", "TvqStringValue "},
      {"ch:a", ttPlus, "i:1", "nil"},
      {"b:1", ttXor, "b:1", "TvqBooleanValue False"},
      {"b:1", ttAnd, "b:0", "TvqBooleanValue False"},
      {"b:0", ttOr, "vb:1", "TvqBooleanValue True"},
      {"b:1", ttNot, "nil", "TvqBooleanValue False"},
      {"b:1", ttPlus, "b:1", "TvqBooleanValue False"},
      {"b:1", ttAnd, "i:1", "nil"},
      {"en:1", ttPlus, "en:1", "nil"},
      {"v:5", ttPlus, "vnull", "TvqVariantValue 5"},
      {"vs:a", ttPlus, "vnull", "TvqVariantValue a"},
      {"vs:a", ttPlus, "s:b", "TvqVariantValue ab"},
      {"v:6", ttSlash, "i:0", "TvqVariantValue 0"},
      {"v:6", ttDiv, "v:0", "TvqVariantValue 0"},
      {"v:7", ttDiv, "i:2", "TvqVariantValue 3"},
      {"v:7", ttMod, "i:4", "TvqVariantValue 3"},
      {"v:6", ttSlash, "i:4", "TvqVariantValue 1.5"},
      {"v:6", ttStar, "d:0.5", "TvqVariantValue 3"},
      {"v:6", ttUnaryMinus, "nil", "TvqVariantValue -6"},
      {"v:6", ttUnaryPlus, "nil", "TvqVariantValue 6"},
      {"vb:1", ttNot, "nil", "TvqVariantValue False"},
      {"v:6", ttEqual, "nil", "TvqVariantValue 0"},
      {"vnull", ttPlus, "i:1", "TvqVariantValue "},
  };
  for (const TOperationCase& c : cases) RunCombine(c);
}

// CombineValue does not turn variant errors into nil; the caller has to expect them. Unlike the
// two division operators, ttMod raises on a zero divisor.
TEST(OtherValues, VariantArithmeticFailuresPropagate) {
  TValueFixture f;
  // A number and a text that reads as no number.
  EXPECT_THROW(f.Literal("v:6")->CombineValue(f.Literal("s:x"), ttPlus), EVariantError);
  EXPECT_THROW(f.Literal("v:6")->CombineValue(f.Literal("ch:x"), ttMinus), EVariantError);
  EXPECT_THROW(f.Literal("v:6")->CombineValue(f.Literal("i:0"), ttMod), EDivByZero);
}

struct TAssignCase {
  const char* target;
  const char* source;
  bool accepted;
  const char* text;
};

TEST(OtherValues, AssignmentConvertsByTheAcceptanceLists) {
  // A string takes a variant, and Null clears it; a character refuses variants but takes the first
  // letter of a string. A Boolean takes a variant just when it holds a Boolean. Date texts count
  // days from 12/30/1899, so 2 prints as 1/1/1900, and a date drops the .5 from its text while a
  // time drops the day. A time set from True holds 1, which is midnight of a later day and prints,
  // whereas 0 prints as nothing.
  const TAssignCase cases[] = {
      {"s:old", "ch:a", true, "a"},
      {"s:old", "vnull", true, ""},
      {"s:old", "vempty", true, ""},
      {"s:old", "v:12", true, "12"},
      {"s:old", "i:12", false, "old"},
      {"ch:z", "s:hello", true, "h"},
      {"ch:z", "vs:a", false, "z"},
      {"ch:z", "vnull", false, "z"},
      {"ch:z", "i:65", false, "z"},
      {"b:0", "vb:1", true, "True"},
      {"b:0", "v:1", false, "False"},
      {"b:0", "i:1", false, "False"},
      {"b:0", "en:1", false, "False"},
      {"dt:0", "da:2.5", true, "1/1/1900 12:00:00 PM"},
      {"dt:0", "i:2", true, "1/1/1900"},
      {"dt:0", "c:2", false, ""},
      {"dt:0", "f:2", false, ""},
      {"dt:0", "s:2", false, ""},
      {"da:0", "t:0.5", false, ""},
      {"da:0", "d:2.5", true, "1/1/1900"},
      {"t:0", "da:2.5", true, "12:00:00 PM"},
      {"t:0", "b:1", true, "12:00:00 AM"},
      {"v:0", "s:abc", true, "abc"},
      {"v:0", "l:9007199254740993", true, "9007199254740993"},
      {"v:0", "en:2", true, "2"},
      {"v:0", "vnull", true, ""},
      {"v:0", "ch:q", true, "q"},
  };
  for (const TAssignCase& c : cases) {
    TValueFixture f;
    TvqValue* target = f.Literal(c.target);
    EXPECT_EQ(target->SetValue(f.Literal(c.source)), c.accepted) << c.target << " := " << c.source;
    EXPECT_EQ(UTF8Encode(target->AsString()), c.text) << c.target << " := " << c.source;
  }
  TValueFixture f;
  auto* letter = static_cast<TvqCharValue*>(f.Literal("ch:z"));
  // An empty string is accepted and sets the zero character; the old z is not kept.
  EXPECT_TRUE(letter->SetValue(f.Literal("s:")));
  EXPECT_EQ(letter->Value(), Char(0));
}

TEST(OtherValues, AVariantAssignedFromNullKeepsNullAndFromEmptyGetsNull) {
  TValueFixture f;
  auto* target = static_cast<TvqVariantValue*>(f.Literal("v:1"));
  // An empty variant is stored as Null, so a variant value assigned this way does not report
  // itself as empty.
  EXPECT_TRUE(target->SetValue(f.Literal("vempty")));
  EXPECT_TRUE(target->Value().IsNull());
  auto* time = static_cast<TvqTimeValue*>(f.Literal("t:0"));
  EXPECT_TRUE(time->SetValue(f.Literal("da:2.5")));
  EXPECT_DOUBLE_EQ(time->Value(), 2.5);  // the date part stays
}

TEST(OtherValues, EnumerationTakesTheOrdinalAndKeepsItsTypeName) {
  TValueFixture f;
  auto* target = static_cast<TvqEnumValue*>(f.Literal("en:0"));
  // The source has another enumeration type on purpose. Just its ordinal 2 is taken, and the
  // target then reads that number in its own type, which gives utMillimeters.
  TvqEnumValue* other = TvqEnumValue::CreateValue(u"TkwOperationType", 2);
  other->SetParent(f.Program.get());
  EXPECT_TRUE(target->SetValue(other));
  EXPECT_EQ(target->Ord(), 2);
  EXPECT_EQ(target->TypeName(), u"TkwUnitType");
  EXPECT_EQ(target->AsString(), u"utMillimeters");
  EXPECT_TRUE(target->SetValue(f.Literal("b:1")));
  EXPECT_EQ(target->Ord(), 1);
}

TEST(OtherValues, BooleanOrdinalFollowsAHostWritingThroughItsPointer) {
  TValueFixture f;
  auto* flag = static_cast<TvqBooleanValue*>(f.Literal("b:0"));
  *static_cast<bool*>(flag->GetPointerToValue()) = true;
  EXPECT_EQ(flag->Ord(), 1);
  TvqValue* integer = f.Literal("i:0");
  EXPECT_TRUE(integer->SetValue(flag));
  EXPECT_EQ(integer->AsString(), u"1");
  EXPECT_EQ(flag->TypeName(), u"Boolean");
}

TEST(OtherValues, DateTextsAndEmptyZero) {
  struct TCase {
    const char* value;
    const char* text;
  };
  // Zero prints as an empty text in all three classes. Otherwise the fraction is the part of the
  // day: 0.5 is noon and 0.25 is 6 in the morning.
  for (const TCase& c : {TCase{"t:0", ""}, TCase{"da:0", ""}, TCase{"dt:0", ""},
                         TCase{"dt:45000.5", "3/15/2023 12:00:00 PM"}, TCase{"t:0.25", "6:00:00 AM"}}) {
    TOwned<TvqValue> v(MakeValue(c.value));
    EXPECT_EQ(UTF8Encode(v->AsString()), c.text) << c.value;
  }
}

TEST(OtherValues, SubrangeMatchesInclusiveBounds) {
  TValueFixture f;
  TvqSubrangeValue* range = TvqSubrangeValue::CreateValue(MakeValue("i:1"), MakeValue("i:5"));
  range->SetParent(f.Program.get());
  // Both bounds belong to the range, so 1 and 5 match while 0 and 6 do not. A string selector
  // cannot be compared with integers, but the range turns that into False and not into nil.
  for (auto [selector, inside] : {std::pair{"i:1", true}, std::pair{"i:5", true}, std::pair{"i:6", false},
                                  std::pair{"i:0", false}, std::pair{"s:3", false}}) {
    EXPECT_EQ(Describe(range->CompareValue(f.Literal(selector), ttEqual)),
              inside ? "TvqBooleanValue True" : "TvqBooleanValue False")
        << selector;
  }
  // The type is that of the bounds. A range has no value of its own to replace, so it refuses
  // assignments.
  EXPECT_EQ(range->DataType(), daInteger);
  EXPECT_FALSE(range->SetValue(f.Literal("i:3")));

  TvqSubrangeValue* letters = TvqSubrangeValue::CreateValue(MakeValue("ch:a"), MakeValue("ch:z"));
  letters->SetParent(f.Program.get());
  EXPECT_EQ(Describe(letters->CompareValue(f.Literal("ch:m"), ttEqual)), "TvqBooleanValue True");
  EXPECT_EQ(Describe(letters->CompareValue(f.Literal("s:m"), ttEqual)), "TvqBooleanValue True");
  // Character bounds compare by code as well, and A lies below a.
  EXPECT_EQ(Describe(letters->CompareValue(f.Literal("ch:A"), ttEqual)), "TvqBooleanValue False");
}

TEST(OtherValues, SubrangeOwnsLiteralBoundsAndForgetsAReferenceThatGoes) {
  TValueFixture f;
  TvqVariableValue* upper = TvqVariableValue::CreateValue(u"Max", MakeValue("i:9"));
  upper->SetParent(f.Program.get());
  TvqSubrangeValue* range = TvqSubrangeValue::CreateValue(MakeValue("i:1"), upper);
  range->SetParent(f.Program.get());
  // A literal bound becomes a child of the range and goes with it. A variable used as a bound
  // keeps its own parent, so the range just refers to it and reads its current value, here 9.
  EXPECT_EQ(range->ChildCount(), 1);  // the literal only
  EXPECT_EQ(upper->Parent(), f.Program.get());
  EXPECT_EQ(Describe(range->CompareValue(f.Literal("i:9"), ttEqual)), "TvqBooleanValue True");

  TOwned<TvqValue> copy = vqCopyValue(range);
  auto* copied = static_cast<TvqSubrangeValue*>(copy.get());
  // The copy owns both bounds, including its own copy of the variable, so it does not depend on
  // the life of upper.
  EXPECT_EQ(copied->ChildCount(), 2);
  EXPECT_NE(copied->Value2(), upper);

  // The range must notice that the variable is gone and clear its pointer. With one bound missing
  // nothing matches, not even 1, which equals the bound that is left.
  upper->Free();
  EXPECT_EQ(range->Value2(), nullptr);
  EXPECT_EQ(Describe(range->CompareValue(f.Literal("i:1"), ttEqual)), "TvqBooleanValue False");
}

TEST(VariantRoutines, VariantForDataType) {
  TValueFixture f;
  auto* null = static_cast<TvqVariantValue*>(f.Literal("vnull"));
  // Null is replaced by a default just for text types: a blank for a character and an empty string
  // for a string. For an integer it stays Null, and a variant that holds 5 still reads as 5.
  EXPECT_EQ(vqVariantForDataType(null, daChar).AsString(), u" ");
  EXPECT_EQ(vqVariantForDataType(null, daString).VarType(), varUString);
  EXPECT_TRUE(vqVariantForDataType(null, daInteger).IsNull());
  auto* five = static_cast<TvqVariantValue*>(f.Literal("v:5"));
  EXPECT_EQ(vqVariantForDataType(five, daString).AsInteger(), 5);
}

TEST(VariantRoutines, ValueToVariantByClass) {
  struct TCase {
    const char* value;
    TVarType type;
    const char* text;
  };
  // Single and Extended both widen to a Double, and an enumeration passes its ordinal. A zero time
  // becomes a date variant and prints as 12/30/1899, although the time value itself prints
  // nothing. An Int64 value has no counterpart here and gives an empty variant.
  const TCase cases[] = {
      {"b:1", varBoolean, "True"}, {"ch:a", varUString, "a"},      {"c:1.5", varCurrency, "1.5"},
      {"d:2.5", varDouble, "2.5"}, {"dt:2", varDate, "1/1/1900"},  {"e:0.5", varDouble, "0.5"},
      {"i:7", varInteger, "7"},    {"en:3", varInteger, "3"},      {"f:0.5", varDouble, "0.5"},
      {"s:x", varUString, "x"},    {"t:0", varDate, "12/30/1899"}, {"vs:q", varUString, "q"},
      {"l:5", varEmpty, ""},
  };
  for (const TCase& c : cases) {
    TOwned<TvqValue> v(MakeValue(c.value));
    const Variant variant = vqValueToVariant(v.get());
    EXPECT_EQ(variant.VarType(), c.type) << c.value;
    EXPECT_EQ(UTF8Encode(VarToStr(variant)), c.text) << c.value;
  }
  TOwned<TvqVariableValue> holder = vqDataTypeToVariable(u"x", daInteger);
  // The holder is not opened to reach its integer; a caller that wants the number has to pass the
  // held value.
  EXPECT_TRUE(vqValueToVariant(holder.get()).IsEmpty());
}

TEST(VariantRoutines, VariantToValueByTypeCode) {
  struct TCase {
    Variant variant;
    const char* value;
  };
  // Empty and Null both become an empty string, so the difference is lost. Short and unsigned char
  // widen to Integer, and both string codes give a string value. Currency from the raw number
  // 15000 is 1.5, as four decimals are implied. The last three integer codes give no value, so
  // callers must check for null.
  const TCase cases[] = {
      {Variant(), "TvqStringValue "},
      {Null(), "TvqStringValue "},
      {Variant(short(3)), "TvqIntegerValue 3"},
      {Variant(42), "TvqIntegerValue 42"},
      {Variant(static_cast<unsigned char>(7)), "TvqIntegerValue 7"},
      {Variant(0.5f), "TvqSingleValue 0.5"},
      {Variant(0.25), "TvqDoubleValue 0.25"},
      {Variant(Currency::FromRaw(15000)), "TvqCurrencyValue 1.5"},
      {Variant::FromDate(2), "TvqDateTimeValue 1/1/1900"},
      {Variant(String(u"abc")), "TvqStringValue abc"},
      {Variant::FromText(u"ole", varOleStr), "TvqStringValue ole"},
      {Variant(true), "TvqBooleanValue True"},
      {Variant(static_cast<long long>(5)), "nil"},
      {Variant(static_cast<signed char>(5)), "nil"},
      {Variant(static_cast<unsigned short>(5)), "nil"},
  };
  for (const TCase& c : cases) {
    TOwned<TvqValue> value = vqVariantToValue(c.variant);
    EXPECT_EQ(Describe(value.get()), c.value) << c.variant.VarType();
  }
}

}  // namespace
}  // namespace quillary
