/*
 * Feeds random mixtures of source pieces to the parser and checks that the token positions still
 * agree with the source. RandomSource builds the text, a parser reads it, and CheckTokenPositions
 * answers with an empty string if it finds no problem. One test compares a parser that keeps
 * comments and quotes with one left at its defaults; the other runs a parser on each of several
 * threads. The generators have fixed seeds, so a failure can be repeated with the same standard
 * library.
 */
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "core/kwUtilsLanguage.h"
#include "script/tokenizer/token_positions.h"
#include "script/tokenizer/vqParser.h"

using namespace quillary;

namespace {

// Pieces of source, weighted towards the places where literals and symbols end.
const Char* const kPieces[] = {
    u"a",      u"E",      u"e",      u"_",      u"0",      u"1",       u"9",      u"'",
    u"''",     u"{",      u"}",      u"/",      u"//",     u"*",       u"(",      u")",
    u"+",      u"-",      u".",      u"..",     u":",      u":=",      u";",      u"<",
    u">",      u"=",      u"[",      u"]",      u"^",      u"#",       u"\r",     u"\n",
    u"\r\n",   u"\t",     u" ",      u" ",      u"begin",  u"Integer", u"1.5E",   u"2147483648",
    u"\u03B1", u"\u3000", u"\u00A0", u"\u20AC", u"\uFF11", u"\x0B",    u"\uFFFF",
};

String RandomSource(std::mt19937& aRandom) {
  // The lower bound of 0 lets an empty source occur too.
  std::uniform_int_distribution<std::size_t> length(0, 40);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  String source;
  for (std::size_t n = length(aRandom); n > 0; --n) {
    std::size_t k = piece(aRandom);
    // A few code units that no literal can write: a NUL and both halves of a surrogate pair, alone.
    if (k < 3)
      source.push_back(Char(k == 0 ? 0 : k == 1 ? 0xD83D : 0xDE00));
    else
      source += kPieces[k];
  }
  return source;
}

}  // namespace

TEST(VqParserRandom, RandomSourcesKeepTruePositions) {
  std::mt19937 random(20261227);
  // Both parsers are reused for all the rounds, so state left over from an earlier read would also
  // show up as a difference.
  TvqParser exact;
  exact.SetSkipComments(false);
  exact.SetSkipQuotes(false);
  TvqParser plain;
  for (int i = 0; i < 8000; ++i) {
    const String source = RandomSource(random);
    exact.Read(source);
    const std::string problem = quillary::testing::CheckTokenPositions(source, exact);
    // Printed as numbers, because a source may hold a NUL, control characters or lone surrogates
    // that would not show in a log.
    std::string units;
    for (Char c : source) units += std::to_string(int(c)) + " ";
    ASSERT_EQ(problem, "") << "source: " << units;

    plain.Read(source);
    // Skipping comments can only remove tokens, and it must not change which literals are reported
    // as unreadable.
    EXPECT_LE(plain.TokenCount(), exact.TokenCount());
    EXPECT_EQ(plain.SyntaxErrorCount(), exact.SyntaxErrorCount());
    // The listing and the message below are not compared with anything; they only have to be
    // produced without a crash or an exception.
    String listing;
    plain.Write(listing);
    if (plain.TokenCount() > 0) {
      const TvqToken* token = plain.GetTokenForIndex(static_cast<Integer>(random() % plain.TokenCount()));
      // Two 32-bit draws fill 64 bits, and the mask keeps bits 0 to 58, one for each of the 59
      // token kinds.
      const TvqTokens valid = TvqTokens::FromBits(((UInt64(random()) << 32) | random()) & ((1ull << 59) - 1));
      // The remainder runs from 0 to 17, so the codes run from -2 to 15 and pass both ends of the
      // known range.
      vqErrorMessageForCode(token, valid, static_cast<Integer>(random() % 18) - 2);
    }
  }
}

TEST(VqParserRandom, ParsersOnManyThreads) {
  // The first lookups build the tokenizer's shared tables; several threads race to do it. The
  // resource manager is made beforehand: its creation on first use is not this test's subject.
  kwLoadStr(908);
  std::vector<std::thread> threads;
  std::vector<std::string> problems(6);
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([t, &problems] {
      std::mt19937 random(t);
      TvqParser parser;
      parser.SetSkipComments(false);
      parser.SetSkipQuotes(false);
      // Stops at the first problem, so a later round cannot overwrite its text. Each thread writes
      // only its own slot.
      for (int i = 0; i < 500 && problems[t].empty(); ++i) {
        // The fixed start puts the type name at index 2, after x and the colon, and so forces a
        // type lookup in each round. The semicolon keeps random text from growing onto the name.
        String source = u"x : Integer; " + RandomSource(random);
        parser.Read(source);
        problems[t] = quillary::testing::CheckTokenPositions(source, parser);
        if (parser.GetTokenForIndex(2)->DataType() != daInteger) problems[t] = "type name not found";
        vqErrorMessageForCode(parser.GetTokenForIndex(0), TvqTokens{ttBegin}, 11);
      }
    });
  }
  for (auto& th : threads) th.join();
  for (const std::string& p : problems) EXPECT_EQ(p, "");
}
