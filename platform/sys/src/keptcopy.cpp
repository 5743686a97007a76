#include "platform/sys/keptcopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>

#include "platform/sys/knownversion.h"
#include "platform/sys/readlease.h"
#include "platform/sys/replacefile.h"
#include "platform/sys/savetarget.h"
#include "savenames.h"

namespace platform::sys {

namespace {

constexpr mode_t kPermissions = 0777;
constexpr mode_t kOwnerOnly = 0700;
constexpr int kLinkTries = 8;       // temporary names taken by someone else meanwhile
constexpr std::size_t kChunk = 65536;

std::string Numbered(const std::string& leaf, int n) { return leaf + ".~" + std::to_string(n) + "~"; }

// The start of the names the copy is made under before it takes its own: ".<copy>.talvo-keep.",
// shortened to fit the folder's names.
std::string KeepPrefix(int dir, const std::string& copy) {
  return SaveNamePrefix(".", copy, ".talvo-keep.", 0, MostNameBytes(dir));
}

// The names a file is kept under, in the order they are tried: from the first one asked for, the
// copy's name (0) or the first numbered one (1), up to the last numbered one.
constexpr int kCopyName = 0, kFirstNumbered = 1;
std::string KeptName(const std::string& leaf, int n) { return n == kCopyName ? KeptCopyName(leaf) : Numbered(leaf, n); }

// What a plain file that stands where the kept one should is: that file, or another one.
KeepOutcome Compared(const struct stat& st, const FileIdentity& file, uid_t owner) {
  if (!S_ISREG(st.st_mode)) return KeepOutcome::kNotAFile;
  return IdentityOf(st) == file && st.st_uid == owner ? KeepOutcome::kKept : KeepOutcome::kOtherFile;
}

KeepResult Outcome(KeepOutcome outcome) { return {outcome, 0, {}}; }
KeepResult Failed(int error) { return {KeepOutcome::kFailed, error, {}}; }
// A copy kept: placed is the file that stands at the copy's name.
KeepResult Kept(const FileIdentity& placed) { return {KeepOutcome::kKept, 0, placed}; }

// What stands at the copy's name, as it decides the keep.
enum class AtCopy {
  kFree,       // nothing
  kTheFile,    // the file itself, linked there already
  kGivesWay,   // the user's own link, or a file of the user's the caller lets go
  kKeptFirst,  // any other plain file of the user's: kept under a numbered name first
  kStays,      // anything else, which refuses the copy
};
struct CopyNameHolds {
  AtCopy what = AtCopy::kFree;
  KeepOutcome refusal = KeepOutcome::kKept;  // for kStays
  struct stat st {};                         // as it stood, for kGivesWay
};

CopyNameHolds AtCopyName(int dir, const std::string& copy, const FileIdentity& file, const CopyGivesWay& givesWay) {
  CopyNameHolds there;
  struct stat& st = there.st;
  if (fstatat(dir, copy.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return there;
  const auto stays = [&](KeepOutcome why) {
    there.what = AtCopy::kStays;
    there.refusal = why;
    return there;
  };
  if (S_ISREG(st.st_mode) && IdentityOf(st) == file) {
    there.what = AtCopy::kTheFile;
    return there;
  }
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return stays(KeepOutcome::kCopyNotAFile);
  if (st.st_uid != geteuid()) return stays(KeepOutcome::kCopyOthers);
  // A file marked read-only never gives way, whatever the caller knows of it.
  const bool letGo = S_ISLNK(st.st_mode) || ((st.st_mode & S_IWUSR) && faccessat(dir, copy.c_str(), W_OK, 0) == 0 &&
                                             givesWay && givesWay(st));
  there.what = letGo ? AtCopy::kGivesWay : AtCopy::kKeptFirst;
  return there;
}

// The file at leaf linked under a new temporary name beside the copy's; "" with errno set when no
// link could be made.
std::string LinkBeside(int dir, const std::string& leaf, const std::string& copy) {
  for (int tries = 0; tries < kLinkTries; ++tries) {
    std::string temp = RandomName(KeepPrefix(dir, copy));
    if (linkat(dir, leaf.c_str(), dir, temp.c_str(), 0) == 0) return temp;
    if (errno != EEXIST) return "";
  }
  errno = EEXIST;
  return "";
}

// The copy written as a new file, chunk by chunk, from the file opened anew: never through a link,
// never a pipe waited on, and only the file asked for. It is made as every save's new file is, read
// by no one the file itself would not let read it, under a new temporary name beside the copy's
// (into *temp); kept, it is the file placed.
KeepResult StreamBeside(const HeldFolder& folder, const std::string& leaf, const FileIdentity& file, uid_t owner,
                        const std::string& copy, std::string* temp) {
  const int dir = folder.Fd();
  const int from = openat(dir, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (from < 0) return errno == ELOOP ? Outcome(KeepOutcome::kNotAFile) : Failed(errno);
  struct stat st {};
  KeepResult result = Failed(EIO);
  if (fstat(from, &st) != 0) {
    result = Failed(errno);
  } else if (const KeepOutcome found = Compared(st, file, owner); found != KeepOutcome::kKept) {
    result = Outcome(found);
  } else {
    SaveTarget plan;
    plan.mode = st.st_mode & kPermissions;
    plan.group = st.st_gid;
    if (const std::optional<FileGrant> grant = GrantOfOpen(from)) plan.acl = grant->acl;
    const int to = MakeNewFile(folder, KeepPrefix(dir, copy), plan, temp);
    struct stat made {};
    // Where the file's group cannot be had, the others lose their access with the group.
    const bool ok = to >= 0 && fstat(to, &made) == 0 &&
                    (made.st_gid == st.st_gid || SetModeNoWider(to, st.st_mode & kOwnerOnly)) &&
                    CopyOpenFile(from, to) && fsync(to) == 0;
    const int error = errno;
    if (to >= 0) {
      if (!ok) RemoveOwn(dir, *temp, to);
      close(to);
    }
    result = ok ? Kept(IdentityOf(made)) : Failed(error ? error : EIO);
  }
  close(from);
  return result;
}

// Moves what stands at from to the first free kept name of leaf from the one numbered first, never
// over anything.
bool MoveToFreeName(const HeldFolder& folder, const std::string& from, const std::string& leaf, int first,
                    std::string* keptAs);

// Puts the copy made under the temporary name temp (placed: the file that stands there) at the
// copy's name, by what stands there: the user's own link, or a file of the user's the caller lets
// go, gives way (where it changed since it was judged, it is kept under a numbered name instead);
// any other plain file of the user's is kept under the first free numbered name first (into
// *earlierKeptAs). Never over anything else: what takes the name meanwhile is judged anew. The
// temporary name is gone afterwards.
KeepResult PlaceCopy(const HeldFolder& folder, const std::string& temp, const FileIdentity& placed,
                     const std::string& leaf, const FileIdentity& file, const CopyGivesWay& givesWay,
                     std::string* earlierKeptAs) {
  const int dir = folder.Fd();
  const std::string copy = KeptCopyName(leaf);
  const auto dropped = [&](KeepResult result) {
    unlinkat(dir, temp.c_str(), 0);
    return result;
  };
  for (int tries = 0; tries < kLinkTries; ++tries) {
    const CopyNameHolds there = AtCopyName(dir, copy, file, givesWay);
    switch (there.what) {
      case AtCopy::kTheFile: return dropped(Kept(file));
      case AtCopy::kStays: return dropped(Outcome(there.refusal));
      case AtCopy::kKeptFirst:
        if (!MoveToFreeName(folder, copy, leaf, kFirstNumbered, earlierKeptAs))
          return dropped({KeepOutcome::kCopyNotMoved, errno, {}});
        continue;  // the name is free now, unless taken meanwhile
      case AtCopy::kFree:
        if (renameat2(dir, temp.c_str(), dir, copy.c_str(), RENAME_NOREPLACE) == 0) break;
        if (errno == EEXIST) continue;
        // No rename that spares a name: the name as it was looked at.
        if (RenameUnsupported(errno) && renameat(dir, temp.c_str(), dir, copy.c_str()) == 0) break;
        return dropped(Failed(errno));
      case AtCopy::kGivesWay: {
        // A file that gives way is held by a read lease from its judging until it is gone: judged
        // again once the lease stands, so that a write before it shows, and one after it is told.
        ReadLease lease;
        if (S_ISREG(there.st.st_mode)) {
          lease = ReadLease::At(dir, copy);
          struct stat leased {};
          if (lease.Fd() >= 0 && (fstat(lease.Fd(), &leased) != 0 || !SameAsJudged(leased, there.st))) continue;
        }
        if (renameat2(dir, temp.c_str(), dir, copy.c_str(), RENAME_EXCHANGE) == 0) {
          // What came out under the temporary name gave way, unless it changed since it was judged
          // (the swap itself moved the time it was changed) or someone opened it for writing
          // meanwhile: then it is kept, under a numbered name where one is free, else where it is.
          struct stat out {};
          if (fstatat(dir, temp.c_str(), &out, AT_SYMLINK_NOFOLLOW) != 0) break;
          if (SameAsJudgedThroughOwnSteps(out, there.st) && !lease.Written()) unlinkat(dir, temp.c_str(), 0);
          else MoveToFreeName(folder, temp, leaf, kFirstNumbered, earlierKeptAs);
          break;
        }
        if (RenameUnsupported(errno) && renameat(dir, temp.c_str(), dir, copy.c_str()) == 0) break;
        return dropped(Failed(errno));
      }
    }
    SyncFolder(folder);
    return Kept(placed);
  }
  return dropped(Failed(EEXIST));
}

}  // namespace

bool IsNumberedName(std::string_view name, std::string_view leaf) {
  constexpr std::string_view kOpen = ".~";
  if (!name.starts_with(leaf) || !name.substr(leaf.size()).starts_with(kOpen)) return false;
  const std::string_view number = name.substr(leaf.size() + kOpen.size());
  int n = 0;
  if (std::from_chars(number.data(), number.data() + number.size(), n).ec != std::errc()) return false;
  return n >= 1 && n <= kMostKeptNames && name == Numbered(std::string(leaf), n);
}

bool SameAsJudged(const struct stat& now, const struct stat& then) {
  return SameAsJudgedThroughOwnSteps(now, then) && UnwrittenSince(VersionOf(now), VersionOf(then));
}

bool SameAsJudgedThroughOwnSteps(const struct stat& now, const struct stat& then) {
  return IdentityOf(now) == IdentityOf(then) && now.st_uid == then.st_uid && now.st_size == then.st_size &&
         now.st_mtim.tv_sec == then.st_mtim.tv_sec && now.st_mtim.tv_nsec == then.st_mtim.tv_nsec;
}

// File systems without hard links, or a link refused (a file of another user's under the kernel's
// protected links, a file at its most links).
bool LinksRefused(int error) {
  return error == EPERM || error == ENOTSUP || error == EMLINK || error == ENOSYS;
}

bool CopyOpenFile(int from, int to) {
  char buffer[kChunk];
  for (;;) {
    const ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;
    for (ssize_t at = 0; at < n;) {
      const ssize_t put = write(to, buffer + at, static_cast<size_t>(n - at));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      at += put;
    }
  }
}

KeepResult KeepFileAside(const HeldFolder& folder, const std::string& leaf, const FileIdentity& file, uid_t owner,
                         const CopyGivesWay& givesWay, std::string* earlierKeptAs) {
  const int dir = folder.Fd();
  struct stat st {};
  if (fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? Outcome(KeepOutcome::kGone) : Failed(errno);
  if (const KeepOutcome found = Compared(st, file, owner); found != KeepOutcome::kKept) return Outcome(found);
  const std::string copy = KeptCopyName(leaf);
  if (copy.size() > MostNameBytes(dir)) return Failed(ENAMETOOLONG);  // a name the folder cannot hold
  if (!WriteFence::Admits(folder)) return Failed(EACCES);
  // Nothing is made where the copy is kept already or cannot be.
  const CopyNameHolds there = AtCopyName(dir, copy, file, givesWay);
  if (there.what == AtCopy::kTheFile) return Kept(file);
  if (there.what == AtCopy::kStays) return Outcome(there.refusal);
  FileIdentity placed = file;
  std::string temp = LinkBeside(dir, leaf, copy);
  if (temp.empty()) {
    if (!LinksRefused(errno)) return Failed(errno);
    const KeepResult streamed = StreamBeside(folder, leaf, file, owner, copy, &temp);
    if (streamed.outcome != KeepOutcome::kKept) return streamed;
    placed = streamed.placed;
  } else {
    // The link holds whatever stood at the name when it was made: the file checked, or nothing is kept.
    struct stat linked {};
    const KeepOutcome found = fstatat(dir, temp.c_str(), &linked, AT_SYMLINK_NOFOLLOW) == 0
                                  ? Compared(linked, file, owner)
                                  : KeepOutcome::kOtherFile;
    if (found != KeepOutcome::kKept) {
      unlinkat(dir, temp.c_str(), 0);
      return Outcome(found);
    }
  }
  return PlaceCopy(folder, temp, placed, leaf, file, givesWay, earlierKeptAs);
}

bool KeepUnderFreeName(const HeldFolder& folder, const std::string& leaf, std::string* keptAs) {
  const int dir = folder.Fd();
  for (int n = 1; n <= kMostKeptNames; ++n) {
    const std::string name = Numbered(leaf, n);
    if (linkat(dir, leaf.c_str(), dir, name.c_str(), 0) == 0) {
      *keptAs = name;
      SyncFolder(folder);
      return true;
    }
    if (errno == EEXIST) continue;
    // No link to be had (FAT, a folder, another user's file under protected links): moved there.
    if (LinksRefused(errno)) return MoveAside(folder, leaf, leaf, keptAs);
    return false;
  }
  errno = EEXIST;
  return false;
}

bool NumberedNameFree(const HeldFolder& folder, const std::string& leaf) {
  for (int n = kFirstNumbered; n <= kMostKeptNames; ++n) {
    struct stat st {};
    if (fstatat(folder.Fd(), Numbered(leaf, n).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) return true;
  }
  return false;
}

namespace {

// Moves what stands at from to the first free kept name of leaf from the one numbered first, never
// over anything.
bool MoveToFreeName(const HeldFolder& folder, const std::string& from, const std::string& leaf, int first,
                    std::string* keptAs) {
  const int dir = folder.Fd();
  for (int n = first; n <= kMostKeptNames; ++n) {
    const std::string name = KeptName(leaf, n);
    bool moved = renameat2(dir, from.c_str(), dir, name.c_str(), RENAME_NOREPLACE) == 0;
    if (!moved && errno == EEXIST) continue;
    if (!moved && RenameUnsupported(errno)) {
      // No rename that spares a name: what stands at each is looked at first.
      struct stat st {};
      if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
      moved = renameat(dir, from.c_str(), dir, name.c_str()) == 0;
    }
    if (!moved) return false;
    *keptAs = name;
    SyncFolder(folder);
    return true;
  }
  errno = EEXIST;
  return false;
}

}  // namespace

bool MoveAside(const HeldFolder& folder, const std::string& from, const std::string& leaf, std::string* keptAs) {
  return MoveToFreeName(folder, from, leaf, kFirstNumbered, keptAs);
}

KeepResult KeepFileUnderFreeName(const HeldFolder& folder, const std::string& leaf, const FileIdentity& file,
                                 uid_t owner, std::string* keptAs) {
  const int dir = folder.Fd();
  struct stat st {};
  if (fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? Outcome(KeepOutcome::kGone) : Failed(errno);
  if (const KeepOutcome found = Compared(st, file, owner); found != KeepOutcome::kKept) return Outcome(found);
  if (!WriteFence::Admits(folder)) return Failed(EACCES);
  for (int n = kCopyName; n <= kMostKeptNames; ++n) {
    const std::string name = KeptName(leaf, n);
    if (linkat(dir, leaf.c_str(), dir, name.c_str(), 0) != 0) {
      const int error = errno;
      struct stat there {};
      if (error == EEXIST && fstatat(dir, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
          Compared(there, file, owner) == KeepOutcome::kKept) {
        *keptAs = name;  // kept there already, by a keep whose save went no further
        return Outcome(KeepOutcome::kKept);
      }
      if (error == EEXIST) continue;
      if (!LinksRefused(error)) return Failed(error);
      // No link to be had: the file itself goes there, and the caller's name is free.
      if (!MoveToFreeName(folder, leaf, leaf, n, keptAs)) return Failed(errno);
      struct stat moved {};
      const bool same = fstatat(dir, keptAs->c_str(), &moved, AT_SYMLINK_NOFOLLOW) == 0 &&
                        Compared(moved, file, owner) == KeepOutcome::kKept;
      return Outcome(same ? KeepOutcome::kKept : KeepOutcome::kOtherFile);
    }
    // The link holds whatever stood at the name when it was made: the file checked, or nothing is kept.
    struct stat linked {};
    if (fstatat(dir, name.c_str(), &linked, AT_SYMLINK_NOFOLLOW) != 0 ||
        Compared(linked, file, owner) != KeepOutcome::kKept) {
      unlinkat(dir, name.c_str(), 0);
      return Outcome(KeepOutcome::kOtherFile);
    }
    *keptAs = name;
    SyncFolder(folder);
    return Outcome(KeepOutcome::kKept);
  }
  return Failed(EEXIST);
}

std::vector<std::string> KeepLeftovers(const HeldFolder& folder, const std::string& copy) {
  std::vector<std::string> names = NamesDrawn(folder.Fd(), KeepPrefix(folder.Fd(), copy), "");
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace platform::sys
