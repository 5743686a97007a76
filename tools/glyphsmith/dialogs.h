// The dialogs that the icon wizard's pages open: advanced behaviour (and the start of the
// statement editor), advanced shape options, dimension lists and the program-size check. The
// icon-type dialogs are in icontypes.h. Each is made for one use, filled by its caller, run, and
// read back on OK.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

namespace platform::ui {
class ControlSet;
}

namespace glyphsmith {

// The Help button of a dialog opens the online help.
void HelpButton(platform::ui::ControlSet& set, QWidget* parent);

class CIconBehave : public platform::ui::Dialog {
 public:
  explicit CIconBehave(QWidget* parent = nullptr);
  void IBClear() { doorOffered = door = statementsAllowed = 0; }
  // Starts the statement editor on file without waiting; 0 (after a message) when it cannot.
  int IBRunStatementEditor(const std::string& file);

  std::string statementFile;
  int forceReload = 0, pauseInactive = 0;
  int doorOffered = 0, door = 0, statementsAllowed = 0;

 protected:
  void OnInitDialog() override;
};

class CShapeAdv : public platform::ui::Dialog {
 public:
  explicit CShapeAdv(QWidget* parent = nullptr);
  void SAClear();

  int footprint = 1;  // 0 none, 1 coarse, 2 fine
  std::string selectedShape;
  int profiled = 0;
  float profileAcross = 0, profileUp = 0, profileDepth = 0;
  int profileMultiplier = 0;
  int centreOfGravity = 0;

 protected:
  void OnInitDialog() override;

 private:
  void ShowFootprint();
  void EnableProfile();
};

class CIconDimen : public platform::ui::Dialog {
 public:
  explicit CIconDimen(QWidget* parent = nullptr);
  std::string dimensions, roomDimensions, worldDimensions;
};

class CRKestrix : public platform::ui::Dialog {
 public:
  explicit CRKestrix(QWidget* parent = nullptr);
  int sizeCheck = 0;
};

}  // namespace glyphsmith
