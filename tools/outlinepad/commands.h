// The editor's command ids. Each is one QAction of the main window whose object name is the id in
// decimal, so that menus, the toolbar, the pop-up menus and tests reach the same command.
#pragma once

namespace outlinepad {

enum CommandId : int {
  kCmdAddVertex = 32771,
  kCmdDeleteVertex = 32772,
  kCmdProperties = 32773,
  kCmdBackground = 32774,
  kCmdOpen = 32775,
  kCmdSave = 32776,
  kCmdSaveAs = 32777,
  kCmdGrid = 32786,
  kCmdIsValid = 32789,
  kCmdTessellation = 32792,
  kCmdFlipVertical = 32795,
  kCmdFlipHorizontal = 32796,
  kCmdShiftVertical = 32797,
  kCmdShiftHorizontal = 32798,
  kCmdCenter = 32803,
  kCmdPopupDelete = 32806,  // the Delete entry of the pop-up menu for three vertices: always off
  kCmdSelectBackground = 32807,
  kCmdGridColour = 32808,
  kCmdLineColour = 32809,
  kCmdNew = 57600,
  kCmdUndo = 57643,  // no handler: always off
  kCmdAbout = 57664,
  kCmdExit = 57665,
  kCmdHelp = 57670,
  kCmdToolbar = 59392,
  kCmdStatusBar = 59393,
};

// Object names of the status bar's own panes.
inline constexpr int kPaneCoordinates = 101;
inline constexpr int kPaneMode = 102;

}  // namespace outlinepad
