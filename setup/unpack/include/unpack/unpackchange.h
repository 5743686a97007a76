// A change an unpacking made in its target, as the running unpacker remembers it and as its
// journal tells it, and how one is settled when the run is over: let go of once the run reached
// its end record, undone when it did not.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace setup {

struct UnpackChange {
  enum Kind {  // in the order of their tags in the journal, "DNER"
    MadeFolder,  // a folder the run made
    MadeFile,    // a file the run made where none of that name was
    Replacing,   // a file the run is about to replace: nothing to undo until its old contents are kept
    Replaced,    // a replaced file, whose old contents wait under the hidden name kept
  };
  Kind kind;
  std::vector<std::string> parts;  // its path in the target, never empty
  std::string kept;                // Replaced: the hidden name, in the same folder

  // The path of the folder the change lies in.
  std::span<const std::string> Folder() const { return {parts.data(), parts.size() - 1}; }
};

// Which new files an undo removes: the running unpacker knows what it made, whatever that is now;
// a journal read back from the disk is trusted to name a regular file only.
enum class NewFiles { AnyKind, RegularOnly };

// Settles change in parent, the folder it lies in. Once the run reached its end record (ended) a
// replaced file's old copy goes and nothing else; before, a made file goes, a made folder goes when
// empty, and a replaced file gets its old contents back. False when a step failed for another
// reason than its thing being gone already.
bool SettleChange(int parent, const UnpackChange& change, bool ended, NewFiles newFiles);

}  // namespace setup
