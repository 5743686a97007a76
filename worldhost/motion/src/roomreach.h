// Where the screen saver's camera may go. In screensaver mode nothing collides and every item
// passes walls; the saver's own journeys still keep the user, the camera, within the rooms the
// world shows and clear of their outside, so that its view never looks out of the world.
#pragma once

#include "corekit/d3dtypes.h"

class CRItem;

// Whether the item may move by move as far as the rooms are concerned: always, but for the user
// while the saver keeps it within the rooms (RAPKeepUserInRooms): then only to a spot clear of
// the rooms' outside, or, while it is not clear yet, to a spot within the rooms.
bool WHMayMoveWithinRooms(CRItem* item, const D3DVECTOR& move);
