/*
 * Fills a folder with what a presentation needs to start from a disc: start files for Windows and
 * for a Unix shell, the icon, and the player with its libraries in bin. CreateDiscContent drives
 * the work and gathers the paths that failed instead of stopping. The two start files are
 * rewritten on each run, while copied files are made only where nothing stands yet, so a second
 * run fills gaps. Each copy grows under a hidden temporary name and gets its real one only when
 * complete.
 */
#include "disccontent.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "common/regularfile.h"
#include "platform/sys/paths.h"
#include "platform/sys/replacefile.h"

namespace lumbrixmaker {

namespace {

// Keep the array size equal to the number of names: with too few names the rest are null pointers,
// which can't become the strings CreateDiscContent builds from them.
constexpr std::array<const char*, 19> kRunTimeFiles = {
    // the render drivers
    "gldriver.dll", "d3ddriver.dll",
    // the programs the player starts, and the player
    "oxelpad", "glyphsmith", "pickpanel", "storepanel", "iconharvest", "tipwindow", "controlprefs", "noticebox",
    "spacesmith", "deskprefs", "formsmith", "outlinepad", "realmsmith", "lumbrixview",
    // the message sheets, the string table and the hints
    "Talvo.ifs", "RStrings.ifs", "tipwindows.ifs"};

// Copies in progress are hidden files ".<name>.lumbrix-XXXXXX" beside their destination.
constexpr char kTempTag[] = ".lumbrix-";

// Both separators count, so "a\b.rmu" and "a/b.rmu" each give "b.rmu"; a path ending in a
// separator gives an empty name.
std::string LastElement(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".", so a name can always be appended
// after a slash.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped. A result of 0
// counts as failure, which keeps it from spinning.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool CopyBytes(int in, int out) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(out, buffer, static_cast<size_t>(n))) return false;
  }
}

// Puts temp in place at to, unless something is there already (then kept).
CopyResult PutInPlace(const std::string& temp, const std::string& to) {
  // link refuses an existing name where rename would replace it, so the test and the placing are a
  // single step.
  if (link(temp.c_str(), to.c_str()) == 0) {
    // After the link both names lead to the same file; removing the temporary one leaves the data
    // under its real name.
    unlink(temp.c_str());
    return CopyResult::Copied;
  }
  if (errno == EEXIST) {
    unlink(temp.c_str());
    return CopyResult::Kept;
  }
  // File systems without hard links (a FAT stick, say): a rename after a last look.
  struct stat st;
  if (lstat(to.c_str(), &st) == 0) {
    unlink(temp.c_str());
    return CopyResult::Kept;
  }
  if (rename(temp.c_str(), to.c_str()) == 0) return CopyResult::Copied;
  unlink(temp.c_str());
  return CopyResult::Failed;
}

// Removes what copies that never finished left in folder (this program's hidden temporary files).
void RemoveUnfinishedCopies(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() > 1 && name[0] == '.' && name.find(kTempTag) != std::string::npos) {
      struct stat st;
      const std::string path = folder + "/" + name;
      // Only a regular file owned by the current user goes, and lstat keeps a symbolic link from
      // being judged by its target.
      if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid()) unlink(path.c_str());
    }
  }
  closedir(dir);
}

// Writes text as the whole new content of path (a temporary file renamed over it).
bool WriteTextFile(const std::string& path, const std::string& text, mode_t mode) {
  platform::sys::ReplaceFile file;
  if (!file.Open(path, false)) return false;
  if (std::fwrite(text.data(), 1, text.size(), file.File()) != text.size() || !file.Commit()) return false;
  // The mode is set by path, so it must wait until Commit has put the new file there. If chmod
  // fails the result is false although the text is already in place.
  return chmod(platform::sys::NativePath(path).c_str(), mode) == 0;
}

// Makes text one literal shell word. A quote inside closes the string, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'.
std::string SingleQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::span<const char* const> RunTimeFiles() { return kRunTimeFiles; }

std::vector<std::string> LibrariesIn(const std::string& bin) {
  std::vector<std::string> names;
  DIR* dir = opendir(platform::sys::NativePath(bin).c_str());
  if (!dir) return names;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // "lib.so" has exactly 6 characters, so a name needs something between the two parts:
    // "libx.so" passes, "libx.so.1" doesn't.
    if (name.size() > 6 && name.starts_with("lib") && name.ends_with(".so")) names.push_back(name);
  }
  closedir(dir);
  // readdir promises no order; sorting makes the list the same on each run.
  std::sort(names.begin(), names.end());
  return names;
}

std::string AutorunText(const std::string& projectName, const std::string& iconName) {
  return "[autorun]\r\nOPEN=bin\\lumbrixview " + projectName + "\r\nICON=" + iconName + "\r\n";
}

// The quoted "$here/" and the single-quoted name touch, so the shell joins them into one argument
// even when either holds spaces.
std::string RunScriptText(const std::string& projectName) {
  return "#!/bin/sh\n"
         "# Starts the presentation on this disc: the player in bin, on the project beside this script.\n"
         "here=$(dirname \"$0\")\n"
         "exec \"$here/bin/lumbrixview\" \"$here/\"" +
         SingleQuoted(projectName) + "\n";
}

// "Art/Show.BMP" gives "Show.ico"; a name with another ending stays as it is.
std::string IconCopyName(const std::string& iconPath) {
  std::string name = LastElement(iconPath);
  if (common::EndsWithNoCase(name, ".bmp")) name.replace(name.size() - 4, 4, ".ico");
  return name;
}

CopyResult CopyAsNewFile(const std::string& from, const std::string& to) {
  const std::string destination = platform::sys::NativePath(to);
  struct stat st;
  // An early look that saves a needless copy; PutInPlace checks again when the copy is done. With
  // lstat, even a dangling link counts as present.
  if (lstat(destination.c_str(), &st) == 0) return CopyResult::Kept;
  // O_NONBLOCK keeps the open from waiting for a writer when the source is a named pipe, which the
  // check below then refuses.
  const int in = open(platform::sys::NativePath(from).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return CopyResult::Failed;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return CopyResult::Failed;
  }
  // The temporary file must lie in the destination's folder, since neither link nor rename works
  // across file systems. mkstemp fills in the six X characters within this string.
  std::string temp = FolderOf(destination) + "/." + LastElement(destination) + kTempTag + "XXXXXX";
  const int out = mkstemp(temp.data());
  if (out < 0) {
    close(in);
    return CopyResult::Failed;
  }
  // The data is flushed before the file gets its real name. mkstemp creates it for the owner only,
  // so the source's permission bits are put back, without set-user-ID and the like.
  bool ok = CopyBytes(in, out) && fsync(out) == 0 && fchmod(out, st.st_mode & 0777) == 0;
  close(in);
  // close stands first so that it runs even after a failure, and its own error still counts.
  ok = close(out) == 0 && ok;
  if (!ok) {
    unlink(temp.c_str());
    return CopyResult::Failed;
  }
  return PutInPlace(temp, destination);
}

std::vector<std::string> CreateDiscContent(const DiscRequest& request) {
  std::vector<std::string> failed;
  const std::string& folder = request.folder;
  // Leftovers are cleared before any copy starts, since the sweep can't tell them from a copy in
  // progress.
  RemoveUnfinishedCopies(platform::sys::NativePath(folder));

  const std::string icon = request.iconFile.empty() ? "" : IconCopyName(request.iconFile);
  const std::string project = LastElement(request.projectFile);
  if (!WriteTextFile(folder + kAutorun, AutorunText(project, icon), 0644)) failed.push_back(folder + kAutorun);
  if (!WriteTextFile(folder + kRunScript, RunScriptText(project), 0755)) failed.push_back(folder + kRunScript);
  // Kept is no failure here, unlike in MakeDemoPresentation: the folder may hold the files of an
  // earlier run.
  if (!icon.empty() && CopyAsNewFile(request.iconFile, folder + icon) == CopyResult::Failed)
    failed.push_back(folder + icon);

  const std::string bin = folder + "bin/";
  // The result is ignored because bin may already exist; if it can't be made, the copies into it
  // fail and are listed.
  mkdir(platform::sys::NativePath(bin).c_str(), 0755);
  RemoveUnfinishedCopies(platform::sys::NativePath(bin));
  std::vector<std::string> names(kRunTimeFiles.begin(), kRunTimeFiles.end());
  for (std::string& library : LibrariesIn(request.bin)) names.push_back(std::move(library));
  for (const std::string& name : names)
    if (CopyAsNewFile(request.bin + name, bin + name) == CopyResult::Failed) failed.push_back(bin + name);

  // Text maps are drawn without a template here, so an install need not have one.
  const std::string templateBitmap = request.media + kTemplateBitmap;
  if (common::IsRegularFile(templateBitmap.c_str()) &&
      CopyAsNewFile(templateBitmap, folder + kTemplateBitmap) == CopyResult::Failed)
    failed.push_back(folder + kTemplateBitmap);
  return failed;
}

}  // namespace lumbrixmaker
