/*
 * Lets the user set up a sampled animation: its type, starting angle and stepping distance. The
 * type travels between animType_ and the drop list by row text, with kTypeRows as the link, while
 * the two numbers are bound to edit fields with limits. OnInitDialog picks the row and paints the
 * preview before the base class goes on; OnOK reads the row back first.
 */
#include "common/animcom.h"

#include <array>
#include <string_view>

#include "common/swatch.h"
#include "common/about.h"
#include "platform/ui/ids.h"

using namespace platform::ui;

namespace {
// A text's position is the stored type number, so "Circle" is 1. Each text must match its row in
// the drop list below exactly, since both directions compare whole strings.
constexpr std::array<std::string_view, CRAnimCom::kTypeCount> kTypeRows = {
    "Straight line", "Circle", "Figure of eight", "ZigZag", "Squirm"};
}

// Going by text keeps the result independent of where the row stands in the list. "ZigZag" gives
// 3, and an unknown text gives 0, the straight line.
int CRAnimCom::TypeOfRowText(const std::string& text) {
  for (size_t i = 0; i < kTypeRows.size(); ++i)
    if (kTypeRows[i] == text) return static_cast<int>(i);
  return 0;
}

CRAnimCom::CRAnimCom(QWidget* parent)
    : Dialog(kTemplate, "Sampled animation setup",
             {{Kind::Label, IDC_STATIC, "Type of animation"},
              {Kind::DropList, kType, "Straight line\nCircle\nFigure of eight\nZigZag\nSquirm", SameLine},
              {Kind::Custom, kPreview, "", SameLine, common::MakeSwatch},
              {Kind::Label, IDC_STATIC, "Starting angle"},
              {Kind::Edit, kDirection, "", SameLine},
              {Kind::Label, IDC_STATIC, "0.0 ... 360.0   [e.g. 30.0]", SameLine},
              {Kind::Label, IDC_STATIC, "Stepping distance"},
              {Kind::Edit, kDistance, "", SameLine},
              {Kind::Label, IDC_STATIC, "-0.1 ... +0.1    [e.g. 0.01]", SameLine},
              {Kind::Group, IDC_STATIC, "Sample to use [not currently supported]"},
              {Kind::Label, IDC_STATIC, "Width"},
              {Kind::Edit, kSampleWidth, "", SameLine},
              {Kind::Label, IDC_STATIC, "Height", SameLine},
              {Kind::Edit, kSampleHeight, "", SameLine},
              {Kind::Label, IDC_STATIC, "0.0 - 1.0", SameLine},
              {Kind::Button, kUpdate, "Update", SameLine},
              {Kind::Button, IDOK, "OK", Default},
              {Kind::Button, IDCANCEL, "Cancel", SameLine},
              {Kind::Button, ID_HELP, "Help...", SameLine}},
             parent) {
  BindFloat(kDirection, direction_, 0.0f, 360.0f);
  BindFloat(kDistance, distance_, -1.0f, 1.0f);
  OnCommand(ID_HELP, [this] { common::OpenHelp(this); });
}

void CRAnimCom::OnInitDialog() {
  // A type outside the table is shown as a straight line, but animType_ itself stays as it is
  // until OK.
  const bool known = animType_ >= 0 && animType_ < kTypeCount;
  SetCurSel(kType, FindExact(kType, kTypeRows[known ? animType_ : 0]));
  common::PaintSwatch(Control(kPreview), kPreviewColour);
  Dialog::OnInitDialog();
}

void CRAnimCom::OnOK() {
  // The type is taken before the edits are checked, so a refused value keeps it.
  if (const int row = CurSel(kType); row >= 0) animType_ = TypeOfRowText(ItemText(kType, row));
  Dialog::OnOK();
}
