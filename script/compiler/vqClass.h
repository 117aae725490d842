// vqClass: the nodes that are built from tokens (TvqCompilable) and the nodes that run
// (TvqStatement), one compile error (TvqSyntaxError), the store of temporaries (TvqThrowAwayBin)
// and the program's link to its code module (TvqProgramCommunicator).
//
// The program class lives in a higher room; a node reaches it only through the virtual hooks of
// TvqCompilable (AsProgram, ProgramThrowAwayBin, GetProgramName), which the program overrides.
#pragma once

#include <cstddef>
#include <vector>

#include "core/kwComm.h"
#include "script/compiler/vqRelatv.h"
#include "script/tokenizer/vqParser.h"
#include "script/tokenizer/vqTypes.h"
#include "script/vqForward.h"

namespace quillary {

class TvqCompilable : public TvqRelative {
  QUILLARY_CLASS(TvqCompilable, TvqRelative)
 public:
  TvqCompilable() = default;

  // Reads the node's tokens from the program; aToken is the token that led to it.
  virtual void Build(TvqProgram* aProgram, TvqToken* aToken) = 0;
  // The nearest program above this node; nil when it hangs below none.
  virtual TvqProgram* GetProgram();

  // Hooks for the program class: a program answers itself, its bin and its name.
  virtual TvqProgram* AsProgram() { return nullptr; }
  virtual TvqThrowAwayBin* ProgramThrowAwayBin() { return nullptr; }
  virtual String GetProgramName() const { return String(); }

  TvqCompilable* AsCompilable() override { return this; }

  // The token kinds that end the node's text, and those that may begin it.
  TvqTokens EndToken() const { return FEndToken; }
  void SetEndToken(TvqTokens aValue) { FEndToken = aValue; }
  TvqTokens StartToken() const { return FStartToken; }
  void SetStartToken(TvqTokens aValue) { FStartToken = aValue; }

 protected:
  ~TvqCompilable() override = default;

  // The nearest node above this one that is a program, as a node.
  TvqCompilable* ProgramNode();

 private:
  TvqTokens FEndToken;
  TvqTokens FStartToken;
};

class TvqStatement : public TvqCompilable {
  QUILLARY_CLASS(TvqStatement, TvqCompilable)
 public:
  TvqStatement() = default;

  void BeforeDestruction() override;

  // Runs the node; answers its value or nil.
  virtual TvqValue* Execute() = 0;
  // Initialises the result value, then every child statement in order.
  virtual void Initialize();

  // The statement's value; owned, marked as a reference so that its users never free it.
  TvqValue* ResultValue() const { return FResultValue; }
  // Frees the current result value; aValue (when given) becomes the new one.
  void SetResultValue(TvqValue* aValue);
  void FreeResultValue();

  // A value child of type 10 is filed as the result value instead of in the child list.
  void AddChild(TvqRelative* aChild) override;
  Integer RemoveChild(TvqRelative* aChild) override;

 protected:
  ~TvqStatement() override = default;

 private:
  TvqValue* FResultValue = nullptr;
};

class TvqSyntaxError : public TvqRelative {
  QUILLARY_CLASS(TvqSyntaxError, TvqRelative)
 public:
  // Files itself as a syntax error (child type 16).
  TvqSyntaxError();
  static TvqSyntaxError* CreateError();

  // "Error: <program>, Line <n>: <message>".
  String ErrorMessage() const;
  // The program the error belongs to (its parent); nil without one.
  TvqProgram* ProgramObject() const;

  Integer CharPos() const { return FCharPos; }
  void SetCharPos(Integer aValue) { FCharPos = aValue; }
  Integer ErrorCode() const { return FErrorCode; }
  void SetErrorCode(Integer aValue) { FErrorCode = aValue; }
  Integer LineNo() const { return FLineNo; }
  void SetLineNo(Integer aValue) { FLineNo = aValue; }
  const String& Msg() const { return FMsg; }
  void SetMsg(const String& aValue) { FMsg = aValue; }
  const String& Source() const { return FSource; }
  void SetSource(const String& aValue) { FSource = aValue; }

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, CharPos);
    QUILLARY_PROPERTY(b, ErrorCode).Default(-1);
    QUILLARY_PROPERTY(b, LineNo);
    QUILLARY_PROPERTY(b, Msg);
  }

 protected:
  ~TvqSyntaxError() override = default;

 private:
  Integer FCharPos = 0;
  Integer FErrorCode = -1;
  Integer FLineNo = 0;
  String FMsg;
  String FSource;
};

// The temporaries of a program. Items sit in slots in the order they came; each item knows its
// slot, so adding, removing (an item that is freed leaves on its own), taking a mark and releasing
// back to a mark cost O(1) per item, and the slots' storage is kept for the next statement.
class TvqThrowAwayBin : public TObject {
  QUILLARY_CLASS(TvqThrowAwayBin, TObject)
 public:
  using TMark = std::size_t;

  TvqThrowAwayBin() = default;

  // Frees every item.
  void BeforeDestruction() override;

  // Appends aThrowAway unless it is in this bin already; an item in another bin moves here.
  void Add(TvqRelative* aThrowAway);
  void Remove(TvqRelative* aThrowAway);
  bool Contains(const TvqRelative* aThrowAway) const;
  // Frees the items, first to last, until the bin is empty; an item with a parent only leaves.
  void Clear();

  // The point to release back to: everything added after it is freed by ReleaseTo.
  TMark Mark() const { return FSlots.size(); }
  // Frees the items added after aMark, last first (an item with a parent only leaves).
  void ReleaseTo(TMark aMark);

  Integer GetCount() const { return FCount; }
  Integer Count() const { return FCount; }
  // Raises EListError for a bad index.
  TvqRelative* GetItemForIndex(Integer aIndex) const;

 protected:
  ~TvqThrowAwayBin() override = default;

 private:
  void Vacate(TvqRelative* aThrowAway);
  // Takes an item out and frees it, unless a tree has adopted it.
  void Release(TvqRelative* aItem);
  void TrimEnd();

  std::vector<TvqRelative*> FSlots;  // freed slots hold nil until the end is trimmed
  Integer FCount = 0;
};

// Takes a mark of a bin and releases back to it when the scope ends, so that a nested run frees
// only its own temporaries.
class TvqBinMark {
 public:
  explicit TvqBinMark(TvqThrowAwayBin* aBin) : FBin(aBin), FMark(aBin ? aBin->Mark() : 0) {}
  ~TvqBinMark() {
    if (FBin) FBin->ReleaseTo(FMark);
  }
  TvqBinMark(const TvqBinMark&) = delete;
  TvqBinMark& operator=(const TvqBinMark&) = delete;
  // Frees what was added since the mark and keeps the mark.
  void Release() {
    if (FBin) FBin->ReleaseTo(FMark);
  }

 private:
  TvqThrowAwayBin* FBin;
  TvqThrowAwayBin::TMark FMark;
};

// The program's link to its code module through the core library's communicator.
class TvqProgramCommunicator : public TkwCommunicator {
  QUILLARY_CLASS(TvqProgramCommunicator, TkwCommunicator)
 public:
  explicit TvqProgramCommunicator(TvqProgram* aProgram = nullptr)
      : TkwCommunicator(nullptr), FProgram(aProgram) {}
  static TvqProgramCommunicator* CreateWithProgram(TvqProgram* aProgram);

  TvqProgram* NotifyProgram() const { return FProgram; }

 protected:
  ~TvqProgramCommunicator() override = default;

 private:
  TvqProgram* FProgram;
};

}  // namespace quillary
