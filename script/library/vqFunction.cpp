// The built-in function registry and the call binding of built-ins.
#include "script/library/vqFunction.h"

#include <unordered_map>
#include <vector>

#include "core/kwTypes.h"
#include "core/kwUtilsLanguage.h"
#include "platform/base/ascii_fold.h"
#include "platform/base/sync.h"
#include "platform/base/typeinfo.h"
#include "platform/classes/stringlist.h"
#include "platform/text/format.h"
#include "reportlib/kwReport.h"
#include "script/binding/vqClsValBuffer.h"
#include "script/compiler/vqClassNames.h"
#include "script/compiler/vqClassProgram.h"
#include "script/values/vqValue.h"

namespace quillary {

// -------------------------------------------------------------------------------------------
// TvqSystemFunctionMeta

const MetaClass& TvqSystemFunctionMeta::FunctionClassType() const {
  return TvqSystemFunction::StaticClass();
}

String TvqSystemFunctionMeta::Category() const {
  return TvqSystemFunction::Category();
}

String TvqSystemFunctionMeta::GetSignature() const {
  return TvqSystemFunction::GetSignature();
}

// NewInstance may give null, which is passed on. The parentheses are set as start and end tokens
// just for functions that report parameters, so a call without them gets neither token here.
TvqSystemFunction* TvqSystemFunctionMeta::CreateFunction() const {
  TvqSystemFunction* call = NewInstance();
  if (call && HasParams()) {
    call->SetStartToken({ttLParen});
    call->SetEndToken({ttRParen});
  }
  return call;
}

// Uses a throwaway instance that is freed on return. Nothing is parsed with it, so it skips the
// tokens that CreateFunction sets.
String TvqSystemFunctionMeta::GetEditorText() const {
  TOwned<TvqSystemFunction> call(NewInstance());
  return call ? call->EditorText() : String();
}

// -------------------------------------------------------------------------------------------
// TvqSystemFunction

void TvqSystemFunction::BeforeDestruction() {
  // The list holds pointers into the values of the parameters and the result, so it goes before
  // the inherited teardown can free them.
  FParamList.reset();
  TvqProgramCallValue::BeforeDestruction();
}

// The order matters: the signature supplies the formals, the list is made from those formals, and
// the inherited build then runs with both in place.
void TvqSystemFunction::Build(TvqProgram* aProgram, TvqToken* aToken) {
  CompileSignature(aProgram);
  BuildParamList();
  TvqProgramCallValue::Build(aProgram, aToken);
}

// Gets the formals by compiling the signature as the heading of an empty program and moving that
// program's parameters and result into this call. The helper program is freed on leaving, also
// when an error is thrown.
void TvqSystemFunction::CompileSignature(TvqProgram* /*aProgram*/) {
  // The formals stay from the first compile: building a call again must not add them twice.
  if (FSignatureCompiled) return;
  const TvqSystemFunctionClass functionClass = FunctionClass();
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  program->SetSource(functionClass->GetSignature() + u"begin end;");
  program->Compile(true, false);
  if (!program->Compiled()) {
    ECodeError error(Format(u"Cannot compile signature for %s function: %s",
                            {functionClass->Category(), program->ProgramName()}));
    error.SetProgramName(program->ProgramName());
    error.SetProgramCode(program->GetSource());
    throw error;
  }
  SetProgramName(program->ProgramName());
  SetProgramType(program->ProgramType());
  // Taking index 0 each time keeps the declared order, since every parameter moved out brings the
  // next one to the front. Whatever stayed behind would go away with the helper program.
  while (program->GetParameterCount() > 0) {
    TvqVariableValue* parameter = program->GetParameterForIndex(0);
    // Leave the program under the parameter's own slot before it takes the call's.
    parameter->SetParent(nullptr);
    AddParameter(parameter);
  }
  if (TvqValue* result = program->ResultValue()) SetResultValue(result);
  // Set last, so a signature that failed to compile is tried again, and reported again, on the
  // next call.
  FSignatureCompiled = true;
}

// Starts from an empty list on each build, so repeated builds do not pile up entries. The result
// is added after the parameters: with two parameters it is the third entry. With neither
// parameters nor a result the list stays null, and ExecuteFunction is handed that null.
void TvqSystemFunction::BuildParamList() {
  FParamList.reset();
  if (!ResultValue() && GetParameterCount() == 0) return;
  FParamList.reset(NewObject<TvqParamList>());
  for (Integer i = 0; i < GetParameterCount(); ++i) VariableToParam(GetParameterForIndex(i));
  if (auto* result = vqCast<TvqVariableValue>(ResultValue())) VariableToParam(result);
}

// Describes one variable to the native side. The type comes from the value the variable holds,
// daUnknown when it holds none, and class and enum values also pass on their class or type name. A
// read-only or missing value is entered with the last flag false.
void TvqSystemFunction::VariableToParam(TvqVariableValue* aVariable) {
  if (!aVariable || !FParamList) return;
  TvqValue* value = aVariable->GetValue();
  const TvqDataType dataType = value ? value->DataType() : daUnknown;
  TClass paramClass = nullptr;
  String enumTypeName;
  if (dataType == daClass)
    if (auto* classValue = vqCast<TvqClassValue>(value)) paramClass = classValue->GetClass();
  if (dataType == daEnum)
    if (auto* enumValue = vqCast<TvqEnumValue>(value)) enumTypeName = enumValue->TypeName();
  const Integer index = FParamList->AddParam(aVariable->VarName(), dataType, paramClass, enumTypeName, false,
                                             value && !value->IsReadOnly());
  // The entry points at the value's own storage instead of a copy, so native code works directly
  // on the variable. The address is taken once, at build time, and holds as long as that value
  // object stays in place.
  FParamList->SetValuePointer(index, value ? value->GetPointerToValue() : nullptr);
}

// GetParameterValue runs for all parameters before the native code starts, and SetParameterValue
// for all of them after it has finished. If ExecuteFunction throws, the second pass and the result
// are skipped.
TvqValue* TvqSystemFunction::Execute() {
  const Integer count = GetParameterCount();
  for (Integer i = 0; i < count; ++i) GetParameterValue(i);
  ExecuteFunction(FParamList.get());
  for (Integer i = 0; i < count; ++i) SetParameterValue(i);
  return GetResultValue();
}

// A null list means that the call has neither parameters nor a result, or is not built yet, so no
// index can be valid.
void TvqSystemFunction::GetParamValue(Integer aIndex, void* aValue) const {
  if (!FParamList) throw EListError(SysConst::SListIndexError, {aIndex});
  FParamList->GetParamValue(aIndex, aValue);
}

void TvqSystemFunction::SetParamValue(Integer aIndex, const void* aValue) {
  if (!FParamList) throw EListError(SysConst::SListIndexError, {aIndex});
  FParamList->SetParamValue(aIndex, aValue);
}

// aNativeKind uses the coding computed below: -1 for a string, -2 for a variant, otherwise the
// size from kwDataTypeSize. The comparison is therefore by size, not by type name; an enum needs
// its type name to find that size.
void TvqSystemFunction::CheckParamType(Integer aIndex, Integer aNativeKind) const {
  if (!FParamList || aIndex < 0 || aIndex >= FParamList->Count())
    throw EListError(SysConst::SListIndexError, {aIndex});
  const TvqParamRec* entry = FParamList->GetParam(aIndex);
  const Integer kind = entry->DataType == daString    ? -1
                       : entry->DataType == daVariant ? -2
                                                      : kwDataTypeSize(entry->DataType, entry->EnumTypeName);
  if (kind != aNativeKind)
    throw ECodeError(ProgramName() + u": parameter " + entry->Name + u" is not of the expected type");
}

// Gives the call as it would be typed, with parameter names but no types: F with parameters A and
// B becomes "F(A, B);", and without parameters "F;". It works on an unbuilt instance because it
// compiles the signature itself, which does not use the program argument.
String TvqSystemFunction::EditorText() {
  CompileSignature(nullptr);
  String text = ProgramName();
  if (GetParameterCount() == 0) return text + u";";
  text += u"(";
  for (Integer i = 0; i < GetParameterCount(); ++i) {
    if (i > 0) text += u", ";
    if (TvqVariableValue* parameter = GetParameterForIndex(i)) text += parameter->VarName();
  }
  return text + u");";
}

TkwCommunicator* TvqSystemFunction::GetCodeModule() {
  TvqProgram* program = GetProgram();
  return program ? program->CodeModule() : nullptr;
}

// Null when the code module is not a TkwReportModule, so a function that needs the report must
// test for it.
TkwCustomReport* TvqSystemFunction::GetReport() {
  auto* module = vqCast<TkwReportModule>(GetCodeModule());
  return module ? module->Report() : nullptr;
}

TkwCustomReport* TvqSystemFunction::GetMainReport() {
  TkwCustomReport* report = GetReport();
  return report ? report->MainReport() : nullptr;
}

// -------------------------------------------------------------------------------------------
// Categories

String TvqStringFunction::Category() {
  return kwLoadStr(975);
}
String TvqConversionFunction::Category() {
  return kwLoadStr(924);
}
String TvqFormatFunction::Category() {
  return kwLoadStr(939);
}
String TvqDateTimeFunction::Category() {
  return kwLoadStr(928);
}
String TvqMathFunction::Category() {
  return kwLoadStr(950);
}
String TvqUtilityFunction::Category() {
  return u"Utility";
}
String TvqFilefunction::Category() {
  return u"File";
}
String TvqGraphicsFunction::Category() {
  return u"Graphics";
}

// -------------------------------------------------------------------------------------------
// TvqFunctionRegistry

namespace {

// The registry list in registration order, with an index by name. Read on print threads too, so
// every access takes the lock; the state itself is never destroyed (shut-down empties it).
struct TFunctionList {
  struct TEntry {
    String Name;
    TvqSystemFunctionClass Class;
  };
  TCriticalSection Lock;
  std::vector<TEntry> Entries;
  // Maps a name to its position in Entries. Names that TAsciiFoldEqual treats as equal share one
  // entry, and the hash has to agree with it.
  std::unordered_map<String, std::size_t, TAsciiFoldHash, TAsciiFoldEqual> Index;

  // Needed after an erase, which shifts the later entries: removing position 1 of four moves
  // positions 2 and 3 to 1 and 2.
  void Reindex() {
    Index.clear();
    for (std::size_t i = 0; i < Entries.size(); ++i) Index.emplace(Entries[i].Name, i);
  }
};

TFunctionList& Registry() {
  // Created on first use; the language runs this initialisation once even when several threads
  // arrive together.
  static TFunctionList& registry = *new TFunctionList();
  return registry;
}

// The lock covers just the lookup. Callers use the class pointer after it is released, so a
// metaclass object must outlive its registration.
TvqSystemFunctionClass FindClass(const String& aName) {
  TFunctionList& registry = Registry();
  TCriticalSectionLock guard(registry.Lock);
  auto it = registry.Index.find(aName);
  return it == registry.Index.end() ? nullptr : registry.Entries[it->second].Class;
}

}  // namespace

// For holding the registry across several steps. Each call needs a matching UnLock on the same
// thread, on error paths too, since no guard object releases it.
void TvqFunctionRegistry::Lock() {
  Registry().Lock.Enter();
}

void TvqFunctionRegistry::UnLock() {
  Registry().Lock.Leave();
}

void TvqFunctionRegistry::Register(const String& aFunctionName, TvqSystemFunctionClass aClass) {
  TCriticalSectionLock guard(Registry().Lock);
  AddFunction(aFunctionName, aClass);
}

void TvqFunctionRegistry::UnRegister(const String& aFunctionName) {
  TCriticalSectionLock guard(Registry().Lock);
  RemoveFunction(aFunctionName);
}

// Takes no lock itself; Register holds it around this call, and a direct caller must do the same.
// A null class is ignored.
void TvqFunctionRegistry::AddFunction(const String& aFunctionName, TvqSystemFunctionClass aClass) {
  if (!aClass) return;
  TFunctionList& registry = Registry();
  auto it = registry.Index.find(aFunctionName);
  if (it != registry.Index.end()) {
    registry.Entries[it->second].Class = aClass;  // keeps its place and first spelling
    return;
  }
  registry.Entries.push_back({aFunctionName, aClass});
  // The entry is already in the vector, so its position is the size less one: the fourth entry
  // gets 3.
  registry.Index.emplace(aFunctionName, registry.Entries.size() - 1);
}

// Expects the lock to be held, as AddFunction does. An unknown name changes nothing.
void TvqFunctionRegistry::RemoveFunction(const String& aFunctionName) {
  TFunctionList& registry = Registry();
  auto it = registry.Index.find(aFunctionName);
  if (it == registry.Index.end()) return;
  registry.Entries.erase(registry.Entries.begin() + static_cast<std::ptrdiff_t>(it->second));
  registry.Reindex();
}

// Replaces the content of aList with the names in registration order. Each name carries its
// metaclass as the attached object, which vqFunctionClassOf turns back into a class; the cast is
// there because the list stores non-const objects.
void TvqFunctionRegistry::GetFunctionList(TStrings* aList) {
  if (!aList) return;
  TFunctionList& registry = Registry();
  TCriticalSectionLock guard(registry.Lock);
  aList->BeginUpdate();
  aList->Clear();
  for (const TFunctionList::TEntry& entry : registry.Entries)
    aList->AddObject(entry.Name, const_cast<TvqSystemFunctionMeta*>(entry.Class));
  aList->EndUpdate();
}

TvqSystemFunctionClass TvqFunctionRegistry::GetFunctionClassForName(const String& aFunctionName) {
  return FindClass(aFunctionName);
}

// Null for an unknown name and also for a built-in that is not a function. A hit makes a new call
// object, so this is more than a test.
TOwned<TvqSystemFunction> TvqFunctionRegistry::IsSystemFunction(const String& aName) {
  const TvqSystemFunctionClass functionClass = FindClass(aName);
  if (!functionClass || !functionClass->IsFunction()) return nullptr;
  return TOwned<TvqSystemFunction>(functionClass->CreateFunction());
}

// Without the IsFunction test, a function's name is accepted here as well, so it can be called as
// a statement.
TOwned<TvqSystemFunction> TvqFunctionRegistry::IsSystemProcedure(const String& aName) {
  const TvqSystemFunctionClass functionClass = FindClass(aName);
  if (!functionClass) return nullptr;
  return TOwned<TvqSystemFunction>(functionClass->CreateFunction());
}

// Ownership passes to the caller through the raw pointer, which is set to null when nothing is
// found.
bool TvqFunctionRegistry::IsSystemFunction(const String& aName, TvqSystemFunction*& aProgramCall) {
  aProgramCall = IsSystemFunction(aName).release();
  return aProgramCall != nullptr;
}

bool TvqFunctionRegistry::IsSystemProcedure(const String& aName, TvqSystemFunction*& aProgramCall) {
  aProgramCall = IsSystemProcedure(aName).release();
  return aProgramCall != nullptr;
}

// Clears first, so a second call rebuilds the list instead of adding to it, and drops whatever
// else was registered before. The lock is held until the last group is in, so lookups on other
// threads do not see a half-filled registry.
void TvqFunctionRegistry::Initialize() {
  TFunctionList& registry = Registry();
  TCriticalSectionLock guard(registry.Lock);
  registry.Entries.clear();
  registry.Index.clear();
  vqAddStringFunctions();
  vqAddConversionFunctions();
  vqAddFileFunctions();
  vqAddFormatFunctions();
  vqAddGraphicsFunctions();
  vqAddDateTimeFunctions();
  vqAddMathFunctions();
  vqAddUtilityFunctions();
}

void TvqFunctionRegistry::Finalize() {
  TFunctionList& registry = Registry();
  TCriticalSectionLock guard(registry.Lock);
  registry.Entries.clear();
  registry.Index.clear();
}

// Null when the object is not a system function metaclass.
TvqSystemFunctionClass vqFunctionClassOf(TObject* aObject) {
  return vqCast<TvqSystemFunctionMeta>(aObject);
}

void vqRegisterFunction(const String& aFunctionName, TvqSystemFunctionClass aClass) {
  TvqFunctionRegistry::Register(aFunctionName, aClass);
}

void vqUnRegisterFunction(const String& aFunctionName) {
  TvqFunctionRegistry::UnRegister(aFunctionName);
}

// Cuts the two-letter prefix off the enumerator's name: daString becomes "String".
String vqGetDataTypeAsString(TvqDataType aDataType) {
  return GetEnumName(TypeInfoOf<TvqDataType>(), aDataType).substr(2);
}

// -------------------------------------------------------------------------------------------
// Name resolution's question for built-ins

namespace {

TvqValue* LookUpSystemCall(TvqProgram* aProgram, const String& aName, bool aProcedure) {
  TOwned<TvqSystemFunction> call = aProcedure ? TvqFunctionRegistry::IsSystemProcedure(aName)
                                              : TvqFunctionRegistry::IsSystemFunction(aName);
  // The program holds the call while it is built, so that it reaches the program and is freed with
  // it should the build raise; the caller then moves it into its expression.
  if (call && aProgram && !call->Parent()) call->SetParent(aProgram);
  // With a program the tree now owns the call, and a TOwned left in charge would free it a second
  // time. Without one the caller receives ownership.
  return call.release();
}

}  // namespace

// The registry is filled before the lookup is installed, so the first name resolved finds the
// built-ins. FinalizeVqFunction goes the other way round and removes the lookup before emptying
// the registry.
void InitializeVqFunction() {
  TvqFunctionRegistry::Initialize();
  vqRegisterSystemCallLookup(LookUpSystemCall);
}

void FinalizeVqFunction() {
  vqRegisterSystemCallLookup(nullptr);
  TvqFunctionRegistry::Finalize();
}

}  // namespace quillary
