// CRWorld: cut, copy, paste and undo of single items, the clipboard's statement slots and the
// edits' availability. Groups travel in the clipboard list (clipgroups.cpp).
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "answers.h"
#include "clipboard.h"
#include "corekit/sound.h"
#include "corekit/statementtable.h"
#include "corekit/textcopy.h"
#include "engine.h"
#include "recordsin.h"
#include "snapshots.h"
#include "statementread.h"
#include "worldhost/display.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

enum : unsigned { kCut = 1, kCopy = 2, kPaste = 3, kDelete = 4, kUndo = 5 };
constexpr int kDeleteSoundPriority = 130;
constexpr int kCounterLast = 9999;
constexpr std::size_t kNameKept = 228;

int& StateOf(CItemProp& record) { return record.spare[0]; }
int& CounterOf(CItemProp& record) { return record.spare[1]; }

bool IsCutState(int state) { return state == WO_CLIP_CUT || state == WO_CLIP_DELETED; }

}  // namespace

// ------------------------------------------------------------------------------- shared helpers

CItemProp& WHClipboardRecord() { return WHSnap().clipboard; }

int WHClipState(const CItemProp& record) { return record.spare[0]; }

void WHSetClipState(CItemProp& record, int state, int counter) {
  StateOf(record) = state;
  if (counter > 0) CounterOf(record) = counter;
}

void WHAdvanceClipCounter(CItemProp& record) {
  int& counter = CounterOf(record);
  counter = counter >= kCounterLast || counter < 1 ? 1 : counter + 1;
}

void WHNameAsCopy(CItemProp& record, const CItemProp& counterFrom) {
  char kept[kNameKept + 1];
  corekit::CopyBounded(kept, record.title, kNameKept);  // never half a character
  std::snprintf(record.title, sizeof record.title, "Copy %d of: %s", counterFrom.spare[1], kept);
}

void WHResetDragLocation() {
  if (CRDisplay* display = WHState().display) display->RDSetDragLoc(0, 0, 0);
}

CRItem* WHFindItemOf(const CItemProp& record, CRSector** room) {
  CRWorld* world = WHState().world;
  CRSector* in = nullptr;
  CRItem* item = nullptr;
  if (!world || !world->WOFindRoom(record.roomIndex, &in) || !in || !in->SEFindItem(record.itemIndex, &item)) return nullptr;
  if (room) *room = in;
  return item;
}

bool WHIsStillItem(const CItemProp& record, uint64_t serial) {
  const CRItem* item = WHFindItemOf(record, nullptr);
  return serial && item && item->serial == serial;
}

// ------------------------------------------------------------------------------ statement slots

std::unique_ptr<CRDecide> WHCopyStatements(CRDecide* statements) {
  if (!statements) return nullptr;
  auto copy = std::unique_ptr<CRDecide>(new (std::nothrow) CRDecide);
  if (!copy || !copy->DEInitialise() || !copy->DECopyFrom(statements)) return nullptr;
  return copy;
}

int CRWorld::WOSetClipStatements(std::unique_ptr<CRDecide> statements, int slot) {
  if (slot == WO_CLIP_PASTE_SLOT)
    pasteStatements = {std::move(statements), "", ""};  // the clipboard's: from the taking item's file
  else
    cutStatements = std::move(statements);
  return 1;
}

int CRWorld::WOCopyClipStatements(CRDecide* statements, int slot) {
  auto copy = WHCopyStatements(statements);
  if (!copy) return 0;
  return WOSetClipStatements(std::move(copy), slot);
}

std::unique_ptr<CRDecide> CRWorld::WOTakeClipStatements(int slot) {
  if (slot == WO_CLIP_PASTE_SLOT) return std::exchange(pasteStatements, {}).statements;
  return std::move(cutStatements);
}

std::unique_ptr<CRDecide> CRWorld::WOPeekClipStatements(int slot) {
  std::unique_ptr<CRDecide> taken = WOTakeClipStatements(slot);
  if (taken) WOSetClipStatements(WHCopyStatements(taken.get()), slot);
  return taken;
}

int CRWorld::WOPasteStatements(CRDecide* statements) {
  if (!statements) return 1;
  auto copy = WHCopyStatements(statements);
  if (!copy) return 0;
  copy->DEReset();
  return WOSetClipStatements(std::move(copy), WO_CLIP_PASTE_SLOT);
}

// ------------------------------------------------------------------------------------ the edits

int CRWorld::WOIsEditAvailable(unsigned type) {
  const CItemProp& record = WHClipboardRecord();
  const CItemProp* first = m_clipboardList && !m_clipboardList->empty() ? m_clipboardList->front().record.get() : nullptr;
  const int single = WHClipState(record);
  const int group = first ? WHClipState(*first) : WO_CLIP_EMPTY;
  // An undo of a paste deletes the pasted item only while it is still where it was put.
  auto undoable = [this](int state, const CItemProp* from) {
    if (state == WO_CLIP_EMPTY || state == WO_CLIP_COPIED || state == WO_CLIP_RESTORED) return false;
    return state != WO_CLIP_PASTED || WHIsStillItem(*from, m_pastedSerial);
  };
  switch (type) {
    case kCut: case kCopy: case kDelete:
      return m_selectedItem && !m_selectedItem->ITIsArchitecture() && !m_selectedItem->ITIsFixed() ? 1 : 0;
    case kPaste:
      return (single != WO_CLIP_EMPTY && single != WO_CLIP_RESTORED) ||
                     (group != WO_CLIP_EMPTY && group != WO_CLIP_RESTORED)
                 ? 1
                 : 0;
    case kUndo:
      return undoable(single, &record) || undoable(group, first) ? 1 : 0;
    default:
      return 0;
  }
}

int CRWorld::WORunTimeEdit(unsigned type, CRSector* room, CRItem* item) {
  if (!item) {
    room = m_selectedRoom;
    item = m_selectedItem;
  } else if (!room) {
    WOFindRoom(item->roomIndex, &room);
  }
  CItemProp& clipboard = WHClipboardRecord();
  const int state = WHClipState(clipboard);
  switch (type) {
    case kCut: case kDelete:
      return item ? WOCut(room, item) : 0;
    case kCopy:
      return item ? WOCopy(item) : 0;
    case kPaste:
      if (!WOIsEditAvailable(kPaste)) return 0;
      if (state != WO_CLIP_EMPTY) return WOPasteItem();
      return m_clipboardList ? WOPasteGroup() : 0;
    case kUndo:
      if (!WOIsEditAvailable(kUndo)) return 0;
      if (state != WO_CLIP_EMPTY && state != WO_CLIP_RESTORED) return WOUndoItem(&clipboard);
      return m_clipboardList ? WOUndoGroup() : 0;
    default:
      return 0;
  }
}

int CRWorld::WOCut(CRSector* room, CRItem* item) {
  // The figures live as long as the engine; walls, floors and ceilings make the room.
  if (!room || !item || item->ITIsArchitecture() || item->ITIsSidekin() || item->ITIsTheUser()) return 0;
  if (item->ITIsChild()) return 0;
  // It goes from the room that holds it now: a door earlier in the same tick may have taken it out
  // of the room whose pass carries the cut out.
  if (!room->SEHoldsItem(item) && !WORoomHolding(item, &room)) return 0;
  WOClearSelection();
  if (item->deleteSound[0] && WHState().sound) WHState().sound->SORequestSound(item->deleteSound, kDeleteSoundPriority);
  CItemProp& clipboard = WHClipboardRecord();
  m_pastedSerial = 0;
  if (item->ITIsGroup()) {
    WONewClipboardList();
    if (!WOCollectGroup(item, WO_CLIP_CUT)) return 0;
    if (m_currentGroup == item) m_currentGroup = nullptr;
    const int result = room->SEDeleteGroup(item);
    WOForgetGroup();
    WHSetClipState(clipboard, WO_CLIP_EMPTY, 0);
    cutStatements.reset();
    return result;
  }
  clipboard.IPTerminate();
  clipboard.IPInitialise();
  item->ITFillRecord(&clipboard);
  WHSetClipState(clipboard, WO_CLIP_CUT, 1);
  cutStatements = std::move(item->statements);
  WORunListRemove(item);
  if (m_currentGroup == item) WOForgetGroup();
  room->SEDeleteItem(item);
  WOClearClipboardList();
  return 1;
}

int CRWorld::WOCopy(CRItem* item) {
  if (!item || item->ITIsArchitecture() || item->ITIsSidekin() || item->ITIsTheUser()) return 0;
  if (item->ITIsChild()) return 0;
  CItemProp& clipboard = WHClipboardRecord();
  m_pastedSerial = 0;
  if (item->ITIsGroup()) {
    WONewClipboardList();
    WHSetClipState(clipboard, WO_CLIP_EMPTY, 0);
    cutStatements.reset();
    return WOCollectGroup(item, WO_CLIP_COPIED);
  }
  clipboard.IPTerminate();
  clipboard.IPInitialise();
  item->ITFillRecord(&clipboard);
  WHSetClipState(clipboard, WO_CLIP_COPIED, 1);
  cutStatements = WHCopyStatements(item->statements.get());
  WOClearClipboardList();
  return 1;
}

int CRWorld::WOPasteItem() {
  CItemProp& record = WHClipboardRecord();
  // A paste the world has no room for leaves the clipboard as it was.
  if (CRSector* room = WHState().currentRoom; room && !WOMayHold(room, 1, 0)) return 0;
  WHNameAsCopy(record, record);
  WHResetDragLocation();
  RAPRefreshUserFootprint();
  if (RAPPointBeforeUser(&record.position.x, &record.position.y, &record.position.z, record.scale) != 1) return 0;
  // The answer selects what came in, and leaves the selection as it was when nothing did.
  record.IPInitIndices();
  record.IPSetForceReload(0);
  int result = 0;
  if (RAPApplyItemAnswer(record) == 1) {
    WHAdvanceClipCounter(record);
    WHSetClipState(record, WO_CLIP_PASTED, 0);
    CRSector* room = nullptr;
    CRItem* pasted = WHFindItemOf(record, &room);
    WHKeepWithinWalls(room, pasted);
    m_pastedSerial = pasted ? pasted->serial : 0;
    result = 1;
  }
  WHResetDragLocation();
  return result;
}

int CRWorld::WOUndoItem(CItemProp* clipboard) {
  if (!clipboard) return 0;
  const int state = WHClipState(*clipboard);
  if (IsCutState(state)) {
    // The item comes back where it was cut from (else into the current room), if the world has
    // room for it; else it stays on the clipboard and its statements in their slot.
    CRSector* room = nullptr;
    if (!WOFindRoom(clipboard->roomIndex, &room)) room = WHState().currentRoom;
    if (room && !WOMayHold(room, 1, cutStatements ? WHStatementRows(cutStatements.get()) : 0)) return 0;
    WOSetClipStatements(WOPeekClipStatements(1), WO_CLIP_PASTE_SLOT);
    // The id may have gone to another item since the cut: then the item comes back with a new one.
    if (WHFindItemOf(*clipboard, nullptr)) clipboard->itemIndex = -1;
    if (RAPApplyItemAnswer(*clipboard) != 1) return 0;
    WHSetClipState(*clipboard, WO_CLIP_RESTORED, 0);
    return 1;
  }
  if (state == WO_CLIP_RESTORED) return 1;
  if (state != WO_CLIP_PASTED) return 0;
  CRSector* room = nullptr;
  CRItem* pasted = WHFindItemOf(*clipboard, &room);
  if (!WHIsStillItem(*clipboard, m_pastedSerial)) return 0;
  if (m_currentGroup == pasted) WOForgetGroup();
  WOClearSelection();
  // An item that stood for a group file was pasted as the group read from it: the group goes whole.
  const int result = pasted->ITIsGroup() ? room->SEDeleteGroup(pasted) : room->SEDeleteItem(pasted);
  m_pastedSerial = 0;
  WHSetClipState(*clipboard, WO_CLIP_CUT, 0);
  return result;
}
