// The presentation player's popups: the desktop's popups 139 to 145 with the player's command ids.
// Commands the player does not have are left out, a few carry other ids, and there is no Lumbrix
// popup (146): kinds 8 and 9 open the main menu.
#pragma once

class QMenu;
class QWidget;

int LVMenuForKind(int kind);
// The popup, null for an unknown id or 146. Each submenu carries its index in its parent as the
// property "dkIndex", as the desktop's do.
QMenu* LVLoadPopupMenu(int id, QWidget* parent);
// Where the go-to markers go in the player's popups.
bool LVMarkerPlace(int menu, int submenuIndex, int* firstPosition);

// Command ids the player uses differently from the desktop.
enum {
  LV_CMD_FIND_OPEN_RUN = 32882,
  LV_CMD_LUMBRIX = 32885,  // "Lumbrix...": no handler
  LV_CMD_PING_USER = 32888,
  LV_CMD_ROOM_UNDER_CURSOR = 32889,
  LV_CMD_QUICK_EDIT = 32890,
};
