#include "platform/sys/folderrights.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform::sys {

namespace {

// Whether the process holds the capability in its effective set now.
bool Holds(int capability) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  constexpr int kBits = 32;
  return (data[capability / kBits].effective & (std::uint32_t{1} << (capability % kBits))) != 0;
}

}  // namespace

int NewFileRefusal(const HeldFolder& folder) {
  // Judged with the ids and powers a new file is made with.
  return faccessat(folder.Fd(), ".", W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

bool MayMoveFrom(const HeldFolder& folder, const struct stat& file) {
  struct stat dir {};
  if (fstat(folder.Fd(), &dir) != 0) return false;
  if (!(dir.st_mode & S_ISVTX)) return true;
  const uid_t me = geteuid();
  return file.st_uid == me || dir.st_uid == me || Holds(CAP_FOWNER);
}

}  // namespace platform::sys
