/*
 * Lets the user pick the setup file and the world, and keeps both pages in step with the shared
 * record. Browsing first reads the fields into the bound members, then changes the record, and
 * last writes the members back to the fields. Opening a setup replaces the record, so the other
 * pages are refilled through refillPages. Pictures are loaded on a page's first showing or after a
 * choice, and are otherwise only repainted.
 */
#include "worldpages.h"

#include "common/bmpwnd.h"
#include "common/browsefile.h"
#include "common/fieldtext.h"
#include "envkit/installdirs.h"
#include "pagehelp.h"
#include "platform/ui/seams.h"

namespace nimbrelprefs {

using namespace platform::ui;

namespace {

constexpr int kFieldLength = 255;
constexpr int kPreviewSide = 128;

// The row carries a factory, so the preview is made with the dialog's widget as its Qt parent,
// which then owns it. The pages get their pointer to it afterwards through Control.
Row PreviewRow(int id) {
  return {Kind::Custom, id, "", 0, [](QWidget* parent) {
            auto* preview = new CRBmpWnd(parent);
            preview->setFixedSize(kPreviewSide, kPreviewSide);
            preview->BWInitialise(nullptr);
            return static_cast<QWidget*>(preview);
          }};
}

// The picture, or an empty preview when there is none.
bool ShowPicture(CRBmpWnd* preview, const std::string& path) {
  // The pages obtain preview by dynamic_cast, which gives null when the control is not a CRBmpWnd.
  // True is returned only with a preview present, so a set pictureLoaded_ also means that preview_
  // may be used.
  if (!preview) return false;
  if (LoadPicture(*preview, path)) return true;
  preview->BWShowImage(0);
  preview->BWPaintDIB();
  return false;
}

}  // namespace

// ---- Choose ------------------------------------------------------------------------------------

CAGeneral::CAGeneral(SaverSetup& setup)
    : SavingPage(setup, kTemplate, "Choose",
                 {PreviewRow(kPreview),
                  {Kind::Label, IDC_STATIC, "Setup file:"},
                  {Kind::Edit, kFile, ""},
                  {Kind::Button, kOpen, "    &Open..."},
                  {Kind::Button, kSaveAs, "    Save &As...", SameLine},
                  {Kind::Button, kDescription, "Description...", SameLine},
                  {Kind::Label, IDC_STATIC, "Clicking OK or Apply also saves setup to this file"}}) {
  preview_ = dynamic_cast<CRBmpWnd*>(Control(kPreview));
  BindText(kFile, file, kFieldLength);
  OnCommand(kOpen, [this] { Open(); });
  OnCommand(kSaveAs, [this] { SaveAs(); });
  OnCommand(kDescription, [this] {
    OpenDescription(this, description, DescriptionOf::SetupOrWorld);
    WorkOutDescription();
  });
  OnChange(kFile, [this] {
    WorkOutDescription();
    SetModified();
  });
}

void CAGeneral::OnSetActive() {
  // The first showing reads the picture from disk; later ones repaint it, and only if it was
  // loaded. The path is taken from the record each time, since the World page can change it while
  // this page is hidden.
  if (firstShowing_) {
    firstShowing_ = false;
    LoadWorldPicture();
  } else if (pictureLoaded_) {
    preview_->BWPaintDIB();
  }
  file = setup_.record.settingsFile;
  WorkOutDescription();
  UpdateData(false);
}

// Replaces whatever the field holds, so a path typed but not taken into the record is lost here.
void CAGeneral::ShowOwnPath() {
  file = setup_.record.settingsFile;
  UpdateData(false);
}

void CAGeneral::LoadWorldPicture() { pictureLoaded_ = ShowPicture(preview_, WithEnding(setup_.record.world, ".bmp")); }

// The setup's own description wins over the world's: the loop stops at the first readable file.
// Clearing the member first makes sure that the button is disabled when neither can be read.
void CAGeneral::WorkOutDescription() {
  description.clear();
  for (const char* path : {setup_.record.settingsFile, setup_.record.world}) {
    const std::string text = WithEnding(path, ".txt");
    if (!text.empty() && IsReadable(text)) {
      description = text;
      break;
    }
  }
  Enable(kDescription, !description.empty());
}

void CAGeneral::Open() {
  // Brings a path typed into the field into file, which is then handed to BrowseFile.
  UpdateData(true);
  const auto chosen = common::BrowseFile(this, "Select and load screensaver setup from file",
                                         {{"Screensaver setup files (*.rss)", "*.rss"}}, file, RSGetWorldDir,
                                         &setup_.browsed);
  // SetOwnPath must accept the path before the file is loaded. A cancelled or refused choice skips
  // the whole block and leaves the loaded setup and the picture as they were. LoadFile comes
  // before the refill and the picture because both read the record.
  if (chosen && setup_.SetOwnPath(*chosen)) {
    file = *chosen;
    setup_.LoadFile(*chosen);
    // Calling an empty std::function would throw, so a page used without the sheet skips the
    // refill.
    if (refillPages) refillPages();
    LoadWorldPicture();
    SetModified();
  }
  WorkOutDescription();
  UpdateData(false);
}

void CAGeneral::SaveAs() {
  UpdateData(true);
  const auto chosen = common::BrowseFile(this, "Select or enter a screensaver setup file name",
                                         {{"Screensaver setup files (*.rss)", "*.rss"}}, file, RSGetWorldDir,
                                         &setup_.browsed, true);
  if (!chosen) return;
  setup_.SaveAs(WithAcceptedEnding(*chosen, ".rss", {".rss"}));
  // Reads the name back from the record rather than from chosen, because the ending may have been
  // adjusted on the way.
  file = setup_.record.settingsFile;
  WorkOutDescription();
  UpdateData(false);
}

// ---- World -------------------------------------------------------------------------------------

CANXWorld::CANXWorld(SaverSetup& setup)
    : SavingPage(setup, kTemplate, "World",
                 {{Kind::Label, kHeading, ""},
                  PreviewRow(kPreview),
                  {Kind::Label, IDC_STATIC, "World:"},
                  {Kind::Edit, kWorld, ""},
                  {Kind::Button, kBrowse, "Browse..."},
                  {Kind::Button, kDescription, "Description...", SameLine}}) {
  preview_ = dynamic_cast<CRBmpWnd*>(Control(kPreview));
  BindText(kWorld, world, kFieldLength);
  BindText(kHeading, heading, kFieldLength);
  OnCommand(kBrowse, [this] { Browse(); });
  OnCommand(kDescription, [this] { OpenDescription(this, description, DescriptionOf::World); });
  OnChange(kWorld, [this] {
    DescriptionState();
    SetModified();
  });
}

// A setup opened on "Choose" brings its own world: its picture is loaded when the page shows next.
void CANXWorld::Fill() {
  world = setup_.record.world;
  heading = setup_.record.worldText;
  firstShowing_ = true;
}

void CANXWorld::DeriveFiles() {
  picture = WithEnding(world, ".bmp");
  description = WithEnding(world, ".txt");
}

void CANXWorld::OnSetActive() {
  if (firstShowing_) {
    firstShowing_ = false;
    // An empty world has no files to derive, so neither the picture nor the description is looked
    // up.
    if (!world.empty()) {
      DeriveFiles();
      pictureLoaded_ = ShowPicture(preview_, picture);
    }
  } else if (pictureLoaded_) {
    preview_->BWPaintDIB();
  }
  DescriptionState();
  UpdateData(false);
}

// Asks the disk at each call, so a description file that has gone since the last showing disables
// the button.
void CANXWorld::DescriptionState() { Enable(kDescription, !description.empty() && IsReadable(description)); }

void CANXWorld::Browse() {
  UpdateData(true);
  const auto chosen = common::BrowseFile(this, "Select a TALVO world by selecting its file",
                                         {{"TALVO world files (*.rwq)", "*.rwq"}}, world, RSGetWorldDir,
                                         &setup_.browsed);
  // A path longer than the setup keeps would name another world.
  if (chosen && chosen->size() < sizeof setup_.record.world) {
    world = *chosen;
    // The record must hold the new world before the question below, since SSGetSetupFileForWorld
    // works from record.world and not from the page's member.
    common::CopyField(setup_.record.world, world);
    DeriveFiles();
    pictureLoaded_ = ShowPicture(preview_, picture);
    if (MessageBox(this, "Adjust the name of the setup save file to match this world?\n      (Recommended)",
                   "World selected", MB_YESNO | MB_ICONQUESTION) == IDYES) {
      char own[RU_MAX_PATH + 1];
      // The buffer starts without a value, so a failed lookup has to make it an empty string
      // before it is read.
      if (!SSGetSetupFileForWorld(setup_.record.world, own, setup_.saverName)) own[0] = '\0';
      setup_.SetOwnPath(own);
      if (IsReadable(own))
        MessageBox(this,
                   "NOTE: a setup file already exists for this world.\nFrom the Welcome page OPEN the earlier setup "
                   "or\nuse SAVE AS to choose another file\n(otherwise the current setup will overwrite the earlier)",
                   "A setup for this world already exists", MB_OK | MB_ICONEXCLAMATION);
    }
    SetModified();
  }
  DescriptionState();
  UpdateData(false);
}

}  // namespace nimbrelprefs
