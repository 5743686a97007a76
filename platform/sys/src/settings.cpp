#include "platform/sys/settings.h"

#include <dlfcn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>

#include "platform/sys/folders.h"

namespace platform::sys {
namespace {

// How long a call waits for a store that another program holds locked. Every write of ours is
// one short transaction, so a lock held longer than this is held on purpose (an open transaction
// in a database tool, say): the call gives up and the store counts as locked.
constexpr int kBusyMilliseconds = 3000;
// Between two looks at a locked store: short, so that a writer that waits is not passed over
// again and again by others that come later.
constexpr int kBusyPauses[] = {1, 2, 5, 10, 20};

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

// Creates the folder that will hold a new per-user file, private to the user.
void MakeFolders(const std::string& file) {
  size_t slash = file.find('/', 1);
  while (slash != std::string::npos) {
    mkdir(file.substr(0, slash).c_str(), 0700);
    slash = file.find('/', slash + 1);
  }
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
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
};

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// One open connection per file and process. A child made by fork opens its own, and a file that was
// deleted or replaced since it was opened is opened again, so that no write goes to a lost file.
struct Connection {
  sqlite3* db = nullptr;
  pid_t pid = 0;
  dev_t dev = 0;
  ino_t ino = 0;
};

// Stores found locked: a call to one waits no more, so that a program that meets a locked store
// carries on (without it) at once instead of waiting once per setting; the first call that gets
// through again clears it.
struct BusyState {
  bool locked = false;     // a call gave up waiting for this store
  bool gaveUp = false;     // the call under way did
  std::chrono::steady_clock::time_point since;
};

std::mutex g_mutex;  // one store call at a time per process, so transactions never interleave
bool g_presentation = false;  // every root in the presentation player's file
constexpr const char* kPresentationFile = "lumbrixview.db";
std::map<std::string, Connection> g_open;
std::map<std::string, BusyState> g_busy;
std::string g_lockedFile;  // the last store a call found locked, for the tests

int OnBusy(void* context, int count) {
  auto* busy = static_cast<BusyState*>(context);
  const auto now = std::chrono::steady_clock::now();
  if (count == 0) busy->since = now;
  // One wait per call: a call that met the lock once (opening the file, say) does not wait again.
  if (busy->locked || busy->gaveUp || now - busy->since >= std::chrono::milliseconds(kBusyMilliseconds)) {
    busy->gaveUp = true;
    return 0;
  }
  const size_t last = std::size(kBusyPauses) - 1;
  sqlite3_sleep(kBusyPauses[std::min(static_cast<size_t>(count), last)]);
  return 1;
}

sqlite3* Open(const std::string& file, bool create) {
  struct stat st;
  bool exists = stat(file.c_str(), &st) == 0;
  auto it = g_open.find(file);
  if (it != g_open.end()) {
    const Connection& c = it->second;
    if (c.pid == getpid() && exists && c.dev == st.st_dev && c.ino == st.st_ino) return c.db;
    if (c.pid == getpid()) sqlite3_close_v2(c.db);  // a parent's handle is left alone: it is the parent's
    g_open.erase(it);
  }
  if (!exists && !create) return nullptr;
  if (!exists) MakeFolders(file);
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_handler(db, OnBusy, &g_busy[file]);
  Exec(db, "PRAGMA foreign_keys=ON");
  if (!sqlite3_db_readonly(db, "main")) {
    // The per-user file uses the write-ahead log. The machine-wide file keeps the rollback journal:
    // users who may not write to the install folder can then still read it.
    Exec(db, file == SettingsFile(SettingsRoot::CurrentUser) ? "PRAGMA journal_mode=WAL"
                                                             : "PRAGMA journal_mode=DELETE");
    if (!Exec(db, "BEGIN IMMEDIATE") || !Exec(db, kSchema) || !Exec(db, "COMMIT")) {
      Exec(db, "ROLLBACK");
      // A store that another program holds locked gets its tables once it is free again.
      if (create || g_busy[file].gaveUp) {
        sqlite3_close(db);
        return nullptr;
      }
    }
  }
  if (stat(file.c_str(), &st) != 0) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  g_open[file] = Connection{db, getpid(), st.st_dev, st.st_ino};
  return db;
}

// A transaction that rolls back unless committed.
class Transaction {
 public:
  Transaction(sqlite3* db, bool write) : db_(db) { open_ = Exec(db, write ? "BEGIN IMMEDIATE" : "BEGIN"); }
  ~Transaction() {
    if (open_) Exec(db_, "ROLLBACK");
  }
  bool open() const { return open_; }
  bool Commit() {
    open_ = false;
    if (Exec(db_, "COMMIT")) return true;
    Exec(db_, "ROLLBACK");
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

// One transaction on the file.
template <class Body>
SettingsStatus RunInStore(const std::string& file, bool write, Body body) {
  sqlite3* db = Open(file, write);
  if (!db) return write ? SettingsStatus::NoStore : SettingsStatus::NoKey;
  Transaction t(db, write);
  if (!t.open()) return SettingsStatus::NoStore;
  SettingsStatus status = body(db);
  if (status == SettingsStatus::Ok && write && !t.Commit()) return SettingsStatus::Failed;
  return status;
}

// Runs body inside one transaction on root's file, under the process lock. A call that gave up
// waiting for another program's lock reports Locked, whatever the body made of it.
template <class Body>
SettingsStatus WithStore(SettingsRoot root, bool write, Body body) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const std::string file = SettingsFile(root);
  BusyState& busy = g_busy[file];
  busy.gaveUp = false;
  const SettingsStatus status = RunInStore(file, write, body);
  if (busy.gaveUp) {
    busy.locked = true;
    g_lockedFile = file;
    return SettingsStatus::Locked;
  }
  busy.locked = false;
  return status;
}

}  // namespace

std::string SettingsFile(SettingsRoot root) {
  std::string config = EnvOr("XDG_CONFIG_HOME", EnvOr("HOME", ".") + "/.config");
  const std::string user = EnvOr("TALVO_USER_SETTINGS", config + "/talvo3d/user-settings.db");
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
  return WithStore(root, false, [&](sqlite3* db) {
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
  return WithStore(root, true, [&](sqlite3* db) {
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
  return WithStore(root, true, [&](sqlite3* db) {
    return MakeKey(db, root, key) ? SettingsStatus::Ok : SettingsStatus::NoStore;
  });
}

bool SettingsKeyExists(SettingsRoot root, std::string_view key) {
  return WithStore(root, false, [&](sqlite3* db) {
           return FindKey(db, root, key) ? SettingsStatus::Ok : SettingsStatus::NoKey;
         }) == SettingsStatus::Ok;
}

std::vector<std::string> SettingsSubKeys(SettingsRoot root, std::string_view key) {
  std::vector<std::string> names;
  WithStore(root, false, [&](sqlite3* db) {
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

SettingsStatus CheckSettingsStore(SettingsRoot root) {
  // A writer's lock (a write transaction another program keeps open) shows only to a write, and a
  // write meets any other lock too: one empty write on a store this user may write, else a read.
  if (access(SettingsFile(root).c_str(), W_OK) == 0)
    return WithStore(root, true, [](sqlite3*) { return SettingsStatus::Ok; });
  const SettingsStatus status = WithStore(root, false, [&](sqlite3* db) {
    Statement s(db, "SELECT count(*) FROM keys");
    return s.Step() == SQLITE_ROW ? SettingsStatus::Ok : SettingsStatus::NoStore;
  });
  return status == SettingsStatus::NoKey ? SettingsStatus::Ok : status;  // no file yet
}

SettingsStatus DeleteSettingsKey(SettingsRoot root, std::string_view key) {
  if (SplitKey(key).empty()) return SettingsStatus::Failed;
  return WithStore(root, true, [&](sqlite3* db) {
    std::optional<int64_t> id = FindKey(db, root, key);
    if (!id) return SettingsStatus::NoKey;
    Statement s(db, "DELETE FROM keys WHERE id=?1");
    s.Bind(1, *id);
    return s.Step() == SQLITE_DONE ? SettingsStatus::Ok : SettingsStatus::Failed;
  });
}

std::string LockedSettingsFileForTests() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_lockedFile;
}

}  // namespace platform::sys
