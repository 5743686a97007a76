// The steps of a join: wall panels that close the gaps where the two openings differ in height or
// width, a door item in the opening, and the walls that became the opening taken out. Three
// kinds: a new room hung on a door, two existing rooms whose walls meet, and a join room built
// between a door and a wall of another room.
#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>

#include "engine.h"
#include "wallgeometry.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

constexpr float kSameSize = 0.01f;      // two openings' heights or widths count as equal
constexpr float kSameJoinSize = 0.001f;  // the same for the join room's walls, which are built to fit
constexpr float kSameLine = 0.001f;
enum { kOpeningHidden = 1 };  // [TUV] of a floor or ceiling that became an opening
constexpr int kNoSteps = -1;   // [ADT] without doors

using Fill = std::function<int()>;

// The fills in order, each only while every one before it succeeded.
int RunFills(std::initializer_list<Fill> fills) {
  for (const Fill& fill : fills)
    if (!fill()) return 0;
  return 1;
}

int Nothing() { return 1; }

// Whether p lies within the wall's extent: along x when the wall runs along x, else along z.
bool Within(const CRItem& wall, const D3DVECTOR& p) {
  const D3DVECTOR s = whwall::Start(wall), e = whwall::End(wall);
  const bool alongX = std::fabs(e.x - s.x) >= kSameLine;
  const float v = alongX ? p.x : p.z, a = alongX ? s.x : s.z, b = alongX ? e.x : e.z;
  return v >= std::min(a, b) && v <= std::max(a, b);
}

float UpHeight(const CRItem& wall) { return wall.pose.up.y; }

// The fills of a wall whose opening is narrowed by the join room's wall facing it: its top part
// above the join wall's top, then its bottom part below the join wall's bottom.
int FillAroundJoinWall(CRSector& room, CRItem* wall, const CRItem& joinWall) {
  if (std::fabs(UpHeight(*wall) - UpHeight(joinWall)) < kSameJoinSize) return 1;
  const float above = whwall::Top(*wall) - whwall::Top(joinWall);
  const float below = whwall::Bottom(joinWall) - whwall::Bottom(*wall);
  return RunFills({
      [&] { return above > 0.0f ? room.SEFillHeight(wall, above, above, 0) : Nothing(); },
      [&] { return below > 0.0f ? room.SEFillHeight(wall, below, below, 1) : Nothing(); },
  });
}

// A floor or ceiling that became an opening is no longer drawn.
void HideOpening(CRSector& room, CRItem* item) {
  item->ITRemoveFrame(room.sceneFrame);
  item->face.tuv = kOpeningHidden;
  item->ITWrittenChanged();
  room.SEWrittenChanged();  // [FJG] [CJG] tell whether it has a frame
}

}  // namespace

int CRWorld::WOStepsTwoRooms(CRSector* parent, CRItem* door, CRSector* room, CRItem* joining) {
  if (!parent || !door || !room || !joining) return 0;
  const float wa = whwall::Width(*door), ha = whwall::Height(*door);
  const float wb = whwall::Width(*joining), hb = whwall::Height(*joining);
  const float narrower = std::min(wa, wb);
  const int filled = RunFills({
      [&] {
        if (hb > ha + kSameSize) return room->SEFillAbove(joining, ha, narrower, 1);
        if (hb < ha - kSameSize) return parent->SEFillAbove(door, hb, narrower, 0);
        return 1;
      },
      [&] {
        if (wb > wa + kSameSize) return room->SEFillBeside(joining, wa, 1);
        if (wb < wa - kSameSize) return parent->SEFillBeside(door, wb, 0);
        return 1;
      },
  });
  if (!filled) return 0;
  WOClearSelection();
  int result = 1;
  if (room->stepKind != kNoSteps)
    result = parent->SEAddDoor(door, room->doorStatements, room->doorTexture, wa > wb ? wa - wb : 0.0f, 0.0f,
                               narrower, std::min(ha, hb));
  if (door->ITIsWall()) {
    parent->SEDeleteItem(door);
    room->SEDeleteItem(joining);
  } else {
    HideOpening(*parent, door);
    HideOpening(*room, joining);
  }
  return result;
}

int CRWorld::WOStepsDirect(CRSector* doorRoom, CRItem* door, CRSector* wallRoom, CRItem* wall) {
  if (!doorRoom || !door || !wallRoom || !wall) return 0;
  const float doorBottom = whwall::Bottom(*door), wallBottom = whwall::Bottom(*wall);
  const float doorTop = doorBottom + whwall::Height(*door), wallTop = wallBottom + whwall::Height(*wall);
  const float e = doorTop - wallTop;
  const float d = doorBottom - wallBottom;
  // How far the door's opening reaches past the wall at each end (negative: the wall reaches past).
  const D3DVECTOR wallEnd = whwall::End(*wall), wallStart = whwall::Start(*wall);
  const float s1 = whwall::Across(whwall::Start(*door), wallEnd) * (Within(*door, wallEnd) ? 1.0f : -1.0f);
  const float s2 = whwall::Across(whwall::End(*door), wallStart) * (Within(*door, wallStart) ? 1.0f : -1.0f);
  const float bottom = std::max(doorBottom, wallBottom), top = std::min(doorTop, wallTop);
  const float height = top - bottom;
  const int filled = RunFills({
      [&] {
        if (e > kSameSize) return doorRoom->SEFillHeight(door, e, e, 0);
        if (e < -kSameSize) return wallRoom->SEFillHeight(wall, -e, -e, 0);
        return 1;
      },
      [&] {
        if (d > kSameSize) return wallRoom->SEFillHeight(wall, d, d, 1);
        if (d < -kSameSize) return doorRoom->SEFillHeight(door, -d, -d, 1);
        return 1;
      },
      [&] {
        if (s1 > kSameSize) return doorRoom->SEFillOffset(door, bottom, height, s1, 0);
        if (s1 < -kSameSize) return wallRoom->SEFillOffset(wall, bottom, height, -s1, 1);
        return 1;
      },
      [&] {
        if (s2 > kSameSize) return doorRoom->SEFillOffset(door, bottom, height, s2, 1);
        if (s2 < -kSameSize) return wallRoom->SEFillOffset(wall, bottom, height, -s2, 0);
        return 1;
      },
  });
  if (!filled) return 0;
  WOClearSelection();
  int result = 1;
  if (doorRoom->stepKind != kNoSteps) {
    // The door fills the opening the two walls share.
    const float from = std::max(s1, 0.0f);
    const float width = whwall::Width(*door) - from - std::max(s2, 0.0f);
    result = doorRoom->SEAddDoor(door, doorRoom->doorStatements, doorRoom->doorTexture, from, bottom - doorBottom,
                                 width, height);
  }
  doorRoom->SEDeleteItem(door);
  wallRoom->SEDeleteItem(wall);
  return result;
}

int CRWorld::WOStepsThreeRooms(CRSector* parent, CRItem* door, CRSector* joinRoom, CRItem* joining,
                               CRSector* chosen, CRItem* wall) {
  if (!parent || !door || !joinRoom || !joining || !chosen || !wall) return 0;
  // The join room's wall on the chosen wall runs the other way, from its end to its start.
  const D3DVECTOR wallEnd = whwall::End(*wall), wallStart = whwall::Start(*wall);
  CRItem* facing = nullptr;
  if (!joinRoom->SEFindWallAt(&wallEnd, &wallStart, &facing) || facing == joining) return 0;
  if (!FillAroundJoinWall(*parent, door, *joining)) return 0;
  WOClearSelection();
  const bool doors = joinRoom->stepKind != kNoSteps;
  if (doors && !parent->SEAddDoor(door, joinRoom->doorStatements, joinRoom->doorTexture, 0.0f,
                                  whwall::Bottom(*joining) - whwall::Bottom(*door), whwall::Width(*door),
                                  UpHeight(*joining)))
    return 0;
  if (!FillAroundJoinWall(*chosen, wall, *facing)) return 0;
  int result = 1;
  if (doors)
    result = chosen->SEAddDoor(wall, joinRoom->doorStatements, joinRoom->doorTexture, 0.0f,
                               whwall::Bottom(*facing) - whwall::Bottom(*wall), whwall::Width(*wall),
                               UpHeight(*facing));
  parent->SEDeleteItem(door);
  joinRoom->SEDeleteItem(joining);
  joinRoom->SEDeleteItem(facing);
  chosen->SEDeleteItem(wall);
  return result;
}
