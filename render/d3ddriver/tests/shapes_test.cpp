// Shape (.rsf) and model (.rav) files in both drivers, and this driver's way with a shape's
// textures: loaded front, back and wrap first, an animated surface showing its first frame.
#include <vector>

#include "dxstate.h"
#include "dxtest.h"
#include "shapefixtures.h"

namespace dxtest {
namespace {

int AddFile(Driver& d, int mesh, const std::string& file, float scale,
            CRCompText* texture = nullptr) {
  std::vector<char> name(file.begin(), file.end());
  name.push_back('\0');
  return d->VVAddFileToMesh(mesh, name.data(), scale, nullptr, texture);
}

TEST(Compare, AShapeAndAModelShowAlikeInBothDrivers) {
  struct Probe {
    D3DVECTOR eye, direction, at;
    uint32_t colour;
  };
  const D3DVECTOR front{0, 0, 0}, side{-8, 0, 9}, behind{-1, 0, 16}, model{10, 0, 0};
  const Probe probes[] = {
      // The box: outline 2 x 4 scaled to height 4, mirrored to x -2 to 0, extruded from z = 8
      // to 10; the seed plane (the back texture) faces the camera.
      {front, {0, 0, 1}, {-1, 0, 8}, kGreen},
      {front, {0, 0, 1}, {-1.8f, 1.8f, 8}, kGreen},
      {front, {0, 0, 1}, {1, 0, 8}, kClear},
      {side, {1, 0, 0}, {-2, 0, 8.5f}, kBlue},  // the wrap: s runs 1 to 0 from seed to end
      {side, {1, 0, 0}, {-2, 0, 9.5f}, kYellow},
      {behind, {0, 0, -1}, {-1, 0, 10}, kRed},  // the last plane (the front texture)
      // The model at (10, -1, 10), scaled twice: red, green where its texture is missing, and
      // its floor in the parameterised texture.
      {model, {0, 0, 1}, {11, 0, 10}, kRed},
      {model, {0, 0, 1}, {13, 0, 10}, kGreen},
      {model, {0, 0, 1}, {11, -1, 9}, kBlue},
      {model, {0, 0, 1}, {9, 0, 10}, kClear},
  };
  for (const char* file : {static_cast<const char*>(nullptr), "gldriver.dll"}) {
    SCOPED_TRACE(file ? file : "d3ddriver");
    Driver d(file);
    ASSERT_TRUE(d.Open());
    d.Unlit();
    const std::string red = d.Texture("red.bmp", kRed, kRed);
    const std::string green = d.Texture("green.bmp", kGreen, kGreen);
    const std::string wrap = d.Texture("wrap.bmp", kYellow, kBlue);
    const std::string box = d.dir.Path() + "/box.rsf", rav = d.dir.Path() + "/model.rav";
    ASSERT_TRUE(shapefixtures::WriteShape(box, 2, wrap, red, green));
    ASSERT_TRUE(shapefixtures::WriteModel(rav, red, d.dir.Path() + "/missing.bmp"));
    int mesh = -1;
    d.AddFrame(0, 0, 8, &mesh);
    ASSERT_EQ(AddFile(d, mesh, box, 4.0f), 1) << d.Comment();
    d.AddFrame(10, -1, 10, &mesh);
    CRCompText parameterised;
    parameterised.CTInitialise();
    parameterised.CTSetSource(d.Texture("blue.bmp", kBlue, kBlue).c_str());
    ASSERT_EQ(AddFile(d, mesh, rav, 4.0f, &parameterised), 1);
    for (const Probe& p : probes) {
      d.Look(p.eye.x, p.eye.y, p.eye.z, p.direction);
      ASSERT_EQ(d.Render(), 1);
      EXPECT_TRUE(Near(d.At(p.at), p.colour)) << p.at.x << " " << p.at.y << " " << p.at.z;
    }
  }
}

class ShapeTextures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(d.Open());
    d.Unlit();
  }
  int Frame(float z) {
    int mesh = -1;
    d.AddFrame(0, 0, z, &mesh);
    return mesh;
  }
  Driver d;
};

TEST_F(ShapeTextures, FrontBackAndWrapAreLoadedInThisOrderBeforeAnythingIsBuilt) {
  const std::string red = d.Texture("red.bmp", kRed, kRed);
  const std::string green = d.Texture("green.bmp", kGreen, kGreen);
  const std::string blue = d.Texture("blue.bmp", kBlue, kBlue);
  const std::string box = d.dir.Path() + "/box.rsf";
  ASSERT_TRUE(shapefixtures::WriteShape(box, 2, blue, red, green));
  const int mesh = Frame(8);
  ASSERT_EQ(AddFile(d, mesh, box, 4.0f), 1);
  EXPECT_EQ(StoredTextures(), (std::vector<std::string>{red, green, blue}));

  // A front texture that cannot be loaded fails the shape before any surface is built; with a
  // fail-safe texture the front shows that instead.
  const std::string gone = d.dir.Path() + "/gone.rsf";
  ASSERT_TRUE(shapefixtures::WriteShape(gone, 2, blue, d.dir.Path() + "/missing.bmp", green));
  const int failing = Frame(20);
  EXPECT_EQ(AddFile(d, failing, gone, 4.0f), 0);
  IDirect3DRMMeshBuilder* builder = nullptr;
  ASSERT_TRUE(DXGetMeshBuilder(failing, &builder));
  EXPECT_EQ(builder->GetFaceCount(), 0);
  CRCompText failSafe = d.Loaded(d.Texture("safe.bmp", kYellow, kYellow));
  ASSERT_EQ(d->VVSetFailSafeTexture(&failSafe), 1);
  ASSERT_EQ(AddFile(d, failing, gone, 4.0f), 1);
  d.Look(-1, 0, 30, {0, 0, -1});
  ASSERT_EQ(d.Render(), 1);
  EXPECT_TRUE(Near(d.At(D3DVECTOR{-1, 0, 22}), kYellow));

  // Other files fail at once.
  const std::string bare = d.dir.Path() + "/bare.rsf";
  ASSERT_TRUE(shapefixtures::WriteShape(bare, 2, "", "", ""));
  const int other = Frame(40);
  for (const std::string& file : {d.dir.Path() + "/box.3ds", d.dir.Path() + "/missing.rsf", bare})
    EXPECT_EQ(AddFile(d, other, file, 1.0f), 0) << file;
  EXPECT_EQ(AddFile(d, 99999, box, 1.0f), 0);
}

TEST_F(ShapeTextures, AnAnimatedSurfaceShowsItsAnimationsFramesFromTheFirst) {
  const std::string red = d.Texture("red.bmp", kRed, kRed);
  const std::string green = d.Texture("green.bmp", kGreen, kGreen);
  const std::string text = red + "|1\n" + green + "|1\n";
  const std::string list = d.dir.Write("front.anb", std::vector<uint8_t>(text.begin(), text.end()));
  const std::string box = d.dir.Path() + "/box.rsf";
  ASSERT_TRUE(shapefixtures::WriteShape(box, 2, "", list, green));
  ASSERT_EQ(AddFile(d, Frame(8), box, 4.0f), 1);
  d.Look(-1, 0, 16, {0, 0, -1});
  std::vector<uint32_t> seen;
  for (int tick = 0; tick < 4; ++tick) {
    if (tick) ASSERT_EQ(d->VVAnimationClick(), 1);
    ASSERT_EQ(d.Render(), 1);
    seen.push_back(d.At(D3DVECTOR{-1, 0, 10}));
  }
  const uint32_t want[] = {kRed, kRed, kGreen, kRed};
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_TRUE(Near(seen[i], want[i])) << "tick " << i;
}

}  // namespace
}  // namespace dxtest
