// The tick: the host's timer calls RAPRunWorld for one step of the world and one frame, then the
// control tasks and its input. Also the world's input routine: which item an input goes to and by
// how much.
#include "worldhost/tick.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "corekit/commandfifo.h"
#include "corekit/recordedinput.h"
#include "corekit/sound.h"
#include "engine.h"
#include "film.h"
#include "inputitem.h"
#include "itemhold.h"
#include "platform/sys/clock.h"
#include "renderfailure.h"
#include "report.h"
#include "snapshots.h"
#include "worldread.h"
#include "texts.h"
#include "viewkit/viewkit.h"
#include "worldhost/display.h"
#include "worldhost/item.h"
#include "worldhost/location.h"
#include "worldhost/messages.h"
#include "worldhost/modes.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"
#include "worldhost/worldfiles.h"
#include "worldnames.h"

namespace {

constexpr int kTypeNone = 0;
constexpr int kTypePending = 2;
constexpr int kTypeFatal = 8;
constexpr int kRenderOk = 0, kRenderFailedOnce = 1, kNeverRendered = -1;
constexpr int kTwoEntries = 0x8;  // a recorded entry whose successor plays in the same tick

bool g_firstTick = true;

// Splits the host's external command "word-start-length" into the display record and queues the
// word for the user's statements.
void TakeExternalCommand(CRDisplay* display, CRItem* user) {
  char command[RU_MAX_PATH + 1] = "";
  if (!display || !display->RDGetExternalCommand(command, sizeof command) || !command[0]) return;
  display->RDSetExternalCommand("");
  const std::string text = command;
  const std::size_t first = text.find('-');
  if (first != std::string::npos) {
    const std::size_t second = text.find('-', first + 1);
    display->RDSetAVIFrameStart(std::atoi(text.substr(first + 1, second - first - 1).c_str()));
    if (second != std::string::npos) {
      const std::size_t third = text.find('-', second + 1);
      display->RDSetAVIFrameLength(std::atoi(text.substr(second + 1, third - second - 1).c_str()));
    }
  }
  const std::string word = text.substr(0, first);
  display->RDSetOXELCommand(word.c_str());
  if (user && user->inputQueue) user->inputQueue->FIPushFIFOCommand(CMD_EXTERNAL, -1.0f, word.c_str(), 0);
}

int RenderStatus(CRDisplay* display) {
  int status = kNeverRendered;
  if (display) display->RDGetRenderStatus(&status);
  return status;
}

// The pending room becomes current, and the room snapshot follows it.
void TakePendingRoom(CRWorld* world) {
  WHEngineState& state = WHState();
  if (world->WOTakePendingRoom(&state.currentRoom, &state.pendingRoom)) WHRefreshSnapshots();
}

}  // namespace

// ------------------------------------------------------------------------ a change of display

namespace {

constexpr const char* kDisplayChangeCaption = "Display change detected";
constexpr const char* kDisplayChangeQuestion =
    "Click OK for TALVO to adjust to display changes.\nClick Cancel to ignore (maybe twice).\n"
    "(To disable this check, use TALVO Setup options)";

// After a reload the cursor of the current modes comes back: the reload sets the modes' cursor
// itself, which makes the wait cursor the one a plain restore would show again.
void RestoreCursor(CRDisplay& display) {
  display.RDSetCursor(0);
  RAPUpdateCursor(0);
}

// Compares the screen's depth and size with what the display record saw last and stores the new
// values; 1 when either changed. 0 in *ok when the window check failed.
int DisplayChanged(CRWorld& world, CRDisplay& display, bool* ok) {
  RHView window = nullptr;
  int depth = 0;
  RECT rect{};
  *ok = world.WOGetWindowProps(&window, &depth, &rect) != 0;
  if (!*ok) return 0;
  int width = 0, height = 0;
  display.RDGetMostRecentScreen(&width, &height);
  // A record that has seen no screen yet learns this one: the first look is no change.
  const bool firstLook = width < 0;
  int changed = 0;
  if (depth != display.RDGetMostRecentBPP()) {
    display.RDSetMostRecentBPP(depth);
    changed = 1;
  }
  if (rect.right != width || rect.bottom != height) {
    display.RDSetMostRecentScreen(rect.right, rect.bottom);
    changed = 1;
  }
  return firstLook ? 0 : changed;
}

int ReloadForNewDisplay(CRDisplay& display) {
  WHEngineState& state = WHState();
  display.RDSetCursor(RH_CURSOR_WAIT);
  WHReport(WH_MSG_NONE, kTypeFatal);
  // A save that fails changes nothing: the world runs on, and the failure is told, not fatal.
  const int reloaded = WHReloadThroughOwnSave();
  int result = 0;
  if (reloaded == 1) {
    RAPRunWorld();
    state.displayActive = 0;
    RAPSendToBack();
    result = 1;
  }
  if (state.currentRoom) WHRefreshSnapshots();
  RestoreCursor(display);
  return result;
}

}  // namespace

int RAPReloadForDisplayChange() {
  WHEngineState& state = WHState();
  if (!state.world || !state.displayActive || !state.display) return 0;
  bool checked = false;
  const int changed = DisplayChanged(*state.world, *state.display, &checked);
  if (!checked) return 0;
  int result = 0;
  if (changed && !state.displayChangePromptOff) {
    RAPSendBPPMesg(1);
    if (WHMessageBox(kDisplayChangeQuestion, RH_BUTTONS_OKCANCEL | RH_ICON_WARNING, kDisplayChangeCaption) ==
        RH_ANSWER_OK)
      result = ReloadForNewDisplay(*state.display);
  }
  RAPSendBPPMesg(0);
  return result;
}

// ------------------------------------------------------------------------------------ the tick

bool WHOnRenderFailure() {
  WHEngineState& state = WHState();
  switch (RenderStatus(state.display)) {
    case kNeverRendered:
      WHReport(WH_MSG_NEVER_RENDERED, kTypeFatal);
      return true;
    case kRenderFailedOnce:
      WHSetInfoType(kTypeFatal);
      return true;
    default:
      if (state.display) state.display->RDSetRenderStatus(kRenderFailedOnce);
      state.displayActive = 0;
      RAPSendDisplayInActiveMesg();
      WHSetInfoType(kTypeNone);
      return false;
  }
}

int RAPRunWorld() {
  WHEngineState& state = WHState();
  // A failure that ended the world (a reload that could not load it again) stands: the host ends
  // with what it says, where the world as it ran was kept, not with the world's absence.
  if (!state.world && WHGetInfoType() == kTypeFatal) return 0;
  WHSetInfoType(kTypePending);
  CRWorld* world = state.world;
  if (!world || !state.currentRoom) {
    WHReport(world ? WH_MSG_NO_CURRENT_ROOM : WH_MSG_NO_WORLD, kTypeFatal, WHWorldName().c_str());
    return 0;
  }
  TakeExternalCommand(state.display, state.user);
  int result = 0;
  if (world->WOStep()) {
    if (state.displayActive) {
      world->WOAnimationClick();
      if (state.pendingRoom && state.user)
        world->WOEnterRoomVisibility(state.pendingRoom, &state.user->pose.position, &state.user->pose.front);
      RAPSendToBack();
      if (world->WORenderFrame()) {
        if (state.display) state.display->RDSetRenderStatus(kRenderOk);
        WHSetInfoType(kTypeNone);
        result = 1;
      } else {
        WHOnRenderFailure();
      }
    } else {
      WHSetInfoType(kTypeNone);
    }
  }
  if (state.currentRoom) TakePendingRoom(world);
  return result;
}

int CRWorld::WOStep() {
  WHEngineState& state = WHState();
  CRSector* current = state.currentRoom;
  if (!current) return 0;
  WOPassChildEvents();
  WOPassGroupInputs();
  int result = current->SERunItems(nullptr, 0);
  if (!result) return 0;
  if (state.sound) state.sound->SOPlaySound();
  if (m_selectedItem && m_selectedRoom && m_selectedRoom != current) result = m_selectedRoom->SERunItems(nullptr, 0);
  // The run list as it stands, each entry held: a run may take any of its items off it, or away.
  std::vector<WHItemHold> running;
  running.reserve(m_runList.size());
  for (const auto& [item, room] : m_runList) running.emplace_back(room, item);
  for (const WHItemHold& held : running)
    if (CRItem* item = held.Get(); item && WORunListHolds(item)) held.Room()->SERunItems(item, 0);
  CRItem* user = state.user;
  if (user) {
    user->ITShimmer(current->roomFrame, m_shimmer);
    if (!user->ITHasMoved()) user->ITSetGlideSpeed(0.0f);
  }
  WOClearStepPending();
  return result;
}

int CRWorld::WORenderFrame() {
  if (!WHHasDriver()) return 0;
  // A film that reached its frame limit ends here. (A film file finished at a split needs no
  // pause: the writer finishes it before answering.)
  if (!WHHearRenderPass(WHDriver().VVRenderScene())) return 0;
  if (CRDisplay* display = WHState().display) display->RDSetReadyForDrawing(1);
  return 1;
}

int CRWorld::WOAnimationClick() {
  if (animationClickCount < animationClickDelay) {
    ++animationClickCount;
    return 1;
  }
  animationClickCount = 1;
  return WHHasDriver() ? WHDriver().VVAnimationClick() : 0;
}

int CRWorld::WOEnterRoomVisibility(CRSector* room, const D3DVECTOR* position, const D3DVECTOR* direction,
                                   int refresh) {
  CRLocation* location = WHState().location;
  if (!location || !room || !location->LOEnterRoom(room, position, direction)) return 0;
  CRSector* r = nullptr;
  CRItem* item = nullptr;
  for (int more = location->LOFirstItemToHide(&r, &item); more; more = location->LONextItemToHide(&r, &item))
    WOShowItem(r, item, 0);
  for (int more = location->LOFirstRoomToHide(&r); more; more = location->LONextRoomToHide(&r)) r->shown = 0;
  for (int more = location->LOFirstRoomToShow(&r); more; more = location->LONextRoomToShow(&r)) r->shown = 1;
  for (int more = location->LOFirstItemToShow(&r, &item); more; more = location->LONextItemToShow(&r, &item))
    WOShowItem(r, item, 1);
  if (refresh) {
    // The lit items of the zone are drawn anew once a world is loaded: hidden, then shown again.
    for (int more = location->LOFirstLitItemInZone(&r, &item); more; more = location->LONextLitItemInZone(&r, &item))
      WOShowItem(r, item, 0);
    for (int more = location->LOFirstLitItemInZone(&r, &item); more; more = location->LONextLitItemInZone(&r, &item))
      WOShowItem(r, item, 1);
  }
  WHState().skyShown = location->LOIsZoneListed();
  WOApplyMapView(1);
  return 1;
}

// ------------------------------------------------------------------------ around the tick

namespace {

// How often a tick without the keyboard looks at "Background" in the store: another program's
// change (the set-up program's) is followed within this; between looks the value known answers,
// which the desktop's own menu keeps up to date at once.
constexpr uint32_t kBackgroundLookMs = 1000;

int BackgroundRunningAtTick() {
  const WHEngineState& state = WHState();
  const bool known = state.backgroundRunning.known != -1;
  if (known && platform::sys::TickCount() - state.backgroundLookedAt < kBackgroundLookMs)
    return state.backgroundRunning.known == 1 ? 1 : 0;
  return RAPIsBackgroundRunning();
}

}  // namespace

int RAPIsWorldActive() {
  if (g_firstTick) {
    g_firstTick = false;
    return 1;
  }
  return WHState().focusLost ? BackgroundRunningAtTick() : 1;
}

int RAPSetControlTask(int code, const char* path) {
  WHState().controlTask = code;
  WHCopyText(WHState().controlPath, path);
  return 1;
}

int RAPRunControlTasks() {
  WHEngineState& state = WHState();
  const int code = state.controlTask;
  const std::string path = state.controlPath;
  RAPSetControlTask(-1, "");
  if (code != 0) return 0;
  if (state.display) state.display->RDSetCursor(RH_CURSOR_WAIT);
  if (RAPReloadThroughTemp(path.c_str(), 0) == 1) RAPSendBPPMesg(1);
  WHRefreshSnapshots();
  RAPRunWorld();
  RAPSendToBack();
  if (state.display) RestoreCursor(*state.display);
  return 1;
}

int RAPUserInput(int code, int flags) {
  WHEngineState& state = WHState();
  if (!state.world) return 0;
  WHRecordInput(code, flags, "");
  return code != 0 ? state.world->WOInput(1, code, flags, -1.0f, "") : 0;
}

int RAPCheckForInputPlayback() {
  WHEngineState& state = WHState();
  CRItem* player = state.inputItem;
  if (!state.world || !player || !player->inputRecorder || !player->inputRecorder->IRIsPlaying()) return 1;
  auto feed = [&](int* flags) {
    int code = 0;
    float magnitude = 0.0f;
    char text[RU_MAX_PATH + 1] = "";
    if (!player->inputRecorder->IRGetCommand(&code, flags, &magnitude, text)) {
      player->inputRecorder->IRTerminate();
      return false;
    }
    state.world->WOInput(1, code, *flags, magnitude, text);
    return true;
  };
  int flags = 0;
  if (!feed(&flags)) return 0;
  // The recording's starting entry carries flags -1, "no flags": it pulls no partner into its
  // tick (that would split a pair that follows it).
  if (flags >= 0 && (flags & kTwoEntries) && !feed(&flags)) return 0;
  // The last entry ends the playback at once: the playback is over as soon as it is fed, not on
  // a later tick that a host without the focus may never run.
  if (player->inputRecorder->IRIsAtEnd()) {
    player->inputRecorder->IRTerminate();
    return 0;
  }
  return 1;
}

int RAPIsUserMoving() {
  CRItem* user = WHState().user;
  return user && user->ITHasMoved() ? 1 : 0;
}

// --------------------------------------------------------------------------- the input routine

int CRWorld::WOInput(int source, int code, int flags, float magnitude, const char* text) {
  CRSector* room = WHState().currentRoom;
  CRItem* item = WHState().user;
  if (source == 2) {
    if (!m_selectedItem) return 1;
    return WOInputTo(m_selectedRoom, m_selectedItem, code, flags, magnitude, text);
  }
  if (m_actionMode == RAP_MODE_EXTRUDER && m_selectedItem && !m_selectedItem->ITIsArchitecture())
    return WOInputToItem(m_selectedRoom, m_selectedItem, code, flags, magnitude, text);
  const bool toUser = m_inputTarget == 0 || !m_selectedItem || m_selectedItem->ITIsArchitecture() ||
                      m_selectedItem->ITIsFixed();
  if (!toUser) {
    room = m_selectedRoom;
    item = m_selectedItem;
  }
  return WOInputTo(room, item, code, flags, magnitude, text);
}

int WHPushInput(CRItem* item, int command, float magnitude, const char* text) {
  return item && item->inputQueue ? item->inputQueue->FIPushFIFOCommand(command, magnitude, text ? text : "", 0) : 0;
}

float WHInputMagnitude(const CRWorld& world, const CRItem* item, int code, int flags, float scale) {
  float m = 0.0f;
  RUGetMagnitudeForFIFOInput(&m, flags, item ? item->size : 1.0f, code);
  return m * (scale > 0.0f ? scale : world.travelDistance);
}

int WHWorldInput(CRWorld& world, int code) {
  switch (code) {
    case 49:
      world.WOSelectNext();
      return 1;
    case 51:
      world.WOSelectPrevious();
      return 1;
    case 52:
      return world.WOToggleSidekin();
    case 53:
      return world.WOSetMapView(1);
    case 54:
      return world.WOSetMapView(0);
    case 56:
      RAPSetActionMode(RAP_MODE_TARGET_SELECTED);
      return 1;
    case 57:
      RAPSetActionMode(RAP_MODE_TARGET_USER);
      return 1;
    default:
      return 0;
  }
}

int CRWorld::WOInputTo(CRSector*, CRItem* item, int code, int flags, float magnitude, const char* text) {
  CRItem* user = WHState().user;
  const bool twice = (flags & CMD_FLAG_TWICE) != 0;
  const float m = WHInputMagnitude(*this, item, code, flags, magnitude);
  switch (code) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 12: case 13:
    case 41: case 42: case 43: case 44:
      WHPushInput(item, code, m);
      if (twice) WHPushInput(item, code, m);
      return 1;
    case 11: case 45: case 46: case 48: case 50: case 59:
      WHPushInput(item, code, -1.0f);
      return 1;
    case 35:
      WHPushInput(item, code, -1.0f, text);
      return 1;
    case 40: case 58:
      WHPushInput(user, code, m);
      return 1;
    case 90: case 91:
      WHPushInput(user, code, -1.0f);
      return 1;
    default:
      return WHWorldInput(*this, code);
  }
}
