// Linked into every test program: unless the run names one, its lock folder lies in a scratch
// folder of the process's own, removed at exit, so that the channels a test opens never make a
// lock folder in the running user's home. A test that needs another sets $TALVO_LOCK_HOME itself.
// So is its runtime folder ($XDG_RUNTIME_DIR, mode 0700), which the programs it starts share:
// without one Qt makes "runtime-<user>" in /tmp and leaves it there.
#include <cstdlib>

#include "scratchfolder.h"

namespace {

const bool g_lockHomeSet = [] {
  if (!std::getenv("TALVO_LOCK_HOME"))
    setenv("TALVO_LOCK_HOME", systest::ProcessScratchFolder("talvo_lockhome").c_str(), 1);
  if (!std::getenv("XDG_RUNTIME_DIR"))
    setenv("XDG_RUNTIME_DIR", systest::ProcessScratchFolder("talvo_runtime").c_str(), 1);
  return true;
}();

}  // namespace
