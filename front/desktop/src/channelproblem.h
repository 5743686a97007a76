// Why the channel between the desktop (or the presentation player) and its helper programs could
// not be opened, in words for the user. A start without the channel ends, and says why, rather than
// leaving the user to guess from a window that never shows.
#pragma once

#include <string>

// The lock folder that cannot be used (it cannot be made, it is a link, another user's, or open to
// others, or so is a folder on its way), with what the user can do about it; or the lock file or
// shared memory that the system would not make or write, and why (a full folder is named as such).
std::string DKChannelProblem();
