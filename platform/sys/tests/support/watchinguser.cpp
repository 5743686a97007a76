// watchinguser FOLDER COMMAND [ARG...]: runs COMMAND (as whoever runs this, under their umask) while
// another user, nobody, watches FOLDER as WatchingUser does, for the tests of the scripts and build
// steps that make files for others or for later. Says on standard output what that user managed,
// one line each. Its status says both (0 when the command ended well and the user managed nothing):
// 1 is added where the user managed something, 2 where the command failed; 2 where the arguments are
// wrong, and 77 where no other user can watch here (not run as root, or FOLDER is closed to others).
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "watchinguser.h"

extern char** environ;

namespace {

constexpr int kManaged = 1;
constexpr int kFailed = 2;
constexpr int kCannotWatch = 77;

// Runs the command and waits for it; whether it ended well.
bool Run(char** argv) {
  pid_t pid = 0;
  int status = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
    std::fprintf(stderr, "watchinguser: cannot run %s\n", argv[0]);
    return false;
  }
  while (waitpid(pid, &status, 0) != pid)
    if (errno != EINTR) return false;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  std::fprintf(stderr, "watchinguser: %s ended with status %d\n", argv[0],
               WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: watchinguser FOLDER COMMAND [ARG...]\n");
    return kFailed;
  }
  systest::WatchingUser watcher(argv[1]);
  if (!watcher.Ready()) {
    std::fprintf(stderr, "watchinguser: no other user can watch %s here\n", argv[1]);
    return kCannotWatch;
  }
  const bool ran = Run(argv + 2);
  const std::vector<std::string> managed = watcher.Managed();
  for (const std::string& line : managed) std::printf("%s\n", line.c_str());
  return (managed.empty() ? 0 : kManaged) | (ran ? 0 : kFailed);
}
