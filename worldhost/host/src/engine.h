// The engine's process-wide state as far as the item, room and location records use it. The
// procedural API fills it; tests set what they need.
#pragma once

#include <cstdint>

#include "corekit/limits.h"

class CRWorld;
class CRItem;
class CRSector;
class CRLocation;
class CViewkit;
class CRFileTypeList;
class CRDisplay;
class CTalvoInfo;
class CRSound;
class CRSplash;
class CRPluginList;

// A flag of the user's settings that the running desktop follows, whichever program the user
// changed it in: what the store holds, except that a change made here that the store could not
// take stands for the session, until the store holds another value than it held then (a change
// made elsewhere since) or a program that stored the user's choice ends it. The hold is published
// in the channel (linkbox's held settings), where the set-up program sees and ends it.
struct WHFollowedFlag {
  int known = 0;           // as last read or set
  int heldOver = -1;       // the stored value a change here could not replace; -1 while none stands
  bool published = false;  // the hold stands in the channel
};

struct WHEngineState {
  CRWorld* world = nullptr;
  CViewkit* driver = nullptr;          // the render-driver loader, once graphics have started
  CRFileTypeList* fileTypes = nullptr;  // the user's file types
  CRDisplay* display = nullptr;        // the host's display record
  CTalvoInfo* info = nullptr;          // the information catalogue that reports go to
  CRLocation* location = nullptr;
  CRItem* user = nullptr;              // the user's figure, made by the engine's start
  CRItem* sidekin = nullptr;           // the companion figure
  CRItem* inputItem = nullptr;         // the item whose input recorder records or plays
  // ---- recordings (worldhost/recording.h): the last finished input recording, handed out once
  // to the save answer, and whether the driver records a film.
  char lastRecording[RU_MAX_PATH + 1] = "";
  int aviRecording = 0;
  int skyShown = 0;
  char skyZoneList[RU_MAX_PATH + 1] = "";  // the zones in which the sky is shown ([BSL])

  // Whether the running world may start programs, open and print files, load worlds or end the
  // program from its statements (worldhost/trust.h); 0 until its load decided.
  int worldTrusted = 0;
  // The control task a statement asked for (0: load controlPath after the tick), -1 none.
  int controlTask = -1;
  char controlPath[RU_MAX_PATH + 1] = "";

  // The host's sound and splash objects (the host owns them, like the catalogue and display).
  CRSound* sound = nullptr;
  CRSplash* splash = nullptr;
  CRPluginList* plugins = nullptr;  // the process-wide stream plug-in list, once taken

  // Modes and options of the host's menus.
  int displayActive = 1;         // 0 after a render failure until the window has the focus again
  int focusLost = 0;             // the render window has no keyboard focus
  int lastInputTarget = 0;       // restored when the extruder ends
  int screensaverMode = 0;
  int keepUserInRooms = 0;       // in screensaver mode: the user stays within the shown rooms
  int displayChangePromptOff = 0;
  WHFollowedFlag autosave{0};            // "Autosave"
  WHFollowedFlag backgroundRunning{-1};  // "Background"; -1 before the first look
  uint32_t backgroundLookedAt = 0;       // when "Background" was last read (platform::sys::TickCount)
  int statementsPaused = 0;
  int lowColourCountdown = 6;    // calls to the low-colour check before it warns
  int presetResolution[4] = {-1, -1, -1, -1};  // texture, sky, render width, render height
  char presetLibrary[RU_MAX_PATH + 1] = "";    // render library; empty: take the setting
  int presetHardware = 99;                     // 99: take the setting
  int splashItems = 0;                         // items counted on the splash during a load

  // The rooms the user is in and is about to enter (the world owns both).
  CRSector* currentRoom = nullptr;
  CRSector* pendingRoom = nullptr;
  // The group parent added last while a group file is read: its item and room ids, -1 none.
  int groupItemId = -1;
  int groupRoomId = -1;
  // The user's figure as the map view draws it: a frame of its own, since the user's frame is
  // the camera. -1 while the map view is off.
  int mapFigureFrame = -1;
  int mapFigureMesh = -1;
};

WHEngineState& WHState();

// The driver loader; before graphics start, one that has no driver and answers 0 to everything.
CViewkit& WHDriver();
bool WHHasDriver();
