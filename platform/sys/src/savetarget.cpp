#include "platform/sys/savetarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "pathparts.h"

namespace platform::sys {

namespace {

constexpr int kMostLinks = 40;  // as the kernel's own limit on a chain of links
constexpr mode_t kGroupBits = S_IRWXG | S_ISGID;
// Where the umask cannot be read, new files are made as a private umask would make them.
constexpr mode_t kFallbackUmask = 077;

// The folder's canonical path with the name: the file a chain of links ended at, named cleanly.
std::string Cleaned(const std::string& path) {
  char* real = realpath(FolderOf(path).c_str(), nullptr);
  if (!real) return path;
  std::string folder = real;
  std::free(real);
  return (folder == "/" ? "" : folder) + "/" + NameOf(path);
}

std::string ReadLink(const std::string& link) {
  char buffer[PATH_MAX];
  const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return "";
  const std::string to(buffer, static_cast<size_t>(n));
  return to.front() == '/' ? to : FolderOf(link) + "/" + to;
}

// A refusal, with errno telling the system's nearest word for it.
SaveTarget Refuse(SaveTarget plan, SaveTarget::Refusal why, const std::string& name) {
  plan.refusal = why;
  plan.refused = name;
  switch (why) {
    case SaveTarget::Refusal::kReadOnly: errno = EACCES; break;
    case SaveTarget::Refusal::kOthersLink: errno = EPERM; break;
    case SaveTarget::Refusal::kLinkUnjudged: errno = ELOOP; break;
    default: errno = EINVAL; break;
  }
  return plan;
}

}  // namespace

std::string SaveTarget::Reason() const {
  switch (refusal) {
    case Refusal::kNone: return "";
    case Refusal::kReadOnly: return refused + ": the file is read-only";
    case Refusal::kOthersLink: return refused + ": the link belongs to another user and is not followed";
    case Refusal::kLinkUnjudged: return refused + ": the link cannot be followed";
    case Refusal::kNotAFile: return refused + ": not a plain file";
  }
  return refused;
}

SaveTarget PlanSave(const std::string& native, bool followLinks) {
  SaveTarget plan;
  plan.file = native;
  struct stat st;
  bool followed = false;
  for (int hops = 0;; ++hops) {
    if (lstat(plan.file.c_str(), &st) != 0) break;  // nothing there (or nothing to be known): a new file
    if (!S_ISLNK(st.st_mode)) {
      plan.exists = true;
      break;
    }
    if (!followLinks) break;  // the link gives way to the new file
    if (st.st_uid != geteuid()) return Refuse(plan, SaveTarget::Refusal::kOthersLink, plan.file);
    const std::string next = hops < kMostLinks ? ReadLink(plan.file) : "";
    if (next.empty()) return Refuse(plan, SaveTarget::Refusal::kLinkUnjudged, plan.file);
    plan.file = next;
    followed = true;
  }
  if (followed) plan.file = Cleaned(plan.file);
  if (!plan.exists) {
    plan.mode = NewFileMode();
    return plan;
  }
  if (!S_ISREG(st.st_mode)) return Refuse(plan, SaveTarget::Refusal::kNotAFile, plan.file);
  // A file marked read-only stays as it is: the rename would replace it regardless of its mode.
  if (!(st.st_mode & S_IWUSR) || access(plan.file.c_str(), W_OK) != 0)
    return Refuse(plan, SaveTarget::Refusal::kReadOnly, plan.file);
  plan.mode = st.st_mode & 07777;
  plan.group = st.st_gid;
  return plan;
}

bool TakeOverMode(int fd, const SaveTarget& plan) {
  mode_t mode = plan.mode;
  struct stat st;
  if (plan.group != gid_t(-1) && (fstat(fd, &st) != 0 || st.st_gid != plan.group) && fchown(fd, uid_t(-1), plan.group) != 0)
    mode &= ~kGroupBits;  // not a group of the user's: its members lose what they had
  return fchmod(fd, mode) == 0;
}

bool MakeEmptyLike(const std::string& native, const SaveTarget& plan) {
  const int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kSaveFileMode);
  if (fd < 0) return false;
  const bool ok = TakeOverMode(fd, plan);
  close(fd);
  if (!ok) unlink(native.c_str());
  return ok;
}

mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  constexpr std::string_view kField = "Umask:";
  for (std::string line; std::getline(status, line);) {
    if (line.compare(0, kField.size(), kField) != 0) continue;
    char* end = nullptr;
    const unsigned long mask = std::strtoul(line.c_str() + kField.size(), &end, 8);
    if (end != line.c_str() + kField.size() && mask <= 0777) return static_cast<mode_t>(mask);
    break;
  }
  return kFallbackUmask;
}

mode_t NewFileMode() { return 0666 & ~CurrentUmask(); }

}  // namespace platform::sys
