// A change of the numbers an item's block writes (its committed pose, its zoom) made with no door:
// by a command of the user, or by the item's commands and statements at a tick. It is weighed as
// the world weighs such changes (CRWorld::WOGrowthBegins): begun before the change, asked after it
// whether it stays; one that would take the world's file past its bound is said (once, as moves
// ask again and again) and undone. The user's numbers are weighed at their longest
// (blockweights.h), and an item no world holds is weighed when one takes it in: theirs always stay.
#pragma once

#include <cstdint>

#include "engine.h"
#include "worldhost/item.h"
#include "worldhost/world.h"

// Sets item's `field` to `to`, a change that adds at most `most` bytes to its block; false, with
// the field as it was, where the world's file cannot take it.
template <class Number>
bool WHChangeNumbers(CRItem& item, Number& field, const Number& to, std::uint64_t most) {
  CRWorld* world = WHState().world;
  const bool weighed = world && !item.ITIsTheUser() && item.heldCount.CountsWithin(&world->heldCount);
  const CRWorld::Growth growth = weighed ? world->WOGrowthBegins(most) : CRWorld::Growth{};
  const Number before = field;
  field = to;
  item.ITWrittenChanged();
  if (!weighed || world->WOGrowthStays(growth, CRWorld::Said::kOnce)) return true;
  field = before;
  item.ITWrittenChanged();
  return false;
}
