/*
 * Runs work in a forked child and brings its text back over a pipe, so a lowered limit or a fatal
 * signal stays with the child. The parent reads until the pipe closes, then collects how the child
 * ended.
 */
#include "sizelimit.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/ui/programstart.h"

namespace testsupport {

ChildEnd InChildProgram(const std::function<std::string()>& work) {
  int out[2];
  // A failed set-up reads as killed with signal 0, which no real signal has.
  if (pipe(out) != 0) return {true, 0, "no pipe"};
  const pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    platform::ui::StartQtProgram();
    const std::string said = work();
    for (size_t at = 0; at < said.size();) {
      const ssize_t n = write(out[1], said.data() + at, said.size() - at);
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    // _exit skips the exit handlers and static destructors inherited from the parent, which could
    // otherwise remove folders the parent still uses.
    _exit(0);
  }
  // While the parent held this end open, its read loop would never see the end of the pipe.
  close(out[1]);
  ChildEnd end;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) end.said.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return {true, 0, "no child"};
  end.killed = WIFSIGNALED(status);
  end.signal = end.killed ? WTERMSIG(status) : 0;
  return end;
}

void LimitFileSize(long bytes) {
  // The hard limit drops with the soft one, so an unprivileged process cannot raise it again.
  const rlimit lowered{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  setrlimit(RLIMIT_FSIZE, &lowered);
}

ChildEnd UnderFileSizeLimit(long bytes, const std::function<std::string()>& work) {
  return InChildProgram([&] {
    LimitFileSize(bytes);
    return work();
  });
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testsupport
