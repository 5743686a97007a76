/*
 * Lets the user choose between a predefined camera journey and a journey file, and keeps the
 * choice in the shared setup record. The page and its advanced dialog each hold their own copy of
 * the file name, yet both write it to the same record field as it changes. The file's ending
 * decides what is available: a recording can be repeated but not opened in the statement editor,
 * while other names are the reverse. Because the dialog writes to the record while it is open, the
 * page saves the old name first and puts it back on Cancel.
 */
#include "journey.h"

#include "common/browsefile.h"
#include "common/fieldtext.h"
#include "common/installedprogram.h"
#include "common/regularfile.h"
#include "envkit/installdirs.h"
#include "pagehelp.h"
#include "platform/ui/seams.h"

namespace nimbrelprefs {

using namespace platform::ui;

namespace {

constexpr int kFieldLength = 255;
constexpr const char* kBrowseTitle = "To select a journey select or enter its filename";
constexpr const char* kEditorTitle = "OXEL Statement Editor";

// A name with neither ending is taken as a statement file: "walk" becomes "walk.rvc", while
// "walk.RKP" stays as it is.
std::string JourneyEnding(const std::string& name) { return WithAcceptedEnding(name, ".rvc", {".rvc", ".rkp"}); }

bool IsRecording(const std::string& name) { return common::EndsWithNoCase(name, ".rkp"); }

}  // namespace

// ---- Advanced journey dialog -------------------------------------------------------------------

CRAdvJourney::CRAdvJourney(SaverSetup& setup, QWidget* parent)
    : Dialog(kTemplate, "Advanced journeys for Nimbrel",
             {{Kind::Label, IDC_STATIC,
               "To record a journey: start TALVO on the world, start recording your input, walk the journey "
               "and stop the recording. Then choose the recorded file (.rkp) here."},
              {Kind::Label, IDC_STATIC,
               "An OXEL behavior file (.rvc) steers the screensaver's camera with statements; the OXEL editor "
               "writes and checks them."},
              {Kind::Label, IDC_STATIC, "Journey file:"},
              {Kind::Edit, kFile, ""},
              {Kind::Button, kBrowse, "&Browse..."},
              {Kind::Button, kEditor, "&OXEL editor...", SameLine},
              {Kind::Button, IDOK, "&OK", Default},
              {Kind::Button, IDCANCEL, "Cancel", SameLine}},
             parent),
      setup_(setup) {
  BindText(kFile, file, kFieldLength);
  OnCommand(kBrowse, [this] { Browse(); });
  // The typed text must be read into file first, since EditorState works from the member. Nothing
  // is written back to the field while the user types.
  OnChange(kFile, [this] {
    UpdateData(true);
    EditorState();
  });
  OnCommand(kEditor, [this] {
    UpdateData(true);
    StartEditor();
  });
}

void CRAdvJourney::OnInitDialog() {
  UpdateData(false);
  EditorState();
}

// Besides switching the editor button, this stores file in the record, so it has to run after each
// change to file. An empty name leaves the button enabled; StartEditor then asks for a filename.
void CRAdvJourney::EditorState() {
  common::CopyField(setup_.record.journeyFile, file);
  Enable(kEditor, !IsRecording(file));
}

void CRAdvJourney::Browse() {
  // Reads the field first, so that the file browser is given the name as typed. If nothing is
  // chosen, that name stays and is shown again below.
  UpdateData(true);
  const auto chosen = common::BrowseFile(this, kBrowseTitle, {{"OXEL behavior (*.rvc)", "*.rvc"}}, file,
                                         RSGetWorldDir, &setup_.browsed, true);
  if (chosen) {
    file = JourneyEnding(*chosen);
    common::CopyField(setup_.record.journeyFile, file);
    EditorState();
  }
  UpdateData(false);
}

// The editor gets "-x" and the file as two arguments: no quoting is needed, and a name with a
// quote in it reaches the editor as it stands.
void CRAdvJourney::StartEditor() {
  if (file.empty()) {
    MessageBox(this, "Please enter or select a filename", "Starting OXEL editor");
    return;
  }
  switch (common::StartInstalledProgram("oxelpad", {"-x", file})) {
    case common::ProgramStart::Started:
    case common::ProgramStart::Refused: break;  // told why
    case common::ProgramStart::Failed:
      MessageBox(this, "Unable to start the editor.\nMake sure you have plenty of free memory and disk space.",
                 kEditorTitle);
      break;
    case common::ProgramStart::Missing:
      MessageBox(this, "Unable to run the editor.\nYou may need to re-install TALVO.", kEditorTitle);
      break;
    case common::ProgramStart::NoInstall:
      MessageBox(this, "TALVO is not fully installed.\nYou may need to re-install it.", kEditorTitle);
      break;
  }
}

// ---- Journey page ------------------------------------------------------------------------------

CANXJourney::CANXJourney(SaverSetup& setup)
    : SavingPage(setup, kTemplate, "Journey",
                 {{Kind::Label, kHeading, ""},
                  {Kind::Radio, kPredefined, "Predefined? - movement combinations played at random"},
                  {Kind::Radio, kCustom, "Customized? - recorded journeys and OXEL behavior"},
                  {Kind::DropList, kCameras,
                   "Camera stationary, view stationary\nCamera stationary, view changes\nCamera moves, view "
                   "stationary\nCamera moves, view changes"},
                  {Kind::Label, IDC_STATIC, "Journey file:"},
                  {Kind::Edit, kFile, ""},
                  {Kind::Button, kBrowse, "Browse..."},
                  {Kind::Button, kAdvanced, "Advanced...", SameLine},
                  {Kind::Check, kRepeat, "Repeat recorded journey forever?"}}) {
  BindText(kHeading, heading, kFieldLength);
  BindText(kFile, file, kFieldLength);
  BindCheck(kRepeat, repeat);
  // Both radio handlers set custom before ApplyEnabling, which reads it to decide which controls
  // are usable and which radio button is checked.
  OnCommand(kPredefined, [this] {
    SetModified();
    custom = false;
    ApplyEnabling();
    common::CopyField(setup_.record.journeyType, "PREDEFINED");
  });
  OnCommand(kCustom, [this] {
    SetModified();
    custom = true;
    ApplyEnabling();
    common::CopyField(setup_.record.journeyType, "CUSTOM");
  });
  OnChange(kCameras, [this] {
    SetModified();
    UpdateData(true);
    // Without a selection there is no entry text to store, so the name and the record keep their
    // previous value.
    if (CurSel(kCameras) < 0) return;
    name = ItemText(kCameras, CurSel(kCameras));
    common::CopyField(setup_.record.journeyName, name);
  });
  OnCommand(kBrowse, [this] { Browse(); });
  OnChange(kFile, [this] {
    UpdateData(true);
    WorkOutRepeat();
    SetModified();
  });
  OnCommand(kAdvanced, [this] { Advanced(); });
  // Unlike the file and the camera list, the repeat choice is stored only here. UpdateData(true)
  // fetches the box's new state before it is turned into "-1" or "0".
  OnCommand(kRepeat, [this] {
    UpdateData(true);
    SetModified();
    common::CopyField(setup_.record.journeyRepeat, repeat ? "-1" : "0");
  });
}

void CANXJourney::Fill() {
  const SSSetup& r = setup_.record;
  // Anything other than "PREDEFINED", an empty field included, counts as custom.
  custom = std::string(r.journeyType) != "PREDEFINED";
  name = r.journeyName;
  file = r.journeyFile;
  heading = r.journeyText;
  repeat = std::string(r.journeyRepeat) == "-1";
}

void CANXJourney::OnSetActive() {
  ApplyEnabling();
  // Starting after -1 makes the search begin at entry 0 and go down the list in order. An empty
  // name matches at once and selects the first entry.
  SelectByPrefix(*this, kCameras, name, -1);
  UpdateData(false);
}

// The camera list and the file controls are never enabled together. The repeat box needs a custom
// journey and a recording, so WorkOutRepeat decides it in custom mode and it is simply disabled
// otherwise.
void CANXJourney::ApplyEnabling() {
  for (int id : {kFile, kBrowse, kAdvanced}) Enable(id, custom);
  Enable(kCameras, !custom);
  if (custom) WorkOutRepeat();
  else Enable(kRepeat, false);
  SetChecked(kCustom, custom);
  SetChecked(kPredefined, !custom);
}

// Also writes file to the record, which its name does not say. The edit field, Browse and Advanced
// all pass through here after changing file; a new way of changing it has to do the same, or the
// record and the repeat box fall behind.
void CANXJourney::WorkOutRepeat() {
  common::CopyField(setup_.record.journeyFile, file);
  Enable(kRepeat, IsRecording(file));
}

void CANXJourney::Browse() {
  UpdateData(true);
  const auto chosen = common::BrowseFile(this, kBrowseTitle,
                                         {{"Start recorded [rkp] and OXEL (rvc) journey", "*start.rvc;*start.rkp"},
                                          {"All recorded [*.rkp] and OXEL (*.rvc) files", "*.rvc;*.rkp"},
                                          {"Recorded journey (*.rkp)", "*.rkp"},
                                          {"OXEL behavior (*.rvc)", "*.rvc"}},
                                         file, RSGetWorldDir, &setup_.browsed, true);
  if (chosen) {
    file = JourneyEnding(*chosen);
    WorkOutRepeat();
    SetModified();
  }
  UpdateData(false);
}

// Cancel leaves the setup's journey file as it was before the dialog, whatever its field held.
void CANXJourney::Advanced() {
  UpdateData(true);
  // This has to be a copy of the text and not a pointer to the field, because the dialog
  // overwrites the field as soon as it opens and on each edit.
  const std::string before = setup_.record.journeyFile;
  CRAdvJourney dialog(setup_, this);
  dialog.file = file;
  if (dialog.Run() != IDOK) {
    common::CopyField(setup_.record.journeyFile, before);
    return;
  }
  // The page's own file was untouched while the dialog ran, so OK must copy the name over before
  // WorkOutRepeat stores it and judges its ending.
  file = dialog.file;
  WorkOutRepeat();
  SetModified();
  UpdateData(false);
}

}  // namespace nimbrelprefs
