// CRAnimCom: "Sampled animation setup" (dialog 170). Sets the pattern of motion of a sampled
// texture, its starting angle and its stepping distance.
//
//   CRAnimCom anim(parent);
//   anim.ACSetAnimType(type); anim.ACSetDirection(angle); anim.ACSetDistance(step);
//   if (anim.DoModal() == IDOK) { anim.ACGetAnimType(type); ... }
#pragma once

#include "platform/ui/dialog.h"

class CRAnimCom : public platform::ui::Dialog {
 public:
  enum : int {
    kTemplate = 170,
    kType = 1112,       // "Straight line", "Circle", "Figure of eight", "ZigZag", "Squirm"
    kPreview = 1113,    // filled with kPreviewColour
    kDirection = 1114,  // starting angle, 0.0 to 360.0
    kDistance = 1116,   // stepping distance, -1.0 to 1.0
    kSampleWidth = 1117,
    kSampleHeight = 1118,
    kUpdate = 1142,
  };
  static constexpr unsigned kPreviewColour = 0xC0A000;  // 0x00BBGGRR
  static constexpr int kTypeCount = 5;

  explicit CRAnimCom(QWidget* parent = nullptr);

  int ACSetAnimType(int type) { animType_ = type; return 1; }
  int ACSetDirection(float angle) { direction_ = angle; return 1; }
  int ACSetDistance(float step) { distance_ = step; return 1; }
  int ACGetAnimType(int& type) const { type = animType_; return 1; }
  int ACGetDirection(float& angle) const { angle = direction_; return 1; }
  int ACGetDistance(float& step) const { step = distance_; return 1; }

  int DoModal() { return Run(); }

  // The type that a combo row's text stands for (0, "Straight line", for an unknown text).
  static int TypeOfRowText(const std::string& text);

 protected:
  void OnInitDialog() override;
  void OnOK() override;

 private:
  int animType_ = -1;
  float direction_ = 0.0f;
  float distance_ = 0.0f;
};
