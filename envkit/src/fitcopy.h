// Handing a text out into a caller's buffer only whole: a path cut short names another file.
#pragma once

#include <string>

#include "corekit/limits.h"
#include "corekit/texthelp.h"

namespace envkit {

// Copies text into out (size characters and a terminator) when it fits; 0 and no copy otherwise.
inline int PutWhole(char* out, const std::string& text, int size = RU_MAX_PATH) {
  if (!out || static_cast<int>(text.size()) > size) return 0;
  return RUSafeStrncpy(out, text.c_str(), size);
}

}  // namespace envkit
