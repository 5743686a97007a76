// CMainFrame: the program's one window, borderless over the whole primary screen (or a window of a
// set size when asked for), with the view inside. It takes dropped files, the joystick's buttons
// and the commands of the context menus, fills the go-to markers into those menus, and runs the
// shutdown when it is closed.
#pragma once

#include <QWidget>

#include "commands.h"
#include "talvoview.h"

class CTalvoDoc;
class QMenu;

// Command ids of the program's menus.
enum {
  DK_CMD_MARKER_FIRST = 200,  // go to the n-th marker: 200 + n
  DK_CMD_MARKER_LAST = 299,
  DK_CMD_CONTEXT_AT_CURSOR = 32837,
  DK_CMD_SHUTDOWN = 57602,  // close the document: the program ends
  DK_CMD_ABOUT = 57664,
};

// What the frame asks of the program that owns it, besides what its view asks: the command maps,
// the context menu's marker places, the document, the joystick and the end of the event loop.
class DKFrameOwner : public DKViewOwner {
 public:
  virtual const DKCommandMaps& Commands() const = 0;
  virtual bool MarkerPlace(int menu, int submenuIndex, int* firstPosition) const = 0;
  virtual int ContextMenuId() const = 0;
  virtual bool TakeMarkerMenuFlag() = 0;
  virtual CTalvoDoc* Document() const = 0;
  virtual bool JoystickActive() const = 0;
  virtual void ContextMenuAtCursor() = 0;
  virtual void Quit(int code) = 0;

 protected:
  ~DKFrameOwner() = default;
};

class CMainFrame : public QWidget {
  Q_OBJECT

 public:
  // width, height: a window of that size; 0: borderless over the whole primary screen.
  // owner: the program, for as long as the frame lives; the view asks it too.
  CMainFrame(int width, int height, DKFrameOwner* owner);
  ~CMainFrame() override;

  CTalvoView* View() const { return view; }

  // A command of a menu, an accelerator or another program: the go-to markers here, everything
  // else through the program's command maps. True when a handler ran.
  bool OnCommand(int id);
  // Enabled and checked as the command's update rule says; the markers are always enabled.
  DKCommandState CommandState(int id) const;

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
  DKFrameOwner* owner;
  CTalvoView* view = nullptr;
  bool closed = false;
};
