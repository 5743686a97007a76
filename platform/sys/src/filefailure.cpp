#include "platform/sys/filefailure.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace platform::sys {

bool IsFullError(int error) { return error == ENOSPC || error == EDQUOT; }

std::string FileFailure(const std::string& path, int error) {
  if (!error) return path;
  if (!IsFullError(error)) return path + ": " + std::strerror(error);
  std::string folder = std::filesystem::path(path).parent_path().string();
  std::error_code unknown;
  if (folder.empty()) folder = std::filesystem::current_path(unknown).string();
  return "The folder " + folder + " is full (" + std::strerror(error) + ")";
}

}  // namespace platform::sys
