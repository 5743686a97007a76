#include "support/namewriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <utility>

#include "support/enginehome.h"

namespace whtest {

void WriteInPlace(const std::string& path, const std::string& bytes) { WriteInPlaceOver(path, bytes, nullptr); }

void RenameOver(const std::string& path, const std::string& bytes) { RenameOverOnly(path, bytes, nullptr); }

namespace {

bool WrittenInPlace(const std::string& path, const std::string& bytes, Over over, bool timesKept) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  EXPECT_GE(fd, 0) << path;
  if (fd < 0) return false;
  struct stat before {}, after {};
  // Written into a file a save took from the name meanwhile (its last look at it came before the
  // write), the bytes are in no file: for a writer that judges what it writes over, not written.
  const bool written = (!over || over(fd)) && fstat(fd, &before) == 0 && ftruncate(fd, 0) == 0 &&
                       pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()) &&
                       (!timesKept || futimens(fd, std::array{before.st_atim, before.st_mtim}.data()) == 0) &&
                       (!over || (fstat(fd, &after) == 0 && after.st_nlink > 0));
  close(fd);
  return written;
}

}  // namespace

bool WriteInPlaceOver(const std::string& path, const std::string& bytes, Over over) {
  return WrittenInPlace(path, bytes, over, false);
}

bool WriteInPlaceTimesKeptOver(const std::string& path, const std::string& bytes, Over over) {
  return WrittenInPlace(path, bytes, over, true);
}

bool RenameOverOnly(const std::string& path, const std::string& bytes, Over over) {
  const std::string made = WriteFile(path + ".new", bytes);
  struct stat mine {};
  EXPECT_EQ(stat(made.c_str(), &mine), 0) << made;
  if (!over) {
    EXPECT_EQ(std::rename(made.c_str(), path.c_str()), 0) << path;
    return true;
  }
  if (renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) != 0) {
    std::remove(made.c_str());  // nothing at the name to write over
    return false;
  }
  // What stands where the new file was made, where over accepts it or it is that file.
  const auto goes = [&](ino_t ours) {
    struct stat st {};
    const int fd = open(made.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const bool accepted = fd >= 0 && fstat(fd, &st) == 0 && (st.st_ino == ours || over(fd));
    if (fd >= 0) close(fd);
    return accepted;
  };
  if (goes(0)) {
    std::remove(made.c_str());
    return true;
  }
  // Not to be written over: it goes back, to a name left free meanwhile too, and what stood at the
  // name then comes out, and goes where it is the new file or another that over accepts.
  if (renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) != 0) {
    EXPECT_EQ(renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE), 0) << path;
    return false;
  }
  if (goes(mine.st_ino)) std::remove(made.c_str());
  return false;
}

NameWriter::NameWriter(const std::filesystem::path& folder, const std::string& leaf, Way way,
                       std::vector<std::string> texts, Over over)
    : leaf_(leaf),
      path_((folder / leaf).string()),
      way_(way),
      texts_(std::move(texts)),
      over_(over),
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
    if (renamed && next < static_cast<int>(texts_.size()) && way_(path_, texts_[static_cast<std::size_t>(next)], over_))
      ++written_;
  }
}

}  // namespace whtest
