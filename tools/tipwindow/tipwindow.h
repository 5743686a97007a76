// tipwindow: the hints and tips of the desktop, one sheet of "tipwindows.ifs" (in the install's
// bin folder) per start. The user setting "HintNumber" names the next sheet to show; 0 means that
// hints are off.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

class CTalvoInfo;

namespace tipwindow {

// The hints dialog (dialog 102).
class TipDialog : public platform::ui::Dialog {
 public:
  explicit TipDialog(unsigned int hint, QWidget* parent = nullptr);
  ~TipDialog() override;

  int showEachTime = 1;  // check box 1004
  // The identifier of the sheet after the one on show (the first after the last); 0 when no
  // sheet is loaded.
  unsigned int NextHint();

 protected:
  void OnInitDialog() override;
  void OnCancel() override;  // Close: the box's state counts

 private:
  void ShowCurrent();
  void ShowMessage(int number);
  void Next();
  void Previous();

  unsigned int hint_;
  std::unique_ptr<CTalvoInfo> catalogue_;
};

// args: the program's arguments after its name ("lumbrixview" or none). Returns 0.
int Run(const std::vector<std::string>& args);

}  // namespace tipwindow
