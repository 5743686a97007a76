// The engine's process-wide state as far as the item, room and location records use it. The
// procedural API fills it; tests set what they need.
#pragma once

#include "corekit/limits.h"

class CRWorld;
class CRItem;
class CRLocation;
class CViewkit;
class CRFileTypeList;
class CRDisplay;
class CTalvoInfo;

struct WHEngineState {
  CRWorld* world = nullptr;
  CViewkit* driver = nullptr;          // the render-driver loader, once graphics have started
  CRFileTypeList* fileTypes = nullptr;  // the user's file types
  CRDisplay* display = nullptr;        // the host's display record
  CTalvoInfo* info = nullptr;          // the information catalogue that reports go to
  CRLocation* location = nullptr;
  CRItem* inputItem = nullptr;         // the item whose input recorder records or plays
  int skyShown = 0;
  char skyZoneList[RU_MAX_PATH + 1] = "";  // the zones in which the sky is shown ([BSL])
};

WHEngineState& WHState();

// The driver loader; before graphics start, one that has no driver and answers 0 to everything.
CViewkit& WHDriver();
bool WHHasDriver();
