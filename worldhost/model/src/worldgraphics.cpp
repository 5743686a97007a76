// The start of graphics: the world's owned parts, the choice and load of the render driver, the
// empty lit scene, and the two places after that where the world talks to the driver about the
// whole scene: the map view and the sky.
#include <memory>
#include <string>

#include "corekit/errorids.h"
#include "corekit/markers.h"
#include "corekit/registry.h"
#include "corekit/talvoinfo.h"
#include "engine.h"
#include "mapfigure.h"
#include "envkit/driverlist.h"
#include "envkit/installdirs.h"
#include "report.h"
#include "texts.h"
#include "viewkit/viewkit.h"
#include "worldhost/display.h"
#include "worldhost/hosttable.h"
#include "worldhost/inputmap.h"
#include "worldhost/item.h"
#include "worldhost/messages.h"
#include "worldhost/modes.h"
#include "worldhost/sector.h"
#include "worldhost/surfaces.h"
#include "worldhost/world.h"

using namespace corekit::enginemsg;

namespace {

constexpr float kSceneZoom = 1.1f;
constexpr float kMapFigureScale = 1.5f;  // the user's figure as the map view shows it
constexpr int kLowColourDepth = 8;
constexpr unsigned int kNoPresetHardware = 99;

// Hands the driver an empty sky (a fresh texture with tiling 0 by 0).
int ClearSky() {
  CRCompText empty;
  empty.CTInitialise();
  empty.CTSetTiling(0, 0);
  return WHDriver().VVSetSkyTexture(&empty);
}

// The user's frame made again under the scene frame; 0 without a user or a frame. The user's
// frame is the driver's camera, which lives as long as the scene: taking it out would leave the
// scene without a camera, so the camera stays and is only placed again.
int RemakeUserFrame(CRWorld&) {
  CRItem* user = WHState().user;
  if (!user || user->frameId == -1) return 0;
  return user->ITApplyPosition() && user->ITApplyOrientation() ? 1 : 0;
}

// The user's figure in the map view, made (on) or taken out (off) under the scene frame.
void ShowMapFigure(CRWorld& world, bool on) {
  WHEngineState& state = WHState();
  CViewkit& driver = WHDriver();
  if (state.mapFigureFrame != -1) {
    driver.VVDeleteMeshBuilder(state.mapFigureMesh);
    driver.VVDeleteChildFrame(world.sceneFrame, state.mapFigureFrame);
    state.mapFigureFrame = state.mapFigureMesh = -1;
  }
  CRItem* user = state.user;
  if (!on || !user || !user->currentShape[0]) return;
  const D3DVECTOR& at = user->pose.position;
  if (!driver.VVAddFrameAndMeshBuilder(world.sceneFrame, &state.mapFigureFrame, &state.mapFigureMesh, at.x, at.y,
                                       at.z)) {
    state.mapFigureFrame = state.mapFigureMesh = -1;
    return;
  }
  D3DVECTOR front = user->pose.front, up = user->pose.up;
  driver.VVSetOrientation(state.mapFigureFrame, &front, &up);
  CRLight light;
  light.LHInitialise();
  RAPItemToLight(user, &light);
  CRCompText texture;
  texture.CTInitialise();
  RAPItemToTexture(user, &texture);
  driver.VVAddFileToMesh(state.mapFigureMesh, user->currentShape, user->size * kMapFigureScale, &light, &texture);
}

}  // namespace

int WHShowUserInMapView(CRWorld& world) {
  if (!RemakeUserFrame(world)) return 0;
  ShowMapFigure(world, true);
  WHSetInfoType(0);
  WHSetInfoMessage(5, "");
  return 1;
}

int CRWorld::WOBuild() {
  int result = 1;
  result &= arrangement.CAInitialise();
  markers = std::make_unique<CRMarkerList>();
  result &= markers->MLInitialise();
  result &= skyTexture.CTInitialise();
  result &= failSafeTexture.CTInitialise();
  for (CRLight* light : {&mainLight, &secondLight}) {
    result &= light->LHInitialise();
    light->LHSetDynamicLight(0);
    light->LHSetUpDownAngle(0.4f);
    light->LHSetLeftRightAngle(0.4f);
    light->LHSetForwardsBackwardsAngle(1.0f);
  }
  mainLight.LHSetLightColor(0xFFFFFF);
  secondLight.LHSetLightColor(0xA0A0A0);
  WORecordChanged();
  WOSharedListsChanged();
  result &= fog.FGInitialise();
  // The figures' shape files are the media folder's from the defaults on.
  if (!result) return 0;
  CRInputMap* input = WOGetInputMap();
  if (!input || !input->IMInitialise()) return 0;
  input->IMLoad();
  return 1;
}

int CRWorld::WOChooseDriver(char* driverFile, unsigned* useHardware) {
  char title[RU_MAX_PATH + 1] = "";
  unsigned presetHardware = kNoPresetHardware;
  RAPGetPresetGLibrary(title, &presetHardware);
  unsigned hardware = 0;
  if (presetHardware != kNoPresetHardware)
    *useHardware = presetHardware;
  else if (RUGetRegUseHardware(&hardware))
    *useHardware = hardware;
  // Where the title came from, for a title the list does not hold: preset by the program, else...
  const char* chosenBy = "the program asks for";
  bool chosen = true;  // a title named somewhere, which a display of few colours overrides
  if (!title[0]) {
    if (RUGetRegGraphicsInEffect(title)) {
      // The user's choice, or the install's machine-wide default for a user who never chose.
      chosenBy = "chosen in the settings";
    } else {
      WHCopyText(title, "DirectX");
      chosenBy = "taken where none is chosen";
      chosen = false;
    }
  }
  if (chosen && colourDepth <= kLowColourDepth) {
    WHCopyText(title, "OpenGL");
    chosenBy = "a display of 256 colours or fewer takes";
  }
  if (RSFindRGXEntry(title, driverFile)) return 1;
  // The loader will be handed no file: what the user can mend is said in its place (short: it
  // follows what a failed reload says first).
  const std::string unlisted = "The graphics driver \"" + std::string(title) + "\" " + chosenBy + " is not installed.";
  WHCopyText(driverComment, unlisted.c_str());
  return 0;
}

int CRWorld::WOFitRenderSize(int width, int height, int* renderW, int* renderH) {
  if (width < *renderW || height < *renderH) {
    *renderW = width;
    *renderH = height;
  }
  return 1;
}

int CRWorld::WOGetWindowProps(RHView* window, int* depth, RECT* rect) {
  const CRDisplay* display = WHState().display;
  RHView view = display ? display->RDGetActiveWin() : nullptr;
  if (!view) {
    WHSetComment("RDGetActiveWin() in GetWindowsProps()");
    WHSetInfoMessage(kMsgNoRenderWindow);
    return 0;
  }
  // The screen's mode stands for the window's device: its colour depth and size.
  const RHHostTable& host = RHGetHostTable();
  int width = 0, height = 0, bits = 0;
  if (!host.screenMode || !host.screenMode(host.context, &width, &height, &bits)) {
    WHSetComment("GetDC() in GetWindowsProps()");
    WHSetInfoMessage(kMsgNoDevice);
    return 0;
  }
  // The whole screen, so that resizing a window never changes what the driver was built for; the
  // screen saver's own window in screensaver mode.
  if (WHState().screensaverMode && (!host.clientSize || !host.clientSize(host.context, view, &width, &height)))
    return 0;
  if (window) *window = view;
  if (depth) *depth = bits;
  if (rect) *rect = RECT{0, 0, width, height};
  return 1;
}

int CRWorld::WOStartGraphics() {
  RAPGetModeratedResolution(&resolution, &skyResolution, &renderWidth, &renderHeight);
  int shimmer = 0;
  if (RUGetRegShimmer(&shimmer)) WOSetShimmer(shimmer);
  WOReadTravelDistance();

  RHView window = nullptr;
  RECT rect{};
  if (!WOGetWindowProps(&window, &colourDepth, &rect)) return 0;
  // The scene is built for the picture the window shows: its client area as the host says it now
  // (the whole screen for a window over all of it), the screen where the host cannot say.
  const RHHostTable& host = RHGetHostTable();
  int clientWidth = 0, clientHeight = 0;
  if (host.clientSize && host.clientSize(host.context, window, &clientWidth, &clientHeight) && clientWidth > 0 &&
      clientHeight > 0)
    rect = RECT{0, 0, clientWidth, clientHeight};
  char driverFile[RU_MAX_PATH + 1] = "";
  unsigned hardware = 1;
  const bool listed = WOChooseDriver(driverFile, &hardware) == 1;
  WOFitRenderSize(rect.right - rect.left, rect.bottom - rect.top, &renderWidth, &renderHeight);
  renderRect[0] = rect.left;
  renderRect[1] = rect.top;
  renderRect[2] = rect.right;
  renderRect[3] = rect.bottom;

  auto loader = std::make_unique<CViewkit>();
  CViewkit* driver = loader.get();
  WOAdoptDriver(loader.release());
  WHState().driver = driver;
  // The driver's finished frames go to the host.
  RHPresentViewFrames(window);
  const CRDisplay* display = WHState().display;
  if (!driver->VVInitialise(driverFile, static_cast<HINSTANCE>(display->RDGetHInstance()), window,
                            colourDepth, resolution, skyResolution, renderWidth, renderHeight)) {
    // A driver that did not load is the loader's to name: its message, and the file with the cause.
    unsigned int code = 0;
    if (GVVGetError(&code)) {
      // A title the list does not hold: the comment says so already.
      if (listed) GVVGetComment(driverComment);
      WHSetComment(driverComment);
      WHSetInfoMessage(code);
    }
    return 0;
  }
  if (!driver->VVInitScene() ||
      !driver->VVBuildScene(&rect, kSceneZoom, &sceneFrame, static_cast<int>(hardware)))
    return 0;

  unsigned int code = 0;
  if (GVVGetError(&code))
    GVVGetComment(driverComment);
  else
    driver->VVGetComment(driverComment);
  if (CTalvoInfo* info = WHState().info) {
    info->RISetComment(driverComment);
    info->RIFlushInfoMessage("XM05: End of initialise graphics. ");
    info->RISetInfoType(0);
  }

  char media[RU_MAX_PATH + 1] = "";
  RSGetMediaDir(media);
  failSafeTexture.CTSetSource((std::string(media) + "/default.bmp").c_str());
  failSafeTexture.CTSetIconIndex("");
  driver->VVSetAmbience(&mainLight, &secondLight, &fog, 0);
  driver->VVSetFailSafeTexture(&failSafeTexture);
  WORecordChanged();  // the source and icon, which a driver may take as the texture's first frame
  // The run list is the world's own vector, empty from its defaults on.
  return 1;
}

int CRWorld::WOApplyMapView(int quiet) {
  char source[RU_MAX_PATH + 1] = "";
  const bool hasSky = skyTexture.CTGetSource(source) && source[0];
  if (WOIsMapView()) {
    if (hasSky) ClearSky();
    WHShowUserInMapView(*this);
    return 1;
  }
  ShowMapFigure(*this, false);
  if (!hasSky) return 1;
  if (fog.FGIsFogEnabled()) {
    ClearSky();
  } else if (WHState().skyShown) {
    if (!quiet) RAPSplashSkyMessage(1);
    WHDriver().VVSetSkyTexture(&skyTexture);
    if (!quiet) RAPSplashSkyMessage(0);
  } else {
    ClearSky();
  }
  return RemakeUserFrame(*this);
}

int CRWorld::WOMapViewToDriver() {
  if (!WHDriver().VVSetMapView(WOIsMapView())) return 0;
  if (CRItem* user = WHState().user) {
    user->ITApplyPosition();
    user->ITApplyOrientation();
    user->ITApplyZoom();
  }
  return 1;
}

int CRWorld::WOSetSky(CRCompText* sky) {
  if (!WHHasDriver()) return 0;
  if (WOIsMapView()) return WOCopySkyToRooms(sky);
  if (fog.FGIsFogEnabled()) {
    ClearSky();
    return WOCopySkyToRooms(sky);
  }
  RAPSplashSkyMessage(1);
  int result = WHDriver().VVSetSkyTexture(sky) ? WOCopySkyToRooms(sky) : 0;
  RAPSplashSkyMessage(0);
  return result;
}

int CRWorld::WOCopySkyToRooms(CRCompText* sky) {
  if (!sky) return 0;
  for (CRSector* room = WOFirstRoom(); room; room = room->next) {
    if (room->look.sky != 1) continue;
    RAPTextureToRoom(sky, &room->look, RAP_SURFACE_CEILING);
    room->SEWrittenChanged();
    room->SECopySkyToCeiling(sky);
  }
  skyTexture.CTCopyFrom(sky);
  return 1;
}
