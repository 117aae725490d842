// The code module: filing and list arithmetic, building and running, the print sequence, loading
// and the module lists. The lookups it answers for its programs are in vqCodeModuleLookups.cpp,
// its stored form in vqProgramStorage.cpp.
#include "script/modules/vqCodeModule.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>

#include "core/kwUtilsLanguage.h"
#include "core/kwUtilsNaming.h"
#include "platform/base/exceptions.h"
#include "script/binding/vqClsMan.h"
#include "script/modules/vqEventHandler.h"
#include "script/modules/vqProgramStorage.h"

namespace quillary {

namespace {

// Files a report's programs by child type into two lists and four slots, pairs them with storage
// wrappers, and compiles and runs them as report events arrive. A print start builds the module
// and its child modules, then runs the constants, variables and create programs; the print end, or
// a detach from the report, runs the destroy program once. FCreateExecuted ties these two halves
// together, FOptimizeBuild tells the next build whether it may optimize, and FEnabled holds back
// building and fixups while a template loads.
constexpr const Char* kCRLF = u"\r\n";
constexpr Integer kCodeFileFilterText = 969;
constexpr Integer kCouldNotCompileText = 925;
constexpr Integer kCouldNotRunText = 926;

// Shared by all modules of the process; SaveComponents reads it to decide whether the wrappers are
// written.
std::atomic<bool> gLegacyStorage{false};

// One hook for all modules. Lock guards reading and replacing it, not the call itself.
struct TDiagnostics {
  std::mutex Lock;
  TvqCodeModule::TvqDiagnosticsHook Hook;
};
TDiagnostics& Diagnostics() {
  static TDiagnostics* diagnostics = new TDiagnostics;  // outlives static destructors
  return *diagnostics;
}

// Copies the hook under the lock and calls it after the lock is released, so a hook that itself
// calls SetDiagnosticsHook does not block on the mutex. An empty hook drops the message.
void ReportDiagnostic(const String& aMessage) {
  TvqCodeModule::TvqDiagnosticsHook hook;
  {
    std::lock_guard<std::mutex> lock(Diagnostics().Lock);
    hook = Diagnostics().Hook;
  }
  if (hook) hook(aMessage);
}

// The index is checked while still signed: a list of 3 accepts 0 to 2, while -1 and 3 raise
// EListError.
template <class T>
T* ItemAt(const std::vector<T*>& aList, Integer aIndex) {
  if (aIndex < 0 || aIndex >= static_cast<Integer>(aList.size()))
    throw EListError(SysConst::SListIndexError, {aIndex});
  return aList[aIndex];
}

template <class T>
Integer IndexIn(const std::vector<T*>& aList, const T* aItem) {
  auto it = std::find(aList.begin(), aList.end(), aItem);
  return it == aList.end() ? -1 : static_cast<Integer>(it - aList.begin());
}

// Answers whether the item was there, which lets RemoveProgram tell in which list it found the
// program.
template <class T>
bool EraseFrom(std::vector<T*>& aList, const T* aItem) {
  auto it = std::find(aList.begin(), aList.end(), aItem);
  if (it == aList.end()) return false;
  aList.erase(it);
  return true;
}

// Clears the flag on every way out of the scope, an exception included. It sets false instead of
// restoring the earlier value, so the flag must be false on entry; BuildAll tests that first.
struct TFlagScope {
  explicit TFlagScope(bool& aFlag) : Flag(aFlag) { Flag = true; }
  ~TFlagScope() { Flag = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;
  bool& Flag;
};

// Rethrows the stored error to reach its type. Anything that is neither an Exception nor a
// std::exception gives an empty text.
String ExceptionText(std::exception_ptr aError) {
  try {
    std::rethrow_exception(aError);
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return UTF8ToString(e.what());
  } catch (...) {
    return String();
  }
}

}  // namespace

TvqCodeModule::TvqCodeModule(TComponent* aOwner)
    : TkwReportModule(aOwner), FDataPipelineList(NewObject<TkwDataPipelineList>(nullptr)) {
  TkwEvents events;
  for (Byte id : {Byte(kwGeneratePagesEventID), Byte(kwPrintStartEventID), Byte(kwPrintEndEventID),
                  Byte(kwConnectPipelinesEventID)})
    events.Include(id);
  SetEventNotifies(events);
  SetOrderedChildren(true);
}

TvqCodeModule::~TvqCodeModule() = default;

void TvqCodeModule::AfterConstruction() {
  TkwReportModule::AfterConstruction();
  Template()->SetDefaultFileExt(u"ctm");
  Template()->SetFileFilter(kwLoadStr(kCodeFileFilterText) + u" (*.ctm)|*.ctm");
}

void TvqCodeModule::SetDiagnosticsHook(TvqDiagnosticsHook aHook) {
  std::lock_guard<std::mutex> lock(Diagnostics().Lock);
  Diagnostics().Hook = std::move(aHook);
}

void TvqCodeModule::SetLegacyStorage(bool aValue) {
  gLegacyStorage = aValue;
}

bool TvqCodeModule::LegacyStorage() {
  return gLegacyStorage;
}

// The order matters: SetReport(nullptr) may still run the destroy program, so the programs and the
// pipeline list must exist until it returns. The destroying state is set before it, because
// SetReport tests that state to skip the fixup and build at its end.
void TvqCodeModule::BeforeDestruction() {
  Destroying();
  // A destructor never raises: what the destroy program raises goes to the diagnostics hook.
  try {
    SetReport(nullptr);
  } catch (...) {
    ReportDiagnostic(ExceptionText(std::current_exception()));
  }
  FreePrograms();
  FDataPipelineList.reset();
  TkwReportModule::BeforeDestruction();
}

// Takes each program off its list before freeing it, so the list never holds a program that is
// being freed. The wrapper is looked up while the program is still alive, since InfoFor matches on
// the wrapped pointer.
void TvqCodeModule::FreePrograms() {
  auto freeLast = [this](std::vector<TvqProgram*>& aList) {
    while (!aList.empty()) {
      TvqProgram* program = aList.back();
      aList.pop_back();
      ClearProgramEvents(program);
      if (TvqProgramInfo* info = InfoFor(program)) info->Free();
      program->Free();
    }
  };
  freeLast(FPrograms);
  freeLast(FGlobalPrograms);
  for (TvqProgram** slot :
       {&FGlobalConstProgram, &FGlobalVarProgram, &FGlobalCreateProgram, &FGlobalDestroyProgram}) {
    // The slot is emptied first, and the program then goes through freeLast in a list of one, so
    // it gets the same cleanup as the others.
    TvqProgram* program = std::exchange(*slot, nullptr);
    if (!program) continue;
    std::vector<TvqProgram*> one{program};
    freeLast(one);
  }
  // Wrappers that never got a program (an unknown stored class).
  while (!FProgramInfoList.empty()) {
    TvqProgramInfo* info = FProgramInfoList.back();
    // Already off the list when freed, so a RemoveChild call for this wrapper finds nothing more
    // to erase.
    FProgramInfoList.pop_back();
    info->Free();
  }
}

// Programs

bool TvqCodeModule::Reading() const {
  return ComponentState().Contains(csReading);
}

// A linear search on the wrapped pointer. Callers pass a program that is not null, as null could
// match a wrapper that has no program.
TvqProgramInfo* TvqCodeModule::InfoFor(const TvqProgram* aProgram) const {
  for (TvqProgramInfo* info : FProgramInfoList)
    if (info->WrappedProgram() == aProgram) return info;
  return nullptr;
}

TvqProgramInfo* TvqCodeModule::GetProgramInfoForIndex(Integer aIndex) const {
  return ItemAt(FProgramInfoList, aIndex);
}

// The wrapper gets its program before its parent, so it is complete when AddChild files it in
// FProgramInfoList. If either step raises, the wrapper is freed and the error goes on to the
// caller.
void TvqCodeModule::MakeInfo(TvqProgram* aProgram) {
  auto* info = kwComponentCreate<TvqProgramInfo>(this);
  try {
    info->SetvqProgram(aProgram);
    info->SetParent(this);
  } catch (...) {
    info->Free();
    throw;
  }
}

// The child type alone picks the slot or list, so it must be set before the program is added.
// Filing the same program twice changes nothing.
void TvqCodeModule::FileProgram(TvqProgram* aProgram, Integer aPosition) {
  auto fill = [this](TvqProgram*& aSlot, TvqProgram* aProgram) {
    // A second program of a slot (a stored template may hold one) stays in the module as an
    // ordinary program, so that nothing is lost and the module still frees it.
    if (aSlot && aSlot != aProgram && IndexOfProgram(aSlot) < 0) FPrograms.push_back(aSlot);
    aSlot = aProgram;
  };
  switch (aProgram->ChildType()) {
    case vqctGlobalVariables:
      fill(FGlobalVarProgram, aProgram);
      return;
    case vqctGlobalConstants:
      fill(FGlobalConstProgram, aProgram);
      return;
    case vqctGlobalCreate:
      fill(FGlobalCreateProgram, aProgram);
      return;
    case vqctGlobalDestroy:
      fill(FGlobalDestroyProgram, aProgram);
      return;
    case vqctGlobalProgram:
      if (IndexOfGlobalProgram(aProgram) < 0) FGlobalPrograms.push_back(aProgram);
      return;
    default:
      // A program already in the list keeps its place, even when another position is asked for.
      if (IndexOfProgram(aProgram) >= 0) return;
      // With 3 programs, positions 0 to 3 insert there, 3 being the end; -1 or 4 appends.
      if (aPosition < 0 || aPosition > GetProgramCount())
        FPrograms.push_back(aProgram);
      else
        FPrograms.insert(FPrograms.begin() + aPosition, aProgram);
  }
}

// The common path of AddProgram and InsertProgram; a null program is ignored.
void TvqCodeModule::AddProgramTo(TvqProgram* aProgram, Integer aPosition, bool aMakeInfo) {
  if (!aProgram) return;
  if (aMakeInfo && !InfoFor(aProgram)) MakeInfo(aProgram);
  // Must come before FileProgram: once the program is filed, IsEmpty answers false and the empty
  // state would never be taken off.
  if (IsEmpty()) DSExclude(TkwDesignStates{kwpcEmpty});
  FileProgram(aProgram, aPosition);
  AssignProgramEvents(aProgram);
  SetModified(true);
}

// Outside reading, a program without a wrapper gets one here, and SaveComponents needs it to write
// the program. While the module is being read none is made.
void TvqCodeModule::AddProgram(TvqProgram* aProgram) {
  AddProgramTo(aProgram, -1, !Reading());
}

void TvqCodeModule::InsertProgram(Integer aPosition, TvqProgram* aProgram) {
  AddProgramTo(aProgram, aPosition, false);
}

// Takes the program out of the module and frees its wrapper, but not the program itself. Null
// removes nothing, yet still marks the module modified and clears FOptimizeBuild.
void TvqCodeModule::RemoveProgram(TvqProgram* aProgram) {
  bool ordinary = false;
  if (aProgram) {
    ClearProgramEvents(aProgram);
    bool found = false;
    for (TvqProgram** slot :
         {&FGlobalConstProgram, &FGlobalVarProgram, &FGlobalCreateProgram, &FGlobalDestroyProgram})
      if (*slot == aProgram) {
        *slot = nullptr;
        found = true;
      }
    // The lists are searched only when no slot held the program, and FPrograms only when
    // FGlobalPrograms did not. So ordinary becomes true only for a program that was really erased
    // from FPrograms.
    if (!found && !EraseFrom(FGlobalPrograms, static_cast<const TvqProgram*>(aProgram)))
      ordinary = EraseFrom(FPrograms, static_cast<const TvqProgram*>(aProgram));
    if (TvqProgramInfo* info = InfoFor(aProgram)) info->Free();
    // Tested after the removal, so taking out the last program sets the empty state, provided the
    // child modules are empty too.
    if (IsEmpty()) DSInclude(TkwDesignStates{kwpcEmpty});
  }
  SetModified(true);
  // What depends on a global program must be compiled again.
  FOptimizeBuild = ordinary;
}

// The create and destroy programs answer false here, although they also sit in global slots.
bool TvqCodeModule::HoldsGlobalProgram(const TvqProgram* aProgram) const {
  return aProgram && (aProgram == FGlobalConstProgram || aProgram == FGlobalVarProgram ||
                      IndexOfGlobalProgram(aProgram) >= 0);
}

// Replaces the program of a slot. The old one is detached, not freed, so it no longer belongs to
// the module afterwards.
void TvqCodeModule::SetGlobalSlot(TvqProgram*& aSlot, TvqProgram* aValue, Integer aChildType) {
  if (aSlot == aValue) return;
  if (TvqProgram* old = aSlot) old->SetCodeModule(nullptr);
  aSlot = nullptr;
  if (!aValue) return;
  // FileProgram goes by the child type, so it has to be right before SetCodeModule leads to the
  // filing.
  aValue->SetTheChildType(aChildType);
  // Filled before SetCodeModule: when the program is then filed, it meets itself in the slot and
  // nothing is pushed over to the ordinary programs.
  aSlot = aValue;
  aValue->SetCodeModule(this);
}

void TvqCodeModule::SetGlobalConstProgram(TvqProgram* aValue) {
  SetGlobalSlot(FGlobalConstProgram, aValue, vqctGlobalConstants);
}
void TvqCodeModule::SetGlobalVarProgram(TvqProgram* aValue) {
  SetGlobalSlot(FGlobalVarProgram, aValue, vqctGlobalVariables);
}
void TvqCodeModule::SetGlobalCreateProgram(TvqProgram* aValue) {
  SetGlobalSlot(FGlobalCreateProgram, aValue, vqctGlobalCreate);
}
void TvqCodeModule::SetGlobalDestroyProgram(TvqProgram* aValue) {
  SetGlobalSlot(FGlobalDestroyProgram, aValue, vqctGlobalDestroy);
}

TvqProgram* TvqCodeModule::GetProgramForIndex(Integer aIndex) const {
  return ItemAt(FPrograms, aIndex);
}

Integer TvqCodeModule::IndexOfProgram(const TvqProgram* aProgram) const {
  return IndexIn(FPrograms, aProgram);
}

TvqProgram* TvqCodeModule::GetGlobalProgramForIndex(Integer aIndex) const {
  return ItemAt(FGlobalPrograms, aIndex);
}

Integer TvqCodeModule::IndexOfGlobalProgram(const TvqProgram* aProgram) const {
  return IndexIn(FGlobalPrograms, aProgram);
}

// With 2 global procedures, 0 and 1 give those, 2 the constants, 3 the variables, 4 the create and
// 5 the destroy program. Other indexes give nil instead of raising.
TvqProgram* TvqCodeModule::GetAllGlobalProgramForIndex(Integer aIndex) const {
  const Integer g = GetGlobalProgramCount();
  if (aIndex >= 0 && aIndex < g) return FGlobalPrograms[aIndex];
  switch (aIndex - g) {
    case 0:
      return FGlobalConstProgram;
    case 1:
      return FGlobalVarProgram;
    case 2:
      return FGlobalCreateProgram;
    case 3:
      return FGlobalDestroyProgram;
    default:
      return nullptr;
  }
}

Integer TvqCodeModule::IndexOfAllGlobalProgram(const TvqProgram* aProgram) const {
  // Without this test null would match the first unassigned slot.
  if (!aProgram) return -1;
  for (Integer i = 0; i < GetAllGlobalProgramCount(); ++i)
    if (GetAllGlobalProgramForIndex(i) == aProgram) return i;
  return -1;
}

// Counts only the slots that are assigned, unlike GetAllGlobalProgramCount, which always adds 4.
Integer TvqCodeModule::GetAllProgramCount() const {
  Integer count = GetProgramCount() + GetGlobalProgramCount();
  for (const TvqProgram* p :
       {FGlobalConstProgram, FGlobalVarProgram, FGlobalCreateProgram, FGlobalDestroyProgram})
    if (p) ++count;
  return count;
}

// With 3 ordinary programs and 2 global procedures, index 4 becomes 1 after the subtraction and
// gives the second procedure; index 5 becomes 2 and gives nil.
TvqProgram* TvqCodeModule::GetAllProgramForIndex(Integer aIndex) const {
  if (aIndex < 0) return nullptr;
  if (aIndex < GetProgramCount()) return FPrograms[aIndex];
  aIndex -= GetProgramCount();
  return aIndex < GetGlobalProgramCount() ? FGlobalPrograms[aIndex] : nullptr;
}

// Appends to aList without clearing it, so the caller passes an empty list when it wants these
// programs alone.
void TvqCodeModule::GetAllPrograms(std::vector<TvqProgram*>& aList) const {
  for (TvqProgram* p : {FGlobalConstProgram, FGlobalVarProgram, FGlobalCreateProgram, FGlobalDestroyProgram})
    if (p) aList.push_back(p);
  aList.insert(aList.end(), FGlobalPrograms.begin(), FGlobalPrograms.end());
  aList.insert(aList.end(), FPrograms.begin(), FPrograms.end());
}

// Looks at the ordinary programs only and ignores case; the first match wins.
TvqProgram* TvqCodeModule::FindProgram(const String& aProgramName) const {
  for (TvqProgram* p : FPrograms)
    if (AnsiSameText(p->ProgramName(), aProgramName)) return p;
  return nullptr;
}

// Goes from this module upwards, so a procedure here hides one of the same name in a report above.
// Case is ignored.
TvqProgram* TvqCodeModule::FindGlobalProgram(const String& aProgramName) {
  for (TvqCodeModule* module = this; module; module = module->GetParentCodeModule())
    for (TvqProgram* p : module->FGlobalPrograms)
      if (AnsiSameText(p->ProgramName(), aProgramName)) return p;
  return nullptr;
}

// Takes the first free number from 1: with Calc1 and Calc3 in use, the prefix Calc gives Calc2.
// Names are checked in this module and those above, not in the child modules.
String TvqCodeModule::GetUniqueGlobalProgramName(const String& aPrefixName) {
  for (Integer n = 1;; ++n) {
    String name = aPrefixName + IntToStr(n);
    if (!FindGlobalProgram(name)) return name;
  }
}

TvqEventHandler* TvqCodeModule::GetEventHandlerForComponent(TkwCommunicator* aComponent,
                                                            const String& aEventName) {
  // Walks a copy, so a change to FPrograms during the loop does not invalidate the iteration.
  for (TvqProgram* p : std::vector<TvqProgram*>(FPrograms)) {
    if (!Is<TvqEventHandler>(p)) continue;
    auto* handler = static_cast<TvqEventHandler*>(p);
    if (handler->Component() == aComponent && handler->EventName() == aEventName) return handler;
  }
  return nullptr;
}

TvqEventHandler* TvqCodeModule::CreateEventHandler(TkwCommunicator* aComponent, const String& aEventName) {
  if (!aComponent || GetEventHandlerForComponent(aComponent, aEventName)) return nullptr;
  auto* handler = NewObject<TvqEventHandler>();
  try {
    handler->SetComponentName(aComponent->UserName());
    handler->SetEventName(aEventName);
    handler->SetCodeModule(this);
    // A component Label1 and an event OnPrint give the program name Label1OnPrint.
    handler->SetProgramName(aComponent->UserName() + aEventName);
    handler->GenerateProgramShell();
  } catch (...) {
    // The handler is freed after a failure at any step, also when it had already been attached to
    // the module.
    handler->Free();
    throw;
  }
  return handler;
}

// Nil for a module without a report, for a main report, and for a parent report that has no
// module. The walks up the modules end at that point.
TvqCodeModule* TvqCodeModule::GetParentCodeModule() const {
  TkwCustomReport* report = Report();
  return report && report->ParentReport() ? vqGetCodeModule(report->ParentReport()) : nullptr;
}

// Empty means no program here and none in any module below: each direct child asks its own
// children in turn.
bool TvqCodeModule::IsEmpty() {
  if (GetAllProgramCount() > 0) return false;
  if (!Report()) return true;
  TStringList list;
  vqBuildFirstLevelChildCodeModuleList(Report(), &list);
  // The list holds modules, not reports, since ReportsToModules has replaced the objects; the cast
  // depends on that.
  for (Integer i = 0; i < list.Count(); ++i)
    if (!static_cast<TvqCodeModule*>(list.Objects(i))->IsEmpty()) return false;
  return true;
}

// Building and running

String TvqCodeModule::FullProgramName(const TvqProgram* aProgram) const {
  TkwCustomReport* report = Report();
  TkwRelative* parent = report ? report->GetParent() : nullptr;
  if (parent) return parent->UserName() + u"." + aProgram->ProgramName();
  return aProgram->ProgramName();
}

// Compiles in order of dependence: constants, variables, global procedures, create, destroy,
// ordinary programs, then the child modules. A call made during a build of the same module returns
// at once, as does one on a disabled module.
void TvqCodeModule::BuildAll(bool aRaiseException) {
  if (FBuildingAll || !FEnabled) return;
  // Each build starts with no remembered pipelines; those left from an earlier build would
  // otherwise still be connected in EventNotify.
  FDataPipelineList->Clear();
  TFlagScope building(FBuildingAll);
  CompileProgram(FGlobalConstProgram, FOptimizeBuild, aRaiseException);
  CompileProgram(FGlobalVarProgram, FOptimizeBuild, aRaiseException);
  // A global procedure may call one that comes later; a second pass compiles it once the callee is.
  for (TvqProgram* p : std::vector<TvqProgram*>(FGlobalPrograms))
    if (IndexOfGlobalProgram(p) >= 0) CompileProgram(p, FOptimizeBuild, false);
  for (TvqProgram* p : std::vector<TvqProgram*>(FGlobalPrograms))
    if (IndexOfGlobalProgram(p) >= 0 && !p->Compiled()) CompileProgram(p, FOptimizeBuild, aRaiseException);
  CompileProgram(FGlobalCreateProgram, FOptimizeBuild, aRaiseException);
  CompileProgram(FGlobalDestroyProgram, FOptimizeBuild, aRaiseException);
  for (TvqProgram* p : std::vector<TvqProgram*>(FPrograms))
    if (IndexOfProgram(p) >= 0) CompileProgram(p, FOptimizeBuild, aRaiseException);
  // Reached only when nothing raised, so a build that failed with an exception leaves the flag as
  // it was.
  FOptimizeBuild = true;
  if (!Report()) return;
  TStringList children;
  vqBuildFirstLevelChildCodeModuleList(Report(), &children);
  // Children come last because FindGlobalProgram also looks in the modules above: their programs
  // may call procedures compiled here.
  for (Integer i = 0; i < children.Count(); ++i)
    static_cast<TvqCodeModule*>(children.Objects(i))->BuildAll(aRaiseException);
}

// Null is accepted, so unassigned slots can be passed directly. Failure is read from Compiled()
// after the call; without aRaiseException the caller has to look there itself.
void TvqCodeModule::CompileProgram(TvqProgram* aProgram, bool aOptimize, bool aRaiseException) {
  if (!aProgram) return;
  aProgram->Compile(aOptimize, false);
  if (aProgram->Compiled() || !aRaiseException) return;
  const String name = FullProgramName(aProgram);
  ECodeError error(kwLoadStrWithParms(kCouldNotCompileText, {name}));
  // The error carries the program, its full name and its source, so whoever catches it can show
  // the failing code.
  error.SetTalvoProgram(aProgram);
  error.SetProgramName(name);
  error.SetProgramCode(aProgram->Source());
  throw error;
}

void TvqCodeModule::ExecuteProgram(TvqProgram* aProgram) {
  if (!aProgram) return;
  try {
    aProgram->Execute();
  } catch (...) {
    throw ECodeError(kwLoadStrWithParms(kCouldNotRunText, {FullProgramName(aProgram)}) + kCRLF +
                     ExceptionText(std::current_exception()));
  }
  // Reached only after a run that did not raise. It is the bin of the variables program that is
  // emptied, whichever program has just run.
  if (FGlobalVarProgram) FGlobalVarProgram->GetThrowAwayBin()->Clear();
}

// Does nothing when the create sequence has already run and the destroy program has not followed
// yet.
void TvqCodeModule::BeforePrint() {
  if (FCreateExecuted) return;
  // Set before the work, so a second print start arriving during the build or the run does not
  // begin the sequence again.
  FCreateExecuted = true;
  FOptimizeBuild = false;
  try {
    BuildAll(true);
    ExecuteProgram(FGlobalConstProgram);
    ExecuteProgram(FGlobalVarProgram);
    ExecuteProgram(FGlobalCreateProgram);
  } catch (...) {
    // After a failure the flag goes back: the next print tries the whole sequence again, and the
    // destroy program does not run for a create that never finished.
    FCreateExecuted = false;
    throw;
  }
}

void TvqCodeModule::AfterPrint() {
  ExecuteGlobalDestroy();
}

// Reached from the print end and from SetReport. Whichever comes first clears the flag, so the
// destroy program runs at most once for each completed BeforePrint, and a failure does not make it
// run again.
void TvqCodeModule::ExecuteGlobalDestroy() {
  if (!FCreateExecuted) return;
  try {
    ExecuteProgram(FGlobalDestroyProgram);
  } catch (...) {
    FCreateExecuted = false;
    throw;
  }
  FCreateExecuted = false;
}

void TvqCodeModule::EventNotify(TkwCommunicator* aCommunicator, Integer aEventID, TvqParamList* aParams) {
  TkwReportModule::EventNotify(aCommunicator, aEventID, aParams);
  TkwCustomReport* report = Report();
  if (!report || !report->MainReport()) return;
  switch (aEventID) {
    case kwPrintStartEventID:
      BeforePrint();
      break;
    case kwPrintEndEventID:
      AfterPrint();
      break;
    case kwConnectPipelinesEventID:
      for (Integer i = 0; i < FDataPipelineList->Count(); ++i) {
        TkwDataPipeline* pipeline = FDataPipelineList->GetPipeline(i);
        // The report's communicator is registered first, so that it is among those told by the
        // kwopNew notice that follows.
        pipeline->AddNotify(report->PipelineCommunicator());
        pipeline->SendNotify(pipeline, kwopNew);
      }
      break;
    default:
      break;
  }
}

// Loading

void TvqCodeModule::LoadError(const String& aErrorMessage) {
  TkwCustomReport* report = Report();
  // When the template handles the message this returns normally, so callers must go on to treat
  // the item as failed; the two validators do so by answering false.
  if (report && report->MainReport()->Template()->LoadError(nullptr, aErrorMessage)) return;
  throw ETemplateLoadError(aErrorMessage);
}

bool TvqCodeModule::ValidateEventHandlerReferences(TvqEventHandler* aEventHandler) {
  if (aEventHandler->Component()) return true;
  const String name = aEventHandler->ComponentName();
  if (FindUserObject(name)) return true;
  // Kept from the start: a handler stored for "Label12" binds to "Label1".
  const String shorter = name.empty() ? String() : name.substr(0, name.size() - 1);
  // A name of one letter leaves nothing after the cut, and an empty name is not looked up.
  if (!shorter.empty() && FindUserObject(shorter)) {
    aEventHandler->SetComponentName(shorter);
    return true;
  }
  LoadError(u"Unable to load " + aEventHandler->EventName() + u" code for " + name +
            u", no object with this name found.");
  // Reached only when LoadError did not raise; false makes FixupProgramReferences free the
  // handler.
  return false;
}

// Only handlers bound to a report have their event name checked; those of other components pass.
bool TvqCodeModule::ValidateEvent(TvqEventHandler* aEventHandler) {
  TkwCommunicator* component = aEventHandler->Component();
  if (!Is<TkwCustomReport>(component)) return true;
  if (TvqClassManager::IsValidEvent(&component->ClassType(), aEventHandler->EventName())) return true;
  LoadError(u"Unable to load " + aEventHandler->EventName() + u" code for " + aEventHandler->ComponentName() +
            u", " + kCRLF + aEventHandler->EventName() + u" is not a valid event for a " +
            kwGetUserNamePrefix(component) + u".");
  return false;
}

// Works in two passes over one snapshot: all programs are told they are loaded before any handler
// is validated. A disabled module skips this, and DSChanged calls it again when the module is
// enabled.
void TvqCodeModule::FixupProgramReferences() {
  if (!FEnabled) return;
  std::vector<TvqProgram*> programs;
  GetAllPrograms(programs);
  // A program freed on the way (a handler whose component went) is passed over.
  auto held = [this](TvqProgram* p) { return IndexOfProgram(p) >= 0 || IndexOfAllGlobalProgram(p) >= 0; };
  for (TvqProgram* p : programs) {
    // The test compares addresses and never reads through p, so it can be asked about a program
    // that is already freed.
    if (!held(p)) continue;
    if (Is<TvqEventHandler>(p) && static_cast<TvqEventHandler*>(p)->EventName() == u"OnFormat") {
      // If this raises, the handler is not freed and the programs after it are not reached.
      LoadError(String(u"The Talvo OnFormat event is no longer supported.") + kCRLF +
                u"The Talvo code associated with this event will be deleted.");
      p->Free();
      continue;
    }
    p->Loaded();
  }
  for (TvqProgram* p : programs) {
    if (!held(p) || !Is<TvqEventHandler>(p)) continue;
    auto* handler = static_cast<TvqEventHandler*>(p);
    // The event is checked only once the component reference holds, so a handler brings up at most
    // one message here.
    if (!ValidateEventHandlerReferences(handler) || !ValidateEvent(handler)) handler->Free();
  }
}

// The topmost module to load does the work for those below: it builds, fixes its own references,
// then those of its child modules.
void TvqCodeModule::Loaded() {
  TkwCustomReport* report = Report();
  if (!report) {
    TkwReportModule::Loaded();
    return;
  }
  TkwCustomReport* parent = report->ParentReport();
  // The parent's module fixes this one up once the parent has loaded.
  if (parent && report->HasParentCodeModules() &&
      (parent->ComponentState().Contains(csLoading) ||
       report->MainReport()->DesignState().Contains(kwpcTemplateLoading))) {
    TkwReportModule::Loaded();
    return;
  }
  if (FCompileOnLoad) BuildAll(false);
  FixupProgramReferences();
  TStringList children;
  // The list covers all depths, since FixupProgramReferences does not go down by itself.
  vqBuildChildCodeModuleList(report, &children);
  for (Integer i = 0; i < children.Count(); ++i)
    static_cast<TvqCodeModule*>(children.Objects(i))->FixupProgramReferences();
  TkwReportModule::Loaded();
  // A parent report without a module gets one now, and its Loaded then carries on one level up.
  if (parent && !vqGetCodeModule(parent)) TkwReportModule::NewForReport<TvqCodeModule>(parent)->Loaded();
  report->MainReport()->ModulesLoaded(false);
}

void TvqCodeModule::DSChanged(TkwDesignStates aDesignStateSet) {
  TkwReportModule::DSChanged(aDesignStateSet);
  if (!aDesignStateSet.Contains(kwpcTemplateLoading)) return;
  // The set passed in says only that the loading state changed; the current design state tells
  // whether loading began or ended. The base call above has to come first for it to be up to date.
  FEnabled = !GetDesignState().Contains(kwpcTemplateLoading);
  if (!FEnabled) return;
  // Makes up for the build and the fixup that were refused while the module was disabled.
  if (FCompileOnLoad) BuildAll(false);
  FixupProgramReferences();
}

// Moves the module from one report to another, or to none. The destroy program runs while the old
// report is still attached, as it may use that report's objects.
void TvqCodeModule::SetReport(TkwCustomReport* aReport) {
  TkwCustomReport* old = Report();
  std::exception_ptr error;
  if (old && old != aReport) {
    // The detach is completed also when the destroy program fails; its error is raised after.
    try {
      ExecuteGlobalDestroy();
    } catch (...) {
      error = std::current_exception();
    }
    old->RemoveEventNotify(this);
  }
  TkwReportModule::SetReport(aReport);
  if (aReport && aReport != old) {
    aReport->AddEventNotify(this);
    // Takes over the report's design states, among them kwpcTemplateLoading, which is tested
    // below.
    DSInclude(aReport->DesignState());
  }
  // Raised only after the switch is complete; the fixup and build below are then skipped.
  if (error) std::rethrow_exception(error);
  // In these states the module or its report is not ready: Loaded or DSChanged does the fixup and
  // build later, and a module being destroyed needs neither.
  const TComponentState state = ComponentState();
  if (state.Contains(csReading) || state.Contains(csLoading) || state.Contains(csDestroying) ||
      GetDesignState().Contains(kwpcTemplateLoading))
    return;
  FixupProgramReferences();
  if (FCompileOnLoad) BuildAll(false);
}

void TvqCodeModule::CreateForReport(TkwCustomReport* aReport) {
  TkwReportModule::CreateForReport(aReport);
  TkwCustomReport* parent = aReport ? aReport->ParentReport() : nullptr;
  // Without a module in the parent, GetParentCodeModule gives nil and global procedures further up
  // could not be found.
  if (parent && !vqGetCodeModule(parent)) TkwReportModule::NewForReport<TvqCodeModule>(parent);
}

void TvqCodeModule::NewReport() {
  TkwReportModule::NewReport();
  // The module frees itself, so neither this method nor its caller may touch it afterwards.
  Free();
}

// The base search comes first. In a sub-report the module's owner is then searched as well, but
// only a sub-report component found there is accepted; other objects give nil.
TkwCommunicator* TvqCodeModule::FindUserObject(const String& aUserName) {
  if (TkwCommunicator* found = TkwReportModule::FindUserObject(aUserName)) return found;
  if (!Report() || !Report()->ParentReport()) return nullptr;
  TkwCommunicator* found = FindUserObjectInComponent(aUserName, Owner());
  return Is<TkwSubReport>(found) ? found : nullptr;
}

String TvqCodeModule::GetValidName(TComponent* aComponent) {
  if (Is<TvqCodeModule>(aComponent)) return TkwReportModule::GetValidName(aComponent);
  const String prefix = kwGetStdNamingPrefix(aComponent);
  // Wrappers are components of the module's owner, not of the module, so their names must be
  // unique there. Outside design mode, other components need a unique name only within the module.
  if (ComponentState().Contains(csDesigning) || aComponent == this || Is<TvqProgramInfo>(aComponent))
    return kwGetUniqueName(Owner(), prefix, aComponent);
  return kwGetUniqueName(this, prefix, aComponent);
}

// Keeps the lists free of dead pointers: when a program's communicator reports its removal, the
// program is taken out, provided it belongs to this module.
void TvqCodeModule::Notify(TkwCommunicator* aCommunicator, TkwOperationType aOperation) {
  TkwReportModule::Notify(aCommunicator, aOperation);
  if (aOperation == kwopRemove && Is<TvqProgramCommunicator>(aCommunicator))
    if (TvqProgram* program = static_cast<TvqProgramCommunicator*>(aCommunicator)->NotifyProgram())
      if (program->CodeModule() == this) RemoveProgram(program);
}

void TvqCodeModule::Notification(TComponent* AComponent, TOperation Operation) {
  TkwReportModule::Notification(AComponent, Operation);
  // Compiled programs may refer to the component that is going, so the next build must not rely on
  // earlier results.
  if (Operation == opRemove && FOptimizeBuild && Is<TkwCommunicator>(AComponent)) FOptimizeBuild = false;
}

// Writes one wrapper for each program that has one; in the legacy form none are written. The copy
// keeps the loop valid if the list changes during aProc.
void TvqCodeModule::SaveComponents(TGetChildProc aProc) {
  TkwReportModule::SaveComponents(aProc);
  if (LegacyStorage()) return;
  for (TvqProgramInfo* info : std::vector<TvqProgramInfo*>(FProgramInfoList)) aProc(info);
}

// Wrappers go into FProgramInfoList and do not reach the base class; adding one twice has no
// effect.
void TvqCodeModule::AddChild(TkwRelative* aChild) {
  if (Is<TvqProgramInfo>(aChild)) {
    auto* info = static_cast<TvqProgramInfo*>(aChild);
    if (IndexIn(FProgramInfoList, info) < 0) FProgramInfoList.push_back(info);
    return;
  }
  TkwReportModule::AddChild(aChild);
}

// Answers the position the wrapper had before it was erased, or -1 when it was not listed.
Integer TvqCodeModule::RemoveChild(TkwRelative* aChild) {
  if (Is<TvqProgramInfo>(aChild)) {
    auto* info = static_cast<TvqProgramInfo*>(aChild);
    const Integer index = IndexIn(FProgramInfoList, info);
    if (index >= 0) FProgramInfoList.erase(FProgramInfoList.begin() + index);
    return index;
  }
  return TkwReportModule::RemoveChild(aChild);
}

// Takes over the programs of another module, leaving it without them. A slot already filled here
// gives way: FileProgram moves its program to the ordinary ones.
void TvqCodeModule::Transfer(TkwCommunicator* aSource) {
  TkwReportModule::Transfer(aSource);
  if (!Is<TvqCodeModule>(aSource) || aSource == this) return;
  auto* source = static_cast<TvqCodeModule*>(aSource);
  // Always the first remaining one; a program that does not leave ends the move.
  auto moveAll = [this](std::vector<TvqProgram*>& aList) {
    while (!aList.empty()) {
      // SetCodeModule is expected to shorten the source list by taking the program out; the size
      // check prevents an endless loop when it does not.
      const size_t before = aList.size();
      aList.front()->SetCodeModule(this);
      if (aList.size() >= before) break;
    }
  };
  moveAll(source->FPrograms);
  moveAll(source->FGlobalPrograms);
  // The braces copy the four pointers before the first move, so slots cleared on the way do not
  // disturb the loop.
  for (TvqProgram* p : {source->FGlobalConstProgram, source->FGlobalCreateProgram,
                        source->FGlobalDestroyProgram, source->FGlobalVarProgram})
    if (p) p->SetCodeModule(this);
}

TClass TvqCodeModule::TemplateClass() const {
  return &TvqCodeModuleTemplate::StaticClass();
}

// Module lists

TvqCodeModule* vqGetCodeModule(TkwCustomReport* aReport) {
  if (!aReport) return nullptr;
  return static_cast<TvqCodeModule*>(aReport->GetModuleForClass(&TvqCodeModule::StaticClass()));
}

void vqBuildParentCodeModuleList(TvqCodeModule* aCodeModule, TStrings* aList) {
  if (!aList) return;
  for (TvqCodeModule* module = aCodeModule; module; module = module->GetParentCodeModule())
    aList->InsertObject(0, module->Report() ? module->Report()->DisplayText() : String(), module);
}

namespace {

// Swaps each report in the list for its module and drops reports that have none. It runs from the
// end, so a deletion does not shift the entries still to be visited.
void ReportsToModules(TStrings* aList) {
  for (Integer i = aList->Count() - 1; i >= 0; --i) {
    TvqCodeModule* module = vqGetCodeModule(static_cast<TkwCustomReport*>(aList->Objects(i)));
    if (module)
      aList->SetObjects(i, module);
    else
      aList->Delete(i);
  }
}

}  // namespace

// A null report leaves aList as it was, old entries included; otherwise the list is emptied first.
void vqBuildChildCodeModuleList(TkwCustomReport* aReport, TStrings* aList) {
  if (!aReport || !aList) return;
  aList->Clear();
  aReport->GetSubReports(aList);
  ReportsToModules(aList);
}

// For callers that go down by themselves: IsEmpty and BuildAll call each direct child, which
// handles its own children. A list of all depths would visit the deeper modules more than once.
void vqBuildFirstLevelChildCodeModuleList(TkwCustomReport* aReport, TStrings* aList) {
  if (!aReport || !aList) return;
  aList->Clear();
  aReport->GetFirstLevelSubReports(aList);
  ReportsToModules(aList);
}

}  // namespace quillary
