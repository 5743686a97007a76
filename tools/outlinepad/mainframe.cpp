/*
 * Builds the editor's main window from tables and routes its commands. One table yields a QAction
 * per command id; two others list the ids that the menus and the toolbar show, so both share the
 * same actions. A triggered action lands in OnCommand, which passes it to the document, the view
 * or one of the bars and then calls UpdateStates. Changes in the document reach UpdateStates too,
 * through the change handler, so enabled states, ticks, panes and title are worked out afresh from
 * the current state. The actions must be made first, because everything else finds them by id.
 */
#include "mainframe.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <cstdio>
#include <vector>

#include "commands.h"
#include "common/about.h"
#include "outlinepaddoc.h"
#include "outlinepadview.h"
#include "pictures.h"
#include "platform/ui/seams.h"
#include "stringtable.h"

namespace outlinepad {

namespace {

// Only keys creates a shortcut. What follows a tab in text is cut off by MenuText, so a key
// written there alone, as for Undo, has no effect.
struct CommandEntry {
  int id;
  const char* text;
  std::vector<QKeySequence> keys = {};
  bool checkable = false;
};

const std::vector<CommandEntry>& Commands() {
  // Every id used in Menus, ToolbarButtons and UpdateStates needs an entry here: Action returns
  // null for other ids, and those places use its result directly.
  static const std::vector<CommandEntry> commands = {
      {kCmdNew, "&New\tCtrl+N", {QKeySequence(Qt::CTRL | Qt::Key_N)}},
      {kCmdOpen, "&Open...\tCtrl+O", {QKeySequence(Qt::CTRL | Qt::Key_O)}},
      {kCmdSave, "&Save\tCtrl+S", {QKeySequence(Qt::CTRL | Qt::Key_S)}},
      {kCmdSaveAs, "Save &As..."},
      {kCmdExit, "E&xit"},
      {kCmdUndo, "&Undo\tCtrl+Z"},
      {kCmdAddVertex, "&Add Vertex"},
      {kCmdDeleteVertex, "&Delete Vertex", {QKeySequence(Qt::Key_Delete)}},
      {kCmdProperties, "&Properties...", {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}},
      {kCmdIsValid, "&Is Stencil Valid?"},
      {kCmdFlipVertical, "Flip &Vertical"},
      {kCmdFlipHorizontal, "Flip &Horizontal"},
      {kCmdShiftVertical, "Shift V&ertical"},
      {kCmdShiftHorizontal, "Shift H&orizontal"},
      {kCmdCenter, "&Center"},
      {kCmdToolbar, "&Toolbar", {}, true},
      {kCmdStatusBar, "&Status Bar", {}, true},
      {kCmdGrid, "&Grid on/off", {}, true},
      {kCmdGridColour, "Grid color..."},
      {kCmdLineColour, "Line color..."},
      {kCmdBackground, "&Background on/off", {}, true},
      {kCmdSelectBackground, "Select background..."},
      {kCmdTessellation, "Tesse&llation", {}, true},
      {kCmdHelp, "&Help...", {QKeySequence(Qt::Key_F1)}},
      {kCmdAbout, "&About"},
  };
  return commands;
}

// No command has the id 0, so it can mark a gap in the id lists.
constexpr int kSeparator = 0;

struct MenuEntry {
  const char* title;
  std::vector<int> ids;  // kSeparator between groups
};

const std::vector<MenuEntry>& Menus() {
  static const std::vector<MenuEntry> menus = {
      {"&File", {kCmdNew, kCmdOpen, kCmdSave, kCmdSaveAs, kSeparator, kCmdExit}},
      {"&Edit",
       {kCmdUndo, kSeparator, kCmdAddVertex, kCmdDeleteVertex, kSeparator, kCmdProperties, kCmdIsValid, kSeparator,
        kCmdFlipVertical, kCmdFlipHorizontal, kCmdShiftVertical, kCmdShiftHorizontal, kCmdCenter}},
      {"&View",
       {kCmdToolbar, kCmdStatusBar, kSeparator, kCmdGrid, kCmdGridColour, kSeparator, kCmdLineColour, kSeparator,
        kCmdBackground, kCmdSelectBackground, kSeparator, kCmdTessellation}},
      {"&Help", {kCmdHelp, kSeparator, kCmdAbout}},
  };
  return menus;
}

const std::vector<int>& ToolbarButtons() {
  // The order also decides the pictures: MakeToolbar numbers the buttons from 0 and skips
  // separators, so kCmdSave gets picture 2 and kCmdAddVertex picture 3. Inserting or moving an id
  // shifts the pictures of the buttons after it.
  static const std::vector<int> buttons = {
      kCmdNew, kCmdOpen, kCmdSave, kSeparator, kCmdAddVertex, kCmdProperties, kCmdDeleteVertex, kSeparator,
      kCmdGrid, kCmdBackground, kCmdSelectBackground, kCmdTessellation, kCmdIsValid, kSeparator,
      kCmdFlipVertical, kCmdFlipHorizontal, kCmdShiftVertical, kCmdShiftHorizontal, kCmdCenter, kSeparator,
      kCmdHelp};
  return buttons;
}

// Menu texts carry their shortcut after a tab; Qt shows the action's own shortcut instead.
QString MenuText(const char* text) {
  // "&Open...\tCtrl+O" becomes "&Open...", while a text without a tab, such as "E&xit", is kept
  // whole.
  const QString full = QString::fromUtf8(text);
  return full.left(full.indexOf('\t') < 0 ? full.size() : full.indexOf('\t'));
}

}  // namespace

CMainFrame::CMainFrame() : doc_(std::make_unique<COutlinepadDoc>(this)) {
  setWindowIcon(ProgramIcon());
  MakeActions();
  view_ = new COutlinepadView(*doc_, [this](int id) { return Action(id); });
  scroller_ = new QScrollArea(this);
  scroller_->setWidget(view_);
  scroller_->setAlignment(Qt::AlignCenter);
  setCentralWidget(scroller_);
  MakeMenus();
  MakeToolbar();
  MakeStatusBar();
  // The handler uses view_, so it is set once the view exists. The document's constructor has
  // already made a stencil by then without telling anyone; the UpdateStates call below catches up
  // with it.
  doc_->SetChangeHandler([this] {
    view_->update();
    UpdateStates();
  });
  resize(860, 900);
  UpdateStates();
}

// Members are destroyed before the QMainWindow base deletes its child widgets, so without this
// delete doc_ would be gone while the view still referred to it. The scroll area owns the view set
// into it and takes it along.
CMainFrame::~CMainFrame() {
  // The view refers to the document: it goes first.
  delete scroller_;
}

QAction* CMainFrame::Action(int id) const {
  const auto found = actions_.find(id);
  return found == actions_.end() ? nullptr : found->second;
}

void CMainFrame::MakeActions() {
  for (const CommandEntry& entry : Commands()) {
    auto* action = new QAction(MenuText(entry.text), this);
    action->setObjectName(QString::number(entry.id));
    action->setShortcuts(QList<QKeySequence>(entry.keys.begin(), entry.keys.end()));
    action->setStatusTip(QString::fromStdString(Prompt(entry.id)));
    action->setToolTip(QString::fromStdString(Tooltip(entry.id)));
    action->setCheckable(entry.checkable);
    // Shortcuts reach the window's commands wherever the focus is inside it.
    action->setShortcutContext(Qt::WindowShortcut);
    // Registering the action with the window itself keeps its shortcut working when it is in no
    // menu, or when the toolbar is hidden.
    addAction(action);
    // The id is copied so that the lambda holds a plain value and not a reference to the loop's
    // entry.
    const int id = entry.id;
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    actions_[id] = action;
  }
}

void CMainFrame::MakeMenus() {
  for (const MenuEntry& entry : Menus()) {
    QMenu* menu = menuBar()->addMenu(QString::fromUtf8(entry.title));
    for (int id : entry.ids) {
      if (id == kSeparator) {
        menu->addSeparator();
      } else {
        menu->addAction(Action(id));
      }
    }
  }
}

void CMainFrame::MakeToolbar() {
  toolbar_ = new QToolBar(QStringLiteral("Toolbar"), this);
  toolbar_->setObjectName(QString::number(kCmdToolbar));
  toolbar_->setIconSize(QSize(16, 15));
  toolbar_->setAllowedAreas(Qt::AllToolBarAreas);
  toolbar_->setMovable(true);
  int picture = 0;
  for (int id : ToolbarButtons()) {
    if (id == kSeparator) {
      toolbar_->addSeparator();
      continue;
    }
    QAction* action = Action(id);
    toolbar_->addAction(action);
    // The button shows the picture; the menus keep their words alone.
    action->setIcon(ToolbarPicture(picture++));
    action->setIconVisibleInMenu(false);
  }
  addToolBar(Qt::TopToolBarArea, toolbar_);
  // Qt's own context menu can hide the toolbar without passing through OnCommand; this keeps the
  // tick in the View menu right in that case too.
  connect(toolbar_, &QToolBar::visibilityChanged, this, [this] { UpdateStates(); });
}

void CMainFrame::MakeStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QString::number(kCmdStatusBar));
  // The minimum width is that of a sample text from the string table plus 8 pixels, so the pane
  // doesn't jump as its contents change within that width.
  const auto pane = [bar](int id, int widthText) {
    auto* label = new QLabel(bar);
    label->setObjectName(QString::number(id));
    label->setMinimumWidth(QFontMetrics(label->font()).horizontalAdvance(QString::fromUtf8(String(widthText))) + 8);
    bar->addPermanentWidget(label);
    return label;
  };
  coordinates_ = pane(kPaneCoordinates, kStrPaneCoordinatesWidth);
  mode_ = pane(kPaneMode, kStrPaneModeWidth);
}

std::string CMainFrame::PaneText(int pane) const {
  const EditorState& state = doc_->state;
  if (pane == kPaneCoordinates) {
    if (state.selected == -1) return "";
    char text[64];
    std::snprintf(text, sizeof text, "x=%0.2f,y=%0.2f", state.statusX, state.statusY);
    return text;
  }
  if (pane == kPaneMode) {
    switch (state.mode) {
      case Mode::Create: return String(kStrModeCreate);
      case Mode::Drag: return String(kStrModeDrag);
      case Mode::Tessellation: return "";
    }
  }
  return "";
}

// Can run while the toolbar and panes are still null, but needs the actions, the view and the
// document. It calls setChecked and setEnabled, which don't emit triggered, so it can't start a
// command and loop back through OnCommand.
void CMainFrame::UpdateStates() {
  const EditorState& state = doc_->state;
  const bool selected = doc_->HasSelection();
  // With a file named on the command line the session is tied to that file, so New, Open and Save
  // As are off and Save remains.
  const bool fileOwned = !state.fileFromCommandLine;
  const std::map<int, bool> enabled = {
      {kCmdAddVertex, selected},
      {kCmdDeleteVertex, selected && doc_->HasMoreThanThreeVertices()},
      {kCmdProperties, selected},
      {kCmdOpen, fileOwned},
      {kCmdSaveAs, fileOwned},
      {kCmdNew, fileOwned},
      {kCmdUndo, false},
  };
  for (const auto& [id, on] : enabled) Action(id)->setEnabled(on);
  Action(kCmdBackground)->setChecked(view_->BackgroundOn());
  Action(kCmdGrid)->setChecked(view_->GridOn());
  Action(kCmdTessellation)->setChecked(state.mode == Mode::Tessellation);
  // isHidden is used because isVisible would also be false while the window itself isn't shown,
  // which would leave the bars unticked.
  Action(kCmdToolbar)->setChecked(toolbar_ && !toolbar_->isHidden());
  Action(kCmdStatusBar)->setChecked(!statusBar()->isHidden());
  if (coordinates_) coordinates_->setText(QString::fromStdString(PaneText(kPaneCoordinates)));
  if (mode_) mode_->setText(QString::fromStdString(PaneText(kPaneMode)));
  setWindowTitle(QString::fromStdString(doc_->Title()));
}

// True means that the action was triggered, not that the command succeeded: the user may still
// have cancelled its dialog.
bool CMainFrame::Command(int id) {
  QAction* action = Action(id);
  if (!action || !action->isEnabled()) return false;
  action->trigger();
  return true;
}

// A checkable action has already flipped its own tick when this runs. The closing UpdateStates
// sets the tick back to the real state, and also covers commands that end early without reporting
// a change.
void CMainFrame::OnCommand(int id) {
  COutlinepadDoc& doc = *doc_;
  switch (id) {
    case kCmdNew: doc.OnNewDocument(); break;
    case kCmdOpen: doc.OnFileOpen(); break;
    case kCmdSave: doc.OnFileSave(); break;
    case kCmdSaveAs: doc.OnFileSaveAs(); break;
    case kCmdExit: close(); break;
    case kCmdAddVertex: view_->OnAddVertex(); break;
    case kCmdDeleteVertex: view_->OnDeleteVertex(); break;
    case kCmdProperties: view_->OnProperties(); break;
    case kCmdIsValid: doc.OnIsStencilValid(); break;
    case kCmdFlipVertical: doc.OnFlipVertical(); break;
    case kCmdFlipHorizontal: doc.OnFlipHorizontal(); break;
    case kCmdShiftVertical: doc.OnShiftVertical(); break;
    case kCmdShiftHorizontal: doc.OnShiftHorizontal(); break;
    case kCmdCenter: doc.OnCenter(); break;
    case kCmdToolbar: toolbar_->setVisible(toolbar_->isHidden()); break;
    case kCmdStatusBar: statusBar()->setVisible(statusBar()->isHidden()); break;
    case kCmdGrid: view_->OnGrid(); break;
    case kCmdGridColour: view_->OnGridColour(); break;
    case kCmdLineColour: doc.OnLineColour(); break;
    case kCmdBackground: view_->OnBackground(); break;
    case kCmdSelectBackground: view_->OnSelectBackground(); break;
    case kCmdTessellation: view_->OnTessellation(); break;
    case kCmdHelp: OnHelp(); break;
    case kCmdAbout: common::ShowAbout(String(kStrDocument), this); break;
    default: break;
  }
  UpdateStates();
}

void CMainFrame::OnHelp() { common::OpenHelp(this, String(kStrHelpTitle)); }

void CMainFrame::closeEvent(QCloseEvent* event) {
  // The document may ask questions and save here. When it returns false the event is ignored and
  // the window stays open; Exit takes the same path through close().
  if (doc_->CanCloseFrame()) {
    event->accept();
  } else {
    event->ignore();
  }
  UpdateStates();
}

// The view starts centred on the middle of the drawing.
void CMainFrame::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Show events can come again, for instance after the window was minimised; without the flag each
  // would throw away the user's scroll position.
  if (centred_) return;
  centred_ = true;
  scroller_->horizontalScrollBar()->setValue(scroller_->horizontalScrollBar()->maximum() / 2);
  scroller_->verticalScrollBar()->setValue(scroller_->verticalScrollBar()->maximum() / 2);
}

}  // namespace outlinepad
