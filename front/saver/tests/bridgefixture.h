// The bridge as the saver loads it (bin/idlebridge.dll by its absolute path, bound through its
// table) on a headless host of the test's, with the saver's settings written for a world of the
// test's and the real OpenGL driver.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "envkit/saversettings.h"
#include "saver/bridgecontract.h"
#include "support/worldwriter.h"
#include "worldhost/headlesshost.h"

namespace savertest {

constexpr int kWidth = 160, kHeight = 120;
constexpr char kSaverName[] = "BridgeTest";

class BridgeTest : public ::testing::Test {
 public:
  static const RSSOperationTable& Ops();

 protected:
  BridgeTest();
  ~BridgeTest() override;

  // A one-room world in a fresh folder; fill adds items to it.
  std::string World(const std::string& name, const std::function<void(whtest::WorldWriter&)>& fill = {});
  // The saver's settings for world (a settings file beside it), defaults first, then changed;
  // raw tagged lines are appended to the file as they stand (an empty value: "[GRS](0)").
  void Settings(const std::string& world, const std::function<void(SSSetup&)>& change = {},
                const std::string& rawLines = "");
  int Start(int mode = RSS_MODE_RUN);
  int Steps(int count);  // RSSRunWorld count times; how many answered 1

  std::filesystem::path folder;
  CRHeadlessHost host{kWidth, kHeight};
  RHHostTable table{};
  bool started = false;
};

// The user's position and where the user looks.
struct Pose {
  float x = 0, y = 0, z = 0, fx = 0, fy = 0, fz = 0;
  bool operator==(const Pose&) const = default;
};
Pose UserPose();

}  // namespace savertest
