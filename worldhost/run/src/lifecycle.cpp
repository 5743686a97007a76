#include "worldhost/lifecycle.h"

#include <memory>
#include <string>

#include "corekit/errorids.h"
#include "corekit/limits.h"
#include "corekit/registry.h"
#include "corekit/sound.h"
#include "corekit/streamplugin.h"
#include "corekit/talvoinfo.h"
#include "engine.h"
#include "envkit/filetypelist.h"
#include "envkit/installdirs.h"
#include "platform/sys/desktop.h"
#include "recordkit/tagfile.h"
#include "report.h"
#include "snapshots.h"
#include "trustcover.h"
#include "worldhost/display.h"
#include "worldhost/item.h"
#include "worldhost/location.h"
#include "worldhost/messages.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

using namespace corekit::enginemsg;

namespace {

enum { kTypeFatal = 8 };
constexpr int kEndingString = 13;  // the splash's text while a world ends

bool SettingIsOne(int (*read)(unsigned int*)) {
  unsigned int value = 0;
  return read(&value) && value == 1;
}

// Makes a figure (the user or the Sidekin) under the scene frame from its shape file.
std::unique_ptr<CRItem> MakeFigure(CRWorld& world, bool user, unsigned int* failure) {
  auto item = std::make_unique<CRItem>();
  if (!item->ITInitialise(world.sceneFrame) || !item->ITCreateParts()) {
    *failure = kMsgNoUser;
    return nullptr;
  }
  const int made = user ? item->ITSetToTheUser(world.userShapeFile) : item->ITSetToSidekin(world.sidekinShapeFile);
  if (!made) {
    *failure = kMsgUserShape;
    return nullptr;
  }
  return item;
}

// The world and the figures made for it go; the driver goes with the world, which owns it.
void EndWorld(WHEngineState& state) {
  state.world->WOTerminate();
  state.driver = nullptr;
  // The figures are the engine's: the rooms let them go without deleting them.
  delete state.user;
  delete state.sidekin;
  state.user = state.sidekin = nullptr;
  state.mapFigureFrame = state.mapFigureMesh = -1;
  delete state.world;
  state.world = nullptr;
}

// A start that failed leaves no half-made world behind: the next start makes a new one.
int FailStart(WHEngineState& state) {
  EndWorld(state);
  return 2;
}

}  // namespace

int RAPCheckInstallation() {
  char home[RU_MAX_PATH + 1];
  if (RSGetTALVOHome(home)) return 1;
  RAPSimpleMesg(kMsgNoInstallation);
  return 2;
}

int RAPInfoLoad() {
  CTalvoInfo* info = WHState().info;
  if (!info) return 2;
  // The error log is the user's own, whoever else runs the same install.
  const std::string log = platform::sys::ErrorLogPath();
  if (!log.empty()) info->RISetLogFileName(log.c_str());
  int result = 2;
  char bin[RU_MAX_PATH + 1];
  if (RSGetBinDir(bin)) {
    const std::string sheets = std::string(bin) + "/Talvo.ifs";
    if (info->RILoadInfoSheets(sheets.c_str())) {
      info->RISetComment(sheets.c_str());
      info->RIFlushInfoMessage("XM10: Logging system loaded. ");
      result = 1;
    }
  }
  info->RISetInfoType(0);
  return result;
}

int RAPLoadFileTypes() {
  RAPDropFileTypes();
  auto list = std::make_unique<CRFileTypeList>();
  list->FLInitialise();
  char path[RU_MAX_PATH + 1] = "";
  CRWorld* world = WHState().world;
  if (!(world && world->WOGetFileTypeFile(path)) && !RSGetFileTypeFile(path)) return 0;
  list->FLSetDeRelativiseOnLoad(1);
  // Read only: the list is expanded in memory and never written back, so a world's own list and
  // the user's stay as they were.
  if (!list->FLLoadFileTypeList(path)) return 0;
  WHState().fileTypes = list.release();
  return 1;
}

int RAPDropFileTypes() {
  delete WHState().fileTypes;
  WHState().fileTypes = nullptr;
  return 1;
}

int RAPInit() {
  WHEngineState& state = WHState();
  WHSetInfoType(kTypeFatal);
  WHSetInfoMessage(kMsgNone);
  state.pendingRoom = nullptr;
  unsigned int autosave = 0;
  state.autosave = WHFollowedFlag{RUGetRegAutosave(&autosave) ? static_cast<int>(autosave) : 0};
  state.skyShown = 1;
  state.skyZoneList[0] = '\0';
  // This process's folder for request and undo files; making it first clears away the folders
  // of processes that ended without cleaning up.
  char ownTemp[RU_MAX_PATH + 1];
  RSGetProcessTempDir(ownTemp);

  WHInitialiseSnapshots();
  // What a recording plays is checked against the world's trust as it opens.
  WHWatchPlayedRecordings();
  RAPLoadFileTypes();
  if (RUGetPluginList(&state.plugins) && state.plugins && SettingIsOne(&RUGetRegDisablePlugins))
    state.plugins->PLSetListState(0);
  if (!state.location) state.location = new CRLocation;
  state.location->LOInitialise();
  state.displayChangePromptOff = SettingIsOne(&RUGetRegDisableDisplayChange) ? 1 : 0;
  if (state.sound) state.sound->SOEnableSound(1);
  RAPSeedSplash("", 0);

  if (state.world) {
    WHSetInfoMessage(kMsgWorldRuns);
    return 2;
  }
  state.world = new CRWorld;
  CRWorld& world = *state.world;
  if (!world.WOSetDefaults() || !world.WOBuild() || !world.WOStartGraphics()) return FailStart(state);

  unsigned int failure = 0;
  std::unique_ptr<CRItem> user = MakeFigure(world, true, &failure);
  if (!user) {
    WHSetInfoMessage(failure);
    return FailStart(state);
  }
  state.user = user.release();
  std::unique_ptr<CRItem> sidekin = MakeFigure(world, false, &failure);
  if (!sidekin) return FailStart(state);
  state.sidekin = sidekin.release();
  WHSetInfoType(0);
  return 1;
}

int RAPTerminate() {
  WHEngineState& state = WHState();
  // Background running is not written here: every change was written as it was made, and what
  // the store holds now may be another program's newer word (the set-up program's).
  if (state.display) state.display->RDSetReadyForDrawing(0);
  if (state.sound) state.sound->SOClearSound();
  RUDropPluginList();
  state.plugins = nullptr;
  RAPDropFileTypes();
  delete state.location;
  state.location = nullptr;

  int result = 2;
  if (state.world) {
    RAPSeedSplash(WHLoadString(kEndingString).c_str(), 1);
    EndWorld(state);
    result = 1;
  }
  WHTerminateSnapshots();
  state.inputItem = nullptr;
  state.lastRecording[0] = '\0';
  state.aviRecording = 0;
  state.user = nullptr;
  state.sidekin = nullptr;
  state.currentRoom = nullptr;
  state.pendingRoom = nullptr;
  state.worldTrusted = 0;
  WHNoteParsedWorld("", "");  // what the next decision sees is parsed again
  return result;
}

int RAPSetDecryptedRead(const char* key) { return FFDecryptOnRead(key); }
