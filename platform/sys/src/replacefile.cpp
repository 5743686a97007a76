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
#include <optional>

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
// A save holds its own files with a shared lock; the leftover rule takes a file only where it gets
// the whole lock, so that no file any save holds is ever taken.
constexpr int kHeldBySave = LOCK_SH | LOCK_NB;
constexpr int kHeldByNoSave = LOCK_EX | LOCK_NB;

// The start of the names a new version of name takes (".name.talvo-save.") and a save's new file
// beside it ("name."), each shortened to fit the folder's names.
std::string TempPrefix(const HeldFolder& folder, const std::string& name) {
  return SaveNamePrefix(".", name, kTempMark, 0, MostNameBytes(folder.Fd()));
}
std::string SaveTempPrefix(const HeldFolder& folder, const std::string& leaf, const std::string& ending) {
  return SaveNamePrefix("", leaf, ".", ending.size(), MostNameBytes(folder.Fd()));
}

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
      flock(fd, kHeldByNoSave) == 0 && Holds(folder, leaf, fd))
    removed = unlinkat(folder, leaf.c_str(), 0) == 0;  // the stale copy only
  close(fd);
  return removed;
}

// Removes what interrupted saves left in the folder under the names MakeNewFile draws with prefix
// and ending.
void RemoveStaleTemps(const HeldFolder& folder, const std::string& prefix, const std::string& ending,
                      const timespec& started) {
  const int list = openat(folder.Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = list >= 0 ? fdopendir(list) : nullptr;
  if (!dir) {
    if (list >= 0) close(list);
    return;
  }
  while (const dirent* entry = readdir(dir))
    if (IsRandomName(entry->d_name, prefix, ending)) RemoveIfStale(folder.Fd(), entry->d_name, started);
  closedir(dir);
}

timespec Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

// A save's new file under prefix and ending, once what interrupted saves left under that form went.
int OpenTempBeside(const HeldFolder& folder, const std::string& prefix, const std::string& ending,
                   const SaveTarget& plan, std::string* temp, const timespec& started) {
  RemoveStaleTemps(folder, prefix, ending, started);
  return MakeNewFile(folder, prefix, plan, temp, ending);
}

// Whether the system makes no unnamed file in the folder (an old kernel, a file system without
// O_TMPFILE): the new file is then made under its name.
bool UnnamedUnsupported(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// Closes a new file that failed to be made ready, keeping errno, and removes its name while it holds it.
int Discard(const HeldFolder& folder, const std::string& leaf, int fd) {
  const int error = errno;
  if (!leaf.empty()) RemoveOwn(folder.Fd(), leaf, fd);
  close(fd);
  errno = error;
  return -1;
}

// The new file made unnamed, locked and given the plan's grant, then linked under a random name:
// no one sees it before it is the save's. -1 with errno where it could not be; *unnamed false where
// the system makes no unnamed files here (nothing was made).
int MakeUnnamed(const HeldFolder& folder, const std::string& prefix, const SaveTarget& plan, std::string* leaf,
                const std::string& ending, bool* unnamed) {
  *unnamed = true;
  const int fd = openat(folder.Fd(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, ModeToMakeWith(plan));
  if (fd < 0) {
    *unnamed = !UnnamedUnsupported(errno);
    return -1;
  }
  if (flock(fd, kHeldBySave) != 0 || !TakeOverMode(fd, plan)) return Discard(folder, "", fd);
  const std::string byDescriptor = "/proc/self/fd/" + std::to_string(fd);
  for (int tries = 0; tries < kNameTries; ++tries) {
    *leaf = RandomName(prefix, ending);
    if (linkat(AT_FDCWD, byDescriptor.c_str(), folder.Fd(), leaf->c_str(), AT_SYMLINK_FOLLOW) == 0) return fd;
    if (errno != EEXIST) break;
  }
  // No /proc to name it by, or no link to be had here: made under its name instead.
  *unnamed = errno == EEXIST;
  return Discard(folder, "", fd);
}

// The new file made under a random name, then locked: another save's leftover rule may have taken
// it meanwhile, and the save then fails with that cause, never writing a file nobody holds.
int MakeNamed(const HeldFolder& folder, const std::string& prefix, const SaveTarget& plan, std::string* leaf,
              const std::string& ending) {
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < kNameTries; ++tries) {
    *leaf = RandomName(prefix, ending);
    fd = openat(folder.Fd(), leaf->c_str(), kNewFileFlags, ModeToMakeWith(plan));
    if (fd < 0 && errno != EEXIST) return -1;
  }
  if (fd < 0) return -1;
  if (flock(fd, kHeldBySave) != 0) return Discard(folder, *leaf, fd);
  if (!Holds(folder.Fd(), *leaf, fd)) {
    errno = EWOULDBLOCK;  // taken by another save's leftover rule before this one held it
    return Discard(folder, "", fd);
  }
  // Private from its first byte until it has the plan's group, ACL and mode.
  return TakeOverMode(fd, plan) ? fd : Discard(folder, *leaf, fd);
}

// A shared lock on the plain file at a name, where one is to be had: while a save holds it, the
// file may stand at the save's own name, swapped there as the new file is put in place, and no
// other save's leftover rule takes it. A file this user cannot open, no leftover rule can open.
class SaveLock {
 public:
  SaveLock() = default;
  ~SaveLock() { Release(); }
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

  // Holds the file that stands at the name now, once it is held letting go of the one held before.
  void Take(int dir, const char* name) {
    int fd = OpenRegularAt(dir, name, kAnySize);
    struct stat st {};
    std::optional<FileIdentity> seen;
    if (fd >= 0 ? fstat(fd, &st) == 0 : fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0) seen = IdentityOf(st);
    if (fd >= 0 && flock(fd, kHeldBySave) != 0) {
      close(fd);
      fd = -1;
    }
    Release();
    fd_ = fd;
    seen_ = seen;
  }
  // Whether the file st describes is the one that stood at the name when it was taken.
  bool Took(const struct stat& st) const { return seen_ && *seen_ == IdentityOf(st); }

 private:
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
  std::optional<FileIdentity> seen_;
};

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
  result->keptOwner = came.st_uid;
  result->keptType = came.st_mode & S_IFMT;
  MoveAside(folder, from, to, &result->keptAs);
}

// A file not expected at the name that stays there: whose and what it is, and why, for the caller.
void LeftAlone(const struct stat& st, int error, PutResult* result) {
  result->leftAlone = true;
  result->error = error;
  result->keptOwner = st.st_uid;
  result->keptType = st.st_mode & S_IFMT;
}

// Whether a swap that a rename refused failed for what stands at the name: a file another user
// owns where the folder's sticky bit lets only its owner move it.
bool MayNotMove(int error) { return error == EPERM || error == EACCES; }

// Puts what a swap brought to from back at to, where the new file stands now (or, where someone
// removed that meanwhile, nothing does). False when it could not be put back.
bool PutBack(int dir, const char* from, const char* to) {
  for (int tries = 0; tries < kPutTries; ++tries) {
    if (renameat2(dir, from, dir, to, RENAME_EXCHANGE) == 0) return true;
    if (errno != ENOENT) return false;
    if (renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EEXIST) return false;  // a file came at to meanwhile: swapped with again
  }
  return false;
}

}  // namespace

int MakeNewFile(const HeldFolder& folder, const std::string& prefix, const SaveTarget& plan, std::string* leaf,
                const std::string& ending) {
  bool unnamed = false;
  const int fd = MakeUnnamed(folder, prefix, plan, leaf, ending, &unnamed);
  return fd >= 0 || unnamed ? fd : MakeNamed(folder, prefix, plan, leaf, ending);
}

void DropNewFile(const HeldFolder& folder, const std::string& leaf, int fd) { RemoveOwn(folder.Fd(), leaf, fd); }

int OpenSaveTemp(const HeldFolder& folder, const std::string& leaf, const std::string& ending, const SaveTarget& plan,
                 std::string* temp) {
  const timespec started = Now();
  RemoveIfStale(folder.Fd(), leaf + ending, started);
  return OpenTempBeside(folder, SaveTempPrefix(folder, leaf, ending), ending, plan, temp, started);
}

int OpenReplacementTemp(const HeldFolder& folder, const std::string& leaf, const SaveTarget& plan, std::string* temp) {
  return OpenTempBeside(folder, TempPrefix(folder, leaf), "", plan, temp, Now());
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
  SaveLock found;  // what stands at to, held while the swap may bring it to from
  for (int tries = 0; tries < kPutTries; ++tries) {
    found.Take(dir, toName);
    if (renameat2(dir, fromName, dir, toName, RENAME_EXCHANGE) == 0) {
      // Another file took the new one's place, renamed over it just before the swap or just after:
      // what stood at the name goes back, and the file that came is kept beside it.
      if (!holdsWritten()) {
        SaveLock came;  // the file that came, held as it goes to from
        came.Take(dir, toName);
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
      // A file of the user's that came to the name between the lock and the swap, which a leftover
      // rule could take at from: back to its name at once, and swapped again once it is held.
      if (S_ISREG(old.st_mode) && old.st_uid == geteuid() && !expected(old) && !found.Took(old) &&
          renameat2(dir, fromName, dir, toName, RENAME_EXCHANGE) == 0) {
        errno = EBUSY;  // where names change all the while
        continue;
      }
      if (S_ISREG(old.st_mode) && expected(old)) {
        unlinkat(dir, fromName, 0);
        result.put = true;
        return result;
      }
      // Kept beside the new file, under a free name; where it is to stay, or no free name takes it,
      // it goes back to its own name: never left at the save's, which a later save would remove.
      if (unexpected == AtName::kKeepAside && MoveAside(folder, from, to, &result.keptAs)) {
        result.keptOwner = old.st_uid;
        result.keptType = old.st_mode & S_IFMT;
        result.put = true;
        return result;
      }
      const int error = unexpected == AtName::kKeepAside ? errno : 0;
      if (PutBack(dir, fromName, toName)) {
        LeftAlone(old, error, &result);
        return result;
      }
      // Not back either: the names changed under the save meanwhile. The file found is kept aside
      // where a name takes it now, else where it stands is said; the new file may be at the name.
      struct stat still {};
      if (fstatat(dir, fromName, &still, AT_SYMLINK_NOFOLLOW) == 0 && IdentityOf(still) == IdentityOf(old)) {
        if (!MoveAside(folder, from, to, &result.keptAs)) result.keptAs = from;
        result.keptOwner = old.st_uid;
        result.keptType = old.st_mode & S_IFMT;
      }
      result.put = holdsWritten();
      if (!result.put) result.error = error ? error : EBUSY;
      return result;
    }
    if (MayNotMove(errno)) {
      // What stands at the name may not be moved by this user: it stays, and is said.
      const int error = errno;
      struct stat there {};
      if (fstatat(dir, toName, &there, AT_SYMLINK_NOFOLLOW) == 0 && !(S_ISREG(there.st_mode) && expected(there))) {
        LeftAlone(there, error, &result);
        return result;
      }
      errno = error;
      break;
    }
    if (errno == ENOENT) {
      // Nothing stands at the name (or the new file is gone): it is put there, over nothing.
      if (renameat2(dir, fromName, dir, toName, RENAME_NOREPLACE) == 0) {
        if (holdsWritten()) {
          result.put = true;
        } else {
          // Another file took the new one's place: the name holds nothing of the caller's.
          SaveLock came;
          came.Take(dir, toName);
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
      if (unexpected == AtName::kLeaveAlone || !KeepUnderFreeName(folder, to, &result.keptAs)) {
        LeftAlone(there, unexpected == AtName::kLeaveAlone ? 0 : errno, &result);
        return result;
      }
      result.keptOwner = there.st_uid;
      result.keptType = there.st_mode & S_IFMT;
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
  const int fd = OpenReplacementTemp(*folder, leaf, plan, &temp);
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
