// The bridge headless: the camera pilot against a reference generator, journeys of every kind
// through the real engine and OpenGL driver, the saver's settings reaching the engine, nothing
// launched while the saver runs, a failed start undone, and the picture preview.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <vector>

#include "bridgefixture.h"
#include "camerapilot.h"
#include "corekit/recordedinput.h"
#include "corekit/segments.h"
#include "engine.h"
#include "platform/sys/clock.h"
#include "pngwrite.h"
#include "support/enginehome.h"
#include "support/glsession.h"
#include "support/launchrecorder.h"
#include "worldhost/display.h"
#include "worldhost/item.h"
#include "worldhost/itemcalls.h"
#include "worldhost/modes.h"
#include "worldhost/recording.h"
#include "worldhost/sector.h"
#include "worldhost/tick.h"
#include "worldhost/trust.h"
#include "worldhost/world.h"

namespace {

using savertest::BridgeTest;
using savertest::kHeight;
using savertest::kWidth;
using savertest::UserPose;

constexpr int kForward = 1;
constexpr int kLaunch = 50;

// The journeys as the screen saver's documentation gives them, and its generator written out.
struct JourneyTable {
  const char* name;
  std::vector<int> commands;
};
const JourneyTable kTables[] = {
    {"Camera moves, view changes", {7, 1, 4, 1, 1, 7, 8, 1, 1, 4, 1, 1, 1, 8, 4, 4}},
    {"Camera moves, view stationary", {3, 1, 3, 1, 1, 4, 1, 1, 1, 1, 1, 1, 1, 3, 3, 3}},
    {"Camera stationary, view changes", {7, 3, 4, 8, 3, 7, 8, 40, 58, 43, 44, 7, 8, 4, 4, 4}},
    {"Camera stationary, view stationary", std::vector<int>(16, 0)},
    {"no such journey", {3, 1, 3, 1, 1, 4, 1, 1, 1, 1, 1, 1, 1, 3, 3, 3}},
};

std::vector<std::pair<int, int>> Reference(const std::vector<int>& table, uint32_t seed, int steps) {
  std::vector<std::pair<int, int>> out;
  uint32_t state = seed;
  int index = 0, left = 0;
  for (int i = 0; i < steps; ++i) {
    if (left <= 0) {
      state = state * 4211u + 64517u;
      index = static_cast<int>(((state ^ (state >> 16)) & 0xFFFFu) % 16u);
      left = 5;
    } else {
      --left;
    }
    const int c = table[index];
    out.emplace_back(c, (c >= 3 && c <= 8) || (c >= 41 && c <= 44) ? 3 : 0);
  }
  return out;
}

TEST(CameraPilot, EveryJourneyFollowsTheGeneratorSixStepsAPick) {
  for (const JourneyTable& journey : kTables) {
    for (uint32_t seed : {0u, 1u, 1700000000u}) {
      CRCameraPilot pilot;
      pilot.CPInitialise();
      pilot.CPSetMode(journey.name, seed);
      std::vector<std::pair<int, int>> got;
      for (int i = 0; i < 36; ++i) {
        int command = -1, modifiers = -1;
        pilot.CPNextCommand(&command, &modifiers);
        got.emplace_back(command, modifiers);
      }
      EXPECT_EQ(got, Reference(journey.commands, seed, 36)) << journey.name << " seed " << seed;
    }
  }
}

// A recorded input file made by the engine's own recorder from these inputs, one a step.
std::string Record(const std::vector<int>& codes, const std::filesystem::path& to) {
  EXPECT_EQ(RAPStartRecordInput(), 1);
  for (int code : codes) {
    RAPUserInput(code, 0);
    BridgeTest::Ops().RSSRunWorld();
  }
  EXPECT_EQ(RAPEndRecordInput(), 1);
  char file[RU_MAX_PATH + 1] = "";
  EXPECT_EQ(RAPTakeLastRecording(file), 1);
  std::filesystem::copy_file(file, to, std::filesystem::copy_options::overwrite_existing);
  return to.string();
}

TEST_F(BridgeTest, APredefinedJourneyGoesTheSameWayForTheSameSeedOnly) {
  const std::string world = World("walk");
  Settings(world, [](SSSetup& s) {
    std::strcpy(s.journeyType, "PREDEFINED");
    std::strcpy(s.journeyName, "Camera moves, view changes");
  });
  struct Run {
    savertest::Pose pose;
    std::vector<uint32_t> frame;
  };
  auto run = [&](std::time_t seed) {
    platform::sys::SetCurrentTimeSource([seed] { return seed; });
    EXPECT_EQ(Start(), 1);
    const savertest::Pose before = UserPose();
    EXPECT_EQ(Steps(60), 60);
    Run r{UserPose(), host.LastFrame().pixels};
    EXPECT_FALSE(r.pose == before) << "the journey never moved the user";
    Ops().RSSTerminate();
    started = false;
    return r;
  };
  const Run first = run(1700000000);
  const Run again = run(1700000000);
  const Run other = run(1700000001);
  EXPECT_EQ(first.pose, again.pose);
  EXPECT_EQ(first.frame, again.frame);
  EXPECT_FALSE(first.pose == other.pose);
  // The picture stays in the build folder to be looked at, when the one running this may write there.
  const auto shots = std::filesystem::path(TALVO_BINARY_DIR) / "worldshots";
  std::error_code ignored;
  std::filesystem::create_directories(shots, ignored);
  if (access(shots.c_str(), W_OK) == 0)
    EXPECT_TRUE(WSWritePng((shots / "saver-journey.png").string(), kWidth, kHeight, first.frame));
}

TEST_F(BridgeTest, ARecordedJourneyRestartsOnlyWhenAskedAndAMissingOneIsNone) {
  const std::string world = World("replay");
  Settings(world);
  ASSERT_EQ(Start(), 1);
  const std::string journey = Record(std::vector<int>(8, kForward), folder / "walk.rkp");
  Ops().RSSTerminate();

  for (const char* repeat : {"-1", "0"}) {
    Settings(world, [&](SSSetup& s) {
      std::strcpy(s.journeyType, "CUSTOM");
      std::snprintf(s.journeyFile, sizeof s.journeyFile, "%s", journey.c_str());
      std::strcpy(s.journeyRepeat, repeat);
    });
    ASSERT_EQ(Start(), 1) << repeat;
    EXPECT_EQ(RAPIsPlaybackInput(), 1);
    Steps(30);  // far beyond the recording's end
    const savertest::Pose after = UserPose();
    Steps(3);
    if (std::strcmp(repeat, "-1") == 0) EXPECT_FALSE(UserPose() == after) << "a repeated journey walks on";
    else EXPECT_EQ(UserPose(), after) << "a journey played once feeds nothing more";
    Ops().RSSTerminate();
  }

  Settings(world, [&](SSSetup& s) {
    std::strcpy(s.journeyType, "CUSTOM");
    std::snprintf(s.journeyFile, sizeof s.journeyFile, "%s", (folder / "none.rkp").c_str());
  });
  ASSERT_EQ(Start(), 1) << "a missing journey leaves the world running";
  const savertest::Pose still = UserPose();
  EXPECT_EQ(Steps(3), 3);
  EXPECT_EQ(UserPose(), still);
}

// How many entries a recording feeds, one a step.
int RecordingLength(const std::string& file) {
  CRInputRecord recording;
  recording.IRInitialise();
  recording.IRSetFileName(file.c_str(), 1);
  int count = 0, code = 0, flags = 0;
  float magnitude = 0;
  char text[RU_MAX_PATH + 1];
  while (recording.IRGetCommand(&code, &flags, &magnitude, text)) ++count;
  return count;
}

// The share of the frame that its commonest colour covers.
double CommonestColourShare(const std::vector<uint32_t>& pixels) {
  std::map<uint32_t, int> counts;
  int most = 0;
  for (uint32_t pixel : pixels) most = std::max(most, ++counts[pixel & 0xFFFFFFu]);
  return pixels.empty() ? 1.0 : static_cast<double>(most) / static_cast<double>(pixels.size());
}

// The default world's rooms, squares of side 12 (the saver moves through walls, so the engine's
// own idea of the current room stays where the journey began): which one a point lies in, and
// whether a step from one room into another went through their doorway.
constexpr float kClear = 0.5f;  // never nearer to a wall than this
std::string RoomAt(float x, float z) {
  if (x > -12 + kClear && x < -kClear && z > kClear && z < 12 - kClear) return "Hall";
  if (x > -12 + kClear && x < -kClear && z > 12 + kClear && z < 24 - kClear) return "Study";
  if (x > kClear && x < 12 - kClear && z > kClear && z < 12 - kClear) return "Garden";
  // Within a doorway (4 to 8 along its wall) the walls are far enough.
  if (x > -8 + kClear && x < -4 - kClear && z > kClear && z < 24 - kClear) return "Study door";
  if (z > 4 + kClear && z < 8 - kClear && x > -12 + kClear && x < 12 - kClear) return "Garden door";
  return {};
}

// A user who never set the saver up: the installed default world with the settings and journey it
// ships with, played twice over, visits the study and the garden, keeps clear of every wall, never
// leaves the rooms and never shows one flat colour.
TEST_F(BridgeTest, WithNoSettingsTheSaverJourneysThroughTheDefaultWorldsRooms) {
  namespace fs = std::filesystem;
  const fs::path built = fs::path(TALVO_BINARY_DIR) / "worlds";
  const fs::path worlds = whtest::Home() / "worlds";
  std::error_code missing;  // an install without them is the fault this looks for
  fs::copy(built / "TALVO480", worlds / "TALVO480",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::copy_file(built / "InputRecording1.rkp", worlds / "InputRecording1.rkp",
                fs::copy_options::overwrite_existing, missing);

  ASSERT_EQ(Start(), 1);
  ASSERT_EQ(RAPIsPlaybackInput(), 1) << "the default journey is not played";
  const int length = RecordingLength((worlds / "InputRecording1.rkp").string());
  ASSERT_GT(length, 100);
  std::set<std::string> visited;
  double flattest = 0;
  int flattestStep = -1;
  for (int step = 0; step < 2 * length; ++step) {
    ASSERT_EQ(Steps(1), 1) << "step " << step;
    const savertest::Pose at = UserPose();
    const std::string room = RoomAt(at.x, at.z);
    ASSERT_FALSE(room.empty()) << "step " << step << " stands at " << at.x << ", " << at.z;
    visited.insert(room);
    const double share = CommonestColourShare(host.LastFrame().pixels);
    if (share > flattest) flattest = share, flattestStep = step;
  }
  EXPECT_TRUE(visited.count("Study") && visited.count("Garden")) << "the journey keeps to the hall";
  EXPECT_LT(flattest, 0.6) << "step " << flattestStep << " shows one colour";
}

// The floor of a regular room of n walls of length L as the engine lays it out from the room's
// position (the origin here): side i runs along (-L cos(2 pi i / n), L sin(2 pi i / n)).
std::vector<std::pair<float, float>> RegularFloor(int walls, float length) {
  std::vector<std::pair<float, float>> corners;
  float x = 0, z = 0;
  for (int i = 0; i < walls; ++i) {
    corners.emplace_back(x, z);
    const double angle = 2.0 * 3.14159265358979 * i / walls;
    x += static_cast<float>(-std::cos(angle) * length);
    z += static_cast<float>(std::sin(angle) * length);
  }
  return corners;
}

// How far a point lies inside a convex floor: the least distance to its sides, negative outside.
float Inside(const std::vector<std::pair<float, float>>& floor, float x, float z) {
  float least = 1e9f;
  bool clockwise = false;
  {
    double area = 0;
    for (size_t i = 0; i < floor.size(); ++i) {
      const auto& [ax, az] = floor[i];
      const auto& [bx, bz] = floor[(i + 1) % floor.size()];
      area += ax * bz - bx * az;
    }
    clockwise = area < 0;
  }
  for (size_t i = 0; i < floor.size(); ++i) {
    const auto& [ax, az] = floor[i];
    const auto& [bx, bz] = floor[(i + 1) % floor.size()];
    const float ex = bx - ax, ez = bz - az;
    const float cross = ex * (z - az) - ez * (x - ax);
    least = std::min(least, (clockwise ? -cross : cross) / std::hypot(ex, ez));
  }
  return least;
}

// The share of a frame that shows the empty world beyond the rooms: its blue, where the grey
// rooms under white light show none (but through a seam between two wall panels).
double OutsideShare(const std::vector<uint32_t>& pixels) {
  int outside = 0;
  for (uint32_t pixel : pixels) {
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    if (b > r + 48 && b > g + 48) ++outside;
  }
  return pixels.empty() ? 0.0 : static_cast<double>(outside) / static_cast<double>(pixels.size());
}

// A user's world is no copy of the shipped one: a small square room and a six-sided one, each
// walked by a moving predefined journey for a minute of the saver's default pace. In screensaver
// mode the camera passes walls; it still never leaves the room, keeps clear of the walls by more
// than its near plane, walks about, and never looks out into the empty world.
TEST_F(BridgeTest, AMovingPredefinedJourneyKeepsTheCameraWithinTheRoomsOfAUsersWorld) {
  struct Case {
    int walls;
    float length;
    const char* journey;
  };
  const Case cases[] = {
      {4, 6.0f, "Camera moves, view changes"},
      {6, 5.0f, "Camera moves, view stationary"},
      {4, 9.0f, "Camera moves, view stationary"},
  };
  constexpr int kSteps = 600;  // a minute at the default of ten steps a second
  constexpr float kNearPlane = 0.7f;
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.walls) + " walls of " + std::to_string(c.length) + ", " + c.journey;
    const auto path = folder / ("room" + std::to_string(c.walls) + "-" + std::to_string(static_cast<int>(c.length)) + ".rwq");
    {
      whtest::WorldWriter writer(path);
      writer.Room("Den", c.length, c.walls);
    }
    Settings(path.string(), [&](SSSetup& s) {
      std::strcpy(s.journeyType, "PREDEFINED");
      std::strcpy(s.journeyName, c.journey);
    });
    platform::sys::SetCurrentTimeSource([] { return std::time_t{1700000000}; });
    ASSERT_EQ(Start(), 1) << label;
    const auto floor = RegularFloor(c.walls, c.length);
    const savertest::Pose start = UserPose();
    float farthest = 0, nearest = 1e9f;
    int nearestStep = -1;
    double mostOutside = 0;
    int mostOutsideStep = -1;
    for (int step = 0; step < kSteps; ++step) {
      ASSERT_EQ(Steps(1), 1) << label << " step " << step;
      const savertest::Pose at = UserPose();
      const float inside = Inside(floor, at.x, at.z);
      if (inside < nearest) nearest = inside, nearestStep = step;
      farthest = std::max(farthest, std::hypot(at.x - start.x, at.z - start.z));
      const double outside = OutsideShare(host.LastFrame().pixels);
      if (outside > mostOutside) mostOutside = outside, mostOutsideStep = step;
    }
    EXPECT_GT(nearest, kNearPlane) << label << ": step " << nearestStep << " comes within " << nearest
                                   << " of the outside";
    EXPECT_GT(farthest, 2.0f) << label << ": the camera never walks";
    // A seam between two wall panels may let a line of it through; a view out shows a field of it.
    EXPECT_LT(mostOutside, 0.02) << label << ": step " << mostOutsideStep << " looks out of the world";
    Ops().RSSTerminate();
    started = false;
  }
}

TEST_F(BridgeTest, AStatementJourneyReachesTheUserAndIsSetUpAgainAfterAWorldLoad) {
  const std::string next = World("next");
  const std::string world = World("first");
  const std::string statements = whtest::WriteFile(folder / "journey.rvc", "ON ping LOAD " + next + "\r\n");
  Settings(world, [&](SSSetup& s) {
    std::strcpy(s.journeyType, "CUSTOM");
    std::snprintf(s.journeyFile, sizeof s.journeyFile, "%s", statements.c_str());
  });
  ASSERT_EQ(RAPStoreWorldTrust(world.c_str(), 1), 1);  // loading a world stays with the trust
  ASSERT_EQ(Start(), 1);
  ASSERT_TRUE(WHState().user && WHState().user->statements);
  RAPPingUser();
  int loadedAt = -1;
  for (int i = 0; i < 10 && loadedAt < 0; ++i)
    if (Ops().RSSRunWorld() == 0) loadedAt = i;
  ASSERT_GE(loadedAt, 0) << "the statement never loaded the next world";
  char current[RU_MAX_PATH + 1] = "";
  ASSERT_TRUE(WHState().display->RDGetRWQFile(current, sizeof current));
  EXPECT_EQ(std::string(current), next);
  EXPECT_TRUE(WHState().user && WHState().user->statements) << "the journey was not set up again";
  EXPECT_EQ(Steps(2), 2);
}

TEST_F(BridgeTest, RenderSizeSoundAndHardwareComeFromTheSettings) {
  const std::string world = World("graphics");
  // Each value as the settings file holds it (an empty one too, which no default fills). A
  // missing number of the render size is the user's setting (none here: the engine's own).
  struct Case {
    const char *size, *soundOff, *hardware;
    int width, height, sound;
    unsigned int hardwareFlag;
  };
  const Case cases[] = {
      {"800x600", "NO", "YES", 800, 600, 1, 1},
      {"800", "YES", "NO", 800, -5, 0, 0},
      {"", "", "", -5, -5, 0, 0},
  };
  auto line = [](const char* tag, const char* value) {
    char segment[RU_MAX_PATH + 32];
    int written = 0;
    RUMkLineSegment(segment, tag, value, &written);
    return std::string(segment, static_cast<size_t>(written)) + "\r\n";
  };
  for (const Case& c : cases) {
    Settings(world, {}, line("[GRS]", c.size) + line("[OSM]", c.soundOff) + line("[GAC]", c.hardware));
    ASSERT_EQ(Start(), 1) << c.size << c.soundOff << c.hardware;
    int resolution = -5, sky = -5, width = -5, height = -5;
    RAPGetModeratedResolution(&resolution, &sky, &width, &height);
    EXPECT_EQ(width, c.width) << c.size << c.soundOff << c.hardware;
    EXPECT_EQ(height, c.height) << c.size << c.soundOff << c.hardware;
    EXPECT_EQ(RAPIsSoundEnabled(), c.sound) << c.size << c.soundOff << c.hardware;
    char library[RU_MAX_PATH + 1] = "";
    unsigned int hardware = 99;
    RAPGetPresetGLibrary(library, &hardware);
    EXPECT_EQ(hardware, c.hardwareFlag) << c.size << c.soundOff << c.hardware;
    EXPECT_STREQ(library, "OpenGL");
    EXPECT_EQ(Steps(1), 1);
    Ops().RSSTerminate();
  }
}

TEST_F(BridgeTest, NothingStartsWhetherAStatementOrAReplayedLaunchAsks) {
  whtest::LaunchRecorder recorder;
  const std::string world = World("launching", [](whtest::WorldWriter& w) {
    w.Item([](CItemProp& item) {
      std::strcpy(item.target, "/bin/true");
      item.position = {-6.0f, 1.0f, 4.0f};
    });
  });
  const std::string statements = whtest::WriteFile(folder / "run.rvc", "ON ping RUN /bin/true\r\n");
  ASSERT_EQ(RAPStoreWorldTrust(world.c_str(), 1), 1);  // even a trusted world starts nothing here
  Settings(world);
  ASSERT_EQ(Start(), 1);
  ASSERT_EQ(WHState().world->WOSelectNext(), 1);
  const std::string launch = Record({kLaunch, 0, 0}, folder / "launch.rkp");
  Ops().RSSTerminate();

  Settings(world, [&](SSSetup& s) {
    std::strcpy(s.journeyType, "CUSTOM");
    std::snprintf(s.journeyFile, sizeof s.journeyFile, "%s", statements.c_str());
  });
  ASSERT_EQ(Start(), 1);
  RAPPingUser();
  Steps(4);
  Ops().RSSTerminate();

  Settings(world, [&](SSSetup& s) {
    std::strcpy(s.journeyType, "CUSTOM");
    std::snprintf(s.journeyFile, sizeof s.journeyFile, "%s", launch.c_str());
  });
  ASSERT_EQ(Start(), 1);
  ASSERT_EQ(WHState().world->WOSelectNext(), 1);
  Steps(6);
  EXPECT_TRUE(whtest::LaunchRecorder::Started().empty());
  EXPECT_TRUE(whtest::LaunchRecorder::Opened().empty());
  EXPECT_TRUE(host.Messages().empty()) << "nobody is asked while the saver runs";
}

TEST_F(BridgeTest, AWorldThatCouldLaunchIsNeverAskedAboutAndRunsUntrusted) {
  const std::string statements = whtest::WriteFile(folder / "item.rvc", "ON select RUN /bin/true\r\n");
  const std::string world = World("asking", [&](whtest::WorldWriter& w) {
    w.Item([&](CItemProp& item) { std::snprintf(item.statementFile, sizeof item.statementFile, "%s", statements.c_str()); });
  });
  Settings(world);
  ASSERT_EQ(Start(), 1);
  EXPECT_TRUE(host.Messages().empty()) << "nobody is there to answer";
  EXPECT_EQ(RAPIsRunningWorldTrusted(), 0);
  int stored = -1;
  EXPECT_EQ(RAPGetStoredWorldTrust(world.c_str(), &stored), 0) << "no answer is kept for the user";
}

TEST_F(BridgeTest, AWorldThatFailsAfterTheEngineStartedLeavesNothingAttached) {
  const auto broken = folder / "broken.rwq";
  whtest::WriteFile(broken, "[WOR](3)bad\r\n");
  Settings(broken.string());
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(WHState().display, nullptr);
  EXPECT_EQ(WHState().world, nullptr);
  EXPECT_EQ(Ops().RSSRunWorld(), 0);
  Ops().RSSTerminate();
  // The next start is a fresh one.
  Settings(World("good"));
  EXPECT_EQ(Start(), 1);
  EXPECT_EQ(Steps(2), 2);
}

TEST_F(BridgeTest, ThePicturePreviewShowsTheWorldsPictureAndNothingWithoutOne) {
  const auto world = folder / "w.rwq";
  Settings(world.string());
  EXPECT_EQ(Start(RSS_MODE_PICTURE), 0);
  EXPECT_EQ(host.FrameCount(), 0);
  EXPECT_EQ(Ops().RSSRunWorld(), 0);
  Ops().RSSTerminate();

  whtest::WriteFile(folder / "w.bmp", whtest::SolidBmp(0x3366CC));
  EXPECT_EQ(Start(RSS_MODE_PICTURE), 1);
  ASSERT_GT(host.FrameCount(), 0);
  EXPECT_EQ(host.LastFrame().pixels.at(0) & 0xFFFFFF, 0x3366CCu);
  EXPECT_EQ(Ops().RSSRunWorld(), 1);
  EXPECT_EQ(WHState().world, nullptr) << "the preview runs no world";
}

}  // namespace
