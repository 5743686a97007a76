#include "lockedstore.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iterator>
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

// SQLite's lock bytes in a database file: the pending byte, the reserved byte after it, then the
// shared range of 510 bytes (its file format's lock-byte page).
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kLockBytes = 2 + 510;

// Read locks on every lock byte, through a descriptor that only reads: what a reader may hold.
bool TakeReadLocks(const std::string& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kPendingByte;
  lock.l_len = kLockBytes;
  return fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0;  // kept open (and held) until the process ends
}

// The user's own group (looked up before a fork: the child only switches).
gid_t GroupOf(uid_t user) {
  const passwd* entry = getpwuid(user);
  return entry ? entry->pw_gid : static_cast<gid_t>(user);
}

bool BecomeUser(uid_t user, gid_t group) {
  return setgroups(0, nullptr) == 0 && setresgid(group, group, group) == 0 && setresuid(user, user, user) == 0;
}

bool Take(const std::string& file, LockedStore::Hold hold) {
  using Hold = LockedStore::Hold;
  if (hold == Hold::ReadLocks) return TakeReadLocks(file);
  sqlite3* db = nullptr;
  const char* sql = hold == Hold::Everything ? "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE"
                    : hold == Hold::Writes   ? "BEGIN IMMEDIATE"
                                             : "BEGIN; SELECT count(*) FROM sqlite_master";
  const int flags = hold == Hold::Reads ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  return sqlite3_open_v2(file.c_str(), &db, flags, nullptr) == SQLITE_OK &&
         sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

LockedStore::LockedStore(const std::string& file, Hold hold, uid_t as) {
  int held[2], release[2];
  if (pipe2(held, O_CLOEXEC) != 0) return;
  if (pipe2(release, O_CLOEXEC) != 0) {
    close(held[0]);
    close(held[1]);
    return;
  }
  const gid_t group = as == uid_t(-1) ? gid_t(-1) : GroupOf(as);
  pid_ = fork();
  if (pid_ == 0) {
    close(held[0]);
    close(release[1]);
    char ok = (as == uid_t(-1) || BecomeUser(as, group)) && Take(file, hold);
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

bool CutOffWrite(const std::string& file) {
  const pid_t pid = fork();
  if (pid == 0) {
    sqlite3* db = nullptr;
    // More changed pages than the cache holds: SQLite writes them into the file before the commit.
    const char* write =
        "PRAGMA journal_mode=DELETE; PRAGMA cache_size=2; BEGIN IMMEDIATE; CREATE TABLE cutoff(x);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
        "INSERT INTO cutoff SELECT randomblob(2000) FROM n;";
    const bool written = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                         sqlite3_exec(db, write, nullptr, nullptr, nullptr) == SQLITE_OK;
    _exit(written ? 0 : 1);  // killed, as it were: no rollback, no close
  }
  int status = 0;
  while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 && access((file + "-journal").c_str(), F_OK) == 0;
}

bool PlantJournal(const std::string& file, const std::string& image) {
  std::ifstream in(image, std::ios::binary);
  const std::string pages((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The format's header gives the page size in two bytes at 16 (1 for 65536).
  if (pages.size() < 100) return false;
  const uint32_t stored = static_cast<unsigned char>(pages[16]) << 8 | static_cast<unsigned char>(pages[17]);
  const uint32_t pageSize = stored == 1 ? 65536 : stored;
  if (pageSize < 512 || pages.size() % pageSize != 0) return false;
  const uint32_t count = static_cast<uint32_t>(pages.size() / pageSize);
  constexpr uint32_t kSector = 512, kChecksumSeed = 0x5eed;
  std::string journal;
  auto put = [&](uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) journal.push_back(static_cast<char>(value >> shift));
  };
  // The header in a sector of its own: magic, records, checksum seed, the file's pages, sector and page size.
  journal.append("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
  for (const uint32_t value : {count, kChecksumSeed, count, kSector, pageSize}) put(value);
  journal.resize(kSector, '\0');
  // Each page: its number, its bytes, and the seed plus every 200th byte counted from the end.
  for (uint32_t page = 0; page < count; ++page) {
    const char* bytes = pages.data() + static_cast<size_t>(page) * pageSize;
    uint32_t checksum = kChecksumSeed;
    for (int32_t at = static_cast<int32_t>(pageSize) - 200; at > 0; at -= 200)
      checksum += static_cast<unsigned char>(bytes[at]);
    put(page + 1);
    journal.append(bytes, pageSize);
    put(checksum);
  }
  std::ofstream out(file + "-journal", std::ios::binary | std::ios::trunc);
  out.write(journal.data(), static_cast<std::streamsize>(journal.size()));
  return static_cast<bool>(out.flush());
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
