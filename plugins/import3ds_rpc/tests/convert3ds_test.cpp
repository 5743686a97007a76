// The 3DS converter on the sample models and on small files made here.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chunks.h"
#include "corekit/ravbuilder.h"
#include "import3ds_rpc/convert3ds.h"
#include "import3ds_rpc/model3ds.h"
#include "rpctest.h"

namespace {

class Convert3DS : public ScratchFolder {
 protected:
  // Converts bytes written as a .3ds file into out.rav; the reporter's boxes land in messages.
  int Convert(const std::string& bytes) {
    return Convert3DSToRAV(Path("out.rav").c_str(), Write("in.3ds", bytes).c_str(), reporter);
  }
  RecordingReporter reporter;
};

// One red triangle: (0,1,2) of vertices stored as (x, y, z) = (1,2,3), (4,5,6), (7,8,9).
std::string OneTriangle(uint32_t version = 3) {
  Chunk editor;
  editor.Add(0x3D3E, Version(3))
      .Add(0xAFFF, Material("red", 255, 128, 0))
      .Add(0x4000, Object("tri", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{0, 1, 2}}, "red"));
  return Chunk().Add(0x0002, Version(version)).Add(0x3D3D, editor).File();
}

TEST_F(Convert3DS, ReversesCornersSwapsAxesAndKeepsRedInTheLowByte) {
  ASSERT_EQ(Convert(OneTriangle()), 1);
  LoadedMesh out(Path("out.rav"));
  ASSERT_EQ(out.faces.size(), 1u);
  const CRAVBaseTriangle& t = *out.faces[0];
  // A = vertex 0, B = vertex 2, C = vertex 1, each as (x, z, -y).
  const float expected[3][3] = {{1, 3, -2}, {7, 9, -8}, {4, 6, -5}};
  const int ids[3] = {0, 2, 1};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(t.vertex[k].x, expected[k][0]);
    EXPECT_EQ(t.vertex[k].y, expected[k][1]);
    EXPECT_EQ(t.vertex[k].z, expected[k][2]);
    EXPECT_EQ(t.vertexId[k], ids[k]);
  }
  EXPECT_EQ(t.colour, 255 | 128 << 8);
  EXPECT_TRUE(reporter.messages.empty());
}

TEST_F(Convert3DS, WarnsOnceAboutAVersionAbove3AndReadsOn) {
  ASSERT_EQ(Convert(OneTriangle(4)), 1);
  // A second version chunk (inside the editor chunk) brings no second box.
  Chunk editor;
  editor.Add(0x0002, Version(5)).Add(0x4000, Object("tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
  ASSERT_EQ(Convert(Chunk().Add(0x0002, Version(4)).Add(0x3D3D, editor).File()), 1);
  const std::pair<std::string, std::string> warning = {
      "Warning", "This 3DS file is over version 3 so it may load incorrectly"};
  EXPECT_EQ(reporter.messages, std::vector(2, warning));
}

// A textured object, one of a colour given as floats and one naming an unknown material.
std::string ThreeObjects() {
  Chunk floatColour;  // a diffuse colour given as floats
  floatColour.Add(0xA000, Chunk().Text("blue")).Add(0xA020, Chunk().Add(0x0010, Chunk().F32(0).F32(0).F32(1)));
  Chunk editor;
  editor.Add(0xAFFF, Material("tex", 1, 2, 3, "wood.bmp"))
      .Add(0xAFFF, floatColour)
      .Add(0x4000, Object("a", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, "tex", {{0.5f, 0.25f}}))
      .Add(0x4000, Object("b", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, "blue"))
      .Add(0x4000, Object("c", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, "unknown"));
  return editor.File();
}

TEST_F(Convert3DS, ColoursTexturesAndIdsPerObject) {
  ASSERT_EQ(Convert(ThreeObjects()), 1);
  LoadedMesh out(Path("out.rav"));
  ASSERT_EQ(out.faces.size(), 3u);
  // Textured: corner A is vertex 0 with its coordinates; B and C have none in the file: (0, 0).
  EXPECT_EQ(out.faces[0]->colour, 1 | 2 << 8 | 3 << 16);
  EXPECT_EQ(out.faces[0]->texture[0].x, 0.5f);
  EXPECT_EQ(out.faces[0]->texture[0].y, 0.25f);
  EXPECT_EQ(out.faces[0]->texture[1].x, 0.0f);
  EXPECT_EQ(out.faces[1]->colour, 255 << 16);
  EXPECT_EQ(out.faces[2]->colour, 0xFFFFFF);  // an unknown material gives no colour
  // Ids run on over the objects: object b's vertex 0 is id 3.
  EXPECT_EQ(out.faces[1]->vertexId[0], 3);
  EXPECT_EQ(out.faces[2]->vertexId[1], 8);
}

// What a conversion writes, byte for byte, against a file the converter wrote before.
TEST_F(Convert3DS, WritesTheStoredReferenceByteForByte) {
  ASSERT_EQ(Convert(ThreeObjects()), 1);
  const std::string reference = ReadFile(TALVO_TEST_DATA "/three_objects.rav");
  ASSERT_FALSE(reference.empty());
  EXPECT_TRUE(ReadFile(Path("out.rav")) == reference);
}

TEST_F(Convert3DS, FailsOnBrokenFilesAndLeavesTheDestination) {
  const std::string good = OneTriangle();
  Chunk badCorner;
  badCorner.Add(0x4000, Object("tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 3}}));
  Chunk shortChunk;
  shortChunk.Add(0x4000, Chunk().Text("x")).U16(0x4100).U32(5);
  Chunk deep;  // triangle-mesh chunks nested far deeper than any real file
  for (int i = 0; i < 100; ++i) deep = Chunk().Add(0x4100, deep);
  Chunk noFaces;
  noFaces.Add(0x4000, Object("empty", {{0, 0, 0}}, {}));
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"not a 3DS file", "garbage garbage garbage"},
      {"truncated", good.substr(0, good.size() - 5)},
      {"cut in a header", good.substr(0, 9)},
      {"a face corner beyond its vertices", Chunk().Add(0x3D3D, badCorner).File()},
      {"a chunk under 6 bytes", Chunk().Add(0x3D3D, shortChunk).File()},
      {"nested too deep", Chunk().Add(0x3D3D, Chunk().Add(0x4000, Chunk().Text("deep").Add(0x4100, deep))).File()},
      {"no faces", Chunk().Add(0x3D3D, noFaces).File()},
  };
  for (const auto& [what, bytes] : cases) {
    Write("out.rav", "old");
    EXPECT_EQ(Convert(bytes), 0) << what;
    EXPECT_EQ(ReadFile(Path("out.rav")), "old") << what;
  }
}

TEST_F(Convert3DS, ChecksEndingsAndReportsMissingFiles) {
  Write("in.3DS", OneTriangle());
  EXPECT_EQ(Convert3DSToRAV(Path("OUT.RAV").c_str(), Path("in.3DS").c_str(), reporter), 1);
  EXPECT_EQ(Convert3DSToRAV(Path("out.obj").c_str(), Path("in.3DS").c_str(), reporter), 0);
  EXPECT_TRUE(reporter.messages.empty());
  EXPECT_EQ(Convert3DSToRAV(Path("out.rav").c_str(), Path("gone.3ds").c_str(), reporter), 0);
  Write("other.3ds", Chunk().File(0x1234));
  EXPECT_EQ(Convert3DSToRAV(Path("out.rav").c_str(), Path("other.3ds").c_str(), reporter), 0);
  ASSERT_EQ(reporter.messages.size(), 2u);
  EXPECT_EQ(reporter.messages[0], std::make_pair(std::string("Error"), "Unable to find the file: " + Path("gone.3ds") + "!"));
  EXPECT_EQ(reporter.messages[1],
            std::make_pair(std::string("Error"), "Unable to load PRIMARY chuck from file: " + Path("other.3ds") + "!"));
}

// The sample models: as many triangles as `assimp info FILE -ptv` counts faces.
struct Sample {
  const char* file;
  size_t triangles;
};

void PrintTo(const Sample& s, std::ostream* out) { *out << s.file; }

class Convert3DSSamples : public Convert3DS, public ::testing::WithParamInterface<Sample> {};

TEST_P(Convert3DSSamples, GiveAssimpsFaceCount) {
  const std::string source = kModels + "/3DS/" + GetParam().file;
  if (!std::filesystem::exists(source)) GTEST_SKIP() << source << " is not installed";
  ASSERT_EQ(Convert3DSToRAV(Path("out.rav").c_str(), source.c_str(), reporter), 1);
  EXPECT_EQ(LoadedMesh(Path("out.rav")).faces.size(), GetParam().triangles);
}

INSTANTIATE_TEST_SUITE_P(
    Models, Convert3DSSamples,
    ::testing::Values(Sample{"test1.3ds", 108}, Sample{"fels.3ds", 768}, Sample{"CameraRollAnim.3ds", 12},
                      Sample{"CameraRollAnimWithChildObject.3ds", 24}, Sample{"TargetCameraAnim.3ds", 12},
                      Sample{"RotatingCube.3DS", 12}, Sample{"cube_with_diffuse_texture.3DS", 12},
                      Sample{"cube_with_specular_texture.3DS", 12}, Sample{"cubes_with_alpha.3DS", 60}),
    [](const auto& info) {
      std::string name = info.param.file;
      for (char& c : name) if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST_F(Convert3DS, FailsOnTheEmptySample) {
  const std::string source = kModels + "/invalid/empty.3ds";
  if (!std::filesystem::exists(source)) GTEST_SKIP();
  EXPECT_EQ(Convert3DSToRAV(Path("out.rav").c_str(), source.c_str(), reporter), 0);
  EXPECT_FALSE(std::filesystem::exists(Path("out.rav")));
}

}  // namespace
