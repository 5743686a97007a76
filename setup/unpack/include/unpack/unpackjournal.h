// The journal of an unpacking: a run writes into its target folder, before each change, what it is
// about to change, and removes the journal once the run has ended (its changes kept or undone). A
// run killed midway (SIGKILL, a crash, a power cut of the session) leaves the journal behind, and
// with it a folder of old and new files mixed; whoever uses the folder next (the desktop's start,
// the next installer) repairs it from the journal and says so.
//
// The journal lies in the target as ".talvo-unpack.journal", one line per step:
//   D <path>          a folder the run made
//   N <path> <inode>  a file the run is making where none of that name was: the inode of its new
//                     file, so that a repair removes that file and nothing else put there since
//   E <path>          a file the run is about to replace
//   R <path> <kept>   the replaced contents wait under the hidden name kept, in the same folder
//   C                 the run reached its end record: only the kept copies are left to let go
// Fields are separated by a tab (a stored path holds no control byte). The running unpacker holds
// an exclusive lock on the file, so that nobody repairs a run that is still going on. A run never
// writes more than kMostJournalBytes, so that a repair reads a bounded file; anything else under
// the journal's name (a larger file, one of other lines, a folder, a link, a pipe) is not touched.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "safefs/safefs.h"

namespace setup {

constexpr const char* kJournalName = ".talvo-unpack.journal";
// A whole upgrade of the product (some 170 files) writes under 20 KB; this holds some 7,000 upgraded
// files of the longest names.
constexpr std::uint64_t kMostJournalBytes = std::uint64_t{4} << 20;

// The journal's path in folder, for messages.
std::string JournalPath(const std::string& folder);

// Hidden names of a file's work in its folder: the new contents while they are written, and (in
// an upgrade) the replaced contents kept until the end record.
constexpr std::string_view kTempMark = ".talvo-unpack.";
constexpr std::string_view kKeptMark = ".talvo-kept.";

// A hidden name with this mark for the file called name.
std::string HiddenName(const std::string& name, std::string_view mark);

// What a run killed in this folder left without a word in a journal: its half-written files go;
// the contents it replaced come back when rollBack (the run did not end), else they go too. The
// inodes of those kept copies.
std::vector<ino_t> ClearUnpackLeftovers(int folder, bool rollBack);

class UnpackJournal {
 public:
  // Starts the journal of a run in the target folder (its descriptor); false when it cannot be made
  // or another run holds one there. Each step below is false when it cannot be written, or would
  // take the journal past kMostJournalBytes.
  bool Begin(int target);
  bool MadeFolder(std::span<const std::string> parts);
  // inode: of the new file the run is writing, before it takes its name.
  bool NewFile(std::span<const std::string> parts, std::uint64_t inode);
  bool ExistingFile(std::span<const std::string> parts);
  bool Kept(std::span<const std::string> parts, const std::string& kept);
  // The run reached its end record.
  bool Committed();
  // The run's changes are kept or undone: the journal goes.
  void End();

 private:
  bool Add(const std::string& line);

  UniqueFd target_;
  UniqueFd file_;
  std::uint64_t written_ = 0;
};

enum class UnpackRepair {
  Whole,     // no unpacking was interrupted there
  PutBack,   // a run was interrupted midway: the files it made are gone, those it replaced are back
  Finished,  // a run was interrupted after its end record: its last clearing up was done
  Running,   // a run is going on there right now
  Failed,    // a run was interrupted and could not be undone (no right to change the folder, say);
             // its journal stays for the next try
  NotAJournal,  // the journal's name holds something no run writes (see above); nothing was touched
};

// Repairs folder from the journal an interrupted run left there, if any.
UnpackRepair RepairInterruptedUnpack(const std::string& folder);

}  // namespace setup
