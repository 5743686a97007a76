// Every open of a file in a folder, held until the test lets it go: fanotify's permission events,
// which stop the opening process inside open() until they are answered. The test follows one
// process from open to open and acts at each (another save runs meanwhile, or the process is killed
// there), so that a step of a save that lasts a few instructions is met every time, not by luck.
// Opens by any other process go on at once, while the test waits. Only root may hold opens; Ready() says whether the
// watch stands. Closing it lets every open still held go on.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <climits>
#include <deque>
#include <filesystem>
#include <string>

namespace systest {

class HeldOpens {
 public:
  explicit HeldOpens(const std::filesystem::path& folder) {
    group_ = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_LARGEFILE);
    if (group_ >= 0 && fanotify_mark(group_, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD,
                                     folder.c_str()) != 0) {
      close(group_);
      group_ = -1;
    }
  }
  ~HeldOpens() {
    Release();
    for (const fanotify_event_metadata& event : waiting_) Answer(event);
    if (group_ >= 0) close(group_);
  }
  HeldOpens(const HeldOpens&) = delete;
  HeldOpens& operator=(const HeldOpens&) = delete;

  bool Ready() const { return group_ >= 0; }

  // Waits for the next open the process makes in the folder and holds it there, with the name it
  // opens ("" for a file made without one); false once the descriptor until (the end of the step
  // the test follows: a pipe the process answers on) can be read first, or the watch fails.
  bool Next(pid_t pid, int until, std::string* name) {
    Release();
    while (Ready()) {
      while (!waiting_.empty()) {
        const fanotify_event_metadata event = waiting_.front();
        waiting_.pop_front();
        if (event.pid != pid) {
          Answer(event);
          continue;
        }
        held_ = event;
        *name = NameOf(event.fd);
        return true;
      }
      if (!Wait(until)) return false;
    }
    return false;
  }

  // Lets the open held go on.
  void Release() {
    if (held_.fd < 0) return;
    Answer(held_);
    held_.fd = -1;
  }

  // Lets every open go on, but the one held, until the descriptor until can be read.
  void Serve(int until) {
    while (Ready()) {
      while (!waiting_.empty()) {
        Answer(waiting_.front());
        waiting_.pop_front();
      }
      if (!Wait(until)) return;
    }
  }

 private:
  // Takes the opens that came, once there are any; false when until can be read first.
  bool Wait(int until) {
    pollfd fds[2] = {{group_, POLLIN, 0}, {until, POLLIN, 0}};
    while (poll(fds, 2, -1) < 0) {}
    if (fds[0].revents & POLLIN) {
      Take();
      return true;
    }
    return false;
  }

  void Take() {
    alignas(fanotify_event_metadata) char buffer[4096];
    const ssize_t n = read(group_, buffer, sizeof buffer);
    if (n <= 0) return;
    auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
    for (ssize_t left = n; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left))
      if (event->fd >= 0) waiting_.push_back(*event);
  }

  void Answer(const fanotify_event_metadata& event) {
    const fanotify_response response{event.fd, FAN_ALLOW};
    if (write(group_, &response, sizeof response) != sizeof response) {}
    close(event.fd);
  }

  static std::string NameOf(int fd) {
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), path, sizeof path - 1);
    if (n <= 0) return "";
    const std::string named(path, static_cast<size_t>(n));
    if (named.ends_with(" (deleted)")) return "";
    return named.substr(named.find_last_of('/') + 1);
  }

  int group_ = -1;
  fanotify_event_metadata held_{.fd = -1};
  std::deque<fanotify_event_metadata> waiting_;
};

}  // namespace systest
