#include "envkit/installdirs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "corekit/datetime.h"
#include "corekit/errorslot.h"
#include "corekit/filelists.h"
#include "corekit/limits.h"
#include "corekit/pathtokens.h"
#include "corekit/registry.h"
#include "corekit/texthelp.h"
#include "platform/sys/desktop.h"
#include "platform/sys/folders.h"
#include "platform/sys/paths.h"
#include "platform/sys/processstart.h"
#include "fitcopy.h"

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

// Deletes a file (or a link, never its target) that belongs to this user.
void DeleteOwn(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || st.st_uid != getuid()) return;
  if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) unlink(path.c_str());
}

// Deletes every file of folder whose name matches stem*ending; true when anything matched.
bool DeleteMatching(const std::string& folder, const char* stem, const char* ending) {
  std::string pattern = folder + "/" + stem + "*" + ending;
  CRFindFile find;
  find.FFInitialise();
  if (!find.FFSetSearchDirectory(pattern.c_str())) return false;
  char path[RU_MAX_PATH + 1];
  bool more = true;
  do {
    more = find.FFSelectNextFile() == 1;
    if (find.FFGetFilePathAndName(path)) DeleteOwn(path);
  } while (more);
  return true;
}

std::string TempFolderForCleanUp() {
  char temp[RU_MAX_PATH + 1];
  return RSGetTempDir(temp) ? platform::sys::NativePath(temp) : "";
}

// The first free Rt0000.tmp ... Rt9998.tmp of folder, made as a new empty file.
int FirstFreeTempName(const std::string& folder, char* out) {
  if (folder.empty() || !out) return 0;
  for (int n = 0; n <= 9998; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "/Rt%04d.tmp", n);
    std::string path = folder + name;
    if (path.size() > RU_MAX_PATH) return 0;
    int err = 0;
    if (CreateNew(path, &err)) return Put(out, path);
    if (err != EEXIST) return 0;
  }
  return 0;
}

// A process's start time as its folder names it; "" when the process does not run.
std::string StartTimeOf(long pid) {
  const uint64_t start = platform::sys::ProcessStartTime(static_cast<pid_t>(pid));
  return start ? std::to_string(start) : std::string();
}

std::string ProcessFolderName(long pid, const std::string& start) { return "p" + std::to_string(pid) + "-" + start; }

// Whether name is a process folder's, and of a process that no longer runs.
bool IsDeadProcessFolder(const std::string& name) {
  long pid = 0;
  char start[32] = "";
  int used = 0;
  if (std::sscanf(name.c_str(), "p%ld-%31[0-9]%n", &pid, start, &used) != 2 || used != static_cast<int>(name.size()) ||
      pid <= 0)
    return false;
  return StartTimeOf(pid) != start;
}

int RemoveDeadIn(const std::string& temp) {
  namespace fs = std::filesystem;
  std::error_code error;
  int removed = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(temp, error)) {
    const std::string path = entry.path().string();
    struct stat st;
    // A real folder of ours: never a link, never another user's.
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) continue;
    if (!IsDeadProcessFolder(entry.path().filename().string())) continue;
    std::error_code ignored;
    if (fs::remove_all(path, ignored) != static_cast<std::uintmax_t>(-1)) ++removed;
  }
  return removed;
}

// This process's folder, made private when missing; the first use for a temp folder sweeps it.
std::string ProcessFolder() {
  static std::string swept;
  const std::string temp = SafeTempFolder();
  if (temp.empty()) return {};
  if (swept != temp) {
    RemoveDeadIn(temp);
    swept = temp;
  }
  const std::string start = StartTimeOf(getpid());
  if (start.empty()) return {};
  const std::string folder = temp + "/" + ProcessFolderName(getpid(), start);
  mkdir(folder.c_str(), 0700);
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
      (st.st_mode & (S_IRWXG | S_IRWXO)))
    return {};
  return folder;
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
    const std::string cache =
        platform::sys::EnvOr("XDG_CACHE_HOME", platform::sys::EnvOr("HOME", "/tmp") + "/.cache");
    return Put(out, cache + "/talvo3d/temp");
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
  std::string path = folder + "/World" + stamp + ".rud";
  int err = 0;
  if (path.size() > RU_MAX_PATH || !CreateNew(path, &err)) return 0;
  return Put(out, path);
}

int RSDeleteAllTempFiles() {
  std::string folder = TempFolderForCleanUp();
  if (folder.empty()) return 0;
  bool matched = DeleteMatching(folder, "Rt", ".tmp");
  // The cached recording options live in the registered install folder's temp.
  std::string home = MachineHome();
  if (!home.empty()) DeleteOwn(platform::sys::NativePath(home + "/temp/ravi.dat"));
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
  return DeleteMatching(folder, "World", ".rud") ? 1 : 0;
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
    const std::string path = folder + "/World" + stamp + "-" + std::to_string(++count) + ".rud";
    int err = 0;
    if (path.size() > RU_MAX_PATH) return 0;
    if (CreateNew(path, &err)) return Put(out, path);
    if (err != EEXIST) return 0;
  }
  return 0;
}

int RSDeleteProcessRUDFiles() {
  const std::string folder = ProcessFolder();
  return !folder.empty() && DeleteMatching(folder, "World", ".rud") ? 1 : 0;
}

int RSRemoveDeadProcessTempDirs() {
  const std::string temp = SafeTempFolder();
  return temp.empty() ? 0 : RemoveDeadIn(temp);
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
