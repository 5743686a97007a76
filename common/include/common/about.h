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

// The Help command: when the install's help file can be named, opens the online help page.
// False when it could not be named or opened.
bool OpenOnlineHelp(QWidget* parent);

// The online help page.
extern const char* const kOnlineHelpAddress;

}  // namespace common
