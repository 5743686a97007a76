#include "scratcharena.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace corekit {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// Less than a huge page is taken from the heap.
constexpr size_t kMapAtLeast = kHugePage;

}  // namespace

ScratchArena::ScratchArena(size_t bytes) {
  if (bytes < kMapAtLeast) {
    heap_.reset(new (std::nothrow) std::byte[bytes]);
    if (heap_) arena_.emplace(heap_.get(), bytes, std::pmr::new_delete_resource());
    else arena_.emplace(std::pmr::new_delete_resource());
    return;
  }
  // One huge page more than asked, so that the arena can start on a huge-page boundary.
  const size_t size = (bytes + 2 * kHugePage - 1) / kHugePage * kHugePage;
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) {
    arena_.emplace(std::pmr::new_delete_resource());
    return;
  }
  mapping_ = p;
  mapped_ = size;
  const auto start = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
  const size_t usable = size - (start - reinterpret_cast<uintptr_t>(p));
  // Without huge pages the mapping still serves, page by page.
  madvise(reinterpret_cast<void*>(start), usable, MADV_HUGEPAGE);
  arena_.emplace(reinterpret_cast<void*>(start), usable, std::pmr::new_delete_resource());
}

ScratchArena::~ScratchArena() {
  arena_.reset();
  if (mapping_) munmap(mapping_, mapped_);
}

}  // namespace corekit
