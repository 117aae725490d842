// Data pipelines and lists of them.
#pragma once

#include "core/corelib.h"

namespace quillary {

class TkwCustomReport;

// A source of records for a report, known by its user name.
class TkwDataPipeline : public TkwCommunicator {
  QUILLARY_CLASS(TkwDataPipeline, TkwCommunicator)
 public:
  explicit TkwDataPipeline(TComponent* aOwner) : TkwCommunicator(aOwner) {}

  QUILLARY_PUBLISHED(b) { QUILLARY_PROPERTY(b, UserName); }

 protected:
  ~TkwDataPipeline() override = default;
};

// Pipelines in order, each once. A pipeline that is freed leaves the list.
class TkwDataPipelineList : public TObject {
  QUILLARY_CLASS(TkwDataPipelineList, TObject)
 public:
  // The report's own pipelines (see kwReport.h); empty for nil.
  explicit TkwDataPipelineList(TkwCustomReport* aReport = nullptr);
  TkwDataPipelineList(const TkwDataPipelineList&) = delete;
  TkwDataPipelineList& operator=(const TkwDataPipelineList&) = delete;
  ~TkwDataPipelineList() override;

  void Clear();
  Integer Count() const;
  // Raises EListError for an index outside the list.
  TkwDataPipeline* GetPipeline(Integer aIndex) const;
  // The first pipeline whose user name equals aName, ASCII letters folded; nil when none.
  TkwDataPipeline* GetPipelineForName(const String& aName) const;
  // Appends aPipeline unless it is nil or already listed.
  void AddDataPipeline(TkwDataPipeline* aPipeline);

 private:
  void AddOwnedBy(TComponent* aOwner);

  TOwned<TComponentList> FList;
};

}  // namespace quillary
