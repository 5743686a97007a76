// An access ACL that lets one user more than the file's group read a file, as `setfacl -m u:<id>:r`
// on a 0600 file makes it: the owner may read and write, that user may read, the group and others
// nothing. Its mask shows as the group's bits of the mode (0640), so a copy of the mode alone would
// let the whole group read. Written as the kernel's extended attribute holds it.
#pragma once

#include <sys/types.h>
#include <sys/xattr.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace systest {

inline constexpr const char* kAccessAclName = "system.posix_acl_access";
inline constexpr mode_t kModeOfReaderAcl = 0640;

inline std::string ReaderAcl(uid_t reader) {
  enum : std::uint16_t { kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20 };
  constexpr std::uint32_t kVersion = 2, kNoId = 0xFFFFFFFFu;
  struct Entry {
    std::uint16_t tag, perm;
    std::uint32_t id;
  };
  const Entry entries[] = {{kUserObj, 6, kNoId}, {kUser, 4, static_cast<std::uint32_t>(reader)}, {kGroupObj, 0, kNoId},
                           {kMask, 4, kNoId},    {kOther, 0, kNoId}};
  std::string acl(reinterpret_cast<const char*>(&kVersion), sizeof kVersion);
  acl.append(reinterpret_cast<const char*>(entries), sizeof entries);
  return acl;
}

// The file's access ACL; empty when it has none (or its file system keeps none).
inline std::string AccessAclOf(const std::string& path) {
  char buffer[256];
  const ssize_t n = getxattr(path.c_str(), kAccessAclName, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// Gives the file the reader ACL; false where its file system keeps no ACLs.
inline bool GiveReaderAcl(const std::string& path, uid_t reader) {
  const std::string acl = ReaderAcl(reader);
  return setxattr(path.c_str(), kAccessAclName, acl.data(), acl.size(), 0) == 0;
}

}  // namespace systest
