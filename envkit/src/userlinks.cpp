/*
 * Builds the freedesktop files that put the install's programs into the user's desktop menu. One
 * function writes a submenu that gathers entries by category, together with the title and icon
 * file it points to; another writes one launcher per program carrying that same category. The two
 * meet only through the category text, so either may run first. Program and icon paths come from
 * the install folders, made absolute because the desktop reads them from its own working folder.
 */
#include "userlinks.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "corekit/limits.h"
#include "envkit/installdirs.h"
#include "platform/sys/desktopentry.h"
#include "platform/sys/folders.h"
#include "platform/sys/paths.h"
#include "platform/sys/replacefile.h"

namespace envkit {

namespace {

namespace fs = std::filesystem;

constexpr const char* kMenuCategory = "X-Talvo";
// Used twice, as the file's name on disk and as the name inside the menu's Directory element; the
// two must stay equal for the title and icon to be found.
constexpr const char* kDirectoryName = "talvo3d.directory";

// An install folder as an absolute native path; "" when it cannot be had.
std::string InstallFolder(int (*get)(char*)) {
  char folder[RU_MAX_PATH + 1];
  if (!get(folder)) return {};
  return fs::absolute(platform::sys::NativePath(folder)).lexically_normal().string();
}

std::string ProgramIcon(const std::string& program) {
  const std::string media = InstallFolder(RSGetMediaDir);
  return media.empty() ? std::string() : (fs::path(media) / "icons" / (program + ".png")).string();
}

// Folders that already exist are no error. A failure is dropped here, and callers report the
// result of the write that follows.
void MakeFolderOf(const std::string& file) {
  std::error_code error;
  fs::create_directories(fs::path(file).parent_path(), error);
}

// Commit is reached only after the whole text went out, so a short write returns false without
// committing.
bool WriteText(const std::string& file, const std::string& text) {
  MakeFolderOf(file);
  platform::sys::ReplaceFile out;
  return out.Open(file, false) && std::fwrite(text.data(), 1, text.size(), out.File()) == text.size() &&
         out.Commit();
}

}  // namespace

std::string UserApplications() { return platform::sys::UserDataFolder() + "/applications"; }

std::string TalvoMenuFile() {
  return platform::sys::UserConfigFolder() + "/menus/applications-merged/talvo3d.menu";
}

std::string TalvoMenuDirectoryFile() {
  return platform::sys::UserDataFolder() + "/desktop-directories/" + kDirectoryName;
}

bool WriteTalvoMenu() {
  const std::string menu = TalvoMenuFile();
  const std::string directory = TalvoMenuDirectoryFile();
  // Menu readers need no document type line: the root element names the format.
  const std::string text = std::string(
                               "<Menu>\n"
                               "  <Name>Applications</Name>\n"
                               "  <Menu>\n"
                               "    <Name>Talvo</Name>\n"
                               "    <Directory>") +
                           kDirectoryName +
                           "</Directory>\n"
                           "    <Include>\n"
                           "      <Category>" +
                           kMenuCategory +
                           "</Category>\n"
                           "    </Include>\n"
                           "  </Menu>\n"
                           "</Menu>\n";
  std::vector<std::pair<std::string, std::string>> keys = {{"Type", "Directory"}, {"Name", "Talvo"}};
  const std::string icon = ProgramIcon("talvo");
  // The Icon key is left out when the media folder is unknown; whether the picture exists is not
  // checked.
  if (!icon.empty()) keys.emplace_back("Icon", icon);
  MakeFolderOf(directory);
  return WriteText(menu, text) && platform::sys::WriteDesktopEntry(directory, keys);
}

bool WriteProgramEntry(const std::string& file, const std::string& name, const std::string& comment,
                       const std::string& program, const std::string& categories) {
  const std::string bin = InstallFolder(RSGetBinDir);
  if (file.empty() || bin.empty()) return false;
  std::vector<std::pair<std::string, std::string>> keys = {{"Type", "Application"}, {"Name", name}};
  if (!comment.empty()) keys.emplace_back("Comment", comment);
  keys.emplace_back("Exec", platform::sys::ExecOfProgram((fs::path(bin) / program).string()));
  const std::string icon = ProgramIcon(program);
  if (!icon.empty()) keys.emplace_back("Icon", icon);
  keys.emplace_back("Terminal", "false");
  // The categories given must end in their own semicolon: "Utility;" becomes "Utility;X-Talvo;",
  // and an empty text still gives "X-Talvo;".
  keys.emplace_back("Categories", categories + kMenuCategory + ";");
  MakeFolderOf(file);
  return platform::sys::WriteDesktopEntry(file, keys);
}

}  // namespace envkit
