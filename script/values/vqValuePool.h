// Pooled storage of value nodes: blocks are kept per size class and per thread, so that making and
// freeing temporaries in the steady state asks nothing of the general-purpose heap. A block freed
// on another thread joins that thread's pool; cached blocks go back to the heap when the thread ends.
#pragma once

#include <cstddef>

namespace quillary {

void* vqPoolAllocate(std::size_t aSize);
void vqPoolFree(void* aBlock, std::size_t aSize) noexcept;

}  // namespace quillary
