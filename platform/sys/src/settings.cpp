#include "platform/sys/settings.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sys/desktop.h"
#include "platform/sys/folders.h"
#include "platform/sys/folderway.h"
#include "platform/sys/heldfolder.h"
#include "platform/sys/installfolders.h"
#include "platform/sys/paths.h"
#include "platform/sys/replacefile.h"
#include "platform/sys/savetarget.h"
#include "pathparts.h"
#include "regularfd.h"
#include "writersturn.h"

namespace platform::sys {
namespace {

// How long a call waits for a store that another program holds locked while nothing in it
// changes. Every write of ours is one short transaction, and while other programs' writes go
// through the store changes and the call's turn comes; a lock held this long with no change is
// held on purpose (an open transaction in a database tool, say): the call gives up.
constexpr auto kStandstill = std::chrono::milliseconds(3000);
// Between two looks at a locked store: short, so that a writer that waits is not passed over
// again and again by others that come later.
constexpr int kBusyPauses[] = {1, 2, 5, 10, 20};

// The user's file and its folder are the user's alone. SQLite gives the files it makes beside a
// store (its log and the log's index) the store's own mode.
constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;
constexpr const char* kLogSuffix = "-wal";
constexpr const char* kSideSuffixes[] = {"-wal", "-shm"};

// The format's header keeps the journal mode in two bytes; 1 is the rollback journal, which a
// copy of the machine's file is put in whatever mode its source was in.
constexpr size_t kHeaderSize = 100;
constexpr size_t kWriteVersionByte = 18;
constexpr size_t kReadVersionByte = 19;
constexpr unsigned char kRollbackJournal = 1;

// Keys form a tree: a row per root (no parent), a row per key below it. Values hang off a key;
// deleting a key deletes its sub-keys and values through the cascades.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    "  id INTEGER PRIMARY KEY,"
    "  parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,"
    "  name TEXT NOT NULL COLLATE NOCASE);"
    "CREATE UNIQUE INDEX IF NOT EXISTS keys_child ON keys(parent, name);"
    "CREATE UNIQUE INDEX IF NOT EXISTS keys_root ON keys(name) WHERE parent IS NULL;"
    "CREATE TABLE IF NOT EXISTS vals("
    "  key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  type INTEGER NOT NULL,"
    "  data,"
    "  PRIMARY KEY(key, name)) WITHOUT ROWID;";

const char* RootName(SettingsRoot root) {
  switch (root) {
    case SettingsRoot::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case SettingsRoot::CurrentConfig: return "HKEY_CURRENT_CONFIG";
    case SettingsRoot::CurrentUser: return "HKEY_CURRENT_USER";
    case SettingsRoot::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case SettingsRoot::Users: return "HKEY_USERS";
    case SettingsRoot::PerformanceData: return "HKEY_PERFORMANCE_DATA";
    case SettingsRoot::DynData: return "HKEY_DYN_DATA";
  }
  return "";
}

bool IsUserRoot(SettingsRoot root) {
  return root == SettingsRoot::CurrentUser || root == SettingsRoot::Users;
}

std::vector<std::string> SplitKey(std::string_view key) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= key.size()) {
    size_t end = key.find('\\', start);
    if (end == std::string_view::npos) end = key.size();
    if (end > start) parts.emplace_back(key.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The statements prepared on a kept connection, by their text: a setting's write or read runs
// the same few statements again and again, and parsing them anew each time cost more than the
// rest of the call.
using PreparedStatements = std::map<std::string, sqlite3_stmt*, std::less<>>;
PreparedStatements* PreparedOn(sqlite3* db);

// A statement for one use: the connection's prepared one where it keeps one that is not in use
// (reset for the next use when this one ends), else one of its own.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    PreparedStatements* prepared = PreparedOn(db);
    if (prepared) {
      const auto it = prepared->find(std::string_view(sql));
      if (it != prepared->end() && !sqlite3_stmt_busy(it->second)) {
        stmt_ = it->second;
        kept_ = true;
        return;
      }
    }
    sqlite3_prepare_v3(db, sql, -1, prepared ? SQLITE_PREPARE_PERSISTENT : 0, &stmt_, nullptr);
    if (prepared && stmt_ && prepared->emplace(sql, stmt_).second) kept_ = true;
  }
  ~Statement() {
    if (!kept_) {
      sqlite3_finalize(stmt_);
      return;
    }
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return stmt_ != nullptr; }
  Statement& Bind(int i, int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Statement& Bind(int i, std::string_view text) {
    sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindBlob(int i, std::string_view bytes) {
    sqlite3_bind_blob(stmt_, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
  }
  int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  sqlite3_stmt* get() { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  bool kept_ = false;  // the connection's, reset rather than finalized
};

// Runs one statement without rows (BEGIN, COMMIT, ROLLBACK) as a prepared one.
bool Run(sqlite3* db, const char* sql) { return Statement(db, sql).Step() == SQLITE_DONE; }

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

struct FreeSqlite {
  void operator()(unsigned char* bytes) const { sqlite3_free(bytes); }
};
using SqliteBytes = std::unique_ptr<unsigned char, FreeSqlite>;

// What a waiting call watches: the store's file and its log. A change means that another
// program's write went through.
struct Footprint {
  struct Part {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    timespec changed{};
    bool operator==(const Part& o) const {
      return dev == o.dev && ino == o.ino && size == o.size && changed.tv_sec == o.changed.tv_sec &&
             changed.tv_nsec == o.changed.tv_nsec;
    }
  };
  Part file, log;
  bool operator==(const Footprint& o) const { return file == o.file && log == o.log; }
};

Footprint::Part PartOf(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return {};
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

Footprint FootprintOf(const std::string& file) { return {PartOf(file), PartOf(file + kLogSuffix)}; }

// The wait of the call under way (one call at a time per process). A call waits once: having
// given up, it meets every further lock with a give-up, and the next call starts afresh.
struct Wait {
  std::string file;
  bool writes = false;
  bool waiting = false;
  bool gaveUp = false;
  Footprint seen;
  std::chrono::steady_clock::time_point still;  // since when the store has not changed
  std::string cause;  // what made the call fail, where the status cannot tell it
};

// The store a read last gave up on, as it stood then.
struct ReadGiveUp {
  std::string file;
  Footprint seen;
};

std::mutex g_mutex;  // one store call at a time per process, so transactions never interleave
Wait* g_wait = nullptr;  // the call under way's, under g_mutex
std::optional<ReadGiveUp> g_readGaveUp;  // under g_mutex
bool g_presentation = false;  // every root in the presentation player's file
constexpr const char* kPresentationFile = "lumbrixview.db";
SettingsFailure g_failure;

// Whether the call under way looks again at a store it found locked, count looks so far: after a
// pause, as long as the store keeps changing. A read of a store that a read gave up on while it
// still stands as it stood then gives up at once: a program that reads many values goes on with
// what it can read instead of waiting for each.
bool KeepWaiting(int count) {
  Wait* wait = g_wait;
  if (!wait || wait->gaveUp) return false;
  const auto now = std::chrono::steady_clock::now();
  const Footprint footprint = FootprintOf(wait->file);
  const bool standsAsGivenUp =
      !wait->writes && g_readGaveUp && g_readGaveUp->file == wait->file && g_readGaveUp->seen == footprint;
  if (!wait->waiting && standsAsGivenUp) {
    wait->gaveUp = true;
    return false;
  }
  if (!wait->waiting || !(footprint == wait->seen)) {
    wait->waiting = true;
    wait->seen = footprint;
    wait->still = now;
  } else if (now - wait->still >= kStandstill) {
    wait->gaveUp = true;
    if (!wait->writes) g_readGaveUp = ReadGiveUp{wait->file, footprint};
    return false;
  }
  const size_t last = std::size(kBusyPauses) - 1;
  sqlite3_sleep(kBusyPauses[std::min(static_cast<size_t>(count), last)]);
  return true;
}

int OnBusy(void*, int count) { return KeepWaiting(count) ? 1 : 0; }

Database OpenDatabase(const std::string& file, int flags) {
  sqlite3* db = nullptr;
  const int opened = sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
  Database owned(db);
  if (opened != SQLITE_OK) return nullptr;
  sqlite3_busy_handler(db, OnBusy, nullptr);
  Exec(db, "PRAGMA foreign_keys=ON");
  return owned;
}

// One open connection per file and process, kept between calls. A child made by fork opens its
// own, and a file that was deleted or replaced since it was opened is opened again, so that no
// call reads or writes a lost file.
struct Connection {
  sqlite3* db = nullptr;
  pid_t pid = 0;
  dev_t dev = 0;
  ino_t ino = 0;
  PreparedStatements prepared;
};
std::map<std::string, Connection> g_open;

PreparedStatements* PreparedOn(sqlite3* db) {
  for (auto& [file, c] : g_open)
    if (c.db == db && c.pid == getpid()) return &c.prepared;
  return nullptr;
}

// The kept connection to the file that stands at the name now (st; none when nothing does).
sqlite3* Kept(const std::string& file, const struct stat* st) {
  auto it = g_open.find(file);
  if (it == g_open.end()) return nullptr;
  const Connection& c = it->second;
  if (c.pid == getpid() && st && c.dev == st->st_dev && c.ino == st->st_ino) return c.db;
  if (c.pid == getpid()) {  // a parent's handle is left alone: it is the parent's
    for (const auto& [sql, stmt] : c.prepared) sqlite3_finalize(stmt);
    sqlite3_close_v2(c.db);
  }
  g_open.erase(it);
  return nullptr;
}

// Keeps a connection just opened to file; none when the file is gone meanwhile.
sqlite3* Keep(const std::string& file, Database db) {
  struct stat st;
  if (stat(file.c_str(), &st) != 0) return nullptr;
  sqlite3* kept = db.release();
  g_open[file] = Connection{kept, getpid(), st.st_dev, st.st_ino, {}};
  return kept;
}

// Creates the folders that will hold a new per-user file, private to the user.
void MakeFolders(const std::string& file) {
  size_t slash = file.find('/', 1);
  while (slash != std::string::npos) {
    mkdir(file.substr(0, slash).c_str(), kPrivateFolderMode);
    slash = file.find('/', slash + 1);
  }
}

// Takes from others what an earlier version let them have of a file of the user's (it made the
// store with the default mode, readable by all): opened once, judged and changed by descriptor.
void MakePrivate(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) != 0)
    fchmod(fd, st.st_mode & 07700);
  close(fd);
}

// The user's own file (or the presentation player's), written in place in write-ahead-log mode.
// A new one is made private before SQLite first writes to it.
sqlite3* OpenPrivate(const std::string& file, bool create) {
  struct stat st;
  const bool exists = stat(file.c_str(), &st) == 0;
  if (sqlite3* db = Kept(file, exists ? &st : nullptr)) return db;
  if (!exists && !create) return nullptr;
  if (exists) {
    MakePrivate(file);
    for (const char* side : kSideSuffixes) MakePrivate(file + side);
  } else {
    MakeFolders(file);
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode);
    if (fd >= 0) close(fd);
    else if (errno != EEXIST) return nullptr;
  }
  Database db = OpenDatabase(file, SQLITE_OPEN_READWRITE);
  if (!db) return nullptr;
  if (!sqlite3_db_readonly(db.get(), "main")) {
    Exec(db.get(), "PRAGMA journal_mode=WAL");
    if (!Exec(db.get(), "BEGIN IMMEDIATE") || !Exec(db.get(), kSchema) || !Exec(db.get(), "COMMIT")) {
      Exec(db.get(), "ROLLBACK");
      // A store that another program holds locked gets its tables once it is free again.
      if (create || g_wait->gaveUp) return nullptr;
    }
  }
  return Keep(file, std::move(db));
}

// The machine's file as a reader sees it: opened read-only, so that a user who may not write it
// reads it too, and never in the way of its writers.
sqlite3* OpenSharedReader(const std::string& file) {
  struct stat st;
  if (stat(file.c_str(), &st) != 0) {
    Kept(file, nullptr);
    return nullptr;
  }
  if (sqlite3* db = Kept(file, &st)) return db;
  Database db = OpenDatabase(file, SQLITE_OPEN_READONLY);
  return db ? Keep(file, std::move(db)) : nullptr;
}

// A transaction that rolls back unless committed.
class Transaction {
 public:
  Transaction(sqlite3* db, bool write) : db_(db) { open_ = Run(db, write ? "BEGIN IMMEDIATE" : "BEGIN"); }
  ~Transaction() {
    if (open_) Run(db_, "ROLLBACK");
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  bool open() const { return open_; }
  bool Commit() {
    open_ = false;
    if (Run(db_, "COMMIT")) return true;
    Run(db_, "ROLLBACK");
    return false;
  }

 private:
  sqlite3* db_;
  bool open_;
};

std::optional<int64_t> FindChild(sqlite3* db, std::optional<int64_t> parent, const std::string& name) {
  Statement s(db, parent ? "SELECT id FROM keys WHERE parent=?1 AND name=?2"
                         : "SELECT id FROM keys WHERE parent IS NULL AND name=?2");
  if (parent) s.Bind(1, *parent);
  s.Bind(2, name);
  if (s.Step() != SQLITE_ROW) return std::nullopt;
  return sqlite3_column_int64(s.get(), 0);
}

std::optional<int64_t> FindKey(sqlite3* db, SettingsRoot root, std::string_view key) {
  std::optional<int64_t> id = FindChild(db, std::nullopt, RootName(root));
  for (const std::string& part : SplitKey(key)) {
    if (!id) break;
    id = FindChild(db, id, part);
  }
  return id;
}

std::optional<int64_t> MakeKey(sqlite3* db, SettingsRoot root, std::string_view key) {
  std::optional<int64_t> id;
  std::vector<std::string> parts = SplitKey(key);
  parts.insert(parts.begin(), RootName(root));
  for (const std::string& part : parts) {
    std::optional<int64_t> next = FindChild(db, id, part);
    if (!next) {
      Statement s(db, "INSERT INTO keys(parent, name) VALUES(?1, ?2)");
      if (id) s.Bind(1, *id);
      s.Bind(2, part);
      if (s.Step() != SQLITE_DONE) return std::nullopt;
      next = sqlite3_last_insert_rowid(db);
    }
    id = next;
  }
  return id;
}

// What a call does to a store: reads it, writes it, or only tries its lock (against reading, or
// against writing, which a writer's lock shows).
enum class Use { Read, Write, TryRead, TryWrite };

bool Writes(Use use) { return use == Use::Write || use == Use::TryWrite; }

// A read that takes the store's read lock, as a try of it.
SettingsStatus ReadsSchema(sqlite3* db) {
  Statement s(db, "SELECT count(*) FROM sqlite_master");
  return s.Step() == SQLITE_ROW ? SettingsStatus::Ok : SettingsStatus::NoStore;
}

// One transaction on the user's file.
template <class Body>
SettingsStatus RunPrivate(const std::string& file, Use use, Body body) {
  sqlite3* db = OpenPrivate(file, use == Use::Write);
  if (!db) return use == Use::Write ? SettingsStatus::NoStore : SettingsStatus::NoKey;
  Transaction t(db, Writes(use));
  if (!t.open()) return SettingsStatus::NoStore;
  if (use == Use::TryRead) return ReadsSchema(db);
  if (use == Use::TryWrite) return SettingsStatus::Ok;  // rolled back: nothing to commit
  SettingsStatus status = body(db);
  if (status == SettingsStatus::Ok && use == Use::Write && !t.Commit()) return SettingsStatus::Failed;
  return status;
}

// What a new machine's store lets others at. The administrator's (an install for the whole
// machine) is read by every user and written by the administrator alone, as the install's other
// files are, whatever the umask (000 made it every user's to write); a user's own, in an install of
// the user's own, is that user's alone, like the user's settings.
FileGrant NewStoreGrant() {
  FileGrant grant;
  grant.owner = geteuid();
  grant.mode = grant.owner == 0 ? kInstallFileMode : kPrivateFileMode;
  return grant;
}

// Whether this user may write the machine's file in the folder: put a new file there and, where
// the file stands, write it.
bool MayWrite(int folder, const std::string& leaf, bool exists) {
  return faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) == 0 &&
         (!exists || faccessat(folder, leaf.c_str(), W_OK, AT_EACCESS) == 0);
}

// A copy in memory of the machine's file as it stands (read in one read transaction), in the
// rollback journal's mode whatever mode the file was in; an empty one where the file is empty.
Database CopyOf(const std::string& file, bool empty) {
  Database copy = OpenDatabase(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (!copy || empty) return copy;
  // Able to write, so that a journal a database tool's write left behind is rolled back first.
  Database current = OpenDatabase(file, SQLITE_OPEN_READWRITE);
  if (!current) return nullptr;
  Transaction read(current.get(), false);
  if (!read.open() || ReadsSchema(current.get()) != SettingsStatus::Ok) return nullptr;
  sqlite3_int64 size = 0;
  SqliteBytes image(sqlite3_serialize(current.get(), "main", &size, 0));
  if (!image || size < static_cast<sqlite3_int64>(kHeaderSize)) return nullptr;
  image.get()[kWriteVersionByte] = kRollbackJournal;
  image.get()[kReadVersionByte] = kRollbackJournal;
  if (sqlite3_deserialize(copy.get(), "main", image.release(), size, size,
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) != SQLITE_OK)
    return nullptr;
  return copy;
}

// The body's change made to the copy, and the copy put in the file's place with the grant of the
// file it replaces (known: the file as the writer read it), whoever owns it.
template <class Body>
SettingsStatus ReplaceWithChanged(sqlite3* copy, const std::string& file, const FileGrant& known, Body body) {
  if (!Exec(copy, kSchema)) return SettingsStatus::Failed;
  {
    Transaction t(copy, true);
    if (!t.open()) return SettingsStatus::Failed;
    const SettingsStatus status = body(copy);
    if (status != SettingsStatus::Ok) return status;
    if (!t.Commit()) return SettingsStatus::Failed;
  }
  sqlite3_int64 size = 0;
  SqliteBytes changed(sqlite3_serialize(copy, "main", &size, 0));
  if (!changed) return SettingsStatus::Failed;
  ReplaceFile replacement;
  if (!replacement.Open(file, false, ReplaceFile::AtLink::ReplaceTarget, known)) return SettingsStatus::NoStore;
  // The file's owner stays its owner when the administrator writes it.
  if (geteuid() == 0 && known.owner != geteuid() && fchown(fileno(replacement.File()), known.owner, gid_t(-1)) != 0)
    return SettingsStatus::NoStore;
  if (std::fwrite(changed.get(), 1, static_cast<size_t>(size), replacement.File()) != static_cast<size_t>(size) ||
      !replacement.Commit())
    return SettingsStatus::NoStore;
  return SettingsStatus::Ok;
}

struct CloseFd {
  void operator()(const int* fd) const {
    if (*fd >= 0) close(*fd);
  }
};

// A write of the machine's file. Writers take turns by a lock file that only they may open
// (writersturn.h), never by a lock on the file that readers open: a reader never keeps a writer
// waiting. In its turn a writer waits while a program writes the file in place (a database tool in a
// write transaction), reads the file as it stands, makes the body's change to a copy in memory and
// puts the copy in its place: a reader sees the old file or the new one, never half a write.
template <class Body>
SettingsStatus RunSharedWriter(const std::string& file, Use use, Body body) {
  const SaveTarget place = ResolveSave(file);  // its folder held, a link of the user's own followed
  if (!place.Allowed() || !place.place.folder) return SettingsStatus::NoStore;
  const int folder = place.place.folder->Fd();
  const std::string& leaf = place.place.leaf;
  const std::optional<FileGrant> standing = GrantAt(folder, leaf);
  if (!standing && use == Use::TryWrite) return SettingsStatus::Ok;  // nothing to hold a writer up yet
  if (!MayWrite(folder, leaf, standing.has_value())) return SettingsStatus::NoStore;
  WritersTurn turn;
  switch (turn.Take(place.place.folder, leaf, standing ? *standing : NewStoreGrant(), KeepWaiting)) {
    case WritersTurn::Outcome::kTaken: break;
    case WritersTurn::Outcome::kLocked: return SettingsStatus::Locked;
    case WritersTurn::Outcome::kRefused: return SettingsStatus::NoStore;
  }
  // The file as it stands in this turn.
  const int fd = KeepIfRegular(openat(folder, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC), kAnySize);
  if (fd < 0 && errno != ENOENT) return SettingsStatus::NoStore;
  // Closed only once every connection here has let the file go: a close drops this process's
  // record locks on it, those of SQLite's read transaction too.
  const std::unique_ptr<const int, CloseFd> closer(&fd);
  for (int looks = 0; fd >= 0 && WrittenInPlace(fd); ++looks)
    if (!KeepWaiting(looks)) return SettingsStatus::Locked;
  if (use == Use::TryWrite) return SettingsStatus::Ok;
  const std::optional<FileGrant> known = fd >= 0 ? GrantOfOpen(fd) : NewStoreGrant();
  struct stat st {};
  if (!known || (fd >= 0 && fstat(fd, &st) != 0)) return SettingsStatus::NoStore;
  Database copy = CopyOf(place.file, fd < 0 || st.st_size == 0);
  if (!copy) return SettingsStatus::Failed;
  return ReplaceWithChanged(copy.get(), place.file, *known, body);
}

// Why the machine's file may not be used, "" when it may: the install folder or the store's folder
// (the folder of the file a link there leads to as well) another user may add names to or change the
// way to, or beside the file something else than a plain file of its owner's or the administrator's
// where SQLite or the writers look for their journal, log, log index or lock file. Only the
// administrator, the user, the install's owner (whose programs the user runs) and the owner of the
// store's folder (whose store it is) are trusted.
std::string MachineStoreDistrust(const std::string& file) {
  const std::string install = InstallFolder();
  struct stat st {};
  auto ownerOf = [&st](const std::string& path) { return stat(path.c_str(), &st) == 0 ? st.st_uid : uid_t(0); };
  const std::string named = AbsolutePath(file);
  std::vector<std::string> folders = {install, FolderOf(named)};
  // SQLite names the files beside a store after the file a link there leads to.
  std::string real = named;
  if (lstat(named.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    const std::unique_ptr<char, decltype(&std::free)> target(realpath(named.c_str(), nullptr), &std::free);
    if (!target) return named + " is a link that leads nowhere";
    real = target.get();
    folders.push_back(FolderOf(real));
  }
  // Whose the install and the store are: what they hold is in those users' hands whatever is checked.
  const std::vector<uid_t> trusted = {ownerOf(install), ownerOf(folders.back())};
  for (const std::string& folder : folders) {
    const FolderCheck check = CheckClosedFolder(folder, trusted);
    if (check.fault == FolderFault::NotMade && check.error == ENOENT) return "";  // no store there yet
    if (check.fault != FolderFault::None) return ClosedFolderProblem(check, folder);
  }
  // The folder is closed to others now; what stands beside the store may have been put there before.
  const std::string& folder = folders.back();
  const int held = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (held < 0) return folder + " cannot be opened";
  const std::unique_ptr<const int, CloseFd> closer(&held);
  const std::string leaf = real.substr(real.rfind('/') + 1);
  const uid_t owner = stat(real.c_str(), &st) == 0 ? st.st_uid : geteuid();
  for (const std::string& side : SettingsStoreSideNames(leaf)) {
    if (fstatat(held, side.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const std::string path = folder + "/" + side;
    if (!S_ISREG(st.st_mode)) return path + " stands beside it and is no plain file";
    if (st.st_uid != owner && st.st_uid != 0)
      return path + " stands beside it and belongs to another user, " + UserNameOrNumber(st.st_uid);
  }
  return "";
}

// Why the user's own file may not be used, "" when it may: a file of another user's, or one in a
// folder of another user's (the folder its name lies in, or the nearest on the way to it where that
// is still missing, or the folder a link at its name leads to), which that user may swap for a file
// of theirs. What it holds is in that user's hands: a program run with another user's home (root's
// removal with HOME=/home/ann) believes none of it and writes nothing there.
std::string UserStoreDistrust(const std::string& file) {
  const uid_t self = geteuid();
  const auto whose = [](const std::string& what, const struct stat& st) {
    return what + " belongs to another user, " + UserNameOrNumber(st.st_uid);
  };
  const std::string named = AbsolutePath(file);
  struct stat st {};
  std::vector<std::string> folders;
  if (stat(named.c_str(), &st) == 0) {
    if (st.st_uid != self) return whose("it", st);
    const std::unique_ptr<char, decltype(&std::free)> real(realpath(named.c_str(), nullptr), &std::free);
    if (!real) return named + " cannot be followed to its file";
    folders = {FolderOf(named), FolderOf(real.get())};
  } else {
    // No store yet: the nearest folder on the way to it that stands, where one would be made (the
    // top, "/" or ".", where none does).
    std::string folder = FolderOf(named);
    while (stat(folder.c_str(), &st) != 0 && FolderOf(folder) != folder) folder = FolderOf(folder);
    folders = {folder};
  }
  for (const std::string& folder : folders)
    if (stat(folder.c_str(), &st) == 0 && st.st_uid != self && st.st_uid != 0) return whose("its folder " + folder, st);
  return "";
}

// One transaction on the machine's file: readers read the file as it stands, writers write it as
// RunSharedWriter says.
template <class Body>
SettingsStatus RunShared(const std::string& file, Use use, Body body) {
  if (Writes(use)) return RunSharedWriter(file, use, body);
  sqlite3* db = OpenSharedReader(file);
  if (!db && access(file.c_str(), F_OK) != 0) return SettingsStatus::NoKey;  // no store yet
  if (!db) {
    g_wait->cause = access(file.c_str(), R_OK) != 0 ? "you may not read it" : "it cannot be opened";
    return SettingsStatus::NoStore;
  }
  Transaction t(db, false);
  if (!t.open()) return SettingsStatus::NoStore;
  // The store as a whole first: one that cannot be read is no store without the key.
  const SettingsStatus readable = ReadsSchema(db);
  if (readable != SettingsStatus::Ok && sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK)
    g_wait->cause = "a write of it was cut off midway (its journal " + file +
                    "-journal stands beside it), which only a program that may write the store puts right";
  if (readable != SettingsStatus::Ok || use == Use::TryRead) return readable;
  return body(db);  // a store without tables yet has no keys
}

// Runs body inside one transaction on root's file, under the process lock. A call that gave up
// waiting for another program's lock reports Locked, whatever the body made of it.
template <class Body>
SettingsStatus WithStore(SettingsRoot root, Use use, Body body) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const std::string file = SettingsFile(root);
  Wait wait;
  wait.file = file;
  wait.writes = Writes(use);
  g_wait = &wait;
  const bool shared = !g_presentation && !IsUserRoot(root);
  wait.cause = shared ? MachineStoreDistrust(file) : UserStoreDistrust(file);
  SettingsStatus status = !wait.cause.empty() ? SettingsStatus::Untrusted
                          : shared            ? RunShared(file, use, body)
                                              : RunPrivate(file, use, body);
  g_wait = nullptr;
  if (wait.gaveUp) status = SettingsStatus::Locked;
  if (status == SettingsStatus::NoStore || status == SettingsStatus::Failed || status == SettingsStatus::Locked ||
      status == SettingsStatus::Untrusted)
    g_failure = {file, status, status == SettingsStatus::Locked ? "" : wait.cause};
  return status;
}

SettingsStatus NoBody(sqlite3*) { return SettingsStatus::Ok; }

}  // namespace

std::string SettingsFile(SettingsRoot root) {
  const std::string user = EnvOr("TALVO_USER_SETTINGS", UserConfigFolder() + "/talvo3d/user-settings.db");
  if (g_presentation) {
    const size_t slash = user.rfind('/');
    return (slash == std::string::npos ? std::string(".") : user.substr(0, slash)) + "/" + kPresentationFile;
  }
  if (IsUserRoot(root)) return user;
  return EnvOr("TALVO_MACHINE_SETTINGS", InstallFolder() + "/machine-settings.db");
}

void UsePresentationSettings(bool on) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_presentation = on;
}

SettingsStatus ReadSetting(SettingsRoot root, std::string_view key, std::string_view name, SettingValue& out) {
  return WithStore(root, Use::Read, [&](sqlite3* db) {
    std::optional<int64_t> id = FindKey(db, root, key);
    if (!id) return SettingsStatus::NoKey;
    Statement s(db, "SELECT type, data FROM vals WHERE key=?1 AND name=?2");
    s.Bind(1, *id).Bind(2, name);
    if (s.Step() != SQLITE_ROW) return SettingsStatus::NoValue;
    SettingValue v;
    v.type = static_cast<SettingType>(sqlite3_column_int(s.get(), 0));
    if (v.type == SettingType::Number) {
      v.number = sqlite3_column_int64(s.get(), 1);
    } else {
      const void* bytes = sqlite3_column_blob(s.get(), 1);
      v.data.assign(static_cast<const char*>(bytes ? bytes : ""), sqlite3_column_bytes(s.get(), 1));
    }
    out = std::move(v);
    return SettingsStatus::Ok;
  });
}

SettingsStatus WriteSetting(SettingsRoot root, std::string_view key, std::string_view name, const SettingValue& value) {
  return WithStore(root, Use::Write, [&](sqlite3* db) {
    std::optional<int64_t> id = MakeKey(db, root, key);
    if (!id) return SettingsStatus::NoStore;
    Statement s(db, "INSERT INTO vals(key, name, type, data) VALUES(?1, ?2, ?3, ?4) "
                    "ON CONFLICT(key, name) DO UPDATE SET type=excluded.type, data=excluded.data");
    s.Bind(1, *id).Bind(2, name).Bind(3, static_cast<int64_t>(value.type));
    if (value.type == SettingType::Number)
      s.Bind(4, value.number);
    else if (value.type == SettingType::Text)
      s.Bind(4, value.data);
    else
      s.BindBlob(4, value.data);
    return s.Step() == SQLITE_DONE ? SettingsStatus::Ok : SettingsStatus::Failed;
  });
}

SettingsStatus ReadSettingText(SettingsRoot root, std::string_view key, std::string_view name, std::string& out) {
  SettingValue v;
  SettingsStatus status = ReadSetting(root, key, name, v);
  if (status != SettingsStatus::Ok) return status;
  if (v.type != SettingType::Text) return SettingsStatus::WrongType;
  out = std::move(v.data);
  return SettingsStatus::Ok;
}

SettingsStatus WriteSettingText(SettingsRoot root, std::string_view key, std::string_view name, std::string_view text) {
  SettingValue v;
  v.data = text;
  return WriteSetting(root, key, name, v);
}

SettingsStatus CreateSettingsKey(SettingsRoot root, std::string_view key) {
  return WithStore(root, Use::Write, [&](sqlite3* db) {
    return MakeKey(db, root, key) ? SettingsStatus::Ok : SettingsStatus::NoStore;
  });
}

bool SettingsKeyExists(SettingsRoot root, std::string_view key) {
  return WithStore(root, Use::Read, [&](sqlite3* db) {
           return FindKey(db, root, key) ? SettingsStatus::Ok : SettingsStatus::NoKey;
         }) == SettingsStatus::Ok;
}

std::vector<std::string> SettingsSubKeys(SettingsRoot root, std::string_view key) {
  std::vector<std::string> names;
  WithStore(root, Use::Read, [&](sqlite3* db) {
    std::optional<int64_t> id = FindKey(db, root, key);
    if (!id) return SettingsStatus::NoKey;
    Statement s(db, "SELECT name FROM keys WHERE parent=?1 ORDER BY name COLLATE NOCASE");
    s.Bind(1, *id);
    while (s.Step() == SQLITE_ROW)
      names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
    return SettingsStatus::Ok;
  });
  return names;
}

std::vector<std::string> SettingsStoreSideNames(const std::string& leaf) {
  return {leaf + "-journal", leaf + "-wal", leaf + "-shm", WritersLockName(leaf)};
}

SettingsStatus CheckSettingsStore(SettingsRoot root, SettingsUse use) {
  // A writer's lock (a write transaction another program keeps open, another writer's turn) shows
  // only to a writer, and a writer meets any other lock that keeps it out too: a writer's turn on a
  // store this user may write, else a read.
  const bool writes = use == SettingsUse::Write && access(SettingsFile(root).c_str(), W_OK) == 0;
  const SettingsStatus status = WithStore(root, writes ? Use::TryWrite : Use::TryRead, NoBody);
  return status == SettingsStatus::NoKey ? SettingsStatus::Ok : status;  // no file yet
}

SettingsStatus DeleteSettingsKey(SettingsRoot root, std::string_view key) {
  if (SplitKey(key).empty()) return SettingsStatus::Failed;
  return WithStore(root, Use::Write, [&](sqlite3* db) {
    std::optional<int64_t> id = FindKey(db, root, key);
    if (!id) return SettingsStatus::NoKey;
    Statement s(db, "DELETE FROM keys WHERE id=?1");
    s.Bind(1, *id);
    return s.Step() == SQLITE_DONE ? SettingsStatus::Ok : SettingsStatus::Failed;
  });
}

SettingsFailure LastSettingsFailure() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_failure;
}

std::string SettingsFailureText(const SettingsFailure& failure) {
  const std::string store = "the settings store " + failure.file;
  if (failure.status == SettingsStatus::Locked) return store + " is locked by another program";
  if (failure.status == SettingsStatus::Untrusted) return store + " is not used: " + failure.cause;
  return store + (failure.cause.empty() ? " cannot be written" : " cannot be used: " + failure.cause);
}

}  // namespace platform::sys
