#include "heldsounds.h"

#include <malloc.h>

#include <utility>

#include "soundplan.h"

namespace platform::media {
namespace {

// A world plays dozens of sounds; many more short ones would each hold little.
constexpr std::size_t kMostHeldSounds = 256;

}  // namespace

Mix_Chunk* HeldSounds::Find(const platform::sys::FileVersion& version) {
  for (auto held = held_.begin(); held != held_.end(); ++held)
    if (held->version == version) {
      held_.splice(held_.begin(), held_, held);
      return held->chunk;
    }
  return nullptr;
}

bool HeldSounds::MakeRoom(std::uint64_t bytes) {
  if (bytes > kMostSoundBytes) return false;
  while (!held_.empty() && (bytes_ + bytes > kMostSoundBytes || held_.size() >= kMostHeldSounds))
    Drop(std::prev(held_.end()));
  // What was let go, and what the last sound's decoding freed, lie between the sounds left: the
  // allocator would hold them for later, beside what the next sound takes.
  malloc_trim(0);
  return true;
}

Mix_Chunk* HeldSounds::Keep(const platform::sys::FileVersion& version, DeviceSamples samples) {
  Mix_Chunk* chunk = Mix_QuickLoad_RAW(samples.data.get(), samples.bytes);
  if (!chunk) return nullptr;
  bytes_ += samples.bytes;
  held_.push_front({version, std::move(samples), chunk});
  return chunk;
}

void HeldSounds::Clear() {
  while (!held_.empty()) Drop(held_.begin());
}

void HeldSounds::Drop(std::list<Held>::iterator held) {
  Mix_FreeChunk(held->chunk);  // halts any channel playing it; the samples are not the chunk's
  bytes_ -= held->samples.bytes;
  held_.erase(held);
}

}  // namespace platform::media
