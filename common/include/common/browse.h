// CRBrowse: the system's file-open dialog with a preview panel (dialog 140) below the file list.
// The panel previews the selected file by its ending (a picture, an icon, a sound, a 2D stencil,
// a rendered shape, group, sky box or animated texture; CRBmpWnd) and says whether the file is
// "normalized" (reaches its companion files through path tokens) or "local". It also serves as a
// save dialog (BRAllowNewFile).
//
//   CRBrowse browse(parent);
//   browse.BRInitialise();
//   browse.BRSetTitle("Open World");
//   browse.BRAddFilter("Talvo World Files (*.rwq)", "*.rwq");
//   browse.BRSetInitialDir(folder);
//   if (browse.DoModal() == IDOK) browse.BRGetPathName(path);  // path holds 261 characters
//
// The dialog is built on the dialog layer; every control is found by its id (object name), so
// tests drive it off screen. Patterns compare without case, "*.*" also takes names without a dot,
// and names beginning with a dot are not listed.
#pragma once

#include <memory>
#include <string>
#include <vector>

class QWidget;

class CRBrowse {
 public:
  // Controls of the dialog and of its panel 140.
  enum : int {
    kTemplate = 140,
    kPreview = 1030,      // the preview window (CRBmpWnd)
    kPlaySound = 1031,
    kShowStencil = 1032,
    kMessage = 1033,      // the preview's message, at most 256 characters
    kRender = 1034,
    kNote = 1035,         // "This file is normalized." / "This file is local."
    kZoom = 1038,         // slider 1 to 100
    kZoomLabel = 1039,
    kFolder = 1088,       // the folder shown
    kFileList = 1120,     // files and folders of the folder
    kPlaces = 1121,       // home, the user's folders, worlds, media
    kFilter = 1136,       // the filters
    kFileName = 1152,     // the name typed or selected
  };
  static constexpr int kSoundTimer = 62;        // steps a sound list from entry to entry
  static constexpr int kSoundPollMs = 100;
  static constexpr int kMaxSoundEntries = 15;
  static constexpr int kTextSize = 260;          // title, OK text, file name, folder
  static constexpr int kFilterBytes = 260;
  static constexpr int kMaxPath = 259;           // a longer chosen path is refused

  explicit CRBrowse(QWidget* parent = nullptr);
  ~CRBrowse();
  CRBrowse(const CRBrowse&) = delete;
  CRBrowse& operator=(const CRBrowse&) = delete;

  int BRInitialise();
  int BRTerminate() { return 1; }
  int BRSetTitle(const char* title);
  int BRClearFilters();
  // 0, adding nothing, when the filter would fill the 260-byte filter list.
  int BRAddFilter(const char* description, const char* pattern);
  int BRSetFileName(const char* path);  // may end in a pattern: "<folder>/*.*"
  int BRSetInitialDir(const char* folder);
  int BRAllowNewFile();                 // save use: the file need not exist
  int BREnable3D(int on);
  int BRSetOKText(const char* text);

  // Runs the dialog: IDOK when a file was chosen, else IDCANCEL.
  int DoModal();
  // The chosen path into out (261 characters); 0 when none was chosen.
  int BRGetPathName(char* out) const;
  // 0: this browser never adds shortcuts to the user's recently-used files, so there is nothing
  // for the caller to delete.
  int BRGetNewRecentLink(char* out) const;
  int BRIsNormalised() const;

  // What DoModal is given (the dialog reads it).
  struct Settings {
    std::string title;
    std::vector<std::pair<std::string, std::string>> filters;  // description, pattern
    int filterBytes = 0;
    std::string okText, fileName, folder;
    int allowNew = 0, renderMode = 1, zoom = 50, allow3D = 1;
  };
  const Settings& Current() const { return settings_; }

 private:
  QWidget* parent_;
  Settings settings_;
  std::string chosen_;
};
