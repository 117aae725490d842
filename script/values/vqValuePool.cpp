/*
 * Recycles small blocks through singly linked free lists, one per size class, in thread-local
 * storage. A free pushes the block onto its class's list and the next allocation of that class
 * pops it, last in first out; oversized requests and full lists go to the heap. vqPoolFree must
 * get the size given to vqPoolAllocate, since the class is derived from it.
 */
#include "script/values/vqValuePool.h"

#include <array>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QUILLARY_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QUILLARY_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define QUILLARY_POISON(p, n) ((void)(p), (void)(n))
#define QUILLARY_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace quillary {

namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = 16;  // blocks up to 256 bytes are pooled
// A bound on what one thread keeps per size class after a burst of temporaries.
constexpr std::size_t kMaxCached = 4096;

// The link lives in the freed block itself, so caching costs no extra memory.
struct TFreeBlock {
  TFreeBlock* Next;
};

struct TPool {
  std::array<TFreeBlock*, kClasses> Heads{};
  std::array<std::size_t, kClasses> Counts{};
  ~TPool();
};

// Initial-exec: the pool is touched on every temporary, and the general TLS model costs a call.
#define QUILLARY_FAST_TLS __attribute__((tls_model("initial-exec")))
// A separate plain flag with no destructor, so it can still be read after tPool is destroyed and
// sends late frees in thread shutdown to the heap.
QUILLARY_FAST_TLS thread_local bool tPoolGone = false;
QUILLARY_FAST_TLS thread_local TPool tPool;

TPool::~TPool() {
  for (std::size_t c = 0; c < kClasses; ++c) {
    while (TFreeBlock* block = Heads[c]) {
      QUILLARY_UNPOISON(block, (c + 1) * kGrain);
      Heads[c] = block->Next;
      ::operator delete(block);
    }
  }
  tPoolGone = true;
}

// Sizes 1 to 16 give class 0, 17 to 32 class 1, 256 class 15. Size 0 wraps to a huge number and so
// counts as unpooled.
std::size_t ClassOf(std::size_t aSize) {
  return (aSize + kGrain - 1) / kGrain - 1;
}

}  // namespace

void* vqPoolAllocate(std::size_t aSize) {
  const std::size_t c = ClassOf(aSize);
  if (c >= kClasses || tPoolGone) return ::operator new(aSize);
  TPool& pool = tPool;
  if (TFreeBlock* block = pool.Heads[c]) {
    // Must precede the read of Next, which lies in the poisoned block.
    QUILLARY_UNPOISON(block, (c + 1) * kGrain);
    pool.Heads[c] = block->Next;
    --pool.Counts[c];
    return block;
  }
  // Asks for the whole class size, 32 bytes for a request of 20, so the block can later serve any
  // size of its class.
  return ::operator new((c + 1) * kGrain);
}

void vqPoolFree(void* aBlock, std::size_t aSize) noexcept {
  if (!aBlock) return;
  const std::size_t c = ClassOf(aSize);
  if (c >= kClasses || tPoolGone || tPool.Counts[c] >= kMaxCached) {
    ::operator delete(aBlock);
    return;
  }
  TPool& pool = tPool;
  auto* block = static_cast<TFreeBlock*>(aBlock);
  block->Next = pool.Heads[c];
  pool.Heads[c] = block;
  ++pool.Counts[c];
  // Poisoned last, after the link is written; a stale use of the node is then reported under
  // AddressSanitizer.
  QUILLARY_POISON(block, (c + 1) * kGrain);
}

}  // namespace quillary
