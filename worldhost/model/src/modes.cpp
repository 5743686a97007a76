// Modes, options and presets that the host's menus switch, and the cursor of the current mode.
#include "worldhost/modes.h"

#include <string>

#include "corekit/errorids.h"
#include "corekit/registry.h"
#include "corekit/sound.h"
#include "engine.h"
#include "linkbox/linkbox.h"
#include "platform/sys/clock.h"
#include "platform/sys/settings.h"
#include "report.h"
#include "texts.h"
#include "viewkit/viewkit.h"
#include "worldhost/display.h"
#include "worldhost/world.h"

namespace {

// Cursor kinds: derived from the modes (0), or named by the pointer actions.
enum {
  kKindDerive = 0,
  kKindWalk = 1,
  kKindTarget = 2,
  kKindExtruder = 3,
  kKindCompose = 4,
  kKindNormal = 5,
  kKindSelecting = 6,
  kKindLaunching = 7,
  kKindPointer8 = 8,
  kKindPointer9 = 9,
  kKindRecordInput = 10,
  kKindRecordFilm = 11
};

int KindFromModes() {
  const CRWorld* world = WHState().world;
  if (!world) return kKindWalk;
  if (world->WOIsActionMode(RAP_MODE_EXTRUDER)) return kKindExtruder;
  if (world->WOIsActionMode(RAP_MODE_COMPOSE)) return kKindCompose;
  if (world->WOIsActionMode(RAP_MODE_RECORD_INPUT)) return kKindRecordInput;
  if (world->WOIsActionMode(RAP_MODE_RECORD_FILM)) return kKindRecordFilm;
  if (world->WOIsInputTarget(RAP_MODE_TARGET_SELECTED)) return kKindTarget;
  if (world->WOIsInputTarget(RAP_MODE_TARGET_USER)) return kKindWalk;
  if (world->WOIsActionMode(RAP_MODE_NORMAL)) return kKindNormal;
  return kKindWalk;
}

int CursorForKind(int kind, bool design, bool presentation) {
  switch (kind) {
    case kKindWalk:
    case kKindNormal:
      return presentation ? RH_CURSOR_LUMBRIX : design ? RH_CURSOR_DESIGN : RH_CURSOR_ARROW;
    case kKindTarget: return design ? RH_CURSOR_DESTRACKING : RH_CURSOR_TRACKING;
    case kKindExtruder: return RH_CURSOR_EXTRUDER;
    case kKindCompose: return RH_CURSOR_COMPOSE;
    case kKindSelecting: return design ? RH_CURSOR_SELECT : RH_CURSOR_CROSS;
    case kKindLaunching: return design ? RH_CURSOR_DESLAUNCH : RH_CURSOR_LAUNCH;
    case kKindPointer8: return design ? RH_CURSOR_CROSS : RH_CURSOR_NONE;
    case kKindPointer9: return RH_CURSOR_CROSS;
    case kKindRecordInput:
    case kKindRecordFilm: return RH_CURSOR_RECORDER;
    default: return RH_CURSOR_ERROR1;
  }
}

bool InDesignMode() { return WHState().display && WHState().display->RDIsDesignMode(); }

// Leaving the extruder gives input back to whom it drove before.
void LeaveExtruder(CRWorld& world) {
  if (world.WOIsActionMode(RAP_MODE_EXTRUDER)) world.WOSetInputTarget(WHState().lastInputTarget);
}

int SetMode(CRWorld& world, int mode) {
  switch (mode) {
    case RAP_MODE_TARGET_USER:
    case RAP_MODE_TARGET_SELECTED:
      WHState().lastInputTarget = mode;
      return world.WOSetInputTarget(mode) ? 1 : 2;
    case RAP_MODE_NORMAL:
      world.WOClearSelection();  // nothing selected is no failure
      LeaveExtruder(world);
      return world.WOSetActionMode(mode) ? 1 : 2;
    case RAP_MODE_EXTRUDER:
      if (!InDesignMode()) return 2;
      return world.WOSetActionMode(mode) ? 1 : 2;
    case RAP_MODE_COMPOSE:
      if (!InDesignMode()) return 2;
      world.WOClearSelection();
      LeaveExtruder(world);
      return world.WOSetActionMode(mode) ? 1 : 2;
    case RAP_MODE_RECORD_INPUT:
    case RAP_MODE_RECORD_FILM:
      return world.WOSetActionMode(mode) ? 1 : 2;
    case RAP_MODE_DRIVER_DESIGN_ON:
    case RAP_MODE_DRIVER_DESIGN_OFF:
      if (!WHHasDriver()) return 2;
      return WHDriver().VVSetDesignMode(mode == RAP_MODE_DRIVER_DESIGN_ON ? 1 : 0) ? 1 : 2;
    default:
      return 2;
  }
}

constexpr int kTypeShown = 2;

// A flag of the user's settings that the desktop follows: its value's name, how it is read and
// written, and how a notice names it.
struct FollowedSetting {
  const char* name;
  int (*read)(unsigned int*);
  int (*write)(unsigned int);
  const char* said;
};
constexpr FollowedSetting kAutosaveSetting{"Autosave", &RUGetRegAutosave, &RUSetRegAutosave, "Autosave"};
constexpr FollowedSetting kBackgroundSetting{"Background", &RUGetRegBackgroundRunning, &RUSetRegBackgroundRunning,
                                             "Background running"};

std::string UserStore() { return platform::sys::SettingsFile(platform::sys::SettingsRoot::CurrentUser); }

void EndHold(const FollowedSetting& setting, WHFollowedFlag& flag) {
  if (flag.published) SMEndHold(UserStore().c_str(), setting.name);
  flag.heldOver = -1;
  flag.published = false;
}

// A flag another program may change while the world runs: as stored when it can be read, which
// becomes the value known, unless a change of the session's own that the store could not take
// stands over the value stored then, and no program ended the hold where it is published; false
// when the store cannot be read.
bool FollowStored(const FollowedSetting& setting, WHFollowedFlag& flag) {
  unsigned int stored = 0;
  const bool readable = setting.read(&stored) != 0;
  const int now = readable ? static_cast<int>(stored) : -1;
  int held = 0;
  if (flag.heldOver >= 0 && !(flag.published ? SMGetHeldSetting(UserStore().c_str(), setting.name, now, &held) == 1
                                             : SMHoldStands(flag.heldOver, now)))
    EndHold(setting, flag);
  if (!readable) return false;
  if (flag.heldOver < 0) flag.known = now;
  return true;
}

// Sets a followed flag for the session and stores it where the store holds another value. A value
// the store cannot take stands all the same, published in the channel for the set-up program, and a
// notice says that the change was not stored, naming the store and why; false then.
bool SetFollowed(const FollowedSetting& setting, WHFollowedFlag& flag, int value) {
  unsigned int stored = 0;
  const bool readable = setting.read(&stored) != 0;
  flag.known = value;
  if ((readable && static_cast<int>(stored) == value) || setting.write(static_cast<unsigned int>(value))) {
    EndHold(setting, flag);
    return true;
  }
  flag.heldOver = readable ? static_cast<int>(stored) : value == 0;
  flag.published = SMHoldSetting(UserStore().c_str(), setting.name, value, flag.heldOver) == 1;
  const std::string cause = std::string(setting.said) + (value ? " on: " : " off: ") +
                            platform::sys::SettingsFailureText(platform::sys::LastSettingsFailure()) + ".";
  WHReport(corekit::enginemsg::kMsgSettingNotStored, kTypeShown, cause.c_str());
  return false;
}

// A user setting's value when it can be read, else the value as it was.
template <typename Getter>
void FromSetting(int preset, Getter get, int* out) {
  if (!out) return;
  if (preset != -1) {
    *out = preset;
    return;
  }
  int value = 0;
  if (get(&value)) *out = value;
}

}  // namespace

int RAPIsActionMode(int mode) {
  const CRWorld* world = WHState().world;
  if (!world) return 0;
  switch (mode) {
    case RAP_MODE_TARGET_USER:
    case RAP_MODE_TARGET_SELECTED: return world->WOIsInputTarget(mode);
    case RAP_MODE_NORMAL:
    case RAP_MODE_EXTRUDER:
    case RAP_MODE_COMPOSE:
    case RAP_MODE_RECORD_INPUT:
    case RAP_MODE_RECORD_FILM: return world->WOIsActionMode(mode);
    default: return 0;
  }
}

int RAPSetActionMode(int mode) {
  CRWorld* world = WHState().world;
  const int result = world ? SetMode(*world, mode) : 2;
  RAPUpdateCursor(kKindDerive);
  return result;
}

int RAPIsDesignModeEnabled(int* enabled) {
  if (enabled) *enabled = 1;
  return 1;
}

int RAPUpdateCursor(int kind) {
  CRDisplay* display = WHState().display;
  if (!display) return 0;
  if (kind == kKindDerive) kind = KindFromModes();
  return display->RDSetCursor(CursorForKind(kind, display->RDIsDesignMode(), display->RDIsLumbrixMode()));
}

int RAPIsMapView() { return WHState().world ? WHState().world->WOIsMapView() : 0; }

int RAPSetMapView(int flag) { return WHState().world ? WHState().world->WOSetMapView(flag) : 0; }

int RAPIsShimmer() { return WHState().world ? WHState().world->WOIsShimmer() : 0; }

int RAPSetShimmer(int flag) {
  CRWorld* world = WHState().world;
  if (!world) return 0;
  world->WOSetShimmer(flag);
  RUSetRegShimmer(flag);
  return 1;
}

int RAPPauseOXEL(int flag) {
  WHState().statementsPaused = flag;
  return 1;
}

int RAPIsOXELPaused() { return WHState().statementsPaused; }

int RAPSetScreenSaverMode(int flag, const char* worldFile) {
  CRDisplay* display = WHState().display;
  if (!display) return 0;
  WHState().screensaverMode = flag;
  if (worldFile) display->RDSetRWQFile(worldFile);
  return 1;
}

int RAPKeepUserInRooms(int flag) {
  WHState().keepUserInRooms = flag;
  return 1;
}

int RAPSetResolution(int resolution, int skyResolution, int renderWidth, int renderHeight) {
  int* preset = WHState().presetResolution;
  preset[0] = resolution;
  preset[1] = skyResolution;
  preset[2] = renderWidth;
  preset[3] = renderHeight;
  return 1;
}

int RAPGetModeratedResolution(int* resolution, int* skyResolution, int* renderWidth, int* renderHeight) {
  const int* preset = WHState().presetResolution;
  FromSetting(preset[0], RUGetRegResolution, resolution);
  FromSetting(preset[1], RUGetRegSkyResolution, skyResolution);
  FromSetting(preset[2], RUGetRegRenderWidth, renderWidth);
  FromSetting(preset[3], RUGetRegRenderHeight, renderHeight);
  return 1;
}

int RAPSetGLibrary(const char* library, unsigned int hardware) {
  WHCopyText(WHState().presetLibrary, library);
  WHState().presetHardware = static_cast<int>(hardware);
  return 1;
}

int RAPGetPresetGLibrary(char* library, unsigned int* hardware) {
  const WHEngineState& state = WHState();
  if (library && state.presetLibrary[0]) WHCopyOut(library, sizeof state.presetLibrary, state.presetLibrary);
  if (hardware && state.presetHardware != 99) *hardware = static_cast<unsigned int>(state.presetHardware);
  return 1;
}

int RAPToggleSound() {
  CRSound* sound = WHState().sound;
  if (!sound) return 2;
  sound->SOEnableSound(sound->SOIsSoundEnabled() ? 0 : 1);
  return 1;
}

int RAPIsSoundEnabled() { return WHState().sound ? WHState().sound->SOIsSoundEnabled() : 0; }

int RAPIsAutosaveActive() {
  if (!WHState().world) return 0;
  FollowStored(kAutosaveSetting, WHState().autosave);
  return WHState().autosave.known;
}

int RAPToggleAutosave() {
  if (!WHState().world) return 2;
  SetFollowed(kAutosaveSetting, WHState().autosave, RAPIsAutosaveActive() == 1 ? 0 : 1);
  return 1;
}

int RAPIsBackgroundRunning() {
  WHEngineState& state = WHState();
  WHFollowedFlag& flag = state.backgroundRunning;
  state.backgroundLookedAt = platform::sys::TickCount();
  if (FollowStored(kBackgroundSetting, flag)) {
    if (flag.known != 1) flag.known = 0;
  } else if (flag.known == -1) {
    flag.known = 0;
    RUSetRegBackgroundRunning(0);
  }
  return flag.known;
}

int RAPToggleBackgroundRunning() {
  WHSetBackgroundRunning(RAPIsBackgroundRunning() ? 0 : 1);
  return 1;
}

int WHSetBackgroundRunning(int on) { return SetFollowed(kBackgroundSetting, WHState().backgroundRunning, on ? 1 : 0) ? 1 : 0; }

int RAPDisableDisplayChange(int flag) {
  WHState().displayChangePromptOff = flag;
  return 1;
}
