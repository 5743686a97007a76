// A change of the numbers an item's block writes (its committed pose, its zoom) made with no door:
// by a command of the user, or by the item's commands and statements at a tick. It is weighed as
// the world weighs such changes (CRWorld::WOGrowthBegins): begun before the change, asked after it
// whether it stays; one that would take the world's file past its bound is said (once, as moves
// ask again and again) and undone by the item. The user's numbers are weighed at their longest
// (blockweights.h), and an item no world holds is weighed when one takes it in: theirs always stay.
#pragma once

#include <cstdint>

#include "engine.h"
#include "worldhost/item.h"
#include "worldhost/world.h"

class WHNumberChange {
 public:
  WHNumberChange(CRItem& item, std::uint64_t most) {
    CRWorld* world = WHState().world;
    if (!world || item.ITIsTheUser() || !item.heldCount.CountsWithin(&world->heldCount)) return;
    world_ = world;
    growth_ = world->WOGrowthBegins(most);
  }
  bool Stays() const { return !world_ || world_->WOGrowthStays(growth_, CRWorld::Said::kOnce); }

 private:
  CRWorld* world_ = nullptr;
  CRWorld::Growth growth_;
};
