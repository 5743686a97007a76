// The program's popup menus (its only menus): seven popups, each opened by a right click for what
// lies under the cursor. Each begins with a disabled title line; commands without a handler in the
// program are shown disabled.
#pragma once

#include <QMenu>

enum {
  DK_MENU_MAIN = 139,
  DK_MENU_PROPERTY = 140,
  DK_MENU_SIDEKIN = 142,
  DK_MENU_GROUP = 143,
  DK_MENU_DESIGN = 144,
  DK_MENU_RECORDING = 145,
  DK_MENU_LUMBRIX = 146,
};

// The popup for a context-menu kind of the engine (0 to 9).
int DKMenuForKind(int kind);
// The popup menu resource id, built as a Qt menu whose actions carry their command ids; null for
// an unknown id. Each submenu carries its index within its parent as the property "dkIndex".
QMenu* DKLoadPopupMenu(int id, QWidget* parent);
// The title line of a popup ("   Main menu").
const char* DKPopupTitle(int id);
// Where the go-to marker items go in a popup: the submenu's index in the popup and the position of
// the first marker item; false when the popup has no such submenu.
bool DKMarkerPlace(int menu, int submenuIndex, int* firstPosition);
