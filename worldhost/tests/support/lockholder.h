// A process of the test's that holds an exclusive lock on the file or folder at path from its start
// (made where missing) until Release(): to a save, another program holding it. Started before the
// engine, whose driver may run threads.
#pragma once

#include <sys/types.h>

#include <string>

namespace whtest {

class LockHolder {
 public:
  explicit LockHolder(const std::string& path);
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool Holding() const { return holding_; }
  // Lets the lock go and waits for the holder: whether it held the lock throughout.
  bool Release();

 private:
  pid_t holder_ = -1;
  int release_ = -1;
  bool holding_ = false;
};

// The lock by which the user's own sessions take turns to put their saves in place, for a holder to
// hold as another session of theirs does; "" where the user has no lock folder.
std::string UserSaveTurn();

}  // namespace whtest
