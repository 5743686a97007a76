// The 3DS conversion of the shape page: a real model through import3ds_rpc.dll, plug-ins that
// lack an entry or generation, and no plug-in left loaded afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "conversion.h"
#include "corekit/ravbuilder.h"
#include "fakemaster.h"
#include "platform/ui/harness.h"

using namespace platform::ui;
using namespace testsupport;
using glyphsmith::ChosenShape;
using glyphsmith::RCRunConversion;

namespace {

const std::string kModel = "/usr/share/assimp/models/3DS/RotatingCube.3DS";

bool Loaded(const std::string& plugin) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(plugin) != std::string::npos) return true;
  return false;
}

class Conversion : public ::testing::Test {
 protected:
  void SetUp() override {
    OffscreenApplication();
    setenv("GLYPHTEST_CALLS", (folder / "calls").c_str(), 1);
  }
  TempFolder folder;
  TestSeams seams;
};

TEST_F(Conversion, AChosen3DSBecomesARavFile) {
  if (!std::filesystem::exists(kModel)) GTEST_SKIP() << kModel << " is not installed";
  const std::string source = folder / "cube.3ds";
  std::filesystem::copy_file(kModel, source);

  seams.prompter.Answer(IDNO);
  EXPECT_EQ(ChosenShape(nullptr, source), source) << "No keeps the .3ds";
  EXPECT_FALSE(Exists(folder / "cube.rav"));

  seams.prompter.Answer(IDYES);
  const std::string shape = ChosenShape(nullptr, source);
  EXPECT_EQ(shape, folder / "cube.rav");
  CRAVBuilder mesh;
  mesh.VBInitialise();
  ASSERT_EQ(mesh.VBLoadFrom3DFile(shape.c_str()), 1) << "corekit reads the converted mesh";
  CRAVBaseTriangle* face = nullptr;
  EXPECT_EQ(mesh.VBGetFirstTriangle(&face), 1);
  EXPECT_FALSE(Loaded("import3ds_rpc.dll"));

  // A .rav that exists already is replaced only when the user agrees.
  WriteAll(shape, "mine");
  seams.prompter.answers = {IDYES, IDNO};
  EXPECT_EQ(ChosenShape(nullptr, source), source);
  EXPECT_EQ(ReadAll(shape), "mine");
}

TEST_F(Conversion, PluginsThatCannotConvertFail) {
  std::string source = folder / "a.3ds", destination = folder / "a.rav";
  // Thirteen entries: freed again, nothing called.
  EXPECT_EQ(RCRunConversion(source, destination, nullptr, "glyphtest_partial_rpc.dll"), 0);
  EXPECT_FALSE(Exists(folder / "calls"));
  EXPECT_FALSE(Loaded("glyphtest_partial_rpc.dll"));

  // No generation: the message, no conversion, the plug-in terminated and freed.
  EXPECT_EQ(RCRunConversion(source, destination, nullptr, "glyphtest_nogenerate_rpc.dll"), 0);
  ASSERT_FALSE(seams.prompter.shown.empty());
  EXPECT_EQ(seams.prompter.shown.back().text, "There is no separate generation option");
  EXPECT_EQ(seams.prompter.shown.back().title, "RAV generation");
  EXPECT_EQ(ReadAll(folder / "calls"), "1 3 4 9 11 2 ");
  EXPECT_FALSE(Loaded("glyphtest_nogenerate_rpc.dll"));

  // Names the contract cannot carry: refused before anything is loaded.
  std::remove((folder / "calls").c_str());
  std::string longName = folder / (std::string(260, 'n') + ".3ds");
  EXPECT_EQ(RCRunConversion(longName, destination, nullptr, "glyphtest_nogenerate_rpc.dll"), 0);
  EXPECT_FALSE(Exists(folder / "calls"));

  // A missing plug-in: the page's own failure message.
  EXPECT_EQ(RCRunConversion(source, destination, nullptr, "absent_rpc.dll"), 0);
  seams.prompter.answers = {IDYES};
  EXPECT_EQ(ChosenShape(nullptr, source), source);
  EXPECT_EQ(seams.prompter.shown.back().text, "Unable to convert 3DS file to Talvo RAV format");
}

}  // namespace
