// The DirectX converter on the sample models that CI installs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "importx_rpc/convertx.h"
#include "importx_rpc/xmodel.h"
#include "rpccommon/sourcefile.h"
#include "rpctest.h"

namespace {

struct Sample {
  const char* file;
  size_t triangles;  // the Faces of `assimp info FILE -ptv`
};

// GoogleTest finds this overload through the parameter's type and prints the file name in its
// messages instead of the struct's raw bytes.
void PrintTo(const Sample& s, std::ostream* out) { *out << s.file; }

class XSamples : public ScratchFolder, public ::testing::WithParamInterface<Sample> {};

TEST_P(XSamples, GiveAssimpsFaceCount) {
  const std::string source = kModels + "/X/" + GetParam().file;
  // The samples are installed separately, so a machine without them skips the test rather than
  // failing it.
  if (!std::filesystem::exists(source)) GTEST_SKIP() << source << " is not installed";
  RecordingReporter reporter;
  // An assertion, because the next line reads the file that this call writes.
  ASSERT_EQ(ConvertXToRAV(Path("out.rav").c_str(), source.c_str(), reporter), 1);
  EXPECT_EQ(LoadedMesh(Path("out.rav")).faces.size(), GetParam().triangles);
}

INSTANTIATE_TEST_SUITE_P(
    Models, XSamples,
    ::testing::Values(Sample{"test_cube_text.x", 12}, Sample{"test_cube_binary.x", 12},
                      Sample{"test_cube_compressed.x", 12}, Sample{"test.x", 12},
                      Sample{"kwxport_test_cubewithvcolors.x", 12}, Sample{"anim_test.x", 840},
                      Sample{"fromtruespace_bin32.x", 6656}, Sample{"BCN_Epileptic.X", 5126},
                      Sample{"Testwuson.X", 3732}),
    [](const auto& info) {
      // GoogleTest takes only letters, digits and underscores in a parameter's name and wants each
      // name unique: "test.x" becomes "test_x". Two samples that differ only in punctuation would
      // clash.
      std::string name = info.param.file;
      // The cast matters because isalnum is undefined for negative values, which a plain char can
      // hold.
      for (char& c : name) if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// The three encodings of one cube read as the same faces.
TEST(XEncodings, TextBinaryAndCompressedCubesAgree) {
  std::vector<XModel> models;
  for (const char* file : {"test_cube_text.x", "test_cube_binary.x", "test_cube_compressed.x"}) {
    const std::string path = kModels + "/X/" + file;
    if (!std::filesystem::exists(path)) GTEST_SKIP();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(RPCReadSourceFile(path.c_str(), bytes));
    // The model is added first and then filled in place through back().
    models.emplace_back();
    ASSERT_TRUE(ReadXModel(bytes.data(), bytes.size(), models.back())) << file;
  }
  // models[0], the text cube, is the reference. Corners and texture names must match exactly.
  for (const XModel& m : models) {
    ASSERT_EQ(m.faces.size(), models[0].faces.size());
    ASSERT_EQ(m.corners, models[0].corners);
    for (size_t i = 0; i < m.positions.size(); ++i) {
      // EXPECT_FLOAT_EQ allows four units in the last place, which leaves room for the rounding of
      // decimal text.
      EXPECT_FLOAT_EQ(m.positions[i].x, models[0].positions[i].x);
      EXPECT_FLOAT_EQ(m.positions[i].y, models[0].positions[i].y);
      EXPECT_FLOAT_EQ(m.positions[i].z, models[0].positions[i].z);
      EXPECT_FLOAT_EQ(m.uv[i][0], models[0].uv[i][0]);
    }
    EXPECT_EQ(m.textures, models[0].textures);
  }
}

TEST(XEncodings, TheEmptySampleFails) {
  const std::string path = kModels + "/invalid/empty.x";
  if (!std::filesystem::exists(path)) GTEST_SKIP();
  RecordingReporter reporter;
  EXPECT_EQ(ConvertXToRAV("/nonexistent/out.rav", path.c_str(), reporter), 0);
}

}  // namespace
