// Scratch memory for one large computation, released in one piece when it ends. On this kind of
// machine the first touch of a fresh 4 KB page costs tens of microseconds, so a run that fills
// hundreds of kilobytes would spend most of its time in page faults: a large arena is one anonymous
// mapping that asks for huge pages (2 MB a fault), and the thread keeps its last mapping of up to
// 128 MB, pages and all, for its next computation. The pages of what a fresh mapping has handed out
// can be faulted in with one call (Prefault): one fault for a huge page, or a fraction of a fault's
// cost for each small page where there are none. A small arena is one block of the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace corekit {

class ScratchArena {
 public:
  // bytes: what the computation will ask for at most; more is taken from the heap.
  explicit ScratchArena(size_t bytes);
  ~ScratchArena();
  ScratchArena(const ScratchArena&) = delete;
  ScratchArena& operator=(const ScratchArena&) = delete;

  // The next `bytes`, aligned to `alignment` (a power of two); freed when the arena ends. A bump of
  // a pointer, inline: a fresh process would otherwise fault in and bind code of its own for it.
  void* Take(size_t bytes, size_t alignment) {
    const auto at = (reinterpret_cast<uintptr_t>(next_) + alignment - 1) & ~(uintptr_t{alignment} - 1);
    const auto end = reinterpret_cast<uintptr_t>(end_);
    if (!next_ || at > end || bytes > end - at) return TakeFromHeap(bytes, alignment);
    next_ = reinterpret_cast<std::byte*>(at + bytes);
    return reinterpret_cast<void*>(at);
  }

  // Room for n values of T, not written.
  template <class T>
  T* TakeArray(size_t n) {
    return static_cast<T*>(Take(n * sizeof(T), alignof(T)));
  }

  // Faults in the pages of a fresh mapping that hold what the arena has handed out since the last
  // call: for memory the computation is about to write whole.
  void Prefault();

 private:
  // Once the region is used up.
  void* TakeFromHeap(size_t bytes, size_t alignment);

  void* mapping_ = nullptr;
  size_t mapped_ = 0;
  std::unique_ptr<std::byte[]> heap_;
  // The rest of the region not handed out yet.
  std::byte* next_ = nullptr;
  std::byte* end_ = nullptr;
  std::vector<std::unique_ptr<std::byte[]>> overflow_;  // what the region could not hold
  // Within a fresh mapping, the end of what is faulted in (what was handed out ends at next_);
  // null elsewhere.
  std::byte* faultedEnd_ = nullptr;
};

// The standard containers' allocator over an arena: it frees nothing before the arena ends.
template <class T>
class ArenaAllocator {
 public:
  using value_type = T;
  // Implicit, so that a container is made from its arena: `ArenaVector<int> v{arena};`.
  ArenaAllocator(ScratchArena* arena) : arena_(arena) {}  // NOLINT(google-explicit-constructor)
  template <class U>
  ArenaAllocator(const ArenaAllocator<U>& other) : arena_(other.Arena()) {}
  T* allocate(size_t n) { return arena_->TakeArray<T>(n); }
  void deallocate(T*, size_t) {}
  ScratchArena* Arena() const { return arena_; }
  template <class U>
  bool operator==(const ArenaAllocator<U>& other) const { return arena_ == other.Arena(); }

 private:
  ScratchArena* arena_;
};

template <class T>
using ArenaVector = std::vector<T, ArenaAllocator<T>>;

}  // namespace corekit
