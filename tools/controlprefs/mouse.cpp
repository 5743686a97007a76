/*
 * Edits two kinds of mouse motion, simple and drag, each with a mode from 0 to 3 and four
 * direction lists. OnInitPage fills the members and lists from the stored values, the handlers
 * change them, and ShowModes brings the controls into line with the members. The custom commands
 * have no members: the lists hold them until OnApply reads them. Nothing is stored before that.
 */
#include "mouse.h"

#include <string>
#include <vector>

#include "actions.h"
#include "calibrate.h"
#include "common/settingsnotstored.h"
#include "envkit/inputbindings.h"
#include "platform/ui/seams.h"

namespace controlprefs {

using namespace platform::ui;

namespace {

constexpr int kModes = 4;
constexpr const char* kModeNames[kModes] = {"Ignore", "Intuitive change of view", "Intuitive move (navigate)",
                                            "Custom"};
// This order is shared by the name tables, the default commands and the list ids in the header,
// all indexed by the same d; changing one alone would bind the wrong direction.
constexpr const char* kDirections[4] = {"Ahead", "Back", "Right", "Left"};
// The stored values of the four directions (Ahead, Back, Right, Left) and their defaults.
constexpr const char* kSimpleNames[4] = {"KeyMseNormForward", "KeyMseNormBackward", "KeyMseNormRight",
                                         "KeyMseNormLeft"};
constexpr const char* kDragNames[4] = {"KeyMseDragForward", "KeyMseDragBackward", "KeyMseDragRight",
                                       "KeyMseDragLeft"};
// Right comes before Left here, hence 4 before 3.
constexpr int kDefaultCommands[4] = {1, 2, 4, 3};
// Stored for a list in which nothing is chosen; it equals the default for Ahead.
constexpr int kNoChoiceCommand = 1;

// Radio ids run on from firstRadio, so mode 3 of simple motion is 1029 + 3 = 1032. NewGroup on
// mode 0 separates these radios from the other kind's.
void AddKind(std::vector<Row>& rows, const char* caption, int firstRadio, const int (&lists)[4]) {
  rows.push_back({Kind::Group, IDC_STATIC, caption});
  for (int mode = 0; mode < kModes; ++mode)
    rows.push_back({Kind::Radio, firstRadio + mode, kModeNames[mode], mode == 0 ? NewGroup : SameLine});
  for (int d = 0; d < 4; ++d) {
    // Two directions a line: Ahead and Back, then Right and Left.
    rows.push_back({Kind::Label, IDC_STATIC, kDirections[d], d % 2 ? SameLine : 0u});
    rows.push_back({Kind::DropList, lists[d], MovementLines(), SameLine});
  }
}

std::vector<Row> MouseRows() {
  std::vector<Row> rows;
  AddKind(rows, "Simple mouse motion", CRMouse::kSimpleRadios, CRMouse::kSimpleLists);
  rows.push_back({Kind::Check, CRMouse::kCrossHair, "Use cross-hair for \"Simple mouse motion\"?"});
  rows.push_back({Kind::Check, CRMouse::kCentre, "Center cursor for \"Simple mouse motion\"?"});
  AddKind(rows, "Left drag mouse motion", CRMouse::kDragRadios, CRMouse::kDragLists);
  rows.push_back({Kind::Button, CRMouse::kCalibrate, "&Calibrate..."});
  rows.push_back({Kind::Button, CRMouse::kReset, "&Reset defaults", SameLine});
  return rows;
}

// The action whose command code this is, chosen in a list; no choice for a code of no movement.
void SelectCommand(ControlSet& page, int list, int code) {
  // Goes from code to row to name, because a list position is not a table row; the first row with
  // the code wins.
  for (int row = 0; row < RS_KEY_ROWS; ++row)
    if (ActionCommand(row) == code) {
      page.SetCurSel(list, page.FindExact(list, kActionNames[row]));
      return;
    }
  page.SetCurSel(list, -1);
}

// The reverse of SelectCommand: the chosen text gives the row, and the row its command code.
int ChosenCommand(const ControlSet& page, int list) {
  std::optional<int> row = ActionIndex(page.ItemText(list, page.CurSel(list)));
  return row ? ActionCommand(*row) : kNoChoiceCommand;
}

int Stored(const char* name, int fallback) {
  int value = fallback;
  return RSGetMouseConfigCmd(name, &value) ? value : fallback;
}

// Modes are added to radio ids, so a stored 7 would reach 1029 + 7 = 1036, a radio of the drag
// group; any value outside 0 to 3 becomes 0.
int KnownMode(int mode) { return mode >= 0 && mode < kModes ? mode : 0; }

constexpr char kApplyTitle[] = "Apply Mouse Changes";

}  // namespace

CRMouse::CRMouse() : PropertyPage(kTemplate, "Mouse", MouseRows()) {
  BindCheck(kCrossHair, crossHair_);
  BindCheck(kCentre, centre_);
  for (int mode = 0; mode < kModes; ++mode) {
    OnCommand(kSimpleRadios + mode, [this, mode] { ChooseSimple(mode); });
    OnCommand(kDragRadios + mode, [this, mode] { ChooseDrag(mode); });
  }
  for (int d = 0; d < 4; ++d) {
    OnChange(kSimpleLists[d], [this] { SetModified(); });
    OnChange(kDragLists[d], [this] { SetModified(); });
  }
  for (int box : {kCrossHair, kCentre})
    OnCommand(box, [this] {
      // Copies the boxes into crossHair_ and centre_ at once; otherwise the next ShowModes would
      // put the old values back on the page.
      UpdateData(true);
      SetModified();
    });
  OnCommand(kCalibrate, [this] { Calibrate(Device::Mouse, this); });
  OnCommand(kReset, [this] {
    simple_ = drag_ = 0;
    SelectDefaults();
    ShowModes();
    SetModified();
  });
}

void CRMouse::OnInitPage() {
  simple_ = KnownMode(Stored("KeyMseNormal", 0));
  drag_ = KnownMode(Stored("KeyMseDrag", 0));
  // Any stored value other than 1 counts as off.
  centre_ = Stored("KeyMseCenterCursor", 0) == 1 ? 1 : 0;
  crossHair_ = Stored("KeyMseCrossHair", 0) == 1 ? 1 : 0;
  for (int d = 0; d < 4; ++d) {
    SelectCommand(*this, kSimpleLists[d], Stored(kSimpleNames[d], kDefaultCommands[d]));
    SelectCommand(*this, kDragLists[d], Stored(kDragNames[d], kDefaultCommands[d]));
  }
  ShowModes();
}

void CRMouse::SelectDefaults() {
  for (int d = 0; d < 4; ++d) {
    SelectCommand(*this, kSimpleLists[d], kDefaultCommands[d]);
    SelectCommand(*this, kDragLists[d], kDefaultCommands[d]);
  }
}

void CRMouse::ChooseSimple(int mode) {
  // Must be tested before simple_ changes: the hint appears on leaving "Ignore", not on going from
  // mode 1 to mode 2.
  if (simple_ == 0 && mode != 0)
    MessageBox(this, "Click TALVO background once to go between\n   TALVO and desktop mouse usage",
               "Simple mouse motion", MB_OK);
  simple_ = mode;
  ShowModes();
  SetModified();
}

void CRMouse::ChooseDrag(int mode) {
  drag_ = mode;
  ShowModes();
  SetModified();
}

// Called after each change of mode. The lists can be used in custom mode only, and the two boxes
// whenever simple motion is not ignored; disabled controls keep their contents, so returning to
// custom brings back the earlier choices.
void CRMouse::ShowModes() {
  SetChecked(kSimpleRadios + simple_, true);
  SetChecked(kDragRadios + drag_, true);
  for (int d = 0; d < 4; ++d) {
    Enable(kSimpleLists[d], simple_ == kCustom);
    Enable(kDragLists[d], drag_ == kCustom);
  }
  Enable(kCrossHair, simple_ != 0);
  Enable(kCentre, simple_ != 0);
  UpdateData(false);
}

// Collects the values first and then stores them: four when neither kind is custom, twelve when
// both are.
bool CRMouse::OnApply() {
  // In this order; a kind whose mode is not custom keeps its last custom bindings.
  std::vector<std::pair<const char*, int>> values{{"KeyMseNormal", simple_}};
  if (simple_ == kCustom)
    for (int d = 0; d < 4; ++d) values.emplace_back(kSimpleNames[d], ChosenCommand(*this, kSimpleLists[d]));
  values.emplace_back("KeyMseCenterCursor", centre_);
  values.emplace_back("KeyMseCrossHair", crossHair_);
  values.emplace_back("KeyMseDrag", drag_);
  if (drag_ == kCustom)
    for (int d = 0; d < 4; ++d) values.emplace_back(kDragNames[d], ChosenCommand(*this, kDragLists[d]));
  // Stops at the first value that cannot be stored, so one box is shown; the values before it stay
  // stored.
  for (const auto& [name, value] : values)
    if (!RSSetMouseConfigCmd(name, value)) {
      common::TellSettingsNotStored(this, "The mouse settings could not be stored in your settings.", kApplyTitle);
      break;
    }
  return true;
}

}  // namespace controlprefs
