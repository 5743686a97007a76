/*
 * Checks the arithmetic that moves an item's view and pose: zoom steps, looking up and down,
 * levelling, turning about itself or a group parent, and being carried into another frame. Each
 * test sets the pose fields directly, calls the item and compares lengths and angles within a
 * small tolerance. The mock driver's recorded calls show whether the camera or the frame followed.
 * The fixture publishes its world in the shared state, where levelling finds the focus point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "corekit/vectormath.h"
#include "engine.h"
#include "support/mockdriver.h"
#include "worldhost/item.h"
#include "worldhost/world.h"

namespace {

constexpr D3DVECTOR kUp = {0.0f, 1.0f, 0.0f};
constexpr D3DVECTOR kFront = {0.0f, 0.0f, 1.0f};

float Distance(const D3DVECTOR& a, const D3DVECTOR& b) {
  return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

// The angle between two directions, in radians.
double Between(const D3DVECTOR& a, const D3DVECTOR& b) {
  // Dividing by both lengths lets the inputs be of a length other than 1, but neither may be zero.
  // Rounding can push the cosine just past 1, where acos would give NaN, hence the clamp.
  return std::acos(std::clamp((a.x * b.x + a.y * b.y + a.z * b.z) /
                                  (std::hypot(a.x, a.y, a.z) * std::hypot(b.x, b.y, b.z)),
                              -1.0f, 1.0f));
}

class ItemPose : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(driver.Loaded());
    item.ITInitialise(driver.RootFrame());
    world.WOInitialise();
    WHState().world = &world;
  }
  // The world is a member of the fixture, so the shared pointer must not outlive it.
  void TearDown() override { WHState().world = nullptr; }

  whtest::MockDriverSession driver;
  CRWorld world;
  CRItem item;
};

TEST_F(ItemPose, ZoomStepsStopAtTheirLimits) {
  // A magnitude of -1 stands for one step of 0.05: 0.12 goes to 0.07. From 0.07 the next step in
  // would give 0.02, which is refused, leaving the zoom where it was instead of moving it to the
  // limit. A magnitude of 2 is two steps: 1.1 - 0.1 = 1.0.
  struct Case {
    const char* what;
    float from;
    bool in;
    float magnitude;
    int result;
    float to;
  } cases[] = {
      {"in, default step", 0.12f, true, -1.0f, 1, 0.07f},
      {"in, past the limit", 0.07f, true, -1.0f, 0, 0.07f},
      {"in, two steps", 1.1f, true, 2.0f, 1, 1.0f},
      {"out, default step", 1.98f, false, -1.0f, 1, 2.03f},
      {"out, past the limit", 2.03f, false, -1.0f, 0, 2.03f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    item.zoom = c.from;
    driver.Clear();
    EXPECT_EQ(c.in ? item.ITZoomIn(c.magnitude) : item.ITZoomOut(c.magnitude), c.result);
    EXPECT_NEAR(item.zoom, c.to, 1e-5);
    // The driver's camera follows every accepted step.
    EXPECT_EQ(driver.CallsOf(21).size(), c.result ? 1u : 0u);
  }
}

TEST_F(ItemPose, OnlyTheUserResetsTheZoomAndMapViewKeepsItsOwn) {
  item.zoom = 0.5f;
  EXPECT_EQ(item.ITResetZoom(), 0);
  // Index 0 marks the user.
  item.index = 0;
  EXPECT_EQ(item.ITResetZoom(), 1);
  EXPECT_FLOAT_EQ(item.zoom, 1.1f);
  EXPECT_EQ(driver.CallsOf(21), std::vector<std::string>{"1.1"});

  item.zoom = 0.8f;
  item.mapZoom = 1.6f;
  // Entering the map view stores the zoom of 0.8 in walkingZoom and takes up the 1.6 from mapZoom.
  // Leaving it does the reverse, so the 1.9 reached in the map is kept for the next visit.
  item.ITSwapZoomForMapView(1);
  EXPECT_FLOAT_EQ(item.zoom, 1.6f);
  EXPECT_FLOAT_EQ(item.walkingZoom, 0.8f);
  item.zoom = 1.9f;
  item.ITSwapZoomForMapView(0);
  EXPECT_FLOAT_EQ(item.zoom, 0.8f);
  EXPECT_FLOAT_EQ(item.mapZoom, 1.9f);
}

TEST_F(ItemPose, LookingUpStopsTwoStepsShortOfTheRoomsUp) {
  item.index = 0;
  item.pose.front = kFront;
  // In radians. A level front is 1.571 from up; 14 steps bring it to 0.171, which is less than two
  // steps, so the next one is refused.
  constexpr float kStep = 0.1f;
  int steps = 0;
  for (; steps < 100; ++steps) {
    const D3DVECTOR before = item.pose.front;
    // A refused step returns 1 as well, so the loop has to compare the fronts to notice the stop.
    // The bound of 100 ends the loop if it does not come.
    EXPECT_EQ(item.ITLookUp(&kUp, kStep), 1);
    if (Distance(before, item.pose.front) == 0.0f) break;
  }
  EXPECT_LT(steps, 100);
  EXPECT_GT(item.pose.front.y, 0.9f);  // it did look up
  // The last step was refused once the front had come within two steps; it never gets within one.
  EXPECT_GT(Between(kUp, item.pose.front), kStep);
  EXPECT_LE(Between(kUp, item.pose.front), 2 * kStep + 1e-4);
  // Up stays square to the front.
  EXPECT_NEAR(Between(item.pose.up, item.pose.front), std::numbers::pi / 2, 1e-4);

  for (steps = 0; steps < 100; ++steps) {
    const D3DVECTOR before = item.pose.front;
    item.ITLookDown(&kUp, kStep);
    if (Distance(before, item.pose.front) == 0.0f) break;
  }
  EXPECT_LT(item.pose.front.y, -0.9f);
  // The angle left to straight down is pi less the angle to up; the limits are the same as above.
  EXPECT_GT(std::numbers::pi - Between(kUp, item.pose.front), kStep);
  EXPECT_LE(std::numbers::pi - Between(kUp, item.pose.front), 2 * kStep + 1e-4);
}

TEST_F(ItemPose, LevellingAFrontThatPointsStraightUpTakesTheRoomsFront) {
  const D3DVECTOR roomFront = {1.0f, 0.0f, 0.0f};
  // A front along up has no level part that could be normalised, so a direction must come from
  // elsewhere.
  item.pose.front = {0.0f, 1.0f, 0.0f};
  item.pose.up = {0.0f, 0.0f, -1.0f};
  EXPECT_EQ(item.ITAutoLevel(&roomFront, &kUp), 1);
  EXPECT_FLOAT_EQ(item.pose.front.x, 1.0f);
  EXPECT_FLOAT_EQ(item.pose.up.y, 1.0f);

  // A tilted front is laid flat and normalised.
  item.pose.front = {0.0f, 0.6f, 0.8f};
  // Without its part along up the front is (0, 0, 0.8), which becomes (0, 0, 1).
  item.ITAutoLevel(&roomFront, &kUp);
  EXPECT_NEAR(item.pose.front.z, 1.0f, 1e-6);
  EXPECT_NEAR(item.pose.front.y, 0.0f, 1e-6);
}

TEST_F(ItemPose, LevellingWithAFocusPointStandsTheItemOnIt) {
  const D3DVECTOR focus = {0.0f, -10.0f, 0.0f};
  world.WOSetFocusPoint(&focus);
  item.ITSetPosition(10.0f, -10.0f, 0.0f);  // level with the focus, off to the side
  item.pose.front = kFront;
  item.pose.up = kUp;
  item.ITAutoLevel(&kFront, &kUp);
  // Up runs from the focus to the item: (10, -10, 0) less (0, -10, 0) gives (1, 0, 0), whatever
  // room up was passed in.
  EXPECT_NEAR(item.pose.up.x, 1.0f, 1e-5);
  EXPECT_NEAR(Between(item.pose.up, item.pose.front), std::numbers::pi / 2, 1e-4);
  D3DVECTOR toFocus{};
  ASSERT_EQ(item.ITGetDirectionToFocus(&toFocus), 1);
  EXPECT_NEAR(toFocus.x, -1.0f, 1e-6);
}

TEST_F(ItemPose, ATurnedChildKeepsItsDistanceToItsGroupParent) {
  CRItem parent;
  parent.ITInitialise(driver.RootFrame());
  parent.ITSetPosition(1.0f, 0.0f, 1.0f);
  item.ITSetPosition(3.0f, 0.5f, 2.0f);
  item.ITSetGroupParent(&parent);
  const float before = Distance(item.pose.position, parent.pose.position);
  // The plus sign turns each lambda into a plain function pointer; without it the three would have
  // different types and could not share one list.
  for (auto turn : {+[](CRItem& i) { return i.ITTurn(&kUp, 0.7f, 1, IT_TURN_ABOUT_PARENT); },
                    +[](CRItem& i) { return i.ITPitch(0.4f, IT_TURN_ABOUT_PARENT); },
                    +[](CRItem& i) { return i.ITRoll(1.1f, IT_TURN_ABOUT_PARENT); }}) {
    EXPECT_EQ(turn(item), 1);
    EXPECT_NEAR(Distance(item.pose.position, parent.pose.position), before, 1e-5);
  }
  // The distance would also hold if the turns had done nothing.
  EXPECT_GT(Distance(item.pose.position, {3.0f, 0.5f, 2.0f}), 0.1f);  // it did move
  EXPECT_EQ(item.ITRotateAboutParent(&parent, 3, 0.1f), 0);
}

TEST_F(ItemPose, TheUserTurnsAboutTheRoomsUpWhereItFollowsTheFloor) {
  item.index = 0;
  item.pose.up = {0.0f, 0.8f, 0.6f};  // leaning
  const D3DVECTOR leaning = item.pose.up;
  // Motion mode 1: about the item's own up, which stays.
  item.ITTurn(&kUp, 0.5f, 1, 0);
  EXPECT_EQ(Distance(item.pose.up, leaning), 0.0f);
  // Motion mode 0: front and up both turn about the room's up.
  item.ITTurn(&kUp, 0.5f, 0, 0);
  // A turn about the y axis keeps y at 0.8 and swings the 0.6 round: by 0.5 radians it moves about
  // 0.3.
  EXPECT_NEAR(item.pose.up.y, 0.8f, 1e-5);
  EXPECT_GT(Distance(item.pose.up, leaning), 0.1f);
  // Each turn orients the frame.
  EXPECT_EQ(driver.CallsOf(18).size(), 2u);
}

TEST_F(ItemPose, CarryingTakesThePoseIntoTheParentsFrame) {
  item.ITSetPosition(0.0f, 0.0f, 2.0f);  // two ahead
  const D3DVECTOR where = {5.0f, 0.0f, 5.0f}, right = {1.0f, 0.0f, 0.0f};
  item.ITTransformByFrame(&where, &right, &kUp);
  // The item's z axis is laid along the second argument, so two ahead becomes two along x: 5 + 2 =
  // 7, with z staying at 5.
  EXPECT_NEAR(item.pose.position.x, 7.0f, 1e-5);
  EXPECT_NEAR(item.pose.position.z, 5.0f, 1e-3);
  EXPECT_NEAR(item.pose.front.x, 1.0f, 1e-5);
}

}  // namespace
