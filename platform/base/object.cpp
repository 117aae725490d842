#include "platform/base/object.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/base/ascii_fold.h"
#include "platform/base/exceptions.h"
#include "platform/base/strings.h"
#include "platform/base/sync.h"
#include "platform/classes/published.h"

namespace quillary {

const MetaClass& TObject::StaticClass() {
  static const MetaClass& meta =
      *new MetaClass(u"TObject", nullptr, []() -> TObject* { return new TObject(); });
  return meta;
}

MetaClass::MetaClass(String name, const MetaClass* parent, Factory factory, ComponentFactory componentFactory,
                     PublishProc publish)
    : FName(std::move(name)),
      FParent(parent),
      FFactory(factory),
      FComponentFactory(componentFactory),
      FPublish(publish) {}

MetaClass::~MetaClass() = default;

TComponent* MetaClass::Create(TComponent* aOwner) const {
  if (!FComponentFactory) throw EAbstractError(SysConst::SNoCreate, {FName});
  return FComponentFactory(aOwner);
}

const TPublishedTable& MetaClass::Published() const {
  std::call_once(FPublishedOnce, [this] {
    auto table = std::make_unique<TPublishedTable>();
    if (FParent) *table = FParent->Published();
    table->OwnCount = 0;
    if (FPublish) {
      size_t before = table->Properties.size();
      FPublish(*table);
      table->OwnCount = table->Properties.size() - before;
    }
    FPublished = std::move(table);
  });
  return *FPublished;
}

bool MetaClass::InheritsFrom(const MetaClass& aClass) const {
  for (const MetaClass* c = this; c; c = c->FParent)
    if (c == &aClass) return true;
  return false;
}

TObject* MetaClass::Create() const {
  if (!FFactory) throw EAbstractError(SysConst::SNoCreate, {FName});
  return FFactory();
}

namespace {

// An open-addressing set of addresses: inserting and erasing cost no allocation once the table has
// grown, so making a short-lived object stays as cheap as its own storage.
class AddressSet {
 public:
  void Insert(std::uintptr_t aKey) {
    if ((FUsed + FTombstones + 1) * 2 > FSlots.size()) Rehash(FUsed * 4 + 64);
    size_t i = Find(aKey, true);
    if (FSlots[i] == aKey) return;
    if (FSlots[i] == kTombstone) --FTombstones;
    FSlots[i] = aKey;
    ++FUsed;
  }
  void Erase(std::uintptr_t aKey) {
    if (FSlots.empty()) return;
    size_t i = Find(aKey, false);
    if (FSlots[i] != aKey) return;
    FSlots[i] = kTombstone;
    --FUsed;
    ++FTombstones;
  }
  bool Contains(std::uintptr_t aKey) const { return !FSlots.empty() && FSlots[Find(aKey, false)] == aKey; }

 private:
  static constexpr std::uintptr_t kEmpty = 0;
  static constexpr std::uintptr_t kTombstone = 1;  // no object lives at address 1

  // Where aKey's probe path starts. The low bits of a product depend only on the low bits of the
  // key, and objects made one after another lie a fixed stride apart, so the high half is folded
  // in: without it such objects start on a fraction of the slots and probe far.
  static size_t Home(std::uintptr_t aKey) {
    const std::uint64_t h = static_cast<std::uint64_t>(aKey >> 4) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h ^ h >> 32);
  }

  // The slot holding aKey, else the first free one on its probe path (a tombstone when aForInsert).
  size_t Find(std::uintptr_t aKey, bool aForInsert) const {
    const size_t mask = FSlots.size() - 1;
    size_t i = Home(aKey) & mask;
    size_t firstTombstone = SIZE_MAX;
    for (;; i = (i + 1) & mask) {
      const std::uintptr_t slot = FSlots[i];
      if (slot == aKey) return i;
      if (slot == kEmpty) return aForInsert && firstTombstone != SIZE_MAX ? firstTombstone : i;
      if (slot == kTombstone && firstTombstone == SIZE_MAX) firstTombstone = i;
    }
  }
  void Rehash(size_t aMinSlots) {
    size_t size = 64;
    while (size < aMinSlots) size *= 2;
    std::vector<std::uintptr_t> old = std::move(FSlots);
    FSlots.assign(size, kEmpty);
    FTombstones = 0;
    for (std::uintptr_t key : old)
      if (key != kEmpty && key != kTombstone) FSlots[Find(key, true)] = key;
  }

  std::vector<std::uintptr_t> FSlots;
  size_t FUsed = 0;
  size_t FTombstones = 0;
};

// A lock held for a few instructions only: cheaper than a mutex when, as here, it is nearly never
// contended.
class SpinLock {
 public:
  void lock() {
    while (FFlag.test_and_set(std::memory_order_acquire))
      while (FFlag.test(std::memory_order_relaxed)) std::this_thread::yield();
  }
  void unlock() { FFlag.clear(std::memory_order_release); }

 private:
  std::atomic_flag FFlag;
};

// Sharded so that threads making objects side by side seldom meet on one lock.
class LiveObjects {
 public:
  void Insert(const void* aObject) {
    Shard& s = For(aObject);
    std::lock_guard guard(s.Lock);
    s.Objects.Insert(reinterpret_cast<std::uintptr_t>(aObject));
  }
  void Erase(const void* aObject) {
    Shard& s = For(aObject);
    std::lock_guard guard(s.Lock);
    s.Objects.Erase(reinterpret_cast<std::uintptr_t>(aObject));
  }
  bool Contains(const void* aObject) {
    Shard& s = For(aObject);
    std::lock_guard guard(s.Lock);
    return s.Objects.Contains(reinterpret_cast<std::uintptr_t>(aObject));
  }

 private:
  struct Shard {
    SpinLock Lock;
    AddressSet Objects;
  };
  Shard& For(const void* aObject) {
    auto bits = reinterpret_cast<std::uintptr_t>(aObject);
    return FShards[(bits >> 4 ^ bits >> 10) % FShards.size()];
  }
  std::array<Shard, 16> FShards;
};

// Never destroyed: objects made or freed while the process shuts down still find it.
LiveObjects& Live() {
  static LiveObjects* live = new LiveObjects();
  return *live;
}

}  // namespace

namespace {
// The block whose object is being built out of the live set, the object just built so, and the
// object being destroyed whose class kept it out. One of each per thread suffices: each is set
// and taken within one construction or destruction. Initial-exec: they are touched for every object.
__attribute__((tls_model("initial-exec"))) thread_local const void* tKeepOut = nullptr;
__attribute__((tls_model("initial-exec"))) thread_local const TObject* tKeptOut = nullptr;
__attribute__((tls_model("initial-exec"))) thread_local const TObject* tLeaveAlone = nullptr;

bool TakeKeepOut(const TObject* aObject) {
  if (tKeepOut != aObject) return false;
  tKeepOut = nullptr;
  tKeptOut = aObject;
  return true;
}
}  // namespace

TObject::TObject() {
  if (!TakeKeepOut(this)) Live().Insert(this);
}

TObject::TObject(const TObject&) {
  if (!TakeKeepOut(this)) Live().Insert(this);
}

TObject::~TObject() {
  if (tLeaveAlone == this) {
    tLeaveAlone = nullptr;
    return;
  }
  Live().Erase(this);
}

void TObject::KeepOutOfLiveSet(const void* aBlock) noexcept {
  tKeepOut = aBlock;
}

bool TObject::KeptOutOfLiveSet() const noexcept {
  if (tKeptOut != this) return false;
  tKeptOut = nullptr;
  return true;
}

void TObject::LeaveLiveSetAlone() const noexcept {
  tLeaveAlone = this;
}

bool IsLiveObject(const void* aObject) {
  return aObject && Live().Contains(aObject);
}

void TObject::Free() {
  std::exception_ptr failure;
  try {
    BeforeDestruction();
  } catch (...) {
    failure = std::current_exception();
  }
  delete this;
  if (failure) std::rethrow_exception(failure);
}

void RaiseInvalidCast() {
  throw EInvalidCast(String(SysConst::SInvalidCast));
}

namespace {

struct ClassRegistry {
  TCriticalSection lock;
  // Hashed with ASCII letters folded: the type-name test of every script identifier asks here.
  std::unordered_map<String, const MetaClass*, TAsciiFoldHash, TAsciiFoldEqual> byName;
};

ClassRegistry& Registry() {
  static ClassRegistry* registry = new ClassRegistry();  // outlives every library's shut-down
  return *registry;
}

}  // namespace

void RegisterClass(const MetaClass& aClass) {
  auto& r = Registry();
  TCriticalSectionLock guard(r.lock);
  auto it = r.byName.find(std::u16string_view(aClass.ClassName()));
  if (it != r.byName.end()) {
    if (it->second == &aClass) return;
    throw EFilerError(SysConst::SDuplicateClass, {aClass.ClassName()});
  }
  r.byName.emplace(aClass.ClassName(), &aClass);
}

void RegisterClasses(std::initializer_list<const MetaClass*> aClasses) {
  for (auto* c : aClasses) RegisterClass(*c);
}

void UnRegisterClass(const MetaClass& aClass) {
  auto& r = Registry();
  TCriticalSectionLock guard(r.lock);
  auto it = r.byName.find(std::u16string_view(aClass.ClassName()));
  if (it != r.byName.end() && it->second == &aClass) r.byName.erase(it);
}

TClass GetClass(std::u16string_view aClassName) {
  auto& r = Registry();
  TCriticalSectionLock guard(r.lock);
  auto it = r.byName.find(aClassName);
  return it == r.byName.end() ? nullptr : it->second;
}

const MetaClass& FindClass(std::u16string_view aClassName) {
  if (TClass c = GetClass(aClassName)) return *c;
  throw EClassNotFound(SysConst::SClassNotFound, {String(aClassName)});
}

}  // namespace quillary
