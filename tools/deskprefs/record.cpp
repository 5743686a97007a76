#include "record.h"

#include <array>

#include "actions.h"
#include "corekit/registry.h"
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

template <class Setter>
bool ApplyFlag(const std::optional<bool>& flag, Setter set) {
  return !flag || set(*flag ? 1u : 0u);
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
  return !Record().desktopWorld || RSSetUserDesktop(StoredWorldName(*Record().desktopWorld).c_str());
}

void ApplyStartAutomatically() {
  const std::optional<bool>& on = Record().startAutomatically;
  if (!on) return;
  char link[1024] = "";
  if (*on) {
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
  const std::optional<bool>& on = Record().screensaver;
  if (!on) return;
  if (*on) {
    if (!RSIsScreensaverInstalled()) InstallScreensaver();
  } else if (RSIsScreensaverInstalled()) {
    RSUnInstallScreensaver();
    const std::string saver = SaverFile();
    if (!saver.empty()) ChangeInstallList(saver, ListKind::File, ListOwner::Product, ListChange::Drop);
  }
}

bool ApplyAll() {
  const SettingsRecord& r = Record();
  if (!ApplyDesktopWorld()) return false;
  ApplyStartAutomatically();
  ApplyScreensaver();
  // Each value stops the rest when it is not stored: the store that refused it would refuse (or
  // keep the user waiting for) every other one too.
  return ApplyFlag(r.hints, RUSetRegHintNumber) && ApplyFlag(r.hardware, RUSetRegUseHardware) &&
         ApplyFlag(r.autosave, RUSetRegAutosave) && ApplyFlag(r.ignorePlugins, RUSetRegDisablePlugins) &&
         ApplyFlag(r.wallpaper, RUSetRegAutoWallPaper) && ApplyFlag(r.background, RUSetRegBackgroundRunning) &&
         ApplyFlag(r.ignoreDisplayChange, RUSetRegDisableDisplayChange) &&
         (!r.resolution || RUSetRegResolution(*r.resolution)) &&
         (!r.skyResolution || RUSetRegSkyResolution(*r.skyResolution)) &&
         (!r.renderSize ||
          (RUSetRegRenderWidth(r.renderSize->first) && RUSetRegRenderHeight(r.renderSize->second))) &&
         (!r.mainTimer || RUSetRegMainTimer(static_cast<unsigned>(*r.mainTimer))) &&
         (!r.travelDistance || RUSetRegTravelDistance(static_cast<unsigned>(*r.travelDistance))) &&
         (!r.graphicsLibrary || RUSetRegGraphics(r.graphicsLibrary->c_str()));
}

}  // namespace deskprefs
