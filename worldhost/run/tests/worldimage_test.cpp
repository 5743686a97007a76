// The world's smaller services: the rendered view as the user's wallpaper, joystick buttons
// through the input map, the focus events and mouse look, and a fixed item's centre of gravity.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "corekit/commandfifo.h"
#include "corekit/registry.h"
#include "engine.h"
#include "envkit/installdirs.h"
#include "recordkit/itemprop.h"
#include "support/enginehome.h"
#include "support/runningengine.h"
#include "support/worldfixture.h"
#include "worldhost/inputmap.h"
#include "worldhost/integrity.h"
#include "worldhost/item.h"
#include "worldhost/lifecycle.h"
#include "worldhost/modes.h"
#include "worldhost/world.h"

namespace fs = std::filesystem;

namespace {

void Store(const char* name, const char* text) {
  ASSERT_EQ(RUSetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, name, text), 1);
}

TEST(WallPaper, MadeOnlyWhenTheUserAskedForIt) {
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("GSETTINGS_SCHEMA_DIR", "/usr/share/glib-2.0/schemas", 1);
  if (!fs::exists("/usr/share/glib-2.0/schemas/org.gnome.desktop.background.gschema.xml"))
    GTEST_SKIP() << "the desktop's background settings are not installed";
  whtest::RunningEngine engine;
  EXPECT_EQ(RAPAutoWallPaper(), 2);  // no world yet
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(whtest::DefaultWorld()), 1);
  char file[RU_MAX_PATH + 1] = "";
  ASSERT_EQ(RSGetUserWallPaperFileName(file), 1);
  fs::remove(file);

  ASSERT_EQ(RUSetRegAutoWallPaper(0), 1);
  EXPECT_EQ(RAPAutoWallPaper(), 1);
  EXPECT_FALSE(fs::exists(file));

  ASSERT_EQ(RUSetRegAutoWallPaper(1), 1);
  EXPECT_EQ(RAPAutoWallPaper(), 1);
  EXPECT_EQ(whtest::ReadFile(file).substr(0, 2), "BM");  // the view, as a bitmap
  fs::remove(file);

  RAPTerminate();
  EXPECT_EQ(RAPAutoWallPaper(), 2);
  EXPECT_FALSE(fs::exists(file));
}

// The wallpaper file lies in a folder that others may write to: a link planted at its name gives
// way to the picture, and what it named stays as it was.
TEST(WallPaper, ReplacesALinkAtItsNameNeverWritesThroughIt) {
  const fs::path data = whtest::FreshFolder("wallpaper-data");  // the user's data folder, the test's own
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("GSETTINGS_SCHEMA_DIR", "/usr/share/glib-2.0/schemas", 1);
  whtest::RunningEngine engine;
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(whtest::DefaultWorld()), 1);
  char file[RU_MAX_PATH + 1] = "";
  ASSERT_EQ(RSGetUserWallPaperFileName(file), 1);
  ASSERT_EQ(std::string(file).rfind(data.string(), 0), 0u) << file;
  const std::string victim = whtest::WriteFile(whtest::FreshFolder("wallpaper-victim") / "notes.txt", "the notes");
  fs::create_directories(fs::path(file).parent_path());
  fs::remove(file);
  fs::create_symlink(victim, file);
  ASSERT_EQ(RUSetRegAutoWallPaper(1), 1);
  RAPAutoWallPaper();  // whether the desktop took it depends on its settings; the file is made first
  EXPECT_TRUE(whtest::ReadFile(victim) == "the notes") << "the file the link named was written";
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(whtest::ReadFile(file).substr(0, 2), "BM");
}

TEST(HostEvents, JoystickButtonsAndFocusFollowTheUsersBindings) {
  whtest::RunningEngine engine(160, 120, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  CRWorld* world = WHState().world;
  CRItem* user = WHState().user;
  user->shown = 0;  // keeps its input for reading
  Store("KeyJoyButtonOne", "45");
  Store("KeyJoyButtonFour", "53");
  ASSERT_EQ(RAPOnSetFocus(), 1);

  struct Case {
    int button;  // 1 to 4
    int code, result;
  } cases[] = {{1, 45, 1}, {2, 0, 0}, {4, 53, 1}, {5, -1, 0}, {0, -1, 0}};
  for (const Case& c : cases) {
    int code = -1;
    EXPECT_EQ(world->WOJoystickButton(c.button, &code), c.result) << c.button;
    EXPECT_EQ(code, c.code) << c.button;
  }
  int queued = 0;
  float magnitude = 0;
  ASSERT_EQ(user->inputQueue->FIPopFIFOCommand(&queued, &magnitude), 1);
  EXPECT_EQ(queued, 45);
  EXPECT_EQ(world->WOIsMapView(), 1);  // button four: the map view

  // Losing the focus ends mouse look; regaining it reads the bindings again.
  CRInputMap* map = world->WOGetInputMap();
  map->IMSetMouseLook(1);
  ASSERT_EQ(RAPOnKillFocus(), 1);
  EXPECT_EQ(map->IMIsMouseLook(), 0);
  Store("KeyJoyButtonOne", "46");
  ASSERT_EQ(RAPOnSetFocus(), 1);
  int code = 0;
  world->WOJoystickButton(1, &code);
  EXPECT_EQ(code, 46);
}

TEST(CentreOfGravity, AFixedShapeItemWritesItsShapeCentreIntoTheRecord) {
  whtest::WorldFixture fx;
  CRItem* item = fx.AddBox(fx.Room(0), 4, 4, 6, 6, 1);
  const fs::path shape = whtest::FreshFolder("cog") / "panel.rsf";
  ASSERT_EQ(item->ITMakePanelShape(shape.c_str(), "", 0.0f, 0.0f, 2.0f, 1.0f), 1);
  ASSERT_EQ(item->ITPrepareShapeGenerator(), 1);
  item->ITCommitPose();
  item->ITSetPosition(item->pose.position.x + 3.0f, item->pose.position.y, item->pose.position.z);
  CItemProp record;
  record.IPInitialise();

  // Measured from the position (flag 1) or from the committed position: 3 apart in x.
  D3DVECTOR fromHere{}, fromCommitted{};
  for (auto [flag, out] : {std::pair{1, &fromHere}, std::pair{0, &fromCommitted}}) {
    record.IPSetCOGChanged(1);
    ASSERT_EQ(fx.World().WOApplyCOGChange(&record, item, flag), 1);
    EXPECT_EQ(record.IPIsCOGChanged(), 0);
    *out = record.centreOfGravityPoint;
  }
  EXPECT_FLOAT_EQ(fromCommitted.x - fromHere.x, 3.0f);

  // An item that is not fixed keeps the record as it is.
  item->ITSetFunction(0);
  record.IPSetCOGChanged(1);
  record.centreOfGravityPoint = {9, 9, 9};
  EXPECT_EQ(fx.World().WOApplyCOGChange(&record, item, 1), 1);
  EXPECT_EQ(record.IPIsCOGChanged(), 1);
  EXPECT_FLOAT_EQ(record.centreOfGravityPoint.x, 9.0f);
}

}  // namespace
