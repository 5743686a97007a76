#include "scratcharena.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <utility>

namespace corekit {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kPage = size_t{4} << 10;
// Less is taken from the heap; from there on, faults on fresh pages would cost more than the run.
constexpr size_t kMapAtLeast = size_t{64} << 10;
// A thread keeps a mapping up to this size for its next computation; larger ones are unmapped.
// (Marking the kept pages free for the kernel to reclaim costs more than faulting them afresh.)
constexpr size_t kKeepAtMost = size_t{128} << 20;

// The mapping a thread's last computation left, unmapped when the thread ends.
struct KeptMapping {
  void* start = nullptr;
  size_t size = 0;
  KeptMapping() = default;
  KeptMapping(const KeptMapping&) = delete;
  KeptMapping& operator=(const KeptMapping&) = delete;
  void Release() {
    if (start) munmap(start, size);
    start = nullptr;
    size = 0;
  }
  ~KeptMapping() { Release(); }
};

thread_local KeptMapping kept;

}  // namespace

ScratchArena::ScratchArena(size_t bytes) {
  if (bytes < kMapAtLeast) {
    heap_.reset(new (std::nothrow) std::byte[bytes]);
    if (heap_) arena_.emplace(heap_.get(), bytes, std::pmr::new_delete_resource());
    else arena_.emplace(std::pmr::new_delete_resource());
    return;
  }
  // A large arena is one huge page more than asked, so that it can start on a huge-page boundary.
  const bool huge = bytes >= kHugePage;
  const size_t size = huge ? (bytes + 2 * kHugePage - 1) / kHugePage * kHugePage
                           : (bytes + kPage - 1) / kPage * kPage;
  void* p = nullptr;
  if (kept.size >= size) {
    // Its pages are still there: touching them again costs no fault.
    p = std::exchange(kept.start, nullptr);
    mapped_ = std::exchange(kept.size, 0);
  } else {
    p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
      arena_.emplace(std::pmr::new_delete_resource());
      return;
    }
    mapped_ = size;
  }
  mapping_ = p;
  const uintptr_t at = reinterpret_cast<uintptr_t>(p);
  const uintptr_t start = huge ? (at + kHugePage - 1) & ~(kHugePage - 1) : at;
  const size_t usable = mapped_ - (start - at);
  // Without huge pages the mapping still serves, page by page.
  if (huge) madvise(reinterpret_cast<void*>(start), usable, MADV_HUGEPAGE);
  arena_.emplace(reinterpret_cast<void*>(start), usable, std::pmr::new_delete_resource());
}

ScratchArena::~ScratchArena() {
  arena_.reset();
  if (!mapping_) return;
  if (mapped_ > kKeepAtMost || mapped_ <= kept.size) {
    munmap(mapping_, mapped_);
    return;
  }
  kept.Release();
  kept.start = mapping_;
  kept.size = mapped_;
}

}  // namespace corekit
