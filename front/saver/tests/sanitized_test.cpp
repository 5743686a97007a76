// The bridge's start and end under AddressSanitizer and its leak checker (clang): the engine's and
// the bridge's own sources built into this program with the sanitizers, the recording driver in
// place of the OpenGL one. A world that fails after the engine started, a good start and the
// picture preview must leave nothing behind.
#include <gtest/gtest.h>

#include <cstring>

#include "engine.h"
#include "envkit/driverlist.h"
#include "envkit/saversettings.h"
#include "saver/bridgecontract.h"
#include "support/enginehome.h"
#include "support/mockdriver.h"
#include "support/worldwriter.h"
#include "worldhost/headlesshost.h"

extern "C" const RSSOperationTable* RSSGetOperationTable(void);

namespace {

constexpr int kSize = 64;
char g_name[] = "SanitizedSaver";

int FixedSize(void*, RHView, int* width, int* height) {
  *width = *height = kSize;
  return 1;
}

void Settings(const std::string& world) {
  SSSetup setup{};
  SSSetDefaultSetup(&setup);
  std::snprintf(setup.world, sizeof setup.world, "%s", world.c_str());
  std::strcpy(setup.renderDriver, "Mock");
  std::strcpy(setup.journeyType, "PREDEFINED");
  const std::string file = (std::filesystem::path(world).parent_path() / "saver.rss").string();
  ASSERT_EQ(SSSaveSetup(g_name, file.c_str(), &setup), 1);
}

TEST(SanitizedBridge, FailedAndGoodStartsLeaveNothingBehind) {
  char file[RU_MAX_PATH + 1];
  if (!RSFindRGXEntry("Mock", file)) RSAddRGXEntry("Mock", WH_MOCK_DRIVER_FILE);
  CRHeadlessHost host(kSize, kSize);
  host.SetScreenMode(kSize, kSize, 32);
  host.Install();
  RHHostTable table = RHGetHostTable();
  table.clientSize = FixedSize;
  const RSSOperationTable& ops = *RSSGetOperationTable();
  const auto folder = whtest::FreshFolder("sanitized");

  whtest::WriteFile(folder / "broken.rwq", "[WOR](3)bad\r\n");
  Settings((folder / "broken.rwq").string());
  EXPECT_EQ(ops.RSSInitialise(&table, RSS_MODE_RUN, g_name), 0);
  EXPECT_EQ(WHState().world, nullptr);
  ops.RSSTerminate();

  {
    whtest::WorldWriter writer(folder / "good.rwq");
    writer.Room("Hall", 8.0f);
  }
  Settings((folder / "good.rwq").string());
  ASSERT_EQ(ops.RSSInitialise(&table, RSS_MODE_RUN, g_name), 1);
  for (int i = 0; i < 20; ++i) ops.RSSRunWorld();
  ops.RSSTerminate();
  EXPECT_EQ(WHState().world, nullptr);

  EXPECT_EQ(ops.RSSInitialise(&table, RSS_MODE_PICTURE, g_name), 0);  // no picture beside it
  ops.RSSTerminate();
}

}  // namespace
