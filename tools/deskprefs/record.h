// The settings record: what the user changed on the pages of the set-up program since the sheet
// opened or last applied, one value per setting, each unset until a page stores it. Nothing is
// written while the user works; the sheet applies the record when it is accepted, and unset values
// are left as they are stored, so that a value another program (the desktop's own menu) changed
// meanwhile stands.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace deskprefs {

struct SettingsRecord {
  std::optional<std::string> desktopWorld;  // as the pages show it ("Empty Room", a path)
  std::optional<bool> startAutomatically;   // the desktop's link in the user's autostart folder
  std::optional<bool> screensaver;          // the saver installed for the user
  std::optional<bool> hints;
  std::optional<bool> hardware;
  std::optional<bool> autosave;
  std::optional<bool> ignorePlugins;
  std::optional<bool> wallpaper;
  std::optional<bool> background;
  std::optional<bool> ignoreDisplayChange;
  std::optional<int> resolution;      // imported images: 0 auto, 32 to 1024
  std::optional<int> skyResolution;   // 32 to 1024
  std::optional<std::pair<int, int>> renderSize;
  std::optional<int> mainTimer;       // milliseconds; 0 works flat out
  std::optional<int> travelDistance;  // 1 to 100
  std::optional<std::string> graphicsLibrary;
};

// The process's record; Reset makes every value unset (once per run, before the pages are built).
SettingsRecord& Record();
void ResetRecord();

// Applies every set value in a fixed order: desktop world, start automatically, screensaver, the
// flags, the resolutions, render size, main timer, travel distance, graphics library. Each value
// stored leaves the record: an apply again writes only what the user changed since. False when a
// setting could not be stored; it and the ones after it stay in the record, to be tried again.
bool ApplyAll();
// The single steps the wizard's last page applies (each leaves the record once done);
// ApplyDesktopWorld is false when the world could not be stored.
bool ApplyDesktopWorld();
void ApplyStartAutomatically();
void ApplyScreensaver();

// The labels of the changes not yet applied that a running desktop reads as it stops (autosave,
// the wallpaper): stopping it first would end it on the values stored before.
std::vector<std::string> ChangesTheDesktopReadsAtItsEnd();

// The logical desktops by the names the pages show and the names the user's setting stores
// ("Empty Room" is "_blank_"); any other text is a world file or folder and maps to itself.
std::string StoredWorldName(const std::string& shown);
std::string ShownWorldName(const std::string& stored);
// True for exactly one of the four shown names of the logical desktops.
bool IsLogicalDesktop(const std::string& shown);

}  // namespace deskprefs
