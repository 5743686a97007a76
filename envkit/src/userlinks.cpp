#include "userlinks.h"

#include "platform/sys/folders.h"

namespace envkit {

std::string UserApplications() {
  std::string home = platform::sys::EnvOr("HOME", "");
  std::string data = platform::sys::EnvOr("XDG_DATA_HOME", home.empty() ? "" : home + "/.local/share");
  return data.empty() ? std::string() : data + "/applications";
}

}  // namespace envkit
