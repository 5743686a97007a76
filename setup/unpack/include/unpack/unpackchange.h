// A change an unpacking made in its target, as the running unpacker remembers it and as its
// journal tells it, and how one is settled when the run is over: let go of once the run reached
// its end record, undone when it did not.
#pragma once

#include <cstdint>
#include <optional>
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
  // MadeFile: the inode of the file the run made (a name it made may hold another file by now);
  // nothing when unknown, and then the file is never taken for the run's.
  std::optional<std::uint64_t> inode;

  // The path of the folder the change lies in.
  std::span<const std::string> Folder() const { return {parts.data(), parts.size() - 1}; }
};

// Settles change in parent, the folder it lies in. Once the run reached its end record (ended) a
// replaced file's old copy goes and nothing else; before, a made file goes when it is still the one
// the run made (its inode), a made folder goes when empty, and a replaced file gets its old
// contents back. False when a step failed for another reason than its thing being gone already.
bool SettleChange(int parent, const UnpackChange& change, bool ended);

}  // namespace setup
