/*
 * Tests the component layer through small fixture classes: published property tables and typed
 * access to them, creation through class references, ownership, naming, notices and component
 * lists. The fixtures publish properties of many storage kinds or log the notices they receive,
 * and the tests compare those results with fixed expectations. Two logs are shared between
 * objects, gNotices for shapes and TActor::Heard for actors, so a test must clear or set them just
 * before the step it checks. Objects are freed by hand or through their owner, and the order of
 * those frees is often the point of the test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/platform.h"

namespace quillary {
namespace {

// Declaration order sets the ordinals 0, 1 and 2. The set test relies on them as bit positions,
// and the enum accessors look the names up as text.
QUILLARY_ENUM(TShapeKind, skRectangle, skEllipse, skRoundRect)
using TShapeKinds = Set<TShapeKind, 8>;

// Shared by all TShape objects and not reset between tests, so clear it right before the action
// whose notices are compared.
std::vector<std::string> gNotices;

// Publishes one property for each kind of storage the accessors handle. The rows in the first test
// repeat these types and their sizes, so change both together.
class TShape : public TComponent {
  QUILLARY_CLASS(TShape, TComponent)
 public:
  using TComponent::TComponent;
  Integer Corners() const { return FCorners; }
  void SetCorners(Integer v) { FCorners = v; }
  TShapeKind Kind() const { return FKind; }
  void SetKind(TShapeKind v) { FKind = v; }
  TShapeKinds Kinds() const { return FKinds; }
  void SetKinds(TShapeKinds v) { FKinds = v; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; }
  SmallInt Small() const { return FSmall; }
  void SetSmall(SmallInt v) { FSmall = v; }
  Single Ratio() const { return FRatio; }
  void SetRatio(Single v) { FRatio = v; }
  Currency Price() const { return FPrice; }
  void SetPrice(Currency v) { FPrice = v; }
  String Caption() const { return FCaption; }
  void SetCaption(const String& v) { FCaption = v; }
  TShape* Buddy() const { return FBuddy; }
  void SetBuddy(TShape* v) { FBuddy = v; }
  TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent v) { FOnChange = v; }
  Integer Area() const { return 42; }
  // Consulted through the Stored clause below: an empty caption is reported as not stored.
  bool IsCaptionStored() const { return !FCaption.empty(); }
  // Counts on the receiving object, not on Sender, so a test can tell which instance an event was
  // bound to.
  void ShapeClick(TObject* Sender) { ++clicks; }
  int clicks = 0;

  // The order of these entries is the order an unsorted GetPropList returns, which the first test
  // compares literally.
  QUILLARY_PUBLISHED(b) {
    // The default is only a value in the table and sets nothing, so it has to match the
    // initializer of FCorners by hand.
    QUILLARY_PROPERTY(b, Corners).Default(4);
    QUILLARY_PROPERTY(b, Kind).Default(skRectangle);
    QUILLARY_PROPERTY(b, Kinds);
    // Defaults are ordinals, so 1 means true and agrees with the initializer of FVisible.
    QUILLARY_PROPERTY(b, Visible).Default(1);
    QUILLARY_PROPERTY(b, Small);
    QUILLARY_PROPERTY(b, Ratio);
    QUILLARY_PROPERTY(b, Price);
    QUILLARY_PROPERTY(b, Caption).Stored(&TShape::IsCaptionStored);
    QUILLARY_PROPERTY(b, Buddy);
    QUILLARY_PROPERTY(b, OnChange);
    QUILLARY_PROPERTY_READONLY(b, Area);
    // Reads and writes go straight to the field, without accessor methods. As supplies the type
    // information, so the entry reports TDateTime as its type name.
    b.Property(u"When", &TShape::FWhen, &TShape::FWhen).As(DateTimeTypeInfo());
    // Registers the method by name, which lets MethodAddress and MethodName translate between the
    // text and the code pointer.
    QUILLARY_METHOD(b, ShapeClick);
  }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    // The link is a bare pointer, so it must be cleared before the buddy is gone. The notice
    // arrives only if the two share an owner's notices or were linked with FreeNotification.
    if (Operation == opRemove && AComponent == FBuddy) FBuddy = nullptr;
    // Logged before the base call, so a receiver appears ahead of the components it passes the
    // notice to. Owner hearing of an unnamed newcomer gives "Owner +", with nothing after the
    // sign.
    gNotices.push_back(UTF8Encode(Name()) + (Operation == opInsert ? " +" : " -") +
                       UTF8Encode(AComponent->Name()));
    // The base passes the notice on to owned components; without this call they would not hear it.
    TComponent::Notification(AComponent, Operation);
  }

 private:
  Integer FCorners = 4;
  TShapeKind FKind = skRectangle;
  TShapeKinds FKinds;
  bool FVisible = true;
  SmallInt FSmall = 0;
  Single FRatio = 0;
  Currency FPrice;
  String FCaption;
  TShape* FBuddy = nullptr;
  TNotifyEvent FOnChange;
  TDateTime FWhen = 0;
};

class TRoundShape : public TShape {
  QUILLARY_CLASS(TRoundShape, TShape)
 public:
  using TShape::TShape;
  Integer Radius() const { return FRadius; }
  void SetRadius(Integer v) { FRadius = v; }
  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, Radius);
    QUILLARY_PROPERTY(b, Corners).Default(0);  // declared again with another default
  }

 private:
  Integer FRadius = 0;
};

// Publishes nothing and is not a component, so it serves as the negative case for property lists,
// buddy assignment, Assign and creation by class.
class TPlainPersistent : public TPersistent {
  QUILLARY_CLASS(TPlainPersistent, TPersistent)
};

// Keeps the order of the list, so comparing the result checks order as well as content.
std::vector<String> Names(const std::vector<PPropInfo>& list) {
  std::vector<String> out;
  for (auto* p : list) out.push_back(p->Name);
  return out;
}

TEST(Published, TableDescribesEachPropertyAncestorsFirst) {
  TClass cls = &TRoundShape::StaticClass();
  auto declared = Names(GetPropList(cls, tkAny(), false));
  // Corners is declared by both classes but listed once, at the place its ancestor gave it.
  // Radius, new in the descendant, comes last.
  EXPECT_EQ(declared, (std::vector<String>{u"Name", u"Tag", u"Corners", u"Kind", u"Kinds", u"Visible",
                                           u"Small", u"Ratio", u"Price", u"Caption", u"Buddy", u"OnChange",
                                           u"Area", u"When", u"Radius"}));
  // Without the false argument the list comes back sorted by name, hence Area first and When last.
  auto sorted = Names(GetPropList(cls, tkProperties()));
  EXPECT_EQ(sorted.front(), u"Area");
  EXPECT_EQ(sorted.back(), u"When");
  EXPECT_EQ(Names(GetPropList(cls, tkMethods())), std::vector<String>{u"OnChange"});

  // A size of 0 means the size is not checked, as for Caption. The 8 for Buddy and 16 for OnChange
  // assume 64-bit pointers, a TMethod being a code pointer plus an object pointer.
  struct Row {
    const char16_t* name;
    TTypeKind kind;
    const char16_t* typeName;
    Integer size;
  } rows[] = {
      {u"Corners", tkInteger, u"Integer", 4},
      {u"Kind", tkEnumeration, u"TShapeKind", 1},
      {u"Kinds", tkSet, u"set of TShapeKind", 1},
      {u"Visible", tkEnumeration, u"Boolean", 1},
      {u"Small", tkInteger, u"SmallInt", 2},
      {u"Ratio", tkFloat, u"Single", 4},
      {u"Price", tkFloat, u"Currency", 8},
      {u"Caption", tkUString, u"string", 0},
      {u"Buddy", tkClass, u"TShape", 8},
      {u"OnChange", tkMethod, u"TMethod", 16},
      {u"Tag", tkInt64, u"Int64", 8},
      {u"When", tkFloat, u"TDateTime", 8},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(UTF8Encode(r.name));
    PPropInfo p = GetPropInfo(cls, r.name);
    // An assertion rather than an expectation, because the following lines dereference p.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Kind, r.kind);
    EXPECT_EQ(p->PropType->Name, r.typeName);
    if (r.size) {
      EXPECT_EQ(p->Size, r.size);
    }
  }
  EXPECT_EQ(GetPropInfo(cls, u"buddy")->PropClass, &TShape::StaticClass());
  EXPECT_EQ(GetPropInfo(cls, u"Price")->FloatType, ftCurr);
  // The redeclared entry answers for the descendant, while the ancestor's own entry keeps its
  // default of 4.
  EXPECT_EQ(GetPropInfo(cls, u"Corners")->Default, 0);
  EXPECT_EQ(GetPropInfo(&TShape::StaticClass(), u"Corners")->Default, 4);
  // A property published without a default carries a marker value, which keeps it distinct from
  // one whose default is 0.
  EXPECT_EQ(GetPropInfo(cls, u"Small")->Default, TPropInfo::NoDefault);
  EXPECT_TRUE(GetPropInfo(cls, u"Area")->IsReadOnly());
  // GetPropInfo answers an unknown name with null, whereas FindPropInfo raises, as the next test
  // shows.
  EXPECT_EQ(GetPropInfo(cls, u"Missing"), nullptr);
  EXPECT_TRUE(GetPropList(&TPlainPersistent::StaticClass()).empty());
}

TEST(Published, TypedAccessorsReadAndWrite) {
  TShape* s = NewObject<TShape>(nullptr);
  SetOrdProp(s, FindPropInfo(s, u"Corners"), -7);
  EXPECT_EQ(s->Corners(), -7);
  EXPECT_EQ(GetOrdProp(s, FindPropInfo(s, u"Corners")), -7);
  // Needs sign extension from two bytes: -2 is stored as 0xFFFE and would read back as 65534
  // without it.
  SetOrdProp(s, FindPropInfo(s, u"Small"), -2);
  EXPECT_EQ(GetOrdProp(s, FindPropInfo(s, u"Small")), -2);
  // Names match in any case, and reading back yields the declared spelling.
  SetEnumProp(s, FindPropInfo(s, u"Kind"), u"skroundrect");
  EXPECT_EQ(s->Kind(), skRoundRect);
  EXPECT_EQ(GetEnumProp(s, FindPropInfo(s, u"Kind")), u"skRoundRect");
  EXPECT_THROW(SetEnumProp(s, FindPropInfo(s, u"Kind"), u"skStar"), EPropertyError);
  SetOrdProp(s, FindPropInfo(s, u"Visible"), 5);  // any non-zero ordinal is True
  EXPECT_EQ(GetOrdProp(s, FindPropInfo(s, u"Visible")), 1);
  // Bit n stands for ordinal n, so 0b101 sets bits 0 and 2: skRectangle and skRoundRect.
  SetOrdProp(s, FindPropInfo(s, u"Kinds"), 0b101);
  EXPECT_EQ(s->Kinds(), (TShapeKinds{skRectangle, skRoundRect}));
  SetFloatProp(s, FindPropInfo(s, u"Ratio"), 0.5);
  EXPECT_EQ(s->Ratio(), 0.5f);
  SetFloatProp(s, FindPropInfo(s, u"Price"), 12.5);
  // Currency keeps an integer scaled by 10000, so 12.5 is held as 125000.
  EXPECT_EQ(s->Price().Value, 125000);
  EXPECT_EQ(GetFloatProp(s, FindPropInfo(s, u"Price")), 12.5);
  // A raw 3 is 0.0003, the kind of small amount the currency accessors must carry exactly.
  SetCurrencyProp(s, FindPropInfo(s, u"Price"), Currency::FromRaw(3));
  EXPECT_EQ(GetCurrencyProp(s, FindPropInfo(s, u"Price")).Value, 3);
  SetStrProp(s, FindPropInfo(s, u"Caption"), u"Hello");
  EXPECT_EQ(GetStrProp(s, FindPropInfo(s, u"Caption")), u"Hello");
  // Does not fit in 32 bits, so a truncating accessor would be caught.
  SetInt64Prop(s, FindPropInfo(s, u"Tag"), Int64(1) << 40);
  EXPECT_EQ(s->Tag(), Int64(1) << 40);
  SetFloatProp(s, FindPropInfo(s, u"When"), 45000.25);
  EXPECT_EQ(GetFloatProp(s, FindPropInfo(s, u"When")), 45000.25);

  TShape* other = NewObject<TShape>(nullptr);
  SetObjectProp(s, FindPropInfo(s, u"Buddy"), other);
  EXPECT_EQ(s->Buddy(), other);
  TPlainPersistent* wrong = NewObject<TPlainPersistent>();
  // The object's class is checked against the property's class before the write, so the earlier
  // buddy stays in place.
  EXPECT_THROW(SetObjectProp(s, FindPropInfo(s, u"Buddy"), wrong), EPropertyError);
  EXPECT_EQ(s->Buddy(), other);

  // Events bind to published methods by name.
  void* code = MethodAddress(&TShape::StaticClass(), u"shapeclick");
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(MethodName(&TShape::StaticClass(), code), u"ShapeClick");
  // The object half is other while the property belongs to s, so firing the event on s must count
  // a click on other.
  SetMethodProp(s, FindPropInfo(s, u"OnChange"), TMethod{code, other});
  s->OnChange()(s);
  EXPECT_EQ(other->clicks, 1);
  EXPECT_EQ(GetMethodProp(s, FindPropInfo(s, u"OnChange")), (TMethod{code, other}));

  // Errors: wrong accessor, read-only, unknown name.
  EXPECT_THROW(GetStrProp(s, FindPropInfo(s, u"Corners")), EPropertyError);
  EXPECT_THROW(GetOrdProp(s, FindPropInfo(s, u"Caption")), EPropertyError);
  // Reading a read-only property works; only the write on the next line raises.
  EXPECT_EQ(GetOrdProp(s, FindPropInfo(s, u"Area")), 42);
  EXPECT_THROW(SetOrdProp(s, FindPropInfo(s, u"Area"), 1), EPropertyError);
  EXPECT_THROW(FindPropInfo(s, u"Nothing"), EPropertyError);

  EXPECT_FALSE(IsStoredProp(s, FindPropInfo(s, u"Name")));
  EXPECT_TRUE(IsStoredProp(s, FindPropInfo(s, u"Caption")));
  // IsCaptionStored is asked again at each query, so clearing the caption changes the answer at
  // once.
  s->SetCaption(u"");
  EXPECT_FALSE(IsStoredProp(s, FindPropInfo(s, u"Caption")));
  wrong->Free();
  other->Free();
  s->Free();
}

TEST(Persistent, AssignWithoutSupportRaises) {
  TPlainPersistent* a = NewObject<TPlainPersistent>();
  TShape* s = NewObject<TShape>(nullptr);
  try {
    a->Assign(s);
    // Reached only if Assign returned without raising, which would otherwise pass unnoticed.
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"Cannot assign a TShape to a TPlainPersistent");
  }
  try {
    a->Assign(nullptr);
    FAIL();
  } catch (const EConvertError& e) {
    // A null source has no class to name, so the message says nil instead.
    EXPECT_EQ(e.Message(), u"Cannot assign a nil to a TPlainPersistent");
  }
  s->Free();
  a->Free();
}

TEST(Component, VirtualConstructorAndOwnership) {
  TClass cls = &TRoundShape::StaticClass();
  EXPECT_TRUE(cls->CanCreateComponent());
  EXPECT_FALSE(TPlainPersistent::StaticClass().CanCreateComponent());
  EXPECT_THROW(TPlainPersistent::StaticClass().Create(nullptr), EAbstractError);
  TComponent* owner = TComponent::StaticClass().Create(nullptr);
  // The class is chosen at run time through cls, so the result is a TRoundShape although the
  // static type is TComponent.
  TComponent* a = cls->Create(owner);
  ASSERT_TRUE(Is<TRoundShape>(a));
  TComponent* b = TShape::StaticClass().Create(owner);
  EXPECT_EQ(a->Owner(), owner);
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(b->ComponentIndex(), 1);
  // Moves b from index 1 to 0, ahead of a, without changing the count.
  b->SetComponentIndex(0);
  EXPECT_EQ(owner->Components(0), b);
  EXPECT_THROW(owner->Components(2), EListError);
  // A component freed by someone else leaves its owner.
  a->Free();
  EXPECT_EQ(owner->ComponentCount(), 1);
  // Freeing the owner frees the rest (the sanitizer checks that nothing leaks).
  owner->Free();
}

TEST(Component, NamesAreIdentifiersUniqueIgnoringCase) {
  TComponent* owner = NewObject<TComponent>(nullptr);
  TComponent* a = NewObject<TShape>(owner);
  TComponent* b = NewObject<TShape>(owner);
  a->SetName(u"Shape1");
  struct Row {
    const char16_t* name;
    const char16_t* message;
  } bad[] = {
      {u"1Shape", u"Component name \"1Shape\" is not valid"},
      {u"Sha pe", u"Component name \"Sha pe\" is not valid"},
      {u"SHAPE1", u"A component named SHAPE1 already exists"},
  };
  for (auto& r : bad) {
    try {
      b->SetName(r.name);
      FAIL() << UTF8Encode(r.name);
    } catch (const EComponentError& e) {
      EXPECT_EQ(e.Message(), r.message);
    }
    EXPECT_EQ(b->Name(), u"");  // nothing changed
  }
  // The uniqueness check has to skip the component being renamed, or changing only the case would
  // clash with itself.
  a->SetName(u"SHAPE1");  // its own name in another case
  b->SetName(u"_shape_2");
  EXPECT_EQ(owner->FindComponent(u"shape1"), a);
  EXPECT_EQ(owner->FindComponent(u""), nullptr);
  // Inserting a component whose name is taken changes nothing.
  TComponent* stranger = NewObject<TShape>(nullptr);
  stranger->SetName(u"shape1");
  // The name check must come before any change to the list or the owner, as the next two lines
  // confirm.
  EXPECT_THROW(owner->InsertComponent(stranger), EComponentError);
  EXPECT_EQ(stranger->Owner(), nullptr);
  EXPECT_EQ(owner->ComponentCount(), 2);
  // A component cannot come to own its owner.
  EXPECT_THROW(a->InsertComponent(owner), EComponentError);
  stranger->SetName(u"Other");
  owner->InsertComponent(stranger);
  EXPECT_EQ(stranger->Owner(), owner);
  owner->Free();
}

TEST(Component, NotificationsAndStates) {
  gNotices.clear();
  TShape* owner = NewObject<TShape>(nullptr);
  owner->SetName(u"Owner");
  // Set before a is created, since a is expected to pick up csDesigning when it joins.
  owner->SetDesigning(true);
  TShape* a = NewObject<TShape>(owner);
  EXPECT_TRUE(a->ComponentState().Contains(csDesigning));
  // The owner hears of the insertion and passes it on to what it owns, the newcomer included.
  EXPECT_EQ(gNotices, (std::vector<std::string>{"Owner +", " +"}));

  // A partner outside the owner hears of the free and drops its link.
  TShape* watcher = NewObject<TShape>(nullptr);
  watcher->SetName(u"Watcher");
  a->SetName(u"A");
  watcher->SetBuddy(a);
  // SetBuddy only stores a pointer. This call creates the link that gets a watcher with no common
  // owner told of the free.
  a->FreeNotification(watcher);
  EXPECT_TRUE(a->ComponentState().Contains(csFreeNotification));
  gNotices.clear();
  a->Free();
  EXPECT_EQ(watcher->Buddy(), nullptr);
  // Linked partners hear first, then the owner, which passes the notice on to a itself. The name A
  // is still readable at that point.
  EXPECT_EQ(gNotices, (std::vector<std::string>{"Watcher -A", "Owner -A", "A -A"}));

  // Freed after the partner: no notice reaches the freed partner.
  TShape* b = NewObject<TShape>(owner);
  // The link has to be dropped from both ends: freeing the watcher must take it off b's list.
  b->FreeNotification(watcher);
  watcher->Free();
  gNotices.clear();
  b->RemoveFreeNotification(nullptr);
  owner->Free();  // b is freed with its owner; the sanitizer sees no use of the freed watcher
}

TEST(Component, OwnerFreesChildrenThatWatchEachOther) {
  // Siblings that hold each other hear of each removal while the owner is freed.
  TComponent* owner = NewObject<TComponent>(nullptr);
  TShape* a = NewObject<TShape>(owner);
  TShape* b = NewObject<TShape>(owner);
  a->SetBuddy(b);
  b->SetBuddy(a);
  EXPECT_FALSE(a->ComponentState().Contains(csDestroying));
  owner->Free();
}

// Records every notice it hears and may act once on the first one: freeing a sibling, moving
// itself in the owner's list or adding a newcomer while the owner's notice is under way.
class TActor : public TComponent {
  QUILLARY_CLASS(TActor, TComponent)
 public:
  using TComponent::TComponent;
  std::function<void()> Act;
  // Shared by all actors; null switches recording off. It points to a test's local vector, so
  // reset it before that vector goes out of scope.
  static inline std::vector<std::string>* Heard = nullptr;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Heard && Operation == opInsert) Heard->push_back(UTF8Encode(Name()));
    // The action is moved out and cleared before it runs, so notices it triggers itself cannot
    // start it again. The explicit null is needed because a moved-from std::function has an
    // unspecified state.
    if (auto act = std::move(Act)) {
      Act = nullptr;
      act();
    }
    TComponent::Notification(AComponent, Operation);
  }
};

TEST(Component, ANoticeReachesEachStillOwnedComponentOnce) {
  struct Case {
    const char* what;
    int actor;  // which of A..E acts (told E first)
    std::function<void(TComponent*, std::vector<TActor*>&)> act;
    std::vector<std::string> heard;
  };
  // The actors sit at indexes 0 to 4 and the unnamed newcomer at 5, so a plain walk from the end
  // hears "", E, D, C, B, A. Freeing or moving one shifts the positions, yet nobody may be skipped
  // or told twice.
  const Case cases[] = {
      {"nothing happens", 4, nullptr, {"", "E", "D", "C", "B", "A"}},
      {"an untold sibling is freed",
       3,
       [](TComponent*, std::vector<TActor*>& c) { c[1]->Free(); },
       {"", "E", "D", "C", "A"}},
      {"a told sibling is freed",
       2,
       [](TComponent*, std::vector<TActor*>& c) { c[4]->Free(); },
       {"", "E", "D", "C", "B", "A"}},
      {"the receiver moves to the end",
       2,
       [](TComponent*, std::vector<TActor*>& c) { c[2]->SetComponentIndex(5); },
       {"", "E", "D", "C", "B", "A"}},
      {"an untold one moves to the end, then one more leaves",
       3,
       [](TComponent*, std::vector<TActor*>& c) {
         // D acts while C, B and A are still untold. A moves behind the walk but must still hear,
         // while B is freed and must not, leaving C and A.
         c[0]->SetComponentIndex(5);
         c[1]->Free();
       },
       {"", "E", "D", "C", "A"}},
      {"a newcomer joins",
       3,
       [](TComponent* owner, std::vector<TActor*>&) {
         TActor* newcomer = NewObject<TActor>(nullptr);
         newcomer->SetName(u"New");
         // Starts a second, complete notice inside the first: New, "", E, D, C, B, A. The outer
         // one then resumes after D with C, B, A, so those names appear twice in total.
         owner->InsertComponent(newcomer);
       },
       {"", "E", "D", "New", "", "E", "D", "C", "B", "A", "C", "B", "A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TComponent* owner = NewObject<TComponent>(nullptr);
    std::vector<TActor*> actors;
    for (const char16_t* name : {u"A", u"B", u"C", u"D", u"E"}) {
      actors.push_back(NewObject<TActor>(owner));
      actors.back()->SetName(name);
    }
    std::vector<std::string> heard;
    // Switched on only after the five actors exist, so their own insertions are not recorded.
    TActor::Heard = &heard;
    if (c.act) actors[c.actor]->Act = [&] { c.act(owner, actors); };
    NewObject<TActor>(owner);  // the notice of this insertion goes to all, newest first
    TActor::Heard = nullptr;
    EXPECT_EQ(heard, c.heard);
    owner->Free();
  }
}

// A plain component that did nothing with notices when it joined passes them on once it owns
// components, and a partner linked from elsewhere hears of a sibling's removal.
TEST(Component, NoticesReachWhatPlainComponentsCameToHold) {
  std::vector<std::string> heard;
  TActor::Heard = &heard;
  TComponent* owner = NewObject<TComponent>(nullptr);
  TComponent* plain = NewObject<TComponent>(owner);
  TActor* grandchild = NewObject<TActor>(plain);
  grandchild->SetName(u"Grandchild");
  // Discards what the grandchild logged about its own insertion.
  heard.clear();
  // The notice goes from owner to plain and from there to the grandchild. The new component is not
  // a TActor, so it logs nothing itself.
  NewObject<TComponent>(owner);
  EXPECT_EQ(heard, std::vector<std::string>{"Grandchild"});
  TActor::Heard = nullptr;

  TComponent* elsewhere = NewObject<TComponent>(nullptr);
  TShape* partner = NewObject<TShape>(elsewhere);
  TComponent* watcher = NewObject<TComponent>(owner);
  // The link is made while the two have different owners, then the partner moves in beside its
  // watcher.
  watcher->FreeNotification(partner);
  owner->InsertComponent(partner);  // now a sibling of its watcher
  gNotices.clear();
  partner->Free();  // the watcher drops the link, or freeing it later would touch the freed partner
  watcher->Free();
  owner->Free();
  elsewhere->Free();
}

// A container that lets its components share a name.
class TLenientOwner : public TComponent {
  QUILLARY_CLASS(TLenientOwner, TComponent)
 public:
  using TComponent::TComponent;

 protected:
  // Accepting every rename removes the uniqueness check, which lets the next test give two
  // components the same name.
  void ValidateRename(TComponent*, const String&, const String&) override {}
};

TEST(Component, FindComponentFollowsRenamesRemovalsAndSharedNames) {
  // A few components are searched, many are indexed by name.
  for (int fillers : {0, 40}) {
    SCOPED_TRACE(fillers);
    TComponent* owner = NewObject<TLenientOwner>(nullptr);
    // Filler0 to Filler39 take positions 0 to 39, ahead of a and b.
    for (int i = 0; i < fillers; ++i) NewObject<TComponent>(owner)->SetName(u"Filler" + IntToStr(i));
    TComponent* a = NewObject<TComponent>(owner);
    TComponent* b = NewObject<TComponent>(owner);
    a->SetName(u"First");
    b->SetName(u"first");  // allowed here: the first in the list wins
    EXPECT_EQ(owner->FindComponent(u"FIRST"), a);
    // Renaming the winner must uncover b, which carried the same name all along.
    a->SetName(u"Renamed");
    EXPECT_EQ(owner->FindComponent(u"first"), b);
    EXPECT_EQ(owner->FindComponent(u"renamed"), a);
    // With b now ahead of a, b wins the shared name even though a received it later.
    b->SetComponentIndex(0);
    a->SetName(u"FIRST");
    EXPECT_EQ(owner->FindComponent(u"first"), b);
    owner->RemoveComponent(b);
    EXPECT_EQ(owner->FindComponent(u"first"), a);
    // Renamed while outside the owner, so the lookup must use the name b has when it comes back.
    b->SetName(u"Loose");
    owner->InsertComponent(b);
    EXPECT_EQ(owner->FindComponent(u"loose"), b);
    a->Free();
    EXPECT_EQ(owner->FindComponent(u"first"), nullptr);
    b->SetName(u"");
    EXPECT_EQ(owner->FindComponent(u"loose"), nullptr);
    // b went back in at the end, so the fillers have their first positions again and Filler7 is at
    // index 7.
    EXPECT_EQ(owner->FindComponent(u"FILLER7"), fillers ? owner->Components(7) : nullptr);
    owner->Free();
  }
}

TEST(ComponentList, DropsFreedComponentsAndOwnsTheRest) {
  // Passing false makes a list that does not own its items, so a and b are freed by hand.
  TComponentList list(false);
  TComponent* a = NewObject<TComponent>(nullptr);
  TComponent* b = NewObject<TComponent>(nullptr);
  EXPECT_EQ(list.Add(a), 0);
  list.Add(b);
  list.Add(a);
  // The list held a, b, a; freeing a must remove both of its entries.
  a->Free();
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0), b);
  EXPECT_THROW(list.Items(1), EListError);
  // Extract hands the item back without freeing it, which is why b still needs its own Free.
  EXPECT_EQ(list.Extract(b), b);
  EXPECT_EQ(list.Count(), 0);
  b->Free();

  auto* owning = new TComponentList();
  owning->Add(NewObject<TComponent>(nullptr));
  owning->Add(NewObject<TComponent>(nullptr));
  // An owning list must free the component it deletes, since no other pointer to it is kept here.
  owning->Delete(0);
  EXPECT_EQ(owning->Count(), 1);
  delete owning;  // frees the remaining component
}

}  // namespace
}  // namespace quillary
