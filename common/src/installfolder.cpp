#include "common/installfolder.h"

#include "corekit/limits.h"

namespace common {

std::string InstallFolderPrefix(int (*getter)(char* out)) {
  char found[RU_MAX_PATH + 1] = "";
  if (!getter(found)) return {};
  std::string folder = found;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace common
