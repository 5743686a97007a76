// The host's edit and arrange calls and the new item for a file, handed on to the world and the
// current room.
#include "worldhost/editcalls.h"

#include <string>

#include "commands.h"
#include "corekit/filetypes.h"
#include "engine.h"
#include "envkit/filetypelist.h"
#include "recordkit/itemprop.h"
#include "recordsin.h"
#include "texts.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

enum { kEditSource = 2 };
constexpr float kNewItemSize = 0.75f;

CRSector* RunningRoom() { return WHState().world ? WHState().currentRoom : nullptr; }

int Action(bool ok) { return ok ? 1 : 2; }

}  // namespace

int RAPRunTimeEdit(int type) {
  CRWorld* world = WHState().world;
  if (!RunningRoom()) return 2;
  switch (type) {
    case 1: return world->WOInput(kEditSource, CMD_CUT, 0, -1.0f, "");
    case 2: return world->WOInput(kEditSource, CMD_COPY, 0, -1.0f, "");
    case 4: return world->WOInput(kEditSource, CMD_DELETE, 0, -1.0f, "");
    case 3: case 5: return Action(world->WORunTimeEdit(static_cast<unsigned>(type), nullptr, nullptr));
    default: return 2;
  }
}

int RAPIsRunTimeEditAvailable(int type) {
  if (!RunningRoom() || type < 0) return 0;
  return WHState().world->WOIsEditAvailable(static_cast<unsigned>(type));
}

int RAPArrangeStepped() {
  CRSector* room = RunningRoom();
  return Action(room && room->SEArrangeItems());
}

int RAPArrangeRecover(int kind) {
  CRSector* room = RunningRoom();
  return Action(room && room->SERecover(kind));
}

int RAPAreThereEscapees(int kind) {
  CRSector* room = RunningRoom();
  return room ? room->SEFindEscapee(kind) : 0;
}

int RAPNewItem(const char* path) {
  if (!path || !*path) return 2;
  CItemProp record;
  record.IPInitialise();
  const std::string file = path;
  const std::size_t slash = file.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  WHCopyText(record.target, path);
  WHCopyText(record.workingFolder, slash == std::string::npos ? "" : file.substr(0, slash + 1).c_str());
  WHCopyText(record.title, (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)).c_str());
  record.scale = kNewItemSize;
  record.footprintDetail = 0;  // no collision
  if (CRFileTypeList* types = WHState().fileTypes) {
    if (types->FLMatchFillItemProp(&record) && RUFileHasEnding(record.shapeFile, ".riq") &&
        RAPPlaceNewItem(&record) != 1)
      return 2;
  }
  if (RAPAddItemFromRecord(&record) != 1) return 2;
  CRSector* room = nullptr;
  CRItem* item = nullptr;
  if (WHState().world && WHState().world->WOFindRoom(record.roomIndex, &room) && room &&
      room->SEFindItem(record.itemIndex, &item) && item) {
    item->ITCommitPose();
    item->homePose = item->committedPose;
  }
  return 1;
}
