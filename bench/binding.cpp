// Reaching a host object from a script: a property read and write and a method call through the
// class manager, the cost an event handler pays per member it touches.
#include <benchmark/benchmark.h>

#include "platform/base/strings.h"
#include "reportlib/reportlib.h"
#include "script/scriptlib.h"

using namespace quillary;

namespace {

struct TLabelHost {
  TkwTestLabel* Label = NewObject<TkwTestLabel>(nullptr);
  ~TLabelHost() { Label->Free(); }
  bool GetObject(TObject*, const String& aName, TObject*& aObject) {
    aObject = SameText(aName, u"Label1") ? Label : nullptr;
    return aObject != nullptr;
  }
};

void RunMembers(benchmark::State& state, const String& aBody, int aMembers) {
  TLabelHost host;
  host.Label->SetCaption(u"abc");
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  program->SetOnGetObject(MakeMethod<&TLabelHost::GetObject>(&host));
  program->SetSource(u"function F: String;\r\nbegin\r\n" + aBody + u"end;\r\n");
  program->Compile(false, false);
  if (!program->Compiled()) state.SkipWithError("the program does not compile");
  for (auto _ : state) benchmark::DoNotOptimize(program->Execute());
  state.SetItemsProcessed(state.iterations() * aMembers);
}

void BM_PropertyRead(benchmark::State& state) {
  RunMembers(state, u"  Result := Label1.Caption;\r\n", 1);
}
BENCHMARK(BM_PropertyRead);

void BM_PropertyWriteAndRead(benchmark::State& state) {
  RunMembers(state, u"  Label1.Caption := 'x';\r\n  Result := Label1.Caption;\r\n", 2);
}
BENCHMARK(BM_PropertyWriteAndRead);

void BM_MethodCall(benchmark::State& state) {
  RunMembers(state, u"  Result := Label1.ClassName;\r\n", 1);
}
BENCHMARK(BM_MethodCall);

}  // namespace
