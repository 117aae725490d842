/*
 * Exercises a run-time object model: class references that create objects, hooks around
 * construction and destruction, a class registry, comparable method pointers, sets, enumeration
 * information, formatted exceptions and the set of live objects. The small classes defined here
 * fail or keep a record on purpose, and the tests read the traces they leave. Some of these go to
 * the global gLog, which dogs from several tests write to, so a test clears it just before the
 * steps it wants to see.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"

namespace quillary {
namespace {

std::vector<std::string> gLog;

class TAnimal : public TObject {
  QUILLARY_CLASS(TAnimal, TObject)
 public:
  // Logging the run-time class name shows whether the object is still whole: for a dog it must
  // read TDog, not TAnimal.
  void BeforeDestruction() override { gLog.push_back("animal before " + UTF8Encode(ClassName())); }
  virtual String Sound() const { return u"..."; }

 protected:
  // Protected, so outside code cannot delete through a TAnimal pointer and has to release by Free,
  // which runs BeforeDestruction first.
  ~TAnimal() override { gLog.push_back("animal gone"); }
};

class TDog : public TAnimal {
  QUILLARY_CLASS(TDog, TAnimal)
 public:
  void AfterConstruction() override { constructed = true; }
  void BeforeDestruction() override {
    gLog.push_back("dog before");
    // The override must hand on to its parent, or the animal's step would be missing from the log.
    inherited::BeforeDestruction();
  }
  String Sound() const override { return u"Woof"; }
  void Bark(TObject* sender) { barks.push_back(sender); }
  // Has the same signature as Bark, so two events bound to one dog can differ in their code alone.
  // The null entry tells its calls from those of Bark.
  void Growl(TObject* sender) { barks.push_back(nullptr); }
  bool constructed = false;
  std::vector<TObject*> barks;
};

// The pure virtual rules out creation, but the class reference still exists, so CanCreate and
// Create have to report this at run time.
class TAbstractShape : public TObject {
  QUILLARY_CLASS(TAbstractShape, TObject)
 public:
  virtual int Corners() const = 0;
};

// Without a default constructor the class reference has no way to make an object, so CanCreate is
// false here too.
class TNeedsArgs : public TObject {
  QUILLARY_CLASS(TNeedsArgs, TObject)
 public:
  explicit TNeedsArgs(int) {}
};

// Throws in the hook that runs before the destructor. Free must still release the object and let
// the exception out to the caller.
class TFailingFree : public TObject {
  QUILLARY_CLASS(TFailingFree, TObject)
 public:
  void BeforeDestruction() override { throw EInvalidOperation(String(u"could not write")); }
};

TEST(ObjectModel, ClassReferencesAndInheritance) {
  EXPECT_EQ(TDog::StaticClass().ClassName(), u"TDog");
  EXPECT_EQ(TDog::StaticClass().ClassParent(), &TAnimal::StaticClass());
  EXPECT_TRUE(TDog::StaticClass().InheritsFrom(TObject::StaticClass()));
  EXPECT_TRUE(TDog::StaticClass().InheritsFrom(TDog::StaticClass()));
  EXPECT_FALSE(TAnimal::StaticClass().InheritsFrom(TDog::StaticClass()));
  EXPECT_FALSE(TDog::StaticClass().InheritsFrom(nullptr));
  EXPECT_EQ(TObject::StaticClass().ClassParent(), nullptr);
  EXPECT_FALSE(TAbstractShape::StaticClass().CanCreate());
  EXPECT_FALSE(TNeedsArgs::StaticClass().CanCreate());
  EXPECT_THROW(TAbstractShape::StaticClass().Create(), EAbstractError);

  // The virtual constructor creates the most-derived class and runs AfterConstruction.
  TClass cls = &TDog::StaticClass();
  TObject* obj = cls->Create();
  ASSERT_TRUE(Is<TDog>(obj));
  EXPECT_TRUE(Is<TAnimal>(obj));
  EXPECT_FALSE(Is<TAbstractShape>(obj));
  EXPECT_EQ(obj->ClassName(), u"TDog");
  EXPECT_TRUE(As<TDog>(obj)->constructed);
  EXPECT_EQ(As<TAnimal>(obj)->Sound(), u"Woof");
  EXPECT_THROW(As<TAbstractShape>(obj), EInvalidCast);
  // Cleared here so that the log holds only what the release below writes.
  gLog.clear();
  FreeAndNil(obj);
  EXPECT_EQ(obj, nullptr);
  // BeforeDestruction reaches the descendant's override while the object is whole.
  EXPECT_EQ(gLog, (std::vector<std::string>{"dog before", "animal before TDog", "animal gone"}));
  Free(nullptr);  // null-safe
}

TEST(ObjectModel, FailureWhileDestroyingReachesCallerAfterRelease) {
  TObject* obj = TFailingFree::StaticClass().Create();
  EXPECT_THROW(obj->Free(), EInvalidOperation);  // and the sanitizer sees no leak
}

// AfterConstruction throws, yet BeforeDestruction still logs, which proves that the failed object
// went through Free and was not merely dropped.
class TFailingConstruction : public TObject {
  QUILLARY_CLASS(TFailingConstruction, TObject)
 public:
  void AfterConstruction() override { throw EInvalidOperation(String(u"could not insert")); }
  void BeforeDestruction() override { gLog.push_back("released"); }
};

TEST(ObjectModel, FailureWhileConstructingReleasesTheObject) {
  // Every way of creating runs AfterConstruction and releases a failed object through Free.
  gLog.clear();
  EXPECT_THROW(MakeOwned<TFailingConstruction>(), EInvalidOperation);
  EXPECT_THROW(NewObject<TFailingConstruction>(), EInvalidOperation);
  EXPECT_THROW(TFailingConstruction::StaticClass().Create(), EInvalidOperation);
  EXPECT_EQ(gLog, (std::vector<std::string>{"released", "released", "released"}));  // and no leak
}

TEST(ObjectModel, ClassRegistryIsCaseInsensitiveAndRefusesAnotherClassOfTheSameName) {
  RegisterClass(TDog::StaticClass());
  RegisterClass(TDog::StaticClass());  // the same class again is harmless
  EXPECT_EQ(GetClass(u"tdog"), &TDog::StaticClass());
  EXPECT_EQ(&FindClass(u"TDOG"), &TDog::StaticClass());
  EXPECT_EQ(GetClass(u"TCat"), nullptr);
  try {
    FindClass(u"TCat");
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), u"Class TCat not found");
  }
  // Differs from the registered name only in case, but is another class object. Being static, it
  // outlives the test, whatever the registry might keep of it.
  static const MetaClass impostor(u"TDOG", &TObject::StaticClass(), nullptr);
  EXPECT_THROW(RegisterClass(impostor), EFilerError);
  UnRegisterClass(impostor);  // not the registered class: nothing happens
  EXPECT_EQ(GetClass(u"TDog"), &TDog::StaticClass());
  // The registry is global, so the class is taken out again and later tests start without it.
  UnRegisterClass(TDog::StaticClass());
  EXPECT_EQ(GetClass(u"TDog"), nullptr);
}

TEST(ObjectModel, MethodPointersCompareByCodeAndInstance) {
  TOwned<TDog> a(static_cast<TDog*>(TDog::StaticClass().Create()));
  TOwned<TDog> b(static_cast<TDog*>(TDog::StaticClass().Create()));
  TNotifyEvent barkA = MakeMethod<&TDog::Bark>(a.get());
  TNotifyEvent barkA2 = MakeMethod<&TDog::Bark>(a.get());
  TNotifyEvent barkB = MakeMethod<&TDog::Bark>(b.get());
  TNotifyEvent growlA = MakeMethod<&TDog::Growl>(a.get());
  TNotifyEvent none;
  EXPECT_TRUE(barkA == barkA2);
  EXPECT_FALSE(barkA == barkB);
  EXPECT_FALSE(barkA == growlA);
  EXPECT_FALSE(none);
  EXPECT_TRUE(none == nullptr);
  // The event is bound to a and b is only the sender, so the entry lands in the list of a.
  barkA(b.get());
  ASSERT_EQ(a->barks.size(), 1u);
  EXPECT_EQ(a->barks[0], b.get());
  // The type-erased form round-trips.
  TMethod erased = barkB.AsTMethod();
  EXPECT_EQ(erased.Data, b.get());
  EXPECT_TRUE(TNotifyEvent::FromTMethod(erased) == barkB);
}

QUILLARY_ENUM(TTestColour, tcRed, tcGreen, tcBlue);

TEST(ObjectModel, SetsAndEnumerationTypeInformation) {
  using TEvents = Set<Byte, 256>;
  using TColours = Set<TTestColour, 8>;
  static_assert(sizeof(TEvents) == 32);
  static_assert(sizeof(TColours) == 1);
  TEvents ev{0, 7, 255};
  EXPECT_TRUE(ev.Contains(255));
  EXPECT_TRUE(ev.Contains(0));
  EXPECT_FALSE(ev.Contains(8));
  // Element n is bit n % 8 of byte n / 8: 255 is bit 7 of byte 31, so 0x80, while 0 and 7 share
  // byte 0 as 0x01 + 0x80.
  EXPECT_EQ(ev.Bytes()[31], 0x80);
  EXPECT_EQ(ev.Bytes()[0], 0x81);
  TColours c{tcRed, tcBlue};
  // tcRed is 0 and tcBlue is 2, so the bits are 1 + 4 = 5. Taking red away leaves 4.
  EXPECT_EQ(c.ToBits(), 5u);
  EXPECT_EQ((c - TColours{tcRed}).ToBits(), 4u);
  // On sets, <= asks whether the left one is a subset of the right one.
  EXPECT_TRUE((TColours{tcBlue} <= c));
  EXPECT_EQ(TColours::FromBits(2), TColours{tcGreen});

  const TTypeInfo& info = TypeInfoOf<TTestColour>();
  EXPECT_EQ(info.Name, u"TTestColour");
  EXPECT_EQ(info.Kind, tkEnumeration);
  EXPECT_EQ(info.OrdType, otUByte);
  EXPECT_EQ(info.MinValue, 0);
  EXPECT_EQ(info.MaxValue, 2);
  EXPECT_EQ(GetEnumName(info, 2), u"tcBlue");
  // A value out of range gives an empty name and an unknown name gives -1; neither throws, so
  // callers have to check.
  EXPECT_EQ(GetEnumName(info, 3), u"");
  EXPECT_EQ(GetEnumValue(info, u"TCGREEN"), 1);
  EXPECT_EQ(GetEnumValue(info, u"tcPink"), -1);
  EXPECT_EQ(GetEnumName(TypeInfoOf<bool>(), 1), u"True");
}

TEST(ObjectModel, ExceptionsCarryFormattedMessages) {
  EConvertError e(u"'%s' is not a valid integer value", {String(u"x1")});
  EXPECT_EQ(e.Message(), u"'x1' is not a valid integer value");
  EXPECT_STREQ(e.what(), "'x1' is not a valid integer value");
  EXPECT_TRUE(e.InheritsFrom(Exception::StaticClass()));
  EXPECT_EQ(e.ClassName(), u"EConvertError");
  EXPECT_THROW(Format(u"%d", {}), EConvertError);
  EXPECT_THROW(Format(u"%d", {String(u"text")}), EConvertError);
  EXPECT_THROW(Format(u"%", {1}), EConvertError);
  // An explicit index also sets where the next plain specifier goes on: after %0 comes argument 1,
  // hence the final b.
  EXPECT_EQ(Format(u"%1:s-%0:s %s", {String(u"a"), String(u"b")}), u"b-a b");
  // The * takes its width from the arguments: 3 is used as the width and 9 as the value.
  EXPECT_EQ(Format(u"%5d|%-4d|%.3d %x %%|%*d", {42, 7, 5, 255, 3, 9}), u"   42|7   |005 FF %|  9");
}

TEST(ObjectModel, LiveObjectsAreKnownUntilDestroyed) {
  TDog* dog = NewObject<TDog>();
  TStringList onStack;  // objects on the stack count too
  EXPECT_TRUE(IsLiveObject(dog));
  EXPECT_TRUE(IsLiveObject(&onStack));
  int plain = 0;
  EXPECT_FALSE(IsLiveObject(&plain));
  EXPECT_FALSE(IsLiveObject(nullptr));
  // Kept as a bare address, because dog must not be used after Free. The set is asked at once,
  // before a new object could be placed at the same address.
  const void* address = dog;
  dog->Free();
  EXPECT_FALSE(IsLiveObject(address));

  // Many objects made and freed in turns: the set grows and reuses freed places without losing any.
  std::vector<TObject*> objects;
  for (int i = 0; i < 5000; ++i) objects.push_back(NewObject<TDog>());
  for (size_t i = 0; i < objects.size(); i += 2) objects[i]->Free();
  for (int i = 0; i < 3000; ++i) objects.push_back(NewObject<TDog>());
  size_t live = 0;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Half of the first 5000 are gone, so 2500 + 3000 = 5500 remain. The freed entries are not
    // asked about, since a later dog may have been given the same address.
    const bool freed = i < 5000 && i % 2 == 0;
    if (!freed) {
      EXPECT_TRUE(IsLiveObject(objects[i])) << i;
      ++live;
    }
  }
  EXPECT_EQ(live, 5500u);
  for (size_t i = 0; i < objects.size(); ++i)
    if (!(i < 5000 && i % 2 == 0)) objects[i]->Free();
}

// A class that keeps its objects out of the live set, as the script runtime does for its values.
class TUnlisted : public TObject {
 public:
  static void* operator new(std::size_t aSize) {
    // The block has to be marked between allocation and the constructors. The constructor of
    // TUnlisted then reads back whether the mark was taken and keeps the answer for the
    // destructor.
    void* block = ::operator new(aSize);
    KeepOutOfLiveSet(block);
    return block;
  }
  static void operator delete(void* aBlock) { ::operator delete(aBlock); }
  TUnlisted() : FKeptOut(KeptOutOfLiveSet()) {}
  bool FKeptOut;
  TDog* FInner = nullptr;

 protected:
  ~TUnlisted() override {
    // The inner dog is freed first and LeaveLiveSetAlone called last, right before the TObject
    // destructor it is meant for. The other way round, the inner dog's destruction would come in
    // between. The qualified name is needed because the Free method of TObject hides the free
    // function.
    quillary::Free(FInner);
    if (FKeptOut) LeaveLiveSetAlone();
  }
};

TEST(ObjectModel, ObjectsKeptOutOfTheLiveSetLeaveOthersAlone) {
  TUnlisted* unlisted = NewObject<TUnlisted>();
  TDog* dog = NewObject<TDog>();  // made right after: listed as usual
  unlisted->FInner = NewObject<TDog>();
  // Noted now, because unlisted and its FInner can no longer be read after the Free below.
  const void* inner = unlisted->FInner;
  EXPECT_TRUE(unlisted->FKeptOut);
  EXPECT_FALSE(IsLiveObject(unlisted));
  EXPECT_TRUE(IsLiveObject(dog));
  EXPECT_TRUE(IsLiveObject(inner));
  unlisted->Free();  // an object freed during its destructor still leaves the set
  EXPECT_FALSE(IsLiveObject(inner));
  EXPECT_TRUE(IsLiveObject(dog));
  const void* address = dog;
  dog->Free();
  EXPECT_FALSE(IsLiveObject(address));
}

}  // namespace
}  // namespace quillary
