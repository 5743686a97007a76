// A start of the desktop or the presentation player made to be refused, for as long as the object
// lives: another master holds the channel, or the user's lock folder is a link. For the tests of
// what such a start says.
#pragma once

#include <filesystem>
#include <string>

#include "peer.h"
#include "scopedenv.h"

namespace testsupport {

class RefusedStart {
 public:
  enum class Cause { WorldRunning, LockFolderALink };
  // The channel the start meets under; a folder of the test's own for the lock folder's home.
  RefusedStart(Cause cause, const std::string& channel, const std::filesystem::path& folder) {
    if (cause == Cause::WorldRunning) {
      const std::string opened = master_.Call("open " + channel);
      ready_ = (opened == "1" || opened == "2") && master_.Call("reserve") == "1";
      return;
    }
    const std::filesystem::path home = folder / "lockhome", lock = home / ".cache/talvo3d/lock";
    std::filesystem::create_directories(lock.parent_path());
    std::filesystem::create_directories(folder / "elsewhere");
    std::filesystem::create_directory_symlink(folder / "elsewhere", lock);
    env_.Set("TALVO_LOCK_HOME", home.string());
    ready_ = true;
  }

  bool Ready() const { return ready_; }

 private:
  Peer master_;
  ScopedEnv env_;
  bool ready_ = false;
};

}  // namespace testsupport
