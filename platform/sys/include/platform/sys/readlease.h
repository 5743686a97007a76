// A read lease on a file a save may take from its name: from the moment the save judges the file
// until it removes or keeps it, the kernel tells of anyone who opens the file for writing, whatever
// times they give it after. A lease is refused while anyone holds the file open for writing (also a
// writer that opened it long before the save, and the program's own descriptors that may write
// it), and broken by the first open for writing after it was taken, which the kernel holds until
// the lease is let go: a file whose lease was refused or broken is kept, never removed, and only
// then is the lease let go, so that the writer's write lands in the file kept.
//
// Where no lease can be had (a file of another user's, a file system that grants none), the lease
// tells nothing and the caller judges the file as it did without one.
#pragma once

#include <string>

namespace platform::sys {

class ReadLease {
 public:
  enum class Hold {
    kNone,        // not asked for
    kHeld,        // granted: the kernel tells of the first writer
    kRefused,     // someone holds the file open for writing
    kUnavailable  // no lease to be had on this file here
  };

  ReadLease() = default;
  // A lease on the file open read-only as fd, which the lease borrows: the descriptor must stay open
  // while the lease stands (closing it lets the lease go). The break is told by a signal whose
  // default is to ignore it, so that no process ends of it.
  explicit ReadLease(int fd);
  // A lease on the plain file at name in the folder open as dir (a link there is not followed),
  // opened read-only for it; the lease owns that descriptor.
  static ReadLease At(int dir, const std::string& name);
  ~ReadLease();
  ReadLease(ReadLease&& other) noexcept;
  ReadLease& operator=(ReadLease&& other) noexcept;
  ReadLease(const ReadLease&) = delete;
  ReadLease& operator=(const ReadLease&) = delete;

  Hold State() const { return hold_; }
  // The descriptor the lease stands on; -1 where none.
  int Fd() const { return fd_; }
  // Whether someone opened the file for writing since the lease was asked for, or held it open so
  // then: the lease was refused, or it is being broken (or was, by the kernel's own timeout). False
  // for a lease held unbroken, and where no lease could be had (nothing is known).
  bool Written() const;
  // Lets the lease go (a writer the kernel held goes on), and the descriptor it owns.
  void Release();

 private:
  int fd_ = -1;
  bool owned_ = false;
  Hold hold_ = Hold::kNone;
};

}  // namespace platform::sys
