// The product's version as the logs write it, from the project's version (talvoversion.h): its
// numbers and then the build, parted by one character ("1,0,5,480", "1-0-5-480").
#pragma once

#include <algorithm>
#include <string>

#include "talvoversion.h"

inline std::string VersionNumbers(char separator) {
  std::string numbers = TALVO_VERSION "." TALVO_BUILD_TEXT;
  std::replace(numbers.begin(), numbers.end(), '.', separator);
  return numbers;
}

// The build line of the time stamp that starts each log entry ("Build:   1,0,5,480").
inline std::string BuildLine() { return "Build:   " + VersionNumbers(','); }
