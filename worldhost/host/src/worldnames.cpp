/*
 * Sorts a world name by its text and, for folders, by what is on disk, and passes the name to and
 * from the display record.
 */
#include "worldnames.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <filesystem>

#include "corekit/filetypes.h"
#include "corekit/limits.h"
#include "engine.h"
#include "worldhost/display.h"

namespace {

constexpr const char* kSpecialNames[] = {"_control_panel_", "_printers_", "_desktop_", "_blank_"};

bool IsDrive(const char* name) {
  const std::size_t n = std::strlen(name);
  // "D:" and "D:/" pass, "D:/x" has four characters and fails; name[2] is read only at length 3.
  return (n == 2 || (n == 3 && (name[2] == '\\' || name[2] == '/'))) &&
         std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

}  // namespace

bool WHIsDriveName(const char* name) { return name && IsDrive(name); }

bool WHIsSpecialName(const char* name) {
  if (!name) return false;
  for (const char* special : kSpecialNames)
    if (strcasecmp(name, special) == 0) return true;
  return false;
}

bool WHIsFolderWorld(const char* name) {
  if (!name || !*name) return false;
  std::error_code ignored;
  // A path that cannot be looked up answers false through the error code instead of throwing.
  return WHIsDriveName(name) || WHIsSpecialName(name) || std::filesystem::is_directory(name, ignored);
}

bool WHIsWorldFileName(const char* name) { return name && RUFileHasEnding(name, ".rwq"); }

bool WHIsNamedWorld(const char* name) {
  return name && *name && !WHIsFolderWorld(name);
}

std::string WHWorldName() {
  const CRDisplay* display = WHState().display;
  return display ? display->RDGetRWQFile() : std::string();
}

void WHSetWorldName(const char* name) {
  if (CRDisplay* display = WHState().display) display->RDSetRWQFile(name);
}
