// A settings file that another process holds locked from construction until destruction, as a
// database tool in the middle of a transaction would: an exclusive one keeps everybody else from
// reading or writing it (the file is made when missing), a write transaction keeps them from
// writing. For tests of what programs do when they meet such a store.
#pragma once

#include <sys/types.h>

#include <string>

namespace systest {

class LockedStore {
 public:
  enum class Hold { Everything, Writes };
  explicit LockedStore(const std::string& file, Hold hold = Hold::Everything);
  ~LockedStore();  // lets the lock go and reaps the process
  LockedStore(const LockedStore&) = delete;
  LockedStore& operator=(const LockedStore&) = delete;

  // True once the other process holds the lock.
  bool Holding() const { return holding_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;  // closed to let the lock go
  bool holding_ = false;
};

}  // namespace systest
