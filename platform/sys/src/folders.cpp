#include "platform/sys/folders.h"

#include <cstdlib>

namespace platform::sys {

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

std::string WindowsFolder() { return EnvOr("TALVO_WINDOWS_DIR", "/usr"); }
std::string SystemFolder() { return EnvOr("TALVO_SYSTEM_DIR", "/usr/bin"); }
std::string ProgramFilesFolder() { return EnvOr("TALVO_PROGRAMS_DIR", "/opt"); }

}  // namespace platform::sys
