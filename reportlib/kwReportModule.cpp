/*
 * Ties a module to its report and gives it a template. SetReport, SetParentComponent and
 * destruction all lead to SetParent, the one place that writes FReport, so the pointer follows the
 * parent.
 */
#include "reportlib/kwReportModule.h"

#include "reportlib/kwReport.h"
#include "reportlib/kwReportUtils.h"

namespace quillary {

TkwReportModule::TkwReportModule(TComponent* aOwner) : TkwRelative(aOwner) {}

TkwReportModule::~TkwReportModule() = default;

void TkwReportModule::AfterConstruction() {
  TkwRelative::AfterConstruction();
  TClass templateClass = TemplateClass();
  if (!templateClass || !templateClass->InheritsFrom(TkwReportModuleTemplate::StaticClass()))
    throw EQuillaryError(u"A report module's template must be a report module template");
  TOwned<TObject> created(templateClass->Create());
  FTemplate.reset(static_cast<TkwReportModuleTemplate*>(created.release()));
  FTemplate->FModule = this;
}

void TkwReportModule::BeforeDestruction() {
  // Marks the module as being destroyed before it detaches, so code reached by SetReport can tell.
  Destroying();
  SetReport(nullptr);
  TkwRelative::BeforeDestruction();
}

TkwReportModule* TkwReportModule::NewForReport(TkwReportModuleClass aModuleClass, TkwCustomReport* aReport) {
  if (!aModuleClass || !aModuleClass->InheritsFrom(TkwReportModule::StaticClass()))
    throw EQuillaryError(u"A report module can only be made from a report module class");
  // A module of a descendant class also counts as existing.
  if (aReport)
    if (TkwReportModule* existing = aReport->GetModuleForClass(aModuleClass)) return existing;
  auto* module = static_cast<TkwReportModule*>(kwComponentCreate(aReport, aModuleClass));
  try {
    module->CreateForReport(aReport);
  } catch (...) {
    module->Free();
    throw;
  }
  return module;
}

void TkwReportModule::SetReport(TkwCustomReport* aReport) {
  // FReport alone is not enough: under a parent that is no report it is nil, and SetReport(nil)
  // must still detach the module from that parent.
  if (aReport == FReport && GetParent() == aReport) return;
  SetParent(aReport);
}

void TkwReportModule::SetParent(TkwRelative* Value) {
  TkwRelative::SetParent(Value);
  FReport = Is<TkwCustomReport>(Value) ? static_cast<TkwCustomReport*>(Value) : nullptr;
}

void TkwReportModule::SetParentComponent(TComponent* Value) {
  if (Is<TkwCustomReport>(Value))
    SetReport(static_cast<TkwCustomReport*>(Value));
  else
    TkwRelative::SetParentComponent(Value);
}

// Only true travels up; clearing a module leaves the report's flag alone, as other changes may
// have set it.
void TkwReportModule::SetModified(bool aValue) {
  FModified = aValue;
  if (aValue && FReport) FReport->SetModified(true);
}

}  // namespace quillary
