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
// toward the same 128 MB, and those played longest ago make room for others. A file refused once
// is not read again while it stays the same. A world's sounds share a budget of the processor
// time that reading and decoding take (a quarter of each second): a sound of a world that would
// start past it is skipped (false); one the user asked for is not held to it.
enum class SoundFor { User, World };
bool PlaySoundFile(std::string_view stored, bool keepPlaying, std::uint64_t maxBytes,
                   SoundFor whose = SoundFor::User);

// How many sound files were read, and how many of them decoded, since the process started; a
// sound played again from its unchanged file is neither, nor is one refused before.
std::uint64_t SoundFilesRead();
std::uint64_t SoundsDecoded();
// The bytes the sounds decoded since the process started came to for the device, and the bytes the
// sounds kept for playing again hold now.
std::uint64_t SoundBytesDecoded();
std::uint64_t SoundBytesHeld();

// Test seam: the clocks the budget of a world's sounds reads, in seconds: a steady clock and the
// processor time of the calling thread. Null puts back the real one.
using SoundClock = double (*)();
void SetSoundClocksForTests(SoundClock steady, SoundClock processor);

// Stops the sound that is playing, if any.
void StopSound();

// The stored path of the sound playing now; "" when none is.
std::string PlayingSound();

}  // namespace platform::media
