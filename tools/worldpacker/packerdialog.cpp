/*
 * Runs the normaliser from a dialog: the user chooses a world or group, a target folder is derived
 * from it, and Normalise takes the file through Load, Copy, Relativise and Save, stopping at the
 * first stage that fails. The stages share one builder, created in OnInitDialog, and the list head
 * that Load fetches from it; a null head means nothing is loaded. The builder reports progress and
 * asks questions through static callbacks, which find the dialog through g_running. Button states
 * keep a run from starting before a file is chosen.
 */
#include "packerdialog.h"

#include <sys/stat.h>

#include <QProgressBar>
#include <cerrno>

#include "common/about.h"
#include "common/browse.h"
#include "common/installedprogram.h"
#include "common/regularfile.h"
#include "corekit/errors.h"
#include "corekit/filelists.h"
#include "corekit/limits.h"
#include "corekit/texthelp.h"
#include "envkit/installdirs.h"
#include "envkit/normbuilder.h"
#include "packerstrings.h"
#include "platform/sys/paths.h"
#include "platform/ui/seams.h"
#include "targetfolder.h"

namespace worldpacker {

using namespace platform::ui;

namespace {

constexpr char kCaution[] =
    "If this world is based on a world which had previously\nbeen normalized (e.g. if it was downloaded), it is "
    "possible\nthat even when loaded into Talvo it was not fully de-normalized.\nIf so, there may be objects or "
    "textures missing when you run it,\nor it may fail to load altogether.\n\nThe solution is to reload the "
    "original downloaded/normalized\nworld into Talvo and to visit every area in that world and\nonly after "
    "viewing the whole of that world to save it to another\nworld name\n\nNB To test a normalized world without "
    "loading it into Talvo,\nmake a copy of the normalization folder and test that.";
constexpr char kProgramError[] = "Talvo 3D - error";

// The dialog whose run the normaliser's callbacks report to.
PackerDialog* g_running = nullptr;

void Log(const std::string& text) { RSAppendNormaliserLog(text.c_str(), 1); }

// The buffer starts empty, so a call that leaves it untouched yields an empty string.
std::string Comment() {
  char comment[RU_MAX_PATH + 1] = "";
  RUGetComment(comment);
  return comment;
}

bool IsWorldOrGroup(const std::string& path) {
  return common::EndsWithNoCase(path, ".rwq") || common::EndsWithNoCase(path, ".riq");
}

}  // namespace

// The preselected path is only kept here; OnInitDialog puts it into the edit once the controls are
// to be filled.
PackerDialog::PackerDialog(const std::string& preselected, QWidget* parent)
    : Dialog(102, "Talvo Normalizer",
             {{Kind::Label, IDC_STATIC, "World or group:"},
              {Kind::Edit, kFile, "", SameLine | ReadOnly},
              {Kind::Button, kSelectWorld, "Select &World..."},
              {Kind::Button, kSelectGroup, "Select &Group...", SameLine},
              {Kind::Label, IDC_STATIC, "Target folder:"},
              {Kind::Edit, kTarget, "", SameLine | ReadOnly},
              {Kind::Custom, kProgress, "", 0, [](QWidget* parent) { return new QProgressBar(parent); }},
              {Kind::Button, kNormalize, "&Normalize"},
              {Kind::Button, kLog, "&Log", SameLine},
              {Kind::Button, ID_HELP, "&Help", SameLine},
              {Kind::Button, kAbout, "&About", SameLine},
              {Kind::Button, kLumbrix, "&Lumbrix...", SameLine},
              {Kind::Button, IDCANCEL, "&Close", SameLine}},
             parent),
      file_(preselected) {
  SetLimit(kFile, 256);
  OnCommand(kSelectWorld, [this] { ChooseFile(FileKind::World); });
  OnCommand(kSelectGroup, [this] { ChooseFile(FileKind::Group); });
  OnCommand(kNormalize, [this] { Normalise(); });
  OnCommand(kLog, [] { RSAppendNormaliserLog("", 0); });
  OnCommand(ID_HELP, [this] { common::OpenHelp(this); });
  OnCommand(kAbout, [this] { common::ShowAbout("Talvo Normaliser", this); });
  OnCommand(kLumbrix, [this] { StartLumbrix(); });
}

// Defined here because the header only declares CRNormBuilder, and deleting it needs the complete
// type. After OnCancel the builder is already gone, hence the test; g_running is cleared only if
// it still points to this dialog.
PackerDialog::~PackerDialog() {
  if (builder_) builder_->NBDeleteAllTheList();
  if (g_running == this) g_running = nullptr;
}

void PackerDialog::OnInitDialog() {
  // The builder must exist before a file is chosen, since SetTargetFolder uses it without a test.
  // A preselected file is shown but leaves the state Idle: Normalize is enabled only by a choice
  // through ChooseFile, which also sets the target folder.
  builder_ = std::make_unique<CRNormBuilder>();
  builder_->NBInitialise();
  builder_->NBSetWorldPointer(nullptr);
  builder_->NBSetListHeadPointer(nullptr);
  builder_->NBSetClickCallback(&PackerDialog::Step);
  builder_->NBSetConfirmCallback(&PackerDialog::Confirm);
  builder_->NBSetItemCount(0);
  g_running = this;
  SetText(kFile, file_);
  SetButtonState(State::Idle);
}

// The list is deleted while the builder still exists, and head_ is cleared with it because it
// points into that list. Resetting the builder also keeps the destructor from deleting the list a
// second time.
void PackerDialog::OnCancel() {
  if (builder_) builder_->NBDeleteAllTheList();
  head_ = nullptr;
  builder_.reset();
  Dialog::OnCancel();
}

void PackerDialog::SetButtonState(State state) {
  // The casts give the list one element type, as it mixes this class's enumerators with plain
  // control numbers. Close is in the list too, so that button cannot end the dialog, and with it
  // the builder, in the middle of a run.
  for (int id : {int(kSelectWorld), int(kSelectGroup), int(kLog), ID_HELP, int(kAbout), int(kLumbrix), IDCANCEL})
    Enable(id, state != State::Working);
  Enable(kNormalize, state == State::Chosen);
}

int PackerDialog::Step() {
  // The bar ignores a value above its maximum, so surplus steps leave it full.
  if (g_running)
    if (auto* bar = qobject_cast<QProgressBar*>(g_running->Control(kProgress))) bar->setValue(bar->value() + 1);
  return 1;
}

// A file from outside the world's folder and the install folder goes into the copy only when the
// user says so, by its name.
int PackerDialog::Confirm(const char* path) {
  // Only an explicit Yes gives 1; any other answer leaves the file out.
  return MessageBox(g_running,
                    std::string("This file lies outside the world's folder and the Talvo folder:\n") + path +
                        "\n\nCopy it into the normalized folder?",
                    PackerText(kStrNormalize), MB_YESNO | MB_ICONQUESTION) == IDYES
             ? 1
             : 0;
}

void PackerDialog::ChooseFile(FileKind kind) {
  const bool world = kind == FileKind::World;
  CRBrowse browse(this);
  browse.BRInitialise();
  browse.BRSetTitle(PackerText(kStrChooseTitle));
  browse.BRClearFilters();
  browse.BRAddFilter(PackerText(kStrBothFilter), "*.rwq;*.riq");
  browse.BRAddFilter(PackerText(kStrWorldFilter), "*.rwq");
  browse.BRAddFilter(PackerText(kStrGroupFilter), "*.riq");
  const char* ending = world ? ".rwq" : ".riq";
  // Browsing starts at the current file if it is of the wanted kind, otherwise at a default name
  // in the world or media folder; a missing final slash is added first, so "/w" gives
  // "/w/World1.rwq".
  if (common::EndsWithNoCase(file_, ending)) {
    browse.BRSetFileName(file_.c_str());
  } else {
    char folder[RU_MAX_PATH + 1] = "";
    if (world ? RSGetWorldDir(folder) : RSGetMediaDir(folder)) {
      std::string start = folder;
      if (!start.empty() && start.back() != '/') start += '/';
      browse.BRSetFileName((start + (world ? "World1.rwq" : "Group1.riq")).c_str());
    }
  }
  if (browse.DoModal() != IDOK) return;
  char chosen[RU_MAX_PATH + 1] = "";
  if (!browse.BRGetPathName(chosen)) return;
  // A refused file leaves file_ and target_ as they were, but the Idle state disables Normalize
  // until another choice succeeds.
  if (browse.BRIsNormalised()) {
    MessageBox(this, PackerText(kStrAlreadyNormalised), PackerText(kStrSelectTitle));
    SetButtonState(State::Idle);
    return;
  }
  file_ = chosen;
  SetText(kFile, file_);
  SetButtonState(State::Chosen);
  SetTargetFolder(file_);
  if (auto* bar = qobject_cast<QProgressBar*>(Control(kProgress))) bar->setValue(bar->minimum());
}

void PackerDialog::SetTargetFolder(const std::string& chosen) {
  // No folder becomes an empty target_, which Copy reports as an error; the builder is not told of
  // it and would keep its previous directory.
  target_ = TargetFolderFor(chosen).value_or("");
  SetText(kTarget, target_);
  if (target_.empty()) return;
  builder_->NBSetTargetDirectory(target_.c_str());
  Log("Target Directory set: \"" + target_ + "\"\n");
}

void PackerDialog::Tell(int title, const std::string& text, bool logged) {
  // Logged before the box opens, so the entry is there while the box waits for an answer.
  if (logged) Log(text);
  MessageBox(this, text, PackerText(title));
}

bool PackerDialog::Load() {
  // head_ is null here at the start of a run, because Normalise clears it after each run that
  // loaded.
  builder_->NBSetListHeadPointer(head_);
  if (file_.empty()) {
    Tell(kStrLoadError, PackerText(kStrNoFile), false);
    return false;
  }
  if (!RUIsFileReadable(file_.c_str()) || !IsWorldOrGroup(file_)) {
    Tell(kStrLoadError, PackerText(kStrNotAWorld), false);
    return false;
  }
  Log("Loading file:         \"" + file_ + "\"\n");
  builder_->NBSetItemCount(0);
  if (!builder_->NBLoadFile(file_.c_str())) {
    Tell(kStrLoadError, std::string(PackerText(kStrCannotLoad)) + file_ + "\n", true);
    return false;
  }
  // The range is known only once the file is loaded. It allows two steps for each item: with 3
  // items the bar is full after six calls of Step.
  int count = 0;
  builder_->NBGetItemCount(&count);
  if (auto* bar = qobject_cast<QProgressBar*>(Control(kProgress))) {
    bar->setRange(0, 2 * count);
    bar->setValue(0);
  }
  builder_->NBGetListHeadPointer(&head_);
  return true;
}

// Sets created as soon as the folder exists, before anything is copied, so that Normalise also
// removes it when the copying fails halfway.
bool PackerDialog::Copy(bool* created) {
  if (target_.empty()) {
    Tell(kStrCopyError, PackerText(kStrNoTarget), false);
    return false;
  }
  if (!head_) {
    Tell(kStrCopyError, PackerText(kStrLoadFirst), false);
    return false;
  }
  // The folder is new: one that appeared since it was chosen belongs to someone else.
  if (mkdir(platform::sys::NativePath(target_).c_str(), 0777) != 0) {
    Tell(kStrCopyError, PackerText(kStrCannotCreateFolder), false);
    return false;
  }
  *created = true;
  if (!builder_->NBCopyList()) {
    Tell(kStrCopyError, std::string(PackerText(kStrCannotCopy)) + Comment() + "\n", true);
    // The comment is cleared only after Tell has used it, so that a later failure does not show
    // this one's text.
    RUSetComment("");
    return false;
  }
  return true;
}

bool PackerDialog::Relativise() {
  if (target_.empty() || !head_) {
    Tell(kStrConversionError, PackerText(kStrConvertLoadFirst), false);
    return false;
  }
  if (!builder_->NBRelativize()) {
    Tell(kStrConversionError, std::string(PackerText(kStrCannotConvert)) + Comment() + "\n", true);
    RUSetComment("");
    return false;
  }
  return true;
}

bool PackerDialog::Save() {
  // Silent, unlike the other stages: in a run Copy and Relativise have already reported these two
  // cases.
  if (target_.empty() || !head_) return false;
  if (!builder_->NBSaveWorld()) {
    Tell(kStrSaveError, PackerText(kStrCannotSave), true);
    return false;
  }
  return true;
}

// The stages are chained with &&, so each relies on the one before it having succeeded. The list
// is deleted after every successful load, whether or not the later stages worked. The run ends in
// Idle, not Chosen: the target folder now exists after a success and Copy would refuse it, so the
// user has to choose again, which works out the folder anew.
void PackerDialog::Normalise() {
  SetButtonState(State::Working);
  MessageBox(this, kCaution, "Normalizer");
  bool created = false;
  bool complete = false;
  if (builder_) {
    const bool loaded = Load();
    complete = loaded && Copy(&created) && Relativise() && Save();
    if (complete) Tell(kStrNormalize, PackerText(kStrComplete), true);
    if (loaded) {
      builder_->NBDeleteAllTheList();
      head_ = nullptr;
    }
  }
  // Only a folder this run made is removed; it holds nothing but what the run put there.
  if (!complete && created) RUDeleteDirectory(target_.c_str());
  SetButtonState(State::Idle);
}

void PackerDialog::StartLumbrix() {
  switch (common::StartInstalledProgram("lumbrixmaker", {})) {
    case common::ProgramStart::Started:
    case common::ProgramStart::Refused:  // told why
      return;
    case common::ProgramStart::NoInstall:
      MessageBox(this, "Cannot obtain bin folder name.\nCheck installation", kProgramError);
      return;
    case common::ProgramStart::Missing:
      MessageBox(this, "Cannot read Lumbrix SDK program file", kProgramError);
      return;
    case common::ProgramStart::Failed:
      MessageBox(this, "Cannot start Lumbrix SDK program file", kProgramError);
      return;
  }
}

}  // namespace worldpacker
