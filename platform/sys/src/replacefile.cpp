#include "platform/sys/replacefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/sys/paths.h"

namespace platform::sys {

namespace {

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool CopyInto(FILE* to, const std::string& from) {
  FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) return errno == ENOENT;
  char buffer[65536];
  bool ok = true;
  size_t n;
  while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
    ok = std::fwrite(buffer, 1, n, to) == n;
  ok = ok && !std::ferror(in);
  std::fclose(in);
  return ok;
}

thread_local const WriteFence* g_fence = nullptr;

std::string Canonical(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  std::string result = real ? real : "";
  std::free(real);
  return result;
}

}  // namespace

WriteFence::WriteFence(std::string_view where) : folder(Canonical(NativePath(where))), outer(g_fence) {
  g_fence = this;
}

WriteFence::~WriteFence() { g_fence = outer; }

bool WriteFence::Admits(const std::string& file) {
  if (!g_fence) return true;
  const std::string real = Canonical(FolderOf(file));
  for (const WriteFence* f = g_fence; f; f = f->outer) {
    const std::string& root = f->folder;
    const bool inside = !root.empty() && !real.empty() && real.compare(0, root.size(), root) == 0 &&
                        (real.size() == root.size() || root == "/" || real[root.size()] == '/');
    if (!inside) return false;
  }
  return true;
}

bool ReplaceFile::Open(std::string_view stored, bool keepContent) {
  Abandon();
  if (stored.empty()) return false;
  target = NativePath(stored);
  char resolved[PATH_MAX];
  struct stat st;
  if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && realpath(target.c_str(), resolved))
    target = resolved;
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return false;
  if (!WriteFence::Admits(target)) return false;
  // A file marked read-only stays as it is: the rename would replace it regardless of its mode.
  if (exists && (!(st.st_mode & S_IWUSR) || access(target.c_str(), W_OK) != 0)) return false;

  temp = FolderOf(target) + "/." + NameOf(target) + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    temp.clear();
    return false;
  }
  fchmod(fd, exists ? (st.st_mode & 07777) : NewFileMode());
  file = fdopen(fd, "w+b");
  if (!file) {
    close(fd);
    Abandon();
    return false;
  }
  if (keepContent && exists && !CopyInto(file, target)) {
    Abandon();
    return false;
  }
  return true;
}

bool ReplaceFile::Commit() {
  if (!file) return false;
  bool ok = std::fflush(file) == 0 && !std::ferror(file) && fsync(fileno(file)) == 0;
  ok = std::fclose(file) == 0 && ok;
  file = nullptr;
  if (ok && rename(temp.c_str(), target.c_str()) == 0) {
    temp.clear();
    int dir = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
      fsync(dir);  // makes the rename itself durable
      close(dir);
    }
    return true;
  }
  Abandon();
  return false;
}

void ReplaceFile::Abandon() {
  if (file) {
    std::fclose(file);
    file = nullptr;
  }
  if (!temp.empty()) {
    unlink(temp.c_str());
    temp.clear();
  }
}

}  // namespace platform::sys
