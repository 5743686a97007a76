// The "Mouse" tab: how the world answers simple mouse motion (after a click on the world) and a
// left drag: not at all, by turning the view, by moving, or by four custom bindings each; and two
// display options of simple mouse motion.
#pragma once

#include "platform/ui/sheet.h"

namespace controlprefs {

class CRMouse : public platform::ui::PropertyPage {
 public:
  static constexpr int kTemplate = 105;
  enum : int { kReset = 1000, kCalibrate = 1045, kCrossHair = 1047, kCentre = 1048 };
  static constexpr int kSimpleRadios = 1029;  // 1029 to 1032 for modes 0 to 3
  static constexpr int kDragRadios = 1033;    // 1033 to 1036
  // Ahead, Back, Right, Left.
  static constexpr int kSimpleLists[4] = {1037, 1038, 1039, 1040};
  static constexpr int kDragLists[4] = {1041, 1042, 1043, 1044};
  static constexpr int kCustom = 3;

  CRMouse();

 protected:
  void OnInitPage() override;
  bool OnApply() override;

 private:
  void ChooseSimple(int mode);
  void ChooseDrag(int mode);
  void ShowModes();
  void SelectDefaults();

  int simple_ = 0;
  int drag_ = 0;
  int crossHair_ = 0;
  int centre_ = 0;
};

}  // namespace controlprefs
