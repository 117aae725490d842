/*
 * Tests a multicast event: the order of its handlers, the refusal of duplicates, the ways an entry
 * leaves it, and what happens when a handler changes the list during a call. The handlers append
 * their label to the fixture's log, so the log shows who ran and in which order. A handler may
 * also carry an action that runs after its label is logged; the later tests use it to remove, add
 * or free things in the middle of Notify.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/corelib.h"

namespace quillary {

// A handler instance of each kind: a communicator, a plain component and a plain object.
template <class Base>
class THandlerOf : public Base {
 public:
  using Base::Base;
  String Label;
  std::vector<String>* Log = nullptr;
  std::function<void()> Action;
  void Handle(TObject*, TObject*) {
    Log->push_back(Label);
    if (Action) Action();
  }
  // A second method on the same instance, told apart in the log by the apostrophe. It never runs
  // Action.
  void Other(TObject*, TObject*) { Log->push_back(Label + u"'"); }
};

class TCommHandler : public THandlerOf<TkwCommunicator> {
  QUILLARY_CLASS(TCommHandler, TkwCommunicator)
 public:
  explicit TCommHandler(TComponent* aOwner) : THandlerOf<TkwCommunicator>(aOwner) {}

 protected:
  ~TCommHandler() override = default;
};

class TCompHandler : public THandlerOf<TComponent> {
  QUILLARY_CLASS(TCompHandler, TComponent)
 public:
  explicit TCompHandler(TComponent* aOwner) : THandlerOf<TComponent>(aOwner) {}

 protected:
  ~TCompHandler() override = default;
};

class TObjHandler : public THandlerOf<TObject> {
  QUILLARY_CLASS(TObjHandler, TObject)
};

namespace {

class Multicast : public ::testing::Test {
 protected:
  std::vector<String> log;
  TOwned<TkwMulticastEvent> event{NewObject<TkwMulticastEvent>()};

  template <class H>
  H* Make(const String& aLabel, H* aHandler) {
    aHandler->Label = aLabel;
    aHandler->Log = &log;
    return aHandler;
  }
  TCommHandler* Comm(const String& aLabel) { return Make(aLabel, NewObject<TCommHandler>(nullptr)); }
  TCompHandler* Comp(const String& aLabel) { return Make(aLabel, NewObject<TCompHandler>(nullptr)); }
  // Pairs the instance with the code of its Handle; the event tells entries apart by that pair.
  template <class H>
  static kwMulticast::TkwNotifyEvent Handle(H* h) {
    return MakeMethod<&H::Handle>(h);
  }
};

TEST_F(Multicast, AddDeduplicatesAndPrependRunsFirst) {
  EXPECT_TRUE(event->Empty());
  event->Notify(nullptr, nullptr);
  TOwned<TCommHandler> a(Comm(u"a"));
  TOwned<TCompHandler> b(Comp(u"b"));
  event->AddNotify(Handle(a.get()));
  event->AddNotify(Handle(a.get()));
  event->AddNotify(MakeMethod<&TCommHandler::Other>(a.get()));  // same instance, other code: a new entry
  // The list goes from {a, a'} to {b, a, a'}. The second a was dropped, and the later prepend of a
  // does not move it.
  event->PrependNotify(Handle(b.get()));
  event->PrependNotify(Handle(a.get()));  // present already: stays where it is
  EXPECT_EQ(event->Count(), 3);
  EXPECT_FALSE(event->Empty());
  event->Notify(nullptr, nullptr);
  EXPECT_EQ(log, (std::vector<String>{u"b", u"a", u"a'"}));
  EXPECT_EQ(event->GetNotifyEvent(0), Handle(b.get()));
  EXPECT_THROW(event->GetNotifyEvent(3), EListError);
}

TEST_F(Multicast, RemoveByMethodOrByInstance) {
  TOwned<TCommHandler> a(Comm(u"a"));
  TOwned<TCompHandler> b(Comp(u"b"));
  event->AddNotify(Handle(a.get()));
  event->AddNotify(Handle(b.get()));
  event->AddNotify(MakeMethod<&TCommHandler::Other>(a.get()));
  // Removes one pair only; a stays subscribed with Other.
  event->RemoveNotify(Handle(a.get()));
  event->Notify(nullptr, nullptr);
  EXPECT_EQ(log, (std::vector<String>{u"b", u"a'"}));
  event->AddNotify(Handle(a.get()));
  // The cast selects the overload for an instance, which drops both entries of a: Other and the
  // Handle just added again.
  event->RemoveNotify(static_cast<TObject*>(a.get()));
  log.clear();
  event->Notify(nullptr, nullptr);
  EXPECT_EQ(log, std::vector<String>{u"b"});
}

TEST_F(Multicast, FreedInstancesLeaveTheEvent) {
  TCommHandler* a = Comm(u"a");
  TCompHandler* b = Comp(u"b");
  TOwned<TCompHandler> c(Comp(u"c"));
  event->AddNotify(Handle(a));
  event->AddNotify(MakeMethod<&TCommHandler::Other>(a));
  event->AddNotify(Handle(b));
  event->AddNotify(Handle(c.get()));
  // Freed instances take their entries along without RemoveNotify: two of a's and one of b's go,
  // which leaves c of the four.
  a->Free();
  b->Free();
  EXPECT_EQ(event->Count(), 1);
  event->Notify(nullptr, nullptr);
  EXPECT_EQ(log, std::vector<String>{u"c"});
  // Freeing the event first lets the instances go without leftovers.
  TCommHandler* d = Comm(u"d");
  event->AddNotify(Handle(d));
  event.reset();
  // The event has signed off from d, so freeing d afterwards does not reach for the dead event.
  EXPECT_EQ(d->NotifyCommunicatorCount(), 0);
  d->Free();
}

TEST_F(Multicast, ChangesDuringTheWalk) {
  TOwned<TObjHandler> a(Make(u"a", NewObject<TObjHandler>()));
  TOwned<TObjHandler> b(Make(u"b", NewObject<TObjHandler>()));
  TOwned<TObjHandler> c(Make(u"c", NewObject<TObjHandler>()));
  TOwned<TObjHandler> late(Make(u"late", NewObject<TObjHandler>()));
  event->AddNotify(Handle(a.get()));
  event->AddNotify(Handle(b.get()));
  event->AddNotify(Handle(c.get()));
  // The list changes under the walk: {a, b, c} becomes {b, c, late} in a's turn and {b, late} in
  // b's. In the second walk b removes c again, which has no effect.
  a->Action = [&] {
    event->RemoveNotify(Handle(a.get()));  // removing itself does not skip b
    event->AddNotify(Handle(late.get()));  // a newcomer is called in the same walk
  };
  b->Action = [&] { event->RemoveNotify(Handle(c.get())); };  // removed before its turn: not called
  event->Notify(nullptr, nullptr);
  EXPECT_EQ(log, (std::vector<String>{u"a", u"b", u"late"}));
  log.clear();
  event->Notify(nullptr, nullptr);
  EXPECT_EQ(log, (std::vector<String>{u"b", u"late"}));
}

TEST_F(Multicast, AHandlerThatResubscribesItselfRunsOncePerCall) {
  TOwned<TObjHandler> a(Make(u"a", NewObject<TObjHandler>()));
  TOwned<TObjHandler> b(Make(u"b", NewObject<TObjHandler>()));
  event->AddNotify(Handle(a.get()));
  event->AddNotify(Handle(b.get()));
  int calls = 0;
  a->Action = [&] {
    if (++calls > 3) return;  // without a bound the walk would never end
    event->RemoveNotify(Handle(a.get()));
    event->AddNotify(Handle(a.get()));  // moves itself to the end
  };
  event->Notify(nullptr, nullptr);
  // The entry moved to the end was called before in this walk and is passed over; the next walk
  // meets it there, after b.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(log, (std::vector<String>{u"a", u"b"}));
  log.clear();
  event->Notify(nullptr, nullptr);
  EXPECT_EQ(log, (std::vector<String>{u"b", u"a"}));
}

TEST_F(Multicast, AHandlerMayFreeTheEventOrAnotherInstance) {
  TCommHandler* a = Comm(u"a");
  TCommHandler* b = Comm(u"b");
  TCommHandler* c = Comm(u"c");
  event->AddNotify(Handle(a));
  event->AddNotify(Handle(b));
  event->AddNotify(Handle(c));
  a->Action = [&] {
    // b goes before its turn and the walk continues with c.
    b->Free();
    b = nullptr;
  };
  event->Notify(nullptr, nullptr);
  EXPECT_EQ(log, (std::vector<String>{u"a", u"c"}));
  a->Action = [&] { event.reset(); };
  log.clear();
  // The action empties the owning pointer during the call, so the call goes through a raw one. The
  // walk ends after a; c, still subscribed, is not called.
  TkwMulticastEvent* raw = event.get();
  raw->Notify(nullptr, nullptr);
  EXPECT_EQ(log, std::vector<String>{u"a"});
  EXPECT_EQ(a->NotifyCommunicatorCount(), 0);
  a->Free();
  c->Free();
}

}  // namespace
}  // namespace quillary
