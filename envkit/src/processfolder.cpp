#include "processfolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/sys/processstart.h"
#include "platform/sys/readfile.h"

namespace envkit {

namespace {

// The file a process writes into its folder as it makes it, before the folder takes its name.
constexpr char kMark[] = ".talvo-process";
constexpr std::uint64_t kMostMarkBytes = 256;
constexpr std::string_view kMarkStart = "talvo process folder";
constexpr std::string_view kNamespaceWord = "pidns";
constexpr std::string_view kBootWord = "boot";

// Who a mark names: the process, the pid namespace its id is of and the boot it ran in, and the
// folder it was written into. Marks of earlier builds name no namespace and no boot.
struct Mark {
  pid_t pid = 0;
  std::uint64_t start = 0;
  platform::sys::FileIdentity folder;
  std::optional<platform::sys::FileIdentity> pidNamespace;
  std::string boot;  // "" unknown
};

std::string MarkText(const Mark& mark) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << kMarkStart << ' ' << mark.pid << ' ' << mark.start << ' ' << mark.folder.device << ' ' << mark.folder.inode;
  if (mark.pidNamespace)
    text << ' ' << kNamespaceWord << ' ' << mark.pidNamespace->device << ' ' << mark.pidNamespace->inode;
  if (!mark.boot.empty()) text << ' ' << kBootWord << ' ' << mark.boot;
  text << '\n';
  return text.str();
}

// The mark a text holds: "talvo process folder PID START DEVICE INODE", then where known "pidns
// DEVICE INODE" and "boot ID", on one line.
std::optional<Mark> ParseMark(const std::string& text) {
  if (text.size() < kMarkStart.size() + 1 || text.compare(0, kMarkStart.size(), kMarkStart) != 0 || text.back() != '\n' ||
      text.find('\n') != text.size() - 1)
    return std::nullopt;
  std::istringstream fields(text.substr(kMarkStart.size()));
  fields.imbue(std::locale::classic());
  Mark mark;
  long pid = 0;
  if (!(fields >> pid >> mark.start >> mark.folder.device >> mark.folder.inode) || pid <= 0) return std::nullopt;
  mark.pid = static_cast<pid_t>(pid);
  for (std::string word; fields >> word;) {
    platform::sys::FileIdentity space;
    if (word == kNamespaceWord && !mark.pidNamespace && fields >> space.device >> space.inode)
      mark.pidNamespace = space;
    else if (word != kBootWord || !mark.boot.empty() || !(fields >> mark.boot))
      return std::nullopt;
  }
  return mark;
}

// Where this process judges marks from: this boot, and the pid namespace it is in.
struct Judge {
  std::string boot = platform::sys::BootId();
  std::optional<platform::sys::FileIdentity> pidNamespace = platform::sys::OwnPidNamespace();
};

// Whether the process a mark names has ended, as far as this process can tell: it ran in an earlier
// boot, or its id is of this process's pid namespace and no process of that id and start runs. An
// id of another namespace (a sandbox's, or the one around the sandbox this process runs in) names
// another process here, if any; a mark of an earlier build names no namespace: such a folder stays.
bool MarkedProcessEnded(const Mark& mark, const Judge& here) {
  if (!mark.boot.empty() && !here.boot.empty() && mark.boot != here.boot) return true;
  return here.pidNamespace && mark.pidNamespace == here.pidNamespace && !platform::sys::ProcessRuns(mark.pid, mark.start);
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
  const std::optional<Mark> mark = ParseMark(std::string(bytes.begin(), bytes.end()));
  if (!mark || !(mark->folder == platform::sys::IdentityOf(st))) return std::nullopt;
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
  const Judge here;
  int opened = open();
  if (opened < 0) {
    if (errno != ENOENT || !MakeMarkedFolder(temp, FolderName(pid, start), Mark{pid, start, {}, here.pidNamespace, here.boot}))
      return {};
    opened = open();
  }
  const Fd fd(opened);
  const std::optional<Mark> mark = fd.Valid() ? MarkOf(fd.Get()) : std::nullopt;
  if (!mark || mark->pid != pid || mark->start != start || mark->pidNamespace != here.pidNamespace ||
      !IsPrivateFolderOfOurs(fd.Get(), &st))
    return {};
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
  const Judge here;
  int removed = 0;
  for (const std::string& name : names) {
    const Fd candidate(::openat(folder.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const std::optional<Mark> mark = candidate.Valid() ? MarkOf(candidate.Get()) : std::nullopt;
    if (!mark || !MarkedProcessEnded(*mark, here)) continue;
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

KeptProgramFolder JudgeProgramFolder(const std::string& temp, const std::string& name) {
  const Fd folder(::open((temp + "/" + name).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  const std::optional<Mark> mark = folder.Valid() ? MarkOf(folder.Get()) : std::nullopt;
  const Judge here;
  if (!mark || MarkedProcessEnded(*mark, here)) return KeptProgramFolder::kNone;
  return here.pidNamespace && mark->pidNamespace == here.pidNamespace ? KeptProgramFolder::kRunning
                                                                      : KeptProgramFolder::kUnjudged;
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
