// CRWorld: the current group and composing groups — an item becomes a group item or a member of
// the current group, or leaves it again; and the small questions the compose menu asks of an item.
#include "engine.h"
#include "groupwalk.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

bool Loose(CRItem* item) { return item && !item->ITIsArchitecture() && !item->ITIsGroup() && !item->ITIsChild(); }

}  // namespace

int CRWorld::WOSetCurrentGroup(CRItem* group) {
  if (m_currentGroup && !HasMembers(m_currentGroup)) m_currentGroup->ITSetGroupFlag(0);
  m_currentGroup = group;
  return 1;
}

int CRWorld::WOGetCurrentGroup(CRItem** out) {
  if (!m_currentGroup) return 0;
  if (out) *out = m_currentGroup;
  return 1;
}

int CRWorld::WOIsConvertibleToChild(CRSector* room, CRItem* item) {
  return Loose(item) && m_currentGroup && room && room->SEHoldsItem(m_currentGroup) ? 1 : 0;
}

int CRWorld::WOIsConvertibleToGroup(CRItem* item) { return Loose(item) && !m_currentGroup ? 1 : 0; }

int CRWorld::WOIsChildAt(CRItem* item) { return item && item->ITIsChild() ? 1 : 0; }

int CRWorld::WOIsGroupAt(CRItem* item) { return item && item->ITIsGroup() ? 1 : 0; }

int CRWorld::WOConvertToChild(CRSector* room, CRItem* item) {
  // What the question refuses, the call refuses too: the group item or a member of another group
  // made a member would be deleted with the group from under its list.
  if (!WOIsConvertibleToChild(room, item) || !JoinGroup(m_currentGroup, item)) return 0;
  return room->SEUpdateRunList(item);
}

int CRWorld::WOConvertToGroup(CRSector* room, CRItem* item) {
  // What the question refuses, the call refuses too: a member made a group would take members of
  // its own, and leave them naming its id, for the next item given it, when its group goes.
  if (!room || !WOIsConvertibleToGroup(item)) return 0;
  WOSetCurrentGroup(item);
  item->ITSetGroupFlag(1);
  return room->SEUpdateRunList(item);
}

int CRWorld::WODropChild(CRSector* room, CRItem* item) {
  if (!room || !item || !item->groupParent) return 0;
  return WOLeaveGroup(item);
}

int CRWorld::WOLeaveGroup(CRItem* member) {
  if (!member) return 0;
  CRItem* group = member->groupParent;
  if (group) group->ITRemoveChild(member);
  member->ITSetGroupParent(nullptr);
  // A group runs outside its room on behalf of a member with statements, a member in its group's
  // stead: each is registered, or not, for itself now.
  CRSector* room = nullptr;
  int result = WORoomHolding(member, &room) ? room->SEUpdateRunList(member) : 1;
  if (group && WORoomHolding(group, &room)) room->SEUpdateRunList(group);
  return result;
}

int CRWorld::WOLeaveGroupsNamedNowhere() {
  for (CRSector* room = m_firstRoom; room; room = room->next)
    for (CRItem* item = room->items; item; item = item->next)
      if (item->ITIsChild() && !item->groupParent) WOLeaveGroup(item);
  return 1;
}

int CRWorld::WODropGroup(CRSector* room, CRItem* item) {
  // What the question refuses, the call refuses too: a group item that still has members would
  // leave them naming an item that is no group.
  if (!room || !WOIsGroupDroppable(item)) return 0;
  item->ITSetGroupFlag(0);
  m_currentGroup = nullptr;
  return room->SEUpdateRunList(item);
}

int CRWorld::WOIsGroupDroppable(CRItem* item) {
  return item && item == m_currentGroup && !HasMembers(item) ? 1 : 0;
}

int CRWorld::WOIsChildDroppable(CRItem* item) {
  return item && m_currentGroup && item->groupParent == m_currentGroup ? 1 : 0;
}

int CRWorld::WOIsGroupSelectable(CRItem* item) {
  if (!item) return 0;
  CRItem* group = item->ITIsGroup() ? item : item->groupParent;
  return group && group != m_currentGroup ? 1 : 0;
}

int CRWorld::WOSelectGroupAt(CRItem* item) {
  if (!WOIsGroupSelectable(item)) return 0;
  return WOSetCurrentGroup(item->ITIsGroup() ? item : item->groupParent);
}

int CRWorld::WODeselectGroup() {
  m_currentGroup = nullptr;
  return 1;
}

int CRWorld::WOHasShapeAt(CRItem* item) { return item && item->ITHasCurrentShape() ? 1 : 0; }

int CRWorld::WOStorePositionAt(CRSector* room, CRItem* item) {
  return room && item ? room->SEStoreItemPosition(item) : 0;
}

int CRWorld::WOHasStatementsAt(CRSector* room, CRItem* item) {
  return room && item ? room->SEHasStatements(item) : 0;
}
