#include "actions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "corekit/shell.h"
#include "envkit/filetypelist.h"
#include "envkit/installdirs.h"
#include "envkit/saversettings.h"
#include "envkit/shortcuts.h"
#include "installlist/installlist.h"
#include "platform/sys/paths.h"
#include "platform/ui/seams.h"
#include "safefs/safefs.h"

namespace deskprefs {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TALVO";
constexpr const char* kUninstaller = "bin/setupremove";
using envkit::kTransferFile;
constexpr size_t kMaxTransferBytes = 1 << 20;
constexpr const char* kAddSaverTitle = "Talvo Screen Saver";
constexpr const char* kAddSaverText =
    "To choose Talvo as your screen saver, add this line to the \"programs:\" list in the file\n"
    "~/.xscreensaver (xscreensaver writes that file when its settings are first saved):\n\n";

// The product's and the saver's keys of this user.
constexpr const char* kUserKeys[] = {
    "Software\\talvo3d\\Talvo\\CurrentVersion", "Software\\talvo3d\\Talvo\\Settings", "Software\\talvo3d",
    "Software\\Nimbrel\\Screensaver\\Settings", "Software\\Nimbrel",
};

int KindOf(ListKind kind) {
  switch (kind) {
    case ListKind::File: return IL_FIL;
    case ListKind::Key: return IL_REG;
    case ListKind::Folder: return IL_DIR;
  }
  return IL_FIL;
}

std::string Home() {
  char home[RU_MAX_PATH + 1];
  if (!RSGetTALVOHome(home) || !home[0]) return {};
  std::string folder = home;
  if (folder.back() != '/') folder += '/';
  return folder;
}

std::string Quoted(const std::string& text) {
  return !text.empty() && text.front() == '"' ? text : "\"" + text + "\"";
}

// The transfer file's content when it may be trusted: a regular file (no link followed) of this
// user or root that others cannot write.
std::optional<std::string> ReadTransferFile(const std::string& path) {
  setup::UniqueFd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st;
  if (!fd.Valid() || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if ((st.st_uid != getuid() && st.st_uid != 0) || (st.st_mode & (S_IWOTH | S_IWGRP)))
    return std::nullopt;
  if (static_cast<size_t>(st.st_size) > kMaxTransferBytes) return std::nullopt;
  std::string content(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < content.size()) {
    ssize_t n = read(fd.Get(), content.data() + got, content.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  content.resize(got);
  return content;
}

// The file's bytes, opened by the name rule the list's load uses, so that both read one file.
std::string ReadBytes(const std::string& path) {
  std::string bytes;
  if (FILE* in = platform::sys::OpenFile(path, "rb")) {
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) bytes.append(chunk, n);
    std::fclose(in);
  }
  return bytes;
}

// True when the list as loaded writes back what the file holds: a line the list could not read
// would be lost by saving it. Compared in memory: a copy written to the temporary folder would be
// left there, under a name no clean-up knows, by a program killed while writing it.
bool HoldsWholeFile(const CRInstallList& list, const std::string& path) { return list.ILText() == ReadBytes(path); }

}  // namespace

std::string InstallListPath() {
  const std::string home = Home();
  return home.empty() ? std::string() : home + kInstallListName;
}

bool ChangeInstallList(const std::string& value, ListKind kind, ListOwner owner, ListChange change) {
  const std::string path = InstallListPath();
  if (path.empty()) return false;
  InstallListLock lock(path);
  if (!lock.Held()) return false;
  CRInstallList list;
  const CRInstallList::Load load = list.ILLoadFile(path);
  if (load == CRInstallList::Load::Failed || (load == CRInstallList::Load::Loaded && !HoldsWholeFile(list, path)))
    return false;
  const std::string ownerKey = owner == ListOwner::Product ? kWholeProductKey : kBaseKey;
  if (change == ListChange::Add) {
    if (list.ILHasEntry(value, KindOf(kind), ownerKey)) return true;
    if (!list.ILAppendEntry(KindOf(kind), value, ownerKey)) return false;
  } else {
    if (!list.ILHasEntry(value, KindOf(kind), kWholeProductKey)) return true;
    list.ILMarkCurrentEntryDeleted();
  }
  list.ILRemoveDuplicates();
  return list.ILSave(path) == 1;
}

void RecordUserKeys() {
  for (const char* key : kUserKeys)
    ChangeInstallList(std::string("HKEY_CURRENT_USER\\") + key, ListKind::Key, ListOwner::Base, ListChange::Add);
}

void RecordMenuLinks() {
  std::vector<std::string> links;
  std::string menu;
  if (!RSGetSystemLinkFiles(nullptr, &links, &menu)) return;
  char startup[RU_MAX_PATH + 1] = "";
  RSGetShortcutFile(nullptr, startup);
  std::error_code ec;
  for (const std::string& link : links)
    if (link != startup && fs::is_regular_file(fs::symlink_status(link, ec)))
      ChangeInstallList(link, ListKind::File, ListOwner::Product, ListChange::Add);
  if (fs::is_directory(fs::symlink_status(menu, ec)))
    ChangeInstallList(menu, ListKind::Folder, ListOwner::Product, ListChange::Add);
}

std::string UninstallCommand() {
  const std::string home = Home();
  if (home.empty()) return {};
  return Quoted(home + kUninstaller) + " -f" + Quoted(home + kInstallListName);
}

void WriteUninstallCommand() {
  const std::string command = UninstallCommand();
  if (!command.empty()) RUSetRegText(HKEY_LOCAL_MACHINE, kUninstallKey, "UnInstallString", command.c_str());
}

void TransferFileTypes() {
  char typeFile[RU_MAX_PATH + 1];
  char temp[RU_MAX_PATH + 1];
  if (!RSGetFileTypeFile(typeFile) || !RSGetTempDir(temp)) return;
  std::string transfer = temp;
  if (!transfer.empty() && transfer.back() != '/') transfer += '/';
  transfer += kTransferFile;
  const std::optional<std::string> content = ReadTransferFile(transfer);
  if (!content) return;
  // The list reads a copy of our own, so that what it reads is what was checked.
  char copy[RU_MAX_PATH + 1];
  if (!RSGetTempName(copy)) return;
  bool saved = false;
  {
    FILE* out = std::fopen(copy, "wb");
    const bool written = out && std::fwrite(content->data(), 1, content->size(), out) == content->size();
    if (out) std::fclose(out);
    CRFileTypeList types;
    types.FLInitialise();
    types.FLPrepare();
    types.FLSetDeRelativiseOnLoad(1);
    types.FLLoadFileTypeList(typeFile);
    saved = written && types.FLLoadNewTypesFrom(copy) && types.FLSaveFileTypeList(typeFile);
  }
  unlink(copy);
  if (saved) unlink(transfer.c_str());
}

std::string SaverFile() {
  char folder[RU_MAX_PATH + 1];
  if (!RUGetScreenSaverDirectory(folder)) return {};
  return std::string(folder) + "/" SS_SAVER_FILE;
}

void InstallScreensaver() {
  if (!RSInstallScreensaver()) return;
  const std::string saver = SaverFile();
  if (!saver.empty()) ChangeInstallList(saver, ListKind::File, ListOwner::Product, ListChange::Add);
  // The saver joins xscreensaver's list only where the user has one (~/.xscreensaver, written the
  // first time xscreensaver's settings are saved); otherwise the user is shown the line to add.
  char line[2 * RU_MAX_PATH + 1];
  if (!RSAddToXScreensaver() && RSGetXScreensaverLine(line))
    platform::ui::MessageBox(nullptr, std::string(kAddSaverText) + line, kAddSaverTitle,
                             platform::ui::MB_OK | platform::ui::MB_ICONINFORMATION);
}

}  // namespace deskprefs
