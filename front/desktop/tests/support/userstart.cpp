/*
 * Starts a program through setpriv under another uid and gid and watches it over a pipe. The
 * program gets the pipe's write end as a numbered descriptor, and its stderr goes to a scratch
 * file. The parent waits for a byte, the pipe's end or the time limit, signals the program where
 * needed, reaps it, and only then reads the file, so the text is complete.
 */
#include "support/userstart.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/sys/process.h"
#include "scratchfolder.h"
#include "support/spawnprogram.h"

namespace dktest {

namespace {

constexpr int kReportFd = 3;
constexpr int kPatienceMs = 120000;  // a bound for a start that hangs, not a measure of one

// A call interrupted by a signal is repeated. An exit with code 7 gives 7, a death by SIGTERM
// gives -1.
int Reaped(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

UserStart StartAsUser(uid_t uid, gid_t gid, const std::filesystem::path& home, const std::string& machineStore,
                      const std::filesystem::path& program, const std::optional<std::string>& homeVariable,
                      const std::filesystem::path& startIn) {
  UserStart start;
  // The user's runtime folder, gone with the start: without one, Qt makes /tmp/runtime-<user>,
  // which would outlive the user.
  const systest::ScratchFolder runtime("talvo_userruntime");
  // The folder belongs to the test's own user until this call; Qt wants a runtime folder owned by
  // the user it runs as.
  if (chown(runtime.path().c_str(), uid, gid) != 0) return start;
  const std::string setpriv = platform::sys::FindProgram("setpriv");
  int report[2];
  // Close-on-exec keeps both original ends out of the program.
  if (setpriv.empty() || pipe2(report, O_CLOEXEC) != 0) return start;
  const systest::ScratchFolder saying("talvo_userstart");
  const std::string said = (saying.path() / "stderr.txt").string();
  // setpriv replaces itself with the program, so the pid stays the same and the signals below
  // reach the program.
  std::vector<std::string> args = {setpriv,
                                   "--reuid=" + std::to_string(uid),
                                   "--regid=" + std::to_string(gid),
                                   "--clear-groups",
                                   "--",
                                   program.empty() ? std::string(TALVO_BINARY_DIR) + "/bin/talvo" : program.string(),
                                   "--window",
                                   "320x240"};
  // A homeVariable holding an empty string gives "HOME="; only an absent one falls back to home.
  std::vector<std::string> env = {"HOME=" + homeVariable.value_or(home.string()), "PATH=/usr/bin:/bin",
                                  "QT_QPA_PLATFORM=offscreen", "SDL_AUDIODRIVER=dummy",
                                  "TALVO_MACHINE_SETTINGS=" + machineStore,
                                  "XDG_RUNTIME_DIR=" + runtime.path().string(),
                                  "TALVO_FIRST_FRAME_FD=" + std::to_string(kReportFd)};
  const pid_t pid = SpawnProgram(setpriv, std::move(args), std::move(env), [&](posix_spawn_file_actions_t& actions) {
    // The duplicate does not inherit close-on-exec, so it survives both execs.
    posix_spawn_file_actions_adddup2(&actions, report[1], kReportFd);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, (startIn.empty() ? home : startIn).c_str());
  });
  // While the parent held this end, a program that died early would cause no end of file, and poll
  // would wait out its whole limit.
  close(report[1]);
  if (pid > 0) {
    pollfd first{report[0], POLLIN, 0};
    char line[64];
    // An end of file also wakes poll, but read then gives 0, so shown stays false and no signal is
    // sent.
    start.shown = poll(&first, 1, kPatienceMs) == 1 && read(report[0], line, sizeof line) > 0;
    if (start.shown) kill(pid, SIGTERM);
    else if (first.revents == 0) kill(pid, SIGKILL);  // never ended nor showed a frame
    start.exit = Reaped(pid);
  }
  close(report[0]);
  std::ifstream in(said);
  start.said.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return start;
}

}  // namespace dktest
