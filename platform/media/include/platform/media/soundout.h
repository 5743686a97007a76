// Sound output: one wave file at a time on the default audio device, played while the caller goes
// on. The device is opened on the first sound; SDL_AUDIODRIVER chooses the driver ("dummy" or
// "disk" where there is no device, as in tests).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::media {

// Starts the wave file (a stored path: either separator, any case). A sound still playing is cut
// off, unless keepPlaying is set: then nothing starts and the call fails. False as well when the
// device cannot be opened or the file is not a wave file. The file is read whole first, and
// only when it is a regular file of at most maxBytes that does not say it is empty; a wave file's
// header that declares more than the file holds plays what it holds. A sound whose decoding and
// conversion for the device would take more than 128 MB, or whose resampling would take more than
// about half a second, is refused before it is decoded. The sound decoded is kept for playing again
// while its file stays unchanged (the same file, size and times of change); the sounds kept count
// toward the same 128 MB, and those played longest ago make room for others.
bool PlaySoundFile(std::string_view stored, bool keepPlaying, std::uint64_t maxBytes);

// How many sound files were decoded since the process started; a sound played again from its
// unchanged file is not.
std::uint64_t SoundsDecoded();

// Stops the sound that is playing, if any.
void StopSound();

// The stored path of the sound playing now; "" when none is.
std::string PlayingSound();

}  // namespace platform::media
