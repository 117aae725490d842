// Random Talvo sources for the compile fuzz target and the fixed-seed loop: a header, declarations
// and a body made of pieces that are weighted towards the places where the readers change state.
// No loop statements are among the pieces, so a compiled random program always ends when run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillary::testing {

inline const char* const kProgramPieces[] = {
    "procedure",
    "function",
    "P",
    "F",
    "(",
    ")",
    ":",
    ";",
    ",",
    "const",
    "var",
    "begin",
    "end",
    "Integer",
    "String",
    "Boolean",
    "Double",
    "Variant",
    "a",
    "b",
    "x",
    "Result",
    "=",
    ":=",
    "+",
    "-",
    "*",
    "/",
    "div",
    "mod",
    "and",
    "or",
    "xor",
    "not",
    "<",
    ">",
    "<=",
    ">=",
    "<>",
    "is",
    "1",
    "0",
    "2.5",
    "'s'",
    "''",
    "True",
    "utInches",
    "Integer(",
    "if",
    "then",
    "else",
    "case",
    "of",
    "\r\n",
    " ",
    "{",
    "}",
    "//",
    "#",
    "2147483648",
    ".",
    "..",
    "[",
    "]",
    "^",
    "x := a + 1;",
    "x := (a - b) * 2;",
    "Result := x;",
    "a := -a div 2;",
    "b := b + 's';",
    "x := a * (b",
    ";",
    ";",
    "end;",
};

// A source made from aPick(n), a generator of numbers below n.
template <class Pick>
std::string RandomProgram(Pick&& aPick) {
  static const char* const kHeads[] = {
      "",
      "procedure P;\r\nvar a, b, x: Integer;\r\nbegin\r\n",
      "function F(a: Integer; var b: String): Integer;\r\nconst c = -1;\r\nvar x: Integer;\r\nbegin\r\n",
  };
  std::string source = kHeads[aPick(std::size(kHeads))];
  for (std::size_t n = aPick(60); n > 0; --n) {
    // Deep nesting now and then, to reach the nesting limit.
    if (aPick(200) == 0) {
      const std::size_t depth = 200 + aPick(120);
      source += std::string(depth, '(') + "1" + std::string(depth, ')');
      continue;
    }
    source += kProgramPieces[aPick(std::size(kProgramPieces))];
    source += ' ';
  }
  if (aPick(2) == 0) source += "\r\nend;";
  return source;
}

}  // namespace quillary::testing
