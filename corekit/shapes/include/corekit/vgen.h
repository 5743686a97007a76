// Extruded shapes: a seed outline drawn in the x-y plane and a list of instructions, each of which
// turns the previous plane into a new one (a rotation, a hinge about an edge of the plane's box or
// an extrusion along its normal). The side faces between consecutive planes form the wrap
// surface; the seed plane and the last generated plane close the solid at its ends. Three surface
// records say what the end caps and the side faces show.
//
// Every generated plane has as many vertices as the seed, in the same order, so a vertex number
// means the same outline point on every plane. Selections (current plane, selected vertices and
// instruction) never own what they point to; iterating, generating and building footprints move
// them, so a caller that needs a selection makes it again after such a call.
//
// Operations return 1 for success or "yes" and 0 for failure or "no"; none sets an error id.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "corekit/comptext.h"
#include "corekit/d3dtypes.h"
#include "corekit/footprint.h"

// Instruction codes. Any other code copies the previous plane.
enum : int {
  RVI_ROTATE = 0,        // about the axis vector through the origin
  RVI_HINGE_RIGHT = 1,   // about the box edge through corner 1 (on the seed: x = max x)
  RVI_HINGE_LEFT = 2,    // about the box edge through corner 2 (on the seed: x = min x)
  RVI_EXTRUDE = 3,       // along the previous plane's normal
  RVI_HINGE_TOP = 4,     // about the box edge through corner 0 (on the seed: y = max y)
  RVI_HINGE_BOTTOM = 5,  // about the box edge through corner 3 (on the seed: y = min y)
};

enum : int { RV_VERSION_DEFAULT = 384, RV_VERSION_CURRENT = 480 };

// One vertex of a plane. The CRVertex part holds the position and the end-cap texture mapping.
class CRVGenVertex : public CRVertex {
 public:
  CRVGenVertex() {}
  ~CRVGenVertex();

  CRFootPrint* faceFootPrint = nullptr;  // owned: the side face that starts here
  int faceHit = 0;
  CRVGenVertex* nextVertex = nullptr;  // the plane's own chain, not CRVertex::next
};

// One plane, the seed or a generated one. Corners 0 to 3 are (min x, max y), (max x, max y),
// (min x, min y) and (max x, min y) of the seed's box, moved with the plane.
struct CRVGenPlane {
  D3DVECTOR corner[4]{};
  D3DVECTOR normal{0, 0, 1};
  int hit = 0;
  CRFootPrint* footPrint = nullptr;     // owned
  CRVGenVertex* firstVertex = nullptr;  // owned chain
  CRVGenPlane* next = nullptr;
  CRVGenPlane* prev = nullptr;
};

struct CRVGenInstruction {
  int code = -1;
  D3DVECTOR vector{};
  float magnitude = 1.0f;  // radians for the rotations, a length for the extrusion
  CRVGenInstruction* next = nullptr;
};

// One accepted segment between two seed vertices.
struct CRTessEdge {
  D3DVECTOR start{}, end{};
  int first = -1, second = -1;  // vertex numbers, first < second
  int outline = 0;              // 1 for a side of the polygon, 0 for a diagonal
  int discarded = 0;            // a diagonal thrown out for crossing others
  int mark = -1;                // -1 cleared, 0 touches the vertex in work, 1 closes a triangle
  int crossings = -1;           // -1 when not counted
};

// Three seed vertex numbers, ascending.
struct CRTessTriangle {
  int v[3] = {-1, -1, -1};
};

// The triangles of the seed polygon, numbered by seed vertex.
struct CRTessellation {
  std::vector<CRTessEdge> edges;
  std::vector<CRTessTriangle> triangles;
  int current = -1;  // the triangle last handed out
  int inHand = -1;   // the edge worked on while triangles are collected
};

class CRVGen : public CRFootPrint {
 public:
  CRVGen() {}
  ~CRVGen();
  CRVGen(const CRVGen&) = delete;
  CRVGen& operator=(const CRVGen&) = delete;

  // Lifecycle. RVInitialise frees nothing: on a shape in use call RVTerminate first. RVTerminate
  // keeps the plain values (normal direction, orientation, version, steps, edge-detect type).
  int RVInitialise();
  int RVTerminate();

  // Plain values.
  int RVSetVersion(int v);
  int RVGetVersion(int* v) const;
  int RVSetNormalDirection(int d);
  int RVGetNormalDirection(int* d) const;  // fails while unset (-1)
  int RVSetDeltaTranslation(float step);
  int RVGetDeltaTranslation(float* step) const;
  int RVSetDeltaRotation(float radians);
  int RVGetDeltaRotation(float* radians) const;
  int RVSetEdgeDetectType(int type);  // set it before generating
  int RVGetEdgeDetectType(int* type) const;
  int RVIsEdgeDetectBoxType() const;

  // Surface records. Paths: buffers of RU_MAX_PATH + 1; icon indexes: RU_MAX_ICONINDEX + 1.
  // Getters fail when the text is empty; everything fails while the record is absent.
  int RVSetFrontPlaneTexture(const char* path);
  int RVSetBackPlaneTexture(const char* path);
  int RVSetWrapSurfaceTexture(const char* path);
  int RVGetFrontPlaneTexture(char* out) const;
  int RVGetBackPlaneTexture(char* out) const;
  int RVGetWrapSurfaceTexture(char* out) const;
  int RVSetFrontTiling(int across);
  int RVSetBackTiling(int across);
  int RVSetWrapTiling(int across);
  int RVSetFrontTilingVertical(int down);
  int RVSetBackTilingVertical(int down);
  int RVSetWrapTilingVertical(int down);
  int RVGetFrontTiling(int* across) const;
  int RVGetBackTiling(int* across) const;
  int RVGetWrapTiling(int* across) const;
  int RVGetFrontTilingVertical(int* down) const;
  int RVGetBackTilingVertical(int* down) const;
  int RVGetWrapTilingVertical(int* down) const;
  int RVSetFrontIconIndex(const char* text);
  int RVSetBackIconIndex(const char* text);
  int RVSetWrapIconIndex(const char* text);
  int RVGetFrontIconIndex(char* out) const;
  int RVGetBackIconIndex(char* out) const;
  int RVGetWrapIconIndex(char* out) const;

  // Seed vertices.
  int RVAddSeedVertex(const D3DVECTOR* v);
  int RVInsertAfterSelectedSeedVertex(const D3DVECTOR* v);
  int RVDeleteSelectedSeedVertex();
  int RVDeleteSeedList();
  int RVSeedFromFootPrint(CRFootPrint* fp);
  int RVGetFirstSeedVertex(D3DVECTOR* out);
  int RVGetLastSeedVertex(D3DVECTOR* out);
  int RVGetNextSeedVertex(D3DVECTOR* out);
  int RVGetPrevSeedVertex(D3DVECTOR* out);
  int RVSelectSeedVertexByNumber(int n);  // negative: the first
  int RVGetSeedVertexByNumber(int n, D3DVECTOR* out);
  int RVGetSelectedSeedVertex(D3DVECTOR* out) const;
  int RVUpdateSelectedSeedVertex(const D3DVECTOR* v);
  int RVGetSelectedSeedVertexTessPointer(tagRTessVertex** out) const;
  int RVGetNumVertices(int* count) const;

  // Instructions, in execution order.
  int RVAddInstruction(int code, const D3DVECTOR* vector, float magnitude);
  int RVGetFirstInstruction(int* code, D3DVECTOR* vector, float* magnitude);
  int RVGetNextInstruction(int* code, D3DVECTOR* vector, float* magnitude);
  int RVDeleteSelectedInstruction();
  int RVDeleteAllInstructions();
  int RVGetNumInstructs(int* count) const;

  // Generated planes and their vertices.
  int RVSelectFirstGenPlane();
  int RVSelectNextGenPlane();
  int RVSelectPrevGenPlane();
  int RVSelectFirstGenVertex();
  int RVSelectNextGenVertex();
  int RVSelectGenVertexByNumber(int n);
  int RVGetGenVertexByNumber(int n, D3DVECTOR* out) const;
  int RVGetSelectedGenVertex(D3DVECTOR* out) const;
  int RVUpdateSelectedGenVertex(const D3DVECTOR* v);
  int RVGetSelectedGenVertexTessPointer(tagRTessVertex** out) const;

  // Seed footprint: the seed outline as it stands, or laid on the floor as (x, 0, y).
  int RVFootPrintFromSeed(CRFootPrint* fp, int layFlat);
  int RVGetSeedFaceBox(D3DRMBOX** out) const;

  // Generation.
  int RVUpdateSeedList2DBox();
  int RVGetSeedPlaneScale(float* width, float* height) const;
  int RVGenerate();
  int RVIsNormalReversalActive() const;
  // The side face between the current plane and its predecessor at the selected vertex: to the
  // next vertex (front), or back to vertex 0 (back, which closes the outline).
  int RVGetFrontFace(D3DVECTOR* a, D3DVECTOR* b, D3DVECTOR* c, D3DVECTOR* d) const;
  int RVGetBackFace(D3DVECTOR* a, D3DVECTOR* b, D3DVECTOR* c, D3DVECTOR* d) const;
  int RVIsFaceUsable() const;

  // Tessellation of the seed polygon.
  int RVTesselateSeedPlane();
  int RVGetFirstTesselatedTriangle(int* a, int* b, int* c);
  int RVGetNextTesselatedTriangle(int* a, int* b, int* c);
  // 1: a seed vertex; 2: two seed vertices; 3: a seed vertex and a successful tessellation.
  int RVIsValid(int level);

  // Shape files (".rsf"). Reading brings an old file up to date in memory only; the file itself
  // is written by RVSave alone.
  int RVSave(const char* path);
  int RVRestore(const char* path);
  // For a shape read again and again (the footprint of a moving item): RVReadText takes a shape
  // file's text once, RVRestoreFromText is RVRestore from that text.
  static int RVReadText(const char* path, std::string* text);
  int RVRestoreFromText(const std::string& text);
  int RVRestoreDeRelativise(const char* path);  // also expands the texture paths' tokens

  // Footprints, boxes and hits.
  int RVFootPrintFromSelectedFace(CRFootPrint* fp);
  int RVFootPrintFromSelectedGen(CRFootPrint* fp);
  int RVUpdateVertexDependencies();
  int RVFootPrintFromEnclosingBox(CRFootPrint* fp);
  int RVGetBoxForCurrentPlane(D3DRMBOX** out) const;
  int RVSelectFirstGenBox(D3DRMBOX** out);
  int RVSelectNextGenBox(D3DRMBOX** out);
  int RVGetGenFaceBox(D3DRMBOX** out);
  int RVSelectFirstFaceBox(D3DRMBOX** out);
  int RVSelectNextFaceBox(D3DRMBOX** out);
  int RVSetSeedFaceHit();
  int RVUnSetSeedFaceHit();
  int RVIsSeedFaceHit() const;
  int RVSetGenFaceHit();
  int RVUnSetGenFaceHit();
  int RVIsGenFaceHit() const;
  int RVSetSelectedHitFace();
  int RVUnSetSelectedHitFace();
  int RVIsSelectedHitFace() const;
  int RVClearHitFaces();
  int RVSelectHitFaceByNumber(int n);  // counted from 1

  // Rigid changes of the seed and every generated plane (normals and footprints stay: run
  // RVUpdateVertexDependencies afterwards).
  int RVInvertResize(float factor);     // scaled, and mirrored in x
  int RVElevate(float angle);           // about -x
  int RVRoll(float angle);              // about +z
  int RVRotateHorizontal(float angle);  // about +y
  int RVTranslate(const D3DVECTOR* d);

  // Writes a line to the integrity log; message gets the text of a failure.
  int RVCheckIntegrity(char* message, FILE* log);

  CRVGenPlane* seedPlane = nullptr;  // owned
  CRVGenPlane* currentPlane = nullptr;
  CRVGenVertex* selectedGenVertex = nullptr;
  CRCompText* front = nullptr;  // owned: the last generated plane's cap
  CRCompText* back = nullptr;   // owned: the seed plane's cap
  CRCompText* wrap = nullptr;   // owned: the side faces
  int normalDirection = -1;
  int seedOrientation = -1;  // 1 counter-clockwise seen from +z, 0 otherwise, -1 unknown
  int version = RV_VERSION_DEFAULT;
  float deltaTranslation = 20.0f;
  float deltaRotation = 0.34906584f;
  int edgeDetectType = 1;  // 1: boxes only; 0: a footprint per side face
  CRVGenVertex* selectedSeedVertex = nullptr;
  CRVGenInstruction* instructions = nullptr;  // owned chain
  CRVGenInstruction* selectedInstruction = nullptr;
  CRVGenPlane* genPlanes = nullptr;        // owned chain
  CRTessellation* tessellation = nullptr;  // owned

 private:
  int ReadFile(const char* path);
  int ReadText(const std::string& text);
  int ReadLines(FILE* f);  // the reading itself; the caller closes f
  void ApplyVersionRule();
  int UpdateSeedOrientation();  // from the first triangle; that triangle becomes current
  int ComputeNormal(CRVGenPlane* plane);
  int Tessellate(CRTessellation* t, CRFootPrint* scratch);
  int GetFace(bool closing, D3DVECTOR* a, D3DVECTOR* b, D3DVECTOR* c, D3DVECTOR* d) const;
  template <class Move>
  int MoveRigidly(Move move);
};

// End-cap texture mapping of the seed plane (plane 0) or the last generated plane (plane 1).
// Fails, too, when the seed box has no width or no height.
int GRVCalculateEndPlaneVertexMappings(CRVGen* shape, int plane, int tilesAcross, int tilesDown,
                                       float size);
// A globe: a half circle of steps + 1 seed vertices in the y-z plane turned count times about y.
int GRVSeedExtruderGlobe(CRVGen* shape, int count, int steps, float radius);

// Shape files in a world that is normalised.
int RUConvertRSFToRelative(const char* path);  // tokenises the texture paths and saves
int RUCopyRSFFileParts(const char* path, const char* folder);  // copies what the textures use
int RUIsRSFFileNormalised(const char* path);  // 1 when a texture path carries a token
// Expands "?TALVORWQDIR?" with folder in the texture paths (re-mapping texture lists while a menu
// base is set, and checking the lists' own tokens). 1 when a path carried the token, and for an
// empty path or another kind of file; 0 when the shape cannot be read, nothing carried the token
// or a list cannot be read. A world's shape keeps its tokens on disk; only a copy in the menu
// temporary folder (RUReMapDeRelativiseRSF) is saved with the expanded paths.
int RUDeRelativiseRSF(const char* folder, const char* path);
// While a menu base is set: copies the shape file into the menu temporary folder (an older copy
// is used as it is), makes it writable and points path at the copy; 1. 0, path unchanged, for an
// empty path, another kind of file or no menu base.
int RUReMapDeRelativiseRSF(char* path);
