#include "platform/sys/keptcopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/sys/replacefile.h"
#include "platform/sys/savetarget.h"

namespace platform::sys {

namespace {

constexpr mode_t kPermissions = 0777;
constexpr mode_t kOwnerOnly = 0700;
constexpr int kLinkTries = 8;  // temporary names taken by someone else meanwhile
constexpr std::size_t kChunk = 65536;

// What a plain file that stands where the kept one should is: that file, or another one.
KeepOutcome Compared(const struct stat& st, const FileIdentity& file, uid_t owner) {
  if (!S_ISREG(st.st_mode)) return KeepOutcome::kNotAFile;
  return IdentityOf(st) == file && st.st_uid == owner ? KeepOutcome::kKept : KeepOutcome::kOtherFile;
}

KeepResult Outcome(KeepOutcome outcome) { return {outcome, 0}; }
KeepResult Failed(int error) { return {KeepOutcome::kFailed, error}; }

// What stands at the copy's name, when it decides the keep: the file itself, linked there already,
// is kept; nothing, the user's own link or the user's own plain file that is not marked read-only
// gives way (nullopt); anything else refuses the copy.
std::optional<KeepOutcome> AtCopyName(const std::string& copy, const FileIdentity& file) {
  struct stat st {};
  if (lstat(copy.c_str(), &st) != 0) return std::nullopt;
  if (S_ISREG(st.st_mode) && IdentityOf(st) == file) return KeepOutcome::kKept;
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return KeepOutcome::kCopyNotAFile;
  if (st.st_uid != geteuid()) return KeepOutcome::kCopyOthers;
  if (S_ISREG(st.st_mode) && (!(st.st_mode & S_IWUSR) || access(copy.c_str(), W_OK) != 0))
    return KeepOutcome::kCopyReadOnly;
  return std::nullopt;
}

// The file at path linked under a new temporary name beside the copy's; "" with errno set when no
// link could be made.
std::string LinkBeside(const std::string& path, const std::string& copy) {
  const std::filesystem::path name(copy);
  for (int tries = 0; tries < kLinkTries; ++tries) {
    std::string temp = (name.parent_path() / ("." + name.filename().string() + ".talvo-keep.XXXXXX")).string();
    const int fd = mkstemp(temp.data());  // a name of our own, taken over by the link
    if (fd < 0) return "";
    close(fd);
    unlink(temp.c_str());
    if (link(path.c_str(), temp.c_str()) == 0) return temp;
    if (errno != EEXIST) return "";
  }
  errno = EEXIST;
  return "";
}

// File systems without hard links, or a link refused (a file of another user's under the kernel's
// protected links, a file at its most links).
bool LinksRefused(int error) { return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EMLINK; }

bool StreamInto(int from, FILE* to) {
  char buffer[kChunk];
  for (;;) {
    const ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;
    if (std::fwrite(buffer, 1, static_cast<std::size_t>(n), to) != static_cast<std::size_t>(n)) return false;
  }
}

// The copy written as a new file, chunk by chunk, from the file opened anew: never through a link,
// never a pipe waited on, and only the file asked for.
KeepResult StreamAside(const std::string& path, const FileIdentity& file, uid_t owner, const std::string& copy) {
  const int from = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (from < 0) return errno == ELOOP ? Outcome(KeepOutcome::kNotAFile) : Failed(errno);
  struct stat st {};
  KeepResult result = Failed(EIO);
  if (fstat(from, &st) != 0) {
    result = Failed(errno);
  } else if (const KeepOutcome found = Compared(st, file, owner); found != KeepOutcome::kKept) {
    result = Outcome(found);
  } else {
    ReplaceFile out;
    bool ok = out.Open(copy, false, ReplaceFile::AtLink::ReplaceLink);
    if (ok) {
      const int to = fileno(out.File());
      // Read by no one the file itself would not let read it.
      const bool group = fchown(to, static_cast<uid_t>(-1), st.st_gid) == 0;
      ok = SetModeNoWider(to, st.st_mode & (group ? kPermissions : kOwnerOnly)) && StreamInto(from, out.File()) &&
           out.Commit();
    }
    result = ok ? Outcome(KeepOutcome::kKept) : Failed(errno ? errno : EIO);
  }
  close(from);
  return result;
}

}  // namespace

KeepResult KeepFileAside(const std::string& path, const FileIdentity& file, uid_t owner) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Outcome(KeepOutcome::kGone) : Failed(errno);
  if (const KeepOutcome found = Compared(st, file, owner); found != KeepOutcome::kKept) return Outcome(found);
  const std::string copy = KeptCopyPath(path);
  if (!WriteFence::Admits(copy)) return Failed(EACCES);
  if (const std::optional<KeepOutcome> there = AtCopyName(copy, file)) return Outcome(*there);
  const std::string temp = LinkBeside(path, copy);
  if (temp.empty()) return LinksRefused(errno) ? StreamAside(path, file, owner, copy) : Failed(errno);
  // The link holds whatever stood at the name when it was made: the file checked, or nothing is kept.
  struct stat linked {};
  const KeepOutcome found =
      lstat(temp.c_str(), &linked) == 0 ? Compared(linked, file, owner) : KeepOutcome::kOtherFile;
  if (found != KeepOutcome::kKept) {
    unlink(temp.c_str());
    return Outcome(found);
  }
  if (rename(temp.c_str(), copy.c_str()) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    return Failed(error);
  }
  SyncFolderOf(copy);
  return Outcome(KeepOutcome::kKept);
}

}  // namespace platform::sys
