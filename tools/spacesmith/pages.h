// The seven pages of the room wizard. Each holds working copies of a group of room fields, loaded
// by RWRecordToPages before the sheet runs and stored by RWPagesToRecord after Finish; a page
// shows its values whenever it becomes active and reads them back when it is left. Fields that the
// job closes are shown but never read back, so they go back as the record held them.
#pragma once

#include <string>

#include "platform/ui/sheet.h"
#include "recordkit/roomprop.h"
#include "wizard.h"

namespace spacesmith {

// Control ids of the pages.
enum : int {
  kAbout = 1005,
  // name page
  kFolder = 1002,
  kRoomName = 1003,
  kBrowseFolder = 1004,
  kAdvancedFolder = 1078,
  // shape page
  kWalls = 1004,
  kLength = 1007,
  kHeight = 1008,
  kProperties = 1009,
  kDimensions = 1126,
  // texture page: per surface the texture edit, its Browse and its Smart
  kWallTexture = 1029,
  kCeilingTexture = 1022,
  kFloorTexture = 1023,
  kBrowseWall = 1066,
  kBrowseCeiling = 1055,
  kBrowseFloor = 1056,
  kSmartWall = 1021,
  kSmartCeiling = 1014,
  kSmartFloor = 1024,
  kCeilingJoined = 1118,
  kFloorJoined = 1119,
  // sound page
  kBumpSound = 1061,
  kMoveSound = 1059,
  kBackgroundSounds = 1058,
  kSoundDelay = 1070,
  kBrowseBump = 1063,
  kBrowseMove = 1065,
  kBrowseBackground = 1062,
  // door page
  kAddDoor = 1072,
  kDoorStyle = 1073,
  kDoorTexture = 1074,
  kBrowseDoor = 1075,
};

// Door styles (the record's ADT): no door, or the way it opens.
enum : int { kNoDoor = -1, kSlidesUp = 0, kSlidesDown = 1, kSlidesLeft = 2, kSlidesRight = 3 };

// Every text field holds what the record's field holds.
constexpr int kPathLimit = 260;
constexpr int kRoomNameLimit = 64;
constexpr int kIconIndexLimit = 16;

class CRWHead : public platform::ui::PropertyPage {
 public:
  CRWHead();

 protected:
  void OnSetActive() override;
};

class CRWName : public platform::ui::PropertyPage {
 public:
  CRWName();

  std::string roomName;  // RNA
  std::string folder;    // DNA, special folders by their display names

 protected:
  void OnSetActive() override;
  int OnWizardNext() override { return Leave(); }
  int OnWizardBack() override { return Leave(); }

 private:
  int Leave();
  void Browse();
  void Advanced();
};

class CRWShape : public platform::ui::PropertyPage {
 public:
  CRWShape();

  int walls = 0;                 // NSI
  float length = 0, height = 0;  // LSI, HSI
  // The advanced shape options; without a record the record's own defaults.
  int movement = -1;             // PHY
  float iconGravity = 0;         // XGV, 0.0 or 1.0
  float gravity = 0.1f;          // YGV
  float thirdGravity = 0;        // ZGV, carried
  float maxSpeed = 0.9f;         // TRM
  float friction = 0.75f;        // RST; the dialog shows 1 - friction
  int connection = kNoWallList;  // JEN
  int wallRow = 0;               // JIX
  std::string wallList;          // JWL
  int profiled = 0, multiplier = 1;         // PME, PMT
  float across = 0, up = 0, depth = 0;      // PMX, PMY, PMZ
  // The dimensions.
  int copyToIcons = 0;                      // BON
  std::string worldDims, roomDims, skyDims;  // BWL, BRL, BSL

 protected:
  void OnSetActive() override;

 private:
  void ApplyFieldRule();
  void Properties();
  void Dimensions();
};

// One surface on the texture page: its texture file, icon index text and texture options, as they
// start without a record (the tilings and the transparent colour as the record's defaults).
struct SurfaceTexture {
  std::string texture, iconIndex;
  int tileAcross = 1;
  CRoomProp::Surface options{.decalOrLight = 0,
                             .streamInterface = 0,
                             .streamChannel = -1,
                             .sampled = 0,
                             .sampledType = -1,
                             .sampledDirection = 0.0f,
                             .sampledDelay = 0,
                             .sampledDistance = 0.0f,
                             .sampledWidth = 1.0f,
                             .sampledHeight = 1.0f,
                             .tileDown = 1,
                             .transparency = 0,
                             .transparentColor = 0};
};

class CRWTexture : public platform::ui::PropertyPage {
 public:
  CRWTexture();

  enum Which { kWall, kCeiling, kFloor };
  SurfaceTexture surfaces[3];
  int sky = -1;          // SKY
  int ceilingJoin = -1;  // CJG: -1 or 0 not applicable, 1 not visible, 2 visible
  int floorJoin = -1;    // FJG
  int worldLight = -1;   // WAD, handed to the texture options

 protected:
  void OnSetActive() override;
  int OnWizardNext() override;
  int OnWizardBack() override { return UpdateData(true) ? 0 : -1; }

 private:
  void ApplyFieldRule();
  void Browse(Which which);
  void Smart(Which which);
};

class CRWSound : public platform::ui::PropertyPage {
 public:
  CRWSound();

  std::string bump, move, background;  // HSN, USN, BSN
  int delay = 0;                       // DSN

 protected:
  void OnSetActive() override;

 private:
  void Browse(int edit);
};

class CRWDoor : public platform::ui::PropertyPage {
 public:
  CRWDoor();

  int style = 0;               // ADT
  std::string texture;         // DTX
  std::string statementFile;   // DVA, composed from the style

 protected:
  void OnSetActive() override;
  int OnWizardNext() override { return Leave(); }
  int OnWizardBack() override { return Leave(); }

 private:
  int Leave();
  void ShowStyle(int s);
  void ComposeStatementFile(int row);
  int SelectedStyle() const;
  void ToggleDoor();
  void Browse();
  int adding_ = 0;
};

class CRWCreate : public platform::ui::PropertyPage {
 public:
  CRWCreate();

 protected:
  void OnSetActive() override;
};

// The door statement file of a style row, in the media folder; "" without a media folder.
std::string DoorStatementFile(int row);

}  // namespace spacesmith
