// The display record: where the world engine meets its host. The host creates it, prepares it with
// RDInitialise, attaches it to the engine and deletes it at exit; host and engine both read and
// write it. It holds the host's windows, the world file to load, the modes of the host's menus,
// cursor and drop positions, the screen last seen, the room links of the room wizard, the render
// status and the tick interval. What the record must ask of the host (focus, cursors, whether a
// point is in view) goes through the host table (worldhost/hosttable.h).
//
// Methods return 1 for success or "yes" and 0 otherwise unless noted.
#pragma once

#include <string>

#include "corekit/limits.h"
#include "worldhost/hosttable.h"

enum { RD_TEXT = RU_MAX_PATH + 1 };  // bytes of each text field: 260 characters and the terminator

class CRDisplay {
 public:
  CRDisplay() {}
  ~CRDisplay() { RDTerminate(); }
  CRDisplay(const CRDisplay&) = delete;

  int RDInitialise();  // the defaults below; the tick interval stays
  int RDTerminate();

  // The host's main window (opaque to the engine) and the render window.
  int RDSetMainCWin(void* window);
  void* RDGetMainCWin() const;
  int RDSetFocusToCWin();  // 0 without a main window
  int RDSetActiveWin(RHView window);
  RHView RDGetActiveWin() const;
  int RDSetHInstance(void* instance);
  void* RDGetHInstance() const;

  // Shows cursor number (RH_CURSOR_...): 0 shows the saved cursor again and answers 0 (the arrow
  // when none is saved); 12 hides the pointer; numbers without a cursor of their own show
  // "ERROR_2_CURSOR". The cursor replaced becomes the saved one (a hidden pointer leaves none). A
  // cursor the host lacks answers 0 and forgets the saved cursor.
  int RDSetCursor(int cursor);

  // Texts of at most RD_TEXT - 1 characters: the group file being read, the external command from
  // the host's command line and the statement command; the world file is held however long its
  // path is. A setter refuses (0, the field unchanged) a null text or one that does not fit. A
  // getter gives 0 while the text is empty and 0, leaving out untouched, when out (size bytes)
  // cannot take the text whole.
  int RDSetRWQFile(const char* text);
  int RDGetRWQFile(char* out, int size) const;
  const std::string& RDGetRWQFile() const { return worldFile; }  // "" while there is none
  int RDSetRiQFile(const char* text);
  int RDGetRiQFile(char* out, int size) const;
  int RDSetExternalCommand(const char* text);
  int RDGetExternalCommand(char* out, int size) const;
  int RDSetOXELCommand(const char* text);
  int RDGetOXELCommand(char* out, int size) const;

  int RDSetDragType(int type);  // returns the previous drag type
  int RDGetDragType() const;    // 0 none, 1 an item drag, 2 a right click in progress
  int RDSetLoadType(int type);  // returns the previous load type
  int RDGetLoadType() const;
  int RDSetDesignMode(int flag);
  int RDIsDesignMode() const;
  int RDSetLumbrixMode(int flag);  // the host runs as a presentation menu
  int RDIsLumbrixMode() const;
  int RDShiftKeyPressed(int flag);
  int RDIsShiftKeyPressed() const;
  int RDControlKeyPressed(int flag);
  int RDIsControlKeyPressed() const;

  // Window positions of the last click the engine handled and of the mouse as last reported; the
  // retrievers give 0 until a position was stored.
  int RDStoreClickedCursorLoc(int x, int y);
  int RDRetrieveClickedCursorLoc(int* x, int* y) const;
  int RDStoreCurrentCursorLoc(int x, int y);
  int RDRetrieveCurrentCursorLoc(int* x, int* y) const;
  int RDIsPointVisible(int x, int y) const;  // 0 without a render window

  int RDSetMostRecentBPP(int bitsPerPixel);
  int RDGetMostRecentBPP() const;
  int RDSetMostRecentScreen(int width, int height);
  int RDGetMostRecentScreen(int* width, int* height) const;
  // Files dropped on the window: phase 0 the first file, 1 each further file, 2 the drop finished.
  int RDSetDragLoc(int x, int y, int phase);
  int RDGetDragLoc(int* x, int* y, int* phase) const;

  // Room links: first room id, its door item id, second room id, its door item id (join link: room
  // id, item id). Retrievers give 0 while the link is cleared, even though the ids stay stored.
  int RDStoreOldSectorIDs(int room1, int door1, int room2, int door2);
  int RDStoreNewSectorIDs(int room1, int door1, int room2, int door2);
  int RDStoreJoinSectorIDs(int room, int item);
  int RDRetrieveOldSectorIDs(int* room1, int* door1, int* room2, int* door2) const;
  int RDRetrieveNewSectorIDs(int* room1, int* door1, int* room2, int* door2) const;
  int RDRetrieveJoinSectorIDs(int* room, int* item) const;
  int RDClearOldSectorIDs();
  int RDClearNewSectorIDs();
  int RDClearJoinSectorIDs();

  int RDSetReadyForGraphics(int flag);
  int RDIsReadyForGraphics() const;
  int RDSetReadyForDrawing(int flag);
  int RDIsReadyForDrawing() const;
  int RDSetAVIFrameStart(int frame);
  int RDGetAVIFrameStart(int* frame) const;  // 0 while the start is 0
  int RDSetAVIFrameLength(int frames);
  int RDGetAVIFrameLength(int* frames) const;  // 0 while the length is 0
  // -1 no render yet, 0 the last render succeeded, 1 a render failure was reported.
  int RDSetRenderStatus(int status);
  int RDGetRenderStatus(int* status) const;
  // The host's timer interval in milliseconds; 0 means ticks in idle time.
  int RDSetOnTimerStatus(unsigned int milliseconds);
  unsigned int RDGetOnTimerStatus() const;

 private:
  CRDisplay& operator=(const CRDisplay&) = default;  // RDInitialise starts from a fresh record

  struct Position {
    int x = 0, y = 0, set = 0;
  };
  struct RoomLink {
    int ids[4] = {-1, -1, -1, -1};
    int set = 0;
  };

  void* mainWindow = nullptr;
  RHView renderWindow = nullptr;
  void* instance = nullptr;
  int savedCursor = 0;                 // 0: none saved
  int shownCursor = RH_CURSOR_ARROW;   // what the host shows, as far as this record knows
  std::string worldFile;
  char groupFile[RD_TEXT] = "";
  char externalCommand[RD_TEXT] = "";
  char statementCommand[RD_TEXT] = "";
  int dragType = 0;
  int designMode = 0;
  int presentationMode = 0;
  int shiftKey = 0;
  int controlKey = 0;
  int loadType = 0;
  Position clicked;
  Position current;
  int lastBitsPerPixel = 0;
  int lastScreenWidth = -1;
  int lastScreenHeight = -1;
  int dropX = 0, dropY = 0, dropPhase = -1;
  RoomLink oldLink;
  RoomLink newLink;
  RoomLink joinLink;  // the first two ids
  int readyForGraphics = 0;
  int readyForDrawing = 0;
  int aviFrameStart = 0;
  int aviFrameLength = 0;
  int renderStatus = -1;
  unsigned int tickInterval = 0;
};
