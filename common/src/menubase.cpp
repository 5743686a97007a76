#include "common/menubase.h"

#include <unistd.h>

#include <climits>

#include "corekit/registry.h"

namespace common {

std::string MenuBaseAbove(const std::string& program) {
  std::string path = program;
  for (int up = 0; up < 2; ++up) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    path.erase(slash);
  }
  while (!path.empty() && path.back() == '/') path.pop_back();
  if (path.empty()) return {};  // the root is never a menu base
  return path + "/";
}

bool SetMenuBaseFromProgram() {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return false;
  std::string base = MenuBaseAbove(std::string(self, static_cast<size_t>(n)));
  if (base.empty()) return false;
  return RMUSetMenuBase(base.c_str()) == 1;
}

}  // namespace common
