// The "Journey" page (a predefined camera journey, or a custom one from a recorded input ".rkp" or
// a statement file ".rvc") and the advanced journey dialog that starts the statement editor.
#pragma once

#include "platform/ui/dialog.h"
#include "setuppage.h"

namespace nimbrelprefs {

class CRAdvJourney : public platform::ui::Dialog {
 public:
  static constexpr int kTemplate = 142;
  enum : int { kFile = 1007, kEditor = 1008, kBrowse = 1009 };
  CRAdvJourney(SaverSetup& setup, QWidget* parent);

  std::string file;

 protected:
  void OnInitDialog() override;

 private:
  void EditorState();
  void Browse();
  void StartEditor();
  SaverSetup& setup_;
};

class CANXJourney : public SavingPage {
 public:
  static constexpr int kTemplate = 131;
  enum : int {
    kCustom = 1005,
    kPredefined = 1006,
    kFile = 1007,
    kBrowse = 1008,
    kAdvanced = 1009,
    kCameras = 1010,
    kRepeat = 1024,
    kHeading = 1033,
  };
  explicit CANXJourney(SaverSetup& setup);
  void Fill() override;

  bool custom = false;  // [TYP] is not "PREDEFINED"
  std::string name;     // [JNA]
  std::string file;     // [JFN]
  std::string heading;  // [JTX]
  int repeat = 0;       // [JRP] is "-1"

 protected:
  void OnSetActive() override;

 private:
  void ApplyEnabling();
  void WorkOutRepeat();
  void Browse();
  void Advanced();
};

}  // namespace nimbrelprefs
