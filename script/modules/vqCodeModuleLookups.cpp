// The names a code module answers for its programs: report objects and data pipelines, global
// constants, variables and procedures (also those of the modules above), the clashes between the
// global declarations, and the rebuild after a global program was compiled on its own.
#include <vector>

#include "script/binding/vqClsVal.h"
#include "script/modules/vqCodeModule.h"
#include "script/modules/vqEventHandler.h"

namespace quillary {

// Hooks a program's name lookups and change notices to this module; ClearProgramEvents takes them
// off again.
void TvqCodeModule::AssignProgramEvents(TvqProgram* aProgram) {
  if (!aProgram) return;
  aProgram->SetAfterCompile(MakeMethod<&TvqCodeModule::ProgramAfterCompileEvent>(this));
  aProgram->SetOnGetGlobalConst(MakeMethod<&TvqCodeModule::ProgramGetGlobalConstEvent>(this));
  aProgram->SetOnGetGlobalVar(MakeMethod<&TvqCodeModule::ProgramGetGlobalVarEvent>(this));
  aProgram->SetOnGetGlobalProgram(MakeMethod<&TvqCodeModule::ProgramGetGlobalProgramEvent>(this));
  aProgram->SetOnGetObject(MakeMethod<&TvqCodeModule::ProgramGetObjectEvent>(this));
  aProgram->SetOnSetSource(MakeMethod<&TvqCodeModule::ProgramSetSourceEvent>(this));
  // Only the two global declaration programs get the clash check, and they are recognised by
  // pointer. The field must already hold the program when this runs, or its declarations are never
  // compared with the other program's.
  if (aProgram == FGlobalVarProgram || aProgram == FGlobalConstProgram)
    aProgram->SetOnIsUniqueIdentifier(MakeMethod<&TvqCodeModule::ProgramIsUniqueIdentifierEvent>(this));
}

void TvqCodeModule::ClearProgramEvents(TvqProgram* aProgram) {
  if (!aProgram) return;
  aProgram->SetAfterCompile(nullptr);
  aProgram->SetBeforeCompile(nullptr);
  aProgram->SetOnGetGlobalConst(nullptr);
  aProgram->SetOnGetGlobalProgram(nullptr);
  aProgram->SetOnGetGlobalVar(nullptr);
  aProgram->SetOnGetObject(nullptr);
  aProgram->SetOnSetSource(nullptr);
  // The same pointer test as when assigning, so call this while the field still points at the
  // program. Otherwise the program keeps a callback into this module.
  if (aProgram == FGlobalVarProgram || aProgram == FGlobalConstProgram)
    aProgram->SetOnIsUniqueIdentifier(nullptr);
}

void TvqCodeModule::ProgramAfterCompileEvent(TObject* Sender) {
  // Compiles made by BuildAll can raise this same event. The two flags keep them from starting
  // another rebuild inside the running one.
  if (FBuildingAll || FAfterCompilingGlobals) return;
  if (IndexOfAllGlobalProgram(static_cast<TvqProgram*>(Sender)) < 0) return;
  // What uses a global program that was compiled alone is built again.
  struct TScope {
    // The destructor drops the flag even when BuildAll throws; a flag left standing would suppress
    // every later rebuild.
    explicit TScope(bool& aFlag) : Flag(aFlag) { Flag = true; }
    ~TScope() { Flag = false; }
    bool& Flag;
  } scope(FAfterCompilingGlobals);
  BuildAll(false);
}

// Searches from this module upwards, so the nearest declaration hides one of the same name further
// up. aValue is null whenever the answer is False.
bool TvqCodeModule::IsGlobalConst(const String& aName, TvqValue*& aValue) {
  aValue = nullptr;
  for (TvqCodeModule* module = this; module; module = module->GetParentCodeModule()) {
    // A module without a constants program is passed over; the search still goes on to its
    // parents.
    if (!module->FGlobalConstProgram) continue;
    TvqFound found;
    if (module->FGlobalConstProgram->IsLocalConstant(aName, found)) {
      aValue = found.Get();
      return true;
    }
  }
  return false;
}

// Walks the modules in the same order as IsGlobalConst. If this module lacks "Total" and its
// parent declares it, the first pass finds nothing and the second returns the parent's variable.
bool TvqCodeModule::IsGlobalVar(const String& aName, TvqValue*& aValue) {
  aValue = nullptr;
  for (TvqCodeModule* module = this; module; module = module->GetParentCodeModule()) {
    if (!module->FGlobalVarProgram) continue;
    TvqFound found;
    if (module->FGlobalVarProgram->IsLocalVar(aName, found)) {
      aValue = found.Get();
      return true;
    }
  }
  return false;
}

// A procedure that does not compile is answered like one that does not exist: False with a null
// value.
bool TvqCodeModule::IsGlobalProgram(const String& aProgramName, TvqValue*& aValue) {
  aValue = nullptr;
  TvqProgram* program = FindGlobalProgram(aProgramName);
  if (!program) return false;
  // The caller may be compiled before the procedure it names, so the procedure is compiled on
  // demand here.
  if (!program->Compiled()) program->Compile(true, false);
  if (!program->Compiled()) return false;
  // Each successful lookup makes a new call value around the program, whereas the constant and
  // variable lookups return the value that was found.
  aValue = NewObject<TvqTalvoProgramCallValue>(program);
  return true;
}

bool TvqCodeModule::ProgramGetGlobalConstEvent(const String& aName, TvqValue*& aValue) {
  return IsGlobalConst(aName, aValue);
}

bool TvqCodeModule::ProgramGetGlobalVarEvent(const String& aName, TvqValue*& aValue) {
  return IsGlobalVar(aName, aValue);
}

bool TvqCodeModule::ProgramGetGlobalProgramEvent(const String& aName, TvqValue*& aValue) {
  return IsGlobalProgram(aName, aValue);
}

// Tries the sources in a fixed order and stops at the first that knows the name: the module's
// pipeline list, the report's objects, the report's pipelines, the parent reports from the nearest
// outwards, and last the pipelines among the owner's components. Changing the order changes which
// object an ambiguous name means.
bool TvqCodeModule::ProgramGetObjectEvent(TObject* Sender, const String& aObjectName, TObject*& aObject) {
  aObject = nullptr;
  TkwCustomReport* report = Report();
  // A link object of a program is no report object.
  auto usable = [](TkwCommunicator* aFound) -> TkwCommunicator* {
    return Is<TvqProgramCommunicator>(aFound) ? nullptr : aFound;
  };
  TObject* found = FDataPipelineList->GetPipelineForName(aObjectName);
  if (!found && report) found = usable(report->FindUserObject(aObjectName));
  if (!found && report) {
    // This list serves a single lookup and is released at the end of the block.
    TOwned<TkwDataPipelineList> own(NewObject<TkwDataPipelineList>(report));
    found = own->GetPipelineForName(aObjectName);
  }
  for (TkwCustomReport* r = report ? report->ParentReport() : nullptr; !found && r; r = r->ParentReport())
    found = usable(r->FindUserObject(aObjectName));
  if (!found && Owner()) {
    // The last of several pipelines of that name wins.
    for (Integer i = 0; i < Owner()->ComponentCount(); ++i) {
      TComponent* c = Owner()->Components(i);
      if (Is<TkwDataPipeline>(c) && kwEqual(static_cast<TkwDataPipeline*>(c)->UserName(), aObjectName))
        found = c;
    }
  }
  if (!found) return false;
  // During a full build the pipelines found are added to the module's own list, which is searched
  // first, so later lookups of the same name end there.
  if (FBuildingAll && Is<TkwDataPipeline>(found))
    FDataPipelineList->AddDataPipeline(static_cast<TkwDataPipeline*>(found));
  aObject = found;
  return true;
}

// Any source change marks the module as modified, but aNotify is True only for the global
// programs, whose names other programs can use.
void TvqCodeModule::ProgramSetSourceEvent(TObject* Sender, bool& aNotify) {
  SetModified(true);
  auto* program = static_cast<TvqProgram*>(Sender);
  aNotify =
      program == FGlobalConstProgram || program == FGlobalVarProgram || IndexOfGlobalProgram(program) >= 0;
}

// Reports a name that one global declaration program declares while the other already has it.
// Without a clash aSyntaxError is left untouched.
void TvqCodeModule::ProgramIsUniqueIdentifierEvent(TObject* Sender, TvqToken* aToken,
                                                   TObject*& aSyntaxError) {
  if (!aToken) return;
  const String& name = aToken->AsString();
  Integer code = 0;
  TvqFound found;
  // If "Rate" is checked for the constants program and is already a global variable, the code is
  // 4; the reverse case gives 5. When the other program does not exist there is nothing to clash
  // with.
  if (Sender == FGlobalConstProgram && FGlobalVarProgram && FGlobalVarProgram->IsLocalVar(name, found))
    code = 4;
  else if (Sender == FGlobalVarProgram && FGlobalConstProgram &&
           FGlobalConstProgram->IsLocalConstant(name, found))
    code = 5;
  if (code == 0) return;
  TvqSyntaxError* error = TvqSyntaxError::CreateError();
  error->SetMsg(vqErrorMessageForCode(aToken, TvqTokens(), code));
  error->SetErrorCode(code);
  error->SetSource(name);
  // The position comes from the token being checked, so the error points at the new declaration
  // and not at the one it collides with.
  error->SetLineNo(aToken->LineStart());
  error->SetCharPos(aToken->CharPos());
  aSyntaxError = error;
}

}  // namespace quillary
