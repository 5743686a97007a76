// Scratch folders for tests and benchmarks. Each is made new with mkdtemp under $TMPDIR (else
// /tmp), mode 0700: no name is fixed, so nothing that another user or an earlier run left behind
// stands in the way, and two runs at once never share one. Each is removed with all it holds.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace systest {

// A new, empty folder "<TMPDIR>/<prefix>-XXXXXX"; throws when none can be made. A separator in the
// prefix (a parameterised test's name has one) stands as "_": the folder is one level below TMPDIR.
inline std::filesystem::path MakeScratchFolder(std::string prefix) {
  std::replace(prefix.begin(), prefix.end(), '/', '_');
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  return pattern;
}

// Empties a scratch folder, keeping the folder (its name and mode), and giving back first the
// owner's rights that a test took away from a folder inside it.
inline void EmptyScratchFolder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  if (folder.empty() || !fs::is_directory(fs::symlink_status(folder, ignored))) return;
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  for (const auto& entry : fs::directory_iterator(folder, ignored)) fs::remove_all(entry.path(), ignored);
}

// Removes a scratch folder and all it holds.
inline void RemoveScratchFolder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  if (folder.empty() || !fs::is_directory(fs::symlink_status(folder, ignored))) return;
  EmptyScratchFolder(folder);
  fs::remove(folder, ignored);
}

// A scratch folder that lives as long as the object.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix) : path_(MakeScratchFolder(prefix)) {}
  ~ScratchFolder() { RemoveScratchFolder(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A scratch folder for the rest of the process, removed when it exits (by the process that made
// it: a forked child that exits leaves it to its parent).
inline std::filesystem::path ProcessScratchFolder(const std::string& prefix) {
  struct Made {
    pid_t owner;
    std::filesystem::path folder;
  };
  static std::vector<Made> made;
  if (made.empty())
    std::atexit([] {
      for (const Made& m : made)
        if (m.owner == getpid()) RemoveScratchFolder(m.folder);
    });
  made.push_back({getpid(), MakeScratchFolder(prefix)});
  return made.back().folder;
}

}  // namespace systest
