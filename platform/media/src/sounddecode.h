// A wave file decoded and converted for the device, piece by piece as its plan says, so that the
// conversion takes the room of one piece beside the decoded and the converted samples, never that
// of the whole sound at each of its stages.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "soundplan.h"

namespace platform::media {

struct SdlFree {
  void operator()(Uint8* p) const { SDL_free(p); }
};

// Samples in the device's format, from SDL's allocator.
struct DeviceSamples {
  std::unique_ptr<Uint8, SdlFree> data;
  std::uint32_t bytes = 0;
};

// The wave file in bytes (released once it is decoded) for the device: false when the decoder or
// the converter fails, or when what they make would pass what the plan allows. Subnormal samples
// come out as silence, and as quickly.
bool DecodeForDevice(std::vector<char>& bytes, const SoundPlan& plan, const SDL_AudioSpec& device,
                     DeviceSamples* samples);

}  // namespace platform::media
