// Installing the saver for xscreensaver in a home of the test's own: a link in the saver folder
// that runs, and one line in the list of hacks of an existing ~/.xscreensaver, which uninstalling
// takes out again byte for byte; no list is made where there was none.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "corekit/limits.h"
#include "corekit/shell.h"
#include "envkit/saversettings.h"
#include "saverrun.h"

namespace {

using namespace savertest;
namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    Scratch();
    home = Scratch() / ("home-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(home);
    fs::create_directories(home);
    oldHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    char folder[RU_MAX_PATH + 1];
    ASSERT_EQ(RUGetScreenSaverDirectory(folder), 1);
    link = fs::path(folder) / SS_SAVER_FILE;
  }
  void TearDown() override {
    RSUnInstallScreensaver();
    setenv("HOME", oldHome.c_str(), 1);
  }
  fs::path home, link;
  std::string oldHome;
};

TEST_F(Install, TheSaverIsALinkThatRunsAndNoListIsMade) {
  ASSERT_EQ(RSInstallScreensaver(), 1);
  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::canonical(link), fs::canonical(fs::path(TALVO_BINARY_DIR) / "bin" / "Nimbrel"));
  EXPECT_FALSE(fs::exists(home / ".xscreensaver"));
  // Started through the link it finds its libraries and install folder: an unknown switch is its
  // usage (2), where a copy would not start at all.
  SaverProcess saver({"-x"}, {}, link.string());
  EXPECT_EQ(saver.WaitExit(), 2);
  ASSERT_EQ(RSUnInstallScreensaver(), 1);
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  EXPECT_TRUE(fs::exists(fs::path(TALVO_BINARY_DIR) / "bin" / "Nimbrel"));
}

TEST_F(Install, AnExistingListGainsOneLineOnceAndLosesItAgain) {
  const std::string before =
      "# XScreenSaver Preferences File\n"
      "timeout:\t0:10:00\n"
      "mode:\t\trandom\n"
      "programs:\t\t\t\t\t\t\t      \\\n"
      "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
      "  GL: \t\t\t\tsuperquadrics -root\t\t\t    \\n\\\n"
      "\n"
      "pointerPollTime:    0:00:05\n";
  std::ofstream(home / ".xscreensaver", std::ios::binary) << before;
  char line[2 * RU_MAX_PATH + 1];
  ASSERT_EQ(RSGetXScreensaverLine(line), 1);
  EXPECT_EQ(std::string(line), "\"Nimbrel\" " + link.string() + " --root");

  ASSERT_EQ(RSInstallScreensaver(), 1);
  ASSERT_EQ(RSInstallScreensaver(), 1);  // a second install adds nothing
  const std::string after = Read(home / ".xscreensaver");
  const size_t programs = before.find("programs:");
  const size_t entries = before.find('\n', programs) + 1;
  EXPECT_EQ(after, before.substr(0, entries) + "  " + line + "  \\n\\\n" + before.substr(entries));

  ASSERT_EQ(RSUnInstallScreensaver(), 1);
  EXPECT_EQ(Read(home / ".xscreensaver"), before);
}

TEST_F(Install, AListWithoutProgramsIsLeftAlone) {
  const std::string before = "timeout:\t0:10:00\nmode:\t\tone\n";
  std::ofstream(home / ".xscreensaver", std::ios::binary) << before;
  ASSERT_EQ(RSInstallScreensaver(), 1);
  EXPECT_EQ(RSAddToXScreensaver(), 0);
  EXPECT_EQ(Read(home / ".xscreensaver"), before);
}

}  // namespace
