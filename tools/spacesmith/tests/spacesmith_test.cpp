// spacesmith against a fake engine on a real channel, driven by control id off screen: the room
// goes out and comes back through the seven pages, the job opens or closes groups of fields,
// Cancel and unusable requests leave the request file alone, the wall list, the door and the
// special folders.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "corekit/texthelp.h"
#include "corekit/limits.h"
#include "corekit/registry.h"
#include "common/iconextra.h"
#include "dialogs.h"
#include "envkit/installdirs.h"
#include "fakemaster.h"
#include "pages.h"
#include "platform/ui/harness.h"
#include "recordkit/tagfile.h"
#include "sizelimit.h"
#include "spacesmith.h"
#include "wizard.h"

using namespace platform::ui;
using namespace testsupport;
using namespace spacesmith;

namespace {

// Pages are counted from 0 in the scripts below, so `page == 2` is the page whose title reads
// "[Page 3 of 7]". A page added to or taken from the wizard shifts these numbers in each script.
constexpr int kPages = 7;

// N is deduced from the array, so the helper takes real char arrays and not pointers. Text longer
// than the field is cut to N - 1 bytes and still terminated, without a warning.
template <size_t N>
void Put(char (&field)[N], const std::string& text) {
  std::snprintf(field, N, "%s", text.c_str());
}

// A room with a distinct value in every field the wizard exchanges.
void FillRoom(CRoomProp& r, int wzy, int pit, int jen, const std::string& wallList) {
  // Comes first because some tests fill the same record twice; the assignments that follow then
  // put distinct values over the initial ones.
  r.RPInitialise();
  r.wzy = wzy;
  r.pit = pit;
  r.joinMode = jen;
  // The wall files in these tests hold at most two walls, so row 5 matches none of them. A 0 or 1
  // that comes back must therefore have come from the wizard and not from the record.
  r.joinIndex = 5;
  Put(r.joinFile, wallList);
  Put(r.name, "Gallery");
  Put(r.folder, "/home/u/Pictures");
  r.walls = 6;
  r.wallLength = 7.5f;
  r.wallHeight = 3.25f;
  r.movementMode = 2;
  // An x of 1.0 shows as a checked kIconGravity box, while 0.7 shows unchecked. The three parts
  // differ so that a swapped axis is noticed; z has no edit in the scripts and must survive at
  // 0.125.
  r.gravity = {1.0f, -0.5f, 0.125f};
  r.maxSpeed = 1.5f;
  // The dialog shows the complement: 0.375 reads as 1 - 0.375 = 0.625, and a typed 0.25 is stored
  // as 0.75. Fractions that binary floats hold exactly keep the text comparisons stable.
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
  // n runs 1, 2, 3 over wall, ceiling and floor, so the same member differs on each surface
  // (tileDown is 11, 12, 13). A wizard that mixed up two surfaces would then fail the comparison
  // of the saved records.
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
  // The join values have three states in the tests: 0 disables the page's check box, 1 shows it
  // unchecked and 2 shows it checked. This room has one of each enabled state.
  r.ceilingJoin = 2;
  r.floorJoin = 1;
  r.worldDynamicLight = 1;
  Put(r.hitSound, "/media/bump.wav");
  Put(r.moveSound, "/media/step.wav");
  Put(r.backgroundSound, "/media/" + std::string(251, 'b'));  // 258 characters
  r.soundDelay = 25;
  // Style 2 belongs to _doorleft.rvc, yet the statement file set below is _doorup.rvc in another
  // folder. The mismatch shows that the wizard derives the file from the style and does not pass
  // the old path through.
  r.adt = 2;
  Put(r.doorTexture, "/media/door.bmp");
  Put(r.doorStatements, "/old/_doorup.rvc");
  r.menuBase = 0;
}

// Builds the path the wizard should store for a statement file. The media folder is asked for on
// each call because it depends on the settings and the menu base in force, and a slash is added
// just when the folder lacks one.
std::string MediaFile(const char* name) {
  char media[RU_MAX_PATH + 1] = "";
  EXPECT_TRUE(RSGetMediaDir(media));
  std::string folder = media;
  if (folder.back() != '/') folder += '/';
  return folder + name;
}

// The enabled state of each control of ids on the page on show.
std::vector<bool> EnabledOf(Driver& d, std::initializer_list<int> ids) {
  // States keep the order of ids, so they can be compared with a table row: {0, 0, 1} for walls,
  // length and height means that the height alone is open.
  std::vector<bool> states;
  for (int id : ids) states.push_back(d.Enabled(id));
  return states;
}

// Each test gets a fresh fixture: a temporary folder, a fake engine, recorded boxes and a queue of
// dialog scripts. The usual order is to queue the scripts with runs.Then, write and announce the
// room with Post, and then call Run, which plays the scripts while it is running. The engine's
// answer and the request file are examined afterwards.
class SpacesmithTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OffscreenApplication();
    UseSettingsIn(folder);
    // A fatal failure here makes gtest skip the test body, so no wizard is run without an engine
    // to answer to. TearDown is still called.
    ASSERT_TRUE(master.Ready());
    // The file size limit test searches the folder for names containing ".Rt0004.tmp", so a new
    // name here has to be changed there too.
    request = folder / "Rt0004.tmp";
    wallFile = folder / "walls.txt";
  }

  void TearDown() override {
    // These three checks back up every test that uses the fixture: scripts left over, dialogs that
    // opened with no script queued, and dialogs still open. Some tests rely on them for steps that
    // must open nothing, such as Properties beside a length out of range.
    EXPECT_EQ(runs.Left(), 0u) << "a scripted dialog never opened";
    EXPECT_TRUE(runs.Unscripted().empty());
    EXPECT_TRUE(runs.LeftOpen().empty());
  }

  void Post(CRoomProp& room, const char* word = "NEWSPACESMITH") {
    // Several tests post in a loop to the same path, so the file of the previous round is removed
    // before the new record is saved.
    std::remove(request.c_str());
    ASSERT_TRUE(FFSaveRoomProp(request.c_str(), &room));
    ASSERT_TRUE(master.Post(request, word));
  }

  // Runs the wizard on the posted request; it must answer finished, with the room in back.
  void RunToFinish(CRoomProp& back) {
    // The scripts must be queued before this call, since the wizard runs to its end inside Run.
    // The exit code is ignored because it is 0 for finished and cancelled requests alike; the
    // engine's answer tells them apart.
    spacesmith::Run({request});
    EXPECT_EQ(master.Answer(), "SLAVEFINISH");
    back.RPInitialise();
    EXPECT_TRUE(FFLoadRoomProp(request.c_str(), &back));
  }

  // The file a record is saved as, after one save and load (so that floats read as written).
  std::string Saved(CRoomProp& room) {
    // Both files are removed first, as the test calls this twice with the same names. Only the
    // second save is returned: the first load has already rounded the floats to what the text can
    // hold, so a room that went through the wizard and one that did not can be compared.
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
    // onPage and finish are captured by value because the script is played after Walk has
    // returned. On each page the callback runs before Next is clicked, so what it types is subject
    // to that page's check. A callback must leave its own page on show, or the page numbers no
    // longer match.
    return [onPage, finish](Driver& d) {
      for (int page = 0; page < kPages; ++page) {
        if (onPage) onPage(d, page);
        if (page < kPages - 1) ASSERT_TRUE(d.Click(ID_WIZNEXT)) << "page " << page;
      }
      d.Click(finish ? ID_WIZFINISH : IDCANCEL);
    };
  }

  // Members are destroyed in reverse order, so the folder, declared first, outlives the engine,
  // the seams and the scripts that may still use files in it.
  TempFolder folder;
  FakeMaster master;
  TestSeams seams;
  ScriptedRuns runs;
  std::string request, wallFile;
};

TEST(SpacesmithRules, FieldGroupsByJobAndConnection) {
  // The table covers groups 0 to 3 by job and connection. Job 2 closes every group listed with it,
  // and connection 2 closes group 0 but neither 1 nor 3. Group 3 is closed for job 0 as well, and
  // job -1 gives the same results as an unconnected job 1. Groups 4 and -1 do not exist and must
  // read as closed.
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
  // This form takes the group alone and gets the job from the running wizard. Group 1 is open for
  // job 0 in the table, so the 0 here comes from there being no sheet.
  EXPECT_EQ(RWIsFieldGroupOpen(1), 0) << "no sheet, nothing open";
}

TEST_F(SpacesmithTest, TheJobOpensOrClosesTheFieldsOfEachPage) {
  // Each line is a tag, the length of the value and the value itself: "[WAL][6]Wall 3" holds a
  // name of 6 characters. A changed name needs a changed length.
  WriteAll(wallFile, "[SEC][4]Hall\n[SID][1]0\n[WID][1]3\n[WAL][6]Wall 3\n");
  // For job 1, PIT 2 or 3 closes walls and length but leaves height, while JEN 2 closes all three
  // sizes. Job 2 keeps just the ceiling texture and the movement sound open. The door is open for
  // job 1 and for the unset values in the last row, which behave like a new room.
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
    // Capturing c by reference is fine because Run plays the script within the same round of the
    // loop. The false at the end cancels on the last page, so every case passes the checks of the
    // six pages before it without changing the request.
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
  // The list of boxes grows over all the cases, so one check after the loop covers them. It also
  // shows that closed fields do not stop Next.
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
      // The style list's row is the stored style itself: adt 2 selects row 2.
      EXPECT_EQ(d.CurSel(kDoorStyle), 2);
    }
  }));
  CRoomProp back;
  RunToFinish(back);
  // The wall row is the page's own (never read in); the door's file follows its style.
  room.joinIndex = 0;
  // Row 2 of the style list stands for the left door. The expected record is adjusted in these two
  // fields and the rest has to match as it went out.
  Put(room.doorStatements, MediaFile("_doorleft.rvc"));
  EXPECT_EQ(Saved(back), Saved(room));
}

// stop is the page on which Cancel is clicked, from the first to the last, so it equals the number
// of Next clicks before it. On the name page a changed name is typed first, giving Cancel an edit
// to throw away.
TEST_F(SpacesmithTest, CancelOnAnyPageLeavesTheRequestByteForByte) {
  for (int stop = 0; stop < kPages; ++stop) {
    SCOPED_TRACE("page " + std::to_string(stop));
    CRoomProp room;
    FillRoom(room, 1, 1, 0, "");
    Post(room);
    // Read after Post and before Run: the comparison is with the bytes the engine wrote, not with
    // a record saved again.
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

// A room handed back past the file size limit: the box names the request file and why, the
// wizard stays on its last page, the request keeps its bytes and no temporary stays beside it;
// Cancel then answers cancelled, never finished.
TEST_F(SpacesmithTest, AHandBackPastTheFileSizeLimitIsToldAndStaysOnTheLastPage) {
  WriteAll(wallFile, "[WAL][6]Wall 3\n");
  CRoomProp room;
  FillRoom(room, kNewRoom, 1, kNotConnected, wallFile);
  Post(room);
  const std::string bytes = ReadAll(request);
  // The limit applies to the whole process, so the wizard runs in a child and the test program
  // keeps its own ability to write. What the child records in seams is not seen by the parent, so
  // the page and the box texts travel back in the returned string.
  const ChildEnd end = InChildProgram([&] {
    std::string said;
    runs.Then([&](Driver& d) {
      for (int page = 0; page < kPages - 1; ++page) d.Click(ID_WIZNEXT);
      // Set just before Finish, so that nothing earlier in the run meets the limit. The room's
      // record is larger than 64 bytes and its write must fail.
      LimitFileSize(64);
      d.Click(ID_WIZFINISH);
      // ActiveIndex counts from 0, so the last page, index 6, is reported as "page 7". The page is
      // noted before Cancel, which is clicked only if the refused Finish left the wizard open.
      said = "page " + std::to_string(d.AsSheet()->ActiveIndex() + 1);
      if (d.IsOpen()) d.Click(IDCANCEL);
    });
    spacesmith::Run({request});
    for (const auto& box : seams.prompter.shown) said += "|" + box.text;
    return said;
  });
  // By default a process that writes past its file size limit is ended by a signal. The write has
  // to fail with EFBIG instead, so that the user can be told.
  ASSERT_FALSE(end.killed) << "signal " << end.signal;
  EXPECT_EQ(end.said, "page 7|The answer cannot be written to the request file, so nothing is handed back:\n" +
                          request + ": " + std::strerror(EFBIG));
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  EXPECT_EQ(ReadAll(request), bytes);
  // A temporary file for the answer would carry the request's name after a dot, and none may
  // remain once the write has failed.
  for (const std::string& name : Names(folder.Path())) EXPECT_EQ(name.find(".Rt0004.tmp"), std::string::npos) << name;
}

TEST_F(SpacesmithTest, ARequestThatHoldsNoRoomIsRefusedAndAMissingOneIsANewRoom) {
  // The file exists and has readable tags but holds an item, not a room. Run must stop at reading
  // it: no script is queued, so a wizard that opened would be caught in TearDown.
  WriteAll(request, "[ITEM]\r\n[INA][4]half\r\n");
  ASSERT_TRUE(master.Post(request, "THISSPACESMITH"));
  spacesmith::Run({request});
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  EXPECT_EQ(ReadAll(request), "[ITEM]\r\n[INA][4]half\r\n");
  EXPECT_EQ(seams.prompter.shown.size(), 1u);

  // A new room: the pages start from their own values (the sizes and the delay must be given).
  std::remove(request.c_str());
  // Posted directly and not through the fixture's Post, which would save a record and so create
  // the file that has to be missing.
  ASSERT_TRUE(master.Post(request, "NEWSPACESMITH"));
  runs.Then(Walk([](Driver& d, int page) {
    if (page == 1) {
      EXPECT_EQ(d.Text(kRoomName), "");
      d.Type(kRoomName, "Fresh");
    }
    // The sizes start at 0, which the page does not accept, so Next would be refused without these
    // entries. The same goes for the empty textures and the delay on the pages after it.
    if (page == 2) {
      EXPECT_EQ(d.Text(kWalls), "0");
      d.Type(kWalls, "4");
      d.Type(kLength, "5");
      d.Type(kHeight, "2.5");
    }
    if (page == 3)
      for (int id : {kWallTexture, kCeilingTexture, kFloorTexture}) d.Type(id, "/media/a.bmp");
    if (page == 4) d.Type(kSoundDelay, "10");
    // A new room starts with a door in style 0, as the adt checked below shows, and a door needs a
    // texture before the page can be left.
    if (page == 5) d.Type(kDoorTexture, "/media/door.bmp");
  }));
  CRoomProp back;
  RunToFinish(back);
  EXPECT_STREQ(back.name, "Fresh");
  EXPECT_EQ(back.walls, 4);
  EXPECT_EQ(back.joinIndex, 0);
  EXPECT_STREQ(back.joinFile, "");
  EXPECT_EQ(back.adt, 0);
  EXPECT_EQ(back.doorStatements, MediaFile("_doorup.rvc"));
  EXPECT_EQ(back.soundDelay, 10);
  EXPECT_EQ(back.wallTileAcross, 1);
  EXPECT_EQ(back.floorTileAcross, 0);
  for (const CRoomProp::Surface* s : {&back.wallSurface, &back.ceilingSurface, &back.floorSurface}) {
    EXPECT_EQ(s->streamChannel, -1);
    EXPECT_EQ(s->tileDown, 1);
  }
}

TEST_F(SpacesmithTest, AWallFromTheListJoinsTheRoomAndClosesItsSizes) {
  // The name is longer than the list accepts. The line must be skipped without upsetting the walls
  // that follow it, which is why it stands in the middle of the file.
  const std::string tooLong = "[WAL][270]" + std::string(270, 'x');
  for (const char* eol : {"\n", "\r\n"}) {
    for (bool keep : {true, false}) {
      SCOPED_TRACE(std::string(eol[0] == '\r' ? "CR LF" : "LF") + (keep ? " connected" : " unchecked again"));
      std::string list;
      // Two sections give one flat list. A row is the position among the accepted walls and not
      // the WID: "Wall 11" has WID 11 but is row 1, and 1 is what joinIndex must hold.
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
            // The click returns after the dialog has closed, since its script, the second in the
            // queue, is played inside it. The next check therefore sees the page as the dialog
            // left it.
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
            // Connect is clicked a second time to undo the join. joinMode then returns to 1, while
            // the row chosen in between is kept, so joinIndex is 1 in both variants.
            if (!keep) d.Click(E::kConnect);
            d.Click(IDOK);
          });
      CRoomProp back;
      RunToFinish(back);
      EXPECT_EQ(back.joinMode, keep ? 2 : 1);
      EXPECT_EQ(back.joinIndex, 1);
    }
  }
}

TEST_F(SpacesmithTest, WhatTheUserChangesGoesBackIntoTheRoom) {
  WriteAll(wallFile, "[WAL][6]Wall 3\n[WAL][6]Wall 4\n");
  CRoomProp room;
  FillRoom(room, 1, 1, 1, wallFile);
  Put(room.worldDimensions, std::string(258, '7'));  // shown only, longer than the dialog's edits
  Post(room);
  // Scripts are used in the order the dialogs open: the wizard first, then the one behind
  // Properties, then the one behind Dimensions. Swapping the two clicks on page 2 would hand each
  // dialog the other's script.
  runs.Then(Walk([](Driver& d, int page) {
        if (page == 1) {
          // 64 characters, 127 bytes: the record's 64 bytes end on a whole character.
          std::string accented = "a";
          for (int i = 0; i < 63; ++i) accented += "\xC3\xA9";
          d.Type(kRoomName, accented);
          d.Type(kFolder, "/home/u/Music");
        }
        if (page == 2) {
          d.Type(kWalls, "12");
          d.Type(kLength, "20");
          d.Type(kHeight, "4.5");
          d.Click(kProperties);
          d.Click(kDimensions);
        }
        if (page == 3) {
          d.Type(kWallTexture, "/t/w.bmp");
          d.Type(kCeilingTexture, "/t/c.bmp");
          d.Type(kFloorTexture, "/t/f.bmp");
          d.Click(kCeilingJoined);
        }
        if (page == 4) {
          d.Type(kBumpSound, "/s/b.wav");
          d.Type(kMoveSound, "/s/m.wav");
          d.Type(kBackgroundSounds, "/s/l.rsl");
          d.Type(kSoundDelay, "1000");
        }
        if (page == 5) d.Type(kDoorTexture, "/t/d.bmp");
      }))
      .Then([](Driver& d) {
        using E = CRShapeExtra;
        EXPECT_EQ(d.CurSel(E::kMovement), 2);
        EXPECT_TRUE(d.Checked(E::kIconGravity));
        EXPECT_EQ(d.Text(E::kFriction), "0.625");
        d.Select(E::kMovement, 3);
        // Unchecking turns x from 1 to 0, and the magnitude typed next is stored in y. The z part
        // must come back untouched.
        d.Click(E::kIconGravity);
        d.Type(E::kMagnitude, "0.25");
        d.Type(E::kSpeed, "10");
        d.Type(E::kFriction, "0.25");
        d.Click(E::kConnect);
        d.Select(E::kWallList, 1);
        d.Click(E::kConnect);  // not connected after all: the row chosen stays
        // The panel values are typed before the profiling box is unchecked, because the edits are
        // disabled from then on. They still go back into the room: panelEnabled becomes 0 while
        // the multiplier is 32.
        d.Type(E::kMultiplier, "32");
        d.Type(E::kAcross, "-2");
        d.Click(E::kProfiling);
        EXPECT_FALSE(d.Enabled(E::kMultiplier));
        d.Click(IDOK);
      })
      .Then([](Driver& d) {
        using E = CRWDimen;
        EXPECT_FALSE(d.Enabled(E::kWorld));
        EXPECT_EQ(d.Text(E::kRoom), "2");
        d.Type(E::kSky, "4,5");
        // Copy takes the world's dimensions over into the room's, replacing the "2" shown before.
        // Its text is longer than the edit, yet all 258 characters must arrive in the record.
        // Equal turns bon from 1 to 0 here.
        d.Click(E::kCopy);
        d.Click(E::kEqual);
        d.Click(IDOK);
      });
  CRoomProp back;
  RunToFinish(back);
  // The expected name is 1 + 31 * 2 = 63 bytes, which leaves the 64th for the terminator. One more
  // accented letter would need 65.
  std::string cut = "a";
  for (int i = 0; i < 31; ++i) cut += "\xC3\xA9";
  EXPECT_EQ(std::string(back.name), cut);
  EXPECT_STREQ(back.folder, "/home/u/Music");
  EXPECT_EQ(back.walls, 12);
  EXPECT_FLOAT_EQ(back.wallLength, 20.0f);
  EXPECT_FLOAT_EQ(back.wallHeight, 4.5f);
  EXPECT_EQ(back.movementMode, 3);
  EXPECT_FLOAT_EQ(back.gravity.x, 0.0f);
  EXPECT_FLOAT_EQ(back.gravity.y, 0.25f);
  EXPECT_FLOAT_EQ(back.gravity.z, 0.125f);
  EXPECT_FLOAT_EQ(back.maxSpeed, 10.0f);
  EXPECT_FLOAT_EQ(back.friction, 0.75f);
  EXPECT_EQ(back.joinMode, 1);
  EXPECT_EQ(back.joinIndex, 1);
  EXPECT_EQ(back.panelEnabled, 0);
  EXPECT_FLOAT_EQ(back.panelAcross, -2.0f);
  EXPECT_EQ(back.panelMultiplier, 32);
  EXPECT_EQ(std::string(back.worldDimensions), std::string(258, '7'));
  EXPECT_EQ(std::string(back.dimensions), std::string(258, '7'));
  EXPECT_STREQ(back.bsl, "4,5");
  EXPECT_EQ(back.bon, 0);
  EXPECT_STREQ(back.wallTexture, "/t/w.bmp");
  EXPECT_STREQ(back.ceilingTexture, "/t/c.bmp");
  EXPECT_STREQ(back.floorTexture, "/t/f.bmp");
  EXPECT_EQ(back.ceilingJoin, 1);
  EXPECT_EQ(back.floorJoin, 1);
  EXPECT_STREQ(back.hitSound, "/s/b.wav");
  EXPECT_STREQ(back.moveSound, "/s/m.wav");
  EXPECT_STREQ(back.backgroundSound, "/s/l.rsl");
  EXPECT_EQ(back.soundDelay, 1000);
  EXPECT_STREQ(back.doorTexture, "/t/d.bmp");
}

TEST_F(SpacesmithTest, TheDoorStyleGivesTheDoorAndItsStatementFile) {
  // The index is the row in the style list and also the adt value stored, so the order of the
  // names matters.
  const char* files[] = {"_doorup.rvc", "_doordown.rvc", "_doorleft.rvc", "_doorright.rvc"};
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    CRoomProp room;
    FillRoom(room, 1, 1, 0, "");
    // -1 means no door, so the page opens with the box unchecked and the style closed. Together
    // with the emptied texture this forces the script to add the door itself.
    room.adt = -1;
    room.doorTexture[0] = '\0';
    Post(room);
    runs.Then(Walk([row](Driver& d, int page) {
      if (page != 5) return;
      EXPECT_FALSE(d.Checked(kAddDoor));
      EXPECT_FALSE(d.Enabled(kDoorStyle));
      d.Click(kAddDoor);
      EXPECT_TRUE(d.Enabled(kDoorStyle));
      d.Select(kDoorStyle, row);
      // Adding a door asks for its texture.
      d.Click(ID_WIZNEXT);
      d.Type(kDoorTexture, "/t/door.bmp");
    }));
    CRoomProp back;
    RunToFinish(back);
    // Boxes from earlier rows stay in the list, so after row 2 there are three. Each row must add
    // exactly one.
    ASSERT_EQ(seams.prompter.shown.size(), static_cast<size_t>(row + 1));
    EXPECT_EQ(seams.prompter.shown.back().text, "If you are adding a door you must specify a texture file.");
    EXPECT_EQ(seams.prompter.shown.back().title, "Add the door into the room");
    EXPECT_EQ(back.adt, row);
    EXPECT_EQ(back.doorStatements, MediaFile(files[row]));
  }

  // No new room, no door: whatever the record said, and unchecking drops an added one.
  struct Case {
    int wzy;
    bool uncheck;
  } cases[] = {{2, false}, {0, false}, {1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("WZY " + std::to_string(c.wzy));
    CRoomProp room;
    FillRoom(room, c.wzy, 1, 0, "");
    room.adt = 3;
    Post(room);
    runs.Then(Walk([&c](Driver& d, int page) {
      if (page != 5) return;
      EXPECT_EQ(d.Enabled(kAddDoor), c.uncheck);
      if (c.uncheck) d.Click(kAddDoor);
      EXPECT_FALSE(d.Checked(kAddDoor));
      EXPECT_FALSE(d.Enabled(kDoorTexture));
    }));
    CRoomProp back;
    RunToFinish(back);
    EXPECT_EQ(back.adt, -1);
    // Without a door the style is -1, and the statement file falls back to that of the first
    // style.
    EXPECT_EQ(back.doorStatements, MediaFile("_doorup.rvc"));
  }
}

TEST_F(SpacesmithTest, SpecialFoldersShowByTheirNamesAndOtherFoldersStayAsTheyAre) {
  const std::string longFolder = "/home/u/" + std::string(192, 'f');  // 200 characters
  // Names are matched exactly in both directions. "_printers_" shows as "Printers", but
  // "_Printers_" is left as it is; typed "Control Panel" becomes "_control_panel_", while typed
  // "printers" is kept as an ordinary folder.
  struct Case {
    std::string stored;  // DNA as the engine wrote it
    std::string shown;
    std::string typed;   // "" keeps what is shown
    std::string back;
  } cases[] = {
      {"_printers_", "Printers", "", "_printers_"},
      {"_desktop_", "Logical Desktop", "", "_desktop_"},
      {"_control_panel_", "Control Panel", "", "_control_panel_"},
      {"_Printers_", "_Printers_", "", "_Printers_"},
      {"/home/u", "/home/u", "printers", "printers"},
      {"/home/u", "/home/u", "Control Panel", "_control_panel_"},
      {longFolder, longFolder, "", longFolder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored + " / " + c.typed);
    CRoomProp room;
    FillRoom(room, 0, 1, 0, "");
    Put(room.folder, c.stored);
    Post(room, "DESKTOPWIZ");
    runs.Then(Walk([&c](Driver& d, int page) {
      if (page != 1) return;
      EXPECT_EQ(d.Text(kFolder), c.shown);
      if (!c.typed.empty()) d.Type(kFolder, c.typed);
    }));
    CRoomProp back;
    RunToFinish(back);
    EXPECT_EQ(std::string(back.folder), c.back);
  }
}

TEST_F(SpacesmithTest, TheFolderDialogsChooseAFolderWithoutAPathOrAnyFolder) {
  // The list holds the desktop in row 0, the control panel in row 1 and the printers in row 2. The
  // dialog opens on the row that suits the field, and "cont" is enough to find "Control Panel". A
  // path or an empty field opens on row 0, so OK without a choice stores the desktop.
  struct Case {
    std::string field;
    int selected;
    int choose;  // -1: OK as it opened
    std::string back;
  } cases[] = {
      {"Printers", 2, -1, "_printers_"},
      {"cont", 1, -1, "_control_panel_"},
      {"/home/u/Pictures", 0, -1, "_desktop_"},
      {"", 0, 2, "_printers_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    CRoomProp room;
    FillRoom(room, 0, 1, 0, "");
    Put(room.folder, c.field);
    Post(room, "DESKTOPWIZ");
    runs.Then(Walk([](Driver& d, int page) {
          if (page == 1) d.Click(kAdvancedFolder);
        }))
        .Then([&c](Driver& d) {
          EXPECT_EQ(d.CurSel(CRWFolder::kList), c.selected);
          if (c.choose >= 0) d.Select(CRWFolder::kList, c.choose);
          d.Click(IDOK);
        });
    CRoomProp back;
    RunToFinish(back);
    EXPECT_EQ(std::string(back.folder), c.back);
  }

  // Browse chooses a folder of the file system; the root stays the root.
  CRoomProp room;
  FillRoom(room, 0, 1, 0, "");
  Post(room, "DESKTOPWIZ");
  seams.files.Answer("/");
  runs.Then(Walk([](Driver& d, int page) {
    if (page == 1) d.Click(kBrowseFolder);
  }));
  CRoomProp back;
  RunToFinish(back);
  ASSERT_EQ(seams.files.asked.size(), 1u);
  EXPECT_EQ(seams.files.asked[0].mode, FileRequest::Mode::Folder);
  EXPECT_EQ(seams.files.asked[0].title, "Select a folder for this room.");
  EXPECT_EQ(seams.files.asked[0].initial, "/home/u/Pictures");
  EXPECT_STREQ(back.folder, "/");
}

TEST_F(SpacesmithTest, FieldsTheJobClosesNeverBlockAndGoBackAsRead) {
  // Changing the room: the walls out of the page's range and an empty wall texture, both closed.
  CRoomProp room;
  FillRoom(room, 2, 1, 0, "");
  // 40 walls and a length of 300 would both be refused in open fields. Job 2 closes them, so they
  // must neither block a page nor be trimmed on the way back.
  room.walls = 40;
  room.wallLength = 300.0f;
  room.wallTexture[0] = '\0';
  room.hitSound[0] = '\0';
  room.gravity.x = 0.7f;
  Post(room, "THISSPACESMITH");
  runs.Then(Walk([](Driver& d, int page) {
        if (page == 2) d.Click(kProperties);  // the closed sizes are not checked either
      }))
      .Then([](Driver& d) {
        EXPECT_FALSE(d.Checked(CRShapeExtra::kIconGravity)) << "0.7 is no icon-derived gravity";
        d.Click(IDOK);
      });
  CRoomProp back;
  RunToFinish(back);
  EXPECT_TRUE(seams.prompter.shown.empty());
  EXPECT_EQ(back.walls, 40);
  EXPECT_FLOAT_EQ(back.wallLength, 300.0f);
  EXPECT_STREQ(back.wallTexture, "");
  // The gravity box is an open field, so OK writes it: shown unchecked for 0.7, it is stored as 0.
  EXPECT_FLOAT_EQ(back.gravity.x, 0.0f);

  // A new room needs every texture and a name; a wall longer than a room's may be is refused by
  // its field, as by the options.
  FillRoom(room, 1, 1, 0, "");
  room.floorTexture[0] = '\0';
  Post(room);
  // The three boxes come in this order: Next with an empty name, Properties with a length of
  // 256.05 against a limit of 256, and Next with the floor texture missing. A length of exactly
  // 256 passes. Back leaves the texture page although its fault is still there.
  runs.Then([](Driver& d) {
    d.Click(ID_WIZNEXT);
    d.Type(kRoomName, "");
    d.Click(ID_WIZNEXT);
    EXPECT_TRUE(d.Find(kAdvancedFolder)) << "still on the name page";
    d.Type(kRoomName, "Hall");
    d.Click(ID_WIZNEXT);
    d.Type(kLength, "256.05");
    d.Click(kProperties);  // no dialog
    d.Type(kLength, "256");
    d.Click(ID_WIZNEXT);
    d.Click(ID_WIZNEXT);
    EXPECT_TRUE(d.Find(kFloorJoined)) << "still on the texture page";
    d.Click(ID_WIZBACK);
    EXPECT_TRUE(d.Find(kProperties)) << "Back is not checked";
    d.Click(IDCANCEL);
  });
  spacesmith::Run({request});
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  ASSERT_EQ(seams.prompter.shown.size(), 3u);
  EXPECT_EQ(seams.prompter.shown[0].text, "You have to give your room a name.");
  EXPECT_EQ(seams.prompter.shown[0].title, "Giving your room a name");
  EXPECT_EQ(seams.prompter.shown[1].text, "Please enter a number from 1 to 256.");
  EXPECT_EQ(seams.prompter.shown[1].title, "Room Wizard  [Page 3 of 7]");
  EXPECT_EQ(seams.prompter.shown[2].text, "You must specify a texture.");
  EXPECT_EQ(seams.prompter.shown[2].title, "Specifying textures");
}

TEST_F(SpacesmithTest, TexturesTakeTheirIconIndexTilingsAndSkyFromTheirDialogs) {
  CRoomProp room;
  FillRoom(room, 1, 1, 0, "");
  room.ceilingJoin = 0;
  room.floorJoin = 2;
  Post(room);
  // Answers are used in the order of the Browse clicks: wall, floor, ceiling. The nullopt is a
  // dialog the user cancelled, so the ceiling keeps its path. The three Smart dialogs take their
  // scripts in the same order.
  seams.files.Answer("/t/WALL.BMP").Answer("/t/lib.dll").Answer(std::nullopt);
  runs.Then(Walk([](Driver& d, int page) {
        if (page != 3) return;
        EXPECT_FALSE(d.Enabled(kCeilingJoined));
        EXPECT_TRUE(d.Checked(kFloorJoined));
        d.Click(kBrowseWall);
        d.Click(kBrowseFloor);
        d.Click(kBrowseCeiling);  // cancelled: nothing changes
        EXPECT_EQ(d.Text(kWallTexture), "/t/WALL.BMP");
        d.Click(kSmartWall);
        d.Click(kSmartFloor);
        d.Click(kSmartCeiling);
        d.Click(kFloorJoined);
      }))
      .Then([](Driver& d) {
        EXPECT_EQ(d.Text(CIconExtra::kTilingLR), "2");
        // A 0 is not kept for the wall: both tilings come back as 1. The floor's tiling across,
        // set to 0 by the next script, does stay 0.
        d.Type(CIconExtra::kTilingLR, "0");
        d.Type(CIconExtra::kTilingUD, "0");
        d.Click(IDOK);
      })
      .Then([](Driver& d) {
        d.Type(CIconExtra::kTilingLR, "0");
        d.Click(IDOK);
      })
      .Then([](Driver& d) {
        EXPECT_TRUE(d.Checked(CIconExtra::kSky));
        d.Click(CIconExtra::kSky);
        d.Click(IDOK);
      });
  CRoomProp back;
  RunToFinish(back);
  ASSERT_EQ(seams.files.asked.size(), 3u);
  EXPECT_EQ(seams.files.asked[0].title, "Select a texture for your wall");
  EXPECT_EQ(seams.files.asked[1].title, "Select a texture for your floor");
  EXPECT_EQ(seams.files.asked[2].title, "Select a texture for your ceiling");
  EXPECT_EQ(seams.files.asked[0].initial, "/media/wall.bmp");
  ASSERT_EQ(seams.files.asked[0].filters.size(), 3u);
  EXPECT_EQ(seams.files.asked[0].filters[0].patterns, "*.bmp;*.dib;*.ico;*.exe;*.dll;*.cpl;*.anb");
  EXPECT_STREQ(back.wallTexture, "/t/WALL.BMP");
  EXPECT_STREQ(back.wallIcon, "");
  EXPECT_STREQ(back.floorTexture, "/t/lib.dll");
  // Choosing a library resets the icon index from the old "3" to its first icon, "0", while the
  // bitmap chosen for the wall has an empty index.
  EXPECT_STREQ(back.floorIcon, "0");
  EXPECT_EQ(back.wallTileAcross, 1);
  EXPECT_EQ(back.wallSurface.tileDown, 1);
  EXPECT_EQ(back.floorTileAcross, 0);
  EXPECT_EQ(back.sky, 0);
  EXPECT_EQ(back.floorJoin, 1);
  EXPECT_EQ(back.ceilingJoin, 0);
}

TEST_F(SpacesmithTest, ConnectingWithoutAWallRowIsRefused) {
  TempFolder files;
  WriteAll(files / "walls.txt", "[SEC][4]Hall\r\n[WAL][6]Wall 3\r\n[WAL][6]Wall 4\r\n");
  // The dialog is opened directly, without the wizard or a request, so its fields are set by hand
  // beforehand and read back after OK.
  CRShapeExtra dialog;
  dialog.connection = 2;
  // With two walls in the file, row 9 leaves the list without a selection (-1). OK is then refused
  // with a box and the dialog stays open until a row is chosen.
  dialog.wallRow = 9;  // no such row
  dialog.wallList = files / "walls.txt";
  dialog.Open();
  Driver d(dialog);
  EXPECT_TRUE(d.Checked(CRShapeExtra::kConnect));
  EXPECT_EQ(d.CurSel(CRShapeExtra::kWallList), -1);
  d.Click(IDOK);
  EXPECT_TRUE(d.IsOpen());
  ASSERT_EQ(seams.prompter.shown.size(), 1u);
  d.Select(CRShapeExtra::kWallList, 1);
  d.Click(IDOK);
  EXPECT_FALSE(d.IsOpen());
  EXPECT_EQ(dialog.connection, 2);
  EXPECT_EQ(dialog.wallRow, 1);

  // No list to choose from: neither control is offered.
  for (const std::string& list : {std::string(), files / "missing.txt"}) {
    CRShapeExtra none;
    none.connection = 1;
    none.wallList = list;
    none.Open();
    Driver n(none);
    EXPECT_FALSE(n.Enabled(CRShapeExtra::kConnect));
    EXPECT_FALSE(n.Enabled(CRShapeExtra::kWallList));
    EXPECT_EQ(n.Count(CRShapeExtra::kWallList), 0);
    n.Click(IDCANCEL);
  }
}

TEST_F(SpacesmithTest, HelpOpensTheOnlineHelpAndAboutShowsTheVersion) {
  CRoomProp room;
  FillRoom(room, 1, 1, 0, "");
  Post(room);
  std::string aboutTitle;
  // The wizard's script spans the other two: About and Properties each open a dialog that plays
  // the next script in the queue before the wizard's script goes on.
  runs.Then([](Driver& d) {
        d.Click(kAbout);
        d.Click(ID_HELP);
        d.Click(ID_WIZNEXT);
        d.Click(ID_WIZNEXT);
        d.Click(kProperties);
        d.Click(IDCANCEL);
      })
      .Then([&aboutTitle](Driver& d) {
        aboutTitle = d.Title();
        d.Click(IDOK);
      })
      .Then([](Driver& d) {
        d.Click(CRShapeExtra::kHelp);
        d.Click(IDCANCEL);
      });
  spacesmith::Run({request});
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  EXPECT_EQ(aboutTitle, "About");
  char helpFile[RU_MAX_PATH + 1] = "";
  // Help is asked for twice, once on the wizard and once in the Properties dialog. Where the help
  // file is not installed nothing may be launched, so the expected count depends on the machine.
  EXPECT_EQ(seams.launcher.opened.size(), RSGetTALVOHelpFile(helpFile) && RUIsFileReadable(helpFile) ? 2u : 0u);
  for (const std::string& target : seams.launcher.opened) EXPECT_EQ(target, helpFile);
}

TEST_F(SpacesmithTest, TheMenuBaseFlagSetsTheBaseAboveTheProgramsBin) {
  // Flag 0 comes first and must leave the base unset. With flag 1 the base ends in a slash, and
  // the media folder with its statement files is looked for below it.
  for (int flag : {0, 1}) {
    CRoomProp room;
    FillRoom(room, 2, 1, 0, "");
    room.menuBase = flag;
    Post(room, "THISSPACESMITH");
    runs.Then(Walk());
    CRoomProp back;
    RunToFinish(back);
    char base[RU_MAX_PATH + 1] = "";
    EXPECT_EQ(RMUGetMenuBase(base) != 0, flag == 1);
    if (flag) {
      EXPECT_STRNE(base, "/");
      EXPECT_EQ(back.doorStatements, std::string(base) + "media/_doorup.rvc");
    }
    // The base belongs to the process and outlives Run, so it is cleared here to keep it out of
    // the next round and the tests that follow.
    RMUSetMenuBase("");
  }
}

}  // namespace
