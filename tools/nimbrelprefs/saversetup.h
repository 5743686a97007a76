// The one screensaver setup the sheet edits: loaded for the saver's name, shared by every page,
// and saved into the setup file, the world's pointer file and the saver's "UseWorld".
#pragma once

#include <string>

#include "corekit/filelists.h"
#include "corekit/limits.h"
#include "envkit/saversettings.h"

namespace nimbrelprefs {

class SaverSetup {
 public:
  explicit SaverSetup(const std::string& saverName);

  SSSetup record{};
  // The saver's name; the default saver's once the setup is loaded without one.
  char saverName[RU_MAX_PATH + 1] = "";
  // Shortcuts the file browser made, deleted when the program ends.
  CRFileNameList browsed;

  // The saver's current setup (the setup file of its world), with the world's folder token in
  // [WOR] and [JFN] expanded with the setup file's folder.
  void LoadCurrent();
  // Another setup file: defaults first, then the file.
  void LoadFile(const std::string& path);

  // Saves at once: into the record's own path, else beside [WOR] with the setup ending. A failure
  // shows the warning and changes nothing else. After a save the own path names the file the
  // world's pointer names (the user's own copy when the world's folder cannot be written).
  bool Save();
  // Save As: the own path becomes path, then the setup is saved; a path too long to keep is refused
  // with the same warning.
  bool SaveAs(const std::string& path);
  // Pages that take their values on Apply or OK ask for one save, done once all pages have.
  void RequestSave() { saveRequested_ = true; }
  bool SaveIfRequested();

  // The record's own path, when it fits whole.
  bool SetOwnPath(const std::string& path);

 private:
  void ExpandTokens();
  bool saveRequested_ = false;
};

}  // namespace nimbrelprefs
