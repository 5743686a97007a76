// CRWorld: the selection, the rules by which group items and their members hand events to each
// other once per step, and items moving from room to room.
#include <vector>

#include "blockweights.h"
#include "commands.h"
#include "corekit/commandfifo.h"
#include "corekit/sound.h"
#include "engine.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

constexpr int kBackgroundChance = 10;

template <typename F>
void ForEachChild(CRItem* group, F f) {
  CRItem* child = nullptr;
  for (int more = group->ITFirstChild(&child); more; more = group->ITNextChild(&child)) f(child);
}

}  // namespace

// ------------------------------------------------------------------------------------ selection

int CRWorld::WOSelect(CRSector* room, CRItem* item) {
  if (!room || !item || !room->SESelectItem(item)) return 0;
  room->SEPlaySelectSound(item);
  m_selectedRoom = room;
  m_selectedItem = item;
  return 1;
}

int CRWorld::WOKeepOnlySelected(CRItem* item) {
  if (item && item == m_selectedItem) return 1;
  return WOClearSelection();
}

namespace {

int StepSelection(CRSector*& selectedRoom, CRItem*& selectedItem, bool forward) {
  CRSector* room = selectedItem ? selectedRoom : WHState().currentRoom;
  if (!room) return 0;
  CRItem* found = nullptr;
  if (!(forward ? room->SENextLaunchable(&found) : room->SEPreviousLaunchable(&found)) || !found) return 0;
  room->SEDeselectAll();
  room->SESelectItem(found);
  selectedRoom = room;
  selectedItem = found;
  if (found->inputQueue) found->inputQueue->FIPushFIFOCommand(CMD_SELECT, -1.0f);
  return 1;
}

}  // namespace

int CRWorld::WOSelectNext() { return StepSelection(m_selectedRoom, m_selectedItem, true); }
int CRWorld::WOSelectPrevious() { return StepSelection(m_selectedRoom, m_selectedItem, false); }

int CRWorld::WOIsAnythingSelected() { return m_selectedItem ? 1 : 0; }
int CRWorld::WOIsSelectedWall() { return m_selectedItem && m_selectedItem->ITIsWall() ? 1 : 0; }
int CRWorld::WOIsSelectedArchitecture() { return m_selectedItem && m_selectedItem->ITIsArchitecture() ? 1 : 0; }
int CRWorld::WOIsSelectedFixed() { return m_selectedItem && m_selectedItem->ITIsFixed() ? 1 : 0; }

// ----------------------------------------------------------------------------- group events

int CRWorld::WOPassChildEvents() {
  for (const auto& [item, room] : m_runList)
    if (item->ITIsGroup()) ForEachChild(item, [this](CRItem* child) { WOPassChildEvent(child, CMD_FLAG_TO_GROUP); });
  if (CRSector* current = WHState().currentRoom)
    for (CRItem* item = current->items; item; item = item->next) WOPassChildEvent(item, CMD_FLAG_TO_GROUP);
  return 1;
}

int CRWorld::WOPassChildEvent(CRItem* item, int flags) {
  if (!item) return 0;
  if (!item->ITIsChild()) return 1;
  CRItem* group = item->groupParent;
  if (!group || !item->inputQueue || !item->heldQueue || !group->inputQueue) return 0;
  item->inputQueue->FIUpdateFIFOFrom(item->heldQueue.get());
  group->inputQueue->FIUpdateFIFOFrom(item->inputQueue.get(), flags);
  item->inputQueue->FIClearFIFOCommandPipe();
  item->heldQueue->FIClearFIFOCommandPipe();
  return 1;
}

int CRWorld::WOPassGroupInputs() {
  constexpr int kMask = 32;
  for (const auto& [item, room] : m_runList) WOCopyToChildren(item, kMask, CMD_FLAG_FROM_GROUP, 0);
  CRSector* current = WHState().currentRoom;
  if (current)
    for (CRItem* item = current->items; item; item = item->next)
      if (item->ITIsGroup() && !current->SERunsOutside(item)) WOCopyToChildren(item, kMask, CMD_FLAG_FROM_GROUP, 0);
  if (m_selectedItem && m_selectedItem->ITIsGroup() && m_selectedRoom && m_selectedRoom != current &&
      !m_selectedRoom->SERunsOutside(m_selectedItem))
    WOCopyToChildren(m_selectedItem, kMask, CMD_FLAG_FROM_GROUP, 0);
  return 1;
}

int CRWorld::WOCopyToChildren(CRItem* group, int mask, int flags, int fromOutput) {
  if (!group || !group->ITIsGroup() || !group->shown) return 0;
  const int mode = flags | FIFO_ADD_FLAGS;  // the copies get the flags added
  if (!fromOutput && group->inputQueue && group->heldQueue) {
    group->inputQueue->FIUpdateFIFOFrom(group->heldQueue.get());
    group->heldQueue->FIClearFIFOCommandPipe();
  }
  CRFIFO* source = fromOutput ? group->outputQueue.get() : group->inputQueue.get();
  if (!source) return 0;
  ForEachChild(group, [&](CRItem* child) {
    if (child->inputQueue) source->FIPeekFIFOTo(child->inputQueue.get(), mask, mode);
  });
  return 1;
}

// ------------------------------------------------------------------------ moving between rooms

int CRWorld::WOMoveItemToRoom(CRSector* from, CRItem* item, int roomId) {
  CRSector* target = nullptr;
  if (!item || !WOFindRoom(roomId, &target) || !target) return 0;
  std::vector<CRItem*> members;
  ForEachChild(item, [&](CRItem* child) { members.push_back(child); });
  // In another room it takes a new id, and its room's, and leaves the group it names or names its
  // group anew; its members come along with new ids and rooms, naming it anew: each block may grow
  // as long as such numbers are written (the user's weighs so already).
  constexpr int kOwnNumbers = 2, kGroupNamed = 1, kMemberNumbers = 3;
  const int numbers = kOwnNumbers + (item->ITIsChild() ? kGroupNamed : 0) + kMemberNumbers * static_cast<int>(members.size());
  if (!item->ITIsTheUser() && !WOMayGrowBy(WHMostGrowthOfWholes(numbers), Said::kOnce)) return 0;
  CRSector* source = from && from->SEHoldsItem(item) ? from : nullptr;
  if (!source) WOFindRoom(item->roomIndex, &source);
  if (!Relist(source, item, target)) {
    if (from) from->SEUpdateRunList(item);
    return 0;
  }
  // A group and its members stand in one room: the world's file names a member's group by its id
  // in their room, which another room gives to another item.
  for (CRItem* member : members)
    if (member->groupParent == item && !(source && source->SEHoldsItem(member) && Relist(source, member, target)))
      WOLeaveGroup(member);
  if (item->groupParent && !target->SEHoldsItem(item->groupParent)) WOLeaveGroup(item);
  if (item->ITIsTheUser()) {
    if (CRSound* sound = WHState().sound)
      sound->SOLoadBackgroundList(target->backgroundSounds, target->soundChance > 0 ? target->soundChance : kBackgroundChance);
    WHState().pendingRoom = target;
  }
  return 1;
}

int CRWorld::Relist(CRSector* source, CRItem* item, CRSector* target) {
  WORunListRemove(item);
  if (!source || !source->SEDetachItem(item) || !target->SEAdoptItem(item)) return 0;
  item->roomIndex = target->id;
  // The room gave it a new id: its members name that one, so that no item given the old id takes
  // them as well.
  ForEachChild(item, [item](CRItem* child) {
    if (child->groupParent == item) child->ITSetGroupParent(item);
  });
  if (item == m_selectedItem) m_selectedRoom = target;
  return 1;
}

int CRWorld::WOTakePendingRoom(CRSector** current, CRSector** pending) {
  if (!current || !pending || !*pending) return 0;
  *current = *pending;
  *pending = nullptr;
  return 1;
}
