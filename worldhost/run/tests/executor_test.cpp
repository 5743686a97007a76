// The room's executor: commands from an item's queue turned into moves, turns, statements, loads,
// fog changes and what the world does for statements, with the trust rule for launching.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "commands.h"
#include "corekit/commandfifo.h"
#include "corekit/lightfog.h"
#include "engine.h"
#include "support/enginehome.h"
#include "support/runningengine.h"
#include "support/launchrecorder.h"
#include "support/shapefiles.h"
#include "support/worldfixture.h"
#include "support/worldwriter.h"
#include "worldhost/item.h"
#include "worldhost/lifecycle.h"
#include "worldhost/sector.h"
#include "worldhost/tick.h"
#include "worldhost/trust.h"

namespace {

class Executor : public ::testing::Test {
 protected:
  whtest::WorldFixture fx;
  CRSector* room = fx.Room(0);
  CRItem* user = fx.User();

  int Pending(CRItem* item, int* command = nullptr, float* magnitude = nullptr) {
    int c = 0;
    float m = 0.0f;
    const int any = item->inputQueue->FIPeekFIFOCommand(&c, &m);
    if (command) *command = c;
    if (magnitude) *magnitude = m;
    return any;
  }
};

TEST_F(Executor, LookUpTurnsTheUserWithTheLookLimitButAnOrdinaryItemWithAPitch) {
  // Both face straight up: the look limit refuses another look up, a pitch does not.
  CRItem* box = fx.AddBox(room, 6, 6, 7, 7, 1.0f);
  const D3DVECTOR upwards{0.0f, 1.0f, 0.0f}, back{0.0f, 0.0f, -1.0f};
  for (CRItem* item : {user, box}) item->ITSetDirection(&upwards, &back);
  fx.Run(room, user, CMD_LOOKUP, 0.1f);
  fx.Run(room, box, CMD_LOOKUP, 0.1f);
  EXPECT_FLOAT_EQ(user->pose.front.y, 1.0f);
  EXPECT_LT(box->pose.front.y, 0.99f);
}

TEST_F(Executor, ReplaceWithAStatementFileEndsThePassEvenWhenItCannotBeLoaded) {
  CRItem* first = fx.AddBox(room, 6, 6, 7, 7, 1.0f);
  CRItem* second = fx.AddBox(room, 8, 8, 9, 9, 1.0f);
  room->SEDetachItem(user);  // the boxes alone, first one first
  second->inputQueue->FIPushFIFOCommand(CMD_TURNLEFT, 0.1f);
  fx.Run(room, first, CMD_REPLACE, -1.0f, "/nowhere/missing.rvc");
  EXPECT_FALSE(first->statements);
  EXPECT_EQ(Pending(second), 1) << "the pass ended before the second item ran";
  room->SEAdoptItem(user);
}

// The rebuilt item keeps one frame, the one its new shape is drawn into: moving, hiding and
// deleting the item go on reaching what is seen of it, and no frame is left behind.
TEST_F(Executor, ReplaceWithAShapeOrMeshRebuildsTheItemInTheFrameItOwns) {
  const auto folder = whtest::FreshFolder("exec-replace");
  const std::string shape = whtest::WallShape(folder), mesh = whtest::WallMesh(folder);
  ASSERT_FALSE(shape.empty() || mesh.empty());
  WHMockDriver& driver = fx.Driver().State();
  const auto scene = driver.frames;
  for (const auto& [from, to] : {std::pair{shape, mesh}, std::pair{mesh, shape}}) {
    SCOPED_TRACE(to);
    CRItem* item = fx.AddShape(room, from.c_str(), 5.0f, 5.0f, {1.0f, 0.0f, 0.0f}, 2.0f, IT_COLLISION_OUTLINE);
    ASSERT_EQ(item->ITBuildFrame(), 1);
    fx.Driver().Clear();
    fx.Run(room, item, CMD_REPLACE, -1.0f, to.c_str());
    EXPECT_STREQ(item->currentShape, to.c_str());
    const auto drawn = fx.Driver().CallsOf(26);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(std::stoi(drawn.front()), item->meshId) << "the new shape went into another mesh";
    auto withItem = scene;
    withItem.push_back(item->frameId);
    EXPECT_EQ(driver.frames, withItem) << "the item's old or an extra frame is still in the scene";
    ASSERT_EQ(room->SEDeleteItem(item), 1);
    EXPECT_EQ(driver.frames, scene) << "deleting the item left its shape in the scene";
  }
}

TEST_F(Executor, LoadExitEndsTheProgramOnlyInATrustedWorldAndOnlyInSmallLetters) {
  int code = -1;
  fx.Run(room, user, CMD_LOAD, -1.0f, "exit");
  EXPECT_FALSE(fx.Scope().Host().ExitRequested(&code));
  EXPECT_EQ(fx.Scope().InfoMessage(), static_cast<unsigned>(WH_MSG_UNTRUSTED_COMMAND));

  WHState().worldTrusted = 1;
  fx.Run(room, user, CMD_LOAD, -1.0f, "EXIT");
  EXPECT_FALSE(fx.Scope().Host().ExitRequested(&code));
  fx.Run(room, user, CMD_LOAD, -1.0f, "exit");
  EXPECT_TRUE(fx.Scope().Host().ExitRequested(&code));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(fx.Scope().InfoType(), 9);

  fx.Run(room, user, CMD_LOAD, -1.0f, "/worlds/next.rwq");
  EXPECT_EQ(WHState().controlTask, 0);
  EXPECT_STREQ(WHState().controlPath, "/worlds/next.rwq");
}

TEST_F(Executor, RunIsRefusedInAnUntrustedWorldAndReachesTheLauncherInATrustedOne) {
  whtest::LaunchRecorder launches;
  const std::string file = whtest::WriteFile(whtest::FreshFolder("exec-run") / "tool", "#!/bin/sh\n");
  std::filesystem::permissions(file, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  fx.Run(room, user, CMD_RUN, -1.0f, file.c_str());
  EXPECT_TRUE(launches.Started().empty());
  EXPECT_EQ(fx.Scope().InfoMessage(), static_cast<unsigned>(WH_MSG_UNTRUSTED_COMMAND));
  EXPECT_EQ(room->SEIsPassValid(), 1) << "the world runs on";

  // The shipped world is trusted without asking.
  const std::string shipped = whtest::ShipFile("shipped.rwq", "[WORL]");
  EXPECT_EQ(RAPDecideWorldTrust(shipped.c_str()), 1);
  EXPECT_TRUE(fx.Scope().Host().Messages().empty());
  fx.Run(room, user, CMD_RUN, -1.0f, file.c_str());
  ASSERT_EQ(launches.Started().size(), 1u);
  EXPECT_EQ(launches.Started()[0].program, file);
  EXPECT_TRUE(launches.Started()[0].args.empty());
}

struct FogCase {
  const char* text;
  int enabled;
  uint32_t colour;
  float start, clip;
  uint32_t light1, light2;
};

TEST_F(Executor, FogTextsChangeFogBackgroundAndLights) {
  CRWorld& world = fx.World();
  const FogCase cases[] = {
      {"+16", 1, 116, 1.0f, 50.0f, 7, 8},  // adds to the colour, nothing else changes
      {"0,5.0,40.0,255", 1, 0, 5.0f, 40.0f, 40, 255},
      {"0", 1, 0, 1.0f, 50.0f, 7, 8},
      {"", 0, 0, 1.0f, 50.0f, 7, 8},
  };
  for (const FogCase& c : cases) {
    world.fog.FGSetFogColor(100);
    world.fog.FGSetFogStartDistance(1.0f);
    world.fog.FGSetClipDistanceWithFog(50.0f);
    world.mainLight.LHSetLightColor(7);
    world.secondLight.LHSetLightColor(8);
    fx.Run(room, user, CMD_FOG, -1.0f, c.text);
    uint32_t colour = 0, background = 0, l1 = 0, l2 = 0;
    float start = 0, clip = 0;
    world.fog.FGGetFogColor(&colour);
    world.fog.FGGetBackgroundColor(&background);
    world.fog.FGGetFogStartDistance(&start);
    world.fog.FGGetClipDistanceWithFog(&clip);
    world.mainLight.LHGetLightColor(&l1);
    world.secondLight.LHGetLightColor(&l2);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(world.fog.FGIsFogEnabled(), c.enabled);
    EXPECT_EQ(colour, c.colour);
    EXPECT_EQ(background, c.colour);
    EXPECT_FLOAT_EQ(start, c.start);
    EXPECT_FLOAT_EQ(clip, c.clip);
    EXPECT_EQ(l1, c.light1);
    EXPECT_EQ(l2, c.light2);
  }
}

// The same texts through the real driver: a red fog that starts close by turns the hall's far wall
// red, and an empty text takes the fog away again.
TEST(ExecutorFog, TheFogTextsChangeWhatTheDriverDraws) {
  whtest::RunningEngine engine(320, 240);
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(whtest::DefaultWorld()), 1);
  const auto wall = [&] { return engine.At(-10.5f, 2.0f, 12.0f); };
  const auto red = [](uint32_t c) {
    return c != 0xFFFFFFFF && (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) < 60 && (c & 0xFF) < 60;
  };
  const auto fog = [&](const char* text) {
    WHState().user->inputQueue->FIPushFIFOCommand(CMD_FOG, -1.0f, text, 0);
    return RAPRunWorld() == 1;
  };
  ASSERT_TRUE(engine.Render());
  const uint32_t plain = wall();
  ASSERT_FALSE(red(plain)) << std::hex << plain;
  ASSERT_TRUE(fog("255,0.5,2.0"));  // colours are 0x00BBGGRR
  EXPECT_TRUE(red(wall())) << std::hex << wall();
  ASSERT_TRUE(fog(""));
  EXPECT_FALSE(red(wall())) << std::hex << wall();
}

// An item's statements give the fog a colour past a colour's range, or add to one past it: the fog
// takes the nearest colour there is (white above, black below), reckoned without overflow.
TEST(ExecutorFog, AColourGivenOrAddedPastTheRangeStaysWithinIt) {
  const auto folder = whtest::FreshFolder("exec-fogrange");
  const struct {
    const char* rows;
    uint32_t colour;
  } cases[] = {
      {"ON ping FOG 2147483647\r\nON ping FOG +1\r\n", 0xFFFFFF},
      {"ON ping FOG 16777215\r\nON ping FOG +16\r\n", 0xFFFFFF},
      {"ON ping FOG 0\r\nON ping FOG -2147483647\r\n", 0},
      {"ON ping FOG 8421504\r\nON ping FOG -16\r\n", 8421488},  // within the range, as ever
  };
  whtest::RunningEngine engine(64, 48, "Mock");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    RAPTerminate();
    ASSERT_EQ(engine.Start(), 1);
    const std::string statements = whtest::WriteFile(folder / ("fog" + std::to_string(&c - cases) + ".rvc"), c.rows);
    const std::string world = (folder / "fog.rwq").string();
    {
      whtest::WorldWriter writer(world);
      writer.Room("Hall", 8.0f);
      writer.Item([&](CItemProp& item) {
        std::strcpy(item.title, "Fogger");
        std::strcpy(item.statementFile, statements.c_str());
      });
    }
    ASSERT_EQ(engine.Load(world), 1) << engine.Comment();
    CRItem* fogger = nullptr;
    ASSERT_TRUE(WHState().currentRoom->SEFindItemByName("Fogger", &fogger) && fogger && fogger->statements);
    fogger->inputQueue->FIPushFIFOCommand(CMD_PING, -1.0f);
    RAPRunWorld();
    uint32_t colour = 0, background = 0;
    WHState().world->fog.FGGetFogColor(&colour);
    WHState().world->fog.FGGetBackgroundColor(&background);
    EXPECT_EQ(colour, c.colour) << std::hex << colour;
    EXPECT_EQ(background, c.colour) << std::hex << background;
  }
}

TEST_F(Executor, NamedEventsGoToTheUserOrToTheItemsOfThatName) {
  CRItem* lamp = fx.AddBox(room, 6, 6, 7, 7, 1.0f);
  std::strcpy(lamp->name, " You, The User ");  // an item may carry the name; the user still gets it
  CRItem* bell = fx.AddBox(room, 8, 8, 9, 9, 1.0f);
  std::strcpy(bell->name, "bell");
  room->SERouteNamedEvent(CMD_SELECT, " You, The User ");
  room->SERouteNamedEvent(80, "bell");
  room->SERouteNamedEvent(CMD_FORWARD, "bell");  // not an event that is routed
  int command = 0;
  EXPECT_TRUE(Pending(user, &command));
  EXPECT_EQ(command, CMD_SELECT);
  EXPECT_FALSE(Pending(lamp));
  EXPECT_TRUE(Pending(bell, &command));
  EXPECT_EQ(command, 80);
  bell->inputQueue->FIPopFIFOCommand();
  EXPECT_FALSE(Pending(bell));
}

TEST_F(Executor, OneForwardGlidesOnUntilTheSpeedDropsAndAnotherCommandStopsIt) {
  fx.Run(room, user, CMD_FORWARD, 0.3f);
  int ticks = 1;
  float lastX = user->pose.position.x;
  while (Pending(user) && ticks < 50) {
    room->SERunItems(nullptr, 0);
    EXPECT_GT(user->pose.position.x, lastX);
    lastX = user->pose.position.x;
    ++ticks;
  }
  EXPECT_GT(ticks, 3) << "the walk went on by itself";
  EXPECT_LT(ticks, 50) << "and stopped";
  EXPECT_FLOAT_EQ(user->ITGetGlideSpeed(), 0.0f);

  // A different command waiting in the input stops the glide at once; the step is the plain one.
  user->ITSetGlideSpeed(0.5f);
  user->inputQueue->FIPushFIFOCommand(CMD_TURNLEFT, 0.01f);
  const D3DVECTOR none{};
  room->SESetMotion(CMD_FORWARD, 0.3f, &none, user, user);
  EXPECT_FLOAT_EQ(user->ITGetGlideSpeed(), 0.0f);
  EXPECT_FLOAT_EQ(user->stepLength, 0.3f);
}

}  // namespace
