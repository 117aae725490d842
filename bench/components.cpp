// Components at scale: building, streaming, loading and freeing a tree of components (every node
// owns its children and streams them as its own), and one owner with many named components.
// Each benchmark reports its growth over 10^4, 10^5 and 10^6 components.
#include <benchmark/benchmark.h>

#include <deque>
#include <string>

#include "core/kwComm.h"
#include "platform/platform.h"

using namespace quillary;

namespace {

// A node that owns its children and writes them as its own children, so a stream keeps the tree.
class TBenchNode : public TComponent {
  QUILLARY_CLASS(TBenchNode, TComponent)
 public:
  explicit TBenchNode(TComponent* aOwner) : TComponent(aOwner) {}
  void GetChildren(TGetChildProc Proc, TComponent* Root) override {
    for (Integer i = 0; i < ComponentCount(); ++i) Proc(Components(i));
  }
  TComponent* GetChildOwner() override { return this; }
};

// A component that acts on notices, as report objects do: every sibling must be told of every
// insertion and removal, so one owner with n of them costs n^2 notices.
class TBenchListener : public TComponent {
  QUILLARY_CLASS(TBenchListener, TComponent)
 public:
  using TComponent::TComponent;
  int Heard = 0;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    ++Heard;
    TComponent::Notification(AComponent, Operation);
  }
};

constexpr int kFanOut = 10;

// A tree of aCount nodes under a new root, ten children a node, breadth first.
TComponent* BuildTree(int aCount) {
  auto* root = NewObject<TBenchNode>(nullptr);
  std::deque<TComponent*> open{root};
  for (int made = 0; made < aCount;) {
    TComponent* parent = open.front();
    open.pop_front();
    for (int k = 0; k < kFanOut && made < aCount; ++k, ++made) {
      auto* child = NewObject<TBenchNode>(parent);
      child->SetName(u"N" + IntToStr(k));
      open.push_back(child);
    }
  }
  return root;
}

TBytes Write(TComponent* aRoot) {
  TMemoryStream stream;
  {
    TWriter writer(&stream, 4096);
    writer.WriteRootComponent(aRoot);
  }
  return stream.Bytes();
}

TComponent* Read(const TBytes& aBytes) {
  TMemoryStream stream;
  stream.WriteBuffer(aBytes.data(), static_cast<Int64>(aBytes.size()));
  stream.SetPosition(0);
  TReader reader(&stream, 4096);
  return reader.ReadRootComponent(nullptr);
}

void Register() {
  static const bool once = (RegisterClass(TBenchNode::StaticClass()), true);
  (void)once;
}

void TreeBuild(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TComponent* root = BuildTree(count);
    state.PauseTiming();
    root->Free();
    state.ResumeTiming();
  }
  state.SetComplexityN(count);
}

void TreeFree(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    TComponent* root = BuildTree(count);
    state.ResumeTiming();
    root->Free();
  }
  state.SetComplexityN(count);
}

void TreeStream(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TComponent* root = BuildTree(count);
  size_t bytes = 0;
  for (auto _ : state) bytes = Write(root).size();
  root->Free();
  state.counters["stream_bytes"] = static_cast<double>(bytes);
  state.SetComplexityN(count);
}

void TreeLoad(benchmark::State& state) {
  Register();
  const int count = static_cast<int>(state.range(0));
  TComponent* tree = BuildTree(count);
  const TBytes bytes = Write(tree);
  tree->Free();
  for (auto _ : state) {
    TComponent* root = Read(bytes);
    state.PauseTiming();
    root->Free();
    state.ResumeTiming();
  }
  state.SetComplexityN(count);
}

// One owner with many named components: every insertion checks the name and tells the others.
void FlatBuild(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto* owner = NewObject<TBenchNode>(nullptr);
    for (int i = 0; i < count; ++i) NewObject<TComponent>(owner)->SetName(u"Item" + IntToStr(i));
    state.PauseTiming();
    owner->Free();
    state.ResumeTiming();
  }
  state.SetComplexityN(count);
}

void FlatBuildListening(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto* owner = NewObject<TBenchNode>(nullptr);
    for (int i = 0; i < count; ++i) NewObject<TBenchListener>(owner)->SetName(u"Item" + IntToStr(i));
    state.PauseTiming();
    owner->Free();
    state.ResumeTiming();
  }
  state.SetComplexityN(count);
}

void FlatLoad(benchmark::State& state) {
  Register();
  const int count = static_cast<int>(state.range(0));
  auto* owner = NewObject<TBenchNode>(nullptr);
  for (int i = 0; i < count; ++i) NewObject<TBenchNode>(owner)->SetName(u"Item" + IntToStr(i));
  const TBytes bytes = Write(owner);
  owner->Free();
  for (auto _ : state) {
    TComponent* root = Read(bytes);
    state.PauseTiming();
    root->Free();
    state.ResumeTiming();
  }
  state.SetComplexityN(count);
}

void FlatFree(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto* owner = NewObject<TBenchNode>(nullptr);
    for (int i = 0; i < count; ++i) NewObject<TComponent>(owner)->SetName(u"Item" + IntToStr(i));
    state.ResumeTiming();
    owner->Free();
  }
  state.SetComplexityN(count);
}

// One communicator linked with many (a report and its objects): the objects are freed, each
// telling the hub, then the hub.
void HubLinksFree(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto* hub = NewObject<TkwCommunicator>(nullptr);
    auto* owner = NewObject<TBenchNode>(nullptr);
    for (int i = 0; i < count; ++i) {
      auto* c = NewObject<TkwCommunicator>(owner);
      hub->AddNotify(c);
      hub->AddEventNotify(c);
    }
    state.ResumeTiming();
    owner->Free();
    hub->Free();
  }
  state.SetComplexityN(count);
}

void HubLinksBuild(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto* hub = NewObject<TkwCommunicator>(nullptr);
    auto* owner = NewObject<TBenchNode>(nullptr);
    for (int i = 0; i < count; ++i) {
      auto* c = NewObject<TkwCommunicator>(owner);
      hub->AddNotify(c);
      hub->AddEventNotify(c);
    }
    state.PauseTiming();
    owner->Free();
    hub->Free();
    state.ResumeTiming();
  }
  state.SetComplexityN(count);
}

}  // namespace

#define TREE_SIZES ->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity()
BENCHMARK(TreeBuild) TREE_SIZES;
BENCHMARK(TreeFree) TREE_SIZES;
BENCHMARK(TreeStream) TREE_SIZES;
BENCHMARK(TreeLoad) TREE_SIZES;
#define FLAT_SIZES ->Arg(3000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Complexity()
BENCHMARK(FlatBuild) FLAT_SIZES;
BENCHMARK(FlatBuildListening) FLAT_SIZES;
BENCHMARK(FlatLoad) FLAT_SIZES;
BENCHMARK(FlatFree) FLAT_SIZES;
BENCHMARK(HubLinksBuild) FLAT_SIZES;
BENCHMARK(HubLinksFree) FLAT_SIZES;
