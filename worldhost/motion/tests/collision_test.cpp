// Moves through the collision test: steps the user climbs, obstacles that block, events and sounds
// of a collision, items that pass everything, and doors into the next room.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstring>
#include <string>

#include "commands.h"
#include "corekit/commandfifo.h"
#include "corekit/footprint.h"
#include "corekit/sound.h"
#include "engine.h"
#include "support/enginehome.h"
#include "support/shapefiles.h"
#include "support/worldfixture.h"
#include "worldhost/item.h"
#include "worldhost/modes.h"
#include "worldhost/sector.h"

namespace {

constexpr float kFloorY = 1.4f;  // where the user stands on a floor at 0

class Collision : public ::testing::Test {
 protected:
  whtest::WorldFixture fx{2};
  CRSector* room = fx.Room(0);
  CRItem* user = fx.User();

  // Walks the user forward n times by step (no glide: the waiting walk is dropped each time).
  void Walk(int n, float step = 0.2f) {
    for (int i = 0; i < n; ++i) {
      fx.Run(room, user, CMD_FORWARD, step);
      user->ITSetGlideSpeed(0.0f);
      Drain(user);
    }
  }
  static void Drain(CRItem* item) { item->inputQueue->FIClearFIFOCommandPipe(); }
  static bool Holds(CRFIFO* queue, int code) {
    CRFIFO copy;
    copy.FIInitialise();
    queue->FIPeekFIFOTo(&copy, FIFO_PEEK_ALL, FIFO_KEEP_FLAGS);
    int c = 0;
    float m = 0;
    while (copy.FIPopFIFOCommand(&c, &m))
      if (c == code) return true;
    return false;
  }
  static int Count(CRFIFO* queue, int code) {
    CRFIFO copy;
    copy.FIInitialise();
    queue->FIPeekFIFOTo(&copy, FIFO_PEEK_ALL, FIFO_KEEP_FLAGS);
    int c = 0, n = 0;
    float m = 0;
    while (copy.FIPopFIFOCommand(&c, &m)) n += c == code;
    return n;
  }
};

TEST_F(Collision, TheUserClimbsAHalfStepButNotOneOfPointEight) {
  struct Case {
    float height;
    bool climbed;
  } cases[] = {{0.5f, true}, {0.8f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    CRItem* step = fx.AddBox(room, 4.0f, 3.0f, 6.0f, 7.0f, c.height);
    fx.PlaceUser(2.5f, 5.0f);
    Walk(6);
    if (c.climbed) {
      EXPECT_NEAR(user->pose.position.y, kFloorY + c.height, 0.01f);
      EXPECT_GT(user->pose.position.x + 1.0f, 4.0f);
    } else {
      EXPECT_FLOAT_EQ(user->pose.position.y, kFloorY);
      EXPECT_LE(user->pose.position.x + 1.0f, 4.0f + 1e-4f) << "never inside the obstacle";
    }
    room->SEDeleteItem(step);
  }
}

TEST_F(Collision, AHitSendsCollideToTheObstacleAndImpactToTheMover) {
  CRItem* crate = fx.AddBox(room, 4.0f, 3.0f, 6.0f, 7.0f, 2.0f);
  fx.PlaceUser(2.9f, 5.0f);
  user->inputQueue->FIPushFIFOCommand(CMD_FORWARD, 0.3f);
  room->SERunItems(user, 0);  // the user alone: the crate keeps what it was sent
  EXPECT_TRUE(Holds(crate->inputQueue.get(), CMD_COLLIDE));
  EXPECT_TRUE(Holds(user->inputQueue.get(), CMD_IMPACT));
  EXPECT_FALSE(Holds(crate->inputQueue.get(), CMD_IMPACT));

  // A group member keeps one collide at the head of its held queue, however often it is hit.
  CRItem* group = fx.AddBox(room, 8.0f, 8.0f, 9.0f, 9.0f, 1.0f);
  group->ITSetGroupFlag(1);
  group->ITAddChild(crate);
  crate->ITSetGroupParent(group);
  for (int i = 0; i < 3; ++i) {
    fx.PlaceUser(2.9f, 5.0f);
    Walk(1, 0.3f);
  }
  EXPECT_EQ(Count(crate->heldQueue.get(), CMD_COLLIDE), 1);
}

TEST_F(Collision, TheObstaclesSoundPlaysWhenSlidingStartsAndAgainWhenItTurnsToBlocking) {
  CRSound sound;
  sound.SOInitialise();
  WHState().sound = &sound;
  const std::string wav = whtest::WriteFile(whtest::FreshFolder("collision-sound") / "bump.wav", "RIFF");
  CRItem* crate = fx.AddBox(room, 4.0f, 3.0f, 6.0f, 7.0f, 2.0f);
  std::strcpy(crate->collisionSound, wav.c_str());
  const int states[] = {0, 1, 1, 1, 2, 2, 0, 2};
  const int plays[] = {0, 1, 0, 0, 1, 0, 0, 1};
  for (int i = 0; i < 8; ++i) {
    room->SESetContact(user, crate, states[i]);
    EXPECT_EQ(sound.SOPlaySound(), plays[i]) << "contact change " << i;
  }
  WHState().sound = nullptr;
}

TEST_F(Collision, FixedItemsAndEveryItemInScreensaverModePassWalls) {
  fx.AddWall(room, 4.0f, 0.0f, 4.0f, 10.0f);
  fx.PlaceUser(2.5f, 5.0f);
  Walk(10);
  EXPECT_LT(user->pose.position.x, 4.0f) << "the wall holds the user";

  WHState().screensaverMode = 1;
  Walk(10);
  EXPECT_GT(user->pose.position.x, 4.0f);
  WHState().screensaverMode = 0;

  CRItem* fixedBox = fx.AddBox(room, 1.0f, 1.0f, 2.0f, 2.0f, 1.0f);
  fixedBox->ITSetFunction(IT_FUNCTION_FIXED);
  fixedBox->motionDirection = {1.0f, 0.0f, 0.0f};
  fixedBox->stepLength = 4.0f;
  D3DVECTOR move{4.0f, 0.0f, 0.0f};
  EXPECT_EQ(room->SECollide(fixedBox, room, &move, 3, 0), 1);
}

// The saver's own journeys keep the camera in: it passes the walls within the rooms (a wall of
// the first room, the wall between the two) and stops a clearance before their outside, where other
// items still go on; without the flag the user walks out too.
TEST_F(Collision, TheSaversCameraPassesWallsButStopsClearOfTheRoomsOutside) {
  fx.AddWall(room, 4.0f, 0.0f, 4.0f, 10.0f);
  WHState().screensaverMode = 1;
  EXPECT_EQ(RAPKeepUserInRooms(1), 1);
  fx.PlaceUser(2.5f, 5.0f);
  Walk(100);
  EXPECT_GT(user->pose.position.x, 18.0f) << "held by a wall within the rooms";
  EXPECT_LE(user->pose.position.x, 19.0f) << "nearer than the clearance to the outside";

  CRItem* box = fx.AddBox(room, 1.0f, 1.0f, 2.0f, 2.0f, 1.0f);
  box->motionDirection = {1.0f, 0.0f, 0.0f};
  box->stepLength = 1.0f;
  for (int i = 0; i < 30; ++i) room->SEMoveItem(box, CMD_FORWARD, 0);
  EXPECT_GT(box->pose.position.x, 21.0f) << "an item passes out of the rooms";

  EXPECT_EQ(RAPKeepUserInRooms(0), 1);
  Walk(20);
  EXPECT_GT(user->pose.position.x, 20.0f);
  WHState().screensaverMode = 0;
}

TEST_F(Collision, ADoorQueuesTheNextRoomOnceAndTheRoomChangesAfterTheMoveIsExecuted) {
  // A doorway between the rooms at x = 10: a passable outline that leads into room 1001.
  fx.AddDoorway(room, 10.0f, 1001);
  fx.PlaceUser(8.7f, 5.0f);
  CRSector* current = WHState().currentRoom;
  fx.Run(room, user, CMD_FORWARD, 0.5f);  // the footprint's front edge crosses x = 10
  int command = 0;
  float magnitude = 0.0f;
  bool queued = false;
  CRFIFO copy;
  copy.FIInitialise();
  user->inputQueue->FIPeekFIFOTo(&copy, FIFO_PEEK_ALL, FIFO_KEEP_FLAGS);
  while (copy.FIPopFIFOCommand(&command, &magnitude))
    if (command == CMD_ENTER_ROOM) {
      queued = true;
      EXPECT_EQ(static_cast<int>(magnitude), 1001);
    }
  ASSERT_TRUE(queued);
  EXPECT_EQ(WHState().currentRoom, current);
  EXPECT_EQ(WHState().pendingRoom, nullptr);

  // The next run executes it; a second 47 queued behind is dropped.
  Drain(user);
  user->inputQueue->FIPushFIFOCommand(CMD_ENTER_ROOM, 1001.0f);
  user->inputQueue->FIPushFIFOCommand(CMD_ENTER_ROOM, 1001.0f);
  room->SERunItems(nullptr, 0);
  EXPECT_EQ(WHState().pendingRoom, fx.Room(1));
  EXPECT_TRUE(fx.Room(1)->SEHoldsItem(user));
  EXPECT_FALSE(Holds(user->outputQueue.get(), CMD_ENTER_ROOM));
  EXPECT_EQ(WHState().currentRoom, current) << "current only at the end of the tick";
  EXPECT_EQ(fx.World().WOTakePendingRoom(&WHState().currentRoom, &WHState().pendingRoom), 1);
  EXPECT_EQ(WHState().currentRoom, fx.Room(1));
  EXPECT_EQ(WHState().pendingRoom, nullptr);
}

TEST_F(Collision, AnItemInsideAnotherRoomsBoundsIsSentThereAfterItsNextFreeMove) {
  CRItem* ball = fx.AddBox(room, 12.0f, 4.0f, 13.0f, 5.0f, 1.0f);  // listed in room 0, standing in 1001
  ball->ITSetPosition(12.5f, 0.5f, 4.5f);
  D3DVECTOR move{0.1f, 0.0f, 0.0f};
  EXPECT_EQ(room->SECollide(ball, fx.World().WOFirstRoom(), &move, 3, 0), 1);
  int command = 0;
  float magnitude = 0.0f;
  ASSERT_TRUE(ball->inputQueue->FIPopFIFOCommand(&command, &magnitude));
  EXPECT_EQ(command, CMD_ENTER_ROOM);
  EXPECT_EQ(static_cast<int>(magnitude), 1001);

  // In its own room nothing is sent.
  D3DVECTOR again{0.1f, 0.0f, 0.0f};
  EXPECT_EQ(fx.Room(1)->SECollide(ball, fx.World().WOFirstRoom(), &again, 3, 0), 1);
  EXPECT_FALSE(ball->inputQueue->FIPopFIFOCommand(&command, &magnitude));
}

// The user beside a diagonal wall, inside the box around it but well clear of the wall itself:
// by its faces the wall lets the user walk along it and stops the user at it; by its outline (the
// box) the user cannot move at all.
TEST_F(Collision, ShapesAndMeshesCollideByTheirFacesNotByTheBoxAroundThem) {
  const auto folder = whtest::FreshFolder("collision-faces");
  const struct Case {
    std::string file;
    float size;
  } cases[] = {{whtest::WallShape(folder), 3.0f}, {whtest::WallMesh(folder), 8.0f}};
  const float r = std::sqrt(0.5f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_FALSE(c.file.empty());
    for (int mode : {IT_COLLISION_FACES, IT_COLLISION_OUTLINE}) {
      SCOPED_TRACE(mode);
      CRItem* wall = fx.AddShape(room, c.file.c_str(), 1.5f, 1.5f, {r, 0.0f, r}, c.size, mode);
      D3DRMBOX* box = nullptr;
      ASSERT_TRUE(wall->footprint->FPGetBox(&box) && box);
      ASSERT_GT(box->max.x - box->min.x, 5.0f) << "the wall runs diagonally";
      // The wall's middle line (it runs along the item's front) and the side the user stands on.
      const D3DVECTOR mid{(box->min.x + box->max.x) / 2, 0, (box->min.z + box->max.z) / 2};
      const float along[2] = {r, r}, side[2] = {r, -r};
      const auto distance = [&] {
        return (user->pose.position.x - mid.x) * side[0] + (user->pose.position.z - mid.z) * side[1];
      };
      const auto place = [&](float ax, float az) {
        fx.PlaceUser(mid.x + 2.2f * side[0], mid.z + 2.2f * side[1], {ax, 0.0f, az});
      };
      place(along[0], along[1]);
      ASSERT_GT(user->pose.position.x, box->min.x);
      ASSERT_LT(user->pose.position.x, box->max.x);
      const D3DVECTOR start = user->pose.position;
      Walk(1);
      const float walked = std::hypot(user->pose.position.x - start.x, user->pose.position.z - start.z);
      if (mode == IT_COLLISION_FACES) {
        EXPECT_NEAR(walked, 0.2f, 1e-3f) << "free along the wall";
        place(-side[0], -side[1]);
        Walk(15);
        EXPECT_GT(distance(), 1.0f) << "stopped at the wall, never through it";
        EXPECT_LT(distance(), 2.2f);
      } else {
        EXPECT_FLOAT_EQ(walked, 0.0f) << "inside the box, every move is blocked";
      }
      room->SEDeleteItem(wall);
    }
  }
}

// Two walls meeting at a sharp angle: every slide along one runs into the other. The test tries
// the move, then at most four slides; the fifth blocked attempt gives up.
TEST_F(Collision, ASlideIntoAnAcuteCornerIsRetriedFourTimesAndThenGivesUp) {
  fx.AddWall(room, 9.0f, 5.0f, 2.0f, 3.0f);
  fx.AddWall(room, 2.0f, 7.0f, 9.0f, 5.0f);
  fx.PlaceUser(5.3f, 5.0f);  // wedged between both already
  const D3DVECTOR start = user->pose.position;
  fx.Run(room, user, CMD_FORWARD, 0.2f);
  EXPECT_FLOAT_EQ(user->pose.position.x, start.x);
  EXPECT_FLOAT_EQ(user->pose.position.z, start.z);
  EXPECT_EQ(Count(user->inputQueue.get(), CMD_IMPACT), 5) << "one impact per blocked attempt";
}

// Gravity towards the focus point: an item standing on it has nowhere to be pulled.
TEST_F(Collision, AnItemExactlyOnTheFocusPointGetsNoPull) {
  room->pull = {1.0f, 0.1f, 0.0f};
  room->motionMode = 2;  // every item that is not fixed follows the floor
  CRItem* ball = fx.AddBox(room, 4.0f, 4.0f, 5.0f, 5.0f, 1.0f);
  ball->ITSetPosition(4.5f, 0.5f, 4.5f);
  const D3DVECTOR focus = ball->pose.position, front = ball->pose.front;
  fx.World().WOSetFocusPoint(&focus);
  fx.Run(room, ball, CMD_FORWARD, 0.0f);
  for (float v : {ball->pose.position.x, ball->pose.position.y, ball->pose.position.z, ball->pose.front.x,
                  ball->pose.front.y, ball->pose.front.z})
    EXPECT_TRUE(std::isfinite(v));
  EXPECT_FLOAT_EQ(ball->pose.position.x, focus.x);
  EXPECT_FLOAT_EQ(ball->pose.position.y, focus.y);
  EXPECT_FLOAT_EQ(ball->pose.front.x, front.x);
  EXPECT_FLOAT_EQ(ball->pose.front.z, front.z);
  fx.World().WOSetFocusPoint(nullptr);
}

}  // namespace
