// Code modules: every Talvo program of one report. A module holds the event handlers and ordinary
// programs, the global procedures and functions, and four global programs (constants, variables,
// create, destroy). It builds its programs, runs them for the report, answers the names that a
// program cannot resolve by itself (report objects, data pipelines, global constants, variables
// and procedures, also those of the reports above), and runs the global programs around a print.
//
// Kept as they have always been: InsertProgram makes no storage wrapper (the program is stored only
// once one is made for it); GetAllProgramForIndex reaches the ordinary programs and the global
// procedures only, and answers nil for the global programs that GetAllProgramCount also counts.
//
// Ownership: the module owns every program in its lists and slots; the storage wrappers are
// components of the module's owner, the module's children but not owned by it (removing a program
// frees its wrapper). The report, the remembered data pipelines and the components found by name
// are not owned.
#pragma once

#include <functional>
#include <vector>

#include "reportlib/reportlib.h"
#include "script/compiler/vqClassProgram.h"
#include "script/vqForward.h"

namespace quillary {

// The child type of a global procedure or function (the other global programs have theirs in the
// node tree's slot list).
inline constexpr Integer vqctGlobalProgram = 21;

class TvqCodeModule : public TkwReportModule, public IvqProgramHolder {
  QUILLARY_CLASS(TvqCodeModule, TkwReportModule)
 public:
  explicit TvqCodeModule(TComponent* aOwner);
  void AfterConstruction() override;
  // Detaches from the report (the destroy program runs when due), then frees every program.
  void BeforeDestruction() override;

  // Where a failure that the destruction path must not raise goes: a destroy program that fails
  // while the module is freed. By default it is dropped.
  using TvqDiagnosticsHook = std::function<void(const String& aMessage)>;
  static void SetDiagnosticsHook(TvqDiagnosticsHook aHook);

  // The storage form used for writing: one "ProgramStream" property instead of a wrapper per
  // program. Both forms are always read.
  static void SetLegacyStorage(bool aValue);
  static bool LegacyStorage();

  // Programs (IvqProgramHolder is the program's side of SetCodeModule).
  void AddProgram(TvqProgram* aProgram) override;
  void InsertProgram(Integer aPosition, TvqProgram* aProgram);
  void RemoveProgram(TvqProgram* aProgram) override;
  bool GetOptimizeBuild() const override { return FOptimizeBuild; }
  void SetOptimizeBuild(bool aValue) override { FOptimizeBuild = aValue; }
  bool OptimizeBuild() const { return FOptimizeBuild; }
  bool HoldsGlobalProgram(const TvqProgram* aProgram) const override;
  bool CompileOnLoad() const { return FCompileOnLoad; }
  void SetCompileOnLoad(bool aValue) { FCompileOnLoad = aValue; }
  bool Enabled() const { return FEnabled; }

  TvqProgram* GlobalConstProgram() const { return FGlobalConstProgram; }
  TvqProgram* GlobalVarProgram() const { return FGlobalVarProgram; }
  TvqProgram* GlobalCreateProgram() const { return FGlobalCreateProgram; }
  TvqProgram* GlobalDestroyProgram() const { return FGlobalDestroyProgram; }
  void SetGlobalConstProgram(TvqProgram* aValue);
  void SetGlobalVarProgram(TvqProgram* aValue);
  void SetGlobalCreateProgram(TvqProgram* aValue);
  void SetGlobalDestroyProgram(TvqProgram* aValue);

  // Index errors raise EListError.
  Integer GetProgramCount() const { return static_cast<Integer>(FPrograms.size()); }
  Integer ProgramCount() const { return GetProgramCount(); }
  TvqProgram* GetProgramForIndex(Integer aIndex) const;
  TvqProgram* Programs(Integer aIndex) const { return GetProgramForIndex(aIndex); }
  Integer IndexOfProgram(const TvqProgram* aProgram) const;
  Integer GetGlobalProgramCount() const { return static_cast<Integer>(FGlobalPrograms.size()); }
  Integer GlobalProgramCount() const { return GetGlobalProgramCount(); }
  TvqProgram* GetGlobalProgramForIndex(Integer aIndex) const;
  TvqProgram* GlobalPrograms(Integer aIndex) const { return GetGlobalProgramForIndex(aIndex); }
  Integer IndexOfGlobalProgram(const TvqProgram* aProgram) const;
  // Global procedures, then the constant, variable, create and destroy programs (each may be nil).
  Integer GetAllGlobalProgramCount() const { return GetGlobalProgramCount() + 4; }
  TvqProgram* GetAllGlobalProgramForIndex(Integer aIndex) const;
  Integer IndexOfAllGlobalProgram(const TvqProgram* aProgram) const;
  Integer GetAllProgramCount() const;
  // Ordinary programs, then global procedures; nil beyond them.
  TvqProgram* GetAllProgramForIndex(Integer aIndex) const;
  // Constant, variable, create and destroy programs (those assigned), global procedures, ordinary
  // programs.
  void GetAllPrograms(std::vector<TvqProgram*>& aList) const;
  TvqProgram* FindProgram(const String& aProgramName) const;
  // This module's global procedures, then those of the modules above.
  TvqProgram* FindGlobalProgram(const String& aProgramName);
  String GetUniqueGlobalProgramName(const String& aPrefixName);
  // The first handler bound to aComponent for aEventName (exact case); nil when none.
  TvqEventHandler* GetEventHandlerForComponent(TkwCommunicator* aComponent, const String& aEventName);
  // A new handler with its program shell; nil when the component has one for the event.
  TvqEventHandler* CreateEventHandler(TkwCommunicator* aComponent, const String& aEventName);
  TvqCodeModule* GetParentCodeModule() const;
  // The storage wrappers of the programs, in stored order.
  Integer ProgramInfoCount() const { return static_cast<Integer>(FProgramInfoList.size()); }
  TvqProgramInfo* GetProgramInfoForIndex(Integer aIndex) const;

  // Building and running.
  void BuildAll(bool aRaiseException);
  void CompileProgram(TvqProgram* aProgram, bool aOptimize, bool aRaiseException);
  // Failures become ECodeError "Could not run program: <name>", a line break and the cause.
  void ExecuteProgram(TvqProgram* aProgram);
  void BeforePrint();
  void AfterPrint();
  void ExecuteGlobalDestroy();
  bool CreateExecuted() const { return FCreateExecuted; }
  TkwDataPipelineList* DataPipelineList() const { return FDataPipelineList.get(); }
  // The report's parent component's user name, ".", the program name; the program name alone for
  // a main report.
  String FullProgramName(const TvqProgram* aProgram) const;

  // Loading.
  void FixupProgramReferences();
  bool ValidateEvent(TvqEventHandler* aEventHandler);
  bool ValidateEventHandlerReferences(TvqEventHandler* aEventHandler);
  // Offered to the main report's template; ETemplateLoadError when it is not handled.
  void LoadError(const String& aErrorMessage);

  // Lookups that the programs' events answer.
  bool IsGlobalConst(const String& aName, TvqValue*& aValue);
  bool IsGlobalVar(const String& aName, TvqValue*& aValue);
  bool IsGlobalProgram(const String& aProgramName, TvqValue*& aValue);
  void AssignProgramEvents(TvqProgram* aProgram);
  void ClearProgramEvents(TvqProgram* aProgram);

  // Overrides of the report module.
  void Loaded() override;
  void DSChanged(TkwDesignStates aDesignStateSet) override;
  String GetValidName(TComponent* aComponent) override;
  void Notify(TkwCommunicator* aCommunicator, TkwOperationType aOperation) override;
  void EventNotify(TkwCommunicator* aCommunicator, Integer aEventID, TvqParamList* aParams) override;
  TkwCommunicator* FindUserObject(const String& aUserName) override;
  void SaveComponents(TGetChildProc aProc) override;
  void AddChild(TkwRelative* aChild) override;
  Integer RemoveChild(TkwRelative* aChild) override;
  void Transfer(TkwCommunicator* aSource) override;
  void NewReport() override;
  void SetReport(TkwCustomReport* aReport) override;
  TClass TemplateClass() const override;
  void CreateForReport(TkwCustomReport* aReport) override;
  bool IsEmpty() override;

 protected:
  ~TvqCodeModule() override;
  void DefineProperties(TFiler* Filer) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TvqProgramInfo;

  // Callbacks plugged into every program of the module.
  void ProgramAfterCompileEvent(TObject* Sender);
  bool ProgramGetGlobalConstEvent(const String& aName, TvqValue*& aValue);
  bool ProgramGetGlobalVarEvent(const String& aName, TvqValue*& aValue);
  bool ProgramGetGlobalProgramEvent(const String& aName, TvqValue*& aValue);
  bool ProgramGetObjectEvent(TObject* Sender, const String& aObjectName, TObject*& aObject);
  void ProgramSetSourceEvent(TObject* Sender, bool& aNotify);
  void ProgramIsUniqueIdentifierEvent(TObject* Sender, TvqToken* aToken, TObject*& aSyntaxError);
  void ReadProgramStream(TStream* aStream);
  void WriteProgramStream(TStream* aStream);
  void ReaderReadProgramEvent(TObject* Sender, TvqProgram* aProgram, bool& aIsValid, String& aMessage);

  // Files aProgram by its child type; aPosition places an ordinary program (-1 appends).
  void FileProgram(TvqProgram* aProgram, Integer aPosition);
  void AddProgramTo(TvqProgram* aProgram, Integer aPosition, bool aMakeInfo);
  void SetGlobalSlot(TvqProgram*& aSlot, TvqProgram* aValue, Integer aChildType);
  TvqProgramInfo* InfoFor(const TvqProgram* aProgram) const;
  void MakeInfo(TvqProgram* aProgram);
  bool Reading() const;
  void FreePrograms();

  bool FAfterCompilingGlobals = false;
  bool FBuildingAll = false;
  bool FCreateExecuted = false;
  TvqProgram* FGlobalConstProgram = nullptr;
  TvqProgram* FGlobalCreateProgram = nullptr;
  TvqProgram* FGlobalDestroyProgram = nullptr;
  std::vector<TvqProgram*> FGlobalPrograms;
  TvqProgram* FGlobalVarProgram = nullptr;
  bool FOptimizeBuild = false;
  std::vector<TvqProgram*> FPrograms;
  bool FEnabled = true;
  bool FCompileOnLoad = true;
  TOwned<TkwDataPipelineList> FDataPipelineList;
  std::vector<TvqProgramInfo*> FProgramInfoList;
};

// The report's code module; nil for nil or a report without one.
TvqCodeModule* vqGetCodeModule(TkwCustomReport* aReport);
// From the module up to the main report's: each inserted at the front of aList (the topmost ends
// up first), the text being its report's display text.
void vqBuildParentCodeModuleList(TvqCodeModule* aCodeModule, TStrings* aList);
// The modules of the report's sub-reports at any depth, or of the direct ones only.
void vqBuildChildCodeModuleList(TkwCustomReport* aReport, TStrings* aList);
void vqBuildFirstLevelChildCodeModuleList(TkwCustomReport* aReport, TStrings* aList);

}  // namespace quillary
