// A named block of memory that the processes of one user share (POSIX shared memory, mode 0600).
//
// Each block has a lock file in the user's lock folder (UserLockFolder), the one place where every
// start of the user looks, whatever its environment, and where no other user can make a file first;
// it records the name the block was made under. That is the block's plain per-user name, or, when
// another user's object already holds that name, the name with a random tail, so that nobody can
// keep the block from being made. Every user of the block holds a shared lock on the file, so an
// opener that finds no holder knows the block (if any) is stale and makes a new one, and the last
// user to close removes the block and the file. Locks die with their process, so a process that
// crashed never leaves anything behind that blocks the next start. The same file carries a gate
// that serialises opening, closing and short header updates, and one exclusive role (a master)
// whose holder is alive exactly as long as its lock is held. The block also names the role's
// holder (process id and start time) past the caller's bytes, so that a block whose holder lives is
// never taken for stale, nor its role taken, by a process that found the lock file gone (a cleaner
// of old files took it away).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::sys {

class SharedBlock {
 public:
  enum class Opened {
    Created,   // no living user had it: a new block, all zero
    Existing,  // joined a block that other living processes hold
    NoBlock,   // the block or its lock file could not be created or opened
    NoView,    // the block exists but could not be mapped
  };

  SharedBlock() = default;
  ~SharedBlock() { Close(); }
  SharedBlock(const SharedBlock&) = delete;
  SharedBlock& operator=(const SharedBlock&) = delete;

  // Opens (or creates) the block of this user called name, size bytes, mapped for reading and
  // writing. Closes any block this object held before.
  Opened Open(std::string_view name, size_t size);
  // Why the last Open did not open the block: the system's error (errno) and the file it met, the
  // block's lock file or the block itself ("/dev/shm/..."); error 0 when it opened, or nothing
  // failed that the system named.
  struct Failure {
    int error = 0;
    std::string path;
  };
  const Failure& LastFailure() const { return failure_; }
  // Unmaps the block and leaves its users; the last user removes it. Also drops the role.
  void Close();

  bool IsOpen() const { return data_ != nullptr; }
  unsigned char* Data() const { return data_; }
  size_t Size() const { return size_; }
  // Writes the mapped bytes back (a no-op on memory-backed systems, but reported).
  bool Flush();

  // The one exclusive role among the users. TakeRole fails while another living process holds it.
  bool TakeRole();
  void DropRole();
  bool HasRole() const { return role_; }
  bool RoleHeldElsewhere() const;

  // Holds the gate for its lifetime (nothing when the block is not open).
  class Gate {
   public:
    explicit Gate(int fd);
    ~Gate();
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

   private:
    int fd_;
  };
  [[nodiscard]] Gate Lock() const { return Gate(lockFd_); }

  // The plain name of the block in the system (for shm_open), per user; the path of its lock file
  // ("" without a lock folder) and that file's name. Any name gives one safe component of its own.
  static std::string SystemName(std::string_view name);
  static std::string LockPath(std::string_view name);
  static std::string LockFileName(std::string_view name);
  // Removes the block and its lock file of that name from the system, used or not: for the one
  // who made a name of its own and knows that nobody alive uses it (its users were killed).
  static void Remove(std::string_view name);

 private:
  void Reset();

  unsigned char* data_ = nullptr;
  size_t size_ = 0;
  int lockFd_ = -1;
  int dirFd_ = -1;  // the lock folder, held with a shared lock
  bool role_ = false;
  pid_t owner_ = 0;
  std::string systemName_;
  std::string lockFile_;
  Failure failure_;
};

}  // namespace platform::sys
