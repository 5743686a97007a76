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
inline constexpr const char* kDefaultAclName = "system.posix_acl_default";
inline constexpr mode_t kModeOfReaderAcl = 0640;

// An ACL naming one user (or group) besides the owner, with the permissions (0 to 7) of the owner,
// that user (or group), the file's group, the mask and others, in the order the kernel keeps them.
struct AclPermissions {
  std::uint16_t owner, user, group, mask, other;
};
enum class AclNames { User, Group };
inline std::string AclNaming(std::uint32_t named, AclPermissions p, AclNames kind = AclNames::User) {
  enum : std::uint16_t { kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kGroup = 0x08, kMask = 0x10, kOther = 0x20 };
  constexpr std::uint32_t kVersion = 2, kNoId = 0xFFFFFFFFu;
  struct Entry {
    std::uint16_t tag, perm;
    std::uint32_t id;
  };
  // A named group's entry follows the owning group's.
  const bool user = kind == AclNames::User;
  const Entry entries[] = {{kUserObj, p.owner, kNoId},
                           {user ? kUser : kGroupObj, user ? p.user : p.group, user ? named : kNoId},
                           {user ? kGroupObj : kGroup, user ? p.group : p.user, user ? kNoId : named},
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

// What `setfacl -m g:<group>:rwx,d:g:<group>:rwx` leaves on a 0755 folder of the user's, as a
// team's shared folder has it: the folder's own ACL lets the team read only (mask r-x), its default
// ACL gives the team rwx in everything made in it, in the place of the umask.
inline std::string TeamAcl(gid_t team) { return AclNaming(team, {7, 5, 5, 5, 5}, AclNames::Group); }
inline std::string TeamDefaultAcl(gid_t team) { return AclNaming(team, {7, 7, 5, 7, 5}, AclNames::Group); }

// Gives the folder the team's ACLs; false where its file system keeps no ACLs.
inline bool GiveTeamDefaultAcl(const std::string& folder, gid_t team) {
  const std::string access = TeamAcl(team), made = TeamDefaultAcl(team);
  return setxattr(folder.c_str(), kAccessAclName, access.data(), access.size(), 0) == 0 &&
         setxattr(folder.c_str(), kDefaultAclName, made.data(), made.size(), 0) == 0;
}

// Gives the file the reader ACL; false where its file system keeps no ACLs.
inline bool GiveReaderAcl(const std::string& path, uid_t reader) { return GiveAcl(path, ReaderAcl(reader)); }

}  // namespace systest
