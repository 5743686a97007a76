#include "platform/sys/savetarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "pathparts.h"

namespace platform::sys {

namespace {

constexpr int kMostLinks = 40;  // as the kernel's own limit on a chain of links
constexpr mode_t kGroupBits = S_IRWXG | S_ISGID;
// What lets anyone but the owner at a file, or at what the owner may do.
constexpr mode_t kBeyondOwner = S_IRWXG | S_IRWXO | S_ISUID | S_ISGID;
constexpr const char* kAccessAcl = "system.posix_acl_access";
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
    case SaveTarget::Refusal::kOtherFolder: errno = ESTALE; break;
    default: errno = EINVAL; break;
  }
  return plan;
}

bool IsFolder(const std::string& path, const FileIdentity& folder) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && IdentityOf(st) == folder;
}

std::string AccessAclOf(const std::string& path) {
  const ssize_t size = lgetxattr(path.c_str(), kAccessAcl, nullptr, 0);
  if (size <= 0) return "";  // none, or a file system without ACLs
  std::string acl(static_cast<size_t>(size), '\0');
  const ssize_t n = lgetxattr(path.c_str(), kAccessAcl, acl.data(), acl.size());
  if (n <= 0) return "";
  acl.resize(static_cast<size_t>(n));
  return acl;
}

void Take(SaveTarget& plan, const FileGrant& grant) {
  plan.mode = grant.mode;
  plan.group = grant.group;
  plan.acl = grant.acl;
}

}  // namespace

std::string SaveTarget::Reason() const {
  switch (refusal) {
    case Refusal::kNone: return "";
    case Refusal::kReadOnly: return refused + ": the file is read-only";
    case Refusal::kOthersLink: return refused + ": the link belongs to another user and is not followed";
    case Refusal::kLinkUnjudged: return refused + ": the link cannot be followed";
    case Refusal::kNotAFile: return refused + ": not a plain file";
    case Refusal::kOtherFolder: return refused + ": not the folder the file was loaded from or saved in";
  }
  return refused;
}

std::optional<FileGrant> GrantOf(const std::string& native) {
  struct stat before, after;
  if (lstat(native.c_str(), &before) != 0 || !S_ISREG(before.st_mode)) return std::nullopt;
  FileGrant grant{IdentityOf(before), before.st_uid, before.st_gid, static_cast<mode_t>(before.st_mode & 07777),
                  AccessAclOf(native)};
  // The ACL read is that file's only while the name still holds it.
  if (lstat(native.c_str(), &after) != 0 || !(IdentityOf(after) == grant.file)) return std::nullopt;
  return grant;
}

SaveTarget PlanSave(const std::string& native, bool followLinks, const KnownFile* known) {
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
  // A folder link re-pointed since would send the save into a folder the user never chose.
  if (known && !IsFolder(FolderOf(plan.file), known->folder))
    return Refuse(plan, SaveTarget::Refusal::kOtherFolder, FolderOf(plan.file));
  std::optional<FileGrant> there;
  if (plan.exists) {
    if (!S_ISREG(st.st_mode)) return Refuse(plan, SaveTarget::Refusal::kNotAFile, plan.file);
    // A file marked read-only stays as it is: the rename would replace it regardless of its mode.
    if (!(st.st_mode & S_IWUSR) || access(plan.file.c_str(), W_OK) != 0)
      return Refuse(plan, SaveTarget::Refusal::kReadOnly, plan.file);
    there = GrantOf(plan.file);
  }
  if (known && known->file) {
    // The known file as it is now (its owner may have changed its mode), or as it was known when
    // another file, or none, stands in its place. A file another user made after removing it may
    // have been given its inode: the owner tells them apart.
    const bool same = there && there->file == known->file->file && there->owner == known->file->owner;
    Take(plan, same ? *there : *known->file);
  } else if (there && there->owner == geteuid()) {
    Take(plan, *there);
  } else {
    plan.mode = NewFileMode() & (there ? there->mode : 0777);
  }
  return plan;
}

bool TakeOverMode(int fd, const SaveTarget& plan) {
  struct stat st;
  const bool groupHeld = plan.group == gid_t(-1) || (fstat(fd, &st) == 0 && st.st_gid == plan.group) ||
                         fchown(fd, uid_t(-1), plan.group) == 0;
  // Not a group of the user's: its members lose what they had.
  const mode_t mode = groupHeld ? plan.mode : plan.mode & ~kGroupBits;
  if (!SetModeNoWider(fd, mode)) return false;
  if (plan.acl.empty()) return true;
  // The ACL names the old group's entry as the file's group: it holds only where that group does.
  if (groupHeld && fsetxattr(fd, kAccessAcl, plan.acl.data(), plan.acl.size(), 0) == 0) return true;
  // Without the ACL its mask would stand as the group's bits, giving the whole group what the ACL
  // gave a few.
  return SetModeNoWider(fd, mode & ~kGroupBits);
}

bool SetModeNoWider(int fd, mode_t mode) {
  if (fchmod(fd, mode) == 0) return true;
  const int error = errno;
  struct stat st;
  if (fstat(fd, &st) == 0 && (st.st_mode & kBeyondOwner & ~mode) == 0) return true;
  errno = error;
  return false;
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
