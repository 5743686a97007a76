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
#include <optional>
#include <string_view>

#include "aclbytes.h"
#include "platform/sys/folderrights.h"
#include "pathparts.h"

namespace platform::sys {

namespace {

constexpr int kMostLinks = 40;  // as the kernel's own limit on a chain of links
constexpr mode_t kGroupBits = S_IRWXG | S_ISGID;
// What lets anyone but the owner at a file, or at what the owner may do.
constexpr mode_t kBeyondOwner = S_IRWXG | S_IRWXO | S_ISUID | S_ISGID;
// Where the umask cannot be read, new files are made as a private umask would make them.
constexpr mode_t kFallbackUmask = 077;

// The link's target, as a path: beside the link when it is relative.
std::string ReadLinkAt(int folder, const std::string& leaf, const std::string& linkPath) {
  char buffer[PATH_MAX];
  const ssize_t n = readlinkat(folder, leaf.c_str(), buffer, sizeof buffer);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return "";
  const std::string to(buffer, static_cast<size_t>(n));
  return to.front() == '/' ? to : FolderOf(linkPath) + "/" + to;
}

// An ACL of an open file or folder (the attribute names which); empty when it has none (or its file
// system keeps none). A descriptor that only names the file is read through its entry in /proc.
std::string AclOf(int fd, const char* attribute = acl::kAttribute) {
  std::string acl(256, '\0');
  ssize_t n = fgetxattr(fd, attribute, acl.data(), acl.size());
  if (n < 0 && errno == ERANGE) {
    const ssize_t size = fgetxattr(fd, attribute, nullptr, 0);
    if (size <= 0) return "";
    acl.resize(static_cast<size_t>(size));
    n = fgetxattr(fd, attribute, acl.data(), acl.size());
  } else if (n < 0 && errno == EBADF) {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t size = getxattr(proc.c_str(), attribute, nullptr, 0);
    if (size <= 0) return "";
    acl.resize(static_cast<size_t>(size));
    n = getxattr(proc.c_str(), attribute, acl.data(), acl.size());
  }
  if (n <= 0) return "";
  acl.resize(static_cast<size_t>(n));
  return acl;
}

// The permission bits the kernel gives a file made with mode where the ACL is the folder's default
// one: the owner's, the mask's (else the group's) and the others' entries, each within mode's own.
// None for bytes that are no such ACL.
std::optional<mode_t> ModeUnderDefaultAcl(const std::string& bytes, mode_t mode) {
  if (!acl::WholeEntries(bytes.size())) return std::nullopt;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (acl::ReadLittle(data, acl::kHeaderBytes) != acl::kVersion) return std::nullopt;
  std::optional<unsigned> owner, group, mask, other;
  for (size_t at = acl::kHeaderBytes; at < bytes.size(); at += acl::kEntryBytes) {
    const unsigned tag = acl::ReadLittle(data + at + acl::kTagAt, acl::kTagBytes);
    const unsigned perm = acl::ReadLittle(data + at + acl::kPermAt, acl::kPermBytes) & 07;
    if (tag == acl::kUserObject) owner = perm;
    else if (tag == acl::kGroupObject) group = perm;
    else if (tag == acl::kMask) mask = perm;
    else if (tag == acl::kOther) other = perm;
  }
  if (!owner || !group || !other) return std::nullopt;
  return static_cast<mode_t>(mode & (*owner << 6 | mask.value_or(*group) << 3 | *other));
}

// Removes an access ACL the file has; false when one stays.
bool DropAccessAcl(int fd) {
  return fremovexattr(fd, acl::kAttribute) == 0 || errno == ENODATA || errno == ENOTSUP || errno == ENOSYS;
}

// Whether the file there is the known one. A file another user made after removing it may have
// been given its inode: the owner tells them apart.
bool IsKnown(const std::optional<FileGrant>& there, const FileGrant& known) {
  return there && there->file == known.file && there->owner == known.owner;
}

void Take(SaveTarget& plan, const FileGrant& grant) {
  plan.mode = grant.mode;
  plan.group = grant.group;
  plan.acl = grant.acl;
}

}  // namespace

std::string SaveTarget::Cause() const {
  switch (refusal) {
    case Refusal::kNone: return "";
    case Refusal::kReadOnly: return "the file is read-only";
    case Refusal::kOthersLink: return "the link belongs to another user and is not followed";
    case Refusal::kLinkUnjudged: return "the link cannot be followed";
    case Refusal::kNotAFile: return "not a plain file";
    case Refusal::kOtherFolder: return "not the folder the file was loaded from or saved in";
    case Refusal::kFolderDeleted: return "the folder the file was loaded from or saved in was deleted";
    case Refusal::kFolderMoved: return "the folder the file was loaded from or saved in was moved away or renamed";
    case Refusal::kKeptToOwners: return "only the file's owner or the folder's owner may replace it in this folder";
  }
  return "";
}

std::string SaveTarget::Reason() const { return Allowed() ? "" : refused + ": " + Cause(); }

void SaveTarget::Refuse(Refusal why, const std::string& name) {
  refusal = why;
  refused = name;
  switch (why) {
    case Refusal::kReadOnly: errno = EACCES; break;
    case Refusal::kOthersLink:
    case Refusal::kKeptToOwners: errno = EPERM; break;
    case Refusal::kLinkUnjudged: errno = ELOOP; break;
    case Refusal::kOtherFolder: errno = ESTALE; break;
    case Refusal::kFolderDeleted:
    case Refusal::kFolderMoved: errno = ENOENT; break;
    default: errno = EINVAL; break;
  }
}

std::optional<FileGrant> GrantOfOpen(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileGrant{IdentityOf(st), st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777), AclOf(fd)};
}

std::optional<FileGrant> GrantAt(int folder, const std::string& leaf) {
  const int fd = openat(folder, leaf.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<FileGrant> grant = GrantOfOpen(fd);
  close(fd);
  return grant;
}

SaveTarget ResolveSave(const std::string& native, bool followLinks,
                       const std::function<bool(const FilePlace&)>& knownAt) {
  SaveTarget plan;
  plan.file = native;
  std::string path = native;
  bool followed = false;
  for (int hops = 0;; ++hops) {
    std::shared_ptr<const HeldFolder> folder = HeldFolder::Open(FolderOf(path));
    if (!folder) {
      plan.error = errno;
      plan.file = path;
      return plan;
    }
    const std::string leaf = NameOf(path);
    if (leaf.empty() || leaf == "." || leaf == "..") {
      plan.Refuse(SaveTarget::Refusal::kNotAFile, path);
      return plan;
    }
    plan.place = {folder, leaf};
    struct stat st {};
    if (fstatat(folder->Fd(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode) || !followLinks ||
        (knownAt && knownAt(plan.place)))
      break;
    if (st.st_uid != geteuid()) {
      plan.Refuse(SaveTarget::Refusal::kOthersLink, path);
      return plan;
    }
    const std::string next = hops < kMostLinks ? ReadLinkAt(folder->Fd(), leaf, path) : "";
    if (next.empty()) {
      plan.Refuse(SaveTarget::Refusal::kLinkUnjudged, path);
      return plan;
    }
    path = next;
    followed = true;
  }
  // The file a chain of links ended at, named cleanly.
  if (followed) {
    const std::string where = plan.place.folder->WhereNow();
    plan.file = where.empty() ? path : (where == "/" ? "" : where) + "/" + plan.place.leaf;
  }
  return plan;
}

void PlanGrant(SaveTarget& plan, const std::optional<FileGrant>& known) {
  if (!plan.Allowed() || !plan.place.folder) return;
  const int folder = plan.place.folder->Fd();
  const char* leaf = plan.place.leaf.c_str();
  struct stat st {};
  // A link still there was not to be followed: it gives way to the new file.
  plan.exists = fstatat(folder, leaf, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(st.st_mode);
  if (plan.exists) {
    if (!S_ISREG(st.st_mode)) return plan.Refuse(SaveTarget::Refusal::kNotAFile, plan.file);
    plan.there = GrantAt(folder, plan.place.leaf);
    // A file marked read-only stays as it is: the rename would replace it regardless of its mode.
    // Another user's file in place of the known one is no mark of the user's: it is kept aside.
    const bool found = known && st.st_uid != geteuid() && !IsKnown(plan.there, *known);
    if (!found && (!(st.st_mode & S_IWUSR) || faccessat(folder, leaf, W_OK, 0) != 0))
      return plan.Refuse(SaveTarget::Refusal::kReadOnly, plan.file);
    // Nor is a file the folder keeps to its owner and the folder's: the rename would be refused.
    if (!found && !MayMoveFrom(*plan.place.folder, st)) return plan.Refuse(SaveTarget::Refusal::kKeptToOwners, plan.file);
  }
  const std::optional<FileGrant>& there = plan.there;
  if (known) {
    // The known file as it is now (its owner may have changed its mode), or as it was known when
    // another file, or none, stands in its place.
    const bool same = IsKnown(there, *known);
    Take(plan, same ? *there : *known);
  } else if (there && there->owner == geteuid()) {
    Take(plan, *there);
  } else {
    plan.fresh = true;
    plan.mode = kNewDocumentMode & (there ? there->mode : 07777);
  }
}

SaveTarget PlanSave(const std::string& native, bool followLinks) {
  SaveTarget plan = ResolveSave(native, followLinks);
  PlanGrant(plan);
  return plan;
}

mode_t ModeToMakeWith(const SaveTarget& plan) { return plan.fresh ? plan.mode & kNewDocumentMode : kSaveFileMode; }

bool TakeOverMode(int fd, const SaveTarget& plan) {
  if (plan.fresh) return true;  // made as the folder makes every new file
  struct stat st;
  const bool groupHeld = plan.group == gid_t(-1) || (fstat(fd, &st) == 0 && st.st_gid == plan.group) ||
                         fchown(fd, uid_t(-1), plan.group) == 0;
  // Not a group of the user's: its members lose what they had.
  mode_t mode = groupHeld ? plan.mode : plan.mode & ~kGroupBits;
  // The ACL names the old group's entry as the file's group: it holds only where that group does.
  const bool aclSet =
      !plan.acl.empty() && groupHeld && fsetxattr(fd, acl::kAttribute, plan.acl.data(), plan.acl.size(), 0) == 0;
  // Without the plan's ACL, the mask of one the file was born with, or of the plan's that could not
  // be set, would stand as the group's bits: the group, or whom that ACL names, would get what the
  // plan gave a few or none.
  if (!aclSet && (!DropAccessAcl(fd) || !plan.acl.empty())) mode &= ~kGroupBits;
  return SetModeNoWider(fd, mode);
}

bool SetModeNoWider(int fd, mode_t mode) {
  if (fchmod(fd, mode) == 0) return true;
  const int error = errno;
  struct stat st;
  if (fstat(fd, &st) == 0 && (st.st_mode & kBeyondOwner & ~mode) == 0) return true;
  errno = error;
  return false;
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

mode_t NewFileMode() { return kNewDocumentMode & ~CurrentUmask(); }

mode_t NewFileModeIn(const HeldFolder& folder, bool* byAcl) {
  const std::optional<mode_t> underAcl =
      ModeUnderDefaultAcl(AclOf(folder.Fd(), acl::kDefaultAttribute), kNewDocumentMode);
  if (byAcl) *byAcl = underAcl.has_value();
  return underAcl.value_or(NewFileMode());
}

}  // namespace platform::sys
