// The dialog behind CRBrowse: the places, the folder's files, the name and the filters, and panel
// 140 with the preview window, its buttons, message, note and zoom.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "common/browse.h"
#include "platform/ui/dialog.h"

class CRBmpWnd;

namespace common {

class BrowseDialog : public platform::ui::Dialog {
  Q_OBJECT

 public:
  BrowseDialog(CRBrowse::Settings& settings, QWidget* parent);
  ~BrowseDialog() override;
  const std::string& Chosen() const { return chosen_; }

 protected:
  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnTimer(int id) override;

 private:
  // The preview of a selection (the full path; empty: none).
  void OnFileNameChange(const std::string& path);
  int Preview(const std::string& path, std::string& message);
  int ShowPicture(const std::string& path, std::string& message);
  int ShowIcon(const std::string& path, std::string& message);
  bool MakeTools(std::string& message);
  void ShowGreyIfIdle();
  void ResetSlider();
  void SetButtons(int kind);
  void PlaySound();
  void StopSoundList();

  // The folder and its listing.
  void GoTo(const std::string& folder);
  void Refill();
  std::string Patterns() const;
  void OnListChange();
  void OnListOpen();

  CRBrowse::Settings& settings_;
  CRBmpWnd* preview_ = nullptr;
  std::string folder_;
  std::string patternOverride_;     // a pattern typed or given with the file name
  std::vector<std::string> rows_;   // full path of each row of the file list
  std::vector<std::string> places_;
  std::string current_;             // the selection last previewed
  std::string soundFile_;           // the last sound or sound list selected
  std::deque<std::string> soundQueue_;
  std::string chosen_;
};

}  // namespace common
