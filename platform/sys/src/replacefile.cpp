#include "platform/sys/replacefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/sys/paths.h"
#include "platform/sys/readfile.h"
#include "platform/sys/savetarget.h"
#include "pathparts.h"
#include "regularfd.h"

namespace platform::sys {

namespace {

// The new version of "name" is written to ".name.talvo-save.XXXXXX" beside it, locked while its
// save runs, so that one left by a save that never finished (the process was killed) is known.
constexpr std::string_view kTempMark = ".talvo-save.";
constexpr size_t kTempRandom = 6;  // mkstemp's XXXXXX

std::string TempPrefix(const std::string& name) { return "." + name + std::string(kTempMark); }

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Removes a save's temporary file that an interrupted save left: a plain file of this user's,
// older than the save now starting and not locked by a save still running. The age keeps a file
// that a running save has made but not yet locked.
bool RemoveIfStale(const std::string& path, const timespec& started) {
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool removed = false;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && Before(st.st_mtim, started) &&
      flock(fd, LOCK_EX | LOCK_NB) == 0) {
    struct stat now;
    // Still the same file under that name: unlinking the name removes the stale copy only.
    if (lstat(path.c_str(), &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev)
      removed = unlink(path.c_str()) == 0;
  }
  close(fd);
  return removed;
}

// Removes what interrupted saves of the file left in folder.
void RemoveStaleTemps(const std::string& folder, const std::string& name, const timespec& started) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const std::string prefix = TempPrefix(name);
  while (const dirent* entry = readdir(dir)) {
    const std::string_view leaf = entry->d_name;
    if (leaf.size() != prefix.size() + kTempRandom || leaf.compare(0, prefix.size(), prefix) != 0) continue;
    RemoveIfStale(folder + "/" + std::string(leaf), started);
  }
  closedir(dir);
}

timespec Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

bool CopyInto(FILE* to, const std::string& from) {
  FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) return errno == ENOENT;
  char buffer[65536];
  bool ok = true;
  size_t n;
  while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
    ok = std::fwrite(buffer, 1, n, to) == n;
  ok = ok && !std::ferror(in);
  std::fclose(in);
  return ok;
}

thread_local const WriteFence* g_fence = nullptr;

std::string Canonical(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  std::string result = real ? real : "";
  std::free(real);
  return result;
}

}  // namespace

int OpenSaveTemp(const std::string& path, mode_t mode) {
  const timespec started = Now();
  constexpr int kFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = open(path.c_str(), kFlags, mode);
  if (fd < 0 && errno == EEXIST) {
    if (RemoveIfStale(path, started)) fd = open(path.c_str(), kFlags, mode);
    else errno = EEXIST;
  }
  if (fd >= 0) flock(fd, LOCK_EX | LOCK_NB);  // held until the file is closed: this save is running
  return fd;
}

WriteFence::WriteFence(std::string_view where) : folder(Canonical(NativePath(where))), outer(g_fence) {
  g_fence = this;
}

WriteFence::~WriteFence() { g_fence = outer; }

bool WriteFence::Admits(const std::string& file) {
  if (!g_fence) return true;
  const std::string real = Canonical(FolderOf(file));
  for (const WriteFence* f = g_fence; f; f = f->outer) {
    const std::string& root = f->folder;
    const bool inside = !root.empty() && !real.empty() && real.compare(0, root.size(), root) == 0 &&
                        (real.size() == root.size() || root == "/" || real[root.size()] == '/');
    if (!inside) return false;
  }
  return true;
}

bool SyncFolderOf(const std::string& native) {
  const int dir = open(FolderOf(native).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  const bool ok = fsync(dir) == 0;
  close(dir);
  return ok;
}

FILE* OpenForAppending(std::string_view stored) {
  if (stored.empty()) return nullptr;
  const std::string path = NativePath(stored);
  // Non-blocking, so that a pipe at the name is refused rather than waited on.
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = open(path.c_str(), kFlags, 0666);
  struct stat st;
  if (fd < 0 && errno == ELOOP && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && unlink(path.c_str()) == 0)
    fd = open(path.c_str(), kFlags | O_EXCL, 0666);
  return StreamOn(KeepIfRegular(fd, kAnySize), "ab");
}

bool ReplaceFile::Open(std::string_view stored, bool keepContent, AtLink atLink) {
  Abandon();
  if (stored.empty()) return false;
  const SaveTarget plan = PlanSave(NativePath(stored), atLink == AtLink::ReplaceTarget);
  target = plan.file;
  if (!plan.Allowed()) return false;
  if (!WriteFence::Admits(target)) return false;
  const bool exists = plan.exists;

  RemoveStaleTemps(FolderOf(target), NameOf(target), Now());
  temp = FolderOf(target) + "/" + TempPrefix(NameOf(target)) + std::string(kTempRandom, 'X');
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    temp.clear();
    return false;
  }
  flock(fd, LOCK_EX | LOCK_NB);  // held until the file is closed: this save is running
  // Private from its first byte until it has the old file's group, then the old file's mode.
  file = TakeOverMode(fd, plan) ? fdopen(fd, "w+b") : nullptr;
  if (!file) {
    close(fd);
    Abandon();
    return false;
  }
  if (keepContent && exists && !CopyInto(file, target)) {
    Abandon();
    return false;
  }
  return true;
}

bool ReplaceFile::Commit() {
  if (!file) return false;
  bool ok = std::fflush(file) == 0 && !std::ferror(file) && fsync(fileno(file)) == 0;
  // Renamed while still open, so that its lock tells other saves that it is no stale copy.
  ok = ok && rename(temp.c_str(), target.c_str()) == 0;
  const int error = errno;
  std::fclose(file);
  file = nullptr;
  if (ok) {
    temp.clear();
    SyncFolderOf(target);
    return true;
  }
  Abandon();
  errno = error;
  return false;
}

void ReplaceFile::Abandon() {
  const int error = errno;  // the cause of the failure that brought the save here
  if (file) {
    std::fclose(file);
    file = nullptr;
  }
  if (!temp.empty()) {
    unlink(temp.c_str());
    temp.clear();
  }
  errno = error;
}

}  // namespace platform::sys
