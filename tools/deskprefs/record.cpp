#include "record.h"

#include <array>

#include "actions.h"
#include "corekit/registry.h"
#include "desktopcontrol.h"
#include "envkit/installdirs.h"
#include "envkit/saversettings.h"
#include "envkit/shortcuts.h"

namespace deskprefs {

namespace {

struct LogicalDesktop {
  const char* shown;
  const char* stored;
};
constexpr std::array<LogicalDesktop, 4> kLogicalDesktops{{
    {"Logical Desktop", "_desktop_"},
    {"Printers", "_printers_"},
    {"Control Panel", "_control_panel_"},
    {"Empty Room", "_blank_"},
}};

// Stores a set value and takes it out of the record once stored; true when nothing was left to
// store.
template <class T, class Store>
bool ApplyOnce(std::optional<T>& value, Store store) {
  if (!value || !store(*value)) return !value;
  value.reset();
  return true;
}

template <class Setter>
bool ApplyFlag(std::optional<bool>& flag, Setter set) {
  return ApplyOnce(flag, [&](bool on) { return set(on ? 1u : 0u) != 0; });
}

// A flag the running desktop follows (name: its value's): once the user's choice is stored, the
// desktop follows it, also where it kept to a change of its own that the store could not take.
template <class Setter>
bool ApplyFollowedFlag(std::optional<bool>& flag, Setter set, const char* name) {
  const bool chosen = flag.has_value();
  if (!ApplyFlag(flag, set)) return false;
  if (chosen) EndDesktopHold(name);
  return true;
}

}  // namespace

SettingsRecord& Record() {
  static SettingsRecord record;
  return record;
}

void ResetRecord() { Record() = SettingsRecord{}; }

std::string StoredWorldName(const std::string& shown) {
  for (const LogicalDesktop& d : kLogicalDesktops)
    if (shown == d.shown) return d.stored;
  return shown;
}

std::string ShownWorldName(const std::string& stored) {
  for (const LogicalDesktop& d : kLogicalDesktops)
    if (stored == d.stored) return d.shown;
  return stored;
}

bool IsLogicalDesktop(const std::string& shown) {
  for (const LogicalDesktop& d : kLogicalDesktops)
    if (shown == d.shown) return true;
  return false;
}

bool ApplyDesktopWorld() {
  return ApplyOnce(Record().desktopWorld,
                   [](const std::string& shown) { return RSSetUserDesktop(StoredWorldName(shown).c_str()) != 0; });
}

void ApplyStartAutomatically() {
  std::optional<bool>& wanted = Record().startAutomatically;
  if (!wanted) return;
  const bool on = *wanted;
  wanted.reset();
  char link[1024] = "";
  if (on) {
    if (RSIsShortcutInStartUp(nullptr)) return;
    if (RSAddShortcutToStartUp(nullptr) && RSGetShortcutFile(nullptr, link))
      ChangeInstallList(link, ListKind::File, ListOwner::Product, ListChange::Add);
  } else if (RSIsShortcutInStartUp(nullptr)) {
    RSGetShortcutFile(nullptr, link);
    RSDeleteShortcutFromStartUp(nullptr);
    if (link[0]) ChangeInstallList(link, ListKind::File, ListOwner::Product, ListChange::Drop);
  }
}

void ApplyScreensaver() {
  std::optional<bool>& wanted = Record().screensaver;
  if (!wanted) return;
  const bool on = *wanted;
  wanted.reset();
  if (on) {
    if (!RSIsScreensaverInstalled()) InstallScreensaver();
  } else if (RSIsScreensaverInstalled()) {
    RSUnInstallScreensaver();
    const std::string saver = SaverFile();
    if (!saver.empty()) ChangeInstallList(saver, ListKind::File, ListOwner::Product, ListChange::Drop);
  }
}

bool ApplyAll() {
  SettingsRecord& r = Record();
  if (!ApplyDesktopWorld()) return false;
  ApplyStartAutomatically();
  ApplyScreensaver();
  const auto number = [](int (*set)(int)) { return [set](int value) { return set(value) != 0; }; };
  const auto count = [](int (*set)(unsigned)) {
    return [set](int value) { return set(static_cast<unsigned>(value)) != 0; };
  };
  // Each value stops the rest when it is not stored: the store that refused it would refuse (or
  // keep the user waiting for) every other one too.
  return ApplyFlag(r.hints, RUSetRegHintNumber) && ApplyFlag(r.hardware, RUSetRegUseHardware) &&
         ApplyFollowedFlag(r.autosave, RUSetRegAutosave, "Autosave") &&
         ApplyFlag(r.ignorePlugins, RUSetRegDisablePlugins) && ApplyFlag(r.wallpaper, RUSetRegAutoWallPaper) &&
         ApplyFollowedFlag(r.background, RUSetRegBackgroundRunning, "Background") &&
         ApplyFlag(r.ignoreDisplayChange, RUSetRegDisableDisplayChange) &&
         ApplyOnce(r.resolution, number(RUSetRegResolution)) &&
         ApplyOnce(r.skyResolution, number(RUSetRegSkyResolution)) &&
         ApplyOnce(r.renderSize,
                   [](const std::pair<int, int>& size) {
                     return RUSetRegRenderWidth(size.first) && RUSetRegRenderHeight(size.second);
                   }) &&
         ApplyOnce(r.mainTimer, count(RUSetRegMainTimer)) &&
         ApplyOnce(r.travelDistance, count(RUSetRegTravelDistance)) &&
         ApplyOnce(r.graphicsLibrary, [](const std::string& library) { return RUSetRegGraphics(library.c_str()) != 0; });
}

std::vector<std::string> ChangesTheDesktopReadsAtItsEnd() {
  std::vector<std::string> changes;
  if (Record().autosave) changes.emplace_back("Autosave");
  if (Record().wallpaper) changes.emplace_back("the view as wallpaper");
  return changes;
}

}  // namespace deskprefs
