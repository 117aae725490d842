// Reports: the main report (TkwReport), the report of a sub-report (TkwChildReport) and the
// sub-report component (TkwSubReport) that holds it inside another report.
//
// The tree: a report's children are its components and modules; a sub-report component's child is
// its report. Components made for a report (kwComponentCreate) are owned by the report's owner, or
// by the report when it has none; a report read from a stream owns what the stream holds.
//
// What a report does here:
// - Print sends, to the report and then to every sub-report at any depth, the events
//   kwPrintStartEventID (70), kwConnectPipelinesEventID (135), BeforePrint (72),
//   kwGeneratePagesEventID (21), AfterPrint (73), and finally kwPrintEndEventID (71). A failing
//   print start ends the print at once; a failure after it still sends the print end.
// - Display texts: a sub-report's line is its user name (its name when it has none).
// - FindUserObject: the communicator's search, then every component of the main report's tree.
// - Pipelines: a report's own pipelines are the data pipelines owned by the report and then those
//   owned by its owner. A report's template holds its tree (components, modules, sub-reports), not
//   its pipelines.
// - DeviceType names the output device by one of the device type texts ("Screen", "Printer",
//   "PDF", ...); "Screen" at first. It is stored with the report; printing here does not use it.
#pragma once

#include "reportlib/kwReportModule.h"

namespace quillary {

class TkwSubReport;

inline constexpr Integer kwGeneratePagesEventID = 21;
inline constexpr Integer kwPrintStartEventID = 70;
inline constexpr Integer kwPrintEndEventID = 71;
inline constexpr Integer kwBeforePrintEventID = 72;
inline constexpr Integer kwAfterPrintEventID = 73;
inline constexpr Integer kwConnectPipelinesEventID = 135;

class TkwCustomReport : public TkwRelative {
  QUILLARY_CLASS(TkwCustomReport, TkwRelative)
 public:
  explicit TkwCustomReport(TComponent* aOwner);

  void BeforeDestruction() override;

  // The first module that is of aClass (or descends from it); nil when none.
  TkwReportModule* GetModuleForClass(TClass aClass) const;
  // Append one line per sub-report: the display text, with the sub-report's report as object.
  // GetSubReports goes to any depth (each report before the sub-reports inside it).
  void GetSubReports(TStrings* aList) const;
  void GetFirstLevelSubReports(TStrings* aList) const;
  // Whether a report above this one has a module.
  bool HasParentCodeModules() const;
  // The report that holds this report's sub-report component; nil for the main report.
  TkwCustomReport* ParentReport() const;
  // The topmost report; this report for the main report.
  TkwCustomReport* MainReport() const;
  // The sub-report component that holds this report; nil for the main report.
  TkwSubReport* ParentSubReport() const;
  TkwReportTemplate* Template() const { return FTemplate.get(); }
  // The communicator to which data pipelines link when they are connected for a print.
  TkwCommunicator* PipelineCommunicator() const { return FPipelineCommunicator.get(); }
  // The text that names the report in lists: its sub-report's display text, else its user name.
  virtual String DisplayText() const;

  TkwCommunicator* FindUserObject(const String& aUserName) override;

  bool Modified() const { return FModified; }
  void SetModified(bool aValue) { FModified = aValue; }
  // Called by a module when its loading has ended; aModified becomes the report's Modified.
  void ModulesLoaded(bool aModified) { FModified = aModified; }
  // Clears the report: every module is told (NewReport), then the children are freed.
  void New();
  void Print();
  const String& DeviceType() const { return FDeviceType; }
  void SetDeviceType(const String& aValue) { FDeviceType = aValue; }

  // A module that joins while a template loads takes part in the template-loading state.
  void AddChild(TkwRelative* aChild) override;

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, DeviceType);
    QUILLARY_PROPERTY(b, UserName);
  }

 protected:
  ~TkwCustomReport() override;

 private:
  void SendToAll(Integer aEventID);

  TOwned<TkwReportTemplate> FTemplate;
  TOwned<TkwCommunicator> FPipelineCommunicator;
  bool FModified = false;
  String FDeviceType = u"Screen";
};

class TkwReport : public TkwCustomReport {
  QUILLARY_CLASS(TkwReport, TkwCustomReport)
 public:
  explicit TkwReport(TComponent* aOwner) : TkwCustomReport(aOwner) {}

 protected:
  ~TkwReport() override = default;
};

class TkwChildReport : public TkwCustomReport {
  QUILLARY_CLASS(TkwChildReport, TkwCustomReport)
 public:
  explicit TkwChildReport(TComponent* aOwner) : TkwCustomReport(aOwner) {}

 protected:
  ~TkwChildReport() override = default;
};

// The component that places a child report inside another report; its report is its child.
class TkwSubReport : public TkwRelative {
  QUILLARY_CLASS(TkwSubReport, TkwRelative)
 public:
  explicit TkwSubReport(TComponent* aOwner) : TkwRelative(aOwner) {}

  // The first child that is a report; nil when none.
  TkwCustomReport* Report() const;
  // The report made for this sub-report when it has none.
  TkwChildReport* CreateReport();
  // The report this sub-report is placed in; nil when none.
  TkwCustomReport* ParentReport() const;
  String DisplayText() const;

  QUILLARY_PUBLISHED(b) { QUILLARY_PROPERTY(b, UserName); }

 protected:
  ~TkwSubReport() override = default;
};

// Declares the report events BeforePrint and AfterPrint (no parameters) to scripts.
class TvqTkwCustomReportRTTI : public TvqTkwRelativeRTTI {
  QUILLARY_RTTI_CLASS(TvqTkwCustomReportRTTI, TvqTkwRelativeRTTI)
  TClass RefClass() const override { return &TkwCustomReport::StaticClass(); }
  void GetEventList(TClass aClass, TvqPropList* aPropList) const override;
  bool GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const override;
  TvqParamList* GetParams(const String& aMethodName) const override;
};

}  // namespace quillary
