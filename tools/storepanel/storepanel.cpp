#include "storepanel.h"

#include <QFileInfo>
#include <QString>
#include <optional>
#include <string_view>

#include "common/handback.h"
#include "corekit/filetypes.h"
#include "corekit/texthelp.h"
#include "platform/sys/paths.h"
#include "platform/sys/savetarget.h"
#include "platform/ui/seams.h"
#include "recordkit/itemprop.h"

namespace storepanel {

namespace {

constexpr size_t kMaxTarget = 259;  // the target's characters without its terminator
constexpr char kTitle[] = "Talvo";

// Asks until the user names a path that can be the target, or cancels; note: why it asks, said
// above the chooser ("" for nothing). A refused or not-to-be-replaced path returns to the chooser,
// starting on what was chosen.
std::optional<std::string> AskForPath(const SaveKind& kind, const std::string& target, const std::string& note) {
  platform::ui::FileRequest request;
  request.note = note;
  request.mode = platform::ui::FileRequest::Mode::Save;
  request.title = kind.title;
  request.filters = platform::ui::ParseFilterString(kind.filter);
  request.initial = target;
  request.pathMustExist = true;
  // Saving makes a new file as a matter of course: no question before it. The overwrite question
  // is asked here, about the path with its ending.
  request.promptOverwrite = false;
  for (;;) {
    const std::optional<std::string> chosen = platform::ui::ChooseFile(nullptr, request);
    if (!chosen) return std::nullopt;
    const std::string path = WithEnding(*chosen, kind.ending);
    request.initial = path;
    if (const std::string why = Refusal(path); !why.empty()) {
      platform::ui::MessageBox(nullptr, why, kTitle, platform::ui::MB_OK | platform::ui::MB_ICONEXCLAMATION);
      continue;
    }
    if (QFileInfo::exists(QString::fromStdString(path)) &&
        platform::ui::MessageBox(nullptr, path + " already exists.\nDo you want to replace it?", kTitle,
                                 platform::ui::MB_YESNO | platform::ui::MB_ICONEXCLAMATION) != platform::ui::IDYES)
      continue;
    return path;
  }
}

}  // namespace

std::string NoteOf(const CItemProp& record) {
  const std::string failure = record.title, cause = record.command;
  if (cause.empty()) return failure;
  const bool ended = std::string_view(".!?").find(cause.back()) != std::string_view::npos;
  return (failure.empty() ? "" : failure + "\n") + cause + (ended ? "" : ".");
}

const SaveKind& KindOf(const std::string& target) {
  static const SaveKind kGroup{"Talvo Group Files (*.riq)|*.riq||", "Save your Talvo Group to a file.", ".riq"};
  static const SaveKind kRecording{"Talvo recorded input files (*.rkp)|*.rkp||", "Save movement commands to file.",
                                   ".rkp"};
  static const SaveKind kWorld{"Talvo World Files (*.rwq)|*.rwq||", "Save your Talvo world to a file.", ".rwq"};
  if (RUFileHasEnding(target.c_str(), kGroup.ending)) return kGroup;
  if (RUFileHasEnding(target.c_str(), kRecording.ending)) return kRecording;
  return kWorld;
}

std::string WithEnding(const std::string& path, const std::string& ending) {
  return RUFileHasEnding(path.c_str(), ending.c_str()) ? path : path + ending;
}

std::string Refusal(const std::string& path) {
  if (path.find_first_of("\r\n") != std::string::npos)
    return "A file name cannot hold a line break. Choose another name.";
  if (path.size() > kMaxTarget)
    return path + "\nThe path is too long. Choose a shorter name or folder.";
  if (QFileInfo(QString::fromStdString(path)).isDir())
    return path + "\nA folder has this name. Choose another name.";
  // A file the save would refuse (marked read-only, another user's link) is told here, while the
  // user can still choose another, not after the box has gone.
  if (const platform::sys::SaveTarget plan = platform::sys::PlanSave(platform::sys::NativePath(path)); !plan.Allowed())
    return plan.Reason() + ".\nNothing can be saved there. Choose another name.";
  return {};
}

int Run(const std::vector<std::string>& args) {
  common::HandBack request(kTitle);
  if (request.Begin(args) != common::HandBack::Start::Ready) return 0;
  CItemProp record;
  record.IPInitialise();
  if (!request.Read(record)) return 0;
  const std::string target = record.target;
  const std::optional<std::string> path = AskForPath(KindOf(target), target, NoteOf(record));
  if (!path) {
    request.Cancel();
    return 0;
  }
  RUSafeStrncpy(record.target, path->c_str(), sizeof record.target - 1);
  request.Finish(record);
  return 0;
}

}  // namespace storepanel
