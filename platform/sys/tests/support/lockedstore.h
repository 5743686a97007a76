// A settings file that another process holds locked from construction until destruction, as a
// database tool in the middle of a transaction would: an exclusive one keeps everybody else from
// reading or writing it (the file is made when missing), a write transaction keeps them from
// writing, a read transaction (of a user who may only read the file) keeps its snapshot of the
// store. Or no transaction at all: read locks on every byte SQLite locks the file by, taken with
// fcntl through a descriptor opened read-only, as any user who may read the file can take them in a
// few lines of any language. For tests of what programs do when they meet such a store.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace systest {

class LockedStore {
 public:
  enum class Hold { Everything, Writes, Reads, ReadLocks };
  // as: the user the holding process runs as (root switches to it, with that user's own group and
  // none besides); -1 for this process's own.
  explicit LockedStore(const std::string& file, Hold hold = Hold::Everything, uid_t as = uid_t(-1));
  ~LockedStore();  // lets the lock go and reaps the process
  LockedStore(const LockedStore&) = delete;
  LockedStore& operator=(const LockedStore&) = delete;

  // True once the other process holds the lock (false where it could not take it, or could not
  // become the user asked for).
  bool Holding() const { return holding_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;  // closed to let the lock go
  bool holding_ = false;
};

// A database tool killed in the middle of a write to the settings file: the pages it changed are in
// the file, the pages as they were in its rollback journal beside it ("hot"), which the next program
// that may write the file rolls back. False when no journal was left.
bool CutOffWrite(const std::string& file);

// A rollback journal beside the settings file, made by hand as anyone who may add names to its
// folder can: it holds every page of the database file image, so that the program that rolls it
// back (any that may write the file and meets it) makes the file that image. False when image
// cannot be read or the journal not written.
bool PlantJournal(const std::string& file, const std::string& image);

// Runs call on a thread of its own and, once that thread sleeps in a wait (for a lock another
// process holds), runs meanwhile (which lets the lock go, say): what happens while a call waits,
// known without a clock. A call that returns without waiting has meanwhile run after it. True
// when meanwhile ran while the call waited.
bool WhileItWaits(const std::function<void()>& call, const std::function<void()>& meanwhile);
// Whether this system shows the system call a thread is in (/proc/<pid>/task/<tid>/syscall), which
// WhileItWaits looks at.
bool WaitsAreVisible();

}  // namespace systest
