// CRItem: the render frame with the mesh of the current shape, and the collision footprint for
// each kind of item.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "corekit/comptext.h"
#include "corekit/footprint.h"
#include "corekit/lightfog.h"
#include "corekit/ravbuilder.h"
#include "corekit/texthelp.h"
#include "corekit/vectormath.h"
#include "corekit/vgen.h"
#include "engine.h"
#include "report.h"
#include "texts.h"
#include "viewkit/viewkit.h"
#include "worldhost/item.h"
#include "worldhost/surfaces.h"
#include "worldhost/world.h"

namespace {

// The first is for a shape that was read but that the driver could not draw, the second for shape
// text, the third for a mesh file.
constexpr unsigned int kMeshNotDrawn = 173;
constexpr unsigned int kShapeUnreadable = 174;
constexpr unsigned int kMeshUnreadable = 175;
// Both the shape generator and the mesh builder take these: faces when the item's collision mode
// is IT_COLLISION_FACES, the box in every other mode.
constexpr int kEdgeDetectFaces = 0;
constexpr int kEdgeDetectBox = 1;
constexpr int kSolid = 999;
// Reaches this far both above and below the user's position, so the box is 2.8 high whatever the
// user's size.
constexpr float kUserClearance = 1.4f;
// Goes with the extrude instruction for a seed whose longer side is 1, before any scaling to the
// item's size.
constexpr float kPanelDepth = 0.05f;
constexpr float kPanelDeltaTranslation = 5.0f;
constexpr int kExtrude = 3;

// The angles that turn a shape made along +z with +y up into the item's pose.
struct PoseAngles {
  double heading = 0, elevation = 0, roll = 0;
};

// Heading comes from the level part of front, elevation from its rise over that part, and roll
// from what is left of up once both are undone. A front of (0, 0, 1) with up (0, 1, 0) gives no
// turn at all; a front of (1, 0, 0) gives a quarter turn of heading and no elevation or roll.
PoseAngles AnglesOf(const tagItemPose& pose) {
  PoseAngles a;
  const D3DVECTOR& f = pose.front;
  RUGetRotationalAngle(f.z, f.x, &a.heading);
  RUGetRotationalAngle(std::sqrt(f.x * f.x + f.z * f.z), f.y, &a.elevation);
  const D3DVECTOR yAxis{0.0f, 1.0f, 0.0f}, minusX{-1.0f, 0.0f, 0.0f};
  D3DVECTOR level, up;
  // Heading is undone before elevation, the reverse of the order in which the shapes are turned.
  // Swapped, part of the heading would remain in up and be read as roll.
  RUVectorRotate(&level, &pose.up, &yAxis, static_cast<float>(-a.heading));
  RUVectorRotate(&up, &level, &minusX, static_cast<float>(-a.elevation));
  RUGetRotationalAngle(up.y, up.x, &a.roll);
  return a;
}

// The scale that makes the largest extent size long; 1 when there is none to scale (no box, or a
// box of no extent, which a degenerate seed face or mesh gives).
float ScaleFor(float size, float largestExtent) {
  // An extent of 4 for a size of 2 gives 0.5. An extent that is not a number fails the first
  // comparison and also gives 1.
  return largestExtent > 0.0f && std::isfinite(largestExtent) ? size / largestExtent : 1.0f;
}

bool EndsWith(const char* text, const char* ending) {
  // The lengths are compared before the pointer is moved, so a text shorter than the ending is a
  // plain no and is never read before its start. Case does not matter.
  const std::size_t n = std::strlen(text), m = std::strlen(ending);
  return n >= m && strcasecmp(text + n - m, ending) == 0;
}

// A shape or mesh that cannot be read or drawn is reported, and the world goes on with the item.
// A guard type that a caller set before its risky steps stays as it is.
void ReportUnreadable(unsigned int message, const char* path) {
  if (WHGetInfoType() != 8) WHSetInfoType(2);
  WHSetInfoMessage(message, path);
}

// Gives up on the item's shape: reported, and the outline of the cube it is shown as. 0.
int GiveUpShape(CRItem& item, unsigned int message) {
  ReportUnreadable(message, item.currentShape);
  // The panel outline's own result is dropped: the caller gets 0 because the shape failed, even
  // though a usable footprint is now in place.
  item.ITSetPanelFootprint();
  return 0;
}

D3DVECTOR Plus(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

D3DVECTOR Unit(const D3DVECTOR& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // A vector of no length comes back unchanged instead of being divided by zero.
  return length > 0.0f ? D3DVECTOR{v.x / length, v.y / length, v.z / length} : v;
}

}  // namespace

// ----------------------------------------------------------------------------------------- frame

int CRItem::ITAddFrame(int parentFrame) {
  if (!WHDriver().VVAddFrameAndMeshBuilder(parentFrame, &frameId, &meshId, 0.0f, 0.0f, 0.0f)) {
    // ITUpdateFootprint reads -1 as having no frame and gives such a sidekin an empty footprint.
    frameId = -1;
    return 0;
  }
  ITApplyPosition();
  ITApplyOrientation();
  return 1;
}

// Builds the footprint, replaces the frame, then fills the mesh from the file or with a cube. The
// result is 1 for the cube too, so it does not tell whether the shape was readable. The early
// returns come before anything is removed and leave an existing frame standing.
int CRItem::ITBuildFrame() {
  if (!WHHasDriver()) return 0;
  if (kind != IT_KIND_SHAPE && kind != IT_KIND_SIDEKIN && kind != IT_KIND_USER) return 0;
  if (!currentShape[0] || !RUIsFileReadable(currentShape)) return 0;
  // The ending alone decides: .rav in any case goes to the mesh builder, and every other name is
  // read as shape text.
  const bool mesh = EndsWith(currentShape, ".rav");
  // The driver copies what it keeps of the light and the texture description.
  CRLight light;
  light.LHInitialise();
  RAPItemToLight(this, &light);
  // Preparation must succeed before the footprint is tried. A failure is only noted, not returned,
  // because the frame is still needed for the cube.
  const bool readable = mesh ? ITPrepareMeshBuilder() && ITSetMeshFootprint()
                             : ITPrepareShapeGenerator() && ITSetShapeFootprint();
  // The old frame has to go before ITAddFrame, which overwrites frameId and meshId; after that the
  // old ids would be lost.
  ITRemoveFrame(parentFrameId);
  if (!ITAddFrame(parentFrameId)) return 0;
  CRCompText texture;
  texture.CTInitialise();
  RAPItemToTexture(this, &texture);
  if (readable && WHDriver().VVAddFileToMesh(meshId, currentShape, size, &light, &texture)) {
    ITApplyPosition();
    ITApplyOrientation();
    return 1;
  }
  // One bad file must not cost the world: the item stays, as a cube of its size.
  if (readable) GiveUpShape(*this, kMeshNotDrawn);
  CRWorld* world = WHState().world;
  // The world's fail-safe texture goes on the cube; without a world the item's own texture serves.
  CRCompText* failSafe = world ? &world->failSafeTexture : &texture;
  if (world) world->WORecordChanged();  // the driver may take the texture's first frame into it
  if (!WHDriver().VVAddUnitCube(meshId, failSafe, size, &light)) return 0;
  ITApplyPosition();
  ITApplyOrientation();
  return 1;
}

int CRItem::ITPrepareMeshBuilder() {
  if (!currentShape[0]) return 0;
  char held[RU_MAX_PATH + 1] = "";
  // A builder that already holds this file is kept, so ITSetMeshFootprint need not load it again.
  // For a different file a new builder starts without a file name, which is what makes
  // ITSetMeshFootprint load.
  if (meshBuilder && meshBuilder->VBGetFileName(held) && std::strcmp(held, currentShape) == 0) return 1;
  meshBuilder = std::make_unique<CRAVBuilder>();
  return meshBuilder->VBInitialise();
}

int CRItem::ITPrepareShapeGenerator() {
  // Forgetting the path makes the next ITSetShapeFootprint read the file again, even when the name
  // is the same. Footprint updates between two preparations reuse the kept text.
  shapeTextPath.clear();
  shapeGenerator = std::make_unique<CRVGen>();
  if (!shapeGenerator->RVInitialise()) return 0;
  shapeGenerator->RVSetNormalDirection(1);
  return 1;
}

// ------------------------------------------------------------------------------------- footprints

// A footprint built anew changes nothing its item's block writes but a floor's or ceiling's type:
// the clearances written are those of the pose last committed, which a commit weighs.
int CRItem::ITUpdateFootprint(CRFootPrint* floor) {
  // An existing generator selects the shape text; otherwise the mesh is used, whose method makes
  // its own builder if there is none.
  const auto asShape = [this] { return shapeGenerator ? ITSetShapeFootprint() : ITSetMeshFootprint(); };
  switch (kind) {
    case IT_KIND_ICON: return ITSetPanelFootprint();
    case IT_KIND_WALL: return ITSetWallFootprint();
    case IT_KIND_FLOOR:
    case IT_KIND_CEILING: return ITSetFloorCeilingFootprint(floor);
    case IT_KIND_USER: return ITSetUserFootprint();
    case IT_KIND_SIDEKIN: return frameId != -1 ? asShape() : ITSetEmptyFootprint();
    // Without collision the footprint is left as it was, and that counts as success.
    case IT_KIND_SHAPE: return collisionMode == IT_COLLISION_NONE ? 1 : asShape();
    default: return 0;
  }
}

// Makes an upright square of side size around the position, turned by the heading only. The
// vertices lie at height 0 and the height goes into the clearance: a size of 2 at (5, 1, 5) with
// no heading gives corners from 4 to 6 in x and z, with clearances 2 and 0.
int CRItem::ITSetPanelFootprint() {
  if (!footprint) return 0;
  const float s = size / 2.0f;
  const double heading = AnglesOf(pose).heading;
  footprint->FPDeleteAllEdges();
  const D3DVECTOR corners[] = {{-s, 0.0f, -s}, {s, 0.0f, -s}, {s, 0.0f, s}, {-s, 0.0f, s}};
  for (const D3DVECTOR& corner : corners) {
    D3DVECTOR turned;
    RUVectorRotate(&turned, &corner, &pose.up, static_cast<float>(heading));
    footprint->FPAddVertex(turned.x + pose.position.x, 0.0f, turned.z + pose.position.z);
  }
  footprint->FPSetClearance(pose.position.y + s, pose.position.y - s);
  footprint->FPSet2DBoxFromVertices();
  return footprint->FPUpdateEdgeLineEquations();
}

// A wall's front and up are not unit vectors: they carry its length and height. From position (0,
// 0, 0), front (4, 0, 0) and up (0, 3, 0) the corners are (4, 0, 0), (0, 0, 0), (0, 3, 0) and (4,
// 3, 0). Normalising them would shrink the wall to one by one.
int CRItem::ITSetWallFootprint() {
  if (!footprint) return 0;
  const D3DVECTOR& p = pose.position;
  const D3DVECTOR run{pose.front.x, 0.0f, pose.front.z};
  const D3DVECTOR rise{0.0f, pose.up.y, 0.0f};
  footprint->FPDeleteAllEdges();
  for (const D3DVECTOR& v : {Plus(p, run), p, Plus(p, rise), Plus(Plus(p, run), rise)}) footprint->FPAddVertex(&v);
  footprint->FPSetAllEdgeResist(kSolid);
  footprint->FPSetCentreOfGravity(&p);
  // The box is given as offsets from the position, which is passed beside it, not in world
  // coordinates.
  const D3DRMBOX box{{0.0f, 0.0f, 0.0f}, {pose.front.x, pose.up.y, pose.front.z}};
  footprint->FPSetBox(&box, &p);
  footprint->FPSet3DBoxFromVertices();
  footprint->FPUpdateEdgeLineEquations();
  return footprint->FPUpdatePlaneEquation();
}

int CRItem::ITSetFloorCeilingFootprint(CRFootPrint* floor) {
  ITWrittenChanged();  // the footprint's type is written
  // The room's floor supplies the outline, so without it nothing can be built.
  if (!footprint || !floor || !footprint->FPCopyFrom(floor)) return 0;
  footprint->FPSetAllEdgeResist(kSolid);
  D3DVECTOR firstEdge;
  if (kind == IT_KIND_CEILING && footprint->FPSelectFirstEdge() && footprint->FPGetEdgeFromVector(&firstEdge)) {
    // The copy lies at the floor's height, so a ceiling is lifted by the difference: a first edge
    // at 0 and a position at 3 raise it by 3. A floor keeps the copied height.
    const D3DVECTOR raise{0.0f, pose.position.y - firstEdge.y, 0.0f};
    footprint->FPTranslate(&raise);
  }
  // Top and bottom are equal because the surface has no thickness. This follows the copy, which
  // would otherwise overwrite it.
  footprint->FPSetClearance(pose.position.y, pose.position.y);
  footprint->FPSet2DBoxFromVertices();
  footprint->FPUpdateEdgeLineEquations();
  return footprint->FPUpdatePlaneEquation();
}

int CRItem::ITSetUserFootprint() {
  if (!footprint) return 0;
  const float d = size;
  const D3DVECTOR& p = pose.position;
  // The square, with sides of twice the size, is made only while there are no vertices; later
  // calls move the existing outline.
  if (footprint->vertexCount == 0) {
    footprint->FPAddVertex(p.x - d, 0.0f, p.z + d);
    footprint->FPAddVertex(p.x + d, 0.0f, p.z + d);
    footprint->FPAddVertex(p.x + d, 0.0f, p.z - d);
    footprint->FPAddVertex(p.x - d, 0.0f, p.z - d);
  } else {
    D3DVECTOR centre;
    footprint->FPCalcCentreOfGravity(&centre);
    // Only x and z take part. A centre at (2, 0, 3) and a position of (5, 1, 3) give a move of (3,
    // 0, 0).
    const D3DVECTOR move{p.x - centre.x, 0.0f, p.z - centre.z};
    footprint->FPTranslate(&move);
  }
  footprint->FPSetCentreOfGravity(&p);
  const D3DRMBOX box{{-d, -kUserClearance, -d}, {d, kUserClearance, d}};
  footprint->FPSetBox(&box, &p);
  return footprint->FPUpdateEdgeLineEquations();
}

// Leaves no edges and a box of no extent at the item's position, for a sidekin that has no frame.
int CRItem::ITSetEmptyFootprint() {
  if (!footprint) return 0;
  if (shapeGenerator) shapeGenerator->RVSetEdgeDetectType(kEdgeDetectBox);
  footprint->FPDeleteAllEdges();
  footprint->FPSetCentreOfGravity(&pose.position);
  const D3DRMBOX box{};
  return footprint->FPSetBox(&box, &pose.position);
}

// Starts from the kept text on every call, because the steps below change the generator's vertices
// in place; without the fresh restore, each call would add its turn and move to those of the last.
// Failures end in GiveUpShape, so the item still gets an outline.
int CRItem::ITSetShapeFootprint() {
  if (!footprint || !shapeGenerator) return 0;
  CRVGen& shape = *shapeGenerator;
  if (shapeTextPath != currentShape) {
    // Cleared before reading, so that a failed read leaves no path vouching for the text and the
    // next call tries again.
    shapeTextPath.clear();
    if (!CRVGen::RVReadText(currentShape, &shapeText)) return GiveUpShape(*this, kShapeUnreadable);
    shapeTextPath = currentShape;
  }
  if (!shape.RVRestoreFromText(shapeText)) {
    return GiveUpShape(*this, kShapeUnreadable);
  }
  shape.RVSetEdgeDetectType(collisionMode == IT_COLLISION_FACES ? kEdgeDetectFaces : kEdgeDetectBox);
  shape.RVTesselateSeedPlane();
  shape.RVUpdateSeedList2DBox();
  shape.RVGenerate();
  D3DRMBOX* seedBox = nullptr;
  // Stays 1 when there is no seed box. Otherwise the wider of the face's x and y extents sets the
  // scale: a face of 2 by 4 and a size of 3 give 0.75.
  float f = 1.0f;
  if (shape.RVGetSeedFaceBox(&seedBox) && seedBox)
    f = ScaleFor(size, std::max(seedBox->max.x - seedBox->min.x, seedBox->max.y - seedBox->min.y));
  const PoseAngles a = AnglesOf(pose);
  // Scaling and turning come before the move, so they act about the shape's own origin; after it
  // they would also swing the shape away from its position. Roll, elevation, heading is the
  // reverse of how AnglesOf undoes them.
  shape.RVInvertResize(f);
  shape.RVRoll(static_cast<float>(-a.roll));
  shape.RVElevate(static_cast<float>(a.elevation));
  shape.RVRotateHorizontal(static_cast<float>(a.heading));
  shape.RVTranslate(&pose.position);
  shape.RVUpdateVertexDependencies();
  if (!shape.RVFootPrintFromEnclosingBox(footprint.get())) {
    return GiveUpShape(*this, kShapeUnreadable);
  }
  footprint->FPSet3DBoxFromVertices();
  // The plane is switched off for shapes and meshes, unlike walls and floors, which update their
  // plane equation instead.
  footprint->plane.inUse = 0;
  return 1;
}

int CRItem::ITSetMeshFootprint() {
  if (!footprint || (!meshBuilder && !ITPrepareMeshBuilder())) return 0;
  CRAVBuilder& mesh = *meshBuilder;
  char held[RU_MAX_PATH + 1] = "";
  // No file name means a fresh builder. Loading and scaling happen only then, so repeated updates
  // with the same builder do not scale the mesh again.
  if (!mesh.VBGetFileName(held) || !held[0]) {
    if (!mesh.VBLoadFrom3DFile(currentShape)) {
      return GiveUpShape(*this, kMeshUnreadable);
    }
    mesh.VBUpdateSizingBox();
    D3DRMBOX* sizing = nullptr;
    float f = 1.0f;
    // All three extents count here, where a seed face has only two: a mesh of 1 by 2 by 4 with a
    // size of 2 is scaled by 0.5.
    if (mesh.VBGetSizingBox(&sizing) && sizing)
      f = ScaleFor(size, std::max({sizing->max.x - sizing->min.x, sizing->max.y - sizing->min.y,
                                   sizing->max.z - sizing->min.z}));
    mesh.VBInvertResize(f);
  }
  // The mode is set before the turns, since it decides what they have to work on: the mesh's
  // vertices or just its enclosing box.
  if (collisionMode == IT_COLLISION_FACES) {
    mesh.VBSetEdgeDetectType(kEdgeDetectFaces);
    mesh.VBResetVertices();
  } else {
    mesh.VBSetEdgeDetectType(kEdgeDetectBox);
    mesh.VBPresetEnclosingBox();
  }
  const PoseAngles a = AnglesOf(pose);
  mesh.VBRoll(-a.roll);
  mesh.VBElevate(a.elevation);
  mesh.VBRotateHorizontal(a.heading);
  mesh.VBTranslate(&pose.position);
  // Face footprints are made from the mesh as posed, so this has to follow the turns and the move.
  if (collisionMode == IT_COLLISION_FACES) mesh.VBCreateFaceFootPrints();
  mesh.VBUpdateEnclosingBox();
  if (!mesh.VBFootPrintFromEnclosingBox(footprint.get())) {
    return GiveUpShape(*this, kMeshUnreadable);
  }
  footprint->FPSet3DBoxFromVertices();
  footprint->plane.inUse = 0;
  return 1;
}

// --------------------------------------------------------------------------------- walls and doors

int CRItem::ITSetWallOutline(int roomId, CRFootPrint* floor) {
  // Without a mesh there is nothing to outline. Walls go on to ITCopyWallEdge, floors and ceilings
  // give up their collision, and other kinds succeed unchanged.
  if (meshId == -1) return 0;
  if (kind == IT_KIND_WALL) return ITCopyWallEdge(roomId, floor);
  if (kind == IT_KIND_FLOOR || kind == IT_KIND_CEILING) {
    collisionMode = IT_COLLISION_NONE;
    ITWrittenChanged();
  }
  return 1;
}

// Replaces the wall's footprint with the outline of the given floor, then gives the edge where the
// wall stood access to the room passed in. The other edges keep an access of -1.
int CRItem::ITCopyWallEdge(int roomId, CRFootPrint* floor) {
  if (!footprint || !floor) return 0;
  ITWrittenChanged();  // the footprint's type is written
  if (selected) ITSelect(0);
  D3DVECTOR from{}, to{};
  // Both ends of the wall's edge must be read before the copy below overwrites them; they are the
  // only means of finding the same edge in the floor's outline.
  const bool hadEdge = footprint->FPSelectFirstEdge() && footprint->FPGetEdgeFromVector(&from) &&
                       footprint->FPGetEdgeToVector(&to);
  footprint->FPCopyFrom(floor);
  footprint->FPSetType(1);
  footprint->FPSetAllEdgeResist(0);
  footprint->FPSetAllAccess(-1);
  // The sector access goes to the selected edge, so one must be chosen first. Where the old edge
  // is missing or matches none, the first edge takes its place.
  if (!hadEdge || !footprint->FPSelectCoincidentEdge(&from, &to)) footprint->FPSelectFirstEdge();
  footprint->FPSetThisEdgeSectorAccess(roomId);
  return 1;
}

// ------------------------------------------------------------------------------------ panel shape

int CRItem::ITMakePanelShape(const char* shapePath, const char* texturePath, float a, float b, float width,
                             float height) {
  // Sides of zero or less are refused here, which also keeps the divisions by the longer side
  // below from dividing by zero.
  if (!shapePath || !texturePath || width <= 0.0f || height <= 0.0f) return 0;
  shapeGenerator.reset();
  shapeTextPath.clear();
  // The longer side becomes the item's size and the seed is drawn relative to it. A width of 2 and
  // a height of 1 give a seed of 1 by 0.5, which ITSetShapeFootprint scales by 2 to the full
  // panel.
  const float m = std::max(width, height);
  ITSetSize(m);
  const D3DVECTOR front = Unit(pose.front), up = Unit(pose.up);
  // Moves a along front and b along up. Unit vectors are needed because a wall's own vectors carry
  // its length and height: with front (4, 0, 0), up (0, 3, 0), a = 1 and b = 2 the move is (1, 2,
  // 0). It must precede the turn, which changes front.
  pose.position = Plus(pose.position, {a * front.x + b * up.x, a * front.y + b * up.y, a * front.z + b * up.z});
  ITApplyPosition();
  // A wall's front runs along it, while a shape faces along its front; the quarter turn about up
  // makes the panel face out of the wall.
  ITTurn(&pose.up, static_cast<float>(std::numbers::pi / 2.0), 0, 0);
  ITCommitPose();

  auto shape = std::make_unique<CRVGen>();
  shape->RVInitialise();
  const D3DVECTOR seed[] = {{0.0f, 0.0f, 0.0f}, {width / m, 0.0f, 0.0f}, {width / m, height / m, 0.0f},
                            {0.0f, height / m, 0.0f}};
  for (const D3DVECTOR& v : seed)
    if (!shape->RVAddSeedVertex(&v)) return 0;
  shape->RVSetFrontPlaneTexture(texturePath);
  shape->RVSetBackPlaneTexture(texturePath);
  shape->RVSetWrapSurfaceTexture(texturePath);
  shape->RVSetFrontTiling(tileAcross);
  shape->RVSetBackTiling(tileAcross);
  shape->RVSetWrapTiling(tileAcross);
  shape->RVSetDeltaTranslation(kPanelDeltaTranslation);
  const D3DVECTOR along{0.0f, 0.0f, 1.0f};
  shape->RVAddInstruction(kExtrude, &along, kPanelDepth);
  const int saved = shape->RVSave(shapePath);
  // The generator is kept but shapeTextPath is still empty, so the next ITSetShapeFootprint reads
  // its text from the file.
  shapeGenerator = std::move(shape);
  WHCopyText(shapeFile, shapePath);
  function = IT_FUNCTION_FIXED;
  collisionMode = IT_COLLISION_FACES;
  ITWrittenChanged();
  return saved;
}

// -------------------------------------------------------------------------------------- reverting

int CRItem::ITRevertToCommitted(CRFootPrint* floor) {
  // The pose comes first because the frame and the footprint are both derived from it.
  pose = committedPose;
  ITApplyPosition();
  ITApplyOrientation();
  return ITUpdateFootprint(floor);
}

// The footprint is rebuilt before the commit, which weighs the clearances at the new place. If the
// commit is refused, ITRevertToCommitted restores pose, frame and footprint together; it does not
// commit, so the two cannot call each other in a loop.
int CRItem::ITRevertToHome(CRFootPrint* floor) {
  pose = homePose;
  ITApplyPosition();
  ITApplyOrientation();
  const int built = ITUpdateFootprint(floor);
  // Committed with the clearances it has there; past the bound, back to where it was committed.
  return ITCommitPose() ? built : ITRevertToCommitted(floor);
}

// ---------------------------------------------------------------------------------- shape centre

int CRItem::ITGetShapeCentreOffset(D3DVECTOR* out, int which) {
  if (!shapeGenerator || !out) return 0;
  // The limits start crossed over, so the first vertex replaces both as long as its coordinates
  // lie within 999.9 of zero. With no vertices they cancel out to a centre of 0.
  D3DVECTOR low{999.9f, 999.9f, 999.9f}, high{-999.9f, -999.9f, -999.9f}, v;
  for (int more = shapeGenerator->RVGetFirstSeedVertex(&v); more; more = shapeGenerator->RVGetNextSeedVertex(&v)) {
    low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
    high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
  }
  // With which at 1 the offset is taken from the live position, with any other value from the
  // committed one. Vertices from 3 to 7 in x and a position of 4 give 5 - 4 = 1.
  const D3DVECTOR& from = which == 1 ? pose.position : committedPose.position;
  *out = {(low.x + high.x) / 2.0f - from.x, (low.y + high.y) / 2.0f - from.y, (low.z + high.z) / 2.0f - from.z};
  return 1;
}

// Gives the offset from the item's position, not a point in the world. On failure the three
// outputs are not written.
int CRItem::ITGetShapeCentre(float* x, float* y, float* z, int which) {
  D3DVECTOR offset;
  if (!x || !y || !z || !ITGetShapeCentreOffset(&offset, which)) return 0;
  *x = offset.x;
  *y = offset.y;
  *z = offset.z;
  return 1;
}

// Compares the given values with the centre's offset from the live position and shifts by the
// difference: a position of 10, an offset of 2 and x = 0.5 give 8.5, and equal values move
// nothing. Only the live pose changes; frame, footprint and committed pose are left to the caller.
int CRItem::ITPlaceShapeCentreAt(float x, float y, float z) {
  D3DVECTOR centre;
  if (!ITGetShapeCentreOffset(&centre, 1)) return 0;
  pose.position.x -= centre.x - x;
  pose.position.y -= centre.y - y;
  pose.position.z -= centre.z - z;
  return 1;
}
