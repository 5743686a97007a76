#include "pickpanel.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <optional>

#include "common/browse.h"
#include "common/handback.h"
#include "corekit/filetypes.h"
#include "corekit/limits.h"
#include "corekit/texthelp.h"
#include "envkit/installdirs.h"
#include "platform/ui/seams.h"
#include "recordkit/itemprop.h"

namespace pickpanel {

namespace {

constexpr char kTitle[] = "Talvo";

bool IsFolder(const std::string& path) { return QFileInfo(QString::fromStdString(path)).isDir(); }

// The target's folder ("/a/b/*.*" and "/a/b/World1.rwq" both lie in "/a/b").
std::string FolderOf(const std::string& target) {
  const size_t slash = target.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : target.substr(0, slash == 0 ? 1 : slash);
}

// Where the browser starts: on the target when its folder is there, else in the worlds folder,
// else at home.
void StartOn(CRBrowse& browse, const std::string& target) {
  if (!target.empty() && (IsFolder(target) || IsFolder(FolderOf(target)))) {
    browse.BRSetFileName(target.c_str());
    return;
  }
  char worlds[RU_MAX_PATH + 1] = "";
  if (RSGetWorldDir(worlds) && IsFolder(worlds)) browse.BRSetInitialDir(worlds);
  else browse.BRSetInitialDir(QDir::homePath().toStdString().c_str());
}

// Runs the browser until the user picks a path that can be the target, or cancels.
std::optional<std::string> AskForPath(const std::string& target) {
  const PickKind& kind = KindOf(target);
  std::string start = target;
  for (;;) {
    CRBrowse browse;
    browse.BRInitialise();
    browse.BRSetTitle(kind.title);
    browse.BRClearFilters();
    browse.BRAddFilter(kind.description, kind.pattern);
    StartOn(browse, start);
    char path[RU_MAX_PATH + 1] = "";
    if (browse.DoModal() != platform::ui::IDOK || !browse.BRGetPathName(path)) return std::nullopt;
    const std::string chosen = path;
    // The target is one line of the record file: a line break would end it early.
    if (chosen.find_first_of("\r\n") == std::string::npos) return chosen;
    platform::ui::MessageBox(nullptr, "A file name cannot hold a line break. Choose another file.", kTitle,
                             platform::ui::MB_OK | platform::ui::MB_ICONEXCLAMATION);
    start = FolderOf(chosen);
  }
}

}  // namespace

const PickKind& KindOf(const std::string& target) {
  static const PickKind kRecording{"Talvo playback files (*.rkp)", "*.rkp", "Select a recording file for playback"};
  static const PickKind kWorld{"Talvo World Files (*.rwq)", "*.rwq", "Load your Talvo world from a file"};
  static const PickKind kAny{"All Files (*.*)", "*.*", "Select a file or program to open or run"};
  if (RUFileHasEnding(target.c_str(), ".rkp")) return kRecording;
  if (RUFileHasEnding(target.c_str(), ".rwq")) return kWorld;
  return kAny;
}

int Run(const std::vector<std::string>& args) {
  common::HandBack request(kTitle);
  if (request.Begin(args) != common::HandBack::Start::Ready) return 0;
  CItemProp record;
  record.IPInitialise();
  if (!request.Read(record)) return 0;
  const std::optional<std::string> path = AskForPath(record.target);
  if (!path) {
    request.Cancel();
    return 0;
  }
  RUSafeStrncpy(record.target, path->c_str(), sizeof record.target - 1);
  request.Finish(record);
  return 0;
}

}  // namespace pickpanel
