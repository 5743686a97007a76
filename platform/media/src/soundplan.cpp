#include "soundplan.h"

#include <algorithm>
#include <climits>

namespace platform::media {
namespace {

// The codings the decoder reads.
constexpr std::uint16_t kPcm = 1, kMsAdpcm = 2, kFloat = 3, kALaw = 6, kMuLaw = 7, kImaAdpcm = 0x11;
// The converter takes up to eight channels, and rates below this bound (its filter's steps per
// zero crossing times the rate must fit an int).
constexpr int kMostChannels = 8;
constexpr int kFilterSteps = 512;
constexpr std::uint64_t kMostRate = INT_MAX / kFilterSteps;
// The converter works in floats.
constexpr std::uint64_t kFloatBytes = 4;
// A piece of the conversion comes to about this many frames for the device.
constexpr std::uint64_t kPieceFrames = 65536;
// The converter queues in packets of 4 KiB, each with a head: 64 bytes at most with the allocator's.
constexpr std::uint64_t kPacketBytesPerHead = 4096 / 64;

int BytesOf(SampleKind kind) {
  switch (kind) {
    case SampleKind::Unsigned8: return 1;
    case SampleKind::Signed16: return 2;
    case SampleKind::Signed32:
    case SampleKind::Float32: return 4;
    case SampleKind::Other: break;
  }
  return 0;
}

// What the decoder makes of a sample of the coding and stored size; Other for none it reads.
SampleKind DecodedKind(std::uint16_t format, std::uint16_t bits) {
  switch (format) {
    case kPcm:
      if (bits == 8) return SampleKind::Unsigned8;
      if (bits == 16) return SampleKind::Signed16;
      if (bits == 24 || bits == 32) return SampleKind::Signed32;
      break;
    case kFloat:
      if (bits == 32) return SampleKind::Float32;
      break;
    case kALaw:
    case kMuLaw:
      if (bits == 8) return SampleKind::Signed16;
      break;
    case kMsAdpcm:
    case kImaAdpcm:
      // Four bits a sample; the head of each block holds a sample or two in more bytes.
      if (bits == 4) return SampleKind::Signed16;
      break;
    default: break;
  }
  return SampleKind::Other;
}

// Whether the decoder's samples are the stored bytes themselves, read in place.
bool DecodedInPlace(std::uint16_t format, std::uint16_t bits) {
  return (format == kPcm && bits != 24) || format == kFloat;
}

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

// Frames at rate `from` that become frames at rate `to`, rounded up.
std::uint64_t Resampled(std::uint64_t frames, std::uint64_t from, std::uint64_t to) {
  return CeilDiv(frames * to, from);
}

}  // namespace

SoundPlan PlanSound(const WaveLayout& wave, std::uint64_t fileBytes, const DeviceFormat& device) {
  SoundPlan plan;
  plan.decodedKind = DecodedKind(wave.format, wave.bits);
  const std::uint64_t channels = wave.channels, rate = wave.rate;
  if (!wave.isWave || plan.decodedKind == SampleKind::Other || channels == 0 || channels > kMostChannels ||
      rate == 0 || rate >= kMostRate || device.rate <= 0 || static_cast<std::uint64_t>(device.rate) >= kMostRate ||
      device.channels <= 0 || device.channels > kMostChannels || device.sampleBytes <= 0)
    return plan;
  plan.playable = true;
  const std::uint64_t deviceRate = static_cast<std::uint64_t>(device.rate);
  const std::uint64_t deviceChannels = static_cast<std::uint64_t>(device.channels);
  const std::uint64_t deviceFrameBytes = deviceChannels * static_cast<std::uint64_t>(device.sampleBytes);

  // A frame takes at least the bits its samples are stored in (fewer than they decode to where
  // they are compressed), so the data holds no more frames than this.
  const std::uint64_t frames = wave.dataBytes * 8 / (std::uint64_t{wave.bits} * channels);
  plan.decodedBytes = frames * channels * static_cast<std::uint64_t>(BytesOf(plan.decodedKind));
  const std::uint64_t decoding =
      fileBytes + (DecodedInPlace(wave.format, wave.bits) ? plan.decodedBytes : wave.dataBytes + plan.decodedBytes);
  if (plan.decodedKind == device.kind && channels == deviceChannels && rate == deviceRate) {
    plan.peakBytes = std::max(decoding, plan.decodedBytes);
    return plan;
  }

  const std::uint64_t outFrames = Resampled(frames, rate, deviceRate);
  plan.convertedBytes = outFrames * deviceFrameBytes;
  // The converter works a piece at a time: it turns the piece into floats of the fewer of the two
  // channel counts, resamples them into a buffer of their own, spreads them over the device's
  // channels, and queues the result until it is taken, in packets that each have a head.
  // Its resampler reads frames beyond each piece, which it withholds until the next piece (or
  // silence after the last) comes, and keeps three times over; the last of them it also keeps as
  // they came, beside the silence that carries them out.
  const bool resampling = rate != deviceRate;
  const std::uint64_t floatChannels = std::min(channels, deviceChannels);
  const std::uint64_t padding = !resampling          ? 0
                                : rate > deviceRate ? CeilDiv(kFilterSteps * rate, deviceRate)
                                                    : kFilterSteps;
  const std::uint64_t paddingBytes = padding * floatChannels * kFloatBytes;
  plan.pieceFrames = std::max(padding, kPieceFrames / CeilDiv(deviceRate, rate));
  plan.paddingFrames = padding;
  if (resampling) plan.resampledSamples = outFrames * floatChannels;
  const std::uint64_t pieceFloats = plan.pieceFrames * channels * kFloatBytes;
  const std::uint64_t pieceOutFrames = Resampled(plan.pieceFrames * channels / floatChannels, rate, deviceRate);
  const std::uint64_t resampledFloats = resampling ? pieceOutFrames * floatChannels * kFloatBytes : 0;
  const std::uint64_t spread = CeilDiv(deviceChannels, floatChannels);
  const std::uint64_t queued = pieceOutFrames * deviceFrameBytes;
  const std::uint64_t asTheyCame = padding * channels * static_cast<std::uint64_t>(BytesOf(plan.decodedKind));
  const std::uint64_t working = (pieceFloats + resampledFloats) * spread + paddingBytes + queued +
                                queued / kPacketBytesPerHead + 3 * paddingBytes + 2 * asTheyCame;
  plan.peakBytes = std::max(decoding, plan.decodedBytes + plan.convertedBytes + working);
  return plan;
}

bool FitsTheBounds(const SoundPlan& plan) {
  return plan.playable && plan.peakBytes <= kMostSoundBytes && plan.resampledSamples <= kMostResampledSamples;
}

}  // namespace platform::media
