#include "common/regularfile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "platform/sys/readfile.h"

namespace common {

bool IsRegularFile(const char* path) {
  struct stat info {};
  return path && path[0] && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

bool IsMissingOrRegular(const char* path) {
  struct stat info {};
  return !path || !path[0] || stat(path, &info) != 0 || S_ISREG(info.st_mode);
}

// Previews read files of any size (a long sound, a large picture): the check is on the kind alone.
FILE* OpenRegularFile(const char* path) {
  return path ? platform::sys::OpenRegularFile(path, platform::sys::kAnySize) : nullptr;
}

bool EndsWithNoCase(const std::string& name, const std::string& ending) {
  if (name.size() < ending.size()) return false;
  return std::equal(ending.begin(), ending.end(), name.end() - ending.size(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace common
