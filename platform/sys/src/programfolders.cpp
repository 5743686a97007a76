#include "platform/sys/programfolders.h"

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "platform/sys/folders.h"
#include "platform/sys/folderway.h"
#include "platform/sys/paths.h"

namespace platform::sys {

namespace {

namespace fs = std::filesystem;

// path made absolute against base (itself made absolute), else against the working folder, without
// end separators; links and ".." are left for the walk to judge. "" when there is no working folder.
std::string Absolute(const std::string& path, const std::string& base) {
  std::string whole = AbsolutePath(base.empty() ? path : (fs::path(base) / path).string());
  if (whole.empty() || whole.front() != '/') return {};
  while (whole.size() > 1 && whole.back() == '/') whole.pop_back();
  return whole;
}

// The folder that holds the last name of an absolute path.
std::string Parent(const std::string& path) { return fs::path(path).parent_path().string(); }

// Whether folder is the bin or plugins of the install these libraries run from, by what the
// folders are, whatever the paths that name them.
bool InstallProgramFolder(const std::string& folder) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) return false;
  const std::string install = InstallFolder();
  for (const char* name : {"/bin", "/plugins"}) {
    struct stat ours;
    if (stat((install + name).c_str(), &ours) == 0 && ours.st_dev == st.st_dev && ours.st_ino == st.st_ino)
      return true;
  }
  return false;
}

}  // namespace

std::string ProgramFolderProblem(const std::string& folder) {
  const std::string path = folder.empty() ? std::string() : Absolute(folder, {});
  if (path.empty()) return {};
  // The owner of the folder that holds the name, not of one a link there leads to.
  std::vector<uid_t> trusted;
  struct stat parent;
  if (stat(Parent(path).c_str(), &parent) == 0) trusted.push_back(parent.st_uid);
  return OthersMayChangeFolder(path, trusted);
}

std::string ProgramFolderRefusal(const std::string& refused, const std::string& problem, const std::string& product) {
  if (problem.empty()) return {};
  return refused + ": " + problem + ".\n\nWhoever may add names there could put programs of their own in place of " + product +
         "'s, which would then run as you. Take from other users the right to write in that folder, or install " +
         product + " in a folder of your own.";
}

std::string StartRefusal(const std::string& program, const std::string& folder) {
  if (program.empty()) return {};
  const std::string path = Absolute(program, folder);
  if (path.empty() || !InstallProgramFolder(Parent(path))) return {};
  return ProgramFolderRefusal(path + " is not started", ProgramFolderProblem(Parent(path)), "Talvo");
}

std::string LoadRefusal(const std::string& folder, const std::string& path) {
  return ProgramFolderRefusal(path + " is not loaded", ProgramFolderProblem(folder), "Talvo");
}

}  // namespace platform::sys
