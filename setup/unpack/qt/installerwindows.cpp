#include "unpack/installerwindows.h"

#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <cstdio>
#include <filesystem>

#include "platform/sys/folders.h"
#include "platform/ui/seams.h"

namespace setup {

namespace {

constexpr size_t kMaxProgressText = 256;

}  // namespace

void ShowInstallerBox(InstallerBox box) {
  BoxText t = TextOf(box);
  platform::ui::MessageBox(nullptr, t.text, t.caption, platform::ui::MB_OK);
}

void ShowInstallerBox(const std::string& text) {
  platform::ui::MessageBox(nullptr, text, kInstallerCaption, platform::ui::MB_OK);
}

ActionLog::ActionLog(std::string logFile) : logFile_(std::move(logFile)) {}

ActionLog::~ActionLog() { delete window_; }

std::string ActionLog::DefaultLogFile() { return platform::sys::UserStateFolder() + "/talvo3d/setuplaunch.log"; }

namespace {

// A line as the log keeps it: control bytes (a name from an archive may hold a line break) are
// written as \xNN, so that no text can start a line of its own or rewrite the one shown.
std::string LogLine(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string line;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      line += "\\x";
      line += kHex[byte >> 4];
      line += kHex[byte & 15];
    } else {
      line += c;
    }
  }
  return line;
}

}  // namespace

void ActionLog::Add(const std::string& text) {
  const std::string line = LogLine(text);
  lines_.push_back(line);
  if (!logFile_.empty()) {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(logFile_).parent_path();
    if (std::filesystem::create_directories(folder, ec)) ::chmod(folder.c_str(), 0700);
    if (FILE* f = std::fopen(logFile_.c_str(), "a")) {
      std::fprintf(f, "%zu: %s\n", lines_.size(), line.c_str());
      std::fclose(f);
    }
  }
  if (!window_) {
    using platform::ui::Kind;
    window_ = new platform::ui::Dialog(IDD_ACTION_LOG, "Setup: debug messages",
                                       {{Kind::List, IDC_LOG_LIST, ""},
                                        {Kind::Button, IDC_LOG_COPY, "Copy to clipboard"}});
    window_->OnCommand(IDC_LOG_COPY, [this] { CopyToClipboard(); });
    window_->Open();
    window_->move(0, 0);
    window_->raise();
  }
  window_->AddString(IDC_LOG_LIST, line);
}

bool ActionLog::CopyToClipboard() const {
  if (lines_.empty()) return false;
  std::string text;
  for (const std::string& line : lines_) text += line + "\r\n";
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
  return true;
}

ProgressDialog::ProgressDialog()
    : Dialog(IDD_PROGRESS, "Copying files...",
             {{platform::ui::Kind::Custom, IDC_PROGRESS_BAR, "", 0,
               [](QWidget* parent) {
                 auto* bar = new QProgressBar(parent);
                 bar->setRange(0, 100);
                 bar->setValue(0);
                 return bar;
               }},
              {platform::ui::Kind::Label, IDC_PROGRESS_TEXT, ""},
              {platform::ui::Kind::Button, platform::ui::IDCANCEL, "Cancel"}}) {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r = screen->geometry();
    move(r.width() / 2 - 200, r.height() / 2 - 70);
  }
}

bool ProgressDialog::Advance(const std::string& text) {
  position_ = NextProgress(position_);
  if (auto* bar = qobject_cast<QProgressBar*>(Control(IDC_PROGRESS_BAR))) bar->setValue(position_);
  SetText(IDC_PROGRESS_TEXT, text.substr(0, kMaxProgressText));
  return !cancelled_;
}

void WindowedUnpackUi::Pump() { QApplication::processEvents(); }

}  // namespace setup
