/*
 * Builds small report trees in memory and checks how reports, modules, sub-reports, templates,
 * events and pipelines work together. Several tests start from Reports, a tree of three nested
 * reports, and some carry its content to a second report through Save and Load, which pass a
 * template through a stream. TTestModule and its template write what reaches them to the shared
 * Log, while Listener keeps the event numbers it receives. The ReportLibrary fixture registers the
 * module classes and empties the log before a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stream_round_trip.h"
#include "reportlib/reportlib.h"

namespace quillary {
namespace {

// One list for the whole process, made at the first call; SetUp empties it, so a fixture test sees
// its own entries alone.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

class TTestModuleTemplate : public TkwReportModuleTemplate {
  QUILLARY_CLASS(TTestModuleTemplate, TkwReportModuleTemplate)
 public:
  void LoadCallback(TComponent* aComponent) override {
    Log().push_back("loaded " + UTF8Encode(aComponent->Name()));
  }

 protected:
  ~TTestModuleTemplate() override = default;
};

// A module that records what reaches it.
class TTestModule : public TkwReportModule {
  QUILLARY_CLASS(TTestModule, TkwReportModule)
 public:
  explicit TTestModule(TComponent* aOwner) : TkwReportModule(aOwner) {}
  TClass TemplateClass() const override { return &TTestModuleTemplate::StaticClass(); }
  void DSChanged(TkwDesignStates aDesignStateSet) override {
    // The argument says which states changed and the design state says what holds now: still in
    // the set means a load begins, gone from it means the load has ended.
    if (aDesignStateSet.Contains(kwpcTemplateLoading))
      Log().push_back(GetDesignState().Contains(kwpcTemplateLoading) ? "loading" : "loaded");
  }
  void NewReport() override { Log().push_back("new report"); }

  QUILLARY_PUBLISHED(b) { QUILLARY_PROPERTY(b, UserName); }

 protected:
  ~TTestModule() override = default;
};

// A module whose work at the end of a template load fails.
class TFailingModule : public TkwReportModule {
  QUILLARY_CLASS(TFailingModule, TkwReportModule)
 public:
  explicit TFailingModule(TComponent* aOwner) : TkwReportModule(aOwner) {}
  void DSChanged(TkwDesignStates aDesignStateSet) override {
    // Throws on the way out of the loading state, not on the way in, so the template has been read
    // by the time the error comes.
    if (aDesignStateSet.Contains(kwpcTemplateLoading) && !GetDesignState().Contains(kwpcTemplateLoading))
      throw ETemplateLoadError(u"fix-up failed");
  }

 protected:
  ~TFailingModule() override = default;
};

// Records the events it is subscribed to.
struct Listener {
  TOwned<TkwCommunicator> c{NewObject<TkwCommunicator>(nullptr)};
  std::vector<Integer> ids;
  Integer failOn = -1;
  explicit Listener(std::initializer_list<Byte> aIDs) {
    TkwEvents events;
    for (Byte id : aIDs) events.Include(id);
    c->SetEventNotifies(events);
    // The event is bound to this object's address, so a Listener must stay in place while its
    // communicator can still be called.
    c->SetOnEventNotify(TkwEventNotifyEvent::Bind<&Listener::Event>(this));
  }
  void Event(TObject*, TkwCommunicator*, Integer aEventID, TvqParamList*) {
    // Recorded before the throw, so ids also shows the event that was refused.
    ids.push_back(aEventID);
    if (aEventID == failOn) throw EQuillaryError(u"refused");
  }
};

TBytes Save(TkwTemplate* aTemplate) {
  TMemoryStream stream;
  aTemplate->SaveToStream(&stream);
  return stream.Bytes();
}

void Load(TkwTemplate* aTemplate, const TBytes& aBytes) {
  TMemoryStream stream;
  if (!aBytes.empty()) stream.WriteBuffer(aBytes.data(), static_cast<Int64>(aBytes.size()));
  // Writing leaves the position at the end; without the rewind the reader would find nothing.
  stream.SetPosition(0);
  aTemplate->LoadFromStream(&stream);
}

using stream_test::FromText;
using stream_test::ToText;

std::string Lines(TStrings* aList) {
  std::string s;
  // A space follows each name, the last one too, so expected texts end in a space, as in "Orders
  // ".
  for (Integer i = 0; i < aList->Count(); ++i) s += UTF8Encode(aList->Strings(i)) + " ";
  return s;
}

// Report: Label1, module, SubReport1 holding ChildReport1 (Label2, module, SubReport2 holding
// ChildReport2).
struct Reports {
  // Members are initialised in the order they are declared, and later ones use earlier ones:
  // child1 needs sub1, label2 needs child1. Only the main report is owned here; the other pointers
  // lead into its tree and are dead once it, or the part they name, is freed.
  TOwned<TkwReport> report{NewObject<TkwReport>(nullptr)};
  TkwTestLabel* label = Add<TkwTestLabel>(report.get(), u"Total");
  TTestModule* module = TkwReportModule::NewForReport<TTestModule>(report.get());
  TkwSubReport* sub1 = Add<TkwSubReport>(report.get(), u"Orders");
  TkwChildReport* child1 = sub1->CreateReport();
  TkwTestLabel* label2 = Add<TkwTestLabel>(child1, u"OrderNo");
  TTestModule* module2 = TkwReportModule::NewForReport<TTestModule>(child1);
  TkwSubReport* sub2 = Add<TkwSubReport>(child1, u"Items");
  TkwChildReport* child2 = sub2->CreateReport();

  Reports() { report->SetName(u"Report1"); }

  template <class T>
  static T* Add(TkwRelative* aParent, const char16_t* aUserName) {
    T* c = kwComponentCreate<T>(aParent);
    c->SetUserName(aUserName);
    c->SetParent(aParent);
    return c;
  }
};

class ReportLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reading a template creates objects by class name, so the module classes must be registered
    // before a load.
    RegisterClasses(
        {&TTestModule::StaticClass(), &TTestModuleTemplate::StaticClass(), &TFailingModule::StaticClass()});
    Log().clear();
  }
  void TearDown() override {
    UnRegisterClass(TFailingModule::StaticClass());
    UnRegisterClass(TTestModuleTemplate::StaticClass());
    UnRegisterClass(TTestModule::StaticClass());
  }
};

TEST_F(ReportLibrary, ReportsAnswerTheirModulesSubReportsAndLinks) {
  Reports r;
  EXPECT_EQ(r.report->GetModuleForClass(&TTestModule::StaticClass()), r.module);
  EXPECT_EQ(r.report->GetModuleForClass(&TkwReportModule::StaticClass()), r.module);
  EXPECT_EQ(r.child2->GetModuleForClass(&TkwReportModule::StaticClass()), nullptr);
  EXPECT_EQ(r.module->Report(), r.report.get());
  EXPECT_EQ(r.module->Template()->Report(), r.report.get());
  EXPECT_TRUE(Is<TTestModuleTemplate>(r.module->Template()));
  EXPECT_EQ(r.module->Owner(), r.report.get());

  TOwned<TStringList> list(NewObject<TStringList>());
  // An entry already in the list shows that GetSubReports appends: "kept" stays first, then the
  // sub-reports follow from the outside in, with their child reports as objects.
  list->Add(u"kept");
  r.report->GetSubReports(list.get());
  EXPECT_EQ(Lines(list.get()), "kept Orders Items ");
  EXPECT_EQ(list->Objects(1), r.child1);
  EXPECT_EQ(list->Objects(2), r.child2);
  list->Clear();
  r.report->GetFirstLevelSubReports(list.get());
  EXPECT_EQ(Lines(list.get()), "Orders ");

  struct Case {
    TkwCustomReport* report;
    TkwCustomReport* parent;
    TkwSubReport* parentSub;
    bool parentModules;
  };
  // The parent is one level up while the main report is the top one: for child2 these are child1
  // and the outermost report. The last column is true for the two reports that have modules above
  // them.
  const Case cases[] = {
      {r.report.get(), nullptr, nullptr, false},
      {r.child1, r.report.get(), r.sub1, true},
      {r.child2, r.child1, r.sub2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(UTF8Encode(c.report->DisplayText()));
    EXPECT_EQ(c.report->ParentReport(), c.parent);
    EXPECT_EQ(c.report->MainReport(), r.report.get());
    EXPECT_EQ(c.report->ParentSubReport(), c.parentSub);
    EXPECT_EQ(c.report->HasParentCodeModules(), c.parentModules);
  }
  EXPECT_EQ(r.sub2->ParentReport(), r.child1);
  // Report components are found by user name from anywhere in the report.
  EXPECT_EQ(r.child2->FindUserObject(u"TOTAL"), r.label);
  EXPECT_EQ(r.report->FindUserObject(u"OrderNo"), r.label2);
  EXPECT_EQ(r.module2->FindUserObject(u"Items"), r.sub2);
  EXPECT_EQ(r.report->FindUserObject(u"Missing"), nullptr);
}

TEST_F(ReportLibrary, ModulesMarkTheReportModifiedAndAnswerIsEmpty) {
  Reports r;
  EXPECT_TRUE(r.module->IsEmpty());
  EXPECT_FALSE(r.report->Modified());
  r.module->SetModified(true);
  EXPECT_TRUE(r.module->Modified());
  EXPECT_TRUE(r.report->Modified());
  r.report->ModulesLoaded(false);
  EXPECT_FALSE(r.report->Modified());
  // Detaching cuts both directions, report to module and module to parent, but does not destroy
  // the module, which is freed by hand below.
  r.module->SetReport(nullptr);
  EXPECT_EQ(r.report->GetModuleForClass(&TTestModule::StaticClass()), nullptr);
  EXPECT_EQ(r.module->Parent(), nullptr);
  r.module->Free();
  EXPECT_THROW(TkwReportModule::NewForReport(&TkwTestLabel::StaticClass(), r.report.get()), EQuillaryError);
  // One module of a class per report.
  EXPECT_EQ(TkwReportModule::NewForReport<TTestModule>(r.child1), r.module2);
  EXPECT_EQ(TkwReportModule::NewForReport(&TkwReportModule::StaticClass(), r.child1), r.module2);
  // Still the label, the module and the sub-report that Reports put there: neither call above
  // added a second module.
  EXPECT_EQ(r.child1->GetChildCount(), 3);
}

TEST_F(ReportLibrary, ReportWithSubReportAndModulesRoundTripsThroughBinaryAndText) {
  Reports r;
  r.label->SetCaption(u"Sum");
  r.report->SetDeviceType(u"PDF");
  const TBytes bytes = Save(r.report->Template());
  // The second form has gone from binary to text and back, so the same checks cover both formats.
  for (const TBytes& form : {bytes, FromText(ToText(bytes))}) {
    TOwned<TkwReport> copy(NewObject<TkwReport>(nullptr));
    // Set before the load: the stream comes from a report named Report1, and the target's own name
    // must survive it.
    copy->SetName(u"Copy");
    Load(copy->Template(), form);
    EXPECT_EQ(copy->Name(), u"Copy");
    EXPECT_EQ(copy->DeviceType(), u"PDF");
    auto* module = As<TTestModule>(copy->GetModuleForClass(&TTestModule::StaticClass()));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->Report(), copy.get());
    TOwned<TStringList> list(NewObject<TStringList>());
    copy->GetSubReports(list.get());
    ASSERT_EQ(Lines(list.get()), "Orders Items ");
    auto* child2 = static_cast<TkwCustomReport*>(list->Objects(1));
    EXPECT_EQ(child2->MainReport(), copy.get());
    EXPECT_TRUE(child2->HasParentCodeModules());
    auto* label = As<TkwTestLabel>(copy->FindUserObject(u"Total"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Caption(), u"Sum");
    EXPECT_EQ(label->Parent(), copy.get());
  }
}

TEST_F(ReportLibrary, TemplateLoadingStateReachesModules) {
  Reports r;
  const TBytes bytes = Save(r.report->Template());
  TOwned<TkwReport> target(NewObject<TkwReport>(nullptr));
  TkwReportModule::NewForReport<TTestModule>(target.get());
  Load(target->Template(), bytes);
  // The old module is told and cleared away; the module read from the template joins the loading
  // state and leaves it with the report.
  EXPECT_EQ(Log(), (std::vector<std::string>{"loading", "new report", "loading", "loaded"}));
  EXPECT_FALSE(target->DesignState().Contains(kwpcTemplateLoading));
  EXPECT_EQ(target->GetChildCount(), 3);
}

TEST_F(ReportLibrary, AModuleFailingAsTheLoadEndsLeavesNoOtherModuleLoading) {
  TOwned<TkwReport> source(NewObject<TkwReport>(nullptr));
  // Added ahead of the recording module: if the modules were told in turn and the first error
  // stopped that, the second one would be left in the loading state.
  TkwReportModule::NewForReport<TFailingModule>(source.get());
  TkwReportModule::NewForReport<TTestModule>(source.get());
  const TBytes bytes = Save(source->Template());
  TOwned<TkwReport> target(NewObject<TkwReport>(nullptr));
  EXPECT_THROW(Load(target->Template(), bytes), ETemplateLoadError);
  TkwReportModule* module = target->GetModuleForClass(&TTestModule::StaticClass());
  // The error comes after the content is in place: the module can be found although the load
  // threw.
  ASSERT_NE(module, nullptr);
  EXPECT_FALSE(module->DesignState().Contains(kwpcTemplateLoading));
  EXPECT_FALSE(target->DesignState().Contains(kwpcTemplateLoading));
}

TEST_F(ReportLibrary, LoadErrorsAreRaisedUnlessHandled) {
  struct Handler {
    std::vector<std::string> messages;
    void OnLoadError(TObject*, TReader*, const String& aMessage, bool& aHandled) {
      messages.push_back(UTF8Encode(aMessage));
      aHandled = true;
    }
  } handler;
  TOwned<TkwReport> report(NewObject<TkwReport>(nullptr));
  const TBytes garbage{'T', 'P', 'F', '0', 9, 'T', 'k', 'w'};
  EXPECT_THROW(Load(report->Template(), garbage), ETemplateLoadError);
  report->Template()->SetOnLoadError(TkwTemplateLoadErrorEvent::Bind<&Handler::OnLoadError>(&handler));
  // The handler sets aHandled, which turns the same failing load into a quiet one.
  EXPECT_NO_THROW(Load(report->Template(), garbage));
  EXPECT_EQ(handler.messages.size(), 1u);
  EXPECT_TRUE(report->Template()->LoadError(nullptr, u"offered"));
  EXPECT_EQ(handler.messages.back(), "offered");
}

TEST_F(ReportLibrary, CodeFilesLoadIntoTheModuleAndCallBack) {
  Reports r;
  TkwTestLabel* inner = kwComponentCreate<TkwTestLabel>(r.module);
  inner->SetParent(r.module);
  const TBytes code = Save(r.module->Template());
  TOwned<TkwReport> other(NewObject<TkwReport>(nullptr));
  auto* module = TkwReportModule::NewForReport<TTestModule>(other.get());
  // Named before the load, so the name seen afterwards is the target's own and not the stream's.
  module->SetName(u"Module9");
  Load(module->Template(), code);
  EXPECT_EQ(module->Name(), u"Module9");
  EXPECT_EQ(module->GetChildCount(), 1);
  EXPECT_EQ(Log().back(), "loaded Module9");
}

TEST_F(ReportLibrary, PrintSendsItsEventsToSubscribers) {
  Reports r;
  Listener main{70, 135, 21, 71}, inner{70, 71};
  r.report->AddEventNotify(main.c.get());
  r.child2->AddEventNotify(inner.c.get());
  r.report->Print();
  EXPECT_EQ(main.ids, (std::vector<Integer>{70, 135, 21, 71}));
  EXPECT_EQ(inner.ids, (std::vector<Integer>{70, 71}));

  // A subscriber that frees a sub-report during an event: the print goes on without it.
  struct Freeing {
    TkwSubReport* sub;
    void Event(TObject*, TkwCommunicator*, Integer, TvqParamList*) {
      if (sub) sub->Free();
      // Cleared after the first call, since a second Free would act on a destroyed object.
      sub = nullptr;
    }
  } freeing{r.sub1};
  Listener first{70};
  first.c->SetOnEventNotify(TkwEventNotifyEvent::Bind<&Freeing::Event>(&freeing));
  r.report->AddEventNotify(first.c.get());
  main.ids.clear();
  r.report->Print();
  EXPECT_EQ(main.ids, (std::vector<Integer>{70, 135, 21, 71}));
  r.report->RemoveEventNotify(first.c.get());

  main.ids.clear();
  main.failOn = 135;
  EXPECT_THROW(r.report->Print(), EQuillaryError);
  // Event 71 closes what 70 opened: after a refusal at 135 the 21 is skipped but 71 is still sent.
  // A refusal at 70 itself, tested below, ends the print with no 71.
  EXPECT_EQ(main.ids, (std::vector<Integer>{70, 135, 71}));
  main.ids.clear();
  main.failOn = 70;
  EXPECT_THROW(r.report->Print(), EQuillaryError);
  EXPECT_EQ(main.ids, (std::vector<Integer>{70}));
}

TEST_F(ReportLibrary, ComponentFactoryAndPipelines) {
  TOwned<TComponent> form(NewObject<TComponent>(nullptr));
  auto* report = NewObject<TkwReport>(form.get());
  TComponent* a = kwComponentCreate(report, &TkwDataPipeline::StaticClass());
  TComponent* b = kwComponentCreate(report, &TkwDataPipeline::StaticClass());
  // New components belong to the owner of the report, not to the report, and their names are
  // numbered as they are made.
  EXPECT_EQ(a->Owner(), form.get());
  EXPECT_EQ(a->Name(), u"kwDataPipeline1");
  EXPECT_EQ(b->Name(), u"kwDataPipeline2");
  EXPECT_THROW(kwComponentCreate(report, &TStringList::StaticClass()), EQuillaryError);
  auto* own = NewObject<TkwDataPipeline>(report);
  own->SetUserName(u"Customers");

  TkwDataPipelineList list(report);
  ASSERT_EQ(list.Count(), 3);
  // The report's own pipeline comes first although it was made last; those of the form follow.
  EXPECT_EQ(list.GetPipeline(0), own);
  EXPECT_EQ(list.GetPipelineForName(u"CUSTOMERS"), own);
  EXPECT_EQ(list.GetPipelineForName(u"Nothing"), nullptr);
  list.AddDataPipeline(own);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_THROW(list.GetPipeline(3), EListError);
  b->Free();
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(TkwDataPipelineList(nullptr).Count(), 0);
}

TEST(LookupList, KnowsWhetherItHoldsNameValuePairs) {
  TkwLookupList list;
  EXPECT_FALSE(list.HasNameValuePairs());
  list.Add(u"plain");
  EXPECT_FALSE(list.HasNameValuePairs());
  list.Add(u"de=Germany");
  // One pair is enough, even beside a plain entry.
  EXPECT_TRUE(list.HasNameValuePairs());
  ASSERT_NE(list.LookupSettings(), nullptr);
  EXPECT_FALSE(list.LookupSettings()->DisplayValues());
}

TEST(LabelEvents, FireWithParameterListsThatHandlersWriteThrough) {
  TOwned<TkwTestLabel> label(NewObject<TkwTestLabel>(nullptr));
  label->SetCaption(u"abc");
  struct Handler {
    TOwned<TkwCommunicator> c{NewObject<TkwCommunicator>(nullptr)};
    Integer count = 0;
    void Event(TObject*, TkwCommunicator*, Integer aEventID, TvqParamList* aParams) {
      ++count;
      // Parameters are read and written by position: for the text event 0 is both input and
      // output; for validation 0 is the value and 1 the result.
      if (aEventID == kwGetTextEventID) {
        String text;
        aParams->GetParamValue(0, &text);
        text += u"!";
        aParams->SetParamValue(0, &text);
      } else if (aEventID == kwValidateEventID) {
        String value;
        aParams->GetParamValue(0, &value);
        bool ok = value == u"yes";
        aParams->SetParamValue(1, &ok);
      }
    }
  } handler;
  TkwEvents events;
  events.Include(kwGetTextEventID);
  events.Include(kwValidateEventID);
  handler.c->SetEventNotifies(events);
  handler.c->SetOnEventNotify(TkwEventNotifyEvent::Bind<&Handler::Event>(&handler));
  EXPECT_TRUE(label->DoValidate(u"anything"));  // no subscriber yet
  label->AddEventNotify(handler.c.get());

  EXPECT_EQ(label->DoGetText(), u"abc!");
  EXPECT_TRUE(label->DoValidate(u"yes"));
  EXPECT_FALSE(label->DoValidate(u"no"));
  // OnClick has no event number (-1 in the table below) and Caption is not an event, so neither
  // reaches the handler.
  EXPECT_FALSE(label->FireEvent(u"OnClick", nullptr));
  EXPECT_FALSE(label->FireEvent(u"Caption", nullptr));
  String text = u"x";
  TOwned<TvqParamList> params(TvqTkwTestLabelRTTI::Class()->GetParams(u"OnGetText"));
  // Binds parameter 0 to the local variable itself, so the handler's write turns "x" into "x!"
  // here. text is declared before params and so outlives it.
  params->CreateValuePointer(0, text);
  EXPECT_TRUE(label->FireEvent(u"ongettext", params.get()));
  EXPECT_EQ(text, u"x!");
  // DoGetText, two calls of DoValidate and the ongettext event; the validation before the
  // subscription does not count.
  EXPECT_EQ(handler.count, 4);

  const TvqRTTI* rtti = TvqRTTIClassRegistry::GetRTTIClass(&TkwTestLabel::StaticClass());
  ASSERT_EQ(rtti, TvqTkwTestLabelRTTI::Class());
  struct Case {
    const char16_t* name;
    Integer id, paramCount;
    const char16_t* lastParam;
  };
  for (const Case& c : {Case{u"OnGetText", 40, 1, u"Text"}, Case{u"OnValidate", 41, 2, u"Result"},
                        Case{u"OnClick", -1, 1, u"Sender"}}) {
    TvqPropRec rec;
    ASSERT_TRUE(rtti->GetPropRec(&TkwTestLabel::StaticClass(), c.name, rec));
    EXPECT_EQ(rec.EventID, c.id);
    ASSERT_NE(rec.Params, nullptr);
    EXPECT_EQ(rec.Params->Count(), c.paramCount);
    EXPECT_EQ(rec.Params->GetParam(c.paramCount - 1)->Name, c.lastParam);
    // The record's parameter list is left to the caller, so it is freed on each pass.
    rec.Params->Free();
  }
  TvqPropRec rec;
  // BeforePrint is looked up for the descendant TkwReport through the entry of its ancestor.
  ASSERT_TRUE(TvqTkwCustomReportRTTI::Class()->GetPropRec(&TkwReport::StaticClass(), u"BeforePrint", rec));
  EXPECT_EQ(rec.EventID, kwBeforePrintEventID);
  if (rec.Params) rec.Params->Free();
}

}  // namespace
}  // namespace quillary
