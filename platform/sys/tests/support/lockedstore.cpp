#include "lockedstore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <string>
#include <thread>

namespace systest {

namespace {

std::string CallFile(pid_t thread) { return "/proc/self/task/" + std::to_string(thread) + "/syscall"; }

// Whether a thread of this process is in a system call that sleeps.
bool Sleeping(pid_t thread) {
  std::ifstream call(CallFile(thread));
  long number = -1;
  call >> number;  // "running" while the thread runs
#ifdef SYS_nanosleep
  if (number == SYS_nanosleep) return true;
#endif
  return number == SYS_clock_nanosleep;
}

}  // namespace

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
    const char* sql = hold == Hold::Everything ? "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE"
                      : hold == Hold::Writes   ? "BEGIN IMMEDIATE"
                                               : "BEGIN; SELECT count(*) FROM sqlite_master";
    const int flags = hold == Hold::Reads ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    char ok = sqlite3_open_v2(file.c_str(), &db, flags, nullptr) == SQLITE_OK &&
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

bool WaitsAreVisible() {
  std::ifstream call(CallFile(gettid()));
  long number = -1;
  return static_cast<bool>(call >> number);  // this thread, reading: the number of read
}

bool WhileItWaits(const std::function<void()>& call, const std::function<void()>& meanwhile) {
  std::atomic<pid_t> thread{0};
  std::atomic<bool> done{false};
  std::thread caller([&] {
    thread = gettid();
    call();
    done = true;
  });
  bool waited = false;
  while (!done && !waited) {
    if (thread != 0 && Sleeping(thread)) waited = true;
    else std::this_thread::yield();
  }
  if (waited) meanwhile();
  caller.join();
  if (!waited) meanwhile();
  return waited;
}

}  // namespace systest
