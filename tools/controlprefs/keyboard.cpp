/*
 * Lets the user rebind keys on a working copy of the key table, keys_, which is loaded when the
 * page is initialised and written back in OnApply. A click on the pad starts the key wait, which
 * hands the pressed key to Take; Take puts it in the row of the action chosen in the list. The
 * chosen text is turned into a row by name, so the chooser can have an order of its own.
 */
#include "keyboard.h"

#include <array>

#include "actions.h"
#include "common/settingsnotstored.h"
#include "platform/ui/seams.h"

namespace controlprefs {

using namespace platform::ui;

namespace {

// Indexed by key-table row, so the order here must follow the table: row 0 shows in field 1001,
// row 23 in field 1035.
constexpr std::array<int, RS_KEY_ROWS> kFields = {1001, 1002, 1006, 1007, 1033, 1034, 1009, 1008,
                                                  1015, 1005, 1004, 1011, 1010, 1031, 1016, 1013,
                                                  1023, 1024, 1032, 1017, 1028, 1029, 1030, 1035};
// The order in which the chooser offers the actions.
constexpr const char* kChooserOrder[] = {
    "Move ahead", "Move back", "Strafe left", "Strafe right", "Move up",        "Move down",
    "Turn left",  "Turn right", "Roll left",  "Roll right",   "Look up",        "Look down",
    "Zoom in",    "Zoom out",   "Sidekin on/off", "Map on",   "Map off",        "User moves",
    "Icon moves", "Level view", "Launch menu", "Open/Run",    "Select next",    "Select prev"};

constexpr char kApplyTitle[] = "Apply Keyboard Changes";
constexpr int kKeyFieldLimit = 16;
constexpr int kF1 = 112;

// The page's rows: the key of each action in its group, two actions a line.
std::vector<Row> KeyboardRows() {
  std::vector<Row> rows;
  auto group = [&rows](const char* caption, std::initializer_list<int> members) {
    rows.push_back({Kind::Group, IDC_STATIC, caption});
    // Starts afresh for each group, so the seven actions of "View" leave the last one alone on its
    // line and "Toggles" still begins a new one.
    bool second = false;
    for (int row : members) {
      rows.push_back({Kind::Label, IDC_STATIC, kActionNames[row], second ? SameLine : 0u});
      rows.push_back({Kind::Edit, CRKeyBoard::FieldOf(row), "", SameLine | ReadOnly});
      second = !second;
    }
  };
  group("Move", {0, 1, 10, 9, 4, 5, 2, 3, 20, 21});
  group("View", {7, 6, 12, 13, 8, 22, 23});
  group("Toggles", {11, 14, 15, 19, 16, 17, 18});
  std::string chooser;
  for (const char* name : kChooserOrder) chooser += std::string(chooser.empty() ? "" : "\n") + name;
  rows.push_back({Kind::Label, IDC_STATIC, "Choose an action, click the pad, then press its new key"});
  rows.push_back({Kind::DropList, CRKeyBoard::kChooser, chooser});
  rows.push_back({Kind::Edit, CRKeyBoard::kKeyField, "", SameLine | ReadOnly});
  // Disabled until OnInitPage has loaded the keys, so that no key can be bound into a table the
  // load would then overwrite.
  rows.push_back({Kind::Button, CRKeyBoard::kPad, "Click here", SameLine | Disabled});
  rows.push_back({Kind::Button, CRKeyBoard::kReset, "&Reset defaults"});
  return rows;
}

}  // namespace

int CRKeyBoard::FieldOf(int row) { return row >= 0 && row < RS_KEY_ROWS ? kFields[row] : IDC_STATIC; }

CRKeyBoard::CRKeyBoard() : PropertyPage(kTemplate, "Keyboard", KeyboardRows()) {
  SetLimit(kKeyField, kKeyFieldLimit);
  OnChange(kChooser, [this] { ShowChosen(); });
  OnCommand(kPad, [this] {
    SetText(kKeyField, "Press a key...");
    wait_.Start([this](int key) { Take(key); });
  });
  // Changes the working copy alone; the stored keys stay as they are until the page is applied.
  OnCommand(kReset, [this] {
    RSInitKeyBuf(keys_);
    ShowKeys();
    ShowChosen();
    SetModified();
  });
}

void CRKeyBoard::OnInitPage() {
  RSLoadKeyBuf(keys_);
  ShowKeys();
  Enable(kPad);
}

void CRKeyBoard::OnSetActive() {
  // A wait left open when the page was last seen must not take a key now; ShowChosen below also
  // replaces its "Press a key..." prompt.
  wait_.End();
  SetCurSel(kChooser, 0);
  ShowChosen();
}

void CRKeyBoard::ShowKeys() {
  for (int row = 0; row < RS_KEY_ROWS; ++row) SetText(FieldOf(row), KeyName(keys_[row][0]));
}

void CRKeyBoard::ShowChosen() {
  if (std::optional<int> row = ActionIndex(ItemText(kChooser, CurSel(kChooser))))
    SetText(kKeyField, KeyName(keys_[*row][0]));
}

void CRKeyBoard::Take(int virtualKey) {
  // The key pressed is what is stored; a key without a number leaves the binding as it was.
  std::optional<int> row = ActionIndex(ItemText(kChooser, CurSel(kChooser)));
  // A key reported as 0 fails this test, so the row keeps its key and the page is not marked
  // modified.
  if (row && virtualKey > 0) {
    keys_[*row][0] = virtualKey;
    SetText(FieldOf(*row), KeyName(virtualKey));
    SetModified();
  }
  // Runs in both cases, because the field still holds the prompt even when nothing was bound.
  ShowChosen();
}

// Checks the whole table before saving, duplicates first, and stops at the first refusal so that
// one box is shown. With 121 (F10) in both row 0 and row 14, for example, nothing is saved.
bool CRKeyBoard::OnApply() {
  // A refusal keeps the stored table, but the sheet goes on with the other pages.
  for (int row = 0; row < RS_KEY_ROWS; ++row)
    for (int other = 0; other < RS_KEY_ROWS; ++other)
      if (other != row && keys_[other][0] == keys_[row][0]) {
        MessageBox(this, "There are duplicate entries.\nSetup has not been saved.", kApplyTitle, MB_OK);
        return true;
      }
  for (int row = 0; row < RS_KEY_ROWS; ++row)
    if (keys_[row][0] == kF1) {
      MessageBox(this, "You cannot redefine system keys like F1.", kApplyTitle, MB_OK);
      return true;
    }
  if (!RSSaveKeyBuf(keys_))
    common::TellSettingsNotStored(this, "The keys could not be stored in your settings.", kApplyTitle);
  return true;
}

}  // namespace controlprefs
