#include "wavesizes.h"

#include <cstdint>
#include <cstring>

namespace platform::media {
namespace {

constexpr std::size_t kChunkHead = 8;  // four letters and a little-endian size
constexpr std::size_t kRiffHead = 12;  // "RIFF", its size and "WAVE"

std::uint32_t SizeAt(const std::vector<char>& bytes, std::size_t at) {
  std::uint32_t size = 0;
  for (int i = 3; i >= 0; --i) size = (size << 8) | static_cast<unsigned char>(bytes[at + 4 + i]);
  return size;
}

void SetSizeAt(std::vector<char>& bytes, std::size_t at, std::uint64_t size) {
  if (size > UINT32_MAX) size = UINT32_MAX;
  for (int i = 0; i < 4; ++i) bytes[at + 4 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
}

bool NamedAt(const std::vector<char>& bytes, std::size_t at, const char* name) {
  return std::memcmp(bytes.data() + at, name, 4) == 0;
}

}  // namespace

void ClampWaveSizes(std::vector<char>& bytes) {
  if (bytes.size() < kRiffHead || !NamedAt(bytes, 0, "RIFF") || !NamedAt(bytes, 8, "WAVE")) return;
  const std::uint64_t total = bytes.size();
  if (SizeAt(bytes, 0) > total - kChunkHead) SetSizeAt(bytes, 0, total - kChunkHead);
  for (std::size_t at = kRiffHead; at + kChunkHead <= total;) {
    const std::uint64_t held = total - at - kChunkHead;
    const std::uint64_t size = SizeAt(bytes, at);
    if (size > held) {
      SetSizeAt(bytes, at, held);
      return;
    }
    at += kChunkHead + size + (size & 1);  // chunks of odd size are padded to even
  }
}

}  // namespace platform::media
