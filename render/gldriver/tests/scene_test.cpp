// Scenes built through the loader, rendered and read back: where the driver's world-to-screen
// operation puts a point, the picture shows that surface's texture.
#include "scenetest.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace scenetest {
namespace {

class Scene : public SceneTest {
 protected:
  // Unlit, with white fog from `start` to `clip` and the background of `background`.
  void Fog(int enabled, float start, float clip, uint32_t background = 0x661A1A) {
    CRLight scene, ambient;
    scene.LHInitialise();
    ambient.LHInitialise();
    CRFog fog;
    fog.FGInitialise();
    fog.FGSetFogEnabled(enabled);
    fog.FGSetFogColor(0xFFFFFF);
    fog.FGSetFogStartDistance(start);
    fog.FGSetClipDistanceWithFog(clip);
    fog.FGSetBackgroundColor(background);
    ASSERT_EQ(loader_->VVSetAmbience(&scene, &ambient, &fog, 0), 1);
  }

  // A cube of edge 2 at (0, 0, 6); a wall 3 high and 4 long at x = -2 from z = 4 facing +x, its
  // texture green then blue along its length; a floor 8 x 8 at y = -2 from z = 2, facing up.
  void Build() {
    Fog(0, 30, 40);  // unlit, as a world without a dynamic sun sets it
    cubeTexture_ = Loaded(Texture("red.bmp", kRed, kRed));
    wallTexture_ = Loaded(Texture("wall.bmp", kGreen, kBlue));
    floorTexture_ = Loaded(Texture("floor.bmp", kYellow, kYellow));
    AddFrame(0, 0, 6, &cube_, &cubeMesh_);
    ASSERT_EQ(loader_->VVAddUnitCube(cubeMesh_, &cubeTexture_, 2.0f, nullptr), 1);
    int wallMesh = 0;
    AddFrame(-2, -1.5f, 4, &wall_, &wallMesh);
    D3DVECTOR outline{0, 3, 4};
    CRCompPanel flat;
    flat.CPInitialise();
    ASSERT_EQ(loader_->VVAddBasePanel(wallMesh, &outline, &wallTexture_, &flat, 0, nullptr), 1);
    int floorMesh = 0;
    AddFrame(0, -2, 0, &floor_, &floorMesh);
    CRFootPrint outlineFloor;
    outlineFloor.FPInitialise();
    for (auto [x, z] : {std::pair{-4, 2}, {4, 2}, {4, 10}, {-4, 10}})
      outlineFloor.FPAddVertex(float(x), 0, float(z));
    ASSERT_EQ(loader_->VVAddBasePanel(floorMesh, &outlineFloor, &floorTexture_, &flat, 1, nullptr),
              1);
  }

  CRCompText cubeTexture_, wallTexture_, floorTexture_;
  int cube_ = 0, cubeMesh_ = 0, wall_ = 0, floor_ = 0;
};

TEST_F(Scene, ProbesShowEachSurfacesTexture) {
  Build();
  Render();
  EXPECT_TRUE(Near(At(D3DVECTOR{0, 0, 5}), kRed));
  EXPECT_TRUE(Near(At(D3DVECTOR{0.8f, 0.8f, 5}), kRed));
  EXPECT_TRUE(Near(At(D3DVECTOR{-2, 0, 4.5f}), kGreen));  // s runs from the wall's start
  EXPECT_TRUE(Near(At(D3DVECTOR{-2, 0, 7.5f}), kBlue));
  EXPECT_TRUE(Near(At(D3DVECTOR{2.5f, -2, 8}), kYellow));
  EXPECT_TRUE(Near(At(D3DVECTOR{-0.5f, 2, 5}), kClear));  // nothing there
  // Seen from elsewhere, the probes still land on their surfaces.
  Look(-1, 1, 1, {0.2f, -0.3f, 1});
  Render();
  EXPECT_TRUE(Near(At(D3DVECTOR{0.5f, -0.5f, 5}), kRed));
  EXPECT_TRUE(Near(At(D3DVECTOR{-2, 1, 5}), kGreen));
  EXPECT_TRUE(Near(At(D3DVECTOR{1, -2, 6}), kYellow));
}

TEST_F(Scene, PickingFindsTheFrameUnderThePoint) {
  Build();
  Render();
  const Pixel centre = Project({0, 0, 5});
  int picked = -1;
  ASSERT_EQ(loader_->VVGetFirstFrameFromXY(centre.x, centre.y, &picked), 1) << Comment();
  EXPECT_EQ(picked, cube_);
  EXPECT_EQ(loader_->VVGetNextFrameFromXY(&picked), 0);
  EXPECT_EQ(loader_->VVCloseFrameFromXY(), 1);
  const Pixel wall = Project({-2, 0, 6});
  ASSERT_EQ(loader_->VVGetFirstFrameFromXY(wall.x, wall.y, &picked), 1);
  EXPECT_EQ(picked, wall_);
  const Pixel empty = Project({-0.5f, 2, 5});
  EXPECT_EQ(loader_->VVGetFirstFrameFromXY(empty.x, empty.y, &picked), 0);
  // A pick leaves the drawing state as it was.
  Render();
  EXPECT_TRUE(Near(At(centre), kRed));
}

TEST_F(Scene, ADeletedFrameLeavesThePictureAndPicking) {
  Build();
  const Pixel centre = Project({0, 0, 5});
  ASSERT_EQ(loader_->VVDeleteChildFrame(root_, cube_), 1);
  EXPECT_EQ(loader_->VVDeleteChildFrame(root_, cube_), 0);
  Render();
  EXPECT_TRUE(Near(At(centre), kClear));
  int picked = -1;
  EXPECT_EQ(loader_->VVGetFirstFrameFromXY(centre.x, centre.y, &picked), 0);
  // The static wall goes from its pool too, and the floor stays.
  ASSERT_EQ(loader_->VVDeleteChildFrame(root_, wall_), 1);
  Render();
  EXPECT_TRUE(Near(At(D3DVECTOR{-2, 0, 4.5f}), kClear));
  EXPECT_TRUE(Near(At(D3DVECTOR{2.5f, -2, 8}), kYellow));
  // The freed id is the next one given.
  int frame = 0, mesh = 0;
  AddFrame(0, 0, 0, &frame, &mesh);
  EXPECT_EQ(frame, std::min(cube_, wall_));
}

// A render pass with nothing changed since the last frame leaves the window's picture as it is;
// whatever changes the scene, the camera, the view or the surface brings a new frame.
TEST_F(Scene, OnlyAChangeBringsANewFrame) {
  int presented = 0;
  struct Counter {
    std::vector<uint8_t>* frame;
    int* presented;
  } counter{&frame_, &presented};
  platform::gl::SetViewPresenter(
      view_,
      [](void* user, HWND, const platform::gl::ViewFrame& f) {
        auto* c = static_cast<Counter*>(user);
        c->frame->assign(f.pixels, f.pixels + f.stride * f.height);
        ++*c->presented;
      },
      &counter);
  Build();
  Render();
  ASSERT_EQ(presented, 1);
  const struct {
    const char* change;
    std::function<void()> make;
    int frames;
  } cases[] = {
      {"nothing", [] {}, 0},
      {"the camera placed where it is", [&] { Look(0, 0, 0, {0, 0, 1}); }, 0},
      {"a frame placed where it is", [&] { ASSERT_EQ(loader_->VVSetPosition(cube_, 0, 0, 6), 1); }, 0},
      {"the camera moved", [&] { Look(0, 0, 0.5f, {0, 0, 1}); }, 1},
      {"the camera turned", [&] { Look(0, 0, 0.5f, {0.1f, 0, 1}); }, 1},
      {"a frame moved", [&] { ASSERT_EQ(loader_->VVSetPosition(cube_, 0, 0, 6.5f), 1); }, 1},
      {"a frame deleted", [&] { ASSERT_EQ(loader_->VVDeleteChildFrame(root_, wall_), 1); }, 1},
      {"the window asked again", [&] { ASSERT_EQ(loader_->VVReDraw(view_), 1); }, 0},  // drawn by ReDraw
      // The title tip under a resting pointer picks every tick: that alone must draw nothing.
      {"a pick", [&] {
         int picked = 0;
         loader_->VVGetFirstFrameFromXY(kWidth / 2, kHeight / 2, &picked);
       }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    c.make();
    const int before = presented;
    Render();
    EXPECT_EQ(presented - before, c.frames);
  }
  // The picture is the scene's as it is now.
  EXPECT_TRUE(Near(At(D3DVECTOR{0, 0, 5.5f}), kRed));
  EXPECT_TRUE(Near(At(D3DVECTOR{-2, 0, 7.5f}), kClear));  // where the wall was
  // After picks the surface still holds that picture: a snapshot (and the wallpaper made at exit)
  // copies it.
  for (int i = 0; i < 3; ++i) {
    int picked = 0;
    loader_->VVGetFirstFrameFromXY(kWidth / 2, kHeight / 2, &picked);
  }
  std::string file = dir_.Path() + "/after-picks.bmp";
  ASSERT_EQ(loader_->VVStoreWindowToFile(file.data(), 0), 1);
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t row = (kWidth * 3 + 3) / 4 * 4;
  ASSERT_EQ(bmp.size(), 54 + row * kHeight);
  const Pixel cube = Project(D3DVECTOR{0, 0, 5.5f});
  const size_t at = 54 + (kHeight - 1 - cube.y) * row + cube.x * 3;  // rows bottom up, blue first
  EXPECT_TRUE(Near((uint32_t(bmp[at + 2]) << 16) | (uint32_t(bmp[at + 1]) << 8) | bmp[at], kRed));
}

TEST_F(Scene, FogFadesDistantSurfacesAndSetsTheBackground) {
  Build();
  Fog(1, 2, 8, 0x000080);  // 0x00BBGGRR: dark red
  Render();
  // The cube's face at distance 5 is mixed with white: (8 - 5) / (8 - 2) of red stays.
  EXPECT_TRUE(Near(At(D3DVECTOR{0, 0, 5}), 0xFF8080, 12));
  EXPECT_TRUE(Near(At(D3DVECTOR{-0.5f, 2, 5}), 0x800000));
  // The fog's clip distance is the far distance: the floor beyond it is not drawn.
  EXPECT_TRUE(Near(At(D3DVECTOR{2.5f, -2, 7}), 0xFFFFD4, 12));  // a sixth of the yellow stays
  EXPECT_TRUE(Near(At(D3DVECTOR{2.5f, -2, 9.5f}), 0x800000));

  Fog(0, 2, 8);
  Render();
  EXPECT_TRUE(Near(At(D3DVECTOR{0, 0, 5}), kRed));
}

TEST_F(Scene, MapViewLooksDownFromAboveWithoutFog) {
  Build();
  Fog(1, 1, 10);

  ASSERT_EQ(loader_->VVSetMapView(1), 1);
  ASSERT_EQ(loader_->VVSetZoomFactor(1.1f), 1);  // the projection takes the new far distance
  Look(0, 1.6f, 6, {0, 0, 1});
  Render();
  // From 81.6 up, the floor lies around the cube's top, unfogged.
  EXPECT_TRUE(Near(At(D3DVECTOR{0, 1, 6}), kRed));
  EXPECT_TRUE(Near(At(D3DVECTOR{-3, -2, 3}), kYellow));
  EXPECT_TRUE(Near(At(D3DVECTOR{2, -2, 9}), kYellow));

  // Back to walking: the fog returns once the projection is set again.
  ASSERT_EQ(loader_->VVSetMapView(0), 1);
  ASSERT_EQ(loader_->VVSetZoomFactor(1.1f), 1);
  Look(0, 0, 0, {0, 0, 1});
  Render();
  EXPECT_TRUE(Near(At(D3DVECTOR{0, 0, 5}), 0xFF7171, 12));
}

}  // namespace
}  // namespace scenetest

namespace scenetest {
namespace {

// A profiled panel goes through the model path, triangle by triangle; laid flat (no depth) it
// shows its texture where the flat wall would.
TEST_F(SceneTest, AProfiledPanelIsDrawnInPlace) {
  CRCompText texture = Loaded(Texture("wall.bmp", kGreen, kBlue));
  int frame = 0, mesh = 0;
  AddFrame(-2, -1.5f, 4, &frame, &mesh);
  CRCompPanel panel;
  panel.CPInitialise();
  panel.CPSetEnabled(1);
  panel.CPSetPanelProfile(0.5f, 0.5f, 0.0f);
  panel.CPSetTriangleMultiplier(2);
  D3DVECTOR outline{0, 3, 4};
  ASSERT_EQ(loader_->VVAddBasePanel(mesh, &outline, &texture, &panel, 0, nullptr), 1);
  CRLight unlit;
  unlit.LHInitialise();
  ASSERT_EQ(loader_->VVSetAmbience(&unlit, &unlit, nullptr, 0), 1);
  Render();
  EXPECT_TRUE(Near(At(D3DVECTOR{-2, 0, 4.5f}), kGreen));
  EXPECT_TRUE(Near(At(D3DVECTOR{-2, 0.5f, 7.5f}), kBlue));
  EXPECT_TRUE(Near(At(D3DVECTOR{-2, 1.4f, 5.8f}), kGreen));
  int picked = 0;
  const Pixel p = Project({-2, 0, 6});
  ASSERT_EQ(loader_->VVGetFirstFrameFromXY(p.x, p.y, &picked), 1);
  EXPECT_EQ(picked, frame);
}

TEST_F(SceneTest, PictureAndPickAgreeWithWorldToScreenForEveryCameraDirection) {
  // Four cubes of four colours around the origin, seen from six units away.
  DefaultAmbience();
  const struct {
    D3DVECTOR at;
    uint32_t colour;
  } cubes[] = {{{1.5f, 0, 1.5f}, kRed}, {{-1.5f, 0, 1.5f}, kGreen}, {{-1.5f, 0, -1.5f}, kBlue},
               {{1.5f, 0, -1.5f}, kYellow}};
  std::vector<int> frames;
  std::vector<CRCompText> textures;
  textures.reserve(std::size(cubes));
  for (const auto& c : cubes) {
    textures.push_back(Loaded(Texture("c" + std::to_string(frames.size()) + ".bmp", c.colour, c.colour)));
    int frame = 0, mesh = 0;
    AddFrame(c.at.x, c.at.y, c.at.z, &frame, &mesh);
    ASSERT_EQ(loader_->VVAddUnitCube(mesh, &textures.back(), 1.0f, nullptr), 1);
    frames.push_back(frame);
  }
  const struct {
    const char* what;
    D3DVECTOR direction, up;
  } views[] = {
      {"straight down", {0, -1, 0}, {0, 0, 1}},
      {"straight down, other roll", {0, -1, 0}, {1, 0, 0}},
      {"straight up", {0, 1, 0}, {0, 0, 1}},
      {"straight up, other roll", {0, 1, 0}, {-1, 0, -1}},
      {"down with a tiny tilt", {0, -1, 0.02f}, {0, 0, 1}},
      {"down with a tiny tilt back", {0, -1, -0.02f}, {0, 0, 1}},
      {"aslant", {0.3f, -1, 0.2f}, {0, 1, 0}},
  };
  for (const auto& v : views) {
    SCOPED_TRACE(v.what);
    const float length = std::sqrt(v.direction.x * v.direction.x + v.direction.y * v.direction.y +
                                   v.direction.z * v.direction.z);
    Look(-6 * v.direction.x / length, -6 * v.direction.y / length, -6 * v.direction.z / length,
         v.direction, v.up);
    Render();
    for (size_t i = 0; i < std::size(cubes); ++i) {
      const Pixel p = Project(cubes[i].at);
      EXPECT_TRUE(Near(At(p), cubes[i].colour)) << i;
      int picked = -1;
      ASSERT_EQ(loader_->VVGetFirstFrameFromXY(p.x, p.y, &picked), 1) << i;
      EXPECT_EQ(picked, frames[i]) << i;
    }
  }
}

}  // namespace
}  // namespace scenetest
