// Access ACLs that let one user more than the file's group at a file. The reader ACL is what
// `setfacl -m u:<id>:r` on a 0600 file makes: the owner may read and write, that user may read, the
// group and others nothing. Its mask shows as the group's bits of the mode (0640), so a copy of the
// mode alone would let the whole group read. Written as the kernel's extended attribute holds it.
#pragma once

#include <sys/types.h>
#include <sys/xattr.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace systest {

inline constexpr const char* kAccessAclName = "system.posix_acl_access";
inline constexpr mode_t kModeOfReaderAcl = 0640;

// An access ACL naming one user besides the owner, with the permissions (0 to 7) of the owner, that
// user, the file's group, the mask and others, in the order the kernel keeps them.
struct AclPermissions {
  std::uint16_t owner, user, group, mask, other;
};
inline std::string AclNaming(uid_t user, AclPermissions p) {
  enum : std::uint16_t { kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20 };
  constexpr std::uint32_t kVersion = 2, kNoId = 0xFFFFFFFFu;
  struct Entry {
    std::uint16_t tag, perm;
    std::uint32_t id;
  };
  const Entry entries[] = {{kUserObj, p.owner, kNoId},
                           {kUser, p.user, static_cast<std::uint32_t>(user)},
                           {kGroupObj, p.group, kNoId},
                           {kMask, p.mask, kNoId},
                           {kOther, p.other, kNoId}};
  std::string acl(reinterpret_cast<const char*>(&kVersion), sizeof kVersion);
  acl.append(reinterpret_cast<const char*>(entries), sizeof entries);
  return acl;
}

inline std::string ReaderAcl(uid_t reader) { return AclNaming(reader, {6, 4, 0, 4, 0}); }

// `setfacl -m u:<id>:rw` on a 0664 file: owner, group and the user named may read and write,
// others read.
inline constexpr mode_t kModeOfWriterAcl = 0664;
inline std::string WriterAcl(uid_t writer) { return AclNaming(writer, {6, 6, 6, 6, 4}); }

// The file's access ACL; empty when it has none (or its file system keeps none).
inline std::string AccessAclOf(const std::string& path) {
  char buffer[256];
  const ssize_t n = getxattr(path.c_str(), kAccessAclName, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// Gives the file an ACL; false where its file system keeps no ACLs.
inline bool GiveAcl(const std::string& path, const std::string& acl) {
  return setxattr(path.c_str(), kAccessAclName, acl.data(), acl.size(), 0) == 0;
}

// Gives the file the reader ACL; false where its file system keeps no ACLs.
inline bool GiveReaderAcl(const std::string& path, uid_t reader) { return GiveAcl(path, ReaderAcl(reader)); }

}  // namespace systest
