/*
 * Checks the settings calls on top of platform::sys: typed values kept as text, the error ids of
 * failed reads and writes, and the deletion of whole keys. The menu base is shared state that
 * decides where the product's keys lead, and several tests switch it on and off to show that the
 * two places stay apart. Some tests go below these calls and use platform::sys directly, to see
 * where a value really lies or to plant one the calls would not write.
 */
#include "corekit/registry.h"

#include <string>

#include "corekit/errors.h"
#include "platform/sys/settings.h"
#include "scratch.h"

using platform::sys::SettingsRoot;

namespace {

class RegistryTest : public ScratchTest {
 protected:
  void TearDown() override {
    // A menu base left behind would redirect the product keys in the next test.
    RMUSetMenuBase("");
    ScratchTest::TearDown();
  }
  static int LastError() {
    int id = 5;
    RUGetError(&id);
    return id;
  }
};

TEST_F(RegistryTest, MenuBaseRedirectsTheProductKeysToThePresentationKey) {
  ASSERT_EQ(RUSetRegMainTimer(50), 1);
  unsigned int timer = 0;
  ASSERT_EQ(RUGetRegMainTimer(&timer), 1);
  EXPECT_EQ(timer, 50u);

  RMUSetMenuBase("/media/cdrom/");
  timer = 0;
  EXPECT_EQ(RUGetRegMainTimer(&timer), 0);  // nothing there yet; the desktop's value is not seen
  ASSERT_EQ(RUSetRegMainTimer(70), 1);
  std::string stored;
  // Reads below the RU calls to show which key the redirected value was stored under.
  ASSERT_EQ(platform::sys::ReadSettingText(SettingsRoot::CurrentUser, "SOFTWARE\\talvo3d\\lumbrixview\\CurrentVersion",
                                           "MainTimer", stored),
            platform::sys::SettingsStatus::Ok);
  EXPECT_EQ(stored, "70");
  // The Settings sibling lands in the same key; the desktop's file is not read at all, under any
  // key.
  char text[261];
  ASSERT_EQ(RUGetRegText(HKEY_CURRENT_USER, "software\\TALVO3D\\talvo\\settings", "MainTimer", text), 1);
  EXPECT_STREQ(text, "70");
  EXPECT_EQ(RUGetRegText(HKEY_CURRENT_USER, "Software\\talvo3d\\Talvo\\CurrentVersion\\", "MainTimer", text), 0);
  // The machine-wide key is redirected too, under its own root.
  platform::sys::WriteSettingText(SettingsRoot::LocalMachine, RU_REG_MENU_KEY, "BuildNumber", "480");
  unsigned int build = 0;
  ASSERT_EQ(RUGetRegBuildNumber(&build), 1);
  EXPECT_EQ(build, 480u);

  RMUSetMenuBase("");
  ASSERT_EQ(RUGetRegMainTimer(&timer), 1);
  // The desktop's 50 is back, so writing 70 under the menu base did not touch it.
  EXPECT_EQ(timer, 50u);
  EXPECT_EQ(RUGetRegBuildNumber(&build), 0);
}

TEST_F(RegistryTest, NumbersAreDecimalText) {
  struct Case {
    const char* text;
    // A number may have a sign and ends at the first character that is not a digit, so "12ab"
    // gives 12. A leading blank, an empty text or a letter at the start fails and leaves the 99 in
    // v.
    int ok;
    int value;
  } cases[] = {{"50", 1, 50}, {"-1", 1, -1}, {"+7", 1, 7}, {"12ab", 1, 12}, {" 50", 0, 99}, {"", 0, 99}, {"x", 0, 99}};
  for (const Case& c : cases) {
    RUSetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, "Resolution", c.text);
    int v = 99;
    EXPECT_EQ(RUGetRegResolution(&v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  RUSetRegShimmer(-1);
  char text[261];
  RUGetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, "Shimmer", text);
  EXPECT_STREQ(text, "-1");
  // Larger than a signed 32-bit number can hold (2147483647), so it has to be written and read as
  // unsigned.
  unsigned int big = 4000000000u;
  RUSetRegHintNumber(big);
  unsigned int back = 0;
  ASSERT_EQ(RUGetRegHintNumber(&back), 1);
  EXPECT_EQ(back, big);
  RUSetRegGraphics("OpenGL");
  ASSERT_EQ(RUGetRegGraphics(text), 1);
  EXPECT_STREQ(text, "OpenGL");
}

TEST_F(RegistryTest, ReadAndWriteFailuresSetTheirIds) {
  char text[261] = "kept";
  // A known id, so that the one seen after the failed read must come from that read.
  RUSetError(5);
  EXPECT_EQ(RUGetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, "MainTimer", text), 0);
  EXPECT_EQ(LastError(), 8011);
  RUSetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, "Other", "1");
  EXPECT_EQ(RUGetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, "MainTimer", text), 0);
  // The key exists now and only the value is missing, which gives 8009; before, with no key at
  // all, it was 8011.
  EXPECT_EQ(LastError(), 8009);
  platform::sys::SettingValue number;
  number.type = platform::sys::SettingType::Number;
  number.number = 50;
  // Stored as a number, the value exists but is not text, which gives 8010.
  platform::sys::WriteSetting(SettingsRoot::CurrentUser, RU_REG_USER_KEY, "MainTimer", number);
  EXPECT_EQ(RUGetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, "MainTimer", text), 0);
  EXPECT_EQ(LastError(), 8010);
  // The buffer holds 260 characters and the closing null. One more is refused as a whole, not cut,
  // and text keeps what it had.
  RUSetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, "Long", std::string(261, 'x').c_str());
  EXPECT_EQ(RUGetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, "Long", text), 0);
  EXPECT_EQ(LastError(), 8009);
  EXPECT_STREQ(text, "kept");
  RUSetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, "Long", std::string(260, 'x').c_str());
  EXPECT_EQ(RUGetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, "Long", text), 1);
  EXPECT_EQ(std::string(text).size(), 260u);

  // Success leaves the last error alone; a store that cannot be created gives 8007.
  RUSetError(1234);
  EXPECT_EQ(RUSetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, "A", "1"), 1);
  EXPECT_EQ(LastError(), 1234);
  // /dev/null is not a folder, so nothing can be created below it.
  setenv("TALVO_USER_SETTINGS", "/dev/null/talvo/user.db", 1);
  EXPECT_EQ(RUSetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, "A", "1"), 0);
  EXPECT_EQ(LastError(), 8007);
}

TEST_F(RegistryTest, DeletingKeys) {
  for (const char* k : {"Software\\T\\B\\B1", "Software\\T\\A\\A1\\A2", "Software\\T\\C"})
    ASSERT_EQ(RUSetRegText(HKEY_CURRENT_USER, k, "v", "1"), 1);

  // A root alone is refused, with or without a trailing backslash, as are root names that are not
  // known.
  EXPECT_EQ(RURegDeleteKey("HKEY_CURRENT_USER"), 0);
  EXPECT_EQ(RURegDeleteKey("HKEY_CURRENT_USER\\"), 0);
  EXPECT_EQ(RURegDeleteKey("HKEY_NOWHERE\\Software\\T"), 0);
  EXPECT_EQ(RURegDeleteKey("hkey_current_user\\Software\\T"), 0);  // root names keep their case
  EXPECT_EQ(RUIsRegKeyReadable("HKEY_CURRENT_USER\\Software\\T\\A\\A1\\A2"), 1);

  // B was written before A, yet A goes first, so the first subkey is not the one created first.
  EXPECT_EQ(RURegDeleteFirstSubSubKey(HKEY_CURRENT_USER, "Software\\T"), 1);  // A with its two levels
  EXPECT_EQ(RUIsRegKeyReadable(HKEY_CURRENT_USER, "Software\\T\\A"), 0);
  EXPECT_EQ(RUIsRegKeyReadable(HKEY_CURRENT_USER, "Software\\T\\B\\B1"), 1);
  // C has no subkeys, so there is nothing to delete, and C itself is not deleted instead.
  EXPECT_EQ(RURegDeleteFirstSubSubKey(HKEY_CURRENT_USER, "Software\\T\\C"), 0);

  // Takes the key with everything still below it, B with B1 and C, but leaves its parent.
  EXPECT_EQ(RURegDeleteKey("HKEY_CURRENT_USER\\Software\\T"), 1);
  EXPECT_EQ(RUIsRegKeyReadable("HKEY_CURRENT_USER\\Software\\T"), 0);
  EXPECT_EQ(RUIsRegKeyReadable("HKEY_CURRENT_USER\\Software"), 1);
  EXPECT_EQ(RURegDeleteKey("HKEY_CURRENT_USER\\Software\\T"), 0);
  EXPECT_EQ(RUIsRegKeyReadable("HKEY_NOWHERE\\Software"), 0);
}

TEST_F(RegistryTest, MenuBaseAndItsTemporaryFolder) {
  char out[261] = "";
  EXPECT_EQ(RMUGetMenuBase(out), 0);
  RMUSetMenuBase("/media/cdrom/");
  ASSERT_EQ(RMUGetMenuBase(out), 1);
  EXPECT_STREQ(out, "/media/cdrom/");
  RMUSetMenuBase("");
  // An empty base counts as none, so the call gives 0 again.
  EXPECT_EQ(RMUGetMenuBase(out), 0);
  EXPECT_EQ(RUGetMenuTempDir(out), 0);
  RUSetMenuTempDir("/home/u/talvo/temp");
  ASSERT_EQ(RUGetMenuTempDir(out), 1);
  EXPECT_STREQ(out, "/home/u/talvo/temp");
  // TearDown here resets just the menu base, so the test clears the temporary folder itself.
  RUSetMenuTempDir("");
}

}  // namespace
