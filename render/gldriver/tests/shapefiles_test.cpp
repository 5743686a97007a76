// Shape and model files put into mesh builders through the loader, rendered and read back.
#include <fstream>
#include <iterator>

#include "scenetest.h"
#include "shapefixtures.h"

namespace scenetest {
namespace {

class ShapeFiles : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    CRLight unlit;
    unlit.LHInitialise();
    ASSERT_EQ(loader_->VVSetAmbience(&unlit, &unlit, nullptr, 0), 1);
    red_ = Texture("red.bmp", kRed, kRed);
    green_ = Texture("green.bmp", kGreen, kGreen);
    blue_ = Texture("blue.bmp", kBlue, kBlue);
  }

  std::string Path(const std::string& name) const { return dir_.Path() + "/" + name; }
  std::string WriteText(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
    return Path(name);
  }

  std::string WriteShape(const std::string& name, float depth, const std::string& wrap,
                         const std::string& front, const std::string& back) {
    EXPECT_TRUE(shapefixtures::WriteShape(Path(name), depth, wrap, front, back));
    return Path(name);
  }
  std::string WriteModel(const std::string& name) {
    EXPECT_TRUE(shapefixtures::WriteModel(Path(name), red_, Path("missing.bmp")));
    return Path(name);
  }

  int Add(int mesh, const std::string& file, float scale, CRCompText* texture = nullptr) {
    std::vector<char> name(file.begin(), file.end());
    name.push_back('\0');
    return loader_->VVAddFileToMesh(mesh, name.data(), scale, nullptr, texture);
  }

  int Picked(D3DVECTOR world) {
    const Pixel p = Project(world);
    int frame = 0;
    return loader_->VVGetFirstFrameFromXY(p.x, p.y, &frame) ? frame : 0;
  }

  std::string red_, green_, blue_;
};

TEST_F(ShapeFiles, AGeneratedShapeShowsItsThreeSurfacesMirroredInX) {
  int frame = 0, mesh = 0;
  AddFrame(0, 0, 8, &frame, &mesh);
  // Scale 4 over the outline's height 4: the shape keeps its size, mirrored to x -2 to 0.
  // The wrap's s runs from 1 at the seed plane to 0 at the last plane: right half, then left.
  const std::string wrap = Texture("wrap.bmp", kYellow, kBlue);
  ASSERT_EQ(Add(mesh, WriteShape("box.rsf", 2, wrap, red_, green_), 4.0f), 1);
  Render();
  EXPECT_TRUE(Near(At(D3DVECTOR{-1, 0, 8}), kGreen));  // the seed plane faces the camera
  EXPECT_TRUE(Near(At(D3DVECTOR{-1.8f, 1.8f, 8}), kGreen));
  EXPECT_TRUE(Near(At(D3DVECTOR{1, 0, 8}), kClear));  // not on the unmirrored side
  EXPECT_TRUE(Near(At(D3DVECTOR{-2.3f, 0, 8}), kClear));
  EXPECT_EQ(Picked({-1, 0, 8}), frame);
  EXPECT_EQ(Picked({1, 0, 8}), 0);

  Look(-8, 0, 9, {1, 0, 0});  // from the side: the wrap
  Render();
  EXPECT_TRUE(Near(At(D3DVECTOR{-2, 0, 8.5f}), kBlue));
  EXPECT_TRUE(Near(At(D3DVECTOR{-2, 0, 9.5f}), kYellow));
  Look(-1, 0, 16, {0, 0, -1});  // from behind: the last generated plane
  Render();
  EXPECT_TRUE(Near(At(D3DVECTOR{-1, 0, 10}), kRed));
}

TEST_F(ShapeFiles, AFlatShapeHasItsTwoEndPlanesFacingAway) {
  int frame = 0, mesh = 0;
  AddFrame(0, 0, 8, &frame, &mesh);
  // No instructions: no wrap, both ends at the seed plane, wound opposite ways. A scale of 2
  // halves it.
  ASSERT_EQ(Add(mesh, WriteShape("flat.RSF", 0, blue_, red_, green_), 2.0f), 1);
  Render();
  EXPECT_TRUE(Near(At(D3DVECTOR{-0.5f, 0.8f, 8}), kGreen));
  EXPECT_TRUE(Near(At(D3DVECTOR{-0.5f, 1.2f, 8}), kClear));
  Look(-0.5f, 0, 16, {0, 0, -1});
  Render();
  EXPECT_TRUE(Near(At(D3DVECTOR{-0.5f, 0.8f, 8}), kRed));
}

TEST_F(ShapeFiles, AShapeWithoutAWrapPathHasOnlyItsEnds) {
  int frame = 0, mesh = 0;
  AddFrame(0, 0, 8, &frame, &mesh);
  ASSERT_EQ(Add(mesh, WriteShape("ends.rsf", 2, "", red_, green_), 4.0f), 1);
  Look(-8, 0, 9, {1, 0, 0});
  Render();
  EXPECT_TRUE(Near(At(D3DVECTOR{-2, 0, 9}), kClear));
}

TEST_F(ShapeFiles, ARavModelIsScaledColouredAndPicked) {
  int frame = 0, mesh = 0;
  AddFrame(0, -1, 10, &frame, &mesh);
  // Scale 4 over the largest extent 2: twice the size.
  CRCompText parameterised;
  parameterised.CTInitialise();
  parameterised.CTSetSource(blue_.c_str());
  ASSERT_EQ(Add(mesh, WriteModel("model.rav"), 4.0f, &parameterised), 1);
  Render();
  EXPECT_TRUE(Near(At(D3DVECTOR{1, 0, 10}), kRed));
  EXPECT_TRUE(Near(At(D3DVECTOR{1.9f, 0.9f, 10}), kRed));
  EXPECT_TRUE(Near(At(D3DVECTOR{3, 0, 10}), kGreen));  // missing texture: its own colour
  EXPECT_TRUE(Near(At(D3DVECTOR{1, -1, 9}), kBlue));   // flat, in place, parameterised
  EXPECT_TRUE(Near(At(D3DVECTOR{-1, 0, 10}), kClear));
  EXPECT_TRUE(Near(At(D3DVECTOR{1, 1.3f, 10}), kClear));
  EXPECT_EQ(Picked({3, 0, 10}), frame);

  // Scale 0 keeps the model's own size.
  int small = 0, smallMesh = 0;
  AddFrame(-3, -1, 10, &small, &smallMesh);
  ASSERT_EQ(Add(smallMesh, Path("model.rav"), 0.0f), 1);
  Render();
  EXPECT_TRUE(Near(At(D3DVECTOR{-2.5f, -0.5f, 10}), kRed));
  EXPECT_TRUE(Near(At(D3DVECTOR{-2.5f, 0.3f, 10}), kClear));
  EXPECT_EQ(Picked({-2.5f, -0.5f, 10}), small);
}

TEST_F(ShapeFiles, FilesThatCannotBeBuiltFail) {
  int frame = 0, mesh = 0;
  AddFrame(0, 0, 8, &frame, &mesh);
  const std::string model = WriteModel("good.rav");
  std::ifstream in(model, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string cases[] = {
      WriteText("model.3ds", text),               // another ending
      WriteText("broken.rav", "[TG]\r\n[VAX]"),   // cut short
      WriteText("broken.rsf", "not a shape\r\n"),
      WriteText("empty.rav", ""),
      Path("missing.rsf"),
      WriteShape("bare.rsf", 2, "", "", ""),      // no surface at all
  };
  for (const std::string& file : cases) EXPECT_EQ(Add(mesh, file, 1.0f), 0) << file;
  EXPECT_EQ(Add(99999, model, 1.0f), 0);  // no such mesh builder
  EXPECT_EQ(Add(mesh, model, 1.0f), 1);
}

}  // namespace
}  // namespace scenetest
