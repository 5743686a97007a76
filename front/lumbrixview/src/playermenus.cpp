#include "playermenus.h"

#include <QAction>
#include <QMenu>

#include "popupmenus.h"

namespace {

// Desktop ids that the player does not have: the desktop, control-panel and printer icons, the
// slides, the films, and the presentation toggle.
constexpr int kLeftOut[] = {32884, 32885, 32886, 32896, 32897, 32890, 32891, 32895};

struct Renamed {
  int desktopId, playerId;
  const char* text;
};
constexpr Renamed kRenamed[] = {
    {32889, LV_CMD_FIND_OPEN_RUN, "&Find/open/run..."}, {32893, LV_CMD_LUMBRIX, "Lumbrix..."},
    {32892, LV_CMD_PING_USER, "Ping user"},             {32888, LV_CMD_ROOM_UNDER_CURSOR, "Room und&er cursor"},
    {32894, LV_CMD_QUICK_EDIT, "&Quick edit..."},
};
constexpr int kNewWorld = 32829;

struct MarkerPlace {
  int menu, submenuIndex, firstPosition;
};
constexpr MarkerPlace kMarkerPlaces[] = {
    {DK_MENU_MAIN, 3, 8}, {DK_MENU_DESIGN, 21, 8}, {DK_MENU_PROPERTY, 12, 8}, {DK_MENU_RECORDING, 4, 2}};

bool LeftOut(int id) {
  for (int out : kLeftOut)
    if (out == id) return true;
  return false;
}

// The desktop's entries turned into the player's, submenus first; a submenu left empty goes.
void Convert(QMenu* menu) {
  for (QAction* action : menu->actions()) {
    if (QMenu* sub = action->menu()) {
      Convert(sub);
      if (sub->actions().isEmpty()) menu->removeAction(action);
      continue;
    }
    if (action->isSeparator()) continue;
    const int id = action->data().toInt();
    if (LeftOut(id)) {
      menu->removeAction(action);
      continue;
    }
    for (const Renamed& r : kRenamed) {
      if (r.desktopId != id) continue;
      action->setData(r.playerId);
      action->setText(QString::fromUtf8(r.text));
      break;
    }
  }
}

// The design popup's first separator after "New world..." is not the player's, so its Motion
// submenu sits one place higher.
void DropDesignSeparator(QMenu* menu) {
  const QList<QAction*> actions = menu->actions();
  for (qsizetype i = 0; i + 1 < actions.size(); ++i) {
    if (actions[i]->data().toInt() == kNewWorld && actions[i + 1]->isSeparator()) {
      menu->removeAction(actions[i + 1]);
      return;
    }
  }
}

void Renumber(QMenu* menu) {
  const QList<QAction*> actions = menu->actions();
  for (qsizetype i = 0; i < actions.size(); ++i)
    if (QMenu* sub = actions[i]->menu()) {
      sub->setProperty("dkIndex", static_cast<int>(i));
      Renumber(sub);
    }
}

}  // namespace

int LVMenuForKind(int kind) { return kind == 8 || kind == 9 ? DK_MENU_MAIN : DKMenuForKind(kind); }

QMenu* LVLoadPopupMenu(int id, QWidget* parent) {
  if (id == DK_MENU_LUMBRIX) return nullptr;
  QMenu* menu = DKLoadPopupMenu(id, parent);
  if (!menu) return nullptr;
  Convert(menu);
  if (id == DK_MENU_DESIGN) DropDesignSeparator(menu);
  Renumber(menu);
  return menu;
}

bool LVMarkerPlace(int menu, int submenuIndex, int* firstPosition) {
  for (const MarkerPlace& place : kMarkerPlaces) {
    if (place.menu != menu || place.submenuIndex != submenuIndex) continue;
    if (firstPosition) *firstPosition = place.firstPosition;
    return true;
  }
  return false;
}
