// CRSector: the collision test of a move. The item's footprint, moved by the move, is tested
// against the items of every shown room: boxes first, then outlines edge by edge with the heights
// at the crossing. A blocked move collects slide candidates (along what it hit, along its own
// edges, up a low step); the best free one is taken, and a slide that still collides is retried
// a few times. Passable edges and room bounds tell which room the item stands in.
//
// One hit record per process: the tests run on the host's thread inside the tick, never at once.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <numbers>
#include <vector>

#include "commands.h"
#include "corekit/commandfifo.h"
#include "corekit/footprint.h"
#include "corekit/ravbuilder.h"
#include "corekit/vgen.h"
#include "corekit/sound.h"
#include "corekit/vectormath.h"
#include "engine.h"
#include "worldhost/display.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

constexpr int kMaxCandidates = 511;
constexpr float kNoDistance = 99.99f;
constexpr float kStepHeight = 0.8f;   // the user climbs what is lower than this
constexpr float kStepClear = 0.00001f;
constexpr double kPi = std::numbers::pi;

enum Mode { kNone = -1, kCollect = 0, kRetest = 1, kChosen = 2 };

struct Candidate {
  D3DVECTOR move;
  bool valid, preferred, step;
  CRItem* hit;
  float sample;
  double angle;
};

// A slide along one edge of the placed scratch outline.
struct OwnSlide {
  const CRVertex* edge;
  D3DVECTOR slide;
};

// The slide along one edge of an obstacle, and the distance of a point of that edge from the
// placed scratch outline's centre.
struct ObstacleSlide {
  const CRVertex* edge;
  D3DVECTOR slide;
  bool slides;
  float sample;
};

struct HitRecord {
  int mode = kNone;
  int door = 0;
  int roomId = -1;
  int sectorAccess = -1;
  int itemAccess = -1;
  CRItem* hit = nullptr;
  float sample = kNoDistance;
  int corner = 0;
  int inside = 0;
  bool stepUp = false;  // the pair just tested is a step the user climbs
  int count = 0;
  Candidate candidates[kMaxCandidates];
  // The test in progress: who moves, by how much, and the room whose executor asked.
  CRItem* mover = nullptr;
  D3DVECTOR move{};
  CRSector* runner = nullptr;
  std::vector<OwnSlide> ownSlides;  // of the scratch as last placed, for move
  std::vector<ObstacleSlide> obstacleSlides;  // likewise
  bool scratchLines = false;         // the scratch's edge lines are those of its placed edges
  // Whether each vertex of the scratch lies inside the outline being tested against (-1 unknown).
  std::vector<signed char> insideOther;
};

HitRecord g_hits;

void ResetHits() {
  g_hits.mode = kNone;
  g_hits.door = 0;
  g_hits.roomId = g_hits.sectorAccess = g_hits.itemAccess = -1;
  g_hits.hit = nullptr;
  g_hits.sample = kNoDistance;
  g_hits.corner = 0;
  g_hits.inside = 0;
  g_hits.count = 0;
}

void AddCandidate(const D3DVECTOR& move, bool preferred, bool step, CRItem* hit, float sample) {
  if (g_hits.count >= kMaxCandidates) return;
  g_hits.candidates[g_hits.count++] = {move, true, preferred, step, hit, sample, kPi};
}

D3DVECTOR Minus(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

bool SameFamily(CRItem* a, CRItem* b) { return a->groupParent == b || b->groupParent == a; }

// The edge of fp that starts at its selected vertex.
struct Edge {
  D3DVECTOR from, to;
};
Edge SelectedEdge(CRFootPrint* fp) {
  Edge e{};
  fp->FPGetEdgeFromVector(&e.from);
  fp->FPGetEdgeToVector(&e.to);
  return e;
}

// The scratch footprint: the item's footprint moved by move, with the derived values that
// FPUpdateVertexDependencies gives. The scratch keeps its vertices from one test to the next, so
// that placing it allocates nothing once it has held an outline of as many vertices.
void PlaceScratch(CRFootPrint* scratch, CRFootPrint* footprint, const D3DVECTOR& move) {
  g_hits.ownSlides.clear();
  g_hits.obstacleSlides.clear();
  if (scratch->vertexCount != footprint->vertexCount || !scratch->first) {
    scratch->FPCopyFrom(footprint);
    D3DVECTOR m = move;
    scratch->FPTranslate(&m);
    scratch->FPUpdateVertexDependencies();
    g_hits.scratchLines = false;  // not made again when the outline has no extent
    return;
  }
  D3DRMBOX& box = scratch->box;
  bool firstVertex = true;
  CRVertex* last = nullptr;
  for (CRVertex *from = footprint->first, *to = scratch->first; from && to; from = from->next, to = to->next) {
    tagRVertexAttrib& a = *to->attrib;
    const D3DVECTOR& p = from->attrib->position;
    a.position = {p.x + move.x, p.y + move.y, p.z + move.z};
    a.resist = from->attrib->resist;
    a.sectorAccess = from->attrib->sectorAccess;
    a.itemAccess = -1;  // an item reached through an edge belongs to the outline it was set on
    a.property = from->attrib->property;
    if (firstVertex) {
      box.min = box.max = a.position;
      firstVertex = false;
    } else {
      box.min = {std::fmin(box.min.x, a.position.x), std::fmin(box.min.y, a.position.y),
                 std::fmin(box.min.z, a.position.z)};
      box.max = {std::fmax(box.max.x, a.position.x), std::fmax(box.max.y, a.position.y),
                 std::fmax(box.max.z, a.position.z)};
    }
    last = to;
  }
  scratch->selected = last;
  scratch->flags |= RFP_CLEARANCE_SET | RFP_EXTENT_SET;
  scratch->centre = {box.min.x + (box.max.x - box.min.x) / 2, box.min.y + (box.max.y - box.min.y) / 2,
                     box.min.z + (box.max.z - box.min.z) / 2};
  scratch->FPUpdateExternalVertex();
  scratch->FPUpdateEdgeLineEquations();
  g_hits.scratchLines = true;
  // The plane moves along: its normal stays, its constant follows the move.
  tagRPlaneEquation& plane = scratch->plane;
  plane = footprint->plane;
  plane.d += plane.a * move.x + plane.b * move.y + plane.c * move.z;
}

// Box a moved by v overlaps box b.
bool BoxesOverlap(const D3DRMBOX& a, const D3DVECTOR& v, const D3DRMBOX& b) {
  return a.max.x + v.x >= b.min.x && a.min.x + v.x <= b.max.x && a.max.z + v.z >= b.min.z &&
         a.min.z + v.z <= b.max.z && a.max.y + v.y >= b.min.y && a.min.y + v.y <= b.max.y;
}

bool FootprintOverlaps(CRFootPrint* fp, const D3DRMBOX& a, const D3DVECTOR& v) {
  D3DRMBOX* b = nullptr;
  return fp && fp->FPGetBox(&b) && b && BoxesOverlap(a, v, *b);
}

// Whether the other item collides by the faces of its shape or the triangles of its mesh rather
// than by its footprint.
bool CollidesByFaces(CRItem* other) {
  return !other->ITIsOutlineCollision() && (other->shapeGenerator || other->meshBuilder);
}

// Marks the faces of the shape that box a moved by v overlaps: the seed face, the side faces of
// every generated plane whose box it overlaps (a plane without face boxes counts as one face),
// and the end face. True when any was marked.
bool MarkShapeFaces(CRVGen& shape, const D3DRMBOX& a, const D3DVECTOR& v) {
  shape.RVClearHitFaces();
  bool any = false;
  if (shape.seedPlane && FootprintOverlaps(shape.seedPlane->footPrint, a, v)) {
    shape.seedPlane->hit = 1;
    any = true;
  }
  CRVGenPlane* last = nullptr;
  for (CRVGenPlane* plane = shape.genPlanes; plane; plane = plane->next) {
    last = plane;
    if (!FootprintOverlaps(plane->footPrint, a, v)) continue;
    bool hasFaces = false;
    for (CRVGenVertex* face = plane->firstVertex; face && face->attrib; face = face->nextVertex) {
      if (!face->faceFootPrint || face->faceFootPrint->vertexCount == 0) continue;
      hasFaces = true;
      if (FootprintOverlaps(face->faceFootPrint, a, v)) {
        face->faceHit = 1;
        any = true;
      }
    }
    if (!hasFaces) any = true;
  }
  if (last && FootprintOverlaps(last->footPrint, a, v)) {
    last->hit = 1;
    any = true;
  }
  return any;
}

// Marks the triangles of the mesh whose boxes box a moved by v overlaps; true when any was.
bool MarkMeshFaces(CRAVBuilder& mesh, const D3DRMBOX& a, const D3DVECTOR& v) {
  mesh.VBClearHitFaces();
  bool any = false;
  CRAVBaseTriangle* t = nullptr;
  for (int more = mesh.VBGetFirstTriangle(&t); more && t; more = mesh.VBGetNextTriangle(&t)) {
    if (FootprintOverlaps(t->footPrint, a, v)) {
      t->hit = 1;
      any = true;
    }
  }
  return any;
}

bool BoxesApart(CRItem* mover, CRItem* other, const D3DVECTOR& v) {
  D3DRMBOX* a = nullptr;
  D3DRMBOX* b = nullptr;
  if (!mover->footprint->FPGetBox(&a) || !other->footprint->FPGetBox(&b) || !a || !b) return false;
  if (!BoxesOverlap(*a, v, *b)) return true;
  if (CollidesByFaces(other)) {
    if (other->shapeGenerator) return !MarkShapeFaces(*other->shapeGenerator, *a, v);
    return !MarkMeshFaces(*other->meshBuilder, *a, v);
  }
  // A plain box is passed only by the user standing exactly on top of it.
  return mover->ITIsTheUser() && a->min.y + v.y == b->max.y;
}

}  // namespace

// ------------------------------------------------------------------------------ per edge pair

namespace {

// The vertical ranges of both footprints where the move crosses; false when they cannot be had.
bool HeightsOverlap(CRSector* room, CRFootPrint* scratch, CRFootPrint* other, CRItem* otherItem) {
  const Edge s = SelectedEdge(scratch);
  const int flag = room->motionMode == 0 || room->motionMode == 2 ? 1 : 0;
  D3DVECTOR from = s.from, to = s.to, top1{}, bottom1{}, top2{}, bottom2{};
  D3DRMBOX* own = nullptr;
  if (!g_hits.mover->footprint->FPGetBox(&own) || !own) return true;
  top1.y = own->max.y;
  bottom1.y = own->min.y;
  if (!other->FPGetClearance(&from, &to, &top2, &bottom2, g_hits.inside, flag)) return true;
  const float t1 = top1.y, b1 = bottom1.y, t2 = top2.y, b2 = bottom2.y;
  const D3DVECTOR& move = g_hits.move;
  const bool overlap = t1 + move.y > b2 && b1 + move.y + kStepClear < t2;
  if (!overlap || g_hits.mode != kCollect) return overlap;
  bool stepUp = false;
  tagRPlaneEquation* plane = nullptr;
  if (other->FPIsPlaneEquationInUse() && other->FPGetPlaneEquation(&plane) && plane) {
    if (plane->planeClass == RPC_FLAT) {
      AddCandidate({move.x, 0.0f, move.z}, true, true, otherItem, kNoDistance);
    } else if (plane->planeClass > RPC_FLAT) {
      D3DVECTOR along{};
      D3DVECTOR toward = move;
      if (other->FPGetConstYVector(plane, &toward, &along)) AddCandidate(along, true, true, otherItem, kNoDistance);
    }
  }
  if (g_hits.mover->ITIsTheUser() && t2 - b1 < kStepHeight) {
    AddCandidate({move.x, t2 - b1 + kStepClear, move.z}, true, true, otherItem, kNoDistance);
    stepUp = true;
  }
  g_hits.stepUp = stepUp;
  return true;
}

// Whether an end of the obstacle's edge, on its way back along the move, enters the moved outline.
int CornerEntered(CRFootPrint* scratch, const Edge& obstacle, const Edge& own) {
  for (const D3DVECTOR& end : {obstacle.to, obstacle.from}) {
    D3DVECTOR before = Minus(end, g_hits.move);
    D3DVECTOR a = own.from, b = own.to, p = end;
    if (scratch->FPDoLinesCross(&before, &p, &a, &b) && scratch->FPIsPointInside(&p)) return 1;
  }
  return 0;
}

// The slide along the obstacle's selected edge: the move projected on its plane when the move runs
// on that plane, else the move turned along the edge (none when the projection gives none); and how
// far a point of the edge lies from the moved outline's centre. Both depend on that edge, the move
// and the placed outline alone: each edge's are worked out once for a placement.
const ObstacleSlide& SlideAlongObstacle(CRSector* room, CRFootPrint* scratch, CRFootPrint* other) {
  const CRVertex* edge = other->selected;
  for (const ObstacleSlide& known : g_hits.obstacleSlides)
    if (known.edge == edge) return known;
  ObstacleSlide o{edge, g_hits.move, true, kNoDistance};
  D3DVECTOR centre{};
  scratch->FPGetCentreOfGravity(&centre);
  other->FPGetEdgeSampleDistance(&centre, 1.0f, &o.sample);
  tagRPlaneEquation* plane = nullptr;
  const bool onPlane = other->FPIsPlaneEquationInUse() && other->FPGetPlaneEquation(&plane) && plane &&
                       (room->motionMode == 1 || room->motionMode == 3 ||
                        (plane->planeClass != RPC_VERTICAL && plane->planeClass != RPC_STEEP));
  if (onPlane) {
    o.slides = other->FPGetPlaneProjectionOf(&g_hits.move, &o.slide) != 0;
  } else {
    const Edge obstacle = SelectedEdge(other);
    D3DVECTOR e1 = obstacle.from, e2 = obstacle.to;
    other->FPAdjustTranslation(&e1, &e2, &o.slide);
  }
  g_hits.obstacleSlides.push_back(o);
  return g_hits.obstacleSlides.back();
}

// The slide along the placed scratch's selected edge. It depends on that edge and the move alone,
// whatever it hit: each edge's is worked out once for a placement (PlaceScratch forgets them).
D3DVECTOR SlideAlongOwnEdge(CRFootPrint* scratch) {
  const CRVertex* edge = scratch->selected;
  for (const OwnSlide& known : g_hits.ownSlides)
    if (known.edge == edge) return known.slide;
  const Edge own = SelectedEdge(scratch);
  D3DVECTOR slide = g_hits.move;
  D3DVECTOR a = own.from, b = own.to;
  scratch->FPAdjustTranslation(&a, &b, &slide);
  g_hits.ownSlides.push_back({edge, slide});
  return slide;
}

// For the blocking pair, slides along the obstacle's edge and along the scratch's edge before,
// at and after the one that hit; which kind is preferred depends on whether a corner entered.
void CollectSlides(CRSector* room, CRFootPrint* scratch, CRFootPrint* other, CRItem* otherItem) {
  g_hits.corner = CornerEntered(scratch, SelectedEdge(other), SelectedEdge(scratch));
  const bool corner = g_hits.corner == 1;
  const ObstacleSlide obstacle = SlideAlongObstacle(room, scratch, other);
  g_hits.sample = obstacle.sample;
  CRVertex* keep = scratch->selected;
  scratch->FPSelectPreviousEdgeWrapping();
  for (int i = 0; i < 3; ++i) {
    if (obstacle.slides) AddCandidate(obstacle.slide, !corner, false, otherItem, g_hits.sample);
    AddCandidate(SlideAlongOwnEdge(scratch), corner, false, otherItem, g_hits.sample);
    scratch->FPSelectNextEdgeWrapping();
  }
  scratch->selected = keep;
}

// 1 free, 0 blocked. inside holds whether the scratch edge's first vertex lies inside the other
// outline, -1 until it is asked for.
int TestEdgePair(CRSector* room, CRFootPrint* scratch, CRFootPrint* other, CRItem* otherItem, signed char& inside) {
  const Edge s = SelectedEdge(scratch);
  g_hits.inside = 0;
  CRVertex* e = other->selected;
  D3DVECTOR s0 = s.from, s1 = s.to;
  const bool cross = g_hits.scratchLines ? other->FPDoLinesCross(&e->edgeLine, &scratch->selected->edgeLine)
                                         : other->FPDoLinesCross(&e->edgeLine, &s0, &s1);
  if (!cross) {
    if (inside < 0) inside = static_cast<signed char>(other->FPIsPointInside(&s0));
    if (!inside) return 1;
    g_hits.inside = 1;
  }
  g_hits.hit = otherItem;
  int resist = 1;
  if (!other->FPGetThisEdgeResist(&resist) || resist != 0) {
    g_hits.stepUp = false;
    if (!HeightsOverlap(room, scratch, other, otherItem)) return 1;
    if (g_hits.mode == kCollect && !g_hits.stepUp) CollectSlides(room, scratch, other, otherItem);
    return 0;
  }
  // A passable edge: crossing it with the first edge of the moved outline leads somewhere.
  if (g_hits.mode == kCollect || g_hits.mode == kChosen) {
    D3DVECTOR before = Minus(s0, g_hits.move);
    int sector = -1, item = -1;
    if (scratch->FPIsSelectedTheFirst() && !other->FPIsPointInside(&before) &&
        other->FPGetThisEdgeSectorAccess(&sector) && other->FPGetThisEdgeItemAccess(&item)) {
      g_hits.sectorAccess = sector;
      g_hits.itemAccess = item;
      g_hits.door = 1;
    }
  }
  return 1;
}

int TestOutlines(CRSector* room, CRFootPrint* scratch, CRFootPrint* other, CRItem* otherItem) {
  if (!other || other->vertexCount == 0 || scratch->vertexCount == 0) return 1;
  CRVertex* keepOther = other->selected;
  CRVertex* keepScratch = scratch->selected;
  // Whether a scratch vertex lies inside the other outline is the same for each of its edges.
  std::vector<signed char>& inside = g_hits.insideOther;
  inside.clear();
  int free = 1;
  for (int e = other->FPSelectFirstEdge(); e; e = other->FPSelectNextEdgeNoWrap()) {
    size_t vertex = 0;
    for (int s = scratch->FPSelectFirstEdge(); s; s = scratch->FPSelectNextEdgeNoWrap(), ++vertex) {
      if (vertex == inside.size()) inside.push_back(-1);
      if (TestEdgePair(room, scratch, other, otherItem, inside[vertex])) continue;
      free = 0;
      if (g_hits.mode != kCollect) goto done;
    }
  }
done:
  other->selected = keepOther;
  scratch->selected = keepScratch;
  return free;
}

// The hit faces of a shape (its caps and side faces) or of a mesh, each by its own outline. 1 free;
// outside the first mode the faces stop at the first that blocks.
int TestFaces(CRSector* room, CRFootPrint* scratch, CRItem* otherItem) {
  int free = 1;
  const auto test = [&](CRFootPrint* face) {
    if (!face || TestOutlines(room, scratch, face, otherItem)) return true;
    free = 0;
    return g_hits.mode == kCollect;
  };
  if (CRVGen* shape = otherItem->shapeGenerator.get()) {
    if (shape->seedPlane && shape->seedPlane->hit && !test(shape->seedPlane->footPrint)) return 0;
    for (CRVGenPlane* plane = shape->genPlanes; plane; plane = plane->next) {
      for (CRVGenVertex* face = plane->firstVertex; face && face->attrib; face = face->nextVertex)
        if (face->faceHit && !test(face->faceFootPrint)) return 0;
      if (plane->hit && !test(plane->footPrint)) return 0;
    }
    return free;
  }
  CRAVBaseTriangle* t = nullptr;
  for (int more = otherItem->meshBuilder->VBGetFirstTriangle(&t); more && t;
       more = otherItem->meshBuilder->VBGetNextTriangle(&t))
    if (t->hit && !test(t->footPrint)) return 0;
  return free;
}

// The other item's outline: its shape's or mesh's hit faces, else its footprint.
int TestItemShape(CRSector* room, CRFootPrint* scratch, CRItem* otherItem) {
  const bool faces = otherItem->shapeGenerator ? !otherItem->shapeGenerator->RVIsEdgeDetectBoxType()
                                               : otherItem->meshBuilder && !otherItem->ITIsOutlineCollision();
  if (faces && CollidesByFaces(otherItem)) return TestFaces(room, scratch, otherItem);
  return TestOutlines(room, scratch, otherItem->footprint.get(), otherItem);
}

// Items that no test of this mover looks at.
bool PassedOver(CRItem* mover, CRItem* other) {
  return other == mover || SameFamily(mover, other) || other->ITHasNoCollision() || !other->shown ||
         !other->footprint;
}

// The items one move can meet. Every test of one move (the move asked for, its slide candidates
// and the slides retried) shifts the mover's box by about the same amount, while the other items
// stand still: the items whose boxes meet a reach around all those shifts are gathered once, in
// room and list order, and each test whose shifted box lies inside the reach walks them alone. A
// shift outside the reach gathers anew, so every test sees what a walk over every item would.
class Reach {
 public:
  void Forget() { valid_ = false; }

  // The shown rooms from first on, each with the items a test of mover shifted by move must look at.
  struct Span {
    CRSector* room;
    size_t begin, end;  // in Items()
  };
  const std::vector<Span>& Spans(CRSector* first, CRItem* mover, const D3DVECTOR& move) {
    if (!Covers(first, mover, move)) Gather(first, mover, move);
    return spans_;
  }
  CRItem* Item(size_t i) const { return items_[i]; }

 private:
  static constexpr float kSlack = 0.01f;

  bool Covers(CRSector* first, CRItem* mover, const D3DVECTOR& v) const {
    if (!valid_ || first != first_ || mover != mover_) return false;
    if (everything_) return true;
    const D3DRMBOX& a = moverBox_;
    return a.min.x + v.x >= box_.min.x && a.max.x + v.x <= box_.max.x && a.min.y + v.y >= box_.min.y &&
           a.max.y + v.y <= box_.max.y && a.min.z + v.z >= box_.min.z && a.max.z + v.z <= box_.max.z;
  }

  void Gather(CRSector* first, CRItem* mover, const D3DVECTOR& move) {
    valid_ = true;
    first_ = first;
    mover_ = mover;
    D3DRMBOX* a = nullptr;
    everything_ = !mover->footprint->FPGetBox(&a) || !a;
    if (!everything_) {
      // Slides are no longer than the move; a step up climbs at most a step's height.
      moverBox_ = *a;
      const float across = 2.0f * (std::fabs(move.x) + std::fabs(move.y) + std::fabs(move.z)) + kSlack;
      const float up = across + kStepHeight;
      box_ = {{a->min.x - across, a->min.y - up, a->min.z - across}, {a->max.x + across, a->max.y + up, a->max.z + across}};
    }
    spans_.clear();
    items_.clear();
    for (CRSector* room = first; room; room = room->next) {
      if (!room->shown) continue;
      const size_t begin = items_.size();
      // Most items lie beyond the reach: their boxes are looked at first, in place.
      constexpr int32_t kBoxSet = RFP_CLEARANCE_SET | RFP_EXTENT_SET;
      for (CRItem* other = room->items; other; other = other->next) {
        const CRFootPrint* fp = other->footprint.get();
        if (!everything_ && fp && (fp->flags & kBoxSet) == kBoxSet && !BoxesOverlap(box_, {}, fp->box)) continue;
        if (!PassedOver(mover, other)) items_.push_back(other);
      }
      spans_.push_back({room, begin, items_.size()});
    }
  }

  bool valid_ = false;
  bool everything_ = false;
  CRSector* first_ = nullptr;
  CRItem* mover_ = nullptr;
  D3DRMBOX moverBox_{};
  D3DRMBOX box_{};
  std::vector<Span> spans_;
  std::vector<CRItem*> items_;
};

Reach g_reach;

int TestAgainstRooms(CRSector* first, CRFootPrint* scratch) {
  CRItem* mover = g_hits.mover;
  int free = 1;
  for (const Reach::Span& span : g_reach.Spans(first, mover, g_hits.move)) {
    for (size_t i = span.begin; i < span.end; ++i) {
      CRItem* other = g_reach.Item(i);
      if (BoxesApart(mover, other, g_hits.move)) continue;
      if (TestItemShape(g_hits.runner, scratch, other)) continue;
      free = 0;
      if (g_hits.mode != kCollect) return 0;
    }
    CRSector* room = span.room;
    if ((g_hits.mode == kCollect || g_hits.mode == kChosen) && room->SEIsPointInRoom(&mover->pose.position)) {
      g_hits.roomId = room->id;
      g_hits.door = 1;
    }
  }
  return free;
}

bool SameMove(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Every valid candidate as a whole move; it stays valid only when free. The edges of one blocked
// pair give the same moves again and again: a move tested already keeps its answer.
void RetestCandidates(CRSector* first, CRFootPrint* scratch) {
  g_hits.mode = kRetest;
  const D3DVECTOR requested = g_hits.move;
  int tested[kMaxCandidates];
  int testedCount = 0;
  for (int i = 0; i < g_hits.count; ++i) {
    Candidate& c = g_hits.candidates[i];
    if (!c.valid) continue;
    const int* same = std::find_if(tested, tested + testedCount,
                                   [&](int j) { return SameMove(g_hits.candidates[j].move, c.move); });
    if (same != tested + testedCount) {
      c.valid = g_hits.candidates[*same].valid;
      continue;
    }
    g_hits.move = c.move;
    PlaceScratch(scratch, g_hits.mover->footprint.get(), c.move);
    c.valid = TestAgainstRooms(first, scratch) != 0;
    tested[testedCount++] = i;
  }
  g_hits.move = requested;
}

// The turn from the requested move to a candidate, in (-pi, pi]; true within a quarter turn.
// Candidates repeat a few moves many times over: each move's heading is worked out once.
class Turns {
 public:
  explicit Turns(const D3DVECTOR& requested) { RUGetRotationalAngle(requested.x, requested.z, &requested_); }
  bool WithinQuarterTurn(const D3DVECTOR& a, double* angle) {
    double d = Heading(a) - requested_;
    while (d > kPi) d -= 2.0 * kPi;
    while (d < -kPi) d += 2.0 * kPi;
    *angle = d;
    return d > -kPi / 2.0 && d < kPi / 2.0;
  }

 private:
  struct Known {
    uint32_t x, z;  // the ground components' bits
    double heading;
  };
  double Heading(const D3DVECTOR& a) {
    const uint32_t x = std::bit_cast<uint32_t>(a.x), z = std::bit_cast<uint32_t>(a.z);
    for (const Known& k : known_)
      if (k.x == x && k.z == z) return k.heading;
    double heading = 0.0;
    RUGetRotationalAngle(a.x, a.z, &heading);
    known_.push_back({x, z, heading});
    return heading;
  }
  double requested_ = 0.0;
  std::vector<Known> known_;
};

// The index of the chosen candidate, -1 for none.
int ChooseSlide(const D3DVECTOR& requested) {
  Candidate* c = g_hits.candidates;
  const int n = g_hits.count;
  bool anyStep = false;
  float lowest = 0.0f;
  for (int i = 0; i < n; ++i)
    if (c[i].valid && c[i].step && (!anyStep || c[i].move.y < lowest)) {
      lowest = c[i].move.y;
      anyStep = true;
    }
  if (anyStep)
    for (int i = 0; i < n; ++i) c[i].valid = c[i].valid && c[i].step && c[i].move.y == lowest;
  bool anyPreferred = false;
  for (int i = 0; i < n; ++i) anyPreferred = anyPreferred || (c[i].valid && c[i].preferred);
  if (anyPreferred)
    for (int i = 0; i < n; ++i) c[i].valid = c[i].valid && c[i].preferred;
  int winner = -1;
  float best = kNoDistance;
  Turns turns(requested);
  for (int i = n - 1; i >= 0; --i) {
    if (!c[i].valid || !turns.WithinQuarterTurn(c[i].move, &c[i].angle)) continue;
    if (c[i].sample < best || (c[i].sample == best && winner < 0)) {
      winner = i;
      best = c[i].sample;
    } else if (winner >= 0 && c[i].sample == c[winner].sample && std::fabs(c[i].angle) < std::fabs(c[winner].angle)) {
      winner = i;
    }
  }
  return winner;
}

}  // namespace

// ------------------------------------------------------------------------------------ the test

int CRSector::SEHasOutline() { return boundsState == 2 && floorFootprint && floorFootprint->vertexCount >= 3 ? 1 : 0; }

int CRSector::SEIsPointInRoom(const D3DVECTOR* point) {
  if (!point || !SEHasOutline()) return 0;
  const D3DVECTOR& p = *point;
  if (!(p.x > boundsMin.x && p.x < boundsMax.x && p.z > boundsMin.z && p.z < boundsMax.z &&
        p.y > boundsMin.y && p.y < boundsMax.y))
    return 0;
  D3DVECTOR q = p;
  D3DVECTOR outside = outsidePoint;
  return floorFootprint->FPPointsAreOnTheSameSide(&outside, &q) ? 0 : 1;
}

int CRSector::SECollide(CRItem* item, CRSector* firstRoom, D3DVECTOR* move, int count, int flags) {
  // The slides retried below test the same move again: what it can meet is gathered afresh only
  // for each move asked for, as the other items may have moved since.
  static int depth = 0;
  struct Depth {
    Depth() {
      if (depth++ == 0) g_reach.Forget();
    }
    ~Depth() { --depth; }
  } inMove;
  ResetHits();
  if (!item || !move || !item->footprint || !scratchFootprint) return 1;
  // The scratch is storage for the moved outline: nothing reads it outside a test, and it keeps
  // its vertices so that the next test allocates none.
  CRFootPrint* scratch = scratchFootprint.get();
  const CRDisplay* display = WHState().display;
  const bool designDrag = display && display->RDIsDesignMode() && !item->ITIsTheUser() && !(flags & CMD_FLAG_EDIT);
  if (WHState().screensaverMode || item->ITIsFixed()) return 1;
  if (designDrag || item->ITHasNoCollision()) {
    SESetContact(item, nullptr, 0);
    SEPlayStepSound(item);
    return 1;
  }
  g_hits.mover = item;
  g_hits.runner = this;
  g_hits.move = *move;
  PlaceScratch(scratch, item->footprint.get(), *move);
  g_hits.mode = kCollect;
  int answer = 0;
  if (TestAgainstRooms(firstRoom, scratch)) {
    SESetContact(item, nullptr, 0);
    SEPlayStepSound(item);
    answer = 1;
  } else {
    RetestCandidates(firstRoom, scratch);
    const D3DVECTOR requested = *move;
    int chosen = ChooseSlide(requested);
    CRItem* hit = g_hits.count > 0 ? g_hits.candidates[chosen >= 0 ? chosen : 0].hit : g_hits.hit;
    SESendCollisionEvent(hit, 0);
    SESendCollisionEvent(item, 1);
    if (chosen >= 0) {
      *move = g_hits.candidates[chosen].move;
      SESetContact(item, hit, 1);
      SEPlayStepSound(item);
      ResetHits();
      g_hits.mover = item;
      g_hits.runner = this;
      g_hits.move = *move;
      PlaceScratch(scratch, item->footprint.get(), *move);
      g_hits.mode = kChosen;
      if (TestAgainstRooms(firstRoom, scratch)) {
        answer = 1;
      } else {
        answer = count < 0 ? 0 : SECollide(item, firstRoom, move, count - 1, flags);
        g_hits.door = 0;
      }
    } else {
      for (int i = 0; i < g_hits.count; ++i) g_hits.candidates[i].valid = true;
      chosen = ChooseSlide(requested);
      if (chosen >= 0) {
        *move = g_hits.candidates[chosen].move;
        answer = count < 0 ? 0 : SECollide(item, firstRoom, move, count - 1, flags);
        g_hits.door = 0;
      } else {
        SESetContact(item, hit, 2);
        answer = 0;
      }
    }
  }
  if (answer == 1 && g_hits.door && item->inputQueue) {
    if (g_hits.itemAccess == -1) {
      if (g_hits.roomId != -1 && g_hits.roomId != id)
        item->inputQueue->FIPushFIFOCommand(CMD_ENTER_ROOM, static_cast<float>(g_hits.roomId));
    } else {
      item->inputQueue->FIPushFIFOCommand(CMD_ENTER_ROOM, static_cast<float>(g_hits.sectorAccess));
    }
  }
  return answer;
}

int CRSector::SESendCollisionEvent(CRItem* item, int impact) {
  if (!item) return 0;
  const int code = impact == 1 ? CMD_IMPACT : CMD_COLLIDE;
  if (!item->ITIsChild() && !item->ITIsGroup())
    return item->inputQueue ? item->inputQueue->FIPushFIFOCommand(code, 0.0f, "", 0) : 0;
  if (!item->heldQueue) return 0;
  int head = 0;
  float magnitude = 0.0f;
  if (item->heldQueue->FIPeekFIFOCommand(&head, &magnitude) && head == code) return 1;
  return item->heldQueue->FIPushFIFOCommand(code, 0.0f, "", 0);
}

int CRSector::SESetContact(CRItem* item, CRItem* other, int state) {
  if (!item) return 0;
  item->ITSetContact(state);
  if (item->ITIsNewContact() && other && other->collisionSound[0] && WHState().sound)
    WHState().sound->SORequestSound(other->collisionSound, 125);
  return 1;
}
