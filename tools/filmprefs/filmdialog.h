// The film-recording settings dialog (dialog 102): eleven fields of an item record carry the
// settings of an AVI recording of the desktop.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

class CItemProp;

namespace filmprefs {

// The filename base with the ending ".avi" (any case) made sure of, never longer than 259
// characters: a base of 255 characters or more is cut at 255 before the ending.
std::string WithAviEnding(std::string target);

class FilmDialog : public platform::ui::Dialog {
 public:
  explicit FilmDialog(QWidget* parent = nullptr);

  void Load(const CItemProp& record);
  // The values after Start Recording, the filename base with its ending.
  void Store(CItemProp& record) const;

  std::string target;         // [TGT] filename base
  std::string statementFile;  // [RVC]
  int frames = 0;             // [SPT] total length in frames
  int clipFrames = 0;         // [FUN] frames per sub-clip, 0: one clip
  int frameWidth = 0;         // [WTP]
  int frameHeight = 0;        // [TLE]
  int desktopWidth = 0;       // [WAD]
  int desktopHeight = 0;      // [NSI]
  int frameDelay = 0;         // [RLO] milliseconds, 0: as fast as possible
  int promptCodec = 0;        // [DOM] carried only: the box is disabled
  int background = 0;         // [RSI]

 protected:
  void OnInitDialog() override;

 private:
  void BrowseTarget();
  void BrowseStatementFile();
};

}  // namespace filmprefs
