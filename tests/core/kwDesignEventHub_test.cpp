/*
 * Checks the designer side of the core library in two groups of tests. The first subscribes a
 * named tap to the events of a design event hub, sends numbered messages to it and compares the
 * names logged, in firing order. Messages enter directly through DesignEventNotify or by way of a
 * communicator attached to the hub, and two tests destroy the hub while messages are under way.
 * The second group covers the registered form designer class, the registered help provider and a
 * list that tells subscribers about changes. Those two registrations outlast a test, so the tests
 * set them back to null.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/corelib.h"

namespace quillary {

// Stand-ins for the report library's report classes, registered by name as it does.
class TkwCustomReport : public TkwCommunicator {
  // Only TkwReport gets registered, yet an object of this parent class must count as a report for
  // message 1124, as ReportClassTests shows.
  QUILLARY_CLASS(TkwCustomReport, TkwCommunicator)
 public:
  using TkwCommunicator::TkwCommunicator;

 protected:
  // Being protected, the destructor keeps outside code from deleting a report directly or creating
  // one on the stack; the tests hold reports in TOwned.
  ~TkwCustomReport() override = default;
};

class TkwReport : public TkwCustomReport {
  QUILLARY_CLASS(TkwReport, TkwCustomReport)
 public:
  using TkwCustomReport::TkwCustomReport;

 protected:
  ~TkwReport() override = default;
};

// Records the name of the event it is subscribed to.
class TTap : public TObject {
  QUILLARY_CLASS(TTap, TObject)
 public:
  String Name;
  // Both vectors belong to the fixture. They must be set before the first event arrives, because
  // Handle uses them without a null check.
  std::vector<String>* Log = nullptr;
  std::vector<TObject*>* Params = nullptr;
  // Appends to both vectors in step, so log[i] and params[i] describe the same call.
  void Handle(TObject* Sender, TObject* aParameters) {
    Log->push_back(Name);
    Params->push_back(aParameters);
  }
};

namespace {

class DesignEventHub : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order of declaration, which would free the taps before the
  // hub. TearDown therefore resets the hub itself.
  TOwned<TkwDesignEventHub> hub{NewObject<TkwDesignEventHub>(nullptr)};
  std::vector<String> log;
  std::vector<TObject*> params;
  std::vector<TOwned<TTap>> taps;

  // Gives the new tap to taps before subscribing it, so it has an owner that outlives the
  // subscription. When taps grows, the owners move but the tap objects stay where they are, so the
  // methods bound to them remain valid.
  void Tap(const String& aName, TkwMulticastEvent* aEvent) {
    auto* t = NewObject<TTap>();
    t->Name = aName;
    t->Log = &log;
    t->Params = &params;
    taps.emplace_back(t);
    aEvent->AddNotify(MakeMethod<&TTap::Handle>(t));
  }

  void SetUp() override {
    auto* b = hub->BandEvents();
    auto* c = hub->ComponentEvents();
    auto* r = hub->ReportEvents();
    auto* e = hub->EndUserEvents();
    // The prefix keeps events of the same name apart in the log: Destroy exists in the band,
    // component and report groups.
    const std::pair<const char16_t*, TkwMulticastEvent*> events[] = {
        {u"band.Add", b->mcAdd()},
        {u"band.DesignControlCreate", b->mcDesignControlCreate()},
        {u"band.Destroy", b->mcDestroy()},
        {u"band.HeightChange", b->mcHeightChange()},
        {u"band.Remove", b->mcRemove()},
        {u"comp.Add", c->mcAdd()},
        {u"comp.AfterPropertyChange", c->mcAfterPropertyChange()},
        {u"comp.BeforePropertyChange", c->mcBeforePropertyChange()},
        {u"comp.DataPipelineChange", c->mcDataPipelineChange()},
        {u"comp.DesignControlCreate", c->mcDesignControlCreate()},
        {u"comp.Destroy", c->mcDestroy()},
        {u"comp.NameChange", c->mcNameChange()},
        {u"comp.Remove", c->mcRemove()},
        {u"comp.Update", c->mcUpdate()},
        {u"comp.ZOrderChange", c->mcZOrderChange()},
        {u"report.Add", r->mcAdd()},
        {u"report.AddSubreport", r->mcAddSubreport()},
        {u"report.BeginUpdate", r->mcBeginUpdate()},
        {u"report.CaptionChange", r->mcCaptionChange()},
        {u"report.Destroy", r->mcDestroy()},
        {u"report.EndUpdate", r->mcEndUpdate()},
        {u"report.LanguageChange", r->mcLanguageChange()},
        {u"report.LayoutChange", r->mcLayoutChange()},
        {u"report.LoadEnd", r->mcLoadEnd()},
        {u"report.LoadStart", r->mcLoadStart()},
        {u"report.NameChange", r->mcNameChange()},
        {u"report.NewEnd", r->mcNewEnd()},
        {u"report.NewStart", r->mcNewStart()},
        {u"report.Remove", r->mcRemove()},
        {u"report.RemoveSubreport", r->mcRemoveSubreport()},
        {u"report.SaveStart", r->mcSaveStart()},
        {u"report.UnitsChange", r->mcUnitsChange()},
        {u"endUser.DestroyComponent", e->mcDestroyComponent()},
        {u"endUser.GetDisplayFormats", e->mcGetDisplayFormats()},
        {u"endUser.ReportDestroy", e->mcReportDestroy()},
    };
    for (auto& [name, ev] : events) Tap(name, ev);
    // The hub's choice between report and component events depends on this registration;
    // ReportClassTests shows the outcome changing once it is undone.
    RegisterClass(TkwReport::StaticClass());
  }
  void TearDown() override {
    // Keeps the registration from reaching later tests. After ReportClassTests this is the second
    // call for the same class, so it must be tolerated when the class is already gone.
    UnRegisterClass(TkwReport::StaticClass());
    hub.reset();  // before the taps: plain objects do not tell the events they are freed
  }

  // Clears the records first, so the result holds just the events of this message. The log is
  // returned as a copy, while params stays filled for the caller to inspect until the next call.
  std::vector<String> Send(Cardinal aId, TObject* aParams) {
    log.clear();
    params.clear();
    hub->DesignEventNotify(aId, aParams);
    return log;
  }
};

using Names = std::vector<String>;

TEST_F(DesignEventHub, EachMessageReachesItsGroup) {
  // A communicator that is not a report, so ids that depend on the class take their other branch:
  // 1124 gives comp.NameChange here, not report.NameChange.
  TOwned<TkwCommunicator> obj(NewObject<TkwCommunicator>(nullptr));
  // Lists are compared with their order, so 1128 must reach the component group before the
  // end-user group. The empty lists check that ids in the gaps, such as 1130, just outside the
  // used ones, 1123 and 1157, and 0 raise none of the tapped events.
  const std::pair<Cardinal, Names> table[] = {
      {1124, {u"comp.NameChange"}},
      {1125, {u"band.HeightChange"}},
      {1126, {u"report.Destroy"}},
      {1127, {u"report.LayoutChange"}},
      {1128, {u"comp.Destroy", u"endUser.DestroyComponent"}},
      {1129, {u"report.UnitsChange"}},
      {1131, {u"comp.AfterPropertyChange"}},
      {1132, {u"comp.DataPipelineChange"}},
      {1134, {u"report.LanguageChange"}},
      {1135, {u"endUser.GetDisplayFormats"}},
      {1136, {u"comp.DesignControlCreate"}},
      {1137, {u"band.DesignControlCreate"}},
      {1138, {u"band.Add"}},
      {1139, {u"band.Remove"}},
      {1140, {u"band.Destroy"}},
      {1142, {u"report.AddSubreport"}},
      {1143, {u"report.RemoveSubreport"}},
      {1145, {u"report.CaptionChange"}},
      {1146, {u"report.LoadStart"}},
      {1147, {u"report.LoadEnd"}},
      {1148, {u"report.BeginUpdate"}},
      {1149, {u"report.EndUpdate"}},
      {1151, {u"comp.Add"}},
      {1152, {u"comp.Remove"}},
      {1153, {u"comp.Update"}},
      {1154, {u"report.NewStart"}},
      {1155, {u"report.NewEnd"}},
      {1156, {u"report.SaveStart"}},
      {1123, {}},
      {1130, {}},
      {1133, {}},
      {1141, {}},
      {1144, {}},
      {1150, {}},
      {1157, {}},
      {0, {}},
  };
  for (const auto& [id, expected] : table) {
    EXPECT_EQ(Send(id, obj.get()), expected) << id;
    // Runs once per event raised, so for 1128 it checks that both receivers got the very object
    // that was sent.
    for (TObject* p : params) EXPECT_EQ(p, obj.get()) << id;
  }
}

TEST_F(DesignEventHub, ReportClassTests) {
  TOwned<TkwReport> report(NewObject<TkwReport>(nullptr));
  TOwned<TkwCustomReport> custom(NewObject<TkwCustomReport>(nullptr));
  TOwned<TkwCommunicator> sub(NewObject<TkwCommunicator>(nullptr));
  struct Case {
    Cardinal id;
    TObject* p;
    Names expected;
  };
  // The same id leads to different events depending on the parameter's class. With 1142 a report
  // gives report.Add, while a plain communicator or null gives report.AddSubreport. With 1126 a
  // report adds endUser.ReportDestroy after report.Destroy, and null gives the first event alone.
  const Case cases[] = {
      {1124, custom.get(), {u"report.NameChange"}},  // descends from the report class's parent
      {1124, report.get(), {u"report.NameChange"}},
      {1124, sub.get(), {u"comp.NameChange"}},
      {1124, nullptr, {u"comp.NameChange"}},
      {1126, report.get(), {u"report.Destroy", u"endUser.ReportDestroy"}},
      {1126, nullptr, {u"report.Destroy"}},
      {1142, report.get(), {u"report.Add"}},
      {1142, sub.get(), {u"report.AddSubreport"}},
      {1142, nullptr, {u"report.AddSubreport"}},
      {1143, report.get(), {u"report.Remove"}},
      {1143, nullptr, {u"report.RemoveSubreport"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Send(c.id, c.p), c.expected) << c.id;
  // Without the registration even a real TkwReport is no longer recognised, and 1142 falls back to
  // the subreport event. This must follow the table, whose cases need the class registered.
  UnRegisterClass(TkwReport::StaticClass());
  EXPECT_EQ(Send(1124, custom.get()), Names{u"comp.NameChange"});
  EXPECT_EQ(Send(1142, report.get()), Names{u"report.AddSubreport"});
}

// Sends a design message to the hub that owns it while that hub is being destroyed.
class TLateSender : public TkwCommunicator {
  QUILLARY_CLASS(TLateSender, TkwCommunicator)
 public:
  using TkwCommunicator::TkwCommunicator;
  TkwDesignEventHub* Hub = nullptr;
  // Tries three ways into the hub: a direct call, a property change and a message through the
  // sender's own link. The inherited step comes last, so the base class has not begun its part of
  // the destruction when the calls are made.
  void BeforeDestruction() override {
    Hub->DesignEventNotify(1128, this);
    BeforePropertyChange(u"Left");
    SendDesignMessage(1125, 0, nullptr);
    TkwCommunicator::BeforeDestruction();
  }

 protected:
  ~TLateSender() override = default;
};

// Announces a property change when told of a removal, before its hub field is cleared.
class TEarlyNotice : public TkwCommunicator {
  QUILLARY_CLASS(TEarlyNotice, TkwCommunicator)
 public:
  using TkwCommunicator::TkwCommunicator;
  // The order matters: after the inherited call the link to the hub would be cleared, and the two
  // announcements would no longer put the hub to the test.
  void Notify(TkwCommunicator* aCommunicator, TkwOperationType aOperation) override {
    BeforePropertyChange(u"Hub");
    AfterPropertyChange();
    TkwCommunicator::Notify(aCommunicator, aOperation);
  }

 protected:
  ~TEarlyNotice() override = default;
};

TEST_F(DesignEventHub, NothingFiresWhileTheHubIsDestroyed) {
  TOwned<TEarlyNotice> early(NewObject<TEarlyNotice>(nullptr));
  early->SetDesignEventHub(hub.get());
  // The hub owns the sender, so resetting the hub also frees the sender and runs its
  // BeforeDestruction. The raw pointer must not be used after that. The early object has no owner
  // and is merely attached, so it outlives the hub and hears of the removal through Notify.
  auto* sender = NewObject<TLateSender>(hub.get());
  sender->Hub = hub.get();
  sender->SetDesignEventHub(hub.get());
  // Discards anything logged while the objects were being attached.
  log.clear();
  hub.reset();
  // The taps are still alive at this point, so an empty log means that the hub kept silent, not
  // that the listeners had gone.
  EXPECT_TRUE(log.empty());
}

TEST_F(DesignEventHub, PropertyChangesShareOneParameterObject) {
  TOwned<TkwCommunicator> obj(NewObject<TkwCommunicator>(nullptr));
  obj->SetDesignEventHub(hub.get());
  log.clear();
  obj->BeforePropertyChange(u"Left");
  obj->BeforePropertyChange(u"Top");
  obj->PropertyChange();
  EXPECT_EQ(log,
            (Names{u"comp.BeforePropertyChange", u"comp.BeforePropertyChange", u"comp.AfterPropertyChange"}));
  ASSERT_EQ(params.size(), 3u);
  // Both notices carry one object, which the second call has rewritten. By now it says Top, so a
  // handler that needs the name Left has to copy it during its own call.
  EXPECT_EQ(params[0], params[1]);
  EXPECT_EQ(params[2], nullptr);
  auto* shared = As<TkwPropertyChangeEventParams>(params[0]);
  EXPECT_EQ(shared->PropertyName(), u"Top");
  EXPECT_EQ(shared->Component(), obj.get());
  log.clear();
  // The 99 does not affect which events are raised: they are the same two that a direct 1128
  // gives.
  obj->SendDesignMessage(1128, 99, obj.get());
  EXPECT_EQ(log, (Names{u"comp.Destroy", u"endUser.DestroyComponent"}));
}

TEST_F(DesignEventHub, AHandlerMayFreeTheHubBetweenTwoEvents) {
  struct TKiller : TObject {
    // Points at the fixture's owner rather than at the hub, so Kill also leaves the fixture's
    // member null and TearDown has nothing left to free.
    TOwned<TkwDesignEventHub>* Hub;
    void Kill(TObject*, TObject*) { Hub->reset(); }
  };
  TOwned<TKiller> killer(NewObject<TKiller>());
  killer->Hub = &hub;
  hub->ComponentEvents()->mcDestroy()->AddNotify(MakeMethod<&TKiller::Kill>(killer.get()));
  TOwned<TkwCommunicator> obj(NewObject<TkwCommunicator>(nullptr));
  obj->SetDesignEventHub(hub.get());
  obj->SendDesignMessage(1128, 0, obj.get());
  EXPECT_EQ(hub, nullptr);
  EXPECT_EQ(obj->DesignEventHub(), nullptr);
  // Message 1128 normally raises two events. Kill frees the hub during the first one, so
  // endUser.DestroyComponent must not follow, and sending must not touch the hub again.
  EXPECT_EQ(log, Names{u"comp.Destroy"});
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Designer contracts

class TPartialDesigner : public TkwFormDesigner {
  QUILLARY_CLASS(TPartialDesigner, TkwFormDesigner)
 public:
  // The sole operation implemented here, which is why the others called in the test raise
  // EAbstractError.
  bool GetActive() override { return true; }

 protected:
  ~TPartialDesigner() override = default;
};

class THelpProvider : public TObject, public IkwHelp2 {
  QUILLARY_CLASS(THelpProvider, TObject)
 public:
  // Static because the manager creates the provider from its class reference; the test needs to
  // see the results without making an instance itself.
  static inline std::vector<String> Shown;
  static inline int Alive = 0;
  THelpProvider() { ++Alive; }
  // The cast matters: the interface is a second base, so its address can differ from that of the
  // object.
  HRESULT QueryInterface(const TGUID& aIID, void** aObj) override {
    if (aIID == IkwHelp2::IID) {
      *aObj = static_cast<IkwHelp2*>(this);
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  // Returning -1 without counting means that interface references do not control the lifetime;
  // ReleaseIHelp2 ends it in the test.
  Integer _AddRef() override { return -1; }
  Integer _Release() override { return -1; }
  void ShowTopicHelp(const String& aKeyword) override { Shown.push_back(aKeyword); }

 protected:
  ~THelpProvider() override { --Alive; }
};

class TNotHelp : public TObject {
  QUILLARY_CLASS(TNotHelp, TObject)
};

namespace {

TEST(DesignerInterfaces, FormDesignerClassAndAbstractOperations) {
  EXPECT_EQ(kwGetFormDesignerClass(), nullptr);
  kwRegisterFormDesignerClass(&TPartialDesigner::StaticClass());
  TOwned<TkwFormDesigner> designer(TkwFormDesigner::Create(kwGetFormDesignerClass(), nullptr));
  // The designer already exists and no longer needs the registration, so it is withdrawn before
  // the checks that expect exceptions.
  kwRegisterFormDesignerClass(nullptr);
  EXPECT_TRUE(designer->Active());
  designer->SetDesigner(nullptr);
  Pointer address = nullptr;
  EXPECT_THROW(designer->Modified(), EAbstractError);
  EXPECT_THROW(designer->GetComponent(u"x"), EAbstractError);
  EXPECT_THROW(designer->GetMethodAddress(nullptr, u"x", address), EAbstractError);
  EXPECT_THROW(designer->UniqueName(u"x"), EAbstractError);
  // Create checks the class it is given: one that does not descend from the form designer raises
  // EInvalidCast.
  EXPECT_THROW(TkwFormDesigner::Create(&TNotHelp::StaticClass(), nullptr), EInvalidCast);
}

TEST(DesignerInterfaces, HelpProvider) {
  // With no provider registered the request passes quietly.
  TkwHelp2::DisplayTopicFromKeyword(u"nothing registered");
  EXPECT_EQ(TkwHelp2Manager::IHelp2(), nullptr);

  // Registering an unsuitable class succeeds; the error comes when the interface is first asked
  // for.
  TkwHelp2Manager::RegisterIHelp2(&TNotHelp::StaticClass());
  EXPECT_THROW(TkwHelp2Manager::IHelp2(), EIntfCastError);

  TkwHelp2Manager::RegisterIHelp2(&THelpProvider::StaticClass());
  IkwHelp2* help = TkwHelp2Manager::IHelp2();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(TkwHelp2Manager::IHelp2(), help);  // one instance, kept
  TkwHelp2::DisplayTopicFromKeyword(u"Borders");
  EXPECT_EQ(THelpProvider::Shown, std::vector<String>{u"Borders"});
  EXPECT_EQ(THelpProvider::Alive, 1);
  TkwHelp2Manager::ReleaseIHelp2();
  EXPECT_EQ(THelpProvider::Alive, 0);
  TkwHelp2Manager::RegisterIHelp2(nullptr);
}

TEST(DesignerInterfaces, RegistrationListTellsSubscribersInOrder) {
  // Collects the names of the subscribers told, in order, across the whole test.
  std::vector<String> heard;
  struct TEar : TObject {
    std::vector<String>* Heard;
    String Name;
    void Changed(TObject*) { Heard->push_back(Name); }
  };
  TOwned<TkwRegList> list(new TkwRegList());
  int changes = 0;
  struct TCount : TObject {
    int* N;
    void Changed(TObject*) { ++*N; }
  };
  TOwned<TCount> count(NewObject<TCount>());
  count->N = &changes;
  list->SetOnChange(MakeMethod<&TCount::Changed>(count.get()));
  TOwned<TEar> ears[2] = {TOwned<TEar>(NewObject<TEar>()), TOwned<TEar>(NewObject<TEar>())};
  TOwned<TkwRegListSubscriber> subs[2] = {TOwned<TkwRegListSubscriber>(NewObject<TkwRegListSubscriber>()),
                                          TOwned<TkwRegListSubscriber>(NewObject<TkwRegListSubscriber>())};
  for (int i = 0; i < 2; ++i) {
    ears[i]->Heard = &heard;
    ears[i]->Name = i == 0 ? u"first" : u"second";
    subs[i]->SetOnListChanged(MakeMethod<&TEar::Changed>(ears[i].get()));
    list->AddNotify(subs[i].get());
  }
  list->AddNotify(subs[0].get());  // twice: still told once per change
  EXPECT_EQ(list->AddObject(u"Item", nullptr), 0);
  EXPECT_EQ(heard, (std::vector<String>{u"first", u"second"}));
  // The count of OnChange calls per addition is left open; at least one is required.
  EXPECT_GE(changes, 1);
  list->Delete(0);
  // Two subscribers and two changes, the addition and the deletion, make four entries.
  EXPECT_EQ(heard.size(), 4u);
  list->RemoveNotify(subs[0].get());
  // Removing a subscriber a second time must do no harm and must not take the other one out.
  list->RemoveNotify(subs[0].get());
  list->RemoveNotify(subs[1].get());
  EXPECT_EQ(list->NotifyCount(), 0);
  list->AddObject(u"Item", nullptr);
  EXPECT_EQ(heard.size(), 4u);
}

}  // namespace
}  // namespace quillary
