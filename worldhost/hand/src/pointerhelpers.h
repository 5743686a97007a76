// What the pointer actions and mouse look share: the display record's positions and drag type,
// the modes of the host's menus and the cursor kinds they name.
#pragma once

#include "engine.h"
#include "worldhost/display.h"
#include "worldhost/inputmap.h"

// Cursor kinds of RAPUpdateCursor that the pointer uses.
enum {
  WH_CURSOR_ACTION_MODE = 0,
  WH_CURSOR_SELECTING = 6,
  WH_CURSOR_LAUNCHING = 7,
  WH_CURSOR_LOOK = 8,
  WH_CURSOR_LOOK_CROSS = 9,
};

// The display record's drag types.
enum { WH_DRAG_NONE = 0, WH_DRAG_ITEM = 1, WH_DRAG_PROPERTY = 2 };

inline bool WHInDesignMode() { return WHState().display && WHState().display->RDIsDesignMode(); }
inline bool WHInPresentationMode() { return WHState().display && WHState().display->RDIsLumbrixMode(); }

inline void WHStoreClicked(int x, int y) {
  if (CRDisplay* display = WHState().display) display->RDStoreClickedCursorLoc(x, y);
}
inline void WHStoreCurrent(int x, int y) {
  if (CRDisplay* display = WHState().display) display->RDStoreCurrentCursorLoc(x, y);
}

// The cursor of mouse look: the cross hair when the bindings ask for it.
inline int WHLookCursor(CRInputMap& map) { return map.IMIsCrossHair() ? WH_CURSOR_LOOK_CROSS : WH_CURSOR_LOOK; }
