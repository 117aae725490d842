// Compiling a Talvo program, and running a compiled one: the costs an event handler pays once per
// template load and once per event.
#include <benchmark/benchmark.h>

#include "platform/base/strings.h"
#include "script/scriptlib.h"

using namespace quillary;

namespace {

// Builds a function with aStatements rounds of three assignments. The round number goes in as a
// literal, so the first line of each round differs: round 0 has (a + 0), round 1 has (a + 1).
String HandlerSource(int aStatements) {
  String source =
      u"function F(a: Integer; var s: String): Integer;\r\nconst k = -3;\r\nvar x, y: Integer;\r\nbegin\r\n";
  for (int i = 0; i < aStatements; ++i)
    source += u"  x := (a + " + IntToStr(i) + u") * 2 - k;\r\n  y := y + x div 3;\r\n  s := 'line ' + s;\r\n";
  return source + u"  Result := x + y;\r\nend;\r\n";
}

void BM_CompileProgram(benchmark::State& state) {
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  program->SetSource(HandlerSource(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    program->Compile(false, false);
    benchmark::DoNotOptimize(program->Compiled());
  }
  // Counts assignments, three per round: Arg(10) gives 30 items an iteration. The closing Result
  // assignment is left out.
  state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}
BENCHMARK(BM_CompileProgram)->Arg(10)->Arg(100)->Arg(1000);

void BM_RunProgram(benchmark::State& state) {
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  program->SetSource(
      u"function F(a: Integer): Integer;\r\nvar x: Integer;\r\nbegin\r\n  x := (a + 1) * 2 - 3;\r\n"
      u"  x := x div 3 + x mod 5;\r\n  Result := x * x;\r\nend;\r\n");
  // Compiled once, before the loop, so the timing covers Execute alone. If compiling fails,
  // SkipWithError makes the loop below run no iterations.
  program->Compile(false, false);
  if (!program->Compiled()) state.SkipWithError("the program does not compile");
  for (auto _ : state) benchmark::DoNotOptimize(program->Execute());
  state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_RunProgram);

}  // namespace
