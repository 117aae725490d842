#include <gtest/gtest.h>

#include <random>

#include "platform/base/exceptions.h"
#include "script/compiler/program_helpers.h"
#include "script/compiler/random_programs.h"

using namespace quillary;

namespace {

// What every compile must leave, whatever its source: a tree or errors, never both, errors with
// known codes, and the build's nesting count back at zero.
std::string Problem(TvqProgram& aProgram) {
  if (aProgram.Compiled() == aProgram.GetSyntaxError()) return "compiled with errors, or failed without";
  for (Integer i = 0; i < aProgram.GetSyntaxErrorCount(); ++i) {
    const Integer code = aProgram.GetSyntaxErrorForIndex(i)->ErrorCode();
    if (code < -1 || code > 13) return "error code " + std::to_string(code);
  }
  if (aProgram.NestingLevel() != 0) return "nesting level left at " + std::to_string(aProgram.NestingLevel());
  if (!aProgram.Compiled() &&
      (aProgram.GetStatementCount() || aProgram.GetParameterCount() || aProgram.ResultValue()))
    return "a failed compile kept part of its tree";
  return "";
}

}  // namespace

TEST(VqCompileRandom, RandomSourcesCompileOrFailCleanly) {
  std::mt19937 random(20261227);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  int compiled = 0;
  for (int i = 0; i < 2000; ++i) {
    const std::string source = quillary::testing::RandomProgram(pick);
    program->SetSource(UTF8ToString(source));
    program->Compile(false, false);
    ASSERT_EQ(Problem(*program), "") << source;
    if (!program->Compiled()) continue;
    ++compiled;
    try {
      program->Execute();
    } catch (const Exception&) {
      // Run-time errors of random programs (a division by zero...) are the value classes' to raise.
    }
  }
  EXPECT_GT(compiled, 0);
}
