#include "filmdialog.h"

#include <strings.h>

#include <cstdio>

#include "common/about.h"
#include "corekit/limits.h"
#include "envkit/installdirs.h"
#include "platform/ui/seams.h"
#include "recordkit/itemprop.h"

namespace filmprefs {

using namespace platform::ui;

namespace {

constexpr int kTargetLimit = 255;
constexpr char kEnding[] = ".avi";
constexpr size_t kEndingLength = sizeof kEnding - 1;

constexpr const char* kExplanation[] = {
    "When you click Start Recording, the specified number of frames (movie length) of what",
    "happens next on the desktop will be recorded to disk as an AVI movie file.",
    "",
    "Recording is faster if all processing is done in memory, so we let you record a series of",
    "short sub-clips of one or two seconds each (playback will be at 25 frames per second).",
    "Talvo pauses while the short clips are processed in memory before being stored as",
    "separate files in a numbered sequence. Then recording continues.",
    "",
    "The method is aimed primarily at OXEL-controlled playback (as you might use for",
    "a screensaver) but you can record interactive journeys or actions i.e. using mouse",
    "and arrow keys.",
    "",
    "You may want to experiment with background running which will keep recording going",
    "even when you call up another application in the foreground.",
    "",
    "In this dialog, you can browse for, or specify, the filename base for the recording.",
    "To make one continuous movie, join the numbered clips end to end in a video editor;",
    "the editor can also convert the result when you want another format than AVI, or",
    "compress it for sharing.",
    "",
    "Note that uncompressed AVI files can be large (easily 100 Mb) so you need to manage your",
    "production process.",
};

void CopyText(char* field, const std::string& text) {
  std::snprintf(field, RU_MAX_PATH + 1, "%s", text.c_str());
}

}  // namespace

std::string WithAviEnding(std::string target) {
  bool ends = target.size() >= kEndingLength &&
              strcasecmp(target.c_str() + target.size() - kEndingLength, kEnding) == 0;
  if (ends) return target;
  if (target.size() >= static_cast<size_t>(kTargetLimit)) target.resize(kTargetLimit);
  return target + kEnding;
}

FilmDialog::FilmDialog(QWidget* parent)
    : Dialog(102, "record a series of screen images as an AVI movie.",
             {{Kind::Label, IDC_STATIC,
               "Filename base for recording. NB a file can be *very* large e.g. 100 Mb for a few seconds."},
              {Kind::Edit, 1000, ""},
              {Kind::Button, 1001, "Browse...", SameLine},
              {Kind::Label, IDC_STATIC,
               "OXEL control file (if you want to use OXEL to control the journey - e.g. a screensaver journey)."},
              {Kind::Edit, 1008, ""},
              {Kind::Button, 1009, "Browse...", SameLine},
              {Kind::Label, IDC_STATIC,
               "Total movie length   (number of frames to record for playback at 25 frames per second)"},
              {Kind::Edit, 1002, "", SameLine},
              {Kind::Label, IDC_STATIC,
               "Length of each sub-clip   (number of frames, enter 0 for one single long clip)"},
              {Kind::Edit, 1005, "", SameLine},
              {Kind::Label, IDC_STATIC, "Width of recorded frames"},
              {Kind::Edit, 1003, "", SameLine},
              {Kind::Label, IDC_STATIC, "Height of recorded frames", SameLine},
              {Kind::Edit, 1004, "", SameLine},
              {Kind::Label, IDC_STATIC, "Width of desktop to use"},
              {Kind::Edit, 1010, "", SameLine},
              {Kind::Label, IDC_STATIC, "Height of desktop to use", SameLine},
              {Kind::Edit, 1011, "", SameLine},
              {Kind::Label, IDC_STATIC, "Frame delay in milliseconds (0 = as fast as possible)"},
              {Kind::Edit, 1016, "", SameLine},
              {Kind::Check, 1014, "Prompt for choice of codec?", Disabled},
              {Kind::Check, 1015, "Background running?", SameLine},
              {Kind::Picture, 129, ""},
              {Kind::List, 1013, ""},
              {Kind::Button, IDOK, "Start Recording", Default},
              {Kind::Button, IDCANCEL, "Cancel", SameLine},
              {Kind::Button, ID_APP_ABOUT, "About...", SameLine}},
             parent) {
  BindText(1000, target, kTargetLimit);
  BindText(1008, statementFile, RU_MAX_PATH);
  BindInt(1002, frames);
  BindInt(1005, clipFrames);
  BindInt(1003, frameWidth);
  BindInt(1004, frameHeight);
  BindInt(1010, desktopWidth);
  BindInt(1011, desktopHeight);
  BindInt(1016, frameDelay);
  BindCheck(1014, promptCodec);
  BindCheck(1015, background);
  OnCommand(1001, [this] { BrowseTarget(); });
  OnCommand(1009, [this] { BrowseStatementFile(); });
  OnCommand(1014, [this] { UpdateData(true); });
  OnCommand(1015, [this] { UpdateData(true); });
  OnCommand(ID_APP_ABOUT, [this] { common::ShowAbout("Talvo film recording settings", this); });
}

void FilmDialog::OnInitDialog() {
  for (const char* line : kExplanation) AddString(1013, line);
  Dialog::OnInitDialog();
}

void FilmDialog::Load(const CItemProp& record) {
  target = record.target;
  statementFile = record.statementFile;
  frames = record.shapeType;
  clipFrames = record.function;
  frameWidth = record.wtp;
  frameHeight = record.tileAcross;
  desktopWidth = record.worldDynamicLight;
  desktopHeight = record.nsi;
  frameDelay = record.forceReload;
  promptCodec = record.decalOrLight ? 1 : 0;
  background = record.streamInterface ? 1 : 0;
}

void FilmDialog::Store(CItemProp& record) const {
  CopyText(record.target, WithAviEnding(target));
  CopyText(record.statementFile, statementFile);
  record.shapeType = frames;
  record.function = clipFrames;
  record.wtp = frameWidth;
  record.tileAcross = frameHeight;
  record.worldDynamicLight = desktopWidth;
  record.nsi = desktopHeight;
  record.forceReload = frameDelay;
  record.decalOrLight = promptCodec;
  record.streamInterface = background;
}

void FilmDialog::BrowseTarget() {
  if (!UpdateData(true)) return;
  FileRequest request;
  request.mode = FileRequest::Mode::Save;
  request.title = "Browse for a location and enter file name";
  request.filters = ParseFilterString("AVI files (.avi)|*.avi||");
  request.initial = target;
  request.promptCreate = true;
  if (auto chosen = ChooseFile(this, request)) target = *chosen;
  UpdateData(false);
}

void FilmDialog::BrowseStatementFile() {
  if (!UpdateData(true)) return;
  FileRequest request;
  request.mode = FileRequest::Mode::Save;
  request.title = "Browse for an OXEL control file";
  request.filters = ParseFilterString("OXEL files (.rvc)|*.rvc||");
  request.initial = statementFile;
  if (request.initial.empty()) {
    char home[RU_MAX_PATH + 1];
    if (RSGetTALVOHome(home)) request.initial = std::string(home) + "worlds";
  }
  request.promptCreate = true;
  request.mustExist = true;
  if (auto chosen = ChooseFile(this, request)) {
    statementFile = *chosen;
    UpdateData(false);  // shown at once, so that Start Recording keeps it
  }
}

}  // namespace filmprefs
