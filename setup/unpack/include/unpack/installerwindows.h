// The installer's windows on the dialog layer: the action log (dialog 104) that every step writes
// a line into, the progress dialog of the unpacking (dialog 102) with its Cancel, its message
// boxes, and the unpacking's user interface made of them.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "unpack/installerboxes.h"
#include "unpack/unpacker.h"

namespace setup {

// Control ids.
enum : int {
  IDD_PROGRESS = 102,
  IDD_ACTION_LOG = 104,
  IDC_PROGRESS_BAR = 1001,
  IDC_PROGRESS_TEXT = 1003,
  IDC_LOG_LIST = 1005,
  IDC_LOG_COPY = 1008,
};

void ShowInstallerBox(InstallerBox box);
// A box of the installer's caption with this text.
void ShowInstallerBox(const std::string& text);

// The action log. Its window opens on the first line, at the screen's top-left corner; each line
// also goes to a file ($XDG_STATE_HOME/talvo3d/setuplaunch.log, platform::sys::UserStateFolder),
// since the window and the clipboard it copies to go when the installer ends. Control bytes of a
// line are written as \xNN. Logging never fails.
class ActionLog {
 public:
  explicit ActionLog(std::string logFile = DefaultLogFile());
  ~ActionLog();
  ActionLog(const ActionLog&) = delete;
  ActionLog& operator=(const ActionLog&) = delete;

  static std::string DefaultLogFile();
  void Add(const std::string& text);
  const std::vector<std::string>& Lines() const { return lines_; }
  platform::ui::Dialog* Window() const { return window_; }
  // "Copy to clipboard": every line followed by CR LF, as plain text; false when there is none.
  bool CopyToClipboard() const;

 private:
  std::string logFile_;
  std::vector<std::string> lines_;
  platform::ui::Dialog* window_ = nullptr;
};

// "Copying files...": Cancel only sets a flag, seen at the next record.
class ProgressDialog : public platform::ui::Dialog {
 public:
  ProgressDialog();
  // Advances by one record; false once Cancel was pressed.
  bool Advance(const std::string& text);
  int Position() const { return position_; }
  bool Cancelled() const { return cancelled_; }

 protected:
  void OnCancel() override { cancelled_ = true; }

 private:
  int position_ = 0;
  bool cancelled_ = false;
};

// The unpacking shown with these windows.
class WindowedUnpackUi : public UnpackUi {
 public:
  WindowedUnpackUi(ActionLog& log, ProgressDialog& progress) : log_(log), progress_(progress) {}
  void Log(const std::string& line) override { log_.Add(line); }
  void Box(InstallerBox box) override { ShowInstallerBox(box); }
  void Say(const std::string& text) override { ShowInstallerBox(text); }
  void Pump() override;
  bool Advance(const std::string& text) override { return progress_.Advance(text); }

 private:
  ActionLog& log_;
  ProgressDialog& progress_;
};

}  // namespace setup
