// The sounds decoded for the device, kept for playing again while the file each came from stays
// as it was: a world may play a sound on every tick, and decoding it again each time would spend
// the tick on it. What they hold counts toward the sound output's bound, so the sounds played
// longest ago make room for others.
#pragma once

#include <SDL_mixer.h>

#include <cstdint>
#include <list>

#include "platform/sys/readfile.h"
#include "sounddecode.h"

namespace platform::media {

class HeldSounds {
 public:
  HeldSounds() = default;
  HeldSounds(const HeldSounds&) = delete;
  HeldSounds& operator=(const HeldSounds&) = delete;
  ~HeldSounds() { Clear(); }

  // The sound decoded from this version of a file, now the one played last; null when none is kept.
  Mix_Chunk* Find(const platform::sys::FileVersion& version);
  // Lets go of the sounds played longest ago until bytes more fit beside those left, and one more
  // sound; false when bytes alone pass the bound.
  bool MakeRoom(std::uint64_t bytes);
  // Keeps the samples decoded from this version of a file; the chunk that plays them, or null
  // when the mixer cannot make one (the samples are then let go).
  Mix_Chunk* Keep(const platform::sys::FileVersion& version, DeviceSamples samples);
  // Lets go of every sound; any of them playing stops.
  void Clear();
  // What the sounds kept hold.
  std::uint64_t Bytes() const { return bytes_; }

 private:
  struct Held {
    platform::sys::FileVersion version;
    DeviceSamples samples;
    Mix_Chunk* chunk = nullptr;
  };
  void Drop(std::list<Held>::iterator held);

  std::list<Held> held_;  // the one played last first
  std::uint64_t bytes_ = 0;
};

}  // namespace platform::media
