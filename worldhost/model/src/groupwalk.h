// Walking a group: the group item first, then each member in child order.
#pragma once

#include "worldhost/item.h"

// f(item) for the group and each member while f answers non-zero; 0 when one answered 0.
template <typename F>
int ForGroupMembers(CRItem* group, F f) {
  if (!f(group)) return 0;
  CRItem* child = nullptr;
  for (int more = group->ITFirstChild(&child); more; more = group->ITNextChild(&child))
    if (!f(child)) return 0;
  return 1;
}

// Whether the group item has members.
inline bool HasMembers(CRItem* group) {
  CRItem* child = nullptr;
  return group && group->ITFirstChild(&child) && child;
}

// The member joins the group: it stands in the group's member list once and names the group. A
// member of another group stays in that one (an item given the same id elsewhere, or read in with
// it, takes no member away): a member in two lists would be deleted from under one of them.
inline bool JoinGroup(CRItem* group, CRItem* member) {
  if (member->groupParent && member->groupParent != group) return true;
  if (member->groupParent == group && group->ITListsChild(member)) return true;
  if (!group->ITAddChild(member)) return false;
  member->ITSetGroupParent(group);
  return true;
}
