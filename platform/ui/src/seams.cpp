/*
 * Puts message boxes, file and colour choosers and program launching behind a replaceable set of
 * pointers. The free functions at the end pass their calls to the set in Current(), which starts
 * as a copy of the Qt and system versions in Defaults(); a ScopedSeams swaps in others for its
 * lifetime. Boxes and choosers asked for without a parent get the default owner, if there is one.
 * The current set and the owner are shared by the whole process without locking, so calls belong
 * on the GUI thread.
 */
#include "platform/ui/seams.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "platform/sys/process.h"
#include "platform/ui/desktopowner.h"

namespace platform::ui {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A button of a Qt box: a standard one, or one in the caller's own words.
struct Choice {
  int id;
  QMessageBox::StandardButton standard = QMessageBox::NoButton;
  QString text;  // a button of its own
};

// Looks at the icon bits alone, so a full style with button bits can be passed in.
QMessageBox::Icon IconOf(unsigned style) {
  switch (style & MB_ICONMASK) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// A box's text names files, worlds and items, which may hold anything, markup too: it is shown as
// it is written, never read as rich text.
void ShowAsWritten(QMessageBox& box) { box.setTextFormat(Qt::PlainText); }

// A warning of the chooser's own about the path chosen, over the chooser.
void WarnAbout(QFileDialog& dialog, const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, &dialog);
  ShowAsWritten(box);
  box.exec();
}

// Shows the box over the desktop, the first choice the default; the id of the button pressed,
// nothing when the box was closed without one. Escape and the window's close button press the
// box's Cancel (IDCANCEL) where it has one; a box without one is answered only by a button.
std::optional<int> RunBox(QWidget* parent, const std::string& title, const std::string& text, unsigned style,
                          const std::vector<Choice>& choices) {
  QMessageBox box(IconOf(style), Q(title), Q(text), QMessageBox::NoButton, parent);
  ShowAsWritten(box);
  std::vector<QPushButton*> buttons;
  for (const Choice& c : choices) {
    // The role matters only for buttons with their own text; standard ones bring theirs. The first
    // button accepts, IDCANCEL rejects wherever it stands, and the others are plain actions.
    const QMessageBox::ButtonRole role = c.id == IDCANCEL ? QMessageBox::RejectRole
                                         : buttons.empty() ? QMessageBox::AcceptRole
                                                           : QMessageBox::ActionRole;
    buttons.push_back(c.standard != QMessageBox::NoButton ? box.addButton(c.standard) : box.addButton(c.text, role));
    if (c.id == IDCANCEL) box.setEscapeButton(buttons.back());
  }
  // With no choices Qt adds an OK button of its own; pressing it matches nothing in buttons, so
  // the result is nullopt.
  if (!buttons.empty()) box.setDefaultButton(buttons.front());
  // Has an effect only on a box without a parent; with one, StandOverDesktop returns at once.
  StandOverDesktop(box);
  box.exec();
  // buttons has one entry per choice in the same order, so the index of the pressed button gives
  // its id.
  for (size_t i = 0; i < buttons.size(); ++i)
    if (box.clickedButton() == buttons[i]) return choices[i].id;
  return std::nullopt;
}

class QtPrompter final : public Prompter {
 public:
  int Message(QWidget* parent, const std::string& title, const std::string& text, unsigned style) override {
    using B = QMessageBox::StandardButton;
    std::vector<Choice> choices;
    // The order counts: RunBox makes the first choice the default button. Styles not listed get a
    // lone OK, so choices is never empty and front() below is valid.
    switch (style & MB_BUTTONMASK) {
      case MB_OKCANCEL: choices = {{IDOK, B::Ok, {}}, {IDCANCEL, B::Cancel, {}}}; break;
      case MB_ABORTRETRYIGNORE:
        choices = {{IDABORT, B::Abort, {}}, {IDRETRY, B::Retry, {}}, {IDIGNORE, B::Ignore, {}}};
        break;
      case MB_YESNOCANCEL: choices = {{IDYES, B::Yes, {}}, {IDNO, B::No, {}}, {IDCANCEL, B::Cancel, {}}}; break;
      case MB_YESNO: choices = {{IDYES, B::Yes, {}}, {IDNO, B::No, {}}}; break;
      case MB_RETRYCANCEL: choices = {{IDRETRY, B::Retry, {}}, {IDCANCEL, B::Cancel, {}}}; break;
      default: choices = {{IDOK, B::Ok, {}}}; break;
    }
    if (const std::optional<int> answer = RunBox(parent, title, text, style, choices)) return *answer;
    // Closed without a button: the answer that cancels, else the only one.
    for (const Choice& c : choices)
      if (c.id == IDCANCEL || c.id == IDNO) return c.id;
    // An abort-retry-ignore box has neither IDCANCEL nor IDNO, so closing it gives IDABORT, the
    // first choice.
    return choices.front().id;
  }

  // The offscreen and minimal platforms draw nothing on a screen, so a box there would wait for an
  // answer nobody can give.
  bool ReachesUser() const override {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
  }
};

// Puts note in a row of its own above the chooser's rows, in the chooser's own window: nothing
// another window opens can stand over it. The chooser is Qt's own then, whose rows can take it.
void ShowNoteAbove(QFileDialog& dialog, const QString& note) {
  // Set before the layout is asked for, because with a native dialog Qt may build no widgets of
  // its own.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  // Without a grid there is no row to add, and the chooser opens without the note.
  if (!grid) return;
  struct Cell {
    QLayoutItem* item;
    int row, column, rows, columns;
  };
  std::vector<Cell> cells;
  int columns = 1;
  // Records each item's place before any is taken out, since the grid forgets positions on
  // removal. columns becomes the full width: an item in column 1 spanning 2 makes it 3.
  for (int i = 0; i < grid->count(); ++i) {
    Cell cell{grid->itemAt(i), 0, 0, 0, 0};
    grid->getItemPosition(i, &cell.row, &cell.column, &cell.rows, &cell.columns);
    columns = std::max(columns, cell.column + cell.columns);
    cells.push_back(cell);
  }
  while (grid->count() > 0) grid->takeAt(0);
  // Each item goes back one row lower, leaving row 0 free for the note. takeAt handed the items
  // over without deleting them, and addItem gives them back to the grid.
  for (const Cell& cell : cells) grid->addItem(cell.item, cell.row + 1, cell.column, cell.rows, cell.columns);
  auto* label = new QLabel(note, &dialog);
  label->setObjectName(QStringLiteral("note"));
  label->setTextFormat(Qt::PlainText);  // it names files
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  grid->addWidget(label, 0, 0, 1, columns);
}

class QtFileChooser final : public FileChooser {
 public:
  std::optional<std::string> Choose(QWidget* parent, const FileRequest& request) override {
    QFileDialog dialog(parent, Q(request.title));
    if (!request.note.empty()) ShowNoteAbove(dialog, Q(request.note));
    switch (request.mode) {
      case FileRequest::Mode::Open:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // AnyFile lets the user type a name that does not exist yet, which the promptCreate step
        // below can then offer to create.
        dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        break;
      case FileRequest::Mode::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Qt asks before overwriting unless told not to, hence the negation.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.promptOverwrite);
        break;
      case FileRequest::Mode::Folder: dialog.setFileMode(QFileDialog::Directory); break;
    }
    QStringList filters;
    for (const FileFilter& f : request.filters) {
      QString patterns = Q(f.patterns);
      // Qt separates patterns by spaces: "Text" with "*.txt;*.md" becomes "Text (*.txt *.md)".
      patterns.replace(';', ' ');
      filters << Q(f.description) + " (" + patterns + ")";
    }
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (!request.initial.empty()) {
      QFileInfo start(Q(request.initial));
      // An existing folder is opened as such. For any other path the chooser opens in its folder
      // with the last part filled in: "/maps/a.txt" opens "/maps" with "a.txt" selected.
      if (start.isDir()) dialog.setDirectory(start.absoluteFilePath());
      else {
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
      }
    }
    // A choice that fails a check goes round again with the same dialog, so the user carries on
    // from where they were. Cancelling or an empty selection leaves the loop and gives nullopt.
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      QString chosen = dialog.selectedFiles().front();
      QFileInfo info(chosen);
      if (request.pathMustExist && !info.absoluteDir().exists()) {
        WarnAbout(dialog, Q(request.title), "The folder of " + chosen + " does not exist.");
        continue;
      }
      if (request.mustExist && !info.exists()) {
        WarnAbout(dialog, Q(request.title), chosen + " does not exist.");
        continue;
      }
      // With mustExist set, a missing file has already been turned away above, so this question
      // comes up only without it. Any answer but Yes returns to the chooser.
      if (request.promptCreate && !info.exists()) {
        QMessageBox create(QMessageBox::Question, Q(request.title), chosen + " does not exist.\nCreate the file?",
                           QMessageBox::Yes | QMessageBox::No, &dialog);
        ShowAsWritten(create);
        if (create.exec() != QMessageBox::Yes) continue;
      }
      return chosen.toStdString();
    }
    return std::nullopt;
  }
};

class QtColourChooser final : public ColourChooser {
 public:
  std::optional<uint32_t> Choose(QWidget* parent, uint32_t initial) override {
    QColor start(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF);
    QColor chosen = QColorDialog::getColor(start, parent);
    // getColor returns an invalid colour when the user cancels, which keeps a cancel apart from
    // choosing black (0).
    if (!chosen.isValid()) return std::nullopt;
    return static_cast<uint32_t>(chosen.red()) | static_cast<uint32_t>(chosen.green()) << 8 |
           static_cast<uint32_t>(chosen.blue()) << 16;
  }
};

class SystemLauncher final : public Launcher {
 public:
  bool Start(const std::string& program, const std::vector<std::string>& args,
             const std::string& folder) override {
    return sys::StartProgram(program, args, folder) == sys::LaunchError::None;
  }
  bool Open(const std::string& target) override {
    // Whatever IsAddress does not recognise is opened as a path.
    return (sys::IsAddress(target) ? sys::OpenAddress(target) : sys::OpenPath(target)) == sys::LaunchError::None;
  }
};

// Function statics are built on first use and last until the program ends, so the pointers in the
// set stay valid throughout.
Seams& Defaults() {
  static QtPrompter prompter;
  static QtFileChooser files;
  static QtColourChooser colours;
  static SystemLauncher launcher;
  static Seams seams{&prompter, &files, &colours, &launcher};
  return seams;
}

Seams& Current() {
  // A copy, so that swapping pointers in it leaves the defaults as they are.
  static Seams current = Defaults();
  return current;
}

// A QPointer turns null when its widget is destroyed, so a closed owner leaves later boxes without
// a parent instead of with a dangling one.
QPointer<QWidget>& Owner() {
  static QPointer<QWidget> owner;
  return owner;
}

QWidget* OwnerFor(QWidget* parent) { return parent ? parent : Owner().data(); }

}  // namespace

// Used by prompters that do not override it. Closing the box without a button gives IDCANCEL, even
// if no button in the list has that id.
int Prompter::Ask(QWidget* parent, const std::string& title, const std::string& text, unsigned icon,
                  const std::vector<BoxButton>& buttons) {
  std::vector<Choice> choices;
  for (const BoxButton& b : buttons) choices.push_back({b.id, QMessageBox::NoButton, Q(b.text)});
  return RunBox(parent, title, text, icon & MB_ICONMASK, choices).value_or(IDCANCEL);
}

std::vector<FileFilter> ParseFilterString(std::string_view text) {
  QStringList parts = QString::fromUtf8(text.data(), static_cast<int>(text.size())).split('|');
  std::vector<FileFilter> filters;
  // Reads description and pattern in pairs: "Text|*.txt|All|*.*||" gives two filters and stops at
  // the empty fifth part. A last description without a pattern is dropped.
  for (qsizetype i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2)  // "||" ends the list
    filters.push_back({parts[i].toStdString(), parts[i + 1].toStdString()});
  return filters;
}

const Seams& CurrentSeams() { return Current(); }

// Saves the whole current set first, then replaces only the members given; a null member keeps the
// one in force. Only pointers are stored, so the replacements must outlive this object.
ScopedSeams::ScopedSeams(const Seams& replacement) : previous_(Current()) {
  Seams& current = Current();
  if (replacement.prompter) current.prompter = replacement.prompter;
  if (replacement.files) current.files = replacement.files;
  if (replacement.colours) current.colours = replacement.colours;
  if (replacement.launcher) current.launcher = replacement.launcher;
}

// Puts the saved set back whole, so nested scopes must end in the reverse order of their start.
ScopedSeams::~ScopedSeams() { Current() = previous_; }

void SetDefaultOwner(QWidget* window) { Owner() = window; }

QWidget* DefaultOwner() { return Owner().data(); }

int MessageBox(QWidget* parent, const std::string& text, const std::string& title, unsigned style) {
  // The order changes here: callers give the text before the title, the prompter takes the title
  // first.
  return Current().prompter->Message(OwnerFor(parent), title, text, style);
}

std::optional<std::string> ChooseFile(QWidget* parent, const FileRequest& request) {
  return Current().files->Choose(OwnerFor(parent), request);
}

std::optional<uint32_t> ChooseColour(QWidget* parent, uint32_t initial) {
  return Current().colours->Choose(OwnerFor(parent), initial);
}

int MessageBox(QWidget* parent, const std::string& text, const std::string& title, unsigned icon,
               const std::vector<BoxButton>& buttons) {
  return Current().prompter->Ask(OwnerFor(parent), title, text, icon, buttons);
}

bool MessageBoxesReachUser() { return Current().prompter->ReachesUser(); }

bool StartProgram(const std::string& program, const std::vector<std::string>& args, const std::string& folder) {
  return Current().launcher->Start(program, args, folder);
}

bool OpenTarget(const std::string& target) { return Current().launcher->Open(target); }

}  // namespace platform::ui
