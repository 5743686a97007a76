// The dialogs the name and shape pages open: the folders without a path, the advanced shape
// options (movement, speed, friction, joining a listed wall, wall profiling) and the dimensions.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/dialog.h"

namespace spacesmith {

// "Advanced Folders": one of the special folders by its display name.
class CRWFolder : public platform::ui::Dialog {
 public:
  enum : int { kTemplate = 142, kList = 1035 };
  explicit CRWFolder(QWidget* parent = nullptr);

  std::string text;  // in: the folder field; out: the chosen display name

 protected:
  void OnInitDialog() override;
};

class CRShapeExtra : public platform::ui::Dialog {
 public:
  enum : int {
    kTemplate = 158,
    kHelp = 1007,
    kMovement = 1020,
    kConnect = 1079,
    kWallList = 1081,
    kSpeed = 1082,
    kFriction = 1083,
    kMagnitude = 1119,
    kProfiling = 1120,
    kAcross = 1121,
    kUp = 1122,
    kDepth = 1123,
    kMultiplier = 1125,
    kIconGravity = 1131,
  };
  explicit CRShapeExtra(QWidget* parent = nullptr);

  int movement = 0;
  int iconGravity = 0;
  float magnitude = 0, maxSpeed = 0.9f, friction = 0.25f;  // friction: the factor 1 - RST
  int connection = 0;    // JEN
  int wallRow = 0;       // JIX
  std::string wallList;  // JWL
  int profiled = 0, multiplier = 1;
  float across = 0, up = 0, depth = 0;

 protected:
  void OnInitDialog() override;
  void OnOK() override;

 private:
  void ShowWallList();
  void ApplyProfiling();
  int connectCheck_ = 0;
};

// "D-Context": the dimensions the room and its sky are revealed along; the world's are shown only.
class CRWDimen : public platform::ui::Dialog {
 public:
  enum : int { kTemplate = 173, kSky = 1128, kCopy = 1129, kEqual = 1127, kWorld = 1150, kRoom = 1152 };
  explicit CRWDimen(QWidget* parent = nullptr);

  std::string roomDims, worldDims, skyDims;
  int copyToIcons = 0;
};

// The walls a new room may join, from the engine's wall list: the [WAL] value of each line that
// has one, lines with a [SEC] segment and lines over 260 characters skipped. Empty when the path
// is empty or the file cannot be read.
std::vector<std::string> ReadWallList(const std::string& path);

}  // namespace spacesmith
