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
