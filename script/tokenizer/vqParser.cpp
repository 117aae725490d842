#include "script/tokenizer/vqParser.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "core/kwEnum.h"
#include "core/kwRTTIClasses.h"
#include "core/kwUtilsLanguage.h"
#include "platform/base/exceptions.h"
#include "platform/base/strings.h"
#include "platform/base/sync.h"
#include "platform/text/format.h"
#include "platform/text/format_settings.h"
#include "platform/text/numbers.h"
#include "script/tokenizer/vqLngInf.h"

namespace quillary {

namespace {

constexpr Char kCR = u'\r';
constexpr Char kLF = u'\n';
constexpr Char kQuote = u'\'';

bool IsDecimalDigit(Char c) {
  return c >= u'0' && c <= u'9';
}

// After an unreadable number literal only its first digit becomes an error token, so each of the
// following aDigits - 1 integer digits starts a literal of its own with the same ending. Answers
// how many digits from the start are unreadable that way (at least 1, at most aDigits). Whether a
// rest reads only gets likelier as digits drop off its front (its value shrinks; a misplaced point
// or a bare exponent sign stays), so the first readable rest is found by bisection: reading every
// rest in turn would take time that grows with the square of a long run of digits.
Integer UnreadableDigits(TStream& aSource, Int64 aStart, Integer aDigits) {
  Integer low = 1;  // the literal from digit low - 1 is unreadable
  Integer high = aDigits;
  while (low < high) {
    const Integer middle = low + (high - low) / 2;
    aSource.SetPosition(aStart + middle * static_cast<Int64>(sizeof(Char)));
    TvqNumberToken rest;
    rest.ReadValue(aSource);
    if (rest.TokenType() == ttNumber)
      high = middle;
    else
      low = middle + 1;
  }
  return low;
}

String BytesToString(const TMemoryStream& aStream) {
  TBytes bytes = aStream.Bytes();
  String text(bytes.size() / sizeof(Char), u'\0');
  if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * sizeof(Char));
  return text;
}

}  // namespace

// ---- TvqToken

void TvqToken::ReadChar(TStream& aSource, Char& aChar, TvqCharacterType& aCharType, bool& aEndOfText) {
  if (aSource.GetSize() - aSource.Position() < static_cast<Int64>(sizeof(Char))) {
    aEndOfText = true;
    return;
  }
  Char c;
  aSource.ReadBuffer(&c, sizeof c);
  aChar = c;
  aCharType = vqCharMap(c);
}

void TvqToken::RestorePrevCharPos(TStream& aSource) {
  aSource.Seek(-static_cast<Int64>(sizeof(Char)), TSeekOrigin::soCurrent);
}

void TvqToken::WriteString(const String& aText, TStream& aTarget) {
  if (!aText.empty()) aTarget.WriteBuffer(aText.data(), static_cast<Int64>(aText.size() * sizeof(Char)));
}

void TvqToken::SetTypeCast(bool aValue) {
  FTypeCast = aValue;
  if (aValue) FTokenType = ttAs;
}

void TvqToken::SetUnary(bool aValue) {
  FUnary = aValue;
  if (!aValue) return;
  if (FTokenType == ttPlus)
    FTokenType = ttUnaryPlus;
  else if (FTokenType == ttMinus)
    FTokenType = ttUnaryMinus;
}

// ---- TvqWordToken

void TvqWordToken::ReadValue(TStream& aSource) {
  String& text = FDataValue.FString;
  Char c = 0;
  TvqCharacterType type = ctError;
  bool end = false;
  for (;;) {
    ReadChar(aSource, c, type, end);
    if (end) break;
    if (type != ctLetter && type != ctDigit) {
      RestorePrevCharPos(aSource);
      break;
    }
    text.push_back(c);
  }
  TvqTokenType kind;
  TvqDataType dataType;
  if (TvqReservedWordInfoList::IsReservedWord(text, kind)) {
    FTokenType = kind;
  } else if (vqIsType(text, dataType)) {
    FTokenType = ttType;
    FDataType = dataType;
    if (dataType == daBoolean || dataType == daEnum) FEnumTypeName = text;
  } else {
    FTokenType = ttIdentifier;
  }
}

void TvqWordToken::WriteValue(TStream& aTarget) {
  WriteString(AsString(), aTarget);
}

void TvqWordToken::WriteDescription(TStream& aTarget) {
  WriteString(FTokenType == ttIdentifier ? u"identifier: " : u"reserved word: ", aTarget);
  WriteValue(aTarget);
}

// ---- TvqNumberToken

void TvqNumberToken::ReadValue(TStream& aSource) {
  enum { kInteger, kFraction, kExponent } part = kInteger;
  String& text = FDataValue.FString;
  String integer, fraction, exponent;
  bool malformed = false;
  FDataType = daInteger;
  Char c = 0;
  TvqCharacterType type = ctError;
  bool end = false;
  for (;;) {
    ReadChar(aSource, c, type, end);
    if (end) break;
    if (IsDecimalDigit(c)) {
      text.push_back(c);
      (part == kInteger ? integer : part == kFraction ? fraction : exponent).push_back(c);
      continue;
    }
    if (c == u'.' && part == kInteger) {
      if (TvqParser::PeekChar(aSource) == u'.') {
        // "1..5": the integer ends before the range operator.
        RestorePrevCharPos(aSource);
        break;
      }
      text.push_back(c);
      part = kFraction;
      FDataType = daExtended;
      continue;
    }
    if (c == u'.') {
      // A second point ("1.2.3", "1.5E3.2") makes the literal unreadable.
      malformed = true;
      break;
    }
    if ((c == u'E' || c == u'e') && part == kFraction) {
      text.push_back(c);
      part = kExponent;
      Char sign = TvqParser::PeekChar(aSource);
      if (sign == u'+' || sign == u'-') {
        ReadChar(aSource, c, type, end);
        text.push_back(sign);
        exponent.push_back(sign);
      }
      continue;
    }
    // Anything else, an exponent letter right after the integer digits and a sign that does not
    // follow the exponent letter included, ends the literal and begins the next token.
    RestorePrevCharPos(aSource);
    break;
  }

  bool converted = false;
  if (!malformed && FDataType == daInteger) {
    converted = TryStrToInt(integer, FDataValue.FInteger);
  } else if (!malformed) {
    String literal = integer + u"." + (fraction.empty() ? String(u"0") : fraction);
    if (!exponent.empty()) literal += u"E" + exponent;
    TFormatSettings settings;
    settings.DecimalSeparator = u'.';
    converted = TextToFloat(literal, FDataValue.FExtended, settings);
  }
  FTokenType = converted ? ttNumber : ttError;
}

void TvqNumberToken::WriteValue(TStream& aTarget) {
  WriteString(AsString(), aTarget);
}

void TvqNumberToken::WriteDescription(TStream& aTarget) {
  switch (FDataType) {
    case daInteger:
      WriteString(u"integer: " + IntToStr(AsInteger()), aTarget);
      break;
    case daInt64:
      WriteString(u"int64: " + IntToStr(AsInt64()), aTarget);
      break;
    default: {
      TFormatSettings settings;
      settings.DecimalSeparator = u'.';
      WriteString(u"float: " + FloatToStr(AsFloat(), settings), aTarget);
    }
  }
}

// ---- TvqSpecialToken

void TvqSpecialToken::ReadValue(TStream& aSource) {
  String& text = FDataValue.FString;
  Char c = 0;
  TvqCharacterType type = ctError;
  bool end = false;
  ReadChar(aSource, c, type, end);
  if (end) return;
  text.push_back(c);
  TvqTokenType kind;
  TvqReservedWordInfoList::IsReservedWord(text, kind);
  FTokenType = kind;
  if (kind != ttColon && kind != ttLt && kind != ttGt && kind != ttPeriod) return;
  ReadChar(aSource, c, type, end);
  if (end) return;
  TvqTokenType pairKind;
  if (TvqReservedWordInfoList::IsReservedWord(text + c, pairKind)) {
    text.push_back(c);
    FTokenType = pairKind;
  } else {
    RestorePrevCharPos(aSource);
  }
}

void TvqSpecialToken::WriteValue(TStream& aTarget) {
  WriteString(AsString(), aTarget);
}

void TvqSpecialToken::WriteDescription(TStream& aTarget) {
  WriteString(u"special: ", aTarget);
  WriteValue(aTarget);
}

// ---- TvqStringToken

void TvqStringToken::ReadValue(TStream& aSource) {
  String value;
  const String apostrophe = FSkipQuotes ? String(1, kQuote) : String(2, kQuote);
  Integer quotes = 0;  // the opening and the closing apostrophe
  Integer run = 0;     // apostrophes in a row inside the literal
  Char c = 0;
  TvqCharacterType type = ctError;
  bool end = false;
  ReadChar(aSource, c, type, end);
  if (!end) quotes = 1;
  while (quotes == 1) {
    ReadChar(aSource, c, type, end);
    if (end) {
      if (run == 1) quotes = 2;
      break;
    }
    if (c == kQuote) {
      if (++run == 3) {
        value += apostrophe;
        run = 1;
      }
      continue;
    }
    if (run == 1) {
      // The last apostrophe closed the literal; c begins the next token.
      quotes = 2;
      RestorePrevCharPos(aSource);
      break;
    }
    if (run == 2) value += apostrophe;
    run = 0;
    value.push_back(c);
    if (c == kCR || c == kLF) break;  // the literal is not closed on its line
  }
  if (quotes == 2) {
    FTokenType = ttString;
    FDataType = daString;
    FDataValue.FString = FSkipQuotes ? value : kQuote + value + kQuote;
  } else {
    FTokenType = ttError;
    FDataValue.FString = kQuote + value;
  }
}

void TvqStringToken::WriteValue(TStream& aTarget) {
  WriteString(AsString(), aTarget);
}

void TvqStringToken::WriteDescription(TStream& aTarget) {
  WriteString(u"string: ", aTarget);
  WriteValue(aTarget);
}

// ---- Comments

namespace {

// The inner text of a comment, shortened for the diagnostic listing.
String CommentExcerpt(String aInner) {
  constexpr std::size_t kShown = 10;
  if (aInner.size() > kShown) return aInner.substr(0, kShown) + u"...";
  return aInner;
}

}  // namespace

void TvqCommentToken::ReadValue(TStream& aSource) {
  String& text = FDataValue.FString;
  Integer lines = 0;
  Char c = 0;
  TvqCharacterType type = ctError;
  bool end = false;
  for (;;) {
    ReadChar(aSource, c, type, end);
    if (end) break;
    text.push_back(c);
    if (c == kCR) ++lines;
    if (c == u'}') break;
  }
  FTokenType = ttComment;
  FLineEnd = FLineStart + lines;
}

void TvqCommentToken::WriteValue(TStream& aTarget) {
  WriteString(AsString(), aTarget);
}

void TvqCommentToken::WriteDescription(TStream& aTarget) {
  String inner = AsString().substr(1);
  if (!inner.empty() && inner.back() == u'}') inner.pop_back();
  WriteString(u"comment: {" + CommentExcerpt(inner) + u"}", aTarget);
}

void TvqCommentLineToken::ReadValue(TStream& aSource) {
  String& text = FDataValue.FString;
  Integer lines = 0;
  Char c = 0;
  TvqCharacterType type = ctError;
  bool end = false;
  for (;;) {
    ReadChar(aSource, c, type, end);
    if (end) break;
    text.push_back(c);
    if (c == kCR) {
      ++lines;
      break;
    }
  }
  FTokenType = ttComment;
  FLineEnd = FLineStart + lines;
}

void TvqCommentLineToken::WriteValue(TStream& aTarget) {
  WriteString(AsString(), aTarget);
}

void TvqCommentLineToken::WriteDescription(TStream& aTarget) {
  String inner = AsString().substr(2);
  if (!inner.empty() && inner.back() == kCR) inner.pop_back();
  WriteString(u"comment: //" + CommentExcerpt(inner), aTarget);
}

// ---- TvqErrorToken

void TvqErrorToken::ReadValue(TStream& aSource) {
  EatValue(aSource, 1);
}

void TvqErrorToken::EatValue(TStream& aSource, Integer aCount) {
  Char c = 0;
  TvqCharacterType type = ctError;
  bool end = false;
  ReadChar(aSource, c, type, end);
  FDataValue.FString = end ? String() : String(1, c);
}

void TvqErrorToken::WriteValue(TStream& aTarget) {
  WriteString(AsString(), aTarget);
}

void TvqErrorToken::WriteDescription(TStream& aTarget) {
  WriteString(u"error: ", aTarget);
  WriteValue(aTarget);
}

// ---- TvqParser

TvqParser::~TvqParser() {
  FreeTokens();
  FreeAndNil(FSyntaxErrors);
  FreeAndNil(FTokens);
}

Integer TvqParser::GetTokenCount() const {
  return FTokens ? FTokens->Count() : 0;
}

TvqToken* TvqParser::GetTokenForIndex(Integer aIndex) const {
  if (!FTokens) throw EListError(SysConst::SListIndexError, {aIndex});
  return static_cast<TvqToken*>(FTokens->Items(aIndex));
}

Integer TvqParser::GetSyntaxErrorCount() const {
  return FSyntaxErrors ? FSyntaxErrors->Count() : 0;
}

TvqErrorToken* TvqParser::GetSyntaxErrorForIndex(Integer aIndex) const {
  if (!FSyntaxErrors) throw EListError(SysConst::SListIndexError, {aIndex});
  return static_cast<TvqErrorToken*>(FSyntaxErrors->Items(aIndex));
}

void TvqParser::FreeTokens() {
  if (FSyntaxErrors) FSyntaxErrors->Clear();
  if (FTokens) FTokens->Clear();
}

void TvqParser::AddToken(TvqToken* aToken) {
  TOwned<TvqToken> token(aToken);
  if (!token) return;
  if (FSkipComments && token->TokenType() == ttComment) return;
  if (!FTokens) {
    FTokens = new TObjectList;
    FTokens->SetOwnsObjects(true);
  }
  FTokens->Add(token.get());
  token.release();
}

void TvqParser::AddSyntaxError(TvqErrorToken* aToken) {
  if (!FSyntaxErrors) FSyntaxErrors = new TList;
  FSyntaxErrors->Add(aToken);
}

Char TvqParser::PeekChar(TStream& aSource) {
  Char c = 0;
  TvqCharacterType type = ctError;
  bool end = false;
  TvqToken::ReadChar(aSource, c, type, end);
  if (end) return 0;
  TvqToken::RestorePrevCharPos(aSource);
  return c;
}

bool TvqParser::SkipWhiteSpace(TStream& aSource, Char& aChar, TvqCharacterType& aCharType) {
  bool end = false;
  for (;;) {
    TvqToken::ReadChar(aSource, aChar, aCharType, end);
    if (end) return false;
    if (aCharType != ctWhiteSpace) return true;
    if (aChar == kCR) {
      FCharPos = 0;
      ++FLineNo;
    } else if (aChar != kLF) {
      ++FCharPos;
    }
  }
}

TvqToken* TvqParser::NewToken(TStream& aSource, Char aChar, TvqCharacterType aCharType) {
  if (aChar == u'/' && PeekChar(aSource) == u'/') return new TvqCommentLineToken;
  switch (aCharType) {
    case ctLetter:
      return new TvqWordToken;
    case ctDigit:
      return new TvqNumberToken;
    case ctSpecial:
      return new TvqSpecialToken;
    case ctQuote: {
      auto* token = new TvqStringToken;
      token->SetSkipQuotes(FSkipQuotes);
      return token;
    }
    case ctComment:
      return new TvqCommentToken;
    default:
      return new TvqErrorToken;
  }
}

void TvqParser::AdvancePosition(const TvqToken& aToken, Int64 aConsumed) {
  const String& text = aToken.AsString();
  if (FLineNo == aToken.LineStart()) {
    // Line feeds take no column, here as in the white space between tokens; only a comment can
    // hold one.
    FCharPos += static_cast<Integer>(aConsumed - std::count(text.begin(), text.end(), kLF));
    return;
  }
  // The token spans lines: the column continues from the characters after its last carriage
  // return, line feeds not counted.
  std::size_t cr = text.rfind(kCR);
  Integer column = 0;
  for (std::size_t i = cr == String::npos ? 0 : cr + 1; i < text.size(); ++i)
    if (text[i] != kLF) ++column;
  FCharPos = column;
}

void TvqParser::Read(const String& aSource) {
  FreeTokens();
  TMemoryStream source;
  TvqToken::WriteString(aSource, source);
  source.SetPosition(0);
  FLineNo = 1;
  FCharPos = 0;
  Char c = 0;
  TvqCharacterType type = ctError;
  while (SkipWhiteSpace(source, c, type)) {
    TOwned<TvqToken> token(NewToken(source, c, type));
    TvqToken::RestorePrevCharPos(source);
    const Int64 start = source.Position();
    token->FLineStart = FLineNo;
    token->FCharPos = FCharPos;
    token->ReadValue(source);
    if (auto* comment = dynamic_cast<TvqCommentToken*>(token.get()))
      FLineNo = comment->LineEnd();
    else if (auto* line = dynamic_cast<TvqCommentLineToken*>(token.get()))
      FLineNo = line->LineEnd();
    Integer digits = 0;  // the integer digits of an unreadable number literal
    if (token->TokenType() == ttError) {
      if (Is<TvqNumberToken>(token.get())) {
        const String& text = token->AsString();
        while (digits < static_cast<Integer>(text.size()) && IsDecimalDigit(text[digits])) ++digits;
      }
      const Integer extent = static_cast<Integer>((source.Position() - start) / sizeof(Char));
      source.SetPosition(start);
      auto error = MakeOwned<TvqErrorToken>();
      error->FLineStart = token->FLineStart;
      error->FCharPos = token->FCharPos;
      error->EatValue(source, extent);
      token = std::move(error);
      AddSyntaxError(static_cast<TvqErrorToken*>(token.get()));
    }
    // A reader always takes at least the character that chose it; anything else would loop.
    if (source.Position() == start) source.SetPosition(start + sizeof(Char));
    AdvancePosition(*token, (source.Position() - start) / static_cast<Int64>(sizeof(Char)));
    AddToken(token.release());
    if (digits > 1) {
      // The digits whose rest is unreadable too, one error token each, as reading them one by one
      // would give.
      const Integer unreadable = UnreadableDigits(source, start, digits);
      source.SetPosition(start + static_cast<Int64>(sizeof(Char)));
      for (Integer k = 1; k < unreadable; ++k) {
        auto error = MakeOwned<TvqErrorToken>();
        error->FLineStart = FLineNo;
        error->FCharPos = FCharPos;
        error->EatValue(source, 1);
        AddSyntaxError(error.get());
        AdvancePosition(*error, 1);
        AddToken(error.release());
      }
    }
  }
}

void TvqParser::Write(String& aTarget) const {
  aTarget.clear();
  for (Integer i = 0; i < GetTokenCount(); ++i) {
    TMemoryStream line;
    GetTokenForIndex(i)->WriteDescription(line);
    aTarget += BytesToString(line);
    aTarget += u"\r\n";
  }
}

// ---- Type names and messages

namespace {

struct TTypeName {
  const Char* Name;
  TvqDataType DataType;
};

struct TMessageEntry {
  Integer Code;
  Integer StringId;
};

// Both tables are built on first use under the unit's lock and only read afterwards.
TCriticalSection* gParserLock = nullptr;
std::atomic<const std::vector<TTypeName>*> gTypeNames{nullptr};
std::atomic<const std::vector<TMessageEntry>*> gMessages{nullptr};

template <class T, class Build>
const T* Lazy(std::atomic<const T*>& aTable, Build aBuild) {
  const T* table = aTable.load(std::memory_order_acquire);
  if (table || !gParserLock) return table;
  TCriticalSectionLock guard(*gParserLock);
  table = aTable.load(std::memory_order_relaxed);
  if (!table) {
    table = new T(aBuild());
    aTable.store(table, std::memory_order_release);
  }
  return table;
}

const std::vector<TTypeName>* TypeNames() {
  return Lazy(gTypeNames, [] {
    return std::vector<TTypeName>{
        {u"integer", daInteger},   {u"int64", daInt64},       {u"string", daString},
        {u"char", daChar},         {u"color", daInteger},     {u"single", daSingle},
        {u"double", daDouble},     {u"extended", daExtended}, {u"currency", daCurrency},
        {u"datetime", daDateTime}, {u"date", daDate},         {u"time", daTime},
        {u"variant", daVariant},   {u"tcolor", daInteger},    {u"tdatetime", daDateTime},
        {u"tdate", daDate},
    };
  });
}

const std::vector<TMessageEntry>* Messages() {
  return Lazy(gMessages, [] {
    return std::vector<TMessageEntry>{
        {0, 994}, {1, 995}, {2, 996},  {3, 991},   {4, 992},   {5, 993},   {6, 997},
        {7, 998}, {8, 999}, {9, 1901}, {10, 1902}, {11, 1903}, {12, 1904}, {13, 1905},
    };
  });
}

constexpr Integer kExpectedOne = 938;
constexpr Integer kExpectedTwo = 937;
constexpr Integer kButFound = 908;

// aText with every format slot filled by aArgument; a text without slots is returned as it is.
String FillSlots(const String& aText, const String& aArgument) {
  std::size_t slots = 0;
  for (std::size_t p = aText.find(u"%s"); p != String::npos; p = aText.find(u"%s", p + 2)) ++slots;
  if (slots == 0) return aText;
  std::vector<TVarRec> args(slots, TVarRec(aArgument));
  return Format(aText, args.data(), args.size());
}

}  // namespace

bool vqIsType(const String& aName, TvqDataType& aDataType) {
  aDataType = daUnknown;
  if (const auto* names = TypeNames()) {
    for (const TTypeName& entry : *names) {
      if (SameText(entry.Name, aName)) {
        aDataType = entry.DataType;
        return true;
      }
    }
  }
  if (vqEnumTypeInfo(aName)) {
    aDataType = SameText(aName, u"Boolean") ? daBoolean : daEnum;
    return true;
  }
  if (TvqRTTIClassRegistry::GetClass(aName)) {
    aDataType = daClass;
    return true;
  }
  return false;
}

String vqSetErrorMessageParms(const String& aText) {
  String text = aText;
  for (std::u16string_view tag : {u"<identifier>", u"<type>", u"<name>"}) {
    for (std::size_t p = text.find(tag); p != String::npos; p = text.find(tag, p + 2))
      text.replace(p, tag.size(), u"%s");
  }
  return text;
}

String vqTokenTypeToDescription(TvqTokenType aTokenType) {
  switch (aTokenType) {
    case ttIdentifier:
      return u"identifier";
    case ttNumber:
      return u"number";
    case ttString:
      return u"string";
    case ttType:
      return u"type";
    case ttUnary:
      return u"unary operator";
    case ttOperator:
      return u"operator";
    default:
      break;
  }
  String word;
  if (TvqReservedWordInfoList::IsReservedWordTokenType(aTokenType, word)) return kQuote + word + kQuote;
  return String();
}

String vqErrorMessageForCode(const TvqToken* aToken, TvqTokens aValidTokens, Integer aErrorCode) {
  if (aErrorCode == -1) {
    std::vector<String> expected;
    for (int kind = 0; kind < cTokenTypeCount; ++kind)
      if (aValidTokens.Contains(static_cast<TvqTokenType>(kind)))
        expected.push_back(vqTokenTypeToDescription(static_cast<TvqTokenType>(kind)));
    String text;
    if (expected.size() == 1) {
      text = Format(kwSetMessageParameters(kwLoadStr(kExpectedOne)), {expected[0]});
    } else if (expected.size() > 1) {
      String leading;
      for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
        if (i > 0) leading += u", ";
        leading += expected[i];
      }
      text = Format(kwSetMessageParameters(kwLoadStr(kExpectedTwo)), {leading, expected.back()});
    }
    const String found = aToken ? aToken->AsString() : String();
    return text + Format(kwSetMessageParameters(kwLoadStr(kButFound)), {found});
  }
  if (aErrorCode < 0) return String();
  const auto* messages = Messages();
  if (!messages) return String();
  for (const TMessageEntry& entry : *messages) {
    if (entry.Code != aErrorCode) continue;
    String text = kwLoadStr(entry.StringId);
    if (!aToken) return text;
    return FillSlots(vqSetErrorMessageParms(text), kQuote + aToken->AsString() + kQuote);
  }
  return String();
}

void InitializeVqParser() {
  gParserLock = new TCriticalSection;
}

void FinalizeVqParser() {
  delete gTypeNames.exchange(nullptr);
  delete gMessages.exchange(nullptr);
  delete gParserLock;
  gParserLock = nullptr;
}

}  // namespace quillary
