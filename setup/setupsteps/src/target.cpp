#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>
#include <vector>

#include "corekit/filetypes.h"
#include "corekit/texthelp.h"
#include "platform/sys/folderway.h"
#include "platform/sys/installfolders.h"
#include "platform/sys/paths.h"
#include "platform/ui/dialogs.h"
#include "setupsteps/wizard.h"
#include "shippedworlds/shippedworlds.h"
#include "wizardstate/installplace.h"

namespace setup {

using namespace platform::ui;

namespace {

constexpr int kMaxEditChars = 256;
constexpr size_t kMaxWalk = 261;
constexpr const char* kCaption = "Create folder";
// A folder others could change under the install is refused as such, not as a name to mend.
constexpr const char* kRefusedCaption = "Unsafe install folder";
// A folder that holds the user's files is a choice to confirm, not one about making the folder.
constexpr const char* kOthersFilesCaption = "Folder holds other files";

bool Separator(char c) { return c == '/' || c == '\\'; }

bool HasDoubleSeparator(const std::string& text) {
  for (size_t i = 1; i < text.size(); ++i)
    if (Separator(text[i]) && Separator(text[i - 1])) return true;
  return false;
}

void Warn(const std::string& text, const char* caption = kCaption) {
  MessageBox(nullptr, text, caption, MB_OK | MB_ICONEXCLAMATION);
}

// The names a folder holds, a folder's with "/" after it, sorted.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* list = ::opendir(folder.c_str());
  if (!list) return names;
  while (const dirent* entry = ::readdir(list)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    const bool isFolder = ::fstatat(::dirfd(list), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    names.push_back(isFolder ? name + "/" : name);
  }
  ::closedir(list);
  std::sort(names.begin(), names.end());
  return names;
}

// The names in folder that are not Talvo's own kept worlds (talvos, full paths), a folder's with
// "/" after it, as shown below the folder: a folder that holds some of those is looked into.
void NamesNotTalvos(const std::string& folder, const std::string& shownAs, const std::set<std::string>& talvos,
                    std::vector<std::string>* names) {
  for (const std::string& name : NamesIn(folder)) {
    const bool isFolder = name.back() == '/';
    const std::string path = folder + "/" + (isFolder ? name.substr(0, name.size() - 1) : name);
    if (!talvos.contains(path)) names->push_back(shownAs + name);
    else if (isFolder) NamesNotTalvos(path, shownAs + name, talvos, names);
  }
}

// Installing into a folder that holds what is not Talvo's (no install of it) leaves all of that
// where it is, through the uninstall too: the user is told what is there, and chooses. The worlds
// the uninstaller kept there, which its record names, are Talvo's: the install takes them as its own.
bool TakesFolderOfOthersFiles(const std::string& folder) {
  if (HoldsInstall(folder) || folder == RegisteredInstall()) return true;
  const std::string root = folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
  std::vector<std::string> names;
  NamesNotTalvos(root, "", KeptWorldFiles(root), &names);
  if (names.empty()) return true;
  std::string shown;
  for (std::size_t i = 0; i < names.size() && i < kMostFilesNamed; ++i) shown += "\n    " + names[i];
  if (names.size() > kMostFilesNamed) shown += "\n    ... and " + std::to_string(names.size() - kMostFilesNamed) + " more";
  return MessageBox(nullptr,
                    "The folder " + folder + " holds files that are not Talvo's:" + shown +
                        "\n\nTalvo will be installed beside them and replaces none of them; uninstalling Talvo "
                        "leaves them where they are, and the folder with them.\n\nInstall Talvo into this folder?",
                    kOthersFilesCaption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace

std::optional<std::string> MakePath(const std::string& text) {
  std::string path = text.substr(0, kMaxWalk);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.find("//") != std::string::npos) return std::nullopt;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (!path.empty() && !platform::sys::MakeInstallFolders(path)) return std::nullopt;
  return path == "/" ? path : path + "/";
}

CITarget::CITarget(bool installed, std::string defaultFolder)
    : PropertyPage(IDD_TARGET, "Choose destination folder",
                   {{Kind::Label, IDC_STATIC, "Talvo will be installed in this folder:"},
                    {Kind::Edit, IDC_TARGET_FOLDER, ""},
                    {Kind::Button, IDC_TARGET_BROWSE, "B&rowse..."},
                    {Kind::Button, IDC_TARGET_DEFAULT, "&Set default folder", SameLine}}),
      installed_(installed),
      defaultFolder_(std::move(defaultFolder)) {
  BindText(IDC_TARGET_FOLDER, folder, kMaxEditChars);
  OnCommand(IDC_TARGET_BROWSE, [this] { Browse(); });
  OnCommand(IDC_TARGET_DEFAULT, [this] { SetText(IDC_TARGET_FOLDER, defaultFolder_); });
}

void CITarget::OnSetActive() {
  SetLimit(IDC_TARGET_FOLDER, kMaxEditChars);
  if (installed_) SetReadOnly(IDC_TARGET_FOLDER);
}

int CITarget::OnWizardNext() {
  if (!Validate()) return -1;
  if (auto* wizard = dynamic_cast<CISUWizard*>(Sheet())) wizard->PressFinish();
  return -1;
}

int CITarget::OnWizardBack() { return Validate() ? 0 : -1; }

void CITarget::Browse() {
  if (installed_) {
    MessageBox(nullptr,
               "Talvo is already installed.\nIf you want to change the folder\nplease de-install Talvo first.",
               "Change not allowed", MB_OK);
    return;
  }
  FileRequest request;
  request.mode = FileRequest::Mode::Folder;
  request.title = "Select a Folder";
  request.initial = Text(IDC_TARGET_FOLDER);
  if (std::optional<std::string> chosen = ChooseFile(this, request)) SetText(IDC_TARGET_FOLDER, WithSlash(*chosen));
}

bool CITarget::Validate() {
  std::string text = Text(IDC_TARGET_FOLDER);
  if (text.empty()) {
    Warn("Please select or enter the name of a folder.");
    return false;
  }
  // A relative folder would be taken from wherever the installer happens to run.
  if (!Separator(text[0])) {
    Warn("Please enter the full name of a folder, beginning with /.");
    return false;
  }
  // Refused before anything is made, so that a refused name leaves no folders behind.
  if (HasDoubleSeparator(text)) {
    Warn("The folder name must not include double slashes.");
    return false;
  }
  text = text.substr(0, kMaxStateText);
  // A folder others may add names to, or on a way they may change, before anything is made there.
  if (const std::string refused = platform::sys::InstallFolderRefusal(text); !refused.empty()) {
    Warn(refused, kRefusedCaption);
    return false;
  }
  std::optional<std::string> made;
  if (RUIsFileDirectory(text.c_str())) {
    made = MakePath(text);
    if (!made) {
      Warn("The folder name must not include double slashes.");
      return false;
    }
  } else {
    if (RUIsFileReadable(text.c_str()) || platform::sys::KindOf(text) != platform::sys::PathKind::Missing) {
      Warn("This is a filename, please type in the name of a folder.");
      return false;
    }
    if (MessageBox(nullptr, "This folder does not exist, do you want to create it?", kCaption,
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
      return false;
    made = MakePath(text);
    if (!made) {
      Warn("Unable to create folder, please choose another.");
      return false;
    }
  }
  // The canonical folder: no "." or ".." parts and no links left to change under the installer.
  char real[PATH_MAX];
  if (!::realpath(made->c_str(), real)) {
    Warn("Unable to create folder, please choose another.");
    return false;
  }
  if (const std::string refused = platform::sys::InstallFolderRefusal(real); !refused.empty()) {
    Warn(refused, kRefusedCaption);
    return false;
  }
  if (!installed_ && !TakesFolderOfOthersFiles(WithSlash(real))) return false;
  folder = WithSlash(real);
  SetText(IDC_TARGET_FOLDER, folder);
  return true;
}

}  // namespace setup
