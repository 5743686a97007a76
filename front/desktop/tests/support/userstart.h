// The desktop program as another user of the system starts it: a user made for the test, with a home
// of their own and no settings of their own yet, on Qt's off-screen platform (whose boxes say what
// they say on stderr and wait for nobody), until its first frame shows or it ends.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace dktest {

struct UserStart {
  bool shown = false;  // it showed its first frame (and was then ended by SIGTERM)
  int exit = -1;       // its exit code; -1 when a signal ended it or it never started
  std::string said;    // what it wrote on stderr
};

// Runs the build's talvo (or the program given, an installed one) as uid with gid (and no other
// group), HOME home (or homeVariable where given, as a session that sets it empty does), its lock
// folder and settings below that home, the machine's store at machineStore, in the folder startIn
// (the home where none is given).
UserStart StartAsUser(uid_t uid, gid_t gid, const std::filesystem::path& home, const std::string& machineStore,
                      const std::filesystem::path& program = {},
                      const std::optional<std::string>& homeVariable = std::nullopt,
                      const std::filesystem::path& startIn = {});

}  // namespace dktest
