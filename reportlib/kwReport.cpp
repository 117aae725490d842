/*
 * Walks the tree of reports, sub-report components and modules to list sub-reports, find objects
 * by user name, clear a report and drive a print. Upward questions follow the parent chain,
 * downward ones recurse through the children. Print is a sequence of SendToAll rounds, and each
 * round collects the sub-reports afresh. The script class at the end offers two of the print
 * events under their names.
 */
#include "reportlib/kwReport.h"

#include <vector>

namespace quillary {

namespace {

TkwCustomReport* AsReport(TObject* aObject) {
  return Is<TkwCustomReport>(aObject) ? static_cast<TkwCustomReport*>(aObject) : nullptr;
}

// The sub-report components inside aNode, not looking into the reports they hold.
void CollectSubReports(const TkwRelative* aNode, std::vector<TkwSubReport*>& aList) {
  for (Integer i = 0; i < aNode->GetChildCount(); ++i) {
    TkwRelative* child = aNode->GetChildForIndex(i);
    if (Is<TkwSubReport>(child))
      aList.push_back(static_cast<TkwSubReport*>(child));
    else if (!Is<TkwCustomReport>(child))
      CollectSubReports(child, aList);
  }
}

// Lists depth first: when A holds B and C stands next to A, the deep list is A, B, C and the
// shallow one A, C. A sub-report component without a report gets no line, so each object in the
// list is a real report.
void AddSubReports(const TkwCustomReport* aReport, TStrings* aList, bool aDeep) {
  std::vector<TkwSubReport*> subReports;
  CollectSubReports(aReport, subReports);
  for (TkwSubReport* s : subReports) {
    TkwCustomReport* report = s->Report();
    if (!report) continue;
    aList->AddObject(s->DisplayText(), report);
    if (aDeep) AddSubReports(report, aList, true);
  }
}

// Tests the node before its children, so with duplicate user names the one nearest the start of a
// depth-first walk wins.
TkwCommunicator* FindInTree(TkwRelative* aNode, const String& aUserName) {
  if (kwEqual(aNode->UserName(), aUserName)) return aNode;
  for (Integer i = 0; i < aNode->GetChildCount(); ++i)
    if (TkwCommunicator* found = FindInTree(aNode->GetChildForIndex(i), aUserName)) return found;
  return nullptr;
}

}  // namespace

TkwCustomReport::TkwCustomReport(TComponent* aOwner)
    : TkwRelative(aOwner),
      FTemplate(NewObject<TkwReportTemplate>()),
      FPipelineCommunicator(NewObject<TkwCommunicator>(nullptr)) {
  // The template loads into and saves from this back pointer, so it must be set before the
  // template is used.
  FTemplate->FReport = this;
}

TkwCustomReport::~TkwCustomReport() = default;

void TkwCustomReport::BeforeDestruction() {
  TkwRelative::BeforeDestruction();
  FPipelineCommunicator.reset();
}

// aClass may be wider than a module class: for TkwRelative every child would match, so the module
// test must stand beside the class test to keep the cast valid.
TkwReportModule* TkwCustomReport::GetModuleForClass(TClass aClass) const {
  if (!aClass) return nullptr;
  for (Integer i = 0; i < GetChildCount(); ++i) {
    TkwRelative* child = GetChildForIndex(i);
    if (Is<TkwReportModule>(child) && child->InheritsFrom(aClass))
      return static_cast<TkwReportModule*>(child);
  }
  return nullptr;
}

void TkwCustomReport::GetSubReports(TStrings* aList) const {
  if (aList) AddSubReports(this, aList, true);
}

void TkwCustomReport::GetFirstLevelSubReports(TStrings* aList) const {
  if (aList) AddSubReports(this, aList, false);
}

bool TkwCustomReport::HasParentCodeModules() const {
  for (TkwCustomReport* r = ParentReport(); r; r = r->ParentReport())
    if (r->GetModuleForClass(&TkwReportModule::StaticClass())) return true;
  return false;
}

// The direct parent is normally a sub-report component, which is no report itself, so the walk
// passes over it and whatever else lies between.
TkwCustomReport* TkwCustomReport::ParentReport() const {
  for (TkwRelative* p = GetParent(); p; p = p->GetParent())
    if (TkwCustomReport* r = AsReport(p)) return r;
  return nullptr;
}

TkwCustomReport* TkwCustomReport::MainReport() const {
  const TkwCustomReport* r = this;
  while (TkwCustomReport* p = r->ParentReport()) r = p;
  return const_cast<TkwCustomReport*>(r);
}

// Looks at the direct parent only, unlike ParentReport, which climbs until it meets a report.
TkwSubReport* TkwCustomReport::ParentSubReport() const {
  TkwRelative* parent = GetParent();
  return Is<TkwSubReport>(parent) ? static_cast<TkwSubReport*>(parent) : nullptr;
}

String TkwCustomReport::DisplayText() const {
  if (TkwSubReport* s = ParentSubReport()) return s->DisplayText();
  return UserName().empty() ? Name() : UserName();
}

TkwCommunicator* TkwCustomReport::FindUserObject(const String& aUserName) {
  if (TkwCommunicator* found = TkwRelative::FindUserObject(aUserName)) return found;
  return FindInTree(MainReport(), aUserName);
}

void TkwCustomReport::New() {
  // A copy of the module list, because NewReport may change the children while they are being
  // told.
  std::vector<TkwReportModule*> modules;
  for (Integer i = 0; i < GetChildCount(); ++i)
    if (Is<TkwReportModule>(GetChildForIndex(i)))
      modules.push_back(static_cast<TkwReportModule*>(GetChildForIndex(i)));
  // A module may free itself when told; only those still here are told.
  for (TkwReportModule* m : modules)
    if (IndexOfChild(m) >= 0) m->NewReport();
  // Freed only after the modules have been told, so NewReport still finds the report's components
  // in place.
  FreeChildren();
  // Cleared last, since a module that calls SetModified(true) in NewReport marks the report as
  // well.
  FModified = false;
}

void TkwCustomReport::AddChild(TkwRelative* aChild) {
  TkwRelative::AddChild(aChild);
  // The template's LoadFromStream marks the modules present when it starts, but New then frees the
  // children. Modules read from the stream get the state here, and the end of the load takes it
  // from the modules present by then.
  if (Is<TkwReportModule>(aChild) && DesignState().Contains(kwpcTemplateLoading))
    aChild->DSInclude(TkwDesignStates{kwpcTemplateLoading});
}

void TkwCustomReport::SendToAll(Integer aEventID) {
  TOwned<TStringList> list(NewObject<TStringList>());
  // Collected before anyone is notified, so a sub-report that a subscriber adds during this round
  // first hears the next event.
  GetSubReports(list.get());
  // A subscriber may free a sub-report while the event goes round; living lets go of it then.
  std::vector<TkwCustomReport*> subReports;
  // Two lists are needed: living shrinks when a report is freed, so looping over it by index would
  // skip entries. With A, B and C, if A goes during its own event, living holds B and C while the
  // loop over subReports still moves on to B.
  TComponentList living(false);
  for (Integer i = 0; i < list->Count(); ++i) {
    subReports.push_back(static_cast<TkwCustomReport*>(list->Objects(i)));
    living.Add(subReports.back());
  }
  SendEventNotify(this, aEventID, nullptr);
  for (TkwCustomReport* r : subReports)
    if (living.IndexOf(r) >= 0) r->SendEventNotify(r, aEventID, nullptr);
}

void TkwCustomReport::Print() {
  SendToAll(kwPrintStartEventID);
  try {
    // Each round reaches the whole tree before the next begins, so all sub-reports have had the
    // connect event before any report gets BeforePrint.
    SendToAll(kwConnectPipelinesEventID);
    SendToAll(kwBeforePrintEventID);
    SendToAll(kwGeneratePagesEventID);
    SendToAll(kwAfterPrintEventID);
  } catch (...) {
    SendToAll(kwPrintEndEventID);
    throw;
  }
  // Outside the try, so that a failure in this round does not send the end event a second time.
  SendToAll(kwPrintEndEventID);
}

// TkwSubReport

TkwCustomReport* TkwSubReport::Report() const {
  for (Integer i = 0; i < GetChildCount(); ++i)
    if (TkwCustomReport* r = AsReport(GetChildForIndex(i))) return r;
  return nullptr;
}

// An existing report is never replaced: if it is not a TkwChildReport, the answer is nil and
// nothing is made.
TkwChildReport* TkwSubReport::CreateReport() {
  if (TkwCustomReport* existing = Report())
    return Is<TkwChildReport>(existing) ? static_cast<TkwChildReport*>(existing) : nullptr;
  auto* report = NewObject<TkwChildReport>(Owner() ? Owner() : this);
  try {
    // Without an owner there are no sibling names to be unique among, so the report stays unnamed.
    if (Owner()) report->SetName(kwUtilsRTL::kwGetUniqueName(Owner(), kwGetStdNamingPrefix(report), report));
    // Becoming a child is what makes Report find it. Until then nothing in the tree leads to it,
    // so a failure has to free it here.
    report->SetParent(this);
  } catch (...) {
    report->Free();
    throw;
  }
  return report;
}

TkwCustomReport* TkwSubReport::ParentReport() const {
  for (TkwRelative* p = GetParent(); p; p = p->GetParent())
    if (TkwCustomReport* r = AsReport(p)) return r;
  return nullptr;
}

String TkwSubReport::DisplayText() const {
  return UserName().empty() ? Name() : UserName();
}

// TvqTkwCustomReportRTTI

namespace {
// Leaves aEventID untouched when the name is not a report event.
bool IsReportEvent(const String& aName, Integer& aEventID) {
  if (kwEqual(aName, u"BeforePrint")) {
    aEventID = kwBeforePrintEventID;
    return true;
  }
  if (kwEqual(aName, u"AfterPrint")) {
    aEventID = kwAfterPrintEventID;
    return true;
  }
  return false;
}
}  // namespace

void TvqTkwCustomReportRTTI::GetEventList(TClass aClass, TvqPropList* aPropList) const {
  TvqTkwRelativeRTTI::GetEventList(aClass, aPropList);
  aPropList->AddProp(u"BeforePrint");
  aPropList->AddProp(u"AfterPrint");
}

bool TvqTkwCustomReportRTTI::GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const {
  Integer id = -1;
  if (!IsReportEvent(aPropName, id)) return TvqTkwRelativeRTTI::GetPropRec(aClass, aPropName, aPropRec);
  EventToRec(aPropName, id, true, aPropRec);
  return true;
}

TvqParamList* TvqTkwCustomReportRTTI::GetParams(const String& aMethodName) const {
  Integer id = -1;
  // A known event answers a new empty list, which says it takes no parameters; other names go to
  // the base class.
  if (IsReportEvent(aMethodName, id)) return NewObject<TvqParamList>();
  return TvqTkwRelativeRTTI::GetParams(aMethodName);
}

}  // namespace quillary
