#include "script/tokenizer/vqParser.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <unordered_map>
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

const String& EmptyText() {
  static const String* empty = new String;  // never freed: tokens may outlive any unit
  return *empty;
}

bool IsDecimalDigit(Char c) {
  return c >= u'0' && c <= u'9';
}

inline TvqCharacterType CharType(Char c) {
  return c < 256 ? vqAnsiCharMap[c] : vqCharMap(c);
}

String BytesToString(const TMemoryStream& aStream) {
  TBytes bytes = aStream.Bytes();
  String text(bytes.size() / sizeof(Char), u'\0');
  if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * sizeof(Char));
  return text;
}

}  // namespace

// Reads tokens straight from the characters of the source: each reader starts at the character
// that chose it and leaves the cursor on the character that ends the token. A reader records the
// token's text as a piece of the source (Slice) or, for a string literal, as built text (Built).
struct TvqScanner {
  TvqScanner(const Char* aBegin, const Char* aEnd) : P(aBegin), End(aEnd) {}

  const Char* P;
  const Char* End;
  const Char* TextBegin = nullptr;  // the token's text is [TextBegin, TextEnd) of the source...
  const Char* TextEnd = nullptr;
  String Built;  // ...or, with UseBuilt, this
  bool UseBuilt = false;

  bool AtEnd() const { return P >= End; }
  Char Peek() const { return P < End ? *P : 0; }
  void Slice(const Char* aBegin) {
    TextBegin = aBegin;
    TextEnd = P;
    UseBuilt = false;
  }
  std::u16string_view Text() const {
    return UseBuilt ? std::u16string_view(Built) : std::u16string_view(TextBegin, TextEnd - TextBegin);
  }

  // The word's text only; the parser classifies it.
  void Word() {
    const Char* begin = P;
    while (P < End) {
      const TvqCharacterType type = CharType(*P);
      if (type != ctLetter && type != ctDigit) break;
      ++P;
    }
    Slice(begin);
  }

  // An integer (daInteger) or real (daExtended) literal; "." is the decimal point in every locale.
  void Number(TvqToken& aToken) {
    enum { kInteger, kFraction, kExponent } part = kInteger;
    const Char* begin = P;
    const Char* integerEnd = nullptr;
    const Char* fractionBegin = nullptr;
    const Char* fractionEnd = nullptr;
    const Char* exponentBegin = nullptr;
    bool malformed = false;
    aToken.FDataType = daInteger;
    while (P < End) {
      const Char c = *P;
      if (IsDecimalDigit(c)) {
        ++P;
        continue;
      }
      if (c == u'.' && part == kInteger) {
        if (P + 1 < End && P[1] == u'.') break;  // "1..5": the integer ends before the range operator
        integerEnd = P++;
        fractionBegin = P;
        part = kFraction;
        aToken.FDataType = daExtended;
        continue;
      }
      if (c == u'.') {
        // A second point ("1.2.3", "1.5E3.2") makes the literal unreadable.
        ++P;
        malformed = true;
        break;
      }
      if ((c == u'E' || c == u'e') && part == kFraction) {
        fractionEnd = P++;
        part = kExponent;
        exponentBegin = P;
        if (P < End && (*P == u'+' || *P == u'-')) ++P;
        continue;
      }
      // Anything else, an exponent letter right after the integer digits and a sign that does not
      // follow the exponent letter included, ends the literal and begins the next token.
      break;
    }
    const Char* last = malformed ? P - 1 : P;
    TextBegin = begin;
    TextEnd = last;
    UseBuilt = false;

    bool converted = false;
    if (!malformed && part == kInteger) {
      const std::size_t digits = static_cast<std::size_t>(P - begin);
      if (digits > 0 && digits <= 9) {
        Integer value = 0;
        for (const Char* q = begin; q < P; ++q) value = value * 10 + (*q - u'0');
        aToken.FValue.FInteger = value;
        converted = true;
      } else {
        converted = TryStrToInt(String(begin, P), aToken.FValue.FInteger);
      }
      if (converted) aToken.FValueKind = TvqToken::kIntegerValue;
    } else if (!malformed) {
      if (!fractionEnd) fractionEnd = P;
      String literal(begin, integerEnd);
      literal += u'.';
      if (fractionBegin == fractionEnd)
        literal += u'0';
      else
        literal.append(fractionBegin, fractionEnd);
      if (exponentBegin && exponentBegin < P) {  // "1.5E" reads as 1.5
        literal += u'E';
        literal.append(exponentBegin, P);
      }
      TFormatSettings settings;
      settings.DecimalSeparator = u'.';
      converted = TextToFloat(literal, aToken.FValue.FExtended, settings);
      if (converted) aToken.FValueKind = TvqToken::kFloatValue;
    }
    aToken.FTokenType = converted ? ttNumber : ttError;
  }

  // A one- or two-character symbol.
  void Special(TvqToken& aToken) {
    const Char* begin = P;
    if (P >= End) return Slice(begin);
    ++P;
    TvqTokenType kind;
    Symbol(begin, 1, kind);
    aToken.FTokenType = kind;
    if ((kind == ttColon || kind == ttLt || kind == ttGt || kind == ttPeriod) && P < End) {
      TvqTokenType pairKind;
      if (Symbol(begin, 2, pairKind)) {
        ++P;
        aToken.FTokenType = pairKind;
      }
    }
    Slice(begin);
  }

  // Whether the one or two characters at aAt are a reserved symbol; a parser's scanner remembers
  // the answers of one Read.
  struct TSymbol {
    bool Reserved;
    TvqTokenType Kind;
  };
  std::unordered_map<std::uint32_t, TSymbol>* Symbols = nullptr;
  bool Symbol(const Char* aAt, int aLength, TvqTokenType& aKind) {
    const std::uint32_t key = aAt[0] | (aLength == 2 ? std::uint32_t(aAt[1]) << 16 : 0);
    if (Symbols) {
      auto it = Symbols->find(key);
      if (it != Symbols->end()) {
        aKind = it->second.Kind;
        return it->second.Reserved;
      }
    }
    const bool reserved = TvqReservedWordInfoList::IsReservedWord(String(aAt, aAt + aLength), aKind);
    if (Symbols) Symbols->emplace(key, TSymbol{reserved, aKind});
    return reserved;
  }

  // A literal in apostrophes; a doubled apostrophe stands for one. With aSkipQuotes off the text
  // keeps the source form (enclosing and doubled apostrophes).
  void Quoted(TvqToken& aToken, bool aSkipQuotes) {
    Integer quotes = 0;  // the opening and the closing apostrophe
    Integer run = 0;     // apostrophes in a row inside the literal
    const Char* valueBegin = nullptr;
    bool plain = true;  // the value is the source between the apostrophes, no doubled one in it
    if (P < End) {
      ++P;
      quotes = 1;
      valueBegin = P;
    }
    Built.clear();
    const Char* valueEnd = P;
    auto apostrophe = [&] {
      plain = false;
      Built.append(aSkipQuotes ? 1 : 2, kQuote);
    };
    while (quotes == 1) {
      if (P >= End) {
        if (run == 1) quotes = 2;
        break;
      }
      const Char c = *P++;
      if (c == kQuote) {
        if (++run == 3) {
          apostrophe();
          run = 1;
        }
        continue;
      }
      if (run == 1) {
        // The last apostrophe closed the literal; c begins the next token.
        quotes = 2;
        --P;
        break;
      }
      if (run == 2) apostrophe();
      run = 0;
      Built.push_back(c);
      valueEnd = P;
      if (c == kCR || c == kLF) break;  // the literal is not closed on its line
    }
    if (quotes == 2 && plain && aSkipQuotes) {
      TextBegin = valueBegin;
      TextEnd = valueEnd;
      UseBuilt = false;
    } else {
      UseBuilt = true;
      if (quotes != 2)
        Built.insert(Built.begin(), kQuote);
      else if (!aSkipQuotes)
        Built = kQuote + Built + kQuote;
    }
    if (quotes == 2) {
      aToken.FTokenType = ttString;
      aToken.FDataType = daString;
    } else {
      aToken.FTokenType = ttError;
    }
  }

  // A comment from "{" through "}" (or to the end of the text); answers the carriage returns in it.
  Integer BraceComment() {
    const Char* begin = P;
    Integer lines = 0;
    while (P < End) {
      const Char c = *P++;
      if (c == kCR) ++lines;
      if (c == u'}') break;
    }
    Slice(begin);
    return lines;
  }

  // A comment from "//" through the next carriage return (or to the end of the text).
  Integer LineComment() {
    const Char* begin = P;
    Integer lines = 0;
    while (P < End) {
      if (*P++ == kCR) {
        ++lines;
        break;
      }
    }
    Slice(begin);
    return lines;
  }

  // One character, or none at the end.
  void OneChar() {
    const Char* begin = P;
    if (P < End) ++P;
    Slice(begin);
  }
};

namespace {

// The characters from the stream's position to its end; a stream reader hands them to the scanner
// and moves the stream past what it took.
struct TStreamText {
  TStream& Source;
  Int64 Start;
  String Text;
  explicit TStreamText(TStream& aSource) : Source(aSource), Start(aSource.Position()) {
    const Int64 left = aSource.GetSize() - Start;
    Text.resize(left > 0 ? static_cast<std::size_t>(left) / sizeof(Char) : 0);
    if (!Text.empty()) aSource.ReadBuffer(Text.data(), static_cast<Int64>(Text.size() * sizeof(Char)));
    aSource.SetPosition(Start);
  }
  TvqScanner Scanner() const { return TvqScanner{Text.data(), Text.data() + Text.size()}; }
  void Done(const TvqScanner& aScanner) {
    Source.SetPosition(Start + static_cast<Int64>((aScanner.P - Text.data()) * sizeof(Char)));
  }
};

// After an unreadable number literal only its first digit becomes an error token, so each of the
// following aDigits - 1 integer digits starts a literal of its own with the same ending. Answers
// how many digits from the start are unreadable that way (at least 1, at most aDigits). Whether a
// rest reads only gets likelier as digits drop off its front (its value shrinks; a misplaced point
// or a bare exponent sign stays), so the first readable rest is found by bisection: reading every
// rest in turn would take time that grows with the square of a long run of digits.
Integer UnreadableDigits(const Char* aStart, const Char* aEnd, Integer aDigits) {
  Integer low = 1;  // the literal from digit low - 1 is unreadable
  Integer high = aDigits;
  while (low < high) {
    const Integer middle = low + (high - low) / 2;
    TvqScanner scanner{aStart + middle, aEnd};
    TvqNumberToken rest;
    scanner.Number(rest);
    if (rest.TokenType() == ttNumber)
      high = middle;
    else
      low = middle + 1;
  }
  return low;
}

}  // namespace

// ---- TvqToken

TvqToken::TvqToken() : FText(&EmptyText()), FInPool(KeptOutOfLiveSet()) {}

TvqToken::~TvqToken() {
  if (FInPool) LeaveLiveSetAlone();
  if (FOwnsText) delete FText;
}

void TvqToken::SetOwnText(String aValue) {
  if (FOwnsText) {
    *const_cast<String*>(FText) = std::move(aValue);
  } else {
    FText = new String(std::move(aValue));
    FOwnsText = true;
    FHoldsHeap = true;
  }
}

void TvqToken::SetAsString(const String& aValue) {
  SetOwnText(aValue);
}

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

namespace {

// A word's kind: keyword, type name (with its data type) or identifier.
void ClassifyWord(const String& aText, TvqTokenType& aKind, TvqDataType& aDataType) {
  aDataType = daUnknown;
  if (TvqReservedWordInfoList::IsReservedWord(aText, aKind)) return;
  aKind = vqIsType(aText, aDataType) ? ttType : ttIdentifier;
}

}  // namespace

TvqWordToken::~TvqWordToken() {
  delete FEnumTypeName;
}

const String& TvqWordToken::EnumTypeName() const {
  if (FEnumIsText) return AsString();
  return FEnumTypeName ? *FEnumTypeName : EmptyText();
}

void TvqWordToken::SetEnumTypeName(const String& aValue) {
  FEnumIsText = false;
  FHoldsHeap = true;
  if (FEnumTypeName)
    *FEnumTypeName = aValue;
  else
    FEnumTypeName = new String(aValue);
}

void TvqWordToken::ReadValue(TStream& aSource) {
  TStreamText source(aSource);
  TvqScanner scanner = source.Scanner();
  scanner.Word();
  source.Done(scanner);
  SetOwnText(String(scanner.Text()));
  TvqTokenType kind;
  TvqDataType dataType;
  ClassifyWord(AsString(), kind, dataType);
  FTokenType = kind;
  if (kind == ttType) {
    FDataType = dataType;
    if (dataType == daBoolean || dataType == daEnum) SetEnumTypeName(AsString());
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
  TStreamText source(aSource);
  TvqScanner scanner = source.Scanner();
  scanner.Number(*this);
  source.Done(scanner);
  SetOwnText(String(scanner.Text()));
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
  TStreamText source(aSource);
  TvqScanner scanner = source.Scanner();
  scanner.Special(*this);
  source.Done(scanner);
  SetOwnText(String(scanner.Text()));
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
  TStreamText source(aSource);
  TvqScanner scanner = source.Scanner();
  scanner.Quoted(*this, FSkipQuotes);
  source.Done(scanner);
  SetOwnText(String(scanner.Text()));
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
  TStreamText source(aSource);
  TvqScanner scanner = source.Scanner();
  const Integer lines = scanner.BraceComment();
  source.Done(scanner);
  SetOwnText(String(scanner.Text()));
  FTokenType = ttComment;
  FLineEnd = FLineStart + lines;
}

void TvqCommentToken::WriteValue(TStream& aTarget) {
  WriteString(AsString(), aTarget);
}

void TvqCommentToken::WriteDescription(TStream& aTarget) {
  String inner = AsString().substr(AsString().empty() ? 0 : 1);
  if (!inner.empty() && inner.back() == u'}') inner.pop_back();
  WriteString(u"comment: {" + CommentExcerpt(inner) + u"}", aTarget);
}

void TvqCommentLineToken::ReadValue(TStream& aSource) {
  TStreamText source(aSource);
  TvqScanner scanner = source.Scanner();
  const Integer lines = scanner.LineComment();
  source.Done(scanner);
  SetOwnText(String(scanner.Text()));
  FTokenType = ttComment;
  FLineEnd = FLineStart + lines;
}

void TvqCommentLineToken::WriteValue(TStream& aTarget) {
  WriteString(AsString(), aTarget);
}

void TvqCommentLineToken::WriteDescription(TStream& aTarget) {
  String inner = AsString().substr(std::min<std::size_t>(2, AsString().size()));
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
  SetOwnText(end ? String() : String(1, c));
}

void TvqErrorToken::WriteValue(TStream& aTarget) {
  WriteString(AsString(), aTarget);
}

void TvqErrorToken::WriteDescription(TStream& aTarget) {
  WriteString(u"error: ", aTarget);
  WriteValue(aTarget);
}

// ---- TvqParser

namespace {

struct TTextHash {
  using is_transparent = void;
  std::size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>()(s); }
};

// What a word of the last Read was found to be; the same word is looked up once per Read.
struct TTextInfo {
  bool Classified = false;
  TvqTokenType Kind = ttIdentifier;
  TvqDataType DataType = daUnknown;
};

}  // namespace

// Tokens of a Read live in blocks that are released together; each distinct text is kept once.
struct TvqParser::TPool {
  static constexpr std::size_t kBlock = 64 * 1024;
  std::vector<std::unique_ptr<std::byte[]>> Blocks;
  std::size_t Used = kBlock;
  std::unordered_map<String, TTextInfo, TTextHash, std::equal_to<>> Texts;
  std::unordered_map<std::uint32_t, TvqScanner::TSymbol> Symbols;

  void* Allocate(std::size_t aSize) {
    aSize = (aSize + alignof(TvqToken) - 1) & ~(alignof(TvqToken) - 1);
    if (Used + aSize > kBlock) {
      Blocks.emplace_back(new std::byte[kBlock]);  // not cleared: every token is constructed
      Used = 0;
    }
    void* p = Blocks.back().get() + Used;
    Used += aSize;
    return p;
  }

  std::pair<const String*, TTextInfo*> Text(std::u16string_view aText) {
    auto it = Texts.find(aText);
    if (it == Texts.end()) it = Texts.emplace(String(aText), TTextInfo()).first;
    return {&it->first, &it->second};
  }
};

template <class T>
T* TvqParser::PoolToken() {
  static_assert(sizeof(T) <= TPool::kBlock);
  // Most pool tokens are never destroyed one by one (their storage goes with the pool), so they
  // must stay out of the live set of objects, which would otherwise keep their addresses for ever.
  void* block = FPool->Allocate(sizeof(T));
  TvqToken::KeepOutOfLiveSet(block);
  return new (block) T();
}

TvqParser::TvqParser() = default;

TvqParser::~TvqParser() {
  FreeTokens();
  FreeAndNil(FSyntaxErrors);
}

Integer TvqParser::GetTokenCount() const {
  return static_cast<Integer>(FTokens.size());
}

TvqToken* TvqParser::GetTokenForIndex(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= GetTokenCount()) throw EListError(SysConst::SListIndexError, {aIndex});
  return FTokens[static_cast<std::size_t>(aIndex)];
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
  std::vector<TvqToken*> tokens;
  tokens.swap(FTokens);
  for (TvqToken* token : tokens) {
    if (!token->FInPool)
      token->Free();
    else if (token->FHoldsHeap)  // the others release nothing: their storage goes with the pool
      token->~TvqToken();
  }
  FPool.reset();
}

void TvqParser::AddToken(TvqToken* aToken) {
  if (!aToken) return;
  if (FSkipComments && aToken->TokenType() == ttComment) {
    if (aToken->FInPool)
      aToken->~TvqToken();
    else
      aToken->Free();
    return;
  }
  try {
    FTokens.push_back(aToken);
  } catch (...) {
    if (!aToken->FInPool) aToken->Free();
    throw;
  }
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

void TvqParser::AdvancePosition(const TvqToken& aToken, Int64 aConsumed) {
  AdvancePosition(aToken.LineStart(), aToken.AsString(), aConsumed);
}

void TvqParser::AdvancePosition(Integer aLineStart, std::u16string_view aText, Int64 aConsumed) {
  if (FLineNo == aLineStart) {
    // Line feeds take no column, here as in the white space between tokens; only a comment can
    // hold one.
    FCharPos += static_cast<Integer>(aConsumed - std::count(aText.begin(), aText.end(), kLF));
    return;
  }
  // The token spans lines: the column continues from the characters after its last carriage
  // return, line feeds not counted.
  std::size_t cr = aText.rfind(kCR);
  Integer column = 0;
  for (std::size_t i = cr == String::npos ? 0 : cr + 1; i < aText.size(); ++i)
    if (aText[i] != kLF) ++column;
  FCharPos = column;
}

void TvqParser::Read(const String& aSource) {
  FreeTokens();
  FPool = std::make_unique<TPool>();
  FLineNo = 1;
  FCharPos = 0;
  const Char* const begin = aSource.data();
  TvqScanner scanner{begin, begin + aSource.size()};
  scanner.Symbols = &FPool->Symbols;
  // A token that stays in the list keeps the text from the pool.
  auto keepText = [&](TvqToken& aToken) -> TTextInfo* {
    auto [text, info] = FPool->Text(scanner.Text());
    aToken.FText = text;
    return info;
  };
  auto errorToken = [&](const Char* aAt, Integer aLine, Integer aColumn) {
    auto* error = PoolToken<TvqErrorToken>();
    error->FLineStart = aLine;
    error->FCharPos = aColumn;
    scanner.P = aAt;
    scanner.OneChar();
    keepText(*error);
    return error;
  };
  for (;;) {
    // White space between tokens counts lines and columns.
    Char c = 0;
    TvqCharacterType type = ctError;
    for (; scanner.P < scanner.End; ++scanner.P) {
      c = *scanner.P;
      type = CharType(c);
      if (type != ctWhiteSpace) break;
      if (c == kCR) {
        FCharPos = 0;
        ++FLineNo;
      } else if (c != kLF) {
        ++FCharPos;
      }
    }
    if (scanner.P >= scanner.End) break;

    const Char* start = scanner.P;
    const bool lineComment = c == u'/' && scanner.P + 1 < scanner.End && scanner.P[1] == u'/';
    if ((lineComment || type == ctComment) && FSkipComments) {
      // A skipped comment only moves the position.
      const Integer line = FLineNo;
      const Integer lines = lineComment ? scanner.LineComment() : scanner.BraceComment();
      FLineNo = line + lines;
      AdvancePosition(line, scanner.Text(), scanner.P - start);
      continue;
    }
    TvqToken* token;
    Integer digits = 0;   // the integer digits of an unreadable number literal
    Integer lineEnd = 0;  // a comment's last line
    if (lineComment) {
      auto* comment = PoolToken<TvqCommentLineToken>();
      comment->FLineStart = FLineNo;
      comment->FLineEnd = lineEnd = FLineNo + scanner.LineComment();
      comment->FTokenType = ttComment;
      token = comment;
    } else {
      switch (type) {
        case ctLetter: {
          auto* word = PoolToken<TvqWordToken>();
          scanner.Word();
          TTextInfo* info = keepText(*word);
          if (!info->Classified) {
            ClassifyWord(word->AsString(), info->Kind, info->DataType);
            info->Classified = true;
          }
          word->FTokenType = info->Kind;
          if (info->Kind == ttType) {
            word->FDataType = info->DataType;
            word->FEnumIsText = info->DataType == daBoolean || info->DataType == daEnum;
          }
          token = word;
          break;
        }
        case ctDigit:
          token = PoolToken<TvqNumberToken>();
          scanner.Number(*token);
          break;
        case ctSpecial:
          token = PoolToken<TvqSpecialToken>();
          scanner.Special(*token);
          break;
        case ctQuote: {
          auto* literal = PoolToken<TvqStringToken>();
          literal->SetSkipQuotes(FSkipQuotes);
          scanner.Quoted(*literal, FSkipQuotes);
          token = literal;
          break;
        }
        case ctComment: {
          auto* comment = PoolToken<TvqCommentToken>();
          comment->FLineStart = FLineNo;
          comment->FLineEnd = lineEnd = FLineNo + scanner.BraceComment();
          comment->FTokenType = ttComment;
          token = comment;
          break;
        }
        default:
          token = PoolToken<TvqErrorToken>();
          scanner.OneChar();
          break;
      }
    }
    token->FLineStart = FLineNo;
    token->FCharPos = FCharPos;
    if (lineEnd > 0) FLineNo = lineEnd;
    if (token->FTokenType == ttError) {
      if (type == ctDigit && !lineComment) {
        const std::u16string_view text = scanner.Text();
        while (digits < static_cast<Integer>(text.size()) && IsDecimalDigit(text[digits])) ++digits;
      }
      const Integer line = token->FLineStart;
      const Integer column = token->FCharPos;
      token->~TvqToken();
      token = errorToken(start, line, column);
      AddSyntaxError(static_cast<TvqErrorToken*>(token));
    } else if (token->FText == &EmptyText()) {
      keepText(*token);
    }
    // A reader always takes at least the character that chose it; anything else would loop.
    if (scanner.P == start) ++scanner.P;
    AdvancePosition(*token, scanner.P - start);
    AddToken(token);
    if (digits > 1) {
      // The digits whose rest is unreadable too, one error token each, as reading them one by one
      // would give.
      const Integer unreadable = UnreadableDigits(start, scanner.End, digits);
      for (Integer k = 1; k < unreadable; ++k) {
        TvqErrorToken* error = errorToken(start + k, FLineNo, FCharPos);
        AddSyntaxError(error);
        AdvancePosition(*error, 1);
        AddToken(error);
      }
      scanner.P = start + unreadable;
    }
  }
  FTokens.shrink_to_fit();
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
