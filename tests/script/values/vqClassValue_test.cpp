#include <gtest/gtest.h>

#include "script/script_nodes.h"
#include "script/values/vqClassValue.h"

namespace quillary {
namespace {

using testing::TCountedValue;
using testing::TFakeProgram;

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
  for (int a = daUnknown; a <= daInt64; ++a)
    for (int b = daUnknown; b <= daInt64; ++b) {
      auto ta = static_cast<TvqDataType>(a), tb = static_cast<TvqDataType>(b);
      EXPECT_EQ(vqTypesCompatible(ta, tb), vqTypesCompatible(tb, ta)) << a << " " << b;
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
      SetValues += aOperation == kwopSetValue;
    }
  } handler;
  TOwned<TCountedValue> watcher(NewObject<TCountedValue>());
  watcher->SetOnNotify(MakeMethod<&THandler::Handle>(&handler));
  value->AddNotify(watcher.get());
  EXPECT_FALSE(value->SetValue(source.get()));
  EXPECT_EQ(handler.SetValues, 1);
  EXPECT_EQ(value->AsString(), u"TCountedValue");
  EXPECT_EQ(value->Execute(), value.get());
  EXPECT_TRUE(value->IsPublished());
}

TEST(ValueBase, AHolderOwnsItsValueAndPassesThrough) {
  const int before = TCountedValue::Live;
  {
    TCountedValue* held = NewObject<TCountedValue>();
    TOwned<TvqVariableValue> holder(TvqVariableValue::CreateValue(u"x", held));
    EXPECT_TRUE(holder->IsReference());
    EXPECT_TRUE(held->IsReference());
    EXPECT_EQ(holder->GetValue(), held);
    EXPECT_EQ(holder->Execute(), held);
    EXPECT_EQ(held->Parent(), holder.get());
    EXPECT_EQ(holder->ChildCount(), 0);
    EXPECT_FALSE(holder->IsSimpleType());
    holder->SetHeldValue(NewObject<TCountedValue>());  // the first one is freed
    EXPECT_EQ(TCountedValue::Live, before + 1);
  }
  EXPECT_EQ(TCountedValue::Live, before);

  TOwned<TvqVariableValue> empty(TvqVariableValue::CreateValue(u"y", nullptr));
  EXPECT_EQ(empty->DataType(), daUnknown);
  EXPECT_EQ(empty->GetValue(), nullptr);
  EXPECT_FALSE(empty->SetValue(empty.get()));
}

TEST(ValueBase, FactoryAnswersNothingForUnknownAndMethod) {
  for (TvqDataType t : {daUnknown, daMethod}) {
    TOwned<TvqValue> value;
    EXPECT_FALSE(vqDataTypeToValue(t, value));
    EXPECT_EQ(value, nullptr);
    TOwned<TvqVariableValue> holder = vqDataTypeToReadOnlyVariable(u"v", t);
    EXPECT_EQ(holder->VarName(), u"v");
    EXPECT_EQ(holder->Value(), nullptr);
    EXPECT_TRUE(holder->IsReadOnly());
  }
}

TEST(ValueBase, ClassValuesComeFromTheRegisteredFactory) {
  static TClass made = nullptr;
  TvqClassValueFactory previous = vqGetClassValueFactory();
  vqSetClassValueFactory([](TClass aClass) -> TvqValue* {
    made = aClass;
    return NewObject<TCountedValue>();
  });
  TOwned<TvqVariableValue> holder = vqClassTypeToReadOnlyVariable(u"c", &TvqValue::StaticClass());
  EXPECT_EQ(made, &TvqValue::StaticClass());
  ASSERT_NE(holder->Value(), nullptr);
  EXPECT_TRUE(holder->IsReadOnly());
  EXPECT_FALSE(holder->Value()->IsReadOnly());
  TOwned<TvqValue> value;
  EXPECT_TRUE(vqDataTypeToValue(daObject, value));
  EXPECT_EQ(made, nullptr);
  vqSetClassValueFactory(previous);
}

TEST(ValueBase, TheBinIsTheOwningProgramsOrNone) {
  TOwned<TFakeProgram> program(NewObject<TFakeProgram>());
  TCountedValue* inTree = NewObject<TCountedValue>();
  inTree->SetParent(program.get());
  EXPECT_EQ(inTree->GetThrowAwayBin(), program->Bin.get());
  TOwned<TCountedValue> loose(NewObject<TCountedValue>());
  EXPECT_EQ(loose->GetThrowAwayBin(), nullptr);
}

}  // namespace
}  // namespace quillary
