// The context menus: a right click (or the key, joystick button or accelerator bound to the menu)
// opens one of the seven popups, chosen by what lies under the cursor.
#include <QAction>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>

#include "mainframe.h"
#include "pointerroutes.h"
#include "popupmenus.h"
#include "talvoapp.h"
#include "talvoview.h"
#include "worldhost/display.h"
#include "worldhost/modes.h"

namespace {

// Each menu's items are enabled and checked by their update rules when the menu opens, as the
// framework does; each submenu also tells the frame when it opens, with its index in its parent
// popup.
void Update(QMenu* menu, const CMainFrame& frame) {
  for (QAction* action : menu->actions()) {
    if (action->menu() || action->isSeparator() || !action->data().isValid()) continue;
    const DKCommandState state = frame.CommandState(action->data().toInt());
    action->setEnabled(state.enabled);
    action->setCheckable(state.checkable);
    action->setChecked(state.checkable && state.checked);
  }
}

void Prepare(QMenu* menu, CMainFrame* frame) {
  Update(menu, *frame);
  for (QAction* action : menu->actions()) {
    QMenu* sub = action->menu();
    if (!sub) continue;
    const int index = sub->property("dkIndex").toInt();
    QObject::connect(sub, &QMenu::aboutToShow, frame, [frame, sub, index] {
      Update(sub, *frame);
      frame->OnMenuPopup(sub, index);
    });
    Prepare(sub, frame);
  }
}

}  // namespace

int CTalvoApp::MenuForKind(int kind) const { return DKMenuForKind(kind); }

QMenu* CTalvoApp::LoadPopup(int id, QWidget* parent) const { return DKLoadPopupMenu(id, parent); }

bool CTalvoApp::MarkerPlace(int menu, int submenuIndex, int* firstPosition) const {
  return DKMarkerPlace(menu, submenuIndex, firstPosition);
}

void CTalvoApp::RightClick(int flags, int x, int y) {
  if (view && display && display->RDGetOnTimerStatus() != 0) view->KillTimer();
  RAPSendToBack();
  ContextMenu(flags, x, y);
  RAPSendToBack();
  if (view) view->StartTimer();
}

int CTalvoApp::ContextMenu(int flags, int x, int y) {
  int menuId = DK_MENU_MAIN;
  int kind = 0;
  if (!(flags & DK_MK_SHIFT) && DKPropertyAt(flags, QPoint(x, y), &kind)) menuId = MenuForKind(kind);
  contextMenuId = menuId;
  markerMenuFlag = true;

  CMainFrame* owner = frame.get();
  if (!owner || !view) return 1;
  QMenu* menu = LoadPopup(menuId, owner);
  if (!menu) return 1;
  Prepare(menu, owner);
  // Tracking is modal; the chosen command arrives afterwards, as a command message would.
  QAction* chosen = menu->exec(view->mapToGlobal(QPoint(x, y)));
  const int command = chosen ? chosen->data().toInt() : 0;
  menu->deleteLater();
  if (command) {
    QPointer<CMainFrame> target(owner);
    QMetaObject::invokeMethod(
        owner, [target, command] { if (target) target->OnCommand(command); }, Qt::QueuedConnection);
  }
  return 1;
}

void CTalvoApp::ContextMenuAtCursor() {
  int x = 0, y = 0;
  if (!display || !display->RDRetrieveCurrentCursorLoc(&x, &y)) return;
  RAPSendToBack();
  ContextMenu(0, x, y);
  RAPSendToBack();
}

bool CTalvoApp::TakeMarkerMenuFlag() {
  const bool was = markerMenuFlag;
  markerMenuFlag = false;
  return was;
}
