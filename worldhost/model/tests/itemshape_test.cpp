/*
 * Builds items from shape and mesh files and checks the outline left in the footprint, the
 * numbered driver calls and the report left in the engine state. The fixture opens a mock driver
 * session and gives the item a root frame and its parts. A test then writes a file, points the
 * item at it and builds the frame, which reads the file, scales it to the item's size and lays the
 * outline. The last tests build no frame: they set the user's outline, a picture panel and a
 * doorway wall through the item's own calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "corekit/footprint.h"
#include "corekit/ravbuilder.h"
#include "corekit/vgen.h"
#include "engine.h"
#include "support/enginehome.h"
#include "support/enginescope.h"
#include "support/mockdriver.h"
#include "worldhost/item.h"

namespace {

namespace fs = std::filesystem;

// The outline's extent along x and z.
struct Extent {
  float x = 0, z = 0;
};
// Walks the footprint's linked vertices and keeps the lowest and highest x and z; y is checked for
// being finite but not measured. A footprint without vertices gives -2e9 for both extents, because
// the starting bounds are returned as they stand, so it cannot pass for an outline of size zero.
Extent OutlineExtent(CRFootPrint& fp) {
  float lowX = 1e9f, highX = -1e9f, lowZ = 1e9f, highZ = -1e9f;
  for (CRVertex* v = fp.first; v; v = v->next) {
    const D3DVECTOR& p = v->attrib->position;
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    lowX = std::min(lowX, p.x), highX = std::max(highX, p.x);
    lowZ = std::min(lowZ, p.z), highZ = std::max(highZ, p.z);
  }
  return {highX - lowX, highZ - lowZ};
}

class ItemShape : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(driver.Loaded());
    folder = whtest::FreshFolder("itemshape");
    item.ITInitialise(driver.RootFrame());
    ASSERT_EQ(item.ITCreateParts(), 1);
    // Front along z and up along y leave the item unturned, so a file's x and z extents can be
    // compared directly with the outline's.
    item.pose.front = {0.0f, 0.0f, 1.0f};
    item.pose.up = {0.0f, 1.0f, 0.0f};
  }

  // A RAV mesh with corners spanning the given extents from the origin.
  std::string Mesh(const std::string& name, float x, float y, float z) {
    CRAVBuilder mesh;
    mesh.VBInitialise();
    // Two triangles are enough to span the box: one lies at z = 0 and the other at z, and between
    // them they touch 0 and the full extent on each axis. With x, y and z all 0 the six corners
    // fall on one point, which the degenerate case uses.
    const D3DVECTOR corners[2][3] = {{{0, 0, 0}, {x, 0, 0}, {x, y, 0}}, {{0, 0, z}, {x, y, z}, {0, y, z}}};
    for (const auto& face : corners) {
      CRAVBaseTriangle t;
      t.VTInitialise();
      t.VTGetMemory();
      for (int i = 0; i < 3; ++i) t.vertex[i] = face[i];
      mesh.VBAddCopyTriangle(&t);
    }
    char path[RU_MAX_PATH + 1];
    std::snprintf(path, sizeof path, "%s", (folder / name).c_str());
    EXPECT_EQ(mesh.VBStore2RAVFile(path), 1);
    return path;
  }

  // Prepares the item but builds nothing, so a test can still change the pose or the driver before
  // it calls ITBuildFrame. It may be called again on the same item to switch it to another file.
  void MakeShapeItem(const std::string& path, float size) {
    item.kind = IT_KIND_SHAPE;
    item.collisionMode = IT_COLLISION_OUTLINE;
    item.ITSetSize(size);
    item.ITSetCurrentShape(path.c_str());
  }

  whtest::EngineScope scope;  // first: it clears the engine state the driver session fills
  whtest::MockDriverSession driver;
  // Declared after the driver session and therefore destroyed before it, while the session whose
  // root frame it was given still exists.
  CRItem item;
  fs::path folder;
};

TEST_F(ItemShape, AMeshIsScaledSoItsLongestSideIsTheItemsSize) {
  MakeShapeItem(Mesh("long.rav", 4.0f, 2.0f, 1.0f), 2.0f);
  ASSERT_EQ(item.ITBuildFrame(), 1);
  // The longest side is x with 4, so the scale is 2 / 4 = 0.5. That makes x 4 * 0.5 = 2 and z 1 *
  // 0.5 = 0.5.
  const Extent e = OutlineExtent(*item.footprint);
  EXPECT_NEAR(e.x, 2.0f, 1e-4f);
  EXPECT_NEAR(e.z, 0.5f, 1e-4f);
  // Call 26 hands the mesh to the driver. Call 23 is the cube that stands in for a file that
  // fails, so its absence shows that the mesh itself was used.
  EXPECT_EQ(driver.CallsOf(26).size(), 1u);
  EXPECT_TRUE(driver.CallsOf(23).empty());
  EXPECT_EQ(scope.InfoType(), 0);
}

TEST_F(ItemShape, ADegenerateMeshOrShapeKeepsScaleOne) {
  // The longest side is 0 here, and dividing the size 2 by it would give no usable scale. A scale
  // that is not finite would turn the zero coordinates into NaN and fail the finite check in
  // OutlineExtent.
  MakeShapeItem(Mesh("point.rav", 0.0f, 0.0f, 0.0f), 2.0f);
  ASSERT_EQ(item.ITBuildFrame(), 1);
  EXPECT_NEAR(OutlineExtent(*item.footprint).x, 0.0f, 1e-4f);

  CRVGen shape;
  shape.RVInitialise();
  const D3DVECTOR point{0.5f, 0.5f, 0.0f};
  // The same point three times gives a seed outline without any width or height, the shape file's
  // counterpart of the point mesh.
  for (int i = 0; i < 3; ++i) shape.RVAddSeedVertex(&point);
  const D3DVECTOR along{0.0f, 0.0f, 1.0f};
  shape.RVAddInstruction(3, &along, 1.0f);
  const std::string path = (folder / "point.rsf").string();
  ASSERT_EQ(shape.RVSave(path.c_str()), 1);
  MakeShapeItem(path, 2.0f);
  EXPECT_EQ(item.ITBuildFrame(), 1);
  EXPECT_EQ(scope.InfoType(), 0);     // read and placed, not replaced by a cube
  OutlineExtent(*item.footprint);     // every corner finite
}

TEST_F(ItemShape, AnUnreadableShapeOrMeshBecomesACubeAndTheWorldGoesOn) {
  struct Case {
    const char* name;
    const char* bytes;
    unsigned int message;
    // The report's type is set to typeBefore ahead of the build. A plain 0 is raised to 2 by the
    // failure, while 8 has to survive it; the message number is written in both situations.
    int typeBefore, typeAfter;
  } cases[] = {
      {"broken.rsf", "not a shape", 174, 0, 2},
      {"broken.rav", "not a mesh", 175, 0, 2},
      {"guarded.rsf", "not a shape", 174, 8, 8},  // a load's guard stays for the load to clear
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Forgets the calls of the previous case; without this the count of cube calls below would
    // grow with each round.
    driver.Clear();
    scope.Info().RISetInfoType(c.typeBefore);
    const std::string path = whtest::WriteFile(folder / c.name, c.bytes);
    MakeShapeItem(path, 1.5f);
    item.pose.position = {3.0f, 1.0f, 2.0f};
    EXPECT_EQ(item.ITBuildFrame(), 1);
    EXPECT_NE(item.frameId, -1);
    ASSERT_EQ(driver.CallsOf(23).size(), 1u);  // the unit cube
    EXPECT_TRUE(driver.CallsOf(26).empty());
    EXPECT_EQ(scope.InfoMessage(), c.message);
    EXPECT_EQ(scope.InfoType(), c.typeAfter);
    EXPECT_EQ(scope.Comment(), path);
    // The unit cube is scaled by the item's size, so both extents are 1 * 1.5. The position does
    // not enter into them, since an extent is a difference of coordinates.
    const Extent e = OutlineExtent(*item.footprint);  // the cube's outline
    EXPECT_NEAR(e.x, 1.5f, 1e-4f);
    EXPECT_NEAR(e.z, 1.5f, 1e-4f);
  }

  // A mesh the driver cannot draw is reported as such.
  driver.Clear();
  scope.Info().RISetInfoType(0);
  // The file is readable this time and the driver's mesh call is made to fail. The item falls back
  // on the cube just the same, but reports 173 instead of the 175 of an unreadable mesh.
  driver.State().failOrdinal = 26;
  MakeShapeItem(Mesh("fine.rav", 1.0f, 1.0f, 1.0f), 1.0f);
  EXPECT_EQ(item.ITBuildFrame(), 1);
  EXPECT_EQ(driver.CallsOf(23).size(), 1u);
  EXPECT_EQ(scope.InfoMessage(), 173u);
  EXPECT_EQ(scope.InfoType(), 2);

  // A missing file is no report at all.
  scope.Info().RISetInfoType(0);
  // The 5 is a marker: it is still there afterwards if the build wrote no message. Unlike an
  // unreadable file, a missing one makes the build answer 0, and no cube is promised.
  scope.Info().RISetInfoMessage(5);
  MakeShapeItem((folder / "missing.rsf").string(), 1.0f);
  EXPECT_EQ(item.ITBuildFrame(), 0);
  EXPECT_EQ(scope.InfoMessage(), 5u);
}

TEST_F(ItemShape, MovingAShapeItemNeitherWritesNorReadsItsShapeFile) {
  // A shape file of an old version: reading it for the outline must leave it as the user saved it,
  // and the file is read once, as the frame is built, not again for each move.
  const std::string text =
      "[VGEN]\n[STI][1]4\n[FTL][1]9\n"
      "[SED]\n[SEX][8]0.000000\n[SEY][8]0.000000\n[SEZ][8]0.000000\n[DES]\n"
      "[SED]\n[SEX][8]1.000000\n[SEY][8]0.000000\n[SEZ][8]0.000000\n[DES]\n"
      "[SED]\n[SEX][8]0.000000\n[SEY][8]1.000000\n[SEZ][8]0.000000\n[DES]\n[NEGV]\n";
  const std::string path = whtest::WriteFile(folder / "old.rsf", text);
  MakeShapeItem(path, 2.0f);
  ASSERT_EQ(item.ITBuildFrame(), 1);
  EXPECT_EQ(scope.InfoType(), 0);
  // Moves the item and refreshes its footprint without building the frame. The centre has to lie
  // beyond the item's x less its size of 2: at step 3 that is 6 - 2 = 4, which an outline left
  // behind at the start would not reach. An ASSERT that fails in here leaves the lambda, not the
  // test.
  const auto moveTo = [&](int step) {
    item.pose.position = {2.0f * step, 0.0f, 0.0f};
    ASSERT_EQ(item.ITUpdateFootprint(nullptr), 1);
    D3DVECTOR centre;
    item.footprint->FPCalcCentreOfGravity(&centre);
    EXPECT_GT(centre.x, 2.0f * step - 2.0f) << "the outline follows the item";
    EXPECT_EQ(scope.InfoType(), 0);
  };
  for (int step = 1; step <= 3; ++step) moveTo(step);
  EXPECT_EQ(whtest::ReadFile(path), text);
  // With the file gone, a fourth move can succeed only from what the item kept when the frame was
  // built.
  fs::remove(path);
  moveTo(4);
  // A frame built anew reads the file again.
  whtest::WriteFile(folder / "old.rsf", "not a shape");
  // The answer is not looked at; message 174 alone proves that the new, unreadable content was
  // read.
  item.ITBuildFrame();
  EXPECT_EQ(scope.InfoMessage(), 174u);
}

TEST_F(ItemShape, TheUsersOutlineKeepsItsFirstSize) {
  item.kind = IT_KIND_USER;
  item.ITSetSize(1.0f);
  item.pose.position = {1.0f, 0.0f, 1.0f};
  ASSERT_EQ(item.ITSetUserFootprint(), 1);
  item.ITSetSize(3.0f);
  item.pose.position = {5.0f, 0.7f, -2.0f};
  ASSERT_EQ(item.ITSetUserFootprint(), 1);
  // The size counts as half the width. The first call made the outline 2 * 1 = 2 across, and the
  // second call moves it without making it 2 * 3 = 6 across.
  const Extent e = OutlineExtent(*item.footprint);
  EXPECT_FLOAT_EQ(e.x, 2.0f);
  EXPECT_FLOAT_EQ(e.z, 2.0f);
  D3DRMBOX* box = nullptr;
  ASSERT_TRUE(item.footprint->FPGetBox(&box));
  // Around the new x of 5 the box reaches 3 to either side, from 2 to 8. Its top is measured from
  // the item's own height of 0.7.
  EXPECT_FLOAT_EQ(box->min.x, 2.0f);  // the box takes the new size
  EXPECT_FLOAT_EQ(box->max.x, 8.0f);
  EXPECT_FLOAT_EQ(box->max.y, 0.7f + 1.4f);
  D3DVECTOR centre;
  item.footprint->FPCalcCentreOfGravity(&centre);
  EXPECT_FLOAT_EQ(centre.x, 5.0f);
  EXPECT_FLOAT_EQ(centre.z, -2.0f);
}

TEST_F(ItemShape, APictureOnAWallGetsAFlatPanelShape) {
  const std::string path = (folder / "panel.rsf").string();
  item.tileAcross = 2;
  ASSERT_EQ(item.ITMakePanelShape(path.c_str(), "/pictures/sea.bmp", 0.0f, 0.0f, 3.0f, 1.5f), 1);
  // The longer side of the 3 by 1.5 panel becomes the item's size, and the seed is stored relative
  // to it: 3 / 3 = 1 wide and 1.5 / 3 = 0.5 high.
  EXPECT_FLOAT_EQ(item.size, 3.0f);
  EXPECT_STREQ(item.shapeFile, path.c_str());
  EXPECT_EQ(item.function, IT_FUNCTION_FIXED);
  EXPECT_EQ(item.collisionMode, IT_COLLISION_FACES);
  // The item turned a quarter about its up: it faces along the wall's run now.
  EXPECT_NEAR(std::fabs(item.pose.front.x), 1.0f, 1e-5f);
  // The turn has to reach the committed pose as well, or the two poses would disagree about where
  // the panel faces.
  EXPECT_NEAR(item.committedPose.front.x, item.pose.front.x, 1e-6f);

  CRVGen saved;
  saved.RVInitialise();
  ASSERT_EQ(saved.RVRestore(path.c_str()), 1);
  const D3DVECTOR seed[] = {{0, 0, 0}, {1, 0, 0}, {1, 0.5f, 0}, {0, 0.5f, 0}};
  for (int i = 0; i < 4; ++i) {
    D3DVECTOR v;
    ASSERT_TRUE(saved.RVGetSeedVertexByNumber(i, &v));
    EXPECT_FLOAT_EQ(v.x, seed[i].x);
    EXPECT_FLOAT_EQ(v.y, seed[i].y);
  }
  int code = 0;
  D3DVECTOR along;
  float depth = 0;
  // The panel's thickness comes from one extrusion, code 3, along z by 0.05 in the same relative
  // units as the seed.
  ASSERT_TRUE(saved.RVGetFirstInstruction(&code, &along, &depth));
  EXPECT_EQ(code, 3);
  EXPECT_FLOAT_EQ(along.z, 1.0f);
  EXPECT_FLOAT_EQ(depth, 0.05f);
  char texture[RU_MAX_PATH + 1];
  ASSERT_TRUE(saved.RVGetWrapSurfaceTexture(texture));
  EXPECT_STREQ(texture, "/pictures/sea.bmp");
}

TEST_F(ItemShape, ADoorwayWallIsPassableAndLeadsToTheOtherRoom) {
  CRFootPrint floor;
  floor.FPInitialise();
  for (const D3DVECTOR& v : {D3DVECTOR{0, 0, 0}, D3DVECTOR{4, 0, 0}, D3DVECTOR{4, 0, 4}, D3DVECTOR{0, 0, 4}})
    floor.FPAddVertex(&v);
  floor.FPUpdateVertexDependencies();

  item.kind = IT_KIND_WALL;
  item.pose.position = {0.0f, 0.0f, 0.0f};
  // For a wall the front vector holds its run and the up vector its height, lengths included. This
  // run from (0, 0, 0) to (4, 0, 0) coincides with the first edge of the floor, which is how the
  // door edge can be found.
  item.pose.front = {4.0f, 0.0f, 0.0f};
  item.pose.up = {0.0f, 2.0f, 0.0f};
  ASSERT_EQ(item.ITSetWallFootprint(), 1);
  EXPECT_EQ(item.ITSetWallOutline(77, &floor), 0);  // no mesh yet
  item.meshId = 2000;
  ASSERT_EQ(item.ITSetWallOutline(77, &floor), 1);

  int edges = 0, doors = 0;
  // The outline takes over the floor's four edges, none of which resists. Access to room 77
  // belongs to the single edge on the wall's line, where both ends have z = 0. Starting resist at
  // -1 keeps an unwritten value from passing as 0.
  for (int more = item.footprint->FPSelectFirstEdge(); more; more = item.footprint->FPSelectNextEdgeNoWrap()) {
    ++edges;
    int resist = -1, room = -1;
    item.footprint->FPGetThisEdgeResist(&resist);
    EXPECT_EQ(resist, 0);
    if (item.footprint->FPGetThisEdgeSectorAccess(&room)) {
      ++doors;
      EXPECT_EQ(room, 77);
      D3DVECTOR from, to;
      item.footprint->FPGetEdgeFromVector(&from);
      item.footprint->FPGetEdgeToVector(&to);
      EXPECT_FLOAT_EQ(from.z, 0.0f);  // the wall's own edge
      EXPECT_FLOAT_EQ(to.z, 0.0f);
    }
  }
  EXPECT_EQ(edges, 4);
  EXPECT_EQ(doors, 1);

  CRItem ceiling;
  ceiling.ITInitialise(driver.RootFrame());
  ceiling.kind = IT_KIND_CEILING;
  ceiling.collisionMode = IT_COLLISION_OUTLINE;
  ceiling.meshId = 2001;
  // A ceiling accepts the same call but gives up its collision mode, where the wall received a
  // passable outline.
  EXPECT_EQ(ceiling.ITSetWallOutline(77, &floor), 1);
  EXPECT_EQ(ceiling.collisionMode, IT_COLLISION_NONE);
}

}  // namespace
