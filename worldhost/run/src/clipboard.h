// What the clipboard's single-item and group edits share: the engine's clipboard record, the
// state and copy counter kept in a record's spare words, the names of pasted copies and finding
// the item a record names.
#pragma once

#include <cstdint>
#include <memory>

class CItemProp;
class CRDecide;
class CRItem;
class CRSector;

CItemProp& WHClipboardRecord();
int WHClipState(const CItemProp& record);
void WHSetClipState(CItemProp& record, int state, int counter);  // counter 0 keeps it
// The copy counter runs from 1 to 9999 and starts again at 1.
void WHAdvanceClipCounter(CItemProp& record);
// "Copy <n> of: <name>" with counterFrom's counter, the old name cut to 228 characters.
void WHNameAsCopy(CItemProp& record, const CItemProp& counterFrom);
void WHResetDragLocation();
// The item the record's room and item ids name, and its room; null when there is none.
CRItem* WHFindItemOf(const CItemProp& record, CRSector** room);
// Whether the item the record's ids name is still the item with that serial.
bool WHIsStillItem(const CItemProp& record, uint64_t serial);
std::unique_ptr<CRDecide> WHCopyStatements(CRDecide* statements);  // null without or on failure
