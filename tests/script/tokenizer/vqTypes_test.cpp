/*
 * Pins down the numbers behind token kinds, character classes and the constant sets built from
 * them. A kind's ordinal is also its index in the name table and its bit in a token set, so
 * inserting a kind in the middle shifts both. Character classes are checked through the function
 * and, for the first 256 codes, against the table as well. The set tests record members that the
 * names of the sets would not lead one to expect.
 */
#include <gtest/gtest.h>

#include "script/tokenizer/vqTypes.h"

using namespace quillary;

TEST(VqTypes, TokenKindsKeepTheirOrdinalsAndNames) {
  const TTypeInfo& info = TypeInfoOf<TvqTokenType>();
  // 59 names mean ordinals 0 to 58, which fit a 64-bit set with five bits to spare.
  ASSERT_EQ(info.Names.size(), 59u);
  struct {
    TvqTokenType Kind;
    // The rows sit at the edges of the groups: 11 is the first symbol, 31 the last, 32 the first
    // keyword and 58 the last, so a shift inside a group shows at its end.
    int Ordinal;
    const Char* Name;
  } const cases[] = {
      {ttUnknown, 0, u"ttUnknown"},  {ttError, 6, u"ttError"},          {ttUnaryPlus, 9, u"ttUnaryPlus"},
      {ttUpArrow, 11, u"ttUpArrow"}, {ttDotDot, 31, u"ttDotDot"},       {ttAnd, 32, u"ttAnd"},
      {ttDownTo, 39, u"ttDownTo"},   {ttProcedure, 51, u"ttProcedure"}, {ttXor, 58, u"ttXor"}};
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(c.Kind), c.Ordinal);
    EXPECT_EQ(GetEnumName(info, c.Ordinal), c.Name);
  }
  EXPECT_EQ(sizeof(TvqTokenType), 1u);
  EXPECT_EQ(sizeof(TvqCharacterType), 1u);
}

TEST(VqTypes, CharacterClasses) {
  // Many rows are neighbours on both sides of a border, such as '/' and '0' or '9' and ':'. Code
  // 160 counts as a letter and can therefore begin a name, whereas 0x3000 is white space. Halves
  // of surrogate pairs are errors, so characters beyond 16 bits begin no token.
  struct {
    Char C;
    TvqCharacterType Type;
  } const cases[] = {
      {0, ctError},           {8, ctError},      {9, ctWhiteSpace},  {10, ctWhiteSpace},
      {11, ctError},          {12, ctError},     {13, ctWhiteSpace}, {31, ctError},
      {u' ', ctWhiteSpace},   {u'!', ctError},   {u'"', ctError},    {u'#', ctError},
      {u'$', ctError},        {u'&', ctError},   {u'\'', ctQuote},   {u'(', ctSpecial},
      {u'/', ctSpecial},      {u'0', ctDigit},   {u'9', ctDigit},    {u':', ctSpecial},
      {u'>', ctSpecial},      {u'?', ctError},   {u'@', ctError},    {u'A', ctLetter},
      {u'Z', ctLetter},       {u'[', ctSpecial}, {u'\\', ctError},   {u']', ctSpecial},
      {u'^', ctError},        {u'_', ctLetter},  {u'`', ctError},    {u'a', ctLetter},
      {u'z', ctLetter},       {u'{', ctComment}, {u'|', ctError},    {u'}', ctError},
      {u'~', ctError},        {127, ctError},    {128, ctLetter},    {160, ctLetter},
      {167, ctLetter},        {215, ctLetter},   {255, ctLetter},    {0x03B1, ctLetter},
      {0x0416, ctLetter},     {0x0661, ctDigit}, {0xFF11, ctDigit},  {0x3000, ctWhiteSpace},
      {0x2028, ctWhiteSpace}, {0x20AC, ctError}, {0x2260, ctError},  {0xD83D, ctError},
      {0xDE00, ctError},
  };
  for (const auto& c : cases) EXPECT_EQ(vqCharMap(c.C), c.Type) << "code " << int(c.C);
  // Function and table must agree on all of the first 256 codes, so a change to one needs the same
  // change in the other.
  for (int code = 0; code < 256; ++code) EXPECT_EQ(vqCharMap(Char(code)), vqAnsiCharMap[code]);
}

TEST(VqTypes, TokenSetsAre64BitWordsWithoutHighBits) {
  EXPECT_EQ(sizeof(TvqTokens), 8u);
  const TvqTokens sets[] = {cRelationalOperators, cBooleanOperators, cOperators,
                            cPrecedenceOperators, cLiterals,         cValues,
                            cStatements,          cOperands,         cUnaryOperators};
  // Bits 59 and up belong to no kind and must stay clear.
  for (const TvqTokens& s : sets) EXPECT_EQ(s.ToBits() >> 59, 0u);
  EXPECT_EQ(cLiterals.ToBits(), (1ull << ttNumber) | (1ull << ttString));

  EXPECT_TRUE(cStatements.Contains(ttEnd));
  EXPECT_TRUE(cStatements.Contains(ttBegin));
  EXPECT_FALSE(cStatements.Contains(ttElse));
  EXPECT_TRUE(cRelationalOperators.Contains(ttIs));
  // The sets differ where one might expect them to match: "is" counts as relational but "in" does
  // not.
  EXPECT_FALSE(cRelationalOperators.Contains(ttIn));
  EXPECT_TRUE(cOperators.Contains(ttUnaryMinus));
  // cOperators holds the specific ttUnaryMinus but not the general ttUnary, and cUnaryOperators
  // does not hold ttUnaryMinus.
  EXPECT_FALSE(cOperators.Contains(ttUnary));
  EXPECT_TRUE(cPrecedenceOperators.Contains(ttAnd));
  EXPECT_FALSE(cPrecedenceOperators.Contains(ttOr));
  EXPECT_FALSE(cUnaryOperators.Contains(ttUnaryMinus));
}

TEST(VqTypes, DataTypeSets) {
  // Four bytes leave room for at most 32 data types.
  EXPECT_EQ(sizeof(TvqDataTypeSet), 4u);
  EXPECT_TRUE(cRealTypes.Contains(daCurrency));
  // Times count as real types here, and a single character counts as a string type below.
  EXPECT_TRUE(cRealTypes.Contains(daTime));
  EXPECT_FALSE(cRealTypes.Contains(daInteger));
  EXPECT_TRUE(cStringTypes.Contains(daChar));
  // Walks the range from daUnknown to daInt64 and expects daMethod as the sole exception; even
  // daUnknown is compatible.
  for (int t = daUnknown; t <= daInt64; ++t)
    EXPECT_EQ(cVariantCompatibleTypes.Contains(TvqDataType(t)), t != daMethod) << t;
}
