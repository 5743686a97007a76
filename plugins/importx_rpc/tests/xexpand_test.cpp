// A compressed DirectX file says how large it expands: a small file that claims hundreds of
// megabytes gets room only for what its blocks can yield, and fails when they end early.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "importx_rpc/xmodel.h"

namespace {

// The largest single block this test program asked for since the last reset.
std::atomic<size_t> g_largest{0};

}  // namespace

void* operator new(size_t size) {
  size_t seen = g_largest.load(std::memory_order_relaxed);
  while (size > seen && !g_largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

const char* kText =
    "xof 0303txt 0032\n"
    "Mesh quad {\n"
    " 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;\n"
    " 1; 4;0,1,2,3;;\n"
    "}\n";

// The text file above compressed in one block, claiming to expand to `claimed` bytes (16 of them
// the header's).
std::string Compressed(uint32_t claimed) {
  const std::string body = std::string(kText).substr(16);
  std::string packed(compressBound(body.size()) + 16, '\0');
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  z.avail_in = static_cast<uInt>(body.size());
  z.next_out = reinterpret_cast<Bytef*>(packed.data());
  z.avail_out = static_cast<uInt>(packed.size());
  deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  deflateEnd(&z);
  std::string file = "xof 0303tzip0032";
  auto put = [&file](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) file += static_cast<char>(v >> (8 * i) & 0xFF);
  };
  put(claimed, 4);
  put(static_cast<uint32_t>(body.size()), 2);
  put(static_cast<uint32_t>(packed.size() + 2), 2);
  return file + "CK" + packed;
}

bool Read(const std::string& bytes) {
  XModel model;
  return ReadXModel(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), model);
}

TEST(XExpand, ATrueSizeReads) {
  EXPECT_TRUE(Read(Compressed(static_cast<uint32_t>(std::string(kText).size()))));
}

TEST(XExpand, AClaimBeyondTheBlocksTakesNoRoomForItAndFails) {
  for (const uint32_t claimed : {uint32_t{134} << 20, uint32_t{256} << 20}) {
    SCOPED_TRACE(claimed);
    const std::string file = Compressed(claimed);
    g_largest = 0;
    EXPECT_FALSE(Read(file));
    EXPECT_LE(g_largest.load(), file.size() * 1032) << "room made for " << g_largest.load() << " bytes";
  }
}

}  // namespace
