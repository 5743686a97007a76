// CRWorld: the selected item's input while the extruder mode is on. Moves and turns become steps
// of the item's extruded shape; the other codes go to the item, to the user or to the world.
#include "commands.h"
#include "engine.h"
#include "worldhost/world.h"

int CRWorld::WOInputToItem(CRSector*, CRItem* item, int code, int flags, float scale, const char*) {
  CRItem* const user = WHState().user;
  // The doubling flag is bit value 1 (CMD_FLAG_TWICE), as everywhere else the host's input travels;
  // value 2 is the fine step.
  const bool twice = (flags & CMD_FLAG_TWICE) != 0;
  const float m = WHInputMagnitude(*this, item, code, flags, scale);
  switch (code) {
    case CMD_FORWARD: case CMD_BACKWARD: case CMD_TURNLEFT: case CMD_TURNRIGHT:
    case CMD_LOOKUP: case CMD_LOOKDOWN: case CMD_TURNUP: case CMD_TURNDOWN:
      return WOExtrudeShape(item, code);
    case CMD_UP: case CMD_DOWN: case CMD_SHIFTLEFT: case CMD_SHIFTRIGHT:
      WHPushInput(item, code, m);
      if (twice) WHPushInput(item, code, m);
      return 1;
    case CMD_ROLLLEFT: case CMD_ROLLRIGHT:
      WHPushInput(item, code, m);
      return 1;
    case CMD_AUTOLEVEL: case CMD_LAUNCH: case CMD_PRINT:
      WHPushInput(item, code, -1.0f);
      return 1;
    case CMD_ZOOMIN: case CMD_ZOOMOUT:
      WHPushInput(user, code, m);
      return 1;
    case CMD_DELETE: case CMD_CUT: case CMD_COPY:
      WHPushInput(item, code, -1.0f);
      WHPushInput(user, code, -1.0f);
      return 1;
    case CMD_PASTE: case CMD_UNDO:
      WHPushInput(user, code, -1.0f);
      return 1;
    default:
      return WHWorldInput(*this, code);
  }
}
