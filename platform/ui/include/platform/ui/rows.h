// What a dialog is made of: rows of {kind, control id, text}, laid out top to bottom in the order
// given. Each control's object name is its id in decimal, so that tests and tools find it by id.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/ids.h"

class QWidget;

namespace platform::ui {

enum class Kind {
  Label,      // static text
  Edit,       // one-line edit
  MultiEdit,  // several lines of text
  Check,      // check box
  Radio,      // radio button; radios next to each other form one group unless NewGroup splits them
  Button,     // push button; IDOK, IDCANCEL and ID_HELP have their standard roles
  List,       // list box; the row's text gives its first lines, one per '\n'
  Combo,      // combo box with an edit; lines as for List
  DropList,   // combo box without an edit; lines as for List
  Slider,     // horizontal track bar (range 0 to 100 until set)
  Group,      // a framed caption
  Picture,    // a static picture (SetPicture)
  Custom,     // a widget the row's make() builds
};

// Flags of a row (or-ed).
enum : unsigned {
  SameLine = 1,   // beside the previous row instead of below it
  NewGroup = 2,   // this radio starts a new group
  Disabled = 4,
  ReadOnly = 8,   // edits only
  Hidden = 16,
  Default = 32,   // the default push button (Enter presses it)
  Password = 64,  // edits only
};

struct Row {
  Kind kind = Kind::Label;
  int id = IDC_STATIC;
  std::string text;
  unsigned flags = 0;
  std::function<QWidget*(QWidget* parent)> make = {};  // Custom only
};

}  // namespace platform::ui
