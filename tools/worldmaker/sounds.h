// The default world's sounds, synthesised: bumping into a wall, a footstep, the chime of opening
// an item and the click of selecting one. 16-bit mono PCM WAV files.
#pragma once

#include <string>

bool WMWriteSounds(const std::string& worldDir);
