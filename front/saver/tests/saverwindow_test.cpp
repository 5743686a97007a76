// The saver's window as it paints a frame: scaled to the window's size in the window's own pixel
// format, sent in requests of moderate size whatever the server would take at once.
#include "saverwindow.h"

#include <gtest/gtest.h>

#include <vector>

#include "saverrun.h"

namespace {

TEST(SaverWindow, AFrameGoesToTheServerInRequestsOfAQuarterMegabyteAtMost) {
  struct Case {
    size_t rowBytes, serverLimit;
    int rows;
  };
  const Case cases[] = {
      {1920 * 4, 16u << 20, 34},     // a full-HD row under BIG-REQUESTS: not the whole picture at once
      {800 * 4, 16u << 20, 81},
      {1920 * 4, 65536 * 4 - 64, 34},
      {1920 * 4, 65536, 8},          // a server that takes less: its limit
      {kRequestBytes * 2, 16u << 20, 1},  // a row larger than a request still goes, alone
      {0, 16u << 20, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RowsPerRequest(c.rowBytes, c.serverLimit), c.rows) << c.rowBytes << " " << c.serverLimit;
    EXPECT_LE(static_cast<size_t>(c.rows) * c.rowBytes, std::max(kRequestBytes, c.rowBytes));
  }
}

TEST(SaverWindow, AFrameFillsTheWindowScaledInItsColours) {
  savertest::TestDisplay display;
  ASSERT_TRUE(display.Open()) << "no X display: run on an X server (cmake/ownxvfb.sh)";
  // Four colours in a 2 x 2 frame (blue lowest), shown over a window of 300 x 200: each covers a
  // quarter; and a frame wider than the window shrinks into it.
  const uint32_t window = display.MakeWindow(300, 200);
  CRSaverWindow saver;
  ASSERT_TRUE(saver.Connect());
  ASSERT_TRUE(saver.Adopt(window));
  const std::vector<uint32_t> frame = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00336699};
  ASSERT_TRUE(saver.Paint(reinterpret_cast<const uint8_t*>(frame.data()), 2, 2, 8));
  display.Sync();
  EXPECT_EQ(display.Pixel(window, 10, 10), 0xFF0000u);
  EXPECT_EQ(display.Pixel(window, 290, 10), 0x00FF00u);
  EXPECT_EQ(display.Pixel(window, 10, 190), 0x0000FFu);
  EXPECT_EQ(display.Pixel(window, 290, 190), 0x336699u);
  EXPECT_EQ(display.Pixel(window, 149, 99), 0xFF0000u);
  EXPECT_EQ(display.Pixel(window, 150, 100), 0x336699u);

  std::vector<uint32_t> wide(600 * 2, 0x00808080);
  for (int x = 300; x < 600; ++x) wide[600 + x] = 0x00102030;
  ASSERT_TRUE(saver.Paint(reinterpret_cast<const uint8_t*>(wide.data()), 600, 2, 600 * 4));
  display.Sync();
  EXPECT_EQ(display.Pixel(window, 0, 0), 0x808080u);
  EXPECT_EQ(display.Pixel(window, 299, 199), 0x102030u);
  EXPECT_EQ(display.Pixel(window, 100, 199), 0x808080u);
}

}  // namespace
