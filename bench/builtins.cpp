// Built-in calls: building a call site (its declaration compiled into formals) and running calls
// of a text function, a numeric function and a procedure with a var parameter.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/base/strings.h"
#include "script/compiler/vqClassProgram.h"
#include "script/values/vqValue.h"

using namespace quillary;

namespace {

TOwned<TvqProgram> Program(const std::string& aBody, const char* aHeader = "function F: Integer;") {
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  program->SetSource(UTF8ToString(std::string(aHeader) +
                                  "\r\nvar s: String;\r\n    x: Integer;\r\nbegin\r\n" + aBody + "end;\r\n"));
  return program;
}

// Compiling a program of 20 call sites.
void BM_CompileCallSites(benchmark::State& aState) {
  std::string body;
  for (int i = 0; i < 20; ++i) body += "  x := Length(Copy('abcdef', 2, 3));\r\n";
  TOwned<TvqProgram> program = Program(body);
  for (auto _ : aState) {
    program->Compile(false, false);
    if (!program->Compiled()) aState.SkipWithError("no compile");
  }
  aState.SetItemsProcessed(aState.iterations() * 40);
}
BENCHMARK(BM_CompileCallSites);

void BM_Run(benchmark::State& aState, const char* aBody) {
  TOwned<TvqProgram> program = Program(aBody);
  program->Compile(false, false);
  if (!program->Compiled()) aState.SkipWithError("no compile");
  for (auto _ : aState) benchmark::DoNotOptimize(program->Execute());
}
BENCHMARK_CAPTURE(BM_Run, Copy, "  s := Copy('abcdef', 2, 3);\r\n  Result := 1;\r\n");
BENCHMARK_CAPTURE(BM_Run, Max, "  Result := Max(3, 4);\r\n");
BENCHMARK_CAPTURE(BM_Run, Inc, "  x := 1;\r\n  Inc(x);\r\n  Result := x;\r\n");

}  // namespace
