/*
 * Checks two kinds of stored settings: text profiles with sections and keys, and font files with a
 * fixed layout. Profiles are written as literal text or through RMUSetProfileString and read back
 * with RMUGetProfileString, which gives the first match in a section. Font files are saved,
 * inspected byte by byte, loaded again and then damaged on purpose. Both kinds return 1 or 0, and
 * the last checks of each cover empty names and missing files or folders.
 */
#include "corekit/profilefile.h"

#include <cstring>

#include "corekit/limits.h"
#include "scratch.h"

namespace {

class ProfileTest : public ScratchTest {};

TEST_F(ProfileTest, FindsValuesBySectionAndKey) {
  // The heading is followed by a remark and still matches "[Display]". Blanks around the equals
  // sign do not become part of the value.
  Write("p.ini",
        "[Display] ; main display\r\n"
        "mode = 640x480 ; small\r\n"
        "mode_x=1\n"
        "[Sound]\n"
        "mod=7\n"
        "mode=off\n");
  const std::string file = Path("p.ini");
  struct Case {
    const char* section;
    const char* key;
    int result;
    const char* value;
  } cases[] = {
      {"[Display]", "mode", 1, "640x480 ; small"},  // remarks stay part of an entry's value
      {"[Sound]", "mode", 1, "off"},                // the key's first entry in its own section
      {"[Sound]", "mod", 1, "7"},
      {"[Display]", "mod", 0, ""},                  // "mode" goes on with a letter
      {"[Video]", "mode", 0, ""},
      {"[display]", "mode", 0, ""},                 // case counts
  };
  for (const Case& c : cases) {
    char out[RU_MAX_PATH + 1] = "";
    EXPECT_EQ(RMUGetProfileString(file.c_str(), c.section, c.key, out), c.result) << c.section << c.key;
    if (c.result) EXPECT_STREQ(out, c.value) << c.section << c.key;
  }
}

TEST_F(ProfileTest, KeyFollowedByAnythingButALetterOrDigitMatches) {
  Write("p.ini", "[A]\nmode_x=1\n");
  char out[RU_MAX_PATH + 1];
  ASSERT_EQ(RMUGetProfileString(Path("p.ini").c_str(), "[A]", "mode", out), 1);
  // The underscore ends the key "mode", so the line matches. No equals sign follows directly, so
  // everything after the key is taken as the value.
  EXPECT_STREQ(out, "_x=1");
}

TEST_F(ProfileTest, SettingAppendsAtTheEnd) {
  Write("p.ini", "[One]\na=1\n[Two]\nb=2\n");
  const std::string file = Path("p.ini");
  ASSERT_EQ(RMUSetProfileString(file.c_str(), "[One]", "a", "9"), 1);
  // [One] exists, so the call above adds just its entry, at the end of the file and thus below
  // [Two]. [Three] does not exist, so its heading is written first.
  ASSERT_EQ(RMUSetProfileString(file.c_str(), "[Three]", "c", "3"), 1);
  EXPECT_EQ(Read("p.ini"), "[One]\na=1\n[Two]\nb=2\na=9\r\n[Three]\r\nc=3\r\n");
  char out[RU_MAX_PATH + 1];
  ASSERT_EQ(RMUGetProfileString(file.c_str(), "[One]", "a", out), 1);
  EXPECT_STREQ(out, "1");  // the earlier entry is found first
  ASSERT_EQ(RMUGetProfileString(file.c_str(), "[Three]", "c", out), 1);
  EXPECT_STREQ(out, "3");

  ASSERT_EQ(RMUSetProfileString(Path("new.ini").c_str(), "[S]", "k", ""), 1);
  EXPECT_EQ(Read("new.ini"), "[S]\r\nk=\r\n");
  // An entry with an empty value is found and gives 1, unlike a missing key.
  ASSERT_EQ(RMUGetProfileString(Path("new.ini").c_str(), "[S]", "k", out), 1);
  EXPECT_STREQ(out, "");
}

TEST_F(ProfileTest, Failures) {
  char out[RU_MAX_PATH + 1];
  EXPECT_EQ(RMUGetProfileString("", "[A]", "k", out), 0);
  EXPECT_EQ(RMUGetProfileString(Path("missing.ini").c_str(), "[A]", "k", out), 0);
  EXPECT_EQ(RMUSetProfileString("", "[A]", "k", "v"), 0);
  // A missing file is created, as new.ini was, but missing folders are not.
  EXPECT_EQ(RMUSetProfileString(Path("no/such/folder.ini").c_str(), "[A]", "k", "v"), 0);
}

LOGFONTA SampleFont() {
  // Zeroing the whole structure also clears the unused end of the face name, which the memcmp
  // after loading compares too.
  LOGFONTA f{};
  f.lfHeight = -13;
  f.lfWeight = FW_BOLD;
  f.lfItalic = 1;
  f.lfCharSet = 0xEE;
  std::strcpy(f.lfFaceName, "DejaVu Sans");
  return f;
}

TEST_F(ProfileTest, FontFileRoundTripsInItsFixedLayout) {
  const LOGFONTA font = SampleFont();
  const std::string file = Path("tips.fnt");
  ASSERT_EQ(RUSaveFontFile(file.c_str(), &font, 0xFFFFFF, 0x000000, 1, 5), 1);
  const std::string bytes = Read("tips.fnt");
  // Five numbers of 32 characters each, padded with zeros, take 160 bytes; the font structure
  // takes the other 60. Its face name starts 28 bytes in, at 188.
  ASSERT_EQ(bytes.size(), 220u);
  EXPECT_EQ(bytes.substr(0, 32), std::string(29, '0') + "480");
  EXPECT_EQ(bytes.substr(32, 32), std::string(31, '0') + "1");
  EXPECT_EQ(bytes.substr(96, 32), std::string(32, '0'));                    // background
  EXPECT_EQ(bytes.substr(128, 32), std::string(24, '0') + "16777215");      // text colour
  EXPECT_EQ(static_cast<unsigned char>(bytes[160]), 0xF3);                  // height -13, LE
  EXPECT_EQ(bytes.substr(188, 11), "DejaVu Sans");

  LOGFONTA back{};
  // The background starts at 7 so that the 0 expected below can only come from the load.
  uint32_t text = 0, background = 7;
  int32_t first = 0, second = 0;
  ASSERT_EQ(RULoadFontFile(file.c_str(), &back, &text, &background, &first, &second), 1);
  EXPECT_EQ(std::memcmp(&back, &font, sizeof font), 0);
  EXPECT_EQ(text, 0xFFFFFFu);
  EXPECT_EQ(background, 0u);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 5);
}

TEST_F(ProfileTest, ShortOrDamagedFontFileGivesZeros) {
  const LOGFONTA font = SampleFont();
  ASSERT_EQ(RUSaveFontFile(Path("f").c_str(), &font, 0xFFFFFFFF, 0x123456, -7, 5), 1);
  std::string bytes = Read("f");
  LOGFONTA back{};
  uint32_t text = 0, background = 0;
  int32_t first = 0, second = 9;
  ASSERT_EQ(RULoadFontFile(Path("f").c_str(), &back, &text, &background, &first, &second), 1);
  EXPECT_EQ(text, 0xFFFFFFFFu);  // kept as a signed number, -1
  EXPECT_EQ(first, -7);
  bytes.replace(64, 4, "junk");  // the second number no longer begins with a digit
  // A hundred bytes leave the first three numbers and four digits of the background. Those digits
  // are zeros, since 0x123456 is 1193046 padded on the left, and the font is gone altogether.
  // Loading still gives 1, with zeros for what cannot be read, even in back, which held the font
  // from the load before.
  Write("f", bytes.substr(0, 100));
  ASSERT_EQ(RULoadFontFile(Path("f").c_str(), &back, &text, &background, &first, &second), 1);
  EXPECT_EQ(first, -7);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(background, 0u);
  EXPECT_EQ(back.lfHeight, 0);
  EXPECT_EQ(back.lfFaceName[0], '\0');

  EXPECT_EQ(RUSaveFontFile("", &font, 0, 0, 1, 5), 0);
  EXPECT_EQ(RULoadFontFile("", &back, &text, &background, &first, &second), 0);
  EXPECT_EQ(RULoadFontFile(Path("missing").c_str(), &back, &text, &background, &first, &second), 0);
  EXPECT_EQ(RUSaveFontFile(Path("no/such/f").c_str(), &font, 0, 0, 1, 5), 0);
}

}  // namespace
