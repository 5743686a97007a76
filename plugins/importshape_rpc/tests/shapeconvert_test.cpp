// The shape-file converter on shapes made and saved here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "corekit/vgen.h"
#include "importshape_rpc/shapeconvert.h"
#include "rpctest.h"

namespace {

struct Textures {
  const char* wrap = "";
  const char* front = "";
  const char* back = "";
};

class ShapeConvert : public ScratchFolder {
 protected:
  // A 2 x 1 rectangle seed (4 vertices) extruded `steps` times, saved as shape.rsf.
  std::string SaveShape(Textures t, int steps = 2, const char* name = "shape.rsf") {
    CRVGen shape;
    shape.RVInitialise();
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {2.0f, 0.0f}, {2.0f, 1.0f}, {0.0f, 1.0f}}) {
      D3DVECTOR p = {x, y, 0};
      EXPECT_EQ(shape.RVAddSeedVertex(&p), 1);
    }
    D3DVECTOR none = {0, 0, 0};
    for (int i = 0; i < steps; ++i) shape.RVAddInstruction(RVI_EXTRUDE, &none, 1.0f);
    shape.RVSetWrapSurfaceTexture(t.wrap);
    shape.RVSetFrontPlaneTexture(t.front);
    shape.RVSetBackPlaneTexture(t.back);
    EXPECT_EQ(shape.RVSave(Path(name).c_str()), 1);
    return Path(name);
  }
  int Convert(const std::string& source, const std::string& destination = "out.rav") {
    return ConvertShapeToRAV(Path(destination).c_str(), source.c_str(), reporter);
  }
  RecordingReporter reporter;
};

TEST_F(ShapeConvert, WrapOnlyGivesTwoTrianglesPerCellScaledAndMirrored) {
  ASSERT_EQ(Convert(SaveShape({.wrap = "wall.bmp"})), 1);
  LoadedMesh out(Path("out.rav"));
  EXPECT_EQ(out.faces.size(), 2u * 4 * 2);  // 2 x nv x ni
  // The seed is 2 wide and 1 tall: scaled to width 1, then mirrored, so x runs from -1 to 0.
  float minX = 1e9f, maxX = -1e9f;
  for (CRAVBaseTriangle* t : out.faces) {
    for (const D3DVECTOR& v : t->vertex) {
      minX = std::min(minX, v.x);
      maxX = std::max(maxX, v.x);
    }
    char source[RU_MAX_PATH + 1];
    t->surface->CTGetSource(source);
    EXPECT_STREQ(source, "wall.bmp");
  }
  EXPECT_FLOAT_EQ(minX, -1.0f);
  EXPECT_FLOAT_EQ(maxX, 0.0f);
  EXPECT_TRUE(reporter.messages.empty());
}

TEST_F(ShapeConvert, EndCapsFollowTheSeedTessellation) {
  ASSERT_EQ(Convert(SaveShape({.front = "front.bmp", .back = "back.bmp"})), 1);
  LoadedMesh out(Path("out.rav"));
  ASSERT_EQ(out.faces.size(), 4u);  // two triangles at each end
  // The caps face opposite ways.
  EXPECT_LT(out.faces[0]->normal.z * out.faces[2]->normal.z, 0.0f);
  // Without extrusion steps the wrap gives nothing, and the caps still come.
  ASSERT_EQ(Convert(SaveShape({.wrap = "wall.bmp", .front = "front.bmp"}, 0, "flat.rsf")), 1);
  EXPECT_EQ(LoadedMesh(Path("out.rav")).faces.size(), 2u);
}

TEST_F(ShapeConvert, NoTexturedSurfaceGivesAnEmptyMeshFile) {
  Write("out.rav", "old mesh");
  ASSERT_EQ(Convert(SaveShape({})), 1);
  EXPECT_EQ(ReadFile(Path("out.rav")), "");
}

TEST_F(ShapeConvert, ChecksOnlyTheSourceEnding) {
  const std::string shape = SaveShape({.wrap = "wall.bmp"}, 1, "SHAPE.RSF");
  EXPECT_EQ(Convert(shape, "out.mesh"), 1);
  EXPECT_TRUE(std::filesystem::exists(Path("out.mesh.rav")));  // the builder adds the ending
  std::filesystem::copy_file(shape, Path("shape.txt"));
  EXPECT_EQ(Convert(Path("shape.txt")), 0);
  EXPECT_EQ(Convert(Path("missing.rsf")), 0);
  Write("broken.rsf", "[VGEN]\r\nnothing else");
  EXPECT_EQ(Convert(Path("broken.rsf")), 0);
  EXPECT_FALSE(std::filesystem::exists(Path("out.rav")));
}

}  // namespace
