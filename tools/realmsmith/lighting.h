// The lighting page of the world wizard and its two dialogs: the sun or moon and the ambient light
// (with the sun's place on CRMultiControl), and fog. Colours are 0x00BBGGRR as the record has them.
#pragma once

#include <cstdint>

#include "platform/ui/dialog.h"
#include "platform/ui/sheet.h"

namespace realmsmith {

class CRMultiControl;

// "Setup lighting [page 6a]".
class CRWSetupLight : public platform::ui::Dialog {
 public:
  explicit CRWSetupLight(QWidget* parent = nullptr);

  enum : int {
    kTemplate = 169,
    kSunOn = 1024,
    kSunColour = 1033,
    kSunSwatch = 1034,
    kInverted = 1043,
    kAmbientOn = 1028,
    kAmbientColour = 1036,
    kAmbientSwatch = 1037,
    kPlace = 1038,
  };

  int sunOn = 0, inverted = 0, ambientOn = 0;
  uint32_t sunColour = 0, ambientColour = 0;
  float leftRight = 0.0f, upDown = 0.0f;  // WLL, WLU: changed on OK only when the dot was dragged

  CRMultiControl* Place() const;

 protected:
  void OnInitDialog() override;
  void OnOK() override;

 private:
  void ApplyEnabling();
  void PaintSwatches();
  void ChooseInto(uint32_t& colour);
};

// "Setup fog [page 6b]".
class CRWSetupFog : public platform::ui::Dialog {
 public:
  explicit CRWSetupFog(QWidget* parent = nullptr);

  enum : int { kTemplate = 170, kColour = 1039, kSwatch = 1040, kStart = 1031, kEnd = 1033 };
  static constexpr float kFarthest = 1000.0f;

  uint32_t colour = 0;
  float start = 0.0f, end = 0.0f;

 protected:
  void OnInitDialog() override;
  void OnOK() override;
};

// Page 6: dynamic lighting, fog, wire frame and the background, with the dialogs above.
class CRWLighting : public platform::ui::PropertyPage {
 public:
  CRWLighting();

  enum : int {
    kTemplate = 168,
    kDynamic = 1021,
    kFog = 1022,
    kWireFrame = 1044,
    kSetupLighting = 1019,
    kSetupFog = 1020,
    kBackground = 1041,
    kBackgroundSwatch = 1042,
  };

  // The world's lighting fields, by their tags.
  int dynamic = 0;        // WLT
  int mobile = -1;        // WLM, carried unchanged
  int sunOn = -1;         // LON
  int wireFrame = 0;      // WIR
  uint32_t sunColour = 0;  // LCL
  float upDown = 0.0f;    // WLU
  float leftRight = 0.0f;  // WLL
  float sign = 1.0f;      // WLF: 1.0, or -1.0 inverted
  int ambientOn = 1;      // LSH
  uint32_t ambientColour = 0;  // LUM
  int fogOn = 0;          // FGA
  uint32_t fogColour = 0;  // FGC
  float fogStart = 0.0f;  // FGD
  float fogAttenuation = 0.0f;  // FGN, carried unchanged
  float fogEnd = 0.0f;    // FGF
  uint32_t background = 0;  // WBG

 protected:
  void OnSetActive() override;
  bool OnKillActive() override;

 private:
  void ApplyEnabling();
  void PaintSwatch();
  void SetupLighting();
  void SetupFog();
  int dynamicCheck_ = 0, fogCheck_ = 0, wireCheck_ = 0;
};

}  // namespace realmsmith
