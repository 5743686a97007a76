#include "support/namewriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "support/enginehome.h"

namespace whtest {

void WriteInPlace(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

void RenameOver(const std::string& path, const std::string& bytes) {
  const std::string made = WriteFile(path + ".new", bytes);
  ASSERT_EQ(std::rename(made.c_str(), path.c_str()), 0);
}

NameWriter::NameWriter(const std::filesystem::path& folder, const std::string& leaf, Way way,
                       std::vector<std::string> texts, WhenReady ready)
    : leaf_(leaf),
      path_((folder / leaf).string()),
      way_(way),
      texts_(std::move(texts)),
      ready_(ready),
      watch_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (watch_ < 0 || inotify_add_watch(watch_, folder.c_str(), IN_MOVED_TO) < 0 || pipe2(stop_, O_CLOEXEC) != 0)
    return;
  thread_ = std::thread([this] { Run(); });
}

NameWriter::~NameWriter() {
  Stop();
  for (const int fd : {watch_, stop_[0], stop_[1]})
    if (fd >= 0) close(fd);
}

void NameWriter::Stop() {
  if (!thread_.joinable()) return;
  close(stop_[1]);
  stop_[1] = -1;
  thread_.join();
}

void NameWriter::Run() {
  alignas(inotify_event) char events[4096];
  pollfd waits[] = {{watch_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
  for (bool stopped = false; !stopped && poll(waits, 2, -1) >= 0;) {
    // The renames made before the stop are answered first.
    stopped = (waits[1].revents & (POLLIN | POLLHUP)) != 0;
    bool renamed = false;
    for (ssize_t n; (n = read(watch_, events, sizeof events)) > 0;)
      for (const char* at = events; at < events + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        renamed = renamed || (event->len > 0 && leaf_ == event->name);
        at += sizeof(inotify_event) + event->len;
      }
    const int next = written_;
    if (renamed && next < static_cast<int>(texts_.size()) && (!ready_ || ready_(path_))) {
      way_(path_, texts_[static_cast<std::size_t>(next)]);
      ++written_;
    }
  }
}

}  // namespace whtest
