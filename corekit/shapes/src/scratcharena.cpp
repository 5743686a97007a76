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
// From here on an arena asks for huge pages. One huge page costs about as much as twenty small
// ones here (its clearing is most of that), so even a run of a few hundred kilobytes gains; where
// small faults are cheap, the clearing of 2 MB stays a few tens of microseconds. On a machine whose
// memory was just churned the kernel may first gather one (a few milliseconds, now and then).
constexpr size_t kHugeFrom = size_t{256} << 10;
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
    if (heap_) next_ = heap_.get(), end_ = next_ + bytes;
    return;
  }
  // A large arena is one huge page more than asked, so that it can start on a huge-page boundary.
  const bool huge = bytes >= kHugeFrom;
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
    if (p == MAP_FAILED) return;  // everything comes from the heap
    mapped_ = size;
  }
  mapping_ = p;
  const uintptr_t at = reinterpret_cast<uintptr_t>(p);
  const uintptr_t start = huge ? (at + kHugePage - 1) & ~(kHugePage - 1) : at;
  const size_t usable = mapped_ - (start - at);
  // Without huge pages the mapping still serves, page by page.
  if (huge) madvise(reinterpret_cast<void*>(start), usable, MADV_HUGEPAGE);
  // The pages of a reused mapping are there already; Prefault brings a fresh one's in, a huge
  // page with its first fault or small pages in one call where there are no huge pages.
  if (!reused) faultedEnd_ = reinterpret_cast<std::byte*>(start);
  next_ = reinterpret_cast<std::byte*>(start);
  end_ = next_ + usable;
}

void* ScratchArena::TakeFromHeap(size_t bytes, size_t alignment) {
  // Room for the alignment too: the heap aligns only to the fundamental alignment.
  auto& block = overflow_.emplace_back(new std::byte[std::max<size_t>(bytes, 1) + alignment - 1]);
  const auto p = reinterpret_cast<uintptr_t>(block.get());
  return reinterpret_cast<void*>((p + alignment - 1) & ~(uintptr_t{alignment} - 1));
}

void ScratchArena::Prefault() {
  if (!faultedEnd_ || next_ <= faultedEnd_) return;
  // From the first page not faulted in whole to the end of the page the last byte handed out is on.
  const auto first = reinterpret_cast<uintptr_t>(faultedEnd_) & ~(kPage - 1);
  const auto end = (reinterpret_cast<uintptr_t>(next_) + kPage - 1) & ~(kPage - 1);
  madvise(reinterpret_cast<void*>(first), end - first, kPopulateWrite);
  faultedEnd_ = reinterpret_cast<std::byte*>(end);
}

ScratchArena::~ScratchArena() {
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
