#include "saverengine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "corekit/sound.h"
#include "corekit/splash.h"
#include "corekit/talvoinfo.h"
#include "envkit/installdirs.h"
#include "worldhost/display.h"
#include "worldhost/hostobjects.h"
#include "worldhost/lifecycle.h"
#include "worldhost/modes.h"
#include "worldhost/tick.h"
#include "worldhost/worldfiles.h"

namespace {

constexpr int kScreensaverMode = 2;
constexpr const char* kSplashText = "Nimbrel";

constexpr int kFromUserSetting = -1;

// The render size "<width>x<height>", each number as atoi reads it. A number that is missing (or 0)
// is no preset: the user's render size stands for it, since a render size of 0 starts no driver.
void RenderSize(const char* text, int* width, int* height) {
  *width = std::atoi(text);
  const char* x = std::strchr(text, 'x');
  *height = x ? std::atoi(x + 1) : 0;
  if (*width <= 0) *width = kFromUserSetting;
  if (*height <= 0) *height = kFromUserSetting;
}

// The daemon shows no message: why the world did not start goes to standard error.
void ReportFailure(CTalvoInfo& info, const char* what, const char* world) {
  unsigned int id = 0;
  info.RIGetInfoMessage(&id);
  std::string text;
  info.RIGetInfoText(text);
  char comment[RU_MAX_PATH + 1] = "";
  info.RIGetComment(comment);
  std::fprintf(stderr, "Nimbrel: %s %s: message %u %s%s%s\n", what, world, id, text.c_str(), comment[0] ? " - " : "",
               comment);
}

}  // namespace

CRSaverEngine::CRSaverEngine() = default;

CRSaverEngine::~CRSaverEngine() { Stop(); }

bool CRSaverEngine::Start(const SSSetup& setup, RHView view) {
  Stop();
  // The splash has no window of its own to paint into here: the saver's window shows frames only.
  splash = std::make_unique<CRSplash>();
  splash->SPInitialise();
  splash->SPSetDisplayMode(0);
  splash->SPSetText(kSplashText);
  splash->SPEnable(1);
  RAPAttachSplashObject(splash.get());

  char world[RU_MAX_PATH + 1] = "";
  if (setup.world[0]) std::strcpy(world, setup.world);
  else if (!RSGetUserDesktop(world)) world[0] = '\0';

  info = std::make_unique<CTalvoInfo>();
  RAPAttachInfoObject(info.get());
  RAPInfoLoad();
  display = std::make_unique<CRDisplay>();
  display->RDInitialise();
  RAPAttachDisplayObject(display.get());
  sound = std::make_unique<CRSound>();
  sound->SOInitialise();
  RAPAttachSoundObject(sound.get());

  display->RDSetActiveWin(view);
  RAPSetControlTask(-1, "");
  RAPCheckInstallation();  // its answer changes nothing: the engine reports what it misses
  display->RDSetRWQFile(world);

  RAPSetScreenSaverMode(kScreensaverMode, world);
  int width = 0, height = 0;
  RenderSize(setup.renderSize, &width, &height);
  RAPSetResolution(std::atoi(setup.textureResolution), std::atoi(setup.skyResolution), width, height);
  RAPSetGLibrary(setup.renderDriver, std::strcmp(setup.hardware, "YES") == 0 ? 1 : 0);
  // A start that fails half-way leaves its parts behind: RAPTerminate frees them too.
  initialised = true;
  if (RAPInit() != 1) {
    ReportFailure(*info, "the world engine cannot start for", world);
    Stop();
    return false;
  }

  RAPDisableDisplayChange(1);
  // "NO" mutes nothing: the world's sounds play; any other value turns them off.
  const bool wantSound = std::strcmp(setup.soundOff, "NO") == 0;
  if (wantSound != (RAPIsSoundEnabled() != 0)) RAPToggleSound();

  if (RAPLoadWorld() != 1) {
    ReportFailure(*info, "cannot load", world);
    Stop();
    return false;
  }
  display->RDSetLoadType(1);
  return true;
}

void CRSaverEngine::Stop() {
  if (initialised) RAPTerminate();
  initialised = false;
  if (sound) RAPDetachSoundObject();
  if (display) RAPDetachDisplayObject();
  if (info) RAPDetachInfoObject();
  if (splash) RAPDetachSplashObject();
  sound.reset();
  display.reset();
  info.reset();
  splash.reset();
}
