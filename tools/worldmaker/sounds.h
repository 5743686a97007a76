// The default world's sounds, synthesised: bumping into a wall, a footstep, the chime of opening
// an item and the click of selecting one. 16-bit mono PCM WAV files.
#pragma once

#include <string>

// The world's sounds into worldDir; the bump and the footstep a new room starts with (HIT01, STP01)
// into mediaDir.
bool WMWriteSounds(const std::string& worldDir, const std::string& mediaDir);
