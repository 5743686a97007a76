// Another user racing a save in a folder both may write: a process of their own that waits, through
// inotify, for one step of the save (a name made, renamed into place or closed in the folder) and
// answers it at once with a move of its own, as a member of a team folder can at any moment. The
// test arms it before the step and asks afterwards whether it acted. Only root can act as another
// user; Ready() says whether the racer stands.
#pragma once

#include <fcntl.h>
#include <fnmatch.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

namespace systest {

class RacingUser {
 public:
  // What the other user does, with the folder open: on arming (prepare), and when the step comes
  // (act). Both run in the racer's own process, as that user.
  using Move = std::function<void(int folder)>;
  // What the other user does when the step comes, told the name it came at.
  using MoveOn = std::function<void(int folder, const std::string& name)>;

  // Watches name in folder for the inotify events of mask; its moves are made in actIn (the folder
  // itself when empty). The folders are opened (and watched) as root, then the racer becomes user:
  // it reaches them by their descriptors alone.
  RacingUser(const std::filesystem::path& folder, std::string name, uint32_t mask, Move act, Move prepare = {},
             const std::filesystem::path& actIn = {}, uid_t user = 65534)
      : RacingUser(folder, std::move(name), mask, MoveOn([act](int dir, const std::string&) { act(dir); }), prepare,
                   actIn, user) {}
  // The same for every name that matches a pattern as fnmatch takes it (a save's new file, drawn
  // at random: "mine.rwq.??????.wsv").
  RacingUser(const std::filesystem::path& folder, std::string name, uint32_t mask, MoveOn act, Move prepare = {},
             const std::filesystem::path& actIn = {}, uid_t user = 65534) {
    int commands[2], replies[2];
    if (geteuid() != 0 || pipe2(commands, O_CLOEXEC) != 0) return;
    if (pipe2(replies, O_CLOEXEC) != 0) {
      close(commands[0]);
      close(commands[1]);
      return;
    }
    const int dir = open((actIn.empty() ? folder : actIn).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    const bool watched = dir >= 0 && watch >= 0 && inotify_add_watch(watch, folder.c_str(), mask) >= 0;
    pid_ = watched ? fork() : -1;
    if (pid_ == 0) {
      close(commands[1]);
      close(replies[0]);
      const bool user_ = setgroups(0, nullptr) == 0 && setgid(user) == 0 && setuid(user) == 0;
      umask(0);
      Serve(commands[0], replies[1], dir, watch, name, act, prepare, user_);
      _exit(0);
    }
    if (dir >= 0) close(dir);
    if (watch >= 0) close(watch);
    close(commands[0]);
    close(replies[1]);
    commands_ = commands[1];
    replies_ = replies[0];
    if (pid_ < 0) Close();
  }
  ~RacingUser() { Close(); }
  RacingUser(const RacingUser&) = delete;
  RacingUser& operator=(const RacingUser&) = delete;

  bool Ready() const { return pid_ > 0; }
  // The next event on the name is answered (after passing over skip of them); returns once the
  // racer has prepared and watches.
  bool Arm(int skip = 0) { return Ask(static_cast<char>('a' + skip)) == 'r'; }
  // Whether the racer acted since it was armed, the events already made taken first; disarms it.
  bool Acted() { return Ask('q') == 'y'; }

 private:
  static void Serve(int commands, int replies, int dir, int watch, const std::string& name, const MoveOn& act,
                    const Move& prepare, bool asUser) {
    bool armed = false, acted = false;
    int skip = 0;  // events on the name to pass over before the one answered
    // Takes every event waiting; the first on the name while armed is answered.
    const auto take = [&] {
      alignas(inotify_event) char buffer[sizeof(inotify_event) + NAME_MAX + 1];
      ssize_t n;
      while ((n = read(watch, buffer, sizeof buffer)) > 0)
        for (char* at = buffer; at < buffer + n;) {
          const auto* event = reinterpret_cast<const inotify_event*>(at);
          if (armed && event->len > 0 && fnmatch(name.c_str(), event->name, 0) == 0 && skip-- == 0) {
            act(dir, event->name);
            armed = false;
            acted = true;
          }
          at += sizeof(inotify_event) + event->len;
        }
    };
    for (;;) {
      pollfd fds[2] = {{commands, POLLIN, 0}, {watch, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents & POLLIN) take();
      if (!(fds[0].revents & (POLLIN | POLLHUP))) continue;
      char command = 0;
      if (read(commands, &command, 1) != 1 || command == 'x') return;
      char reply = 'n';
      if (command >= 'a' && command < 'q') {
        take();  // what came before the arming is no step of the save
        if (prepare) prepare(dir);
        armed = asUser;
        acted = false;
        skip = command - 'a';
        reply = asUser ? 'r' : 'n';
      } else {
        take();
        reply = acted ? 'y' : 'n';
        armed = acted = false;
      }
      if (write(replies, &reply, 1) != 1) return;
    }
  }

  char Ask(char command) {
    char reply = 0;
    if (!Ready() || write(commands_, &command, 1) != 1 || read(replies_, &reply, 1) != 1) return 0;
    return reply;
  }

  // Ends the racer by word, not by the pipe's end: a process forked meanwhile may hold that open.
  void Close() {
    if (commands_ >= 0) {
      const char quit = 'x';
      if (write(commands_, &quit, 1) != 1 && pid_ > 0) kill(pid_, SIGKILL);
      close(commands_);
    }
    if (replies_ >= 0) close(replies_);
    commands_ = replies_ = -1;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  pid_t pid_ = -1;
  int commands_ = -1, replies_ = -1;
};

// The other user's file at name in the folder: made anew with mode (all of it, whatever the umask)
// and bytes, by whoever runs it (the racer).
inline void MakeFileAt(int folder, const char* name, mode_t mode, const std::string& bytes) {
  unlinkat(folder, name, 0);
  const int fd = openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return;
  fchmod(fd, mode);
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
    if (n <= 0) break;
    at += static_cast<size_t>(n);
  }
  close(fd);
}

}  // namespace systest
