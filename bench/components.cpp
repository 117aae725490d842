// Owning many components: every insertion tells the owner's components, so the cost of one notice
// decides how loading a large report scales.
#include <benchmark/benchmark.h>

#include "platform/classes/component.h"

using namespace quillary;

static void OwnManyComponents(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TOwned<TComponent> owner(NewObject<TComponent>(nullptr));
    for (int i = 0; i < count; ++i) NewObject<TComponent>(owner.get());
    benchmark::DoNotOptimize(owner->ComponentCount());
  }
  state.SetComplexityN(count);
}
BENCHMARK(OwnManyComponents)->RangeMultiplier(4)->Range(256, 4096)->Complexity();
