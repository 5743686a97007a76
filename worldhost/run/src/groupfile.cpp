// CRSector: group files (".riq"). The group item is written at the origin in its own frame and
// each member relative to it, so that reading the file anywhere rebuilds the group around the
// place of the item that reads it.
#include <vector>

#include "platform/sys/replacefile.h"
#include "recordkit/itemprop.h"
#include "recordkit/tagfile.h"
#include "recordsin.h"
#include "vectors.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"

using whvec::InFrame;
using whvec::Minus;

namespace {

enum { kOutOfFrame = 0 };

}  // namespace

int CRSector::SEGroupFrame(CItemProp* record, const D3DVECTOR* origin, const D3DVECTOR* direction,
                           const D3DVECTOR* upward) {
  if (!record || !origin || !direction || !upward) return 0;
  record->position = InFrame(Minus(record->position, *origin), *direction, *upward, kOutOfFrame);
  record->forward = InFrame(record->forward, *direction, *upward, kOutOfFrame);
  record->up = InFrame(record->up, *direction, *upward, kOutOfFrame);
  return 1;
}

int CRSector::SEChildInGroupFrame(CItemProp* record, const D3DVECTOR* origin, const D3DVECTOR* direction,
                                  const D3DVECTOR* upward) {
  if (!SEGroupFrame(record, origin, direction, upward)) return 0;
  record->IPInitIndices();
  record->groupIndex = kMemberOfGroupRead;
  return 1;
}

int CRSector::SEWriteGroup(CRItem* group, FILE* file) {
  // A group file holds ordinary items: a wall, floor or ceiling panel is its room's, whatever group
  // a world file gave it, and a group file holding one is refused as damaged.
  if (!group || !file || group->ITIsArchitecture()) return 0;
  std::vector<CRItem*> members;
  CRItem* child = nullptr;
  for (int more = group->ITFirstChild(&child); more; more = group->ITNextChild(&child))
    if (!child->ITIsArchitecture()) members.push_back(child);
  const tagItemPose frame = group->committedPose;
  CItemProp record;
  record.IPInitialise();
  if (!group->ITFillRecord(&record) || !SEGroupFrame(&record, &frame.position, &frame.front, &frame.up)) return 0;
  record.IPInitIndices();
  if (!FFWriteItemProp(file, &record)) return 0;
  for (CRItem* member : members) {
    CItemProp memberRecord;
    memberRecord.IPInitialise();
    if (!member->ITFillRecord(&memberRecord) ||
        !SEChildInGroupFrame(&memberRecord, &frame.position, &frame.front, &frame.up) ||
        !FFWriteItemProp(file, &memberRecord))
      return 0;
  }
  return 1;
}

int CRSector::SEExportGroup(CRItem* group, const char* path) {
  if (!group || !group->ITIsGroup() || !path || !*path) return 0;
  // The old file stays until the whole group is written.
  platform::sys::ReplaceFile target;
  if (!target.Open(path, false)) return 0;
  if (!SEWriteGroup(group, target.File())) return 0;
  return target.Commit() ? 1 : 0;
}
