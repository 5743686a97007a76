// Helper programs and their answers over a real channel: requests as the helpers find them, a
// full channel, answers one per tick, cancelled and crashed helpers, failures that take their
// slot back, the wait that never blocks, the new-room answer with its undo file, and undo.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "corekit/registry.h"
#include "corekit/talvoinfo.h"
#include "corekit/texthelp.h"
#include "engine.h"
#include "envkit/installdirs.h"
#include "helperstate.h"
#include "linkbox/linkbox.h"
#include "platform/sys/desktop.h"
#include "platform/sys/savetarget.h"
#include "recordkit/gather.h"
#include "recordkit/tagfile.h"
#include "snapshots.h"
#include "support/enginehome.h"
#include "support/glsession.h"
#include "support/runningengine.h"
#include "worldhost/helpers.h"
#include "worldhost/item.h"
#include "worldhost/messages.h"
#include "worldhost/recording.h"
#include "worldhost/sector.h"
#include "worldhost/tick.h"
#include "worldhost/undo.h"
#include "worldhost/wizards.h"
#include "worldhost/world.h"
#include "worldhost/worldfiles.h"
#include "wizrequests.h"

namespace {

namespace fs = std::filesystem;
using whtest::RunningEngine;

const std::string kFakeHelper = std::string(TALVO_BINARY_DIR) + "/tests/whfakehelper";

std::string ProcessFolder() {
  char folder[RU_MAX_PATH + 1] = "";
  RSGetProcessTempDir(folder);
  return folder;
}

// The request files (Rt*.tmp) of this process's folder.
std::vector<std::string> RequestFiles() {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(ProcessFolder()))
    if (entry.path().extension() == ".tmp") files.push_back(entry.path().string());
  return files;
}

int CountRooms() {
  int rooms = 0;
  for (CRSector* room = WHState().world->WOFirstRoom(); room; room = room->next) ++rooms;
  return rooms;
}

// How many further requests the channel takes; each taken one is freed again.
int FreeSlots() {
  int free = 0;
  while (SMPostRequest(("/free/" + std::to_string(free)).c_str(), "PROBE")) ++free;
  for (int i = 0; i < free; ++i) SMWithdrawRequest(("/free/" + std::to_string(i)).c_str());
  return free;
}

class Helpers : public ::testing::Test {
 protected:
  void SetUp() override {
    name = "worldhost-helpers-" + std::to_string(getpid());
    ASSERT_EQ(SMOpen(name.c_str()), 1);
    ASSERT_EQ(SMReserveMaster(), 1);
    SMFreeAllSlots();
    for (int i = 0; i < SM_SLOT_COUNT; ++i) SMRemovePending();
    WHHelpers().requests.clear();
    RAPTerminateRUD();
    for (const std::string& file : RequestFiles()) fs::remove(file);
    // Stand-ins for the installed helpers: the engine starts only what is there.
    for (const char* program : {"spacesmith", "realmsmith", "glyphsmith", "pickpanel", "storepanel", "iconharvest",
                              "filmprefs"}) {
      const fs::path path = whtest::Home() / "bin" / program;
      whtest::WriteFile(path, "#!/bin/sh\nexit 0\n");
      chmod(path.c_str(), 0755);
    }
    engine = std::make_unique<RunningEngine>(64, 48, "Mock");
    ASSERT_EQ(engine->Start(), 1);
    ASSERT_EQ(engine->Load(whtest::DefaultWorld()), 1);
  }
  void TearDown() override {
    engine.reset();
    WHHelpers().requests.clear();
    RAPTerminateRUD();
    SMReleaseMaster();
    SMClose();
  }
  CRHeadlessHost& Host() { return engine->Host(); }
  // The helpers started from now on are the stand-in wizard, answering as mode says.
  void Answer(const std::string& mode, const std::string& answerFile = "") {
    std::vector<std::string> options{"--channel", name, mode};
    if (!answerFile.empty()) options.insert(options.end(), {"--answer", answerFile});
    Host().RunHelpersWith(kFakeHelper, options);
  }
  // The helpers started from now on finish, answering with the record (the answer file written
  // anew in the folder), as a box answers with the file chosen.
  void AnswerFinished(CItemProp& record, const fs::path& folder) {
    const std::string answer = (folder / "answer.riq").string();
    fs::remove(answer);
    ASSERT_EQ(FFSaveItemProp(answer.c_str(), &record), 1);
    Answer("--finish", answer);
  }

  std::string name;
  std::unique_ptr<RunningEngine> engine;
};

// What a helper gets: its request file's absolute path as the one argument, the same path in
// its slot, the file in this process's own folder, and the record prepared as the request asks.
TEST_F(Helpers, RequestsReachTheHelperAsItExpectsThem) {
  const std::string world = whtest::DefaultWorld();
  struct Case {
    const char* what;
    int (*request)();
    const char* program;
    std::string target;  // of the item record; "" for an empty request file
  } cases[] = {
      {"open any file", [] { return WIZFileOpen(1); }, "pickpanel", "/*.*"},
      {"open a world", [] { return WIZFileOpen(0); }, "pickpanel", world},
      {"save as", WIZFileSaveAs, "storepanel", "/" + fs::path(world).filename().string()},  // offered outside the install
      {"new item", [] { return WIZGlyphsmith(0); }, "glyphsmith", ""},
      {"this room", [] { return WIZThisSpacesmith(1); }, "spacesmith", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = Host().StartedHelpers().size();
    ASSERT_EQ(c.request(), 1) << engine->InfoMessage();
    // Nothing is left pending: the command's check afterwards shows no stale message.
    EXPECT_EQ(engine->InfoType(), 0);
    ASSERT_EQ(Host().StartedHelpers().size(), before + 1);
    const auto& started = Host().StartedHelpers().back();
    ASSERT_EQ(started.argv.size(), 2u);
    EXPECT_EQ(fs::path(started.argv[0]).filename(), c.program);
    const std::string file = started.argv[1];
    EXPECT_EQ(fs::path(file).parent_path(), fs::path(ProcessFolder()));
    EXPECT_EQ(SMTakeRequest(file.c_str()), 1);
    if (c.program == std::string("spacesmith")) {
      EXPECT_GT(fs::file_size(file), 0u);  // a room record
    } else if (c.target.empty()) {
      EXPECT_EQ(fs::file_size(file), 0u);
    } else {
      CItemProp record;
      record.IPInitialise();
      ASSERT_EQ(FFLoadItemProp(file.c_str(), &record), 1);
      const std::string target = record.target;
      EXPECT_TRUE(target.size() >= c.target.size() && target.compare(target.size() - c.target.size(), std::string::npos,
                                                                     c.target) == 0)
          << target;
    }
  }
}

// Ten requests fill the channel; the eleventh fails with 202, starts nothing and leaves no file.
TEST_F(Helpers, AFullChannelRefusesTheEleventhRequest) {
  for (int i = 0; i < SM_SLOT_COUNT; ++i) ASSERT_EQ(WIZThisRealmsmith(), 1) << i;
  ASSERT_EQ(Host().StartedHelpers().size(), 10u);
  ASSERT_EQ(RequestFiles().size(), 10u);
  EXPECT_EQ(WIZThisSpacesmith(1), 0);
  EXPECT_EQ(engine->InfoMessage(), 202u);
  EXPECT_EQ(Host().StartedHelpers().size(), 10u);
  EXPECT_EQ(RequestFiles().size(), 10u);
  // The helpers end without answering: their slots and files are freed on the next pickup.
  Host().EndHelpers();
  EXPECT_EQ(RAPProcessPickup(), 0);
  EXPECT_EQ(FreeSlots(), SM_SLOT_COUNT);
  EXPECT_EQ(SMHasPending(), 0);
  EXPECT_TRUE(RequestFiles().empty());
}

// Ten answers waiting are applied one per tick.
TEST_F(Helpers, TenWaitingAnswersNeedTenTicks) {
  Answer("--finish");
  for (int i = 0; i < SM_SLOT_COUNT; ++i) ASSERT_EQ(WIZThisRealmsmith(), 1) << i;
  Host().WaitForHelpers();
  for (int tick = 0; tick < SM_SLOT_COUNT; ++tick) EXPECT_EQ(RAPProcessPickup(), 1) << tick;
  EXPECT_EQ(RAPProcessPickup(), 0);
  EXPECT_EQ(SMHasPending(), 0);
  EXPECT_EQ(FreeSlots(), SM_SLOT_COUNT);
  EXPECT_TRUE(RequestFiles().empty());
}

// A cancelled answer applies nothing but still frees everything; so does a helper that crashed
// after claiming its slot.
TEST_F(Helpers, CancelledAndCrashedHelpersLeaveNothingBehind) {
  for (const char* mode : {"--cancel", "--crash", "--leave"}) {
    SCOPED_TRACE(mode);
    Answer(mode);
    ASSERT_EQ(WIZThisRealmsmith(), 1);
    Host().WaitForHelpers();
    EXPECT_EQ(RAPProcessPickup(), 0);
    EXPECT_EQ(SMHasPending(), 0);
    EXPECT_EQ(FreeSlots(), SM_SLOT_COUNT);
    EXPECT_TRUE(RequestFiles().empty());
    EXPECT_EQ(RAPCountOutstandingHelpers(), 0);
  }
}

// A request that fails after its slot was posted takes the slot back: ten failures in a row
// leave the channel as free as before, and the next request goes through.
TEST_F(Helpers, FailuresAfterPostingTakeTheirSlotBack) {
  struct Case {
    const char* what;
    int (*request)();
    unsigned int message;
    bool refuse;
  } cases[] = {
      {"a program that is not installed", [] { return WIZGlyphsmith(5); }, 106, false},
      {"the slide editor", WIZSlideWizard, 106, false},
      {"a start the host refuses", WIZThisRealmsmith, 80, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Host().RefuseStarts(c.refuse);
    for (int i = 0; i < SM_SLOT_COUNT; ++i) {
      EXPECT_EQ(c.request(), 0);
      EXPECT_EQ(engine->InfoMessage(), c.message);
    }
    EXPECT_EQ(SMHasPending(), 0);
    EXPECT_EQ(FreeSlots(), SM_SLOT_COUNT);
    EXPECT_TRUE(RequestFiles().empty());
  }
  Host().RefuseStarts(false);
  // A new room behind an item whose room does not exist posts nothing.
  WHSnap().selected.IPInitialise();
  WHSnap().selected.roomIndex = 4242;
  EXPECT_EQ(WIZNewSpacesmith(), 0);
  EXPECT_EQ(FreeSlots(), SM_SLOT_COUNT);
  EXPECT_TRUE(RequestFiles().empty());
  EXPECT_EQ(WIZThisRealmsmith(), 1);
}

// Waiting for outstanding helpers never blocks: the pickups on later ticks end the wait once no
// started helper runs.
TEST_F(Helpers, TheWaitEndsOnALaterTick) {
  EXPECT_EQ(RAPWaitForSubTaskCompletion(500), 1);
  EXPECT_EQ(RAPIsWaitingForSubTasks(), 0);  // nothing outstanding
  ASSERT_EQ(WIZThisRealmsmith(), 1);
  EXPECT_EQ(RAPWaitForSubTaskCompletion(500), 1);
  EXPECT_EQ(RAPIsWaitingForSubTasks(), 1);
  EXPECT_EQ(RAPProcessPickup(), 0);
  EXPECT_EQ(RAPIsWaitingForSubTasks(), 1);
  Host().EndHelpers();
  EXPECT_EQ(RAPProcessPickup(), 0);
  EXPECT_EQ(RAPIsWaitingForSubTasks(), 0);
}

// Answers are taken only for requests the engine posted itself.
TEST_F(Helpers, AStrangersAnswerIsNotApplied) {
  const std::string foreign = whtest::WriteFile(whtest::FreshFolder("stranger") / "answer.rwq", "x");
  ASSERT_EQ(WIZThisRealmsmith(), 1);  // one of ours outstanding
  ASSERT_EQ(SMPostRequest(foreign.c_str(), "OPENDIALOG"), 1);
  ASSERT_EQ(SMTakeRequest(foreign.c_str()), 1);
  ASSERT_EQ(SMFinishRequest(), 1);
  EXPECT_EQ(RAPProcessPickup(), 0);
  EXPECT_TRUE(fs::exists(foreign));
  EXPECT_EQ(RAPCountOutstandingHelpers(), 1);
}

// Save As: the answer's file becomes the world's name. A relative name lies beside the world's
// file, or, for a new world, in the user's documents folder; a target that is no world file is
// refused before anything is written.
TEST_F(Helpers, SaveAsAnswers) {
  const fs::path folder = whtest::FreshFolder("saveas");
  const auto answer = [&](const std::string& target) {
    CItemProp record;
    record.IPInitialise();
    RUSafeStrncpy(record.target, target.c_str(), RU_MAX_PATH);
    const std::string file = (folder / "answer.riq").string();
    fs::remove(file);  // the record library's save appends to a file that is there
    FFSaveItemProp(file.c_str(), &record);
    return file;
  };
  const std::string saved = (folder / "Saved.rwq").string();
  Answer("--finish", answer(saved));
  ASSERT_EQ(WIZFileSaveAs(), 1);
  Host().WaitForHelpers();
  EXPECT_EQ(RAPProcessPickup(), 1) << engine->InfoMessage();
  EXPECT_TRUE(fs::exists(saved));
  char name[RU_MAX_PATH + 1] = "";
  engine->Display().RDGetRWQFile(name, sizeof name);
  EXPECT_EQ(saved, name);

  // A new world's answer into a folder the documents folder lacks: not saved, and the box asking again names
  // the file it would have been, so that nothing is written into the user's folders here.
  const std::string documents = platform::sys::ShellFolderPath(platform::sys::ShellFolder::Documents);
  const struct {
    const char* answer;
    std::string world;  // the world's file as the answer comes ("" for a new world)
    std::string saved;  // where it is saved; "" for a refused answer
    std::string told;   // the file a refused save's notice names
  } cases[] = {
      {"Relative.rwq", saved, (folder / "Relative.rwq").string(), ""},
      {"Deeper/Relative.rwq", saved, "", (folder / "Deeper/Relative.rwq").string()},
      {"Not/In/Documents.rwq", "", "", documents + "/Not/In/Documents.rwq"},
      {"Notes.txt", saved, "", ""},
  };
  ASSERT_FALSE(fs::exists(documents + "/Not"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    engine->Display().RDSetRWQFile(c.world.c_str());
    Answer("--finish", answer(c.answer));
    ASSERT_EQ(WIZFileSaveAs(), 1);
    Host().WaitForHelpers();
    Answer("--leave");  // a box that asks again stays open
    const int applied = RAPProcessPickup();
    name[0] = '\0';
    engine->Display().RDGetRWQFile(name, sizeof name);
    if (!c.saved.empty()) {
      EXPECT_EQ(applied, 1) << engine->InfoMessage();
      EXPECT_TRUE(fs::exists(c.saved));
      EXPECT_EQ(c.saved, name);
      continue;
    }
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(c.world, name);
    // The box asks again with why in its request ([CMD] the cause); where it does not, a notice.
    std::string said;
    if (RAPCountOutstandingHelpers() == 1) {
      CItemProp again;
      again.IPInitialise();
      if (FFLoadItemProp(Host().StartedHelpers().back().argv.back().c_str(), &again)) said = again.command;
      Host().WaitForHelpers();
      EXPECT_EQ(RAPProcessPickup(), 0);  // the box left open ends unanswered
    }
    for (const auto& started : Host().StartedPrograms())
      if (started.argv.size() == 2 && fs::path(started.argv[0]).filename() == "noticebox")
        said += whtest::ReadFile(started.argv[1]);
    if (!c.told.empty()) EXPECT_NE(said.find(c.told), std::string::npos) << said;
  }
  Host().WaitForHelpers();
}

// Save As onto a file that cannot take the world (marked read-only): the file and the world's name
// stay, and the box asks again at once, starting on a file the save would not refuse (the world's
// own file is marked read-only too), with why in its request ([INA] the failure, [CMD] its cause),
// which it says above its chooser: a notice of its own would stand beside the box, and may stand
// under it. Where the box cannot ask again (its program gone), a notice says why.
TEST_F(Helpers, ASaveAsAnswerOntoAReadOnlyFileSaysWhyAndAsksAgain) {
  ASSERT_EQ(engine->Info().RILoadInfoSheets(TALVO_BINARY_DIR "/bin/Talvo.ifs"), 1);
  const fs::path folder = whtest::FreshFolder("saveasreadonly");
  const std::string locked = whtest::WriteFile(folder / "locked.rwq", "the old world");
  const std::string own = whtest::WriteFile(folder / "own.rwq", "the world's own file");
  for (const std::string& file : {locked, own}) ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  const std::string cause = locked + ": the file is read-only";
  for (const bool asksAgain : {true, false}) {
    SCOPED_TRACE(asksAgain ? "the box asks again" : "the box cannot ask again");
    engine->Display().RDSetRWQFile(own.c_str());
    CItemProp record;
    record.IPInitialise();
    RUSafeStrncpy(record.target, locked.c_str(), RU_MAX_PATH);
    AnswerFinished(record, folder);
    ASSERT_EQ(WIZFileSaveAs(), 1);
    Host().WaitForHelpers();
    Answer("--leave");  // the box asked again stays open
    const fs::path program = whtest::Home() / "bin" / "storepanel";
    if (!asksAgain) fs::rename(program, fs::path(program).concat(".gone"));
    const size_t started = Host().StartedPrograms().size();
    EXPECT_EQ(RAPProcessPickup(), 0);
    if (!asksAgain) fs::rename(fs::path(program).concat(".gone"), program);

    EXPECT_EQ(whtest::ReadFile(locked), "the old world");
    char name[RU_MAX_PATH + 1] = "";
    engine->Display().RDGetRWQFile(name, sizeof name);
    EXPECT_EQ(own, name);
    std::string notice;
    for (size_t i = started; i < Host().StartedPrograms().size(); ++i) {
      const auto& start = Host().StartedPrograms()[i];
      if (start.argv.size() == 2 && fs::path(start.argv[0]).filename() == "noticebox")
        notice = whtest::ReadFile(start.argv[1]);
    }
    EXPECT_EQ(engine->InfoMessage(), 5u) << "nothing is left pending";
    if (!asksAgain) {
      EXPECT_EQ(RAPCountOutstandingHelpers(), 0);
      EXPECT_NE(notice.find("The world could not be saved."), std::string::npos) << "not shown: " << notice;
      EXPECT_NE(notice.find(cause), std::string::npos) << notice;
      continue;
    }
    EXPECT_EQ(notice, "") << "a notice beside the box";
    ASSERT_EQ(RAPCountOutstandingHelpers(), 1) << "the box does not ask again";
    const std::vector<std::string>& again = Host().StartedHelpers().back().argv;
    CItemProp offered;
    offered.IPInitialise();
    ASSERT_TRUE(FFLoadItemProp(again.back().c_str(), &offered));
    EXPECT_NE(fs::path(offered.target), fs::path(own)) << "offered the file the save refuses";
    EXPECT_TRUE(platform::sys::PlanSave(offered.target).Allowed()) << offered.target;
    EXPECT_STREQ(offered.title, "The world could not be saved.");
    EXPECT_EQ(offered.command, cause);
    Host().WaitForHelpers();
    EXPECT_EQ(RAPProcessPickup(), 0);  // the box left open ends unanswered
  }
}

// A world without a file name is saved through the Save As helper: out 2 while it runs, 0 and
// result 2 when it cannot start.
TEST_F(Helpers, AFolderWorldIsSavedThroughSaveAs) {
  const std::string shown = whtest::FreshFolder("unnamed").string();
  engine->Display().RDSetRWQFile(shown.c_str());
  int out = 0;
  EXPECT_EQ(RAPFileSave(&out), 1);
  EXPECT_EQ(out, 2);
  ASSERT_EQ(Host().StartedHelpers().size(), 1u);
  EXPECT_EQ(fs::path(Host().StartedHelpers()[0].argv[0]).filename(), "storepanel");
  Host().RefuseStarts(true);
  EXPECT_EQ(RAPFileSave(&out), 2);
  EXPECT_EQ(out, 0);
}

// A new room from the room wizard joins the world behind its door with an undo file, and undo
// takes it out again. An answer that names a wall list the engine did not write, or a room that
// cannot be built, changes nothing; the wall list the engine wrote goes with its request.
TEST_F(Helpers, NewRoomAnswerAndItsUndo) {
  const fs::path folder = whtest::FreshFolder("newroom");
  // The room wizard answers with the request's own room record unless told otherwise.
  const auto answer = [&](int joinMode, const std::string& joinFile, bool whole) {
    const std::string file = (folder / "answer.rwq").string();
    FILE* out = std::fopen(file.c_str(), "wb");
    CRoomProp room;
    room.RPInitialise();
    RUSafeStrncpy(room.name, "Annex", RK_ROOMNAME - 1);
    room.walls = 4;
    room.wallLength = 6.0f;
    const std::string texture = whtest::WriteFile(folder / "grey.bmp", whtest::SolidBmp(0x808080));
    for (char* surface : {room.wallTexture, room.floorTexture, room.ceilingTexture})
      RUSafeStrncpy(surface, whole ? texture.c_str() : "", RU_MAX_PATH);
    room.joinMode = joinMode;
    RUSafeStrncpy(room.joinFile, joinFile.c_str(), RU_MAX_PATH);
    FFWriteRoomProp(out, &room);
    room.RPTerminate();
    std::fclose(out);
    return file;
  };
  // The door: a wall of the room, with or without walls of other rooms to meet.
  const auto selectWall = [&](bool withList) {
    // The room as it is now: a restore from an undo file builds the world anew.
    for (CRItem* item = WHState().currentRoom->items; item; item = item->next) {
      if (!item->ITIsWall()) continue;
      CItemProp record;
      record.IPInitialise();
      item->ITFillRecord(&record);
      char probe[WO_TEXT] = "";
      const bool listed = WHState().world->WOWriteWallList(&record, probe) == 1;
      if (listed) WHState().world->WODeleteWallList(probe);
      if (listed != withList) continue;
      WHSnap().selected.IPCopyFrom(&record);
      return true;
    }
    return false;
  };
  const std::string worldName = whtest::DefaultWorld();
  const int rooms = CountRooms();

  const std::string strangers = whtest::WriteFile(folder / "walls.txt", "[SEC]\r\n");
  Answer("--finish", answer(2, strangers, true));
  ASSERT_TRUE(selectWall(false));
  ASSERT_EQ(WIZNewSpacesmith(), 1) << engine->InfoMessage();
  Host().WaitForHelpers();
  EXPECT_EQ(RAPProcessPickup(), 0);
  EXPECT_EQ(engine->InfoMessage(), 77u);
  EXPECT_EQ(CountRooms(), rooms);
  EXPECT_TRUE(fs::exists(strangers));

  Answer("--finish", answer(0, "", false));
  ASSERT_TRUE(selectWall(false));
  ASSERT_EQ(WIZNewSpacesmith(), 1);
  Host().WaitForHelpers();
  EXPECT_EQ(RAPProcessPickup(), 1);
  EXPECT_EQ(CountRooms(), rooms);
  char undo[RU_MAX_PATH + 1] = "";
  EXPECT_EQ(RAPGetFirstRUDFile(undo), 2);
  for (const auto& entry : fs::directory_iterator(ProcessFolder()))
    EXPECT_NE(entry.path().extension(), ".rud") << entry.path();

  // The default world's rooms meet: some wall of the hall has walls to list.
  ASSERT_TRUE(selectWall(true));
  Answer("--cancel");
  ASSERT_EQ(WIZNewSpacesmith(), 1);
  CRoomProp request;
  request.RPInitialise();
  ASSERT_EQ(FFLoadRoomProp(Host().StartedHelpers().back().argv[1].c_str(), &request), 1);
  EXPECT_EQ(request.joinMode, 1);
  const std::string list = request.joinFile;
  request.RPTerminate();
  EXPECT_EQ(fs::path(list).parent_path(), fs::path(ProcessFolder()));
  EXPECT_TRUE(fs::exists(list));
  Host().WaitForHelpers();
  EXPECT_EQ(RAPProcessPickup(), 0);
  EXPECT_FALSE(fs::exists(list));
  EXPECT_EQ(WHState().world->WOIsOwnWallList(list.c_str()), 0);

  // The wizard chose a wall of the list the engine wrote: the wall it meets in the next room (the
  // only kind the default world offers), so no room is added; the answer is applied and undone.
  Answer("--join");
  ASSERT_TRUE(selectWall(true));
  ASSERT_EQ(WIZNewSpacesmith(), 1);
  Host().WaitForHelpers();
  EXPECT_EQ(RAPProcessPickup(), 1) << engine->InfoMessage();
  EXPECT_EQ(CountRooms(), rooms);
  ASSERT_EQ(RAPGetFirstRUDFile(undo), 1);
  EXPECT_EQ(RAPPerformSectorUndo(1), 1);
  EXPECT_EQ(CountRooms(), rooms);

  Answer("--finish");
  ASSERT_TRUE(selectWall(false));
  ASSERT_EQ(WIZNewSpacesmith(), 1);
  Host().WaitForHelpers();
  ASSERT_EQ(RAPProcessPickup(), 1) << engine->InfoMessage();
  EXPECT_EQ(CountRooms(), rooms + 1);
  char name[RU_MAX_PATH + 1] = "";
  engine->Display().RDGetRWQFile(name, sizeof name);
  EXPECT_EQ(worldName, name);
  ASSERT_EQ(RAPGetFirstRUDFile(undo), 1);
  EXPECT_EQ(fs::path(undo).parent_path(), fs::path(ProcessFolder()));
  EXPECT_EQ(RAPPerformSectorUndo(1), 1);
  EXPECT_EQ(CountRooms(), rooms);
  EXPECT_EQ(RAPGetFirstRUDFile(undo), 2);
}

// The items of each kind the room holds.
std::map<int, int> KindsIn(CRSector* room) {
  std::map<int, int> kinds;
  for (CRItem* item = room->items; item; item = item->next) ++kinds[item->kind];
  return kinds;
}

// File > New world...: the room wizard answers with its pages as they are (the request's record
// back) from a room that has a door. The answer is a world of one room with its walls, floor and
// ceiling, the user and the Sidekin in it, and the icons of the room's folder being gathered; it
// has no name (File > Save asks for one) until it is saved, and the file it was saved to names
// itself and loads again as it was.
TEST_F(Helpers, ANewWorldHasItsRoomAndNoNameUntilItIsSaved) {
  const fs::path folder = whtest::FreshFolder("newworld");
  const std::string icons = whtest::FreshFolder("newworld-icons").string();
  CRSector* withDoor = nullptr;
  for (CRSector* room = WHState().world->WOFirstRoom(); room && !withDoor; room = room->next)
    if (room->parentRoom != -1) withDoor = room;
  ASSERT_NE(withDoor, nullptr);
  withDoor->SEFillRecord(&WHSnap().room);
  RUSafeStrncpy(WHSnap().room.folder, icons.c_str(), RU_MAX_PATH);

  Answer("--finish");
  ASSERT_EQ(WIZDesktopWizard(), 1) << engine->InfoMessage();
  Host().WaitForHelpers();
  Answer("--cancel");  // the icon gathering the new world starts
  ASSERT_EQ(RAPProcessPickup(), 1) << engine->InfoMessage();
  ASSERT_EQ(CountRooms(), 1);
  CRSector* room = WHState().currentRoom;
  ASSERT_NE(room, nullptr);
  const std::map<int, int> expected{{IT_KIND_WALL, room->sides}, {IT_KIND_FLOOR, 1}, {IT_KIND_CEILING, 1},
                                    {IT_KIND_USER, 1}, {IT_KIND_SIDEKIN, 1}};
  EXPECT_GT(room->sides, 2);
  EXPECT_EQ(KindsIn(room), expected);
  EXPECT_EQ(room->parentRoom, -1);
  char name[RU_MAX_PATH + 1] = "";
  engine->Display().RDGetRWQFile(name, sizeof name);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(RAPIsCurrentWorldNamed(), 0);
  ASSERT_EQ(RSSetUserDesktop(""), 1);  // an empty setting is no name either
  EXPECT_EQ(RAPIsDefaultWorldActive(), 0);
  ASSERT_FALSE(Host().StartedHelpers().empty());
  const auto& gatherer = Host().StartedHelpers().back();
  EXPECT_EQ(fs::path(gatherer.argv[0]).filename(), "iconharvest");
  Host().WaitForHelpers();
  EXPECT_EQ(RAPProcessPickup(), 0);

  // Saved: File > Save asks for the name, the world takes it and its file names it.
  const std::string saved = (folder / "Mine.rwq").string();
  CItemProp chosen;
  chosen.IPInitialise();
  RUSafeStrncpy(chosen.target, saved.c_str(), RU_MAX_PATH);
  AnswerFinished(chosen, folder);
  int out = 0;
  ASSERT_EQ(RAPFileSave(&out), 1);
  EXPECT_EQ(out, 2);
  EXPECT_EQ(fs::path(Host().StartedHelpers().back().argv[0]).filename(), "storepanel");
  Host().WaitForHelpers();
  ASSERT_EQ(RAPProcessPickup(), 1) << engine->InfoMessage();
  engine->Display().RDGetRWQFile(name, sizeof name);
  EXPECT_EQ(saved, name);
  CWorldProp record;
  record.WPInitialise();
  ASSERT_EQ(FFLoadWorldProp(saved.c_str(), &record), 1);
  EXPECT_EQ(saved, record.savedAs);
  record.WPTerminate();
  ASSERT_EQ(RAPReLoadWorld(), 1) << engine->InfoMessage();
  ASSERT_EQ(CountRooms(), 1);
  EXPECT_EQ(KindsIn(WHState().currentRoom), expected);
}

// Undo with three undo files: undo 1 restores the newest and leaves two, undo 3 (as many as
// there are, or more) the oldest and leaves none. Listing goes newest first.
TEST_F(Helpers, UndoRestoresTheNthNewestAndDropsNewerNames) {
  char name[RU_MAX_PATH + 1] = "";
  EXPECT_EQ(RAPGetNextRUDFile(name), 2);
  EXPECT_EQ(RAPPerformSectorUndo(1), 2);
  std::vector<std::string> files;
  for (const char* state : {"one", "two", "three"}) {
    RUSafeStrncpy(WHState().world->worldName, state, RU_MAX_PATH);
    char file[RU_MAX_PATH + 1] = "";
    ASSERT_EQ(RSGetProcessRUDName(file), 1);
    ASSERT_EQ(RAPSaveWorld(file), 1);
    ASSERT_EQ(RAPAddRUDFile(file), 1);
    files.push_back(file);
  }
  RUSafeStrncpy(WHState().world->worldName, "now", RU_MAX_PATH);
  const auto listed = [] {
    std::vector<std::string> names;
    char name[RU_MAX_PATH + 1] = "";
    for (int more = RAPGetFirstRUDFile(name); more == 1; more = RAPGetNextRUDFile(name)) names.push_back(name);
    return names;
  };
  EXPECT_EQ(listed(), (std::vector<std::string>{files[2], files[1], files[0]}));

  EXPECT_EQ(RAPPerformSectorUndo(1), 1);
  EXPECT_STREQ(WHState().world->worldName, "three");
  EXPECT_EQ(listed(), (std::vector<std::string>{files[1], files[0]}));
  EXPECT_EQ(RAPPerformSectorUndo(3), 1);
  EXPECT_STREQ(WHState().world->worldName, "one");
  EXPECT_TRUE(listed().empty());

  for (const std::string& file : files) EXPECT_TRUE(fs::exists(file));  // undo keeps the files
  EXPECT_EQ(RAPTerminateRUD(), 1);
  for (const std::string& file : files) EXPECT_FALSE(fs::exists(file));
  // Without a list the undo files of the process still go.
  char file[RU_MAX_PATH + 1] = "";
  ASSERT_EQ(RSGetProcessRUDName(file), 1);
  EXPECT_EQ(RAPTerminateRUD(), 1);
  EXPECT_FALSE(fs::exists(file));
}


// Answers that choose a file touch it only when they apply: no recording to keep, no group to
// export and no world that loads leave the chosen file as it was (and the undo files where they
// were); a film that starts makes way only for an old film of its name, never for another file.
TEST_F(Helpers, AChosenFileIsTouchedOnlyByAnAnswerThatApplies) {
  const fs::path folder = whtest::FreshFolder("targets");
  char undo[RU_MAX_PATH + 1] = "";
  ASSERT_EQ(RSGetProcessRUDName(undo), 1);
  ASSERT_EQ(RAPAddRUDFile(undo), 1);
  struct Case {
    const char* what;
    int (*request)();
    const char* target;
    int pickup;
  } cases[] = {
      {"recording", WHRequestRecordingFile, "Kept.rkp", 0},
      {"film", [] { return WHRequestFilmSettings({}); }, "Kept.avi", 1},
      {"group", WIZExportGroup, "Kept.riq", 0},
      {"world", [] { return WIZFileOpen(0); }, "Kept.rwq", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string target = whtest::WriteFile(folder / c.target, "keep");
    CItemProp record;
    record.IPInitialise();
    RUSafeStrncpy(record.target, target.c_str(), RU_MAX_PATH);
    record.roomIndex = 4242;  // no such room: no group to export
    AnswerFinished(record, folder);
    ASSERT_EQ(c.request(), 1) << engine->InfoMessage();
    Host().WaitForHelpers();
    EXPECT_EQ(RAPProcessPickup(), c.pickup);
    RAPStopAVIRecording();
    // A notice shares the process's folder; noticebox removes its file once read, as here.
    for (const auto& start : Host().StartedPrograms())
      if (fs::path(start.argv[0]).filename() == "noticebox" && start.argv.size() == 2) fs::remove(start.argv[1]);
    EXPECT_EQ(whtest::ReadFile(target), "keep");
    EXPECT_TRUE(RequestFiles().empty());
  }
  char first[RU_MAX_PATH + 1] = "";
  ASSERT_EQ(RAPGetFirstRUDFile(first), 1);
  EXPECT_STREQ(first, undo);
}

// A world file that cannot be read, asked for while a world runs: chosen in File > Open and gone
// before the load, named by an item's LOAD, or a room's undo file gone from the temporary folder.
// The world runs on as it was, and a notice says why, naming the file. File > Open and LOAD once
// said nothing at all, and the undo left the failure fatal, ending the program with the world
// running.
TEST_F(Helpers, AWorldFileThatCannotBeReadWhileAWorldRunsIsSaidAndTheWorldRunsOn) {
  const fs::path folder = whtest::FreshFolder("unreadworld");
  const std::string gone = (folder / "gone.rwq").string();
  const struct {
    const char* way;
    std::function<void()> ask;
  } ways[] = {
      {"File > Open",
       [&] {
         CItemProp record;
         record.IPInitialise();
         RUSafeStrncpy(record.target, gone.c_str(), RU_MAX_PATH);
         AnswerFinished(record, folder);
         EXPECT_EQ(WIZFileOpen(0), 1) << engine->InfoMessage();
         Host().WaitForHelpers();
         EXPECT_EQ(RAPProcessPickup(), 0);
       }},
      {"a statement's LOAD",
       [&] {
         RAPSetControlTask(0, gone.c_str());
         RAPRunControlTasks();
       }},
      {"a room's undo",
       [&] {
         EXPECT_EQ(RAPAddRUDFile(gone.c_str()), 1);
         EXPECT_EQ(RAPPerformSectorUndo(1), 2);
       }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    const std::size_t shown = engine->Notices().size();
    w.ask();
    EXPECT_NE(engine->InfoType(), 8) << "fatal, with the world running";
    ASSERT_NE(WHState().world, nullptr);
    char name[RU_MAX_PATH + 1] = "";
    engine->Display().RDGetRWQFile(name, sizeof name);
    EXPECT_EQ(name, whtest::DefaultWorld());
    const std::vector<std::string> notices = engine->Notices();
    EXPECT_EQ(notices.size(), shown + 1);
    EXPECT_EQ(notices.size() > shown ? notices.back() : "(nothing said)", gone);
  }
}

// The display settings and the volume control open through the first installed command of their
// table in the settings store; with none installed, their message, which the menu shows at once
// with the programs looked for (once with the comment "<empty>" below it).
TEST_F(Helpers, OptionalCommandsFromTheirTables) {
  ASSERT_EQ(engine->Info().RILoadInfoSheets(TALVO_BINARY_DIR "/bin/Talvo.ifs"), 1);
  const struct {
    const char* key;
    int (*start)();
    unsigned int none;
    const char* said;
  } cases[] = {{"Software\\talvo3d\\Talvo\\DisplaySettings", WIZLaunchProperties, 1012,
                "No display settings program was found."},
               {"Software\\talvo3d\\Talvo\\VolumeControl", WIZLaunchVolumeControl, 1035,
                "No volume control program was found."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    size_t before = Host().StartedPrograms().size();
    ASSERT_EQ(RUSetRegText(HKEY_CURRENT_USER, c.key, "1", "no-such-settings-program --display"), 1);
    EXPECT_EQ(c.start(), 0);
    EXPECT_EQ(engine->InfoMessage(), c.none);
    EXPECT_EQ(Host().StartedPrograms().size(), before);
    ASSERT_EQ(RAPCheckError(), 1);
    ASSERT_EQ(Host().StartedPrograms().size(), before + 1);
    const std::vector<std::string> notice = Host().StartedPrograms().back().argv;
    ASSERT_EQ(notice.size(), 2u);
    EXPECT_EQ(fs::path(notice[0]).filename(), "noticebox");
    EXPECT_EQ(whtest::ReadFile(notice[1]),
              std::string("[TIM][2]-1\r\n") + c.said + "\r\nNone of these is installed: no-such-settings-program.");
    fs::remove(notice[1]);
    before = Host().StartedPrograms().size();
    ASSERT_EQ(RUSetRegText(HKEY_CURRENT_USER, c.key, "2", "sh -c \"exit 0\""), 1);
    EXPECT_EQ(c.start(), 1);
    ASSERT_EQ(Host().StartedPrograms().size(), before + 1);
    EXPECT_EQ(fs::path(Host().StartedPrograms().back().argv[0]).filename(), "sh");
    EXPECT_EQ(Host().StartedPrograms().back().argv.back(), "exit 0");
    RURegDeleteKey((std::string("HKEY_CURRENT_USER\\") + c.key).c_str());
  }
}

// A program of the bin folder that is not there: its name in a pending message.
TEST_F(Helpers, ALaunchOfAMissingProgramNamesIt) {
  Host().RefuseStarts(true);
  EXPECT_EQ(WIZLaunch("no-such-helper"), 0);
  Host().RefuseStarts(false);
  EXPECT_EQ(engine->InfoMessage(), 106u);
  EXPECT_EQ(engine->InfoType(), 2);
  char comment[RU_MAX_PATH + 1] = "";
  WHState().info->RIGetComment(comment);
  EXPECT_STREQ(comment, "None of these is installed: no-such-helper.");
}


// The icon wizard's answer adds the item to its room and selects it; the title-tip font it names
// goes to the world and to the next request of the wizard.
TEST_F(Helpers, TheIconWizardsItemIsAddedSelectedAndItsFontRemembered) {
  const fs::path folder = whtest::FreshFolder("glyph");
  CRSector* room = WHState().currentRoom;
  int before = 0;
  room->SECountItems(&before);
  CItemProp record;
  record.IPInitialise();
  RUSafeStrncpy(record.title, "Lamp", RU_MAX_PATH);
  record.roomIndex = room->id;
  RUSafeStrncpy(record.font, "/fonts/tips.ttf", RU_MAX_PATH);
  AnswerFinished(record, folder);
  ASSERT_EQ(WIZGlyphsmith(0), 1);
  Host().WaitForHelpers();
  ASSERT_EQ(RAPProcessPickup(), 1) << engine->InfoMessage();
  int after = 0;
  room->SECountItems(&after);
  EXPECT_EQ(after, before + 1);
  CRSector* selectedRoom = nullptr;
  CRItem* selected = nullptr;
  ASSERT_EQ(WHState().world->WOGetSelection(&selectedRoom, &selected), 1);
  EXPECT_STREQ(selected->name, "Lamp");
  EXPECT_STREQ(WHState().world->fontFile, "/fonts/tips.ttf");

  Answer("--leave");
  ASSERT_EQ(WIZGlyphsmith(2), 1);
  CItemProp request;
  request.IPInitialise();
  ASSERT_EQ(FFLoadItemProp(Host().StartedHelpers().back().argv[1].c_str(), &request), 1);
  EXPECT_STREQ(request.font, "/fonts/tips.ttf");
}


// The icons a gathering helper lists become icons of their room, named by their files.
TEST_F(Helpers, GatheredIconsJoinTheirRoom) {
  const fs::path folder = whtest::FreshFolder("gathered");
  CRSector* room = WHState().currentRoom;
  int before = 0;
  room->SECountItems(&before);
  const std::string list = (folder / "gather.dat").string();
  CIconharvest gather;
  gather.GAInitialise();
  ASSERT_EQ(gather.GASetDataFileName(list.c_str()), 1);
  for (const char* name : {"notes.txt", "plan.txt"}) {
    gather.GAInitNewEntry();
    gather.GASetTargetSectorID(room->id);
    gather.GASetTargetFilePath(whtest::WriteFile(folder / name, "x").c_str());
    gather.GASetIconIndex("1");
    ASSERT_EQ(gather.GAAppendNewEntry(), 1);
  }
  Answer("--finish", list);
  ASSERT_EQ(WIZGatherIcons(folder.c_str(), room->id), 1);
  Host().WaitForHelpers();
  ASSERT_EQ(RAPProcessPickup(), 1) << engine->InfoMessage();
  int after = 0;
  room->SECountItems(&after);
  EXPECT_EQ(after, before + 2);
  CRItem* notes = nullptr;
  ASSERT_EQ(room->SEFindItemByName("notes", &notes), 1);
  EXPECT_FLOAT_EQ(notes->size, 0.75f);
  EXPECT_EQ(std::memcmp(&notes->homePose, &notes->pose, sizeof notes->pose), 0);
}

// A group goes to the file its export answer chose, whole.
TEST_F(Helpers, AGroupIsExportedToTheChosenFile) {
  const fs::path folder = whtest::FreshFolder("export");
  const std::string source = (folder / "chairs.riq").string();
  {
    FILE* file = std::fopen(source.c_str(), "wb");
    for (int i = 0; i < 2; ++i) {
      CItemProp item;
      item.IPInitialise();
      std::snprintf(item.title, sizeof item.title, "Chair %d", i);
      item.scale = 0.5f;
      item.position = {-1.0f + float(i), 1.0f, 1.0f};
      item.forward = {0, 0, -1};
      item.up = {0, 1, 0};
      item.isg = i == 0;
      item.groupIndex = i == 0 ? -1 : 2;
      FFWriteItemProp(file, &item);
    }
    std::fclose(file);
  }
  ASSERT_EQ(RAPReadGroupFile(source.c_str()), 1) << engine->InfoMessage();
  CRSector* room = WHState().currentRoom;
  CRItem* group = nullptr;
  ASSERT_EQ(room->SEFindItemByName("Chair 0", &group), 1);
  CItemProp record;
  record.IPInitialise();
  group->ITFillRecord(&record);
  WHSnap().selected.IPCopyFrom(&record);
  const std::string target = whtest::WriteFile(folder / "Exported.riq", "old");
  RUSafeStrncpy(record.target, target.c_str(), RU_MAX_PATH);
  AnswerFinished(record, folder);
  ASSERT_EQ(WIZExportGroup(), 1);
  Host().WaitForHelpers();
  ASSERT_EQ(RAPProcessPickup(), 1) << engine->InfoMessage();
  EXPECT_NE(whtest::ReadFile(target), "old");
  EXPECT_NE(whtest::ReadFile(target).find("Chair 1"), std::string::npos);
}

}  // namespace
