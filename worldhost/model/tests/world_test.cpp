/*
 * Runs a CRWorld inside an engine scope and checks how it takes settings in, gives them back and
 * manages its rooms. The fixture resets a world and two records before each test; a test usually
 * fills one record, hands it to the world, then reads the world's fields, the second record or the
 * mock driver's call log. Registry settings and the display's world file name also steer the
 * result, so a test sets them before the call that reads them.
 */
#include "worldhost/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "corekit/registry.h"
#include "engine.h"
#include "recordkit/worldprop.h"
#include "support/enginehome.h"
#include "support/enginescope.h"
#include "support/mockdriver.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"

namespace {

class World : public ::testing::Test {
 protected:
  void SetUp() override {
    world.WOSetDefaults();
    WHState().world = &world;
    in.WPInitialise();
    out.WPInitialise();
  }
  void TearDown() override { world.WOTerminate(); }

  // Builds a room with the given number of items and puts it on the world's list. Items go in
  // before the room joins the list, so with id -1 they are attached before the room has its final
  // id.
  CRSector* NewRoom(int id, int items = 0) {
    auto* room = new CRSector;
    room->SESetDefaults(-1);
    room->id = id;
    for (int i = 0; i < items; ++i) {
      auto* item = new CRItem;
      item->ITInitialise(-1);
      room->SEAppendItem(item);
    }
    world.WOAddRoomToList(room);
    return room;
  }

  // Declared before the world, so the engine scope is constructed first and destroyed last.
  whtest::EngineScope scope;
  CRWorld world;
  CWorldProp in, out;
};

// Every tag of a world block with a value that no default has.
void Distinct(CWorldProp& r) {
  r.mapView = 0;
  // Differs from the three items the round trip adds, so a count copied from the record would be
  // noticed.
  r.itemCount = 99;
  r.animationDelay = 7;
  r.wireFrame = 1;
  std::strcpy(r.name, "Harbour");
  std::strcpy(r.iconTypeFile, "/w/types.rft");
  std::strcpy(r.font, "/w/tips.fnt");
  r.backFaces = 0;
  std::strcpy(r.failSafeTexture, "/w/safe.bmp");
  std::strcpy(r.failSafeIcon, "3");
  std::strcpy(r.userShape, "/w/me.rsf");
  std::strcpy(r.userStatements, "/w/me.rcv");
  std::strcpy(r.sidekinShape, "/w/dog.rav");
  r.sunDynamic = 1;
  r.sunMobile = 1;
  r.sunGlobal = 1;
  r.sunColor = 0x102030;
  // The float values here are exact binary fractions, which lets the round trip compare them with
  // EXPECT_EQ.
  r.sunAttenuation = 0.25f;
  r.sunUpDown = 0.5f;
  r.sunLeftRight = 0.75f;
  r.sunForwardsBackwards = 1.25f;
  r.ambientShown = 1;
  r.ambientColor = 0x405060;
  r.fogOn = 1;
  r.fogColor = 0x708090;
  r.fogStart = 3.5f;
  r.fogAttenuation = 0.125f;
  r.fogClipDistance = 40.0f;
  r.background = 0x0a0b0c;
  r.wdm = 12;
  std::strcpy(r.release, "R1");
  std::strcpy(r.build, "B2");
  std::strcpy(r.further, "F3");
  std::strcpy(r.savedAs, "/w/harbour.rwq");
  r.sno = 4;
  r.menuBase = 1;
}

TEST_F(World, TheRecordGoesInAndComesBackTagByTag) {
  Distinct(in);
  NewRoom(3, 2);
  NewRoom(4, 1);
  // The rooms are added before this call, and their items must still be counted when the record is
  // filled.
  ASSERT_EQ(world.WOSetFromRecord(&in), 1);
  ASSERT_EQ(world.WOFillRecord(&out), 1);

  // Pointers to members let one loop read the same field from both records; the tag names the
  // failing row.
  const struct {
    const char* tag;
    int CWorldProp::*field;
  } ints[] = {{"[MAP]", &CWorldProp::mapView},     {"[ACD]", &CWorldProp::animationDelay},
              {"[WIR]", &CWorldProp::wireFrame},    {"[BAK]", &CWorldProp::backFaces},
              {"[WLT]", &CWorldProp::sunDynamic},   {"[WLM]", &CWorldProp::sunMobile},
              {"[LON]", &CWorldProp::sunGlobal},    {"[LCL]", &CWorldProp::sunColor},
              {"[LSH]", &CWorldProp::ambientShown}, {"[LUM]", &CWorldProp::ambientColor},
              {"[FGA]", &CWorldProp::fogOn},        {"[FGC]", &CWorldProp::fogColor},
              {"[WBG]", &CWorldProp::background},   {"[WDM]", &CWorldProp::wdm}};
  for (const auto& f : ints) EXPECT_EQ(out.*f.field, in.*f.field) << f.tag;
  const struct {
    const char* tag;
    float CWorldProp::*field;
  } floats[] = {{"[LAT]", &CWorldProp::sunAttenuation},       {"[WLU]", &CWorldProp::sunUpDown},
                {"[WLL]", &CWorldProp::sunLeftRight},         {"[WLF]", &CWorldProp::sunForwardsBackwards},
                {"[FGD]", &CWorldProp::fogStart},             {"[FGN]", &CWorldProp::fogAttenuation},
                {"[FGF]", &CWorldProp::fogClipDistance}};
  for (const auto& f : floats) EXPECT_EQ(out.*f.field, in.*f.field) << f.tag;
  const struct {
    const char* tag;
    const char* in;
    const char* out;
  } texts[] = {{"[NAM]", in.name, out.name},
               {"[FTY]", in.iconTypeFile, out.iconTypeFile},
               {"[FNT]", in.font, out.font},
               {"[DEX]", in.failSafeTexture, out.failSafeTexture},
               {"[DEI]", in.failSafeIcon, out.failSafeIcon},
               {"[UUF]", in.userShape, out.userShape},
               {"[UEF]", in.userStatements, out.userStatements},
               {"[MUF]", in.sidekinShape, out.sidekinShape}};
  for (const auto& f : texts) EXPECT_STREQ(f.out, f.in) << f.tag;

  EXPECT_EQ(out.itemCount, 3);  // [ICN] counts the rooms' items
  // What the world does not hold: the version stamps and the saved name come from the writer,
  // the rest keeps the record's defaults.
  CWorldProp fresh;
  fresh.WPInitialise();
  // The first row spells out std::tuple so the list's element type can be deduced; the braced rows
  // convert to it.
  for (auto [tag, written, initial] : {std::tuple{"[UBR]", out.release, fresh.release},
                                       {"[UBS]", out.build, fresh.build},
                                       {"[UBF]", out.further, fresh.further},
                                       {"[RWN]", out.savedAs, fresh.savedAs}})
    EXPECT_STREQ(written, initial) << tag;
  EXPECT_EQ(out.sno, fresh.sno);
  EXPECT_EQ(out.menuBase, fresh.menuBase);
}

TEST_F(World, SettingsAndEmptyFieldsThatDoNotOverride) {
  const std::string mate = (whtest::MediaFolder() / "mate01.rsf").string();
  EXPECT_EQ(world.sidekinShapeFile, mate);
  EXPECT_EQ(std::string(world.userShapeFile), (whtest::MediaFolder() / "user01.rsf").string());
  Distinct(in);
  // Must follow Distinct, which writes a non-empty path here.
  in.sidekinShape[0] = '\0';
  world.WOSetFromRecord(&in);
  EXPECT_EQ(world.sidekinShapeFile, mate);  // an empty [MUF] keeps the previous file
  EXPECT_EQ(world.animationClickDelay, 7);

  // The setting is consulted while a record is taken in, so the same record is applied again: its
  // 7 now loses to 2.
  RUSetRegAnimationClickDelay(2);
  world.WOSetFromRecord(&in);
  EXPECT_EQ(world.animationClickDelay, 2);  // "AnimationDelay" wins over [ACD]
}

TEST_F(World, TokensExpandOnlyForANamedWorldFile) {
  const auto folder = whtest::FreshFolder("harbour-world");
  const std::string file = (folder / "harbour.rwq").string();
  // A bare word, a bare drive and the folder's own path leave the tokens alone; a path naming a
  // file in that folder expands them to the folder.
  const struct {
    std::string worldName;
    bool expanded;
  } cases[] = {{"_blank_", false}, {"D:", false}, {folder.string(), false}, {file, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.worldName);
    // Clears the paths left by the previous case, so each pass judges its own result.
    world.WOSetDefaults();
    // The name has to be in place before the record is taken in, as the paths are checked straight
    // after that call.
    scope.Display().RDSetRWQFile(c.worldName.c_str());
    std::strcpy(in.userShape, "?TALVORWQDIR?\\shapes\\me.rsf");
    std::strcpy(in.iconTypeFile, "?TALVORWQDIR?types.rft");
    std::strcpy(in.userStatements, "?TALVORWQDIR?me.rcv");
    world.WOSetFromRecord(&in);
    for (const char* path : {world.userShapeFile, world.fileTypeFile, world.userStatementFile}) {
      const std::string text = path;
      // Comparing the two booleans covers both directions: the token must be gone when expansion
      // is expected and still present when it is not.
      EXPECT_EQ(text.find("?TALVORWQDIR?") == std::string::npos, c.expanded) << text;
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      if (c.expanded) EXPECT_EQ(text.rfind(folder.string(), 0), 0u) << text;
    }
  }
  EXPECT_EQ(world.WOExpandPathTokens(""), 0);
}

TEST_F(World, RoomsTakeTheSmallestFreeIdFromAThousand) {
  CRSector* first = NewRoom(1000);
  CRSector* third = NewRoom(1002);
  // Id -1 asks the world to choose: 1000 and 1002 are taken, which leaves 1001.
  CRSector* fresh = NewRoom(-1, 2);
  EXPECT_EQ(fresh->id, 1001);
  EXPECT_EQ(fresh->items->roomIndex, 1001);  // its items carry the room's id
  CRSector* found = nullptr;
  EXPECT_EQ(world.WOFindRoom(1002, &found), 1);
  EXPECT_EQ(found, third);
  // A failed search also overwrites the result with null; it still pointed at the third room.
  EXPECT_EQ(world.WOFindRoom(7, &found), 0);
  EXPECT_EQ(found, nullptr);
  // The first two rooms are empty, so the total is 0 + 0 + 2.
  int count = 0;
  world.WOCountItems(&count);
  EXPECT_EQ(count, 2);

  EXPECT_EQ(world.WORemoveRoom(first), 1);
  // The result pointer may be null when just the return value matters.
  EXPECT_EQ(world.WOFindRoom(1000, nullptr), 0);
  // Never added to the list, so removing it must report 0.
  CRSector stranger;
  EXPECT_EQ(world.WORemoveRoom(&stranger), 0);
  EXPECT_EQ(world.WODeleteAllRooms(), 1);
  EXPECT_EQ(world.WOFirstRoom(), nullptr);
  EXPECT_EQ(world.WODeleteAllRooms(), 0);
}

TEST_F(World, SmallSettings) {
  // Starts at 9 to show that the getter writes 0 even when it reports that no build is set.
  int build = 9;
  EXPECT_EQ(world.WOGetReadBuild(&build), 0);
  EXPECT_EQ(build, 0);
  world.WOSetReadBuild(431);
  EXPECT_EQ(world.WOGetReadBuild(&build), 1);
  EXPECT_EQ(build, 431);
  world.WOClearReadBuild();
  EXPECT_EQ(world.WOGetReadBuild(&build), 0);

  float distance = 0;
  world.WOReadTravelDistance();
  world.WOGetTravelDistance(&distance);
  EXPECT_FLOAT_EQ(distance, 0.5f);  // no setting: kept
  // The setting is in hundredths: 80 becomes 0.8.
  RUSetRegTravelDistance(80);
  world.WOReadTravelDistance();
  world.WOGetTravelDistance(&distance);
  EXPECT_FLOAT_EQ(distance, 0.8f);

  char file[WO_TEXT];
  EXPECT_EQ(world.WOGetFileTypeFile(file), 0);
  world.WOSetFileTypeFile("/w/types.rft");
  // Stops the test on failure, because the buffer is uninitialised until a successful call fills
  // it.
  ASSERT_EQ(world.WOGetFileTypeFile(file), 1);
  EXPECT_STREQ(file, "/w/types.rft");
}

TEST_F(World, TheDriverHearsBackFacesAndAmbience) {
  // Set up before the record is applied, so that the calls it causes are logged.
  whtest::MockDriverSession driver;
  ASSERT_TRUE(driver.Loaded());
  Distinct(in);
  world.WOSetFromRecord(&in);
  // Comparing the whole list catches a repeated call as well as a wrong argument; for 37 just the
  // number of calls is fixed, at one.
  EXPECT_EQ(driver.CallsOf(34), std::vector<std::string>{"0"});
  EXPECT_EQ(driver.CallsOf(37).size(), 1u);
}

}  // namespace
