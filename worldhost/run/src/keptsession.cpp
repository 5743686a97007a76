#include "keptsession.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "corekit/limits.h"
#include "corekit/talvoinfo.h"
#include "envkit/installdirs.h"
#include "platform/sys/desktop.h"
#include "platform/sys/heldfolder.h"
#include "platform/sys/keptcopy.h"
#include "platform/sys/paths.h"
#include "report.h"
#include "worlddata.h"
#include "worldnames.h"
#include "worldplace.h"

namespace {

namespace fs = std::filesystem;
using platform::sys::HeldFolder;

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

// Whether the world has a file of its own: a named world file.
bool HasOwnFile(const std::string& world) {
  return !world.empty() && WHIsNamedWorld(world.c_str()) && WHIsWorldFileName(world.c_str());
}

// A folder the save may be kept in: held (once opened), and where it is, for the message.
struct KeepFolder {
  std::shared_ptr<const HeldFolder> held;
  fs::path where;
};

// The folders the save may be kept in, in the order they are tried: the world's own, the one the
// session holds since it loaded or saved the world there (the world's name may lead elsewhere by
// now: a folder link re-pointed), where it is still there and is neither in the install nor the
// temp folder; then the documents folder.
std::vector<KeepFolder> FoldersFor(const std::string& world) {
  std::vector<KeepFolder> folders;
  const std::shared_ptr<const HeldFolder> own = HasOwnFile(world) ? WHWorldFolderHeld(world) : nullptr;
  if (own && !own->Deleted()) {
    const fs::path where = own->WhereNow();
    char temp[RU_MAX_PATH + 1] = "";
    const bool inTemp = RSGetTempDir(temp) && WHLiesUnder(where, platform::sys::NativePath(temp));
    if (!where.empty() && !inTemp && !WHIsInInstall(where)) folders.push_back({own, where});
  }
  const std::string documents = platform::sys::ShellFolderPath(platform::sys::ShellFolder::Documents);
  if (!documents.empty()) folders.push_back({nullptr, documents});
  return folders;
}

// The world file's name in its folder.
std::string LeafOf(const std::string& world) {
  const std::string native = platform::sys::NativePath(world);
  return native.substr(native.find_last_of('/') + 1);
}

// The world file's name without its ending: the kept file's stem.
std::string StemOf(const std::string& world) {
  if (!HasOwnFile(world)) return kUnnamed;
  const std::string file = LeafOf(world);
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
  for (KeepFolder& candidate : FoldersFor(world)) {
    const fs::path& folder = candidate.where;
    if (!candidate.held) candidate.held = HeldFolder::Open(folder.string());
    if (!candidate.held) {
      kept.cause = WHFileFailure(folder.string(), errno);
      continue;
    }
    const int held = candidate.held->Fd();
    std::string stem = StemOf(world);
    if ((folder / NameOf(stem, kMostNumber)).string().size() > kMostPath) stem = kUnnamed;
    if ((folder / NameOf(stem, kMostNumber)).string().size() > kMostPath) {
      kept.cause = WHFileFailure((folder / NameOf(stem, 1)).string(), ENAMETOOLONG);
      continue;
    }
    int error = EEXIST;
    for (int number = 1; number <= kMostNumber && error == EEXIST; ++number) {
      const std::string name = NameOf(stem, number);
      error = PutAs(file.fd, made, held, name);
      if (error == 0) {
        platform::sys::SyncFolder(*candidate.held);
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

std::string WHKeptSessionText(const WHKeptSession& kept, const std::string& save, const std::string& world) {
  std::string text = kept.path.empty() ? "The world as it ran could not be kept (" + kept.cause + "); it is in " +
                                             save + " until TALVO starts again."
                                       : kSavedIn + kept.path + ".";
  // What changed since the world's own file was last saved is nowhere else.
  if (HasOwnFile(world)) text += " " + LeafOf(world) + " lacks what changed since it was last saved.";
  return text;
}
