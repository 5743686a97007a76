#include "platform/sys/replacefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sys/keptcopy.h"
#include "platform/sys/paths.h"
#include "platform/sys/readfile.h"
#include "platform/sys/savetarget.h"
#include "pathparts.h"
#include "savenames.h"
#include "regularfd.h"

namespace platform::sys {

namespace {

// The new version of "name" is written to ".name.talvo-save.XXXXXX" beside it, locked while its
// save runs, so that one left by a save that never finished (the process was killed) is known.
constexpr std::string_view kTempMark = ".talvo-save.";
constexpr int kNameTries = 100;    // random names taken by someone else meanwhile
constexpr int kPutTries = 8;       // files that came and went at the name while the new one was put
constexpr int kNewFileFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

std::string TempPrefix(const std::string& name) { return "." + name + std::string(kTempMark); }

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Removes a save's temporary file that an interrupted save left: a plain file of this user's,
// older than the save now starting and not locked by a save still running. The age keeps a file
// that a running save has made but not yet locked.
bool RemoveIfStale(int folder, const std::string& leaf, const timespec& started) {
  const int fd = openat(folder, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool removed = false;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && Before(st.st_mtim, started) &&
      flock(fd, LOCK_EX | LOCK_NB) == 0 && Holds(folder, leaf, fd))
    removed = unlinkat(folder, leaf.c_str(), 0) == 0;  // the stale copy only
  close(fd);
  return removed;
}

// Removes what interrupted saves of the file left in the folder.
void RemoveStaleTemps(const HeldFolder& folder, const std::string& name, const timespec& started) {
  const int list = openat(folder.Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = list >= 0 ? fdopendir(list) : nullptr;
  if (!dir) {
    if (list >= 0) close(list);
    return;
  }
  const std::string prefix = TempPrefix(name);
  while (const dirent* entry = readdir(dir)) {
    const std::string_view leaf = entry->d_name;
    if (leaf.size() != prefix.size() + kRandomPart || leaf.compare(0, prefix.size(), prefix) != 0) continue;
    RemoveIfStale(folder.Fd(), std::string(leaf), started);
  }
  closedir(dir);
}

timespec Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

// The current content of the file at the name, appended to `to`; true when there is none.
bool CopyInto(FILE* to, int folder, const std::string& leaf) {
  const int from = KeepIfRegular(openat(folder, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC), kAnySize);
  if (from < 0) return errno == ENOENT;
  char buffer[65536];
  bool ok = true;
  for (ssize_t n; ok && (n = read(from, buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      ok = errno == EINTR;
      continue;
    }
    ok = std::fwrite(buffer, 1, static_cast<size_t>(n), to) == static_cast<size_t>(n);
  }
  close(from);
  return ok;
}

thread_local const WriteFence* g_fence = nullptr;

std::string Canonical(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  std::string result = real ? real : "";
  std::free(real);
  return result;
}

// What another user renamed over a new file as it was put in place, now at from again: kept
// under a free name beside the file, so that from is free for the next save.
void KeepWhatCame(const HeldFolder& folder, const std::string& from, const std::string& to,
                  const FileIdentity& written, PutResult* result) {
  struct stat came {};
  if (fstatat(folder.Fd(), from.c_str(), &came, AT_SYMLINK_NOFOLLOW) != 0 || IdentityOf(came) == written) return;
  if (MoveAside(folder, from, to, &result->keptAs)) result->keptOwner = came.st_uid;
}

}  // namespace

int MakeNewFile(const HeldFolder& folder, const std::string& prefix, const SaveTarget& plan, std::string* leaf) {
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < kNameTries; ++tries) {
    *leaf = RandomName(prefix);
    fd = openat(folder.Fd(), leaf->c_str(), kNewFileFlags, kSaveFileMode);
    if (fd < 0 && errno != EEXIST) return -1;
  }
  if (fd < 0) return -1;
  flock(fd, LOCK_EX | LOCK_NB);  // held until the file is closed: this save is running
  // Private from its first byte until it has the plan's group, ACL and mode.
  if (TakeOverMode(fd, plan)) return fd;
  const int error = errno;
  RemoveOwn(folder.Fd(), *leaf, fd);
  close(fd);
  errno = error;
  return -1;
}

void DropNewFile(const HeldFolder& folder, const std::string& leaf, int fd) { RemoveOwn(folder.Fd(), leaf, fd); }

int OpenSaveTemp(const HeldFolder& folder, const std::string& leaf, const SaveTarget& plan) {
  const timespec started = Now();
  int fd = openat(folder.Fd(), leaf.c_str(), kNewFileFlags, kSaveFileMode);
  if (fd < 0 && errno == EEXIST) {
    if (RemoveIfStale(folder.Fd(), leaf, started)) fd = openat(folder.Fd(), leaf.c_str(), kNewFileFlags, kSaveFileMode);
    else errno = EEXIST;
  }
  if (fd < 0) return -1;
  flock(fd, LOCK_EX | LOCK_NB);  // held until the file is closed: this save is running
  if (TakeOverMode(fd, plan)) return fd;
  const int error = errno;
  RemoveOwn(folder.Fd(), leaf, fd);
  close(fd);
  errno = error;
  return -1;
}

PutResult PutInPlace(const HeldFolder& folder, const std::string& from, const std::string& to,
                     const FileIdentity& written, const std::function<bool(const struct stat&)>& expected,
                     AtName unexpected) {
  const int dir = folder.Fd();
  const char* fromName = from.c_str();
  const char* toName = to.c_str();
  const auto holdsWritten = [&] {
    struct stat st {};
    return fstatat(dir, toName, &st, AT_SYMLINK_NOFOLLOW) == 0 && IdentityOf(st) == written;
  };
  PutResult result;
  for (int tries = 0; tries < kPutTries; ++tries) {
    if (renameat2(dir, fromName, dir, toName, RENAME_EXCHANGE) == 0) {
      // Another file took the new one's place, renamed over it just before the swap or just after:
      // what stood at the name goes back, and the file that came is kept beside it.
      if (!holdsWritten()) {
        renameat2(dir, fromName, dir, toName, RENAME_EXCHANGE);
        KeepWhatCame(folder, from, to, written, &result);
        result.replaced = true;
        return result;
      }
      struct stat old {};
      if (fstatat(dir, fromName, &old, AT_SYMLINK_NOFOLLOW) != 0) {
        result.put = true;  // someone removed it meanwhile
        return result;
      }
      if (S_ISREG(old.st_mode) && expected(old)) {
        unlinkat(dir, fromName, 0);
        result.put = true;
        return result;
      }
      if (unexpected == AtName::kLeaveAlone && renameat2(dir, fromName, dir, toName, RENAME_EXCHANGE) == 0) {
        result.leftAlone = true;
        return result;
      }
      // Kept beside the new file, or, where no free name takes it, under the save's own name.
      result.keptOwner = old.st_uid;
      if (!MoveAside(folder, from, to, &result.keptAs)) result.keptAs = from;
      result.put = true;
      return result;
    }
    if (errno == ENOENT) {
      // Nothing stands at the name (or the new file is gone): it is put there, over nothing.
      if (renameat2(dir, fromName, dir, toName, RENAME_NOREPLACE) == 0) {
        if (holdsWritten()) {
          result.put = true;
        } else {
          // Another file took the new one's place: the name holds nothing of the caller's.
          if (renameat2(dir, toName, dir, fromName, RENAME_NOREPLACE) == 0) KeepWhatCame(folder, from, to, written, &result);
          result.replaced = true;
        }
        return result;
      }
      if (errno == EEXIST) continue;  // a file came meanwhile: swapped with, and judged
      if (!RenameUnsupported(errno)) break;
    } else if (!RenameUnsupported(errno)) {
      break;
    }
    // No rename that swaps or spares names: what stands there is judged first, then replaced.
    struct stat there {};
    if (fstatat(dir, toName, &there, AT_SYMLINK_NOFOLLOW) == 0 && !(S_ISREG(there.st_mode) && expected(there))) {
      if (unexpected == AtName::kLeaveAlone) {
        result.leftAlone = true;
        return result;
      }
      result.keptOwner = there.st_uid;
      if (!KeepUnderFreeName(folder, to, &result.keptAs)) break;
    }
    if (renameat(dir, fromName, dir, toName) != 0) break;
    result.put = holdsWritten();
    result.replaced = !result.put;
    return result;
  }
  result.error = errno ? errno : EBUSY;
  return result;
}

WriteFence::WriteFence(std::string_view where) : folder(Canonical(NativePath(where))), outer(g_fence) {
  g_fence = this;
}

WriteFence::~WriteFence() { g_fence = outer; }

bool WriteFence::Admits(const std::string& file) { return !g_fence || AdmitsFolder(Canonical(FolderOf(file))); }

bool WriteFence::Admits(const HeldFolder& held) {
  if (!g_fence) return true;
  const std::string where = held.WhereNow();
  return AdmitsFolder(where.empty() ? Canonical(held.Path()) : where);
}

bool WriteFence::AdmitsFolder(const std::string& real) {
  for (const WriteFence* f = g_fence; f; f = f->outer) {
    const std::string& root = f->folder;
    const bool inside = !root.empty() && !real.empty() && real.compare(0, root.size(), root) == 0 &&
                        (real.size() == root.size() || root == "/" || real[root.size()] == '/');
    if (!inside) return false;
  }
  return true;
}

bool SyncFolderOf(const std::string& native) {
  const std::shared_ptr<const HeldFolder> folder = HeldFolder::Open(FolderOf(native));
  return folder && SyncFolder(*folder);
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

bool ReplaceFile::Open(std::string_view stored, bool keepContent, AtLink atLink, const std::optional<FileGrant>& known) {
  Abandon();
  if (stored.empty()) return false;
  SaveTarget plan = ResolveSave(NativePath(stored), atLink == AtLink::ReplaceTarget);
  PlanGrant(plan, known);
  if (!plan.Allowed()) return false;
  if (!plan.place.folder) {
    errno = plan.error;
    return false;
  }
  if (!WriteFence::Admits(*plan.place.folder)) return false;
  folder = plan.place.folder;
  leaf = plan.place.leaf;
  RemoveStaleTemps(*folder, leaf, Now());
  const int fd = MakeNewFile(*folder, TempPrefix(leaf), plan, &temp);
  if (fd < 0) {
    temp.clear();
    return false;
  }
  file = fdopen(fd, "w+b");
  if (!file) {
    const int error = errno;
    RemoveOwn(folder->Fd(), temp, fd);
    close(fd);
    temp.clear();
    errno = error;
    return false;
  }
  if (keepContent && plan.exists && !CopyInto(file, folder->Fd(), leaf)) {
    Abandon();
    return false;
  }
  return true;
}

bool ReplaceFile::Commit() {
  if (!file) return false;
  bool ok = std::fflush(file) == 0 && !std::ferror(file) && fsync(fileno(file)) == 0;
  // Renamed while still open, so that its lock tells other saves that it is no stale copy.
  ok = ok && renameat(folder->Fd(), temp.c_str(), folder->Fd(), leaf.c_str()) == 0;
  if (ok) {
    std::fclose(file);
    file = nullptr;
    temp.clear();
    SyncFolder(*folder);
    return true;
  }
  Abandon();
  return false;
}

void ReplaceFile::Abandon() {
  const int error = errno;  // the cause of the failure that brought the save here
  if (file) {
    RemoveOwn(folder->Fd(), temp, fileno(file));
    std::fclose(file);
    file = nullptr;
  }
  temp.clear();
  errno = error;
}

}  // namespace platform::sys
