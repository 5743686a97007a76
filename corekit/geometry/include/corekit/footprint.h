// Footprints: closed outlines of vertices with per-edge properties, used for room walls, item
// collision outlines, doors between rooms and picking. Each edge runs from its vertex to the next
// (the last back to the first) and carries the two-dimensional line it lies on; the outline
// carries a box, a centre, a point known to lie outside and the plane through its first vertices.
//
// The line tests work on the ground plane (x and z) and ignore heights unless said otherwise.
// The derived values are computed only by the operations that say so: after moving, adding or
// deleting vertices run FPUpdateVertexDependencies before testing.
//
// Operations return 1 for success or "yes" and 0 for failure or "no".
#pragma once

#include <cstdint>

#include "corekit/d3dtypes.h"

// The line through two ground points.
struct tagRLineEquation {
  D3DVECTOR start;
  D3DVECTOR end;
  float slope;      // kind 0: dz/dx; 999 for kind 1; 0.001 for kind 2
  float intercept;  // kind 0: the x where the line meets z = 0 (z = slope (x - intercept)); kind 1: x
  float constZ;     // kind 2: z
  int32_t kind;     // 0 general, 1 constant x, 2 constant z, -1 never computed
};

enum : int32_t {
  RLE_GENERAL = 0,
  RLE_CONST_X = 1,
  RLE_CONST_Z = 2,
  RLE_NONE = -1,
};

// The plane a x + b y + c z = d.
struct tagRPlaneEquation {
  float d;
  float a, b, c;        // a normal, not unit length
  int32_t planeClass;   // RPC_*
  int32_t inUse;        // 1 once a plane was made
};

enum : int32_t {
  RPC_NONE = -1,
  RPC_VERTICAL = 0,
  RPC_STEEP = 1,   // more than 60 degrees from horizontal
  RPC_FLAT = 2,
  RPC_SLOPED = 3,
};

// Texture mapping of a vertex, filled by the shape generator.
struct tagRTessVertex {
  double u, v;
  float x, y, z;  // scaled position
};

struct tagRVertexAttrib {
  D3DVECTOR position;
  int32_t resist;        // read by the world engine
  int32_t sectorAccess;  // room reached through this edge, -1 for none
  int32_t itemAccess;    // item reached through this edge, -1 for none
  int32_t property;      // edge property code of the world engine
  char label[268];
  tagRTessVertex tess;
};

// One vertex of an outline and the edge that starts at it.
class CRVertex {
 public:
  CRVertex() {}
  ~CRVertex();
  CRVertex(const CRVertex&) = delete;
  CRVertex& operator=(const CRVertex&) = delete;

  int VXInitialise();
  int VXTerminate();

  tagRVertexAttrib* attrib = nullptr;  // owned
  tagRLineEquation edgeLine{};
  CRVertex* next = nullptr;
};

// Outcome of the last line intersection.
enum {
  RLR_NONE = -1,
  RLR_POINT = 0,     // the lines meet in one point
  RLR_SAME = 1,      // the same line
  RLR_PARALLEL = 2,  // parallel and apart
};

// Bits of CRFootPrint::flags.
enum : int32_t {
  RFP_CLEARANCE_SET = 1,  // the box's vertical extent
  RFP_EXTENT_SET = 2,     // the box's x-z extent
};

class CRFootPrint {
 public:
  CRFootPrint() {}
  ~CRFootPrint();
  CRFootPrint(const CRFootPrint&) = delete;
  CRFootPrint& operator=(const CRFootPrint&) = delete;

  // Lifecycle and derived values.
  int FPInitialise();  // resets every field; forgets vertices without deleting them
  int FPTerminate();   // deletes every vertex
  int FPIsUncorrupted() const;
  int FPSetType(int type);
  int FPGetType(int* type) const;  // fails for type -1
  int FPSetCentreOfGravity(float x, float y, float z);
  int FPSetCentreOfGravity(const D3DVECTOR* centre);
  int FPGetCentreOfGravity(D3DVECTOR* out) const;
  int FPCalcCentreOfGravity(D3DVECTOR* out);  // the centre of the vertices' box; sets the box
  int FPGetExternalVertex(D3DVECTOR** out);
  int FPSetExternalVertex(const D3DVECTOR* v);
  int FPUpdateExternalVertex();
  // Centre, box, external vertex, edge lines and plane, in that order; stops at a failure.
  int FPUpdateVertexDependencies();
  int FPSetClearance(float top, float bottom);
  int FPGetClearance(float* top, float* bottom);

  // Vertices and the edge walk. The selected edge starts at the selected vertex.
  int FPAddVertex(float x, float y, float z);
  int FPAddVertex(const D3DVECTOR* v);
  int FPDeleteAllEdges();
  int FPDeleteSelectedEdge();
  int FPSelectFirstEdge();
  int FPSelectNextEdgeNoWrap();
  int FPSelectPreviousEdgeNoWrap();
  int FPSelectNextEdgeWrapping();
  int FPSelectPreviousEdgeWrapping();
  int FPIsSelectedTheFirst() const;
  int FPGetEdgeFromVector(D3DVECTOR* out);
  int FPUpdateEdgeFromVector(const D3DVECTOR* v);
  int FPGetEdgeToVector(D3DVECTOR* out);

  // Properties of the selected edge.
  int FPSetThisEdgeResist(int resist);
  int FPGetThisEdgeResist(int* resist) const;
  int FPSetAllEdgeResist(int resist);
  int FPSetThisEdgeSectorAccess(int sector);
  int FPGetThisEdgeSectorAccess(int* sector) const;  // fails for -1
  int FPSetAllAccess(int sector);              // the sector access of every edge
  int FPSetThisEdgeItemAccess(int item);
  int FPGetThisEdgeItemAccess(int* item) const;      // fails for -1
  int FPSetThisEdgeProperty(int property);
  int FPGetThisEdgeProperty(int* property) const;

  // Boxes.
  int FPGetBox(D3DRMBOX** out);  // fails unless both extents are set
  int FPSetBox(const D3DRMBOX* box, const D3DVECTOR* offset);
  int FPSetBox(const D3DRMBOX* box, float x, float y, float z);
  int FPSetBox(D3DRMBOX* out, const D3DRMBOX* in, const D3DVECTOR* offset);
  int FPInitBox(D3DRMBOX* box, const D3DVECTOR* v);
  int FPCopyBox(D3DRMBOX* dst, const D3DRMBOX* src);
  int FPUpdate3DBoxFromVertex(const D3DVECTOR* v);
  int FPUpdate3DBoxFromVertex(D3DRMBOX* box, const D3DVECTOR* v);
  int FPUpdate3DBoxFromBox(D3DRMBOX* box, const D3DRMBOX* other);
  int FPSet2DBoxFromVertices();
  int FPSet3DBoxFromVertices();  // 0 unless the outline has two vertices or more

  // Transforms of every vertex about the origin; the selection ends on the last vertex.
  int FPTranslate(const D3DVECTOR* t);
  int FPRotateHorizontal(float angle);  // about +y
  int FPElevate(float angle);           // about -x
  int FPRoll(float angle);              // about +z
  int FPResize(float factor);

  // Copying.
  int FPCopyFrom(CRFootPrint* src);
  int FPCopyLineEquation(const tagRLineEquation* src, tagRLineEquation* dst);

  // Edge lines and line tests.
  int FPUpdateEdgeLineEquations();
  int FPDoLinesCross(const tagRLineEquation* l, const tagRLineEquation* m);
  int FPDoLinesCross(const tagRLineEquation* l, const D3DVECTOR* b1, const D3DVECTOR* b2);
  int FPDoLinesCross(const D3DVECTOR* a1, const D3DVECTOR* a2, const D3DVECTOR* b1,
                     const D3DVECTOR* b2);
  int FPGetCrossingPoint(D3DVECTOR* out) const;
  int FPPointsAreOnTheSameSide(const D3DVECTOR* a, const D3DVECTOR* b);
  int FPIsPointInside(const D3DVECTOR* p);
  int FPUpdateYFromSelectedEdgeCrossing(D3DVECTOR* p);
  int FPBoxBoundaryCrossingExclusive(const D3DVECTOR* p1, const D3DVECTOR* p2, D3DRMBOX* box);
  int FPBoxBoundaryCrossingInclusive(const D3DVECTOR* p1, const D3DVECTOR* p2, D3DRMBOX* box);
  int FPIsBoundaryCrossed(const D3DVECTOR* pos, const D3DVECTOR* move) const;  // within 0.3 of an edge
  int FPIsBoundaryCrossedNoMargin(const D3DVECTOR* pos, const D3DVECTOR* move);
  int FPSelectCoincidentEdge(const D3DVECTOR* p1, const D3DVECTOR* p2);
  int FPDistanceToEdge(const D3DVECTOR* a1, const D3DVECTOR* a2, const D3DVECTOR* b1,
                       const D3DVECTOR* b2, float* out);
  int FPAdjustTranslation(const D3DVECTOR* a, const D3DVECTOR* b, D3DVECTOR* move);
  int FPGetEdgeSampleDistance(const D3DVECTOR* p, float dist, float* out) const;

  // Plane equations and clearance.
  int FPInitPlaneEquation(tagRPlaneEquation* eq);
  int FPIsPlaneEquationInUse() const;
  int FPGetPlaneEquation(tagRPlaneEquation** out);
  int FPCopyPlaneEquation(const tagRPlaneEquation* src, tagRPlaneEquation* dst);
  int FPMakePlaneEquation(tagRPlaneEquation* eq, const D3DVECTOR* p1, const D3DVECTOR* p2,
                          const D3DVECTOR* p3);
  int FPMakePlaneEquation(tagRPlaneEquation* eq, const D3DVECTOR* p1, const D3DVECTOR* p2,
                          const D3DVECTOR* p3, const D3DVECTOR* p4);
  int FPMakePlaneEquation(tagRPlaneEquation* eq, const D3DVECTOR* point, const D3DVECTOR* normal);
  int FPUpdatePlaneEquation();
  int FPSolvePlaneEquation(const tagRPlaneEquation* eq, const D3DVECTOR* p, D3DVECTOR* out);
  int FPSolvePlaneEquationBroadly(const tagRPlaneEquation* eq, const D3DVECTOR* p, D3DVECTOR* out);
  int FPGetPlaneProjectionOf(const tagRPlaneEquation* eq, const D3DVECTOR* v, D3DVECTOR* out) const;
  int FPGetPlaneProjectionOf(const D3DVECTOR* v, D3DVECTOR* out) const;
  int FPGetConstYVector(const tagRPlaneEquation* eq, const D3DVECTOR* toward, D3DVECTOR* out) const;
  // Only the y of top and bottom is written.
  int FPGetClearance(const D3DVECTOR* from, const D3DVECTOR* to, D3DVECTOR* top, D3DVECTOR* bottom,
                     int mode, int flag);
  int FPGetFaceClearance(const D3DVECTOR* from, const D3DVECTOR* to, D3DVECTOR* top,
                         D3DVECTOR* bottom, int mode);

  // The footprint's state, maintained by the operations above.
  CRVertex* selected = nullptr;     // not owned
  int lastResult = 0;               // of the last selection step or edge get/update
  int vertexCount = 0;
  CRVertex* first = nullptr;        // owns the chain
  D3DVECTOR centre{};
  D3DVECTOR external{};             // a point known to lie outside
  D3DVECTOR crossing{};             // the last crossing found by the line tests
  int lineRelation = RLR_NONE;      // of the last intersection
  int32_t flags = 0;                // RFP_*
  D3DRMBOX box{};
  tagRPlaneEquation plane{0, 0, 0, 0, RPC_NONE, 0};
  int32_t type = 0;

 protected:
  // Line helpers for the shape generator's tessellator and the tests above.
  int FPMakeLineEquation(const D3DVECTOR* p1, const D3DVECTOR* p2, tagRLineEquation* out);
  // The meeting point of the two infinite lines; 1 for a single point.
  int FPIntersectLines(const tagRLineEquation* l, const tagRLineEquation* m, D3DVECTOR* point,
                       int* relation);
  int FPIsWithinExtent(const D3DVECTOR* p, const D3DVECTOR* a, const D3DVECTOR* b, int kind) const;

 private:
  CRVertex* LastVertex() const;
  CRVertex* PreviousOf(const CRVertex* v) const;
  // The end of the edge that starts at v.
  const D3DVECTOR& EdgeEnd(const CRVertex* v) const {
    return v->next ? v->next->attrib->position : first->attrib->position;
  }
  int TurnAll(const D3DVECTOR& axis, float angle);
  int GrowCrossingBox(const CRVertex* edge, D3DRMBOX* box, bool* any);
};
