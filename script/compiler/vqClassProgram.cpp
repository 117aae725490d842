// The program object: its tree lists, its text (source, body, shells), its code-module link and
// the calls of global programs, and running.
#include "script/compiler/vqClassProgram.h"

#include <algorithm>

#include "platform/base/exceptions.h"
#include "platform/base/strings.h"
#include "platform/classes/reader.h"
#include "platform/classes/writer.h"
#include "script/values/vqClassValue.h"

namespace quillary {

namespace {

constexpr const Char* kCRLF = u"\r\n";

// Child types with a place of their own in the tree. AddChild and RemoveChild must switch over the
// same set, or a node would be filed in one list and looked for in another.
constexpr Integer kResultSlot = vqctResultValue;
constexpr Integer kParameterSlot = vqctParameter;
constexpr Integer kConstantSlot = vqctConstant;
constexpr Integer kLocalVarSlot = vqctLocalVariable;
constexpr Integer kSyntaxErrorSlot = vqctSyntaxError;

// Searched from the end: the node going is nearly always the last one added, or the last one
// left while a list is freed.
template <class T>
Integer EraseFrom(std::vector<T*>& aList, TvqRelative* aChild) {
  // With five items and the child at index 3, the reverse search stops one step in, so rend() - it
  // is 4 and the index comes out as 3. std::next(it).base() is the forward iterator to that same
  // item.
  auto it = std::find(aList.rbegin(), aList.rend(), aChild);
  if (it == aList.rend()) return -1;
  const auto index = static_cast<Integer>(aList.rend() - it - 1);
  aList.erase(std::next(it).base());
  return index;
}

// Shared by the indexed getters, so a negative index or one past the end raises EListError instead
// of reading outside the vector.
template <class T>
T* ItemAt(const std::vector<T*>& aList, Integer aIndex) {
  if (aIndex < 0 || aIndex >= static_cast<Integer>(aList.size()))
    throw EListError(SysConst::SListIndexError, {aIndex});
  return aList[aIndex];
}

}  // namespace

TvqProgram::TvqProgram()
    : FGlobalProgramCalls(new TStringList), FParser(new TvqParser), FSourceLines(new TStringList) {
  SetOrderedChildren(true);
}

TvqProgram::~TvqProgram() = default;

// The notify handler is detached before its communicator goes, so that no notice can call back
// into a program that is being taken apart. The tree is freed before the base class runs its own
// teardown.
void TvqProgram::BeforeDestruction() {
  if (FWalkieTalkie) {
    FWalkieTalkie->SetOnNotify(nullptr);
    FWalkieTalkie.reset();
  }
  FCodeModule = nullptr;
  // With the depth at zero, FreeList and Discard free nodes at once instead of moving them to
  // FRetired.
  FRunDepth = 0;
  FreeCodeObjects();
  // The member is emptied before the loop starts, so anything that touches FRetired while a node
  // is freed cannot disturb the iteration.
  for (TvqRelative* node : std::exchange(FRetired, {})) node->Free();
  FThrowAwayBin.reset();
  TvqStatement::BeforeDestruction();
}

// A child is filed by its child type and also by its class. A node with a variable or error slot
// number but another class falls through to the statements or, if it is no statement either, to
// the base class.
void TvqProgram::AddChild(TvqRelative* aChild) {
  if (!aChild) return;
  switch (aChild->ChildType()) {
    case kResultSlot:
      TvqStatement::AddChild(aChild);
      return;
    case kParameterSlot:
    case kConstantSlot:
    case kLocalVarSlot:
      if (Is<TvqVariableValue>(aChild)) {
        auto* variable = static_cast<TvqVariableValue*>(aChild);
        auto& list = aChild->ChildType() == kParameterSlot  ? FParameters
                     : aChild->ChildType() == kConstantSlot ? FConstants
                                                            : FLocalVars;
        // A node listed twice would be freed twice by FreeList, so a repeated add is ignored.
        if (std::find(list.begin(), list.end(), variable) == list.end()) list.push_back(variable);
        return;
      }
      break;
    case kSyntaxErrorSlot:
      if (Is<TvqSyntaxError>(aChild)) {
        auto* error = static_cast<TvqSyntaxError*>(aChild);
        if (std::find(FSyntaxErrors.begin(), FSyntaxErrors.end(), error) == FSyntaxErrors.end())
          FSyntaxErrors.push_back(error);
        return;
      }
      break;
    default:
      break;
  }
  if (Is<TvqStatement>(aChild)) {
    // Children only arrive through SetParent and SetChildType, which take the node out of this
    // program first, so a statement is never listed twice and needs no search here.
    FStatements.push_back(static_cast<TvqStatement*>(aChild));
    return;
  }
  TvqStatement::AddChild(aChild);
}

// Answers the index the node had in its list, or -1 when it was not found or is a result no longer
// in use. The list is chosen by the current child type, so a node has to leave before its type
// changes.
Integer TvqProgram::RemoveChild(TvqRelative* aChild) {
  if (!aChild) return -1;
  switch (aChild->ChildType()) {
    case kResultSlot:
      // A retired result must not clear the slot of the one that replaced it.
      return aChild == ResultValue() ? TvqStatement::RemoveChild(aChild) : -1;
    // A node of these slots that is not of the slot's kind was listed with the statements or
    // the plain children, and is looked for there.
    case kParameterSlot:
      if (const Integer index = EraseFrom(FParameters, aChild); index >= 0) return index;
      break;
    case kConstantSlot:
      if (const Integer index = EraseFrom(FConstants, aChild); index >= 0) return index;
      break;
    case kLocalVarSlot:
      if (const Integer index = EraseFrom(FLocalVars, aChild); index >= 0) return index;
      break;
    case kSyntaxErrorSlot:
      if (const Integer index = EraseFrom(FSyntaxErrors, aChild); index >= 0) return index;
      break;
    default:
      break;
  }
  const Integer index = EraseFrom(FStatements, aChild);
  return index >= 0 ? index : TvqStatement::RemoveChild(aChild);
}

TvqStatement* TvqProgram::GetStatementForIndex(Integer aIndex) const {
  return ItemAt(FStatements, aIndex);
}
TvqVariableValue* TvqProgram::GetParameterForIndex(Integer aIndex) const {
  return ItemAt(FParameters, aIndex);
}
TvqVariableValue* TvqProgram::GetConstantForIndex(Integer aIndex) const {
  return ItemAt(FConstants, aIndex);
}
TvqVariableValue* TvqProgram::GetLocalVarForIndex(Integer aIndex) const {
  return ItemAt(FLocalVars, aIndex);
}
TvqSyntaxError* TvqProgram::GetSyntaxErrorForIndex(Integer aIndex) const {
  return ItemAt(FSyntaxErrors, aIndex);
}

// While a run is in progress the node is only parked, not unlinked. The caller therefore takes it
// out of its slot first, as FreeCodeObjects and Reset do with the result.
void TvqProgram::Discard(TvqRelative* aNode) {
  // A run in progress may still reach the nodes of the tree it started with.
  if (FRunDepth > 0)
    FRetired.push_back(aNode);
  else
    aNode->Free();
}

template <class T>
void TvqProgram::FreeList(std::vector<T*>& aList) {
  // The list is read anew on each pass, because freeing a node makes it leave through RemoveChild
  // and so changes the list.
  while (!aList.empty()) {
    T* node = aList.back();
    if (FRunDepth > 0) {
      aList.pop_back();
      FRetired.push_back(node);
      continue;
    }
    // Freed while still listed, so its leaving finds it at once at the end instead of searching
    // the whole list in vain.
    try {
      node->Free();
    } catch (...) {
      // A node whose freeing failed is still taken off the list, so that a later call does not
      // free it again.
      if (!aList.empty() && aList.back() == node) aList.pop_back();
      throw;
    }
    // Usually the node has already removed itself. If it has not, it must go here, or the loop
    // would meet the freed pointer again.
    if (!aList.empty() && aList.back() == node) aList.pop_back();
  }
}

void TvqProgram::FreeStatements() {
  FreeList(FStatements);
}
void TvqProgram::FreeParameters() {
  FreeList(FParameters);
}
void TvqProgram::FreeLocalVars() {
  FreeList(FLocalVars);
}
void TvqProgram::FreeConstants() {
  FreeList(FConstants);
}
void TvqProgram::FreeSyntaxErrors() {
  FreeList(FSyntaxErrors);
}

void TvqProgram::FreeCodeObjects() {
  FreeParameters();
  FreeLocalVars();
  FreeConstants();
  FreeSyntaxErrors();
  if (TvqValue* result = ResultValue()) {
    // The slot is cleared first. When the node later leaves on its own, possibly only after the
    // run has ended, RemoveChild sees that it is not the current result and leaves a newer one
    // alone.
    TvqStatement::RemoveChild(result);
    Discard(result);
  }
  FreeStatements();
}

TvqValue* TvqProgram::GetParameterValue(Integer aIndex) const {
  return GetParameterForIndex(aIndex)->GetValue();
}

void TvqProgram::SetParameterValue(Integer aIndex, TvqValue* aValue) {
  GetParameterForIndex(aIndex)->SetValue(aValue);
}

TvqValue* TvqProgram::GetResultValue() const {
  TvqValue* result = ResultValue();
  return result ? result->GetValue() : nullptr;
}

TvqThrowAwayBin* TvqProgram::GetThrowAwayBin() {
  if (!FThrowAwayBin) FThrowAwayBin.reset(new TvqThrowAwayBin);
  return FThrowAwayBin.get();
}

// Text.

String TvqProgram::GetSource() const {
  return FSourceLines->Text();
}

// A new text makes everything compiled from the old one invalid. The statements, constants, local
// variables and errors go at once, while the parameters and the result stay until Reset or
// FreeCodeObjects.
void TvqProgram::SetSource(const String& aText) {
  // Setting the same text again is no change: the compiled tree and the flags stay as they are.
  if (aText == GetSource()) return;
  FSourceLines->SetText(aText);
  // During a compile only the lines are replaced. Going on would free the tree that the compile is
  // working on.
  if (FCompiling) return;
  if (FOnSetSource) {
    bool notify = false;
    FOnSetSource(this, notify);
    // A program that calls this one answers the notice in Notify with Reset(true), dropping its
    // own compiled tree.
    if (notify) SendNotify(this, kwopProgramChange);
  }
  FSourceModified = true;
  FBodyTextFound = false;
  FCompiled = false;
  FreeLocalVars();
  FreeConstants();
  FreeSyntaxErrors();
  FreeStatements();
  // ProgramIsGlobal is true only when a holder exists and its optimized build is on, so Holder()
  // cannot be nil here.
  if (!FReading && ProgramIsGlobal()) Holder()->SetOptimizeBuild(false);
}

String TvqProgram::GetDeclaration() {
  return FSourceLines->Count() > 0 ? FSourceLines->Strings(0) : String();
}

String TvqProgram::GetBlock() const {
  String block;
  for (Integer i = 1; i < FSourceLines->Count(); ++i) block += FSourceLines->Strings(i) + kCRLF;
  return block;
}

void TvqProgram::LocateBodyText() {
  if (FBodyTextFound) return;
  FBodyTextFound = true;
  FBeginSplit = FEndSplit = TvqLineSplit();
  const Integer lineCount = FSourceLines->Count();
  if (lineCount == 0) {
    // End before start marks an empty range, so the loops in SplitBody do nothing.
    FBodyTextStart = 0;
    FBodyTextEnd = -1;
    return;
  }
  FBodyTextStart = 0;
  FBodyTextEnd = lineCount - 1;
  // A parser of its own: the program's tokens may belong to a compile in progress.
  TvqParser parser;
  parser.Read(GetSource());
  const TvqToken* first = nullptr;
  const TvqToken* last = nullptr;
  for (Integer i = 0; i < parser.TokenCount(); ++i) {
    const TvqToken* token = parser.GetTokenForIndex(i);
    // Only the first "begin" and the last "end" count, so nested blocks stay inside the body.
    if (token->TokenType() == ttBegin && !first) first = token;
    if (token->TokenType() == ttEnd) last = token;
  }
  if (first) {
    FBodyTextStart = first->LineStart();
    FBeginSplit = {first->LineStart() - 1, first->CharPos() + static_cast<Integer>(first->AsString().size())};
  }
  if (last) {
    FBodyTextEnd = last->LineStart() - 2;
    FEndSplit = {last->LineStart() - 1, last->CharPos()};
  }
  // These limits matter when the tokens share a line. For "procedure P;", "begin X; end;" the
  // start would be 2 and the end 0; both become 1, and SplitBody then cuts that line at the two
  // columns.
  if (FBodyTextStart > lineCount - 1) FBodyTextStart = lineCount - 1;
  if (FBodyTextEnd < FBodyTextStart) FBodyTextEnd = FBodyTextStart;
}

Integer TvqProgram::GetBodyTextStart() {
  LocateBodyText();
  return FBodyTextStart;
}

Integer TvqProgram::GetBodyTextEnd() {
  LocateBodyText();
  return FBodyTextEnd;
}

// Cuts the source into three parts that SetBodyText can join again. For "procedure P;", "begin X;
// end;" Before holds the header and "begin", each with CR LF, Body is " X; " and After is "end;".
TvqProgram::TvqBodyParts TvqProgram::SplitBody() {
  LocateBodyText();
  TvqBodyParts parts;
  const Integer lineCount = FSourceLines->Count();
  for (Integer i = 0; i < std::min(FBodyTextStart, lineCount); ++i)
    parts.Before += FSourceLines->Strings(i) + kCRLF;
  for (Integer i = std::max<Integer>(FBodyTextStart, 0); i <= FBodyTextEnd && i < lineCount; ++i) {
    String line = FSourceLines->Strings(i);
    // "begin" or "end" on a line of the body: the line is split at the token, so that the part
    // outside the body is kept.
    Integer from = 0;
    auto to = static_cast<Integer>(line.size());
    // The columns are held within the line and "to" never falls below "from", so substr gets a
    // valid range. A split line of -1 matches no index.
    if (i == FBeginSplit.Line) from = std::min(FBeginSplit.Column, to);
    if (i == FEndSplit.Line) to = std::max(from, std::min(FEndSplit.Column, to));
    if (from > 0) parts.Before += line.substr(0, from) + kCRLF;
    if (to < static_cast<Integer>(line.size())) parts.After = line.substr(to);
    // The line break goes between body lines and not after the last one; SetBodyText adds that one
    // itself.
    if (i > FBodyTextStart) parts.Body += kCRLF;
    parts.Body += line.substr(from, to - from);
  }
  for (Integer i = std::max(FBodyTextEnd + 1, 0); i < lineCount; ++i) {
    // The index test keeps a blank first line: the lines "" and "end;" after the body give CR LF
    // followed by "end;", although After is still empty when the second is reached.
    if (!parts.After.empty() || i > std::max(FBodyTextEnd + 1, 0)) parts.After += kCRLF;
    parts.After += FSourceLines->Strings(i);
  }
  return parts;
}

String TvqProgram::GetBodyText() {
  return SplitBody().Body;
}

// The parts are copied out before SetSource replaces the lines. The change takes the same path as
// a new source, so it also drops the compiled tree.
void TvqProgram::SetBodyText(const String& aText) {
  const TvqBodyParts parts = SplitBody();
  SetSource(parts.Before + aText + kCRLF + parts.After);
}

void TvqProgram::GenerateProgramShell() {
  if (FProgramType == ttFunction)
    SetSource(u"function " + FProgramName + u": Variant;\r\nbegin\r\n\r\n  Result := \r\n\r\nend;");
  else
    SetSource(u"procedure " + FProgramName + u";\r\nbegin\r\n\r\nend;");
}

// Code module and calls.

IvqProgramHolder* TvqProgram::Holder() const {
  // Nil both without a code module and with one that does not implement the interface, so callers
  // test the answer.
  return dynamic_cast<IvqProgramHolder*>(FCodeModule);
}

// The program leaves its old module completely before it enters the new one. It is filed with the
// holder before the notify link is made, so a refused program ends up without a link.
void TvqProgram::SetCodeModule(TkwCommunicator* aCodeModule) {
  if (FCodeModule) {
    if (IvqProgramHolder* holder = Holder()) holder->RemoveProgram(this);
    // RemoveProgram may have cleared FCodeModule by calling back, so the pointer is tested again.
    if (FWalkieTalkie && FCodeModule) FWalkieTalkie->RemoveNotify(FCodeModule);
  }
  FCodeModule = aCodeModule;
  if (!FCodeModule) return;
  if (IvqProgramHolder* holder = Holder()) holder->AddProgram(this);
  if (!FCodeModule) return;  // the module refused the program and let it go again
  if (!FWalkieTalkie) {
    FWalkieTalkie.reset(TvqProgramCommunicator::CreateWithProgram(this));
    FWalkieTalkie->SetOnNotify(MakeMethod<&TvqProgram::CodeModuleNotifyEvent>(this));
  }
  FWalkieTalkie->AddNotify(FCodeModule);
}

void TvqProgram::CodeModuleNotifyEvent(TObject* Sender, TkwCommunicator* aCommunicator,
                                       TkwOperationType aOperation) {
  // The module is going away, so the link is just dropped and RemoveProgram is not called on it.
  if (aOperation == kwopRemove && aCommunicator == FCodeModule) FCodeModule = nullptr;
}

// The program is taken out under its old type and added under the new one, so the holder never
// sees the type change on a program it still lists.
void TvqProgram::SetProgramType(TvqTokenType aValue) {
  IvqProgramHolder* holder = Holder();
  if (holder) holder->RemoveProgram(this);
  FProgramType = aValue;
  // The program is added again only if removing it left it linked to the same holder.
  if (holder && Holder() == holder) holder->AddProgram(this);
}

// Depends on the holder's state as well as on the program: with the optimized build off, or while
// reading, even a program the module holds as global answers False.
bool TvqProgram::ProgramIsGlobal() const {
  if (FReading || !FCodeModule) return false;
  const IvqProgramHolder* holder = Holder();
  return holder && holder->GetOptimizeBuild() && holder->HoldsGlobalProgram(this);
}

void TvqProgram::AddGlobalProgramCall(TvqProgram* aProgram) {
  if (!aProgram || FGlobalProgramCalls->IndexOfObject(aProgram) >= 0) return;
  AddNotify(aProgram);
  FGlobalProgramCalls->AddObject(aProgram->ProgramName(), aProgram);
}

void TvqProgram::RemoveGlobalProgramCall(TvqProgram* aProgram) {
  const Integer index = FGlobalProgramCalls->IndexOfObject(aProgram);
  if (index < 0) return;
  RemoveNotify(aProgram);
  // Unlinking may have run a notice that changed the list.
  const Integer now = FGlobalProgramCalls->IndexOfObject(aProgram);
  if (now >= 0) FGlobalProgramCalls->Delete(now);
}

void TvqProgram::ClearGlobalProgramCalls() {
  while (FGlobalProgramCalls->Count() > 0) {
    auto* callee = static_cast<TvqProgram*>(FGlobalProgramCalls->Objects(FGlobalProgramCalls->Count() - 1));
    // The entry goes before the link, so a notice caused by unlinking no longer finds it. The
    // count is read anew on each pass for the same reason.
    FGlobalProgramCalls->Delete(FGlobalProgramCalls->Count() - 1);
    RemoveNotify(callee);
  }
}

void TvqProgram::Notify(TvqCommunicator* aCommunicator, TkwOperationType aOperation) {
  TvqStatement::Notify(aCommunicator, aOperation);
  if (!Is<TvqProgram>(aCommunicator)) return;
  if (aOperation == kwopRemove) {
    // A called program is being destroyed, and its entry must go before the pointer dangles.
    const Integer index = FGlobalProgramCalls->IndexOfObject(aCommunicator);
    if (index >= 0) FGlobalProgramCalls->Delete(index);
  } else if (aOperation == kwopProgramChange) {
    Reset(true);
  }
}

// Running.

void TvqProgram::Initialize() {
  for (TvqStatement* statement : FStatements) statement->Initialize();
  if (!FParametersInitialized)
    for (TvqVariableValue* parameter : FParameters) parameter->Initialize();
  for (TvqVariableValue* constant : FConstants) constant->Initialize();
  for (TvqVariableValue* variable : FLocalVars) variable->Initialize();
}

// Runs the statements in order and answers what the result variable yields, or nil without one.
// Calls may nest.
TvqValue* TvqProgram::Execute() {
  // Counts the runs in progress, also when a statement throws. In a recursive call the depth goes
  // 1, 2, 1, 0, and retired nodes are freed only at 0. It is declared first so that it ends last,
  // after the temporaries are released.
  struct TRunScope {
    explicit TRunScope(TvqProgram& aProgram) : Program(aProgram) { ++Program.FRunDepth; }
    ~TRunScope() {
      if (--Program.FRunDepth == 0)
        for (TvqRelative* node : std::exchange(Program.FRetired, {})) node->Free();
    }
    TvqProgram& Program;
  } run(*this);

  Initialize();
  // Temporaries are freed after each statement, back to where this run began, so a run nested in
  // a statement of this program (a recursive call) leaves the outer statement's temporaries alone.
  TvqBinMark temporaries(GetThrowAwayBin());
  // A statement may cause a Reset of this program, which empties FStatements. The loop goes on
  // over its copy, whose nodes FRetired keeps alive.
  const std::vector<TvqStatement*> statements(FStatements);
  for (TvqStatement* statement : statements) {
    statement->Execute();
    temporaries.Release();
  }
  // Read only now, since a Reset during the run may have taken the result away.
  TvqValue* result = ResultValue();
  return result ? result->Execute() : nullptr;
}

// Returns the program to its uncompiled state but keeps the source. Errors survive unless asked
// for, so they can still be read after the tree is gone.
void TvqProgram::Reset(bool aClearErrors) {
  FSourceModified = false;
  FCompiled = false;
  FreeStatements();
  FreeParameters();
  FreeLocalVars();
  FreeConstants();
  if (TvqValue* result = ResultValue()) {
    TvqStatement::RemoveChild(result);
    Discard(result);
  }
  if (aClearErrors) FreeSyntaxErrors();
  FNestingLevel = 0;
  // Written directly and not through SetProgramType, so the program is not filed anew in its code
  // module.
  FProgramType = ttUnknown;
  FTokenIndex = 0;
  ClearGlobalProgramCalls();
}

// Stored form.

void TvqProgram::DefineProperties(TFiler* Filer) {
  TvqStatement::DefineProperties(Filer);
  // The position is stored only when it differs from 0, 0 and the filer has no ancestor program.
  const bool hasData = (FCaretPos.X != 0 || FCaretPos.Y != 0) && !Is<TvqProgram>(Filer->Ancestor());
  Filer->DefineProperty(u"CaretPos", TReaderProc::Bind<&TvqProgram::ReadCaretPos>(this),
                        TWriterProc::Bind<&TvqProgram::WriteCaretPos>(this), hasData);
}

void TvqProgram::ReadCaretPos(TReader* Reader) {
  // The list must be read as WriteCaretPos writes it, X before Y.
  Reader->ReadListBegin();
  FCaretPos.X = Reader->ReadInteger();
  FCaretPos.Y = Reader->ReadInteger();
  Reader->ReadListEnd();
}

void TvqProgram::WriteCaretPos(TWriter* Writer) {
  Writer->WriteListBegin();
  Writer->WriteInteger(FCaretPos.X);
  Writer->WriteInteger(FCaretPos.Y);
  Writer->WriteListEnd();
}

// Declaration programs.

String TvqDeclarationProgram::GetDeclaration() {
  return u"procedure " + ProgramName() + u";" + kCRLF;
}

void TvqDeclarationProgram::LocateBodyText() {
  if (FBodyTextFound) return;
  FBodyTextFound = true;
  FBeginSplit = FEndSplit = TvqLineSplit();
  const Integer lineCount = SourceLines()->Count();
  FBodyTextStart = 1;
  FBodyTextEnd = lineCount - 1;
  for (Integer i = 0; i < lineCount; ++i)
    if (SourceLines()->Strings(i).find(u"begin") != String::npos) {
      FBodyTextEnd = i - 1;
      break;
    }
}

TvqConstProgram::TvqConstProgram() {
  SetTheChildType(vqctGlobalConstants);
}

void TvqConstProgram::GenerateProgramShell() {
  TvqProgram::GenerateProgramShell();
  // The shell must exist first, because the text goes in ahead of its "begin". The empty body at
  // index 1 is replaced, giving the header, "const", an indented line and then "begin".
  SetBodyText(u"const\r\n   ");
}

TvqVarProgram::TvqVarProgram() {
  SetTheChildType(vqctGlobalVariables);
}

void TvqVarProgram::GenerateProgramShell() {
  TvqProgram::GenerateProgramShell();
  // Placed as in TvqConstProgram, between the header and "begin".
  SetBodyText(u"var\r\n   ");
}

}  // namespace quillary
