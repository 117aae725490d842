// The Talvo tokenizer: the text of one program becomes a list of tokens with kind, data type,
// literal value, line and column; unreadable literals are collected as syntax errors. Also the
// table of data-type names (vqIsType) and the compiler's messages by error code.
//
//   TvqParser parser;
//   parser.Read(u"begin x := 1 end");
//   for (Integer i = 0; i < parser.TokenCount(); ++i) parser.GetTokenForIndex(i)->TokenType();
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/kwRTTI.h"
#include "platform/base/object.h"
#include "platform/classes/lists.h"
#include "platform/classes/streams.h"
#include "script/tokenizer/vqTypes.h"

namespace quillary {

class TvqParser;

// One token. Positions: LineStart counts from 1; CharPos is the number of characters between the
// last carriage return before the token and the token, line feeds not counted (0 = first column).
class TvqToken : public TObject {
  QUILLARY_CLASS(TvqToken, TObject)
 public:
  TvqToken();
  TvqToken(const TvqToken&) = delete;
  TvqToken& operator=(const TvqToken&) = delete;
  ~TvqToken() override;

  // Reads the token from aSource, starting at its first character; the character that ends the
  // token is given back to the stream.
  virtual void ReadValue(TStream& aSource) = 0;
  // The token's text as UTF-16 code units.
  virtual void WriteValue(TStream& aTarget) = 0;
  // One diagnostic line (Write of the parser), without the line end.
  virtual void WriteDescription(TStream& aTarget) = 0;

  // Reads one UTF-16 code unit and classifies it. With fewer than two bytes left aEndOfText is set
  // and aChar and aCharType keep their values.
  static void ReadChar(TStream& aSource, Char& aChar, TvqCharacterType& aCharType, bool& aEndOfText);
  // Moves the stream back by one character.
  static void RestorePrevCharPos(TStream& aSource);
  static void WriteString(const String& aText, TStream& aTarget);

  Integer CharPos() const { return FCharPos; }
  Integer LineStart() const { return FLineStart; }
  TvqTokenType TokenType() const { return FTokenType; }
  void SetTokenType(TvqTokenType aValue) { FTokenType = aValue; }
  TvqDataType DataType() const { return FDataType; }
  void SetDataType(TvqDataType aValue) { FDataType = aValue; }
  bool TypeCast() const { return FTypeCast; }
  // Marking a token as a type cast makes it ttAs.
  void SetTypeCast(bool aValue);
  bool Unary() const { return FUnary; }
  // Marking "+" or "-" as unary makes it ttUnaryPlus or ttUnaryMinus.
  void SetUnary(bool aValue);

  // The literal's value: an integer literal's for AsInteger, a real literal's for AsFloat, 0 for
  // any other token. The tokenizer makes no Int64, Currency or Char literals.
  Integer AsInteger() const { return FValueKind == kIntegerValue ? FValue.FInteger : 0; }
  Int64 AsInt64() const { return 0; }
  Extended AsFloat() const { return FValueKind == kFloatValue ? FValue.FExtended : 0; }
  Currency AsCurrency() const { return Currency(); }
  Char AsChar() const { return u' '; }
  const String& AsString() const { return *FText; }
  void SetAsString(const String& aValue);

 protected:
  friend class TvqParser;
  friend struct TvqScanner;

  enum : uint8_t { kNoValue, kIntegerValue, kFloatValue };

  // The text is shared: a token read by a parser points at the parser's copy of each distinct
  // text, which lives as long as the parser's tokens; any other token owns its own.
  void SetOwnText(String aValue);

  const String* FText;
  union {
    Integer FInteger;
    Extended FExtended;
  } FValue{};
  Integer FCharPos = 0;
  Integer FLineStart = 0;
  TvqTokenType FTokenType = ttUnknown;
  TvqDataType FDataType = daUnknown;
  bool FTypeCast = false;
  bool FUnary = false;
  uint8_t FValueKind = kNoValue;
  bool FOwnsText = false;
  bool FInPool = false;     // made in the parser's token pool (and so kept out of the live set)
  bool FHoldsHeap = false;  // owns memory of its own (a text or a name set on it)
};

// An identifier, keyword or type name.
class TvqWordToken : public TvqToken {
  QUILLARY_CLASS(TvqWordToken, TvqToken)
 public:
  void ReadValue(TStream& aSource) override;
  void WriteValue(TStream& aTarget) override;
  void WriteDescription(TStream& aTarget) override;
  // The type's name for Boolean and enumerated type names.
  const String& EnumTypeName() const;
  void SetEnumTypeName(const String& aValue);
  ~TvqWordToken() override;

 private:
  friend class TvqParser;
  friend struct TvqScanner;
  bool FEnumIsText = false;         // the token names the type: its text is the type's name
  String* FEnumTypeName = nullptr;  // a name set otherwise
};

// An integer (daInteger) or real (daExtended) literal; "." is the decimal point in every locale.
class TvqNumberToken : public TvqToken {
  QUILLARY_CLASS(TvqNumberToken, TvqToken)
 public:
  void ReadValue(TStream& aSource) override;
  void WriteValue(TStream& aTarget) override;
  void WriteDescription(TStream& aTarget) override;
};

// A one- or two-character symbol.
class TvqSpecialToken : public TvqToken {
  QUILLARY_CLASS(TvqSpecialToken, TvqToken)
 public:
  void ReadValue(TStream& aSource) override;
  void WriteValue(TStream& aTarget) override;
  void WriteDescription(TStream& aTarget) override;
};

// A literal in apostrophes; a doubled apostrophe stands for one. With SkipQuotes off the text keeps
// the source form (enclosing and doubled apostrophes).
class TvqStringToken : public TvqToken {
  QUILLARY_CLASS(TvqStringToken, TvqToken)
 public:
  void ReadValue(TStream& aSource) override;
  void WriteValue(TStream& aTarget) override;
  void WriteDescription(TStream& aTarget) override;
  bool SkipQuotes() const { return FSkipQuotes; }
  void SetSkipQuotes(bool aValue) { FSkipQuotes = aValue; }

 private:
  bool FSkipQuotes = true;
};

// A comment from "{" through "}" (or to the end of the text).
class TvqCommentToken : public TvqToken {
  QUILLARY_CLASS(TvqCommentToken, TvqToken)
 public:
  void ReadValue(TStream& aSource) override;
  void WriteValue(TStream& aTarget) override;
  void WriteDescription(TStream& aTarget) override;
  // The line of the comment's last character.
  Integer LineEnd() const { return FLineEnd; }

 protected:
  friend class TvqParser;
  Integer FLineEnd = 0;
};

// A comment from "//" through the next carriage return (or to the end of the text).
class TvqCommentLineToken : public TvqToken {
  QUILLARY_CLASS(TvqCommentLineToken, TvqToken)
 public:
  void ReadValue(TStream& aSource) override;
  void WriteValue(TStream& aTarget) override;
  void WriteDescription(TStream& aTarget) override;
  Integer LineEnd() const { return FLineEnd; }

 protected:
  friend class TvqParser;
  Integer FLineEnd = 0;
};

// One character that begins no token (kind ttUnknown), or the first character of an unreadable
// literal (then also an entry of the parser's error list).
class TvqErrorToken : public TvqToken {
  QUILLARY_CLASS(TvqErrorToken, TvqToken)
 public:
  void ReadValue(TStream& aSource) override;
  void WriteValue(TStream& aTarget) override;
  void WriteDescription(TStream& aTarget) override;
  // Takes one character from the stream as the token's text. aCount, the extent of the unreadable
  // literal, is not consumed: reading resumes after the first character.
  void EatValue(TStream& aSource, Integer aCount);
};

class TvqParser : public TObject {
  QUILLARY_CLASS(TvqParser, TObject)
 public:
  TvqParser();
  TvqParser(const TvqParser&) = delete;
  TvqParser& operator=(const TvqParser&) = delete;
  ~TvqParser() override;

  // Discards the previous tokens and reads aSource. Bad text never raises: unreadable literals
  // become entries of the error list, characters that begin no token become ttUnknown tokens.
  void Read(const String& aSource);

  Integer GetTokenCount() const;
  Integer TokenCount() const { return GetTokenCount(); }
  // Raises the list error for an index outside the list.
  TvqToken* GetTokenForIndex(Integer aIndex) const;
  Integer GetSyntaxErrorCount() const;
  Integer SyntaxErrorCount() const { return GetSyntaxErrorCount(); }
  TvqErrorToken* GetSyntaxErrorForIndex(Integer aIndex) const;

  void FreeTokens();
  // Takes aToken over; a comment is freed instead while SkipComments is on.
  void AddToken(TvqToken* aToken);
  // The error list does not own its tokens; they are also in the token list.
  void AddSyntaxError(TvqErrorToken* aToken);
  // The character at the stream's position without moving it; 0 at the end.
  static Char PeekChar(TStream& aSource);
  // A diagnostic listing, one line per token ended by CR LF.
  void Write(String& aTarget) const;

  bool SkipComments() const { return FSkipComments; }
  void SetSkipComments(bool aValue) { FSkipComments = aValue; }
  bool SkipQuotes() const { return FSkipQuotes; }
  void SetSkipQuotes(bool aValue) { FSkipQuotes = aValue; }

 private:
  // Moves past white space, counting lines and columns; false at the end of the text.
  struct TPool;
  friend struct TvqScanner;
  template <class T>
  T* PoolToken();
  void AdvancePosition(const TvqToken& aToken, Int64 aConsumed);
  void AdvancePosition(Integer aLineStart, std::u16string_view aText, Int64 aConsumed);

  Integer FCharPos = 0;
  Integer FLineNo = 0;
  bool FSkipComments = true;
  bool FSkipQuotes = true;
  TList* FSyntaxErrors = nullptr;  // made on first use
  std::vector<TvqToken*> FTokens;  // owned: pooled ones destroyed in the pool, others freed
  std::unique_ptr<TPool> FPool;    // token storage and the distinct texts of the last Read
};

// Whether aName names a data type (the fixed type names, ignoring case), a registered enumerated
// type (daBoolean for "Boolean", else daEnum) or a registered class (daClass). aDataType is
// daUnknown when not.
bool vqIsType(const String& aName, TvqDataType& aDataType);

// The compiler message for aErrorCode. Codes 0 to 13 give the message with the token's text, in
// apostrophes, in its placeholders (the message as stored without a token). Code -1 lists the
// descriptions of aValidTokens ("Expected: A, B or C") followed by the token found. Any other code
// gives an empty text.
String vqErrorMessageForCode(const TvqToken* aToken, TvqTokens aValidTokens, Integer aErrorCode);
// Every "<identifier>", "<type>" and "<name>" replaced by "%s".
String vqSetErrorMessageParms(const String& aText);
// "identifier", "number", ... for the general kinds, the reserved text in apostrophes for symbols
// and keywords, empty for the rest.
String vqTokenTypeToDescription(TvqTokenType aTokenType);

// Unit start-up and shut-down: the lock of the type-name and message tables.
void InitializeVqParser();
void FinalizeVqParser();

}  // namespace quillary
