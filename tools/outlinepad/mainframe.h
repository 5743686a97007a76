// CMainFrame: the editor's main window. It owns the document and the view (scrolled), holds one
// QAction per command id (object name = the id), the menus, the toolbar (59392) and the status
// bar (59393) with its coordinate (101) and mode (102) panes. The commands' states and the panes
// are worked out on every change of the document or the view.
#pragma once

#include <QMainWindow>
#include <map>
#include <memory>

class QLabel;
class QScrollArea;
class QToolBar;

namespace outlinepad {

class COutlinepadDoc;
class COutlinepadView;

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  CMainFrame();
  ~CMainFrame() override;

  COutlinepadDoc& Doc() { return *doc_; }
  COutlinepadView& View() { return *view_; }
  QScrollArea& Scroller() { return *scroller_; }
  // The action of a command id (null for an id without one).
  QAction* Action(int id) const;
  // Runs a command as its menu entry would, when it is enabled; false otherwise.
  bool Command(int id);
  // Works out every command's state, the panes and the title.
  void UpdateStates();
  std::string PaneText(int pane) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void MakeActions();
  void MakeMenus();
  void MakeToolbar();
  void MakeStatusBar();
  void OnCommand(int id);
  void OnHelp();

  std::unique_ptr<COutlinepadDoc> doc_;
  COutlinepadView* view_;
  QScrollArea* scroller_;
  QToolBar* toolbar_ = nullptr;
  QLabel* coordinates_ = nullptr;
  QLabel* mode_ = nullptr;
  std::map<int, QAction*> actions_;
  bool centred_ = false;
};

}  // namespace outlinepad
