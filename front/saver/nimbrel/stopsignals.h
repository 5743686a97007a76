// SIGTERM and SIGINT end the saver: the signal is written to a pipe that the event loop watches,
// so that the loop ends the bridge and exits 0. xscreensaver kills a hack that lingers, so a
// second after the signal the process exits 0 by itself even when the engine is still busy.
#pragma once

namespace nimbrel {

// Installs the handlers; false when the pipe cannot be made.
bool WatchStopSignals();
// The pipe's reading end: readable once a stop signal came.
int StopSignalFd();

}  // namespace nimbrel
