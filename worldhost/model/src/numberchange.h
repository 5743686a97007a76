// A change of the numbers an item's block writes (its committed pose, its zoom) made with no door:
// by a command of the user, or by the item's commands and statements at a tick. It is weighed as
// the world weighs such changes (CRWorld::WOGrowthBegins): begun before the change, asked after it
// whether it stays; one that would take the world's file past its bound is said (once, as moves
// ask again and again) and undone. The user's numbers are weighed at their longest
// (blockweights.h), and an item no world holds is weighed when one takes it in: theirs always stay.
#pragma once

#include <cstdint>
#include <tuple>

#include "engine.h"
#include "worldhost/item.h"
#include "worldhost/world.h"

// Sets item's `fields` (std::tie of them) to `to` (a std::tuple of their values), a change that adds
// at most `most` bytes to its block; false, with the fields as they were, where the world's file
// cannot take it.
template <class... Number>
bool WHChangeNumbers(CRItem& item, std::tuple<Number&...> fields, const std::tuple<Number...>& to, std::uint64_t most) {
  // The user's are weighed at their longest already: no weighing of theirs can tell the change.
  if (item.ITIsTheUser()) {
    fields = to;
    return true;
  }
  CRWorld* world = WHState().world;
  const bool weighed = world && item.heldCount.CountsWithin(&world->heldCount);
  const CRWorld::Growth growth = weighed ? world->WOGrowthBegins(most) : CRWorld::Growth{};
  const std::tuple<Number...> before = fields;
  fields = to;
  item.ITWrittenChanged();
  if (!weighed || world->WOGrowthStays(growth, CRWorld::Said::kOnce)) return true;
  fields = before;
  item.ITWrittenChanged();
  return false;
}
