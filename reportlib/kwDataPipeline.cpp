/*
 * Gathers the data pipelines a report can use into a list that does not own them. The constructor
 * scans the components of the report and then those of the report's owner, and both scans add
 * through AddDataPipeline, so the report's own pipelines have the lower indexes and win a name
 * lookup when two share a user name.
 */
#include "reportlib/kwDataPipeline.h"

#include "reportlib/kwReport.h"

namespace quillary {

TkwDataPipelineList::TkwDataPipelineList(TkwCustomReport* aReport) : FList(NewObject<TComponentList>(false)) {
  if (!aReport) return;
  AddOwnedBy(aReport);
  AddOwnedBy(aReport->Owner());
}

TkwDataPipelineList::~TkwDataPipelineList() = default;

void TkwDataPipelineList::AddOwnedBy(TComponent* aOwner) {
  if (!aOwner) return;
  for (Integer i = 0; i < aOwner->ComponentCount(); ++i)
    if (Is<TkwDataPipeline>(aOwner->Components(i)))
      AddDataPipeline(static_cast<TkwDataPipeline*>(aOwner->Components(i)));
}

void TkwDataPipelineList::Clear() {
  FList->Clear();
}

Integer TkwDataPipelineList::Count() const {
  return FList->Count();
}

TkwDataPipeline* TkwDataPipelineList::GetPipeline(Integer aIndex) const {
  return static_cast<TkwDataPipeline*>(FList->Items(aIndex));
}

TkwDataPipeline* TkwDataPipelineList::GetPipelineForName(const String& aName) const {
  for (Integer i = 0; i < FList->Count(); ++i)
    if (kwEqual(GetPipeline(i)->UserName(), aName)) return GetPipeline(i);
  return nullptr;
}

// A pipeline that is already listed keeps its place.
void TkwDataPipelineList::AddDataPipeline(TkwDataPipeline* aPipeline) {
  if (aPipeline && FList->IndexOf(aPipeline) < 0) FList->Add(aPipeline);
}

}  // namespace quillary
