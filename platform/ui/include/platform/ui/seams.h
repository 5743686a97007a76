// What dialogs ask of the desktop, behind replaceable seams: message boxes, file choosers, the
// colour chooser and starting programs or opening documents. Programs use the Qt ones installed
// by default; tests put scripted ones in place (harness.h) for the length of a test.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ids.h"

class QWidget;

namespace platform::ui {

// A button of a box that says in its own words what it does.
struct BoxButton {
  int id;            // the box's answer when it is pressed
  std::string text;  // its label; "&" before the letter that presses it with Alt
};

class Prompter {
 public:
  virtual ~Prompter() = default;
  // Shows text under title with the buttons and icon of style (MB_...); returns the button's id.
  virtual int Message(QWidget* parent, const std::string& title, const std::string& text,
                      unsigned style) = 0;
  // Shows text under title with the icon of icon (MB_ICON...) and these buttons, the first the
  // default; returns the id of the button pressed. Escape and the window's close button press the
  // button whose id is IDCANCEL, as in every box; a box without one is answered only by a button
  // (they do nothing there). A box closed all the same (a signal's cancel) answers IDCANCEL.
  // A Qt box unless replaced.
  virtual int Ask(QWidget* parent, const std::string& title, const std::string& text, unsigned icon,
                  const std::vector<BoxButton>& buttons);
  // Whether a box shown here reaches someone who can answer it; on a platform that shows no
  // windows (Qt's "offscreen" or "minimal") a box would wait for ever.
  virtual bool ReachesUser() const { return true; }
};

struct FileFilter {
  std::string description;  // "Talvo World Files (*.rwq)"
  std::string patterns;     // "*.rwq", several joined by ';'
};
// "description|patterns|description|patterns||" into filters.
std::vector<FileFilter> ParseFilterString(std::string_view text);

struct FileRequest {
  enum class Mode { Open, Save, Folder };
  Mode mode = Mode::Open;
  std::string title;
  std::vector<FileFilter> filters;
  std::string initial;         // a file or folder to start on
  bool mustExist = false;      // the chosen file must exist (Open)
  bool pathMustExist = true;   // the chosen file's folder must exist
  bool promptCreate = false;   // ask before a new file is named (Save)
  bool promptOverwrite = false;
  std::string note;            // said above the chooser: why it asks (again); "" for nothing
};

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // The chosen path, or nothing when the user cancelled.
  virtual std::optional<std::string> Choose(QWidget* parent, const FileRequest& request) = 0;
};

class ColourChooser {
 public:
  virtual ~ColourChooser() = default;
  // Colours are 0x00BBGGRR. Nothing when the user cancelled.
  virtual std::optional<uint32_t> Choose(QWidget* parent, uint32_t initial) = 0;
};

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts program with args in folder (empty: ours), without waiting.
  virtual bool Start(const std::string& program, const std::vector<std::string>& args,
                     const std::string& folder) = 0;
  // Opens a document, folder or web address with the desktop's default application.
  virtual bool Open(const std::string& target) = 0;
};

struct Seams {
  Prompter* prompter = nullptr;
  FileChooser* files = nullptr;
  ColourChooser* colours = nullptr;
  Launcher* launcher = nullptr;
};

// The seams in use; a member left null in a replacement keeps the Qt one.
const Seams& CurrentSeams();

// Puts replacements in place for its lifetime (they nest).
class ScopedSeams {
 public:
  explicit ScopedSeams(const Seams& replacement);
  ~ScopedSeams();
  ScopedSeams(const ScopedSeams&) = delete;
  ScopedSeams& operator=(const ScopedSeams&) = delete;

 private:
  Seams previous_;
};

// The window that message boxes and choosers asked for without a parent stand over: a program's
// main window while it exists (null: none). A box of its own would be a window apart from the
// program's, below a full-screen main window and counted by Qt as the program's last window.
void SetDefaultOwner(QWidget* window);
QWidget* DefaultOwner();

// Shorthands through the current seams; a null parent is the default owner.
int MessageBox(QWidget* parent, const std::string& text, const std::string& title,
               unsigned style = MB_OK);
// A box with buttons of its own (see Prompter::Ask).
int MessageBox(QWidget* parent, const std::string& text, const std::string& title, unsigned icon,
               const std::vector<BoxButton>& buttons);
// Whether the message boxes in use reach a user (see Prompter::ReachesUser).
bool MessageBoxesReachUser();
std::optional<std::string> ChooseFile(QWidget* parent, const FileRequest& request);
std::optional<uint32_t> ChooseColour(QWidget* parent, uint32_t initial);
bool StartProgram(const std::string& program, const std::vector<std::string>& args,
                  const std::string& folder = {});
bool OpenTarget(const std::string& target);

}  // namespace platform::ui
