// "A saver is already showing": one full-screen saver per user at a time, held as a lock on a
// file of the user's lock folder for as long as the process lives.
#pragma once

namespace nimbrel {

// True when this process now holds the lock (or no lock file can be had at all: the saver then
// runs rather than never showing); false when another saver of this user holds it.
bool TakeFullScreenLock();

}  // namespace nimbrel
