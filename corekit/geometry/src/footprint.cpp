// Footprint storage, the edge walk, edge properties, boxes, centre and outside point, transforms
// and copying.
#include "corekit/footprint.h"

#include <new>

#include "corekit/vectormath.h"

namespace {

// Added to the box's far corner to get a point surely outside the outline. The shape generator's
// tessellator uses the same offset for its own inside test.
constexpr D3DVECTOR kExternalOffset = {17.3133f, 6.550404f, 103.00314f};

// The kind, not the slope, marks a line as never computed: 0.001 is also the slope a constant-z
// line carries.
void ClearLine(tagRLineEquation* line) {
  *line = tagRLineEquation{};
  line->slope = 0.001f;
  line->kind = RLE_NONE;
}

}  // namespace

// ------------------------------------------------------------------------------------------ vertex

CRVertex::~CRVertex() { VXTerminate(); }

// Overwrites attrib without freeing it, so call this only on a vertex that holds none. If the
// allocation fails, attrib stays null and the vertex must not join an outline, since the walks
// read attrib unchecked.
int CRVertex::VXInitialise() {
  ClearLine(&edgeLine);
  next = nullptr;
  attrib = new (std::nothrow) tagRVertexAttrib{};
  if (!attrib) return 0;
  attrib->resist = 999;
  attrib->sectorAccess = -1;
  attrib->itemAccess = -1;
  attrib->property = 3;
  return 1;
}

// Clearing the pointer lets the destructor call this again after an explicit call; the second call
// finds nothing and returns 0.
int CRVertex::VXTerminate() {
  if (!attrib) return 0;
  delete attrib;
  attrib = nullptr;
  return 1;
}

// --------------------------------------------------------------------------------------- lifecycle

CRFootPrint::~CRFootPrint() { FPTerminate(); }

// An outline that still has vertices must go through FPTerminate first, as FPCopyFrom does, or its
// chain is lost without being freed.
int CRFootPrint::FPInitialise() {
  selected = nullptr;
  lastResult = 0;
  vertexCount = 0;
  first = nullptr;
  centre = {0, 0, 0};
  external = {0, 0, 0};
  crossing = {0, 0, 0};
  lineRelation = RLR_NONE;
  flags = 0;
  box = D3DRMBOX{};
  FPInitPlaneEquation(&plane);
  type = 0;
  return 1;
}

int CRFootPrint::FPTerminate() {
  FPIsUncorrupted();
  FPDeleteAllEdges();
  return 1;
}

int CRFootPrint::FPIsUncorrupted() const { return 1; }

int CRFootPrint::FPSetType(int t) {
  type = t;
  return 1;
}

int CRFootPrint::FPGetType(int* t) const {
  if (type == -1) return 0;
  *t = type;
  return 1;
}

int CRFootPrint::FPSetCentreOfGravity(float x, float y, float z) {
  centre = {x, y, z};
  return 1;
}

int CRFootPrint::FPSetCentreOfGravity(const D3DVECTOR* c) {
  centre = *c;
  return 1;
}

int CRFootPrint::FPGetCentreOfGravity(D3DVECTOR* out) const {
  *out = centre;
  return 1;
}

// This is the middle of the box, not the mean of the vertices: x values 0, 0, 0 and 10 give 5, not
// 2.5. With a single vertex it returns 0, although the box has been set by then. The centre field
// is left to the caller.
int CRFootPrint::FPCalcCentreOfGravity(D3DVECTOR* out) {
  D3DRMBOX* b = nullptr;
  if (!FPSet3DBoxFromVertices() || !FPGetBox(&b)) return 0;
  *out = {b->min.x + (b->max.x - b->min.x) / 2, b->min.y + (b->max.y - b->min.y) / 2,
          b->min.z + (b->max.z - b->min.z) / 2};
  return 1;
}

int CRFootPrint::FPGetExternalVertex(D3DVECTOR** out) {
  *out = &external;
  return 1;
}

int CRFootPrint::FPSetExternalVertex(const D3DVECTOR* v) {
  external = *v;
  return 1;
}

// Every part of the offset is positive, so the point lies beyond the box's far corner on all axes:
// a corner at (10, 3, 5) gives about (27.31, 9.55, 108.00). It holds only while the box still
// encloses the vertices.
int CRFootPrint::FPUpdateExternalVertex() {
  D3DRMBOX* b = nullptr;
  if (!FPGetBox(&b)) return 0;
  RUVectorAdd(&external, &b->max, &kExternalOffset);
  return 1;
}

// The box has to be current before the external vertex is taken from its far corner. A failure
// part way keeps the values already renewed, so after a 0 the derived values may be a mix of new
// and old.
int CRFootPrint::FPUpdateVertexDependencies() {
  D3DVECTOR c;
  if (!FPCalcCentreOfGravity(&c)) return 0;
  if (!FPSetCentreOfGravity(&c)) return 0;
  if (!FPSet3DBoxFromVertices()) return 0;
  if (!FPUpdateExternalVertex()) return 0;
  if (!FPUpdateEdgeLineEquations()) return 0;
  return FPUpdatePlaneEquation();
}

// The clearance lives in the y sides of the box. FPSet2DBoxFromVertices keeps it, while FPSetBox
// and FPSet3DBoxFromVertices replace it, so set a clearance of your own after those.
int CRFootPrint::FPSetClearance(float top, float bottom) {
  box.max.y = top;
  box.min.y = bottom;
  flags |= RFP_CLEARANCE_SET;
  return 1;
}

int CRFootPrint::FPGetClearance(float* top, float* bottom) {
  if (!(flags & RFP_CLEARANCE_SET)) return 0;
  *top = box.max.y;
  *bottom = box.min.y;
  return 1;
}

// ------------------------------------------------------------------------ vertices and edge walk

CRVertex* CRFootPrint::LastVertex() const {
  CRVertex* v = first;
  while (v && v->next) v = v->next;
  return v;
}

// The chain has no back links, so this walks from the start. It gives null for the first vertex as
// well as for one not in the chain, and callers handle the first vertex themselves.
CRVertex* CRFootPrint::PreviousOf(const CRVertex* target) const {
  for (CRVertex* v = first; v; v = v->next) {
    if (v->next == target) return v;
  }
  return nullptr;
}

int CRFootPrint::FPAddVertex(float x, float y, float z) {
  D3DVECTOR v = {x, y, z};
  return FPAddVertex(&v);
}

// The new vertex goes in at the end: the edge that used to close the outline now runs to it, and
// its own edge runs back to the first. The selection does not move.
int CRFootPrint::FPAddVertex(const D3DVECTOR* v) {
  auto* vertex = new (std::nothrow) CRVertex;
  if (!vertex) return 0;
  if (!vertex->VXInitialise()) {
    delete vertex;
    return 0;
  }
  vertex->attrib->position = *v;
  if (CRVertex* last = LastVertex()) {
    last->next = vertex;
  } else {
    first = vertex;
  }
  ++vertexCount;
  return 1;
}

// Deleting a vertex frees its attributes but not its successor, so next is read before the delete.
// The box, flags and other derived values stay as they were.
int CRFootPrint::FPDeleteAllEdges() {
  while (first) {
    CRVertex* next = first->next;
    delete first;
    first = next;
  }
  selected = nullptr;
  vertexCount = 0;
  return 1;
}

// In A, B, C, deleting B selects A, whose edge now runs to C, so a step forward reaches C.
// Deleting A selects B at once, and a step forward would skip it. Deleting the only vertex leaves
// nothing selected.
int CRFootPrint::FPDeleteSelectedEdge() {
  if (!selected) return 0;
  CRVertex* gone = selected;
  if (gone == first) {
    first = gone->next;
    selected = first;
  } else {
    CRVertex* prev = PreviousOf(gone);
    if (!prev) return 0;  // not one of ours
    prev->next = gone->next;
    selected = prev;
  }
  delete gone;
  --vertexCount;
  return 1;
}

int CRFootPrint::FPSelectFirstEdge() {
  selected = first;
  return lastResult = first ? 1 : 0;
}

// On the last edge the selection stays put and the result is 0, which ends a loop over the
// outline.
int CRFootPrint::FPSelectNextEdgeNoWrap() {
  if (!selected || !selected->next) return lastResult = 0;
  selected = selected->next;
  return lastResult = 1;
}

int CRFootPrint::FPSelectPreviousEdgeNoWrap() {
  if (!selected || selected == first) return 0;
  CRVertex* prev = PreviousOf(selected);
  if (!prev) return 0;
  selected = prev;
  return 1;
}

// With nothing selected this starts at the first edge. It succeeds for any outline with a vertex,
// even a single one, so a loop needs its own end test, such as FPIsSelectedTheFirst.
int CRFootPrint::FPSelectNextEdgeWrapping() {
  if (!first) return lastResult = 0;
  selected = selected && selected->next ? selected->next : first;
  return lastResult = 1;
}

// Unlike the forward step, this needs a selection and at least two vertices.
int CRFootPrint::FPSelectPreviousEdgeWrapping() {
  if (!selected || vertexCount < 2 || !first->next) return lastResult = 0;
  CRVertex* prev = selected == first ? LastVertex() : PreviousOf(selected);
  if (!prev) return lastResult = 0;
  selected = prev;
  return lastResult = 1;
}

int CRFootPrint::FPIsSelectedTheFirst() const { return selected && selected == first ? 1 : 0; }

int CRFootPrint::FPGetEdgeFromVector(D3DVECTOR* out) {
  if (!selected) return lastResult = 0;
  *out = selected->attrib->position;
  return lastResult = 1;
}

// Moving a vertex changes two edges, the one starting here and the one ending here.
int CRFootPrint::FPUpdateEdgeFromVector(const D3DVECTOR* v) {
  if (!selected) return lastResult = 0;
  selected->attrib->position = *v;
  return lastResult = 1;
}

int CRFootPrint::FPGetEdgeToVector(D3DVECTOR* out) {
  if (!selected || !first) return lastResult = 0;
  *out = EdgeEnd(selected);
  return lastResult = 1;
}

// ------------------------------------------------------------------------------- edge properties

namespace {

using EdgeField = int32_t tagRVertexAttrib::*;

// The member pointer picks which attribute to write, so one helper serves all the edge properties.
// No edge gives 0.
int SetOnEdge(CRVertex* edge, EdgeField field, int value) {
  if (!edge) return 0;
  edge->attrib->*field = value;
  return 1;
}

// The access values read -1 as "none", which fails.
int GetFromEdge(const CRVertex* edge, EdgeField field, int* out, bool noneFails) {
  if (!edge || (noneFails && edge->attrib->*field == -1)) return 0;
  *out = edge->attrib->*field;
  return 1;
}

}  // namespace

int CRFootPrint::FPSetThisEdgeResist(int resist) {
  return SetOnEdge(selected, &tagRVertexAttrib::resist, resist);
}

int CRFootPrint::FPGetThisEdgeResist(int* resist) const {
  return GetFromEdge(selected, &tagRVertexAttrib::resist, resist, false);
}

int CRFootPrint::FPSetAllEdgeResist(int resist) {
  int result = 0;
  for (CRVertex* v = first; v; v = v->next) result = SetOnEdge(v, &tagRVertexAttrib::resist, resist);
  return result;
}

int CRFootPrint::FPSetThisEdgeSectorAccess(int sector) {
  return SetOnEdge(selected, &tagRVertexAttrib::sectorAccess, sector);
}

int CRFootPrint::FPGetThisEdgeSectorAccess(int* sector) const {
  return GetFromEdge(selected, &tagRVertexAttrib::sectorAccess, sector, true);
}

int CRFootPrint::FPSetAllAccess(int sector) {
  for (CRVertex* v = first; v; v = v->next) SetOnEdge(v, &tagRVertexAttrib::sectorAccess, sector);
  return first ? 1 : 0;
}

int CRFootPrint::FPSetThisEdgeItemAccess(int item) {
  return SetOnEdge(selected, &tagRVertexAttrib::itemAccess, item);
}

int CRFootPrint::FPGetThisEdgeItemAccess(int* item) const {
  return GetFromEdge(selected, &tagRVertexAttrib::itemAccess, item, true);
}

int CRFootPrint::FPSetThisEdgeProperty(int property) {
  return SetOnEdge(selected, &tagRVertexAttrib::property, property);
}

int CRFootPrint::FPGetThisEdgeProperty(int* property) const {
  return GetFromEdge(selected, &tagRVertexAttrib::property, property, false);
}

// ------------------------------------------------------------------------------------------ boxes

int CRFootPrint::FPGetBox(D3DRMBOX** out) {
  // The two extents may come from separate calls, for example FPSetClearance and
  // FPSet2DBoxFromVertices. The caller gets a pointer to the box itself, so it sees later updates,
  // and writing through it changes the footprint.
  if ((flags & (RFP_CLEARANCE_SET | RFP_EXTENT_SET)) != (RFP_CLEARANCE_SET | RFP_EXTENT_SET))
    return 0;
  *out = &box;
  return 1;
}

int CRFootPrint::FPSetBox(const D3DRMBOX* in, const D3DVECTOR* offset) {
  FPSetBox(&box, in, offset);
  flags |= RFP_CLEARANCE_SET | RFP_EXTENT_SET;
  return 1;
}

int CRFootPrint::FPSetBox(const D3DRMBOX* in, float x, float y, float z) {
  D3DVECTOR offset = {x, y, z};
  return FPSetBox(in, &offset);
}

// The sum is built aside and stored last, so out may be the same box as in.
int CRFootPrint::FPSetBox(D3DRMBOX* out, const D3DRMBOX* in, const D3DVECTOR* offset) {
  D3DRMBOX moved;
  RUVectorAdd(&moved.min, &in->min, offset);
  RUVectorAdd(&moved.max, &in->max, offset);
  *out = moved;
  return 1;
}

int CRFootPrint::FPInitBox(D3DRMBOX* b, const D3DVECTOR* v) {
  b->min = *v;
  b->max = *v;
  return 1;
}

int CRFootPrint::FPCopyBox(D3DRMBOX* dst, const D3DRMBOX* src) {
  *dst = *src;
  return 1;
}

// The box only ever grows here, so it must first be started from a real point: growing the zeroed
// box of FPInitialise would keep the origin inside it.
int CRFootPrint::FPUpdate3DBoxFromVertex(const D3DVECTOR* v) {
  RUGrowBox(&box, *v);
  return 1;
}

int CRFootPrint::FPUpdate3DBoxFromVertex(D3DRMBOX* b, const D3DVECTOR* v) {
  RUGrowBox(b, *v);
  return 1;
}

int CRFootPrint::FPUpdate3DBoxFromBox(D3DRMBOX* b, const D3DRMBOX* other) {
  RUGrowBox(b, other->min);
  RUGrowBox(b, other->max);
  return 1;
}

// The heights are left alone, which preserves a clearance set earlier. A single vertex counts as
// success here, unlike in FPSet3DBoxFromVertices.
int CRFootPrint::FPSet2DBoxFromVertices() {
  if (!first) return 0;
  const D3DVECTOR& p = first->attrib->position;
  box.min.x = box.max.x = p.x;
  box.min.z = box.max.z = p.z;
  flags |= RFP_EXTENT_SET;
  for (CRVertex* v = first->next; v; v = v->next) {
    const D3DVECTOR& q = v->attrib->position;
    if (q.x > box.max.x) box.max.x = q.x;
    if (q.x < box.min.x) box.min.x = q.x;
    if (q.z > box.max.z) box.max.z = q.z;
    if (q.z < box.min.z) box.min.z = q.z;
  }
  return 1;
}

int CRFootPrint::FPSet3DBoxFromVertices() {
  if (!first) return 0;
  D3DRMBOX start;
  // Starting from the first vertex rather than from zeros keeps the origin out of the box of an
  // outline that lies away from it.
  FPInitBox(&start, &first->attrib->position);
  D3DVECTOR zero = {0, 0, 0};
  FPSetBox(&start, &zero);
  // A single point makes a box but no extent to speak of: the result says so.
  int result = 0;
  for (CRVertex* v = first->next; v; v = v->next) result = FPUpdate3DBoxFromVertex(&v->attrib->position);
  flags |= RFP_CLEARANCE_SET | RFP_EXTENT_SET;
  return result;
}

// ------------------------------------------------------------------------------------- transforms

int CRFootPrint::FPTranslate(const D3DVECTOR* t) {
  for (CRVertex* v = first; v; v = v->next) RUVectorAdd(&v->attrib->position, &v->attrib->position, t);
  selected = LastVertex();
  return 1;
}

// The turn is about the world origin, so an outline standing elsewhere also swings round it. To
// turn it in place, translate its centre to the origin, turn, and translate back.
int CRFootPrint::TurnAll(const D3DVECTOR& axis, float angle) {
  for (CRVertex* v = first; v; v = v->next)
    RUVectorRotate(&v->attrib->position, &v->attrib->position, &axis, angle);
  selected = LastVertex();
  return 1;
}

int CRFootPrint::FPRotateHorizontal(float angle) { return TurnAll({0, 1, 0}, angle); }

// About -x, a positive angle raises +z towards +y.
int CRFootPrint::FPElevate(float angle) { return TurnAll({-1, 0, 0}, angle); }

int CRFootPrint::FPRoll(float angle) { return TurnAll({0, 0, 1}, angle); }

int CRFootPrint::FPResize(float factor) {
  // Scaling is from the origin, so distance grows along with size: with factor 2, x from 10 to 20
  // becomes 20 to 40.
  for (CRVertex* v = first; v; v = v->next) RUVectorScale(&v->attrib->position, &v->attrib->position, factor);
  selected = LastVertex();
  return 1;
}

// ---------------------------------------------------------------------------------------- copying

int CRFootPrint::FPCopyFrom(CRFootPrint* src) {
  if (!src) return 0;
  if (src == this) return 1;  // terminating first would lose the very outline to copy
  // The old vertices must be freed before FPInitialise clears the pointer to them. Type, selection
  // and last crossing are not taken from src and keep their reset values.
  FPTerminate();
  FPInitialise();
  centre = src->centre;
  external = src->external;
  D3DRMBOX* srcBox = nullptr;
  // A source with only one of its extents set passes on neither, and the copy's box stays unset.
  if (src->FPGetBox(&srcBox)) {
    D3DVECTOR zero = {0, 0, 0};
    FPSetBox(srcBox, &zero);
  }
  for (CRVertex* v = src->first; v; v = v->next) {
    if (!FPAddVertex(&v->attrib->position)) {
      // A half-made copy is dropped, leaving an empty outline; the previous contents are already
      // gone.
      FPTerminate();
      FPInitialise();
      return 0;
    }
  }
  // The item access is deliberately left at -1: an item reached through an edge belongs to the
  // outline it was set on.
  for (CRVertex *from = src->first, *to = first; from && to; from = from->next, to = to->next) {
    if (from->attrib->sectorAccess != -1) to->attrib->sectorAccess = from->attrib->sectorAccess;
    to->attrib->property = from->attrib->property;
    to->attrib->resist = from->attrib->resist;
    // Lines and plane are copied, not recomputed, so the copy is only as up to date as src.
    FPCopyLineEquation(&from->edgeLine, &to->edgeLine);
  }
  if (src->first) FPCopyPlaneEquation(&src->plane, &plane);
  return 1;
}

int CRFootPrint::FPCopyLineEquation(const tagRLineEquation* src, tagRLineEquation* dst) {
  *dst = *src;
  return 1;
}
