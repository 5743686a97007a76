#include "platform/sys/replacefile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/sys/keptcopy.h"
#include "platform/sys/lockfolder.h"
#include "platform/sys/paths.h"
#include "platform/sys/readfile.h"
#include "platform/sys/readlease.h"
#include "platform/sys/savetarget.h"
#include "earliersave.h"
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
// A save marks each new file of its own, before it has a name, with the name it takes (an extended
// attribute), and so the file it found in a place and is about to remove at that name: what a save
// that never finished left is known by that mark at the name it stands at, never by its name alone.
// A file of the user's that a save swapped out of its place carries no such mark, and stays.
constexpr const char* kMadeAs = "user.talvo3d.made-as";
// How long, and how long between its looks, a save waits for its turn to put a file in place while
// another holds it: 40 ms at most, by the clock, far longer than a save of this program's holds it,
// and less than a user notices. Anyone who may read the folder can take its lock: whoever holds it
// delays a save by no more than that.
constexpr std::int64_t kTurnWait = 40'000'000;  // ns
constexpr timespec kTurnPause{0, 1000000};
// Two sessions of the user's own that save one world take turns first by a lock file in the user's
// lock folder, which no other user can hold: a save's turn there waits for the other session's put
// (a few renames) however busy the machine, 5 s at most by the clock, for a program of the user's
// that hung holding it.
constexpr const char* kOwnTurnFile = "save-turn";
constexpr std::int64_t kOwnTurnWait = 5'000'000'000;  // ns
constexpr mode_t kOwnTurnMode = 0600;

void Pause(const timespec& pause) { nanosleep(&pause, nullptr); }
TurnPause g_turnPause = &Pause;
std::int64_t Monotonic() {
  constexpr std::int64_t kNanos = 1'000'000'000;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * kNanos + now.tv_nsec;
}
TurnClock g_turnClock = &Monotonic;
// The window of the save under way on this thread, if any (SaveTurnWindow).
thread_local SaveTurnWindow* g_turnWindow = nullptr;

// Marks the file open as fd as a save's own under the name leaf; errno stays. Where the file system
// keeps no such marks, what a killed save leaves there is never taken for a leftover.
void Mark(int fd, const std::string& leaf) {
  const int error = errno;
  fsetxattr(fd, kMadeAs, leaf.data(), leaf.size(), 0);
  errno = error;
}

// Whether the file open as fd is marked as a save's own under the name leaf.
bool MarkedAs(int fd, const std::string& leaf) {
  char made[NAME_MAX + 1];
  const ssize_t n = fgetxattr(fd, kMadeAs, made, sizeof made);
  return n >= 0 && std::string_view(made, static_cast<size_t>(n)) == leaf;
}

// Takes the mark off a file a save has put in place or let go; errno stays.
void Unmark(int fd) {
  const int error = errno;
  fremovexattr(fd, kMadeAs);
  errno = error;
}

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

// How a save's leftover is known, open as fd (st: as it stood when judged): by the mark it was made
// with at its name, or, at the one fixed name earlier versions' saves used, by what it is
// (earliersave.h).
using KnownBy = std::function<bool(int fd, const struct stat& st)>;

// Removes a save's temporary file that an interrupted save left: a plain file of this user's, older
// than the save now starting, known as a save's own and not locked by a save still running, while
// the name holds it as it was judged, and nobody opened it for writing since (its read lease, held
// from before the judging until it is gone, tells; one that anyone holds open for writing stays).
// The age keeps a file that a running save has made but not yet locked.
bool RemoveIfStale(int folder, const std::string& leaf, const timespec& started, const KnownBy& known) {
  const ReadLease lease = ReadLease::At(folder, leaf);
  const int fd = lease.Fd();
  struct stat st, now;
  return fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
         Before(st.st_mtim, started) && known(fd, st) && flock(fd, kHeldByNoSave) == 0 && fstat(fd, &now) == 0 &&
         SameAsJudged(now, st) && Holds(folder, leaf, fd) && !lease.Written() &&
         unlinkat(folder, leaf.c_str(), 0) == 0;  // the stale copy only
}

// Removes the file at leaf where it is a save's leftover known so; where something stays at that
// name, the name goes into *left (when given).
void RemoveOrTell(int folder, const std::string& leaf, const timespec& started, const KnownBy& known,
                  std::vector<std::string>* left) {
  struct stat st;
  if (!RemoveIfStale(folder, leaf, started, known) && left && fstatat(folder, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    left->push_back(leaf);
}

// Removes what interrupted saves of the file at leaf left in the folder under the names MakeNewFile
// draws with prefix and ending, and, where earlier versions' saves of it had one (leaf is given), at
// their fixed name "<leaf><ending>", as wrote judges it; the names of those forms that stay go into
// *left (when given).
void RemoveStaleTemps(const HeldFolder& folder, const std::string& prefix, const std::string& ending,
                      const std::string& leaf, const EarlierSaveJudge& wrote, const timespec& started,
                      std::vector<std::string>* left) {
  const int dir = folder.Fd();
  if (!leaf.empty()) {
    const KnownBy earlier = [&](int fd, const struct stat& st) {
      return IsEarlierSaveLeftover(dir, leaf, fd, st, wrote);
    };
    RemoveOrTell(dir, leaf + ending, started, earlier, left);
  }
  // The names first: the removals change the folder being listed.
  for (const std::string& name : NamesDrawn(dir, prefix, ending))
    RemoveOrTell(dir, name, started, [&name](int fd, const struct stat&) { return MarkedAs(fd, name); }, left);
}

timespec Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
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

// The new file made unnamed, locked, given the plan's grant and, where asked, marked with the name
// it takes, then linked under a random name: no one sees it before it is the save's. -1 with errno
// where it could not be; *unnamed false where the system makes no unnamed files here (nothing was
// made).
int MakeUnnamed(const HeldFolder& folder, const std::string& prefix, const SaveTarget& plan, std::string* leaf,
                const std::string& ending, bool marked, bool* unnamed) {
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
    if (marked) Mark(fd, *leaf);
    if (linkat(AT_FDCWD, byDescriptor.c_str(), folder.Fd(), leaf->c_str(), AT_SYMLINK_FOLLOW) == 0) return fd;
    if (errno != EEXIST) break;
  }
  // No /proc to name it by, or no link to be had here: made under its name instead.
  *unnamed = errno == EEXIST;
  return Discard(folder, "", fd);
}

// The new file made under a random name, then locked and, where asked, marked: another save's
// leftover rule may have taken it meanwhile, and the save then fails with that cause, never writing
// a file nobody holds.
int MakeNamed(const HeldFolder& folder, const std::string& prefix, const SaveTarget& plan, std::string* leaf,
              const std::string& ending, bool marked) {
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
  if (marked) Mark(fd, *leaf);
  // Private from its first byte until it has the plan's group, ACL and mode.
  return TakeOverMode(fd, plan) ? fd : Discard(folder, *leaf, fd);
}

// A shared lock on the plain file found at the name the new file is put at, where one is to be had,
// and, where it is the file expected there, which the save removes once the swap brought it to the
// save's own name, the mark of a save's own file at that name: a save killed with it there leaves
// nothing the next save's leftover rule would spare, and while the save runs no other save's rule
// takes it. The mark goes as the file is let go. A file this user cannot open, no rule can open.
// From before it is judged until it is let go, the file is held by a read lease as well, so that
// a writer meanwhile is known whatever times it gives the file: a file written into so, or held
// open for writing, is kept, never removed (where no lease can be had, the judgement alone holds).
class FoundFile {
 public:
  FoundFile() = default;
  ~FoundFile() { Release(); }
  FoundFile(const FoundFile&) = delete;
  FoundFile& operator=(const FoundFile&) = delete;

  // Holds the file that stands at the name now, letting go of the one held before; marked as the
  // save's own at `from` where expected takes it.
  void Take(int dir, const char* name, const std::string& from, const std::function<bool(const struct stat&)>& expected) {
    Release();
    fd_ = OpenRegularAt(dir, name, kAnySize);
    struct stat st {};
    if (fd_ >= 0) lease_ = ReadLease(fd_);
    if (fd_ >= 0 && (flock(fd_, kHeldBySave) != 0 || fstat(fd_, &st) != 0)) {
      lease_.Release();
      close(fd_);
      fd_ = -1;
    }
    if (fd_ >= 0 && expected(st)) {
      Mark(fd_, from);
      marked_ = true;
    }
    st_ = st;
  }
  // The file held, as it stood when taken, where it was one expected did not take; else none.
  const struct stat* Refused() const { return fd_ >= 0 && !marked_ ? &st_ : nullptr; }
  // Whether the file, as it stands now (st), is one expected takes. The file taken and marked is
  // judged with the time it was changed as it was taken: the save's own mark and swap moved it since.
  bool Expected(const struct stat& st, const std::function<bool(const struct stat&)>& expected) const {
    if (!marked_ || !(IdentityOf(st) == IdentityOf(st_))) return expected(st);
    struct stat asTaken = st;
    asTaken.st_ctim = st_.st_ctim;
    return expected(asTaken);
  }
  // Whether the file as it stands now (st) is the one held, and someone opened it for writing
  // since it was taken, or held it open so then: its lease tells.
  bool Written(const struct stat& st) const {
    return fd_ >= 0 && IdentityOf(st) == IdentityOf(st_) && lease_.Written();
  }

 private:
  void Release() {
    if (fd_ < 0) return;
    if (marked_) Unmark(fd_);
    lease_.Release();  // a writer the kernel held goes on, into the file as it now stands
    close(fd_);
    fd_ = -1;
    marked_ = false;
  }
  int fd_ = -1;
  bool marked_ = false;
  struct stat st_ {};  // the file held, as it stood when taken
  ReadLease lease_;
};

// A save's turn to put a file in place in a folder: first the user's own turn (kOwnTurnFile), then
// an exclusive lock on the folder itself, which this program's saves take before they swap files
// in and out of a name there, so that two sessions saving one world (two of the user's, or two
// logins on a shared folder) never swap each other's files; only what users and other programs do
// meanwhile is met. The folder's is looked for a moment at most: where it does not
// come (anyone who may read the folder keeps it locked, a folder that cannot be opened to read, a
// file system without such locks), the save goes on without it, as safely: a file that stood at
// the name is never lost (PutInPlace), and only the words of a save that met another's may change.
class PutTurn {
 public:
  explicit PutTurn(const HeldFolder& folder) {
    const int error = errno;
    own_ = OwnTurnFile();
    Take(own_, SaveTurnWindow::Turn::kOwn, kOwnTurnWait);
    fd_ = openat(folder.Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Take(fd_, SaveTurnWindow::Turn::kFolder, kTurnWait);
    errno = error;
  }
  ~PutTurn() {
    // The turns end with their descriptors.
    if (fd_ >= 0) close(fd_);
    if (own_ >= 0) close(own_);
  }
  PutTurn(const PutTurn&) = delete;
  PutTurn& operator=(const PutTurn&) = delete;

 private:
  // The user's own turn file, open; -1 where the user's lock folder is not usable (the folder's
  // turn alone is taken then).
  static int OwnTurnFile() {
    const int locks = OpenUserLockFolder();
    if (locks < 0) return -1;
    const int fd = openat(locks, kOwnTurnFile, O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kOwnTurnMode);
    close(locks);
    return fd;
  }
  // Looks for the turn until its wait ends by the clock (the save's window's end, where one
  // stands), however long each look and pause take on a busy machine.
  static void Take(int fd, SaveTurnWindow::Turn turn, std::int64_t span) {
    std::int64_t ends = -1;
    while (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      const std::int64_t now = g_turnClock();
      if (ends < 0) ends = SaveTurnWindow::WaitEnds(turn, now, span);
      if (now >= ends) break;
      g_turnPause(kTurnPause);
    }
  }
  int own_ = -1;
  int fd_ = -1;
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

// What took the new file's place as it was put (a file renamed over it at the name, or over its
// own name before the swap), now at `at` (the name, or from, where a swap brought it): kept under a
// free name beside the file, else it stays where it is, and never unsaid. Nothing where `at` holds
// the new file or nothing.
void KeepWhatCame(const HeldFolder& folder, const std::string& at, const std::string& to, const FileIdentity& written,
                  PutResult* result) {
  struct stat came {};
  if (fstatat(folder.Fd(), at.c_str(), &came, AT_SYMLINK_NOFOLLOW) != 0 || IdentityOf(came) == written) return;
  result->replaced = true;
  result->cameOwner = came.st_uid;
  result->cameType = came.st_mode & S_IFMT;
  if (!MoveAside(folder, at, to, &result->cameAs) && at != to) result->cameAs = at;
}

// A lease on the save's new file, open as written, where the save holds it read-only: a writer of
// its own would refuse every lease, and tell nothing of anyone else.
ReadLease NewFileLease(int written) {
  const int flags = fcntl(written, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) == O_RDONLY ? ReadLease(written) : ReadLease();
}

// The new file, gone back to from after standing at the name a moment: where someone wrote into it
// there (it is not as it was made, or its lease tells of a writer), what they wrote is theirs, kept
// beside the name and said, never dropped with the save's file.
void KeepWrittenNewFile(const HeldFolder& folder, const std::string& from, const std::string& to, int written,
                        const struct stat& made, const ReadLease& lease, PutResult* result) {
  struct stat now {}, there {};
  // Its own swaps moved the time it was changed.
  if (fstat(written, &now) != 0 || (SameAsJudgedThroughOwnSteps(now, made) && !lease.Written())) return;
  if (fstatat(folder.Fd(), from.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || !(IdentityOf(there) == IdentityOf(now)))
    return;
  Unmark(written);  // no save's leftover
  if (!MoveAside(folder, from, to, &result->writtenAs)) result->writtenAs = from;
}

// The file found at the name, kept beside it or left there: which it is, whose and what, for the caller.
void NoteFound(const struct stat& st, PutResult* result) {
  result->keptFile = IdentityOf(st);
  result->keptOwner = st.st_uid;
  result->keptType = st.st_mode & S_IFMT;
}

// A file not expected at the name that stays there: whose and what it is, and why, for the caller.
void LeftAlone(const struct stat& st, int error, PutResult* result) {
  result->leftAlone = true;
  result->error = error;
  NoteFound(st, result);
}

// Whether a swap that a rename refused failed for what stands at the name: a file another user
// owns where the folder's sticky bit lets only its owner move it.
bool MayNotMove(int error) { return error == EPERM || error == EACCES; }

// Puts what a swap brought to from back at to, where the new file stands now (or, where someone
// removed that meanwhile, nothing does); what stands at to comes out at from. False when it could
// not be put back.
bool PutBack(int dir, const char* from, const char* to) {
  for (int tries = 0; tries < kPutTries; ++tries) {
    if (renameat2(dir, from, dir, to, RENAME_EXCHANGE) == 0) return true;
    if (errno != ENOENT) return false;
    if (renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EEXIST) return false;  // a file came at to meanwhile: swapped with again
  }
  return false;
}

// A new file made unnamed where the system makes such files here, else under its name; marked, where
// asked, with the name it takes.
int MakeFile(const HeldFolder& folder, const std::string& prefix, const SaveTarget& plan, std::string* leaf,
             const std::string& ending, bool marked) {
  bool unnamed = false;
  const int fd = MakeUnnamed(folder, prefix, plan, leaf, ending, marked, &unnamed);
  return fd >= 0 || unnamed ? fd : MakeNamed(folder, prefix, plan, leaf, ending, marked);
}

// A save's new file under prefix and ending, marked as its own, once what interrupted saves left
// under that form (and at the fixed name of earlier saves of the file at leaf, where given) went.
int OpenTempBeside(const HeldFolder& folder, const std::string& prefix, const std::string& ending,
                   const std::string& leaf, const EarlierSaveJudge& wrote, const SaveTarget& plan, std::string* temp) {
  RemoveStaleTemps(folder, prefix, ending, leaf, wrote, Now(), nullptr);
  return MakeFile(folder, prefix, plan, temp, ending, true);
}

}  // namespace

TurnPause SetTurnPauseForTests(TurnPause pause) {
  const TurnPause before = g_turnPause;
  g_turnPause = pause ? pause : &Pause;
  return before;
}

TurnClock SetTurnClockForTests(TurnClock clock) {
  const TurnClock before = g_turnClock;
  g_turnClock = clock ? clock : &Monotonic;
  return before;
}

SaveTurnWindow::SaveTurnWindow() : outer_(g_turnWindow) {
  if (!outer_) g_turnWindow = this;
}

SaveTurnWindow::~SaveTurnWindow() {
  if (g_turnWindow == this) g_turnWindow = outer_;
}

std::int64_t SaveTurnWindow::WaitEnds(Turn turn, std::int64_t now, std::int64_t span) {
  if (!g_turnWindow) return now + span;
  std::int64_t& ends = g_turnWindow->ends_[static_cast<int>(turn)];
  if (ends < 0) ends = now + span;
  return ends;
}

int MakeNewFile(const HeldFolder& folder, const std::string& prefix, const SaveTarget& plan, std::string* leaf,
                const std::string& ending) {
  return MakeFile(folder, prefix, plan, leaf, ending, false);
}

void DropNewFile(const HeldFolder& folder, const std::string& leaf, int fd) { RemoveOwn(folder.Fd(), leaf, fd); }

int ReadOnlyHold(int fd) {
  const int held = open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (held < 0) return -1;
  struct stat a {}, b {};
  // The very file, locked as the save's own before the writable descriptor goes with its lock.
  if (fstat(fd, &a) != 0 || fstat(held, &b) != 0 || !(IdentityOf(a) == IdentityOf(b)) || flock(held, kHeldBySave) != 0) {
    const int error = errno ? errno : EIO;
    close(held);
    errno = error;
    return -1;
  }
  return held;
}

void DropUnputFile(const HeldFolder& folder, const std::string& from, int written, const PutResult& result) {
  if (result.writtenAs.empty()) DropNewFile(folder, from, written);
}

int OpenSaveTemp(const HeldFolder& folder, const std::string& leaf, const std::string& ending, const SaveTarget& plan,
                 std::string* temp, const EarlierSaveJudge& wrote) {
  return OpenTempBeside(folder, SaveTempPrefix(folder, leaf, ending), ending, leaf, wrote, plan, temp);
}

int OpenReplacementTemp(const HeldFolder& folder, const std::string& leaf, const SaveTarget& plan, std::string* temp) {
  return OpenTempBeside(folder, TempPrefix(folder, leaf), "", "", {}, plan, temp);
}

namespace {

// What interrupted saves left under that form goes; the names of that form that stay, in order.
std::vector<std::string> LeftoversThatStay(const HeldFolder& folder, const std::string& prefix, const std::string& ending,
                                           const std::string& leaf, const EarlierSaveJudge& wrote) {
  std::vector<std::string> left;
  RemoveStaleTemps(folder, prefix, ending, leaf, wrote, Now(), &left);
  std::sort(left.begin(), left.end());
  return left;
}

}  // namespace

std::vector<std::string> RemoveSaveTempLeftovers(const HeldFolder& folder, const std::string& leaf,
                                                 const std::string& ending, const EarlierSaveJudge& wrote) {
  return LeftoversThatStay(folder, SaveTempPrefix(folder, leaf, ending), ending, leaf, wrote);
}

std::vector<std::string> RemoveReplacementLeftovers(const HeldFolder& folder, const std::string& leaf) {
  return LeftoversThatStay(folder, TempPrefix(folder, leaf), "", "", {});
}

PutResult PutInPlace(const HeldFolder& folder, const std::string& from, const std::string& to, int written,
                     const std::function<bool(const struct stat&)>& expected, AtName unexpected,
                     const std::function<bool(const struct stat&)>& keptBeside) {
  const int dir = folder.Fd();
  const char* fromName = from.c_str();
  const char* toName = to.c_str();
  PutResult result;
  struct stat made {};
  if (fstat(written, &made) != 0) {
    result.error = errno;
    return result;
  }
  const FileIdentity ours = IdentityOf(made);
  const auto holdsWritten = [&] {
    struct stat st {};
    return fstatat(dir, toName, &st, AT_SYMLINK_NOFOLLOW) == 0 && IdentityOf(st) == ours;
  };
  // In place, the new file is no save's leftover: its mark goes.
  const auto put = [&] {
    Unmark(written);
    result.put = true;
    return result;
  };
  const PutTurn turn(folder);
  const ReadLease newFile = NewFileLease(written);
  FoundFile found;  // what stands at to, held while the swap may bring it to from
  // Whether the file found, as it stands now (st), goes from the name: a plain file expected there,
  // unless someone opened it for writing as the save took it and the caller keeps it under no other
  // name that holds what they write (said in foundWritten either way).
  const auto goes = [&](const struct stat& st) {
    if (!S_ISREG(st.st_mode) || !found.Expected(st, expected)) return false;
    if (!found.Written(st)) return true;
    result.foundWritten = true;
    return keptBeside && keptBeside(st);
  };
  for (int tries = 0; tries < kPutTries; ++tries) {
    found.Take(dir, toName, from, expected);
    // A file to stay, judged so as it stands at the name, stays without a swap: one would show the
    // new file at the name a moment, where someone may write into it.
    if (const struct stat* stays = found.Refused(); stays && unexpected == AtName::kLeaveAlone) {
      LeftAlone(*stays, 0, &result);
      return result;
    }
    if (renameat2(dir, fromName, dir, toName, RENAME_EXCHANGE) == 0) {
      // Another file took the new one's place, renamed over it just before the swap or just after:
      // what stood at the name goes back, and the file that came is kept beside it.
      if (!holdsWritten()) {
        PutBack(dir, fromName, toName);
        KeepWhatCame(folder, from, to, ours, &result);
        KeepWrittenNewFile(folder, from, to, written, made, newFile, &result);
        result.replaced = true;
        return result;
      }
      struct stat old {};
      if (fstatat(dir, fromName, &old, AT_SYMLINK_NOFOLLOW) != 0) return put();  // someone removed it meanwhile
      if (goes(old)) {
        unlinkat(dir, fromName, 0);
        return put();
      }
      // Kept beside the new file, under a free name; where it is to stay, or no free name takes it,
      // it goes back to its own name, and a file that came there meanwhile comes out in the new
      // file's place, kept as any file that took it is.
      if (unexpected == AtName::kKeepAside && MoveAside(folder, from, to, &result.keptAs)) {
        NoteFound(old, &result);
        return put();
      }
      const int error = unexpected == AtName::kKeepAside ? errno : 0;
      if (PutBack(dir, fromName, toName)) {
        LeftAlone(old, error, &result);
        KeepWhatCame(folder, from, to, ours, &result);
        KeepWrittenNewFile(folder, from, to, written, made, newFile, &result);
        return result;
      }
      // Not back either: the names changed under the save meanwhile. The file found is kept aside
      // where a name takes it now, else it stays at from, where no save takes it (it bears no
      // save's mark), and is said to; the new file may be at the name.
      struct stat still {};
      if (fstatat(dir, fromName, &still, AT_SYMLINK_NOFOLLOW) == 0 && IdentityOf(still) == IdentityOf(old)) {
        if (!MoveAside(folder, from, to, &result.keptAs)) result.keptAs = from;
        NoteFound(old, &result);
      }
      if (holdsWritten()) return put();
      result.error = error ? error : EBUSY;
      return result;
    }
    if (MayNotMove(errno)) {
      // What stands at the name may not be moved by this user: it stays, and is said.
      const int error = errno;
      struct stat there {};
      if (fstatat(dir, toName, &there, AT_SYMLINK_NOFOLLOW) == 0 &&
          !(S_ISREG(there.st_mode) && found.Expected(there, expected))) {
        LeftAlone(there, error, &result);
        return result;
      }
      errno = error;
      break;
    }
    if (errno == ENOENT) {
      // Nothing stands at the name (or the new file is gone): it is put there, over nothing.
      if (renameat2(dir, fromName, dir, toName, RENAME_NOREPLACE) == 0) {
        if (holdsWritten()) return put();
        // Another file took the new one's place: the name holds nothing of the caller's, and what
        // came is kept beside it where a name is free.
        KeepWhatCame(folder, to, to, ours, &result);
        result.replaced = true;
        return result;
      }
      if (errno == EEXIST) continue;  // a file came meanwhile: swapped with, and judged
      if (!RenameUnsupported(errno)) break;
    } else if (!RenameUnsupported(errno)) {
      break;
    }
    // No rename that swaps or spares names: what stands there is judged first, then replaced.
    struct stat there {};
    if (fstatat(dir, toName, &there, AT_SYMLINK_NOFOLLOW) == 0 && !goes(there)) {
      if (unexpected == AtName::kLeaveAlone || !KeepUnderFreeName(folder, to, &result.keptAs)) {
        LeftAlone(there, unexpected == AtName::kLeaveAlone ? 0 : errno, &result);
        return result;
      }
      NoteFound(there, &result);
    }
    if (renameat(dir, fromName, dir, toName) != 0) break;
    if (holdsWritten()) return put();
    result.replaced = true;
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
  int fd = open(path.c_str(), kFlags | O_EXCL, 0666);
  bool made = fd >= 0;
  struct stat st;
  if (fd < 0 && errno == EEXIST) {
    fd = open(path.c_str(), kFlags, 0666);
    made = fd < 0 && errno == ELOOP && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && unlink(path.c_str()) == 0;
    if (made) fd = open(path.c_str(), kFlags | O_EXCL, 0666);
  }
  // A log made now is written by the program alone: nobody else keeps the write right a folder's
  // default ACL (or the umask) gave them; the mode, set now, sets the ACL's mask.
  constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;
  if (made && fd >= 0 && fstat(fd, &st) == 0 && (st.st_mode & kOthersWrite) != 0)
    fchmod(fd, st.st_mode & 07777 & ~kOthersWrite);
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
    Unmark(fileno(file));  // in place, no save's leftover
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
