// The OpenGL driver's scene: frames, the mesh nodes that stand for the contract's mesh builders,
// and the three pools (static, dynamic, sky) the render pass draws from.
//
// Nodes are built in their own arrays and then committed: the store copies them into the pool of
// the kind they are drawn as and keeps the pools in step when frames move, turn or go. Frames are
// not drawn as a hierarchy: each is drawn at its own position and angles in world space. OpenGL
// coordinates negate x: a world point (x, y, z) is drawn at (-x, y, z).
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "corekit/d3dtypes.h"
#include "ogobjectstore.h"

class CRAnimatedImage;
class CRCompPanel;
class CRCompText;
class CRFog;
class CRFootPrint;
class CRLight;
class CPicturekitList;

enum { OG_KIND_STATIC = 0, OG_KIND_DYNAMIC = 1, OG_KIND_SKY = 2, OG_KIND_HIDDEN = -2 };
enum { OG_FIRST_FRAME_ID = 1000, OG_FIRST_NODE_ID = 2000 };

struct OGVertex {
  float x, y, z;          // in the node's frame
  float baseS, baseT;     // as built
  float s, t;             // as drawn
  unsigned char colour[4];  // red, green, blue, unused
  CRAnimatedImage* animated;
};

// Where a vertex array's positions, texture coordinates and colours begin, for OpenGL's array
// pointers (an empty array gives null).
inline const void* OGVertexPositions(const OGVertex* v) {
  return v ? reinterpret_cast<const char*>(v) + offsetof(OGVertex, x) : nullptr;
}
inline const void* OGVertexTexCoords(const OGVertex* v) {
  return v ? reinterpret_cast<const char*>(v) + offsetof(OGVertex, s) : nullptr;
}
inline const void* OGVertexColours(const OGVertex* v) {
  return v ? reinterpret_cast<const char*>(v) + offsetof(OGVertex, colour) : nullptr;
}

struct OGFace {
  GLuint v[3];
};

// A run of triangles drawn with one texture and one turn.
struct OGFaceGroup {
  GLuint texture;          // 0: vertex colours, no texture
  GLuint triangleCount;
  int push, pop;           // first and last group of a node: the frame's transform spans them
  int replace;             // decal or light: drawn unlit
  int alphaTest;           // the texture has a transparent colour
  CRAnimatedImage* animated;
  float frameX, frameY, frameZ;        // copied from the frame when the group enters a pool
  float angleX, angleY, angleZ;        // turn the group's triangles into place (degrees)
  float frameAngleX, frameAngleY, frameAngleZ;
  GLuint firstTriangle;    // in the pool: where the group's triangles begin
};

struct OGFrame;

// A mesh builder of the contract. Its arrays hold at least the counts in use; the node's own
// display list, for picking, is in its holder, which a node has once it is committed.
struct OGMeshNode {
  int id = -1;
  int kind = -1;  // OG_KIND_*, -1 until a builder fills the node
  int animated = 0;
  int designOnly = 0;  // drawn only in design mode
  GLuint vertexCount = 0, triangleCount = 0, groupCount = 0;
  GLuint baseVertex = 0, baseTriangle = 0, firstGroup = 0;  // where the node sits in its pool
  std::vector<OGVertex> vertices;
  std::vector<OGFace> faces;
  std::vector<OGFaceGroup> groups;
  std::optional<OGDisplayList> holder;
  // How far the triangles of the pick list reach from the frame's place, however they are turned;
  // negative while the list draws none.
  float pickReach = -1;
  bool pickListDue = false;  // the pick list is named but not yet compiled (OGCompileDueList)
  int scrollWave = 0, squirm = 35;
  OGFrame* frame = nullptr;  // the frame that holds the node
};

struct OGFrame {
  int id = -1, parent = -1;
  float x = 0, y = 0, z = 0;
  float angleX = 0, angleY = 0, angleZ = 0;  // degrees
  OGMeshNode* node = nullptr;  // owned by the node store
  int light = -1;  // the OpenGL light at this frame, -1 for none
  // The direction last given to the frame, so that a light tied to it later points the same way.
  bool oriented = false;
  D3DVECTOR direction{0, 0, 1};
};

// A growable array of a pool with its count and capacity.
template <typename T>
struct OGArray {
  std::unique_ptr<T[]> data;
  GLuint count = 0, capacity = 0;
};

struct OGPool {
  OGArray<OGVertex> vertices;
  OGArray<OGFace> faces;
  OGArray<OGFaceGroup> groups;
};

struct OGSkyFace {
  std::unique_ptr<CRCompText> description;
  CRAnimatedImage* animated = nullptr;
  int group = -1;
  GLuint texture = 0;
};

// One OpenGL light in use.
struct OGLight {
  int number = -1;
  float position[4] = {0, 0, 0, 1};
  float ambient[4] = {0, 0, 0, 1};
  float spotDirection[4] = {0, 0, -1, 0};
  float diffuse[4] = {1, 1, 1, 1};
  float spotCutoff = 180.0f, spotExponent = 0.0f;
};

// ---- The store (ogstore.cpp) -------------------------------------------------------------------

// The frames and the nodes, each store in creation order.
using OGFrameStore = OGObjectStore<OGFrame>;
using OGNodeStore = OGObjectStore<OGMeshNode>;

OGFrame* OGFindFrame(int id);
OGMeshNode* OGFindNode(int id);
OGFrame* OGFrameOfNode(const OGMeshNode* node);
// A frame with the smallest free id from 1000 up, at the end of the frame list.
OGFrame* OGAddFrame(float x, float y, float z);
// Deletes the frame (not its node, which is left without a frame).
int OGRemoveFrame(OGFrame* frame);
// An empty node with the smallest free id from 2000 up, at the end of the node list.
OGMeshNode* OGNewMeshNode();
// Takes the node out of its animations and its frame and deletes it with its arrays and display
// list.
void OGDestroyNode(OGMeshNode* node);
// Fresh zeroed arrays of these counts for the node; whatever it held before goes. 0, with the
// counts 0, when memory runs out.
int OGAllocateNode(OGMeshNode* node, GLuint vertices, GLuint triangles, GLuint groups);
// Where a node is drawn: OG_KIND_SKY, OG_KIND_HIDDEN (design-only outside design mode),
// OG_KIND_DYNAMIC for animated nodes, else its own kind.
int OGEffectiveKind(const OGMeshNode* node);
// Copies a built node into its pool and gives it its display list, which it takes over whatever
// the outcome; the steps of committing.
int OGCommitMeshNode(OGMeshNode* node, OGFrame* frame, OGDisplayList list, CRCompText* texture,
                     GLuint textureNumber, int kind);
// Appends a committed node to the pool it is drawn in; a pool that must grow is rebuilt.
int OGAppendToPool(OGMeshNode* node);
// Rebuilds the pool of a kind from the frame list (static: with its display list).
int OGRebuildPools(int kind);
// A node of the kind went: its pool is rebuilt once, when it is next read, so that taking a whole
// scene apart costs one rebuild rather than one an item.
void OGMarkPoolStale(int kind);
// The pool of a kind, rebuilt first when nodes went from it.
OGPool& OGFreshPool(int kind);
// The static pool's display list is compiled when it is next needed.
void OGInvalidateStaticList();
// The static list draws the pool's groups by texture (below); in pool order, each group inside its
// node's transform, it draws the same picture.
int OGCompileStaticList(bool inPoolOrder = false);
// The order of drawing the static pool's groups: by texture, as far as groups that touch or
// overlap keep their order in the pool (ogdraworder.cpp).
std::vector<GLuint> OGStaticDrawOrder(const OGPool& pool);
// Draws the static pool's groups in that order, their triangles placed in the world as each
// group's frame place and turn and then its own turn place them; with normals, each vertex gets
// the normal (0, 0, 1) turned as its group, which lighting gives it when drawn in pool order.
void OGDrawStaticGroups(const OGPool& pool, bool withNormals);
// A point of a group in OpenGL's world coordinates: turned by the group's angles, then by the
// frame's, then (with `place`) moved to the frame's place.
void OGGroupToWorld(const OGFaceGroup& g, double p[3], bool place);
// Turns about y, then x, then z (degrees); turns below a thousandth of a degree are left out.
void OGTurn(float y, float x, float z);
// Around drawing a pool's group: its frame's place and turn (from the node's first group to its
// last), then the group's own turn.
void OGEnterGroup(const OGFaceGroup& g);
void OGLeaveGroup(const OGFaceGroup& g);
// Draws a pool's groups from its arrays, each with its texture; placed: at its frame and turn.
void OGDrawPoolGroups(const OGPool& pool, bool placed);
int OGCompileSkyList();
// The node's own display list for picking, compiled under `list`; sets the node's pick reach.
void OGCompileNodeList(OGMeshNode* node, GLuint list);
// How far the node's drawn triangles reach from its frame's place (negative: none).
float OGNodeReach(const OGMeshNode* node);
// Compiles the node's pick list when it is due; a pass draws no list that is not compiled.
void OGCompileDueList(OGMeshNode* node);
// The node's holder takes the list; a list it held before is deleted.
void OGAttachHolder(OGMeshNode* node, OGDisplayList list);
// Merges neighbouring groups of a node that draw alike.
int OGMergeFaceGroups(OGMeshNode* node);
// Copies the frame's pose into the node's groups in the dynamic pool.
void OGUpdateDynamicPose(OGFrame* frame);
// Frees pools, display lists, lights, nodes and frames.
void OGDestroySceneData();

// ---- Camera, render pass and picking (ogcamera.cpp, ogrender.cpp) ------------------------------

int OGSetPosition(int frame, float x, float y, float z);
int OGSetOrientation(int frame, D3DVECTOR* direction, D3DVECTOR* up);
int OGGetFirstFrameFromXY(int x, int y, int* frame);
int OGAddFrameAndMeshBuilder(int parent, int* frame, int* meshBuilder, float x, float y, float z);
int OGDeleteChildFrame(int parent, int frame);
int OGAnimationClick();

// The frames that can leave a hit in the selection pass around a surface pixel. A pick list draws
// its node's triangles turned about the frame's place, so they stay within the node's reach of
// it; a frame whose sphere misses the pick frustum, widened by two pixels each way against
// rounding, draws nothing there and need not be drawn at all.
class OGPickCandidates {
 public:
  // The pick region of the selection pass: one pixel around (x, y), y counted from the bottom.
  OGPickCandidates(double x, double y, const GLint viewport[4]);
  bool MayHit(const OGFrame& frame) const;

 private:
  double eye_[3][4];      // OpenGL world to eye coordinates (the camera's transform), by rows
  double planes_[6][4];   // in eye coordinates, unit normals pointing inwards
  double slack_;          // rounding allowance for every distance
};

// The frames' own display lists under the camera, each loading its list number as its name; with
// candidates, only the frames that may be hit (which leaves the same hit records).
// `onlyList` draws that list alone, at the world's origin, in place of the frames.
// A window point in the surface's pixels, y counted from the bottom, as selection passes take it.
void OGSurfacePoint(int x, int y, int* px, int* py);
// The camera's view: its turn about z, x and y, then its position, in OpenGL's coordinates.
void OGApplyCamera();
void OGDrawSelectionPass(const OGPickCandidates* candidates = nullptr, GLuint onlyList = 0);
// Draws `pass` in selection mode with the pick matrix one pixel around the surface pixel (x, y),
// y counted from the bottom, and hands out the last name of the nearest hit record (the smallest
// depth; of equal depths the first). The buffer holds `words` at first (or a small size); a pass
// that overflows it is drawn again with a larger one, so that a crowd behind the point never hides
// the nearest hit. 0 when there is no hit or OpenGL reports an error.
int OGSelectNearest(int x, int y, const std::function<void(const GLint* viewport)>& pass, GLuint* name,
                    size_t words = 0);
// The frame under a window point (ordinal 28); with `narrowed` the selection pass draws only the
// candidates.
int OGPickFrame(int x, int y, int* frame, bool narrowed);
// Runs the selection pass once over a triangle of its own, as a pick would, so that OpenGL has
// its selection pipeline ready; 1 when it ran.
int OGPrepareSelection();

// ---- Lights, fog and view modes (oglights.cpp) -------------------------------------------------

int OGSetAmbience(CRLight* scene, CRLight* ambient, CRFog* fog, int wireframe);
int OGSetMapView(int on);
int OGSetBackFaces(int on);
int OGSetDesignMode(int on);
int OGAttachLight(int frame, CRLight* light);
int OGSetLight(int number, CRLight* light);
int OGSetLightDirection(int number, const D3DVECTOR* direction);
int OGRemoveLight(int number);
// The lights of the table, set up in the render pass after the camera's transform.
void OGSetUpLights();
void OGSetUnlitState();

// ---- Textures (ogtextures.cpp) -----------------------------------------------------------------

int OGLoadTexture(CRCompText* description);
int OGSetFailSafeTexture(CRCompText* description);
// The OpenGL texture name of a stored texture, made on first use.
int OGGetTextureNumber(GLuint* number, GLint wrap, CPicturekitList** record,
                       CRCompText* description);
int OGGetTextureNumber(GLuint* number, CRCompText* description);
void OGDeleteAllTextures();

// ---- Geometry (ogbuilders.cpp, ogmodel.cpp) ----------------------------------------------------

int OGAddUnitCube(int meshBuilder, CRCompText* texture, float edge, CRLight* light);
int OGAddBasePanelVector(int meshBuilder, D3DVECTOR* outline, CRCompText* texture,
                         CRCompPanel* panel, int unused, CRLight* light);
int OGAddBasePanelFootPrint(int meshBuilder, CRFootPrint* outline, CRCompText* texture,
                            CRCompPanel* panel, int facing, CRLight* light);

// A triangle of a model in the system's coordinates, as the model path takes it.
struct OGModelTriangle {
  D3DVECTOR corner[3];
  float s[3], t[3];
  uint32_t colour = 0xFFFFFF;  // red in the low byte
  CRCompText* texture = nullptr;  // owned by the caller, may be null
};
// Turns model triangles into a node of one turned face group per triangle (the model path).
int OGAddTrianglesToNode(int meshBuilder, OGModelTriangle* triangles, int count, CRLight* light,
                         float scale);

// ---- Sky box (ogsky.cpp) -----------------------------------------------------------------------

enum { OG_SKY_VERTICES = 192, OG_SKY_TRIANGLES = 96, OG_SKY_FACE_TRIANGLES = 16 };
// The cube of side 800 around the sky frame, eight cells a face, faces z+, z-, x+, x-, y+, y-.
int OGBuildSkyBox(OGVertex* vertices, OGFace* faces);
int OGBuildSkyFace(int face, OGVertex* vertices, OGFace* faces, int n, int m, int l, float a,
                   float b, float c, int* triangle, int* vertex);
int OGMakeSkyFaceGroup(OGMeshNode* node, OGFrame* frame, GLuint texture, GLuint triangles);
int OGSetSkyTexture(CRCompText* description);
int OGLoadSkyTextures(CRCompText* description, GLuint textures[6]);
int OGSkyFaceTextures(CRCompText* description, GLuint textures[6]);
int OGFindCutSkyFaces(CRCompText* description, GLuint textures[6]);
int OGCutSkyFaces(CRCompText* description, GLuint textures[6]);
int OGPrepareSkyMesh();
int OGBuildSkyMesh(CRCompText* description, GLuint textures[6]);
int OGAssembleSkyNode(OGFrame* frame, OGMeshNode* node, GLuint list, GLuint textures[6]);
// Takes the sky node out of the animations of the six faces and clears their entries.
void OGUnlinkSkyFaces(OGMeshNode* node);
