// The eight pages of the icon wizard. Each holds working copies of a group of item fields, loaded
// by IWRecordToPages before the sheet runs and stored by IWPagesToRecord after Finish; a page
// shows its values whenever it becomes active and reads them back when it is left.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/sheet.h"

namespace glyphsmith {

class CIconIntro : public platform::ui::PropertyPage {
 public:
  CIconIntro();

 protected:
  void OnSetActive() override;
};

// Target: title, target, working folder, the associated icon type and the stream ids.
class CIconFile : public platform::ui::PropertyPage {
 public:
  CIconFile();

  std::string title, target, workingFolder, command;
  std::string listFile, iconType;
  int channel = 0, commandId = 0;  // RSX, RSC
  int sizeCheck = 0;               // VRB

 protected:
  void OnSetActive() override;
  int OnWizardNext() override;

 private:
  void Browse();
  void IconType();
  void Plugin();
  void SizeCheck();
};

class CIconShape : public platform::ui::PropertyPage {
 public:
  CIconShape();

  std::string shapeFile, selectedShape;
  std::string worldDimensions, roomDimensions, dimensions;
  int footprint = 1, centreOfGravity = 0;
  int profiled = 0, profileMultiplier = 1;
  float profileAcross = 0.5f, profileUp = 0.5f, profileDepth = 0.0f;

 protected:
  void OnInitPage() override;
  void OnSetActive() override;
  int OnWizardNext() override { return Leave(); }
  int OnWizardBack() override { return Leave(); }

 private:
  int Leave();
  void Browse();
  void Footprint();
  void Dimensions();
};

class CIconSize : public platform::ui::PropertyPage {
 public:
  CIconSize();

  float scale = 1.0f;  // DSF

 protected:
  void OnSetActive() override;
};

class CIconLight : public platform::ui::PropertyPage {
 public:
  CIconLight();

  int lightOn = 0;                  // LOF
  uint32_t colour = 0;              // LCL, 0x00BBGGRR
  float attenuation = 0, spread = 0;  // LAT, LUM
  int shape = 0, cubeVisible = 0;   // LSH, LCC
  int itemKind = 0;
  std::string note;

 protected:
  void OnSetActive() override;
  int OnWizardNext() override { return Leave(); }
  int OnWizardBack() override { return Leave(); }

 private:
  int Leave();
  void ApplyEnabling();
  void SelectColour();
  uint32_t working_ = 0;
  int lightCheck_ = 0, cubeCheck_ = 0;
};

class CIconText : public platform::ui::PropertyPage {
 public:
  CIconText();

  std::string texture, iconIndex;  // PIF, PIX
  int tileAcross = 1, tileDown = 1;  // TLE, TLV
  int itemKind = 0;
  int sky = -1;  // -1 no ceiling; else 1 shown as sky, 0 not
  int worldLighting = 0;  // WAD, passed on to the texture options only
  int noModulate = 0, stream = 0, streamChannel = 0;  // DOM, RSI, RSN
  int sampled = 0, sampledType = 0, sampledDelay = 0;  // SAA, SAT, SAI
  float sampledDirection = 0, sampledDistance = 0, sampledWidth = 0, sampledHeight = 0;
  int transparency = 0;           // ALP
  uint32_t transparentColour = 0;  // ALC
  int joined = 0;                 // TUV

 protected:
  void OnSetActive() override;

 private:
  void ApplyEnabling();
  void Browse();
  void Smart();
};

class CIconSound : public platform::ui::PropertyPage {
 public:
  CIconSound();

  std::string collision, selection, opening, deletion;  // COS, SES, OPS, XDS
  int doorOffered = 1, door = 0, statementsAllowed = 1;
  std::string statementFile;  // RVC
  int forceReload = 0, pauseInactive = 1;

 protected:
  void OnSetActive() override;

 private:
  void Browse(int edit, const char* title);
  void Behaviour();
};

class CIconCreate : public platform::ui::PropertyPage {
 public:
  CIconCreate();

 protected:
  void OnSetActive() override;
};

}  // namespace glyphsmith
