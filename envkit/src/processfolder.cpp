#include "processfolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/sys/processstart.h"
#include "platform/sys/readfile.h"

namespace envkit {

namespace {

// The file a process writes into its folder as it makes it, before the folder takes its name.
constexpr char kMark[] = ".talvo-process";
constexpr std::uint64_t kMostMarkBytes = 256;

// Who a mark names: the process, and the folder it was written into.
struct Mark {
  pid_t pid = 0;
  std::uint64_t start = 0;
  platform::sys::FileIdentity folder;
};

std::string MarkText(const Mark& mark) {
  char text[kMostMarkBytes];
  std::snprintf(text, sizeof text, "talvo process folder %ld %" PRIu64 " %" PRIu64 " %" PRIu64 "\n",
                static_cast<long>(mark.pid), mark.start, mark.folder.device, mark.folder.inode);
  return text;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// A real folder of this user's, private to them, open as fd.
bool IsPrivateFolderOfOurs(int fd, struct stat* st) {
  return ::fstat(fd, st) == 0 && S_ISDIR(st->st_mode) && st->st_uid == ::getuid() &&
         (st->st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// The process the folder open as fd was made for: its mark is a plain file of this user's in it
// that names this very folder. Nothing for any other folder, whatever its name.
std::optional<Mark> MarkOf(int folder) {
  struct stat st {};
  if (::fstat(folder, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return std::nullopt;
  const Fd fd(platform::sys::OpenRegularAt(folder, kMark, kMostMarkBytes));
  struct stat markStat {};
  std::vector<char> bytes;
  if (!fd.Valid() || ::fstat(fd.Get(), &markStat) != 0 || markStat.st_uid != ::getuid() ||
      !platform::sys::ReadOpenFile(fd.Get(), &bytes, kMostMarkBytes))
    return std::nullopt;
  const std::string text(bytes.begin(), bytes.end());
  long pid = 0;
  Mark mark;
  int used = 0;
  if (std::sscanf(text.c_str(), "talvo process folder %ld %" SCNu64 " %" SCNu64 " %" SCNu64 "\n%n", &pid, &mark.start,
                  &mark.folder.device, &mark.folder.inode, &used) != 4 ||
      used != static_cast<int>(text.size()) || pid <= 0)
    return std::nullopt;
  mark.pid = static_cast<pid_t>(pid);
  if (!(mark.folder == platform::sys::IdentityOf(st))) return std::nullopt;
  return mark;
}

std::string FolderName(pid_t pid, std::uint64_t start) {
  return "p" + std::to_string(pid) + "-" + std::to_string(start);
}

// Makes temp/name as this process's folder: made under a draft name of its own, marked, and only
// then put at its name, so that whatever stands at a process folder's name was marked as it was
// made. False when the name is taken or a step fails; nothing made is left.
bool MakeMarkedFolder(const std::string& temp, const std::string& name, const Mark& who) {
  std::string draft = temp + "/." + name + ".XXXXXX";
  if (!::mkdtemp(draft.data())) return false;
  const Fd folder(::open(draft.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  bool made = folder.Valid() && IsPrivateFolderOfOurs(folder.Get(), &st);
  if (made) {
    Mark mark = who;
    mark.folder = platform::sys::IdentityOf(st);
    const std::string text = MarkText(mark);
    const Fd file(::openat(folder.Get(), kMark, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    made = file.Valid() && ::write(file.Get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }
  made = made && ::renameat2(AT_FDCWD, draft.c_str(), AT_FDCWD, (temp + "/" + name).c_str(), RENAME_NOREPLACE) == 0;
  if (!made && folder.Valid()) {
    ::unlinkat(folder.Get(), kMark, 0);
    ::rmdir(draft.c_str());
  }
  return made;
}

}  // namespace

std::string OwnProcessFolder(const std::string& temp) {
  // Once found, the folder is known by its identity: a later call only looks that it still stands.
  static std::string known;
  static platform::sys::FileIdentity knownAs;
  const pid_t pid = ::getpid();
  const std::uint64_t start = platform::sys::ProcessStartTime(pid);
  if (temp.empty() || start == 0) return {};
  const std::string folder = temp + "/" + FolderName(pid, start);
  struct stat st {};
  if (folder == known && ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
      platform::sys::IdentityOf(st) == knownAs)
    return folder;
  const auto open = [&folder] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); };
  int opened = open();
  if (opened < 0) {
    if (errno != ENOENT || !MakeMarkedFolder(temp, FolderName(pid, start), Mark{pid, start, {}})) return {};
    opened = open();
  }
  const Fd fd(opened);
  const std::optional<Mark> mark = fd.Valid() ? MarkOf(fd.Get()) : std::nullopt;
  if (!mark || mark->pid != pid || mark->start != start || !IsPrivateFolderOfOurs(fd.Get(), &st)) return {};
  known = folder;
  knownAs = platform::sys::IdentityOf(st);
  return folder;
}

int RemoveEndedProcessFolders(const std::string& temp) {
  const Fd folder(::open(temp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.Valid()) return 0;
  // The names first: the removals below change the folder being listed.
  std::vector<std::string> names;
  const int listed = ::dup(folder.Get());
  if (DIR* list = listed >= 0 ? ::fdopendir(listed) : nullptr) {
    while (const dirent* entry = ::readdir(list))
      if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..") names.emplace_back(entry->d_name);
    ::closedir(list);
  } else if (listed >= 0) {
    ::close(listed);
  }
  int removed = 0;
  for (const std::string& name : names) {
    const Fd candidate(::openat(folder.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const std::optional<Mark> mark = candidate.Valid() ? MarkOf(candidate.Get()) : std::nullopt;
    if (!mark || platform::sys::ProcessRuns(mark->pid, mark->start)) continue;
    // Removed while its name still leads to the folder its mark was read from.
    struct stat atName {};
    if (::fstatat(folder.Get(), name.c_str(), &atName, AT_SYMLINK_NOFOLLOW) != 0 ||
        !(platform::sys::IdentityOf(atName) == mark->folder))
      continue;
    std::error_code ignored;
    if (std::filesystem::remove_all(temp + "/" + name, ignored) != static_cast<std::uintmax_t>(-1)) ++removed;
  }
  return removed;
}

bool IsUnmarkedProcessFolder(const std::string& temp, const std::string& name) {
  long pid = 0;
  char start[32] = "";
  int used = 0;
  if (std::sscanf(name.c_str(), "p%ld-%31[0-9]%n", &pid, start, &used) != 2 || used != static_cast<int>(name.size()) ||
      pid <= 0)
    return false;
  const Fd folder(::open((temp + "/" + name).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  return folder.Valid() && !MarkOf(folder.Get());
}

}  // namespace envkit
