#include "../src/scratcharena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using corekit::ArenaVector;
using corekit::ScratchArena;

struct Taken {
  std::byte* p;
  size_t bytes;
};

// Takes pieces of several sizes and alignments, `bound` bytes' worth and as much again past it,
// writes each whole and checks that no two overlap and that each is aligned as asked.
void TakeAndCheck(ScratchArena& arena, size_t bound) {
  constexpr size_t kAlignments[] = {1, 4, 8, 16, 64, 4096};
  std::vector<Taken> taken;
  size_t total = 0;
  for (size_t i = 0; total < 2 * bound + 1; ++i) {
    const size_t alignment = kAlignments[i % std::size(kAlignments)];
    const size_t bytes = 1 + (i * 7919) % (bound / 4 + 1);
    auto* p = static_cast<std::byte*>(arena.Take(bytes, alignment));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u) << "take " << i;
    std::memset(p, static_cast<int>(i & 0xFF), bytes);
    taken.push_back({p, bytes});
    total += bytes;
    if (i % 8 == 7) arena.Prefault();
  }
  for (size_t i = 0; i < taken.size(); ++i) {
    const Taken& t = taken[i];
    for (size_t b = 0; b < t.bytes; b += 97) ASSERT_EQ(t.p[b], static_cast<std::byte>(i & 0xFF));
    ASSERT_EQ(t.p[t.bytes - 1], static_cast<std::byte>(i & 0xFF));
  }
}

// A heap block, a mapping of small pages and one of huge pages; each serves what it was sized for
// and what goes past that, and a thread's next arena of the same size reuses the last mapping.
TEST(ScratchArena, HandsOutAlignedMemoryThatNoOtherTakeShares) {
  for (size_t bound : {size_t{1} << 10, size_t{100} << 10, size_t{1} << 20, size_t{3} << 20}) {
    SCOPED_TRACE(bound);
    for (int round = 0; round < 2; ++round) {
      ScratchArena arena(bound);
      TakeAndCheck(arena, bound);
    }
  }
}

TEST(ScratchArena, ContainersGrowPastWhatWasReserved) {
  ScratchArena arena(64);
  ArenaVector<int64_t> values{&arena};
  values.reserve(4);
  for (int64_t i = 0; i < 10000; ++i) values.push_back(i * i);
  for (int64_t i = 0; i < 10000; ++i) ASSERT_EQ(values[static_cast<size_t>(i)], i * i);
}

}  // namespace
