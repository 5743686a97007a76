// What the programs share beyond their own dialogs: the About box and the online help.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

class QWidget;

namespace common {

// The About box (dialog 100): the program's description, version "1", sub-release "4", build 480.
class AboutBox : public platform::ui::Dialog {
 public:
  explicit AboutBox(const std::string& description, QWidget* parent = nullptr);

  std::string version = "1";
  std::string subRelease = "4";
  int build = 480;
};

// Shows the About box modally.
void ShowAbout(const std::string& description, QWidget* parent);

// The Help command: opens the install's help pages with the desktop's web browser. When they are
// missing or cannot be opened, a box under title says so; false then.
bool OpenHelp(QWidget* parent, const std::string& title = "Talvo Help");

// The box text when opening a text file (a README, a log, a world's description) found no program
// for it on this desktop: says so, and where the file lies.
std::string NoTextViewerText(const std::string& file);

// The maker's online help page.
extern const char* const kOnlineHelpAddress;

}  // namespace common
