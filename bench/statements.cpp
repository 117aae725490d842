// Loops of Talvo statements: the cost of one round, and the temporaries a run leaves behind (a
// round that kept its temporaries would grow the bin with the round count).
#include <benchmark/benchmark.h>

#include "platform/base/strings.h"
#include "script/compiler/vqClassProgram.h"
#include "script/statements/vqStatem.h"

using namespace quillary;

namespace {

TOwned<TvqProgram> Compiled(const String& aSource) {
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  program->SetSource(aSource);
  program->Compile(false, false);
  return program;
}

// Puts the round count into aLoop in place of its first @N@ and times that one statement. aLoop
// must contain the placeholder: without it find returns npos and replace throws. Arg(1000000)
// turns "1 to @N@ do" into "1 to 1000000 do".
void RunLoop(benchmark::State& state, const String& aLoop) {
  const String rounds = IntToStr(static_cast<Integer>(state.range(0)));
  String loop = aLoop;
  loop.replace(loop.find(u"@N@"), 3, rounds);
  TOwned<TvqProgram> program =
      Compiled(u"procedure P;\r\nvar i, x: Integer;\r\nbegin\r\n  x := 0;\r\n  " + loop + u"\r\nend;\r\n");
  if (!program->Compiled()) {
    state.SkipWithError("does not compile");
    return;
  }
  program->Initialize();
  // The indexes follow the source text above: statement 0 is "x := 0;" and statement 1 is the loop
  // under test.
  TvqStatement* reset = program->GetStatementForIndex(0);
  TvqStatement* statement = program->GetStatementForIndex(1);
  for (auto _ : state) {
    // Without this reset the while loop would find x already at its limit from the second
    // iteration on and time no rounds.
    reset->Execute();
    benchmark::DoNotOptimize(statement->Execute());
  }
  state.counters["left_in_bin"] = program->ThrowAwayBin()->Count();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ForLoop(benchmark::State& state) {
  RunLoop(state, u"for i := 1 to @N@ do x := x + i;");
}
void WhileLoop(benchmark::State& state) {
  RunLoop(state, u"while x < @N@ do x := x + 1;");
}
void CaseInLoop(benchmark::State& state) {
  // Values 1 to 10 take the first branch, 11 and 12 the second, and the other 999,988 of a million
  // rounds fall to the else branch.
  RunLoop(state, u"for i := 1 to @N@ do case i of 1..10: x := 1; 11, 12: x := 2; else x := 3; end;");
}

}  // namespace

BENCHMARK(ForLoop)->Arg(1'000'000);
BENCHMARK(WhileLoop)->Arg(1'000'000);
BENCHMARK(CaseInLoop)->Arg(1'000'000);
