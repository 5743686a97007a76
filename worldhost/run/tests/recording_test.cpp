// Go-to markers and input recordings: setting and walking markers, sending the user and other
// items to them, recording the inputs of the input item and playing them back at the scale they
// were recorded with, and letting go of the input item.
#include "worldhost/recording.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "corekit/commandfifo.h"
#include "corekit/recordedinput.h"
#include "engine.h"
#include "support/enginehome.h"
#include "support/worldfixture.h"
#include "worldhost/item.h"
#include "worldhost/modes.h"
#include "worldhost/sector.h"
#include "worldhost/tick.h"

namespace {

constexpr int kZoomOrdinal = 21;

class Recording : public ::testing::Test {
 protected:
  Recording() {
    std::strcpy(fx.Room(0)->name, "Hall");
    std::strcpy(fx.Room(1)->name, "Attic");
    user->shown = 0;  // a hidden user keeps its input, so that tests can read it
  }
  ~Recording() override { WHState().inputItem = nullptr; }

  // Every entry of the item's input queue: "code:magnitude" (magnitudes to two places).
  static std::string Drain(CRItem* item) {
    std::string out;
    int code = 0;
    float magnitude = 0;
    while (item->inputQueue->FIPopFIFOCommand(&code, &magnitude)) {
      char entry[48];
      std::snprintf(entry, sizeof entry, "%s%d:%.2f", out.empty() ? "" : " ", code, magnitude);
      out += entry;
    }
    return out;
  }

  // The codes of a recording file, in order.
  static std::string CodesOf(const std::string& file) {
    CRInputRecord played;
    played.IRInitialise();
    played.IRSetFileName(file.c_str(), 1);
    std::string codes;
    int command = 0, flags = 0;
    float magnitude = 0;
    char text[RU_MAX_PATH + 1] = "";
    while (played.IRGetCommand(&command, &flags, &magnitude, text)) codes += std::to_string(command) + " ";
    return codes;
  }

  whtest::WorldFixture fx{2};
  CRWorld& world = fx.World();
  CRItem* user = fx.User();
};

TEST_F(Recording, MarkersAreNamedAfterTheRoomAndTheNextIndexAndWalkedInOrder) {
  char name[RU_MAX_PATH + 1] = "";
  EXPECT_EQ(RAPGetFirstMarkerName(name), 0);
  ASSERT_EQ(RAPSetMarker(), 1);
  ASSERT_EQ(RAPSetMarker(), 1);
  std::vector<std::string> names;
  for (int more = RAPGetFirstMarkerName(name); more; more = RAPGetNextMarkerName(name)) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"goto: Hall [1]", "goto: Hall [2]"}));

  WHState().user = nullptr;
  EXPECT_EQ(RAPSetMarker(), 2);
  EXPECT_EQ(RAPGetFirstMarkerName(name), 0);
  WHState().user = user;
}

TEST_F(Recording, GoingToAMarkerInAnotherRoomMovesTheUserAndSwitchesTheMapView) {
  // The marker: in the attic, in the map view, with zooms of its own.
  WHState().currentRoom = fx.Room(1);
  fx.Room(0)->SEDetachItem(user);
  fx.Room(1)->SEAdoptItem(user);
  user->ITSetPosition(14.0f, 1.4f, 3.0f);
  ASSERT_EQ(world.WOSetMapView(1), 1);
  user->zoom = 3.0f;
  user->walkingZoom = 1.5f;
  ASSERT_EQ(RAPSetMarker(), 1);
  ASSERT_EQ(world.WOSetMapView(0), 1);
  fx.Room(1)->SEDetachItem(user);
  fx.Room(0)->SEAdoptItem(user);
  WHState().currentRoom = fx.Room(0);
  fx.PlaceUser(2.0f, 5.0f);
  user->inputQueue->FIPushFIFOCommand(CMD_FORWARD, 1.0f);
  user->ITSetGlideSpeed(0.4f);
  fx.Driver().Clear();

  ASSERT_EQ(RAPGoToMarker("goto: Attic [1]"), 1);
  EXPECT_EQ(WHState().pendingRoom, fx.Room(1));
  EXPECT_TRUE(fx.Room(1)->SEHoldsItem(user));
  EXPECT_EQ(world.WOIsMapView(), 1);
  EXPECT_FLOAT_EQ(user->pose.position.x, 14.0f);
  EXPECT_FLOAT_EQ(user->committedPose.position.x, 14.0f);
  EXPECT_FLOAT_EQ(user->homePose.position.z, 3.0f);
  // The marker's zooms stand, though switching the view swapped the user's.
  EXPECT_FLOAT_EQ(user->zoom, 3.0f);
  EXPECT_FLOAT_EQ(user->walkingZoom, 1.5f);
  EXPECT_FLOAT_EQ(user->mapZoom, 3.0f);
  EXPECT_EQ(fx.Driver().CallsOf(kZoomOrdinal).back(), "3");
  EXPECT_FALSE(user->inputQueue->FITestFIFOCommandPipe());
  EXPECT_EQ(user->ITGetGlideSpeed(), 0.0f);
}

TEST_F(Recording, AnUnknownMarkerChangesNothingAndIsNotRecorded) {
  ASSERT_EQ(RAPSetMarker(), 1);
  ASSERT_EQ(RAPStartRecordInput(), 1);
  fx.PlaceUser(6.0f, 6.0f);
  EXPECT_EQ(RAPGoToMarker("goto: Cellar [1]"), 2);
  EXPECT_FLOAT_EQ(user->pose.position.x, 6.0f);
  EXPECT_EQ(RAPGoToMarker("goto: Hall [1]"), 1);
  EXPECT_FLOAT_EQ(user->pose.position.x, 2.0f);
  char file[RU_MAX_PATH + 1] = "";
  user->inputRecorder->IRGetFileName(file);
  ASSERT_EQ(RAPEndRecordInput(), 1);
  // The recorder's own opening entry, then the one go-to that went.
  EXPECT_EQ(CodesOf(file), "0 35 ");
}

TEST_F(Recording, AStatementSendsItsOwnItemToAMarker) {
  ASSERT_EQ(RAPSetMarker(), 1);  // the user's view at (2, 5)
  CRItem* box = fx.AddBox(fx.Room(1), 12, 2, 13, 3, 1);
  fx.Run(fx.Room(1), box, CMD_GOTO, -1.0f, "goto: Hall [1]");
  EXPECT_TRUE(fx.Room(0)->SEHoldsItem(box));
  EXPECT_FLOAT_EQ(box->pose.position.x, 2.0f);
  EXPECT_EQ(WHState().pendingRoom, nullptr);  // only the user changes the current room
}

TEST_F(Recording, RecordingNeedsAnItemThatMayMove) {
  CRItem* wall = fx.AddWall(fx.Room(0), 0, 0, 10, 0);
  ASSERT_EQ(world.WOSetInputTarget(RAP_MODE_TARGET_SELECTED), 1);
  EXPECT_EQ(RAPStartRecordInput(), 2);  // nothing selected
  ASSERT_EQ(world.WOSelect(fx.Room(0), wall), 1);
  EXPECT_EQ(RAPStartRecordInput(), 2);
  EXPECT_EQ(RAPIsRecordingInput(), 0);

  world.WOSetActionMode(RAP_MODE_RECORD_INPUT);
  EXPECT_EQ(RAPEndRecordInput(), 2);
  EXPECT_EQ(world.WOIsActionMode(RAP_MODE_NORMAL), 1);
}

TEST_F(Recording, ARecordingReplaysAtItsRecordedScale) {
  world.travelDistance = 0.5f;
  ASSERT_EQ(RAPUserInput(CMD_FORWARD, 0), 1);
  const std::string live = Drain(user);  // what the input does at 0.5

  ASSERT_EQ(RAPStartRecordInput(), 1);
  EXPECT_EQ(world.WOIsActionMode(RAP_MODE_RECORD_INPUT), 1);
  EXPECT_EQ(RAPIsRecordingInput(), 1);
  RAPUserInput(CMD_FORWARD, 0);
  Drain(user);
  ASSERT_EQ(RAPEndRecordInput(), 1);
  EXPECT_EQ(world.WOIsActionMode(RAP_MODE_NORMAL), 1);
  char file[RU_MAX_PATH + 1] = "";
  ASSERT_EQ(RAPTakeLastRecording(file), 1);
  EXPECT_EQ(RAPTakeLastRecording(file), 0);  // handed out once

  world.travelDistance = 1.0f;
  ASSERT_EQ(RAPPlayBack(file, 0, 0), 1);
  EXPECT_EQ(RAPIsPlaybackInput(), 1);
  while (RAPCheckForInputPlayback()) {
  }
  EXPECT_EQ(Drain(user), live);
  EXPECT_EQ(RAPIsPlaybackInput(), 0);

  // A recording that cannot be read does not start: its caller hears so, and nothing plays.
  const std::string missing = std::string(file) + ".gone";
  EXPECT_EQ(RAPPlayBack(missing.c_str(), 0, 0), 2);
  EXPECT_EQ(RAPIsPlaybackInput(), 0);
  EXPECT_EQ(RAPCheckForInputPlayback(), 1);
}

TEST_F(Recording, ReleasingTheInputItem) {
  CRItem* box = fx.AddBox(fx.Room(0), 5, 5, 6, 6, 1);
  auto recordWith = [&](CRItem* item) {
    world.WOSetInputTarget(item == user ? RAP_MODE_TARGET_USER : RAP_MODE_TARGET_SELECTED);
    if (item != user) world.WOSelect(fx.Room(0), item);
    ASSERT_EQ(RAPStartRecordInput(), 1);
    ASSERT_EQ(WHState().inputItem, item);
  };
  // The user stays the input item when a selection is cleared; another item does not.
  recordWith(user);
  EXPECT_EQ(RAPReleaseInputItem(nullptr), 1);
  EXPECT_EQ(WHState().inputItem, user);
  EXPECT_EQ(RAPIsRecordingInput(), 1);
  recordWith(box);
  EXPECT_EQ(user->inputRecorder->IRIsStoring(), 0);  // the user's recording stopped first
  fx.Room(0)->SEDeselectAll();
  EXPECT_EQ(WHState().inputItem, nullptr);
  EXPECT_EQ(box->inputRecorder->IRIsStoring(), 0);

  // A deleted item is never kept, even one that has no recorder.
  recordWith(box);
  ASSERT_EQ(fx.Room(0)->SEDeleteItem(box), 1);
  EXPECT_EQ(WHState().inputItem, nullptr);
  CRItem* bare = fx.AddBox(fx.Room(0), 7, 7, 8, 8, 1);
  WHState().inputItem = bare;
  EXPECT_EQ(RAPReleaseInputItem(bare), 0);
  EXPECT_EQ(WHState().inputItem, nullptr);
  EXPECT_EQ(RAPStopPlayback(), 2);
}

}  // namespace
