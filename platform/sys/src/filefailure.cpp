#include "platform/sys/filefailure.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace platform::sys {

namespace {

// The folder a path names its file in, as named ("The folder DIR"), with what is wrong with it and
// the system's word: "The folder DIR is full (No space left on device)".
std::string FolderFailure(const std::string& named, const std::string& path, const char* what, int error) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  std::error_code unknown;
  if (folder.empty()) folder = std::filesystem::current_path(unknown).string();
  return named + " " + folder + " " + what + " (" + std::strerror(error) + ")";
}

// A new file is refused by its folder: no right to write there, or a read-only file system.
bool IsFolderRefusal(int error) { return error == EACCES || error == EPERM || error == EROFS; }

constexpr char kFolderNamed[] = "The folder";
constexpr char kFull[] = "is full";

}  // namespace

bool IsFullError(int error) { return error == ENOSPC || error == EDQUOT; }

std::string FileFailure(const std::string& path, int error) {
  if (!error) return path;
  if (!IsFullError(error)) return path + ": " + std::strerror(error);
  return FolderFailure(kFolderNamed, path, kFull, error);
}

std::string NewFileFailure(const std::string& path, int error, const std::string& folder) {
  if (IsFullError(error)) return FolderFailure(folder, path, kFull, error);
  if (IsFolderRefusal(error)) return FolderFailure(folder, path, "refuses new files", error);
  // A save's new file that another save held or took as it was made (MakeNewFile).
  if (error == EWOULDBLOCK)
    return path + ": another save took its new file for a leftover as it was made (" + std::strerror(error) + ")";
  return FileFailure(path, error);
}

}  // namespace platform::sys
