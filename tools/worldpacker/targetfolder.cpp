#include "targetfolder.h"

#include <sys/stat.h>

#include "corekit/limits.h"
#include "platform/sys/paths.h"

namespace worldpacker {

std::optional<std::string> TargetFolderFor(const std::string& chosen) {
  const size_t dot = chosen.find_last_of('.');
  const size_t separator = chosen.find_last_of("/\\");
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return std::nullopt;
  const std::string stem = chosen.substr(0, dot);
  for (unsigned number = 1; number <= kMaxTargetNumber; ++number) {
    const std::string candidate = stem + "_" + std::to_string(number);
    if (candidate.size() + 1 > RU_MAX_PATH) return std::nullopt;
    // Anything of that name (a file, a folder, a link, readable or not) is taken.
    struct stat st;
    if (lstat(platform::sys::NativePath(candidate).c_str(), &st) != 0) return candidate + "/";
  }
  return std::nullopt;
}

}  // namespace worldpacker
