// Checks that a parser's tokens tell the truth about the source they came from: read with comments
// and source-form strings kept, every token's text stands in the source at its line and column,
// in order, with nothing but white space between tokens. Shared by the random-source tests and the
// fuzz target.
#pragma once

#include <string>

#include "platform/base/strings.h"
#include "script/tokenizer/vqParser.h"

namespace quillary::testing {

// Empty when the tokens match aSource, else what went wrong.
inline std::string CheckTokenPositions(const String& aSource, const TvqParser& aParser) {
  std::size_t cursor = 0;
  Integer line = 1;
  Integer column = 0;
  auto advance = [&] {
    Char c = aSource[cursor++];
    if (c == u'\r') {
      ++line;
      column = 0;
    } else if (c != u'\n') {
      ++column;
    }
  };
  auto skipWhiteSpace = [&] {
    while (cursor < aSource.size() && vqCharMap(aSource[cursor]) == ctWhiteSpace) advance();
  };
  Integer errors = 0;
  for (Integer i = 0; i < aParser.TokenCount(); ++i) {
    const TvqToken* token = aParser.GetTokenForIndex(i);
    const String& text = token->AsString();
    skipWhiteSpace();
    const std::string where = "token " + std::to_string(i) + " '" + UTF8Encode(text) + "'";
    if (text.empty()) return where + ": empty text";
    if (token->LineStart() != line || token->CharPos() != column)
      return where + " at " + std::to_string(token->LineStart()) + ":" + std::to_string(token->CharPos()) +
             ", source has " + std::to_string(line) + ":" + std::to_string(column);
    if (aSource.compare(cursor, text.size(), text) != 0) return where + ": not the source's text";
    for (std::size_t k = 0; k < text.size(); ++k) advance();
    if (errors < aParser.SyntaxErrorCount() && aParser.GetSyntaxErrorForIndex(errors) == token) {
      if (token->TokenType() != ttUnknown || text.size() != 1) return where + ": bad error token";
      ++errors;
    }
  }
  if (errors != aParser.SyntaxErrorCount()) return "error list out of order or not in the token list";
  skipWhiteSpace();
  if (cursor != aSource.size()) return "source left unread at " + std::to_string(cursor);
  return std::string();
}

}  // namespace quillary::testing
