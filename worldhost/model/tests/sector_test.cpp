#include "worldhost/sector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "corekit/footprint.h"
#include "corekit/splash.h"
#include "corekit/statementtable.h"
#include "engine.h"
#include "support/mockdriver.h"
#include "viewkit/viewkit.h"
#include "worldhost/item.h"
#include "worldhost/world.h"

namespace {

class Sector : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(driver.Loaded());
    world.WOInitialise();
    WHState().world = &world;
    room.SESetDefaults(driver.RootFrame());
    ASSERT_EQ(room.SECreateFootprints(), 1);
    room.id = 7;
  }
  void TearDown() override {
    WHState().world = nullptr;
    WHState().inputItem = nullptr;
  }

  // A new item of the room with that id (-1: the room gives one) and launch target.
  CRItem* Add(int id, const char* target = "") {
    auto* item = new CRItem;
    item->ITInitialise(driver.RootFrame());
    item->ITCreateParts();
    item->index = id;
    std::strcpy(item->target, target);
    room.SEAppendItem(item);
    return item;
  }
  std::vector<int> Ids() {
    std::vector<int> ids;
    for (CRItem* i = room.items; i; i = i->next) ids.push_back(i->index);
    return ids;
  }

  whtest::MockDriverSession driver;
  CRWorld world;
  CRSector room;
};

TEST_F(Sector, AppendedItemsTakeTheSmallestFreeIdFrom1000AndTheRoomsId) {
  Add(1000);
  Add(1001);
  CRItem* given = Add(-1);
  CRItem* kept = Add(12);
  EXPECT_EQ(given->index, 1002);
  EXPECT_EQ(kept->index, 12);
  EXPECT_EQ(given->roomIndex, 7);
  room.SEDeleteItem(room.items);  // frees 1000
  EXPECT_EQ(Add(-1)->index, 1000);
  EXPECT_EQ(Ids(), (std::vector<int>{1001, 1002, 12, 1000}));
  int count = 0;
  room.SECountItems(&count);
  EXPECT_EQ(count, 4);

  // Adopting renumbers every item but the user and the Sidekin.
  CRItem* user = new CRItem;
  user->ITInitialise(-1);
  user->ITSetToTheUser("");
  room.SEAdoptItem(user);
  EXPECT_EQ(user->index, 0);
  CRItem stranger;
  stranger.ITInitialise(-1);
  stranger.index = 1001;
  EXPECT_EQ(room.SEAdoptItem(&stranger), 1);
  EXPECT_EQ(stranger.index, 1003);
  EXPECT_EQ(room.SEDetachItem(&stranger), 1);
  EXPECT_EQ(room.SEDetachItem(&stranger), 0);
}

// The smallest free id from 1000 whatever way the room's ids came and went: given by the room, set
// from records (repeated, below 1000, far above), freed by a delete or a detach, taken again by an
// item put back, and all of them gone at once; and finding an id then gives its first holder.
TEST_F(Sector, ANewItemTakesTheSmallestIdNoItemOfTheRoomHolds) {
  enum Op { kAdd, kDelete, kDetach, kPutBack, kDeleteAll };
  struct Step {
    Op op;
    int id = -1;  // kAdd: the id the item comes with (-1: the room gives one); else the item's
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<int> next;  // the ids the next new items take, one after the other
  };
  const std::vector<Case> cases = {
      {"an empty room", {}, {1000, 1001}},
      {"ids the room gave", {{kAdd}, {kAdd}, {kAdd}}, {1003}},
      {"a gap between ids from records", {{kAdd, 1000}, {kAdd, 1002}}, {1001, 1003}},
      {"ids below 1000 and far above", {{kAdd, 12}, {kAdd, 999}, {kAdd, 5000}}, {1000, 1001}},
      {"deleted items", {{kAdd}, {kAdd}, {kAdd}, {kAdd}, {kDelete, 1003}, {kDelete, 1001}}, {1001, 1003, 1004}},
      {"an id two items hold", {{kAdd, 1000}, {kAdd, 1000}, {kAdd, 1001}, {kDelete, 1000}}, {1002}},
      {"an id the last item repeats", {{kAdd, 1000}, {kAdd, 1001}, {kAdd, 1000}}, {}},
      {"the last holder of an id gone", {{kAdd, 1000}, {kAdd, 1000}, {kDelete, 1000}, {kDelete, 1000}}, {1000, 1001}},
      {"a freed id taken by a record", {{kAdd}, {kAdd}, {kAdd}, {kDelete, 1001}, {kAdd, 1001}}, {1003}},
      {"a detached item", {{kAdd}, {kAdd}, {kDetach, 1000}}, {1000, 1002}},
      {"a detached item put back", {{kAdd}, {kAdd}, {kDetach, 1000}, {kPutBack}}, {1002}},
      {"every item deleted", {{kAdd}, {kAdd, 1001}, {kAdd, 1700}, {kDeleteAll}}, {1000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    room.SEDeleteAllItems();
    std::vector<std::unique_ptr<CRItem>> detached;
    for (const Step& step : c.steps) {
      CRItem* item = nullptr;
      if (step.op == kDelete || step.op == kDetach) ASSERT_EQ(room.SEFindItem(step.id, &item), 1);
      switch (step.op) {
        case kAdd: Add(step.id); break;
        case kDelete: ASSERT_EQ(room.SEDeleteItem(item), 1); break;
        case kDetach:
          ASSERT_EQ(room.SEDetachItem(item), 1);
          detached.emplace_back(item);
          break;
        case kPutBack:
          ASSERT_EQ(room.SEInsertItemBefore(detached.back().release(), room.items), 1);
          detached.pop_back();
          break;
        case kDeleteAll: room.SEDeleteAllItems(); break;
      }
    }
    std::vector<int> next;
    for (size_t i = 0; i < c.next.size(); ++i) next.push_back(Add(-1)->index);
    EXPECT_EQ(next, c.next);
    // Finding an id (held, repeated, last added, or free) gives the first item holding it.
    for (int id : {12, 999, 1000, 1001, 1002, 1003, 1004, 1005, 1700, 5000}) {
      CRItem* first = room.items;
      while (first && first->index != id) first = first->next;
      CRItem* found = room.items;
      EXPECT_EQ(room.SEFindItem(id, &found), first ? 1 : 0) << id;
      EXPECT_EQ(found, first) << id;
    }
  }
}

TEST_F(Sector, LaunchableItemsAreSteppedThroughWithWrapping) {
  CRItem* wall = Add(-1);
  CRItem* a = Add(-1, "/bin/a");
  CRItem* plain = Add(-1);
  CRItem* b = Add(-1, "/bin/b");
  CRItem* found = nullptr;
  struct Case {
    CRItem* selected;
    CRItem* next;
    CRItem* previous;
  } cases[] = {{nullptr, a, a}, {a, b, b}, {b, a, a}, {plain, b, a}, {wall, a, b}};
  for (const Case& c : cases) {
    for (CRItem* i = room.items; i; i = i->next) i->selected = i == c.selected;
    ASSERT_EQ(room.SENextLaunchable(&found), 1);
    EXPECT_EQ(found, c.next);
    ASSERT_EQ(room.SEPreviousLaunchable(&found), 1);
    EXPECT_EQ(found, c.previous);
  }
  CRSector bare;
  bare.SESetDefaults(-1);
  EXPECT_EQ(bare.SENextLaunchable(&found), 0);
  EXPECT_EQ(bare.SEPreviousLaunchable(&found), 0);
  a->target[0] = b->target[0] = '\0';
  a->selected = 1;
  EXPECT_EQ(room.SENextLaunchable(&found), 0);
  EXPECT_EQ(found, nullptr);
}

TEST_F(Sector, RemovingFromTheSceneNeedsBothFramesAndEmptiesTheList) {
  CRItem* a = Add(-1);
  EXPECT_EQ(room.SERemoveFromScene(driver.RootFrame()), 0);  // never added to the scene
  EXPECT_EQ(room.items, a);
  EXPECT_TRUE(driver.State().calls.empty());

  int frame = -1, mesh = -1;
  ASSERT_EQ(WHDriver().VVAddFrameAndMeshBuilder(driver.RootFrame(), &frame, &mesh, 0, 0, 0), 1);
  room.roomFrame = frame;
  ASSERT_EQ(a->ITAddFrame(driver.RootFrame()), 1);
  world.WORunListAdd(a, &room);
  WHState().inputItem = a;
  driver.Clear();
  EXPECT_EQ(room.SERemoveFromScene(-1), 0);
  EXPECT_EQ(room.SERemoveFromScene(driver.RootFrame()), 1);
  EXPECT_EQ(room.roomFrame, -1);
  // The deleted items are nowhere to be found any more.
  EXPECT_EQ(room.items, nullptr);
  EXPECT_EQ(world.WORunListHolds(a), 0);
  EXPECT_EQ(WHState().inputItem, nullptr);
  EXPECT_EQ(driver.CallsOf(14).back(), "1 " + std::to_string(frame));
  EXPECT_EQ(room.SEDeleteAllItems(), 0);
}

TEST_F(Sector, RoomsLetTheUserAndTheSidekinGoWithoutDeletingThem) {
  CRItem user, sidekin;
  for (CRItem* i : {&user, &sidekin}) i->ITInitialise(driver.RootFrame());
  user.ITSetToTheUser("");
  sidekin.ITSetToSidekin("");
  CRItem* lamp = Add(-1);
  room.SEAppendItem(&user);
  room.SEAppendItem(&sidekin);
  ASSERT_EQ(user.ITAddFrame(driver.RootFrame()), 1);
  EXPECT_EQ(room.SEDeleteItem(&sidekin), 1);
  EXPECT_EQ(room.SEHoldsItem(&sidekin), 0);
  EXPECT_EQ(room.SEDeleteAllItems(), 1);
  EXPECT_EQ(room.SEHoldsItem(lamp), 0);
  // Still alive, out of the scene and out of any list.
  EXPECT_EQ(user.ITHasFrame(), 0);
  EXPECT_EQ(user.next, nullptr);
  EXPECT_STREQ(user.name, " You, The User ");
}

TEST_F(Sector, DeletingAnItemTheRoomDoesNotHoldChangesNothing) {
  CRItem* a = Add(-1);
  CRItem other;
  other.ITInitialise(-1);
  EXPECT_EQ(room.SEDeleteItem(&other), 0);
  EXPECT_EQ(room.items, a);
  CRSector empty;
  empty.SESetDefaults(-1);
  EXPECT_EQ(empty.SEDeleteItem(a), 0);
}

TEST_F(Sector, TheRunListTakesItemsThatRunFromAnywhere) {
  auto runs = [](CRItem* item) {
    item->statements.reset(new CRDecide);
    item->statements->DEInitialise();
    item->alwaysActive = 1;
  };
  CRItem* loose = Add(-1);
  runs(loose);
  room.SEUpdateRunList(loose);
  EXPECT_EQ(world.WORunListHolds(loose), 1);
  loose->alwaysActive = 0;
  room.SEUpdateRunList(loose);
  EXPECT_EQ(world.WORunListHolds(loose), 0);

  // A group runs when one of its children does; a child puts its group on the list instead.
  CRItem* group = Add(-1);
  group->ITSetGroupFlag(1);
  CRItem* child = new CRItem;
  child->ITInitialise(-1);
  child->ITCreateParts();  // resetting the group rebuilds its footprint
  child->ITSetGroupParent(group);
  group->ITAddChild(child);
  runs(child);
  room.SEAppendItem(child);
  EXPECT_EQ(world.WORunListHolds(child), 0);
  EXPECT_EQ(world.WORunListHolds(group), 1);
  EXPECT_EQ(room.SEHasStatements(group), 1);
  EXPECT_EQ(room.SEHasStatements(child), 1);
  EXPECT_EQ(room.SEHasStatements(nullptr), 0);
  EXPECT_EQ(room.SEResetGroup(child), 0);
  EXPECT_EQ(room.SEResetGroup(group), 1);
}

// A group keeps its answer to whether one of its members runs while the user is away; each
// change to a member's statements or flag, however made, and each member joining or leaving
// must give the answer a walk of the members gives.
TEST_F(Sector, AGroupRunsExactlyWhenItselfOrAMemberHasStatementsAndIsAlwaysActive) {
  auto table = [] {
    auto t = std::make_unique<CRDecide>();
    t->DEInitialise();
    return t;
  };
  auto walk = [](CRItem* group) {
    auto runs = [](CRItem* i) { return i->statements && i->alwaysActive != 0; };
    if (runs(group)) return 1;
    CRItem* child = nullptr;
    for (int more = group->ITFirstChild(&child); more; more = group->ITNextChild(&child))
      if (runs(child)) return 1;
    return 0;
  };
  std::vector<std::unique_ptr<CRItem>> items;
  auto item = [&] {
    items.push_back(std::make_unique<CRItem>());
    items.back()->ITInitialise(-1);  // always active, no statements
    return items.back().get();
  };
  CRItem* group = item();
  CRItem* other = item();
  group->ITSetGroupFlag(1);
  other->ITSetGroupFlag(1);
  std::vector<CRItem*> m;
  for (int i = 0; i < 4; ++i) {
    m.push_back(item());
    group->ITAddChild(m.back());
  }
  CRItem* newcomer = item();
  CRItem* joiner = item();
  joiner->statements = table();
  const struct {
    const char* step;
    std::function<void()> apply;
    int runs;
  } steps[] = {
      {"no member has statements", [] {}, 0},
      {"a member is given statements", [&] { m[1]->statements.reset(table().release()); }, 1},
      {"its flag is set off", [&] { m[1]->alwaysActive = 0; }, 0},
      {"its flag is set on again", [&] { m[1]->ITSetAlwaysActive(1); }, 1},
      {"its statements are handed away", [&] { std::unique_ptr<CRDecide> away = std::move(m[1]->statements); }, 0},
      {"the last member is given statements", [&] { m[3]->statements = table(); }, 1},
      {"that member leaves", [&] { group->ITRemoveChild(m[3]); }, 0},
      {"the member gone loses its statements", [&] { m[3]->statements.reset(); }, 0},
      {"it comes back with statements",
       [&] {
         m[3]->statements = table();
         group->ITAddChild(m[3]);
       },
       1},
      {"it loses them as a member", [&] { m[3]->statements = nullptr; }, 0},
      {"an item with statements joins", [&] { group->ITAddChild(joiner); }, 1},
      {"it leaves", [&] { group->ITRemoveChild(joiner); }, 0},
      {"a member without statements joins", [&] { group->ITAddChild(newcomer); }, 0},
      {"the newcomer is given statements", [&] { newcomer->statements = table(); }, 1},
      {"a member of the group joins another group and runs there",
       [&] {
         other->ITAddChild(m[0]);
         m[0]->statements = table();
       },
       1},
      {"the group's list is deleted", [&] { group->ITDeleteChildList(); }, 0},
      {"the group itself is given statements", [&] { group->statements = table(); }, 1},
  };
  for (const auto& s : steps) {
    s.apply();
    EXPECT_EQ(room.SERunsOutside(group), walk(group)) << s.step;
    EXPECT_EQ(room.SERunsOutside(group), s.runs) << s.step;
    EXPECT_EQ(room.SERunsOutside(other), walk(other)) << s.step;
  }
}

TEST_F(Sector, ResettingAGroupTakesEachMemberBackWithItsFootprint) {
  CRItem* group = Add(-1);
  group->ITSetGroupFlag(1);
  CRItem* child = Add(-1);
  child->ITSetGroupParent(group);
  group->ITAddChild(child);
  child->ITSetFunction(IT_FUNCTION_FIXED);
  for (CRItem* i : {group, child}) {
    i->ITSetSize(1.0f);
    i->ITSetPosition(2.0f, 0.0f, 2.0f);
    i->ITCommitPose();
    i->ITSaveHomePose();
  }
  child->committedPose.position = {3.0f, 0.0f, 3.0f};  // a fixed item goes home, not to its committed pose
  for (CRItem* i : {group, child}) {
    i->ITSetPosition(6.0f, 0.0f, 6.0f);
    ASSERT_EQ(i->ITUpdateFootprint(room.floorFootprint.get()), 1);
  }
  ASSERT_EQ(room.SEResetGroup(group), 1);
  for (CRItem* i : {group, child}) {
    EXPECT_FLOAT_EQ(i->pose.position.x, 2.0f);
    D3DVECTOR centre{};
    i->footprint->FPCalcCentreOfGravity(&centre);
    EXPECT_NEAR(centre.x, 2.0f, 1e-4) << "the footprint follows";
    EXPECT_NEAR(centre.z, 2.0f, 1e-4);
  }
}

TEST_F(Sector, DeletingEveryItemStepsTheSplashOncePerItem) {
  CRSplash splash;
  splash.SPInitialise();
  WHState().splash = &splash;
  for (int i = 0; i < 3; ++i) Add(-1);
  const int before = WHState().splashItems;
  EXPECT_EQ(room.SEDeleteAllItems(), 1);
  EXPECT_EQ(WHState().splashItems, before + 3);
  WHState().splash = nullptr;
}

TEST_F(Sector, StoringPositionsCommitsPosesAndFixedItemsKeepThemAsHome) {
  CRItem* fixed = Add(-1);
  fixed->ITSetFunction(IT_FUNCTION_FIXED);
  CRItem* loose = Add(-1);
  for (CRItem* i : {fixed, loose}) i->ITSetPosition(4.0f, 0.0f, 4.0f);
  EXPECT_EQ(room.SEStorePositions(), 1);
  EXPECT_EQ(fixed->committedPose.position.x, 4.0f);
  EXPECT_EQ(loose->committedPose.position.x, 4.0f);
  EXPECT_EQ(fixed->ITIsAtHomePose(), 1);
  EXPECT_EQ(loose->ITIsAtHomePose(), 0);

  float x = 0, y = 0, z = 0;
  room.SEPointInFront(loose, &x, &y, &z, 1.0f);
  EXPECT_FLOAT_EQ(z, 4.0f + 3.4f);
}

TEST_F(Sector, LookupsFindTheFirstMatch) {
  CRItem* a = Add(-1);
  CRItem* ceiling = Add(-1);
  ceiling->kind = IT_KIND_CEILING;
  std::strcpy(a->name, "Lamp");
  a->frameId = 1234;
  CRItem* found = nullptr;
  EXPECT_EQ(room.SEFindItemByName("Lamp", &found), 1);
  EXPECT_EQ(found, a);
  EXPECT_EQ(room.SEFindItemByName("lamp", &found), 0);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(room.SEFindItemByFrame(1234, &found), 1);
  EXPECT_EQ(room.SEFindCeiling(&found), 1);
  EXPECT_EQ(found, ceiling);
  EXPECT_EQ(room.SEFindItem(ceiling->index, &found), 1);
  EXPECT_EQ(room.SEFindSelectedItem(&found), 0);
  EXPECT_EQ(room.SESelectItem(a), 1);
  EXPECT_EQ(room.SEFindSelectedItem(&found), 1);
  EXPECT_EQ(found, a);
  EXPECT_EQ(room.SEDeselectAll(), 1);
  EXPECT_EQ(a->ITIsSelected(), 0);
}

}  // namespace
