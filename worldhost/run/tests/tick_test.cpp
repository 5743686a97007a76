// The tick: the external command, render failures and the inactive display, texture animation
// steps, control tasks, host input and its recording, and a door that switches the current room
// at the end of the tick after the one that entered it.
#include "worldhost/tick.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "commands.h"
#include "corekit/commandfifo.h"
#include "corekit/errorids.h"
#include "corekit/footprint.h"
#include "corekit/recordedinput.h"
#include "corekit/registry.h"
#include "engine.h"
#include "platform/sys/clock.h"
#include "support/enginehome.h"
#include "support/runningengine.h"
#include "support/worldfixture.h"
#include "worldhost/display.h"
#include "worldhost/item.h"
#include "worldhost/location.h"
#include "worldhost/modes.h"
#include "worldhost/sector.h"
#include "worldhost/worldfiles.h"

namespace {

// The mock driver knows its calls by number: failOrdinal makes the call of that number fail, and
// CallsOf lists the recorded calls of one number.
constexpr int kRenderOrdinal = 6;
constexpr int kAnimationOrdinal = 35;

// Built with two rooms, as the door and zone tests need a second one. The display is a reference
// into fx, so fx has to be declared before it.
class Tick : public ::testing::Test {
 protected:
  whtest::WorldFixture fx{2};
  CRDisplay& display = fx.Scope().Display();
  CRItem* user = fx.User();
};

TEST_F(Tick, TheExternalCommandSetsTheFilmRangeAndSendsItsWordToTheUser) {
  // The 7 and 9 are set before each run to show what a command leaves alone. "wave-100-50"
  // replaces both; "wave" has no numbers and replaces neither; in "wave-abc" the start is present
  // but no number and becomes 0, while the missing length stays 9.
  struct Case {
    const char* command;
    int start, length;  // 0: as before (7 and 9)
  } cases[] = {{"wave-100-50", 100, 50}, {"wave", 7, 9}, {"wave-abc", 0, 9}};
  user->shown = 0;  // a hidden user keeps its input, so the queued word can be read
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Set again for each case, since the case before may have changed them.
    display.RDSetAVIFrameStart(7);
    display.RDSetAVIFrameLength(9);
    display.RDSetExternalCommand(c.command);
    ASSERT_EQ(RAPRunWorld(), 1);
    int start = 0, length = 0;
    display.RDGetAVIFrameStart(&start);
    display.RDGetAVIFrameLength(&length);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(length, c.length);
    char word[RU_MAX_PATH + 1] = "";
    display.RDGetOXELCommand(word, sizeof word);
    EXPECT_STREQ(word, "wave");
    char held[RU_MAX_PATH + 1] = "";
    // Either a result of 0 or an empty text counts as nothing left: the tick has to take the
    // command out, or it would run again at the next tick.
    EXPECT_EQ(display.RDGetExternalCommand(held, sizeof held) && held[0], false) << "taken once";
    int command = 0, flags = 0;
    float magnitude = 0;
    char text[RU_MAX_PATH + 1] = "";
    ASSERT_TRUE(user->inputQueue->FIPopFIFOCommand(&command, &magnitude, text, &flags));
    EXPECT_EQ(command, CMD_EXTERNAL);
    EXPECT_STREQ(text, "wave");
  }
}

TEST_F(Tick, ARenderFailureIsFatalBeforeAnyFrameAndMakesTheDisplayInactiveOnceAfterGoodFrames) {
  WHMockDriver& mock = fx.Driver().State();
  // No frame has been drawn yet, so this failure ends with type 8 at once. A failure after a good
  // frame is milder: it sets displayActive to 0 and leaves the type at 0.
  mock.failOrdinal = kRenderOrdinal;
  EXPECT_EQ(RAPRunWorld(), 0);
  EXPECT_EQ(fx.Scope().InfoType(), 8);
  EXPECT_EQ(fx.Scope().InfoMessage(), static_cast<unsigned>(WH_MSG_NEVER_RENDERED));

  // With 0 no call is made to fail. The good frame that follows is what allows the next failure to
  // be the milder kind.
  mock.failOrdinal = 0;
  EXPECT_EQ(RAPRunWorld(), 1);
  EXPECT_EQ(fx.Scope().InfoType(), 0);
  mock.failOrdinal = kRenderOrdinal;
  EXPECT_EQ(RAPRunWorld(), 0);
  EXPECT_EQ(fx.Scope().InfoType(), 0) << "reported at once, not fatal";
  EXPECT_EQ(WHState().displayActive, 0);
  // Forgets the calls recorded so far, so that the check below speaks of the next tick alone. The
  // ordinal set to fail stays set, which the second failure further down depends on.
  fx.Driver().Clear();
  EXPECT_EQ(RAPRunWorld(), 0);
  EXPECT_TRUE(fx.Driver().CallsOf(kRenderOrdinal).empty()) << "no rendering while inactive";

  // Being active again does not count as a good frame: the tick tries to render, fails, and this
  // time the failure is fatal.
  WHState().displayActive = 1;  // the window has the focus again
  EXPECT_EQ(RAPRunWorld(), 0);
  EXPECT_EQ(fx.Scope().InfoType(), 8) << "a second failure without a good frame between";

  // One good frame starts the count afresh, so the failure after it makes the display inactive
  // again instead of being fatal.
  mock.failOrdinal = 0;
  EXPECT_EQ(RAPRunWorld(), 1);
  mock.failOrdinal = kRenderOrdinal;
  EXPECT_EQ(RAPRunWorld(), 0);
  EXPECT_EQ(fx.Scope().InfoType(), 0);
  EXPECT_EQ(WHState().displayActive, 0);
}

TEST_F(Tick, TextureAnimationsStepEveryThirdTick) {
  // With a delay of 3, nine ticks should animate at 3, 6 and 9.
  fx.World().animationClickDelay = 3;
  std::string clicked;
  for (int tick = 1; tick <= 9; ++tick) {
    // Without this the calls of an earlier tick would still be listed, and each tick after the
    // third would seem to animate.
    fx.Driver().Clear();
    ASSERT_EQ(RAPRunWorld(), 1);
    if (!fx.Driver().CallsOf(kAnimationOrdinal).empty()) clicked += std::to_string(tick);
  }
  // The tick numbers are joined without a separator, which stays readable because the loop ends at
  // 9.
  EXPECT_EQ(clicked, "369");
}

TEST_F(Tick, WithoutAWorldOrACurrentRoomTheTickIsFatal) {
  display.RDSetRWQFile("/worlds/gone.rwq");
  // Kept so that it can be put back: the second half needs the missing world to be the cause of
  // the failure, not the missing room.
  CRSector* room = WHState().currentRoom;
  WHState().currentRoom = nullptr;
  EXPECT_EQ(RAPRunWorld(), 0);
  EXPECT_EQ(fx.Scope().InfoMessage(), static_cast<unsigned>(WH_MSG_NO_CURRENT_ROOM));
  EXPECT_EQ(fx.Scope().Comment(), "/worlds/gone.rwq");
  WHState().currentRoom = room;
  CRWorld* world = WHState().world;
  WHState().world = nullptr;
  // With the type back at 0 the tick is free to report the missing world; a type 8 left standing
  // would keep its own message, as the last part shows.
  fx.Scope().Info().RISetInfoType(0);  // the host read the failure
  EXPECT_EQ(RAPRunWorld(), 0);
  EXPECT_EQ(fx.Scope().InfoType(), 8);
  EXPECT_EQ(fx.Scope().InfoMessage(), static_cast<unsigned>(WH_MSG_NO_WORLD));
  // A failure that ended the world and is not read yet (a reload that could not load the world
  // again) stands: the host ends with it.
  fx.Scope().Info().RISetInfoMessage(corekit::kErrWorldLoad);
  // The same state as before, no world, but now with a fatal failure unread. The tick still
  // returns 0, yet must not write WH_MSG_NO_WORLD over the message that tells the real cause.
  fx.Scope().Info().RISetInfoType(8);
  EXPECT_EQ(RAPRunWorld(), 0);
  EXPECT_EQ(fx.Scope().InfoMessage(), static_cast<unsigned>(corekit::kErrWorldLoad));
  // The fixture gets back the world it was built with before it is taken down.
  WHState().world = world;
}

TEST_F(Tick, TheFirstActivityQuestionIsYesAndControlTasksOtherThanLoadingAreDropped) {
  // Focus lost and background running off would both make the answer no, so the first yes can come
  // just from the question being the first.
  WHState().focusLost = 1;
  WHState().backgroundRunning = WHFollowedFlag{0};
  EXPECT_EQ(RAPIsWorldActive(), 1);
  EXPECT_EQ(RAPIsWorldActive(), 0);

  // Task 0 is the one that loads a world, as the ControlTask test uses it; 1 stands here for
  // another task. It is dropped with its path, and -1 marks that nothing is pending, so the second
  // run finds nothing to do.
  RAPSetControlTask(1, "/worlds/x.rwq");
  EXPECT_EQ(RAPRunControlTasks(), 0);
  EXPECT_EQ(WHState().controlTask, -1);
  EXPECT_STREQ(WHState().controlPath, "");
  EXPECT_EQ(RAPRunControlTasks(), 0);
}

// Without the keyboard, whether the world runs is "Background" as stored, looked at once a second
// at most (the tick asks many times a second): a value another program stores is followed at the
// first tick a second after the last look, the ticks between answer from what is known, and the
// menu's own toggle is followed at once.
TEST_F(Tick, WithoutTheKeyboardBackgroundIsLookedAtOnceASecond) {
  uint32_t now = 5000;
  // The source reads now by reference, so the test moves time by assigning to it, and has to take
  // the source away before now goes out of scope.
  platform::sys::SetTickCountSource([&] { return now; });
  WHState().focusLost = 1;
  RAPIsWorldActive();  // the first question's yes
  // With -1 no value is known yet, so the next question has to read the store. That look happens
  // at 5000 and starts the second.
  WHState().backgroundRunning = WHFollowedFlag{-1};
  RUSetRegBackgroundRunning(1);
  EXPECT_EQ(RAPIsWorldActive(), 1);
  RUSetRegBackgroundRunning(0);  // the set-up program, meanwhile
  // 5999 - 5000 = 999, still within the second, so the old 1 is the answer although the store
  // holds 0. At 6000 the difference is 1000 and the store is read.
  now = 5999;
  EXPECT_EQ(RAPIsWorldActive(), 1) << "the store was read again within the second";
  now = 6000;
  EXPECT_EQ(RAPIsWorldActive(), 0);
  // The clock still stands at 6000, where the store was just read, so the yes below shows that the
  // toggle does not wait for the next look.
  EXPECT_EQ(RAPToggleBackgroundRunning(), 1);
  EXPECT_EQ(RAPIsWorldActive(), 1);
  now = 0xFFFFFF00u;  // the count wraps after 49 days: a look just before counts as just before
  RUSetRegBackgroundRunning(0);
  EXPECT_EQ(RAPIsWorldActive(), 0);
  RUSetRegBackgroundRunning(1);
  // The unsigned difference from 0xFFFFFF00 is 0x300, or 768, so the answer stays 0. At 0x300 it
  // is 0x400, or 1024, and the stored 1 is seen. A signed or widened comparison would go wrong
  // across the wrap.
  now = 0x200u;
  EXPECT_EQ(RAPIsWorldActive(), 0);
  now = 0x300u;
  EXPECT_EQ(RAPIsWorldActive(), 1);
  // An empty source ends the use of the test's clock, whose lambda refers to a local variable.
  platform::sys::SetTickCountSource({});
  WHState().focusLost = 0;
}

TEST_F(Tick, HostInputCodeZeroIsRecordedButNotFed) {
  const std::string file = (whtest::FreshFolder("tick-record") / "keys.rkp").string();
  user->inputRecorder = std::make_unique<CRInputRecord>();
  user->inputRecorder->IRInitialise();
  // The second argument 0 opens the file for recording; 1, used further down, opens it for playing
  // back.
  user->inputRecorder->IRSetFileName(file.c_str(), 0);
  WHState().inputItem = user;
  // The result 0 and the empty queue show that the code reached no item, while the codes read back
  // at the end show that it was recorded all the same.
  EXPECT_EQ(RAPUserInput(0, 0), 0);
  EXPECT_FALSE(user->inputQueue->FITestFIFOCommandPipe());
  EXPECT_EQ(RAPUserInput(CMD_FORWARD, 0), 1);
  EXPECT_TRUE(user->inputQueue->FITestFIFOCommandPipe());
  // The recording has to be ended before the file is opened for playing.
  user->inputRecorder->IRTerminate();
  CRInputRecord played;
  played.IRInitialise();
  played.IRSetFileName(file.c_str(), 1);
  std::string codes;
  int command = -1, flags = 0;
  float magnitude = 0;
  char text[RU_MAX_PATH + 1] = "";
  while (played.IRGetCommand(&command, &flags, &magnitude, text)) codes += std::to_string(command) + " ";
  // A recording opens with an empty entry of its own; then one entry for every call.
  EXPECT_EQ(codes, "0 0 1 ");
  // The pointer leads to an item of the fixture, so it is cleared before the fixture goes.
  WHState().inputItem = nullptr;
}

TEST_F(Tick, ARecordedPairIsFedInOneTick) {
  const std::string file = (whtest::FreshFolder("tick-playback") / "keys.rkp").string();
  {
    CRInputRecord recorder;
    recorder.IRInitialise();
    recorder.IRSetFileName(file.c_str(), 0);
    // A pair that must reach the world together, then a plain entry.
    recorder.IRStoreCommand(CMD_FORWARD, RECORD_NULL_PAIR, 0.5f, "", 0);
    // Both halves carry RECORD_NULL_PAIR; CMD_UP after them does not, and so waits for a tick of
    // its own.
    recorder.IRStoreCommand(CMD_TURNLEFT, RECORD_NULL_PAIR, 0.5f, "", 0);
    recorder.IRStoreCommand(CMD_UP, 0, 0.5f, "", 0);
    recorder.IRTerminate();
  }
  user->inputRecorder = std::make_unique<CRInputRecord>();
  user->inputRecorder->IRInitialise();
  user->inputRecorder->IRSetFileName(file.c_str(), 1);
  WHState().inputItem = user;
  // Empties the queue as it reads, so each check sees just what the latest playback call fed. The
  // codes are 1 for CMD_FORWARD, 3 for CMD_TURNLEFT and 5 for CMD_UP.
  const auto fed = [&] {
    std::string codes;
    int command = 0;
    float magnitude = 0;
    while (user->inputQueue->FIPopFIFOCommand(&command, &magnitude)) codes += std::to_string(command) + " ";
    return codes;
  };
  ASSERT_EQ(RAPCheckForInputPlayback(), 1);
  EXPECT_EQ(fed(), "") << "the recording's own empty entry first";
  ASSERT_EQ(RAPCheckForInputPlayback(), 1);
  EXPECT_EQ(fed(), "1 3 ");
  // The result 0 does not mean that nothing was fed: the last entry is in the queue, as the next
  // line shows. Once the recording is over, the call returns 1 again.
  EXPECT_EQ(RAPCheckForInputPlayback(), 0) << "the tick that feeds the last entry ends the recording";
  EXPECT_EQ(fed(), "5 ");
  EXPECT_EQ(RAPCheckForInputPlayback(), 1) << "nothing plays";
  WHState().inputItem = nullptr;
}

TEST_F(Tick, ADoorChangesTheCurrentRoomAtTheEndOfTheTickAfterTheCrossing) {
  CRSector* first = fx.Room(0);
  fx.AddDoorway(first, 10.0f, 1001);
  fx.PlaceUser(8.7f, 5.0f);
  user->inputQueue->FIPushFIFOCommand(CMD_FORWARD, 0.5f);
  ASSERT_EQ(RAPRunWorld(), 1);
  // The tick that handles the step leaves the old room current. The next one makes the switch,
  // clears pendingRoom and moves the user from the first room's items to the second's.
  EXPECT_EQ(WHState().currentRoom, first);
  ASSERT_EQ(RAPRunWorld(), 1);
  EXPECT_EQ(WHState().currentRoom, fx.Room(1));
  EXPECT_EQ(WHState().pendingRoom, nullptr);
  EXPECT_TRUE(fx.Room(1)->SEHoldsItem(user));
  EXPECT_FALSE(first->SEHoldsItem(user));
}

}  // namespace

// The zone lists decide both effects. The room and the lamp are in zone 3: the sky shows if the
// sky's list names that zone, and the lamp is built anew when the entry is marked as a load by the
// last argument.
TEST_F(Tick, EnteringARoomSetsTheSkyFlagByZoneAndALoadDrawsTheZonesLitItemsAnew) {
  CRLocation location;
  // Points to a local object, so it is set back to null at the end of the test.
  WHState().location = &location;
  CRSector* lodge = fx.Room(1);
  std::strcpy(lodge->zoneList, "3");
  CRItem* lamp = fx.AddBox(lodge, 14.0f, 4.0f, 15.0f, 5.0f, 1.0f);
  lamp->kind = IT_KIND_ICON;
  lamp->face.lof = 1;
  std::strcpy(lamp->zoneList, "3");
  ASSERT_EQ(fx.World().WOBuildItemLook(lodge, lamp), 1);
  // The frame's number serves as the mark of a rebuild: a look built anew has another one, and -1
  // would mean that the lamp was left without any.
  const int frame = lamp->frameId;
  const D3DVECTOR at{15.0f, 1.4f, 5.0f}, facing{1.0f, 0.0f, 0.0f};

  // The sky starts as shown, so the 0 below has to come from the entry itself.
  std::strcpy(WHState().skyZoneList, "5");
  WHState().skyShown = 1;
  ASSERT_EQ(fx.World().WOEnterRoomVisibility(lodge, &at, &facing), 1);
  EXPECT_EQ(WHState().skyShown, 0) << "zone 3 has no sky";
  EXPECT_EQ(lamp->frameId, frame) << "a plain entry leaves the lamp as it is";

  // Zone 3 now stands second in the list, so a match against the first number alone would not do.
  std::strcpy(WHState().skyZoneList, "5,3");
  ASSERT_EQ(fx.World().WOEnterRoomVisibility(lodge, &at, &facing, 1), 1);
  EXPECT_EQ(WHState().skyShown, 1);
  EXPECT_NE(lamp->frameId, frame) << "taken out and built anew";
  EXPECT_NE(lamp->frameId, -1);
  EXPECT_EQ(lamp->shown, 1);
  WHState().location = nullptr;
  WHState().skyZoneList[0] = '\0';
}

// ------------------------------------------------------------------------ a change of display

namespace {

using whtest::RunningEngine;

TEST(DisplayChange, AskedOnlyForAChangeAndOnOKTheWorldIsReloadedUnderItsName) {
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(whtest::DefaultWorld()), 1);
  CRHeadlessHost& host = engine.Host();
  EXPECT_EQ(RAPReloadForDisplayChange(), 0) << "the first look learns the screen";
  EXPECT_EQ(RAPReloadForDisplayChange(), 0);
  EXPECT_TRUE(host.Messages().empty());

  // The size stays the same and the depth alone changes, which has to be enough to raise the
  // question.
  host.SetScreenMode(64, 48, 16);
  host.ScriptAnswers({RH_ANSWER_CANCEL});
  EXPECT_EQ(RAPReloadForDisplayChange(), 0);
  ASSERT_EQ(host.Messages().size(), 1u);
  EXPECT_EQ(host.Messages()[0].caption, "Display change detected");
  EXPECT_EQ(host.Messages()[0].style, RH_BUTTONS_OKCANCEL | RH_ICON_WARNING);
  // The new depth is remembered although the user refused; otherwise the same change would be
  // found, and asked about, at each look.
  EXPECT_EQ(engine.Display().RDGetMostRecentBPP(), 16);
  EXPECT_EQ(RAPReloadForDisplayChange(), 0) << "a change refused is not asked about again";

  WHState().displayChangePromptOff = 1;
  host.SetScreenMode(80, 60, 16);
  EXPECT_EQ(RAPReloadForDisplayChange(), 0);
  // The count is still the 1 of the first question: a change of size with the prompt off is passed
  // over in silence.
  EXPECT_EQ(host.Messages().size(), 1u) << "no question with the prompt off";
  WHState().displayChangePromptOff = 0;

  host.SetScreenMode(64, 48, 32);
  host.ScriptAnswers({RH_ANSWER_OK});
  EXPECT_EQ(RAPReloadForDisplayChange(), 1);
  ASSERT_NE(WHState().currentRoom, nullptr);
  EXPECT_EQ(WHState().displayActive, 0);
  char name[RD_TEXT] = "";
  // The reload involves a save, as the test of message 86 shows, yet the world must end up with
  // the name it was loaded under.
  engine.Display().RDGetRWQFile(name, sizeof name);
  EXPECT_EQ(std::string(name), whtest::DefaultWorld());
  EXPECT_NE(engine.InfoType(), 8);
}

TEST(ControlTask, LoadingAWorldReloadsItAfterTheTickAndClearsTheTask) {
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(whtest::DefaultWorld()), 1);
  const std::string other = (whtest::FreshFolder("control-task") / "other.rwq").string();
  // Saving under the second name creates the file that the control task is to load.
  ASSERT_EQ(RAPSaveWorld(other.c_str()), 1);
  RAPSetControlTask(0, other.c_str());
  EXPECT_EQ(RAPRunControlTasks(), 1);
  EXPECT_EQ(WHState().controlTask, -1);
  EXPECT_STREQ(WHState().controlPath, "");
  char name[RD_TEXT] = "";
  engine.Display().RDGetRWQFile(name, sizeof name);
  EXPECT_EQ(std::string(name), other);
  ASSERT_NE(WHState().currentRoom, nullptr);
  EXPECT_NE(engine.Host().ShownCursor(), RH_CURSOR_WAIT) << "the cursor is given back";
  EXPECT_EQ(RAPRunControlTasks(), 0) << "nothing pending";
}

TEST(DisplayChange, AFailedSaveForTheReloadLeavesTheWorldRunningWithMessage86) {
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(whtest::DefaultWorld()), 1);
  // This look learns the screen. Without it the call after the change would be the first one and
  // would ask nothing.
  EXPECT_EQ(RAPReloadForDisplayChange(), 0);
  engine.Host().SetScreenMode(64, 48, 16);
  engine.Host().ScriptAnswers({RH_ANSWER_OK});
  const CRWorld* before = WHState().world;
  CRSector* room = WHState().currentRoom;
  WHState().currentRoom = nullptr;  // a world that cannot be saved
  // The result is held until the room is back, so that the checks and the closing tick run on a
  // complete world.
  const int result = RAPReloadForDisplayChange();
  WHState().currentRoom = room;
  EXPECT_EQ(result, 0);
  // The same pointer means that the old world was not taken down before the save had succeeded.
  EXPECT_EQ(WHState().world, before) << "the world runs on";
  EXPECT_EQ(engine.InfoMessage(), 86u);
  EXPECT_EQ(engine.InfoType(), 2) << "told, not fatal";
  EXPECT_EQ(RAPRunWorld(), 1);
}

}  // namespace
