// Driving dialogs without a display, as a user would, by control id: for tests and tools. Every
// window opens on Qt's off-screen platform; nothing here waits on a clock.
//
//   OffscreenApplication();
//   TestSeams seams;                       // message boxes, file and colour choosers, launcher
//   ScriptedRuns runs;                     // each modal Run() meets the next script
//   runs.Then([](Driver& d) { d.Type(1000, "clip"); d.Click(IDOK); });
//   int result = RunMyProgram(...);        // code that calls Dialog::Run or PropertySheet::Run
//
// or, for one dialog: dialog.Open(); Driver d(dialog); d.Click(1010); ...
#pragma once

#include <QApplication>
#include <QLabel>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/seams.h"
#include "platform/ui/sheet.h"

namespace platform::ui {

// The process's application object, made on first use on the off-screen platform (unless
// QT_QPA_PLATFORM names another).
QApplication& OffscreenApplication();

// Runs look on the next modal window that shows (a Qt box or chooser as well as a Dialog), inside
// the call that opened it.
void OnceModalShown(std::function<void(QWidget&)> look);

// Whether the label draws its text as rich text (markup read, not shown as written).
bool DrawnAsRichText(const QLabel& label);

class Driver {
 public:
  explicit Driver(QWidget& window) : window_(window) {}

  QWidget& Window() const { return window_; }
  Dialog* AsDialog() const { return dynamic_cast<Dialog*>(&window_); }
  PropertySheet* AsSheet() const { return dynamic_cast<PropertySheet*>(&window_); }
  std::string Title() const;
  bool IsOpen() const;

  // The control of id: on a sheet, the active page's before the sheet's own buttons.
  QWidget* Find(int id) const;

  // The user's actions; each is false (and does nothing) when the control is missing, disabled or
  // hidden, or cannot take the action (a read-only edit cannot be typed into).
  bool Type(int id, std::string_view text);  // replaces the text
  bool Click(int id);                        // a button, check box or radio
  bool Select(int id, int index);            // a list's or combo box's row
  bool DoubleClick(int id, int index);       // a list's row
  bool Slide(int id, int pos);               // a slider
  bool SelectPage(int index);                // a sheet's tab

  // What the user sees.
  std::string Text(int id) const;
  bool Checked(int id) const;
  bool Enabled(int id) const;
  bool Shown(int id) const;
  int CurSel(int id) const;
  int Count(int id) const;
  std::string ItemText(int id, int index) const;

  // One tick of a dialog's timer; false when the timer is not set.
  bool Tick(int timerId);
  // Handles what is posted (a posted close, say).
  void Settle();

 private:
  ControlSet* SetOf(int id) const;
  QWidget& window_;
};

// While it lives, every modal run of a Dialog or a PropertySheet is handed to the next script once
// it shows, and the dialogs' timers tick only when a Driver ticks them (Driver::Tick), never by the
// clock. A run without a script left, and a window that its script leaves open, is cancelled and
// noted, so a test never hangs.
class ScriptedRuns {
 public:
  using Script = std::function<void(Driver&)>;
  ScriptedRuns();
  ~ScriptedRuns();
  ScriptedRuns(const ScriptedRuns&) = delete;
  ScriptedRuns& operator=(const ScriptedRuns&) = delete;

  ScriptedRuns& Then(Script script);
  size_t Left() const { return scripts_.size(); }
  const std::vector<std::string>& Unscripted() const { return unscripted_; }
  const std::vector<std::string>& LeftOpen() const { return leftOpen_; }

 private:
  void Drive(QDialog& window);
  std::deque<Script> scripts_;
  std::vector<std::string> unscripted_;
  std::vector<std::string> leftOpen_;
  std::function<void(QDialog&)> previous_;
  bool timersByHandBefore_ = false;
};

// Message boxes answered from a script; each one shown is recorded. Without a scripted answer the
// first button of the box answers (OK, Yes, Abort or Retry; the first of a box's own buttons).
class ScriptedPrompter : public Prompter {
 public:
  struct Shown {
    std::string title;
    std::string text;
    unsigned style;
    QWidget* parent = nullptr;       // the window the box stands over
    std::vector<BoxButton> buttons;  // a box's own buttons (Ask); none for Message's
  };
  ScriptedPrompter& Answer(int id) {
    answers.push_back(id);
    return *this;
  }
  int Message(QWidget* parent, const std::string& title, const std::string& text, unsigned style) override;
  int Ask(QWidget* parent, const std::string& title, const std::string& text, unsigned icon,
          const std::vector<BoxButton>& buttons) override;
  bool ReachesUser() const override { return reachesUser; }
  std::deque<int> answers;
  std::vector<Shown> shown;
  bool reachesUser = true;  // false: as on a platform without a display
};

// File choices from a script (nothing: the user cancelled); each request is recorded.
class ScriptedFiles : public FileChooser {
 public:
  ScriptedFiles& Answer(std::optional<std::string> path) {
    answers.push_back(std::move(path));
    return *this;
  }
  std::optional<std::string> Choose(QWidget* parent, const FileRequest& request) override;
  std::deque<std::optional<std::string>> answers;
  std::vector<FileRequest> asked;
};

class ScriptedColours : public ColourChooser {
 public:
  std::optional<uint32_t> Choose(QWidget* parent, uint32_t initial) override;
  std::deque<std::optional<uint32_t>> answers;
  std::vector<uint32_t> asked;
};

// Starts nothing: records what would have been started or opened.
class RecordingLauncher : public Launcher {
 public:
  struct Started {
    std::string program;
    std::vector<std::string> args;
    std::string folder;
  };
  bool Start(const std::string& program, const std::vector<std::string>& args, const std::string& folder) override;
  bool Open(const std::string& target) override;
  std::vector<Started> started;
  std::vector<std::string> opened;
  bool succeed = true;
};

// All four scripted seams, in place for the object's lifetime.
class TestSeams {
 public:
  ScriptedPrompter prompter;
  ScriptedFiles files;
  ScriptedColours colours;
  RecordingLauncher launcher;

 private:
  ScopedSeams scope_{Seams{&prompter, &files, &colours, &launcher}};
};

}  // namespace platform::ui
