// Why the channel between the desktop (or the presentation player) and its helper programs could
// not be opened, in words for the user. A start without the channel ends, and says why, rather than
// leaving the user to guess from a window that never shows.
#pragma once

#include <string>

// The lock folder that is not the user's own (another user made it, or others may enter it), or
// the shared memory that the system would not give.
std::string DKChannelProblem();
