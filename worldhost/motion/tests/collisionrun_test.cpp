// Long runs of crowded worlds through the world step: every item's position, heading and contact
// after every step, folded into one number a world. The numbers were taken from runs in which
// every move was tested against every item of every shown room, one after the other; a collision
// test that looks at fewer items, or works out a slide another way, must end where those did.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "commands.h"
#include "corekit/commandfifo.h"
#include "engine.h"
#include "support/enginehome.h"
#include "support/shapefiles.h"
#include "support/worldfixture.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"

namespace {

constexpr float kIconSize = 0.2f;
constexpr float kSpacing = 0.3f;  // icons a tenth apart: a few steps bring neighbours together

// FNV-1a over the bits of the values folded in.
class Fold {
 public:
  void Add(uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      hash_ ^= (v >> (8 * i)) & 0xffu;
      hash_ *= 1099511628211ull;
    }
  }
  void Add(float v) { Add(std::bit_cast<uint32_t>(v)); }
  uint64_t Value() const { return hash_; }

 private:
  uint64_t hash_ = 14695981039346656037ull;
};

struct WorldCase {
  const char* name;
  int columns, rows;     // the grid of icons
  float x0, z0;          // its first corner
  int moverEvery;        // every so many icons of the grid move
  bool shapeMovers;      // movers are box shapes of a shape file, not icons
  bool walls;            // a wall across the grid, a wall shape and a wall mesh by their faces
  bool userWalks;        // the user walks among them too
  uint64_t expected;
};

void PrintTo(const WorldCase& c, std::ostream* os) { *os << c.name; }

class CollisionRun : public ::testing::TestWithParam<WorldCase> {
 protected:
  whtest::WorldFixture fx{2};  // rooms side by side along x, both shown
  CRSector* room = fx.Room(0);
  std::vector<CRItem*> movers;

  CRItem* AddIcon(float x, float z) {
    auto* item = new CRItem;
    item->ITInitialise(fx.Driver().RootFrame());
    item->ITCreateParts();
    item->kind = IT_KIND_ICON;
    item->collisionMode = IT_COLLISION_OUTLINE;
    item->ITSetSize(kIconSize);
    item->ITSetPosition(x, 0.5f, z);
    item->ITUpdateFootprint(room->floorFootprint.get());
    room->SEAppendItem(item);
    return item;
  }

  void Build(const WorldCase& c, const std::string& boxShape, const std::string& wallShape,
             const std::string& wallMesh) {
    for (int i = 0; i < c.columns * c.rows; ++i) {
      const float x = c.x0 + static_cast<float>(i % c.columns) * kSpacing;
      const float z = c.z0 + static_cast<float>(i / c.columns) * kSpacing;
      CRItem* item = nullptr;
      const bool mover = i % c.moverEvery == 0;
      if (mover && c.shapeMovers) {
        item = fx.AddShape(room, boxShape.c_str(), x, z, {1, 0, 0}, kIconSize, IT_COLLISION_OUTLINE);
        item->ITSetPosition(x, 0.5f, z);
        item->ITUpdateFootprint(nullptr);
      } else {
        item = AddIcon(x, z);
      }
      if (mover) movers.push_back(item);
    }
    if (c.walls) {
      const float x1 = c.x0 + static_cast<float>(c.columns) * kSpacing;
      fx.AddWall(room, c.x0 - 0.5f, c.z0 + 1.0f, x1, c.z0 + 1.3f);
      fx.AddShape(room, wallShape.c_str(), x1 + 0.4f, c.z0, {0.6f, 0.0f, 0.8f}, 3.0f, IT_COLLISION_FACES);
      fx.AddShape(room, wallMesh.c_str(), c.x0 - 0.6f, c.z0, {0.0f, 0.0f, 1.0f}, 8.0f, IT_COLLISION_FACES);
    }
    fx.PlaceUser(c.userWalks ? c.x0 + 1.0f : 9.0f, c.userWalks ? c.z0 - 1.2f : 9.0f, {0.0f, 0.0f, 1.0f});
  }

  // What each mover is told in a step: mostly forward, now and then back, aside or a turn.
  void Feed(int step) {
    for (size_t n = 0; n < movers.size(); ++n) {
      const int pick = static_cast<int>((static_cast<size_t>(step) * 7 + n * 13) % 12);
      const int command = pick < 6 ? CMD_FORWARD : pick < 8 ? CMD_BACKWARD : pick == 8 ? CMD_SHIFTRIGHT
                          : pick == 9 ? CMD_SHIFTLEFT : pick == 10 ? CMD_TURNLEFT : CMD_TURNRIGHT;
      movers[n]->inputQueue->FIPushFIFOCommand(command, command == CMD_TURNLEFT || command == CMD_TURNRIGHT ? 0.1f : 0.6f);
    }
  }

  void FeedUser(int step) {
    CRItem* user = fx.User();
    user->ITSetGlideSpeed(0.0f);
    user->inputQueue->FIClearFIFOCommandPipe();
    user->inputQueue->FIPushFIFOCommand(step % 15 == 14 ? CMD_TURNRIGHT : CMD_FORWARD, step % 15 == 14 ? 0.4f : 0.2f);
  }

  void FoldWorld(Fold& fold) {
    for (int r = 0; r < 2; ++r) {
      fold.Add(static_cast<uint32_t>(r));
      for (CRItem* item = fx.Room(r)->items; item; item = item->next) {
        const tagItemPose& p = item->pose;
        for (float v : {p.position.x, p.position.y, p.position.z, p.front.x, p.front.z}) fold.Add(v);
        fold.Add(static_cast<uint32_t>(item->contactState));
      }
    }
  }
};

TEST_P(CollisionRun, EveryStepEndsWhereAWalkOverEveryItemEnded) {
  const WorldCase& c = GetParam();
  const auto folder = whtest::FreshFolder("collision-run");
  const std::string box = whtest::ExtrudedShape(folder / "box.rsf", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1.0f);
  const std::string wall = whtest::WallShape(folder), mesh = whtest::WallMesh(folder);
  ASSERT_FALSE(box.empty() || wall.empty() || mesh.empty());
  Build(c, box, wall, mesh);
  constexpr int kSteps = 160;
  Fold fold;
  for (int step = 0; step < kSteps; ++step) {
    Feed(step);
    if (c.userWalks) FeedUser(step);
    ASSERT_EQ(fx.World().WOStep(), 1);
    FoldWorld(fold);
  }
  EXPECT_EQ(fold.Value(), c.expected) << "0x" << std::hex << fold.Value();
}

// A crowd in the first room; one reaching into the second; box shapes moving among icons; a wall
// across the crowd, a wall shape and a wall mesh by their faces, and the user walking among them.
const WorldCase kWorlds[] = {
    {"IconsInACrowd", 14, 14, 1.0f, 1.0f, 3, false, false, false, 0x89179fa6e4247b89ull},
    {"IconsAcrossTheNextRoom", 14, 8, 6.5f, 4.0f, 2, false, false, false, 0xaaf3ac57de2842bdull},
    {"ShapesAmongIcons", 12, 12, 2.0f, 2.0f, 4, true, false, false, 0xa93ff336dfcae90full},
    {"WallsFacesAndTheUser", 12, 10, 3.0f, 3.0f, 3, false, true, true, 0x9e8731c1661bba21ull},
};

INSTANTIATE_TEST_SUITE_P(Worlds, CollisionRun, ::testing::ValuesIn(kWorlds),
                         [](const ::testing::TestParamInfo<WorldCase>& info) { return std::string(info.param.name); });

}  // namespace
