#include "keptcopy.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/sys/keptcopy.h"
#include "platform/sys/paths.h"
#include "platform/sys/readfile.h"
#include "platform/sys/replacefile.h"

namespace {

constexpr mode_t kPermissions = 0777;

struct Session {
  std::set<std::string> replaced;  // files a save of this session replaced
  std::set<std::string> kept;      // files whose kept copy this session wrote
};

Session& TheSession() {
  static Session session;
  return session;
}

// One spelling for one name: absolute, without "." or "..", so that a Save As under another
// spelling of the loaded file counts as the same file.
std::string Key(const std::string& native) {
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(native, ignored);
  return (absolute.empty() ? std::filesystem::path(native) : absolute).lexically_normal().string();
}

bool WriteKeptCopy(const std::string& native, const std::vector<char>& bytes, mode_t mode) {
  using platform::sys::ReplaceFile;
  ReplaceFile copy;
  if (!copy.Open(platform::sys::KeptCopyPath(native), false, ReplaceFile::AtLink::ReplaceLink)) return false;
  FILE* file = copy.File();
  if (fchmod(fileno(file), mode & kPermissions) != 0) return false;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) return false;
  return copy.Commit();
}

}  // namespace

bool WHKeepBeforeSave(const std::string& target) {
  Session& session = TheSession();
  const std::string native = platform::sys::NativePath(target);
  const std::string key = Key(native);
  if (session.replaced.count(key)) return false;
  // What the save is about to replace, through a link as the load reads it.
  struct stat st {};
  if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // The file as it stands, not the bytes the load read: holding those would cost as much memory as
  // the world file for the whole session, and a file another program wrote since the load is what
  // this save would destroy.
  std::vector<char> onDisk;
  if (!platform::sys::ReadRegularFile(native, &onDisk)) return false;
  if (!WriteKeptCopy(native, onDisk, st.st_mode)) return false;
  session.kept.insert(key);
  return true;
}

void WHNoteSaveReplaced(const std::string& target) {
  Session& session = TheSession();
  const std::string key = Key(platform::sys::NativePath(target));
  session.replaced.insert(key);
}

std::string WHKeptCopyNotice(const std::string& path) {
  const Session& session = TheSession();
  const std::string key = Key(platform::sys::NativePath(path));
  const std::string name = std::filesystem::path(platform::sys::KeptCopyPath(path)).filename().string();
  if (session.kept.count(key))
    return "The file as it was before this session's first save over it is kept beside it as " + name + ".";
  if (session.replaced.count(key)) return "";
  return "Before the first save over it, the file as it was loaded is kept beside it as " + name + ".";
}
