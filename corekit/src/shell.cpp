#include "corekit/shell.h"

#include <fcntl.h>
#include <cerrno>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "corekit/errorids.h"
#include "corekit/errors.h"
#include "corekit/registry.h"
#include "corekit/texthelp.h"
#include "platform/sys/desktop.h"
#include "platform/sys/paths.h"
#include "platform/sys/process.h"
#include "platform/sys/settings.h"
#include "platform/sys/replacefile.h"
#include "textcopy.h"

using corekit::CopyBounded;
using platform::sys::LaunchError;
using platform::sys::ShellFolder;

namespace {

constexpr const char* kUserShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kMachineShellFolders = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kWebSite = "https://talvo3d.org/";
constexpr const char* kWebSiteLatest = "https://talvo3d.org/latest";
constexpr const char* kSupportMail = "mailto:support@talvo3d.org";

// A store value, read without touching the last error (only the shell command reports one).
bool StoreValue(RUHKEY root, const char* key, const char* name, char* out) {
  int saved = RU_NO_ERROR;
  RUGetError(&saved);
  bool ok = RUGetRegText(root, key, name, out) == 1;
  RUSetError(saved);
  return ok;
}

struct FolderSource {
  RUHKEY root;
  const char* key;
  const char* name;
};

// The cache, then each store value in turn, then the desktop's folder.
int LookUp(char* cache, std::initializer_list<FolderSource> values, ShellFolder desktop, char* out) {
  if (!out) return 0;
  if (!cache[0]) {
    char text[RU_MAX_PATH + 1];
    for (const FolderSource& v : values) {
      if (StoreValue(v.root, v.key, v.name, text) && text[0]) {
        CopyBounded(cache, text, RU_MAX_PATH);
        break;
      }
    }
    if (!cache[0]) CopyBounded(cache, platform::sys::ShellFolderPath(desktop).c_str(), RU_MAX_PATH);
  }
  if (!cache[0]) return 0;
  CopyBounded(out, cache, RU_MAX_PATH);
  return 1;
}

char g_commonStartMenu[RU_MAX_PATH + 1];
char g_startup[RU_MAX_PATH + 1];
char g_desktop[RU_MAX_PATH + 1];
char g_recent[RU_MAX_PATH + 1];
char g_sendTo[RU_MAX_PATH + 1];

int ErrorId(LaunchError e) {
  switch (e) {
    case LaunchError::None: return RU_NO_ERROR;
    case LaunchError::NotFound: return corekit::kErrShellNotFound;
    case LaunchError::PathNotFound: return corekit::kErrShellPathNotFound;
    case LaunchError::AccessDenied:
    case LaunchError::UnsafeFolder: return corekit::kErrShellAccessDenied;
    case LaunchError::NoAssociation: return corekit::kErrShellNoAssociation;
    case LaunchError::AssociationIncomplete: return corekit::kErrShellAssociationIncomplete;
    case LaunchError::OutOfMemory: return corekit::kErrShellOutOfMemory;
    case LaunchError::BadFormat:
    case LaunchError::Failed: return corekit::kErrShellFailed;
  }
  return corekit::kErrShellFailed;
}

// A file runs as a program only when it is executable and really is one (a binary or a script):
// documents on disks from other systems often carry every permission bit.
bool IsProgram(const std::string& path) {
  if (access(path.c_str(), X_OK) != 0) return false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char head[4] = {};
  ssize_t n = read(fd, head, sizeof head);
  close(fd);
  return (n == 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0) || (n >= 2 && head[0] == '#' && head[1] == '!');
}

bool FolderExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

LaunchError Run(const char* verb, const char* file, const std::vector<std::string>& args, const char* folder) {
  if (verb && *verb && strcasecmp(verb, "open") != 0 && strcasecmp(verb, "explore") != 0)
    return LaunchError::NoAssociation;  // no other action is known for anything
  if (!file || !*file) return LaunchError::NotFound;
  if (platform::sys::IsAddress(file)) return platform::sys::OpenAddress(file);

  std::string workFolder = folder && *folder ? platform::sys::NativePath(folder) : "";
  if (!workFolder.empty() && !FolderExists(workFolder)) return LaunchError::PathNotFound;

  // A name without a folder is a program along PATH only: the desktop's current folder is wherever
  // it happened to be started, and a file there must never run in place of the program meant.
  const bool bareName = !std::strpbrk(file, "/\\");
  std::string path = bareName ? platform::sys::FindProgram(file) : platform::sys::NativePath(file);
  if (path.empty()) return LaunchError::NotFound;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() || FolderExists(parent) ? LaunchError::NotFound : LaunchError::PathNotFound;
  }
  if (S_ISREG(st.st_mode) && IsProgram(path))
    return platform::sys::StartProgram(path, args, workFolder);
  return platform::sys::OpenPath(path);
}

// The saver folder + the last element of name; "" when there is no usable name.
std::string SaverPath(const char* nameOrPath) {
  char name[RU_MAX_PATH + 1];
  if (!nameOrPath || !RUGetLastPathElement(name, nameOrPath)) return {};
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return {};
  char folder[RU_MAX_PATH + 1];
  if (!RUGetScreenSaverDirectory(folder)) return {};
  return std::string(folder) + "/" + name;
}

}  // namespace

int RUGetCommonStartMenuDir(void*, char* out) {
  return LookUp(g_commonStartMenu,
                {{HKEY_LOCAL_MACHINE, kMachineShellFolders, "Common Start Menu"},
                 {HKEY_CURRENT_USER, kUserShellFolders, "Start Menu"}},
                ShellFolder::CommonStartMenu, out);
}

int RUGetUserStartupMenuDir(void*, char* out) {
  return LookUp(g_startup, {{HKEY_CURRENT_USER, kUserShellFolders, "Startup"}}, ShellFolder::Startup, out);
}

int RUGetWinUserDesktopDir(void*, char* out) {
  return LookUp(g_desktop, {{HKEY_CURRENT_USER, kUserShellFolders, "Desktop"}}, ShellFolder::Desktop, out);
}

int RUGetWinUserRecentDir(void*, char* out) {
  return LookUp(g_recent, {{HKEY_CURRENT_USER, kUserShellFolders, "Recent"}}, ShellFolder::Recent, out);
}

int RUGetWinUserSendToDir(void*, char* out) {
  return LookUp(g_sendTo, {{HKEY_CURRENT_USER, kUserShellFolders, "SendTo"}}, ShellFolder::SendTo, out);
}

int RUPath2ItemList(const char* path, RUItemList** list) {
  if (!path || !*path || !list) return 0;
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(platform::sys::NativePath(path), ec);
  if (ec || platform::sys::KindOf(full.string()) == platform::sys::PathKind::Missing) return 0;
  if (full.string().size() > RU_MAX_PATH) return 0;
  auto* l = new (std::nothrow) RUItemList;
  if (!l) return 0;
  CopyBounded(l->path, full.c_str(), RU_MAX_PATH);
  *list = l;
  return 1;
}

int RUFreeItemList(RUItemList* list) {
  delete list;
  return 1;
}

int RUCheckForNT(int* family, int* major, int* minor, int* build, char* text) {
  int ma = 0, mi = 0, bu = 0;
  std::string version;
  if (!platform::sys::SystemVersion(ma, mi, bu, version)) return 0;
  if (family) *family = 1;
  if (major) *major = ma;
  if (minor) *minor = mi;
  if (build) *build = bu;
  if (text) CopyBounded(text, version.c_str(), 127);
  return 1;
}

int RUHasRegistryWritePerms() {
  using platform::sys::SettingsRoot;
  using platform::sys::SettingsStatus;
  if (platform::sys::CreateSettingsKey(SettingsRoot::LocalMachine, "SOFTWARE\\FennickTest") != SettingsStatus::Ok)
    return 0;
  platform::sys::DeleteSettingsKey(SettingsRoot::LocalMachine, "SOFTWARE\\FennickTest");
  return 1;
}

int RUHasStartMenuWritePerms(void* owner) {
  char folder[RU_MAX_PATH + 1];
  if (!RUGetCommonStartMenuDir(owner, folder)) return 0;
  std::string native = platform::sys::NativePath(folder);
  std::string probe = native + "/FENKTEST.RWQ";
  int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) {
    close(fd);
    unlink(probe.c_str());
    return 1;
  }
  // A file of that name that is not ours stays; the folder's permission answers instead.
  return errno == EEXIST && access(native.c_str(), W_OK) == 0 ? 1 : 0;
}

int RUGetScreenSaverDirectory(char* out) {
  // Savers are installed per user, in the user's data folder; no system folder is written.
  std::string folder = platform::sys::ShellFolderPath(platform::sys::ShellFolder::ScreenSavers);
  if (folder.empty() || !out) return 0;
  CopyBounded(out, folder.c_str(), RU_MAX_PATH);
  return 1;
}

int RUSetScreenSaver(const char* path) {
  // A link, not a copy: the saver program finds its libraries and its install folder from where
  // it really lies, which a copy elsewhere loses.
  std::string target = SaverPath(path);
  if (target.empty()) return 0;
  std::error_code error;
  const std::filesystem::path source = std::filesystem::absolute(platform::sys::NativePath(path), error);
  struct stat st;
  if (error || stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  // Made beside the old entry and renamed over it, so that the saver is always there whole.
  const std::string temp = target + ".talvo-link";
  unlink(temp.c_str());
  if (symlink(source.c_str(), temp.c_str()) != 0) return 0;
  if (rename(temp.c_str(), target.c_str()) != 0) {
    unlink(temp.c_str());
    return 0;
  }
  return 1;
}

int RUIsScreenSaver(const char* nameOrPath) {
  std::string path = SaverPath(nameOrPath);
  return !path.empty() && RUIsFileReadable(path.c_str()) ? 1 : 0;
}

int RUDeleteScreenSaver(const char* nameOrPath) {
  std::string path = SaverPath(nameOrPath);
  return !path.empty() && unlink(platform::sys::NativePath(path).c_str()) == 0 ? 1 : 0;
}

int RURawRunSysCmd(void* owner, const char* verb, const char* file, const char* parameters, const char* folder) {
  return RURunSysCmdArgs(owner, verb, file, platform::sys::SplitArguments(parameters ? parameters : ""), folder);
}

int RURunSysCmdArgs(void*, const char* verb, const char* file, const std::vector<std::string>& args,
                    const char* folder) {
  RUSetError(RU_NO_ERROR);
  std::fflush(nullptr);  // what the caller just wrote is on disk for the program it starts
  int id = ErrorId(Run(verb, file, args, folder));
  RUSetError(id);
  if (id != RU_NO_ERROR) RUSetComment(file ? file : "");
  return id == RU_NO_ERROR ? 1 : 0;
}

int RULaunchTALVOTargetURL(void* owner, const char* target) {
  return RURawRunSysCmd(owner, "open", target, nullptr, nullptr);
}

int RULaunchTALVOWebSite(void* owner) { return RULaunchTALVOTargetURL(owner, kWebSite); }

int RULaunchTALVOWebSiteLatest(void* owner) { return RULaunchTALVOTargetURL(owner, kWebSiteLatest); }

int RUEmailTALVOSupport(void* owner) { return RULaunchTALVOTargetURL(owner, kSupportMail); }
