// The "Choose" page (the setup file the sheet edits: open another, save under a new name) and the
// "World" page (the world the saver journeys through). Both show the world's picture and open the
// description of the setup or the world.
#pragma once

#include <functional>

#include "setuppage.h"

class CRBmpWnd;

namespace nimbrelprefs {

class CAGeneral : public SavingPage {
 public:
  static constexpr int kTemplate = 129;
  enum : int { kPreview = 1004, kFile = 1025, kOpen = 1026, kSaveAs = 1028, kDescription = 1045 };
  explicit CAGeneral(SaverSetup& setup);

  // Fills every page again from the setup, after a setup file was opened (set by the sheet).
  std::function<void()> refillPages;
  // The setup's own path in the field again (after the sheet saved).
  void ShowOwnPath();

  std::string file;         // the setup-file field
  std::string description;  // "" when there is none
  bool PictureLoaded() const { return pictureLoaded_; }

 protected:
  void OnSetActive() override;

 private:
  void LoadWorldPicture();
  void WorkOutDescription();
  void Open();
  void SaveAs();

  CRBmpWnd* preview_ = nullptr;
  bool firstShowing_ = true;
  bool pictureLoaded_ = false;
};

class CANXWorld : public SavingPage {
 public:
  static constexpr int kTemplate = 130;
  enum : int { kWorld = 1002, kBrowse = 1003, kPreview = 1004, kDescription = 1005, kHeading = 1032 };
  explicit CANXWorld(SaverSetup& setup);
  void Fill() override;

  std::string world;    // [WOR]
  std::string heading;  // [WTX]
  std::string picture, description;
  bool PictureLoaded() const { return pictureLoaded_; }

 protected:
  void OnSetActive() override;

 private:
  void DeriveFiles();
  void DescriptionState();
  void Browse();

  CRBmpWnd* preview_ = nullptr;
  bool firstShowing_ = true;
  bool pictureLoaded_ = false;
};

}  // namespace nimbrelprefs
