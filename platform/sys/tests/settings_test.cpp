#include "platform/sys/settings.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "lockedstore.h"
#include "scratchfolder.h"

namespace fs = std::filesystem;
using namespace platform::sys;

namespace {

constexpr const char* kKey = "Software\\talvo3d\\Talvo\\CurrentVersion";

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = systest::MakeScratchFolder("talvo_settings");
    setenv("TALVO_USER_SETTINGS", (root / "user" / "user.db").c_str(), 1);
    setenv("TALVO_MACHINE_SETTINGS", (root / "machine.db").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(SettingsTest, TextRoundTripIgnoresCaseOfKeysAndNames) {
  std::string v;
  EXPECT_EQ(ReadSettingText(SettingsRoot::CurrentUser, kKey, "MainTimer", v), SettingsStatus::NoKey);
  ASSERT_EQ(WriteSettingText(SettingsRoot::CurrentUser, kKey, "MainTimer", "50"), SettingsStatus::Ok);
  EXPECT_TRUE(fs::exists(root / "user" / "user.db"));
  EXPECT_EQ(ReadSettingText(SettingsRoot::CurrentUser, "SOFTWARE\\TALVO3D\\talvo\\currentversion", "maintimer", v),
            SettingsStatus::Ok);
  EXPECT_EQ(v, "50");
  // Writing under another case replaces the one value.
  WriteSettingText(SettingsRoot::CurrentUser, kKey, "MAINTIMER", "75");
  EXPECT_EQ(ReadSettingText(SettingsRoot::CurrentUser, kKey, "MainTimer", v), SettingsStatus::Ok);
  EXPECT_EQ(v, "75");
  EXPECT_EQ(ReadSettingText(SettingsRoot::CurrentUser, kKey, "Shimmer", v), SettingsStatus::NoValue);
  EXPECT_EQ(ReadSettingText(SettingsRoot::CurrentUser, "Software\\other", "MainTimer", v), SettingsStatus::NoKey);
}

TEST_F(SettingsTest, ValuesKeepTheirType) {
  SettingValue n;
  n.type = SettingType::Number;
  n.number = 4000000000LL;
  SettingValue b;
  b.type = SettingType::Binary;
  b.data = std::string("\0\1\2", 3);
  ASSERT_EQ(WriteSetting(SettingsRoot::CurrentUser, kKey, "Count", n), SettingsStatus::Ok);
  ASSERT_EQ(WriteSetting(SettingsRoot::CurrentUser, kKey, "Blob", b), SettingsStatus::Ok);
  SettingValue got;
  ASSERT_EQ(ReadSetting(SettingsRoot::CurrentUser, kKey, "Count", got), SettingsStatus::Ok);
  EXPECT_EQ(got.type, SettingType::Number);
  EXPECT_EQ(got.number, 4000000000LL);
  ASSERT_EQ(ReadSetting(SettingsRoot::CurrentUser, kKey, "Blob", got), SettingsStatus::Ok);
  EXPECT_EQ(got.type, SettingType::Binary);
  EXPECT_EQ(got.data, b.data);
  std::string text;
  EXPECT_EQ(ReadSettingText(SettingsRoot::CurrentUser, kKey, "Count", text), SettingsStatus::WrongType);
}

TEST_F(SettingsTest, RootsAreSeparateAndMachineRootsShareTheMachineFile) {
  WriteSettingText(SettingsRoot::LocalMachine, kKey, "Home", "/opt/talvo3d/");
  WriteSettingText(SettingsRoot::ClassesRoot, kKey, "Home", "classes");
  EXPECT_TRUE(fs::exists(root / "machine.db"));
  EXPECT_FALSE(fs::exists(root / "user" / "user.db"));
  std::string v;
  EXPECT_EQ(ReadSettingText(SettingsRoot::CurrentUser, kKey, "Home", v), SettingsStatus::NoKey);
  ASSERT_EQ(ReadSettingText(SettingsRoot::LocalMachine, kKey, "Home", v), SettingsStatus::Ok);
  EXPECT_EQ(v, "/opt/talvo3d/");
}

TEST_F(SettingsTest, SubKeysAndDeletingATree) {
  for (const char* k : {"Base\\beta\\deep", "Base\\Alpha", "Base\\Gamma"})
    ASSERT_EQ(CreateSettingsKey(SettingsRoot::CurrentUser, k), SettingsStatus::Ok);
  WriteSettingText(SettingsRoot::CurrentUser, "Base\\beta\\deep", "v", "1");
  EXPECT_EQ(SettingsSubKeys(SettingsRoot::CurrentUser, "base"),
            (std::vector<std::string>{"Alpha", "beta", "Gamma"}));

  EXPECT_EQ(DeleteSettingsKey(SettingsRoot::CurrentUser, "BASE\\Beta"), SettingsStatus::Ok);
  EXPECT_FALSE(SettingsKeyExists(SettingsRoot::CurrentUser, "Base\\beta\\deep"));
  EXPECT_TRUE(SettingsKeyExists(SettingsRoot::CurrentUser, "Base\\Alpha"));
  EXPECT_EQ(DeleteSettingsKey(SettingsRoot::CurrentUser, "Base\\beta"), SettingsStatus::NoKey);
  EXPECT_EQ(DeleteSettingsKey(SettingsRoot::CurrentUser, ""), SettingsStatus::Failed);
  EXPECT_EQ(DeleteSettingsKey(SettingsRoot::CurrentUser, "Base"), SettingsStatus::Ok);
  EXPECT_TRUE(SettingsSubKeys(SettingsRoot::CurrentUser, "Base").empty());
}

TEST_F(SettingsTest, AFileDeletedWhileOpenIsMadeAgain) {
  ASSERT_EQ(WriteSettingText(SettingsRoot::CurrentUser, kKey, "a", "1"), SettingsStatus::Ok);
  fs::remove_all(root / "user");
  std::string v;
  EXPECT_EQ(ReadSettingText(SettingsRoot::CurrentUser, kKey, "a", v), SettingsStatus::NoKey);
  ASSERT_EQ(WriteSettingText(SettingsRoot::CurrentUser, kKey, "b", "2"), SettingsStatus::Ok);
  ASSERT_TRUE(fs::exists(root / "user" / "user.db"));
  EXPECT_EQ(ReadSettingText(SettingsRoot::CurrentUser, kKey, "b", v), SettingsStatus::Ok);
  EXPECT_EQ(v, "2");
}

TEST_F(SettingsTest, ConcurrentProcessesLoseNoValue) {
  constexpr int kProcesses = 8;
  constexpr int kWrites = 40;
  WriteSettingText(SettingsRoot::CurrentUser, kKey, "start", "1");  // the parent holds a connection too
  pid_t children[kProcesses];
  for (int p = 0; p < kProcesses; ++p) {
    children[p] = fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      int failures = 0;
      for (int i = 0; i < kWrites; ++i) {
        std::string name = "p" + std::to_string(p) + "_" + std::to_string(i);
        if (WriteSettingText(SettingsRoot::CurrentUser, kKey, name, std::to_string(i)) != SettingsStatus::Ok)
          ++failures;
      }
      _exit(failures == 0 ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  int found = 0;
  for (int p = 0; p < kProcesses; ++p) {
    for (int i = 0; i < kWrites; ++i) {
      std::string v;
      if (ReadSettingText(SettingsRoot::CurrentUser, kKey, "p" + std::to_string(p) + "_" + std::to_string(i), v) ==
              SettingsStatus::Ok &&
          v == std::to_string(i))
        ++found;
    }
  }
  EXPECT_EQ(found, kProcesses * kWrites);
}

TEST_F(SettingsTest, ThePresentationPlayersFileHoldsEveryRootAndLeavesTheOthersAlone) {
  ASSERT_EQ(WriteSettingText(SettingsRoot::CurrentUser, kKey, "MainTimer", "50"), SettingsStatus::Ok);
  ASSERT_EQ(WriteSettingText(SettingsRoot::LocalMachine, kKey, "Home", "/opt/talvo/"), SettingsStatus::Ok);
  const std::string user = SettingsFile(SettingsRoot::CurrentUser);

  UsePresentationSettings(true);
  const std::string player = (fs::path(user).parent_path() / "lumbrixview.db").string();
  EXPECT_EQ(SettingsFile(SettingsRoot::CurrentUser), player);
  EXPECT_EQ(SettingsFile(SettingsRoot::LocalMachine), player);
  std::string v;
  EXPECT_NE(ReadSettingText(SettingsRoot::CurrentUser, kKey, "MainTimer", v), SettingsStatus::Ok);
  EXPECT_NE(ReadSettingText(SettingsRoot::LocalMachine, kKey, "Home", v), SettingsStatus::Ok);
  ASSERT_EQ(WriteSettingText(SettingsRoot::CurrentUser, kKey, "MainTimer", "70"), SettingsStatus::Ok);
  ASSERT_EQ(WriteSettingText(SettingsRoot::LocalMachine, kKey, "Home", "/home/u/lumbrix/"), SettingsStatus::Ok);
  UsePresentationSettings(false);

  ASSERT_EQ(ReadSettingText(SettingsRoot::CurrentUser, kKey, "MainTimer", v), SettingsStatus::Ok);
  EXPECT_EQ(v, "50");
  ASSERT_EQ(ReadSettingText(SettingsRoot::LocalMachine, kKey, "Home", v), SettingsStatus::Ok);
  EXPECT_EQ(v, "/opt/talvo/");
}

// Another program holds a store locked (a database tool in the middle of a transaction). The
// first call that meets the lock waits a little, then says Locked and names the store; the calls
// after it do not wait again, so a program that reads many settings carries on at once; once the
// lock is let go, the store answers as before. A writer's lock leaves reading as it was.
TEST_F(SettingsTest, AStoreAnotherProgramHoldsLockedIsNamedAndNotWaitedForAgain) {
  using Hold = systest::LockedStore::Hold;
  const struct Case {
    SettingsRoot root;
    Hold hold;
    const char* otherFile;  // a store this process has not opened yet: "" for the one in use
  } cases[] = {
      {SettingsRoot::LocalMachine, Hold::Everything, ""},
      {SettingsRoot::CurrentUser, Hold::Writes, ""},
      {SettingsRoot::CurrentUser, Hold::Everything, "locked/user.db"},
  };
  for (const Case& c : cases) {
    if (*c.otherFile) setenv("TALVO_USER_SETTINGS", (root / c.otherFile).c_str(), 1);
    const std::string file = SettingsFile(c.root);
    SCOPED_TRACE(file);
    fs::create_directories(fs::path(file).parent_path());
    if (!*c.otherFile) ASSERT_EQ(WriteSettingText(c.root, kKey, "Home", "/opt/talvo/"), SettingsStatus::Ok);
    std::string v;
    {
      systest::LockedStore lock(file, c.hold);
      ASSERT_TRUE(lock.Holding());
      EXPECT_EQ(CheckSettingsStore(c.root), SettingsStatus::Locked);
      EXPECT_EQ(LockedSettingsFileForTests(), file);
      for (int i = 0; i < 20; ++i) {
        if (c.hold == Hold::Everything) ASSERT_EQ(ReadSettingText(c.root, kKey, "Home", v), SettingsStatus::Locked) << i;
        ASSERT_EQ(WriteSettingText(c.root, kKey, "MainTimer", "50"), SettingsStatus::Locked) << i;
      }
      if (c.hold == Hold::Writes) {
        ASSERT_EQ(ReadSettingText(c.root, kKey, "Home", v), SettingsStatus::Ok);
        EXPECT_EQ(v, "/opt/talvo/");
      }
    }
    EXPECT_EQ(CheckSettingsStore(c.root), SettingsStatus::Ok);
    EXPECT_EQ(WriteSettingText(c.root, kKey, "MainTimer", "50"), SettingsStatus::Ok);
    ASSERT_EQ(ReadSettingText(c.root, kKey, "MainTimer", v), SettingsStatus::Ok);
    EXPECT_EQ(v, "50");
  }
  // A store that does not exist yet is no fault.
  setenv("TALVO_USER_SETTINGS", (root / "none" / "user.db").c_str(), 1);
  EXPECT_EQ(CheckSettingsStore(SettingsRoot::CurrentUser), SettingsStatus::Ok);
}

TEST(SettingsFiles, DefaultPlaces) {
  unsetenv("TALVO_USER_SETTINGS");
  unsetenv("TALVO_MACHINE_SETTINGS");
  setenv("XDG_CONFIG_HOME", "/home/u/.cfg", 1);
  EXPECT_EQ(SettingsFile(SettingsRoot::CurrentUser), "/home/u/.cfg/talvo3d/user-settings.db");
  // The build tree is laid out like an install folder: the library lies in its bin.
  EXPECT_EQ(SettingsFile(SettingsRoot::LocalMachine), std::string(TALVO_BINARY_DIR) + "/machine-settings.db");
}

}  // namespace
