// The world's smaller services to its host: the rendered view saved to a file and made the
// wallpaper, joystick buttons, and a fixed item's centre of gravity for its record.
#include <cstdio>

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "engine.h"
#include "envkit/installdirs.h"
#include "film.h"
#include "recordkit/itemprop.h"
#include "texts.h"
#include "viewkit/viewkit.h"
#include "worldhost/inputmap.h"
#include "worldhost/integrity.h"
#include "worldhost/item.h"
#include "worldhost/tick.h"
#include "worldhost/world.h"

namespace {

constexpr int kJoystickButtons = 4;
constexpr unsigned kWallpaperOn = 1;

}  // namespace

int CRWorld::WOSaveImage(const char* file, int flag) {
  if (!WHHasDriver() || !file) return 0;
  // The frame saved is a frame of a film being recorded too; it may be the film's last.
  WHHearRenderPass(WHDriver().VVRenderScene());
  char name[RU_MAX_PATH + 1];
  WHCopyText(name, file);
  return WHDriver().VVStoreWindowToFile(name, flag);
}

int CRWorld::WOAutoWallPaper() {
  char file[RU_MAX_PATH + 1] = "";
  return RSGetUserWallPaperFileName(file) && WOSaveImage(file, 0) && RSApplyUserWallPaperFile(file) ? 1 : 0;
}

int RAPAutoWallPaper() {
  CRWorld* world = WHState().world;
  if (!world) return 2;
  unsigned wanted = 0;
  if (!RUGetRegAutoWallPaper(&wanted) || wanted != kWallpaperOn) return 1;
  return world->WOAutoWallPaper() ? 1 : 2;
}

int CRWorld::WOJoystickButton(int button, int* code) {
  int mode = 0, bound = 0;
  if (!m_inputMap || !m_inputMap->IMGetModeBinding(IM_MODE_JOYSTICK, &mode) || mode != 0) return 0;
  if (button < 1 || button > kJoystickButtons) return 0;
  if (!m_inputMap->IMGetBinding(IM_MODE_JOYSTICK, button, &bound)) return 0;
  if (code) *code = bound;
  return bound != 0 ? RAPUserInput(bound, 0) : 0;
}

int CRWorld::WOApplyCOGChange(CItemProp* record, CRItem* item, int flag) {
  if (!record || !item) return 0;
  if (!item->ITIsFixed() || !item->shapeGenerator) return 1;
  D3DVECTOR& centre = record->centreOfGravityPoint;
  if (!item->ITGetShapeCentre(&centre.x, &centre.y, &centre.z, flag)) return 0;
  return record->IPSetCOGChanged(0);
}
