#include "scratcharena.h"

#include <sys/mman.h>

#include <algorithm>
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
// MADV_POPULATE_WRITE (Linux 5.14), which older headers lack; older kernels refuse it, and the
// pages are then faulted in as they are touched.
constexpr int kPopulateWrite = 23;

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
  const bool reused = kept.size >= size;
  if (reused) {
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
  // A huge page costs one fault for 2 MB; the pages of a reused mapping are there already.
  if (!huge && !reused) handedEnd_ = faultedEnd_ = static_cast<std::byte*>(p);
  arena_.emplace(reinterpret_cast<void*>(start), usable, std::pmr::new_delete_resource());
}

void* ScratchArena::Handed::do_allocate(size_t bytes, size_t alignment) {
  std::byte* p = static_cast<std::byte*>(owner_->arena_->allocate(bytes, alignment));
  std::byte* const mapping = static_cast<std::byte*>(owner_->mapping_);
  if (owner_->handedEnd_ && p >= mapping && p + bytes <= mapping + owner_->mapped_)
    owner_->handedEnd_ = std::max(owner_->handedEnd_, p + bytes);
  return p;
}

void ScratchArena::Prefault() {
  if (!handedEnd_ || handedEnd_ <= faultedEnd_) return;
  // From the first page not faulted in whole to the end of the page the last byte handed out is on.
  const auto first = reinterpret_cast<uintptr_t>(faultedEnd_) & ~(kPage - 1);
  const auto end = (reinterpret_cast<uintptr_t>(handedEnd_) + kPage - 1) & ~(kPage - 1);
  madvise(reinterpret_cast<void*>(first), end - first, kPopulateWrite);
  faultedEnd_ = reinterpret_cast<std::byte*>(end);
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
