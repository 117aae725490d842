/*
 * Exercises the rule for which data types fit together, the base class of script values, the
 * holders that wrap a value under a name, and the factories that make default values. A holder
 * owns the value put into it and hears of changes through notifications, so several tests attach a
 * listener with AddNotify and then watch what an assignment sends or copies. Operands are written
 * as short specs such as i:5, turned into values by TValueFixture or MakeValue. The class value
 * factory is shared state, which the test that replaces it puts back.
 */
#include <gtest/gtest.h>

#include "platform/classes/published.h"
#include "platform/text/datetime.h"
#include "script/script_nodes.h"
#include "script/values/vqClassValue.h"

namespace quillary {
namespace {

using testing::Describe;
using testing::TCountedValue;
using testing::TFakeProgram;
using testing::TValueFixture;

TEST(TypesCompatible, PairsAndSymmetry) {
  struct TCase {
    TvqDataType a, b;
    bool compatible;
  };
  const TCase cases[] = {
      {daInteger, daObject, true},   {daEnum, daInt64, true},      {daEnum, daObject, false},
      {daBoolean, daInteger, false}, {daChar, daInteger, false},   {daVariant, daMethod, false},
      {daUnknown, daMethod, true},   {daMethod, daMethod, true},   {daObject, daClass, true},
      {daClass, daInt64, true},      {daEnum, daClass, false},     {daInt64, daCurrency, true},
      {daDate, daTime, true},        {daSingle, daDateTime, true}, {daEnum, daDouble, false},
      {daChar, daString, true},      {daString, daInteger, false}, {daBoolean, daString, false},
      {daVariant, daObject, true},   {daVariant, daBoolean, true}, {daMethod, daInteger, false},
      {daBoolean, daBoolean, true},  {daObject, daDouble, false},  {daInteger, daInt64, true},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(vqTypesCompatible(c.a, c.b), c.compatible) << int(c.a) << " " << int(c.b);
  // The sweep relies on daUnknown and daInt64 being the first and last enumerators; a type added
  // after daInt64 would not be covered.
  for (int a = daUnknown; a <= daInt64; ++a)
    for (int b = daUnknown; b <= daInt64; ++b) {
      auto ta = static_cast<TvqDataType>(a), tb = static_cast<TvqDataType>(b);
      EXPECT_EQ(vqTypesCompatible(ta, tb), vqTypesCompatible(tb, ta)) << a << " " << b;
      // A method fits just an unknown type or another method, and the next check shows a variant
      // fitting each type but a method. The table holds samples of both rules, the sweep proves
      // them for the whole range.
      if (ta == daMethod && tb != daUnknown && tb != daMethod) {
        EXPECT_FALSE(vqTypesCompatible(ta, tb)) << b;
      }
      if (ta == daVariant && tb != daMethod) {
        EXPECT_TRUE(vqTypesCompatible(ta, tb)) << b;
      }
    }
}

TEST(ValueBase, AssignmentFailsButStillNotifies) {
  TOwned<TCountedValue> value(NewObject<TCountedValue>());
  TOwned<TCountedValue> source(NewObject<TCountedValue>());
  struct THandler {
    int SetValues = 0;
    void Handle(TObject*, TvqCommunicator*, TkwOperationType aOperation) {
      // The comparison adds 1 for a set-value notice and 0 for other operations, so unrelated
      // notices cannot disturb the count.
      SetValues += aOperation == kwopSetValue;
    }
  } handler;
  // The watcher is declared after the handler and so is destroyed first; its bound method does not
  // outlive the object it points to.
  TOwned<TCountedValue> watcher(NewObject<TCountedValue>());
  watcher->SetOnNotify(MakeMethod<&THandler::Handle>(&handler));
  value->AddNotify(watcher.get());
  // The base class accepts no source, yet listeners are told once. A listener must therefore not
  // read a notice as proof that the value changed.
  EXPECT_FALSE(value->SetValue(source.get()));
  EXPECT_EQ(handler.SetValues, 1);
  EXPECT_EQ(value->AsString(), u"TCountedValue");
  EXPECT_EQ(value->Execute(), value.get());
  EXPECT_TRUE(value->IsPublished());
}

TEST(ValueBase, AHolderOwnsItsValueAndPassesThrough) {
  // Live is a counter shared by all instances, so the test compares against the starting count and
  // not against zero.
  const int before = TCountedValue::Live;
  {
    TCountedValue* held = NewObject<TCountedValue>();
    // From here the holder owns the raw pointer; the inner scope ends the holder's life before the
    // last count is taken.
    TOwned<TvqVariableValue> holder(TvqVariableValue::CreateValue(u"x", held));
    EXPECT_TRUE(holder->IsReference());
    EXPECT_TRUE(held->IsReference());
    EXPECT_EQ(holder->GetValue(), held);
    EXPECT_EQ(holder->Execute(), held);
    EXPECT_EQ(held->Parent(), holder.get());
    EXPECT_EQ(holder->ChildCount(), 0);
    EXPECT_FALSE(holder->IsSimpleType());
    // One value goes and one arrives, giving before + 1; a leak of the first would give before +
    // 2. The pointer in held must not be used after this.
    holder->SetHeldValue(NewObject<TCountedValue>());  // the first one is freed
    EXPECT_EQ(TCountedValue::Live, before + 1);
  }
  EXPECT_EQ(TCountedValue::Live, before);

  // A holder may be empty. It then reports an unknown type and refuses an assignment, since there
  // is nothing to convert into.
  TOwned<TvqVariableValue> empty(TvqVariableValue::CreateValue(u"y", nullptr));
  EXPECT_EQ(empty->DataType(), daUnknown);
  EXPECT_EQ(empty->GetValue(), nullptr);
  EXPECT_FALSE(empty->SetValue(empty.get()));
}

TEST(ValueBase, PublishedProperties) {
  struct TCase {
    TClass cls;
    const char16_t* name;
  };
  // These names are looked up as text at run time, so renaming a property breaks them without a
  // compile error.
  const TCase cases[] = {
      {&TvqIntegerValue::StaticClass(), u"ChildType"}, {&TvqIntegerValue::StaticClass(), u"IsReference"},
      {&TvqIntegerValue::StaticClass(), u"Value"},     {&TvqCurrencyValue::StaticClass(), u"Value"},
      {&TvqDateValue::StaticClass(), u"Value"},        {&TvqVariantValue::StaticClass(), u"Value"},
      {&TvqBooleanValue::StaticClass(), u"TypeName"},  {&TvqVariableValue::StaticClass(), u"VarName"},
      {&TvqVariableValue::StaticClass(), u"Value"},    {&TvqSubrangeValue::StaticClass(), u"Value2"},
      {&TvqSyntaxError::StaticClass(), u"ErrorCode"},  {&TvqStringValue::StaticClass(), u"IsPublished"},
  };
  for (const TCase& c : cases) EXPECT_TRUE(IsPublishedProp(c.cls, c.name)) << UTF8Encode(c.name);
  TOwned<TvqValue> value(testing::MakeValue("i:41"));
  // Reading and writing by property info reaches the same number that AsString shows, so 41
  // becomes 42 in the text as well.
  EXPECT_EQ(GetOrdProp(value.get(), GetPropInfo(value.get(), u"Value")), 41);
  SetOrdProp(value.get(), GetPropInfo(value.get(), u"Value"), 42);
  EXPECT_EQ(value->AsString(), u"42");
}

TEST(ValueBase, FactoryAnswersNothingForUnknownAndMethod) {
  for (TvqDataType t : {daUnknown, daMethod}) {
    TOwned<TvqValue> value;
    // On refusal the factory returns false and leaves the owned pointer null. The variable helper
    // does not fail in that case: it still makes a named, read-only holder, just without a value.
    EXPECT_FALSE(vqDataTypeToValue(t, value));
    EXPECT_EQ(value, nullptr);
    TOwned<TvqVariableValue> holder = vqDataTypeToReadOnlyVariable(u"v", t);
    EXPECT_EQ(holder->VarName(), u"v");
    EXPECT_EQ(holder->Value(), nullptr);
    EXPECT_TRUE(holder->IsReadOnly());
  }
}

TEST(ValueBase, ClassValuesComeFromTheRegisteredFactory) {
  // The lambda captures nothing and can write here because the variable is static.
  static TClass made = nullptr;
  // The factory is shared by later tests, so the previous one is kept here and registered again at
  // the end.
  TvqClassValueFactory previous = vqGetClassValueFactory();
  vqSetClassValueFactory([](TClass aClass) -> TvqValue* {
    made = aClass;
    return NewObject<TCountedValue>();
  });
  TOwned<TvqVariableValue> holder = vqClassTypeToReadOnlyVariable(u"c", &TvqValue::StaticClass());
  EXPECT_EQ(made, &TvqValue::StaticClass());
  ASSERT_NE(holder->Value(), nullptr);
  EXPECT_TRUE(holder->IsReadOnly());
  // The read-only mark sits on the holder; the class value inside does not carry it.
  EXPECT_FALSE(holder->Value()->IsReadOnly());
  TOwned<TvqValue> value;
  EXPECT_TRUE(vqDataTypeToValue(daObject, value));
  // Asking by data type supplies no class. The factory is still called, and the null it receives
  // overwrites the class recorded by the first call.
  EXPECT_EQ(made, nullptr);
  vqSetClassValueFactory(previous);
}

TEST(ValueBase, TheBinIsTheOwningProgramsOrNone) {
  TOwned<TFakeProgram> program(NewObject<TFakeProgram>());
  TCountedValue* inTree = NewObject<TCountedValue>();
  // The bin is found through the parent, so a value must be put into a program's tree before it
  // can file temporaries. A loose value gets null.
  inTree->SetParent(program.get());
  EXPECT_EQ(inTree->GetThrowAwayBin(), program->Bin.get());
  TOwned<TCountedValue> loose(NewObject<TCountedValue>());
  EXPECT_EQ(loose->GetThrowAwayBin(), nullptr);
}

// Counts the set-value notices a value sends.
struct TSetValueCounter {
  int Count = 0;
  TOwned<TCountedValue> Watcher{NewObject<TCountedValue>()};
  explicit TSetValueCounter(TvqValue* aValue) {
    // The watcher keeps the address of this counter, so a counter must not be copied or moved once
    // it is built.
    Watcher->SetOnNotify(MakeMethod<&TSetValueCounter::Handle>(this));
    aValue->AddNotify(Watcher.get());
  }
  void Handle(TObject*, TvqCommunicator*, TkwOperationType aOperation) {
    Count += aOperation == kwopSetValue;
  }
};

TEST(Holders, ReadOnlyHolderIgnoresAssignmentButFollowsALinkedValue) {
  TValueFixture f;
  TOwned<TvqVariableValue> holder = vqDataTypeToReadOnlyVariable(u"Limit", daInteger);
  EXPECT_FALSE(holder->SetValue(f.Literal("i:5")));
  // The holder's text is its name, a colon and the text of its value; the 0 is the integer
  // default, untouched by the refused 5.
  EXPECT_EQ(holder->AsString(), u"Limit: 0");
  EXPECT_TRUE(holder->ReadOnly() == holder->Value()->ReadOnly());

  // A value that stands for the holder elsewhere (a var parameter's formal value) is linked to it:
  // its assignment reaches the holder, read-only or not.
  TvqValue* formal = f.Literal("i:0");
  // The argument is the listener: the holder now hears of assignments to formal and copies them,
  // here turning 0 into 9.
  formal->AddNotify(holder.get());
  EXPECT_TRUE(formal->SetValue(f.Literal("i:9")));
  EXPECT_EQ(holder->AsString(), u"Limit: 9");
}

TEST(Holders, FailedConversionKeepsTheValueAndStillNotifies) {
  TValueFixture f;
  TvqValue* target = f.Literal("i:7");
  TSetValueCounter counter(target);
  EXPECT_FALSE(target->SetValue(f.Literal("s:x")));
  EXPECT_EQ(target->AsString(), u"7");
  EXPECT_EQ(counter.Count, 1);
  // The typed setter bypasses SetValue and its conversion but sends its own notice, which takes
  // the count from 1 to 2.
  static_cast<TvqIntegerValue*>(target)->SetIntegerValue(3);
  EXPECT_EQ(counter.Count, 2);
}

TEST(Holders, LinkedHoldersDoNotCopyForEver) {
  TOwned<TvqVariableValue> a = vqDataTypeToVariable(u"a", daInteger);
  TOwned<TvqVariableValue> b = vqDataTypeToVariable(u"b", daInteger);
  // The two links form a ring: a change in a goes to b, whose own notice leads back to a. The
  // copying has to stop by itself, or the assignment below would not return.
  a->Value()->AddNotify(b.get());
  b->Value()->AddNotify(a.get());
  TValueFixture f;
  EXPECT_TRUE(a->SetValue(f.Literal("i:4")));
  EXPECT_EQ(b->AsString(), u"b: 4");
}

TEST(Holders, CloneIsADeepCopy) {
  TOwned<TvqVariableValue> source = vqDataTypeToVariable(u"Total", daDouble);
  static_cast<TvqDoubleValue*>(source->Value())->SetDoubleValue(2.5);
  TOwned<TvqValue> copy = vqCopyValue(source.get());
  auto* holder = static_cast<TvqVariableValue*>(copy.get());
  EXPECT_EQ(holder->VarName(), u"Total");
  // The copy must hold its own value object, or setting 7 below would also change the source's
  // 2.5.
  ASSERT_NE(holder->Value(), source->Value());
  static_cast<TvqDoubleValue*>(holder->Value())->SetDoubleValue(7);
  EXPECT_EQ(source->AsString(), u"Total: 2.5");
  EXPECT_EQ(holder->AsString(), u"Total: 7");
  EXPECT_TRUE(holder->IsReference());
}

TEST(Factory, DefaultsByDataType) {
  // Date and time defaults come from the clock, so it is fixed. The whole part of 45000.75 is the
  // day and the fraction the time: a date-time gets all of it, a date 45000 and a time 0.75.
  TFixedClock clock(45000.75);
  TClockScope scope(clock);
  struct TCase {
    TvqDataType type;
    const char* value;  // "<class> <text>"
  };
  // The first blank in each text is the separator. The character default is therefore a blank
  // itself, while the string default is empty.
  const TCase cases[] = {
      {daInteger, "TvqIntegerValue 0"},   {daSingle, "TvqSingleValue 0"},
      {daDouble, "TvqDoubleValue 0"},     {daExtended, "TvqExtendedValue 0"},
      {daCurrency, "TvqCurrencyValue 0"}, {daChar, "TvqCharValue  "},
      {daString, "TvqStringValue "},      {daBoolean, "TvqBooleanValue False"},
      {daVariant, "TvqVariantValue 0"},   {daInt64, "TvqInt64Value 0"},
  };
  for (const TCase& c : cases) {
    TOwned<TvqValue> value;
    ASSERT_TRUE(vqDataTypeToValue(c.type, value)) << int(c.type);
    EXPECT_EQ(Describe(value.get()), c.value);
    EXPECT_EQ(value->DataType(), c.type);
    EXPECT_EQ(vqDataTypeOfValue(value.get()), c.type);
  }
  struct TDateCase {
    TvqDataType type;
    TDateTime value;
  };
  for (const TDateCase& c :
       {TDateCase{daDateTime, 45000.75}, TDateCase{daDate, 45000}, TDateCase{daTime, 0.75}}) {
    TOwned<TvqValue> value;
    ASSERT_TRUE(vqDataTypeToValue(c.type, value));
    // The raw pointer of all three classes leads to a TDateTime, which lets the test compare
    // numbers and not formatted text.
    EXPECT_DOUBLE_EQ(*static_cast<TDateTime*>(value->GetPointerToValue()), c.value) << int(c.type);
  }
  TOwned<TvqValue> variant;
  vqDataTypeToValue(daVariant, variant);
  // The text 0 does not reveal what the variant holds, so its type is checked too: an integer
  // zero, not an empty variant.
  EXPECT_EQ(static_cast<TvqVariantValue*>(variant.get())->Value().VarType(), varInteger);
  TOwned<TvqValue> enumeration;
  vqDataTypeToValue(daEnum, enumeration);
  EXPECT_EQ(static_cast<TvqEnumValue*>(enumeration.get())->TypeName(), u"");
}

}  // namespace
}  // namespace quillary
