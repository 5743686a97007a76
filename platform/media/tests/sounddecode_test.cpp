#include "sounddecode.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "soundplan.h"
#include "wavesizes.h"

namespace {

using platform::media::DecodeForDevice;
using platform::media::DeviceFormat;
using platform::media::DeviceSamples;
using platform::media::PlanSound;
using platform::media::SampleKind;
using platform::media::SoundPlan;

// What is held at once while a sound is decoded and converted, counted at SDL's allocator and at
// new and delete.
struct Counted {
  static inline bool on = false;
  static inline std::uint64_t now = 0, most = 0;
  static void Add(void* p) {
    if (!p || !on) return;
    now += malloc_usable_size(p);
    most = std::max(most, now);
  }
  static void Sub(void* p) {
    if (p && on) now -= malloc_usable_size(p);
  }
  static void* Malloc(size_t n) {
    void* p = malloc(n);
    Add(p);
    return p;
  }
  static void* Calloc(size_t n, size_t size) {
    void* p = calloc(n, size);
    Add(p);
    return p;
  }
  static void* Realloc(void* p, size_t n) {
    Sub(p);
    void* moved = realloc(p, n);
    Add(moved ? moved : p);
    return moved;
  }
  static void Free(void* p) {
    Sub(p);
    free(p);
  }
};

}  // namespace

void* operator new(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  Counted::Add(p);
  return p;
}
void operator delete(void* p) noexcept {
  Counted::Sub(p);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

std::string LittleEndian(std::uint32_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// A PCM wave file of dataBytes of zeros.
std::vector<char> Pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint32_t dataBytes) {
  const std::uint16_t block = static_cast<std::uint16_t>(channels * bits / 8);
  const std::string head = "RIFF" + LittleEndian(36 + dataBytes, 4) + "WAVEfmt " + LittleEndian(16, 4) +
                           LittleEndian(1, 2) + LittleEndian(channels, 2) + LittleEndian(rate, 4) +
                           LittleEndian(rate * block, 4) + LittleEndian(block, 2) + LittleEndian(bits, 2) + "data" +
                           LittleEndian(dataBytes, 4);
  std::vector<char> bytes(head.begin(), head.end());
  bytes.resize(head.size() + dataBytes);
  return bytes;
}

// Whatever a sound the plan admits declares, decoding and converting it for the device holds no
// more than the plan says (the allocator's own rounding aside).
TEST(SoundDecodeTest, DecodingHoldsNoMoreThanItsPlanSays) {
  constexpr std::uint64_t kRounding = 64 << 10;
  SDL_AudioSpec device{};
  device.freq = 44100;
  device.format = AUDIO_S16LSB;
  device.channels = 2;
  const DeviceFormat format{44100, 2, SampleKind::Signed16, 2};
  struct Case {
    const char* what;
    std::vector<char> wave;
  } cases[] = {
      {"a little CD-quality stereo", Pcm(2, 44100, 16, 1 << 20)},
      {"8-bit mono at 22,050 Hz", Pcm(1, 22050, 8, 1 << 20)},
      // The last frames the resampler holds back come out with silence after them, worth more
      // than a piece at these rates.
      {"1 KB of 8-bit mono at 4 Hz", Pcm(1, 4, 8, 1024)},
      {"64 bytes of 8-bit mono at 3 Hz", Pcm(1, 3, 8, 64)},
      // What the converter keeps of the last piece, as it came, is worth many of its frames.
      {"24-bit, eight channels at 4.19 MHz", Pcm(8, 4190000, 24, 1024)},
  };
  SDL_malloc_func oldMalloc;
  SDL_calloc_func oldCalloc;
  SDL_realloc_func oldRealloc;
  SDL_free_func oldFree;
  SDL_GetMemoryFunctions(&oldMalloc, &oldCalloc, &oldRealloc, &oldFree);
  SDL_SetMemoryFunctions(Counted::Malloc, Counted::Calloc, Counted::Realloc, Counted::Free);
  for (Case& c : cases) {
    const SoundPlan plan = PlanSound(platform::media::ClampWaveSizes(c.wave), c.wave.size(), format);
    ASSERT_TRUE(FitsTheBounds(plan)) << c.what;
    Counted::now = Counted::most = malloc_usable_size(c.wave.data());  // the file, read
    Counted::on = true;
    DeviceSamples samples;
    const bool decoded = DecodeForDevice(c.wave, plan, device, &samples);
    Counted::on = false;
    EXPECT_TRUE(decoded) << c.what << ": " << SDL_GetError();
    EXPECT_LE(Counted::most, plan.peakBytes + kRounding)
        << c.what << ": " << Counted::most / 1024 << " KiB held, " << plan.peakBytes / 1024 << " KiB planned";
  }
  SDL_SetMemoryFunctions(oldMalloc, oldCalloc, oldRealloc, oldFree);
}

}  // namespace
