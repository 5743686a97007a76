// The Worlds page: the world the desktop loads when it starts without one (a world file, a folder
// or a logical desktop), its description, and three tools: the normaliser, the uninstaller and the
// presentation-CD builder. What the page shows first is the stored world; a world the user typed
// or chose is checked and taken into the settings record when the page is left.
#pragma once

#include <string>

#include "sheet.h"

namespace deskprefs {

// The world the pages show: the record's, else the user's (logical desktops by their shown names),
// else the standard world of the worlds folder, else the user's desktop folder; "" when none.
std::string ShownWorld();

// The world's description (".txt") or snapshot (".bmp") beside a world file; "" for anything that
// is no ".rwq" world.
std::string WorldCompanion(const std::string& world, const char* ending);

// A world the user may choose: a readable ".rwq" file, a folder, or one of the logical desktops.
bool IsAcceptableWorld(const std::string& text);

class CRSStart : public SetupPage {
 public:
  enum : int {
    kTemplate = 131,
    kWorld = 1002,
    kBrowse = 1005,
    kNormalizer = 1037,
    kDescription = 1050,
    kUninstall = 1038,
    kLumbrix = 1039,
  };
  static constexpr int kMaxWorld = 256;
  CRSStart();

 protected:
  void OnSetActive() override;
  bool OnKillActive() override;

 private:
  void ShowDescription();
  void Browse();
  void OpenDescription();
  void Uninstall();

  std::string world_;
  bool typed_ = false;  // the user changed the world since the page showed it
};

}  // namespace deskprefs
