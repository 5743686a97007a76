/*
 * Three dialogs that let the user pick a folder without a path, set movement, joining and wall
 * profiling for a shape, and edit lists of dimensions, plus the reader for the file of walls a
 * room can join. Each constructor lays out the controls and ties them to members: UpdateData(true)
 * takes the controls into the bound members and fails on a value it refuses, UpdateData(false)
 * shows the members. List choices are stored by their own handlers as soon as they change, not on
 * OK, so a caller has to go by the dialog's result before using them.
 */
#include "dialogs.h"

#include <QString>
#include <fstream>

#include "common/about.h"
#include "corekit/limits.h"
#include "corekit/segments.h"
#include "pages.h"
#include "platform/sys/paths.h"
#include "platform/ui/seams.h"

namespace spacesmith {

using namespace platform::ui;

// ---- special folders

CRWFolder::CRWFolder(QWidget* parent)
    : Dialog(kTemplate, "Advanced Folders",
             {{Kind::Label, IDC_STATIC, "Folders without a path"},
              {Kind::DropList, kList, "Logical Desktop\nControl Panel\nPrinters"},
              {Kind::Button, IDOK, "OK", Default},
              {Kind::Button, IDCANCEL, "Cancel", SameLine}},
             parent) {
  OnChange(kList, [this] { text = ItemText(kList, CurSel(kList)); });
}

// Preselects the first row whose label begins with the incoming text, ignoring case: "print"
// selects Printers, row 2. An empty text or one that matches nothing selects row 0.
void CRWFolder::OnInitDialog() {
  int row = 0;
  if (!text.empty()) {
    const QString start = QString::fromStdString(text);
    for (int i = 0; i < Count(kList); ++i)
      if (QString::fromStdString(ItemText(kList, i)).startsWith(start, Qt::CaseInsensitive)) {
        row = i;
        break;
      }
  }
  SetCurSel(kList, row);
  text = ItemText(kList, row);  // OK without a change returns one of the display names
}

// ---- advanced shape options

CRShapeExtra::CRShapeExtra(QWidget* parent)
    : Dialog(kTemplate, "Advanced Shape Options [Page 3a]",
             {{Kind::Label, IDC_STATIC, "Movement"},
              {Kind::DropList, kMovement,
               "User gravity and floating icons\nFloating user and floating icons\n"
               "User gravity and icon gravity\nFloating user and icon gravity"},
              {Kind::Check, kIconGravity, "Use icon-derived world gravity?"},
              {Kind::Label, IDC_STATIC, "Gravity (-1.0 to 1.0)"},
              {Kind::Edit, kMagnitude, "", SameLine},
              {Kind::Label, IDC_STATIC, "Maximum speed (0.1 to 10.0)"},
              {Kind::Edit, kSpeed, "", SameLine},
              {Kind::Label, IDC_STATIC, "Friction factor (0.0 to 1.0)"},
              {Kind::Edit, kFriction, "", SameLine},
              {Kind::Check, kConnect, "Connect new room with another ?"},
              {Kind::DropList, kWallList, ""},
              {Kind::Check, kProfiling, "Enable wall profiling?"},
              {Kind::Label, IDC_STATIC, "Left-right point"},
              {Kind::Edit, kAcross, "", SameLine},
              {Kind::Label, IDC_STATIC, "Up-down point"},
              {Kind::Edit, kUp, "", SameLine},
              {Kind::Label, IDC_STATIC, "Protrusion"},
              {Kind::Edit, kDepth, "", SameLine},
              {Kind::Label, IDC_STATIC, "Triangle multiplier (1 to 32)"},
              {Kind::Edit, kMultiplier, "", SameLine},
              {Kind::Button, IDOK, "OK", Default},
              {Kind::Button, IDCANCEL, "Cancel", SameLine},
              {Kind::Button, kHelp, "Help", SameLine}},
             parent) {
  KeepClosedFields();
  BindCheck(kIconGravity, iconGravity);
  // The limits repeat the ranges given in the labels, so the two have to be changed together.
  BindFloat(kMagnitude, magnitude, -1.0f, 1.0f);
  BindFloat(kSpeed, maxSpeed, 0.1f, 10.0f);
  BindFloat(kFriction, friction, 0.0f, 1.0f);
  BindCheck(kConnect, connectCheck_);
  BindCheck(kProfiling, profiled);
  BindFloat(kAcross, across);
  BindFloat(kUp, up);
  BindFloat(kDepth, depth);
  BindInt(kMultiplier, multiplier, 1, 32);
  OnChange(kMovement, [this] {
    // The row number is the movement value itself. No selection, -1, falls back to 0, the first
    // row.
    const int row = CurSel(kMovement);
    movement = row >= 1 && row <= 3 ? row : 0;
  });
  OnCommand(kConnect, [this] {
    // The tick is read from the control first, since connection is derived from it. If a field is
    // refused, connection and the wall list stay as they were.
    if (!UpdateData(true)) return;
    // 2 means join the chosen wall, 1 means a wall could be joined but is not; 0, which is not set
    // here, makes ShowWallList leave the list empty.
    connection = connectCheck_ ? 2 : 1;
    Enable(kWallList, connectCheck_ != 0);
  });
  OnChange(kWallList, [this] { wallRow = CurSel(kWallList); });
  OnCommand(kProfiling, [this] {
    // profiled must be current before ApplyProfiling uses it to enable the four fields.
    if (!UpdateData(true)) return;
    ApplyProfiling();
  });
  OnCommand(kHelp, [this] { common::OpenHelp(this); });
}

// UpdateData comes last because ShowWallList works out connectCheck_; shown earlier, the box would
// have the tick from before.
void CRShapeExtra::OnInitDialog() {
  SetCurSel(kMovement, movement >= 1 && movement <= 3 ? movement : 0);
  ShowWallList();
  ApplyProfiling();
  UpdateData(false);
}

// Fills the wall list and derives the state of the join controls. With connection 2 and at least
// one wall the box is ticked and the list enabled; with 1 just the box is enabled; with 0, or when
// the file yields no wall, both are disabled and the box is not ticked.
void CRShapeExtra::ShowWallList() {
  bool listed = false;
  ResetContent(kWallList);
  if (connection != 0) {
    for (const std::string& wall : ReadWallList(wallList)) AddString(kWallList, wall);
    listed = Count(kWallList) > 0;
    // A remembered row that is outside the list selects nothing: row 5 of three walls gives -1,
    // and OnOK then asks for a wall if the join is ticked.
    if (listed) SetCurSel(kWallList, wallRow >= 0 && wallRow < Count(kWallList) ? wallRow : -1);
  }
  connectCheck_ = listed && connection == 2 ? 1 : 0;
  Enable(kConnect, listed);
  Enable(kWallList, listed && connection == 2);
}

void CRShapeExtra::ApplyProfiling() {
  for (int id : {kAcross, kUp, kDepth, kMultiplier}) Enable(id, profiled != 0);
}

// The dialog stays open when a field is refused or when a join has no wall. The enabled check
// passes over the case without walls, in which the user could not choose one.
void CRShapeExtra::OnOK() {
  if (!UpdateData(true)) return;
  // A join needs the wall it joins: without a row the engine would get a join and no wall.
  if (IsEnabled(kConnect) && connectCheck_ && CurSel(kWallList) < 0) {
    MessageBox(this, "Please choose the wall that the new room connects to, or do not connect it.",
               "Connect new room with another", MB_OK);
    SetFocus(kWallList);
    return;
  }
  EndDialog(IDOK);
}

// Returns the walls in file order with duplicates kept. An empty path or a file that cannot be
// opened gives an empty list, which the dialog treats as nothing to join.
std::vector<std::string> ReadWallList(const std::string& path) {
  std::vector<std::string> walls;
  if (path.empty()) return walls;
  std::ifstream file(platform::sys::NativePath(path), std::ios::binary);
  std::string line;
  while (std::getline(file, line)) {
    // The file is read as binary, so lines ending in CR LF keep their CR, which would otherwise
    // end up in the wall's text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > RU_MAX_PATH) continue;  // a line too long is skipped whole
    // One byte more than the longest line let through, for the closing zero.
    char value[RU_MAX_PATH + 1];
    // The section tag is tried first, so a line that has both fields adds no wall.
    if (RUExtractField("[SEC]", line.c_str(), value, RU_MAX_PATH)) continue;
    if (RUExtractField("[WAL]", line.c_str(), value, RU_MAX_PATH)) walls.emplace_back(value);
  }
  return walls;
}

// ---- dimensions

CRWDimen::CRWDimen(QWidget* parent)
    : Dialog(kTemplate, "D-Context (assign to a dimension) [Page 3b]",
             {{Kind::Label, IDC_STATIC,
               "Dimension numbers separated by commas, the first the one entered with the room; "
               "an empty list means all dimensions."},
              {Kind::Label, IDC_STATIC, "Dimensions the world uses"},
              {Kind::Edit, kWorld, "", Disabled},
              {Kind::Label, IDC_STATIC, "Dimensions along which the room is revealed"},
              {Kind::Edit, kRoom, ""},
              {Kind::Button, kEqual, "=", SameLine},
              {Kind::Label, IDC_STATIC, "Dimensions along which the sky is revealed"},
              {Kind::Edit, kSky, ""},
              {Kind::Check, kCopy, "Copy list to all room icons?"},
              {Kind::Button, IDOK, "OK", Default},
              {Kind::Button, IDCANCEL, "Cancel", SameLine}},
             parent) {
  KeepClosedFields();
  // The room and sky lists can be edited; the world's list is bound in the same way but its
  // control is disabled, so it serves as a display and as the source for the "=" button.
  BindText(kRoom, roomDims, kPathLimit);
  BindText(kWorld, worldDims, kPathLimit);
  BindText(kSky, skyDims, kPathLimit);
  BindCheck(kCopy, copyToIcons);
  OnCommand(kEqual, [this] {
    // Takes in what has been typed before the members are shown again; without it,
    // UpdateData(false) would put the old sky list back over an edit just made.
    if (!UpdateData(true)) return;
    // Replaces the whole room list: with "1,2" for the world and "3" for the room, the room gets
    // "1,2".
    roomDims = worldDims;
    UpdateData(false);
  });
  OnCommand(kCopy, [this] { UpdateData(true); });
}

}  // namespace spacesmith
