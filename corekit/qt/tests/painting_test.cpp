/*
 * Checks painting by its pixels. Text bitmaps are read back into a grid of ink and searched by
 * area, while the splash is painted once into a widget through its layer and once into an image
 * through a painter the test owns. Splash colours are compared with the application's palette, so
 * the tests don't depend on a theme.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "corekit/splash.h"
#include "picturekit/textmap.h"
#include "platform/gl/drawing.h"
#include "uitest.h"

namespace {

class Painting : public ::testing::Test {
 protected:
  void SetUp() override { TestApp(); }
};

// Dark pixels of a bitmap read back top row first, as a grid of '#' and '.'.
std::vector<std::string> Ink(HBITMAP bitmap, int width, int height) {
  BITMAPINFO256 info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<uint32_t> rows(size_t(width) * height);
  // An EXPECT, because gtest's ASSERT macros return without a value and can't be used in a
  // function that returns one.
  EXPECT_EQ(platform::gl::ReadDibBits(nullptr, bitmap, 0, height, rows.data(), reinterpret_cast<BITMAPINFO*>(&info),
                                      DIB_RGB_COLORS),
            height);
  std::vector<std::string> grid(height, std::string(width, '.'));
  // A positive height in the header means the bottom row comes first, so the rows are turned over:
  // with height 64, grid row 0 is read from row 63.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (qGray(rows[size_t(height - 1 - y) * width + x]) < 128) grid[y][x] = '#';
  return grid;
}

// x1 and y1 lie outside the area searched. Nothing checks the bounds, so callers must keep them
// within the grid.
bool AnyInk(const std::vector<std::string>& grid, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (grid[y][x] == '#') return true;
  return false;
}

TEST_F(Painting, TextMapHasInkWhereTheTextIs) {
  CRmTextmap map;
  map.RBInitialise(nullptr, 32, 256);
  map.RBTextInitialise(nullptr);
  HBITMAP bitmap = nullptr;
  ASSERT_EQ(map.RBCreateBitmapFromText("Hello\nWorld", 64, 96, &bitmap), 1);
  std::vector<std::string> ink = Ink(bitmap, 96, 64);
  platform::gl::DeleteBitmap(bitmap);
  EXPECT_TRUE(AnyInk(ink, 4, 3, 60, 20));    // first line
  EXPECT_TRUE(AnyInk(ink, 4, 20, 60, 37));   // second line
  EXPECT_FALSE(AnyInk(ink, 0, 0, 96, 2));    // above the first line
  EXPECT_FALSE(AnyInk(ink, 0, 40, 96, 64));  // below the last
  EXPECT_FALSE(AnyInk(ink, 0, 0, 3, 64));    // left of the lines

  // White text on black: the fill is dark, the letters are not.
  LOGFONTA big{};
  // A negative height is that of the characters themselves, here 24 pixels, not of the whole cell.
  big.lfHeight = -24;
  big.lfWeight = FW_BOLD;
  map.RBSetLogFont(&big, 0xFFFFFF);
  map.RBSetBackgroundColor(0);
  ASSERT_EQ(map.RBCreateBitmapFromText("I", 40, 40, &bitmap), 1);
  ink = Ink(bitmap, 40, 40);
  platform::gl::DeleteBitmap(bitmap);
  // Here '.' marks the light letter: more than 10 such pixels show that it was drawn, fewer than
  // 800 of the 1600 that the fill stayed dark.
  int light = 0;
  for (const std::string& row : ink) light += static_cast<int>(std::count(row.begin(), row.end(), '.'));
  EXPECT_GT(light, 10);
  EXPECT_LT(light, 40 * 40 / 2);
}

TEST_F(Painting, SplashShowsInAWidget) {
  QWidget window;
  window.resize(640, 480);
  CRSplash splash;
  splash.SPInitialise();
  splash.SPSetHwnd(&window);
  splash.SPEnable(1);
  splash.SPSetText("Loading the world");
  splash.SPSetProgress(50);
  ASSERT_EQ(splash.SPPaint(), 1);
  // The grab includes child widgets that aren't hidden, so the splash layer is in the image
  // although the window itself is never shown.
  const QImage shown = window.grab().toImage();
  const QPalette palette = QGuiApplication::palette();
  EXPECT_EQ(QColor(shown.pixel(10, 10)), palette.color(QPalette::Highlight));      // background
  // At progress 50 the bar must end between x = 250 and x = 350 on this row.
  EXPECT_EQ(QColor(shown.pixel(250, 135)), palette.color(QPalette::HighlightedText));  // the bar
  EXPECT_EQ(QColor(shown.pixel(350, 135)), palette.color(QPalette::Highlight));    // past its end

  // The small box is painted over what the window shows.
  splash.SPSetDisplayMode(2);
  ASSERT_EQ(splash.SPPaint(), 1);
  const QImage again = window.grab().toImage();
  EXPECT_EQ(QColor(again.pixel(250, 135)), palette.color(QPalette::HighlightedText));

  QWidget empty;
  splash.SPSetHwnd(&empty);
  // A window without pixels gets no canvas, so painting has to report failure.
  empty.resize(0, 0);
  EXPECT_EQ(splash.SPPaint(), 0);
}

TEST_F(Painting, SplashPaintsWithTheOwnersPainter) {
  QImage image(640, 480, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  RUCanvas* canvas = platform::ui::PainterCanvas(painter);
  ASSERT_NE(canvas, nullptr);
  CRSplash splash;
  splash.SPInitialise();
  splash.SPEnable(1);
  splash.SPSetDisplayMode(1);
  splash.SPSetProgress(100);
  EXPECT_EQ(splash.SPPaint(canvas), 1);
  // Closing frees the canvas but leaves the borrowed painter active, so ending it remains the
  // test's job, and in this order.
  RUGetGuiHooks().closeCanvas(canvas);
  painter.end();
  const QPalette palette = QGuiApplication::palette();
  EXPECT_EQ(QColor(image.pixel(395, 135)), palette.color(QPalette::HighlightedText));  // a full bar
  EXPECT_EQ(QColor(image.pixel(10, 10)), QColor(Qt::white));  // outside the box
}

}  // namespace
