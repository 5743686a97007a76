// Another local user watching a folder while a script or program makes what it makes there, as any
// user may at any moment: a process of their own that follows, through inotify, every name made,
// moved in or given another mode in the folder and in each folder made below it (watched as soon as
// it appears, what it holds by then taken too), and at once tries what such a user would try: to
// open each file for writing (a descriptor kept lets them write it at any later time, whatever mode
// the file ends with) and to add a name to each folder (a file of theirs put in place, a link
// swapped in). Once the test asks, it looks over the whole tree as it stands too, and says what it
// managed. It reaches the folders by their paths, as that user: only what is open to them on the
// way counts. Only root can act as another user; Ready() says whether the watcher stands (the
// folder must be one the user may enter, as a home or /tmp is).
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fileowners.h"

namespace systest {

class WatchingUser {
 public:
  // Watches folder as user (nobody unless told), whose only group is the one of the same number.
  explicit WatchingUser(const std::filesystem::path& folder, uid_t user = kNobody) {
    int channel[2];
    if (geteuid() != 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(channel[0]);
      const gid_t group = static_cast<gid_t>(user);
      Watcher watcher(folder.string());
      const bool ready =
          setgroups(0, nullptr) == 0 && setgid(group) == 0 && setuid(user) == 0 && watcher.Start();
      if (Send(channel[1], ready ? "r" : "n") && ready) {
        watcher.Serve(channel[1]);
        Send(channel[1], watcher.Report());
      }
      _exit(0);
    }
    close(channel[1]);
    channel_ = channel[0];
    char said = 0;
    ready_ = pid_ > 0 && read(channel_, &said, 1) == 1 && said == 'r';
    if (!ready_) Close();
  }
  ~WatchingUser() { Close(); }
  WatchingUser(const WatchingUser&) = delete;
  WatchingUser& operator=(const WatchingUser&) = delete;

  bool Ready() const { return ready_; }

  // What the user managed, one line each with the mode the file or folder had then ("opened the
  // file /x/out/talvo3d.deb for writing (mode 0666)", "added a name to the folder /x/out/debug
  // (mode 0777)"), the events still waiting taken first; ends the watch.
  std::vector<std::string> Managed() {
    std::vector<std::string> lines;
    if (!ready_ || !Send(channel_, "q")) return lines;
    std::string report;
    char buffer[4096];
    ssize_t n;
    while ((n = read(channel_, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
      if (n > 0) report.append(buffer, static_cast<size_t>(n));
    Close();
    for (size_t start = 0, end; (end = report.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(report.substr(start, end - start));
    return lines;
  }

 private:
  // The watching user's own process: its watches, and what it managed.
  class Watcher {
   public:
    explicit Watcher(std::string top) : top_(std::move(top)) {}

    // Watches the folder and what it holds already; false where the user cannot.
    bool Start() {
      inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      if (inotify_ >= 0) Try(top_, true);
      return !folders_.empty();
    }

    // Answers every event until told to stop (or the test is gone), then the tree as it stands.
    void Serve(int channel) {
      for (;;) {
        pollfd fds[2] = {{channel, POLLIN, 0}, {inotify_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents & POLLIN) Take();
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) break;
      }
      Take();
      Try(top_, true);
    }

    std::string Report() const {
      std::string report;
      for (const std::string& line : managed_) report += line + "\n";
      return report;
    }

   private:
    static constexpr uint32_t kEvents = IN_CREATE | IN_MOVED_TO | IN_ATTRIB;
    // The name the user adds to a folder to show that they may, taken away at once.
    std::string Planted() const { return ".watching-user-" + std::to_string(getpid()); }

    void Take() {
      alignas(inotify_event) char buffer[64 * 1024];
      bool lost = false;
      ssize_t n;
      while ((n = read(inotify_, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        for (char* at = buffer; n > 0 && at < buffer + n;) {
          const auto* event = reinterpret_cast<const inotify_event*>(at);
          at += sizeof(inotify_event) + event->len;
          if (event->mask & IN_Q_OVERFLOW) lost = true;
          const auto folder = folders_.find(event->wd);
          if (folder == folders_.end()) continue;
          if (event->mask & IN_IGNORED) {
            folders_.erase(folder);
          } else if (event->len == 0) {
            Try(folder->second, false);  // the folder itself, given another mode
          } else if (const std::string name = event->name; name != Planted()) {
            Try(folder->second + "/" + name, false);
          }
        }
      }
      if (lost) Try(top_, true);  // events were lost: the whole tree is looked over
    }

    // Tries the file or folder at path as the user would; a folder newly watched is looked through,
    // and so is every folder below when all is.
    void Try(const std::string& path, bool all) {
      struct stat st {};
      if (lstat(path.c_str(), &st) != 0) return;
      if (S_ISREG(st.st_mode)) return OpenForWriting(path, st.st_mode);
      if (!S_ISDIR(st.st_mode)) return;
      const int watch = inotify_add_watch(inotify_, path.c_str(), kEvents | IN_ONLYDIR | IN_DONT_FOLLOW);
      bool fresh = false;
      if (watch >= 0) {
        std::string& known = folders_[watch];
        fresh = known != path;
        known = path;
      }
      AddName(path, st.st_mode);
      if (!fresh && !all) return;
      DIR* dir = opendir(path.c_str());
      if (!dir) return;
      std::vector<std::string> names;
      while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name != Planted()) names.push_back(name);
      }
      closedir(dir);
      for (const std::string& name : names) Try(path + "/" + name, all);
    }

    void OpenForWriting(const std::string& path, mode_t mode) {
      if (reached_.count(path)) return;
      const int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) return;
      close(fd);
      Note(path, "opened the file " + path + " for writing", mode);
    }

    void AddName(const std::string& folder, mode_t mode) {
      if (reached_.count(folder)) return;
      const std::string name = folder + "/" + Planted();
      const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0) return;
      close(fd);
      unlink(name.c_str());
      Note(folder, "added a name to the folder " + folder, mode);
    }

    void Note(const std::string& path, const std::string& what, mode_t mode) {
      char octal[16];
      std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode & 07777));
      reached_.insert(path);
      managed_.push_back(what + " (mode " + octal + ")");
    }

    std::string top_;
    int inotify_ = -1;
    std::map<int, std::string> folders_;  // each watch's folder
    std::set<std::string> reached_;       // the files and folders the user managed already
    std::vector<std::string> managed_;
  };

  // Writes all of text to the other end, never raising SIGPIPE where that end is gone.
  static bool Send(int channel, const std::string& text) {
    for (size_t at = 0; at < text.size();) {
      const ssize_t n = send(channel, text.data() + at, text.size() - at, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      at += static_cast<size_t>(n);
    }
    return true;
  }

  // The channel's end tells the watcher to stop, and it is waited for.
  void Close() {
    if (channel_ >= 0) close(channel_);
    channel_ = -1;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  pid_t pid_ = -1;
  int channel_ = -1;
  bool ready_ = false;
};

}  // namespace systest
