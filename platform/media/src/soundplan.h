// What playing a wave file takes, worked out from its header before a byte of it is decoded. The
// decoder holds the file, the samples it reads and those it decodes them into; the converter holds
// the decoded samples, those it has made for the device so far and the working room of the piece
// it converts. A file within a sound's bound can declare a rate so far from the device's, or a
// coding that grows so much, that any of these would take gigabytes; such a sound is refused.
#pragma once

#include <cstdint>

#include "wavesizes.h"

namespace platform::media {

// The most the sound output holds at once: the sounds it keeps for playing again together with
// the room that one sound takes while it is decoded and converted. Twelve minutes of CD-quality
// stereo.
inline constexpr std::uint64_t kMostSoundBytes = std::uint64_t{128} << 20;
// The most samples (each channel's counted apart) the converter may resample for one sound, which
// is where its time goes: about half a second. Three minutes of CD-quality stereo for a device of
// 48 kHz take 17 million, ten minutes of 22 kHz mono for one of 44.1 kHz 26 million.
inline constexpr std::uint64_t kMostResampledSamples = std::uint64_t{32} << 20;

// How a sample is held in memory; Other for a device format no decoded sound comes in.
enum class SampleKind { Unsigned8, Signed16, Signed32, Float32, Other };

struct DeviceFormat {
  int rate = 0;  // frames a second
  int channels = 0;
  SampleKind kind = SampleKind::Other;
  int sampleBytes = 0;
};

struct SoundPlan {
  bool playable = false;  // a coding the decoder knows, with channels and a rate the converter takes
  SampleKind decodedKind = SampleKind::Other;
  std::uint64_t decodedBytes = 0;    // the most the decoded samples take
  std::uint64_t convertedBytes = 0;  // the most they take for the device; 0 when they suit it as they are
  std::uint64_t pieceFrames = 0;     // frames handed to the converter at a time
  std::uint64_t paddingFrames = 0;   // frames the resampler holds back until more come
  std::uint64_t resampledSamples = 0;
  std::uint64_t peakBytes = UINT64_MAX;  // the most held at once, from the file read to the converted sound
};

SoundPlan PlanSound(const WaveLayout& wave, std::uint64_t fileBytes, const DeviceFormat& device);

// Whether the sound may play: playable, and within the bounds on memory and resampling above.
bool FitsTheBounds(const SoundPlan& plan);

}  // namespace platform::media
