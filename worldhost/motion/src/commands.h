// The command codes that every item queue speaks: input, statements, collisions and helper
// programs use the same numbers, and the room's executor gives them their meaning.
#pragma once

#include "corekit/errorids.h"

enum {
  CMD_FORWARD = 1,
  CMD_BACKWARD = 2,
  CMD_TURNLEFT = 3,
  CMD_TURNRIGHT = 4,
  CMD_UP = 5,
  CMD_DOWN = 6,
  CMD_LOOKUP = 7,
  CMD_LOOKDOWN = 8,
  CMD_DRAG = 10,
  CMD_AUTOLEVEL = 11,
  CMD_SHIFTLEFT = 12,
  CMD_SHIFTRIGHT = 13,
  CMD_SELECT = 20,
  CMD_PROPERTY = 23,  // the right click's event
  CMD_LAUNCHED = 24,  // the event of an item launched with the mouse
  CMD_COLLIDE = 26,
  CMD_IMPACT = 28,
  CMD_RUN = 30,
  CMD_PLAY = 31,
  CMD_REPLACE = 32,
  CMD_LOAD = 33,
  CMD_GOTO = 35,
  CMD_USERGOTO = 37,
  CMD_AVISTART = 38,
  CMD_AVISTOP = 39,
  CMD_ZOOMIN = 40,
  CMD_TURNUP = 41,
  CMD_TURNDOWN = 42,
  CMD_ROLLLEFT = 43,
  CMD_ROLLRIGHT = 44,
  CMD_DELETE = 45,
  CMD_CUT = 46,
  CMD_ENTER_ROOM = 47,
  CMD_COPY = 48,
  CMD_LAUNCH = 50,
  CMD_ZOOMOUT = 58,
  CMD_PRINT = 59,
  CMD_FOG = 70,
  CMD_PING = 80,
  CMD_EXTERNAL = 82,
  CMD_PASTE = 90,
  CMD_UNDO = 91,
};

// Command flags as they travel between queues.
enum {
  CMD_FLAG_TWICE = 0x1,        // host input: push the command twice
  CMD_FLAG_FOR_CHILDREN = 0x1, // in a group's output: hand it to the members too
  CMD_FLAG_EDIT = 0x1,         // a move may pass other items (an edit in design mode when clear)
  CMD_FLAG_TO_GROUP = 0x2,     // a member passed it up to its group item
  CMD_FLAG_FROM_GROUP = 0x4,   // a group item passed it down: move relative to the group
};

class CRItem;
class CRWorld;

// Input for an item (tick.cpp): a command into the item's input queue (0 without a queue or when
// it is full), and the step of an input code: the code's own step for the item's size and the
// flags, times scale when that is above 0, else times the world's travel distance.
int WHPushInput(CRItem* item, int command, float magnitude, const char* text = "");
float WHInputMagnitude(const CRWorld& world, const CRItem* item, int code, int flags, float scale);
// The input codes that act on the world whoever the input is for: the next or previous item to
// launch (49, 51), the Sidekin (52), the map view (53, 54), the input target (56, 57). Their
// result; 0 for any other code.
int WHWorldInput(CRWorld& world, int code);

// Messages of the running world, by the names the tick and the executor use (the engine's table
// of message ids holds the numbers).
enum {
  WH_MSG_NONE = corekit::enginemsg::kMsgNone,
  WH_MSG_NOT_SAVED = corekit::enginemsg::kMsgNotSaved,
  WH_MSG_NO_CURRENT_ROOM = corekit::enginemsg::kMsgNoCurrentRoomToRun,
  WH_MSG_NO_WORLD = corekit::enginemsg::kMsgNoWorldToRun,
  WH_MSG_DISPLAY_INACTIVE = corekit::enginemsg::kMsgDisplayInactive,
  WH_MSG_NEVER_RENDERED = corekit::enginemsg::kMsgNeverRendered,
  WH_MSG_UNTRUSTED_COMMAND = corekit::enginemsg::kMsgUntrustedCommand,
  WH_MSG_NO_PRINTER = corekit::enginemsg::kMsgNoPrinter,
  WH_MSG_FILM_REFUSED = corekit::enginemsg::kMsgFilmRefused,
  WH_MSG_STATEMENT_ROWS_REFUSED = corekit::enginemsg::kMsgStatementRowsRefused,
};
