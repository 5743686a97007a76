// The "Graphix" page (rendering resolution, display mode, image sizes, render driver, hardware
// acceleration) and the "Options" page (the delay between frames, the world's sounds, the static
// preview). Each change goes straight into the setup; Apply and OK save it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "setuppage.h"

namespace nimbrelprefs {

class CANXGraphix : public SavingPage {
 public:
  static constexpr int kTemplate = 132;
  enum : int {
    kImages = 1014,
    kSky = 1015,
    kDriver = 1016,
    kAcceleration = 1017,
    kHeading = 1035,
    kBackground = 1036,
    kDisplayMode = 1037,
  };
  explicit CANXGraphix(SaverSetup& setup);
  void Fill() override;

  // The screen's colour depth in bits per pixel, and its display modes; replaceable for tests.
  std::function<int(const QWidget&)> colourDepth;
  std::function<std::vector<std::string>()> displayModes;

  std::string driver, images, sky, background, displayMode;  // copies of [GFX] [GTS] [GSS] [GRS] [DMO]
  std::string heading;                                       // [GTX]
  int acceleration = 0;                                      // [GAC] is "YES"

 protected:
  void OnSetActive() override;

 private:
  void FillDrivers();
  void FillDisplayModes();
  template <size_t N>
  void ListChanged(int id, std::string& copy, char (&field)[N]);
};

class CANXOptions : public SavingPage {
 public:
  static constexpr int kTemplate = 133;
  enum : int { kSlider = 1011, kSound = 1018, kStaticPreview = 1024, kDelayLabel = 1034 };
  explicit CANXOptions(SaverSetup& setup);
  void Fill() override;

  int sound = 0;          // on: the world's sounds play
  int staticPreview = 0;  // on: the display settings show the world's picture
  int delay = 50;         // milliseconds between frames, the number [JOC] starts with

 protected:
  void OnSetActive() override;

 private:
  void ShowDelay();
};

}  // namespace nimbrelprefs
