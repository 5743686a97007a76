/*
 * Builds the joystick page and keeps its choices in two tables and a switch until OnApply stores
 * them. A direction entry holds a key-table row; a button entry holds the command's position in
 * kButtonCommands and its code. OnInitPage loads them, ShowTables puts them into the controls, and
 * the handlers write back what the user picks and mark the page as modified.
 */
#include "joystick.h"

#include <string>
#include <vector>

#include "actions.h"
#include "calibrate.h"
#include "common/settingsnotstored.h"
#include "corekit/registry.h"
#include "platform/ui/seams.h"

namespace controlprefs {

using namespace platform::ui;

namespace {

std::string ButtonLines() {
  std::vector<std::string> names;
  for (const ButtonCommand& command : kButtonCommands)
    if (std::string(command.name) != "Print") names.emplace_back(command.name);
  return SortedLines(names);
}

std::vector<Row> JoystickRows() {
  // This array and the next hold four names each, so RS_JOY_ROWS and RS_JOY_BUTTONS must not
  // exceed four without new entries here.
  const char* directions[] = {"Ahead", "Back", "Left", "Right"};
  const char* buttons[] = {"First", "Second", "Third", "Fourth"};
  std::vector<Row> rows{{Kind::Group, IDC_STATIC, "Joystick motion"}};
  for (int row = 0; row < RS_JOY_ROWS; ++row) {
    rows.push_back({Kind::Label, IDC_STATIC, directions[row]});
    rows.push_back({Kind::DropList, CRJoystick::kDirectionLists[row], MovementLines(), SameLine});
  }
  rows.push_back({Kind::Group, IDC_STATIC, "Joystick buttons"});
  for (int row = 0; row < RS_JOY_BUTTONS; ++row) {
    rows.push_back({Kind::Label, IDC_STATIC, buttons[row]});
    rows.push_back({Kind::DropList, CRJoystick::kButtonLists[row], ButtonLines(), SameLine});
  }
  rows.push_back({Kind::Label, IDC_STATIC,
                  "Note: button actions select under the cursor or act on the currently selected icon"});
  rows.push_back({Kind::Check, CRJoystick::kActive, "&Respond to joystick?"});
  rows.push_back({Kind::Button, CRJoystick::kCalibrate, "&Calibrate..."});
  rows.push_back({Kind::Button, CRJoystick::kReset, "&Reset defaults", SameLine});
  return rows;
}

constexpr char kApplyTitle[] = "Apply Joystick Changes";

}  // namespace

CRJoystick::CRJoystick() : PropertyPage(kTemplate, "Joystick", JoystickRows()) {
  BindCheck(kActive, active_);
  // The lists are sorted, so a choice is looked up by its text: "Look down" comes first in the
  // list but is row 6 of kActionNames. row is captured by copy because the handler outlives the
  // loop.
  for (int row = 0; row < RS_JOY_ROWS; ++row)
    OnChange(kDirectionLists[row], [this, row] {
      if (std::optional<int> action = ActionIndex(ItemText(kDirectionLists[row], CurSel(kDirectionLists[row])))) {
        directions_[row][0] = *action;
        SetModified();
      }
    });
  for (int row = 0; row < RS_JOY_BUTTONS; ++row)
    OnChange(kButtonLists[row], [this, row] {
      if (std::optional<int> n = ButtonCommandOfName(ItemText(kButtonLists[row], CurSel(kButtonLists[row])))) {
        buttons_[row][0] = *n;
        buttons_[row][1] = kButtonCommands[*n].code;
        SetModified();
      }
    });
  OnCommand(kActive, [this] {
    UpdateData(true);
    SetModified();
  });
  OnCommand(kCalibrate, [this] { Calibrate(Device::Joystick, this); });
  // Changes only the values in memory; storing them is left to OnApply. active_ is set before
  // ShowTables, whose UpdateData call copies it into the check box.
  OnCommand(kReset, [this] {
    RSInitJoyTrigger(buttons_);
    RSInitJoyBuf(directions_);
    active_ = 1;
    ShowTables();
    SetModified();
  });
}

void CRJoystick::OnInitPage() {
  RSLoadJoyTrigger(buttons_);
  RSLoadJoyBuf(directions_);
  for (auto& button : buttons_) button[0] = ButtonCommandOfCode(button[1]);
  unsigned active = 0;
  // A failed read, or a value other than 1, counts as switched off.
  active_ = RUGetRegJoystickActive(&active) && active == 1 ? 1 : 0;
  ShowTables();
}

void CRJoystick::ShowTables() {
  // A stored action that no list offers leaves its list without a choice (and is kept).
  for (int row = 0; row < RS_JOY_ROWS; ++row) {
    const int action = directions_[row][0];
    const bool known = action >= 0 && action < RS_KEY_ROWS;
    SetCurSel(kDirectionLists[row], known ? FindExact(kDirectionLists[row], kActionNames[action]) : -1);
  }
  // A code outside the table, such as 7, shows as "Unused", but buttons_ keeps it until the user
  // picks a command or resets.
  for (int row = 0; row < RS_JOY_BUTTONS; ++row)
    SetCurSel(kButtonLists[row], FindExact(kButtonLists[row], kButtonCommands[ButtonCommandOfCode(buttons_[row][1])].name));
  UpdateData(false);
}

bool CRJoystick::OnApply() {
  // The three parts are stored in turn, stopping at the first failure; the user is told of it, and
  // the page still returns true.
  if (!RSSaveJoyBuf(directions_) || !RSSaveJoyTrigger(buttons_) || !RUSetRegJoystickActive(active_ ? 1 : 0))
    common::TellSettingsNotStored(this, "The joystick settings could not be stored in your settings.", kApplyTitle);
  return true;
}

}  // namespace controlprefs
