// The folder each process of the engine keeps its request and undo files in, inside the temp folder:
// made private to the user, under a name of the process's id and start time, and marked as it is
// made by a file in it that names the process (with the pid namespace its id is of and the boot it
// runs in) and the folder itself (its device and inode). The mark, never the name, tells a
// program's folder from anything else there: a folder of the user's named alike ("p2024-12"), or a
// copy of a program's folder, is theirs.
#pragma once

#include <string>

namespace envkit {

// This process's own folder in the temp folder temp, made when missing; "" when it cannot be had (a
// folder at its name that this process did not make and mark is never taken for it).
std::string OwnProcessFolder(const std::string& temp);

// Removes from temp the folders of this user's processes, known by their marks, whose processes no
// longer run, with what they hold; nothing else. A process is judged only where its id means it:
// one of an earlier boot has ended; one of another pid namespace (a sandbox's, or the one around a
// sandbox this runs in), or whose mark names none (an earlier build's), cannot be judged here, and
// its folder stays. The number removed.
int RemoveEndedProcessFolders(const std::string& temp);

// What the sweep above leaves of the programs' own folders: temp/name, where it is one (known by
// its mark), as its program is judged from here.
enum class KeptProgramFolder {
  kNone,      // no program's folder, or one the sweep takes
  kRunning,   // its program runs
  kUnjudged,  // its program's id is of another pid namespace, or its mark (an earlier build's) names none
};
KeptProgramFolder JudgeProgramFolder(const std::string& temp, const std::string& name);

// Whether temp/name is a folder named as versions before the marks (1.0.6 and earlier) named the
// folders of their processes ("p<id>-<start>") that holds no mark: such a program's folder, or one
// of the user's named alike, which nothing tells apart.
bool IsUnmarkedProcessFolder(const std::string& temp, const std::string& name);

}  // namespace envkit
