// The player's start data, window place and popups, each on its own.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <filesystem>
#include <fstream>
#include <memory>

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "envkit/installdirs.h"
#include "platform/ui/harness.h"
#include "playermenus.h"
#include "popupmenus.h"
#include "startdata.h"
#include "support/playerscratch.h"
#include "windowplace.h"

namespace fs = std::filesystem;

namespace {

// A disc: a menu base of its own, set for the length of the test.
class StartDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    disc = lvtest::FreshFolder("disc");
    base = disc.string() + "/";
    projectFile = (disc / "garden.rmu").string();
    RMUSetMenuBase(base.c_str());
  }
  void TearDown() override { RMUSetMenuBase(""); }
  std::string World(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "[WORL]";
    return path.string();
  }
  bool Start(const RMUProject& project, std::string* world) {
    return LVStartData(project, projectFile, base, 640, 480, world);
  }

  platform::ui::TestSeams seams;
  fs::path disc;
  std::string base;
  std::string projectFile;  // the project's path as the player is given it
};

TEST_F(StartDataTest, TheWorldIsLookedForAtTheDiscsRootThenWhereTheProjectSaysItIs) {
  const std::string atRoot = World(disc / "garden.rwq");
  const std::string elsewhere = World(lvtest::Scratch() / "made" / "hall.rwq");
  const struct {
    std::string stored;
    std::string found;  // "" when the start fails
  } cases[] = {
      {"D:\\discs\\TALVO480\\garden.rwq", atRoot},
      {"/media/maker/TALVO480/garden.rwq", atRoot},
      {elsewhere, elsewhere},
      {"D:\\discs\\hall.rwq", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    RMUProject project = lvtest::SampleProject();
    project.worldPath = c.stored;
    seams.prompter.shown.clear();
    std::string world;
    EXPECT_EQ(Start(project, &world), !c.found.empty());
    if (c.found.empty()) {
      ASSERT_EQ(seams.prompter.shown.size(), 1u);
      EXPECT_EQ(seams.prompter.shown[0].text, "Cannot read file <" + c.stored + ">");
    } else {
      EXPECT_EQ(world, c.found);
      EXPECT_TRUE(seams.prompter.shown.empty());
    }
  }
}

// A presentation in a folder of its own (the install's demo): its project names the world without a
// folder, and the world lies beside the project, not at the menu base.
TEST_F(StartDataTest, AWorldBesideItsProjectIsFoundWhereTheMenuBaseLacksIt) {
  const fs::path folder = lvtest::Scratch() / "worlds" / "demo";
  const std::string beside = World(folder / "demo.rwq");
  projectFile = (folder / "demo.rmu").string();
  for (const std::string stored : {"demo.rwq", "/build/worlds/demo/demo.rwq", "D:\\demo\\demo.rwq"}) {
    SCOPED_TRACE(stored);
    RMUProject project = lvtest::SampleProject();
    project.worldPath = stored;
    std::string world;
    EXPECT_TRUE(Start(project, &world));
    EXPECT_EQ(world, beside);
    EXPECT_TRUE(seams.prompter.shown.empty());
  }
  // The menu base's world, when it has one, still comes first.
  const std::string atRoot = World(disc / "demo.rwq");
  RMUProject project = lvtest::SampleProject();
  project.worldPath = "demo.rwq";
  std::string world;
  EXPECT_TRUE(Start(project, &world));
  EXPECT_EQ(world, atRoot);
}

// The world the user saved comes back only where saving is allowed and this project saved it.
TEST_F(StartDataTest, TheSavedDesktopWorldIsUsedOnlyForTheProjectThatSavedIt) {
  const std::string cdWorld = World(disc / "garden.rwq");
  const std::string saved = World(lvtest::Scratch() / "saved" / "mine.rwq");
  RMUProject project = lvtest::SampleProject();
  project.worldPath = cdWorld;
  project.worldName = "garden.rwq";
  project.allowSave = 1;
  char desktop[RU_MAX_PATH + 1] = "";

  std::string world;
  ASSERT_TRUE(Start(project, &world));  // the first start: the disc's world becomes "Desktop"
  EXPECT_EQ(world, cdWorld);
  ASSERT_EQ(RSGetUserDesktop(desktop), 1);
  EXPECT_EQ(desktop, cdWorld);

  RSSetUserDesktop(saved.c_str());  // the user saved the world elsewhere
  ASSERT_TRUE(Start(project, &world));
  EXPECT_EQ(world, saved);

  RMUProject other = project;
  other.worldName = "other.rwq";  // another disc's project
  ASSERT_TRUE(Start(other, &world));
  EXPECT_EQ(world, cdWorld);

  RSSetUserDesktop(saved.c_str());
  project.allowSave = 0;
  ASSERT_TRUE(Start(project, &world));
  EXPECT_EQ(world, cdWorld);
}

TEST_F(StartDataTest, SettingsTheProjectSets) {
  World(disc / "garden.rwq");
  std::ofstream(disc / "template_bitmap_file.bmp") << "BM disc";
  RMUProject project = lvtest::SampleProject();
  project.worldPath = "D:\\garden.rwq";
  project.dragMouse = 1;
  project.simpleMouse = 1;
  std::string world;
  ASSERT_TRUE(Start(project, &world));
  char text[RU_MAX_PATH + 1] = "";
  const auto setting = [&](const char* name) {
    return RUGetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, name, text) ? std::string(text) : "missing";
  };
  EXPECT_EQ(setting("KeyMseDrag"), "2");
  EXPECT_EQ(setting("KeyMseNormal"), "2");
  unsigned int build = 0;
  ASSERT_EQ(RUGetRegBuildNumber(&build), 1);
  EXPECT_EQ(build, 480u);
  // The template bitmap is copied once; a copy already there stays.
  char temp[RU_MAX_PATH + 1] = "";
  ASSERT_EQ(RUGetMenuTempDir(temp), 1);
  const fs::path copy = fs::path(temp) / "template_bitmap_file.bmp";
  ASSERT_TRUE(fs::exists(copy));
  std::ofstream(copy) << "BM changed";
  ASSERT_TRUE(Start(project, &world));
  std::ifstream in(copy);
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "BM changed");

  for (const auto& [named, used] : {std::pair{"OpenGL", "OpenGL"}, {"DirectX", "DirectX"}, {"Glide", "OpenGL"},
                                    {"", "OpenGL"}})
    EXPECT_EQ(LVGraphicsLibrary(named), used) << named;
}

TEST(WindowPlace, TheProjectsRectangleIsKeptOnTheScreen) {
  const QRect screen(0, 0, 1024, 768);
  const struct {
    int left, top, right, bottom, fullScreen;
    QRect place;
  } cases[] = {
      {100, 50, 740, 530, 0, QRect(100, 50, 640, 480)},
      {740, 530, 100, 50, 0, QRect(100, 50, 640, 480)},     // corners swapped
      {100, 50, 100, 530, 0, screen},                       // empty
      {900, 700, 1540, 1180, 0, QRect(384, 288, 640, 480)}, // off the screen's corner
      {-500, -20, 140, 460, 0, QRect(0, 0, 640, 480)},
      {0, 0, 4000, 3000, 0, screen},                        // larger than the screen
      {-2147483647, 0, 2147483647, 300, 0, QRect(0, 0, 1024, 300)},
      {100, 50, 740, 530, 1, screen},
  };
  for (const auto& c : cases) {
    RMUProject project;
    project.left = c.left;
    project.top = c.top;
    project.right = c.right;
    project.bottom = c.bottom;
    project.fullScreen = c.fullScreen;
    EXPECT_EQ(LVWindowPlace(project, screen), c.place) << c.left << "," << c.top << " " << c.right << "," << c.bottom;
  }
}

// Every command id of a popup, submenus included.
void CollectIds(const QMenu* menu, std::vector<int>* ids) {
  for (const QAction* action : menu->actions()) {
    if (action->menu()) CollectIds(action->menu(), ids);
    else if (!action->isSeparator()) ids->push_back(action->data().toInt());
  }
}

TEST(PlayerMenus, TheDesktopsPopupsWithThePlayersIds) {
  EXPECT_EQ(LVMenuForKind(8), DK_MENU_MAIN);
  EXPECT_EQ(LVMenuForKind(9), DK_MENU_MAIN);
  EXPECT_EQ(LVMenuForKind(1), DK_MENU_PROPERTY);
  EXPECT_EQ(LVLoadPopupMenu(DK_MENU_LUMBRIX, nullptr), nullptr);

  std::vector<int> ids;
  for (int id : {DK_MENU_MAIN, DK_MENU_PROPERTY, DK_MENU_SIDEKIN, DK_MENU_GROUP, DK_MENU_DESIGN, DK_MENU_RECORDING}) {
    std::unique_ptr<QMenu> menu(LVLoadPopupMenu(id, nullptr));
    ASSERT_NE(menu, nullptr) << id;
    CollectIds(menu.get(), &ids);
  }
  const auto has = [&](int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
  for (int id : {32882, 32885, 32888, 32889, 32890, 32816, 57602}) EXPECT_TRUE(has(id)) << id;
  for (int id : {32884, 32886, 32891, 32892, 32893, 32894, 32895, 32896, 32897}) EXPECT_FALSE(has(id)) << id;

  // Each popup's Motion submenu sits where its markers go.
  for (int id : {DK_MENU_MAIN, DK_MENU_PROPERTY, DK_MENU_DESIGN, DK_MENU_RECORDING}) {
    std::unique_ptr<QMenu> menu(LVLoadPopupMenu(id, nullptr));
    int motions = 0;
    for (const QAction* action : menu->actions()) {
      if (!action->menu() || !action->text().contains("Motion")) continue;
      ++motions;
      int position = 0;
      EXPECT_TRUE(LVMarkerPlace(id, action->menu()->property("dkIndex").toInt(), &position)) << id;
      EXPECT_EQ(action->menu()->property("dkIndex").toInt(), menu->actions().indexOf(action)) << id;
    }
    EXPECT_EQ(motions, 1) << id;
  }
}

}  // namespace
