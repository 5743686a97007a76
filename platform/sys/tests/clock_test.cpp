#include "platform/sys/clock.h"

#include <gtest/gtest.h>

TEST(Clock, SourceCanBeSetAndRestored) {
  platform::sys::SetLocalTimeSource([](std::tm& t) {
    t = {};
    t.tm_year = 105;
    t.tm_mon = 2;
    t.tm_mday = 3;
    return true;
  });
  std::tm t{};
  ASSERT_TRUE(platform::sys::LocalTime(t));
  EXPECT_EQ(t.tm_year, 105);
  platform::sys::SetLocalTimeSource({});
  ASSERT_TRUE(platform::sys::LocalTime(t));
  EXPECT_GT(t.tm_year, 120);
}

TEST(Clock, TickCountDoesNotGoBack) {
  uint32_t a = platform::sys::TickCount();
  uint32_t b = platform::sys::TickCount();
  EXPECT_LE(a, b);
}

TEST(Clock, SecondsSourceCanBeSetAndRestored) {
  platform::sys::SetCurrentTimeSource([] { return std::time_t{1700000000}; });
  EXPECT_EQ(platform::sys::CurrentTime(), 1700000000);
  platform::sys::SetCurrentTimeSource({});
  EXPECT_GT(platform::sys::CurrentTime(), 1700000000);
}
