// CRWorld: what the world does with the mouse — finding the item under a point, launching and
// printing it, selecting and dragging it, the context menu that fits it, the title text under
// the cursor and repainting the window. Mouse look lives in mouselook.cpp.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "commands.h"
#include "corekit/commandfifo.h"
#include "corekit/talvoinfo.h"
#include "engine.h"
#include "film.h"
#include "pointerhelpers.h"
#include "report.h"
#include "snapshots.h"
#include "viewkit/viewkit.h"
#include "worldhost/display.h"
#include "worldhost/inputmap.h"
#include "worldhost/item.h"
#include "worldhost/modes.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

constexpr unsigned int kMessageNone = 5;
// A drag moves the item this share of the way to the point under the cursor in each step.
constexpr float kDragShare = 0.3f;

void SetDragType(int type) {
  if (CRDisplay* display = WHState().display) display->RDSetDragType(type);
}

void PushEvent(CRItem* item, int code) {
  if (item && item->inputQueue) item->inputQueue->FIPushFIFOCommand(code, -1.0f);
}

// The 16-bit window coordinate a mouse message carries.
int Word(int v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

}  // namespace

int CRWorld::WOPickAt(CRSector** room, int x, int y, CRItem** item) {
  if (!WHHasDriver()) return 0;
  CViewkit& driver = WHDriver();
  CRSector* current = WHState().currentRoom;
  CRSector* foundRoom = nullptr;
  CRItem* found = nullptr;
  int frame = -1;
  for (int more = driver.VVGetFirstFrameFromXY(x, y, &frame); more && !found;
       more = driver.VVGetNextFrameFromXY(&frame)) {
    CRItem* candidate = nullptr;
    if (current && current->SEFindItemByFrame(frame, &candidate) && candidate) {
      if (candidate->ITIsTheUser()) continue;  // the next frame behind the user's own figure
      found = candidate;
      foundRoom = current;
      break;
    }
    for (CRSector* r = m_firstRoom; r && !found; r = r->next)
      for (CRItem* i = r->items; i; i = i->next)
        if (i->frameId == frame && !i->ITIsTheUser()) {
          found = i;
          foundRoom = r;
          break;
        }
  }
  driver.VVCloseFrameFromXY();
  if (!found) return 0;
  if (room) *room = foundRoom;
  if (item) *item = found;
  return 1;
}

int CRWorld::WOItemAt(CRSector** room, CRItem** item, int x, int y) {
  CRSector* r = nullptr;
  CRItem* found = nullptr;
  if (!WOPickAt(&r, x, y, &found)) return 0;
  if (!WHInDesignMode() && found->ITIsArchitecture()) return 0;
  if (found->ITIsChild()) {
    found = found->groupParent;
    if (!found) return 0;
  }
  if (room) *room = r;
  if (item) *item = found;
  return 1;
}

namespace {

// What launching and printing at a point share: the item with something to launch is selected,
// gets the launch event and hands its record to the engine before the action runs.
template <typename Action>
int ActAt(CRWorld& world, int x, int y, Action action) {
  WHStoreClicked(x, y);
  WHSetInfoMessage(kMessageNone);
  CRSector* room = nullptr;
  CRItem* item = nullptr;
  int done = 0;
  if (world.WOItemAt(&room, &item, x, y) && !item->ITHasNothingToLaunch()) {
    RAPUpdateCursor(WH_CURSOR_LAUNCHING);
    world.WOClearSelection();
    world.WOSelect(room, item);
    PushEvent(item, CMD_LAUNCHED);
    item->ITUpdateFootprint(room->floorFootprint.get());
    item->ITFillRecord(&WHSnap().selected);
    done = action(item);
    if (!done && WHState().info) {
      // Shown here, once: a tick while the box is open finds nothing pending to show again.
      WHSetInfoType(0);
      WHState().info->RIDisplayInfo();
    }
  }
  RAPUpdateCursor(WH_CURSOR_ACTION_MODE);
  return done;
}

}  // namespace

int CRWorld::WOLaunchAt(int x, int y) {
  const int done = ActAt(*this, x, y, [this](CRItem* item) { return WOLaunchItem(item); });
  WHSetInfoType(0);
  WHSetInfoMessage(kMessageNone);
  return done;
}

int CRWorld::WOPrintAt(int x, int y) {
  const int done = ActAt(*this, x, y, [this](CRItem* item) { return WOPrintItem(item); });
  WHSetInfoMessage(kMessageNone);
  return done;
}

namespace {

// The item becomes the one selected and in hand: its footprint follows its pose and the engine's
// record of the selected item is taken from it.
void TakeInHand(CRWorld& world, CRSector* room, CRItem* item, int dragType) {
  RAPUpdateCursor(WH_CURSOR_SELECTING);
  SetDragType(dragType);
  world.WOSelect(room, item);
  item->ITUpdateFootprint(room->floorFootprint.get());
  item->ITFillRecord(&WHSnap().selected);
}

}  // namespace

int CRWorld::WOSelectAt(int, int x, int y) {
  WHStoreClicked(x, y);
  WOMouseLookPress(x, y);
  WODragLookPress(x, y);
  CRSector* room = nullptr;
  CRItem* item = nullptr;
  if (!WOItemAt(&room, &item, x, y)) {
    if (m_actionMode == RAP_MODE_EXTRUDER) WOSetActionMode(RAP_MODE_NORMAL);
    WOClearSelection();
    return 1;
  }
  if (m_actionMode == RAP_MODE_EXTRUDER && !item->ITHasCurrentShape()) WOSetActionMode(RAP_MODE_NORMAL);
  if (item != m_selectedItem) WOClearSelection();
  PushEvent(item, CMD_SELECT);
  if (!WHInDesignMode() && item->ITHasNothingToLaunch()) return 1;
  TakeInHand(*this, room, item, WH_DRAG_ITEM);
  return 1;
}

int CRWorld::WOAfterSelect() {
  SetDragType(WH_DRAG_NONE);
  CRInputMap* map = m_inputMap.get();
  RAPUpdateCursor(map && map->IMIsMouseLook() ? WHLookCursor(*map) : WH_CURSOR_ACTION_MODE);
  return 1;
}

int CRWorld::WOPropertyAt(int x, int y, int* menu) {
  WHStoreClicked(x, y);
  int kind = WO_MENU_NONE;
  CRSector* room = nullptr;
  CRItem* item = nullptr;
  if (!WOItemAt(&room, &item, x, y)) {
    WOClearSelection();
    if (m_actionMode == RAP_MODE_RECORD_INPUT) kind = WO_MENU_RECORDING;
    else if (m_actionMode == RAP_MODE_COMPOSE) kind = WO_MENU_COMPOSE;
    else if (WHInPresentationMode()) kind = WO_MENU_PRESENTATION_SPACE;
    else if (WHInDesignMode()) kind = WO_MENU_DESIGN_SPACE;
    if (menu) *menu = kind;
    return 1;
  }
  PushEvent(item, CMD_PROPERTY);
  bool takeInHand = false;
  if (item->ITIsSidekin()) kind = WO_MENU_SIDEKIN;
  else if (m_actionMode == RAP_MODE_RECORD_INPUT) kind = WO_MENU_RECORDING;
  else if (m_actionMode == RAP_MODE_COMPOSE) kind = WO_MENU_COMPOSE;
  else if (WHInPresentationMode()) kind = WO_MENU_PRESENTATION_ITEM, takeInHand = true;
  else if (WHInDesignMode()) kind = WO_MENU_DESIGN_ITEM, takeInHand = true;
  else if (!item->ITHasNothingToLaunch()) kind = WO_MENU_LAUNCHABLE, takeInHand = true;
  if (menu) *menu = kind;
  if (takeInHand) {
    WOClearSelection();
    TakeInHand(*this, room, item, WH_DRAG_PROPERTY);
  }
  return 1;
}

int CRWorld::WOPropertyDone() {
  SetDragType(WH_DRAG_NONE);
  RAPUpdateCursor(WH_CURSOR_ACTION_MODE);
  return 1;
}

int CRWorld::WOOnCursorMove(int flags, int x, int y) {
  const CRDisplay* display = WHState().display;
  CRInputMap* map = m_inputMap.get();
  if (flags & WO_MOUSE_LEFT) {
    int cx = x, cy = y;
    if (display) display->RDRetrieveClickedCursorLoc(&cx, &cy);
    const int dx = Word(x) - Word(cx), dy = Word(y) - Word(cy);
    const int dragType = display ? display->RDGetDragType() : WH_DRAG_NONE;
    const bool dragLook = map && map->IMIsDragLook();
    if (dragType == WH_DRAG_ITEM) {
      CRItem* item = m_selectedItem;
      if (!item || item->ITIsArchitecture() || item->ITIsFixed()) {
        if (dragLook) WODragLookMove(flags, x, y);
        else RAPUpdateCursor(WH_CURSOR_ACTION_MODE);
      } else {
        // The item follows the pointer in the plane of the view at its own depth.
        D3DVECTOR p = item->pose.position, q{};
        D3DRMVECTOR4D screen{};
        if (WHHasDriver() && WHDriver().VVTransform(&screen, &p)) {
          screen.x += static_cast<float>(dx) * screen.w;
          screen.y -= static_cast<float>(dy) * screen.w;
          if (WHDriver().VVInverseTransform(&q, &screen) && item->inputQueue) {
            D3DVECTOR move = {q.x - p.x, q.y - p.y, q.z - p.z};
            const float length = std::sqrt(move.x * move.x + move.y * move.y + move.z * move.z);
            item->inputQueue->FIPushFIFOCommand(CMD_DRAG, length * kDragShare, &move, "", 0);
          }
        }
        WHStoreClicked(x, y);
        WHStoreCurrent(x, y);
      }
    } else if (dragLook) {
      WODragLookMove(flags, x, y);
    }
    // A press toggled mouse look; a drag takes that back.
    if ((dx != 0 || dy != 0) && map) map->IMRestoreMouseLook();
    return 1;
  }
  if ((flags & WO_MOUSE_RIGHT) || WHState().focusLost || !map || !map->IMIsMouseLook()) {
    RAPUpdateCursor(WH_CURSOR_ACTION_MODE);
    WHStoreCurrent(x, y);
    return 1;
  }
  return WOMouseLookMove(flags, x, y);
}

int CRWorld::WOTextAt(int x, int y, char* text, int size) {
  if (!text || size <= 0) return 0;
  CRItem* item = nullptr;
  if (!WOItemAt(nullptr, &item, x, y)) return 0;
  if (item->ITIsFixed() && !WHInDesignMode()) return 0;
  const size_t length = std::min(std::strlen(item->name), static_cast<size_t>(size - 1));
  std::memcpy(text, item->name, length);
  text[length] = '\0';
  return 1;
}

int CRWorld::WORedraw() {
  if (m_stepPending) return 1;
  const CRDisplay* display = WHState().display;
  // Without a window ready for drawing the host paints it itself.
  if (!display || !display->RDIsReadyForDrawing()) return 1;
  // A repaint is a render pass like a tick's: the frame it draws may be a film's last.
  return WHHasDriver() && WHHearRenderPass(WHDriver().VVReDraw(display->RDGetActiveWin())) ? 1 : 0;
}
