/*
 * Tests run-time type information for scripts: type classes that list, read, write and call the
 * members of a host object by name. A lookup goes from a class to its type class in
 * TvqRTTIClassRegistry, and the type class fills a TvqPropRec for a member. Values then travel as
 * untyped pointers, with texts as a second way in and out, and calls take a TvqParamList that
 * points at the caller's storage. The registry is global, so a test that registers a type class or
 * an enumeration removes it again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <cstdlib>
#include <cstring>

#include "core/corelib.h"

namespace quillary {
namespace {

QUILLARY_ENUM(TvqTestColour, tcRed, tcGreen, tcBlue)

// An enumeration stored in two bytes, as the platform stores one of more than 256 values.
enum TvqWideKind : std::uint16_t { wkFirst = 0, wkLast = 299 };
// The settings belong together: otUWord makes the value two bytes wide, and the 300 names wk0 to
// wk299 cover 0 to MaxValue. Texts use these generated names, so wkFirst reads as wk0.
inline const TTypeInfo& QuillaryTypeInfo(TvqWideKind*) {
  static const TTypeInfo info = [] {
    TTypeInfo t;
    t.Kind = tkEnumeration;
    t.Name = u"TvqWideKind";
    t.OrdType = otUWord;
    t.MaxValue = 299;
    for (int i = 0; i < 300; ++i) t.Names.push_back(u"wk" + IntToStr(i));
    return t;
  }();
  return info;
}

// A host with a published property of every data type.
class TvqTestHost : public TComponent {
  QUILLARY_CLASS(TvqTestHost, TComponent)
 public:
  using TComponent::TComponent;
  Integer Count = 0;
  Single Ratio = 0;
  Double Amount = 0;
  Extended Precise = 0;
  Currency Price;
  Char Letter = u'a';
  String Caption;
  TDateTime When = 0;
  bool Visible = false;
  Variant Data;
  TComponent* Partner = nullptr;
  TvqTestColour Colour = tcRed;
  TvqWideKind Wide = wkFirst;
  Int64 Big = 0;
  Set<TvqTestColour, 8> Colours;
  TNotifyEvent OnChange;
  Integer Fixed() const { return 7; }

  // Colours and OnChange are published too, so that the member list can be shown to leave sets and
  // events out.
  QUILLARY_PUBLISHED(b) {
    b.Property(u"Count", &TvqTestHost::Count, &TvqTestHost::Count);
    b.Property(u"Ratio", &TvqTestHost::Ratio, &TvqTestHost::Ratio);
    b.Property(u"Amount", &TvqTestHost::Amount, &TvqTestHost::Amount);
    b.Property(u"Precise", &TvqTestHost::Precise, &TvqTestHost::Precise).As(ExtendedTypeInfo());
    b.Property(u"Price", &TvqTestHost::Price, &TvqTestHost::Price);
    b.Property(u"Letter", &TvqTestHost::Letter, &TvqTestHost::Letter);
    b.Property(u"Caption", &TvqTestHost::Caption, &TvqTestHost::Caption);
    // TDateTime is the same C++ type as Double, as Field() further down relies on, so the member's
    // type alone cannot tell a date; As() names it.
    b.Property(u"When", &TvqTestHost::When, &TvqTestHost::When).As(DateTimeTypeInfo());
    b.Property(u"Visible", &TvqTestHost::Visible, &TvqTestHost::Visible);
    b.Property(u"Data", &TvqTestHost::Data, &TvqTestHost::Data);
    b.Property(u"Partner", &TvqTestHost::Partner, &TvqTestHost::Partner);
    b.Property(u"Colour", &TvqTestHost::Colour, &TvqTestHost::Colour);
    b.Property(u"Wide", &TvqTestHost::Wide, &TvqTestHost::Wide);
    b.Property(u"Big", &TvqTestHost::Big, &TvqTestHost::Big);
    b.Property(u"Colours", &TvqTestHost::Colours, &TvqTestHost::Colours);
    b.Property(u"OnChange", &TvqTestHost::OnChange, &TvqTestHost::OnChange);
    QUILLARY_PROPERTY_READONLY(b, Fixed);
  }
};

class TvqTestPersistent : public TPersistent {
  QUILLARY_CLASS(TvqTestPersistent, TPersistent)
 public:
  Integer Value = 0;
  void Assign(TPersistent* Source) override {
    // A source of another class leaves Value as it is.
    if (auto* other = As<TvqTestPersistent>(Source)) Value = other->Value;
  }
};

TvqRTTIClass RTTI() {
  return TvqTComponentRTTI::Class();
}

TEST(kwRTTIRegistry, StartUpRegistrationsAndLookups) {
  EXPECT_EQ(TvqRTTIClassRegistry::GetRTTIClass(&TvqTestHost::StaticClass()), TvqTComponentRTTI::Class());
  EXPECT_EQ(TvqRTTIClassRegistry::GetRTTIClass(&TComponent::StaticClass()), TvqTComponentRTTI::Class());
  // Nothing nearer than TObject is registered for this persistent, so the lookup climbs to
  // TObject's type class. Tests that need TvqTPersistentRTTI therefore call it directly.
  EXPECT_EQ(TvqRTTIClassRegistry::GetRTTIClass(&TvqTestPersistent::StaticClass()), TvqTObjectRTTI::Class());
  EXPECT_EQ(TvqRTTIClassRegistry::GetRTTIClass(nullptr), nullptr);
  // Lookup by name ignores case and finds type classes as well as host classes.
  EXPECT_EQ(TvqRTTIClassRegistry::GetClass(u"tcomponent"), &TComponent::StaticClass());
  EXPECT_EQ(TvqRTTIClassRegistry::GetClass(u"TvqTComponentRTTI"), &TvqTComponentRTTI::StaticClass());
  EXPECT_EQ(TvqRTTIClassRegistry::GetClass(u"TNoSuchClass"), nullptr);
  EXPECT_TRUE(TvqTComponentRTTI::Class()->InheritsFrom(TvqTObjectRTTI::Class()));
  EXPECT_FALSE(TvqTObjectRTTI::Class()->InheritsFrom(TvqTComponentRTTI::Class()));
  EXPECT_TRUE(RTTI()->InheritsFromClassName(&TvqTestHost::StaticClass(), u"TComponent"));
  // The cast picks the overload for objects; a nil object inherits from nothing.
  EXPECT_FALSE(RTTI()->InheritsFromClassName(static_cast<TObject*>(nullptr), u"TComponent"));
}

// Serves the same host class as the duplicate below, so just the first of the two registered can
// take effect.
class TvqTestHostRTTI : public TvqTComponentRTTI {
  QUILLARY_RTTI_CLASS(TvqTestHostRTTI, TvqTComponentRTTI)
  TClass RefClass() const override { return &TvqTestHost::StaticClass(); }
};
class TvqTestHostDuplicateRTTI : public TvqTComponentRTTI {
  QUILLARY_RTTI_CLASS(TvqTestHostDuplicateRTTI, TvqTComponentRTTI)
  TClass RefClass() const override { return &TvqTestHost::StaticClass(); }
};
// Has no type class of its own and so shows which ancestor's the lookup picks.
class TvqTestDerivedHost : public TvqTestHost {
  QUILLARY_CLASS(TvqTestDerivedHost, TvqTestHost)
 public:
  using TvqTestHost::TvqTestHost;
};

TEST(kwRTTIRegistry, MostDerivedTypeClassAndDuplicates) {
  // Generation() changes with a registration or removal that takes effect. An unchanged number
  // therefore shows that a call was ignored.
  UInt64 generation = TvqRTTIClassRegistry::Generation();
  vqRegisterRTTI(TvqTestHostRTTI::Class());
  EXPECT_NE(TvqRTTIClassRegistry::Generation(), generation);
  generation = TvqRTTIClassRegistry::Generation();
  vqRegisterRTTI(TvqTestHostDuplicateRTTI::Class());  // ignored: the host class has a type class
  EXPECT_EQ(TvqRTTIClassRegistry::Generation(), generation);
  EXPECT_EQ(TvqRTTIClassRegistry::GetRTTIClass(&TvqTestDerivedHost::StaticClass()), TvqTestHostRTTI::Class());
  // Unregistering the ignored duplicate leaves the registered type class in place.
  vqUnRegisterRTTI(TvqTestHostDuplicateRTTI::Class());
  EXPECT_EQ(TvqRTTIClassRegistry::GetRTTIClass(&TvqTestHost::StaticClass()), TvqTestHostRTTI::Class());
  EXPECT_EQ(TvqRTTIClassRegistry::Generation(), generation);
  vqUnRegisterRTTI(TvqTestHostRTTI::Class());
  EXPECT_NE(TvqRTTIClassRegistry::Generation(), generation);
  // With its own type class gone the host falls back to the one for TComponent, and the name is no
  // longer found either.
  EXPECT_EQ(TvqRTTIClassRegistry::GetRTTIClass(&TvqTestHost::StaticClass()), TvqTComponentRTTI::Class());
  EXPECT_EQ(GetClass(u"TvqTestHostRTTI"), nullptr);
}

// Scripts look type classes up on print threads while the host registers more.
TEST(kwRTTIRegistry, LookupsWhileAnotherThreadRegisters) {
  std::atomic<bool> stop{false};
  // Each pass adds and removes the nearer type class, so the lookups below run against a table
  // that keeps changing.
  std::thread registrar([&] {
    for (int i = 0; i < 2000; ++i) {
      vqRegisterRTTI(TvqTestHostRTTI::Class());
      vqUnRegisterRTTI(TvqTestHostRTTI::Class());
    }
    stop = true;
  });
  int answered = 0;
  int wrong = 0;
  while (!stop) {
    TvqRTTIClass rtti = TvqRTTIClassRegistry::GetRTTIClass(&TvqTestDerivedHost::StaticClass());
    // Both answers are right, depending on the moment. Anything else, such as nil, would mean that
    // the lookup saw a half-made change.
    if (rtti != TvqTestHostRTTI::Class() && rtti != TvqTComponentRTTI::Class()) ++wrong;
    ++answered;
  }
  registrar.join();
  EXPECT_GT(answered, 0);
  EXPECT_EQ(wrong, 0);
  // The last pass ended with a removal, so TComponent's type class answers again.
  EXPECT_EQ(TvqRTTIClassRegistry::GetRTTIClass(&TvqTestHost::StaticClass()), TvqTComponentRTTI::Class());
}

TEST(kwRTTI, ConstructorRecordAndMemberList) {
  TvqPropRec rec;
  // The name is matched without regard to case. The parameters come in a fixed order, Owner,
  // Class, Result, and later calls address them by index 0 to 2.
  ASSERT_TRUE(RTTI()->GetPropRec(&TvqTestHost::StaticClass(), u"create", rec));
  EXPECT_TRUE(rec.IsConstructor);
  EXPECT_EQ(rec.ClassType, &TvqTestHost::StaticClass());
  ASSERT_NE(rec.Params, nullptr);
  ASSERT_EQ(rec.Params->ParamCount(), 3);
  EXPECT_EQ(rec.Params->GetParam(0)->Name, u"Owner");
  EXPECT_EQ(rec.Params->GetParam(0)->ParamClassType, &TComponent::StaticClass());
  EXPECT_EQ(rec.Params->GetParam(1)->Name, u"Class");
  EXPECT_EQ(rec.Params->GetParam(1)->ParamClassType, &TvqTestHost::StaticClass());
  EXPECT_EQ(rec.Params->GetParam(2)->Name, u"Result");
  // The list in Params belongs to the caller, who must free it.
  rec.Params->Free();
  // A type class that answers no parameter list for the name still gives Class and Result.
  TvqRTTI::Class()->ConstructorToRec(u"Make", &TvqTestHost::StaticClass(), rec);
  // Class and Result follow whatever parameters the type class gives, here none, so their indexes
  // are 0 and 1 and not 1 and 2.
  ASSERT_NE(rec.Params, nullptr);
  ASSERT_EQ(rec.Params->ParamCount(), 2);
  EXPECT_EQ(rec.Params->GetParam(0)->Name, u"Class");
  EXPECT_EQ(rec.Params->GetParam(1)->Name, u"Result");
  rec.Params->Free();

  TvqPropList list;
  RTTI()->GetPropList(&TvqTestHost::StaticClass(), &list);
  std::vector<String> names;
  for (Integer i = 0; i < list.Count(); ++i) names.push_back(list.Strings(i));
  // Published properties sorted (sets and events left out), then the type classes' members.
  EXPECT_EQ(names,
            (std::vector<String>{u"Amount", u"Big",    u"Caption", u"Colour",  u"Count",   u"Data",
                                 u"Fixed",  u"Letter", u"Name",    u"Partner", u"Precise", u"Price",
                                 u"Ratio",  u"Tag",    u"Visible", u"When",    u"Wide",    u"ClassName",
                                 u"Create", u"Free",   u"Assign",  u"Owner"}));
  TvqPropList events;
  RTTI()->GetEventList(&TvqTestHost::StaticClass(), &events);
  EXPECT_EQ(events.Count(), 1);
  EXPECT_EQ(events.Strings(0), u"OnChange");

  // DataType describes how a value travels, not how it was declared: When is a date and time yet
  // answers daDouble. IsReadOnly is not the whole story either: it is false for Owner, although
  // SetPropValue refuses to write it.
  struct Row {
    const char16_t* name;
    TvqDataType type;
    bool readOnly;
  } rows[] = {{u"Count", daInteger, false},    {u"Ratio", daSingle, false},   {u"Amount", daDouble, false},
              {u"Precise", daExtended, false}, {u"Price", daCurrency, false}, {u"Letter", daChar, false},
              {u"Caption", daString, false},   {u"When", daDouble, false},    {u"Visible", daBoolean, false},
              {u"Data", daVariant, false},     {u"Partner", daClass, false},  {u"Colour", daEnum, false},
              {u"Big", daInt64, false},        {u"Fixed", daInteger, true},   {u"Free", daMethod, true},
              {u"Owner", daClass, false}};
  for (auto& r : rows) {
    TvqPropRec p;
    ASSERT_TRUE(RTTI()->GetPropRec(&TvqTestHost::StaticClass(), r.name, p)) << UTF8Encode(r.name);
    EXPECT_EQ(p.DataType, r.type) << UTF8Encode(r.name);
    EXPECT_EQ(p.IsReadOnly, r.readOnly) << UTF8Encode(r.name);
    if (p.Params) p.Params->Free();
  }
  TvqPropRec colour;
  RTTI()->GetPropRec(&TvqTestHost::StaticClass(), u"colour", colour);
  EXPECT_EQ(colour.Name, u"Colour");  // the declared spelling
  EXPECT_EQ(colour.EnumTypeName, u"TvqTestColour");
  EXPECT_TRUE(colour.IsPublished);
  EXPECT_FALSE(RTTI()->GetPropRec(&TvqTestHost::StaticClass(), u"Missing", colour));
  EXPECT_FALSE(TvqRTTI::Class()->GetPropRec(nullptr, u"Count", colour));
  EXPECT_TRUE(RTTI()->IsValidPropName(&TvqTestHost::StaticClass(), u"Assign"));
  EXPECT_FALSE(RTTI()->IsValidPropName(static_cast<TObject*>(nullptr), u"Count"));
}

TEST(kwRTTI, ValuesTravelByWidth) {
  TOwned<TComponent> owner(NewObject<TComponent>(nullptr));
  auto* host = NewObject<TvqTestHost>(owner.get());
  // 0x0102 is 258, above what one byte holds, so both bytes matter.
  host->Wide = static_cast<TvqWideKind>(0x0102);
  Byte buffer[16];
  // Filled beforehand, so a byte written beyond the value's width shows.
  std::memset(buffer, 0xFF, sizeof buffer);
  ASSERT_TRUE(RTTI()->GetPropValue(host, u"Wide", buffer));
  EXPECT_EQ(buffer[0], 0x02);
  EXPECT_EQ(buffer[1], 0x01);
  EXPECT_EQ(buffer[2], 0xFF);  // exactly two bytes

  // Currency is a 64-bit integer counting ten-thousandths: 125000 / 10000 = 12.50.
  Int64 price = 125000;
  ASSERT_TRUE(RTTI()->SetPropValue(host, u"Price", &price));
  EXPECT_EQ(host->Price.Value, 125000);
  EXPECT_EQ(RTTI()->GetPropValueAsString(host, u"Price"), u"$12.50");
  Int64 back = 0;
  RTTI()->GetPropValue(host, u"Price", &back);
  EXPECT_EQ(back, 125000);

  Byte one = 1;
  ASSERT_TRUE(RTTI()->SetPropValue(host, u"Visible", &one));
  EXPECT_TRUE(host->Visible);
  // Object values are passed as the address of a TObject pointer, hence a variable of that type
  // and not the host itself.
  TObject* partner = host;
  ASSERT_TRUE(RTTI()->SetPropValue(host, u"Partner", &partner));
  EXPECT_EQ(host->Partner, host);
  TOwned<TObject> stranger(NewObject<TObject>());
  TObject* wrongClass = stranger.get();
  // The object's class is checked against the property's before writing; a plain TObject is no
  // TComponent, so the old partner stays.
  EXPECT_FALSE(RTTI()->SetPropValue(host, u"Partner", &wrongClass));
  EXPECT_EQ(host->Partner, host);
  TObject* got = nullptr;
  RTTI()->GetPropValue(host, u"Owner", &got);
  EXPECT_EQ(got, owner.get());
  EXPECT_FALSE(RTTI()->SetPropValue(host, u"Owner", &got));  // not published: not written
  // Tag has pointer width, so the buffer must be a NativeInt and not an Integer.
  NativeInt tag = -42;
  ASSERT_TRUE(RTTI()->SetPropValue(host, u"Tag", &tag));
  EXPECT_EQ(host->Tag(), -42);
  EXPECT_FALSE(RTTI()->GetPropValue(host, u"Missing", buffer));
  EXPECT_FALSE(RTTI()->GetPropValue(nullptr, u"Count", buffer));
}

TEST(kwRTTI, TextsInAndOut) {
  TOwned<TvqTestHost> host(NewObject<TvqTestHost>(nullptr));
  TvqTestHost* h = host.get();
  struct Row {
    const char16_t* name;
    const char16_t* text;
    const char16_t* shown;  // nullptr: shown as written
  } rows[] = {
      {u"Count", u"-12", nullptr},        {u"Ratio", u"0.25", nullptr},
      {u"Amount", u"1234.5678", nullptr}, {u"Precise", u"3.14159265358979", nullptr},
      {u"Price", u"12.5", u"$12.50"},     {u"Letter", u"xyz", u"x"},
      {u"Caption", u"Hello", nullptr},    {u"When", u"45000.5", nullptr},
      {u"Visible", u"True", nullptr},     {u"Data", u"text", nullptr},
      {u"Colour", u"TCBLUE", u"tcBlue"},  {u"Wide", u"wk258", nullptr},
      {u"Big", u"-9000000000", nullptr},  {u"Tag", u"77", nullptr},
  };
  // Each text is written and read back. Price returns in currency format, Letter keeps the first
  // character and Colour, matched without case, returns in its declared spelling.
  for (auto& r : rows) {
    SCOPED_TRACE(UTF8Encode(r.name));
    EXPECT_TRUE(RTTI()->SetPropValueFromString(h, r.name, r.text));
    EXPECT_EQ(RTTI()->GetPropValueAsString(h, r.name), r.shown ? r.shown : r.text);
  }
  EXPECT_EQ(h->Count, -12);
  // 258 does not fit one byte, so this also shows that the write covers both.
  EXPECT_EQ(h->Wide, 258);
  EXPECT_EQ(h->Colour, tcBlue);
  EXPECT_EQ(h->Big, -9000000000LL);

  // Booleans take only the exact texts.
  h->Visible = false;
  EXPECT_FALSE(RTTI()->SetPropValueFromString(h, u"Visible", u"true"));
  EXPECT_FALSE(h->Visible);
  EXPECT_TRUE(RTTI()->SetPropValueFromString(h, u"Visible", u"True"));
  EXPECT_TRUE(h->Visible);
  EXPECT_EQ(RTTI()->GetPropValueAsString(h, u"Visible"), u"True");
  // An empty text has no first character; a blank is stored.
  EXPECT_TRUE(RTTI()->SetPropValueFromString(h, u"Letter", u""));
  EXPECT_EQ(h->Letter, u' ');
  // Unknown value names and members answer False; malformed numbers raise.
  EXPECT_FALSE(RTTI()->SetPropValueFromString(h, u"Colour", u"tcPurple"));
  EXPECT_FALSE(RTTI()->SetPropValueFromString(h, u"Missing", u"1"));
  // An object cannot be given as text, so a class property is refused.
  EXPECT_FALSE(RTTI()->SetPropValueFromString(h, u"Partner", u"x"));
  EXPECT_THROW(RTTI()->SetPropValueFromString(h, u"Count", u"twelve"), EConvertError);
  EXPECT_EQ(RTTI()->GetPropValueAsString(h, u"Missing"), u"");
  // A method has no value to show, and a Null variant below also reads as an empty text.
  EXPECT_EQ(RTTI()->GetPropValueAsString(h, u"Free"), u"");
  h->Data = Null();
  EXPECT_EQ(RTTI()->GetPropValueAsString(h, u"Data"), u"");
  EXPECT_EQ(RTTI()->GetPropValueAsString(h, u"Fixed"), u"7");
  // Writing a read-only published property raises, while an unknown member answers False. Callers
  // must be ready for both.
  EXPECT_THROW(RTTI()->SetPropValueFromString(h, u"Fixed", u"8"), EPropertyError);
}

TEST(kwRTTI, MethodsAndCheckedObjects) {
  TOwned<TComponent> owner(NewObject<TComponent>(nullptr));
  TvqPropRec rec;
  RTTI()->GetPropRec(&TvqTestHost::StaticClass(), u"Create", rec);
  TObject* ownerRef = owner.get();
  TObject* created = nullptr;
  // The list stores the address, not the object. The second call below gets another owner because
  // ownerRef is changed in place, with no new SetValuePointer.
  rec.Params->SetValuePointer(0, &ownerRef);
  rec.Params->SetValuePointer(2, &created);
  // A constructor is called without an object. The test sets no value for Class; TvqTestHost is
  // made because the list came from that class's record.
  ASSERT_TRUE(RTTI()->CallMethod(nullptr, u"Create", rec.Params, false));
  ASSERT_TRUE(Is<TvqTestHost>(created));
  EXPECT_EQ(static_cast<TComponent*>(created)->Owner(), owner.get());

  // An owner that is no component is refused and nothing is made.
  TOwned<TvqTestPersistent> plain(NewObject<TvqTestPersistent>());
  ownerRef = plain.get();
  TObject* none = nullptr;
  rec.Params->SetValuePointer(2, &none);
  EXPECT_FALSE(RTTI()->CallMethod(nullptr, u"Create", rec.Params, false));
  EXPECT_EQ(none, nullptr);
  // Still the one component from the first call, so no half-made object was left with the owner.
  EXPECT_EQ(owner->ComponentCount(), 1);
  rec.Params->Free();

  // Assign refuses a source that is no persistent.
  TvqPropRec assign;
  TvqTPersistentRTTI::Class()->GetPropRec(&TvqTestPersistent::StaticClass(), u"Assign", assign);
  TOwned<TvqTestPersistent> source(NewObject<TvqTestPersistent>());
  source->Value = 9;
  TOwned<TObject> notPersistent(NewObject<TObject>());
  TObject* arg = notPersistent.get();
  // Parameter 0 is the source. As above the address stays and arg is changed for the second call.
  assign.Params->SetValuePointer(0, &arg);
  EXPECT_FALSE(TvqTPersistentRTTI::Class()->CallMethod(plain.get(), u"Assign", assign.Params, false));
  arg = source.get();
  EXPECT_TRUE(TvqTPersistentRTTI::Class()->CallMethod(plain.get(), u"Assign", assign.Params, false));
  EXPECT_EQ(plain->Value, 9);
  assign.Params->Free();

  TvqPropRec className;
  RTTI()->GetPropRec(&TvqTestHost::StaticClass(), u"ClassName", className);
  String name;
  // ClassName returns text, so its result, parameter 0, points at a String.
  className.Params->SetValuePointer(0, &name);
  EXPECT_TRUE(RTTI()->CallMethod(created, u"ClassName", className.Params, true));
  EXPECT_EQ(name, u"TvqTestHost");
  className.Params->Free();
  // Frees the object, which leaves its owner; created dangles from here on and is not used again.
  EXPECT_TRUE(RTTI()->CallMethod(created, u"Free", nullptr, false));
  EXPECT_EQ(owner->ComponentCount(), 0);
  EXPECT_FALSE(RTTI()->CallMethod(nullptr, u"Unknown", nullptr, false));
}

TEST(kwRTTI, MistypedParametersAndForeignPropertiesAreRefused) {
  TOwned<TComponent> owner(NewObject<TComponent>(nullptr));
  TOwned<TvqTestPersistent> target(NewObject<TvqTestPersistent>());
  // Each list names the right member but a parameter of another data type than the member's; the
  // call must answer False rather than copy a value of the wrong width through the storage.
  Variant wrong;
  TObject* ownerRef = owner.get();
  TOwned<TvqParamList> className(NewObject<TvqParamList>());
  // ClassName gives a String, and a Variant has another layout. The refusal must come before
  // anything is written, which the empty variant confirms.
  className->AddParam(u"Result", daVariant, nullptr, String(), false, false);
  className->SetValuePointer(0, &wrong);
  EXPECT_FALSE(RTTI()->CallMethod(owner.get(), u"ClassName", className.get(), true));
  EXPECT_TRUE(VarIsEmpty(wrong));

  TOwned<TvqParamList> create(NewObject<TvqParamList>());
  create->AddParam(u"Owner", daClass, &TComponent::StaticClass(), String(), false, false);
  create->AddParam(u"Class", daClass, &TvqTestHost::StaticClass(), String(), false, false);
  // Owner and Class are right and Result is not. The component count shows that no object stays
  // behind with the owner.
  create->AddParam(u"Result", daString, nullptr, String(), false, false);
  String text;
  create->SetValuePointer(0, &ownerRef);
  create->SetValuePointer(2, &text);
  EXPECT_FALSE(RTTI()->CallMethod(nullptr, u"Create", create.get(), false));
  EXPECT_EQ(owner->ComponentCount(), 0);
  // The same rule in TObject's type class, where Result is parameter 1 as there is no Owner.
  TOwned<TvqParamList> plainCreate(NewObject<TvqParamList>());
  plainCreate->AddParam(u"Class", daClass, &TvqTestPersistent::StaticClass(), String(), false, false);
  plainCreate->AddParam(u"Result", daString, nullptr, String(), false, false);
  plainCreate->SetValuePointer(1, &text);
  EXPECT_FALSE(TvqTObjectRTTI::Class()->CallMethod(nullptr, u"Create", plainCreate.get(), false));

  TOwned<TvqParamList> assign(NewObject<TvqParamList>());
  assign->AddParam(u"Source", daString, nullptr, String(), false, false);
  assign->SetValuePointer(0, &text);
  EXPECT_FALSE(TvqTPersistentRTTI::Class()->CallMethod(target.get(), u"Assign", assign.get(), false));

  // A property of another class is never read or written through this object.
  PPropInfo count = GetPropInfo(&TvqTestHost::StaticClass(), u"Count");
  Integer value = 5;
  // owner is a plain TComponent, which has no Count: going by the property record alone would
  // write past what the object declares.
  EXPECT_FALSE(RTTI()->SetPublishedPropValue(owner.get(), count, &value));
  EXPECT_FALSE(RTTI()->GetPublishedPropValue(target.get(), count, &value));
  EXPECT_FALSE(RTTI()->GetPublishedPropValue(nullptr, count, &value));
  EXPECT_EQ(value, 5);
}

// A type class that adds unpublished date and time members to its host.
class TvqTestDatesRTTI : public TvqTComponentRTTI {
  QUILLARY_RTTI_CLASS(TvqTestDatesRTTI, TvqTComponentRTTI)
  TClass RefClass() const override { return &TvqTestHost::StaticClass(); }
  // Own names are answered first and the rest go to the parent. The two value overrides follow the
  // same pattern, so the added members stand next to the published ones.
  bool GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const override {
    if (SameText(aPropName, u"Due"))
      PropToRec(aPropName, daDate, false, aPropRec);
    else if (SameText(aPropName, u"At"))
      PropToRec(aPropName, daTime, false, aPropRec);
    else
      return TvqTComponentRTTI::GetPropRec(aClass, aPropName, aPropRec);
    return true;
  }
  bool GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const override {
    // Field() answers nil both for a foreign object and for an unknown name, so either case passes
    // to the parent.
    if (TDateTime* field = Field(aObject, aPropName)) {
      std::memcpy(aValue, field, sizeof(TDateTime));
      return true;
    }
    return TvqTComponentRTTI::GetPropValue(aObject, aPropName, aValue);
  }
  bool SetPropValue(TObject* aObject, const String& aPropName, const void* aValue) const override {
    if (TDateTime* field = Field(aObject, aPropName)) {
      std::memcpy(field, aValue, sizeof(TDateTime));
      return true;
    }
    return TvqTComponentRTTI::SetPropValue(aObject, aPropName, aValue);
  }

 private:
  // Maps the added names to storage of the host: Due shares When, and At borrows Amount, which
  // works as Double and TDateTime are one type.
  static TDateTime* Field(TObject* aObject, const String& aPropName) {
    auto* host = Is<TvqTestHost>(aObject) ? static_cast<TvqTestHost*>(aObject) : nullptr;
    if (!host) return nullptr;
    if (SameText(aPropName, u"Due")) return &host->When;
    if (SameText(aPropName, u"At")) return &host->Amount;
    return nullptr;
  }
};

TEST(kwRTTI, TextsOfMembersThatTypeClassesAdd) {
  TOwned<TvqTestHost> host(NewObject<TvqTestHost>(nullptr));
  // Asked directly, without registering it, so other tests see the host's members unchanged.
  TvqRTTIClass rtti = TvqTestDatesRTTI::Class();
  // Read month first: 3/5/2024 is 5 March.
  EXPECT_TRUE(rtti->SetPropValueFromString(host.get(), u"Due", u"3/5/2024"));
  EXPECT_EQ(host->When, EncodeDate(2024, 3, 5));
  EXPECT_EQ(rtti->GetPropValueAsString(host.get(), u"due"), DateToStr(EncodeDate(2024, 3, 5)));
  // 0.75 of a day is 18:00.
  EXPECT_TRUE(rtti->SetPropValueFromString(host.get(), u"At", TimeToStr(0.75)));
  EXPECT_DOUBLE_EQ(host->Amount, 0.75);
  EXPECT_EQ(rtti->GetPropValueAsString(host.get(), u"At"), TimeToStr(0.75));
  // A time has no second attempt through the variant conversion.
  EXPECT_THROW(rtti->SetPropValueFromString(host.get(), u"At", u"3/5/2024"), EConvertError);
  EXPECT_TRUE(rtti->IsValidPropName(host.get(), u"DUE"));
  // Same object, other type class: validity depends on the type class asked, not on the object
  // alone.
  EXPECT_FALSE(RTTI()->IsValidPropName(host.get(), u"Due"));
  // The published members stay reachable through the parent type class.
  EXPECT_TRUE(rtti->SetPropValueFromString(host.get(), u"Count", u"3"));
  EXPECT_EQ(host->Count, 3);
}

TEST(kwParamList, IndexesWidthsAndStorage) {
  TOwned<TvqParamList> list(NewObject<TvqParamList>());
  // The parameter is added before TvqWideKind is registered by name, yet is copied with the right
  // width later. The width is thus found when a value is copied.
  EXPECT_EQ(list->AddParam(u"a", daEnum, nullptr, u"TvqWideKind", false, false), 0);
  EXPECT_EQ(list->AddParam(u"b", daEnum, nullptr, u"TvqNotRegistered", false, false), 1);
  EXPECT_EQ(list->AddParam(u"Result", daCurrency, nullptr, String(), false, false), 2);
  EXPECT_EQ(list->IndexOf(u"RESULT"), 2);
  EXPECT_EQ(list->IndexOf(u"zz"), -1);
  EXPECT_THROW(list->GetParam(3), EListError);

  vqRegisterEnum(u"TvqWideKind", &TypeInfoOf<TvqWideKind>());
  Byte storage[8];
  std::memset(storage, 0xFF, sizeof storage);
  Byte source[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  list->SetValuePointer(0, storage);
  list->SetParamValue(0, source);
  // Two bytes arrive for the registered two-byte enumeration and the rest stays 0xFF.
  EXPECT_EQ(std::vector<Byte>(storage, storage + 4), (std::vector<Byte>{1, 2, 0xFF, 0xFF}));
  std::memset(storage, 0xFF, sizeof storage);
  list->SetValuePointer(1, storage);
  list->SetParamValue(1, source);
  // An enumeration whose name is not registered is copied as one byte.
  EXPECT_EQ(std::vector<Byte>(storage, storage + 2), (std::vector<Byte>{1, 0xFF}));
  vqUnRegisterEnum(u"TvqWideKind");

  Currency amount = DoubleToCurrency(12.5);
  Int64 carried = 0;
  // Binds carried as the storage of parameter 2. Setting then writes into it, 12.5 * 10000 =
  // 125000, and getting reads from it.
  list->CreateValuePointer(2, carried);
  list->SetParamValue(2, &amount);
  EXPECT_EQ(carried, 125000);
  Currency out;
  list->GetParamValue(2, &out);
  EXPECT_EQ(out.Value, 125000);

  // A nil value pointer or buffer copies nothing.
  list->SetValuePointer(0, nullptr);
  list->SetParamValue(0, source);
  list->GetParamValue(0, storage);
  list->SetValuePointer(2, &carried);
  list->SetParamValue(2, nullptr);
  EXPECT_EQ(carried, 125000);

  // Strings by assignment; freeing the list leaves the storage alone.
  auto* strings = NewObject<TvqParamList>();
  String target = u"old";
  String text = u"new";
  strings->AddParam(u"s", daString, nullptr, String(), false, true);
  strings->SetValuePointer(0, &target);
  strings->SetParamValue(0, &text);
  strings->Free();
  EXPECT_EQ(target, u"new");
  // Removal ignores case and an absent name has no effect: three parameters less one.
  list->RemoveParam(u"A");
  list->RemoveParam(u"absent");
  EXPECT_EQ(list->ParamCount(), 2);
}

TEST(kwParamList, SignatureAndEditorTexts) {
  struct P {
    const char16_t* name;
    TvqDataType type;
    bool isConst, isVar;
    TClass cls = nullptr;
    const char16_t* enumName = u"";
  };
  // The rows pin down these rules. Neighbours of one type and kind share the type, so a and b give
  // "(a, b:Integer);". A last parameter named Result moves behind the bracket as the return type,
  // and alone it leaves no brackets. The name is matched by exact case, so "result" stays an
  // ordinary parameter. The editor text lists the names and leaves Result out.
  struct Row {
    std::vector<P> params;
    const char16_t* signature;
    const char16_t* editor;
  } rows[] = {
      {{{u"a", daInteger, false, false}, {u"b", daInteger, false, false}}, u"(a, b:Integer);", u"(a, b)"},
      {{{u"a", daInteger, false, false}, {u"b", daString, false, true}, {u"Result", daBoolean, false, false}},
       u"(a:Integer; var b:String):Boolean;",
       u"(a, b)"},
      {{{u"Result", daString, false, false}}, u":String;", u""},
      {{}, u";", u""},
      {{{u"x", daInteger, false, false}, {u"y", daInteger, false, false}, {u"s", daString, true, false}},
       u"(x, y:Integer; const s:String);",
       u"(x, y, s)"},
      {{{u"c", daClass, false, false, &TComponent::StaticClass()},
        {u"k", daEnum, false, false, nullptr, u"TvqTestColour"},
        {u"Result", daClass, false, false}},
       u"(c:TComponent; k:TvqTestColour):Class;",
       u"(c, k)"},
      {{{u"result", daInteger, false, false}}, u"(result:Integer);", u"(result)"},
  };
  for (auto& r : rows) {
    TOwned<TvqParamList> list(NewObject<TvqParamList>());
    for (auto& p : r.params) list->AddParam(p.name, p.type, p.cls, p.enumName, p.isConst, p.isVar);
    EXPECT_EQ(list->GetSignatureText(), r.signature);
    EXPECT_EQ(list->GetEditorText(), r.editor);
  }
}

TEST(kwPropList, DottedPathsAndBlocks) {
  struct Row {
    const char16_t* path;
    std::vector<String> parts;
  } rows[] = {{u"Font.Name", {u"Font", u"Name"}}, {u"a..b", {u"a", u"", u"b"}}, {u"a.", {u"a"}}, {u"", {}}};
  // An empty part between two dots is kept, one after the last dot is not, and an empty path gives
  // no parts. The line "stale" must vanish, as Execute replaces the content.
  for (auto& r : rows) {
    TStringList lines;
    lines.Add(u"stale");
    TvqPropertyStringParser::Execute(r.path, &lines);
    std::vector<String> parts;
    for (Integer i = 0; i < lines.Count(); ++i) parts.push_back(lines.Strings(i));
    EXPECT_EQ(parts, r.parts) << UTF8Encode(r.path);
  }

  // Blocks are released with their own free function (the sanitizer sees them go).
  auto* list = new TvqPropList();
  list->AddProp(u"Left");
  list->AddMethod(u"Show");
  list->AddProp(u"left");
  // The list owns an attached block and keeps the function that frees it, so memory from malloc
  // must come with free.
  list->AttachBlock(0, std::malloc(16), std::free);
  list->AttachBlock(2, std::malloc(8), std::free);
  list->AttachBlock(2, std::malloc(4), std::free);  // replaces and releases the first
  EXPECT_NE(list->Block(0), nullptr);
  EXPECT_EQ(list->Block(1), nullptr);
  list->RemoveProp(u"LEFT");  // the first match only, with its block
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Strings(1), u"left");
  list->RemoveMethod(u"absent");

  // Copied lines leave the blocks with their list: nothing is freed twice.
  TvqPropList copy;
  copy.Assign(*list);
  copy.AddStrings(*list);
  // Two lines from Assign and the same two from AddStrings.
  EXPECT_EQ(copy.Count(), 4);
  EXPECT_EQ(copy.Block(0), nullptr);
  EXPECT_EQ(copy.Objects(0), nullptr);
  delete list;
  // Another object put on a line releases the line's block.
  copy.AttachBlock(1, std::malloc(4), std::free);
  copy.SetObjects(1, nullptr);
  EXPECT_EQ(copy.Block(1), nullptr);
}

TEST(kwUtilsDates, StrictThenVariantConversion) {
  // A copy, so the shared settings keep their format for the other tests.
  TFormatSettings german = FormatSettings();
  german.DateSeparator = u'.';
  german.ShortDateFormat = u"d.M.yyyy";
  // The given format reads day first, so 5.3.2024 is 5 March.
  EXPECT_EQ(kwStrToDate(u"5.3.2024", german), EncodeDate(2024, 3, 5));
  // Refused by the given settings, read by the variant conversion.
  EXPECT_EQ(kwStrToDate(u"3/5/2024", german), EncodeDate(2024, 3, 5));
  EXPECT_EQ(kwUtilsRTL::kwStrToDate(u"3/5/2024"), EncodeDate(2024, 3, 5));
  // When both attempts fail the exception reaches the caller; the Try form below answers False
  // instead.
  EXPECT_THROW(kwStrToDate(u"no date"), Exception);
  EXPECT_THROW(kwStrToDateTime(u"no date"), Exception);
  // A value that differs from the expected date, so the check shows that d was written.
  TDateTime d = -1;
  EXPECT_TRUE(kwTryStrToDateTime(u"3/5/2024", d));
  EXPECT_EQ(d, EncodeDate(2024, 3, 5));
  EXPECT_FALSE(kwTryStrToDateTime(u"no date", d));
}

}  // namespace
}  // namespace quillary
