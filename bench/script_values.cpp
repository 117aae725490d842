// The hot paths of script values: an integer combination into a temporary and its release, a
// string concatenation and a comparison. Each reports the general-purpose heap allocations it makes
// per round: once the value pool is warm, a temporary costs none (a long text still needs its
// buffer).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "script/values/vqValue.h"

using namespace quillary;

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

void* operator new(std::size_t aSize) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(aSize ? aSize : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* aBlock) noexcept {
  std::free(aBlock);
}
void operator delete(void* aBlock, std::size_t) noexcept {
  std::free(aBlock);
}

namespace {

// Two operands kept in a bin, and a mark after them that each round releases to, as a statement
// of a program does.
struct TOperands {
  TOwned<TvqThrowAwayBin> Bin{NewObject<TvqThrowAwayBin>()};
  TvqValue* Left;
  TvqValue* Right;
  TOperands(TvqValue* aLeft, TvqValue* aRight) : Left(aLeft), Right(aRight) {
    Left->SetThrowAwayBin(Bin.get());
    Right->SetThrowAwayBin(Bin.get());
  }
};

template <class Op>
void RunRounds(benchmark::State& state, TOperands& aOperands, Op aOp) {
  const TvqThrowAwayBin::TMark mark = aOperands.Bin->Mark();
  for (int i = 0; i < 1000; ++i) {  // warm the pool
    aOp();
    aOperands.Bin->ReleaseTo(mark);
  }
  const long before = gAllocations.load();
  for (auto _ : state) {
    benchmark::DoNotOptimize(aOp());
    aOperands.Bin->ReleaseTo(mark);
  }
  state.counters["allocs_per_round"] = benchmark::Counter(static_cast<double>(gAllocations.load() - before) /
                                                          static_cast<double>(state.iterations()));
}

void IntegerCombine(benchmark::State& state) {
  TOperands operands(NewObject<TvqIntegerValue>(40), NewObject<TvqIntegerValue>(2));
  RunRounds(state, operands, [&] { return operands.Left->CombineValue(operands.Right, ttPlus); });
  state.counters["integer_node_bytes"] = sizeof(TvqIntegerValue);
}
BENCHMARK(IntegerCombine);

void IntegerCompare(benchmark::State& state) {
  TOperands operands(NewObject<TvqIntegerValue>(40), NewObject<TvqIntegerValue>(2));
  RunRounds(state, operands, [&] { return operands.Left->CompareValue(operands.Right, ttLt); });
}
BENCHMARK(IntegerCompare);

void StringConcatShort(benchmark::State& state) {
  TOperands operands(NewObject<TvqStringValue>(String(u"abc")), NewObject<TvqStringValue>(String(u"def")));
  RunRounds(state, operands, [&] { return operands.Left->CombineValue(operands.Right, ttPlus); });
}
BENCHMARK(StringConcatShort);

void StringConcatLong(benchmark::State& state) {
  TOperands operands(NewObject<TvqStringValue>(String(u"Customer name: ")),
                     NewObject<TvqStringValue>(String(u"Quillary Print Works Ltd.")));
  RunRounds(state, operands, [&] { return operands.Left->CombineValue(operands.Right, ttPlus); });
}
BENCHMARK(StringConcatLong);

void StringCompare(benchmark::State& state) {
  TOperands operands(NewObject<TvqStringValue>(String(u"Quillary Print Works")),
                     NewObject<TvqStringValue>(String(u"Quillary Print Works Ltd.")));
  RunRounds(state, operands, [&] { return operands.Left->CompareValue(operands.Right, ttEqual); });
}
BENCHMARK(StringCompare);

}  // namespace
