// The normaliser's dialog (102, "Talvo Normalizer"): choose a world or group, Normalize it into the
// target folder through the normaliser's stages, and the log, help, about and Lumbrix buttons.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/dialog.h"

class CRNormBuilder;
class CTheList;

namespace worldpacker {

class PackerDialog : public platform::ui::Dialog {
 public:
  enum : int {
    kFile = 1000,
    kSelectWorld = 1001,
    kSelectGroup = 1004,
    kTarget = 1005,
    kLog = 1009,
    kNormalize = 1010,
    kAbout = 1011,
    kProgress = 1012,  // a QProgressBar
    kLumbrix = 1013,
  };
  // Button states: after start, a run or a refused file; a file chosen; while normalising.
  enum class State { Idle = 1, Chosen = 2, Working = 3 };

  explicit PackerDialog(const std::string& preselected, QWidget* parent = nullptr);
  ~PackerDialog() override;

 protected:
  void OnInitDialog() override;
  void OnCancel() override;

 private:
  enum class FileKind { World, Group };
  void SetButtonState(State state);
  void ChooseFile(FileKind kind);
  void SetTargetFolder(const std::string& chosen);
  void Normalise();
  // The stages of a run; each false after showing its failure.
  bool Load();
  bool Copy(bool* created);
  bool Relativise();
  bool Save();
  void Tell(int title, const std::string& text, bool logged);  // a message box, also in the log
  void StartLumbrix();
  static int Step();
  static int Confirm(const char* path);

  std::string file_;    // edit 1000
  std::string target_;  // edit 1005; "" for none
  std::unique_ptr<CRNormBuilder> builder_;
  CTheList* head_ = nullptr;  // the loaded rooms and items; the builder deletes them
};

}  // namespace worldpacker
