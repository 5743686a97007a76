#include "worldargument.h"

#include <algorithm>
#include <filesystem>

#include "corekit/filetypes.h"
#include "corekit/limits.h"
#include "corekit/texthelp.h"
#include "platform/sys/keptcopy.h"
#include "platform/sys/paths.h"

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

bool DKSameWorld(const std::string& a, const std::string& b) {
  std::error_code ignored;
  return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal() ||
         std::filesystem::equivalent(a, b, ignored);
}

namespace {

// A world file that a session saved over has the file as that session loaded it beside it: the way
// back to the world before the save that damaged it. Only a plain file counts, never a link.
std::string DKEarlierVersionText(const std::string& world) {
  const std::string kept = platform::sys::KeptCopyPath(world);
  if (platform::sys::KindOf(kept) != platform::sys::PathKind::File) return "";
  return " An earlier version of it is kept as " + kept + ".";
}

}  // namespace

std::vector<std::string> DKStartWorlds(const std::string& named, const std::string& desktop,
                                       const std::string& installed) {
  std::vector<std::string> worlds;
  for (const std::string& world : {named, desktop, installed}) {
    const auto same = [&](const std::string& earlier) { return DKSameWorld(earlier, world); };
    if (!world.empty() && std::none_of(worlds.begin(), worlds.end(), same)) worlds.push_back(world);
  }
  return worlds;
}

std::string DKNotStartedText(const DKStartFailure& failure, const std::string& opened,
                             const std::string& installed) {
  std::string text = failure.cause;
  std::error_code ignored;
  if (!failure.world.empty() && std::filesystem::exists(platform::sys::NativePath(failure.world), ignored))
    text += " It was left as it was." + DKEarlierVersionText(failure.world);
  if (!opened.empty())
    text += (!installed.empty() && DKSameWorld(opened, installed) ? " TALVO's default world " : " ") + opened +
            " opened in its place.";
  return text;
}

std::string DKRestoreHint(const std::string& installed) {
  return "To start it again, restore its default world " + installed + " (installing TALVO again restores it).";
}
