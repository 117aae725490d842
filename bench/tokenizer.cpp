// The Talvo tokenizer's throughput and memory on generated sources of growing size, and, where
// lua5.4 is installed, `luac5.4 -p` (which also parses and generates code) on a Lua source of the
// same shape and size. Sizes are in source characters (one byte each in the Lua file).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include <unistd.h>

#include "script/scriptlib.h"

using namespace quillary;

// Live heap bytes while gCounting, so that what the token list holds can be counted (in one
// untimed read: counting costs time).
static std::atomic<long long> gLiveBytes{0};
// Off except during one read in Tokenize, so in the timed rounds the replaced operators add just a
// flag test to malloc and free.
static std::atomic<bool> gCounting{false};

// Replaces the global operator for the whole program. A request for zero bytes is raised to one,
// because operator new must return a non-null pointer and malloc(0) may return null.
void* operator new(std::size_t aSize) {
  void* p = std::malloc(aSize ? aSize : 1);
  if (!p) throw std::bad_alloc();
  // Counts the block's usable size, not aSize: operator delete can ask for the same figure from
  // the pointer alone, so an allocation and its release cancel exactly.
  if (gCounting.load(std::memory_order_relaxed))
    gLiveBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  // The size has to be read before the free below, since the block may not be queried afterwards.
  if (gCounting.load(std::memory_order_relaxed))
    gLiveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
// Forwards to the unsized form so that the counting stands in one place; the size passed in isn't
// needed.
void operator delete(void* p, std::size_t) noexcept {
  operator delete(p);
}

namespace {

// One routine of either language; n varies the names and literals.
std::string TalvoRoutine(int n) {
  // The number appears in the routine's name, the loop limit, a string and a fraction: 7 gives
  // Compute7, "to 7", "number 7" and 7.25.
  const std::string k = std::to_string(n);
  return "procedure Compute" + k + "(aValue: Integer; aText: String);\r\n" +
         "var\r\n  counter, total: Integer;\r\n  ratio: Double;\r\n  unitKind: TkwUnitType;\r\n" +
         "begin\r\n  // sum the values up to the limit\r\n  total := 0;\r\n" + "  for counter := 1 to " + k +
         " do\r\n  begin\r\n" + "    total := total + counter * 3 - (aValue div 2);\r\n" +
         "    if (total > 1000) and not (counter = 7) then\r\n" + "      aText := 'big ''value'' number " +
         k + "'\r\n    else\r\n" + "      unitKind := utInches;\r\n  end;\r\n" +
         "  { the ratio of the total to the limit }\r\n" + "  ratio := total / 2.5E3 + " + k +
         ".25;\r\n  Compute" + k + " := ratio;\r\nend;\r\n\r\n";
}

// Mirrors TalvoRoutine's loop, condition, string, comments and arithmetic in Lua syntax, so a
// change to the shape of one routine belongs in the other too, or the two benchmarks stop being
// comparable.
std::string LuaRoutine(int n) {
  const std::string k = std::to_string(n);
  return "function Compute" + k + "(aValue, aText)\n" +
         "  local counter, total\n  local ratio\n  local unitKind\n" +
         "  -- sum the values up to the limit\n  total = 0\n" + "  for counter = 1, " + k + " do\n" +
         "    total = total + counter * 3 - (aValue // 2)\n" +
         "    if (total > 1000) and not (counter == 7) then\n" + "      aText = 'big \\'value\\' number " +
         k + "'\n    else\n" + "      unitKind = utInches\n    end\n  end\n" +
         "  --[[ the ratio of the total to the limit ]]\n" + "  ratio = total / 2.5E3 + " + k +
         ".25\n  return ratio\nend\n\n";
}

// Appends whole routines until the text has at least aChars characters, so it never ends inside a
// token but can run over by part of a routine. The extra 1024 reserved leaves room for that
// overrun without regrowing the string.
template <class Routine>
std::string Source(std::size_t aChars, Routine aRoutine) {
  std::string s;
  s.reserve(aChars + 1024);
  for (int n = 0; s.size() < aChars; ++n) s += aRoutine(n);
  return s;
}

void Tokenize(benchmark::State& state) {
  // The argument is in units of 2^20 characters: Arg(4) asks for 4,194,304.
  const std::size_t chars = static_cast<std::size_t>(state.range(0)) << 20;
  const std::string ascii = Source(chars, TalvoRoutine);
  // Widens each byte to one UTF-16 unit, which is correct only while TalvoRoutine emits plain
  // ASCII.
  const String source(ascii.begin(), ascii.end());
  TvqParser parser;
  // One untimed read measures memory. The source already exists, so it isn't counted, and
  // temporaries that Read both allocates and frees cancel out, leaving what the parser still
  // holds.
  gCounting = true;
  const long long before = gLiveBytes.load();
  parser.Read(source);
  const double bytesPerToken = double(gLiveBytes.load() - before) / parser.TokenCount();
  gCounting = false;
  for (auto _ : state) {
    // The tokens of the previous read, at first those of the counting read, are freed with the
    // clock stopped, so only Read is timed.
    state.PauseTiming();
    parser.FreeTokens();
    state.ResumeTiming();
    parser.Read(source);
    benchmark::DoNotOptimize(parser.TokenCount());
  }
  // Adds up characters, not the two bytes each takes in memory, which keeps the rate comparable
  // with LuacParse, whose file has one byte a character.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
  state.counters["tokens"] = parser.TokenCount();
  state.counters["bytes_per_token"] = bytesPerToken;
  state.SetComplexityN(static_cast<int64_t>(source.size()));
}
BENCHMARK(Tokenize)->Arg(1)->Arg(4)->Arg(20)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// luac5.4 -p on the same shape; skipped where lua5.4 is not installed.
void LuacParse(benchmark::State& state) {
  if (std::system("command -v luac5.4 >/dev/null 2>&1") != 0) {
    state.SkipWithError("luac5.4 not installed");
    for (auto _ : state) {
    }
    return;
  }
  const std::size_t chars = static_cast<std::size_t>(state.range(0)) << 20;
  const std::string source = Source(chars, LuaRoutine);
  // mkstemps overwrites the six X's in place, so this must be a writable array; the 4 passed to it
  // is the length of ".lua". The resulting name is then used for both the command and the removal.
  char path[] = "/tmp/quillary-bench-XXXXXX.lua";
  const int fd = mkstemps(path, 4);
  if (fd < 0 || write(fd, source.data(), source.size()) != static_cast<ssize_t>(source.size())) {
    state.SkipWithError("cannot write the Lua source");
    for (auto _ : state) {
    }
    return;
  }
  close(fd);
  const std::string command = std::string("luac5.4 -p ") + path;
  for (auto _ : state) {
    // The work happens in a child process, which this process's own CPU time would miss. Wall time
    // is therefore taken by hand and reported through SetIterationTime, which UseManualTime on the
    // registration requires. It includes starting the shell and luac.
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("luac5.4 failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::remove(path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(LuacParse)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
