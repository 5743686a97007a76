// What a part of the running world holds as its world file holds it: a block for each room and
// each item, and the statement rows of the items (each item its own copy). A load lets in so much
// and no more (corekit/contentbounds.h); rooms and the world keep these counts as items come and
// go, so that an addition is weighed against the bound without a walk of the world.
#pragma once

struct tagHeldCount {
  long blocks = 0;
  long rows = 0;
};
