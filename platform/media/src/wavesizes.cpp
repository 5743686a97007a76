#include "wavesizes.h"

#include <cstring>

namespace platform::media {
namespace {

constexpr std::size_t kChunkHead = 8;  // four letters and a little-endian size
constexpr std::size_t kRiffHead = 12;  // "RIFF", its size and "WAVE"
// Where the format chunk's fields lie in its body, and the least body that holds them.
constexpr std::size_t kChannelsAt = 2, kRateAt = 4, kBitsAt = 14, kFormatBody = 16;
// An extensible format chunk names its coding in the first two bytes of a GUID.
constexpr std::uint16_t kExtensible = 0xFFFE;
constexpr std::size_t kSubFormatAt = 24, kExtensibleBody = 40;

std::uint32_t LittleEndian(const std::vector<char>& bytes, std::size_t at, int n) {
  std::uint32_t value = 0;
  for (int i = n - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

void SetSizeAt(std::vector<char>& bytes, std::size_t at, std::uint64_t size) {
  if (size > UINT32_MAX) size = UINT32_MAX;
  for (int i = 0; i < 4; ++i) bytes[at + 4 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
}

bool NamedAt(const std::vector<char>& bytes, std::size_t at, const char* name) {
  return std::memcmp(bytes.data() + at, name, 4) == 0;
}

}  // namespace

WaveLayout ClampWaveSizes(std::vector<char>& bytes) {
  WaveLayout wave;
  if (bytes.size() < kRiffHead || !NamedAt(bytes, 0, "RIFF") || !NamedAt(bytes, 8, "WAVE")) return wave;
  wave.isWave = true;
  const std::uint64_t total = bytes.size();
  if (LittleEndian(bytes, 4, 4) > total - kChunkHead) SetSizeAt(bytes, 0, total - kChunkHead);
  bool format = false, data = false;
  for (std::size_t at = kRiffHead; at + kChunkHead <= total;) {
    const std::uint64_t held = total - at - kChunkHead;
    std::uint64_t size = LittleEndian(bytes, at + 4, 4);
    if (size > held) {
      SetSizeAt(bytes, at, held);
      size = held;
    }
    const std::size_t body = at + kChunkHead;
    // The decoder takes the first format chunk and the first data chunk, whatever follows them.
    if (NamedAt(bytes, at, "fmt ") && size >= kFormatBody && !format && !data) {
      format = true;
      wave.format = static_cast<std::uint16_t>(LittleEndian(bytes, body, 2));
      if (wave.format == kExtensible && size >= kExtensibleBody)
        wave.format = static_cast<std::uint16_t>(LittleEndian(bytes, body + kSubFormatAt, 2));
      wave.channels = static_cast<std::uint16_t>(LittleEndian(bytes, body + kChannelsAt, 2));
      wave.rate = LittleEndian(bytes, body + kRateAt, 4);
      wave.bits = static_cast<std::uint16_t>(LittleEndian(bytes, body + kBitsAt, 2));
    } else if (NamedAt(bytes, at, "data") && !data) {
      data = true;
      wave.dataBytes = size;
    }
    at = body + size + (size & 1);  // chunks of odd size are padded to even
  }
  return wave;
}

}  // namespace platform::media
