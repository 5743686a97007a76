// CRSector: defaults, footprints, the item list and what the room does with its items.
#include "worldhost/sector.h"

#include <cstring>
#include <new>
#include <vector>

#include "blockweights.h"
#include "corekit/commandfifo.h"
#include "corekit/comptext.h"
#include "corekit/footprint.h"
#include "corekit/statementtable.h"
#include "engine.h"
#include "groupwalk.h"
#include "itemhold.h"
#include "texts.h"
#include "viewkit/viewkit.h"
#include "worldhost/item.h"
#include "worldhost/messages.h"
#include "worldhost/recording.h"
#include "worldhost/world.h"

namespace {

constexpr float kSlotSize = 1.2f;
constexpr float kPointAhead = 2.4f;

// Each item of the list, in order; the next item is taken before f runs, so f may delete it.
template <typename F>
void ForEachItem(CRItem* first, F f) {
  for (CRItem* item = first; item;) {
    CRItem* next = item->next;
    f(item);
    item = next;
  }
}

template <typename P>
int FindFirst(CRItem* first, CRItem** out, P matches) {
  for (CRItem* item = first; item; item = item->next) {
    if (matches(item)) {
      if (out) *out = item;
      return 1;
    }
  }
  if (out) *out = nullptr;
  return 0;
}

// The user and the Sidekin pass through rooms but live as long as the engine: a room lets them go
// and never deletes them.
bool EngineOwned(CRItem* item) { return item->ITIsTheUser() || item->ITIsSidekin(); }

bool Launchable(const CRItem* item) { return item->target[0] != '\0'; }

// Commits the item's pose, and keeps it as its home pose too when the item is fixed.
void StorePose(CRItem* item) {
  item->ITCommitPose();
  if (item->ITIsFixed()) item->ITSaveHomePose();
}

}  // namespace

void RoomItemIds::Hold(int id) {
  if (id >= kFirst) ++holders_[id];
}

void RoomItemIds::Release(int id) {
  const auto held = holders_.find(id);
  if (held == holders_.end() || --held->second > 0) return;
  holders_.erase(held);
  if (id < scanFrom_) freed_.insert(id);
}

int RoomItemIds::SmallestFree() {
  while (!freed_.empty() && Held(*freed_.begin())) freed_.erase(freed_.begin());
  if (!freed_.empty()) return *freed_.begin();
  while (Held(scanFrom_)) ++scanFrom_;
  return scanFrom_;
}

void RoomItemIds::Clear() {
  holders_.clear();
  freed_.clear();
  scanFrom_ = kFirst;
}

CRSector::CRSector() : joinState(-1), items(nullptr), next(nullptr) { heldCount.WeighWith(&WHWeighRoomBlock, this); }

CRSector::~CRSector() {
  // Items still in the list belong to the room, but for the user and the Sidekin.
  ForEachItem(items, [](CRItem* item) {
    item->heldCount.Leave();
    if (!EngineOwned(item)) delete item;
  });
  items = lastItem = nullptr;
  linkedItems.clear();
  itemIds.Clear();
  WHItemHold::ListsChanged();
  SETerminate();
}

// ----------------------------------------------------------------------------------------- life

int CRSector::SESetDefaults(int scene) {
  id = parentRoom = parentDoor = joinKind = -1;
  name[0] = gatherFolder[0] = '\0';
  position = {0.0f, 0.0f, 0.0f};
  direction = {0.0f, 0.0f, 1.0f};
  up = {0.0f, 1.0f, 0.0f};
  pull = {0.0f, 0.1f, 0.0f};
  sides = 8;
  untagged = 0;
  sideLength = 8.0f;
  height = 3.0f;
  motionMode = 0;
  stepKind = -1;
  iss = 1;
  isb = 0;
  floorOpening = ceilingOpening = 0;
  doorTexture[0] = doorStatements[0] = '\0';
  hitSound[0] = walkSound[0] = backgroundSounds[0] = '\0';
  soundChance = 10;
  customFloor = 0;
  terminalSpeed = 0.9f;
  speedFactor = 0.75f;
  lwa = 0.0f;
  worldDynamicLight = -1;
  wse = 0;
  wsh[0] = '\0';
  RAPInitRoomLook(&look);
  zoneList[0] = '\0';
  ForEachItem(items, [](CRItem* item) { item->heldCount.Leave(); });
  items = lastItem = nullptr;
  linkedItems.clear();
  itemIds.Clear();
  outsidePoint = {0.0f, 0.0f, 0.0f};
  sceneFrame = scene;
  roomFrame = roomMesh = -1;
  SEResetBox();
  wallCounter = 1;
  passValid = 1;
  SEArrangeReset();
  shown = 1;
  next = nullptr;
  lastResult = 0;
  eyeLevel = 1.0f;
  return 1;
}

int CRSector::SECreateFootprints() {
  SETerminate();
  for (auto* footprint : {&floorFootprint, &floorOutline, &scratchFootprint}) {
    footprint->reset(new (std::nothrow) CRFootPrint);
    if (!*footprint) {
      SETerminate();
      return 0;
    }
    (*footprint)->FPInitialise();
  }
  return 1;
}

int CRSector::SETerminate() {
  floorFootprint.reset();
  floorOutline.reset();
  scratchFootprint.reset();
  return 1;
}

int CRSector::SERemoveFromScene(int scene) {
  if (scene == -1 || roomFrame == -1) return 0;
  SEDeleteAllItems();
  const int result = WHDriver().VVDeleteChildFrame(scene, roomFrame);
  roomFrame = -1;
  return result;
}

int CRSector::SESetOutsidePoint(float dx, float dy, float dz) {
  outsidePoint = {position.x + dx, position.y + dy, position.z + dz};
  return 1;
}

int CRSector::SEArrangeReset() {
  tagRoomSlot& slot = arrangement.current;
  slot.position = {kSlotSize, kSlotSize, kSlotSize};
  slot.front = {-direction.x, direction.y, -direction.z};
  slot.up = up;
  arrangement.rowStart = arrangement.columnStart = slot;
  arrangement.active = 0;
  arrangement.lastSize = kSlotSize;
  return 1;
}

// ------------------------------------------------------------------------------------ item list

int CRSector::SECountItems(int* count) {
  *count = static_cast<int>(linkedItems.size());
  return 1;
}

int CRSector::SEAppendItem(CRItem* item) {
  if (!item) return 0;
  if (item->index == -1) SENewItemId(item);
  item->roomIndex = id;
  item->next = nullptr;
  // The end is walked to from the last item appended (items linked in after it since are passed
  // over), or from the start when the list was emptied or its last item left.
  CRItem** link = items && lastItem ? &lastItem->next : &items;
  while (*link) link = &(*link)->next;
  *link = item;
  lastItem = item;
  linkedItems.insert(item);
  itemIds.Hold(item->index);
  item->heldCount.Join(&heldCount);
  item->ITWrittenChanged();  // its id and its room's
  SEUpdateRunList(item);
  return 1;
}

int CRSector::SEInsertItemBefore(CRItem* item, CRItem* following) {
  if (!item) return 0;
  CRItem** link = &items;
  while (*link && *link != following) link = &(*link)->next;
  item->next = *link;
  *link = item;
  if (!item->next) lastItem = item;
  linkedItems.insert(item);
  itemIds.Hold(item->index);
  item->heldCount.Join(&heldCount);
  item->ITWrittenChanged();
  return 1;
}

int CRSector::SEAdoptItem(CRItem* item) {
  if (!item) return 0;
  if (!item->ITIsTheUser() && !item->ITIsSidekin()) item->index = -1;
  return SEAppendItem(item);
}

int CRSector::SEDetachItem(CRItem* item) {
  for (CRItem** link = &items; *link; link = &(*link)->next) {
    if (*link == item) {
      *link = item->next;
      item->next = nullptr;
      if (item == lastItem) lastItem = nullptr;
      linkedItems.erase(item);
      itemIds.Release(item->index);
      item->heldCount.Leave();
      WHItemHold::ListsChanged();
      return 1;
    }
  }
  return 0;
}

// Takes the item off the world's run list and out of the engine's hands before it goes.
// The world keeps no pointer to an item that is going: not in its run list, not as the selection,
// not as the current group of compose operations.
static void Forget(CRItem* item) {
  if (CRWorld* world = WHState().world) {
    world->WORunListRemove(item);
    CRItem* held = nullptr;
    if (world->WOGetSelection(nullptr, &held) && held == item) world->WOClearSelection();
    if (world->WOGetCurrentGroup(&held) && held == item) world->WOForgetGroup();
  }
  RAPReleaseInputItem(item);
}

// Nothing keeps pointing at the item once it is gone: its group item forgets it as a member and
// its members forget it as their group item (they keep its id, so that a replacement with the same
// id takes them again).
static void Unlink(CRItem* item) {
  if (item->groupParent) item->groupParent->ITRemoveChild(item);
  CRItem* child = nullptr;
  for (int more = item->ITFirstChild(&child); more; more = item->ITNextChild(&child))
    if (child->groupParent == item) child->groupParent = nullptr;
}

int CRSector::SEDeleteItem(CRItem* item) {
  if (!items || !item || !SEHoldsItem(item)) return 0;
  Forget(item);
  Unlink(item);
  SEDetachItem(item);
  item->ITRemoveFrame(sceneFrame);
  if (!EngineOwned(item)) delete item;
  return 1;
}

int CRSector::SEDeleteAllItems() {
  if (!items) return 0;
  CRItem* first = items;
  // The list is emptied first, so that nothing can reach the deleted items through it.
  items = lastItem = nullptr;
  linkedItems.clear();
  itemIds.Clear();
  WHItemHold::ListsChanged();
  ForEachItem(first, [this](CRItem* item) {
    Forget(item);
    item->heldCount.Leave();
    item->ITRemoveFrame(sceneFrame);
    if (EngineOwned(item))
      item->next = nullptr;
    else
      delete item;
    RAPIncrementSplash();  // the splash shows the unloading go by, one step an item
  });
  return 1;
}

int CRSector::SEDeleteItemsMadeSince(uint64_t serial) {
  std::vector<CRItem*> going;
  for (CRItem** link = &items; *link;) {
    CRItem* item = *link;
    if (item->serial < serial || EngineOwned(item)) {
      link = &item->next;
      continue;
    }
    *link = item->next;
    item->next = nullptr;
    going.push_back(item);
  }
  if (going.empty()) return 1;
  lastItem = nullptr;  // the next append walks to the end
  // A member and its group item may both go: each is unlinked from the other before it is deleted.
  for (CRItem* item : going) {
    Forget(item);
    Unlink(item);
    linkedItems.erase(item);
    itemIds.Release(item->index);
    item->heldCount.Leave();
    item->ITRemoveFrame(sceneFrame);
    delete item;
  }
  return 1;
}

int CRSector::SEFindItem(int itemId, CRItem** out) {
  // An id the room counts needs no walk when no item holds it, or when the one item holding it
  // is the last appended (a read finds the item it has just added).
  if (itemId >= RoomItemIds::kFirst) {
    const int holders = itemIds.Holders(itemId);
    CRItem* const known = holders == 1 && lastItem && lastItem->index == itemId ? lastItem : nullptr;
    if (known || holders == 0) {
      if (out) *out = known;
      return known ? 1 : 0;
    }
  }
  return FindFirst(items, out, [itemId](CRItem* i) { return i->index == itemId; });
}

int CRSector::SEFindItemOfKind(int kind, CRItem** out) {
  return FindFirst(items, out, [kind](CRItem* i) { return i->kind == kind; });
}

int CRSector::SEFindItemByName(const char* itemName, CRItem** out) {
  if (!itemName) return FindFirst(items, out, [](CRItem*) { return false; });
  return FindFirst(items, out, [itemName](CRItem* i) { return std::strcmp(i->name, itemName) == 0; });
}

int CRSector::SEFindItemByFrame(int frame, CRItem** out) {
  return FindFirst(items, out, [frame](CRItem* i) { return i->frameId == frame; });
}

int CRSector::SEFindSelectedItem(CRItem** out) {
  return FindFirst(items, out, [](CRItem* i) { return i->ITIsSelected() != 0; });
}

int CRSector::SEFindCeiling(CRItem** out) { return SEFindItemOfKind(IT_KIND_CEILING, out); }

int CRSector::SEHoldsItem(CRItem* item) {
  // Callers may ask about an item that is gone: the pointer is looked up, never followed.
  return linkedItems.contains(item) ? 1 : 0;
}

int CRSector::SENewItemId(CRItem* item) {
  item->index = itemIds.SmallestFree();
  item->ITWrittenChanged();
  return 1;
}

int CRSector::SEStampItems() {
  if (!items) return 0;
  for (CRItem* item = items; item; item = item->next) {
    item->roomIndex = id;
    item->ITWrittenChanged();
  }
  return 1;
}

// ---------------------------------------------------------------------- selection and launching

int CRSector::SESelectItem(CRItem* item) {
  if (!item || !SEHoldsItem(item)) return 0;
  return item->ITIsSelected() ? 1 : item->ITSelect(1);
}

int CRSector::SEDeselectItem(CRItem* item) {
  if (!item || !SEHoldsItem(item) || !item->ITIsSelected()) return 0;
  return item->ITSelect(0);
}

int CRSector::SEDeselectAll() {
  if (!items) return 0;
  RAPReleaseInputItem(nullptr);
  for (CRItem* item = items; item; item = item->next)
    if (item->ITIsSelected()) item->ITSelect(0);
  return 1;
}

int CRSector::SENextLaunchable(CRItem** out) {
  CRItem* selected = nullptr;
  if (SEFindSelectedItem(&selected)) {
    for (CRItem* item = selected->next; item; item = item->next) {
      if (Launchable(item)) {
        *out = item;
        return 1;
      }
    }
  }
  return FindFirst(items, out, Launchable);
}

int CRSector::SEPreviousLaunchable(CRItem** out) {
  CRItem* selected = nullptr;
  if (!SEFindSelectedItem(&selected)) return FindFirst(items, out, Launchable);
  CRItem* before = nullptr;
  CRItem* fromSelected = nullptr;
  bool passed = false;
  for (CRItem* item = items; item; item = item->next) {
    if (item == selected) passed = true;
    if (!Launchable(item)) continue;
    (passed ? fromSelected : before) = item;
  }
  CRItem* found = before ? before : fromSelected;
  *out = found;
  return found ? 1 : 0;
}

// ----------------------------------------------------------------------- statements and poses

int CRSector::SERunsOutside(CRItem* item) {
  return item && (item->ITRunsWhileAway() || item->ITAnyChildRuns()) ? 1 : 0;
}

int CRSector::SEUpdateRunList(CRItem* item) {
  CRWorld* world = WHState().world;
  if (!world || !item) return 0;
  world->WORunListRemove(item);
  // An entry names the room that holds its item, which runs it: a group item registered for its
  // member may stand in another room than the member.
  auto add = [world, this](CRItem* running) {
    CRSector* room = SEHoldsItem(running) ? this : nullptr;
    if (room || world->WORoomHolding(running, &room)) world->WORunListAdd(running, room);
  };
  if (item->ITIsGroup()) {
    if (SERunsOutside(item)) add(item);
  } else if (item->ITIsChild()) {
    if (item->groupParent && SERunsOutside(item->groupParent)) add(item->groupParent);
  } else if (item->ITRunsWhileAway()) {
    add(item);
  }
  return 1;
}

int CRSector::SEHasStatements(CRItem* item) {
  if (!item) return 0;
  if (item->statements) return 1;
  if (item->ITIsGroup()) {
    CRItem* child = nullptr;
    for (int more = item->ITFirstChild(&child); more; more = item->ITNextChild(&child))
      if (child->statements) return 1;
    return 0;
  }
  return item->ITIsChild() && item->groupParent ? SEHasStatements(item->groupParent) : 0;
}

int CRSector::SEStoreItemPosition(CRItem* item) {
  if (!item) return 0;
  auto store = [](CRItem* i) {
    StorePose(i);
    return 1;
  };
  if (item->ITIsGroup()) return ForGroupMembers(item, store);
  if (item->ITIsChild() && item->groupParent) return ForGroupMembers(item->groupParent, store);
  return store(item);
}

int CRSector::SEStorePositions() {
  for (CRItem* item = items; item; item = item->next)
    if (!SEStoreItemPosition(item)) return 0;
  return 1;
}

int CRSector::SEClearItemMarks() {
  for (CRItem* item = items; item; item = item->next) item->ITSetArranged(0);
  return 1;
}

int CRSector::SEResetGroup(CRItem* group) {
  if (!group || !group->ITIsGroup()) return 0;
  CRFootPrint* floor = floorFootprint.get();
  return ForGroupMembers(group, [floor](CRItem* i) {
    if (i->statements) i->statements->DEReset();
    if (i->inputQueue) i->inputQueue->FIClearFIFOCommandPipe();
    // Back to the committed pose with frame and footprint; a fixed item goes home.
    return i->ITIsFixed() ? i->ITRevertToHome(floor) : i->ITRevertToCommitted(floor);
  });
}

int CRSector::SEPointInFront(CRItem* item, float* x, float* y, float* z, float distance) {
  if (!item) return 0;
  const float d = distance + kPointAhead;
  *x = item->pose.position.x + item->pose.front.x * d;
  *y = item->pose.position.y + item->pose.front.y * d;
  *z = item->pose.position.z + item->pose.front.z * d;
  return 1;
}

int CRSector::SECopySkyToCeiling(CRCompText* skyText) {
  CRItem* ceiling = nullptr;
  if (!SEFindCeiling(&ceiling)) return 0;
  if (ceiling->ITIsAlwaysShown() && skyText) RAPTextureToItem(skyText, ceiling);
  return 1;
}
