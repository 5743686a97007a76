// The settings sheet's Options page (the desktop's on/off settings, the controls program and the
// saver's settings program) and Speed page (the main timer, flat out, the travel distance). Each
// shows the stored values until the user changes one; only a change enters the settings record.
#pragma once

#include "sheet.h"

namespace deskprefs {

// The timer slider: position (1 to 100) of an interval, and the interval of a position.
int SliderOfInterval(int milliseconds);
int IntervalOfSlider(int position);

class CRSGen : public SetupPage {
 public:
  enum : int {
    kTemplate = 137,
    kHints = 1009,
    kStartAutomatically = 1003,
    kAutosave = 1022,
    kWallpaper = 1025,
    kBackground = 1023,
    kScreensaver = 1047,
    kIgnoreDisplayChange = 1048,
    kControls = 1027,
    kConfigure = 1028,
  };
  CRSGen();

 protected:
  void OnSetActive() override;

 private:
  struct Box {
    int id;
    int value;
  };
  int& Value(int id);
  // On a desktop whose wallpaper we cannot set, a box says where the picture is kept.
  void TellWhereTheWallpaperGoes();
  Box boxes_[7];
};

class CRSPerform : public SetupPage {
 public:
  enum : int { kTemplate = 145, kFlatOut = 1051, kTimerSlider = 1011, kTravelSlider = 1012, kTimerText = 1034, kSlowText = 1053 };
  CRSPerform();

 protected:
  void OnSetActive() override;

 private:
  void ShowInterval();

  int flatOut_ = 0;
  int interval_ = 0;
  int travel_ = 25;
};

}  // namespace deskprefs
