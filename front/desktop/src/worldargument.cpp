#include "worldargument.h"

#include "corekit/filetypes.h"
#include "corekit/limits.h"
#include "corekit/texthelp.h"

DKWorldArgument DKSplitWorldArgument(const std::string& argument) {
  DKWorldArgument out;
  char text[RU_MAX_PATH + 1];
  RUSafeStrncpy(text, argument.c_str(), RU_MAX_PATH);
  if (!text[0]) return out;
  char field[RU_MAX_PATH + 1] = "";
  if (RUCutString(text, ',', 1, field) && field[0]) {
    out.command = field;
    out.hasCommand = true;
  }
  field[0] = '\0';
  RUCutString(text, ',', 0, field);
  out.world = field;
  return out;
}

std::string DKUsableWorld(const std::string& world) {
  if (world.empty() || !RUFileHasEnding(world.c_str(), ".rwq") || !RUIsFileReadable(world.c_str())) return "";
  return world;
}
