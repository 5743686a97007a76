// CRWorld: groups on the clipboard — the clipboard list of a cut or copied group, pasting it as a
// new group in front of the user, and undoing a group's cut or paste.
#include <new>
#include <vector>

#include "clipboard.h"
#include "corekit/statementtable.h"
#include "doorbound.h"
#include "engine.h"
#include "recordsin.h"
#include "statementread.h"
#include "texts.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

enum : unsigned { kCut = 1 };

// A copy of the record for adding: its tagged pose is the pose it was taken with.
std::unique_ptr<CItemProp> Working(const CItemProp& record) {
  auto copy = std::unique_ptr<CItemProp>(new (std::nothrow) CItemProp);
  if (!copy || !copy->IPInitialise() || !copy->IPCopyFrom(&record)) return nullptr;
  copy->spare[0] = record.spare[0];
  copy->spare[1] = record.spare[1];
  return copy;
}

// Whether the world may take the whole group of the list (a block, the statement rows and the
// statement file of each entry) into room: a group comes in whole or not at all.
bool FitsWhole(CRWorld& world, CRSector* room, const std::vector<tagClipEntry>& list) {
  long rows = 0;
  CRStatementFileTally files;
  for (const tagClipEntry& entry : list) {
    if (entry.statements) rows += WHStatementRows(entry.statements.get());
    if (const auto file = WHWeighStatementFile(entry.record->statementFile)) files.Add(*file);
  }
  return world.WOMayHold(room, static_cast<long>(list.size()), rows, &files) == 1;
}

}  // namespace

int CRWorld::WONewClipboardList() {
  m_clipboardList = std::make_unique<std::vector<tagClipEntry>>();
  return 1;
}

int CRWorld::WOClipEntryOf(CRItem* item, tagClipEntry* entry) {
  if (!item || !entry) return 0;
  entry->record.reset(new (std::nothrow) CItemProp);
  if (!entry->record || !entry->record->IPInitialise() || !item->ITFillRecord(entry->record.get())) return 0;
  entry->statements = item->statements ? WHCopyStatements(item->statements.get()) : nullptr;
  return !item->statements || entry->statements ? 1 : 0;
}

int CRWorld::WOCollectGroup(CRItem* group, int state) {
  if (!group || !m_clipboardList) return 0;
  std::vector<CRItem*> members{group};
  CRItem* child = nullptr;
  for (int more = group->ITFirstChild(&child); more; more = group->ITNextChild(&child)) members.push_back(child);
  for (CRItem* item : members) {
    tagClipEntry entry;
    if (!WOClipEntryOf(item, &entry)) {
      m_clipboardList->clear();
      return 0;
    }
    if (item == group) WHSetClipState(*entry.record, state, 1);
    m_clipboardList->push_back(std::move(entry));
  }
  return 1;
}

int CRWorld::WOPasteGroup() {
  WHEngineState& engine = WHState();
  if (!engine.currentRoom || !m_clipboardList || m_clipboardList->empty()) return 0;
  if (!FitsWhole(*this, engine.currentRoom, *m_clipboardList)) return 0;
  CItemProp& first = *m_clipboardList->front().record;
  const CItemProp taken = first;  // what a paste the world's file cannot take leaves on the clipboard
  // The group frame is the pose the group item had when it was taken.
  const D3DVECTOR origin = first.position, front = first.forward, up = first.up;
  std::unique_ptr<CItemProp> working = Working(first);
  if (!working) return 0;
  engine.currentRoom->SEGroupFrame(working.get(), &origin, &front, &up);
  WHNameAsCopy(first, first);
  WHCopyText(working->title, first.title);
  // A new group: the original may still stand in the world with its ids.
  working->IPInitIndices();

  WOClearSelection();
  WOPasteStatements(m_clipboardList->front().statements.get());
  WHDoor door;
  if (RAPAddItemFromRecord(working.get()) != 1) return 0;
  WHAdvanceClipCounter(first);
  WHSetClipState(first, WO_CLIP_PASTED, 0);
  WHSetClipState(*working, WO_CLIP_PASTED, 0);
  first.roomIndex = engine.groupRoomId = working->roomIndex;
  first.itemIndex = engine.groupItemId = working->itemIndex;
  CRItem* pasted = WHFindItemOf(first, nullptr);
  m_pastedSerial = pasted ? pasted->serial : 0;
  WHResetDragLocation();
  RAPPlaceNewItem(working.get());

  int result = 1;
  for (std::size_t i = 1; i < m_clipboardList->size() && result; ++i) {
    tagClipEntry& entry = (*m_clipboardList)[i];
    std::unique_ptr<CItemProp> member = Working(*entry.record);
    if (!member) {
      result = 0;
      break;
    }
    engine.currentRoom->SEChildInGroupFrame(member.get(), &origin, &front, &up);
    WOPasteStatements(entry.statements.get());
    result = RAPAddItemFromRecord(member.get()) == 1 ? 1 : 0;
  }
  if (result) result = RAPPlaceGroup(working.get()) == 1 ? 1 : 0;
  // The group lands in front of the user with its members about it as they stood where it was
  // taken: one that would stand outside this room's walls stands just inside them, still a member.
  if (result) {
    CRSector* room = nullptr;
    CRItem* group = WHFindItemOf(first, &room);
    WHKeepWithinWalls(room, group);
  }
  WHResetDragLocation();
  if (result && !door.Passed()) {
    first = taken;
    m_pastedSerial = 0;
    return 0;
  }
  return result;
}

int CRWorld::WOUndoGroup() {
  if (!m_clipboardList || m_clipboardList->empty()) return 0;
  CItemProp& first = *m_clipboardList->front().record;
  switch (WHClipState(first)) {
    case WO_CLIP_CUT: case WO_CLIP_DELETED:
      // A group the world has no room for stays on the clipboard, for an undo once it has.
      if (WHState().currentRoom && !FitsWhole(*this, WHState().currentRoom, *m_clipboardList)) return 0;
      {
        WHDoor door;
        WORestoreCutGroup();
        if (!door.Passed()) return 0;
      }
      WOClearClipboardList();
      return 1;
    case WO_CLIP_RESTORED:
      return 1;
    case WO_CLIP_PASTED: {
      CRSector* room = nullptr;
      CRItem* group = WHFindItemOf(first, &room);
      if (!WHIsStillItem(first, m_pastedSerial)) return 0;
      return WORunTimeEdit(kCut, room, group);
    }
    default:
      return 0;
  }
}

int CRWorld::WORestoreCutGroup() {
  WHEngineState& engine = WHState();
  if (!engine.currentRoom || !m_clipboardList || m_clipboardList->empty()) return 0;
  WOClearSelection();
  int groupId = -1;
  for (tagClipEntry& entry : *m_clipboardList) {
    CItemProp& record = *entry.record;
    WOPasteStatements(entry.statements.get());
    record.IPInitIndices();
    if (&entry != &m_clipboardList->front()) record.groupIndex = groupId;
    if (RAPAddItemFromRecord(&record) != 1) return 0;
    if (&entry == &m_clipboardList->front()) groupId = record.itemIndex;
  }
  return 1;
}
