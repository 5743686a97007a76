#include "sounddecode.h"

#include <malloc.h>

#include <algorithm>
#include <cstring>

#include "flushsubnormals.h"

namespace platform::media {
namespace {

using AudioStream = std::unique_ptr<SDL_AudioStream, decltype(&SDL_FreeAudioStream)>;

// What is taken from the converter at a time, at most.
constexpr std::uint32_t kTakeBytes = std::uint32_t{1} << 20;

std::uint64_t FrameBytes(SDL_AudioFormat format, int channels) {
  return std::uint64_t{SDL_AUDIO_BITSIZE(format) / 8u} * static_cast<std::uint64_t>(channels);
}

// What the converter has made, taken into out after the filled bytes, up to out's end.
bool Take(SDL_AudioStream* stream, std::uint64_t frameBytes, DeviceSamples& out, std::uint32_t& filled) {
  for (;;) {
    const std::uint64_t room = std::min<std::uint64_t>(out.bytes - filled, kTakeBytes) / frameBytes * frameBytes;
    if (room == 0) return true;
    const int got = SDL_AudioStreamGet(stream, out.data.get() + filled, static_cast<int>(room));
    if (got < 0) return false;
    if (got == 0) return true;
    filled += static_cast<std::uint32_t>(got);
  }
}

bool Put(SDL_AudioStream* stream, const Uint8* from, std::uint64_t bytes) {
  return SDL_AudioStreamPut(stream, from, static_cast<int>(bytes)) == 0;
}

}  // namespace

bool DecodeForDevice(std::vector<char>& bytes, const SoundPlan& plan, const SDL_AudioSpec& device,
                     DeviceSamples* samples) {
  const SubnormalsFlushed flushed;
  SDL_AudioSpec wave{};
  Uint8* raw = nullptr;
  Uint32 length = 0;
  SDL_RWops* memory = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!memory || !SDL_LoadWAV_RW(memory, 1, &wave, &raw, &length)) return false;
  std::unique_ptr<Uint8, SdlFree> decoded(raw);
  bytes.clear();
  bytes.shrink_to_fit();
  malloc_trim(0);  // the file's room, and the decoder's, go back before the converter takes its own
  if (length > plan.decodedBytes) return false;
  if (wave.format == device.format && wave.channels == device.channels && wave.freq == device.freq) {
    samples->data = std::move(decoded);
    samples->bytes = length;
    return true;
  }

  const std::uint64_t inFrame = FrameBytes(wave.format, wave.channels);
  const std::uint64_t outFrame = FrameBytes(device.format, device.channels);
  const std::uint64_t inBytes = length / inFrame * inFrame;
  const std::uint64_t outFrames =
      (inBytes / inFrame * static_cast<std::uint64_t>(device.freq) + static_cast<std::uint64_t>(wave.freq) - 1) /
      static_cast<std::uint64_t>(wave.freq);
  const std::uint64_t outBytes = outFrames * outFrame;
  if (outBytes > plan.convertedBytes || plan.pieceFrames == 0) return false;
  AudioStream stream(SDL_NewAudioStream(wave.format, wave.channels, wave.freq, device.format, device.channels,
                                        device.freq),
                     &SDL_FreeAudioStream);
  DeviceSamples out{
      std::unique_ptr<Uint8, SdlFree>(static_cast<Uint8*>(SDL_malloc(std::max<std::uint64_t>(outBytes, 1)))),
      static_cast<std::uint32_t>(outBytes)};
  if (!stream || !out.data) return false;

  std::uint32_t filled = 0;
  const std::uint64_t piece = plan.pieceFrames * inFrame;
  for (std::uint64_t at = 0; at < inBytes && filled < out.bytes; at += piece)
    if (!Put(stream.get(), decoded.get() + at, std::min(piece, inBytes - at)) ||
        !Take(stream.get(), outFrame, out, filled))
      return false;
  decoded.reset();
  // The resampler holds the last frames back until more come: twice as many frames of silence after
  // them carry them out, given as pieces of what it holds back, so that none outgrows a piece.
  if (filled < out.bytes && plan.paddingFrames > 0) {
    const std::vector<Uint8> silence(plan.paddingFrames * inFrame, wave.format == AUDIO_U8 ? 0x80 : 0);
    for (int put = 0; put < 2 && filled < out.bytes; ++put)
      if (!Put(stream.get(), silence.data(), silence.size()) || !Take(stream.get(), outFrame, out, filled))
        return false;
  }
  // Frames the converter fell short of at the end are silence (the mixer opens the device signed).
  std::memset(out.data.get() + filled, 0, out.bytes - filled);
  *samples = std::move(out);
  return true;
}

}  // namespace platform::media
