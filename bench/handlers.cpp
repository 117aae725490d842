// The costs a printing report pays for its authors' code: firing a trivial event handler (once per
// printed label) and compiling a large program (once per template load).
#include <benchmark/benchmark.h>

#include "platform/base/strings.h"
#include "reportlib/reportlib.h"
#include "script/scriptlib.h"

using namespace quillary;

namespace {

void BM_FireTrivialHandler(benchmark::State& state) {
  TOwned<TComponent> form(NewObject<TComponent>(nullptr));
  auto* report = NewObject<TkwReport>(form.get());
  report->SetName(u"Report1");
  TkwTestLabel* label = kwComponentCreate<TkwTestLabel>(report);
  label->SetUserName(u"Label1");
  label->SetParent(report);
  auto* module = TkwReportModule::NewForReport<TvqCodeModule>(report);
  TvqEventHandler* handler = module->CreateEventHandler(label, u"OnGetText");
  handler->SetSource(handler->GetDeclaration() + u"begin\r\n  Text := 'x';\r\nend;\r\n");
  report->SendEventNotify(report, kwPrintStartEventID, nullptr);  // builds the module
  if (label->DoGetText() != u"x") state.SkipWithError("the handler does not run");
  for (auto _ : state) benchmark::DoNotOptimize(label->DoGetText());
  state.SetItemsProcessed(state.iterations());  // handlers per second
  report->SendEventNotify(report, kwPrintEndEventID, nullptr);
}
BENCHMARK(BM_FireTrivialHandler);

// A generated program of aLines lines: declarations, then assignments, conditions and loops.
String LargeProgram(int aLines) {
  String source = u"procedure Large;\r\nvar\r\n  i, x: Integer;\r\n  s: String;\r\nbegin\r\n";
  int lines = 6;
  for (int n = 0; lines < aLines; ++n) {
    switch (n % 4) {
      case 0:
        source += u"  x := (x + " + IntToStr(n) + u") * 2 - x div 3;\r\n";
        break;
      case 1:
        source += u"  s := 'line ' + IntToStr(x);\r\n";
        break;
      case 2:
        source += u"  if x > 10 then\r\n";
        source += u"    x := 0;\r\n";
        ++lines;
        break;
      default:
        source += u"  for i := 1 to 3 do x := x + i;\r\n";
    }
    ++lines;
  }
  return source + u"end;\r\n";
}

void BM_CompileLargeProgram(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  program->SetSource(LargeProgram(lines));
  for (auto _ : state) {
    program->Compile(false, false);
    if (!program->Compiled()) state.SkipWithError("the program does not compile");
  }
  state.SetItemsProcessed(state.iterations() * lines);  // lines per second
}
BENCHMARK(BM_CompileLargeProgram)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
