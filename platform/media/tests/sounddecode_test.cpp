#include "sounddecode.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "flushsubnormals.h"
#include "soundplan.h"
#include "wavesizes.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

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

// SDL's allocator replaced by these functions while it lives.
class SdlAllocatorSwap {
 public:
  SdlAllocatorSwap(SDL_malloc_func m, SDL_calloc_func c, SDL_realloc_func r, SDL_free_func f) {
    SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
    SDL_SetMemoryFunctions(m, c, r, f);
  }
  ~SdlAllocatorSwap() { SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_); }
  SdlAllocatorSwap(const SdlAllocatorSwap&) = delete;
  SdlAllocatorSwap& operator=(const SdlAllocatorSwap&) = delete;

 private:
  SDL_malloc_func malloc_;
  SDL_calloc_func calloc_;
  SDL_realloc_func realloc_;
  SDL_free_func free_;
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
  const SdlAllocatorSwap counted(Counted::Malloc, Counted::Calloc, Counted::Realloc, Counted::Free);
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
}

#if defined(__SSE__)
// The floating-point control at each of SDL's allocations: whether every one had the flush bits.
struct ControlSeen {
  static inline int allocations = 0, flushed = 0;
  static void Note() {
    ++allocations;
    if ((_mm_getcsr() & platform::media::SubnormalsFlushed::kBits) == platform::media::SubnormalsFlushed::kBits)
      ++flushed;
  }
  static void* Malloc(size_t n) { return Note(), malloc(n); }
  static void* Calloc(size_t n, size_t size) { return Note(), calloc(n, size); }
  static void* Realloc(void* p, size_t n) { return Note(), realloc(p, n); }
  static void Free(void* p) { free(p); }
};

// A mono wave file of 32-bit floats.
std::vector<char> Floats(std::uint32_t rate, const std::vector<float>& samples) {
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 4);
  const std::string head = "RIFF" + LittleEndian(36 + dataBytes, 4) + "WAVEfmt " + LittleEndian(16, 4) +
                           LittleEndian(3, 2) + LittleEndian(1, 2) + LittleEndian(rate, 4) +
                           LittleEndian(rate * 4, 4) + LittleEndian(4, 2) + LittleEndian(32, 2) + "data" +
                           LittleEndian(dataBytes, 4);
  std::vector<char> bytes(head.begin(), head.end());
  bytes.resize(head.size() + dataBytes);
  std::memcpy(bytes.data() + head.size(), samples.data(), dataBytes);
  return bytes;
}

// Subnormal samples, which the resampler would take many times longer over than over silence, are
// decoded and converted with the flush bits held: what comes out is what silence in their place
// gives, beside the loud samples among them; and the caller's control (here its rounding) is as it
// was once the decoding is done.
TEST(SoundDecodeTest, SubnormalSamplesConvertAsSilenceAndTheCallersControlComesBack) {
  constexpr std::uint32_t kRate = 8000;  // resampled for the device
  SDL_AudioSpec device{};
  device.freq = 44100;
  device.format = AUDIO_S16LSB;
  device.channels = 2;
  const DeviceFormat format{44100, 2, SampleKind::Signed16, 2};
  std::vector<float> subnormal(4096), silent(4096);
  for (std::size_t i = 0; i < subnormal.size(); ++i) {
    const std::uint32_t bits = (static_cast<std::uint32_t>(i * 2654435761u) & 0x807FFFFFu) | 1u;
    const bool loud = i % 8 == 0;
    silent[i] = loud ? 0.5f * std::sin(static_cast<float>(i)) : 0.0f;
    if (loud)
      subnormal[i] = silent[i];
    else
      std::memcpy(&subnormal[i], &bits, 4);
  }
  const auto Decode = [&](std::vector<float> samples) {
    std::vector<char> wave = Floats(kRate, samples);
    const SoundPlan plan = PlanSound(platform::media::ClampWaveSizes(wave), wave.size(), format);
    DeviceSamples out;
    EXPECT_TRUE(FitsTheBounds(plan) && DecodeForDevice(wave, plan, device, &out)) << SDL_GetError();
    return out.data ? std::vector<Uint8>(out.data.get(), out.data.get() + out.bytes) : std::vector<Uint8>();
  };

  const unsigned before = _mm_getcsr();
  const unsigned callers = (before & ~0x6000u) | 0x6000u;  // rounding toward zero
  _mm_setcsr(callers);
  std::vector<Uint8> fromSubnormal;
  {
    const SdlAllocatorSwap seen(ControlSeen::Malloc, ControlSeen::Calloc, ControlSeen::Realloc, ControlSeen::Free);
    fromSubnormal = Decode(subnormal);
  }
  const unsigned after = _mm_getcsr();
  const std::vector<Uint8> fromSilence = Decode(silent);
  _mm_setcsr(before);

  EXPECT_EQ(after, callers);
  EXPECT_GT(ControlSeen::allocations, 0);
  EXPECT_EQ(ControlSeen::flushed, ControlSeen::allocations) << "allocations made without the flush bits";
  ASSERT_FALSE(fromSilence.empty());
  EXPECT_TRUE(fromSubnormal == fromSilence);
  EXPECT_NE(std::count(fromSilence.begin(), fromSilence.end(), 0), static_cast<long>(fromSilence.size()));
}
#endif

}  // namespace
