// One rule for what a world file's records may hold, at the load and at every door into the world:
// a room or item answer the next load would refuse is refused with its cause, one it takes is
// saved, loaded and saved again alike; a load names the file and the record it refuses; and a
// save whose file the next load would refuse leaves the old file as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "answers.h"
#include "corekit/errorids.h"
#include "engine.h"
#include "recordkit/itemprop.h"
#include "recordkit/roomprop.h"
#include "recordkit/tagfile.h"
#include "recordsin.h"
#include "support/answerfiles.h"
#include "support/enginehome.h"
#include "support/groupfiles.h"
#include "support/runningengine.h"
#include "support/worldwriter.h"
#include "worldhost/lifecycle.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"
#include "worldhost/worldfiles.h"

namespace {

namespace fs = std::filesystem;
using whtest::RunningEngine;
using whtest::WorldWriter;

std::string Comment(RunningEngine& engine) {
  char comment[4096] = "";
  engine.Info().RIGetComment(comment);
  return comment;
}

// A world of one room, "Hall", and an item, "Lamp".
std::string Hall(const fs::path& folder) {
  const fs::path path = folder / "hall.rwq";
  WorldWriter writer(path);
  writer.Room("Hall", 8.0f);
  writer.Item([](CItemProp& item) { std::strcpy(item.title, "Lamp"); });
  return path.string();
}

// The room editor's answer for the current room as change leaves it; the answer's result.
int RoomAnswer(const fs::path& folder, const std::function<void(CRoomProp&)>& change) {
  CRoomProp record;
  record.RPInitialise();
  WHState().currentRoom->SEFillRecord(&record);
  change(record);
  return whtest::ApplyRoomAnswer(folder, record);
}

// Saves the world over its file, loads that in an engine started afresh and saves it again: the
// second save must write what the first did.
void SavedLoadedAndSavedAlike(RunningEngine& engine, const std::string& world) {
  ASSERT_EQ(RAPSaveWorld(world.c_str()), 1) << Comment(engine);
  const std::string first = whtest::ReadFile(world);
  RAPTerminate();
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage() << " " << Comment(engine);
  ASSERT_EQ(RAPSaveWorld(world.c_str()), 1) << Comment(engine);
  EXPECT_EQ(whtest::FirstDifference(whtest::WithoutSelection(whtest::ReadFile(world)), whtest::WithoutSelection(first)), "");
}

}  // namespace

// Each of the room's bounds, at it and past it: what the room editor hands back is taken only as
// the next load takes it.
TEST(RecordRules, ARoomAnswerTheNextLoadWouldRefuseIsRefusedWithItsCause) {
  const fs::path folder = whtest::FreshFolder("roomrules");
  const struct {
    const char* what;
    std::function<void(CRoomProp&)> change;
    const char* cause;  // nullptr: taken
    bool name = true;   // the answer names the room
  } cases[] = {
      {"walls 256 long", [](CRoomProp& r) { r.wallLength = 256.0f; }, nullptr},
      {"walls 256.1 long", [](CRoomProp& r) { r.wallLength = 256.1f; }, "its walls are 256.100006 long ([LSI])"},
      {"walls 256.00002 long", [](CRoomProp& r) { r.wallLength = 256.00002f; }, "its walls are 256.000031 long"},
      {"walls 1 long", [](CRoomProp& r) { r.wallLength = 1.0f; }, nullptr},
      {"walls 0.9999 long", [](CRoomProp& r) { r.wallLength = 0.9999f; }, "its walls are 0.999900 long"},
      {"walls 256 high", [](CRoomProp& r) { r.wallHeight = 256.0f; }, nullptr},
      {"walls 256.01 high", [](CRoomProp& r) { r.wallHeight = 256.01f; }, "its walls are 256.010010 high ([HSI])"},
      {"3 walls", [](CRoomProp& r) { r.walls = 3; }, nullptr},
      {"64 walls", [](CRoomProp& r) { r.walls = 64; }, nullptr},
      {"2 walls", [](CRoomProp& r) { r.walls = 2; }, "it has 2 walls ([NSI])"},
      {"65 walls", [](CRoomProp& r) { r.walls = 65; }, "it has 65 walls ([NSI])"},
      {"no name", [](CRoomProp& r) { r.name[0] = '\0'; }, "it has no name ([RNA])", false},
      {"no wall picture", [](CRoomProp& r) { r.wallTexture[0] = '\0'; }, "it has no wall picture ([WTX])"},
      {"a join asked", [](CRoomProp& r) { r.joinMode = 2; }, "it asks to be joined to a wall ([JEN] 2)"},
      {"panels 1e10 across", [](CRoomProp& r) { r.panelAcross = 1e10f; }, nullptr},
      {"walls tiled 1684285847 times", [](CRoomProp& r) { r.wallTileAcross = 1684285847; }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string world = Hall(folder);
    RunningEngine engine(64, 48, "Mock");
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
    const std::string before = whtest::ReadFile(world);
    const int result = RoomAnswer(folder, c.change);
    if (c.cause) {
      EXPECT_EQ(result, 2);
      EXPECT_EQ(engine.InfoMessage(), 75u);
      EXPECT_NE(Comment(engine).find(std::string(c.name ? "the room \"Hall\": " : "a room without a name: ") + c.cause),
                std::string::npos)
          << Comment(engine);
      EXPECT_STREQ(WHState().currentRoom->name, "Hall") << "the room is as it was";
      EXPECT_EQ(WHState().currentRoom->sides, 4);
    } else {
      EXPECT_EQ(result, 1) << engine.InfoMessage() << " " << Comment(engine);
      // Its walls stand as they were built: the room keeps the shape and looks they give it.
      EXPECT_EQ(WHState().currentRoom->sides, 4);
      EXPECT_EQ(WHState().currentRoom->sideLength, 8.0f);
      EXPECT_EQ(WHState().currentRoom->look.wallPanel.profileX, 0.0f);
      EXPECT_EQ(WHState().currentRoom->look.face[RAP_SURFACE_WALL].tileAcross, 1);
    }
    ASSERT_NO_FATAL_FAILURE(SavedLoadedAndSavedAlike(engine, world));
    RAPTerminate();
  }
}

// A size a file holds as 0.000000 is no size: an item answer bringing one is refused, and a world
// file holding one is refused by its load, which names the file and the item.
TEST(RecordRules, AnItemSizeAFileHoldsAsNothingIsRefusedAtEveryDoor) {
  const fs::path folder = whtest::FreshFolder("itemrules");
  const std::string world = Hall(folder);
  {
    RunningEngine engine(64, 48, "Mock");
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
    const auto answer = [](float scale) {
      CItemProp record;
      record.IPInitialise();
      std::strcpy(record.title, "Speck");
      record.scale = scale;
      return RAPApplyItemAnswer(record);
    };
    EXPECT_EQ(answer(0.0000004f), 2);
    EXPECT_EQ(engine.InfoMessage(), 76u);
    EXPECT_EQ(Comment(engine), "the item \"Speck\": its size ([DSF]) is 0.000000 as a file holds it, where an item's is above 0");
    EXPECT_EQ(answer(0.000001f), 1) << Comment(engine);
    ASSERT_NO_FATAL_FAILURE(SavedLoadedAndSavedAlike(engine, world));
    RAPTerminate();
  }
  const fs::path specks = folder / "specks.rwq";
  {
    WorldWriter writer(specks);
    writer.Room("Hall", 8.0f);
    writer.Item([](CItemProp& item) {
      std::strcpy(item.title, "Speck");
      item.scale = 0.0000004f;
    });
  }
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  EXPECT_EQ(engine.Load(specks.string()), 2);
  EXPECT_EQ(engine.InfoMessage(), 76u);
  EXPECT_EQ(Comment(engine), specks.string() + ": the item \"Speck\": its size ([DSF]) is 0.000000 as a file holds it, where an item's is above 0");
  RAPTerminate();
}

// What a helper hands back that no world holds is refused naming why: an item of a kind no item
// is made as (the figures' kinds are theirs alone; a record naming a shape file is a shape), and a
// room whose name is longer than a room's name may be, which the reader would take in part, or not
// at all past the longest value it reads (the room then without a name).
TEST(RecordRules, AnAnswerNoWorldHoldsIsRefusedNamingWhy) {
  const fs::path folder = whtest::FreshFolder("answertexts");
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(Hall(folder)), 1) << engine.InfoMessage();
  const struct {
    int kind;
    bool shape;  // the record names a shape file
    bool taken;
  } kinds[] = {{4, false, false}, {5, false, false}, {7, false, false}, {255, false, false}, {-1, false, false},
               {0, false, true},  {9, false, true},  {7, true, true}};
  const std::string shape = whtest::WriteFile(folder / "cube.rav", "");
  for (const auto& k : kinds) {
    SCOPED_TRACE("kind " + std::to_string(k.kind) + (k.shape ? " with a shape file" : ""));
    CItemProp record;
    record.IPInitialise();
    std::strcpy(record.title, "Odd");
    record.shapeType = k.kind;
    if (k.shape) std::strcpy(record.shapeFile, shape.c_str());
    const int result = whtest::ApplyItemAnswer(folder, record);
    if (k.taken) {
      EXPECT_EQ(result, 1) << engine.InfoMessage() << " " << Comment(engine);
      continue;
    }
    EXPECT_EQ(result, 2);
    EXPECT_EQ(engine.InfoMessage(), 76u);
    EXPECT_EQ(Comment(engine),
              "the item \"Odd\": it is of kind " + std::to_string(k.kind) + " ([SPT]), which no item of a world is");
  }
  for (const std::size_t length : {64u, 65u, 100u, 265u, 300u}) {
    SCOPED_TRACE("a name of " + std::to_string(length) + " characters");
    std::strcpy(WHState().currentRoom->name, "Hall");
    CRoomProp record;
    record.RPInitialise();
    WHState().currentRoom->SEFillRecord(&record);
    const fs::path answer = folder / "named.answer";
    fs::remove(answer);
    ASSERT_EQ(FFSaveRoomProp(answer.c_str(), &record), 1);
    record.RPTerminate();
    std::string text = whtest::ReadFile(answer);
    const std::size_t at = text.find("[RNA][4]Hall");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 12, "[RNA][" + std::to_string(length) + "]" + std::string(length, 'n'));
    whtest::WriteFile(answer, text);
    const int result = whtest::ApplyAnswerFile(answer, "THISSPACESMITH");
    if (length <= 64) {
      EXPECT_EQ(result, 1) << Comment(engine);
      EXPECT_EQ(std::string(WHState().currentRoom->name), std::string(length, 'n'));
      continue;
    }
    for (const char* task : {"THISSPACESMITH", "NEWSPACESMITH"}) {
      SCOPED_TRACE(task);
      EXPECT_EQ(task == std::string("THISSPACESMITH") ? result : whtest::ApplyAnswerFile(answer, task), 2);
      EXPECT_EQ(engine.InfoMessage(), 75u);
      EXPECT_EQ(Comment(engine), "a room: its name ([RNA]) is longer than 64 characters");
      EXPECT_STREQ(WHState().currentRoom->name, "Hall");
    }
  }
}

// The load's refusals of a room name the file and the room: one past a bound (75), and one asking
// to be joined through a wall list the engine did not write (77).
TEST(RecordRules, ALoadNamesTheFileAndTheRoomItRefuses) {
  const fs::path folder = whtest::FreshFolder("loadnames");
  const struct {
    const char* what;
    std::function<void(CRoomProp&)> change;
    unsigned message;
    const char* cause;
  } cases[] = {
      {"walls 300 long", [](CRoomProp& r) { r.wallLength = 300.0f; }, 75u, "its walls are 300.000000 long ([LSI])"},
      {"a join through a list of another's",
       [](CRoomProp& r) {
         r.joinMode = 2;
         std::strcpy(r.joinFile, "/tmp/walls.txt");
       },
       77u, "it asks to be joined to a wall of a list the engine did not write ([JWL] \"/tmp/walls.txt\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string world = Hall(folder);
    std::string saved;
    {
      RunningEngine engine(64, 48, "Mock");
      ASSERT_EQ(engine.Start(), 1);
      ASSERT_EQ(engine.Load(world), 1);
      CRoomProp record;
      record.RPInitialise();
      WHState().currentRoom->SEFillRecord(&record);
      c.change(record);
      // The file as a save would write it with the room so changed.
      std::string text = whtest::ReadFile(world);
      const fs::path room = folder / "room.block";
      fs::remove(room);
      ASSERT_EQ(FFSaveRoomProp(room.c_str(), &record), 1);
      record.RPTerminate();
      const std::size_t from = text.find("\r\n[SECT]"), to = text.find("[TCES]\r\n") + 8;
      saved = text.substr(0, from) + whtest::ReadFile(room) + text.substr(to);
      RAPTerminate();
    }
    const fs::path path = folder / "changed.rwq";
    whtest::WriteFile(path, saved);
    RunningEngine engine(64, 48, "Mock");
    ASSERT_EQ(engine.Start(), 1);
    EXPECT_EQ(engine.Load(path.string()), 2);
    EXPECT_EQ(engine.InfoMessage(), c.message);
    EXPECT_EQ(Comment(engine).rfind(path.string() + ": the room \"Hall\": " + c.cause, 0), 0u) << Comment(engine);
    RAPTerminate();
  }
}

// A world that holds what its next load would refuse (a room grown past its bound, a join still
// asked) is not saved over its file: the old file stays, the message names the room and the cause.
TEST(RecordRules, ASaveTheNextLoadWouldRefuseLeavesTheOldFile) {
  const fs::path folder = whtest::FreshFolder("savecheck");
  const struct {
    const char* what;
    std::function<void(CRSector&)> change;
    const char* cause;
  } cases[] = {
      {"walls 300 long", [](CRSector& r) { r.sideLength = 300.0f; }, "its walls are 300.000000 long ([LSI])"},
      {"a join asked", [](CRSector& r) { r.joinState = 2; }, "it asks to be joined to a wall ([JEN] 2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string world = Hall(folder);
    const std::string before = whtest::ReadFile(world);
    RunningEngine engine(64, 48, "Mock");
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(world), 1);
    c.change(*WHState().currentRoom);
    EXPECT_EQ(RAPSaveWorld(world.c_str()), 2);
    EXPECT_EQ(engine.InfoMessage(), 86u);
    EXPECT_EQ(Comment(engine).rfind(world + ": its next load would refuse the room \"Hall\": " + c.cause, 0), 0u)
        << Comment(engine);
    EXPECT_EQ(whtest::ReadFile(world), before);
    EXPECT_EQ(whtest::SaveFilesIn(fs::path(world).parent_path()), std::vector<std::string>{});
    RAPTerminate();
  }
}
