// CRSector: moving, linking, resetting and deleting a group item together with its members.
#include <vector>

#include "corekit/commandfifo.h"
#include "corekit/statementtable.h"
#include "engine.h"
#include "groupwalk.h"
#include "recordkit/itemprop.h"
#include "vectors.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

using whvec::InFrame;
using whvec::Minus;

namespace {

enum { kIntoFrame = 1, kOutOfFrame = 0 };

// The item's frame follows its pose; its footprint is built anew.
int Redraw(CRItem* item, CRSector* room) {
  item->ITApplyPosition();
  item->ITApplyOrientation();
  return item->ITUpdateFootprint(room->floorFootprint.get());
}

// The members in child order, taken before anything walks the child list again.
std::vector<CRItem*> MembersOf(CRItem* group) {
  std::vector<CRItem*> members;
  CRItem* child = nullptr;
  for (int more = group->ITFirstChild(&child); more; more = group->ITNextChild(&child)) members.push_back(child);
  return members;
}

}  // namespace

int CRSector::SEMoveGroupTo(CRItem* group, const D3DVECTOR* p, const D3DVECTOR* f, const D3DVECTOR* u) {
  if (!group || !p || !f || !u) return 0;
  const std::vector<CRItem*> members = MembersOf(group);
  if (members.empty()) return 0;
  // Each member relative to where the group stands now; the group itself last.
  auto carry = [&](CRItem* item) {
    item->ITCommitPose();
    const tagItemPose& g = group->pose;
    const tagItemPose& c = item->committedPose;
    item->pose = {InFrame(Minus(c.position, g.position), g.front, g.up, kOutOfFrame),
                  InFrame(c.front, g.front, g.up, kOutOfFrame), InFrame(c.up, g.front, g.up, kOutOfFrame)};
    item->ITTransformByFrame(p, f, u);
    return Redraw(item, this);
  };
  for (CRItem* member : members)
    if (!carry(member)) break;
  return carry(group);
}

int CRSector::SEMoveGroup(CRItem* group, CItemProp* record) {
  if (!group || !record) return 0;
  const tagItemPose former = group->pose;
  group->ITCopyLaunchFields(record);
  group->ITSetPoseFromRecord(record);
  // A group without members (made by Compose and copied before any joined, or cut without its
  // members in another room) is placed alone, as one with members is: drawn where it stands.
  if (!group->ITUpdateFootprint(floorFootprint.get())) return 0;
  // Each drawn where it goes before it commits its pose there, with the clearances it has there.
  for (CRItem* member : MembersOf(group)) {
    member->ITTransformWithParent(group);
    if (!Redraw(member, this)) return 0;
    member->ITCommitPose();
    member->ITSaveHomePose();
  }
  group->pose.front = InFrame(former.front, group->pose.front, group->pose.up, kIntoFrame);
  group->pose.up = InFrame(former.up, group->pose.front, group->pose.up, kIntoFrame);
  const int drawn = Redraw(group, this);
  group->ITCommitPose();
  group->ITSaveHomePose();
  return drawn;
}

int CRSector::SELinkGroup(int itemIndex) {
  CRItem* item = nullptr;
  if (!SEFindItem(itemIndex, &item) || !item) return 1;
  int result = 1;
  if (item->ITIsGroup()) {
    // Its former members forget it before it takes those that name it now.
    for (CRItem* member : MembersOf(item))
      if (member->groupParent == item) member->groupParent = nullptr;
    item->ITDeleteChildList();
    for (CRItem* member = items; member; member = member->next)
      if (member != item && member->groupParentIndex == itemIndex && !JoinGroup(item, member)) result = 0;
  }
  SEUpdateRunList(item);
  return result;
}

int CRSector::SELinkMember(CRItem* member) {
  CRItem* group = nullptr;
  if (!member || !SEFindItem(member->groupParentIndex, &group) || !group) return 1;
  const int result = group->ITIsGroup() && group != member && !JoinGroup(group, member) ? 0 : 1;
  SEUpdateRunList(group);
  return result;
}

int CRSector::SEDeleteGroup(CRItem* group) {
  if (!group || !group->ITIsGroup()) return 0;
  const std::vector<CRItem*> members = MembersOf(group);
  int result = 1;
  for (CRItem* member : members) {
    if (result && SEDeleteItem(member)) continue;
    // A member that could not go, and every one after it, stays as a loose item.
    result = 0;
    member->ITSetGroupParent(nullptr);
    SEUpdateRunList(member);
  }
  group->ITDeleteChildList();
  SEDeleteItem(group);
  return result;
}

int CRSector::SEResetGroupChildren(CRItem* group) {
  if (!group) return 0;
  for (CRItem* member : MembersOf(group)) {
    member->pose = member->committedPose;
    member->ITApplyPosition();
    member->ITApplyOrientation();
    if (member->statements) member->statements->DEReset();
  }
  return 1;
}

int CRSector::SERestartGroup(CRItem* group) {
  // Resetting a group takes every member back with its frame and footprint.
  return SEResetGroup(group);
}

int CRSector::SECommitGroupPoses(CRItem* group) {
  if (!group) return 0;
  ForGroupMembers(group, [](CRItem* i) {
    i->ITCommitPose();
    i->ITSaveHomePose();
    return 1;
  });
  return HasMembers(group) ? 1 : 0;
}

int CRSector::SERevertGroupPoses(CRItem* group) {
  if (!group) return 0;
  ForGroupMembers(group, [this](CRItem* i) { return i->ITRevertToHome(floorFootprint.get()), 1; });
  return HasMembers(group) ? 1 : 0;
}

int CRSector::SEMarkGroupArranged(CRItem* group) {
  if (!group) return 0;
  ForGroupMembers(group, [](CRItem* i) { return i->ITSetArranged(1); });
  return HasMembers(group) ? 1 : 0;
}
