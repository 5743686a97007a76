// The polygon-reduction run on a sphere, under a recording progress window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "meshtrim_rpc/reduction.h"
#include "ravshapes.h"
#include "rpctest.h"

namespace {

// Gives each test its own folder with a sphere stored as sphere.rav. before holds the sphere's
// triangle count, the number a reduced mesh has to stay under.
class Reduction : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    Builder sphere;
    AddSphere(sphere, 24, 48, 10.0f);
    sphere.VBGetNumTriangles(&before);
    char name[RU_MAX_PATH + 1];
    source = Path("sphere.rav");
    // VBStore2RAVFile is given a writable buffer here. string::copy adds no terminator, so the
    // next line does.
    source.copy(name, source.size());
    name[source.size()] = '\0';
    ASSERT_EQ(sphere.VBStore2RAVFile(name), 1);
  }
  std::string source;
  int32_t before = 0;
};

TEST_F(Reduction, SavesASphereWithFewerTriangles) {
  RecordingReporter reporter;
  ASSERT_EQ(ReduceRAV(Path("less.rav").c_str(), source.c_str(), reporter), 1);
  LoadedMesh out(Path("less.rav"));
  EXPECT_GT(out.faces.size(), 0u);
  EXPECT_LT(static_cast<int32_t>(out.faces.size()), before);
  // The window is captioned once, and the three texts must come in exactly this order.
  EXPECT_EQ(reporter.captions, std::vector<std::string>{"Converting..."});
  const std::vector<std::string> texts = {"Reading from file...", "Conversion... (may take some minutes)",
                                          "Saving to file..."};
  EXPECT_EQ(reporter.texts, texts);
  ASSERT_FALSE(reporter.positions.empty());
  EXPECT_TRUE(std::all_of(reporter.positions.begin(), reporter.positions.end(),
                          [](int p) { return p >= 0 && p <= 100; }));
  // is_sorted accepts equal neighbours, so the progress may stand still but must not go back.
  EXPECT_TRUE(std::is_sorted(reporter.positions.begin(), reporter.positions.end()));
  EXPECT_TRUE(reporter.messages.empty());
}

TEST_F(Reduction, CancelLeavesTheDestinationUntouched) {
  // The old file is written anew for every step, so each cancelled run is checked against the same
  // content and not against what the run before left.
  for (int step : {1, 2, 500}) {
    Write("less.rav", "old");
    RecordingReporter reporter(step);
    EXPECT_EQ(ReduceRAV(Path("less.rav").c_str(), source.c_str(), reporter), 0) << step;
    EXPECT_EQ(ReadFile(Path("less.rav")), "old") << step;
  }
}

TEST_F(Reduction, RefusesOtherFilesBeforeAnyWindowOpens) {
  Write("mesh.x", "xof 0303txt 0032");
  Write("broken.rav", "[TG]\r\nnot a mesh");
  RecordingReporter reporter;
  EXPECT_EQ(ReduceRAV(Path("less.rav").c_str(), Path("mesh.x").c_str(), reporter), 0);
  EXPECT_EQ(ReduceRAV(Path("less.obj").c_str(), source.c_str(), reporter), 0);
  // This check covers the two calls above, which are refused for their file names. The two below
  // have proper names and fail on the content or the absence of the source, so the captions are
  // not looked at again.
  EXPECT_TRUE(reporter.captions.empty());
  EXPECT_EQ(ReduceRAV(Path("less.rav").c_str(), Path("broken.rav").c_str(), reporter), 0);
  EXPECT_EQ(ReduceRAV(Path("less.rav").c_str(), Path("absent.rav").c_str(), reporter), 0);
  EXPECT_FALSE(std::filesystem::exists(Path("less.rav")));
}

// Without a progress window the run goes through unseen.
TEST_F(Reduction, RunsWithoutAWindow) {
  RPCHookReporter reporter;
  EXPECT_EQ(ReduceRAV(Path("less.rav").c_str(), source.c_str(), reporter), 1);
}

}  // namespace
