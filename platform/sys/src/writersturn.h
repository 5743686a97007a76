// The turn that the writers of a file several users share take before they replace it: a lock file
// beside it, ".<file>.lock", that only those who may write the file can open. It is made with the
// file's owner and group, read and write for each of them, and for each user its ACL names, that may
// write the file, and nothing for the rest: a reader, who can take read locks on the file itself,
// can take no lock of it, and so never keeps a writer waiting. The lock file stands while a turn
// lasts; the writer whose turn it is removes it as the turn ends.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/sys/heldfolder.h"
#include "platform/sys/savetarget.h"

namespace platform::sys {

// The name of the lock file by which the writers of the file named leaf take turns.
std::string WritersLockName(const std::string& leaf);

class WritersTurn {
 public:
  WritersTurn() = default;
  ~WritersTurn();  // ends the turn
  WritersTurn(const WritersTurn&) = delete;
  WritersTurn& operator=(const WritersTurn&) = delete;

  enum class Outcome {
    kTaken,
    kLocked,   // another writer held the turn until keepWaiting gave up
    kRefused,  // no lock file can be made or opened here (errno says why)
  };
  // Takes the turn on the file named leaf in the folder, whose writers grant tells (the file's
  // grant, or the one a new file will have). After each look at a turn another writer holds,
  // keepWaiting(looks so far) says whether to look again.
  Outcome Take(std::shared_ptr<const HeldFolder> folder, const std::string& leaf, const FileGrant& grant,
               const std::function<bool(int)>& keepWaiting);

 private:
  std::shared_ptr<const HeldFolder> folder_;
  std::string lock_;  // the lock file's name in the folder
  int fd_ = -1;       // the lock file, locked while the turn lasts
};

// The grant of a lock file that only the writers of a file with this grant may open: read and
// write for each of its owner, group, others and the users and groups its ACL names that may write
// it, nothing for the rest.
FileGrant WritersOnly(const FileGrant& grant);

// Whether another program holds the SQLite database open as fd in a write transaction on the file
// itself (a database tool): a write lock on one of the bytes SQLite locks the file by, which only a
// program that may write the file can take. Read locks (any reader's) do not count.
bool WrittenInPlace(int fd);

}  // namespace platform::sys
