#include "platform/media/soundout.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/sys/readfile.h"
#include "wavesizes.h"

namespace platform::media {
namespace {

constexpr int kChannel = 0;
// The most a wave file's samples may take once converted for the device: twelve minutes of
// CD-quality stereo. A file within a sound's bound can declare a rate so low that its conversion
// would take gigabytes.
constexpr std::uint64_t kMostDecodedBytes = std::uint64_t{128} << 20;

// The open device and the sound on its one channel; closed when the process ends.
struct Output {
  bool open = false;
  Mix_Chunk* chunk = nullptr;
  std::string name;

  bool Open() {
    if (open) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    Mix_AllocateChannels(1);
    open = true;
    return true;
  }

  bool Playing() const { return open && chunk && Mix_Playing(kChannel); }

  void Stop() {
    if (!open) return;
    Mix_HaltChannel(kChannel);
    if (chunk) Mix_FreeChunk(chunk);
    chunk = nullptr;
    name.clear();
  }

  ~Output() {
    if (!open) return;
    Stop();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
};

Output& TheOutput() {
  static Output output;
  return output;
}

// Whether the bytes are a wave file whose conversion for the device stays within its bound. The
// mixer would decode other formats too, whose headers are not checked here (some declare long
// silences in a few bytes); the sounds played are wave files.
bool FitsOnceDecoded(const WaveLayout& wave) {
  if (!wave.isWave) return false;
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&rate, &format, &channels)) return false;
  const int frameBytes = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
  return DecodedBytes(wave, rate, frameBytes) <= kMostDecodedBytes;
}

// The sound in bytes, decoded into a chunk of its own (the bytes can go once it is made).
Mix_Chunk* Decode(const std::vector<char>& bytes) {
  SDL_RWops* memory = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  return memory ? Mix_LoadWAV_RW(memory, 1) : nullptr;
}

}  // namespace

bool PlaySoundFile(std::string_view stored, bool keepPlaying, std::uint64_t maxBytes) {
  Output& out = TheOutput();
  if (stored.empty() || !out.Open()) return false;
  if (keepPlaying && out.Playing()) return false;
  out.Stop();
  // Read here, not by the mixer from the name: a name can stand for a pipe that never opens or a
  // file that never ends, and the mixer reads what it is given to its end.
  std::vector<char> bytes;
  if (!platform::sys::ReadRegularFile(stored, &bytes, std::min<std::uint64_t>(maxBytes, INT_MAX))) return false;
  if (!FitsOnceDecoded(ClampWaveSizes(bytes))) return false;
  Mix_Chunk* chunk = Decode(bytes);
  if (!chunk) return false;
  if (Mix_PlayChannel(kChannel, chunk, 0) < 0) {
    Mix_FreeChunk(chunk);
    return false;
  }
  out.chunk = chunk;
  out.name = stored;
  return true;
}

void StopSound() { TheOutput().Stop(); }

std::string PlayingSound() {
  const Output& out = TheOutput();
  return out.Playing() ? out.name : std::string();
}

}  // namespace platform::media
