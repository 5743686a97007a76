/*
 * Holds what the host and the engine tell each other about the display: windows, cursor, file
 * names, key and mode flags, remembered points, room links and film settings. Plain setters store
 * the value and answer 1, while getters with out pointers answer 0 and write nothing when a
 * pointer is null or the value counts as unset. Cursor changes, focus and the point test go out
 * through the host table installed at the moment of the call. RDInitialise puts the record back to
 * its defaults except for two values that mirror the host's own state.
 */
#include "worldhost/display.h"

#include <cstring>

#include "texts.h"

namespace {

// Texts are kept and handed out only whole: a world file or command cut short names something else.
int SetText(char (&field)[RD_TEXT], const char* text) {
  // A null or overlong text leaves the earlier one in place. The terminator needs a byte too, so
  // RD_TEXT - 1 characters is the longest text that fits. An empty text is accepted and clears the
  // field, which GetText then reports as unset.
  if (!text) return 0;
  const size_t length = std::strlen(text);
  if (length >= sizeof field) return 0;
  std::memcpy(field, text, length + 1);
  return 1;
}

// The size is tested before the cast, since a negative int would turn into a huge size_t.
int GetText(const char (&field)[RD_TEXT], char* out, int size) {
  return field[0] && size > 0 ? WHCopyOut(out, static_cast<size_t>(size), field) : 0;
}

// The cursor a number stands for: its own, or "ERROR_2_CURSOR" for a number without one.
int CursorFor(int number) {
  // The range test relies on the cursor numbers running without a gap from RH_CURSOR_ARROW to
  // RH_CURSOR_LUMBRIX; a new cursor outside that range needs its own test here, as
  // RH_CURSOR_ERROR1 has.
  if ((number >= RH_CURSOR_ARROW && number <= RH_CURSOR_LUMBRIX) || number == RH_CURSOR_ERROR1) return number;
  return RH_CURSOR_ERROR2;
}

// What a replaced cursor leaves to restore: nothing when no cursor was shown.
int Replaced(int shown) { return shown == RH_CURSOR_NONE ? 0 : shown; }

int ShowOnHost(int cursor) {
  const RHHostTable& host = RHGetHostTable();
  return host.showCursor(host.context, cursor);
}

}  // namespace

int CRDisplay::RDInitialise() {
  // Both values are read before the assignment below, which overwrites every field. Without them
  // the record would disagree with the timer and the cursor the host still has.
  const unsigned int interval = tickInterval;  // the host's, set when it starts its timer
  const int shown = shownCursor;               // the host still shows it
  *this = CRDisplay();
  tickInterval = interval;
  shownCursor = shown;
  return 1;
}

int CRDisplay::RDTerminate() { return 1; }

int CRDisplay::RDSetMainCWin(void* window) {
  mainWindow = window;
  return 1;
}
void* CRDisplay::RDGetMainCWin() const { return mainWindow; }

// Answers 1 once a main window is set, whatever the host says to the request.
int CRDisplay::RDSetFocusToCWin() {
  if (!mainWindow) return 0;
  const RHHostTable& host = RHGetHostTable();
  host.focusWindow(host.context, mainWindow);
  return 1;
}

int CRDisplay::RDSetActiveWin(RHView window) {
  renderWindow = window;
  return 1;
}
RHView CRDisplay::RDGetActiveWin() const { return renderWindow; }

int CRDisplay::RDSetHInstance(void* handle) {
  instance = handle;
  return 1;
}
void* CRDisplay::RDGetHInstance() const { return instance; }

// Number 0 means "back to the cursor before". With A shown, a call with B saves A and shows B; a
// call with 0 then shows A and saves B, so a further 0 brings B back. Restoring answers 0 even
// when it worked; 1 means that a cursor was newly set.
int CRDisplay::RDSetCursor(int number) {
  if (number == 0 && savedCursor != 0) {
    const int restore = savedCursor;
    if (ShowOnHost(restore)) {
      savedCursor = Replaced(shownCursor);
      shownCursor = restore;
    } else {
      // The host refused the saved cursor, so it is forgotten: the next 0 asks for the arrow
      // instead of failing on the same cursor again. shownCursor stays, since the screen did not
      // change.
      savedCursor = 0;
    }
    return 0;
  }
  // A 0 with nothing saved comes here too and is handled as a normal request for the arrow.
  const int cursor = number == 0 ? RH_CURSOR_ARROW : CursorFor(number);
  if (!ShowOnHost(cursor)) {
    savedCursor = 0;
    return 0;
  }
  // The old cursor has to be saved before shownCursor is overwritten. Setting the cursor already
  // shown saves that same cursor, so a following 0 changes nothing on the screen.
  savedCursor = Replaced(shownCursor);
  shownCursor = cursor;
  return 1;
}

// The world file has no RD_TEXT limit, unlike the texts kept through SetText below.
int CRDisplay::RDSetRWQFile(const char* text) {
  if (!text) return 0;
  worldFile = text;
  return 1;
}
int CRDisplay::RDGetRWQFile(char* out, int size) const {
  return !worldFile.empty() && size > 0 ? WHCopyOut(out, static_cast<size_t>(size), worldFile.c_str()) : 0;
}
int CRDisplay::RDSetRiQFile(const char* text) { return SetText(groupFile, text); }
int CRDisplay::RDGetRiQFile(char* out, int size) const { return GetText(groupFile, out, size); }
int CRDisplay::RDSetExternalCommand(const char* text) { return SetText(externalCommand, text); }
int CRDisplay::RDGetExternalCommand(char* out, int size) const { return GetText(externalCommand, out, size); }
int CRDisplay::RDSetOXELCommand(const char* text) { return SetText(statementCommand, text); }
int CRDisplay::RDGetOXELCommand(char* out, int size) const { return GetText(statementCommand, out, size); }

// Answers the earlier type, not a success flag, so that a caller can put it back afterwards.
// RDSetLoadType does the same.
int CRDisplay::RDSetDragType(int type) {
  const int previous = dragType;
  dragType = type;
  return previous;
}
int CRDisplay::RDGetDragType() const { return dragType; }

int CRDisplay::RDSetLoadType(int type) {
  const int previous = loadType;
  loadType = type;
  return previous;
}
int CRDisplay::RDGetLoadType() const { return loadType; }

int CRDisplay::RDSetDesignMode(int flag) {
  designMode = flag;
  return 1;
}
int CRDisplay::RDIsDesignMode() const { return designMode; }

int CRDisplay::RDSetLumbrixMode(int flag) {
  presentationMode = flag;
  return 1;
}
int CRDisplay::RDIsLumbrixMode() const { return presentationMode; }

int CRDisplay::RDShiftKeyPressed(int flag) {
  shiftKey = flag;
  return 1;
}
int CRDisplay::RDIsShiftKeyPressed() const { return shiftKey; }

int CRDisplay::RDControlKeyPressed(int flag) {
  controlKey = flag;
  return 1;
}
int CRDisplay::RDIsControlKeyPressed() const { return controlKey; }

namespace {

// Takes the fields one by one, so that it serves the two cursor locations as well as the join
// link, whose two ids are stored as x and y.
int Store(int& x, int& y, int& set, int newX, int newY) {
  x = newX;
  y = newY;
  set = 1;
  return 1;
}

// Tests everything before the first write, so the caller gets both values or neither. Reading does
// not clear the flag, and the same pair can be read again.
int Retrieve(int x, int y, int set, int* outX, int* outY) {
  if (!set || !outX || !outY) return 0;
  *outX = x;
  *outY = y;
  return 1;
}

}  // namespace

int CRDisplay::RDStoreClickedCursorLoc(int x, int y) { return Store(clicked.x, clicked.y, clicked.set, x, y); }
int CRDisplay::RDRetrieveClickedCursorLoc(int* x, int* y) const {
  return Retrieve(clicked.x, clicked.y, clicked.set, x, y);
}
int CRDisplay::RDStoreCurrentCursorLoc(int x, int y) { return Store(current.x, current.y, current.set, x, y); }
int CRDisplay::RDRetrieveCurrentCursorLoc(int* x, int* y) const {
  return Retrieve(current.x, current.y, current.set, x, y);
}

// Without a render window no point is visible. The host's answer is brought to exactly 0 or 1.
int CRDisplay::RDIsPointVisible(int x, int y) const {
  if (!renderWindow) return 0;
  const RHHostTable& host = RHGetHostTable();
  return host.pointInView(host.context, renderWindow, x, y) ? 1 : 0;
}

int CRDisplay::RDSetMostRecentBPP(int bitsPerPixel) {
  lastBitsPerPixel = bitsPerPixel;
  return 1;
}
int CRDisplay::RDGetMostRecentBPP() const { return lastBitsPerPixel; }

int CRDisplay::RDSetMostRecentScreen(int width, int height) {
  lastScreenWidth = width;
  lastScreenHeight = height;
  return 1;
}
int CRDisplay::RDGetMostRecentScreen(int* width, int* height) const {
  if (!width || !height) return 0;
  *width = lastScreenWidth;
  *height = lastScreenHeight;
  return 1;
}

// The drop point has no flag of its own: RDGetDragLoc hands out the stored values even before the
// first call here, and the phase has to tell whether they mean anything.
int CRDisplay::RDSetDragLoc(int x, int y, int phase) {
  dropX = x;
  dropY = y;
  dropPhase = phase;
  return 1;
}
int CRDisplay::RDGetDragLoc(int* x, int* y, int* phase) const {
  if (!x || !y || !phase) return 0;
  *x = dropX;
  *y = dropY;
  *phase = dropPhase;
  return 1;
}

namespace {

int StoreLink(int (&ids)[4], int& set, int a, int b, int c, int d) {
  ids[0] = a;
  ids[1] = b;
  ids[2] = c;
  ids[3] = d;
  set = 1;
  return 1;
}

// As Retrieve, but for a link of two room and door pairs: all four ids or none.
int RetrieveLink(const int (&ids)[4], int set, int* a, int* b, int* c, int* d) {
  if (!set || !a || !b || !c || !d) return 0;
  *a = ids[0];
  *b = ids[1];
  *c = ids[2];
  *d = ids[3];
  return 1;
}

}  // namespace

int CRDisplay::RDStoreOldSectorIDs(int room1, int door1, int room2, int door2) {
  return StoreLink(oldLink.ids, oldLink.set, room1, door1, room2, door2);
}
int CRDisplay::RDStoreNewSectorIDs(int room1, int door1, int room2, int door2) {
  return StoreLink(newLink.ids, newLink.set, room1, door1, room2, door2);
}
int CRDisplay::RDStoreJoinSectorIDs(int room, int item) {
  return Store(joinLink.ids[0], joinLink.ids[1], joinLink.set, room, item);
}
int CRDisplay::RDRetrieveOldSectorIDs(int* room1, int* door1, int* room2, int* door2) const {
  return RetrieveLink(oldLink.ids, oldLink.set, room1, door1, room2, door2);
}
int CRDisplay::RDRetrieveNewSectorIDs(int* room1, int* door1, int* room2, int* door2) const {
  return RetrieveLink(newLink.ids, newLink.set, room1, door1, room2, door2);
}
int CRDisplay::RDRetrieveJoinSectorIDs(int* room, int* item) const {
  return Retrieve(joinLink.ids[0], joinLink.ids[1], joinLink.set, room, item);
}
// Drops the flag and leaves the ids in place; RetrieveLink refuses them until the next store sets
// the flag again.
int CRDisplay::RDClearOldSectorIDs() {
  oldLink.set = 0;
  return 1;
}
int CRDisplay::RDClearNewSectorIDs() {
  newLink.set = 0;
  return 1;
}
int CRDisplay::RDClearJoinSectorIDs() {
  joinLink.set = 0;
  return 1;
}

int CRDisplay::RDSetReadyForGraphics(int flag) {
  readyForGraphics = flag;
  return 1;
}
int CRDisplay::RDIsReadyForGraphics() const { return readyForGraphics; }
int CRDisplay::RDSetReadyForDrawing(int flag) {
  readyForDrawing = flag;
  return 1;
}
int CRDisplay::RDIsReadyForDrawing() const { return readyForDrawing; }

int CRDisplay::RDSetAVIFrameStart(int frame) {
  aviFrameStart = frame;
  return 1;
}
// Zero stands for "not set", so a start frame of 0 reads back as answer 0 with *frame untouched.
// RDGetAVIFrameLength treats a length of 0 the same way.
int CRDisplay::RDGetAVIFrameStart(int* frame) const {
  if (aviFrameStart == 0 || !frame) return 0;
  *frame = aviFrameStart;
  return 1;
}
int CRDisplay::RDSetAVIFrameLength(int frames) {
  aviFrameLength = frames;
  return 1;
}
int CRDisplay::RDGetAVIFrameLength(int* frames) const {
  if (aviFrameLength == 0 || !frames) return 0;
  *frames = aviFrameLength;
  return 1;
}

int CRDisplay::RDSetRenderStatus(int status) {
  renderStatus = status;
  return 1;
}
// Here 0 is an ordinary status: the answer tells whether status was written, not what it holds.
int CRDisplay::RDGetRenderStatus(int* status) const {
  if (!status) return 0;
  *status = renderStatus;
  return 1;
}

// Records the interval without starting or changing a timer; the value survives RDInitialise.
int CRDisplay::RDSetOnTimerStatus(unsigned int milliseconds) {
  tickInterval = milliseconds;
  return 1;
}
unsigned int CRDisplay::RDGetOnTimerStatus() const { return tickInterval; }
