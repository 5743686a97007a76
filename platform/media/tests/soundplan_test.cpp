/*
 * Checks the planner's verdict on wave layouts made up on the spot; no sound is read or decoded,
 * so a case may declare many megabytes at no cost. Wave builds a layout, PlanSound turns it, the
 * file's size and a device's format into a plan, and FitsTheBounds says whether that plan is
 * admitted. An admitted plan's peak is also held against kMostSoundBytes.
 */
#include "soundplan.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using platform::media::DeviceFormat;
using platform::media::kMostSoundBytes;
using platform::media::PlanSound;
using platform::media::SampleKind;
using platform::media::WaveLayout;

constexpr std::uint16_t kPcm = 1, kImaAdpcm = 0x11;
constexpr std::uint64_t kMB = 1u << 20;
// The bytes before the samples: 12 of RIFF head, 8 + 16 of format chunk and 8 of data chunk head.
constexpr std::uint64_t kHead = 44;
const DeviceFormat kCdDevice{44100, 2, SampleKind::Signed16, 2};
const DeviceFormat kDvdDevice{48000, 2, SampleKind::Signed16, 2};

WaveLayout Wave(std::uint16_t format, std::uint16_t bits, std::uint16_t channels, std::uint32_t rate,
                std::uint64_t dataBytes) {
  // WaveLayout is filled by position, and its order (rate, channels, bits) is not that of the
  // parameters.
  return {true, format, rate, channels, bits, dataBytes};
}

// What each sound would take is worked out before it is decoded: the real sounds fit, and those
// whose decoding or conversion would take hundreds of megabytes, or seconds, do not.
TEST(SoundPlanTest, RealSoundsFitAndFloodsDoNot) {
  // Data sizes are seconds times bytes a second: 44100 frames of 2 channels of 2 bytes make
  // 176400. Low rates swell instead: 760 bytes at 1 Hz last 760 seconds, about 134 MB as 16-bit
  // stereo at 44,100 Hz.
  struct Case {
    const char* what;
    WaveLayout wave;
    DeviceFormat device;
    bool fits;
  } cases[] = {
      {"three minutes of CD-quality stereo", Wave(kPcm, 16, 2, 44100, 180 * 176400), kCdDevice, true},
      {"the same for a 48 kHz device", Wave(kPcm, 16, 2, 44100, 180 * 176400), kDvdDevice, true},
      {"ten minutes of 8-bit mono at 22,050 Hz", Wave(kPcm, 8, 1, 22050, 600 * 22050), kCdDevice, true},
      {"half a minute of 24-bit stereo at 96 kHz", Wave(kPcm, 24, 2, 96000, 30 * 576000), kCdDevice, true},
      {"12 MB of ADPCM at 4 MHz", Wave(kImaAdpcm, 4, 1, 4000000, 12 * kMB), kCdDevice, true},
      {"31 MB of 8-bit mono at 44,099 Hz", Wave(kPcm, 8, 1, 44099, 31 * kMB), kCdDevice, false},
      {"760 bytes at 1 Hz", Wave(kPcm, 8, 1, 1, 760), kCdDevice, false},
      {"40 bytes at 1 Hz", Wave(kPcm, 8, 1, 1, 40), kCdDevice, false},
      {"32 MB of ADPCM at 4 MHz", Wave(kImaAdpcm, 4, 1, 4000000, 32 * kMB - kHead), kCdDevice, false},
      // Within the room, but its resampling would take over a second.
      {"12 MB of 8-bit stereo at 11,025 Hz", Wave(kPcm, 8, 2, 11025, 12 * kMB), kCdDevice, false},
      {"a rate beyond the converter's", Wave(kPcm, 16, 1, 5000000, 1 * kMB), kCdDevice, false},
      {"a coding the decoder does not read", Wave(0x55, 16, 2, 44100, 1 * kMB), kCdDevice, false},
  };
  for (const Case& c : cases) {
    const auto plan = PlanSound(c.wave, c.wave.dataBytes + kHead, c.device);
    EXPECT_EQ(FitsTheBounds(plan), c.fits) << c.what << ": " << plan.peakBytes / kMB << " MB at the peak, "
                                           << plan.resampledSamples << " samples resampled";
    if (c.fits) EXPECT_LE(plan.peakBytes, kMostSoundBytes) << c.what;
  }
}

}  // namespace
