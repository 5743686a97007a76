// The gather dialog (dialog 102): a warning that loading may take a minute or two; one second
// after it shows (timer 66), or at once on OK, it lists the folder into the gather file and closes.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

namespace iconharvest {

class GatherDialog : public platform::ui::Dialog {
 public:
  static constexpr int kTimer = 66;
  static constexpr int kDelayMs = 1000;
  static constexpr char kIconFile[] = "folder.ico";  // the dialog's icon (128): it gathers a folder

  GatherDialog(std::string folder, std::string dataFile, int room, QWidget* parent = nullptr);

  bool Ran() const { return ran_; }            // the gathering was run
  bool Complete() const { return complete_; }  // ... and every entry was appended

 protected:
  void OnInitDialog() override;
  void OnOK() override;
  void OnTimer(int id) override;

 private:
  void GatherAndClose();

  std::string folder_;
  std::string dataFile_;
  int room_;
  bool ran_ = false;
  bool complete_ = false;
};

}  // namespace iconharvest
