/*
 * Builds four option dialogs from tables of controls and ties most of the controls to public
 * members. The caller fills the members before the run; UpdateData(false) then shows them, and
 * UpdateData(true) reads the controls back. The footprint buttons and the door check are not
 * bound, so their handlers keep member and control in step. What is enabled follows from flags in
 * the members or from IWMayChange, and is worked out when the dialog opens and, for the profile
 * fields, again on each click of their check.
 */
#include "dialogs.h"

#include "browsing.h"
#include "common/about.h"
#include "common/installedprogram.h"
#include "corekit/limits.h"
#include "corekit/texthelp.h"
#include "envkit/installdirs.h"
#include "platform/ui/seams.h"
#include "wizard.h"

namespace glyphsmith {

using namespace platform::ui;

namespace {

constexpr int kTextLimit = RU_MAX_PATH;

// The statement editor beside this program in the install's "bin".
constexpr char kStatementEditor[] = "oxelpad";

}  // namespace

// The handler keeps the parent pointer, so parent must live as long as the set can issue the
// command. The dialogs pass themselves for both.
void HelpButton(ControlSet& set, QWidget* parent) {
  set.OnCommand(ID_HELP, [parent] { common::OpenHelp(parent); });
}

// ---- advanced behaviour

CIconBehave::CIconBehave(QWidget* parent)
    : Dialog(165, "Advanced Behavior Options",
             {{Kind::Check, 1083, "Properties of a door?"},
              {Kind::Label, IDC_STATIC, "OXEL statement file"},
              {Kind::Edit, 1084, ""},
              {Kind::Button, 1085, "Browse...", SameLine},
              {Kind::Button, 1086, "Edit...", SameLine},
              {Kind::Check, 1119, " Force reload?"},
              {Kind::Check, 1120, "Pause while not part of an active room"},
              {Kind::Button, IDOK, "OK", Default},
              {Kind::Button, IDCANCEL, "Cancel", SameLine},
              {Kind::Button, ID_HELP, "Help", SameLine}},
             parent) {
  // The door check 1083 is left out of the bindings. UpdateData therefore does not touch door,
  // which keeps the caller's value even when the box is shown empty because no door is offered.
  BindText(1084, statementFile, kTextLimit);
  BindCheck(1119, forceReload);
  BindCheck(1120, pauseInactive);
  HelpButton(*this, this);
  OnCommand(1083, [this] {
    // The member leads and the box follows: 0 becomes 1 and any other value becomes 0. Setting the
    // box afterwards makes the two agree whatever the click itself did to it.
    door = door ? 0 : 1;
    SetChecked(1083, door != 0);
  });
  OnCommand(1085, [this] {
    // Takes in what the user has typed and checked so far. Without it, the UpdateData(false) below
    // would put older values back over those edits.
    if (!UpdateData(true)) return;
    auto chosen = BrowseFile(this, "Choose an OXEL File to Control Icon Behaviour",
                             {{"OXEL Files (*.rvc)", "*.rvc"}}, statementFile, RSGetMediaDir);
    if (!chosen) return;
    statementFile = *chosen;
    UpdateData(false);
  });
  OnCommand(1086, [this] {
    // The editor gets the name as it stands in the field now, before the dialog has been closed
    // with OK.
    if (UpdateData(true)) IBRunStatementEditor(statementFile);
  });
}

void CIconBehave::OnInitDialog() {
  UpdateData(false);
  Enable(1083, doorOffered != 0);
  // A door that is not offered shows an empty, disabled box even when door is 1.
  SetChecked(1083, doorOffered && door);
  // One flag governs the whole statement group: the file field, its two buttons and both checks.
  for (int id : {1084, 1085, 1086, 1119, 1120}) Enable(id, statementsAllowed != 0);
}

int CIconBehave::IBRunStatementEditor(const std::string& file) {
  // The name travels as one argument whatever it holds: blanks, quotes, or nothing.
  const char* text = nullptr;
  // The three cases that end in a message set text; Started and Refused return first, so text is
  // not null when MessageBox is reached.
  switch (common::StartInstalledProgram(kStatementEditor, {"-x", file})) {
    case common::ProgramStart::Started: return 1;
    case common::ProgramStart::Refused: return 0;  // told why
    case common::ProgramStart::NoInstall: text = "Talvo is not fully installed.\nYou may need to re-install it."; break;
    case common::ProgramStart::Missing: text = "Unable to run the editor.\nYou may need to re-install Talvo."; break;
    case common::ProgramStart::Failed:
      text = "Unable to start the editor.\nMake sure you have plenty of free memory and disk space.";
      break;
  }
  MessageBox(this, text, "OXEL Statement Editor", MB_OK);
  return 0;
}

// ---- advanced shape options

CShapeAdv::CShapeAdv(QWidget* parent)
    : Dialog(169, "Advanced Shape Options [Page 3a]",
             {{Kind::Group, IDC_STATIC, "Footprint"},
              {Kind::Radio, 1122, "None"},
              {Kind::Radio, 1123, "Coarse", SameLine},
              {Kind::Radio, 1124, "Fine", SameLine},
              {Kind::Label, IDC_STATIC, "Shape shown while selected"},
              {Kind::Edit, 1075, ""},
              {Kind::Button, 1068, "Browse...", SameLine},
              {Kind::Check, 1143, "Profiled wall"},
              {Kind::Label, IDC_STATIC, "Profile point left-right"},
              {Kind::Edit, 1144, "", SameLine},
              {Kind::Label, IDC_STATIC, "up-down"},
              {Kind::Edit, 1145, "", SameLine},
              {Kind::Label, IDC_STATIC, "Protrusion"},
              {Kind::Edit, 1146, "", SameLine},
              {Kind::Label, IDC_STATIC, "Triangle multiplier (1 to 32)"},
              {Kind::Edit, 1148, "", SameLine},
              {Kind::Check, 1155, "The item is the world's centre of gravity"},
              {Kind::Button, IDOK, "OK", Default},
              {Kind::Button, IDCANCEL, "Cancel", SameLine},
              {Kind::Button, ID_HELP, "Help", SameLine}},
             parent) {
  BindText(1075, selectedShape, kTextLimit);
  BindCheck(1143, profiled);
  BindFloat(1144, profileAcross);
  BindFloat(1145, profileUp);
  BindFloat(1146, profileDepth);
  BindInt(1148, profileMultiplier, 1, 32);
  BindCheck(1155, centreOfGravity);
  HelpButton(*this, this);
  // The three ids are consecutive, so 1122, 1123 and 1124 store 0, 1 and 2. detail is captured by
  // value because the handlers run long after the loop variable is gone.
  for (int detail = 0; detail < 3; ++detail) {
    OnCommand(1122 + detail, [this, detail] {
      footprint = detail;
      ShowFootprint();
    });
  }
  OnCommand(1143, [this] {
    // The box must be read into profiled first, or the four fields would be enabled by its former
    // state.
    UpdateData(true);
    EnableProfile();
  });
  OnCommand(1068, [this] {
    // Keeps the edits made in the other fields, since all bound controls are rewritten once a file
    // is chosen.
    if (!UpdateData(true)) return;
    auto chosen = BrowseFile(this, "Select a Talvo shape file", {{"Talvo Shape Files (*.rsf)", "*.rsf"}},
                             selectedShape, RSGetMediaDir);
    if (!chosen) return;
    selectedShape = *chosen;
    UpdateData(false);
  });
}

void CShapeAdv::SAClear() {
  // The coarse footprint is the starting state here, as in the member's initialiser.
  footprint = 1;
  selectedShape.clear();
  profiled = 0;
  profileAcross = profileUp = profileDepth = 0;
  profileMultiplier = 0;
  centreOfGravity = 0;
}

void CShapeAdv::ShowFootprint() {
  // All three buttons are set on each call, so choosing one clears the other two. A footprint
  // outside 0 to 2 would leave none of them checked.
  for (int detail = 0; detail < 3; ++detail) SetChecked(1122 + detail, footprint == detail);
}

void CShapeAdv::EnableProfile() {
  for (int id : {1144, 1145, 1146, 1148}) Enable(id, profiled != 0);
}

void CShapeAdv::OnInitDialog() {
  UpdateData(false);
  ShowFootprint();
  // Only an answer of exactly 1 counts as permission; any other result disables the controls.
  const bool footprintMay = IWMayChange(kMayFootprint) == 1;
  for (int id : {1122, 1123, 1124}) Enable(id, footprintMay);
  const bool selectedMay = IWMayChange(kMaySelectedShape) == 1;
  // The field and its Browse button go together, as the button would otherwise still change a path
  // that may not be edited.
  Enable(1075, selectedMay);
  Enable(1068, selectedMay);
  // Gives the profile fields their first state, which depends on profiled alone and not on a
  // permission.
  EnableProfile();
}

// ---- dimension lists

CIconDimen::CIconDimen(QWidget* parent)
    : Dialog(173, "D-Context (assign to a dimension) [Page 3b]",
             {{Kind::Label, IDC_STATIC,
               "Dimensions are numbers separated by commas. An empty list puts the icon in every dimension."},
              {Kind::Label, IDC_STATIC, "The icon's dimensions"},
              {Kind::Edit, 1152, ""},
              {Kind::Button, 1153, "=", SameLine},
              {Kind::Label, IDC_STATIC, "The room's dimensions"},
              {Kind::Edit, 1151, "", ReadOnly},
              {Kind::Label, IDC_STATIC, "The world's dimensions"},
              {Kind::Edit, 1150, "", ReadOnly},
              {Kind::Button, IDOK, "OK", Default},
              {Kind::Button, IDCANCEL, "Cancel", SameLine},
              {Kind::Button, ID_HELP, "Help", SameLine}},
             parent) {
  BindText(1152, dimensions, kTextLimit);
  BindText(1151, roomDimensions, kTextLimit);
  BindText(1150, worldDimensions, kTextLimit);
  HelpButton(*this, this);
  OnCommand(1153, [this] {
    // Replaces the icon's list instead of adding to it: "1,2" with a room list of "3" becomes "3".
    // An empty room list empties the icon's too, which puts the icon in every dimension. The
    // controls need no reading first, because the only field that can be typed in is the one
    // overwritten.
    dimensions = roomDimensions;
    UpdateData(false);
  });
}

// ---- program-size check

CRKestrix::CRKestrix(QWidget* parent)
    : Dialog(174, "Kestrix - program size check [Page 2D]",
             {{Kind::Label, IDC_STATIC,
               "Kestrix records the size of a program when it is added to an icon, and refuses to "
               "run the program\nwhen its size has changed since."},
              {Kind::Check, 1154, "Enable Kestrix for the current program?"},
              {Kind::Button, IDOK, "OK", Default},
              {Kind::Button, IDCANCEL, "Cancel", SameLine},
              {Kind::Button, ID_HELP, "Help", SameLine}},
             parent) {
  BindCheck(1154, sizeCheck);
  HelpButton(*this, this);
  // sizeCheck follows each click at once and does not wait for OK, so a caller must look at the
  // result of Run before using it.
  OnCommand(1154, [this] { UpdateData(true); });
}

}  // namespace glyphsmith
