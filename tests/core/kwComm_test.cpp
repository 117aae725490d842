/*
 * Exercises communicators through small probe classes: links, event subscriptions, notices, names,
 * design hubs, designers, pick lists and property access. The fixture hands its probes one shared
 * log, where a delivered event leaves the bare label and a notice leaves label, colon and
 * operation number, so a test can read back who was called and in what order. Callbacks set on a
 * probe run inside the delivery and may unlink, subscribe or free objects, which is how the walks
 * over the lists are put under strain. Labels belong to the fixture's owner, while a probe made
 * without an owner must be held in a TOwned or freed by hand.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/corelib.h"

namespace quillary {

// A communicator that records what reaches it and can act while it is being called.
class TProbe : public TkwCommunicator {
  QUILLARY_CLASS(TProbe, TkwCommunicator)
 public:
  using TkwCommunicator::TkwCommunicator;

  String Label;
  String Key;
  // Null means nothing is recorded. The vector is borrowed and has to outlive the calls the probe
  // receives.
  std::vector<String>* Log = nullptr;
  std::function<void(TProbe*)> OnEvent;
  // Gets the probe itself, the communicator the notice is about and the operation; it runs after
  // the base class has handled the notice.
  std::function<void(TProbe*, TkwCommunicator*, TkwOperationType)> OnNote;
  // One entry per DSChanged call, holding the set exactly as it was passed.
  std::vector<TkwDesignStates> Changes;
  bool KeepsLinks = false;  // a Notify that does not pass the news on

  // The sort key among subscribers. An empty key marks a probe that does not ask for a place.
  String EventOrder() override { return Key; }
  // The label is logged before the callback runs, so a receiver that frees itself still shows up
  // in the log.
  void EventNotify(TkwCommunicator* aCommunicator, Integer aEventID, TvqParamList* aParams) override {
    TkwCommunicator::EventNotify(aCommunicator, aEventID, aParams);
    if (Log) Log->push_back(Label);
    if (OnEvent) OnEvent(this);  // may free this object: nothing after it
  }
  // The base call comes first, so the callback sees the links as they stand after normal handling.
  // KeepsLinks skips that call and leaves the link to the sender. As in EventNotify, the callback
  // comes last because it may free the probe.
  void Notify(TkwCommunicator* aCommunicator, TkwOperationType aOperation) override {
    if (!KeepsLinks) TkwCommunicator::Notify(aCommunicator, aOperation);
    if (Log) Log->push_back(Label + u":" + IntToStr(aOperation));
    if (OnNote) OnNote(this, aCommunicator, aOperation);
  }
  void DSChanged(TkwDesignStates aDesignStateSet) override { Changes.push_back(aDesignStateSet); }

 protected:
  // Protected, so a probe can be neither deleted directly nor placed on the stack by a test; it
  // goes through Free or a TOwned.
  ~TProbe() override = default;
};

// A report object as descendants make them: its class publishes UserName.
class TkwLabel : public TkwCommunicator {
  QUILLARY_CLASS(TkwLabel, TkwCommunicator)
 public:
  using TkwCommunicator::TkwCommunicator;
  // Publishing the property matters beyond streaming: Loaded gives a default user name to this
  // class but leaves a TProbe, which does not publish it, with an empty one.
  QUILLARY_PUBLISHED(b) { b.Property(u"UserName", &TkwLabel::UserName, &TkwLabel::SetUserName); }
  // Sets the component state directly, so a test can rename a label as if it were still loading.
  // Switch it off again before relying on normal renaming.
  void SetLoadingForTest(bool aOn) {
    if (aOn)
      FComponentState.Include(csLoading);
    else
      FComponentState.Exclude(csLoading);
  }

 protected:
  ~TkwLabel() override = default;
};

// A communicator with a parent communicator, as relatives have.
class TChildComm : public TkwCommunicator {
  QUILLARY_CLASS(TChildComm, TkwCommunicator)
 public:
  using TkwCommunicator::TkwCommunicator;
  // Borrowed, not owned. Both overrides below answer from this one field, so they cannot disagree;
  // null means no parent.
  TkwCommunicator* ParentComm = nullptr;
  bool HasParent() const override { return ParentComm != nullptr; }
  TComponent* GetParentComponent() const override { return ParentComm; }

 protected:
  ~TChildComm() override = default;
};

// Answers its own user name differently; seen by partners while it is being freed.
class TDerivedName : public TkwCommunicator {
  QUILLARY_CLASS(TDerivedName, TkwCommunicator)
 public:
  using TkwCommunicator::TkwCommunicator;
  // A virtual call made from a base class destructor would no longer reach this override, so the
  // answer shows how much of the object still exists.
  String GetPropUserName() const override { return u"derived"; }

 protected:
  ~TDerivedName() override = default;
};

namespace {

TkwEvents Ids(std::initializer_list<Byte> aIds) {
  TkwEvents e;
  for (Byte b : aIds) e.Include(b);
  return e;
}

class Communicator : public ::testing::Test {
 protected:
  // Frees the labels made by Label() when the fixture goes, unless a test has moved them to
  // another owner or freed them.
  TOwned<TComponent> owner{NewObject<TComponent>(nullptr)};
  std::vector<String> log;

  // With no owner the caller must free the result. The probe accepts just the event ids 0, 5, 111
  // and 255: both ends of the byte range, one ordinary id and the one sent on a rename.
  TProbe* Probe(const String& aLabel, TComponent* aOwner = nullptr, const String& aKey = String()) {
    auto* p = NewObject<TProbe>(aOwner);
    p->Label = aLabel;
    p->Key = aKey;
    p->Log = &log;
    p->SetEventNotifies(Ids({0, 5, 111, 255}));
    return p;
  }
  // The component name is set first, which already derives a user name (kwLabel1 gives Label1). A
  // non-empty aUserName then replaces it; an empty one keeps the derived name.
  TkwLabel* Label(const String& aName, const String& aUserName = String()) {
    auto* l = NewObject<TkwLabel>(owner.get());
    l->SetName(aName);
    if (!aUserName.empty()) l->SetUserName(aUserName);
    return l;
  }
};

TEST_F(Communicator, LinksAreMutualSingleAndFreedWhenEmpty) {
  TOwned<TProbe> a(Probe(u"a")), b(Probe(u"b"));
  EXPECT_EQ(a->NotifyCommunicatorCount(), 0);
  EXPECT_EQ(a->GetNotifyCommunicator(3), nullptr);  // no list: every index is nil
  // Three calls, one of them from the other side, must still make one link in each list.
  a->AddNotify(b.get());
  a->AddNotify(b.get());
  b->AddNotify(a.get());
  ASSERT_EQ(a->NotifyCommunicatorCount(), 1);
  ASSERT_EQ(b->NotifyCommunicatorCount(), 1);
  EXPECT_EQ(a->GetNotifyCommunicator(0), b.get());
  // Once a list exists, an index past its end raises an error instead of giving nil.
  EXPECT_THROW(a->GetNotifyCommunicator(1), EListError);
  a->RemoveNotify(b.get());
  EXPECT_EQ(a->NotifyCommunicatorCount(), 0);
  EXPECT_EQ(b->NotifyCommunicatorCount(), 0);
  EXPECT_EQ(a->GetNotifyCommunicator(1), nullptr);  // the list is gone again
}

// Each side subscribes to the other, and a single RemoveNotify has to clear both subscriptions.
// The empty log at the end also shows that sub, having no links left, sent pub no removal notice.
TEST_F(Communicator, RemoveNotifyDropsSubscriptionsBothWays) {
  TOwned<TProbe> pub(Probe(u"pub"));
  TProbe* sub = Probe(u"sub");
  pub->AddEventNotify(sub);
  sub->AddEventNotify(pub.get());
  sub->RemoveNotify(pub.get());
  EXPECT_EQ(pub->GetEventNotifyCount(), 0);
  EXPECT_EQ(sub->GetEventNotifyCount(), 0);
  sub->Free();  // with the subscription left behind this would leave a dangling entry
  pub->SendEventNotify(pub.get(), 5, nullptr);
  EXPECT_TRUE(log.empty());
}

TEST_F(Communicator, FreeingEitherSideUnlinks) {
  TOwned<TProbe> pub(Probe(u"pub"));
  TProbe* sub = Probe(u"sub");
  pub->AddEventNotify(sub);
  EXPECT_EQ(pub->NotifyCommunicatorCount(), 1);  // subscribing links as well
  sub->Free();
  EXPECT_EQ(pub->GetEventNotifyCount(), 0);
  EXPECT_EQ(pub->NotifyCommunicatorCount(), 0);
  // Operation 0 is the removal notice. The freed subscriber sends it to its partner, and the later
  // send adds nothing to the log.
  EXPECT_EQ(log, std::vector<String>{u"pub:0"});
  pub->SendEventNotify(pub.get(), 5, nullptr);
  EXPECT_EQ(log.size(), 1u);

  // The other direction: here the publisher goes first, and the listener must not keep a link to
  // it.
  TOwned<TProbe> listener(Probe(u"listener"));
  TProbe* publisher = Probe(u"publisher");
  publisher->AddEventNotify(listener.get());
  publisher->Free();
  EXPECT_EQ(listener->NotifyCommunicatorCount(), 0);
}

// The watcher asks the dying object for its user name. Getting "derived" proves that the notice
// goes out before the derived destructor has run, and csDestroying must already be set by then.
TEST_F(Communicator, RemoveNoticeIsSentWhileTheWholeObjectIsAlive) {
  TOwned<TProbe> watcher(Probe(u"w"));
  String seen;
  watcher->OnNote = [&](TProbe*, TkwCommunicator* c, TkwOperationType op) {
    if (op == kwopRemove)
      seen = c->UserName() + (c->ComponentState().Contains(csDestroying) ? u"/destroying" : u"");
  };
  auto* d = NewObject<TDerivedName>(nullptr);
  d->AddNotify(watcher.get());
  d->Free();
  EXPECT_EQ(seen, u"derived/destroying");
}

TEST_F(Communicator, EventIdsOutsideTheByteReachNobody) {
  TOwned<TProbe> pub(Probe(u"pub"));
  TOwned<TProbe> sub(Probe(u"sub"));
  pub->AddEventNotify(sub.get());
  // 1 is a valid id that the subscriber does not accept. 0x100 + 5 is 261, which would turn into
  // the accepted id 5 if it were cut down to a byte, so the range has to be checked before any
  // conversion.
  for (Integer id : {256, -1, 1, 0x100 + 5}) pub->SendEventNotify(pub.get(), id, nullptr);
  EXPECT_TRUE(log.empty());
  for (Integer id : {0, 255}) pub->SendEventNotify(pub.get(), id, nullptr);
  EXPECT_EQ(log.size(), 2u);
  pub->SetEventNotifies(Ids({7}));  // the publisher's own filter plays no part
  pub->SendEventNotify(pub.get(), 5, nullptr);
  EXPECT_EQ(log.size(), 3u);
  // True although the publisher's own filter is now just 7: the answer comes from what its
  // subscribers accept. 261 must again not pass for 5.
  EXPECT_TRUE(pub->IsActiveNotify(5));
  EXPECT_FALSE(pub->IsActiveNotify(6));
  EXPECT_FALSE(pub->IsActiveNotify(256 + 5));
}

// Subscribed as empty, B, a and then late. The keyed additions sort the list, with the empty key
// first and a before B, which a plain comparison of character codes would reverse. The addition of
// late has no key and does not sort, so it stays at the end.
TEST_F(Communicator, OrderedSubscribersSortIgnoringCaseAndLaterUnorderedGoLast) {
  TOwned<TProbe> pub(Probe(u"pub"));
  std::vector<TOwned<TProbe>> subs;
  for (auto [label, key] :
       std::vector<std::pair<String, String>>{{u"empty", u""}, {u"B", u"B"}, {u"a", u"a"}}) {
    subs.emplace_back(Probe(label, nullptr, key));
    pub->AddEventNotify(subs.back().get());
  }
  subs.emplace_back(Probe(u"late", nullptr, u""));
  pub->AddEventNotify(subs.back().get());
  // A new sort here would pull late up beside the other empty key, so the expected order also
  // shows that a repeated subscription leaves the list alone.
  pub->AddEventNotify(subs[1].get());  // already subscribed: no change
  pub->SendEventNotify(pub.get(), 5, nullptr);
  EXPECT_EQ(log, (std::vector<String>{u"empty", u"a", u"B", u"late"}));
}

// What a receiver does while an event is being delivered to a, b, c, d (in that order).
struct ReentrantCase {
  const char* name;
  // Called for each receiver in turn, so a case picks its moment by comparing self with an entry
  // of subs. An act that frees a probe must set its slot to null, and one that adds a probe must
  // append it to subs, because the cleanup works from that list.
  std::function<void(TProbe* self, std::vector<TProbe*>& subs, TProbe* pub, std::vector<String>& log)> act;
  std::vector<String> expected;
};

TEST_F(Communicator, SendEventNotifyCallsEachStillSubscribedReceiverOnce) {
  const std::vector<ReentrantCase> cases = {
      {"unsubscribe itself",
       [](TProbe* s, auto&, TProbe* pub, auto&) { pub->RemoveEventNotify(s); },
       {u"a", u"b", u"c", u"d"}},
      {"unsubscribe an earlier one",
       [](TProbe* s, auto& subs, TProbe* pub, auto&) {
         // When b, at index 1, removes a, c moves from index 2 to 1. A walk that simply went on to
         // index 2 would skip c.
         if (s == subs[1]) pub->RemoveEventNotify(subs[0]);
       },
       {u"a", u"b", u"c", u"d"}},
      {"unsubscribe a later one",
       [](TProbe* s, auto& subs, TProbe* pub, auto&) {
         // c loses its subscription before its turn and must not be called, while d, which moves
         // down into its place, must be.
         if (s == subs[0]) pub->RemoveEventNotify(subs[2]);
       },
       {u"a", u"b", u"d"}},
      {"unlink a later one",
       [](TProbe* s, auto& subs, TProbe* pub, auto&) {
         // Cutting the link from the receiver's side also ends the subscription, so the outcome
         // matches the case above.
         if (s == subs[0]) subs[2]->RemoveNotify(pub);
       },
       {u"a", u"b", u"d"}},
      {"subscribe a newcomer",
       [](TProbe* s, auto& subs, TProbe* pub, auto& log) {
         // Without this test all four receivers would each add a newcomer.
         if (s != subs[1]) return;
         auto* extra = NewObject<TProbe>(nullptr);
         extra->Label = u"x";
         extra->Log = &log;
         extra->SetEventNotifies(s->EventNotifies());
         subs.push_back(extra);
         pub->AddEventNotify(extra);
       },
       {u"a", u"b", u"c", u"d"}},
      {"subscribe an ordered newcomer that sorts first",
       [](TProbe* s, auto& subs, TProbe* pub, auto& log) {
         if (s != subs[1]) return;
         auto* extra = NewObject<TProbe>(nullptr);
         extra->Label = u"x";
         // The key is what makes this addition sort the list, unlike the keyless newcomer above.
         extra->Key = u"0";
         extra->Log = &log;
         extra->SetEventNotifies(s->EventNotifies());
         subs.push_back(extra);
         pub->AddEventNotify(extra);  // re-sorts the whole list during the walk
       },
       {u"a", u"b", u"c", u"d"}},
      {"free a later partner",
       [](TProbe* s, auto& subs, TProbe*, auto&) {
         if (s != subs[0]) return;
         subs[2]->Free();
         // Emptied so that the cleanup below does not free c a second time.
         subs[2] = nullptr;
       },
       {u"a", u"b", u"d"}},
      {"free itself",
       [](TProbe* s, auto& subs, TProbe*, auto&) {
         if (s != subs[1]) return;
         subs[1] = nullptr;
         // Destroys the probe together with the callback now running on it. The act itself lives
         // in the table of cases, and nothing touches the probe afterwards.
         s->Free();
       },
       {u"a", u"b", u"c", u"d"}},
  };
  for (const ReentrantCase& rc : cases) {
    SCOPED_TRACE(rc.name);
    log.clear();
    TProbe* pub = Probe(u"pub");
    std::vector<TProbe*> subs;
    // The probes have no keys, so they stay in the order in which they subscribe.
    for (const char16_t* l : {u"a", u"b", u"c", u"d"}) {
      subs.push_back(Probe(l));
      pub->AddEventNotify(subs.back());
    }
    for (TProbe* s : std::vector<TProbe*>(subs))
      s->OnEvent = [&, pub](TProbe* self) { rc.act(self, subs, pub, log); };
    pub->SendEventNotify(pub, 5, nullptr);
    // Frees made during the send also log notices, such as pub:0 when c goes. Entries with a colon
    // are dropped so that just the delivered events are compared.
    std::vector<String> events;
    for (const String& e : log)
      if (e.find(u':') == String::npos) events.push_back(e);
    EXPECT_EQ(events, rc.expected);
    for (TProbe* s : subs)
      if (s) s->OnEvent = nullptr;
    // The publisher goes before its subscribers, so the surviving ones must have dropped their
    // links by the time they are checked and freed.
    pub->Free();
    for (TProbe* s : subs)
      if (s) {
        EXPECT_EQ(s->NotifyCommunicatorCount(), 0);
        s->Free();
      }
  }
}

TEST_F(Communicator, AReceiverMayFreeThePublisherDuringASend) {
  // Held as a plain pointer because the callback frees it; a TOwned would free it again.
  TProbe* pub = Probe(u"pub");
  TOwned<TProbe> a(Probe(u"a")), b(Probe(u"b"));
  pub->AddEventNotify(a.get());
  pub->AddEventNotify(b.get());
  a->OnEvent = [&](TProbe*) { pub->Free(); };
  pub->SendEventNotify(pub, 5, nullptr);
  // b has heard of the publisher's removal but gets no event from a freed publisher.
  EXPECT_EQ(std::count(log.begin(), log.end(), String(u"b")), 0);
  EXPECT_EQ(b->NotifyCommunicatorCount(), 0);

  TProbe* center = Probe(u"center");
  center->AddNotify(a.get());
  center->AddNotify(b.get());
  b->OnNote = [&](TProbe*, TkwCommunicator*, TkwOperationType op) {
    // The check on the operation is needed: freeing center sends b a removal notice, which enters
    // this callback again and would otherwise free center twice.
    if (op == kwopDataChange) center->Free();
  };
  center->SendNotify(center, kwopDataChange);  // b is called first (last linked), then nothing more
  EXPECT_EQ(a->NotifyCommunicatorCount(), 0);
}

// The links are a, b, c at 0, 1, 2. While c is being called, a leaves and a newcomer joins, giving
// b, c, newcomer. Stepping from 2 down to 1 would call c again, so the walk cannot rely on the
// index alone. Operation 2 in the log is the data change.
TEST_F(Communicator, SendNotifyWalksFromTheLastLinkAndCallsEachOnce) {
  TOwned<TProbe> center(Probe(u"center"));
  std::vector<TOwned<TProbe>> partners;
  for (const char16_t* l : {u"a", u"b", u"c"}) {
    partners.emplace_back(Probe(l));
    center->AddNotify(partners.back().get());
  }
  // c unlinks a (below it) and links a newcomer: b is still called once, the newcomer not at all.
  TOwned<TProbe> newcomer(Probe(u"n"));
  partners[2]->OnNote = [&](TProbe*, TkwCommunicator*, TkwOperationType op) {
    if (op != kwopDataChange) return;
    center->RemoveNotify(partners[0].get());
    center->AddNotify(newcomer.get());
  };
  center->SendNotify(center.get(), kwopDataChange);
  EXPECT_EQ(log, (std::vector<String>{u"c:2", u"b:2"}));
}

// What a receiver does while a notice goes to d, c, b, a (linked a, b, c, d; each also subscribed).
// With Destroy the notice is the sender's removal while it is being freed; KeepsLinks names a
// partner whose Notify ignores it.
struct NoticeCase {
  const char* name;
  bool Destroy;
  // Index of that partner, or -1 for none.
  int KeepsLinks;
  // Runs just for the notice under test, and follows the same rule as in ReentrantCase: freed
  // partners leave a null slot and new ones are appended.
  std::function<void(TProbe* self, std::vector<TProbe*>& partners, TProbe* center)> act;
  std::vector<String> expected;
};

// The slot is cleared before the free, so neither code that runs during it nor the later cleanup
// finds the dying partner in the list.
void FreePartner(std::vector<TProbe*>& aPartners, size_t aIndex) {
  TProbe* p = aPartners[aIndex];
  aPartners[aIndex] = nullptr;
  p->Free();
}

TEST_F(Communicator, SendNotifyCallsEachStillLinkedReceiverOnce) {
  const std::vector<NoticeCase> cases = {
      {"unsubscribe a later one",
       false,
       -1,
       [](TProbe* s, auto& ps, TProbe* c) {
         // The walk runs backwards: index 3 is d, which is called first, so b at index 1 still has
         // its turn to come.
         if (s == ps[3]) c->RemoveEventNotify(ps[1]);  // cuts the link as well
       },
       {u"d", u"c", u"a"}},
      {"unsubscribe itself",
       false,
       -1,
       [](TProbe* s, auto&, TProbe* c) { c->RemoveEventNotify(s); },
       {u"d", u"c", u"b", u"a"}},
      {"subscribe a newcomer",
       false,
       -1,
       [this](TProbe* s, auto& ps, TProbe* c) {
         // Limits the addition to c's turn; otherwise each receiver would add a probe.
         if (s != ps[2]) return;
         ps.push_back(Probe(u"x"));
         c->AddEventNotify(ps.back());
       },
       {u"d", u"c", u"b", u"a"}},
      {"free a later one",
       false,
       -1,
       [](TProbe* s, auto& ps, TProbe*) {
         if (s == ps[3]) FreePartner(ps, 1);
       },
       {u"d", u"c", u"a"}},
      {"free itself",
       false,
       -1,
       [](TProbe* s, auto& ps, TProbe*) {
         if (s == ps[2]) FreePartner(ps, 2);
       },
       {u"d", u"c", u"b", u"a"}},
      {"free itself when the sender goes",
       true,
       -1,
       [](TProbe* s, auto& ps, TProbe*) {
         // Here the sender is in the middle of its own destruction while a receiver destroys
         // itself too. a, which comes after b, must still be told.
         if (s == ps[1]) FreePartner(ps, 1);
       },
       {u"d", u"c", u"b", u"a"}},
      {"free a later one when the sender goes",
       true,
       -1,
       [](TProbe* s, auto& ps, TProbe*) {
         // d, called first, frees a, which would have been last, so the sender's removal notice
         // must not reach a.
         if (s == ps[3]) FreePartner(ps, 0);
       },
       {u"d", u"c", u"b"}},
      {"keep the link when the sender goes",
       true,
       2,
       [](TProbe*, auto&, TProbe*) {},
       {u"d", u"c", u"b", u"a"}},
  };
  for (const NoticeCase& nc : cases) {
    SCOPED_TRACE(nc.name);
    log.clear();
    TProbe* center = Probe(u"center");
    std::vector<TProbe*> partners;
    for (const char16_t* l : {u"a", u"b", u"c", u"d"}) {
      partners.push_back(Probe(l));
      // Subscribing also links, so one call puts the partner into both lists.
      center->AddEventNotify(partners.back());
    }
    // This partner will not cut its link when told of the removal. The sender must move on to the
    // next one regardless and cut the link itself, as the final count of 0 shows.
    if (nc.KeepsLinks >= 0) partners[nc.KeepsLinks]->KeepsLinks = true;
    const TkwOperationType op = nc.Destroy ? kwopRemove : kwopDataChange;
    for (TProbe* p : std::vector<TProbe*>(partners))
      p->OnNote = [&, center, op](TProbe* self, TkwCommunicator* c, TkwOperationType o) {
        // Lets the act run for this sender and this operation only, so notices set off by the act
        // do not run it again.
        if (c == center && o == op) nc.act(self, partners, center);
      };
    if (nc.Destroy)
      center->Free();
    else
      center->SendNotify(center, op);
    const String suffix = u":" + IntToStr(op);
    std::vector<String> heard;
    // Keeps one-letter labels with the tested operation, for example d:2, and stores d. An entry
    // such as center:0, logged when a partner is freed, is too long to match.
    for (const String& e : log)
      if (e.size() == 1 + suffix.size() && e.substr(1) == suffix) heard.push_back(e.substr(0, 1));
    EXPECT_EQ(heard, nc.expected);
    for (TProbe* p : partners)
      if (p) p->OnNote = nullptr;
    // The callbacks were cleared just above, so the removal notices sent here no longer run the
    // act. With Destroy the sender is already gone.
    if (!nc.Destroy) center->Free();
    for (TProbe* p : partners)
      if (p) {
        EXPECT_EQ(p->NotifyCommunicatorCount(), 0);
        p->Free();
      }
  }
}

// Long link lists keep their order through removals, frees and re-links, and a send reaches each
// partner still linked once.
TEST_F(Communicator, LongLinkListsKeepOrderThroughRemovals) {
  TOwned<TProbe> center(Probe(u"center"));
  std::vector<TProbe*> partners;
  for (int i = 0; i < 40; ++i) {
    partners.push_back(Probe(IntToStr(i)));
    center->AddEventNotify(partners.back());
  }
  std::vector<String> expected;
  // Runs downwards so that expected fills up in the order a send calls: 38, 35 and so on down to
  // 2. Of the 40 partners, 14 are unlinked (0, 3 to 39), 13 freed (1, 4 to 37) and 13 kept.
  for (int i = 39; i >= 0; --i) {
    if (i % 3 == 0) {
      center->RemoveNotify(partners[static_cast<size_t>(i)]);  // also drops the subscription
    } else if (i % 3 == 1) {
      partners[static_cast<size_t>(i)]->Free();
      partners[static_cast<size_t>(i)] = nullptr;
    } else {
      expected.push_back(IntToStr(i) + u":2");
    }
  }
  center->AddNotify(partners[0]);  // linked again: now the last
  // The newest link is called first, so partner 0 goes to the front of the expected calls although
  // it sits at index 13.
  expected.insert(expected.begin(), u"0:2");
  ASSERT_EQ(center->GetNotifyCommunicatorCount(), 14);
  EXPECT_EQ(center->GetNotifyCommunicator(0), partners[2]);
  EXPECT_EQ(center->GetNotifyCommunicator(13), partners[0]);
  EXPECT_THROW(center->GetNotifyCommunicator(14), EListError);
  // One less than the 14 links: partner 0 came back through AddNotify, which does not restore its
  // subscription.
  EXPECT_EQ(center->GetEventNotifyCount(), 13);
  EXPECT_EQ(center->GetEventNotifyCommunicator(12), partners[38]);
  log.clear();
  center->SendNotify(center.get(), kwopDataChange);
  EXPECT_EQ(log, expected);
  log.clear();
  center->SendEventNotify(center.get(), 5, nullptr);
  EXPECT_EQ(log.size(), 13u);
  for (TProbe* p : partners)
    if (p) p->Free();
  EXPECT_EQ(center->GetNotifyCommunicatorCount(), 0);
}

// Four calls, two reports. A report needs at least one state that is really added or removed; the
// last call qualifies through kwpcLoading alone.
TEST_F(Communicator, DesignStatesReportOnlyRealChanges) {
  TOwned<TProbe> p(Probe(u"p"));
  p->DSInclude({kwpcDesigning, kwpcLoading});
  p->DSInclude({kwpcDesigning});  // nothing new
  p->DSExclude({kwpcPasting});    // nothing shared
  p->DSExclude({kwpcLoading, kwpcPasting});
  ASSERT_EQ(p->Changes.size(), 2u);
  EXPECT_EQ(p->Changes[1], (TkwDesignStates{kwpcLoading, kwpcPasting}));  // the argument, not the difference
  EXPECT_EQ(p->DesignState(), TkwDesignStates{kwpcDesigning});
}

TEST_F(Communicator, RenameFollowsTheDefaultUserNameAndSendsEvent111) {
  TkwLabel* label = Label(u"kwLabel1");
  // The default user name is the component name without its kw prefix.
  EXPECT_EQ(label->UserName(), u"Label1");
  TOwned<TProbe> sub(Probe(u"sub"));
  sub->SetEventNotifies(Ids({111}));
  label->AddEventNotify(sub.get());
  label->SetName(u"kwLabel7");
  EXPECT_EQ(label->UserName(), u"Label7");
  EXPECT_EQ(log, (std::vector<String>{u"sub:3", u"sub"}));  // the user-name notice, then the event

  label->SetUserName(u"Total");  // a user name of its own no longer follows the component name
  label->SetName(u"kwLabel8");
  EXPECT_EQ(label->UserName(), u"Total");

  TkwLabel* loading = Label(u"kwLabel2");
  log.clear();
  loading->AddEventNotify(sub.get());
  // While loading, a rename touches neither the user name nor the subscribers: no notice and no
  // event.
  loading->SetLoadingForTest(true);
  loading->SetName(u"kwLabel3");
  EXPECT_EQ(loading->UserName(), u"Label2");
  EXPECT_TRUE(log.empty());
  loading->DSInclude({kwpcPasting});  // pasting sends the event even while loading
  loading->SetName(u"kwLabel4");
  EXPECT_EQ(loading->UserName(), u"Label2");  // no longer follows: it was left at Label2
  EXPECT_EQ(log, std::vector<String>{u"sub"});
  loading->SetLoadingForTest(false);

  EXPECT_THROW(label->SetName(u"kwLabel4"), EComponentError);  // duplicate: nothing changes
  EXPECT_EQ(label->Name(), u"kwLabel8");
}

// A value that is taken gets a number if it does not already end in one: Label becomes Label2, as
// Label1 is taken too. Label1 itself is refused, and so are values that are not identifiers.
// Clashes ignore case, but an object may change the case of its own name, as extra shows.
TEST_F(Communicator, SetUserNameKeepsNamesValidAndUnique) {
  Label(u"kwLabel1", u"Label");
  Label(u"kwLabel2", u"Label1");
  TkwLabel* x = Label(u"kwLabel3", u"Extra");
  struct Case {
    const char16_t* value;
    const char16_t* result;
  };
  const Case cases[] = {
      {u"Label", u"Label2"}, {u"Label1", u"Extra"}, {u"1abc", u"Extra"},  {u"a.b", u"Extra"},
      {u"LABEL1", u"Extra"}, {u"extra", u"extra"},  {u"Other", u"Other"},
  };
  for (const Case& c : cases) {
    // Starts each case from the same name, so a refused value shows as Extra.
    x->SetUserName(u"Extra");
    x->SetUserName(c.value);
    EXPECT_EQ(x->UserName(), c.result) << UTF8Encode(c.value);
  }
  Label(u"kwLabel4", u"Total0");
  x->SetUserName(u"Total0");
  // A final 0 does not lead to refusal as the 1 in Label1 does; the number 1 is appended to the
  // whole of Total0.
  EXPECT_EQ(x->UserName(), u"Total01");
  EXPECT_EQ(x->FindUserObject(u"LABEL1"), owner->Components(1));
  EXPECT_EQ(x->FindUserObject(u"Nobody"), nullptr);
}

// Subscribers to the hub cannot count on pairs: a clash is found after the before-change notice,
// so that one may come without an after-change notice. Partners hear operation 3 only when the
// name has really changed.
TEST_F(Communicator, SetUserNameNoticesAndTheRefusalKeptAsItIs) {
  TOwned<TkwDesignEventHub> hub(NewObject<TkwDesignEventHub>(nullptr));
  Label(u"kwLabel1", u"Label1");
  TkwLabel* x = Label(u"kwLabel2", u"Other");
  x->SetDesignEventHub(hub.get());
  TOwned<TProbe> watcher(Probe(u"w"));
  x->AddNotify(watcher.get());

  struct TCounter : TObject {
    int before = 0, after = 0;
    void Before(TObject*, TObject*) { ++before; }
    void After(TObject*, TObject*) { ++after; }
  };
  TOwned<TCounter> counter(NewObject<TCounter>());
  hub->ComponentEvents()->mcBeforePropertyChange()->AddNotify(MakeMethod<&TCounter::Before>(counter.get()));
  hub->ComponentEvents()->mcAfterPropertyChange()->AddNotify(MakeMethod<&TCounter::After>(counter.get()));

  x->SetUserName(u"1abc");  // not an identifier: not even the before-change notice
  EXPECT_EQ(counter->before, 0);
  x->SetUserName(u"Label1");  // taken and ending in a digit: refused after the before-change notice
  EXPECT_EQ(counter->before, 1);
  EXPECT_EQ(counter->after, 0);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(x->UserName(), u"Other");
  x->SetUserName(u"Fine");
  EXPECT_EQ(counter->before, 2);
  EXPECT_EQ(counter->after, 1);
  EXPECT_EQ(log, std::vector<String>{u"w:3"});
  // The parameter object keeps the last change, so it can still be read after the notices are
  // over.
  EXPECT_EQ(hub->ComponentEvents()->PropertyChangeEventParams()->PropertyName(), u"UserName");
  EXPECT_EQ(hub->ComponentEvents()->PropertyChangeEventParams()->Component(), x);
  // x belongs to the fixture and outlives the hub, so it is detached here.
  x->SetDesignEventHub(nullptr);
}

TEST_F(Communicator, UniqueUserNamesStepPastHandGivenNames) {
  Label(u"kwLabel1", u"Label1");  // the component name kwLabel1 does not hold the number 1 for Label
  auto* fresh = NewObject<TkwLabel>(owner.get());
  EXPECT_EQ(fresh->GetUniqueUserName(fresh), u"Label2");
  EXPECT_EQ(fresh->GetValidName(fresh), u"kwLabel2");

  TOwned<TComponent> other(NewObject<TComponent>(nullptr));
  // Neither a nor b gets a component name, so only user names can clash with the arriving label.
  auto* a = NewObject<TkwLabel>(other.get());
  a->SetUserName(u"Label");
  auto* b = NewObject<TkwLabel>(other.get());
  b->SetUserName(u"Label1");
  auto* moving = Label(u"kwLabelM", u"Label");
  moving->ChangeOwner(other.get());
  EXPECT_EQ(moving->Owner(), other.get());
  // Label and Label1 are both taken in the new owner, so the move picks the next free number
  // instead of failing.
  EXPECT_EQ(moving->UserName(), u"Label2");
  auto* keeps = Label(u"kwLabelK", u"Unique");
  keeps->ChangeOwner(other.get());
  EXPECT_EQ(keeps->UserName(), u"Unique");
}

// A clash of component names makes the move fail, unlike a clash of user names, which is settled
// by renumbering. After the error the old user name must still be there too, not one already
// adjusted for the new owner.
TEST_F(Communicator, ChangeOwnerRefusedLeavesTheComponentWhereItWas) {
  TOwned<TComponent> other(NewObject<TComponent>(nullptr));
  auto* clash = NewObject<TkwLabel>(other.get());
  clash->SetName(u"kwLabel1");
  clash->SetUserName(u"Label1");
  TkwLabel* label = Label(u"kwLabel1", u"Label1");
  EXPECT_THROW(label->ChangeOwner(other.get()), EComponentError);
  EXPECT_EQ(label->Owner(), owner.get());
  EXPECT_EQ(label->UserName(), u"Label1");
  label->ChangeOwner(nullptr);
  EXPECT_EQ(label->Owner(), nullptr);
  // Without an owner nobody else frees it.
  label->Free();
}

// Loaded fills in a missing user name and does not replace one that exists. The blank label is
// renamed while loading, so it has none until Loaded derives Label6 from kwLabel6.
TEST_F(Communicator, LoadedGivesPublishingClassesAUserName) {
  TkwLabel* label = Label(u"kwLabel5");
  label->SetUserName(u"Keep");
  label->Loaded();
  EXPECT_EQ(label->UserName(), u"Keep");
  auto* blank = NewObject<TkwLabel>(owner.get());
  blank->SetLoadingForTest(true);
  blank->SetName(u"kwLabel6");
  blank->SetLoadingForTest(false);
  EXPECT_EQ(blank->UserName(), u"");
  blank->Loaded();
  EXPECT_EQ(blank->UserName(), u"Label6");
  TProbe* plain = Probe(u"plain", owner.get());
  plain->Loaded();
  EXPECT_EQ(plain->UserName(), u"");
}

// The child has neither an owner nor a hub, so what it finds can only come through its parent. The
// name search ignores case.
TEST_F(Communicator, ParentCommunicatorDecidesHubSearchAndFormDesigner) {
  TOwned<TkwDesignEventHub> hub(NewObject<TkwDesignEventHub>(nullptr));
  TkwLabel* parent = Label(u"kwLabel1", u"Parent");
  auto* child = NewObject<TChildComm>(nullptr);
  child->ParentComm = parent;
  parent->SetDesignEventHub(hub.get());
  EXPECT_EQ(child->GetDesignEventHub(), hub.get());
  EXPECT_EQ(child->FindUserObject(u"parent"), parent);  // searched in the parent's owner
  hub.reset();
  EXPECT_EQ(parent->DesignEventHub(), nullptr);  // the freed hub told its partner
  child->Free();
}

TEST_F(Communicator, DesignEventHubMustBeAHub) {
  TOwned<TProbe> p(Probe(u"p")), plain(Probe(u"plain"));
  p->SetDesignEventHub(nullptr);
  EXPECT_EQ(p->NotifyCommunicatorCount(), 0);
  // Caught by hand because the message is compared as well as the type.
  try {
    p->SetDesignEventHub(plain.get());
    FAIL() << "no error";
  } catch (const EQuillaryError& e) {
    EXPECT_EQ(e.Message(), u"TkwCommunicator.SetDesignEventHub: Value must be of type TkwDesignEventHub");
  }
  EXPECT_EQ(p->DesignEventHub(), nullptr);
  TOwned<TkwDesignEventHub> h1(NewObject<TkwDesignEventHub>(nullptr)),
      h2(NewObject<TkwDesignEventHub>(nullptr));
  p->SetDesignEventHub(h1.get());
  // Switching hubs must undo the link to the old one, or h1 would go on counting p as a partner.
  p->SetDesignEventHub(h2.get());
  EXPECT_EQ(h1->NotifyCommunicatorCount(), 0);
  EXPECT_EQ(h2->GetNotifyCommunicator(0), p.get());
  p->SendDesignMessage(1130, 0, nullptr);  // an unrouted message is harmless
}

// An unsupported interface sets the result to null. Both counting calls answer -1, so holding an
// interface does not keep the object alive.
TEST_F(Communicator, InterfaceWithoutCounting) {
  TOwned<TProbe> p(Probe(u"p"));
  void* obj = nullptr;
  EXPECT_EQ(p->QueryInterface(IInterface::IID, &obj), S_OK);
  EXPECT_EQ(obj, static_cast<IInterface*>(p.get()));
  EXPECT_EQ(p->QueryInterface(IkwHelp2::IID, &obj), E_NOINTERFACE);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(p->_AddRef(), -1);
  EXPECT_EQ(p->_Release(), -1);
}

class TFakeFormDesigner : public TkwFormDesigner {
  QUILLARY_CLASS(TFakeFormDesigner, TkwFormDesigner)
 public:
  // Borrowed, and to be set before use, because both lookups go straight through it.
  TComponent* Form = nullptr;
  bool GetActive() override { return true; }
  void GetComponentNames(TComponentClass aClass, TGetStrProc Proc) override {
    for (Integer i = 0; i < Form->ComponentCount(); ++i)
      if (Form->Components(i)->InheritsFrom(aClass)) Proc(Form->Components(i)->Name());
  }
  TComponent* GetComponent(const String& Name) override { return Form->FindComponent(Name); }

 protected:
  ~TFakeFormDesigner() override = default;
};

// Counts references but does not delete itself at zero, so it can live on the stack. It must then
// outlive whatever still holds it.
class TFakeComponentDesigner : public IkwComponentDesigner {
 public:
  TkwFormDesigner* Designer = nullptr;
  int Refs = 0;
  HRESULT QueryInterface(const TGUID&, void**) override { return E_NOINTERFACE; }
  Integer _AddRef() override { return ++Refs; }
  Integer _Release() override { return --Refs; }
  void ChildPropertyChanged() override {}
  TkwFormDesigner* GetFormDesignerObject() override { return Designer; }
};

// The label takes one reference and gives it back when freed. The child has no designer and
// reaches the form designer through its parent, so it is freed before the label it points to.
TEST_F(Communicator, ComponentDesignerIsHeldAndGivesTheFormDesigner) {
  TOwned<TFakeFormDesigner> form(NewObject<TFakeFormDesigner>());
  form->Form = owner.get();
  TFakeComponentDesigner designer;
  designer.Designer = form.get();
  TkwLabel* label = Label(u"kwLabel1");
  label->SetComponentDesigner(&designer);
  EXPECT_EQ(designer.Refs, 1);
  EXPECT_EQ(label->FormDesigner(), form.get());
  auto* child = NewObject<TChildComm>(nullptr);
  child->ParentComm = label;
  EXPECT_EQ(child->FormDesigner(), form.get());
  child->Free();
  label->Free();
  EXPECT_EQ(designer.Refs, 0);
}

TEST_F(Communicator, PickListOffersCommunicatorsOfOneClass) {
  TkwLabel* a = Label(u"kwLabel1", u"Alpha");
  Label(u"kwLabel2", u"Beta");
  TProbe* other = Probe(u"other", owner.get());
  TOwned<TComponent> module(NewObject<TComponent>(nullptr));
  auto* m = NewObject<TkwLabel>(module.get());
  m->SetUserName(u"Gamma");
  AddDataModule(module.get());

  // The probe serves just as the starting point and is not a TkwLabel, so it is not offered. Names
  // come from its owner first, then from the registered data modules, each ending in a line break.
  TOwned<TkwCommunicatorPickList> list(new TkwCommunicatorPickList(other, &TkwLabel::StaticClass()));
  EXPECT_EQ(list->Text(), u"Alpha\r\nBeta\r\nGamma\r\n");
  EXPECT_EQ(list->GetComponentForName(u"GAMMA"), m);
  EXPECT_EQ(list->GetComponentForName(u"Delta"), nullptr);
  module.reset();  // a freed module leaves the registered list
  EXPECT_EQ(DataModuleCount(), 0);
  // Rebuilds the list, which drops from three names to two now that Gamma is gone.
  list->Refresh();
  EXPECT_EQ(list->Count(), 2);

  // With a form designer the names come from it.
  TOwned<TComponent> form(NewObject<TComponent>(nullptr));
  auto* onForm = NewObject<TkwLabel>(form.get());
  onForm->SetName(u"kwLabel9");
  TOwned<TFakeFormDesigner> fd(NewObject<TFakeFormDesigner>());
  fd->Form = form.get();
  TFakeComponentDesigner cd;
  cd.Designer = fd.get();
  a->SetComponentDesigner(&cd);
  // The label now has a form designer, so its own owner's Alpha and Beta are no longer offered.
  // The designer supplies the component name kwLabel9, and the list shows the user name Label9.
  list->SetParent(a);
  EXPECT_EQ(list->Text(), u"Label9\r\n");
  // The label lives on in the fixture while cd ends with this test, so the reference has to be
  // dropped here.
  a->SetComponentDesigner(nullptr);
  list->SetParent(nullptr);
  EXPECT_EQ(list->Count(), 0);
}

}  // namespace
}  // namespace quillary

namespace quillary {
namespace {

TEST_F(Communicator, TypeClassExposesUserName) {
  TvqRTTIClass rtti = TvqRTTIClassRegistry::GetRTTIClass(&TkwLabel::StaticClass());
  ASSERT_EQ(rtti, TvqTkwCommunicatorRTTI::Class());
  TvqPropRec rec;
  // Property names are matched without regard to case.
  ASSERT_TRUE(rtti->GetPropRec(&TkwLabel::StaticClass(), u"username", rec));
  EXPECT_EQ(rec.DataType, daString);
  EXPECT_FALSE(rec.IsReadOnly);
  EXPECT_TRUE(rtti->GetPropRec(&TkwLabel::StaticClass(), u"Owner", rec));  // inherited members stay

  // Ends in a digit so that a clash is refused; a name such as Taken would be numbered and
  // accepted instead.
  Label(u"kwLabel1", u"Taken1");
  TkwLabel* label = Label(u"kwLabel2", u"Mine");
  String value;
  ASSERT_TRUE(rtti->GetPropValue(label, u"USERNAME", &value));
  EXPECT_EQ(value, u"Mine");
  const String wanted = u"Total";
  // The value is passed by address. The result alone does not tell whether the name changed, so it
  // is read back.
  EXPECT_TRUE(rtti->SetPropValue(label, u"UserName", &wanted));
  EXPECT_EQ(label->UserName(), u"Total");
  const String taken = u"Taken1";
  EXPECT_TRUE(rtti->SetPropValue(label, u"UserName", &taken));  // refused, still True
  EXPECT_EQ(label->UserName(), u"Total");
}

}  // namespace
}  // namespace quillary
