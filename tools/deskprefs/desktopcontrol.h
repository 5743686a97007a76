// Whether the desktop runs, and asking it to quit. The desktop (or the presentation player) that
// holds the channel's master role stores its process id in the channel's header; a probe reads it.
// Quitting is a SIGTERM, on which the desktop saves and ends as on its own Shutdown command. It
// goes only to a process of this user that runs this install's talvo or lumbrixview, through a
// process descriptor, so that a stale or foreign id in the header never reaches anyone else. The
// header also holds what the desktop keeps to over the user's settings store.
#pragma once

#include <optional>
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

// A setting the running desktop keeps to over the user's store (a change of its menu that the
// store could not take), by the value's name, while the store holds stored (-1: it cannot be
// read): the value the desktop follows; nothing where it follows the store.
std::optional<int> HeldByDesktop(const char* name, int stored);
// Once the user's choice of the setting is stored, the running desktop follows the store again.
void EndDesktopHold(const char* name);

}  // namespace deskprefs
