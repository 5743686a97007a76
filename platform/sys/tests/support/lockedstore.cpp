#include "lockedstore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace systest {

LockedStore::LockedStore(const std::string& file, Hold hold) {
  int held[2], release[2];
  if (pipe2(held, O_CLOEXEC) != 0) return;
  if (pipe2(release, O_CLOEXEC) != 0) {
    close(held[0]);
    close(held[1]);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    close(held[0]);
    close(release[1]);
    sqlite3* db = nullptr;
    const char* sql = hold == Hold::Everything ? "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE";
    char ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (write(held[1], &ok, 1) != 1 || !ok) _exit(1);
    char byte;
    while (read(release[0], &byte, 1) < 0 && errno == EINTR) {
    }
    _exit(0);  // the lock dies with the process; nothing was changed
  }
  close(held[1]);
  close(release[0]);
  release_ = release[1];
  char ok = 0;
  holding_ = pid_ > 0 && read(held[0], &ok, 1) == 1 && ok;
  close(held[0]);
}

LockedStore::~LockedStore() {
  if (release_ >= 0) close(release_);
  if (pid_ > 0) {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace systest
