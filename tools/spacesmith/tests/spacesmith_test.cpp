// spacesmith against a fake engine on a real channel, driven by control id off screen: the room
// goes out and comes back through the seven pages, the job opens or closes groups of fields,
// Cancel and unusable requests leave the request file alone, the wall list, the door and the
// special folders.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "corekit/limits.h"
#include "dialogs.h"
#include "envkit/installdirs.h"
#include "fakemaster.h"
#include "pages.h"
#include "platform/ui/harness.h"
#include "recordkit/tagfile.h"
#include "spacesmith.h"
#include "wizard.h"

using namespace platform::ui;
using namespace testsupport;
using namespace spacesmith;

namespace {

constexpr int kPages = 7;

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
  std::snprintf(field, N, "%s", text.c_str());
}

// A room with a distinct value in every field the wizard exchanges.
void FillRoom(CRoomProp& r, int wzy, int pit, int jen, const std::string& wallList) {
  r.RPInitialise();
  r.wzy = wzy;
  r.pit = pit;
  r.joinMode = jen;
  r.joinIndex = 5;
  Put(r.joinFile, wallList);
  Put(r.name, "Gallery");
  Put(r.folder, "/home/u/Pictures");
  r.walls = 6;
  r.wallLength = 7.5f;
  r.wallHeight = 3.25f;
  r.movementMode = 2;
  r.gravity = {1.0f, -0.5f, 0.125f};
  r.maxSpeed = 1.5f;
  r.friction = 0.375f;
  r.bon = 1;
  Put(r.worldDimensions, "1,2,3");
  Put(r.dimensions, "2");
  Put(r.bsl, "3");
  r.panelEnabled = 1;
  r.panelAcross = 0.25f;
  r.panelUp = 0.75f;
  r.panelDepth = 0.0625f;
  r.panelMultiplier = 4;
  Put(r.wallTexture, "/media/wall.bmp");
  Put(r.ceilingTexture, "/media/sky.ico");
  Put(r.floorTexture, "/media/floor.dll");
  Put(r.wallIcon, "");
  Put(r.ceilingIcon, "2");
  Put(r.floorIcon, "3");
  r.wallTileAcross = 2;
  r.ceilingTileAcross = 5;
  r.floorTileAcross = 7;
  int n = 1;
  for (CRoomProp::Surface* s : {&r.wallSurface, &r.ceilingSurface, &r.floorSurface}) {
    s->tileDown = 10 + n;
    s->decalOrLight = 1;
    s->transparency = 1;
    s->transparentColor = 0x00112233 + n;
    s->streamInterface = 1;
    s->streamChannel = 20 + n;
    s->sampled = 1;
    s->sampledType = n;
    s->sampledDirection = 45.0f * n;
    s->sampledDelay = 30 + n;
    s->sampledDistance = 0.5f * n;
    s->sampledWidth = 2.0f * n;
    s->sampledHeight = 3.0f * n;
    ++n;
  }
  r.sky = 1;
  r.ceilingJoin = 2;
  r.floorJoin = 1;
  r.worldDynamicLight = 1;
  Put(r.hitSound, "/media/bump.wav");
  Put(r.moveSound, "/media/step.wav");
  Put(r.backgroundSound, "/media/" + std::string(251, 'b'));  // 258 characters
  r.soundDelay = 25;
  r.adt = 2;
  Put(r.doorTexture, "/media/door.bmp");
  Put(r.doorStatements, "/old/_doorup.rvc");
  r.menuBase = 0;
}

std::string MediaFile(const char* name) {
  char media[RU_MAX_PATH + 1] = "";
  EXPECT_TRUE(RSGetMediaDir(media));
  std::string folder = media;
  if (folder.back() != '/') folder += '/';
  return folder + name;
}

// The enabled state of each control of ids on the page on show.
std::vector<bool> EnabledOf(Driver& d, std::initializer_list<int> ids) {
  std::vector<bool> states;
  for (int id : ids) states.push_back(d.Enabled(id));
  return states;
}

class SpacesmithTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OffscreenApplication();
    UseSettingsIn(folder);
    ASSERT_TRUE(master.Ready());
    request = folder / "Rt0004.tmp";
    wallFile = folder / "walls.txt";
  }

  void TearDown() override {
    EXPECT_EQ(runs.Left(), 0u) << "a scripted dialog never opened";
    EXPECT_TRUE(runs.Unscripted().empty());
    EXPECT_TRUE(runs.LeftOpen().empty());
  }

  void Post(CRoomProp& room, const char* word = "NEWSPACESMITH") {
    std::remove(request.c_str());
    ASSERT_TRUE(FFSaveRoomProp(request.c_str(), &room));
    ASSERT_TRUE(master.Post(request, word));
  }

  void Answer(CRoomProp& back) {
    back.RPInitialise();
    EXPECT_TRUE(FFLoadRoomProp(request.c_str(), &back));
  }

  // The file a record is saved as, after one save and load (so that floats read as written).
  std::string Saved(CRoomProp& room) {
    const std::string once = folder / "once", twice = folder / "twice";
    std::remove(once.c_str());
    std::remove(twice.c_str());
    EXPECT_TRUE(FFSaveRoomProp(once.c_str(), &room));
    CRoomProp again;
    again.RPInitialise();
    EXPECT_TRUE(FFLoadRoomProp(once.c_str(), &again));
    EXPECT_TRUE(FFSaveRoomProp(twice.c_str(), &again));
    return ReadAll(twice);
  }

  // Walks from the first page to the last, letting each page do something on its way; ends with
  // Finish, or Cancel on the last page.
  static ScriptedRuns::Script Walk(std::function<void(Driver&, int page)> onPage = {}, bool finish = true) {
    return [onPage, finish](Driver& d) {
      for (int page = 0; page < kPages; ++page) {
        if (onPage) onPage(d, page);
        if (page < kPages - 1) ASSERT_TRUE(d.Click(ID_WIZNEXT)) << "page " << page;
      }
      d.Click(finish ? ID_WIZFINISH : IDCANCEL);
    };
  }

  TempFolder folder;
  FakeMaster master;
  TestSeams seams;
  ScriptedRuns runs;
  std::string request, wallFile;
};

TEST(SpacesmithRules, FieldGroupsByJobAndConnection) {
  struct Case {
    int group, job, connection, open;
  } cases[] = {
      {0, 0, 0, 1}, {0, 1, 1, 1}, {0, 1, 2, 0}, {0, 2, 0, 0}, {0, -1, -1, 1},
      {1, 0, 0, 1}, {1, 1, 2, 1}, {1, 2, 0, 0}, {1, -1, 0, 1},
      {2, 0, 0, 1}, {2, 2, 0, 0},
      {3, 0, 0, 0}, {3, 1, 2, 1}, {3, 2, 0, 0}, {3, -1, 0, 1},
      {4, 1, 0, 0}, {-1, 1, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FieldGroupOpen(c.group, c.job, c.connection), c.open)
        << "group " << c.group << " job " << c.job << " connection " << c.connection;
  EXPECT_EQ(RWIsFieldGroupOpen(1), 0) << "no sheet, nothing open";
}

TEST_F(SpacesmithTest, TheJobOpensOrClosesTheFieldsOfEachPage) {
  WriteAll(wallFile, "[SEC][4]Hall\n[SID][1]0\n[WID][1]3\n[WAL][6]Wall 3\n");
  struct Case {
    int wzy, pit, jen;
    std::vector<bool> sizes;     // walls, length, height
    std::vector<bool> textures;  // wall edit, Browse, Smart; floor the same; ceiling edit, Browse, Smart
    std::vector<bool> sounds;    // bump edit and Browse, movement edit
    bool door;
  } cases[] = {
      {0, 1, 0, {1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1}, false},
      {1, 1, 1, {1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1}, true},
      {1, 2, 1, {0, 0, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1}, true},
      {1, 3, 1, {0, 0, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1}, true},
      {1, 1, 2, {0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1}, true},
      {2, 1, 0, {0, 0, 0}, {0, 0, 0, 0, 0, 0, 1, 1, 1}, {0, 0, 1}, false},
      {2, 3, 2, {0, 0, 0}, {0, 0, 0, 0, 0, 0, 1, 1, 1}, {0, 0, 1}, false},
      {-1, -1, 0, {1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("WZY " + std::to_string(c.wzy) + " PIT " + std::to_string(c.pit) + " JEN " + std::to_string(c.jen));
    CRoomProp room;
    FillRoom(room, c.wzy, c.pit, c.jen, wallFile);
    Post(room);
    runs.Then(Walk(
        [&c](Driver& d, int page) {
          if (page == 2) EXPECT_EQ(EnabledOf(d, {kWalls, kLength, kHeight}), c.sizes);
          if (page == 3)
            EXPECT_EQ(EnabledOf(d, {kWallTexture, kBrowseWall, kSmartWall, kFloorTexture, kBrowseFloor, kSmartFloor,
                                    kCeilingTexture, kBrowseCeiling, kSmartCeiling}),
                      c.textures);
          if (page == 4) EXPECT_EQ(EnabledOf(d, {kBumpSound, kBrowseBump, kMoveSound}), c.sounds);
          if (page == 5) EXPECT_EQ(d.Enabled(kAddDoor), c.door);
        },
        false));
    spacesmith::Run({request});
    EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  }
  EXPECT_TRUE(seams.prompter.shown.empty());
}

TEST_F(SpacesmithTest, EveryFieldComesBackAsItWentOutButTheWallRowAndTheDoorFile) {
  WriteAll(wallFile, "[WAL][6]Wall 3\n");
  CRoomProp room;
  FillRoom(room, 1, 1, 1, wallFile);
  Post(room);
  runs.Then(Walk([](Driver& d, int page) {
    if (page == 1) {
      EXPECT_EQ(d.Text(kRoomName), "Gallery");
      EXPECT_EQ(d.Text(kFolder), "/home/u/Pictures");
    }
    if (page == 2) EXPECT_EQ(d.Text(kLength), "7.5");
    if (page == 3) {
      EXPECT_EQ(d.Text(kCeilingTexture), "/media/sky.ico");
      EXPECT_TRUE(d.Checked(kCeilingJoined));
      EXPECT_FALSE(d.Checked(kFloorJoined));
    }
    if (page == 4) EXPECT_EQ(d.Text(kBackgroundSounds).size(), 258u);
    if (page == 5) {
      EXPECT_TRUE(d.Checked(kAddDoor));
      EXPECT_EQ(d.CurSel(kDoorStyle), 2);
    }
  }));
  spacesmith::Run({request});
  ASSERT_EQ(master.Answer(), "SLAVEFINISH");
  CRoomProp back;
  Answer(back);
  // The wall row is the page's own (never read in); the door's file follows its style.
  room.joinIndex = 0;
  Put(room.doorStatements, MediaFile("_doorleft.rvc"));
  EXPECT_EQ(Saved(back), Saved(room));
}

TEST_F(SpacesmithTest, CancelOnAnyPageLeavesTheRequestByteForByte) {
  for (int stop = 0; stop < kPages; ++stop) {
    SCOPED_TRACE("page " + std::to_string(stop));
    CRoomProp room;
    FillRoom(room, 1, 1, 0, "");
    Post(room);
    const std::string before = ReadAll(request);
    runs.Then([stop](Driver& d) {
      for (int page = 0; page < stop; ++page) d.Click(ID_WIZNEXT);
      if (stop == 1) d.Type(kRoomName, "Changed");
      d.Click(IDCANCEL);
    });
    spacesmith::Run({request});
    EXPECT_EQ(master.Answer(), "SLAVECANCEL");
    EXPECT_EQ(ReadAll(request), before);
  }
}

TEST_F(SpacesmithTest, ARequestThatHoldsNoRoomIsRefusedAndAMissingOneIsANewRoom) {
  WriteAll(request, "[ITEM]\r\n[INA][4]half\r\n");
  ASSERT_TRUE(master.Post(request, "THISSPACESMITH"));
  spacesmith::Run({request});
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  EXPECT_EQ(ReadAll(request), "[ITEM]\r\n[INA][4]half\r\n");
  EXPECT_EQ(seams.prompter.shown.size(), 1u);

  // A new room: the pages start from their own values (the sizes and the delay must be given).
  std::remove(request.c_str());
  ASSERT_TRUE(master.Post(request, "NEWSPACESMITH"));
  runs.Then(Walk([](Driver& d, int page) {
    if (page == 1) {
      EXPECT_EQ(d.Text(kRoomName), "");
      d.Type(kRoomName, "Fresh");
    }
    if (page == 2) {
      EXPECT_EQ(d.Text(kWalls), "0");
      d.Type(kWalls, "4");
      d.Type(kLength, "5");
      d.Type(kHeight, "2.5");
    }
    if (page == 3)
      for (int id : {kWallTexture, kCeilingTexture, kFloorTexture}) d.Type(id, "/media/a.bmp");
    if (page == 4) d.Type(kSoundDelay, "10");
    if (page == 5) d.Type(kDoorTexture, "/media/door.bmp");
  }));
  spacesmith::Run({request});
  ASSERT_EQ(master.Answer(), "SLAVEFINISH");
  CRoomProp back;
  Answer(back);
  EXPECT_STREQ(back.name, "Fresh");
  EXPECT_EQ(back.walls, 4);
  EXPECT_EQ(back.joinIndex, 0);
  EXPECT_STREQ(back.joinFile, "");
  EXPECT_EQ(back.adt, 0);
  EXPECT_EQ(back.doorStatements, MediaFile("_doorup.rvc"));
}

TEST_F(SpacesmithTest, AWallFromTheListJoinsTheRoomAndClosesItsSizes) {
  const std::string tooLong = "[WAL][270]" + std::string(270, 'x');
  for (const char* eol : {"\n", "\r\n"}) {
    for (bool keep : {true, false}) {
      SCOPED_TRACE(std::string(eol[0] == '\r' ? "CR LF" : "LF") + (keep ? " connected" : " unchecked again"));
      std::string list;
      for (const char* line : {"[SEC][4]Hall", "[SID][1]0", "[WID][1]3", "[WAL][6]Wall 3", tooLong.c_str(),
                               "[SEC][6]Garden", "[SID][1]2", "[WID][2]11", "[WAL][7]Wall 11"})
        list += std::string(line) + eol;
      WriteAll(wallFile, list);
      CRoomProp room;
      FillRoom(room, 1, 1, 1, wallFile);
      Post(room);
      runs.Then(Walk([keep](Driver& d, int page) {
            if (page != 2) return;
            EXPECT_TRUE(d.Enabled(kWalls));
            d.Click(kProperties);
            // Joining a wall takes the sizes from it; unchecking gives them back.
            EXPECT_EQ(EnabledOf(d, {kWalls, kLength, kHeight}), std::vector<bool>(3, !keep));
          }))
          .Then([keep](Driver& d) {
            using E = CRShapeExtra;
            ASSERT_EQ(d.Count(E::kWallList), 2);
            EXPECT_EQ(d.ItemText(E::kWallList, 0), "Wall 3");
            EXPECT_EQ(d.ItemText(E::kWallList, 1), "Wall 11");
            EXPECT_TRUE(d.Enabled(E::kConnect));
            EXPECT_FALSE(d.Checked(E::kConnect));
            EXPECT_FALSE(d.Enabled(E::kWallList));
            d.Click(E::kConnect);
            EXPECT_TRUE(d.Enabled(E::kWallList));
            d.Select(E::kWallList, 1);
            if (!keep) d.Click(E::kConnect);
            d.Click(IDOK);
          });
      spacesmith::Run({request});
      ASSERT_EQ(master.Answer(), "SLAVEFINISH");
      CRoomProp back;
      Answer(back);
      EXPECT_EQ(back.joinMode, keep ? 2 : 1);
      EXPECT_EQ(back.joinIndex, 1);
    }
  }
}

}  // namespace
