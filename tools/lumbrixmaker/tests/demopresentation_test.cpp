// The demo presentation an install ships, made from a world as the build makes it from the
// default world: the world under the demo's name with the files it names, and a project that the
// player and the builder read back.
#include "demopresentation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "fakemaster.h"

using namespace lumbrixmaker;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(DemoPresentation, TheWorldAndItsFilesGoUnderTheDemosNameWithItsProject) {
  const TempFolder scratch;
  fs::create_directory(scratch / "TALVO480");
  WriteAll(scratch / "TALVO480/desktop480.rwq", "[WORL]world");
  WriteAll(scratch / "TALVO480/wall.bmp", "BMwall");
  WriteAll(scratch / "TALVO480/bump.wav", "RIFFbump");
  WriteAll(scratch / "TALVO480/desktop480.rss", "saver settings");  // the saver's, not the world's
  WriteAll(scratch / "TALVO480/older.rwq", "another world");
  fs::create_directory(scratch / "TALVO480/sub");
  const std::string demo = scratch / "worlds/the_star_gallery_480";

  EXPECT_EQ(MakeDemoPresentation(scratch / "TALVO480/desktop480.rwq", demo), std::vector<std::string>{});
  EXPECT_EQ(Names(demo), (std::set<std::string>{"the_star_gallery_480.rwq", "the_star_gallery_480.rmu", "wall.bmp",
                                                "bump.wav"}));
  EXPECT_EQ(ReadAll(demo + "/the_star_gallery_480.rwq"), "[WORL]world");
  EXPECT_EQ(ReadAll(demo + "/wall.bmp"), "BMwall");

  RMUProject project;
  ASSERT_EQ(RMUReadProject((demo + "/the_star_gallery_480.rmu").c_str(), &project), 1);
  EXPECT_EQ(project, DemoProject());
  EXPECT_EQ(project.title, "Lumbrix demo presentation");
  // Named without a folder: the install's folder is not known when the build makes it.
  EXPECT_EQ(project.worldPath, "the_star_gallery_480.rwq");
  EXPECT_EQ(project.worldName, "the_star_gallery_480.rwq");
  EXPECT_EQ(project.fullScreen, 0);
  EXPECT_EQ(project.right - project.left, 800);
  EXPECT_EQ(project.bottom - project.top, 600);
}

TEST(DemoPresentation, AWorldThatIsNotThereIsReported) {
  const TempFolder scratch;
  const std::string demo = scratch / "demo";
  const std::vector<std::string> failed = MakeDemoPresentation(scratch / "none/desktop480.rwq", demo);
  ASSERT_FALSE(failed.empty());
  EXPECT_EQ(failed.front(), demo + "/the_star_gallery_480.rwq");
}

}  // namespace
