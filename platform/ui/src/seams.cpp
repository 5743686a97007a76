#include "platform/ui/seams.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>

#include "platform/sys/process.h"
#include "platform/ui/desktopowner.h"

namespace platform::ui {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

class QtPrompter final : public Prompter {
 public:
  int Message(QWidget* parent, const std::string& title, const std::string& text, unsigned style) override {
    using B = QMessageBox::StandardButton;
    struct Choice {
      B button;
      int id;
    };
    std::vector<Choice> choices;
    switch (style & MB_BUTTONMASK) {
      case MB_OKCANCEL: choices = {{B::Ok, IDOK}, {B::Cancel, IDCANCEL}}; break;
      case MB_ABORTRETRYIGNORE: choices = {{B::Abort, IDABORT}, {B::Retry, IDRETRY}, {B::Ignore, IDIGNORE}}; break;
      case MB_YESNOCANCEL: choices = {{B::Yes, IDYES}, {B::No, IDNO}, {B::Cancel, IDCANCEL}}; break;
      case MB_YESNO: choices = {{B::Yes, IDYES}, {B::No, IDNO}}; break;
      case MB_RETRYCANCEL: choices = {{B::Retry, IDRETRY}, {B::Cancel, IDCANCEL}}; break;
      default: choices = {{B::Ok, IDOK}}; break;
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (style & MB_ICONMASK) {
      case MB_ICONSTOP: icon = QMessageBox::Critical; break;
      case MB_ICONQUESTION: icon = QMessageBox::Question; break;
      case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
      case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
      default: break;
    }
    QMessageBox box(icon, Q(title), Q(text), QMessageBox::NoButton, parent);
    for (const Choice& c : choices) box.addButton(c.button);
    box.setDefaultButton(choices.front().button);
    StandOverDesktop(box);
    box.exec();
    auto* clicked = box.clickedButton();
    for (const Choice& c : choices)
      if (clicked == box.button(c.button)) return c.id;
    // Closed without a button: the answer that cancels, else the only one.
    for (const Choice& c : choices)
      if (c.id == IDCANCEL || c.id == IDNO) return c.id;
    return choices.front().id;
  }

  bool ReachesUser() const override {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
  }
};

class QtFileChooser final : public FileChooser {
 public:
  std::optional<std::string> Choose(QWidget* parent, const FileRequest& request) override {
    QFileDialog dialog(parent, Q(request.title));
    switch (request.mode) {
      case FileRequest::Mode::Open:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        break;
      case FileRequest::Mode::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.promptOverwrite);
        break;
      case FileRequest::Mode::Folder: dialog.setFileMode(QFileDialog::Directory); break;
    }
    QStringList filters;
    for (const FileFilter& f : request.filters) {
      QString patterns = Q(f.patterns);
      patterns.replace(';', ' ');
      filters << Q(f.description) + " (" + patterns + ")";
    }
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (!request.initial.empty()) {
      QFileInfo start(Q(request.initial));
      if (start.isDir()) dialog.setDirectory(start.absoluteFilePath());
      else {
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
      }
    }
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      QString chosen = dialog.selectedFiles().front();
      QFileInfo info(chosen);
      if (request.pathMustExist && !info.absoluteDir().exists()) {
        QMessageBox::warning(&dialog, Q(request.title), "The folder of " + chosen + " does not exist.");
        continue;
      }
      if (request.mustExist && !info.exists()) {
        QMessageBox::warning(&dialog, Q(request.title), chosen + " does not exist.");
        continue;
      }
      if (request.promptCreate && !info.exists() &&
          QMessageBox::question(&dialog, Q(request.title), chosen + " does not exist.\nCreate the file?") !=
              QMessageBox::Yes)
        continue;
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
    return (sys::IsAddress(target) ? sys::OpenAddress(target) : sys::OpenPath(target)) == sys::LaunchError::None;
  }
};

Seams& Defaults() {
  static QtPrompter prompter;
  static QtFileChooser files;
  static QtColourChooser colours;
  static SystemLauncher launcher;
  static Seams seams{&prompter, &files, &colours, &launcher};
  return seams;
}

Seams& Current() {
  static Seams current = Defaults();
  return current;
}

QPointer<QWidget>& Owner() {
  static QPointer<QWidget> owner;
  return owner;
}

QWidget* OwnerFor(QWidget* parent) { return parent ? parent : Owner().data(); }

}  // namespace

std::vector<FileFilter> ParseFilterString(std::string_view text) {
  QStringList parts = QString::fromUtf8(text.data(), static_cast<int>(text.size())).split('|');
  std::vector<FileFilter> filters;
  for (qsizetype i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2)  // "||" ends the list
    filters.push_back({parts[i].toStdString(), parts[i + 1].toStdString()});
  return filters;
}

const Seams& CurrentSeams() { return Current(); }

ScopedSeams::ScopedSeams(const Seams& replacement) : previous_(Current()) {
  Seams& current = Current();
  if (replacement.prompter) current.prompter = replacement.prompter;
  if (replacement.files) current.files = replacement.files;
  if (replacement.colours) current.colours = replacement.colours;
  if (replacement.launcher) current.launcher = replacement.launcher;
}

ScopedSeams::~ScopedSeams() { Current() = previous_; }

void SetDefaultOwner(QWidget* window) { Owner() = window; }

QWidget* DefaultOwner() { return Owner().data(); }

int MessageBox(QWidget* parent, const std::string& text, const std::string& title, unsigned style) {
  return Current().prompter->Message(OwnerFor(parent), title, text, style);
}

std::optional<std::string> ChooseFile(QWidget* parent, const FileRequest& request) {
  return Current().files->Choose(OwnerFor(parent), request);
}

std::optional<uint32_t> ChooseColour(QWidget* parent, uint32_t initial) {
  return Current().colours->Choose(OwnerFor(parent), initial);
}

bool MessageBoxesReachUser() { return Current().prompter->ReachesUser(); }

bool StartProgram(const std::string& program, const std::vector<std::string>& args, const std::string& folder) {
  return Current().launcher->Start(program, args, folder);
}

bool OpenTarget(const std::string& target) { return Current().launcher->Open(target); }

}  // namespace platform::ui
