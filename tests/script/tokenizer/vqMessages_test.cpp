/*
 * Checks how an error code, the offending token and a set of expected kinds become one message.
 * Codes from 0 to 13 pick a fixed text, while -1 builds a list from the expected kinds. The texts
 * come from a string table in which names in angle brackets mark the gaps to fill. Tokens are made
 * by a real parser, because a message quotes the token's own text. The last test puts a
 * translating resource manager in place for a while to show that other texts pass through the same
 * steps.
 */
#include <gtest/gtest.h>

#include "core/kwUtilsLanguage.h"
#include "platform/base/strings.h"
#include "script/tokenizer/vqParser.h"

using namespace quillary;

namespace {

// The first token of aSource, kept alive with its parser.
struct OneToken {
  explicit OneToken(const String& aSource) { Parser.Read(aSource); }
  // The source must yield at least one token, since index 0 of an empty list throws EListError.
  // The pointer is good only as long as this object lives.
  const TvqToken* Token() const { return Parser.GetTokenForIndex(0); }
  TvqParser Parser;
};

}  // namespace

TEST(VqMessages, EachCodeWithItsPlaceholderFilled) {
  OneToken x(u"x");
  const struct {
    Integer Code;
    const char* WithToken;
    // The text expected when no token is given: the placeholder then stays in the message
    // unfilled.
    const char* Stored;
  } cases[] = {
      {0, "Identifier redeclared: 'x'.", "Identifier redeclared: <identifier>."},
      {1, "Incompatible types.", "Incompatible types."},
      {2, "Invalid parameter.", "Invalid parameter."},
      {3, "'x' is a system constant, and cannot be used as an identifier.",
       "<identifier> is a system constant, and cannot be used as an identifier."},
      {4, "'x' is already declared as a global variable.",
       "<identifier> is already declared as a global variable."},
      {5, "'x' is already declared as a global constant.",
       "<identifier> is already declared as a global constant."},
      {6, "Missing the reserved word 'procedure' or 'function'.",
       "Missing the reserved word 'procedure' or 'function'."},
      {7, "Missing the program name.", "Missing the program name."},
      {8, "Missing a right parentheses.", "Missing a right parentheses."},
      {9, "'x' is not type identifier.", "<identifier> is not type identifier."},
      {10, "Parser error.", "Parser error."},
      {11, "Undeclared identifier: 'x'.", "Undeclared identifier: <identifier>."},
      {12, "Unexpected end of source.", "Unexpected end of source."},
      {13, "Unexpected token: 'x'", "Unexpected token: <identifier>"},
      {14, "", ""},
      {-2, "", ""},
  };
  for (const auto& c : cases) {
    // Codes 14 and -2 lie just outside the known range on either side and must give an empty text,
    // with or without a token.
    EXPECT_EQ(UTF8Encode(vqErrorMessageForCode(x.Token(), TvqTokens(), c.Code)), c.WithToken) << c.Code;
    EXPECT_EQ(UTF8Encode(vqErrorMessageForCode(nullptr, TvqTokens(), c.Code)), c.Stored) << c.Code;
  }
}

TEST(VqMessages, TokenTextIsNeverAFormat) {
  // The token text contains format directives. Were it ever used as the format, and not as an
  // argument to it, they would be expanded or fail; they must come out unchanged.
  OneToken s(u"'100%d %s'");
  EXPECT_EQ(vqErrorMessageForCode(s.Token(), TvqTokens(), 13), u"Unexpected token: '100%d %s'");
}

TEST(VqMessages, ExpectedTokens) {
  OneToken foo(u"foo");
  const struct {
    // A set keeps no insertion order, so the order of the names in the message cannot depend on
    // how a row lists them. Commas separate the names except before the last, which gets "or":
    // three kinds give "'begin', 'const' or 'var'". With an empty set the whole "Expected:" half
    // drops out and the message starts at the comma.
    TvqTokens Valid;
    const char* Text;
  } cases[] = {
      {TvqTokens{ttBegin, ttConst, ttVar}, "Expected: 'begin', 'const' or 'var', but found 'foo' instead."},
      {TvqTokens{ttSemiColon}, "Expected: ';', but found 'foo' instead."},
      {TvqTokens{ttIdentifier, ttColonEqual}, "Expected: identifier or ':=', but found 'foo' instead."},
      {TvqTokens{ttNumber, ttString, ttType, ttUnary, ttOperator},
       "Expected: number, string, type, unary operator or operator, but found 'foo' instead."},
      // A kind without a description still takes its place in the list.
      {TvqTokens{ttUnknown, ttEnd}, "Expected:  or 'end', but found 'foo' instead."},
      {TvqTokens{}, ", but found 'foo' instead."},
  };
  for (const auto& c : cases) EXPECT_EQ(UTF8Encode(vqErrorMessageForCode(foo.Token(), c.Valid, -1)), c.Text);
}

TEST(VqMessages, DescriptionsAndPlaceholders) {
  const struct {
    TvqTokenType Kind;
    const Char* Text;
  } cases[] = {{ttIdentifier, u"identifier"},
               {ttUnary, u"unary operator"},
               {ttColonEqual, u"':='"},
               {ttBegin, u"'begin'"},
               {ttUpArrow, u"'^'"},
               {ttUnknown, u""},
               {ttComment, u""},
               {ttError, u""},
               {ttUnaryMinus, u""}};
  // Symbols and keywords are described by their quoted text, general kinds by a plain phrase. Some
  // kinds, ttUnaryMinus among them, have no description and give an empty string.
  for (const auto& c : cases) EXPECT_EQ(vqTokenTypeToDescription(c.Kind), c.Text) << int(c.Kind);

  // The known placeholder names become %s wherever they occur. Matching is case-sensitive, so
  // <Name> stays as it is.
  EXPECT_EQ(vqSetErrorMessageParms(u"<identifier>:<type>/<name> <identifier><Name>"), u"%s:%s/%s %s<Name>");
  EXPECT_EQ(vqSetErrorMessageParms(u"none"), u"none");
}

TEST(VqMessages, TextsComeFromTheStringTable) {
  // Single and multiple expectations use separate table entries, so a translation can word each in
  // its own way.
  EXPECT_EQ(kwLoadStr(938), u"Expected: <name>");
  EXPECT_EQ(kwLoadStr(937), u"Expected: <name> or <name>");
  EXPECT_EQ(kwLoadStr(908), u", but found '<name>' instead.");
  EXPECT_EQ(kwLoadStr(1905), u"Unexpected token: <identifier>");
}

namespace {

// Stands in for a language module: translated texts for a few ids, the built-in ones otherwise.
class TTranslatingResourceManager : public TkwResourceManager {
  QUILLARY_CLASS(TTranslatingResourceManager, TkwResourceManager)
 public:
  // The ids arriving here are the short ones plus 43000: the pattern read as 937 above is 43937.
  // Ids without a translation fall back to the base class, so a partial translation works.
  String LoadStr(Integer aIdent) override {
    switch (aIdent) {
      case 43994:
        // Two placeholders for one token: both must receive the same text.
        return u"<identifier> doppelt: <identifier>.";
      case 43995:
        // Angle brackets that are not a known placeholder must survive unchanged.
        return u"Typen <b>passen</b> nicht.";
      case 43937:
        return u"Erwartet: <name> oder <name>";
      case 43908:
        return u", gefunden '<name>'.";
      default:
        return TkwResourceManager::LoadStr(aIdent);
    }
  }
};

}  // namespace

TEST(VqMessages, TranslatedTexts) {
  // The registration outlives this test unless undone, so the messages are gathered into locals
  // and the base class is put back before they are compared.
  TkwResourceManager::RegisterResourceManagerClass(&TTranslatingResourceManager::StaticClass());
  OneToken x(u"x");
  String twice = vqErrorMessageForCode(x.Token(), TvqTokens(), 0);
  String plain = vqErrorMessageForCode(x.Token(), TvqTokens(), 1);
  // Joins two translated entries, the pattern for two names (43937) and the "found" part (43908).
  String expected = vqErrorMessageForCode(x.Token(), TvqTokens{ttDo, ttThen}, -1);
  String untranslated = vqErrorMessageForCode(x.Token(), TvqTokens(), 12);
  TkwResourceManager::RegisterResourceManagerClass(&TkwResourceManager::StaticClass());

  EXPECT_EQ(twice, u"'x' doppelt: 'x'.");
  EXPECT_EQ(plain, u"Typen <b>passen</b> nicht.");
  EXPECT_EQ(expected, u"Erwartet: 'do' oder 'then', gefunden 'x'.");
  EXPECT_EQ(untranslated, u"Unexpected end of source.");
}
