// RAV meshes: an unindexed list of triangles, each with its own three corners, texture
// coordinates, shared-vertex ids, colour and surface record. The converters build meshes triangle
// by triangle and store them as ".rav" files; the world engine loads, sizes, turns and places them
// and takes their boxes as footprints; the drivers walk the triangles; the polygon-reduction
// toolkit reduces and edits them.
//
// Vertex ids tie corners of different faces to one shared vertex: two corners with the same id are
// the same vertex for the optimiser and the patch edits; -1 means none.
//
// Operations return 1 for success and 0 for failure unless said otherwise. No error id is set.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "corekit/comptext.h"
#include "corekit/d3dtypes.h"
#include "corekit/footprint.h"

class CRGenList;
class RAVFacePool;

// Corner indexes of the per-corner arrays.
enum { RAV_A = 0, RAV_B = 1, RAV_C = 2 };

// One triangle of a mesh. Used by callers as a template too: construct, VTInitialise, VTGetMemory,
// set the fields, hand it to VBAddCopyTriangle (which copies it), VTReset before reuse.
//
// A mesh's faces whose surfaces are alike show one record that the mesh owns. Reading a face's
// surface, or changing it for the whole mesh alike (expanding path tokens, clearing a texture that
// cannot be loaded), goes through `surface`; a change to one face alone goes through VTOwnSurface,
// or VTCopyFrom and VTReset, which take a record of the face's own first.
class CRAVBaseTriangle {
 public:
  CRAVBaseTriangle() {}
  ~CRAVBaseTriangle() { VTTerminate(); }
  CRAVBaseTriangle(const CRAVBaseTriangle&) = delete;
  CRAVBaseTriangle& operator=(const CRAVBaseTriangle&) = delete;

  // Clears corners, placed corners and texture coordinates, ids -1, colour 0xFFFFFF, the flags;
  // forgets the face footprint without deleting it. The normal keeps its value.
  int VTInitAttributes();
  int VTInitialise();  // VTInitAttributes and no surface
  int VTGetMemory();   // creates the face's own surface; 0 when it has one already
  int VTReset();       // back to the defaults, surface included; 0 when the face has no surface
  int VTTerminate();   // deletes the face footprint and the surface
  // Corners, placed corners, texture coordinates, ids, surface settings, colour and parameterised
  // flag; not the normal, footprint or marks.
  int VTCopyFrom(const CRAVBaseTriangle* t);
  int VTCopyFrom(const CRCompText* surface);  // into this face's surface
  // The face's surface to change for this face alone: a copy of its own in place of a record it
  // shares with other faces. Null when the face has no surface or memory runs out.
  CRCompText* VTOwnSurface();

  D3DVECTOR vertex[3]{};   // model corners A, B, C as loaded or built
  D3DVECTOR normal{};      // unit normal, set by VBUpdateNormal
  D3DVECTOR placed[3]{};   // working copy that face-mode transforms and face footprints use
  D3DVECTOR texture[3]{};  // per-corner texture coordinates (x, y; z carried along)
  int32_t vertexId[3] = {-1, -1, -1};
  CRCompText* surface = nullptr;  // owned, or shared with faces of the same mesh (see above)
  int32_t colour = 0xFFFFFF;
  int parameterised = 0;          // 1: takes the builder's parameterised texture on load
  CRFootPrint* footPrint = nullptr;  // owned; made by VBCreateFaceFootPrints
  int hit = 0;        // hit by the last collision test
  int collapsed = 0;  // marked for removal by the optimiser
  int moved = 0;      // a corner was moved by a vertex-id operation

 private:
  friend class RAVFacePool;
  void CopyCornersFrom(const CRAVBaseTriangle& t);  // what VTCopyFrom copies but the surface
  bool surfaceShared_ = false;  // the surface is a record of the face's mesh, not the face's own
};

// Progress of a reduction: called once per triangle visited; returning 0 aborts the run.
typedef int (*RAVProgressFn)(int32_t done, int32_t total);

struct RAVOptimiserRun;

class CRAVBuilder : public CRFootPrint {
 public:
  CRAVBuilder();
  ~CRAVBuilder();
  CRAVBuilder(const CRAVBuilder&) = delete;
  CRAVBuilder& operator=(const CRAVBuilder&) = delete;

  int VBInitialise();
  int VBTerminate();

  // Building and walking. A walk leaves the current triangle on the last face it visited.
  int VBAddCopyTriangle(const CRAVBaseTriangle* t);
  int VBUpdateNormal(CRAVBaseTriangle* t);  // 0 for a degenerate face, whose normal stays
  int VBGetFirstTriangle(CRAVBaseTriangle** out);
  int VBGetNextTriangle(CRAVBaseTriangle** out);  // at the end: 0, current stays on the last
  int VBGetCurrentTriangle(CRAVBaseTriangle** out) const;
  int VBGetFirstCollisionBox(D3DRMBOX** out);
  int VBGetNextCollisionBox(D3DRMBOX** out);
  int VBUpdateTrigVertCount();
  int VBGetNumTriangles(int32_t* out) const;
  int VBGetNumVertices(int32_t* out) const;

  // Boxes and placing. Edge-detect type 1 (the default) is box mode: rotations and moves act on
  // the enclosing box only; any other type is face mode: they act on the placed corners.
  int VBSetEdgeDetectType(int type);
  int VBUpdateSizingBox();
  int VBGetSizingBox(D3DRMBOX** out);
  int VBPresetEnclosingBox();
  int VBUpdateEnclosingBox();
  int VBGetEnclosingBox(D3DRMBOX** out);
  int VBCenterObject();
  int VBInvertResize(float factor);  // scale, then mirror in x
  int VBRoll(double angle);              // about +z
  int VBElevate(double angle);           // about -x
  int VBRotateHorizontal(double angle);  // about +y
  int VBTranslate(const D3DVECTOR* v);
  int VBFootPrintFromEnclosingBox(CRFootPrint* fp);
  int VBResetVertices();  // placed corners = model corners
  int VBCreateFaceFootPrints();

  // Picking faces.
  int VBClearHitFaces();
  int VBIsFaceUsable() const;
  int VBSetFaceHit();
  int VBSelectHitFaceByNumber(int n);  // the n-th hit face, counting from 1
  int VBSetParameterisedTexture(const CRCompText* s);

  // RAV files.
  // Appends the file's triangles; a failed load leaves the mesh as it was.
  int VBLoadFrom3DFile(const char* fileName);
  // Appends ".rav" to name (a buffer of RU_MAX_PATH + 1) when it lacks the ending.
  int VBStore2RAVFile(char* name);
  int VBGetFileName(char* out) const;
  int VBDeRelativize();  // expands the path tokens of the faces' surface sources

  // Optimiser: collapses short-edged faces to shared vertices in passes of a growing threshold.
  int VBSetOptimisedPolygonMax(int32_t n);
  int VBSetOptimisedPolygonMin(int32_t n);
  int VBSetOptimisedReductionRatio(float percent);  // of the sizing box's diagonal
  // Largest turn, in degrees, that the faces may make during a run; a collapse that turns a face
  // further from where the run found it is taken back. 0 or less (the default -1) means 45;
  // anything above 90 means 90, which still keeps every face from folding over.
  int VBSetOptimisedAngleMax(float degrees);
  int VBSetOptimisedLookaheadMax(int32_t n);
  int VBSetMaxRecursion(int passes);
  int VBSetProgressAccess(RAVProgressFn fn);
  int VBRunOptimise();

  // Patch edits. A patch is a list of faces of this mesh (not owned by the list); a ring is a list
  // of vertex ids held in the object field (RAVRingId).
  int VBCreatePolygonVertexList(CRGenList* ring, CRGenList* patch);
  int VBReplacePolygonTriangles(CRGenList* ring, CRGenList* patch);
  int VBFlattenTriangles(CRGenList* patch);
  // Takes the patch's faces out of the mesh and deletes them (faces of other meshes are left, each
  // face counts once); the triangle count follows. Returns how many went.
  int32_t VBDeleteTriangles(CRGenList* patch);

 private:
  CRAVBaseTriangle* Current() const { return current >= 0 ? faces[current] : nullptr; }
  // The box of the model or the placed corners of every face.
  int BoxOfCorners(D3DRMBOX* box, D3DVECTOR (CRAVBaseTriangle::*corners)[3]);
  template <class F>
  int Place(F apply);
  int TurnAll(const D3DVECTOR& axis, double angle);
  // Deletes the faces marked collapsed, keeping the order of the rest; the walk position follows
  // its face, or is cleared when that face went. Returns how many went.
  int32_t RemoveCollapsedFaces();
  int CollapsePass(float threshold, RAVOptimiserRun& run);
  int VertexStage(int pass, RAVOptimiserRun& run);
  void FinishRun(RAVOptimiserRun& run);  // writes the run's faces back, deletes those it removed
  int MoveCornerTo(CRAVBaseTriangle* face, int corner, const D3DVECTOR& p);

  std::vector<CRAVBaseTriangle*> faces;  // in insertion order, held in `pool`
  std::unique_ptr<RAVFacePool> pool;
  int32_t current = -1;                  // index of the current triangle
  CRCompText* paramTexture = nullptr;    // owned
  int edgeDetectType = 1;
  int sizingBoxValid = 0;
  int enclosingBoxValid = 0;
  D3DRMBOX sizingBox{};
  D3DRMBOX enclosingBox{};
  char fileName[261] = {};
  int32_t vertexCount = 0;
  int32_t triangleCount = 0;

  int32_t polygonMax = -1;
  int32_t polygonMin = -1;
  float reductionRatio = 5.0f;
  float angleMax = -1.0f;
  int32_t lookaheadMax = -1;
  int passes = 10;
  RAVProgressFn progress = nullptr;
  int32_t progressTotal = 0;
  int32_t progressDone = 0;
};

// Vertex ids in a ring list.
inline void* RAVRingObject(int32_t id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }
inline int32_t RAVRingId(void* object) {
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(object));
}

// Whole RAV files, each through a mesh that lives for the call.
int RUIsRAVFileNormalised(const char* fileName);  // a face's surface source carries a path token
int RUConvertRAVToRelative(const char* fileName);  // tokenises the surface sources and rewrites
// Copies every file the faces use (with a texture list's frames) into target, a folder ending in a
// separator, and rewrites the RAV file, which lies there already, with the copies' names. 0 when a
// face's files could not all be gathered (its source is then kept); the comment names the file.
int RUCopyRAVFileParts(const char* fileName, const char* target);
// Expands "?TALVORWQDIR?" in the surface sources (and checks the texture lists they name) with
// folder: 1 when a source carries the token, 0 when none does or the file cannot be read. A
// world's mesh stays as it is on disk, since readers expand its tokens as they load it; only a
// copy in the menu temporary folder is rewritten with the expanded sources.
int RUDeRelativiseRAV(const char* folder, const char* fileName);
