// Copying the files a world names into a target folder: one file, the faces of a sky box, the files
// of a stream plug-in, and the re-mapped copy of a texture list on a read-only disc.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "corekit/errors.h"
#include "corekit/filetypes.h"
#include "corekit/pathtokens.h"
#include "corekit/registry.h"
#include "corekit/streamplugin.h"
#include "corekit/texthelp.h"
#include "corekit/texturelists.h"
#include "platform/sys/paths.h"
#include "remapcopy.h"
#include "textcopy.h"

namespace {

enum class Copied { Done, Exists, Failed };

const RUCopyGuard* g_guard = nullptr;

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Copies a file to a new file; never replaces or writes through anything already at the
// destination (a file, a folder or a link of that name, in any case). A failed copy leaves nothing.
Copied CopyNewFile(const std::string& from, const std::string& to) {
  const std::string destination = platform::sys::NativePath(to);
  struct stat st;
  if (lstat(destination.c_str(), &st) == 0)
    return g_guard && S_ISLNK(st.st_mode) ? Copied::Failed : Copied::Exists;
  if (g_guard && g_guard->check && !g_guard->check(from.c_str(), g_guard->context))
    return Copied::Failed;
  int in = open(platform::sys::NativePath(from).c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Copied::Failed;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return Copied::Failed;
  }
  int out = open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 st.st_mode & 0777);
  if (out < 0) {
    const bool exists = errno == EEXIST;
    close(in);
    return exists ? Copied::Exists : Copied::Failed;
  }
  char buffer[65536];
  bool ok = true;
  while (ok) {
    ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = WriteAll(out, buffer, static_cast<size_t>(n));
  }
  close(in);
  ok = close(out) == 0 && ok;
  if (!ok) unlink(destination.c_str());
  return ok ? Copied::Done : Copied::Failed;
}

// Target folder + the file name of name, when it fits a path buffer. A name whose last element is
// "." or ".." names no file: it would make the target folder itself or its parent the copy.
bool TargetName(const char* target, const char* name, std::string* out) {
  char leaf[RU_MAX_PATH + 1];
  if (!RUGetLastPathElement(leaf, name)) return false;
  std::string_view element = leaf;
  if (!element.empty() && platform::sys::IsSeparator(element.back())) element.remove_suffix(1);
  if (element == "." || element == "..") return false;
  *out = std::string(target) + leaf;
  return out->size() <= RU_MAX_PATH;
}

// Files that stay where they are: nothing to copy, or files that belong to the machine.
bool LeftAlone(const char* path, const char* target) {
  if (!path || !path[0] || !target || !target[0] || RUIsVariablised(path)) return true;
  int type = RUGetFileType(path);
  return type == RFT_PROGRAM || type == RFT_DLL || type == RFT_CONTROLPANEL;
}

// Copies path into target under destinationName's file name; with its sky box when both are faces.
int CopyInto(const char* path, const char* target, const char* destinationName, char* newPath) {
  std::string destination;
  if (!TargetName(target, destinationName, &destination)) return 0;
  if (newPath) corekit::CopyBounded(newPath, destination.c_str(), RU_MAX_PATH);
  switch (CopyNewFile(path, destination)) {
    case Copied::Exists:
      return 1;
    case Copied::Failed:
      return 0;
    case Copied::Done:
      break;
  }
  // The world token inside the copy stands for what it stood for inside the source until the
  // normaliser has gathered the files it names.
  char folder[RU_MAX_PATH + 1] = "";
  if (RUGetTokenFolder(folder, path)) RUSetTokenFolder(destination.c_str(), folder);
  if (RUFileHasSkyEnding(path) && RUFileHasSkyEnding(destination.c_str()))
    RUCopySkyBoxFaces(path, destination.c_str());
  return 1;
}

}  // namespace

int RUCopyToTarget(const char* path, const char* target, char* newPath) {
  if (LeftAlone(path, target)) return 1;
  RUSetComment(path);
  return CopyInto(path, target, path, newPath);
}

int RUCopyToTargetAs(const char* path, const char* target, const char* destination) {
  if (LeftAlone(path, target) || !destination || !destination[0]) return 1;
  RUSetComment(destination);
  return CopyInto(path, target, destination, nullptr);
}

int RUCopySkyBoxFaces(const char* sourceFace, const char* destinationFace) {
  static const char* const kFaces[] = {"_fw", "_rh", "_bk", "_lf", "_up", "_dn"};
  char from[RU_MAX_PATH + 1];
  char to[RU_MAX_PATH + 1];
  if (!RUGetSkyBoxStem(sourceFace, from) || !RUGetSkyBoxStem(destinationFace, to)) return 1;
  const char* ending = RUFileHasEnding(sourceFace, ".anb") ? ".anb" : ".bmp";
  for (const char* face : kFaces)
    CopyNewFile(std::string(from) + face + ending, std::string(to) + face + ending);
  return 1;
}

const RUCopyGuard* RUSetCopyGuard(const RUCopyGuard* guard) {
  const RUCopyGuard* before = g_guard;
  g_guard = guard;
  return before;
}

int RUCopyRSIDependents(char* path, const char* target, int copyFlag) {
  if (!path || RUGetFileType(path) != RFT_STREAM || RUIsVariablised(path)) return 1;
  RUSetComment(path);
  if (g_guard) {
    // Gathering a world runs none of its code: the plug-in is not loaded to name its files.
    if (g_guard->pluginSkipped) g_guard->pluginSkipped(path, g_guard->context);
    return 1;
  }
  // The plug-in that runs is always the installed one of that file name, never the world's file.
  CRPlugin plugin;
  char own[RU_MAX_PATH + 1];
  if (!plugin.PUInitialise() || !plugin.PUSetDllName(path) || !plugin.PULoadDLL() ||
      !plugin.PUGetLoadedPath(own) || !plugin.PU_RSIInitialise(own))
    return 0;

  int result = 1;
  std::string failed;
  char file[RU_MAX_PATH + 1] = "";
  char copyName[RU_MAX_PATH + 1] = "";
  for (int more = plugin.PU_RSIGetFirstConfigFileName(file, copyName); more;
       more = plugin.PU_RSIGetNextConfigFileName(file, copyName)) {
    file[RU_MAX_PATH] = copyName[RU_MAX_PATH] = '\0';
    int copied = std::strcmp(file, copyName) != 0 ? RUCopyToTargetAs(file, target, copyName)
                                                   : RUCopyToTarget(file, target, nullptr);
    // Every failed copy counts, not only the last one.
    if (!copied && failed.empty()) failed = file;
    result = copied;
  }
  plugin.PUTerminate();
  if (!failed.empty()) {
    RUSetComment(failed.c_str());
    return 0;
  }
  if (result == 1 && copyFlag == 1) {
    char newPath[RU_MAX_PATH + 1] = "";
    result = RUCopyToTarget(path, target, newPath);
    if (newPath[0]) corekit::CopyBounded(path, newPath, RU_MAX_PATH);
  }
  return result;
}

std::string corekit::CanonicalPath(const std::string& path) {
  char* real = realpath(platform::sys::NativePath(path).c_str(), nullptr);
  std::string result = real ? real : "";
  std::free(real);
  return result;
}

bool corekit::IsReMappedCopy(const char* path) {
  char base[RU_MAX_PATH + 1];
  char temp[RU_MAX_PATH + 1];
  char folder[RU_MAX_PATH + 1];
  if (!RMUGetMenuBase(base) || !RUGetMenuTempDir(temp)) return false;
  RUGetPathFromFile(folder, path);
  const std::string here = CanonicalPath(folder[0] ? folder : ".");
  return !here.empty() && here == CanonicalPath(temp);
}

int corekit::ReMapIntoMenuTemp(char* path, int fileType) {
  char base[RU_MAX_PATH + 1];
  char temp[RU_MAX_PATH + 1];
  if (!path || !path[0] || RUGetFileType(path) != fileType || !RMUGetMenuBase(base) ||
      !RUGetMenuTempDir(temp))
    return 0;
  std::string folder = temp;
  if (!platform::sys::IsSeparator(folder.back())) folder += '/';
  std::string copy;
  if (!TargetName(folder.c_str(), path, &copy)) return 0;
  // An older copy of that name is used when this one cannot be made.
  CopyNewFile(path, copy);
  const std::string native = platform::sys::NativePath(copy);
  struct stat st;
  if (lstat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode)) chmod(native.c_str(), st.st_mode | S_IWUSR);
  corekit::CopyBounded(path, copy.c_str(), RU_MAX_PATH);
  return 1;
}

int RUReMapDeRelativiseANB(char* path) { return corekit::ReMapIntoMenuTemp(path, RFT_TEXTURELIST); }
