/*
 * Checks how TkwRelative objects keep a parent and child tree in order, and how that tree
 * interacts with component ownership, destruction, streaming and property access by name. Small
 * subclasses add what the checks need: published properties, a record of departing children and a
 * separate list for some children. Make builds a node and links it to a parent, and Children turns
 * the current child order into one string to compare. The departure record is shared across the
 * process, so the fixture empties it before a test starts. The fixture also registers the classes
 * that the streaming tests load by name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stream_round_trip.h"
#include "core/corelib.h"

namespace quillary {
namespace {

// The vector is built on first use and lives until the program ends. Entries therefore outlast a
// test unless they are cleared.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// A relative that stores its position and a caption (its key property), restores child order on
// load and records how children leave it.
class TTestRelative : public TkwRelative {
  QUILLARY_CLASS(TTestRelative, TkwRelative)
 public:
  explicit TTestRelative(TComponent* aOwner) : TkwRelative(aOwner) {
    // The key lookups compare captions because of this name.
    SetKeyPropName(u"Caption");
    SetOrderedChildren(true);
  }
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& aValue) { FCaption = aValue; }

  // The entry is written before the base call, while the child is still linked. The suffix
  // separates a child that is being freed from one that is merely moved: "P-C destroying" against
  // "P-C".
  Integer RemoveChild(TkwRelative* aChild) override {
    Log().push_back(UTF8Encode(Name()) + "-" + UTF8Encode(aChild->Name()) +
                    (aChild->ComponentState().Contains(csDestroying) ? " destroying" : ""));
    return TkwRelative::RemoveChild(aChild);
  }

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, Position).NoDefault();
    QUILLARY_PROPERTY(b, Caption);
  }

 protected:
  // With a protected destructor an instance cannot sit on the stack or be deleted directly, so the
  // tests end its life through Free, TOwned, an owner or a parent.
  ~TTestRelative() override = default;

 private:
  String FCaption;
};

// Owner and parent are independent. A node without an owner is freed along with its parent; one
// with neither has to be held by the caller. Name and caption are set before the node joins, so
// they are already in place when the parent receives it.
TTestRelative* Make(TComponent* aOwner, TkwRelative* aParent, const char16_t* aName,
                    const char16_t* aCaption = u"") {
  auto* r = NewObject<TTestRelative>(aOwner);
  r->SetName(aName);
  r->SetCaption(aCaption);
  if (aParent) r->SetParent(aParent);
  return r;
}

// Gives names in index order, such as "B,C,A", and an empty string for a parent without children.
std::string Children(const TkwRelative* aParent) {
  std::string s;
  for (Integer i = 0; i < aParent->ChildCount(); ++i) {
    if (!s.empty()) s += ",";
    s += UTF8Encode(aParent->GetChildForIndex(i)->Name());
  }
  return s;
}

using stream_test::FromText;
using stream_test::ReadRoot;
using stream_test::ToText;
using stream_test::WriteRoot;

// A child that stores its type.
class TTypedChild : public TkwRelative {
  QUILLARY_CLASS(TTypedChild, TkwRelative)
 public:
  explicit TTypedChild(TComponent* aOwner) : TkwRelative(aOwner) {}
  QUILLARY_PUBLISHED(b) { QUILLARY_PROPERTY(b, ChildType); }

 protected:
  ~TTypedChild() override = default;
};

// Files children of type 1 in a list of its own and streams them after its ordinary children.
class TFilingRelative : public TkwRelative {
  QUILLARY_CLASS(TFilingRelative, TkwRelative)
 public:
  explicit TFilingRelative(TComponent* aOwner) : TkwRelative(aOwner) {}
  // Raw pointers in joining order; RemoveChild drops an entry when its child leaves.
  std::vector<TkwRelative*> Filed;
  // The type is read once, at joining. A later change of type takes effect here only because
  // SetChildType makes the child leave and join again.
  void AddChild(TkwRelative* aChild) override {
    if (aChild->ChildType() == 1)
      Filed.push_back(aChild);
    else
      TkwRelative::AddChild(aChild);
  }
  // Searches by pointer and not by type, so a filed child is found whatever its type is at that
  // moment. For a filed child the result is its index in Filed, not among the ordinary children.
  Integer RemoveChild(TkwRelative* aChild) override {
    for (size_t i = 0; i < Filed.size(); ++i)
      if (Filed[i] == aChild) {
        Filed.erase(Filed.begin() + static_cast<std::ptrdiff_t>(i));
        return static_cast<Integer>(i);
      }
    return TkwRelative::RemoveChild(aChild);
  }
  // Hands over just the filed children, which the base class does not hold in its own list.
  void SaveComponents(TGetChildProc aProc) override {
    for (TkwRelative* c : Filed) aProc(c);
  }

 protected:
  ~TFilingRelative() override = default;
};

class Relatives : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reader finds a class by the name in the stream, as in "object P: TTestRelative", so
    // registration must come before any load.
    RegisterClasses(
        {&TTestRelative::StaticClass(), &TTypedChild::StaticClass(), &TFilingRelative::StaticClass()});
    Log().clear();
  }
  void TearDown() override {
    UnRegisterClass(TFilingRelative::StaticClass());
    UnRegisterClass(TTypedChild::StaticClass());
    UnRegisterClass(TTestRelative::StaticClass());
  }
};

TEST_F(Relatives, SettingTheSameParentMovesTheChildLast) {
  TOwned<TTestRelative> p(Make(nullptr, nullptr, u"P"));
  TTestRelative* a = Make(nullptr, p.get(), u"A");
  Make(nullptr, p.get(), u"B");
  Make(nullptr, p.get(), u"C");
  EXPECT_EQ(a->Parent(), p.get());
  // Joining again appends: A,B,C becomes B,C,A, which puts A at index 2.
  a->SetParent(p.get());
  EXPECT_EQ(Children(p.get()), "B,C,A");
  EXPECT_EQ(a->Index(), 2);
  a->SetChildType(4);  // leaves and joins again
  EXPECT_EQ(a->ChildType(), 4);
  EXPECT_EQ(Children(p.get()), "B,C,A");
  // A node without a parent reports index -1. With three children the valid indexes are 0 to 2, so
  // 3 and 5 both raise.
  EXPECT_EQ(p->Index(), -1);
  EXPECT_THROW(p->GetChildForIndex(3), EListError);
  EXPECT_THROW(p->MoveChild(0, 5), EListError);
}

TEST_F(Relatives, SetPositionClampsOutsideReading) {
  TOwned<TTestRelative> p(Make(nullptr, nullptr, u"P"));
  TTestRelative* a = Make(nullptr, p.get(), u"A");
  Make(nullptr, p.get(), u"B");
  TTestRelative* c = Make(nullptr, p.get(), u"C");
  // -5 is clamped to 0, turning A,B,C into C,A,B. Then 99 is clamped to the last index, 2, giving
  // C,B,A.
  c->SetPosition(-5);
  EXPECT_EQ(Children(p.get()), "C,A,B");
  a->SetPosition(99);
  EXPECT_EQ(Children(p.get()), "C,B,A");
  EXPECT_EQ(a->Position(), 2);
  TOwned<TTestRelative> orphan(Make(nullptr, nullptr, u"O"));
  // Without a parent there is no order to move in, so the call has no effect and the position
  // stays -1.
  orphan->SetPosition(3);
  EXPECT_EQ(orphan->Position(), -1);
}

TEST_F(Relatives, RefusesCycles) {
  TOwned<TTestRelative> p(Make(nullptr, nullptr, u"P"));
  TTestRelative* a = Make(nullptr, p.get(), u"A");
  TTestRelative* a1 = Make(nullptr, a, u"A1");
  EXPECT_THROW(p->SetParent(p.get()), EQuillaryError);
  // This would close the loop P, A, A1, P. The checks that follow show that a refused call leaves
  // the links as they were.
  EXPECT_THROW(p->SetParent(a1), EQuillaryError);
  EXPECT_EQ(p->Parent(), nullptr);
  EXPECT_EQ(Children(a), "A1");
  // A1 would have to adopt the children of A, itself among them. In the reverse call A would take
  // over the parent of A1, which is A.
  EXPECT_THROW(a1->Transfer(a), EQuillaryError);
  EXPECT_THROW(a->Transfer(a1), EQuillaryError);
  EXPECT_EQ(Children(a), "A1");
  EXPECT_EQ(a1->Parent(), a);
}

TEST_F(Relatives, DestructionFreesChildrenLastToFirstEachLeavingItsParentFirst) {
  auto* p = Make(nullptr, nullptr, u"P");
  Make(nullptr, p, u"A");
  Make(nullptr, p, u"B");
  Make(nullptr, p, u"C");
  TOwned<TComponent> form(NewObject<TComponent>(nullptr));
  // Gives P an owner, so that the count at the end shows Free also takes P off its owner's list.
  p->ChangeOwner(form.get());
  p->Free();
  // These entries come from the override in TTestRelative, so the children must leave while P is
  // still a complete TTestRelative. Inside a base destructor the virtual call would no longer
  // reach it.
  EXPECT_EQ(Log(), (std::vector<std::string>{"P-C destroying", "P-B destroying", "P-A destroying"}));
  EXPECT_EQ(form->ComponentCount(), 0);
}

class TFailingRelative : public TTestRelative {
  QUILLARY_CLASS(TFailingRelative, TTestRelative)
 public:
  explicit TFailingRelative(TComponent* aOwner) : TTestRelative(aOwner) {}
  void BeforeDestruction() override {
    // The inherited step runs first, so the object has already begun its destruction when the
    // exception is raised.
    TTestRelative::BeforeDestruction();
    throw EQuillaryError(u"cannot close");
  }

 protected:
  ~TFailingRelative() override = default;
};

TEST_F(Relatives, AChildThatFailsWhileFreedDoesNotKeepItsSiblingsAlive) {
  TOwned<TTestRelative> p(Make(nullptr, nullptr, u"P"));
  Make(nullptr, p.get(), u"A");
  // The failing child sits in the middle. Children are freed last to first, so A is still waiting
  // when the exception occurs, and a count of 0 shows that the loop carried on.
  NewObject<TFailingRelative>(nullptr)->SetParent(p.get());
  Make(nullptr, p.get(), u"C");
  // The error still reaches the caller, but after the list is emptied and the freeing flag is
  // reset.
  EXPECT_THROW(p->FreeChildren(), EQuillaryError);
  EXPECT_EQ(p->ChildCount(), 0);
  EXPECT_FALSE(p->FreeingChildren());
}

TEST_F(Relatives, AChildFreedByItsOwnerLeavesItsParent) {
  TOwned<TComponent> form(NewObject<TComponent>(nullptr));
  TOwned<TTestRelative> p(Make(nullptr, nullptr, u"P"));
  Make(form.get(), p.get(), u"A");
  Make(nullptr, p.get(), u"B");
  // Destroys A through its owner while P lives on. A has to unlink itself, or P would keep a
  // dangling pointer.
  form.reset();
  EXPECT_EQ(Children(p.get()), "B");
}

TEST_F(Relatives, AFormFreesParentsAndChildrenItOwnsInEitherOrder) {
  for (bool childrenFirst : {true, false}) {
    SCOPED_TRACE(childrenFirst);
    TOwned<TComponent> form(NewObject<TComponent>(nullptr));
    // Creation order sets the order in the form's list: A, B, P in the first pass and P, A, B in
    // the second. Parents are linked afterwards so that this order stays independent of the tree.
    TTestRelative* p = childrenFirst ? nullptr : Make(form.get(), nullptr, u"P");
    TTestRelative* a = Make(form.get(), nullptr, u"A");
    TTestRelative* b = Make(form.get(), nullptr, u"B");
    if (!p) p = Make(form.get(), nullptr, u"P");
    a->SetParent(p);
    b->SetParent(p);
    form.reset();
    // One entry per child: neither skips leaving P, and neither leaves twice, whichever side is
    // freed first.
    EXPECT_EQ(Log().size(), 2u);
    // SetUp does not run between passes of the loop, so the record is emptied by hand.
    Log().clear();
  }
}

// Reference counting is stubbed out because the object lives on the stack and its scope decides
// its lifetime.
class TRecordingDesigner : public IkwComponentDesigner {
 public:
  int Changes = 0;
  HRESULT QueryInterface(const TGUID&, void**) override { return E_NOINTERFACE; }
  Integer _AddRef() override { return 1; }
  Integer _Release() override { return 1; }
  void ChildPropertyChanged() override { ++Changes; }
  TkwFormDesigner* GetFormDesignerObject() override { return nullptr; }
};

TEST_F(Relatives, AChildsChangeReachesTheParentsDesigner) {
  TRecordingDesigner designer;
  TOwned<TTestRelative> p(Make(nullptr, nullptr, u"P"));
  TTestRelative* a = Make(nullptr, p.get(), u"A");
  Make(nullptr, p.get(), u"B");
  // Attached after both children have joined, so the count covers just the two calls on A: the
  // move and the explicit change.
  p->SetComponentDesigner(&designer);
  a->SetPosition(1);
  a->PropertyChange();
  EXPECT_EQ(designer.Changes, 2);
  p->SetComponentDesigner(nullptr);
}

TEST_F(Relatives, ChangeOwnerReownsOnlyChildrenThatSharedTheOldOwner) {
  TOwned<TComponent> o1(NewObject<TComponent>(nullptr)), o2(NewObject<TComponent>(nullptr)),
      o3(NewObject<TComponent>(nullptr));
  TTestRelative* p = Make(o1.get(), nullptr, u"P");
  TTestRelative* shared = Make(o1.get(), p, u"A");
  TTestRelative* grandchild = Make(o1.get(), shared, u"A1");
  TTestRelative* other = Make(o3.get(), p, u"B");
  // A and A1 share P's old owner o1 and follow it to o2, A1 through its parent A. B belongs to o3
  // and stays there.
  p->ChangeOwner(o2.get());
  EXPECT_EQ(p->Owner(), o2.get());
  EXPECT_EQ(shared->Owner(), o2.get());
  EXPECT_EQ(grandchild->Owner(), o2.get());
  EXPECT_EQ(other->Owner(), o3.get());
  EXPECT_EQ(o1->ComponentCount(), 0);
}

TEST_F(Relatives, TransferMovesEveryChildAndReownsThoseOfTheSourcesOwner) {
  TOwned<TComponent> o1(NewObject<TComponent>(nullptr)), o2(NewObject<TComponent>(nullptr)),
      o3(NewObject<TComponent>(nullptr));
  TOwned<TTestRelative> top(Make(nullptr, nullptr, u"Top"));
  TTestRelative* source = Make(o1.get(), top.get(), u"S");
  // Make leaves this flag true on both nodes, so finding false on the target proves it was copied
  // from the source.
  source->SetOrderedChildren(false);
  TTestRelative* c1 = Make(o1.get(), source, u"C1");
  TTestRelative* c2 = Make(o3.get(), source, u"C2");
  TTestRelative* target = Make(o2.get(), nullptr, u"T");
  Make(o2.get(), target, u"Old");
  target->Transfer(source);
  EXPECT_EQ(Children(target), "C1,C2");
  EXPECT_EQ(source->ChildCount(), 0);
  // The target also takes the source's place in the tree, under Top.
  EXPECT_EQ(target->Parent(), top.get());
  EXPECT_FALSE(target->OrderedChildren());
  // C1 had the same owner as the source, so it passes to the target's owner. C2 had a different
  // one and keeps it.
  EXPECT_EQ(c1->Owner(), o2.get());
  EXPECT_EQ(c2->Owner(), o3.get());
  // Old belonged to o2, so its absence there shows that the target's former child was freed and
  // not just unlinked.
  EXPECT_EQ(o2->FindComponent(u"Old"), nullptr);
  TOwned<TkwCommunicator> plain(NewObject<TkwCommunicator>(nullptr));
  target->Transfer(plain.get());  // not a relative: nothing
  EXPECT_EQ(Children(target), "C1,C2");
}

TEST_F(Relatives, KeyPropertyLookups) {
  TOwned<TTestRelative> p(Make(nullptr, nullptr, u"P"));
  Make(nullptr, p.get(), u"A", u"one");
  TTestRelative* b = Make(nullptr, p.get(), u"B", u"two");
  Make(nullptr, p.get(), u"C", u"two");
  // With duplicate keys the first match wins, here B at index 1. The comparison is case-sensitive,
  // so "TWO" finds nothing.
  EXPECT_EQ(p->IndexOfKeyPropValue(u"two"), 1);
  EXPECT_EQ(p->GetChildForKeyPropValue(u"two"), b);
  EXPECT_EQ(p->IndexOfKeyPropValue(u"TWO"), -1);
  EXPECT_EQ(p->GetChildForKeyPropValue(u"three"), nullptr);
  TOwned<TStringList> keys(NewObject<TStringList>());
  // A leftover entry shows that the list is cleared before it is filled. An empty parent clears it
  // too, and returns false.
  keys->Add(u"stale");
  EXPECT_TRUE(p->GetChildKeyPropValues(keys.get()));
  EXPECT_EQ(keys->CommaText(), u"one,two,two");
  TOwned<TTestRelative> empty(Make(nullptr, nullptr, u"E"));
  EXPECT_FALSE(empty->GetChildKeyPropValues(keys.get()));
  EXPECT_EQ(keys->Count(), 0);
}

TEST_F(Relatives, TreeRoundTripsThroughBinaryAndTextStreams) {
  TOwned<TTestRelative> root(Make(nullptr, nullptr, u"Root", u"r"));
  // The root owns the whole tree, and the copies come back owned by the loaded root.
  TTestRelative* a = Make(root.get(), root.get(), u"A", u"a");
  Make(root.get(), a, u"A1", u"a1");
  Make(root.get(), a, u"A2", u"a2");
  Make(root.get(), root.get(), u"B", u"b");
  const TBytes bytes = WriteRoot(root.get());
  const std::string text = ToText(bytes);
  EXPECT_EQ(text.find("ChildType"), std::string::npos);

  // The first pass loads the binary stream, the second the same data after a trip through text.
  // Writing either copy again must give identical bytes.
  for (const TBytes& form : {bytes, FromText(text)}) {
    TOwned<TComponent> copy(ReadRoot(form));
    auto* r = As<TTestRelative>(copy.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Children(r), "A,B");
    auto* ca = As<TTestRelative>(r->GetChildForIndex(0));
    EXPECT_EQ(Children(ca), "A1,A2");
    EXPECT_EQ(ca->Caption(), u"a");
    EXPECT_EQ(ca->GetChildForIndex(1)->Parent(), ca);
    EXPECT_EQ(ca->Owner(), r);
    EXPECT_EQ(WriteRoot(r), bytes);
  }
}

TEST_F(Relatives, AParentFilingChildrenByTypeStreamsThemAfterItsChildrenAndRefilesThemOnLoad) {
  TOwned<TFilingRelative> root(NewObject<TFilingRelative>(nullptr));
  root->SetName(u"Root");
  for (const char16_t* name : {u"F1", u"C1", u"F2"}) {
    auto* c = NewObject<TTypedChild>(root.get());
    c->SetName(name);
    c->SetChildType(name[0] == u'F' ? 1 : 0);
    c->SetParent(root.get());
  }
  auto* c2 = NewObject<TTypedChild>(root.get());
  c2->SetName(u"C2");
  c2->SetParent(root.get());
  // C2 joined as an ordinary child of type 0; the new type moves it to the end of Filed, giving
  // F1, F2, C2.
  c2->SetChildType(1);  // re-filed
  EXPECT_EQ(Children(root.get()), "C1");
  ASSERT_EQ(root->Filed.size(), 3u);
  const std::string text = ToText(WriteRoot(root.get()));
  // F1 joined before C1 but comes later in the text, since ordinary children are written first.
  EXPECT_LT(text.find("C1"), text.find("F1"));
  EXPECT_LT(text.find("F2"), text.find("C2"));

  TOwned<TComponent> copy(ReadRoot(FromText(text)));
  auto* r = As<TFilingRelative>(copy.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(Children(r), "C1");
  std::string filed;
  // A "?" marks a child whose parent is not the loaded root, so one comparison covers names, order
  // and parent links.
  for (TkwRelative* c : r->Filed) filed += UTF8Encode(c->Name()) + (c->Parent() == r ? " " : "? ");
  EXPECT_EQ(filed, "F1 F2 C2 ");
}

TEST_F(Relatives, StoredPositionsRestoreTheChildOrderOnLoad) {
  // The objects appear as X, Y, Z with positions 2, 0 and 1, so sorting by position gives Y, Z, X.
  const std::string text =
      "object P: TTestRelative\n"
      "  Position = 0\n"
      "  object X: TTestRelative\n    Position = 2\n  end\n"
      "  object Y: TTestRelative\n    Position = 0\n  end\n"
      "  object Z: TTestRelative\n    Position = 1\n  end\n"
      "end\n";
  TOwned<TComponent> p(ReadRoot(FromText(text)));
  EXPECT_EQ(Children(As<TkwRelative>(p.get())), "Y,Z,X");
}

TEST_F(Relatives, ChildTypeOfOldStreamsIsReadAndNeverWritten) {
  // TTestRelative does not publish ChildType, yet the value is accepted on reading and kept in the
  // object.
  const std::string text = "object P: TTestRelative\n  ChildType = 7\nend\n";
  TOwned<TComponent> p(ReadRoot(FromText(text)));
  EXPECT_EQ(As<TkwRelative>(p.get())->ChildType(), 7);
  EXPECT_EQ(ToText(WriteRoot(p.get())).find("ChildType"), std::string::npos);
}

TEST_F(Relatives, TypeClassReadsAndWritesTheTree) {
  const TvqRTTI* rtti = TvqRTTIClassRegistry::GetRTTIClass(&TTestRelative::StaticClass());
  ASSERT_EQ(rtti, TvqTkwRelativeRTTI::Class());
  TOwned<TTestRelative> p(Make(nullptr, nullptr, u"P"));
  TTestRelative* a = Make(nullptr, p.get(), u"A");
  Make(nullptr, p.get(), u"B");

  TvqPropRec rec;
  // The lower-case name finds the property that later calls spell "Parent", so lookup ignores
  // case.
  ASSERT_TRUE(rtti->GetPropRec(&TTestRelative::StaticClass(), u"parent", rec));
  EXPECT_EQ(rec.DataType, daClass);
  EXPECT_EQ(rec.ClassType, &TkwRelative::StaticClass());
  ASSERT_TRUE(rtti->GetPropRec(&TTestRelative::StaticClass(), u"OrderedChildren", rec));
  EXPECT_TRUE(rec.IsReadOnly);

  Integer count = 0;
  EXPECT_TRUE(rtti->GetPropValue(p.get(), u"ChildCount", &count));
  EXPECT_EQ(count, 2);
  // Starts from a value that is neither true nor false, so reading 1 proves the byte was written.
  Byte ordered = 0xAA;
  EXPECT_TRUE(rtti->GetPropValue(p.get(), u"OrderedChildren", &ordered));
  EXPECT_EQ(ordered, 1);
  TObject* parent = nullptr;
  EXPECT_TRUE(rtti->GetPropValue(a, u"Parent", &parent));
  EXPECT_EQ(parent, p.get());

  // Position 5 is past the end and is clamped to 1, the last index of two children.
  Integer position = 5;
  EXPECT_TRUE(rtti->SetPropValue(a, u"Position", &position));
  EXPECT_EQ(Children(p.get()), "B,A");
  TOwned<TStringList> notRelative(NewObject<TStringList>());
  // An object of an unrelated class is refused with false, and the parent stays unchanged.
  TObject* wrong = notRelative.get();
  EXPECT_FALSE(rtti->SetPropValue(a, u"Parent", &wrong));
  EXPECT_EQ(a->Parent(), p.get());
  EXPECT_FALSE(rtti->SetPropValue(a, u"ChildCount", &count));
  // Null is a valid parent value and detaches the child. A then has neither parent nor owner,
  // which is why it is freed by hand below.
  TObject* none = nullptr;
  EXPECT_TRUE(rtti->SetPropValue(a, u"Parent", &none));
  EXPECT_EQ(Children(p.get()), "B");
  a->Free();
}

}  // namespace
}  // namespace quillary
