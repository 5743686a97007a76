#include "worldnames.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <filesystem>

namespace {

constexpr const char* kSpecialNames[] = {"_control_panel_", "_printers_", "_desktop_", "_blank_"};

bool IsDriveName(const char* name) {
  const std::size_t n = std::strlen(name);
  return (n == 2 || (n == 3 && (name[2] == '\\' || name[2] == '/'))) &&
         std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

}  // namespace

bool WHIsNamedWorld(const char* name) {
  if (!name || !*name || IsDriveName(name)) return false;
  for (const char* special : kSpecialNames)
    if (strcasecmp(name, special) == 0) return false;
  std::error_code ignored;
  return !std::filesystem::is_directory(name, ignored);
}
