// CRItem: copies to and from the item property record, and of single poses.
#include <cstring>

#include "corekit/footprint.h"
#include "corekit/talvoinfo.h"
#include "engine.h"
#include "recordkit/itemprop.h"
#include "texts.h"
#include "worldhost/display.h"
#include "worldhost/item.h"
#include "worldhost/targets.h"
#include "worldhost/world.h"

namespace {

// ITSetFromRecord reports this one and ITFillRecord the next, each for a null record.
constexpr unsigned kNoRecordToRead = 72;
constexpr unsigned kNoRecordToFill = 73;

// The record's run-time view that holds a wall's panel size, which is never written to a file.
enum { kPanelView = 2 };

// The record's light and face words, [LOF] .. [SHV], with [TUV], to and from the item's.
template <typename Item, typename Record>
void CopyFace(Item& face, Record& record, bool toRecord) {
  // The direction is bound once, so each pair of fields is listed a single time and saving and
  // loading cannot drift apart. The item's field comes first in every pair; WHCopyField learns
  // from the flag which side is written.
  auto copy = [toRecord](auto& mine, auto& theirs) { WHCopyField(mine, theirs, toRecord); };
  copy(face.lof, record.lightOn);
  copy(face.lcl, record.lightColor);
  copy(face.lat, record.lightAttenuation);
  copy(face.lum, record.lightSpread);
  copy(face.lsh, record.lightShape);
  copy(face.lcc, record.lightCubeVisible);
  copy(face.dom, record.decalOrLight);
  copy(face.rsi, record.streamInterface);
  copy(face.rsn, record.streamChannel);
  copy(face.rse, record.streamFlag);
  copy(face.rsx, record.streamItemChannel);
  copy(face.rsc, record.streamCommand);
  copy(face.saa, record.sampled);
  copy(face.sat, record.sampledType);
  copy(face.sad, record.sampledDirection);
  copy(face.sai, record.sampledDelay);
  copy(face.sar, record.sampledDistance);
  copy(face.saw, record.sampledWidth);
  copy(face.sah, record.sampledHeight);
  copy(face.alp, record.transparency);
  copy(face.alc, record.transparentColor);
  copy(face.tlv, record.tileDown);
  copy(face.slh, record.slh);
  copy(face.shv, record.shv);
  copy(face.tuv, record.tuv);
}

// [WCG] .. [VRL].
template <typename Map, typename Record>
void CopyMap(Map& map, Record& record, bool toRecord) {
  auto copy = [toRecord](auto& mine, auto& theirs) { WHCopyField(mine, theirs, toRecord); };
  copy(map.wcg, record.centreOfGravity);
  copy(map.mpe, record.panelEnabled);
  copy(map.mps, record.panelMissingFace);
  copy(map.mpx, record.panelAcross);
  copy(map.mpy, record.panelUp);
  copy(map.mpz, record.panelDepth);
  copy(map.mpt, record.panelMultiplier);
  copy(map.vrb, record.sizeCheck);
  copy(map.vrl, record.recordedSize);
}

// Without an info object the message is dropped; the callers return 0 either way.
void Report(unsigned message) {
  if (CTalvoInfo* info = WHState().info) info->RISetInfoMessage(message);
}

}  // namespace

// Writes only the place: position, the two direction vectors and the clearances. ITFillRecord
// calls it for the whole record, and it can be called alone to refresh the pose in a record filled
// earlier.
int CRItem::ITFillRecordPose(CItemProp* record) {
  if (!record) return 0;
  // A statement-driven move that was never committed is not saved, except for the user; nor are
  // the clearances the footprint took on the way.
  const tagItemPose& saved = ITIsTheUser() ? pose : committedPose;
  record->position = saved.position;
  record->forward = saved.front;
  record->up = saved.up;
  // The clearance comes from the same side as the pose above, live for the user and committed for
  // other items, so the two belong together. When it is not set, the record keeps the clearances
  // it already held.
  if (const tagItemClearance clearance = ITIsTheUser() ? ClearanceNow() : committedClearance; clearance.set) {
    record->topClearance = clearance.top;
    record->bottomClearance = clearance.bottom;
  }
  return 1;
}

// The record is not cleared first, so whatever is not assigned here keeps its earlier value. One
// such field is spare, which ITSetFromRecord reads to choose the current shape.
int CRItem::ITFillRecord(CItemProp* record) {
  if (!record) {
    Report(kNoRecordToFill);
    return 0;
  }
  record->itemIndex = index;
  record->roomIndex = roomIndex;
  record->groupIndex = groupParentIndex;
  WHCopyText(record->title, name);
  WHCopyText(record->target, target);
  WHCopyText(record->workingFolder, workingFolder);
  WHCopyText(record->command, command);
  WHCopyText(record->iconType, fileType);
  ITFillRecordPose(record);
  // [SZO] is the map view's zoom and [MZO] the walking view's.
  record->zoom = zoom;
  // The names cross: the item's mapZoom goes to the record's walkingZoom and the reverse on the
  // next line. ITSetFromRecord crosses them the same way, so a change to one side needs the same
  // change on the other or the two zooms swap on a round trip.
  record->walkingZoom = mapZoom;   // [SZO]
  record->mapZoom = walkingZoom;   // [MZO]
  WHCopyText(record->statementFile, statementFile);
  WHCopyText(record->textureFile, pictureFile);
  WHCopyText(record->iconIndex, iconIndex);
  WHCopyText(record->shapeFile, shapeFile);
  WHCopyText(record->shapeInUse, currentShape);
  WHCopyText(record->selectedShapeFile, selectedShape);
  WHCopyText(record->collisionSound, collisionSound);
  WHCopyText(record->selectionSound, selectSound);
  WHCopyText(record->openingSound, openSound);
  WHCopyText(record->deletionSound, deleteSound);
  record->shapeType = kind;
  record->wtp = wtp;
  record->function = function;
  record->footprintDetail = collisionMode;
  record->runWhileAway = alwaysActive;
  record->tileAcross = tileAcross;
  record->scale = size;
  record->selected = selected;
  record->isg = isGroup;
  // The panel size travels in the position of a view slot; ITSetFromRecord takes it from the same
  // slot.
  record->views[kPanelView].position = panelSize;
  if (footprint) footprint->FPGetType(&record->footprintType);
  record->wse = wse;
  WHCopyText(record->wsh, wsh);
  CopyFace(face, *record, true);
  WHCopyText(record->dimensions, zoneList);
  CRWorld* world = WHState().world;
  // Emptied before the world is asked, so a record filled while there is no world carries no room
  // lists from earlier use.
  record->worldDimensions[0] = '\0';
  if (world) world->WOCollectRoomLists(record->worldDimensions);
  CopyMap(map, *record, true);
  // Filling a record also changes the item here: its own flag is refreshed from the world, or
  // becomes 0 when there is none, and that value is what the record gets.
  worldDynamicLight = world ? world->WOIsFirstLightDynamic() : 0;
  record->worldDynamicLight = worldDynamicLight;
  record->nsi = nsi;
  return 1;
}

// Copies the fields first, then works on them in order: path tokens, shortcut, kind, footprint,
// children. Of the three poses only the live one is assigned here; ITKeepPlaceOf can carry the
// committed and home poses over from another item.
int CRItem::ITSetFromRecord(CItemProp* record) {
  if (!record) {
    Report(kNoRecordToRead);
    return 0;
  }
  ITWrittenChanged();
  index = record->itemIndex;
  roomIndex = record->roomIndex;
  groupParentIndex = record->groupIndex;
  WHCopyText(name, record->title);
  WHCopyText(target, record->target);
  WHCopyText(workingFolder, record->workingFolder);
  WHCopyText(command, record->command);
  WHCopyText(fileType, record->iconType);
  pose.position = record->position;

  zoom = record->zoom;
  mapZoom = record->walkingZoom;   // [SZO]
  walkingZoom = record->mapZoom;   // [MZO]
  WHCopyText(statementFile, record->statementFile);
  WHCopyText(pictureFile, record->textureFile);
  WHCopyText(iconIndex, record->iconIndex);

  WHCopyText(shapeFile, record->shapeFile);
  // Only a record taken through the clipboard brings its current shape along.
  WHCopyText(currentShape, record->spare[0] ? record->shapeInUse : record->shapeFile);
  WHCopyText(selectedShape, record->selectedShapeFile);
  WHCopyText(collisionSound, record->collisionSound);
  WHCopyText(selectSound, record->selectionSound);
  WHCopyText(openSound, record->openingSound);
  WHCopyText(deleteSound, record->deletionSound);

  kind = record->shapeType;
  wtp = record->wtp;
  function = record->function;
  collisionMode = record->footprintDetail;
  alwaysActive = record->runWhileAway;
  tileAcross = record->tileAcross;
  ITSetSize(record->scale);
  isGroup = record->isg;

  pose.front = record->forward;
  pose.up = record->up;
  panelSize = record->views[kPanelView].position;

  // Paths relative to the group file being read, else to the world file.
  if (const CRDisplay* display = WHState().display) {
    char base[RD_TEXT] = "";
    // The test stops at the first name found, so the group file wins over the world file. With
    // neither, the tokens stay unexpanded. The target, folder, picture and shape paths have all
    // been copied in by now.
    if (display->RDGetRiQFile(base, sizeof base) || display->RDGetRWQFile(base, sizeof base))
      ITExpandPathTokensFor(base);
  }

  // Runs after the expansion, so the shortcut is looked up by its full path. An icon is sought
  // only when the result is 1 and the item has no picture of its own, which would otherwise be
  // replaced.
  if (RAPResolveShortcut(this) == 1 && !pictureFile[0]) RAPFindIconForTarget(this);

  // The shape file overrules the kind in the record: with one, the item becomes a shape whatever
  // the record said; without one, a shape falls back to an icon. Other kinds, such as a wall with
  // no shape file, stay as they are.
  if (shapeFile[0])
    kind = IT_KIND_SHAPE;
  else if (kind == IT_KIND_SHAPE)
    kind = IT_KIND_ICON;

  // The record's clearances go into the footprint before ClearanceNow is asked, and the answer
  // becomes the committed clearance, the one ITFillRecordPose writes for items other than the
  // user.
  if (footprint) {
    footprint->FPSetClearance(record->topClearance, record->bottomClearance);
    footprint->FPSetType(record->footprintType);
    committedClearance = ClearanceNow();
  }
  wse = record->wse;
  WHCopyText(wsh, record->wsh);
  CopyFace(face, *record, false);

  WHCopyText(zoneList, record->dimensions);
  CRItem* child = nullptr;
  // A group's zone list replaces that of each child, so it must be copied in first. The children
  // are marked as well, since their own written text changes with it.
  if (isGroup)
    for (int more = ITFirstChild(&child); more; more = ITNextChild(&child)) {
      WHCopyText(child->zoneList, zoneList);
      child->ITWrittenChanged();
    }

  CopyMap(map, *record, false);
  worldDynamicLight = record->worldDynamicLight;
  nsi = record->nsi;
  return 1;
}

// Sets the live pose alone. The record's clearances are not read, and neither the frame nor the
// footprint is brought into line here.
int CRItem::ITSetPoseFromRecord(const CItemProp* record) {
  if (!record) return 0;
  pose.position = record->position;
  pose.front = record->forward;
  pose.up = record->up;
  return 1;
}

// Takes over the committed and home poses of another item and leaves the live pose alone. The
// clearance is not copied but worked out for this item at that pose, so committedPose has to be
// assigned before ClearanceAt is called.
int CRItem::ITKeepPlaceOf(const CRItem& before, CRFootPrint* floor) {
  committedPose = before.committedPose;
  committedClearance = ClearanceAt(committedPose, floor);
  homePose = before.homePose;
  ITWrittenChanged();
  return 1;
}

// Copies the same five texts with which ITSetFromRecord starts, but expands no path tokens and
// resolves no shortcut. Pose, shape and footprint stay untouched.
int CRItem::ITCopyLaunchFields(const CItemProp* record) {
  if (!record) return 0;
  WHCopyText(name, record->title);
  WHCopyText(target, record->target);
  WHCopyText(workingFolder, record->workingFolder);
  WHCopyText(command, record->command);
  WHCopyText(fileType, record->iconType);
  ITWrittenChanged();
  return 1;
}
