/*
 * Decides which world files a start may try, words the notice when one fails, and swaps a damaged
 * default world for the shipped one. The argument is split and its name checked, then the
 * candidates are lined up without repeats; the comparison used there also decides whether a Save
 * As moves the user's desktop world. Restoring takes two steps: DKRestoreHint inspects the disk
 * and fills an advice, and DKPutShippedWorldBack acts on it only if both file names in it are set.
 * Nothing is remembered here between calls, so the disk may have changed between the two steps.
 */
#include "worldargument.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "corekit/filetypes.h"
#include "corekit/limits.h"
#include "corekit/texthelp.h"
#include "envkit/installdirs.h"
#include "platform/sys/keptcopy.h"
#include "platform/sys/paths.h"

DKWorldArgument DKSplitWorldArgument(const std::string& argument) {
  DKWorldArgument out;
  const std::size_t comma = argument.find(',');
  // Without a comma the position is npos, and substr then takes the whole argument.
  out.world = argument.substr(0, comma);
  if (comma == std::string::npos) return out;
  const std::size_t next = argument.find(',', comma + 1);
  // For "garden.rwq,GOTO hall,x" the commas are at 10 and 20, so 20 - 10 - 1 = 9 characters are
  // taken: "GOTO hall". What follows the second comma is dropped.
  out.command = argument.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
  // A bare trailing comma, as in "garden.rwq,", leaves the command empty and counts as none.
  out.hasCommand = !out.command.empty();
  return out;
}

std::string DKUsableWorld(const std::string& world) {
  if (world.empty() || !RUFileHasEnding(world.c_str(), ".rwq") || !RUIsFileReadable(world.c_str())) return "";
  return platform::sys::AbsolutePath(world);
}

std::string DKPassedOverText(const std::string& world) {
  if (world.empty() || !DKUsableWorld(world).empty()) return "";
  // DKUsableWorld has already turned the name down, so with the right ending only reading can have
  // failed.
  if (RUFileHasEnding(world.c_str(), ".rwq")) return world + " cannot be read.";
  return "\"" + world + "\" is no world file: TALVO starts on a world file (ending in \".rwq\") that it can read.";
}

bool DKSameWorld(const std::string& a, const std::string& b) {
  std::error_code ignored;
  // The spellings are compared first, which also matches names of files that do not exist:
  // "a/../w.rwq" equals "w.rwq". Only then is the disk asked, which finds links to one file; an
  // error there counts as "not the same".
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

void DKFollowSavedStartWorld(const std::string& before, const std::string& after) {
  if (before.empty() || after.empty() || DKSameWorld(before, after)) return;
  std::string desktop;
  char installed[RU_MAX_PATH + 1] = "";
  RSGetUserDesktop(&desktop);
  // The install's default matters only when no desktop world is set, since a set one is what a
  // bare start opens.
  if (desktop.empty()) RSGetDefaultWorld(installed);
  const std::string started = !desktop.empty() ? desktop : installed;
  // A world opened by name and saved elsewhere leaves the setting alone, unless it is also the one
  // a bare start opens.
  if (!started.empty() && DKSameWorld(before, started)) RSSetUserDesktop(after.c_str());
}

std::vector<std::string> DKStartWorlds(const std::string& named, const std::string& desktop,
                                       const std::string& installed) {
  std::vector<std::string> worlds;
  for (const std::string& world : {named, desktop, installed}) {
    // Compared with the worlds already taken, so the earlier spelling stays: if the named world is
    // also the desktop world, the list is the named one, then the default.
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

std::string DKNotStartedDetail(const DKStartFailure& failure) {
  if (failure.comment.empty()) return failure.world;
  // The path is put in front only if the comment does not already contain it, so it never appears
  // twice.
  if (failure.world.empty() || failure.comment.find(failure.world) != std::string::npos) return failure.comment;
  return failure.world + ": " + failure.comment;
}

namespace {

constexpr const char* kShippedEnding = ".new";  // where an install leaves the shipped world beside a changed one
constexpr const char* kDamagedEnding = ".damaged";
constexpr int kDamagedNames = 100;  // "<world>.damaged", then "<world>.damaged.2" and on

// The nth name beside the world for a damaged one: "<world>.damaged", then "<world>.damaged.2" on.
std::string DamagedName(const std::string& world, int n) {
  // The first name carries no number: n = 1 gives ".damaged", n = 2 gives ".damaged.2".
  return world + kDamagedEnding + (n == 1 ? "" : "." + std::to_string(n));
}

// A name beside the world that nothing holds yet, for the damaged world to be kept under.
std::string FreeDamagedName(const std::string& world) {
  // Anything found under a name, a folder or link included, makes it taken. With all 100 taken the
  // result is "", which DKRestoreHint turns into advice to clear some.
  for (int n = 1; n <= kDamagedNames; ++n)
    if (const std::string name = DamagedName(world, n); platform::sys::KindOf(name) == platform::sys::PathKind::Missing)
      return name;
  return "";
}

}  // namespace

DKRestoreAdvice DKRestoreHint(const std::string& installed, bool mayAsk) {
  DKRestoreAdvice advice;
  advice.world = installed;
  const std::string shipped = installed + kShippedEnding;
  const std::string folder = std::filesystem::path(installed).parent_path().string();
  // Each early return leaves shipped and keptAs empty, which marks that nothing is offered.
  if (platform::sys::KindOf(installed) == platform::sys::PathKind::Missing) {
    advice.text = "To start it again, install TALVO again: it puts the shipped default world " + installed +
                  " in its place.";
    return advice;
  }
  if (platform::sys::KindOf(shipped) != platform::sys::PathKind::File) {
    advice.text = "To start it again, move its default world " + installed + " out of the way (to " + installed +
                  kDamagedEnding + ", say), then install TALVO again: it puts the shipped world in its place.";
    return advice;
  }
  const std::string keptAs = FreeDamagedName(installed);
  // Renaming changes the folder's entries, so write and search rights on the folder are what
  // count, not those on the world file.
  const bool writable = ::access(folder.c_str(), W_OK | X_OK) == 0;
  if (!mayAsk || keptAs.empty() || !writable) {
    const std::string asOwner = writable ? "" : ", as the owner of " + folder;
    advice.text = "The shipped version of its default world " + installed + " is beside it as " + shipped + ".";
    if (keptAs.empty())
      advice.text += " No name is left free beside it to keep the damaged one under: " + DamagedName(installed, 1) +
                     " to " + DamagedName(installed, kDamagedNames) +
                     " are all taken. Move or delete those no longer needed" + asOwner +
                     ", and TALVO offers to put the shipped world in place when it next starts; or put " + shipped +
                     " in its place yourself, keeping the damaged one under another name.";
    else
      advice.text += " To start it again, put that file in its place (keeping the damaged one under another name)" +
                     asOwner + ".";
    return advice;
  }
  advice.shipped = shipped;
  advice.keptAs = keptAs;
  advice.text = "The shipped version of its default world " + installed + " is beside it as " + shipped +
                ".\n\nPut the shipped world in its place now? The damaged one is kept as " + keptAs +
                ", and TALVO starts on the shipped world the next time.";
  return advice;
}

std::string DKPutShippedWorldBack(const DKRestoreAdvice& advice) {
  const std::string& installed = advice.world;
  const auto moved = [](const std::string& from, const std::string& to) {
    // RENAME_NOREPLACE makes the move fail if the target exists, so a file that turned up after
    // the advice was made is not overwritten.
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
  };
  if (advice.shipped.empty() || advice.keptAs.empty()) return "nothing was offered";
  if (!moved(installed, advice.keptAs)) return installed + " could not be moved to " + advice.keptAs + ": " + std::strerror(errno);
  if (moved(advice.shipped, installed)) return "";
  // The reason is put into words before the move back, which could overwrite errno.
  const std::string why = advice.shipped + " could not be moved to " + installed + ": " + std::strerror(errno);
  moved(advice.keptAs, installed);
  return why;
}
