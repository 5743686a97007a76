// The DirectX converter on small files made here: fans, colours, frames, textures, encodings,
// progress and broken files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "importx_rpc/convertx.h"
#include "importx_rpc/xmodel.h"
#include "rpctest.h"

namespace {

// A text file of one mesh (in a frame moved by (10, 20, 30)) with the given faces and materials.
std::string TextFile(const std::string& faces, const std::string& materials = "", const std::string& extra = "") {
  return "xof 0303txt 0032\n"
         "template Mesh { <3D82AB44-62DA-11cf-AB39-0020AF71E433> DWORD nVertices; array Vector vertices[nVertices]; [...] }\n"
         "Frame Root {\n"
         " FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,20,30,1;; }\n"
         " Mesh quad {\n"
         "  4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;\n" +
         faces + materials + extra + " }\n}\n";
}

const char* kQuad = "  1; 4;0,1,2,3;;\n";

std::string Material(const std::string& rgba, const std::string& texture = "") {
  std::string m = "  Material { " + rgba + ";; 1.0; 0;0;0;; 0;0;0;;";
  if (!texture.empty()) m += " TextureFilename { \"" + texture + "\"; }";
  return m + " }\n";
}

std::string MaterialList(const std::string& indexes, const std::vector<std::string>& materials) {
  std::string s = "  MeshMaterialList { " + std::to_string(materials.size()) + "; " + indexes + ";;\n";
  for (const std::string& m : materials) s += "  " + m;
  return s + "  }\n";
}

const char* kCoords = "  MeshTextureCoords { 4; 0.0;0.0;, 1.0;0.0;, 1.0;1.0;, 0.0;1.0;; }\n";

// A 2 x 1 BMP of 24 bits: a red and a blue pixel.
std::string TinyBMP() {
  std::string b = "BM";
  auto u32 = [&](uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); };
  u32(62); u32(0); u32(54);
  u32(40); u32(2); u32(1); u16(1); u16(24); u32(0); u32(8); u32(0); u32(0); u32(0); u32(0);
  b += std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);  // BGR red, BGR blue, padding
  return b;
}

class ConvertX : public ScratchFolder {
 protected:
  int Convert(const std::string& bytes, RecordingReporter& reporter) {
    return ConvertXToRAV(Path("out.rav").c_str(), Write("in.x", bytes).c_str(), reporter);
  }
  RecordingReporter reporter;
};

TEST_F(ConvertX, TurnsAQuadIntoAFanInAMovedFrame) {
  ASSERT_EQ(Convert(TextFile(kQuad, MaterialList("1;0", {Material("1.0;0.0;0.0;1.0")})), reporter), 1);
  LoadedMesh out(Path("out.rav"));
  ASSERT_EQ(out.faces.size(), 2u);
  // (3, 2, 1) and (3, 1, 0).
  const int ids[2][3] = {{3, 2, 1}, {3, 1, 0}};
  for (int f = 0; f < 2; ++f)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(out.faces[f]->vertexId[k], ids[f][k]) << f << k;
  EXPECT_EQ(out.faces[0]->vertex[RAV_A].x, 10.0f);  // vertex 3 = (0, 1, 0) moved by the frame
  EXPECT_EQ(out.faces[0]->vertex[RAV_A].y, 21.0f);
  EXPECT_EQ(out.faces[0]->vertex[RAV_A].z, 30.0f);
  EXPECT_EQ(out.faces[0]->colour, 255);  // red in the low byte
  EXPECT_EQ(reporter.captions, std::vector<std::string>{"Conversion Progress..."});
  const std::vector<std::string> texts = {"Setting up environment...", "Reading from .x file...",
                                          "Conversion... (may take some minutes)", "Saving to RAV file..."};
  EXPECT_EQ(reporter.texts, texts);
}

// A cube of side 2 about the origin in a frame of the given transform; its quads wound as
// exporters write them (seen from outside clockwise, the cross product of the first two edges
// pointing out).
std::string CubeFile(const std::string& frameMatrix) {
  return "xof 0303txt 0032\n"
         "Frame Root {\n"
         " FrameTransformMatrix { " + frameMatrix + ";; }\n"
         " Mesh cube {\n"
         "  8; -1;-1;-1;, 1;-1;-1;, 1;1;-1;, -1;1;-1;, -1;-1;1;, 1;-1;1;, 1;1;1;, -1;1;1;;\n"
         "  6; 4;0,3,2,1;, 4;4,5,6,7;, 4;0,1,5,4;, 4;3,7,6,2;, 4;0,4,7,3;, 4;1,2,6,5;;\n"
         " }\n}\n";
}

// Every triangle of a converted closed mesh about the origin faces the way the 3D Studio path
// turns its faces (a proper turn of the axes, then the corners reversed): the cross product of
// its first two edges points in, towards the centre. A frame that mirrors the mesh (as exporters
// that turn z-up models write) must not turn the mesh inside out.
TEST_F(ConvertX, ACubeFacesOutwardAsThe3DSPathsDoWhateverItsFrame) {
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"identity", CubeFile("1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1")},
      {"y and z swapped", CubeFile("1,0,0,0, 0,0,1,0, 0,1,0,0, 0,0,0,1")},
      {"x mirrored and turned", CubeFile("0,0,-1,0, 0,1,0,0, -1,0,0,0, 0,0,0,1")},
      {"assimp's cube", ReadFile(kModels + "/X/test_cube_text.x")},
  };
  for (const auto& c : cases) {
    if (c.file.empty()) continue;  // the sample is not installed
    ASSERT_EQ(Convert(c.file, reporter), 1) << c.name;
    LoadedMesh out(Path("out.rav"));
    ASSERT_EQ(out.faces.size(), 12u) << c.name;
    for (const CRAVBaseTriangle* t : out.faces) {
      const D3DVECTOR& a = t->vertex[RAV_A];
      const D3DVECTOR& b = t->vertex[RAV_B];
      const D3DVECTOR& d = t->vertex[RAV_C];
      const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {d.x - a.x, d.y - a.y, d.z - a.z};
      const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      const double middle[3] = {(a.x + b.x + d.x) / 3, (a.y + b.y + d.y) / 3, (a.z + b.z + d.z) / 3};
      EXPECT_LT(n[0] * middle[0] + n[1] * middle[1] + n[2] * middle[2], 0) << c.name;
    }
  }
}

TEST_F(ConvertX, SkipsFacesOfFewerThanThreeCorners) {
  ASSERT_EQ(Convert(TextFile("  3; 2;0,1;, 1;3;, 3;0,1,2;;\n"), reporter), 1);
  EXPECT_EQ(LoadedMesh(Path("out.rav")).faces.size(), 1u);
}

TEST_F(ConvertX, SavesTheFirstTextureBesideTheSourceOnce) {
  Write("wood.bmp", TinyBMP());
  Write("in_0.bmp", "taken");
  const std::string faces = "  2; 3;0,1,2;, 3;0,2,3;;\n";
  const auto materials = MaterialList("2;0,1", {Material("1;1;1;1", "wood.bmp"), Material("1;1;1;1", "stone.bmp")});
  ASSERT_EQ(Convert(TextFile(faces, materials, kCoords), reporter), 1);
  // n = 0 is taken, so the texture went to n = 1: 24 bits, the picture's own 2 x 1 pixels.
  const std::string saved = Path("in_1.bmp");
  const std::string bmp = ReadFile(saved);
  ASSERT_EQ(bmp.size(), 62u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(bmp[28], 24);
  EXPECT_EQ(bmp.substr(54), std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8));
  EXPECT_FALSE(std::filesystem::exists(Path("in_2.bmp")));
  LoadedMesh out(Path("out.rav"));
  ASSERT_EQ(out.faces.size(), 2u);
  for (CRAVBaseTriangle* t : out.faces) {
    char source[RU_MAX_PATH + 1];
    t->surface->CTGetSource(source);
    EXPECT_EQ(source, saved);  // both faces, although the second names another picture
  }
  EXPECT_EQ(out.faces[0]->texture[RAV_B].x, 1.0f);  // corner B is vertex 1: (1, 0)
}

// What a conversion writes, byte for byte, against a file the converter wrote before: textured
// and plain faces in turn, a quad, a pentagon and three colours. The saved texture's folder, the
// scratch folder, is taken out of the texture's segment before comparing.
TEST_F(ConvertX, WritesTheStoredReferenceByteForByte) {
  Write("wood.bmp", TinyBMP());
  const std::string file =
      "xof 0303txt 0032\n"
      "Frame Root {\n"
      " FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,20,30,1;; }\n"
      " Mesh shape {\n"
      "  5; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;, 0.5;1.5;0.25;;\n"
      "  5; 4;0,1,2,3;, 3;0,1,4;, 5;0,1,2,4,3;, 3;1,2,4;, 3;2,3,4;;\n" +
      MaterialList("5;0,1,0,2,0", {Material("1;1;1;1", "wood.bmp"), Material("1.0;0.0;0.0;1.0"),
                                   Material("0.0;0.5;1.0;0.5")}) +
      "  MeshTextureCoords { 5; 0.0;0.0;, 1.0;0.0;, 1.0;1.0;, 0.0;1.0;, 0.5;0.75;; }\n"
      " }\n}\n";
  ASSERT_EQ(Convert(file, reporter), 1);
  const std::string saved = Path("in_0.bmp");
  std::string out = ReadFile(Path("out.rav"));
  const std::string segment = "[FNM][" + std::to_string(saved.size()) + "]" + saved;
  for (size_t at = out.find(segment); at != std::string::npos; at = out.find(segment, at))
    out.replace(at, segment.size(), "[FNM][*]in_0.bmp");
  const std::string reference = ReadFile(TALVO_TEST_DATA "/shape.rav");
  ASSERT_FALSE(reference.empty());
  EXPECT_TRUE(out == reference);
}

TEST_F(ConvertX, NeverWritesTheTextureThroughALink) {
  Write("wood.bmp", TinyBMP());
  std::filesystem::create_symlink(Path("victim"), Path("in_0.bmp"));
  const auto materials = MaterialList("1;0", {Material("1;1;1;1", "wood.bmp")});
  ASSERT_EQ(Convert(TextFile(kQuad, materials, kCoords), reporter), 1);
  EXPECT_FALSE(std::filesystem::exists(Path("victim")));
  EXPECT_TRUE(std::filesystem::exists(Path("in_1.bmp")));
}

TEST_F(ConvertX, CancelLeavesNothingBehind) {
  Write("wood.bmp", TinyBMP());
  const auto materials = MaterialList("1;0", {Material("1;1;1;1", "wood.bmp")});
  for (int step : {1, 2, 3}) {
    Write("out.rav", "old");
    RecordingReporter cancelling(step);
    EXPECT_EQ(Convert(TextFile(kQuad, materials, kCoords), cancelling), 0) << step;
    EXPECT_EQ(ReadFile(Path("out.rav")), "old") << step;
    EXPECT_FALSE(std::filesystem::exists(Path("in_0.bmp"))) << step;
  }
}

// A binary file of the same quad with 64-bit floats.
std::string BinaryQuad64() {
  std::string b = "xof 0303bin 0064";
  auto u16 = [&](uint16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); };
  auto u32 = [&](uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
  auto name = [&](const std::string& s) { u16(1); u32(static_cast<uint32_t>(s.size())); b += s; };
  auto ints = [&](std::vector<uint32_t> v) { u16(6); u32(static_cast<uint32_t>(v.size())); for (uint32_t x : v) u32(x); };
  name("Mesh");
  u16(0x0A);
  ints({4});
  u16(7);
  u32(12);
  for (double d : {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0, 0.0}) b.append(reinterpret_cast<const char*>(&d), 8);
  ints({1, 4, 0, 1, 2, 3});
  u16(0x0B);
  return b;
}

TEST_F(ConvertX, ReadsBinaryFilesWith64BitFloats) {
  XModel model;
  const std::string bytes = BinaryQuad64();
  ASSERT_TRUE(ReadXModel(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), model));
  ASSERT_EQ(model.positions.size(), 4u);
  EXPECT_EQ(model.positions[2].x, 1.0f);
  EXPECT_EQ(model.positions[2].y, 1.0f);
  ASSERT_EQ(model.faces.size(), 1u);
  EXPECT_EQ(model.faces[0].count, 4u);
}

TEST_F(ConvertX, FailsOnBrokenFilesAndLeavesTheDestination) {
  std::string deep = "xof 0303txt 0032\n";
  for (int i = 0; i < 200; ++i) deep += "Frame f {\n";
  std::string compressed;
  const std::string sample = kModels + "/X/test_cube_compressed.x";
  if (std::filesystem::exists(sample)) {
    compressed = ReadFile(sample);
    compressed[17] += 1;  // claims 256 bytes more than its blocks hold
  }
  const std::string binary = BinaryQuad64();
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"no header", "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }"},
      {"another version", "xof 0304txt 0032 Mesh {}"},
      {"a corner beyond the vertices", TextFile("  1; 3;0,1,4;;\n")},
      {"more faces than values", TextFile("  5; 3;0,1,2;;\n")},
      {"more vertices than values", "xof 0303txt 0032 Mesh { 9; 0;0;0;; 1; 3;0,1,2;; }"},
      {"truncated text", TextFile(kQuad).substr(0, 200)},
      {"truncated binary", binary.substr(0, binary.size() - 20)},
      {"nested too deep", deep},
      {"no faces", "xof 0303txt 0032 Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 0;; }"},
      {"a compressed file shorter than it says", compressed},
  };
  for (const auto& [what, bytes] : cases) {
    Write("out.rav", "old");
    EXPECT_EQ(Convert(bytes, reporter), 0) << what;
    EXPECT_EQ(ReadFile(Path("out.rav")), "old") << what;
  }
}

TEST_F(ConvertX, ChecksEndings) {
  Write("in.X", TextFile(kQuad));
  EXPECT_EQ(ConvertXToRAV(Path("out.RAV").c_str(), Path("in.X").c_str(), reporter), 1);
  EXPECT_EQ(ConvertXToRAV(Path("out.obj").c_str(), Path("in.X").c_str(), reporter), 0);
  Write("in.xx", TextFile(kQuad));
  EXPECT_EQ(ConvertXToRAV(Path("out.rav").c_str(), Path("in.xx").c_str(), reporter), 0);
}

}  // namespace
