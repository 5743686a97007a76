#include "corekit/errors.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "buildline.h"
#include "corekit/datetime.h"
#include "platform/sys/clock.h"

TEST(Errors, StartsWithNoErrorAndTheNoticeLine) {
  // Runs first in this program: the process-wide state is still as loaded.
  int id = -1;
  EXPECT_EQ(RUGetError(&id), 0);
  char text[261];
  EXPECT_EQ(RUGetComment(text), 1);
  EXPECT_STRNE(text, "");
}

TEST(Errors, LastErrorAndComment) {
  int id = 0;
  RUSetError(8011);
  EXPECT_EQ(RUGetError(&id), 1);
  EXPECT_EQ(id, 8011);
  RUSetError(5);
  EXPECT_EQ(RUGetError(&id), 0);

  char text[261];
  RUSetComment("C:\\w\\a.anb");
  EXPECT_EQ(RUGetComment(text), 1);
  EXPECT_STREQ(text, "C:\\w\\a.anb");
  RUSetComment("");
  EXPECT_EQ(RUGetComment(text), 0);
  std::string longText(400, 'x');
  RUSetComment(longText.c_str());
  RUGetComment(text);
  EXPECT_EQ(std::string(text).size(), 260u);
}

TEST(Errors, DirectXResultsMapToIds) {
  auto dd = [](int c) { return static_cast<int32_t>(0x88760000u + c); };
  EXPECT_EQ(RUdxrval2rwinfo(dd(5)), 801);
  EXPECT_EQ(RUdxrval2rwinfo(static_cast<int32_t>(0x80004005)), 813);
  EXPECT_EQ(RUdxrval2rwinfo(static_cast<int32_t>(0x80070057)), 824);
  EXPECT_EQ(RUdxrval2rwinfo(static_cast<int32_t>(0x8007000E)), 867);
  EXPECT_EQ(RUdxrval2rwinfo(static_cast<int32_t>(0x80004001)), 884);
  EXPECT_EQ(RUdxrval2rwinfo(dd(560)), 890);
  EXPECT_EQ(RUdxrval2rwinfo(dd(700)), 891);
  EXPECT_EQ(RUdxrval2rwinfo(dd(750)), 916);
  EXPECT_EQ(RUdxrval2rwinfo(dd(781)), 917);
  EXPECT_EQ(RUdxrval2rwinfo(dd(793)), 929);
  EXPECT_EQ(RUdxrval2rwinfo(dd(6)), 930);
  EXPECT_EQ(RUdxrval2rwinfo(0), 800);
  EXPECT_EQ(RUwinerr2rwinfo(0), 800);
  EXPECT_EQ(RUwinerr2rwinfo(1), 15);
}

TEST(DateTime, StampsFromASetClock) {
  platform::sys::SetLocalTimeSource([](std::tm& t) {
    t = {};
    t.tm_year = 105;
    t.tm_mon = 2;
    t.tm_mday = 3;
    t.tm_wday = 4;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    return true;
  });
  tagRDATETIME d{};
  d.spare = 77;
  ASSERT_EQ(RUGetDateTime(&d), 1);
  EXPECT_EQ(d.year, 2005);
  EXPECT_EQ(d.month, 2);
  EXPECT_EQ(d.spare, 77);
  EXPECT_EQ(d.day, 3);
  EXPECT_EQ(d.weekday, 4);
  EXPECT_EQ(d.tick, -1);

  char stamp[128];
  ASSERT_EQ(RUGetTimeStamp(stamp), 1);
  EXPECT_EQ(std::string(stamp), "DATE:    2005/03/03\nTIME:    09:05:07\n" + BuildLine() + "\n");
  ASSERT_EQ(RUGetSecondStamp(stamp), 1);
  EXPECT_STREQ(stamp, "090507");

  platform::sys::SetLocalTimeSource([](std::tm&) { return false; });
  EXPECT_EQ(RUGetDateTime(&d), 0);
  EXPECT_EQ(RUGetTimeStamp(stamp), 0);
  platform::sys::SetLocalTimeSource({});
}
