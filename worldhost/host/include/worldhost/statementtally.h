// Statement files weighed as a load weighs them: the bytes of each file once, however many names
// lead to it. The load's read of statement files (its scope) and the running world's held count
// (worldhost/heldcount.h) keep their totals with this tally, so that both weigh alike.
#pragma once

#include <cstdint>
#include <map>

#include "platform/sys/readfile.h"

// A statement file as a load weighs it: which file, in which version (a file written since is
// another), and its bytes. The load (its statement read scope) and the running world weigh files
// alike (WHWeighStatementFile, statementread.h).
struct tagStatementFileWeight {
  platform::sys::FileVersion version;
  std::uint64_t bytes = 0;
};

// Statement files, each counted once however often it is named: its bytes count while one name of
// it is left.
class CRStatementFileTally {
 public:
  // Names the file `names` times more (fewer, when negative).
  void Add(const tagStatementFileWeight& file, long names = 1);
  bool Names(const platform::sys::FileVersion& version) const { return files_.count(version) != 0; }
  std::uint64_t Bytes() const { return bytes_; }
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (const auto& [version, named] : files_) visit(tagStatementFileWeight{version, named.bytes}, named.names);
  }

 private:
  struct Named {
    std::uint64_t bytes = 0;
    long names = 0;
  };
  std::map<platform::sys::FileVersion, Named> files_;
  std::uint64_t bytes_ = 0;
};
