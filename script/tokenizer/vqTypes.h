// The shared vocabulary of the Talvo compiler: token kinds and sets of them, the classes of source
// characters, the literal value a token carries, and the fixed token and data-type sets that the
// compiler, the expression and statement builders and the value classes consult.
#pragma once

#include <array>

#include "core/kwRTTI.h"
#include "platform/base/set.h"
#include "platform/base/typeinfo.h"
#include "platform/base/types.h"

namespace quillary {

// Token kinds. The symbol kinds are ttUpArrow .. ttDotDot; the keyword kinds ttAnd .. ttXor, in
// alphabetical order of their texts. ttUnary and ttOperator only stand for "any unary operator" and
// "any operator" in expected-token sets; the tokenizer never yields them.
QUILLARY_ENUM(TvqTokenType, ttUnknown, ttIdentifier, ttNumber, ttString, ttComment, ttType, ttError, ttUnary,
              ttOperator, ttUnaryPlus, ttUnaryMinus, ttUpArrow, ttStar, ttLParen, ttRParen, ttMinus, ttPlus,
              ttEqual, ttLBracket, ttRBracket, ttColon, ttSemiColon, ttLt, ttGt, ttComma, ttPeriod, ttSlash,
              ttColonEqual, ttLe, ttGe, ttNe, ttDotDot, ttAnd, ttAs, ttBegin, ttCase, ttConst, ttDiv, ttDo,
              ttDownTo, ttElse, ttEnd, ttFor, ttFunction, ttIf, ttIn, ttIs, ttMod, ttNot, ttOf, ttOr,
              ttProcedure, ttRepeat, ttThen, ttTo, ttUntil, ttVar, ttWhile, ttXor);

inline constexpr int cTokenTypeCount = ttXor + 1;

// A set of token kinds in one 64-bit word, kind n in bit n.
using TvqTokens = Set<TvqTokenType, 64>;
static_assert(sizeof(TvqTokens) == 8);

QUILLARY_ENUM(TvqCharacterType, ctLetter, ctDigit, ctSpecial, ctQuote, ctWhiteSpace, ctComment, ctError);

// The class of every character code below 256.
extern const std::array<TvqCharacterType, 256> vqAnsiCharMap;

// The class of one UTF-16 code unit: the table below 256, the Unicode letter, digit and white-space
// tests above it (a surrogate is an error character).
TvqCharacterType vqCharMap(Char aChar);

// The literal value a token carries; FString holds the token's text for every kind of token.
struct TvqDataValue {
  Integer FInteger = 0;
  Int64 FInt64 = 0;
  Extended FExtended = 0;
  Currency FCurrency;
  Char FChar = u' ';
  String FString;
};

inline constexpr TvqTokens cRelationalOperators{ttEqual, ttLt, ttGt, ttLe, ttGe, ttNe, ttIs};
inline constexpr TvqTokens cBooleanOperators{ttAnd, ttNot, ttOr, ttXor};
inline constexpr TvqTokens cOperators{ttUnaryPlus, ttUnaryMinus, ttStar, ttMinus, ttPlus, ttEqual, ttLt,
                                      ttGt,        ttSlash,      ttLe,   ttGe,    ttNe,   ttAnd,   ttDiv,
                                      ttIs,        ttMod,        ttNot,  ttOr,    ttXor};
// The operators that bind tighter.
inline constexpr TvqTokens cPrecedenceOperators{ttStar, ttSlash, ttAnd, ttDiv, ttMod};
inline constexpr TvqTokens cLiterals{ttNumber, ttString};
inline constexpr TvqTokens cValues{ttIdentifier, ttNumber, ttString};
// The tokens that may stand where a statement begins ("end" for an empty statement before it).
inline constexpr TvqTokens cStatements{ttIdentifier, ttType, ttLParen, ttBegin,  ttCase,
                                       ttEnd,        ttFor,  ttIf,     ttRepeat, ttWhile};
inline constexpr TvqTokens cOperands{ttIdentifier, ttNumber, ttString, ttType};
inline constexpr TvqTokens cUnaryOperators{ttMinus, ttPlus, ttNot};

inline constexpr TvqDataTypeSet cIntegerTypes{daInteger, daInt64};
inline constexpr TvqDataTypeSet cRealTypes{daSingle,   daDouble, daExtended, daCurrency,
                                           daDateTime, daDate,   daTime};
inline constexpr TvqDataTypeSet cStringTypes{daChar, daString};
// Every data type except daMethod.
inline constexpr TvqDataTypeSet cVariantCompatibleTypes = [] {
  TvqDataTypeSet s;
  for (int t = daUnknown; t <= daEnum; ++t) s.Include(static_cast<TvqDataType>(t));
  s.Include(daInt64);
  return s;
}();

}  // namespace quillary
