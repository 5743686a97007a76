// tippad: the hint-sheet editor. One dialog edits the texts of an information sheet (".ifs"),
// above all the hints "tipwindows.ifs" in the install's bin: load the sheet, take an entry into
// the edit fields, replace its text, save the sheet. Takes no argument.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

class CTalvoInfo;

namespace tippad {

// What the sheet reader keeps of an entry's text, in bytes: the text field takes no more.
inline constexpr int kTextLimit = 128;

// Dialog 102.
class TipPadDialog : public platform::ui::Dialog {
 public:
  enum : int {
    kList = 1000,
    kFileName = 1001,
    kText = 1002,
    kBrowse = 1004,
    kIndex = 1007,
    kLoad = 1008,
    kEdit = 1009,
    kSave = 1010,
    kReplace = 1011,
  };

  explicit TipPadDialog(QWidget* parent = nullptr);
  ~TipPadDialog() override;

  std::string fileName;  // edit 1001
  int index = 0;         // edit 1007: the id of the entry being edited
  std::string text;      // edit 1002

 protected:
  void OnInitDialog() override;

 private:
  void Browse();
  void Load();
  void EditSelected();
  void Replace();
  void Save();
  void Refill();
  // Steps the catalogue to the entry at position; false when it has fewer entries.
  bool StepTo(int position);

  std::unique_ptr<CTalvoInfo> catalogue_;
  std::vector<unsigned int> ids_;  // the entries' ids in catalogue order, as listed
};

// Runs the dialog; returns the exit code (0).
int Run();

}  // namespace tippad
