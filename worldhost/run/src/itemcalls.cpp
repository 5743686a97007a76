// The procedural API's calls about the selection, new items, the user and the world's settings.
#include "worldhost/itemcalls.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "commands.h"
#include "corekit/commandfifo.h"
#include "corekit/filetypes.h"
#include "corekit/texthelp.h"
#include "doorbound.h"
#include "engine.h"
#include "envkit/filetypelist.h"
#include "recordkit/itemprop.h"
#include "recordsin.h"
#include "wizrequests.h"
#include "worldhost/display.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

// RAPNewItem, RAPPingUser and RAPJoy1Trigger fail with 2, while the other calls here fail with 0,
// so a nonzero result alone does not mean success.
constexpr int kFailed = 2;
constexpr float kNewItemScale = 0.75f;
constexpr int kNoCollision = 0;

// A world without a current room counts as not running, so callers get null for both cases.
CRWorld* Running() { return WHState().currentRoom ? WHState().world : nullptr; }

// Takes a pointer to a CRWorld member, which lets the selection calls share one null check; with
// nothing running the answer is 0.
template <typename Question>
int Ask(Question question) {
  CRWorld* world = Running();
  return world ? (world->*question)() : 0;
}

}  // namespace

int RAPIsSelectedArchitecture() { return Ask(&CRWorld::WOIsSelectedArchitecture); }
int RAPIsSelectedWall() { return Ask(&CRWorld::WOIsSelectedWall); }
int RAPIsAnythingSelected() { return Ask(&CRWorld::WOIsAnythingSelected); }

// Design mode is required, and selected architecture rules the wizard out. Having no world does
// not: the answer is then 1.
int RAPIsShapeWizardAvailable() {
  const CRDisplay* display = WHState().display;
  if (!display || !display->RDIsDesignMode()) return 0;
  CRWorld* world = WHState().world;
  return world && world->WOIsSelectedArchitecture() ? 0 : 1;
}

int RAPNewItem(const char* path) {
  // A world file is read line by line: a line break in the name would be saved as a space, and
  // the item would then open another file.
  if (!path || !*path || std::strpbrk(path, "\r\n")) return kFailed;
  CItemProp record;
  record.IPInitialise();
  const std::filesystem::path file(path);
  // For "/a/b/chair.riq" the target is the whole path, the working folder "/a/b" and the title
  // "chair".
  RUSafeStrncpy(record.target, path, RK_TEXT - 1);
  RUSafeStrncpy(record.workingFolder, file.parent_path().c_str(), RK_TEXT - 1);
  RUSafeStrncpy(record.title, file.stem().c_str(), RK_TEXT - 1);
  record.scale = kNewItemScale;
  record.footprintDetail = kNoCollision;
  if (CRFileTypeList* types = WHState().fileTypes) {
    // Only a record whose shape is a group file goes through RAPPlaceNewItem, and any answer but 1
    // ends the call before the item is added.
    if (types->FLMatchFillItemProp(&record) && RUFileHasEnding(record.shapeFile, ".riq") &&
        RAPPlaceNewItem(&record) != 1)
      return kFailed;
  }
  // Built before the item is added and asked afterwards; success needs both the add and the door.
  WHDoor door;
  return RAPAddItemFromRecord(&record) == 1 && door.Passed() ? 1 : kFailed;
}

int RAPPingUser() {
  if (!Running()) return kFailed;
  // A missing user or input queue is no failure: the ping is dropped and the call still returns 1.
  if (CRItem* user = WHState().user; user && user->inputQueue) user->inputQueue->FIPushFIFOCommand(CMD_PING, -1.0f);
  return 1;
}

int RAPGetTitleTipFontFile(char* buffer, int size) {
  const CRWorld* world = WHState().world;
  if (!world || !buffer || size <= 0) return 0;
  const size_t length = std::strlen(world->fontFile);
  // The name is refused rather than cut: ten characters need a size of at least 11 for the
  // terminating null.
  if (length >= static_cast<size_t>(size)) return 0;
  std::memcpy(buffer, world->fontFile, length + 1);
  return 1;
}

int RAPPopulateCurrentRoomFromFolder(const char* folder) {
  CRSector* room = WHState().currentRoom;
  if (!WHState().world || !room || !folder) return 0;
  // The outcome of the gathering is not reported; 1 means only that it was asked for.
  WIZGatherIcons(folder, room->id);
  return 1;
}

int RAPJoy1Trigger(int button, int* code) {
  CRWorld* world = WHState().world;
  if (!world) return kFailed;
  world->WOJoystickButton(button, code);
  return 1;
}
