// Whether the desktop runs, and asking it to quit. The desktop (or the presentation player) that
// holds the channel's master role stores its process id in the channel's header; a probe reads it.
// Quitting is a SIGTERM, on which the desktop saves and ends as on its own Shutdown command. It
// goes only to a process of this user that runs this install's talvo or lumbrixview, through a
// process descriptor, so that a stale or foreign id in the header never reaches anyone else.
#pragma once

#include <string>

namespace deskprefs {

struct DesktopProbe {
  bool answered = false;  // the channel could be opened
  bool running = false;   // a living master has stored its id
  int pid = 0;
};

// The channel is the user's "SharedMemory" setting, else "linkbox.dll".
DesktopProbe ProbeDesktop();

// True when pid is this user's process running bin's talvo or lumbrixview, and it was sent SIGTERM.
bool AskDesktopToQuit(int pid);

}  // namespace deskprefs
