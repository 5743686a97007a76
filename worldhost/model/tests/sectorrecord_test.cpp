// A room copied to and from its property record, its joins and paths, door shape names, the
// integrity log, wall lines and the facing test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "corekit/footprint.h"
#include "engine.h"
#include "platform/sys/desktop.h"
#include "recordkit/roomprop.h"
#include "support/enginehome.h"
#include "support/mockdriver.h"
#include "worlddata.h"
#include "worldhost/display.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

namespace fs = std::filesystem;

class SectorRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(driver.Loaded());
    world.WOInitialise();
    WHState().world = &world;
    display.RDInitialise();
    WHState().display = &display;
    room.SESetDefaults(driver.RootFrame());
    ASSERT_EQ(room.SECreateFootprints(), 1);
    world.WOAppendRoom(&room);
    record.RPInitialise();
  }
  void TearDown() override {
    WHState().world = nullptr;
    WHState().display = nullptr;
    WHState().skyZoneList[0] = '\0';
  }

  CRItem* Add(int kind) {
    auto* item = new CRItem;
    item->ITInitialise(driver.RootFrame());
    item->kind = kind;
    room.SEAppendItem(item);
    return item;
  }

  whtest::MockDriverSession driver;
  CRWorld world;
  CRDisplay display;
  CRSector room;
  CRoomProp record;
};

TEST_F(SectorRecord, FillingTheRecordGivesEachTagItsValue) {
  room.id = 1003;
  std::strcpy(room.name, "Hall");
  room.sides = 6;
  room.untagged = 77;
  room.look.face[RAP_SURFACE_WALL].tileAcross = 3;
  room.look.face[RAP_SURFACE_CEILING].sampledWidth = 2.5f;
  std::strcpy(room.look.face[RAP_SURFACE_FLOOR].picture, "/w/floor.bmp");
  room.look.wallPanel.multiplier = 4;
  room.look.sky = 1;
  std::strcpy(room.zoneList, "2,4");
  room.floorFootprint->FPSetType(3);
  std::strcpy(WHState().skyZoneList, "4");
  CRSector other;
  other.SESetDefaults(-1);
  std::strcpy(other.zoneList, "4,9");
  world.WOAppendRoom(&other);
  room.floorOpening = 1;
  CRItem* floor = Add(IT_KIND_FLOOR);

  ASSERT_EQ(room.SEFillRecord(&record), 1);
  EXPECT_EQ(record.roomIndex, 1003);                          // [RIX]
  EXPECT_STREQ(record.name, "Hall");                          // [RNA]
  EXPECT_EQ(record.walls, 6);                                 // [NSI]
  EXPECT_EQ(record.spare, 77);                                // the untagged word
  EXPECT_EQ(record.wallTileAcross, 3);                        // [WTI]
  EXPECT_EQ(record.ceilingSurface.sampledWidth, 2.5f);        // [CSW]
  EXPECT_STREQ(record.floorTexture, "/w/floor.bmp");          // [FTX]
  EXPECT_EQ(record.panelMultiplier, 4);                       // [PMT]
  EXPECT_EQ(record.sky, 1);                                   // [SKY]
  EXPECT_STREQ(record.dimensions, "2,4");                     // [BRL]
  EXPECT_STREQ(record.worldDimensions, "2,4,9,");             // [BWL] every room's
  EXPECT_STREQ(record.bsl, "4");                              // [BSL] the engine's sky zones
  EXPECT_EQ(record.footprintType, 3);                         // [FPT]
  EXPECT_EQ(record.worldDynamicLight, 0);                     // [WAD] no light
  EXPECT_EQ(record.floorJoin, 1);                             // [FJG] open floor, no frame
  EXPECT_EQ(record.ceilingJoin, 0);                           // [CJG] no opening
  floor->ITAddFrame(driver.RootFrame());
  room.SEFillRecord(&record);
  EXPECT_EQ(record.floorJoin, 2);
  floor->ITRemoveFrame(driver.RootFrame());
  room.SEDetachItem(floor);
  delete floor;
  world.WOInitialise();
}

TEST_F(SectorRecord, ReadingTakesTheSkyZonesButNotTheComputedFields) {
  std::strcpy(record.name, "Cellar");
  record.wallHeight = 4.5f;
  record.floorSurface.transparency = 1;
  record.floorTileAcross = 2;
  std::strcpy(record.bsl, "3,8");
  std::strcpy(record.worldDimensions, "1,2,3");
  record.worldDynamicLight = 1;
  record.footprintType = 2;
  record.floorJoin = 2;
  ASSERT_EQ(room.SESetFromRecord(&record), 1);
  EXPECT_STREQ(room.name, "Cellar");
  EXPECT_EQ(room.height, 4.5f);
  EXPECT_EQ(room.look.face[RAP_SURFACE_FLOOR].transparency, 1);
  EXPECT_EQ(room.look.face[RAP_SURFACE_FLOOR].tileAcross, 2);
  EXPECT_STREQ(WHState().skyZoneList, "3,8");  // the last room read gives the engine its list
  EXPECT_EQ(room.worldDynamicLight, 1);
  int type = 0;
  room.floorFootprint->FPGetType(&type);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(room.floorOpening, 0);  // joins are applied separately
}

TEST_F(SectorRecord, JoinsOpenOrCloseTheFloorAndCeiling) {
  CRItem* floor = Add(IT_KIND_FLOOR);
  CRItem* ceiling = Add(IT_KIND_CEILING);
  ceiling->ITAddFrame(driver.RootFrame());
  record.floorJoin = 2;
  record.ceilingJoin = 1;
  EXPECT_EQ(room.SEApplyJoins(&record), 1);
  EXPECT_EQ(floor->face.tuv, 2);
  EXPECT_EQ(ceiling->face.tuv, 1);
  EXPECT_EQ(ceiling->ITHasFrame(), 0);
  record.floorJoin = 5;
  floor->face.tuv = 0;
  room.SEApplyJoins(&record);
  EXPECT_EQ(floor->face.tuv, 0);
}

TEST_F(SectorRecord, OldWorldsTakeVerticalTilingsFromHorizontalOnes) {
  for (int version : {423, 424}) {
    for (tagRoomFace& face : room.look.face) {
      face.tileAcross = 3;
      face.tileDown = 5;
    }
    room.SEUpgradeTiling(version);
    for (const tagRoomFace& face : room.look.face) EXPECT_EQ(face.tileDown, version < 424 ? 3 : 5);
  }
}

TEST_F(SectorRecord, PathsExpandAgainstTheWorldsFolder) {
  std::strcpy(room.look.face[RAP_SURFACE_WALL].picture, "?TALVORWQDIR?wall.bmp");
  std::strcpy(room.hitSound, "?TALVORWQDIR?bump.wav");
  std::strcpy(room.doorStatements, "?TALVORWQDIR?door.rvc");
  EXPECT_EQ(room.SEExpandPathTokensFor(""), 0);
  EXPECT_EQ(room.SEExpandPathTokensFor("/worlds/garden/garden.rwq"), 1);
  EXPECT_STREQ(room.look.face[RAP_SURFACE_WALL].picture, "/worlds/garden/wall.bmp");
  EXPECT_STREQ(room.hitSound, "/worlds/garden/bump.wav");
  EXPECT_STREQ(room.doorStatements, "/worlds/garden/door.rvc");
}

TEST_F(SectorRecord, DoorShapesAreNumberedFromTheRoomNameAndNeverTakeAFile) {
  const fs::path folder = whtest::FreshFolder("doors");
  display.RDSetRWQFile((folder / "garden.rwq").c_str());
  std::strcpy(room.name, "Kitchen");
  char name[SE_TEXT];
  ASSERT_EQ(room.SENewDoorShapeName(name), 1);
  EXPECT_EQ(fs::path(name), folder / "_door_Kitc_0.rsf");
  EXPECT_TRUE(fs::exists(name));  // made at once, so no one else takes it
  // A file that cannot be read is still a file of the world: it is not taken over.
  whtest::WriteFile(folder / "_door_Kitc_1.rsf", "[VGEN]\r\n");
  chmod((folder / "_door_Kitc_1.rsf").c_str(), 0);
  ASSERT_EQ(room.SENewDoorShapeName(name), 1);
  EXPECT_EQ(fs::path(name), folder / "_door_Kitc_2.rsf");

  // Separators, control characters and a leading dot never reach the name.
  const struct {
    const char* room;
    const char* part;
  } cases[] = {{"../Cave", "Cave"}, {"a/b\\c\td", "abcd"}, {"..", ""}, {"Öl", "Öl"}};
  for (const auto& c : cases) {
    std::strcpy(room.name, c.room);
    ASSERT_EQ(room.SENewDoorShapeName(name), 1) << c.room;
    EXPECT_EQ(fs::path(name), folder / ("_door_" + std::string(c.part) + "_0.rsf")) << c.room;
  }
}

TEST_F(SectorRecord, DoorShapesOfAWorldThatCannotBeWrittenGoToTheUsersDataFolder) {
  const fs::path data = whtest::FreshFolder("doors-data");
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  // A folder without write rights; the superuser writes anywhere, so it gets a folder that is
  // not there at all.
  const bool root = geteuid() == 0;
  const fs::path world = whtest::FreshFolder("doors-readonly") / (root ? "missing/world" : "world");
  if (!root) {
    fs::create_directories(world);
    chmod(world.c_str(), 0555);
  }
  display.RDSetRWQFile((world / "garden.rwq").c_str());
  std::strcpy(room.name, "Hall");
  char name[SE_TEXT];
  const int made = room.SENewDoorShapeName(name);
  if (!root) chmod(world.c_str(), 0755);
  unsetenv("XDG_DATA_HOME");
  ASSERT_EQ(made, 1);
  const fs::path path(name);
  EXPECT_EQ(path.filename(), "_door_Hall_0.rsf");
  EXPECT_EQ(path.parent_path().parent_path(), data / "talvo3d" / "worlddata");
  EXPECT_EQ(path.parent_path().filename().string().rfind("garden-", 0), 0u);
  EXPECT_TRUE(!fs::exists(world) || fs::is_empty(world));

  display.RDInitialise();  // no world: nowhere to put a door shape
  EXPECT_EQ(room.SENewDoorShapeName(name), 0);
}

// A world of the install (under its "Home", or the build tree the programs run from) gets its door
// shapes in the user's data folder, however writable its own folder is: what the install ships
// never gains files, and an upgrade or uninstall takes no door of a world saved elsewhere with it.
TEST_F(SectorRecord, DoorShapesOfAWorldInTheInstallGoToTheUsersDataFolder) {
  const fs::path data = whtest::FreshFolder("install-doors-data");
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  const fs::path shipped = fs::path(TALVO_BINARY_DIR) / "worlds" / "TALVO480";
  const fs::path home = whtest::Home() / "worlds" / "TALVO480";
  fs::create_directories(home);
  for (const fs::path& folder : {home, shipped}) {
    SCOPED_TRACE(folder.string());
    // The install made here is writable; the build tree is when the one who built it runs this.
    if (folder == home) ASSERT_EQ(access(folder.c_str(), W_OK), 0);
    display.RDSetRWQFile((folder / "desktop480.rwq").c_str());
    std::strcpy(room.name, "Hall");
    char name[SE_TEXT] = "";
    ASSERT_EQ(room.SENewDoorShapeName(name), 1);
    const fs::path path(name);
    if (path.parent_path() == folder) fs::remove(path);  // not to be left in the build tree
    EXPECT_EQ(path.parent_path().parent_path(),
              platform::sys::ShellFolderPath(platform::sys::ShellFolder::WorldData));
    EXPECT_EQ(path.filename(), "_door_Hall_0.rsf");
  }
  unsetenv("XDG_DATA_HOME");
}

// The world's data folder is named by a digest of its path that every build computes alike; a
// folder an earlier build made under its older key stays the world's folder.
TEST_F(SectorRecord, TheWorldsDataFolderKeepsItsNameAcrossBuilds) {
  const fs::path data = whtest::FreshFolder("stable-data");
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  const fs::path folders = data / "talvo3d" / "worlddata";
  const std::string world = "/srv/worlds/garden.rwq";
  display.RDSetRWQFile("\\srv\\worlds\\garden.rwq");  // the same file, written the other way
  const std::string stable = WHWorldDataFolder();
  EXPECT_EQ(fs::path(stable), folders / "garden-1254cddfa358eb58");
  EXPECT_TRUE(fs::is_directory(stable));

  fs::remove(stable);
  char legacyKey[16];
  std::snprintf(legacyKey, sizeof legacyKey, "%08zx", std::hash<std::string>{}(world) & 0xFFFFFFFFu);
  const fs::path legacy = folders / ("garden-" + std::string(legacyKey));
  fs::create_directories(legacy);
  whtest::WriteFile(legacy / "_door_Hall_0.rsf", "[VGEN]\r\n");
  EXPECT_EQ(fs::path(WHWorldDataFolder()), legacy);
  EXPECT_FALSE(fs::exists(stable));
  unsetenv("XDG_DATA_HOME");
}

TEST_F(SectorRecord, TheIntegrityLogNamesTheRoomAndItsItems) {
  char message[SE_TEXT] = "";
  EXPECT_EQ(room.SECheckIntegrity(message, nullptr), 0);
  EXPECT_STREQ(message, "ERROR: No file pointer: DeskCheck.txt.");
  std::strcpy(room.name, "Hall");
  CRItem* item = Add(IT_KIND_ICON);
  std::strcpy(item->name, "Lamp");
  item->ITCreateParts();
  const fs::path log = whtest::FreshFolder("integrity") / "DeskCheck.txt";
  FILE* file = std::fopen(log.c_str(), "w");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(room.SECheckIntegrity(message, file), 1);
  std::fclose(file);
  EXPECT_EQ(whtest::ReadFile(log), "  Sector: [Hall]\n  Item: [Lamp]\n");

  // An item without a footprint fails the check and names the fault.
  CRItem* bare = Add(IT_KIND_ICON);
  std::strcpy(bare->name, "Bare");
  file = std::fopen(log.c_str(), "w");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(room.SECheckIntegrity(message, file), 0);
  std::fclose(file);
  EXPECT_STREQ(message, "ERROR: Item has no FootPrint.");
  EXPECT_NE(whtest::ReadFile(log).find("  Item: [Bare]\nERROR: Item has no FootPrint.\n"),
            std::string::npos);
}

TEST_F(SectorRecord, WallLinesAreTaggedSegments) {
  std::strcpy(room.name, "Hall");
  CRItem* wall = Add(IT_KIND_WALL);
  std::strcpy(wall->name, "Wall 2");
  const fs::path path = whtest::FreshFolder("walllines") / "walls.txt";
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_EQ(room.SEWriteWallLines(file, wall), 1);
  std::fclose(file);
  const std::string text = whtest::ReadFile(path);
  EXPECT_NE(text.find("[SEC]"), std::string::npos);
  EXPECT_NE(text.find("Hall"), std::string::npos);
  EXPECT_NE(text.find("[WID]"), std::string::npos);
  EXPECT_NE(text.find("Wall 2"), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
}

TEST_F(SectorRecord, TwoWallsFaceEachOtherOnlyFromTheSideTheFirstOneFaces) {
  // The first wall runs along x at z = 0, 3 high.
  CItemProp w;
  w.IPInitialise();
  w.position = {0, 0, 0};
  w.forward = {4, 0, 0};
  w.up = {0, 3, 0};
  CRItem v;
  v.ITInitialise(-1);
  v.pose.up = {0, 3, 0};
  // The second runs back along x across a gap, on one side or the other.
  v.pose.front = {-4, 0, 0};
  int sides = 0;
  for (float z : {2.0f, -2.0f}) {
    v.pose.position = {4, 0, z};
    sides += room.SEFacesWall(&w, &v);
  }
  EXPECT_EQ(sides, 1);
  v.pose.position = {4, 5, 2};  // above the first wall
  EXPECT_EQ(room.SEFacesWall(&w, &v) + room.SEFacesWall(&w, &v), 0);
}

}  // namespace
