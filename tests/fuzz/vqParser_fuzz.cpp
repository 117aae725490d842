// Feeds arbitrary UTF-16 text (the input's bytes in pairs) to the tokenizer, with comments and
// source-form strings kept and with the defaults, and checks that every token tells its true place.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "script/tokenizer/token_positions.h"
#include "script/tokenizer/vqParser.h"

using namespace quillary;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  String source(aSize / sizeof(Char), u'\0');
  if (!source.empty()) std::memcpy(source.data(), aData, source.size() * sizeof(Char));

  TvqParser exact;
  exact.SetSkipComments(false);
  exact.SetSkipQuotes(false);
  exact.Read(source);
  const std::string problem = quillary::testing::CheckTokenPositions(source, exact);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    std::abort();
  }

  TvqParser plain;
  plain.Read(source);
  String listing;
  plain.Write(listing);
  if (plain.TokenCount() > 0) {
    const TvqToken* last = plain.GetTokenForIndex(plain.TokenCount() - 1);
    vqErrorMessageForCode(last, TvqTokens::FromBits(source.size() * 0x9E3779B97F4A7C15ull >> 5), -1);
    vqErrorMessageForCode(last, TvqTokens(), static_cast<Integer>(source.size() % 16) - 1);
  }
  return 0;
}
