// The report module: a relative attached to one report, the base of modules that add behaviour to
// a report (the scripting runtime's code module). A report keeps its modules among its children and
// streams them with itself; a module has a template of the class that TemplateClass names.
#pragma once

#include "reportlib/kwTemplate.h"

namespace quillary {

using TkwReportModuleClass = const MetaClass*;

class TkwReportModule : public TkwRelative {
  QUILLARY_CLASS(TkwReportModule, TkwRelative)
 public:
  explicit TkwReportModule(TComponent* aOwner);

  // Makes the template, of the class that TemplateClass answers for the finished object. A
  // descendant that sets its template up does so in its own AfterConstruction, after this one.
  void AfterConstruction() override;
  // Detaches from the report (SetReport(nil) reaches overrides), then the relative's destruction.
  void BeforeDestruction() override;

  // A new module of aModuleClass for aReport: made by kwComponentCreate for the report, then
  // CreateForReport(aReport) runs on it. A module whose creation step fails is freed again. A report
  // keeps one module of a class: when it has one already (GetModuleForClass), that one is answered.
  static TkwReportModule* NewForReport(TkwReportModuleClass aModuleClass, TkwCustomReport* aReport);
  template <class T>
  static T* NewForReport(TkwCustomReport* aReport) {
    return static_cast<T*>(NewForReport(&T::StaticClass(), aReport));
  }

  // The class of the template that Create makes.
  virtual TClass TemplateClass() const { return &TkwReportModuleTemplate::StaticClass(); }
  // The creation step for a report: attaches to it.
  virtual void CreateForReport(TkwCustomReport* aReport) { SetReport(aReport); }
  // Attaches to aReport (becoming its child) or, with nil, detaches.
  virtual void SetReport(TkwCustomReport* aReport);
  TkwCustomReport* Report() const { return FReport; }
  // Called when the report is cleared; nothing here.
  virtual void NewReport() {}
  // Whether the module holds nothing worth keeping: no children here.
  virtual bool IsEmpty() { return GetChildCount() == 0; }
  // True marks the report changed as well.
  void SetModified(bool aValue);
  bool Modified() const { return FModified; }
  TkwReportModuleTemplate* Template() const { return FTemplate.get(); }

  // A module read as a report's sub-component attaches to that report.
  void SetParentComponent(TComponent* Value) override;
  // Keeps Report in step with the parent: a module moved elsewhere has no report.
  void SetParent(TkwRelative* Value) override;

 protected:
  ~TkwReportModule() override;

 private:
  TkwCustomReport* FReport = nullptr;
  TOwned<TkwReportModuleTemplate> FTemplate;
  bool FModified = false;
};

}  // namespace quillary
