// The disc builder's dialog (102): the world, project, icon, title, window, render library and
// permissions of a presentation disc; saving and opening the project, creating the disc's content,
// and starting the normaliser and the hint editor.
#pragma once

#include <string>

#include "platform/ui/dialog.h"
#include "projectdefaults.h"
#include "recordkit/rmufile.h"

namespace lumbrixmaker {

class MakerDialog : public platform::ui::Dialog {
 public:
  enum : int {
    kAbout = 3,
    kWorld = 1000,
    kChooseWorld = 1001,
    kCreate = 1003,
    kSpecify = 1004,
    kLeft = 1005,
    kTop = 1006,
    kRight = 1007,
    kBottom = 1008,
    kFullScreen = 1009,
    kChooseIcon = 1011,
    kTitle = 1012,
    kIcon = 1013,
    kOpenProject = 1014,
    kProject = 1015,
    kSaveProject = 1016,
    kNormalizer = 1017,
    kEditHints = 1018,
    kGraphics = 1019,
    kAllowEdit = 1020,
    kAllowSave = 1021,
    kAllowNewWorld = 1022,
    kStartupHints = 1023,
    kSimpleMouse = 1026,
    kDragMouse = 1027,
  };

  explicit MakerDialog(QWidget* parent = nullptr);

  // Dialog state, exchanged with the controls.
  std::string worldPath, projectPath, iconPath, title;
  int left = newproject::kLeft, top = newproject::kTop, right = newproject::kRight, bottom = newproject::kBottom;
  int rectangleChoice = 0;  // 0: full screen (1009), 1: the rectangle (1004)
  int allowEdit = newproject::kAllowEdit, allowSave = newproject::kAllowSave,
      allowNewWorld = newproject::kAllowNewWorld, startupHints = newproject::kStartupHints,
      simpleMouse = newproject::kSimpleMouse, dragMouse = newproject::kDragMouse;

  // The project kept for the whole run.
  const RMUProject& Project() const { return project_; }

 protected:
  void OnInitDialog() override;

 private:
  void ChooseWorld();
  void ChooseIcon();
  void OpenProject();
  bool SaveProject();
  std::string ProjectFile() const;  // the project path, else the world's with ".rmu"
  void CreateContent();
  void ShowRectangleChoice();
  void StoreCheck(int id, int& field);
  void StartProgram(const char* name, const char* missing);

  RMUProject project_;
};

// The help dialog (142, "Lumbrix Help"): the steps and a link to the online manual.
class MakerHelp : public platform::ui::Dialog {
 public:
  enum : int { kLink = 1027 };
  explicit MakerHelp(QWidget* parent = nullptr);
};

// The address of the online manual that the help dialog links to.
extern const char* const kManualAddress;

}  // namespace lumbrixmaker
