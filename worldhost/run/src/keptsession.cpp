#include "keptsession.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "corekit/limits.h"
#include "corekit/talvoinfo.h"
#include "envkit/installdirs.h"
#include "platform/sys/desktop.h"
#include "platform/sys/keptcopy.h"
#include "platform/sys/paths.h"
#include "report.h"
#include "worlddata.h"
#include "worldnames.h"

namespace {

namespace fs = std::filesystem;

constexpr char kSavedIn[] = "The world as it ran is saved in ";
constexpr char kAsItRan[] = " as it ran";
constexpr char kWorldEnding[] = ".rwq";
constexpr char kUnnamed[] = "World";
constexpr int kMostNumber = 9999;
// The kept file's path is told whole, within one comment of the catalogue, and opens as any world.
constexpr std::size_t kMostPath =
    std::min<std::size_t>(CTalvoInfo::kMostComment - (sizeof kSavedIn - 1) - 1, RU_MAX_PATH);

// A descriptor closed with its owner.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int opened) : fd(opened) {}
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
};

// The folders the save may be kept in, in the order they are tried: the world's own (not one of
// the install or the temp folder), then the documents folder.
std::vector<fs::path> FoldersFor(const std::string& world) {
  std::vector<fs::path> folders;
  if (!world.empty() && WHIsNamedWorld(world.c_str()) && WHIsWorldFileName(world.c_str())) {
    std::error_code ignored;
    const fs::path own = fs::absolute(platform::sys::NativePath(world), ignored).parent_path();
    char temp[RU_MAX_PATH + 1] = "";
    const bool inTemp = RSGetTempDir(temp) && WHLiesUnder(own, platform::sys::NativePath(temp));
    if (!own.empty() && !inTemp && !WHIsInInstall(own)) folders.push_back(own);
  }
  const std::string documents = platform::sys::ShellFolderPath(platform::sys::ShellFolder::Documents);
  if (!documents.empty()) folders.emplace_back(documents);
  return folders;
}

// The world file's name without its ending: the kept file's stem.
std::string StemOf(const std::string& world) {
  if (world.empty() || !WHIsNamedWorld(world.c_str()) || !WHIsWorldFileName(world.c_str())) return kUnnamed;
  const std::string native = platform::sys::NativePath(world);
  const std::string file = native.substr(native.find_last_of('/') + 1);
  return file.substr(0, file.size() - (sizeof kWorldEnding - 1));
}

std::string NameOf(const std::string& stem, int number) {
  return stem + kAsItRan + (number > 1 ? " " + std::to_string(number) : "") + kWorldEnding;
}

// Whether a link of the file could not be made only because no link is to be had here: the file
// systems or the file take none, the folder lies on another file system, or there is no /proc to
// name the descriptor by. A copy will do.
bool LinkRefused(int error) { return platform::sys::LinksRefused(error) || error == EXDEV || error == ENOENT; }

// Puts the open file as a new file name in the open folder: a link of it, else a copy with its
// mode. 0, or the errno of the step that failed (EEXIST: something stands at the name).
int PutAs(int file, const struct stat& made, int folder, const std::string& name) {
  const std::string byDescriptor = "/proc/self/fd/" + std::to_string(file);
  if (linkat(AT_FDCWD, byDescriptor.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (!LinkRefused(errno)) return errno;
  const int copy = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, made.st_mode & 0777);
  if (copy < 0) return errno;
  const Descriptor owned(copy);
  if (platform::sys::CopyOpenFile(file, copy) && fsync(copy) == 0) return 0;
  const int error = errno ? errno : EIO;
  unlinkat(folder, name.c_str(), 0);
  return error;
}

}  // namespace

WHKeptSession WHKeepSession(const std::string& save, const std::string& world) {
  WHKeptSession kept;
  const Descriptor file(open(save.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat made {};
  if (file.fd < 0 || fstat(file.fd, &made) != 0 || !S_ISREG(made.st_mode) || made.st_uid != geteuid()) {
    kept.cause = WHFileFailure(save, file.fd < 0 ? errno : EINVAL);
    return kept;
  }
  for (const fs::path& folder : FoldersFor(world)) {
    const Descriptor held(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (held.fd < 0) {
      kept.cause = WHFileFailure(folder.string(), errno);
      continue;
    }
    std::string stem = StemOf(world);
    if ((folder / NameOf(stem, kMostNumber)).string().size() > kMostPath) stem = kUnnamed;
    if ((folder / NameOf(stem, kMostNumber)).string().size() > kMostPath) {
      kept.cause = WHFileFailure((folder / NameOf(stem, 1)).string(), ENAMETOOLONG);
      continue;
    }
    int error = EEXIST;
    for (int number = 1; number <= kMostNumber && error == EEXIST; ++number) {
      const std::string name = NameOf(stem, number);
      error = PutAs(file.fd, made, held.fd, name);
      if (error == 0) {
        fsync(held.fd);
        kept.path = (folder / name).string();
        kept.cause.clear();
        return kept;
      }
      if (error != EEXIST) kept.cause = WHFileFailure((folder / name).string(), error);
    }
    if (error == EEXIST) kept.cause = WHFileFailure((folder / NameOf(stem, kMostNumber)).string(), EEXIST);
  }
  if (kept.cause.empty()) kept.cause = "no folder of the user's could be found";
  return kept;
}

std::string WHKeptSessionText(const WHKeptSession& kept, const std::string& save) {
  if (!kept.path.empty()) return kSavedIn + kept.path + ".";
  return "The world as it ran could not be kept (" + kept.cause + "); it is in " + save +
         " until TALVO starts again.";
}
