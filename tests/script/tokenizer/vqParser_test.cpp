/*
 * Drives the parser from source text to its token list and checks kinds, texts, positions, values
 * and errors. Most tests read a short source and compare the results as one line of text made by
 * Render and RenderErrors. An unreadable literal leaves an error token that stands both in the
 * token list and in the list of syntax errors. Each Read replaces the tokens of the one before, so
 * a token pointer must not be used after the next Read. Tests that change global settings or
 * registrations restore them before their assertions.
 */
#include <gtest/gtest.h>

#include "core/kwEnum.h"
#include "platform/base/exceptions.h"
#include "platform/base/strings.h"
#include "platform/text/format_settings.h"
#include "script/tokenizer/vqParser.h"

using namespace quillary;

namespace {

// "kind text line:column" per token, kinds without their "tt" prefix, joined by " | ".
std::string Render(const TvqParser& aParser) {
  // Lines count from 1 and columns from 0, so a token at the very start of a source is shown at
  // 1:0. For "a:=b" the second entry reads "ColonEqual := 1:1".
  std::string out;
  for (Integer i = 0; i < aParser.TokenCount(); ++i) {
    const TvqToken* t = aParser.GetTokenForIndex(i);
    if (!out.empty()) out += " | ";
    out += UTF8Encode(GetEnumName(TypeInfoOf<TvqTokenType>(), t->TokenType()).substr(2)) + " " +
           UTF8Encode(t->AsString()) + " " + std::to_string(t->LineStart()) + ":" +
           std::to_string(t->CharPos());
  }
  return out;
}

// Leaves out the kind and gives only text and position, as in "9 1:0 | 9 1:1" for two rejected
// digits.
std::string RenderErrors(const TvqParser& aParser) {
  std::string out;
  for (Integer i = 0; i < aParser.SyntaxErrorCount(); ++i) {
    const TvqErrorToken* t = aParser.GetSyntaxErrorForIndex(i);
    if (!out.empty()) out += " | ";
    out +=
        UTF8Encode(t->AsString()) + " " + std::to_string(t->LineStart()) + ":" + std::to_string(t->CharPos());
  }
  return out;
}

struct TokenCase {
  const Char* Source;
  const char* Tokens;
  // Empty by default, so a row that gives no errors also asserts that none were reported.
  const char* Errors = "";
};

}  // namespace

// Symbols take the longest match: "<=>" reads as "<=" and ">", while "a: =b" keeps colon and equal
// sign apart. A number stops before "..", so "1..5" is three tokens, yet a single trailing period
// belongs to it, as in "1.". An exponent is read only after a decimal point: "1E5" is the number 1
// and the name E5. The exponent letter may stand alone, as in "1.5e", but a sign after it needs
// digits, so "1.5E+" is unreadable.
TEST(VqParser, SourcesToTokens) {
  // An unreadable literal costs one character, and reading resumes right after it. 2147483648 is
  // one above the 32-bit limit, so the 2 becomes an error token and 147483648 is read from column
  // 1. In "'a''" the doubled quote counts as text and nothing closes the string; after the error
  // at column 0 come the name a and then the two quotes as an empty string. Characters that begin
  // no token share the kind Unknown but are not put in the error list.
  const TokenCase cases[] = {
      {u"a:=b", "Identifier a 1:0 | ColonEqual := 1:1 | Identifier b 1:3"},
      {u"a: =b", "Identifier a 1:0 | Colon : 1:1 | Equal = 1:3 | Identifier b 1:4"},
      {u"1..5", "Number 1 1:0 | DotDot .. 1:1 | Number 5 1:3"},
      {u"x.y", "Identifier x 1:0 | Period . 1:1 | Identifier y 1:2"},
      {u"()*+,-./:;<=>[]",
       "LParen ( 1:0 | RParen ) 1:1 | Star * 1:2 | Plus + 1:3 | Comma , 1:4 | Minus - 1:5 | "
       "Period . 1:6 | Slash / 1:7 | Colon : 1:8 | SemiColon ; 1:9 | Le <= 1:10 | Gt > 1:12 | "
       "LBracket [ 1:13 | RBracket ] 1:14"},
      {u"<> >= <= .. := ><",
       "Ne <> 1:0 | Ge >= 1:3 | Le <= 1:6 | DotDot .. 1:9 | ColonEqual := 1:12 | Gt > 1:15 | "
       "Lt < 1:16"},
      {u"x: Integer", "Identifier x 1:0 | Colon : 1:1 | Type Integer 1:3"},
      {u"(*x*)", "LParen ( 1:0 | Star * 1:1 | Identifier x 1:2 | Star * 1:3 | RParen ) 1:4"},
      {u"AND as Begin CASE const DIV do DownTo else END for Function if IN is mod NOT of or PROCEDURE repeat "
       u"then To until VAR while xOR",
       "And AND 1:0 | As as 1:4 | Begin Begin 1:7 | Case CASE 1:13 | Const const 1:18 | Div DIV 1:24 | "
       "Do do 1:28 | DownTo DownTo 1:31 | Else else 1:38 | End END 1:43 | For for 1:47 | Function Function "
       "1:51 | "
       "If if 1:60 | In IN 1:63 | Is is 1:66 | Mod mod 1:69 | Not NOT 1:73 | Of of 1:77 | Or or 1:80 | "
       "Procedure PROCEDURE 1:83 | Repeat repeat 1:93 | Then then 1:100 | To To 1:105 | Until until 1:108 | "
       "Var VAR 1:114 | While while 1:118 | Xor xOR 1:124"},
      // Literals.
      {u"'it''s'", "String it's 1:0"},
      {u"'' x", "String  1:0 | Identifier x 1:3"},
      {u"''''", "String ' 1:0"},
      {u"'a''' '''b'", "String a' 1:0 | String 'b 1:6"},
      {u"'a'b", "String a 1:0 | Identifier b 1:3"},
      {u"12abc", "Number 12 1:0 | Identifier abc 1:2"},
      {u"1.5+2", "Number 1.5 1:0 | Plus + 1:3 | Number 2 1:4"},
      {u"2.5E-3", "Number 2.5E-3 1:0"},
      {u"1.", "Number 1. 1:0"},
      {u"1.5E3-2", "Number 1.5E3 1:0 | Minus - 1:5 | Number 2 1:6"},
      {u"1E5", "Number 1 1:0 | Identifier E5 1:1"},
      {u"1.5ex", "Number 1.5e 1:0 | Identifier x 1:4"},
      {u"007", "Number 007 1:0"},
      {u"2147483647", "Number 2147483647 1:0"},
      // Unreadable literals: an error token for the first character, then reading goes on after it.
      {u"2147483648", "Unknown 2 1:0 | Number 147483648 1:1", "2 1:0"},
      {u"x 'ab\r\n y", "Identifier x 1:0 | Unknown ' 1:2 | Identifier ab 1:3 | Identifier y 2:1", "' 1:2"},
      {u"'ab", "Unknown ' 1:0 | Identifier ab 1:1", "' 1:0"},
      {u"'a''", "Unknown ' 1:0 | Identifier a 1:1 | String  1:2", "' 1:0"},
      // A digit of another script may stand inside a name but begins no number.
      {u"\uFF11", "Unknown \uFF11 1:0", "\uFF11 1:0"},
      {u"1.2.3", "Unknown 1 1:0 | Period . 1:1 | Number 2.3 1:2", "1 1:0"},
      {u"1.5E+", "Unknown 1 1:0 | Period . 1:1 | Number 5 1:2 | Identifier E 1:3 | Plus + 1:4", "1 1:0"},
      // Characters that begin no token are not syntax errors of the tokenizer.
      {u"} # ^ \u20AC", "Unknown } 1:0 | Unknown # 1:2 | Unknown ^ 1:4 | Unknown \u20AC 1:6"},
      // Comments and white space alone give nothing.
      {u" {a\r\nb} // c\r\n\t{", ""},
      // Positions.
      {u"begin\r\n  x", "Begin begin 1:0 | Identifier x 2:2"},
      {u"{a\r\nbc} x", "Identifier x 2:4"},
      {u"a // note\r\nb", "Identifier a 1:0 | Identifier b 2:0"},
      {u"a\nb\n c", "Identifier a 1:0 | Identifier b 1:1 | Identifier c 1:3"},
      {u"{a\nb} x", "Identifier x 1:5"},
      // A bare carriage return ends a line inside a comment as well; the line feed of a pair takes
      // no column.
      {u"{a\rbc} x", "Identifier x 2:4"},
      {u"// c\rx", "Identifier x 2:0"},
      {u"a\rb", "Identifier a 1:0 | Identifier b 2:0"},
      {u"x\u3000y", "Identifier x 1:0 | Identifier y 1:2"},
      // Names with letters of any script; digits of any script inside them.
      {u"Gr\u00F6\u00DFe:=\u03B1\u03B2\u03B3\uFF11",
       "Identifier Gr\u00F6\u00DFe 1:0 | ColonEqual := 1:5 | "
       "Identifier \u03B1\u03B2\u03B3\uFF11 1:7"},
      {u"_a1 \u00A0b", "Identifier _a1 1:0 | Identifier \u00A0b 1:4"},
  };
  for (const TokenCase& c : cases) {
    TvqParser parser;
    parser.Read(c.Source);
    EXPECT_EQ(Render(parser), c.Tokens) << UTF8Encode(c.Source);
    EXPECT_EQ(RenderErrors(parser), c.Errors) << UTF8Encode(c.Source);
  }
}

// Each leading digit of an unreadable number is an error token until the digits left read as a
// literal; a long run of digits must not cost a reading of the rest for every digit.
TEST(VqParser, DigitsOfUnreadableNumbers) {
  // Eleven nines and ten nines are both above 2147483647, so two digits are rejected before the
  // nine left over fit, at column 2. Length alone does not decide: once the 3 is gone, the
  // nineteen digits 0000000000000000001 are just the value 1. In "21.2.3" the second period spoils
  // the literal from either digit, so both become errors and only "2.3" is read.
  const TokenCase cases[] = {
      {u"99999999999", "Unknown 9 1:0 | Unknown 9 1:1 | Number 999999999 1:2", "9 1:0 | 9 1:1"},
      {u"30000000000000000001;", "Unknown 3 1:0 | Number 0000000000000000001 1:1 | SemiColon ; 1:20",
       "3 1:0"},
      {u"98765432109..5",
       "Unknown 9 1:0 | Unknown 8 1:1 | Number 765432109 1:2 | DotDot .. 1:11 | Number 5 1:13",
       "9 1:0 | 8 1:1"},
      {u"21.2.3", "Unknown 2 1:0 | Unknown 1 1:1 | Period . 1:2 | Number 2.3 1:3", "2 1:0 | 1 1:1"},
      {u"12.5E+x",
       "Unknown 1 1:0 | Unknown 2 1:1 | Period . 1:2 | Number 5 1:3 | Identifier E 1:4 | Plus + 1:5 | "
       "Identifier x 1:6",
       "1 1:0 | 2 1:1"},
  };
  for (const TokenCase& c : cases) {
    TvqParser parser;
    parser.Read(c.Source);
    EXPECT_EQ(Render(parser), c.Tokens) << UTF8Encode(c.Source);
    EXPECT_EQ(RenderErrors(parser), c.Errors) << UTF8Encode(c.Source);
  }

  // A real too large for the floating-point range: its digits fail until 309 are left.
  const Integer kDigits = 200000;
  // The empty tail makes the run an integer and ".5" makes it a real, so both limits are reached
  // with the same digits.
  for (const String& tail : {String(), String(u".5")}) {
    TvqParser parser;
    parser.Read(String(kDigits, u'9') + tail);
    // Nine nines fit a 32-bit integer and ten do not. As a real, 308 nines stay just under 1E308,
    // which a double can hold, while 309 nines exceed its largest value of about 1.8E308.
    const Integer readable = tail.empty() ? 9 : 308;
    ASSERT_EQ(parser.SyntaxErrorCount(), kDigits - readable);
    // One error token per rejected digit and one number at the end. For the integer that is 200000
    // - 9 = 199991 errors and 199992 tokens.
    ASSERT_EQ(parser.TokenCount(), kDigits - readable + 1);
    const TvqToken* last = parser.GetTokenForIndex(parser.TokenCount() - 1);
    EXPECT_EQ(last->TokenType(), ttNumber);
    EXPECT_EQ(last->CharPos(), kDigits - readable);
    // The last rejected digit lies directly before the number that is finally read, so no
    // character is skipped or read twice.
    EXPECT_EQ(parser.GetSyntaxErrorForIndex(kDigits - readable - 1)->CharPos(), kDigits - readable - 1);
  }
}

TEST(VqParser, LiteralValuesAndDataTypes) {
  TvqParser parser;
  parser.Read(u"42 2.5E-3 1. 0.25e+2 'x' abc");
  ASSERT_EQ(parser.TokenCount(), 6);
  // The form of the literal decides its type, not its value: "1." is a real although its value is
  // whole.
  EXPECT_EQ(parser.GetTokenForIndex(0)->DataType(), daInteger);
  EXPECT_EQ(parser.GetTokenForIndex(0)->AsInteger(), 42);
  EXPECT_EQ(parser.GetTokenForIndex(1)->DataType(), daExtended);
  EXPECT_DOUBLE_EQ(parser.GetTokenForIndex(1)->AsFloat(), 0.0025);
  EXPECT_EQ(parser.GetTokenForIndex(2)->DataType(), daExtended);
  EXPECT_DOUBLE_EQ(parser.GetTokenForIndex(2)->AsFloat(), 1.0);
  EXPECT_DOUBLE_EQ(parser.GetTokenForIndex(3)->AsFloat(), 25.0);
  EXPECT_EQ(parser.GetTokenForIndex(4)->DataType(), daString);
  EXPECT_EQ(parser.GetTokenForIndex(5)->DataType(), daUnknown);
  // A name has no literal value, so asking it for a character gives a blank and does not fail.
  EXPECT_EQ(parser.GetTokenForIndex(5)->AsChar(), u' ');
}

TEST(VqParser, TokensOfAReadLeaveNoTraceInTheLiveObjectSet) {
  // Untyped pointers, because after the parser is gone they serve only as addresses to compare and
  // must never be followed.
  std::vector<const void*> tokens;
  {
    TvqParser parser;
    parser.Read(u"begin x := 'text' + 42; y := x end");
    for (Integer i = 0; i < parser.TokenCount(); ++i) tokens.push_back(parser.GetTokenForIndex(i));
    // The second read releases the first read's tokens and the end of the block releases the
    // parser, so both ways of freeing are covered.
    parser.Read(u"z");
  }
  ASSERT_FALSE(tokens.empty());
  // Their storage is gone: no address may still be taken for a living object.
  for (const void* token : tokens) EXPECT_FALSE(IsLiveObject(token));
}

TEST(VqParser, RealLiteralsIgnoreTheLocale) {
  // The settings are global. They are put back before the first ASSERT, which would leave the test
  // on failure and pass the comma on to later tests.
  TFormatSettings saved = FormatSettings();
  FormatSettings().DecimalSeparator = u',';
  TvqParser parser;
  parser.Read(u"1.5");
  FormatSettings() = saved;
  ASSERT_EQ(parser.TokenCount(), 1);
  EXPECT_EQ(parser.GetTokenForIndex(0)->TokenType(), ttNumber);
  EXPECT_DOUBLE_EQ(parser.GetTokenForIndex(0)->AsFloat(), 1.5);
}

// With quotes kept, the text is the literal as written, with its outer quotes and doubled inner
// ones. Four quotes in a row therefore stay four characters, where the default reading gives a
// single quote.
TEST(VqParser, SourceFormOfStringsWhenQuotesAreKept) {
  struct {
    const Char* Source;
    const Char* Text;
  } const cases[] = {{u"'it''s'", u"'it''s'"}, {u"''", u"''"}, {u"''''", u"''''"}, {u"'a'''", u"'a'''"}};
  for (const auto& c : cases) {
    TvqParser parser;
    parser.SetSkipQuotes(false);
    parser.Read(c.Source);
    ASSERT_EQ(parser.TokenCount(), 1);
    EXPECT_EQ(parser.GetTokenForIndex(0)->AsString(), c.Text);
  }
}

TEST(VqParser, CommentsKeptOnRequest) {
  TvqParser parser;
  // Has to be set before Read, since comments that were skipped do not get into the token list.
  parser.SetSkipComments(false);
  // The comments cover three endings: a brace comment across two lines, a line comment, and one
  // still open at the end of the source, which gives a comment token all the same.
  parser.Read(u"{one\r\ntwo}\r\n// line\r\nx {open");
  EXPECT_EQ(Render(parser),
            "Comment {one\r\ntwo} 1:0 | Comment // line\r 3:0 | Identifier x 4:0 | "
            "Comment {open 4:2");
  // Both sorts of comment report the same token kind, so only the cast tells which class was
  // created.
  const auto* brace = dynamic_cast<const TvqCommentToken*>(parser.GetTokenForIndex(0));
  ASSERT_NE(brace, nullptr);
  EXPECT_EQ(brace->LineEnd(), 2);
  const auto* line = dynamic_cast<const TvqCommentLineToken*>(parser.GetTokenForIndex(1));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->LineEnd(), 4);
}

namespace {
// Gives the type-name test an enumeration that no other code registers.
QUILLARY_ENUM(TvqTestShade, tsLight, tsDark);
// A class with nothing of its own; the type-name test needs it only as an entry in the class
// registry.
class TvqTestShape : public TObject {
  QUILLARY_CLASS(TvqTestShape, TObject)
};
}  // namespace

TEST(VqParser, TypeNames) {
  // Enumerations and classes are found by name through registries that outlast the parser. Both
  // entries are taken out again right after the read, before an ASSERT could end the test early.
  vqRegisterEnum(u"TvqTestShade", &TypeInfoOf<TvqTestShade>());
  RegisterClass(TvqTestShape::StaticClass());
  TvqParser parser;
  // Type names match in any case, as STRING and tdate show. The last name is a registered one with
  // a letter added and must stay an identifier, since a prefix is no match.
  parser.Read(u"Integer TColor STRING int64 Variant tdate Boolean tvqtestshade TvqTestShape TvqTestShapes");
  UnRegisterClass(TvqTestShape::StaticClass());
  vqUnRegisterEnum(u"TvqTestShade");

  struct {
    TvqTokenType Kind;
    TvqDataType DataType;
    // Filled only for enumerations, Boolean included, and in the spelling of the source, not that
    // of the registration.
    const Char* EnumTypeName;
  } const expected[] = {{ttType, daInteger, u""},        {ttType, daInteger, u""},
                        {ttType, daString, u""},         {ttType, daInt64, u""},
                        {ttType, daVariant, u""},        {ttType, daDate, u""},
                        {ttType, daBoolean, u"Boolean"}, {ttType, daEnum, u"tvqtestshade"},
                        {ttType, daClass, u""},          {ttIdentifier, daUnknown, u""}};
  ASSERT_EQ(parser.TokenCount(), 10);
  for (Integer i = 0; i < 10; ++i) {
    const auto* word = dynamic_cast<const TvqWordToken*>(parser.GetTokenForIndex(i));
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->TokenType(), expected[i].Kind) << i;
    EXPECT_EQ(word->DataType(), expected[i].DataType) << i;
    EXPECT_EQ(word->EnumTypeName(), expected[i].EnumTypeName) << i;
  }
  // Preset to a real type to show that a failed lookup resets the output to daUnknown.
  TvqDataType dataType = daString;
  EXPECT_FALSE(vqIsType(u"nosuchtype", dataType));
  EXPECT_EQ(dataType, daUnknown);
}

TEST(VqParser, UnaryAndTypeCastMarks) {
  TvqParser parser;
  parser.Read(u"+ - * x");
  // The mark changes the kind of plus and minus to their unary forms. The star has no such form,
  // so it keeps its kind and only remembers the flag.
  parser.GetTokenForIndex(0)->SetUnary(true);
  parser.GetTokenForIndex(1)->SetUnary(true);
  parser.GetTokenForIndex(2)->SetUnary(true);
  // A type-cast mark makes the token answer as ttAs, although its text is still a plain name.
  parser.GetTokenForIndex(3)->SetTypeCast(true);
  EXPECT_EQ(parser.GetTokenForIndex(0)->TokenType(), ttUnaryPlus);
  EXPECT_EQ(parser.GetTokenForIndex(1)->TokenType(), ttUnaryMinus);
  EXPECT_EQ(parser.GetTokenForIndex(2)->TokenType(), ttStar);
  EXPECT_TRUE(parser.GetTokenForIndex(2)->Unary());
  EXPECT_EQ(parser.GetTokenForIndex(3)->TokenType(), ttAs);
  EXPECT_TRUE(parser.GetTokenForIndex(3)->TypeCast());
}

TEST(VqParser, ListsAcrossReadsAndBadIndexes) {
  TvqParser parser;
  EXPECT_EQ(parser.TokenCount(), 0);
  EXPECT_EQ(parser.SyntaxErrorCount(), 0);
  EXPECT_THROW(parser.GetTokenForIndex(0), EListError);
  EXPECT_THROW(parser.GetSyntaxErrorForIndex(0), EListError);

  parser.Read(u"a 'b");
  EXPECT_EQ(parser.TokenCount(), 3);
  EXPECT_EQ(parser.SyntaxErrorCount(), 1);
  // The error list points to the very same object as the token list, not to a copy, so the token
  // must be freed only once.
  EXPECT_EQ(parser.GetSyntaxErrorForIndex(0), parser.GetTokenForIndex(1));
  EXPECT_THROW(parser.GetTokenForIndex(3), EListError);
  EXPECT_THROW(parser.GetTokenForIndex(-1), EListError);

  // A read without errors must also empty the error list, or it would point to tokens that were
  // already freed.
  parser.Read(u"c");
  EXPECT_EQ(parser.TokenCount(), 1);
  EXPECT_EQ(parser.SyntaxErrorCount(), 0);
  parser.FreeTokens();
  EXPECT_EQ(parser.TokenCount(), 0);
}

TEST(VqParser, DiagnosticListing) {
  TvqParser parser;
  parser.SetSkipComments(false);
  // Has one token for each label of the listing. Numbers are labelled integer or float by data
  // type, and strings appear without their quotes. The long brace comment is cut after 11
  // characters and closed with "...}". The carriage return inside the line comment's text does not
  // add a second line break. The lone closing brace is labelled an error although it is not in the
  // syntax error list.
  parser.Read(u"begin x := 'a' + 2.5 * 3; {a long comment here} // short\r\n}");
  String text;
  parser.Write(text);
  EXPECT_EQ(UTF8Encode(text),
            "reserved word: begin\r\nidentifier: x\r\nspecial: :=\r\nstring: a\r\nspecial: +\r\n"
            "float: 2.5\r\nspecial: *\r\ninteger: 3\r\nspecial: ;\r\ncomment: {a long com...}\r\n"
            "comment: // short\r\nerror: }\r\n");
}

// A token reads itself from a stream as the parser would, leaving the stream on the character that
// ends it.
TEST(VqToken, ReadsFromAStreamAndStopsAfterItsText) {
  struct Case {
    // Makes the empty token that is to read itself. The lambdas capture nothing, so they convert
    // to a plain function pointer; the caller owns the result.
    TvqToken* (*Make)();
    const Char* Source;
    TvqTokenType Kind;
    const Char* Text;
    // Shows how much was consumed. In "1..2" the number must leave both periods as well as the 2,
    // so 3 remain; a line comment takes its carriage return along, so only y remains.
    Int64 Left;  // characters left in the stream
  };
  const Case cases[] = {
      {[]() -> TvqToken* { return new TvqWordToken; }, u"Integer;", ttType, u"Integer", 1},
      {[]() -> TvqToken* { return new TvqWordToken; }, u"begin", ttBegin, u"begin", 0},
      {[]() -> TvqToken* { return new TvqNumberToken; }, u"1.5E3+", ttNumber, u"1.5E3", 1},
      {[]() -> TvqToken* { return new TvqNumberToken; }, u"1..2", ttNumber, u"1", 3},
      {[]() -> TvqToken* { return new TvqSpecialToken; }, u":=x", ttColonEqual, u":=", 1},
      {[]() -> TvqToken* { return new TvqStringToken; }, u"'it''s'x", ttString, u"it's", 1},
      {[]() -> TvqToken* { return new TvqCommentToken; }, u"{a\r\nb} c", ttComment, u"{a\r\nb}", 2},
      {[]() -> TvqToken* { return new TvqCommentLineToken; }, u"// x\ry", ttComment, u"// x\r", 1},
      {[]() -> TvqToken* { return new TvqErrorToken; }, u"#1", ttUnknown, u"#", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(UTF8Encode(c.Source));
    TMemoryStream stream;
    // The two blanks in front make the token start in the middle of the stream, which exposes a
    // reader that assumes position 0.
    TvqToken::WriteString(String(u"  ") + c.Source, stream);
    // Stream positions are in bytes, hence the factor; the check at the end divides by the same
    // size.
    stream.SetPosition(2 * sizeof(Char));
    TOwned<TvqToken> token(c.Make());
    token->ReadValue(stream);
    EXPECT_EQ(token->TokenType(), c.Kind);
    EXPECT_EQ(token->AsString(), c.Text);
    EXPECT_EQ((stream.GetSize() - stream.Position()) / static_cast<Int64>(sizeof(Char)), c.Left);
  }
}

// Tokens of one read share each distinct text; changing one token's text or type name changes no
// other, and the values answer only for their own kind of literal.
TEST(VqParser, TokensWithTheSameTextStaySeparate) {
  TvqParser parser;
  parser.Read(u"x x Boolean Boolean 7 2.5");
  ASSERT_EQ(parser.TokenCount(), 6);
  // x occurs twice and its text is shared, so the change must give this token a text of its own
  // and leave the other alone.
  parser.GetTokenForIndex(0)->SetAsString(u"y");
  EXPECT_EQ(parser.GetTokenForIndex(0)->AsString(), u"y");
  EXPECT_EQ(parser.GetTokenForIndex(1)->AsString(), u"x");
  // The cast is allowed because names and type names alike are word tokens.
  auto* first = static_cast<TvqWordToken*>(parser.GetTokenForIndex(2));
  auto* second = static_cast<TvqWordToken*>(parser.GetTokenForIndex(3));
  EXPECT_EQ(first->EnumTypeName(), u"Boolean");
  first->SetEnumTypeName(u"TkwUnitType");
  EXPECT_EQ(first->EnumTypeName(), u"TkwUnitType");
  EXPECT_EQ(second->EnumTypeName(), u"Boolean");
  EXPECT_EQ(static_cast<TvqWordToken*>(parser.GetTokenForIndex(1))->EnumTypeName(), u"");
  // The values are not converted into each other: the integer 7 gives 0 as a real, and 2.5 gives 0
  // as an integer. Even AsInt64 gives 0 for the 7, whose data type is daInteger.
  EXPECT_EQ(parser.GetTokenForIndex(4)->AsFloat(), 0);
  EXPECT_EQ(parser.GetTokenForIndex(5)->AsInteger(), 0);
  EXPECT_EQ(parser.GetTokenForIndex(4)->AsInt64(), 0);
  // A token added from outside stays the caller's kind of token, freed with the others.
  auto* extra = new TvqWordToken;
  extra->SetAsString(u"z");
  parser.AddToken(extra);
  // The added token follows the six that were read, so it has index 6.
  EXPECT_EQ(parser.GetTokenForIndex(6)->AsString(), u"z");
  parser.Read(u"a");
  EXPECT_EQ(parser.TokenCount(), 1);
}
