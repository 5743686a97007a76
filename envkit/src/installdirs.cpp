#include "envkit/installdirs.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "corekit/datetime.h"
#include "corekit/errorslot.h"
#include "corekit/limits.h"
#include "corekit/pathtokens.h"
#include "corekit/registry.h"
#include "corekit/texthelp.h"
#include "platform/sys/desktop.h"
#include "platform/sys/folders.h"
#include "platform/sys/paths.h"
#include "fitcopy.h"
#include "processfolder.h"

namespace {

char g_home[RU_MAX_PATH + 1] = "";
constinit corekit::ErrorSlot g_slot("envkit.dll", RU_MAX_PATH);
bool g_errorStored = false;  // the library reports an error only once a caller stored one, even 5

int Put(char* out, const std::string& text) { return envkit::PutWhole(out, text); }

int HomePlus(const char* sub, char* out) {
  char home[RU_MAX_PATH + 1];
  if (!RSGetTALVOHome(home)) return 0;
  return Put(out, std::string(home) + sub);
}

int BinPlus(const char* file, char* out) {
  char bin[RU_MAX_PATH + 1];
  if (!RSGetBinDir(bin)) return 0;
  return Put(out, std::string(bin) + file);
}

std::string MachineHome() {
  char value[RU_MAX_PATH + 1];
  return RUGetRegText(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, "Home", value) ? value : "";
}

// The temp folder holds names other programs rely on: it must be a folder that no other user can
// change under us (ours or root's, and not writable by others unless sticky). A missing last
// folder is made, private to the user.
std::string SafeTempFolder() {
  char temp[RU_MAX_PATH + 1];
  if (!RSGetTempDir(temp)) return {};
  std::string folder = platform::sys::NativePath(temp);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), ec);  // a user's own temp
  mkdir(folder.c_str(), 0700);
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  if (st.st_uid != getuid() && st.st_uid != 0) return {};
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX)) return {};
  return folder;
}

// Makes name as a new, empty file of the user's; false when it exists (as anything) or fails.
bool CreateNew(const std::string& name, int* err) {
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  *err = fd < 0 ? errno : 0;
  if (fd < 0) return false;
  close(fd);
  return true;
}

// A clean-up takes the plain files of this user's in a folder whose names it asks for: the files
// the engine made and left. Links, folders and other users' files stay, whatever their names.
bool IsOwnPlainFile(int folder, const char* name) {
  struct stat st;
  return fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid();
}

// Deletes the file name of folder when the clean-up takes it.
void DeleteOwnFile(const std::string& folder, const char* name) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (IsOwnPlainFile(fd, name)) unlinkat(fd, name, 0);
  close(fd);
}

// Deletes what the clean-up takes of folder's files whose names match; true when any name matched.
template <typename Matches>
bool DeleteOwnFiles(const std::string& folder, Matches matches) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* list = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!list) {
    if (fd >= 0) close(fd);
    return false;
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(list))
    if (matches(std::string_view(entry->d_name))) names.emplace_back(entry->d_name);
  for (const std::string& name : names)
    if (IsOwnPlainFile(dirfd(list), name.c_str())) unlinkat(dirfd(list), name.c_str(), 0);
  closedir(list);
  return !names.empty();
}

// Names stem*ending, compared without case.
bool DeleteMatching(const std::string& folder, const char* stem, const char* ending) {
  const std::string pattern = std::string(stem) + "*" + ending;
  return DeleteOwnFiles(folder, [&pattern](std::string_view name) {
    return fnmatch(pattern.c_str(), std::string(name).c_str(), FNM_CASEFOLD) == 0;
  });
}

// The names the engine gives its own files: stem, so many decimal digits, ending, exactly so. A
// file of the user's that only looks alike ("Rt notes.tmp") is theirs.
bool IsEngineName(std::string_view name, std::string_view stem, std::size_t digits, std::string_view ending) {
  if (name.size() != stem.size() + digits + ending.size() || name.substr(0, stem.size()) != stem ||
      name.substr(stem.size() + digits) != ending)
    return false;
  const std::string_view number = name.substr(stem.size(), digits);
  return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

constexpr char kTempStem[] = "Rt";
constexpr char kTempEnding[] = ".tmp";
constexpr std::size_t kTempDigits = 4;  // Rt0000.tmp ... Rt9998.tmp
constexpr char kUndoStem[] = "World";
constexpr char kUndoEnding[] = ".rud";
constexpr std::size_t kUndoDigits = 6;  // the time of day, hhmmss
using envkit::kRecordingOptions;

bool IsTempFileName(std::string_view name) { return IsEngineName(name, kTempStem, kTempDigits, kTempEnding); }
bool IsUndoFileName(std::string_view name) { return IsEngineName(name, kUndoStem, kUndoDigits, kUndoEnding); }

std::string TempFolderForCleanUp() {
  char temp[RU_MAX_PATH + 1];
  return RSGetTempDir(temp) ? platform::sys::NativePath(temp) : "";
}

// The first free Rt0000.tmp ... Rt9998.tmp of folder, made as a new empty file.
int FirstFreeTempName(const std::string& folder, char* out) {
  if (folder.empty() || !out) return 0;
  for (int n = 0; n <= 9998; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "/%s%04d%s", kTempStem, n, kTempEnding);
    std::string path = folder + name;
    if (path.size() > RU_MAX_PATH) return 0;
    int err = 0;
    if (CreateNew(path, &err)) return Put(out, path);
    if (err != EEXIST) return 0;
  }
  return 0;
}

// This process's folder, made private when missing; the first use for a temp folder sweeps it.
std::string ProcessFolder() {
  static std::string swept;
  const std::string temp = SafeTempFolder();
  if (temp.empty()) return {};
  if (swept != temp) {
    envkit::RemoveEndedProcessFolders(temp);
    swept = temp;
  }
  return envkit::OwnProcessFolder(temp);
}

void SplitIcon(const std::string& location, char* iconFile, char* index) {
  Put(iconFile, location);
  if (index) RUSafeStrncpy(index, "1", RU_MAX_ICONINDEX);  // theme icons and icon files carry no index
}

}  // namespace

int RSGetTALVOHome(char* out) {
  if (!out) return 0;
  if (RMUGetMenuBase(out)) return 1;
  if (!g_home[0]) {
    // Without a registered folder, the installation these libraries run from: an install that
    // nobody registered, or a build tree run in place.
    std::string home = MachineHome();
    if (home.empty()) home = platform::sys::InstallFolder() + "/";
    if (!Put(g_home, home)) return 0;
  }
  return Put(out, g_home);
}

int RSSetTALVOHome(const char* folder) {
  return folder ? RUSetRegText(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, "Home", folder) : 0;
}

int RSGetUserDesktop(char* out) {
  char value[RU_MAX_PATH + 1];
  return RUGetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, "Desktop", value) ? Put(out, value) : 0;
}

int RSGetUserDesktop(std::string* out) { return RUGetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, "Desktop", out); }

int RSSetUserDesktop(const char* path) {
  return path ? RUSetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, "Desktop", path) : 0;
}

int RSGetProgramFilesDir(char* out) { return Put(out, platform::sys::ProgramFilesFolder()); }

int RSInit() { return 1; }

int RSGetBinDir(char* out) { return HomePlus("bin", out); }
int RSGetMediaDir(char* out) { return HomePlus("media", out); }
int RSGetPluginDir(char* out) { return HomePlus("plugins", out); }
int RSGetWorldDir(char* out) { return HomePlus("worlds", out); }
int RSGetDefaultWorld(char* out) { return HomePlus("worlds/TALVO480/desktop480.rwq", out); }

int RSGetTempDir(char* out) {
  char base[RU_MAX_PATH + 1];
  if (!RMUGetMenuBase(base)) {
    char home[RU_MAX_PATH + 1];
    if (!RSGetTALVOHome(home)) return 0;
    // An install this user cannot write (one for all users, under /opt) gives each user a temp
    // folder of their own.
    const std::string temp = std::string(home) + "temp";
    const std::string native = platform::sys::NativePath(temp);
    struct stat st;
    const bool usable = stat(native.c_str(), &st) == 0
                            ? S_ISDIR(st.st_mode) && access(native.c_str(), W_OK | X_OK) == 0
                            : errno == ENOENT && access(platform::sys::NativePath(home).c_str(), W_OK | X_OK) == 0;
    if (usable) return Put(out, temp);
    return Put(out, platform::sys::UserCacheFolder() + "/talvo3d/temp");
  }
  // The presentation player runs from a disc that cannot be written: its temp folder is the one of
  // the install folder registered for it, else a fixed one under the programs folder.
  std::string home = MachineHome();
  if (!home.empty()) return Put(out, home + "temp");
  char programs[RU_MAX_PATH + 1];
  if (!RSGetProgramFilesDir(programs)) RUSafeStrncpy(programs, "/opt", RU_MAX_PATH);
  return Put(out, std::string(programs) + "/talvo3d/Talvo/temp");
}

// The help is a set of HTML pages in bin/help, opened at their contents page.
int RSGetTALVOHelpFile(char* out) { return BinPlus("/help/index.html", out); }

int RSGetFileTypeFile(char* out) {
  char worlds[RU_MAX_PATH + 1];
  if (!RSGetWorldDir(worlds)) return 0;
  return Put(out, std::string(worlds) + "/TALVO.rft");
}

int RSGetLoadStringFile(char* out) { return BinPlus("/RStrings.ifs", out); }

int RSGetTempName(char* out) { return FirstFreeTempName(SafeTempFolder(), out); }

int RSGetRUDName(char* out) {
  std::string folder = SafeTempFolder();
  char stamp[16];
  if (folder.empty() || !out || !RUGetSecondStamp(stamp)) return 0;
  std::string path = folder + "/" + kUndoStem + stamp + kUndoEnding;
  int err = 0;
  if (path.size() > RU_MAX_PATH || !CreateNew(path, &err)) return 0;
  return Put(out, path);
}

int RSDeleteAllTempFiles() {
  std::string folder = TempFolderForCleanUp();
  if (folder.empty()) return 0;
  const bool matched = DeleteOwnFiles(folder, IsTempFileName);
  // The cached recording options live in the registered install folder's temp.
  const std::string home = MachineHome();
  if (!home.empty()) DeleteOwnFile(platform::sys::NativePath(home + "/temp"), kRecordingOptions);
  return matched ? 1 : 0;
}

int RSDeleteAllLumbrixTempFiles() {
  std::string folder = TempFolderForCleanUp();
  if (folder.empty()) return 0;
  DeleteMatching(folder, "", ".rsf");
  return DeleteMatching(folder, "", ".rvc") ? 1 : 0;
}

int RSDeleteAllRUDFiles() {
  std::string folder = TempFolderForCleanUp();
  if (folder.empty()) return 0;
  return DeleteOwnFiles(folder, IsUndoFileName) ? 1 : 0;
}

int RSGetProcessTempDir(char* out) {
  const std::string folder = ProcessFolder();
  return folder.empty() ? 0 : Put(out, folder);
}

int RSGetProcessTempName(char* out) { return FirstFreeTempName(ProcessFolder(), out); }

int RSGetProcessRUDName(char* out) {
  static int count = 0;
  const std::string folder = ProcessFolder();
  char stamp[16];
  if (folder.empty() || !out || !RUGetSecondStamp(stamp)) return 0;
  for (int tries = 0; tries < 1000; ++tries) {
    const std::string path = folder + "/" + kUndoStem + stamp + "-" + std::to_string(++count) + kUndoEnding;
    int err = 0;
    if (path.size() > RU_MAX_PATH) return 0;
    if (CreateNew(path, &err)) return Put(out, path);
    if (err != EEXIST) return 0;
  }
  return 0;
}

int RSDeleteProcessRUDFiles() {
  const std::string folder = ProcessFolder();
  return !folder.empty() && DeleteMatching(folder, kUndoStem, kUndoEnding) ? 1 : 0;
}

int RSRemoveDeadProcessTempDirs() {
  const std::string temp = SafeTempFolder();
  return temp.empty() ? 0 : envkit::RemoveEndedProcessFolders(temp);
}

int RSRemoveProgramsTempFiles(const char* folder) {
  if (!folder || !*folder) return 0;
  const std::string temp = platform::sys::NativePath(folder);
  struct stat st;
  if (lstat(temp.c_str(), &st) != 0) return errno == ENOENT ? 1 : 0;
  if (!S_ISDIR(st.st_mode)) return 0;
  envkit::RemoveEndedProcessFolders(temp);
  static constexpr const char* kFixedNames[] = {envkit::kUpgradeLog,       envkit::kNormaliserLog, envkit::kIntegrityLog,
                                                envkit::kRecordingOptions, envkit::kTransferFile,  envkit::kInstallList};
  DeleteOwnFiles(temp, [](std::string_view name) {
    return IsTempFileName(name) || IsUndoFileName(name) ||
           std::find(std::begin(kFixedNames), std::end(kFixedNames), name) != std::end(kFixedNames);
  });
  return rmdir(temp.c_str()) == 0 || errno == ENOENT ? 1 : 0;
}

std::string RSUnmarkedProcessFolderWhat(const std::string& temp, const std::string& path) {
  const std::string folder = temp.ends_with('/') ? temp : temp + "/";
  if (!path.starts_with(folder)) return "";
  const std::string rest = path.substr(folder.size());
  const std::size_t slash = rest.find('/');
  const std::string name = rest.substr(0, slash);
  if (!envkit::IsUnmarkedProcessFolder(folder, name)) return "";
  const bool inside = slash != std::string::npos && slash + 1 < rest.size();
  return std::string(inside ? "in a folder" : "a folder") +
         " named as an earlier version's programs named their own, without the mark that would show they made it";
}

std::string RSKeptProgramFolderWhat(const std::string& temp, const std::string& name) {
  switch (envkit::JudgeProgramFolder(temp, name)) {
    case envkit::KeptProgramFolder::kRunning: return "a running program's folder";
    case envkit::KeptProgramFolder::kUnjudged: return "a program's folder whose end cannot be told here";
    case envkit::KeptProgramFolder::kNone: break;
  }
  return "";
}

int RSResolveAssociation(const char* ending, char* program, char* command) {
  platform::sys::Association app;
  if (!ending || !program || !command || !platform::sys::AssociationForEnding(ending, app)) return 0;
  if (app.program.size() > RU_MAX_PATH) return 0;
  RUSafeStrncpy(command, app.command.c_str(), RU_MAX_PATH);  // cut on a character boundary
  return Put(program, app.program);
}

int RSFindIconForEnding(const char* ending, char* iconFile, char* index) {
  std::string icon;
  if (!ending || !iconFile || !platform::sys::IconForEnding(ending, icon)) return 0;
  SplitIcon(icon, iconFile, index);
  return 1;
}

int RSFindIconForFileType(const char* type, char* iconFile, char* index) {
  std::string icon;
  if (!type || !iconFile || !platform::sys::IconForContentType(type, icon)) return 0;
  SplitIcon(icon, iconFile, index);
  return 1;
}

int RSGetUserWallPaperFileName(char* out) {
  std::string user = platform::sys::UserName();
  char folder[RU_MAX_PATH + 1];
  char base[RU_MAX_PATH + 1];
  // The picture is the user's own: the install's folders may not be theirs to write.
  std::string name;
  if (RMUGetMenuBase(base) && RSGetTempDir(folder)) name = folder;
  else name = platform::sys::ShellFolderPath(platform::sys::ShellFolder::Wallpaper);
  if (name.empty()) return 0;
  if (name.size() + user.size() > 243) return 0;
  return Put(out, name + "/_" + user + "_TALVO3D.bmp");
}

int RSApplyUserWallPaperFile(const char* path) {
  if (!path || !*path) return 0;
  return platform::sys::SetDesktopWallpaper(platform::sys::NativePath(path)) ? 1 : 0;
}

int RSSetNormalisationVariables() {
  char programs[RU_MAX_PATH + 1];
  if (!RSGetProgramFilesDir(programs)) RUSafeStrncpy(programs, "/opt", RU_MAX_PATH);
  char home[RU_MAX_PATH + 1];
  if (!RSGetTALVOHome(home)) Put(home, std::string(programs) + "/talvo3d/talvo");
  return RUSetNormalisationVariables(platform::sys::WindowsFolder().c_str(), platform::sys::SystemFolder().c_str(),
                                     programs, home);
}

int RSSetError(int id) {
  g_slot.SetError(id);
  g_errorStored = true;
  return 1;
}

int RSGetError(int* id) {
  if (!g_errorStored || !id) return 0;
  *id = g_slot.Error();
  return 1;
}

int RSSetComment(const char* text) {
  g_slot.SetComment(text);
  return 1;
}

int RSGetComment(char* out) { return g_slot.GetComment(out); }
