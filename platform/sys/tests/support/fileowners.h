// Owners and groups a save must keep or refuse: a second group for a user's file, and a link that
// belongs to another user (only root can make one; tests of it skip elsewhere).
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

namespace systest {

constexpr uid_t kNobody = 65534;

// A group other than the file's default that the user may give a file of theirs: a supplementary
// group, or as root any group; none when the user has only their own.
inline std::optional<gid_t> SecondGroup() {
  if (geteuid() == 0) return gid_t{4242};
  const int count = getgroups(0, nullptr);
  std::vector<gid_t> groups(count > 0 ? count : 0);
  if (count > 0 && getgroups(count, groups.data()) == count)
    for (gid_t g : groups)
      if (g != getegid()) return g;
  return std::nullopt;
}

// Makes the link at path another user's; false where that cannot be done (not root).
inline bool GiveLinkToAnotherUser(const std::string& path) {
  return geteuid() == 0 && lchown(path.c_str(), kNobody, kNobody) == 0;
}

struct FileMode {
  mode_t bits;
  gid_t group;
};

inline FileMode ModeOf(const std::string& path) {
  struct stat st{};
  stat(path.c_str(), &st);
  return {static_cast<mode_t>(st.st_mode & 07777), st.st_gid};
}

}  // namespace systest
