// The program object: one unit of Talvo code (a procedure or function, an event handler, a global
// declaration section). It keeps its source as lines, owns its tokenizer and, once compiled, its
// tree: parameters, constants, local variables, statements, the function result and the syntax
// errors, each a child filed by its child type. The code module that holds it plugs the global
// name lookups in through its events.
//
// Ownership: the program owns every node of its tree (through its child lists), its tokenizer, its
// source lines and its throw-away bin. The code module, the global programs it calls and the nodes
// that answer its lookups are not owned; the notify links keep those pointers valid.
//
//   TvqProgram* p = NewObject<TvqProgram>();
//   p->SetSource(u"function F: Integer;\r\nbegin\r\n  Result := 2 + 3;\r\nend;\r\n");
//   p->Compile(false, false);
//   if (p->Compiled()) p->Execute();   // p->GetResultValue()->AsString() == "5"
//   p->Free();
#pragma once

#include <vector>

#include "core/kwComm.h"
#include "platform/base/method.h"
#include "platform/classes/stringlist.h"
#include "script/compiler/vqClass.h"
#include "script/compiler/vqClassNames.h"
#include "script/tokenizer/vqParser.h"
#include "script/vqForward.h"

namespace quillary {

class TvqProgram;
class TFiler;
class TReader;
class TWriter;

using TvqProgramClass = const MetaClass*;

using TvqBeforeCompileEvent = Method<void(TObject* Sender, bool& aAbort)>;
// The program clears aValue before the call and judges the answer by aValue alone.
using TvqGetGlobalEvent = Method<bool(const String& aName, TvqValue*& aValue)>;
using TvqGetObjectEvent = Method<bool(TObject* Sender, const String& aObjectName, TObject*& aObject)>;
// The handler leaves aSyntaxError nil when the name may be declared, or makes a TvqSyntaxError
// describing the clash (which the program then owns).
using TvqIsUniqueIdentifierEvent = Method<void(TObject* Sender, TvqToken* aToken, TObject*& aSyntaxError)>;
// aNotify is False on entry; True asks the program to tell the programs that call it.
using TvqSetSourceEvent = Method<void(TObject* Sender, bool& aNotify)>;

// What a program needs of the code module that holds it. The code module implements it; a program
// given a module without it keeps the link only.
class IvqProgramHolder {
 public:
  virtual void AddProgram(TvqProgram* aProgram) = 0;
  virtual void RemoveProgram(TvqProgram* aProgram) = 0;
  virtual bool GetOptimizeBuild() const = 0;
  virtual void SetOptimizeBuild(bool aValue) = 0;
  // The global constant program, the global variable program or one of the global procedures.
  virtual bool HoldsGlobalProgram(const TvqProgram* aProgram) const = 0;

 protected:
  ~IvqProgramHolder() = default;
};

// Stored carets are a point of two integers.
struct TvqCaretPos {
  Integer X = 0;
  Integer Y = 0;
  friend bool operator==(const TvqCaretPos&, const TvqCaretPos&) = default;
};

class TvqProgram : public TvqStatement {
  QUILLARY_CLASS(TvqProgram, TvqStatement)
 public:
  TvqProgram();
  void BeforeDestruction() override;

  // Tree filing by child type: 10 result, 13 parameters, 14 constants, 15 local variables,
  // 16 syntax errors, anything else statements.
  void AddChild(TvqRelative* aChild) override;
  Integer RemoveChild(TvqRelative* aChild) override;
  void Notify(TvqCommunicator* aCommunicator, TkwOperationType aOperation) override;
  TvqProgram* AsProgram() override { return this; }
  TvqThrowAwayBin* ProgramThrowAwayBin() override { return GetThrowAwayBin(); }
  String GetProgramName() const override { return FProgramName; }

  Integer GetStatementCount() const { return static_cast<Integer>(FStatements.size()); }
  TvqStatement* GetStatementForIndex(Integer aIndex) const;
  Integer GetParameterCount() const { return static_cast<Integer>(FParameters.size()); }
  TvqVariableValue* GetParameterForIndex(Integer aIndex) const;
  Integer GetConstantCount() const { return static_cast<Integer>(FConstants.size()); }
  TvqVariableValue* GetConstantForIndex(Integer aIndex) const;
  Integer GetLocalVarCount() const { return static_cast<Integer>(FLocalVars.size()); }
  TvqVariableValue* GetLocalVarForIndex(Integer aIndex) const;
  Integer GetSyntaxErrorCount() const { return static_cast<Integer>(FSyntaxErrors.size()); }
  TvqSyntaxError* GetSyntaxErrorForIndex(Integer aIndex) const;
  bool GetSyntaxError() const { return !FSyntaxErrors.empty(); }

  void FreeStatements();
  void FreeParameters();
  void FreeLocalVars();
  void FreeConstants();
  void FreeSyntaxErrors();
  // Parameters, local variables, constants, syntax errors, the result and statements, in that order.
  void FreeCodeObjects();

  TvqValue* GetParameterValue(Integer aIndex) const;
  void SetParameterValue(Integer aIndex, TvqValue* aValue);
  // The value the result variable holds; nil for a program without result.
  TvqValue* GetResultValue() const;
  TvqThrowAwayBin* GetThrowAwayBin();
  TvqThrowAwayBin* ThrowAwayBin() { return GetThrowAwayBin(); }

  // Text.
  String GetSource() const;
  String Source() const { return GetSource(); }
  void SetSource(const String& aText);
  TStringList* SourceLines() const { return FSourceLines.get(); }
  virtual String GetDeclaration();
  // Every line after the first, each followed by CR LF.
  String GetBlock() const;
  String GetBodyText();
  String BodyText() { return GetBodyText(); }
  virtual void SetBodyText(const String& aText);
  Integer GetBodyTextStart();
  Integer GetBodyTextEnd();
  Integer BodyTextStart() { return GetBodyTextStart(); }
  Integer BodyTextEnd() { return GetBodyTextEnd(); }
  void SetBodyTextStart(Integer aValue) { FBodyTextStart = aValue; }
  void SetBodyTextEnd(Integer aValue) { FBodyTextEnd = aValue; }
  virtual void LocateBodyText();
  virtual void GenerateProgramShell();

  // Code module and calls of global programs.
  TkwCommunicator* CodeModule() const { return FCodeModule; }
  virtual void SetCodeModule(TkwCommunicator* aCodeModule);
  TvqProgramCommunicator* WalkieTalkie() const { return FWalkieTalkie.get(); }
  // A property write: the program is filed anew in its code module.
  void SetProgramType(TvqTokenType aValue);
  TvqTokenType ProgramType() const { return FProgramType; }
  bool ProgramIsGlobal() const;
  void AddGlobalProgramCall(TvqProgram* aProgram);
  void RemoveGlobalProgramCall(TvqProgram* aProgram);
  void ClearGlobalProgramCalls();
  Integer GlobalProgramCallCount() const { return FGlobalProgramCalls->Count(); }
  virtual void Loaded() {}

  // Running.
  void Initialize() override;
  TvqValue* Execute() override;
  void Reset(bool aClearErrors);

  // The compiler front.
  void Compile(bool aOptimized, bool aSignatureOnly);
  void Build(TvqProgram* aProgram, TvqToken* aToken) override;
  void ReadStatements(TvqStatement* aParentStatement, TvqTokens aEndTokens);
  void ReadStatement(TvqStatement* aParentStatement, TvqToken* aToken);
  TvqToken* NextToken();
  TvqToken* PriorToken();
  bool CheckForError(TvqToken* aToken, TvqToken* aPrevToken, TvqTokens aValidTokens, Integer aErrorCode);
  void TokenToSyntaxError(TvqToken* aToken, TvqTokens aValidTokens, Integer aErrorCode);
  bool TokenToValue(TvqToken* aToken, TvqValue*& aValue);
  bool LiteralToValue(TvqToken* aToken, TvqValue*& aValue);
  Integer TokenIndex() const { return FTokenIndex; }
  // Nesting of the builders (statement lists and expressions) during a compile; deeper than
  // cMaxNestingLevel is a syntax error.
  Integer NestingLevel() const { return FNestingLevel; }
  void SetNestingLevel(Integer aValue) { FNestingLevel = aValue; }
  // Enters one builder level; false (with code 10 recorded at aToken) past the limit.
  bool EnterNesting(TvqToken* aToken);
  void LeaveNesting() { --FNestingLevel; }
  static constexpr Integer cMaxNestingLevel = 256;
  // One builder level for the scope's life; false when the limit was passed.
  class TvqNestingScope {
   public:
    TvqNestingScope(TvqProgram& aProgram, TvqToken* aToken)
        : FProgram(aProgram), FEntered(aProgram.EnterNesting(aToken)) {}
    ~TvqNestingScope() { FProgram.LeaveNesting(); }
    TvqNestingScope(const TvqNestingScope&) = delete;
    TvqNestingScope& operator=(const TvqNestingScope&) = delete;
    explicit operator bool() const { return FEntered; }

   private:
    TvqProgram& FProgram;
    bool FEntered;
  };

  // Name resolution. Each answers True exactly when aValue holds a value afterwards.
  static TvqVariableValue* GetVariableFromList(const std::vector<TvqVariableValue*>& aList,
                                               const String& aName);
  bool IsParameter(const String& aName, TvqFound& aValue);
  bool IsLocalVar(const String& aName, TvqFound& aValue);
  bool IsLocalConstant(const String& aName, TvqFound& aValue);
  bool IsGlobalVar(const String& aName, TvqFound& aValue);
  bool IsGlobalConst(const String& aName, TvqFound& aValue);
  bool IsGlobalProgram(const String& aName, TvqFound& aValue);
  bool IsGlobalFunction(const String& aName, TvqFound& aValue);
  bool IsObject(const String& aName, TvqFound& aValue);
  bool IsClass(const String& aName, TvqFound& aValue);
  bool IsSimpleType(const String& aName, TvqFound& aValue);
  bool IsEnum(const String& aName, TvqFound& aValue);
  bool IsSystemConstant(const String& aName, TvqFound& aValue);
  bool IsSystemFunction(const String& aName, TvqFound& aValue);
  bool IsSystemProcedure(const String& aName, TvqFound& aValue);
  bool IsVariable(const String& aName, TvqFound& aValue);
  bool IsConstant(const String& aName, TvqFound& aValue);
  bool IsFunction(const String& aName, TvqFound& aValue);
  bool IsProgram(const String& aName, TvqFound& aValue);
  bool IsAssignable(const String& aName, TvqFound& aValue);
  bool IsValue(const String& aName, TvqFound& aValue);
  bool IsIdentifier(const String& aName, TvqFound& aValue);
  bool IsUniqueIdentifier(TvqToken* aToken);

  // Properties.
  bool Compiled() const { return FCompiled; }
  bool Compiling() const { return FCompiling; }
  bool CompileSignatureOnly() const { return FCompileSignatureOnly; }
  bool Locked() const { return FLocked; }
  void SetLocked(bool aValue) { FLocked = aValue; }
  bool Hidden() const { return FHidden; }
  void SetHidden(bool aValue) { FHidden = aValue; }
  const String& ProgramName() const { return FProgramName; }
  void SetProgramName(const String& aValue) { FProgramName = aValue; }
  bool SourceModified() const { return FSourceModified; }
  void SetSourceModified(bool aValue) { FSourceModified = aValue; }
  bool IsFunctionType() const { return FIsFunctionType; }
  void SetIsFunctionType(bool aValue) { FIsFunctionType = aValue; }
  bool ParametersInitialized() const { return FParametersInitialized; }
  void SetParametersInitialized(bool aValue) { FParametersInitialized = aValue; }
  bool Reading() const { return FReading; }
  void SetReading(bool aValue) { FReading = aValue; }
  TvqCaretPos CaretPos() const { return FCaretPos; }
  void SetCaretPos(TvqCaretPos aValue) { FCaretPos = aValue; }
  TvqParser* Parser() const { return FParser.get(); }
  // Whether a run of this program is in progress (runs may nest).
  bool Running() const { return FRunDepth > 0; }

  TNotifyEvent AfterCompile() const { return FAfterCompile; }
  void SetAfterCompile(TNotifyEvent aValue) { FAfterCompile = aValue; }
  TvqBeforeCompileEvent BeforeCompile() const { return FBeforeCompile; }
  void SetBeforeCompile(TvqBeforeCompileEvent aValue) { FBeforeCompile = aValue; }
  TvqIsUniqueIdentifierEvent OnIsUniqueIdentifier() const { return FOnIsUniqueIdentifier; }
  void SetOnIsUniqueIdentifier(TvqIsUniqueIdentifierEvent aValue) { FOnIsUniqueIdentifier = aValue; }
  TvqGetGlobalEvent OnGetGlobalConst() const { return FOnGetGlobalConst; }
  void SetOnGetGlobalConst(TvqGetGlobalEvent aValue) { FOnGetGlobalConst = aValue; }
  TvqGetGlobalEvent OnGetGlobalProgram() const { return FOnGetGlobalProgram; }
  void SetOnGetGlobalProgram(TvqGetGlobalEvent aValue) { FOnGetGlobalProgram = aValue; }
  TvqGetGlobalEvent OnGetGlobalVar() const { return FOnGetGlobalVar; }
  void SetOnGetGlobalVar(TvqGetGlobalEvent aValue) { FOnGetGlobalVar = aValue; }
  TvqGetObjectEvent OnGetObject() const { return FOnGetObject; }
  void SetOnGetObject(TvqGetObjectEvent aValue) { FOnGetObject = aValue; }
  TvqSetSourceEvent OnSetSource() const { return FOnSetSource; }
  void SetOnSetSource(TvqSetSourceEvent aValue) { FOnSetSource = aValue; }

  QUILLARY_PUBLISHED(b) {
    // A program's stored form leaves out the ordinary child type.
    b.Property(u"ChildType", &TvqRelative::ChildType, &TvqRelative::SetChildType).Default(0);
    b.Property(u"IsFunctionType", &TvqProgram::IsFunctionType, &TvqProgram::SetIsFunctionType).Default(0);
    b.Property(u"Hidden", &TvqProgram::Hidden, &TvqProgram::SetHidden).Default(0);
    b.Property(u"Locked", &TvqProgram::Locked, &TvqProgram::SetLocked).Default(0);
    b.Property(u"ProgramName", &TvqProgram::ProgramName, &TvqProgram::SetProgramName);
    b.Property(u"ProgramType", &TvqProgram::ProgramType, &TvqProgram::SetProgramType).Default(ttUnknown);
    b.Property(u"Source", &TvqProgram::GetSource, &TvqProgram::SetSource);
    b.Property(u"SourceModified", &TvqProgram::SourceModified, &TvqProgram::SetSourceModified).Default(0);
  }

 protected:
  ~TvqProgram() override;
  void DefineProperties(TFiler* Filer) override;

  // Where "begin" ends and "end" starts, as line index and column; -1 when the token is absent.
  struct TvqLineSplit {
    Integer Line = -1;
    Integer Column = 0;
  };
  // The source around the body and the body itself.
  struct TvqBodyParts {
    String Before;
    String Body;
    String After;
  };
  TvqBodyParts SplitBody();

  bool FBodyTextFound = false;
  Integer FBodyTextStart = 0;
  Integer FBodyTextEnd = 0;
  TvqLineSplit FBeginSplit;
  TvqLineSplit FEndSplit;

 private:
  void CodeModuleNotifyEvent(TObject* Sender, TkwCommunicator* aCommunicator, TkwOperationType aOperation);
  IvqProgramHolder* Holder() const;
  void ReadCaretPos(TReader* Reader);
  void WriteCaretPos(TWriter* Writer);
  // Frees aNode now, or keeps it until the run in progress ends.
  void Discard(TvqRelative* aNode);
  template <class T>
  void FreeList(std::vector<T*>& aList);
  void ReadParameters(TvqToken* aToken);
  void ReadConstants();
  void ReadLocalVars();
  TvqToken* ReadHeader();
  void AddConstant(const String& aName, TvqValue* aValue);

  TNotifyEvent FAfterCompile;
  TvqBeforeCompileEvent FBeforeCompile;
  bool FCompiled = false;
  bool FCompiling = false;
  bool FCompileSignatureOnly = false;
  std::vector<TvqVariableValue*> FConstants;  // children of type 14
  TkwCommunicator* FCodeModule = nullptr;
  TOwned<TvqProgramCommunicator> FWalkieTalkie;
  std::vector<TvqVariableValue*> FLocalVars;  // children of type 15
  bool FLocked = false;
  TOwned<TStringList> FGlobalProgramCalls;  // name -> TvqProgram, not owned
  bool FHidden = false;
  Integer FNestingLevel = 0;
  TvqIsUniqueIdentifierEvent FOnIsUniqueIdentifier;
  TvqGetGlobalEvent FOnGetGlobalConst;
  TvqGetGlobalEvent FOnGetGlobalProgram;
  TvqGetGlobalEvent FOnGetGlobalVar;
  TvqGetObjectEvent FOnGetObject;
  TvqSetSourceEvent FOnSetSource;
  std::vector<TvqVariableValue*> FParameters;  // children of type 13
  bool FParametersInitialized = false;
  TOwned<TvqParser> FParser;
  String FProgramName;
  TvqTokenType FProgramType = ttUnknown;
  bool FReading = false;
  TOwned<TStringList> FSourceLines;
  bool FSourceModified = false;
  std::vector<TvqStatement*> FStatements;      // children of every other type
  std::vector<TvqSyntaxError*> FSyntaxErrors;  // children of type 16
  Integer FTokenIndex = 0;
  TvqCaretPos FCaretPos;
  bool FIsFunctionType = false;
  TOwned<TvqThrowAwayBin> FThrowAwayBin;
  // Runs in progress, and the nodes a reset during a run dropped: freed when the outermost run ends.
  Integer FRunDepth = 0;
  std::vector<TvqRelative*> FRetired;
};

// A program whose body text is its declaration section, between the header and "begin".
class TvqDeclarationProgram : public TvqProgram {
  QUILLARY_CLASS(TvqDeclarationProgram, TvqProgram)
 public:
  String GetDeclaration() override;
  void LocateBodyText() override;

 protected:
  ~TvqDeclarationProgram() override = default;
};

// The global constant section of a code module.
class TvqConstProgram : public TvqDeclarationProgram {
  QUILLARY_CLASS(TvqConstProgram, TvqDeclarationProgram)
 public:
  TvqConstProgram();
  void GenerateProgramShell() override;

 protected:
  ~TvqConstProgram() override = default;
};

// The global variable section of a code module.
class TvqVarProgram : public TvqDeclarationProgram {
  QUILLARY_CLASS(TvqVarProgram, TvqDeclarationProgram)
 public:
  TvqVarProgram();
  void GenerateProgramShell() override;

 protected:
  ~TvqVarProgram() override = default;
};

}  // namespace quillary
