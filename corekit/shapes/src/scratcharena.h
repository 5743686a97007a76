// Scratch memory for one large computation, released in one piece when it ends. On this kind of
// machine the first touch of a fresh 4 KB page costs tens of microseconds, so a run that fills
// megabytes would spend most of its time in page faults: a large arena is one anonymous mapping
// that asks for huge pages (2 MB a fault), and the thread keeps its last mapping of up to 128 MB,
// pages and all, for its next computation. A mapping of small pages can have the pages of what it
// has handed out faulted in with one call (Prefault), at a fraction of a fault's cost each. A small
// arena is one block of the heap.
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

  std::pmr::memory_resource* Resource() { return &handed_; }

  // Faults in the pages of a fresh mapping of small pages that hold what the arena has handed out
  // since the last call: for memory the computation is about to write whole.
  void Prefault();

 private:
  // The arena, keeping the end of what it has handed out.
  class Handed : public std::pmr::memory_resource {
   public:
    explicit Handed(ScratchArena* owner) : owner_(owner) {}

   private:
    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void*, size_t, size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
      return this == &other;
    }
    ScratchArena* owner_;
  };

  void* mapping_ = nullptr;
  size_t mapped_ = 0;
  std::unique_ptr<std::byte[]> heap_;
  std::optional<std::pmr::monotonic_buffer_resource> arena_;
  Handed handed_{this};
  // Within a fresh mapping of small pages: the end of what was handed out and of what is faulted
  // in; null elsewhere.
  std::byte* handedEnd_ = nullptr;
  std::byte* faultedEnd_ = nullptr;
};

}  // namespace corekit
