// installworlds place FROM TO: installs the shipped worlds of FROM into the worlds folder TO without
// replacing one the user changed (its newer version lands beside it). Each file it writes or finds
// up to date is named on a line "-- Installing: PATH" or "-- Up-to-date: PATH", as CMake's install
// says it.
// installworlds remove FOLDER: removes the shipped worlds of FOLDER that the user has not changed,
// each with the copy "<world>~" a save kept of it and the picture a save wrote of it where the saves
// know them as their own; anything else at those names stays, said on a line "-- Kept PATH, not
// known as the copy a save of WORLD kept" or "-- Kept PATH, not known as the picture a save of
// WORLD made". Beside every shipped world it removes what saves left unfinished, by the saves' own
// rule (the mark a save makes its files with; at "<world>.wsv", a whole world file an earlier
// version's save left there, older than the world); anything else at those names, and what a keep
// of the copy cut short left, stays: "-- Kept PATH, not known as what a save of WORLD left
// unfinished". Where the saves' record of the user who runs it cannot be read (a settings store
// that is not that user's own), it says so first ("-- The saves' records were not read: ..."),
// and nothing is known by it.
// installworlds temp FOLDER: removes from an install's temp folder FOLDER what the programs made
// there (envkit's RSRemoveProgramsTempFiles: their files by their names, a program's own folder by
// the mark it made it with), and the folder once empty; each file that stays is named on a line
// "-- Kept PATH, which Talvo's programs did not make", or, in a folder named as an earlier
// version's programs named their own that holds no mark, "-- Kept PATH, in a folder named as ...";
// a program's own folder that stays, as its program still runs, is named once: "-- Kept FOLDER, a
// running program's folder".
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "envkit/installdirs.h"
#include "platform/sys/commandline.h"
#include "safefs/safefs.h"
#include "shippedworlds/shippedworlds.h"

namespace {

constexpr mode_t kClosedUmask = 022;

int Finish(const setup::WorldsOutcome& outcome, const std::vector<std::string>& said) {
  for (const std::string& line : said) std::printf("-- %s\n", line.c_str());
  std::fflush(stdout);
  if (outcome.failure.empty()) return 0;
  std::fprintf(stderr, "installworlds: %s\n", outcome.failure.c_str());
  return 1;
}

int Usage() {
  return platform::sys::SayUsage("installworlds place FROM TO\ninstallworlds remove FOLDER\ninstallworlds temp FOLDER");
}

int RemoveTemp(const char* folder) {
  if (RSRemoveProgramsTempFiles(folder)) return 0;
  const std::string temp = setup::WithoutSlash(folder);
  // Each name of the folder judged once, as a program's own folder that stays ("" where it is none):
  // such a folder is said once, with what it holds.
  std::map<std::string, std::string> programFolders;
  for (const std::string& leaf : setup::LeavesBelow(temp)) {
    const std::string below = leaf.size() > temp.size() + 1 ? leaf.substr(temp.size() + 1) : "";
    const std::string name = below.substr(0, below.find('/'));
    const auto [judged, first] = programFolders.try_emplace(name);
    if (first && !name.empty()) judged->second = RSKeptProgramFolderWhat(temp, name);
    if (const std::string& what = judged->second; !what.empty()) {
      if (first) std::printf("-- Kept %s/%s, %s\n", temp.c_str(), name.c_str(), what.c_str());
      continue;
    }
    const std::string what = RSUnmarkedProcessFolderWhat(temp, leaf);
    std::printf("-- Kept %s, %s\n", leaf.c_str(), what.empty() ? "which Talvo's programs did not make" : what.c_str());
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // What it places is the install's, for every user to read and only its owner to write, from its
  // first byte whatever the umask of whoever installs (the package's scripts, the install rules).
  umask(kClosedUmask);
  if (argc < 3) return Usage();
  const std::string_view verb = argv[1];
  std::vector<std::string> said;
  if (verb == "remove" && argc == 3) return Finish(setup::RemoveShippedWorlds(argv[2], &said), said);
  if (verb == "temp" && argc == 3) return RemoveTemp(argv[2]);
  if (verb == "place" && argc == 4) return Finish(setup::PlaceShippedWorlds(argv[2], argv[3], &said), said);
  return Usage();
}
