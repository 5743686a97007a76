#include "platform/media/soundout.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

#include "decodegate.h"
#include "heldsounds.h"
#include "platform/sys/readfile.h"
#include "sounddecode.h"
#include "soundplan.h"
#include "wavesizes.h"

namespace platform::media {
namespace {

constexpr int kChannel = 0;

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double SteadySeconds() { return Seconds(CLOCK_MONOTONIC); }
double ProcessorSeconds() { return Seconds(CLOCK_THREAD_CPUTIME_ID); }

struct Clocks {
  SoundClock steady = SteadySeconds, processor = ProcessorSeconds;
};
Clocks& TheClocks() {
  static Clocks clocks;
  return clocks;
}

// The open device, the sound on its one channel and the sounds kept for playing again; closed
// when the process ends.
struct Output {
  bool open = false;
  SDL_AudioSpec device{};
  DeviceFormat format;
  HeldSounds held;
  DecodeGate gate;
  std::string name;
  std::uint64_t read = 0, decoded = 0, bytesDecoded = 0;

  bool Open() {
    if (open) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    int channels = 0;
    if (!Mix_QuerySpec(&device.freq, &device.format, &channels)) {
      Mix_CloseAudio();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    device.channels = static_cast<Uint8>(channels);
    format = {device.freq, channels, KindOf(device.format), SDL_AUDIO_BITSIZE(device.format) / 8};
    Mix_AllocateChannels(1);
    open = true;
    return true;
  }

  bool Playing() const { return open && !name.empty() && Mix_Playing(kChannel); }

  void Stop() {
    if (!open) return;
    Mix_HaltChannel(kChannel);
    name.clear();
  }

  // The sound of the stored path for the device: kept from an earlier play of the unchanged file,
  // or read, decoded and converted now when it fits the bounds (and a world's, the budget); null
  // otherwise.
  Mix_Chunk* Load(std::string_view stored, std::uint64_t maxBytes, SoundFor whose) {
    // Read here, not by the mixer from the name: a name can stand for a pipe that never opens or a
    // file that never ends, and the mixer reads what it is given to its end.
    const std::unique_ptr<FILE, int (*)(FILE*)> file(platform::sys::OpenRegularFile(stored, platform::sys::kAnySize),
                                                     &std::fclose);
    platform::sys::FileVersion version;
    if (!file || !platform::sys::VersionOfOpenFile(fileno(file.get()), &version)) return nullptr;
    // A file that says it is empty holds no sound, or is one of /proc, made up as it is read.
    const std::uint64_t size = static_cast<std::uint64_t>(version.size);
    if (version.size <= 0 || size > std::min<std::uint64_t>(maxBytes, INT_MAX)) return nullptr;
    if (Mix_Chunk* kept = held.Find(version)) return kept;
    if (gate.Refused(version)) return nullptr;
    const bool budgeted = whose == SoundFor::World;
    if (budgeted && !gate.MayStart(TheClocks().steady())) return nullptr;
    const double start = TheClocks().processor();
    Mix_Chunk* chunk = Decode(fileno(file.get()), version);
    if (budgeted) gate.Spend(TheClocks().processor() - start);
    return chunk;
  }

  // The open file of this version read to the size seen (one that grows meanwhile is refused),
  // then decoded; a file that is no sound the output can play is remembered as refused.
  Mix_Chunk* Decode(int fd, const platform::sys::FileVersion& version) {
    const std::uint64_t size = static_cast<std::uint64_t>(version.size);
    std::vector<char> bytes;
    ++read;
    if (!held.MakeRoom(size) || !platform::sys::ReadOpenFile(fd, &bytes, size)) return nullptr;
    const SoundPlan plan = PlanSound(ClampWaveSizes(bytes), bytes.size(), format);
    DeviceSamples samples;
    if (FitsTheBounds(plan) && held.MakeRoom(plan.peakBytes)) {
      ++decoded;
      if (DecodeForDevice(bytes, plan, device, &samples)) {
        bytesDecoded += samples.bytes;
        return held.Keep(version, std::move(samples));
      }
    }
    gate.Refuse(version);
    return nullptr;
  }

  ~Output() {
    if (!open) return;
    Stop();
    held.Clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  static SampleKind KindOf(SDL_AudioFormat format) {
    switch (format) {
      case AUDIO_U8: return SampleKind::Unsigned8;
      case AUDIO_S16LSB: return SampleKind::Signed16;
      case AUDIO_S32LSB: return SampleKind::Signed32;
      case AUDIO_F32LSB: return SampleKind::Float32;
      default: return SampleKind::Other;  // the decoder gives none of the others
    }
  }
};

Output& TheOutput() {
  static Output output;
  return output;
}

}  // namespace

bool PlaySoundFile(std::string_view stored, bool keepPlaying, std::uint64_t maxBytes, SoundFor whose) {
  Output& out = TheOutput();
  if (stored.empty() || !out.Open()) return false;
  if (keepPlaying && out.Playing()) return false;
  out.Stop();
  Mix_Chunk* chunk = out.Load(stored, maxBytes, whose);
  if (!chunk || Mix_PlayChannel(kChannel, chunk, 0) < 0) return false;
  out.name = stored;
  return true;
}

void StopSound() { TheOutput().Stop(); }

std::string PlayingSound() {
  const Output& out = TheOutput();
  return out.Playing() ? out.name : std::string();
}

std::uint64_t SoundFilesRead() { return TheOutput().read; }

std::uint64_t SoundsDecoded() { return TheOutput().decoded; }

std::uint64_t SoundBytesDecoded() { return TheOutput().bytesDecoded; }

std::uint64_t SoundBytesHeld() { return TheOutput().held.Bytes(); }

void SetSoundClocksForTests(SoundClock steady, SoundClock processor) {
  TheClocks() = {steady ? steady : SteadySeconds, processor ? processor : ProcessorSeconds};
}

}  // namespace platform::media
