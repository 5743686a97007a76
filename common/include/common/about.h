// What the programs share beyond their own dialogs: the About box and the online help.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

class QWidget;

namespace common {

// The product's version as README.TXT's headline gives it: "1.0.5 (build 480)".
extern const char* const kVersionText;

// The About box (dialog 100): the program's description and the product's version.
class AboutBox : public platform::ui::Dialog {
 public:
  static constexpr int kVersionField = 1017;

  explicit AboutBox(const std::string& description, QWidget* parent = nullptr);

  std::string version = kVersionText;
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
