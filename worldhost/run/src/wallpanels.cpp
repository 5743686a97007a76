// Wall panels made inside the opening of a wall: the panels that close the gaps where two joined
// openings differ, the door item between two joined rooms, and the grid of panels a wall is split
// into. Every panel takes the texture and panel settings of the wall it is made in.
#include <cstdio>
#include <memory>

#include "corekit/comptext.h"
#include "corekit/panels.h"
#include "doorbound.h"
#include "engine.h"
#include "recordkit/itemprop.h"
#include "texts.h"
#include "wallgeometry.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/surfaces.h"
#include "worldhost/world.h"

namespace {

D3DVECTOR Unit(const D3DVECTOR& v) {
  const float length = whwall::Length(v);
  if (length == 0.0f) return v;
  return {v.x / length, v.y / length, v.z / length};
}

// The point u along the wall's bottom edge and v up its side, from base.
D3DVECTOR At(const D3DVECTOR& base, const D3DVECTOR& along, const D3DVECTOR& up, float u, float v) {
  return {base.x + u * along.x + v * up.x, base.y + u * along.y + v * up.y, base.z + u * along.z + v * up.z};
}

// A wall's texture and panel settings, which the panels made in its opening take.
struct WallLook {
  explicit WallLook(CRItem* wall) {
    texture.CTInitialise();
    RAPItemToTexture(wall, &texture);
    panel.CPInitialise();
    RAPItemToPanel(wall, &panel);
  }
  CRCompText texture;
  CRCompPanel panel;
};

// One panel of the room in the wall's frame, from u0 to u1 along it and from v0 to v1 up it, both
// counted from base (the wall's bottom start, or a point below or above it).
int AddPanelIn(CRSector& room, CRItem* wall, const D3DVECTOR& base, float u0, float u1, float v0, float v1) {
  if (!wall || u1 <= u0 || v1 <= v0) return 0;
  const D3DVECTOR along = Unit(wall->pose.front), up = Unit(wall->pose.up);
  const D3DVECTOR corners[4] = {At(base, along, up, u0, v0), At(base, along, up, u0, v1),
                                At(base, along, up, u1, v0), At(base, along, up, u1, v1)};
  WallLook look(wall);
  return room.SEAddWallPanelLike(&look.texture, &look.panel, corners);
}

// Takes out of the room every item after last (its whole list when last is null).
void DeleteItemsAfter(CRSector& room, CRItem* last) {
  for (CRItem* item = last ? last->next : room.items; item;) {
    CRItem* next = item->next;
    room.SEDeleteItem(item);
    item = next;
  }
}

CRItem* LastItem(CRItem* first) {
  CRItem* last = first;
  while (last && last->next) last = last->next;
  return last;
}

}  // namespace

int CRSector::SEFillAbove(CRItem* wall, float h, float w, int atStart) {
  if (!wall) return 0;
  const float width = whwall::Width(*wall);
  const float from = atStart ? 0.0f : width - w;
  return AddPanelIn(*this, wall, wall->pose.position, from, from + w, h, whwall::Height(*wall));
}

int CRSector::SEFillBeside(CRItem* wall, float w, int atStart) {
  if (!wall) return 0;
  const float width = whwall::Width(*wall);
  const float height = whwall::Height(*wall);
  return atStart ? AddPanelIn(*this, wall, wall->pose.position, w, width, 0.0f, height)
                 : AddPanelIn(*this, wall, wall->pose.position, 0.0f, width - w, 0.0f, height);
}

int CRSector::SEFillHeight(CRItem* wall, float h, float d, int atBottom) {
  if (!wall) return 0;
  const float width = whwall::Width(*wall);
  const float height = whwall::Height(*wall);
  return atBottom ? AddPanelIn(*this, wall, wall->pose.position, 0.0f, width, 0.0f, d)
                  : AddPanelIn(*this, wall, wall->pose.position, 0.0f, width, height - h, height);
}

int CRSector::SEFillOffset(CRItem* wall, float y, float height, float width, int atEnd) {
  if (!wall) return 0;
  const D3DVECTOR base{wall->pose.position.x, y, wall->pose.position.z};
  const float from = atEnd ? whwall::Width(*wall) - width : 0.0f;
  return AddPanelIn(*this, wall, base, from, from + width, 0.0f, height);
}

int CRSector::SEAddDoor(CRItem* wall, const char* statementFile, const char* texture, float x, float y, float width,
                        float height) {
  CRWorld* world = WHState().world;
  if (!world || !wall || !statementFile || !texture) return 0;
  char shape[SE_TEXT];
  if (!SENewDoorShapeName(shape)) return 0;
  // The door shape is made on a copy of the wall: the wall itself stays as it is until the join
  // takes it out.
  CItemProp record;
  record.IPInitialise();
  wall->ITFillRecord(&record);
  auto door = std::make_unique<CRItem>();
  door->ITInitialise(-1);
  door->ITCreateParts();
  if (!door->ITSetFromRecord(&record) || !door->ITMakePanelShape(shape, texture, x, y, width, height)) {
    std::remove(shape);
    return 0;
  }
  record.IPInitialise();
  door->ITFillRecord(&record);
  door.reset();
  record.shapeType = IT_KIND_SHAPE;
  record.itemIndex = -1;
  record.selected = 0;
  WHCopyText(record.statementFile, statementFile);
  WHCopyText(record.textureFile, texture);
  if (!world->WOAddItem(this, &record)) {
    std::remove(shape);
    return 0;
  }
  CRItem* added = nullptr;
  if (SEFindItem(record.itemIndex, &added)) {
    added->ITCommitPose();
    added->ITSaveHomePose();
  }
  return 1;
}

int CRSector::SESplitWall(CRItem* wall, int columns, int rows) {
  if (!wall || columns < 1 || rows < 1 || !wall->ITIsWall() || !SEHoldsItem(wall)) return 0;
  const WHWeighedWhole whole;
  WallLook look(wall);
  const D3DVECTOR p = wall->pose.position;
  const D3DVECTOR step{wall->pose.front.x / columns, 0.0f, wall->pose.front.z / columns};
  const float rise = wall->pose.up.y / rows;
  // Every panel goes in before the wall goes: a panel that fails, or panels the world's file
  // cannot take in the wall's place, take the ones before them out again, and the wall stays as it
  // was.
  CRItem* last = LastItem(items);
  const int counter = wallCounter;
  const auto takeBack = [&] {
    DeleteItemsAfter(*this, last);
    wallCounter = counter;
    SEWrittenChanged();
    return 0;
  };
  for (int j = rows - 1; j >= 0; --j) {
    for (int i = columns - 1; i >= 0; --i) {
      const float bottom = p.y + j * rise, top = p.y + (j + 1) * rise;
      const D3DVECTOR start{p.x + i * step.x, bottom, p.z + i * step.z};
      const D3DVECTOR end{p.x + (i + 1) * step.x, bottom, p.z + (i + 1) * step.z};
      const D3DVECTOR corners[4] = {start, {start.x, top, start.z}, end, {end.x, top, end.z}};
      if (!SEAddWallPanelLike(&look.texture, &look.panel, corners)) return takeBack();
    }
  }
  if (!WHWorldFitsItsFile({wall})) return takeBack();
  return SEDeleteItem(wall);
}

int CRWorld::WOSplitSelectedWall(int columns, int rows) {
  CRSector* room = nullptr;
  CRItem* wall = nullptr;
  if (!WOGetSelection(&room, &wall) || !room) return 0;
  // The selection goes first: the wall it holds is deleted by a successful split.
  WOClearSelection();
  return room->SESplitWall(wall, columns, rows);
}
