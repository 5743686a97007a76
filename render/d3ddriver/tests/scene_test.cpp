// Scenes built through the driver's operations, rendered and read back, the camera, and picking.
#include <cmath>

#include "dxstate.h"
#include "dxtest.h"

namespace dxtest {
namespace {

// A cube of edge 2 at (0, 0, 6); a wall 3 high and 4 long at x = -2 from z = 4 facing +x, green
// then blue along its length; a floor 8 x 8 at y = -2 from z = 2, facing up.
struct Room {
  int cube = -1, wall = -1, floor = -1, cubeMesh = -1;
  CRCompText cubeTexture, wallTexture, floorTexture;

  explicit Room(Driver& d) {
    d.Unlit();
    cubeTexture = d.Loaded(d.Texture("red.bmp", kRed, kRed));
    wallTexture = d.Loaded(d.Texture("wall.bmp", kGreen, kBlue));
    floorTexture = d.Loaded(d.Texture("floor.bmp", kYellow, kYellow));
    cube = d.AddFrame(0, 0, 6, &cubeMesh);
    EXPECT_EQ(d->VVAddUnitCube(cubeMesh, &cubeTexture, 2.0f, nullptr), 1);
    int wallMesh = -1, floorMesh = -1;
    wall = d.AddFrame(-2, -1.5f, 4, &wallMesh);
    D3DVECTOR outline{0, 3, 4};
    CRCompPanel flat;
    flat.CPInitialise();
    EXPECT_EQ(d->VVAddBasePanelVector(wallMesh, &outline, &wallTexture, &flat, 0, nullptr), 1);
    floor = d.AddFrame(0, -2, 0, &floorMesh);
    CRFootPrint outlineFloor;
    outlineFloor.FPInitialise();
    for (auto [x, z] : {std::pair{-4, 2}, {4, 2}, {4, 10}, {-4, 10}})
      outlineFloor.FPAddVertex(float(x), 0, float(z));
    EXPECT_EQ(
        d->VVAddBasePanelFootPrint(floorMesh, &outlineFloor, &floorTexture, &flat, 1, nullptr), 1);
  }
};

TEST(Scene, ProbesShowEachSurfacesTextureWhereTheTransformPutsIt) {
  Driver d;
  ASSERT_TRUE(d.Open());
  Room room(d);
  ASSERT_EQ(d.Render(), 1) << d.Comment();
  EXPECT_TRUE(Near(d.At(D3DVECTOR{0, 0, 5}), kRed));
  EXPECT_TRUE(Near(d.At(D3DVECTOR{0.8f, 0.8f, 5}), kRed));
  EXPECT_TRUE(Near(d.At(D3DVECTOR{-2, 0, 4.5f}), kGreen));
  EXPECT_TRUE(Near(d.At(D3DVECTOR{-2, 0, 7.5f}), kBlue));
  EXPECT_TRUE(Near(d.At(D3DVECTOR{2.5f, -2, 8}), kYellow));
  EXPECT_TRUE(Near(d.At(D3DVECTOR{-0.5f, 2, 5}), kClear));
  d.Look(-1, 1, 1, {0.2f, -0.3f, 1});
  ASSERT_EQ(d.Render(), 1);
  EXPECT_TRUE(Near(d.At(D3DVECTOR{0.5f, -0.5f, 5}), kRed));
  EXPECT_TRUE(Near(d.At(D3DVECTOR{-2, 1, 5}), kGreen));
  EXPECT_TRUE(Near(d.At(D3DVECTOR{1, -2, 6}), kYellow));
}

TEST(Scene, CubeHasBothFacesEachSideAndIsSolidFromOutside) {
  Driver d;
  ASSERT_TRUE(d.Open());
  Room room(d);
  IDirect3DRMMeshBuilder* mesh = nullptr;
  ASSERT_TRUE(DXGetMeshBuilder(room.cubeMesh, &mesh));
  EXPECT_EQ(mesh->GetFaceCount(), 24);  // back faces on: the mirrored pairs too
  d->VVSetBackFaces(0);
  int other = -1;
  d.AddFrame(0, 0, 20, &other);
  d->VVAddUnitCube(other, &room.cubeTexture, 2.0f, nullptr);
  ASSERT_TRUE(DXGetMeshBuilder(other, &mesh));
  EXPECT_EQ(mesh->GetFaceCount(), 12);
  // From inside the cube of 12 faces every face is seen from behind and culled.
  d.Look(0, 0, 20, {0, 0, 1});
  ASSERT_EQ(d.Render(), 1);
  EXPECT_TRUE(Near(d.At(Pixel{160, 120}), kClear));
}

TEST(Camera, MapViewRaisesTheCameraAndLooksDown) {
  Driver d;
  ASSERT_TRUE(d.Open());
  int mesh = -1;
  const int frame = d.AddFrame(1, 2, 3, &mesh);
  ASSERT_EQ(d->VVSetMapView(1), 1);
  d.Look(0, 1.7f, 0, {0, 0, 1});
  EXPECT_FLOAT_EQ(g_rw.cameraPosition.y, 81.7f);
  EXPECT_FLOAT_EQ(g_rw.camera->position.y, 81.7f);
  EXPECT_FLOAT_EQ(g_rw.cameraDirection.y, -1.0f);
  EXPECT_FLOAT_EQ(g_rw.cameraUp.z, 1.0f);
  ASSERT_EQ(d->VVSetPosition(frame, 1, 2, 3), 1);  // other frames stay where they are put
  IDirect3DRMFrame *f = nullptr, *root = nullptr;
  DXGetFrame(frame, &f);
  DXGetFrame(d.root, &root);
  D3DVECTOR at{};
  f->GetPosition(root, &at);
  EXPECT_FLOAT_EQ(at.y, 2.0f);
  EXPECT_EQ(d->VVSetPosition(99, 0, 0, 0), 0);
}

TEST(Camera, RotationTurnsAFrameOncePerRender) {
  Driver d;
  ASSERT_TRUE(d.Open());
  int mesh = -1;
  const int frame = d.AddFrame(0, 0, 5, &mesh);
  ASSERT_EQ(d->VVSetRotation(d.root, frame, 0, 1, 0, 3.14159265f / 2), 1);
  d.Render();
  IDirect3DRMFrame *f = nullptr, *root = nullptr;
  DXGetFrame(frame, &f);
  DXGetFrame(d.root, &root);
  D3DVECTOR dir{}, up{};
  f->GetOrientation(root, &dir, &up);
  EXPECT_NEAR(dir.x, 1, 1e-4);  // +z turned a quarter about y
}

TEST(Pick, TheNearestFacingTriangleUnderThePointNamesItsFrame) {
  Driver d;
  ASSERT_TRUE(d.Open());
  Room room(d);
  d.Render();
  int picked = -1;
  const Pixel cube = d.Project({0, 0, 5});
  ASSERT_EQ(d->VVGetFirstFrameFromXY(cube.x, cube.y, &picked), 1);
  EXPECT_EQ(picked, room.cube);
  EXPECT_EQ(d->VVGetFirstFrameFromXY(cube.x, cube.y, &picked), 0);  // not closed yet
  EXPECT_EQ(d->VVGetNextFrameFromXY(&picked), 0);
  EXPECT_EQ(d->VVCloseFrameFromXY(), 1);
  const Pixel wall = d.Project({-2, 0, 6.5f});
  ASSERT_EQ(d->VVGetFirstFrameFromXY(wall.x, wall.y, &picked), 1);
  EXPECT_EQ(picked, room.wall);
  d->VVCloseFrameFromXY();
  // Nothing there: no pick, and the next one is made afresh.
  const Pixel sky = d.Project({-0.5f, 2, 5});
  EXPECT_EQ(d->VVGetFirstFrameFromXY(sky.x, sky.y, &picked), 0);
  const Pixel floor = d.Project({2.5f, -2, 8});
  ASSERT_EQ(d->VVGetFirstFrameFromXY(floor.x, floor.y, &picked), 1);
  EXPECT_EQ(picked, room.floor);
  d->VVCloseFrameFromXY();
  // A point straight above the centre column picks what is drawn there.
  int mesh = -1;
  const int above = d.AddFrame(0, 2.5f, 6, &mesh);
  d->VVAddUnitCube(mesh, &room.cubeTexture, 1.0f, nullptr);
  const Pixel top = d.Project({0, 2.5f, 5.5f});
  ASSERT_EQ(top.x, 160);
  ASSERT_EQ(d->VVGetFirstFrameFromXY(top.x, top.y, &picked), 1);
  EXPECT_EQ(picked, above);
  d->VVCloseFrameFromXY();
}

TEST(Pick, ParallelPanelsOffTheOriginPickTheNearerAndCloseHitsArePassedOver) {
  Driver d;
  ASSERT_TRUE(d.Open());
  d.Unlit();
  CRCompText t = d.Loaded(d.Texture("red.bmp", kRed, kRed));
  CRCompPanel flat;
  flat.CPInitialise();
  // Two panels facing -x at x = 12 and x = 10, seen from x = 0 looking along +x.
  D3DVECTOR outline{0, 2, -4};
  int near = -1, far = -1, mesh = -1;
  d->VVSetBackFaces(0);
  far = d.AddFrame(12, -1, 2, &mesh);
  d->VVAddBasePanelVector(mesh, &outline, &t, &flat, 0, nullptr);
  near = d.AddFrame(10, -1, 2, &mesh);
  d->VVAddBasePanelVector(mesh, &outline, &t, &flat, 0, nullptr);
  d.Look(0, 0, 0, {1, 0, 0});
  int picked = -1;
  ASSERT_EQ(d->VVGetFirstFrameFromXY(160, 120, &picked), 1);
  EXPECT_EQ(picked, near);
  d->VVCloseFrameFromXY();
  // From half a unit in front of the nearer one, its hit is too close: the farther is picked.
  d.Look(9.5f, 0, 0, {1, 0, 0});
  ASSERT_EQ(d->VVGetFirstFrameFromXY(160, 120, &picked), 1);
  EXPECT_EQ(picked, far);
  d->VVCloseFrameFromXY();
  // Seen from behind, neither is picked.
  d.Look(20, 0, 0, {-1, 0, 0});
  EXPECT_EQ(d->VVGetFirstFrameFromXY(160, 120, &picked), 0);
}

TEST(Pick, ARenderSmallerThanTheWindowMapsThePoint) {
  Driver d(nullptr, 1280, 960, 0, 32, 640, 480);
  ASSERT_TRUE(d.Open());
  d.Unlit();
  CRCompText t = d.Loaded(d.Texture("red.bmp", kRed, kRed));
  int mesh = -1;
  const int cube = d.AddFrame(0, 0, 6, &mesh);
  d->VVAddUnitCube(mesh, &t, 0.2f, nullptr);
  int picked = -1;
  ASSERT_EQ(d->VVGetFirstFrameFromXY(640, 480, &picked), 1);
  EXPECT_EQ(picked, cube);
}

}  // namespace
}  // namespace dxtest
