/*
 * Builds the desktop's one window and turns what reaches it (commands, dropped files, joystick
 * buttons, closing) into calls on its owner, the document and the engine routes. Marker commands
 * are handled here, and every other command id goes to the owner's command maps. A marker id
 * carries only a position in the engine's marker list, and both the menu fill and the command read
 * that list afresh, so an id means the same marker only while the list stays unchanged.
 */
#include "mainframe.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "corekit/limits.h"
#include "pointerroutes.h"
#include "popupmenus.h"
#include "talvodoc.h"
#include "talvoview.h"
#include "worldhost/display.h"
#include "worldhost/hosttable.h"
#include "worldhost/modes.h"

namespace {

constexpr int kSelectCode = 20;       // a joystick button bound to "select"
constexpr int kContextMenuCode = 55;  // a key or joystick button bound to the context menu
constexpr int kJoystickButtons = 4;

// The marker names in the engine's order.
std::vector<std::string> MarkerNames() {
  std::vector<std::string> names;
  std::string name;
  // The first false ends the list, so it is empty when the engine has no first name to give.
  for (bool more = DKFirstMarkerName(&name); more; more = DKNextMarkerName(&name)) names.push_back(name);
  return names;
}

}  // namespace

// Borderless over the whole primary screen, without a taskbar button; or a plain window of a set
// size.
CMainFrame::CMainFrame(int width, int height, DKFrameOwner* owner) : owner(owner) {
  setObjectName(QStringLiteral("TALVO"));
  setWindowTitle(QStringLiteral("TALVO"));
  setAcceptDrops(true);
  // Both sizes must be positive: 800 by 0 also takes the whole screen.
  if (width > 0 && height > 0) {
    resize(width, height);
  } else {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->geometry());
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The view and the layout are children of this window, so Qt deletes them with it and the
  // destructor has nothing to free.
  view = new CTalvoView(this, owner);
  layout->addWidget(view);
  DKInstallAccelerators(this);
}

CMainFrame::~CMainFrame() = default;

DKCommandState CMainFrame::CommandState(int id) const {
  if (id >= DK_CMD_MARKER_FIRST && id <= DK_CMD_MARKER_LAST) return {};
  return owner ? owner->Commands().State(id) : DKEnabledWhen(false);
}

bool CMainFrame::OnCommand(int id) {
  if (id >= DK_CMD_MARKER_FIRST && id <= DK_CMD_MARKER_LAST) {
    const std::vector<std::string> names = MarkerNames();
    // Id 203 gives index 3, the fourth name. An index past the end of the list goes nowhere but
    // still counts as handled, so a marker id never reaches the command maps.
    const size_t index = static_cast<size_t>(id - DK_CMD_MARKER_FIRST);
    if (index < names.size()) DKGoToMarker(names[index]);
    return true;
  }
  return owner && owner->Commands().Run(id);
}

void CMainFrame::OnMenuPopup(QMenu* submenu, int index) {
  int position = 0;
  // Only the submenu that the owner names as the markers' place goes on from here; position is
  // where its first marker item belongs.
  if (!owner || !submenu || !owner->MarkerPlace(owner->ContextMenuId(), index, &position)) return;
  const std::vector<std::string> names = MarkerNames();
  if (owner->TakeMarkerMenuFlag()) {
    // The id range ends the fill: ids 200 to 299 leave room for 100 markers, and later names get
    // no item.
    for (size_t n = 0; n < names.size() && DK_CMD_MARKER_FIRST + n <= DK_CMD_MARKER_LAST; ++n) {
      auto* action = new QAction(QString::fromStdString(names[n]), submenu);
      action->setData(static_cast<int>(DK_CMD_MARKER_FIRST + n));
      action->setObjectName(QString::number(DK_CMD_MARKER_FIRST + n));
      // Read again in each round, because every insertion shifts the items behind it. With
      // position 2 the first marker goes in before the old item 2 and the second at 3, before that
      // same item, so the engine's order is kept.
      const QList<QAction*> actions = submenu->actions();
      const int at = position + static_cast<int>(n);
      if (at < actions.size()) submenu->insertAction(actions[at], action);
      else submenu->addAction(action);
    }
    return;
  }
  // The same submenu opened again within one menu: the marker items are there; enable them.
  const QList<QAction*> actions = submenu->actions();
  for (size_t n = 0; n < names.size(); ++n) {
    const int at = position + static_cast<int>(n);
    if (at < actions.size()) actions[at]->setEnabled(true);
  }
}

void CMainFrame::DropFiles(const QStringList& paths, int x, int y) {
  activateWindow();
  CTalvoDoc* document = owner ? owner->Document() : nullptr;
  CRDisplay* display = owner ? owner->Display() : nullptr;
  if (display) {
    // The last argument is 0 before the files, 1 after each of them, skipped ones included, and 2
    // at the end: two files give 0, 1, 1, 2.
    display->RDSetDragLoc(x, y, 0);
    display->RDSetCursor(RH_CURSOR_WAIT);
  }
  for (const QString& path : paths) {
    const std::string name = path.toStdString();
    // The length counts UTF-8 bytes, not characters; a longer path is passed over and the next
    // file still gets its turn.
    if (document && name.size() <= RU_MAX_PATH) document->OnOpenDocument(name);
    if (display) display->RDSetDragLoc(0, 0, 1);
  }
  if (display) {
    display->RDSetDragLoc(x, y, 2);
    display->RDSetCursor(0);
  }
}

namespace {

// A drop only reads the files, so it is taken as a copy, else a link; a move would tell the source
// that it may delete the originals. False when the source offers neither.
bool TakeAsCopy(QDropEvent* event) {
  const Qt::DropActions offered = event->possibleActions();
  if (offered & Qt::CopyAction) event->setDropAction(Qt::CopyAction);
  else if (offered & Qt::LinkAction) event->setDropAction(Qt::LinkAction);
  else return false;
  event->accept();
  return true;
}

}  // namespace

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  // Qt sends the moves and the drop only to a widget that accepted the enter event.
  if (event->mimeData()->hasUrls()) TakeAsCopy(event);
}

void CMainFrame::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasUrls()) TakeAsCopy(event);
}

void CMainFrame::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  // Links to anything but local files leave the list empty, and the drop is then not accepted.
  if (paths.isEmpty() || !TakeAsCopy(event)) return;
  const QPoint at = event->position().toPoint();
  DropFiles(paths, at.x(), at.y());
}

void CMainFrame::OnJoystickButtons(unsigned int pressed) {
  if (!owner || !owner->JoystickActive()) return;
  for (int button = 1; button <= kJoystickButtons; ++button) {
    // Bit 0 is button 1, so a value of 6 (bits 1 and 2) handles button 2 and leaves button 3 out.
    if (!(pressed & (1u << (button - 1)))) continue;
    int code = 0;
    DKJoystickTrigger(button, &code);
    if (code == kSelectCode) {
      DKSelectUnderCursor();
      DKAfterSelectUnderCursor();
    } else if (code == kContextMenuCode) {
      owner->ContextMenuAtCursor();
    }
    return;  // only the first button of the message
  }
}

void CMainFrame::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ApplicationPaletteChange) {
    RAPOnSysColorChange();
  }
}

void CMainFrame::CloseDocument() {
  if (closed) return;
  // Set before the steps run, so that a close event arriving during them returns at once instead
  // of starting them again.
  closed = true;
  if (view) view->OnDestroy();
  if (owner && owner->Document()) owner->Document()->DeleteContents();
  if (owner) owner->Quit(0);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // After a shutdown by command this does nothing, and the event is still accepted so that the
  // window can close.
  CloseDocument();
  event->accept();
}
