// CMainFrame: the program's one window, borderless over the whole primary screen (or a window of a
// set size when asked for), with the view inside. It takes dropped files, the joystick's buttons
// and the commands of the context menus, fills the go-to markers into those menus, and runs the
// shutdown when it is closed.
#pragma once

#include <QWidget>

#include "commands.h"

class CTalvoView;
class QMenu;

// Command ids of the program's menus.
enum {
  DK_CMD_MARKER_FIRST = 200,  // go to the n-th marker: 200 + n
  DK_CMD_MARKER_LAST = 299,
  DK_CMD_CONTEXT_AT_CURSOR = 32837,
  DK_CMD_SHUTDOWN = 57602,  // close the document: the program ends
  DK_CMD_ABOUT = 57664,
};

class CMainFrame : public QWidget {
  Q_OBJECT

 public:
  // width, height: a window of that size; 0: borderless over the whole primary screen.
  CMainFrame(int width, int height);
  ~CMainFrame() override;

  CTalvoView* View() const { return view; }

  // A command of a menu, an accelerator or another program: the go-to markers here, everything
  // else through the program's command maps. True when a handler ran.
  bool OnCommand(int id);
  // Enabled and checked as the command's update rule says; the markers are always enabled.
  static DKCommandState CommandState(int id);

  // Files dropped at (x, y) of the window, in drop order.
  void DropFiles(const QStringList& paths, int x, int y);
  // The joystick's buttons newly pressed (bit 0 button 1).
  void OnJoystickButtons(unsigned int pressed);
  // A submenu of the open context menu is about to show: its index in its parent popup.
  void OnMenuPopup(QMenu* submenu, int index);

  // The shutdown: the view's destroy step, the document closed, the event loop ended. Runs once.
  void CloseDocument();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  CTalvoView* view = nullptr;
  bool closed = false;
};
