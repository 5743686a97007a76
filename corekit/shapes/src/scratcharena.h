// Scratch memory for one large computation, released in one piece when it ends. On this kind of
// machine the first touch of a fresh 4 KB page costs microseconds, so a run that fills megabytes
// would spend most of its time in page faults: a large arena is one anonymous mapping that asks
// for huge pages (2 MB a fault), and the thread keeps its last mapping of up to 128 MB, pages and
// all, for its next computation. A small arena is one block of the heap.
#pragma once

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <optional>

namespace corekit {

class ScratchArena {
 public:
  // bytes: what the computation will ask for at most; more is taken from the heap.
  explicit ScratchArena(size_t bytes);
  ~ScratchArena();
  ScratchArena(const ScratchArena&) = delete;
  ScratchArena& operator=(const ScratchArena&) = delete;

  std::pmr::memory_resource* Resource() { return &*arena_; }

 private:
  void* mapping_ = nullptr;
  size_t mapped_ = 0;
  std::unique_ptr<std::byte[]> heap_;
  std::optional<std::pmr::monotonic_buffer_resource> arena_;
};

}  // namespace corekit
