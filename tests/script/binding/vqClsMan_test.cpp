/*
 * Tests how script values reach host objects and back. A gadget class with published members and a
 * type class that adds further ones are registered around each test. Some tests then call
 * TvqClassManager or single value classes directly, while others compile a small script, run it
 * and compare its result as text. Scripts find their objects by name through the fixture's two
 * lookup handlers, so the handlers have to be attached before compiling. The fixture owns the
 * gadget and the label, and the tests free whatever else they create.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/base/strings.h"
#include "platform/text/variant.h"
#include "reportlib/kwTestLabel.h"
#include "script/binding/vqClsMan.h"
#include "script/binding/vqClsVal.h"
#include "script/compiler/vqClassProgram.h"
#include "script/values/vqValue.h"

namespace quillary {
namespace {

// A persistent sub-object, published read-only by its owner as fonts are.
class TvqGadgetFont : public TPersistent {
  QUILLARY_CLASS(TvqGadgetFont, TPersistent)
 public:
  bool Bold() const { return FBold; }
  void SetBold(bool aValue) { FBold = aValue; }
  QUILLARY_PUBLISHED(b) { QUILLARY_PROPERTY(b, Bold); }

 protected:
  // With a protected destructor, outside code cannot delete an instance or place one on the stack;
  // it has to go through Free().
  ~TvqGadgetFont() override = default;

 private:
  bool FBold = false;
};

// A host class with published members of several types and a type class of its own that adds
// members the published information does not have.
class TvqGadget : public TComponent {
  QUILLARY_CLASS(TvqGadget, TComponent)
 public:
  // The gadget creates its font itself and exposes no setter for it, so Font() keeps returning the
  // same object until destruction begins.
  explicit TvqGadget(TComponent* aOwner = nullptr) : TComponent(aOwner), FFont(NewObject<TvqGadgetFont>()) {}
  // The only place that releases the font, as the destructor is defaulted. It runs before the base
  // class starts its own teardown.
  void BeforeDestruction() override {
    FFont->Free();
    TComponent::BeforeDestruction();
  }

  Integer Count() const { return FCount; }
  void SetCount(Integer aValue) { FCount = aValue; }
  const String& Title() const { return FTitle; }
  void SetTitle(const String& aValue) { FTitle = aValue; }
  Currency Price() const { return FPrice; }
  void SetPrice(Currency aValue) { FPrice = aValue; }
  Double Ratio() const { return FRatio; }
  void SetRatio(Double aValue) { FRatio = aValue; }
  Char Mark() const { return FMark; }
  void SetMark(Char aValue) { FMark = aValue; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool aValue) { FEnabled = aValue; }
  TvqGadget* Partner() const { return FPartner; }
  // Stores a plain reference. The gadget neither frees its partner nor is told here when the
  // partner goes away, so a test that sets one must manage its lifetime.
  void SetPartner(TvqGadget* aValue) { FPartner = aValue; }
  TvqGadgetFont* Font() const { return FFont; }
  TkwTextAlignment Align() const { return FAlign; }
  void SetAlign(TkwTextAlignment aValue) { FAlign = aValue; }

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, Count);
    QUILLARY_PROPERTY(b, Title);
    // Registered by hand rather than by the macro, so that the property can be given the Currency
    // type information explicitly.
    b.Property(u"Price", &TvqGadget::Price, &TvqGadget::SetPrice).As(CurrencyTypeInfo());
    QUILLARY_PROPERTY(b, Ratio);
    QUILLARY_PROPERTY(b, Mark);
    QUILLARY_PROPERTY(b, Enabled);
    QUILLARY_PROPERTY(b, Partner);
    // Read-only applies to the reference alone: a script cannot replace the font but can still
    // write Gadget1.Font.Bold.
    QUILLARY_PROPERTY_READONLY(b, Font);
    QUILLARY_PROPERTY(b, Align);
  }

  // These fields are left out of the published block, so scripts can reach Weight and Items only
  // through TvqGadgetRTTI.
  Single FWeight = 0;
  Integer FIgnored = 0;
  std::map<Integer, String> FItems;

 protected:
  ~TvqGadget() override = default;

 private:
  Integer FCount = 0;
  String FTitle;
  Currency FPrice;
  Double FRatio = 0;
  Char FMark = u' ';
  bool FEnabled = false;
  TvqGadget* FPartner = nullptr;
  TvqGadgetFont* FFont;
  TkwTextAlignment FAlign = taLeftJustified;
};

// Weight (Single), Ignored (a write the type class drops), Title again as a read-only Integer
// (published wins), Swap(var A; B) and Sum(A, B): Integer, the default indexed Items[i].
class TvqGadgetRTTI : public TvqTComponentRTTI {
  QUILLARY_RTTI_CLASS(TvqGadgetRTTI, TvqTComponentRTTI)
  TClass RefClass() const override { return &TvqGadget::StaticClass(); }

  // Answers for the gadget's own names first and passes any other name to the base type class,
  // which is how inherited members such as Create and Free stay reachable. Names match without
  // regard to case.
  bool GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const override {
    // The Boolean argument of PropToRec marks the member read-only: false for Weight and Ignored,
    // true for the Title record.
    if (SameText(aPropName, u"Weight"))
      PropToRec(u"Weight", daSingle, false, aPropRec);
    else if (SameText(aPropName, u"Ignored"))
      PropToRec(u"Ignored", daInteger, false, aPropRec);
    else if (SameText(aPropName, u"Title"))
      PropToRec(u"Title", daInteger, true, aPropRec);
    else if (SameText(aPropName, u"Swap") || SameText(aPropName, u"Sum"))
      MethodToRec(aPropName, true, aPropRec);
    else if (aPropName.empty() || SameText(aPropName, u"Items"))
      AccessSpecifierToRec(u"Items", aPropRec);
    else
      return TvqTComponentRTTI::GetPropRec(aClass, aPropName, aPropRec);
    return true;
  }
  // Describes the arguments in the order in which CallMethod indexes them. A function's return
  // slot comes last under the name Result, so Sum has three entries here although a script passes
  // two. Changing a type or position here requires the same change in CallMethod.
  TvqParamList* GetParams(const String& aMethodName) const override {
    auto* params = NewObject<TvqParamList>();
    if (SameText(aMethodName, u"Swap")) {
      // The last flag makes A a var parameter, so what CallMethod stores in its slot gets back to
      // the script's variable. B is passed by value.
      params->AddParam(u"A", daInteger, nullptr, String(), false, true);
      params->AddParam(u"B", daInteger, nullptr, String(), false, false);
    } else if (SameText(aMethodName, u"Sum")) {
      params->AddParam(u"A", daInteger, nullptr, String(), false, false);
      params->AddParam(u"B", daInteger, nullptr, String(), false, false);
      params->AddParam(u"Result", daInteger, nullptr, String(), false, false);
    } else if (SameText(aMethodName, u"Items")) {
      params->AddParam(u"Index", daInteger, nullptr, String(), false, false);
      params->AddParam(u"Result", daString, nullptr, String(), false, false);
    } else {
      // The base class builds its own list, so the empty one made above is freed first or it would
      // leak.
      params->Free();
      return TvqTComponentRTTI::GetParams(aMethodName);
    }
    return params;
  }
  // Each parameter's Value is an untyped pointer to storage of the type declared in GetParams, and
  // the casts must agree with it. aGet matters only for Items, where it tells an indexed read from
  // an indexed write.
  bool CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                  bool aGet) const override {
    auto* gadget = static_cast<TvqGadget*>(aObject);
    auto at = [&](Integer i) { return aParams->GetParam(i)->Value; };
    if (SameText(aMethodName, u"Swap")) {
      // A is saved before its slot is overwritten. With a = 1 and B = 5, the script's variable
      // becomes 5 and the gadget's Count becomes 1; B's own slot is not changed.
      Integer a = *static_cast<Integer*>(at(0));
      *static_cast<Integer*>(at(0)) = *static_cast<Integer*>(at(1));
      gadget->SetCount(a);
      return true;
    }
    if (SameText(aMethodName, u"Sum")) {
      *static_cast<Integer*>(at(2)) = *static_cast<Integer*>(at(0)) + *static_cast<Integer*>(at(1));
      return true;
    }
    if (SameText(aMethodName, u"Items")) {
      // Slot 0 is the index. Slot 1 receives the text on a read and supplies it on a write.
      // Reading an index that is not in the map inserts an empty entry, as std::map's operator[]
      // does.
      Integer index = *static_cast<Integer*>(at(0));
      if (aGet)
        *static_cast<String*>(at(1)) = gadget->FItems[index];
      else
        gadget->FItems[index] = *static_cast<String*>(at(1));
      return true;
    }
    return TvqTComponentRTTI::CallMethod(aObject, aMethodName, aParams, aGet);
  }
  // The buffer has to be a Single for Weight, matching the daSingle record; nothing here checks
  // its type.
  bool GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const override {
    if (SameText(aPropName, u"Weight")) {
      *static_cast<Single*>(aValue) = static_cast<TvqGadget*>(aObject)->FWeight;
      return true;
    }
    return TvqTComponentRTTI::GetPropValue(aObject, aPropName, aValue);
  }
  bool SetPropValue(TObject* aObject, const String& aPropName, const void* aValue) const override {
    if (SameText(aPropName, u"Weight")) {
      static_cast<TvqGadget*>(aObject)->FWeight = *static_cast<const Single*>(aValue);
      return true;
    }
    // Refuses the write by returning false. TvqClassManager::SetPropValue still answers true for
    // this member, as ConversionMatrix checks.
    if (SameText(aPropName, u"Ignored")) return false;
    return TvqTComponentRTTI::SetPropValue(aObject, aPropName, aValue);
  }
};

class TvqBinding : public ::testing::Test {
 protected:
  // Both registrations come before the objects and programs are made. TearDown frees the objects
  // first and then withdraws the registrations in reverse order.
  void SetUp() override {
    vqRegisterRTTI(TvqGadgetRTTI::Class());
    RegisterClass(TvqGadget::StaticClass());
    FGadget = NewObject<TvqGadget>();
    FLabel = NewObject<TkwTestLabel>(nullptr);
  }
  // Frees whatever FGadget and FLabel point to at that moment, so a test may replace either object
  // as long as it frees the old one itself.
  void TearDown() override {
    quillary::Free(FGadget);
    quillary::Free(FLabel);
    UnRegisterClass(TvqGadget::StaticClass());
    vqUnRegisterRTTI(TvqGadgetRTTI::Class());
  }

  // Lookup handler for object names. An unknown name leaves aObject as it came in, so the caller
  // has to pass null for the false answer to be right.
  bool GetObject(TObject*, const String& aName, TObject*& aObject) {
    if (SameText(aName, u"Gadget1")) aObject = FGadget;
    if (SameText(aName, u"Label1")) aObject = FLabel;
    return aObject != nullptr;
  }
  // Makes a new call value on each successful lookup, bound to FCallee. While FCallee is null, no
  // name resolves to another program.
  bool GetGlobalProgram(const String& aName, TvqValue*& aValue) {
    if (FCallee && SameText(aName, FCallee->ProgramName()))
      aValue = NewObject<TvqTalvoProgramCallValue>(FCallee);
    return aValue != nullptr;
  }

  // A program with the test objects in reach, compiled from aSource (lines joined by CR LF).
  TOwned<TvqProgram> Compiled(const std::string& aSource) {
    TOwned<TvqProgram> program(NewObject<TvqProgram>());
    // Both handlers are bound to this fixture, so a compiled program must not outlive the test
    // that made it.
    program->SetOnGetObject(MakeMethod<&TvqBinding::GetObject>(this));
    program->SetOnGetGlobalProgram(MakeMethod<&TvqBinding::GetGlobalProgram>(this));
    std::string crlf;
    // Puts a CR before each LF, so sources given to Compiled must use bare LF line ends. Text that
    // already had CR LF would end up with two CRs.
    for (char c : aSource) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    program->SetSource(UTF8ToString(crlf));
    program->Compile(false, false);
    return program;
  }
  // Gives one line per error in the form line:position message, such as "3:9 Expected: ...", which
  // CompileErrorsOfMemberAccess compares by its beginning.
  std::string Errors(TvqProgram* aProgram) {
    std::string text;
    for (Integer i = 0; i < aProgram->GetSyntaxErrorCount(); ++i)
      text += std::to_string(aProgram->GetSyntaxErrorForIndex(i)->LineNo()) + ":" +
              std::to_string(aProgram->GetSyntaxErrorForIndex(i)->CharPos()) + " " +
              UTF8Encode(aProgram->GetSyntaxErrorForIndex(i)->Msg()) + "\n";
    return text;
  }
  // The function's result as text after one run.
  std::string Run(const std::string& aSource) {
    TOwned<TvqProgram> program = Compiled(aSource);
    // An ASSERT macro needs a function returning void, so a failed compile is recorded with EXPECT
    // and a marker text is returned instead of running the program.
    EXPECT_TRUE(program->Compiled()) << Errors(program.get()) << aSource;
    if (!program->Compiled()) return "(not compiled)";
    program->Execute();
    TvqValue* result = program->GetResultValue();
    // The text is copied out while the program is still alive, as the program is destroyed on
    // return.
    return result ? UTF8Encode(result->AsString()) : "(none)";
  }

  TvqGadget* FGadget = nullptr;
  TkwTestLabel* FLabel = nullptr;
  // Borrowed from the test that sets it. It must be reset to null before that program is
  // destroyed, or the next name lookup would read a freed object.
  TvqProgram* FCallee = nullptr;
};

TEST_F(TvqBinding, MemberRecordsPublishedFirstAndCallValueShapes) {
  TvqPropRec rec;
  ASSERT_TRUE(TvqClassManager::GetPropRec(&TvqGadget::StaticClass(), u"Title", rec));
  EXPECT_EQ(rec.DataType, daString);  // the type class's read-only Integer does not win
  EXPECT_FALSE(rec.IsReadOnly);
  EXPECT_TRUE(rec.IsPublished);
  ASSERT_TRUE(TvqClassManager::GetPropRec(&TvqGadget::StaticClass(), u"Weight", rec));
  EXPECT_EQ(rec.DataType, daSingle);
  EXPECT_FALSE(TvqClassManager::GetPropRec(&TvqGadget::StaticClass(), u"Nothing", rec));
  // A null class is a valid question and simply finds no member.
  EXPECT_FALSE(TvqClassManager::GetPropRec(nullptr, u"Title", rec));

  TOwned<TvqValue> value;
  ASSERT_TRUE(TvqClassManager::GetPropAccessValue(&TvqGadget::StaticClass(), u"Sum", value));
  // This pointer is borrowed from value, so it may be used only until the next lookup puts another
  // object there.
  auto* sum = static_cast<TvqProgramCallValue*>(value.get());
  EXPECT_TRUE(Is<TvqMethodFunctionCall>(sum));
  // Two, not three: the trailing Result entry from GetParams becomes the call's return value and
  // is not counted as an argument.
  EXPECT_EQ(sum->GetParameterCount(), 2);
  EXPECT_TRUE(sum->IsReadOnly());
  ASSERT_TRUE(TvqClassManager::GetPropAccessValue(&TvqGadget::StaticClass(), u"Create", value));
  EXPECT_TRUE(Is<TvqConstructor>(value.get()));
  EXPECT_EQ(static_cast<TvqProgramCallValue*>(value.get())->GetParameterCount(), 1);  // Owner only
  ASSERT_TRUE(TvqClassManager::GetPropAccessValue(&TvqGadget::StaticClass(), u"Swap", value));
  EXPECT_TRUE(Is<TvqMethodCall>(value.get()));
  ASSERT_TRUE(TvqClassManager::GetPropAccessValue(&TvqGadget::StaticClass(), u"", value));
  EXPECT_TRUE(Is<TvqAccessSpecifier>(value.get()));

  // The expected texts fix the format: a member without parameters has no closing semicolon,
  // neighbouring parameters of one type share it as in "A, B:Integer", and an indexed member uses
  // square brackets with no leading keyword.
  EXPECT_EQ(TvqClassManager::GetMethodSignature(&TvqGadget::StaticClass(), u"Free"), u"procedure Free");
  EXPECT_EQ(TvqClassManager::GetMethodSignature(&TvqGadget::StaticClass(), u"Sum"),
            u"function Sum(A, B:Integer):Integer;");
  EXPECT_EQ(TvqClassManager::GetMethodSignature(&TvqGadget::StaticClass(), u"Create"),
            u"constructor Create(Owner:TComponent);");
  EXPECT_EQ(TvqClassManager::GetMethodSignature(&TvqGadget::StaticClass(), u"Items"),
            u"Items[Index:Integer]:String;");
  // The editor text keeps only the parameter names, in square brackets for an indexed member and
  // in parentheses for a call.
  EXPECT_EQ(TvqClassManager::GetEditorTextForMethod(&TvqGadget::StaticClass(), u"Items"), u"Items[Index]");
  EXPECT_EQ(TvqClassManager::GetEditorTextForMethod(&TvqGadget::StaticClass(), u"Create"), u"Create(Owner)");
  EXPECT_TRUE(TvqClassManager::IsValidEvent(&TkwTestLabel::StaticClass(), u"ongettext"));
  ASSERT_TRUE(TvqClassManager::GetPropRec(&TkwTestLabel::StaticClass(), u"OnGetText", rec));
  EXPECT_EQ(rec.EventID, kwGetTextEventID);
  // The event's record arrives with a parameter list, which the test has to release itself.
  if (rec.Params) rec.Params->Free();
  EXPECT_FALSE(TvqClassManager::IsValidEvent(&TkwTestLabel::StaticClass(), u"Caption"));
}

// A parameter of a data type that no script value holds refuses the member: skipping it would bind
// later arguments to the wrong parameters.
TEST_F(TvqBinding, MemberWithUnholdableParameterIsRefused) {
  TvqPropRec rec;
  rec.Name = u"Odd";
  rec.DataType = daMethod;
  rec.Params = NewObject<TvqParamList>();
  // The parameter that cannot be held comes first, so skipping it would move B from position 1 to
  // position 0.
  rec.Params->AddParam(u"M", daMethod, nullptr, String(), false, false);
  rec.Params->AddParam(u"B", daInteger, nullptr, String(), false, false);
  TOwned<TvqValue> value;
  EXPECT_FALSE(TvqClassManager::CreateMethodValueFromPropRec(rec, value));
  EXPECT_EQ(value, nullptr);
  // The refused call did not take over the list, so it is still the test's to free.
  rec.Params->Free();
}

// One row per cell of the matrix that the text calls out; the write goes through the class manager.
TEST_F(TvqBinding, ConversionMatrix) {
  // Takes ownership of the value, which is therefore freed even when the write throws.
  // SetPropValue answers true even for a conversion it does not make, so only reading the member
  // afterwards shows whether anything was stored.
  auto write = [&](const String& aProp, TvqValue* aValue) {
    TOwned<TvqValue> owned(aValue);
    EXPECT_TRUE(TvqClassManager::SetPropValue(FGadget, aProp, aValue));
  };
  write(u"Price", TvqBooleanValue::CreateValue(true));
  // Currency holds its amount in ten-thousandths, so True, taken as 1, is stored as 10000.
  EXPECT_EQ(FGadget->Price().Value, 10000);
  write(u"Mark", TvqBooleanValue::CreateValue(true));
  EXPECT_EQ(FGadget->Mark(), u'T');
  write(u"Title", TvqBooleanValue::CreateValue(false));
  EXPECT_EQ(FGadget->Title(), u"False");
  FGadget->SetCount(7);
  write(u"Count", TvqSingleValue::CreateValue(Single(2.5f)));
  EXPECT_EQ(FGadget->Count(), 7);  // a Single does not go into an Integer
  write(u"Count", TvqStringValue::CreateValue(String(u"42")));
  EXPECT_EQ(FGadget->Count(), 42);
  write(u"Title", TvqIntegerValue::CreateValue(5));
  EXPECT_EQ(FGadget->Title(), u"False");  // an Integer does not go into a String
  write(u"Mark", TvqVariantValue::CreateValue(Variant(u"")));
  EXPECT_EQ(FGadget->Mark(), u'\0');
  // The raw amount 12345 stands for 12345 / 10000 = 1.2345.
  write(u"Ratio", TvqCurrencyValue::CreateValue(Currency::FromRaw(12345)));
  EXPECT_DOUBLE_EQ(FGadget->Ratio(), 1.2345);
  // 0.00005 * 10000 is 0.5, halfway between 0 and 1, and 0 is the even one. The next write gives
  // 12345.6, which rounds to 12346.
  write(u"Price", TvqDoubleValue::CreateValue(0.00005));  // halves go to the even neighbour
  EXPECT_EQ(FGadget->Price().Value, 0);
  write(u"Price", TvqDoubleValue::CreateValue(1.23456));
  EXPECT_EQ(FGadget->Price().Value, 12346);
  write(u"Weight", TvqIntegerValue::CreateValue(3));
  EXPECT_FLOAT_EQ(FGadget->FWeight, 3.0f);
  write(u"Ignored", TvqIntegerValue::CreateValue(3));  // answers True though the type class drops it
  // Text into an Integer is a supported conversion, so text that is no number raises an error,
  // unlike an unsupported pair of types, which leaves the member unchanged.
  EXPECT_THROW(write(u"Count", TvqStringValue::CreateValue(String(u"abc"))), EConvertError);
}

// A value whose type differs from the member's record (a type class that changed since the value
// was made) is converted on read, never handed to the type class as the wrong buffer.
TEST_F(TvqBinding, ReadsConvertToTheValuesType) {
  // Even numeric text is not parsed on a read: "12" leaves the Integer value at 4 below, whereas
  // writing the text "42" to Count does convert it.
  FGadget->SetTitle(u"12");
  FGadget->SetCount(9);
  TOwned<TvqValue> asDouble(TvqDoubleValue::CreateValue(0.5));
  EXPECT_TRUE(TvqClassManager::GetPropValue(FGadget, u"Count", asDouble.get()));
  EXPECT_DOUBLE_EQ(static_cast<TvqDoubleValue*>(asDouble.get())->Value(), 9.0);
  // A text the Integer value does not accept leaves it as it was.
  TOwned<TvqValue> asInteger(TvqIntegerValue::CreateValue(4));
  EXPECT_TRUE(TvqClassManager::GetPropValue(FGadget, u"Title", asInteger.get()));
  EXPECT_EQ(static_cast<TvqIntegerValue*>(asInteger.get())->Value(), 4);
}

// The buffer starts zeroed, so a host that writes a one-byte ordinal leaves no stale upper bytes.
TEST_F(TvqBinding, EnumerationReadsHaveTheirUpperBytesZero) {
  FGadget->SetAlign(taRightJustified);
  // The starting value has its upper bytes set and its lowest byte zero. If only the low byte were
  // replaced, the result would be 0x7FFFFF01 instead of 1.
  TOwned<TvqValue> value(TvqEnumValue::CreateValue(u"TkwTextAlignment", 0x7FFFFF00));
  EXPECT_TRUE(TvqClassManager::GetPropValue(FGadget, u"Align", value.get()));
  EXPECT_EQ(static_cast<TvqEnumValue*>(value.get())->Ord(), 1);
}

// A kept member record is dropped when the registry changes.
TEST_F(TvqBinding, MemberCacheFollowsTheRegistry) {
  FGadget->FWeight = 1.5f;
  TvqMemberCache cache;
  TOwned<TvqValue> value(TvqSingleValue::CreateValue(Single(0)));
  EXPECT_TRUE(TvqClassManager::GetPropValue(FGadget, u"Weight", value.get(), &cache));
  EXPECT_FLOAT_EQ(static_cast<TvqSingleValue*>(value.get())->Value(), 1.5f);
  // Weight is known only through the type class, so it must disappear with it. An answer taken
  // from the old cached record would wrongly succeed here.
  vqUnRegisterRTTI(TvqGadgetRTTI::Class());
  EXPECT_FALSE(TvqClassManager::GetPropValue(FGadget, u"Weight", value.get(), &cache));
  // Registering again lets the same cache find the member once more, and it also leaves the
  // registry as TearDown expects it.
  vqRegisterRTTI(TvqGadgetRTTI::Class());
  EXPECT_TRUE(TvqClassManager::GetPropValue(FGadget, u"Weight", value.get(), &cache));
}

// Only a number that designates a live object becomes a reference.
TEST_F(TvqBinding, NumbersAsObjectReferences) {
  auto write = [&](Int64 aNumber) {
    TOwned<TvqValue> value(TvqVariantValue::CreateValue(Variant(static_cast<long long>(aNumber))));
    TvqClassManager::SetPropValue(FGadget, u"Partner", value.get());
  };
  TvqGadget* other = NewObject<TvqGadget>();
  write(reinterpret_cast<std::intptr_t>(other));
  EXPECT_EQ(FGadget->Partner(), other);
  // This address lies past the start of the object, so it designates none. The write then stores
  // nil rather than keeping the earlier partner.
  write(reinterpret_cast<std::intptr_t>(other) + 8);
  EXPECT_EQ(FGadget->Partner(), nullptr);
  // Partner is already nil at this point, so the gadget holds no reference to the freed object.
  other->Free();
}

// A call asked for its value while it runs answers nil instead of running again.
TEST_F(TvqBinding, ReenteredCallAnswersNil) {
  class TvqSelfCall : public TvqFunctionCallValue {
   public:
    TvqSelfCall() : TvqFunctionCallValue(TvqIntegerValue::CreateValue(5)) {}
    TvqValue* Execute() override {
      // Asks for the value from inside the run that is computing it. Without the guard this would
      // call Execute again without end.
      Inner = GetValue();
      ++Runs;
      return nullptr;
    }
    // Starts as a non-null marker, so finding nullptr later proves that the inner call really gave
    // that answer.
    TvqValue* Inner = reinterpret_cast<TvqValue*>(1);
    int Runs = 0;
  };
  auto* call = new TvqSelfCall();
  // The object is made with plain new, so this step is called by hand before the first use.
  call->AfterConstruction();
  TvqValue* value = call->GetValue();
  EXPECT_EQ(call->Inner, nullptr);
  EXPECT_EQ(call->Runs, 1);
  // Execute returned nullptr, yet the outer call still answers the result value of 5 given to the
  // constructor.
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->AsString(), u"5");
  call->Free();
}

// Event parameters travel by the value's type; a record of another storage form is left alone,
// and enumerations keep their width and sign.
TEST_F(TvqBinding, ParameterCopying) {
  TOwned<TvqParamList> params(NewObject<TvqParamList>());
  params->AddParam(u"Text", daString, nullptr, String(), false, true);
  params->AddParam(u"Count", daInteger, nullptr, String(), false, true);
  params->AddParam(u"Align", daEnum, nullptr, u"TkwTextAlignment", false, true);
  params->AddParam(u"When", daDate, nullptr, String(), false, true);
  String text = u"in";
  Integer count = 5;
  Byte align = 2;
  Double when = 45000.5;
  // Each parameter refers to the local variable itself, not to a copy, which is why the writes
  // below show up in text and align. The locals must stay alive while the list is in use.
  params->CreateValuePointer(0, text);
  params->CreateValuePointer(1, count);
  params->CreateValuePointer(2, align);
  params->CreateValuePointer(3, when);

  TOwned<TvqValue> textValue(TvqStringValue::CreateValue(String()));
  TOwned<TvqValue> countValue(TvqIntegerValue::CreateValue(0));
  // Starts with a bit set above the low byte. The one-byte parameter holds 2, so the value must
  // become 2 and not 0x10002.
  TOwned<TvqValue> alignValue(TvqEnumValue::CreateValue(u"TkwTextAlignment", 0x10000));
  TOwned<TvqValue> whenValue(TvqDateTimeValue::CreateValue(0));
  vqAssignParamToValue(params->GetParam(0), textValue.get());
  vqAssignParamToValue(params->GetParam(1), countValue.get());
  // A one-byte variable is behind this parameter, so the copy in either direction must touch one
  // byte only.
  vqAssignParamToValue(params->GetParam(2), alignValue.get());
  // The parameter is declared daDate and the value is a date-time, but both are stored as a
  // Double, so the half day in 45000.5 survives.
  vqAssignParamToValue(params->GetParam(3), whenValue.get());
  EXPECT_EQ(textValue->AsString(), u"in");
  EXPECT_EQ(static_cast<TvqIntegerValue*>(countValue.get())->Value(), 5);
  EXPECT_EQ(static_cast<TvqEnumValue*>(alignValue.get())->Ord(), 2);
  EXPECT_DOUBLE_EQ(static_cast<TvqDateTimeValue*>(whenValue.get())->Value(), 45000.5);

  static_cast<TvqStringValue*>(textValue.get())->SetStringValue(u"out");
  static_cast<TvqEnumValue*>(alignValue.get())->SetOrdValue(3);
  vqAssignValueToParam(textValue.get(), params->GetParam(0));
  vqAssignValueToParam(alignValue.get(), params->GetParam(2));
  vqAssignValueToParam(textValue.get(), params->GetParam(1));  // a text into an Integer: nothing
  EXPECT_EQ(text, u"out");
  EXPECT_EQ(align, 3);
  EXPECT_EQ(count, 5);
}

// nil on the left and the result of a cast compare as objects.
TEST_F(TvqBinding, ObjectValuesCompareAsObjects) {
  // Declared first and so destroyed last, after the value that keeps a pointer to it.
  TOwned<TvqThrowAwayBin> bin(NewObject<TvqThrowAwayBin>());
  TOwned<TvqObjectValue> nilValue(TvqObjectValue::CreateValue(nullptr));
  nilValue->SetObjectName(u"nil");
  nilValue->SetThrowAwayBin(bin.get());
  // A class value with no instance set counts as nil, so it equals nilValue, while the one holding
  // the gadget does not.
  TOwned<TvqClassValue> empty(TvqClassValue::CreateValue(&TvqGadget::StaticClass()));
  TOwned<TvqClassValue> held(TvqClassValue::CreateValue(&TvqGadget::StaticClass()));
  held->SetObjectInstance(FGadget);
  TvqValue* same = nilValue->CompareValue(empty.get(), ttEqual);
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->AsString(), u"True");
  TvqValue* different = nilValue->CompareValue(held.get(), ttEqual);
  ASSERT_NE(different, nullptr);
  EXPECT_EQ(different->AsString(), u"False");
  TOwned<TvqValue> text(TvqStringValue::CreateValue(String(u"x")));
  // A null result means that the comparison is not possible, which differs from a comparison that
  // gives False.
  EXPECT_EQ(nilValue->CompareValue(text.get(), ttEqual), nullptr);  // a text carries no object
}

// Name turns into the test's name, and Result is compared with the function's result as text, so a
// Boolean is written "True" or "False".
struct TScriptCase {
  const char* Name;
  const char* Source;
  const char* Result;
};

class TvqBindingScripts : public TvqBinding, public ::testing::WithParamInterface<TScriptCase> {};

TEST_P(TvqBindingScripts, Runs) {
  // Starting state that the expected results build on: with Count at 3, "read published" gives 3 +
  // 1 = 4 and "type-class member" gives 3 + 4 = 7.
  FGadget->SetCount(3);
  FGadget->SetTitle(u"abc");
  FLabel->SetCaption(u"Hello");
  FGadget->FItems[0] = u"zero";
  EXPECT_EQ(Run(GetParam().Source), GetParam().Result) << GetParam().Name;
}

// Some results need tracing. In the var parameter row, Swap turns a from 1 into 5 and sets Count
// to 1, giving 5 * 10 + 1 = 51. Gadget1[0] is looked up under an empty member name, which the type
// class maps to Items. A failed "as" gives nil rather than an error, and when it is applied to a
// variable, the variable itself becomes nil too, so a later "o is TObject" is False.
const TScriptCase kScriptCases[] = {
    {"read published", "function F: Integer;\nbegin\n  Result := Gadget1.Count + 1;\nend;\n", "4"},
    {"read string", "function F: String;\nbegin\n  Result := Label1.Caption;\nend;\n", "Hello"},
    {"write and read back",
     "function F: String;\nbegin\n  Label1.Caption := 'Bye';\n  Result := Label1.Caption;\nend;\n", "Bye"},
    {"type-class member",
     "function F: Integer;\nbegin\n  Gadget1.Weight := 2;\n  Result := Gadget1.Sum(Gadget1.Count, "
     "4);\nend;\n",
     "7"},
    {"parenthesised first argument",
     "function F: Integer;\nbegin\n  Result := Gadget1.Sum((1 + 2) * 2, 4);\nend;\n", "10"},
    {"var parameter of a host method",
     "function F: Integer;\nvar a: Integer;\nbegin\n  a := 1;\n  Gadget1.Swap(a, 5);\n  Result := a * 10 + "
     "Gadget1.Count;\nend;\n",
     "51"},
    {"indexed read", "function F: String;\nbegin\n  Result := Gadget1[0] + Gadget1.Items[0];\nend;\n",
     "zerozero"},
    {"indexed write",
     "function F: String;\nbegin\n  Gadget1[1] := 'one';\n  Result := Gadget1.Items[1];\nend;\n", "one"},
    {"chain through an object member",
     "function F: Integer;\nbegin\n  Gadget1.Partner := Gadget1;\n  Gadget1.Partner.Count := 8;\n  Result := "
     "Gadget1.Count;\nend;\n",
     "8"},
    {"published member beats the type class's record",
     "function F: String;\nbegin\n  Gadget1.Title := 'new';\n  Result := Gadget1.Title;\nend;\n", "new"},
    {"member of a read-only sub-object",
     "function F: Boolean;\nbegin\n  Gadget1.Font.Bold := True;\n  Result := Gadget1.Font.Bold;\nend;\n",
     "True"},
    {"enumeration member",
     "function F: Boolean;\nbegin\n  Gadget1.Align := taCentered;\n  Result := Gadget1.Align = "
     "taCentered;\nend;\n",
     "True"},
    {"number zero is nil", "function F: Boolean;\nbegin\n  Result := Gadget1.Partner = 0;\nend;\n", "True"},
    {"as through a variable leaves nil in it",
     "function F: Boolean;\nvar o: TObject;\nbegin\n  o := Label1;\n  Gadget1.Partner := o as TvqGadget;\n  "
     "Result := o is TObject;\nend;\n",
     "False"},
    {"identity", "function F: Boolean;\nbegin\n  Result := Gadget1 = Gadget1;\nend;\n", "True"},
    {"identity of different objects", "function F: Boolean;\nbegin\n  Result := Gadget1 = Label1;\nend;\n",
     "False"},
    {"nil member is no object",
     "function F: Boolean;\nbegin\n  Result := Gadget1.Partner is TObject;\nend;\n", "False"},
    {"is", "function F: Boolean;\nbegin\n  Result := Label1 is TkwTestLabel;\nend;\n", "True"},
    {"is another class", "function F: Boolean;\nbegin\n  Result := Label1 is TvqGadget;\nend;\n", "False"},
    {"as to another class gives nil",
     "function F: Boolean;\nvar o: TObject;\nbegin\n  o := Label1 as TvqGadget;\n  Result := o is "
     "TObject;\nend;\n",
     "False"},
    {"cast with parentheses", "function F: Integer;\nbegin\n  Result := TvqGadget(Gadget1).Count;\nend;\n",
     "3"},
    {"constructor",
     "function F: Integer;\nvar g: TvqGadget;\nbegin\n  g := TvqGadget.Create(Label1);\n  g.Count := 2;\n  "
     "Result := g.Count;\n  g.Free;\nend;\n",
     "2"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TvqBindingScripts, ::testing::ValuesIn(kScriptCases),
                         [](const ::testing::TestParamInfo<TScriptCase>& aInfo) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so other characters become underscores. Names must still
                           // differ after that, or the suite cannot be registered.
                           std::string name = aInfo.param.Name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST_F(TvqBinding, CompileErrorsOfMemberAccess) {
  const struct {
    const char* Statement;
    const char* Error;
  } cases[] = {
      {"Label1.Caption.Length := 1;", "3:16 Expected: ';', ':=' or 'end', but found '.' instead.\n"},
      {"Label1.NoSuchMember := 1;", "3:9 Expected: "},
      {"Gadget1.Sum(1, 2, 3);", "3:18 Expected: "},
      {"Gadget1.Count := TvqGadget(Nope).Count;", "3:29 Undeclared identifier: 'Nope'.\n"},
  };
  for (const auto& c : cases) {
    TOwned<TvqProgram> program = Compiled(std::string("procedure P;\nbegin\n  ") + c.Statement + "\nend;\n");
    EXPECT_FALSE(program->Compiled()) << c.Statement;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It lets a case leave out the rest of a long "Expected:" message.
    EXPECT_EQ(Errors(program.get()).rfind(c.Error, 0), 0u) << c.Statement << ": " << Errors(program.get());
  }
}

TEST_F(TvqBinding, MissingParameterValue) {
  // Too few arguments still compile, unlike too many; the gap is reported only when the call runs.
  TOwned<TvqProgram> program = Compiled("function F: Integer;\nbegin\n  Result := Gadget1.Sum(1);\nend;\n");
  ASSERT_TRUE(program->Compiled()) << Errors(program.get());
  // Caught by hand instead of with EXPECT_THROW because the message, which names the member, is
  // checked as well.
  try {
    program->Execute();
    FAIL() << "no error";
  } catch (const ECodeError& e) {
    EXPECT_EQ(e.Message(), u"Sum: missing parameter value");
  }
}

TEST_F(TvqBinding, FreedObjectIsARunTimeError) {
  TOwned<TvqProgram> program = Compiled(
      "procedure P;\nvar g: TvqGadget;\nbegin\n  g := TvqGadget.Create(Label1);\n  g.Free;\n  g.Count := "
      "1;\nend;\n");
  ASSERT_TRUE(program->Compiled()) << Errors(program.get());
  // After g.Free the variable still names the old object, so the assignment to Count has to be
  // stopped with a script error.
  EXPECT_THROW(program->Execute(), ECodeError);
}

// Report objects are looked up by name on every use: a freed one is seen at once.
TEST_F(TvqBinding, ObjectsAreLookedUpOnEachUse) {
  FLabel->SetCaption(u"Hello");
  TOwned<TvqProgram> program = Compiled("function F: String;\nbegin\n  Result := Label1.Caption;\nend;\n");
  ASSERT_TRUE(program->Compiled()) << Errors(program.get());
  program->Execute();
  EXPECT_EQ(program->GetResultValue()->AsString(), u"Hello");
  TkwTestLabel* other = NewObject<TkwTestLabel>(nullptr);
  other->SetCaption(u"Other");
  // The fixture now owns the new label and other holds the old one, which is freed next. TearDown
  // later frees the new one.
  std::swap(FLabel, other);
  other->Free();
  // Runs the same compiled program again without recompiling, so the new caption can come only
  // from a fresh lookup of Label1.
  program->Execute();
  EXPECT_EQ(program->GetResultValue()->AsString(), u"Other");
}

TEST_F(TvqBinding, CallsOfAnotherProgram) {
  TOwned<TvqProgram> callee(NewObject<TvqProgram>());
  // Set directly rather than through Compiled, so the source has to carry its own CR LF line ends.
  callee->SetSource(
      u"procedure Twice(var a: Integer; b: Integer);\r\nbegin\r\n  a := a * 2 + b;\r\nend;\r\n");
  callee->Compile(false, false);
  ASSERT_TRUE(callee->Compiled()) << Errors(callee.get());
  FCallee = callee.get();
  // Twice sets x to 3 * 2 + 1 = 7 through the var parameter and leaves y at 1, so the result is 7
  // * 10 + 1 = 71.
  EXPECT_EQ(Run("function F: Integer;\nvar x, y: Integer;\nbegin\n  x := 3;\n  y := 1;\n  Twice(x, y);\n  "
                "Result := x * 10 + y;\nend;\n"),
            "71");
  TOwned<TvqProgram> program = Compiled("procedure P;\nvar x: Integer;\nbegin\n  Twice(x);\nend;\n");
  ASSERT_TRUE(program->Compiled()) << Errors(program.get());
  try {
    program->Execute();
    FAIL() << "no error";
  } catch (const ECodeError& e) {
    EXPECT_EQ(e.Message(), u"Twice: missing parameter value");
  }

  // A caller follows the program it calls: once that is gone the call yields nothing.
  TOwned<TvqProgram> caller = Compiled("procedure P;\nvar x: Integer;\nbegin\n  Twice(x, 1);\nend;\n");
  ASSERT_TRUE(caller->Compiled()) << Errors(caller.get());
  // Cleared before the program is destroyed, so that the lookup handler cannot use a dead pointer.
  FCallee = nullptr;
  callee.reset();
  EXPECT_NO_THROW(caller->Execute());
}

}  // namespace
}  // namespace quillary
