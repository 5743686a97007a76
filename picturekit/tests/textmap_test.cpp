/*
 * Checks how CRmTextmap splits text into lines, draws them into a bitmap and makes a texture of
 * it, with no display needed. The fixture installs hooks that paint on a RUCanvas and note each
 * line of text in g_lines; the tests then look at the noted positions or, through Drawn, at the
 * bitmap's pixels. The hooks and g_lines are global, so SetUp renews them for each test and
 * TearDown takes the hooks away. A test that draws twice clears g_lines in between to see the
 * second drawing alone.
 */
#include "picturekit/textmap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "corekit/guihooks.h"
#include "pktest.h"
#include "platform/gl/drawing.h"

// A headless painter: a plain pixel grid; each line of text is written down and, when not empty,
// leaves a 2 x 2 mark of its colour at its corner.
struct RUCanvas {
  int width, height;
  // Top row first, width values to a row, each 0x00RRGGBB.
  std::vector<uint32_t> pixels;
};

namespace {

// The y position and text of each line, in the order drawn.
std::vector<std::pair<int, std::string>> g_lines;

// An empty or negative size gives null; any other canvas lives until Close deletes it.
RUCanvas* Open(int w, int h) { return w > 0 && h > 0 ? new RUCanvas{w, h, std::vector<uint32_t>(size_t(w) * h)} : nullptr; }
void Close(RUCanvas* c) { delete c; }
int ReadPixels(RUCanvas* c, uint32_t* out) {
  std::copy(c->pixels.begin(), c->pixels.end(), out);
  return 1;
}
// A COLORREF has red in its lowest byte, so red and blue change places: 0x00FF8000 becomes
// 0x0080FF.
uint32_t Xrgb(uint32_t colorref) { return (colorref & 0xFF) << 16 | (colorref & 0xFF00) | (colorref >> 16 & 0xFF); }
void Put(RUCanvas* c, int x, int y, uint32_t colour) {
  // Clipping matters: lines are also drawn below the bottom of a small bitmap.
  if (x >= 0 && y >= 0 && x < c->width && y < c->height) c->pixels[size_t(y) * c->width + x] = Xrgb(colour);
}
void Fill(RUCanvas* c, const RECT& r, uint32_t colour) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) Put(c, x, y, colour);
}
void Text(RUCanvas* c, int x, int y, const char* text, uint32_t colour, const LOGFONTA*) {
  // Noted before the test for empty text, so blank lines are recorded although they leave no mark.
  g_lines.emplace_back(y, text);
  if (!*text) return;
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) Put(c, x + dx, y + dy, colour);
}

class TextmapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Static, because the drawing calls use the table after SetUp has returned.
    static const RUGuiHooks hooks = {
        .openImageCanvas = Open, .closeCanvas = Close, .readCanvas = ReadPixels, .fillRect = Fill, .drawText = Text};
    RUSetGuiHooks(&hooks);
    g_lines.clear();
    map.RBInitialise(nullptr, 32, 256);
    map.RBTextInitialise(nullptr);
    // XDG_RUNTIME_DIR has to be a folder for its user alone. Pointing it at dir also lets a test
    // see whether a file was left behind.
    chmod(dir.Path().c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
  }
  void TearDown() override { RUSetGuiHooks(nullptr); }
  // What a drawing leaves in its bitmap: 0xRRGGBB values, top row first.
  std::vector<uint32_t> Drawn(const char* text, int height, int width) {
    HBITMAP bitmap = nullptr;
    EXPECT_EQ(map.RBCreateBitmapFromText(text, height, width, &bitmap), 1);
    BITMAPINFO256 info{};
    // A positive height asks for the bottom row first, which the loop below turns round.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint32_t> rows(size_t(width) * height), out;
    EXPECT_EQ(platform::gl::ReadDibBits(nullptr, bitmap, 0, height, rows.data(),
                                        reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), height);
    platform::gl::DeleteBitmap(bitmap);
    // The mask drops the unused top byte, so only the colour is compared.
    for (int y = height - 1; y >= 0; --y)
      for (int x = 0; x < width; ++x) out.push_back(rows[size_t(y) * width + x] & 0xFFFFFF);
    return out;
  }
  pktest::TempDir dir;
  CRmTextmap map;
};

TEST_F(TextmapTest, LinesStepDownUntil256) {
  std::string text;
  for (int i = 0; i < 18; ++i) text += "line" + std::to_string(i) + "\n";
  HBITMAP bitmap = nullptr;
  ASSERT_EQ(map.RBCreateBitmapFromText(text.c_str(), 300, 64, &bitmap), 1);
  platform::gl::DeleteBitmap(bitmap);
  ASSERT_EQ(g_lines.size(), 16u);  // line 16 would start 272 below the first
  EXPECT_EQ(g_lines[1], (std::pair<int, std::string>{20, "line1"}));
  EXPECT_EQ(g_lines[15], (std::pair<int, std::string>{258, "line15"}));

  g_lines.clear();
  LOGFONTA big{};
  big.lfHeight = -40;  // line height |-40 + -10|
  map.RBSetLogFont(&big, 0);
  ASSERT_EQ(map.RBCreateBitmapFromText("a\r\nb\nc", 16, 16, &bitmap), 1);
  platform::gl::DeleteBitmap(bitmap);
  // The step is now 50. Lines below the 16-row bitmap still reach the hook, and the carriage
  // return is not part of the first line's text.
  EXPECT_EQ(g_lines, (std::vector<std::pair<int, std::string>>{{3, "a"}, {53, "b"}, {103, "c"}}));
}

TEST_F(TextmapTest, FillAndInkReachTheBitmap) {
  map.RBSetBackgroundColor(0x00FF8000);  // blue 255, green 128, red 0
  // Empty text leaves no mark, so all 8 * 12 = 96 pixels show the background.
  EXPECT_EQ(Drawn("", 8, 12), std::vector<uint32_t>(96, 0x0080FF));

  map.RBSetLogFont(nullptr, 0x000000FF);  // red text
  std::vector<uint32_t> drawn = Drawn("x", 8, 12);
  EXPECT_EQ(drawn[3 * 12 + 4], 0xFF0000u);  // the mark at (4, 3)
  // One pixel to the left is still background, which fixes the mark's left edge.
  EXPECT_EQ(drawn[3 * 12 + 3], 0x0080FFu);
}

TEST_F(TextmapTest, TextureThroughAPrivateFileThatIsGoneAfterwards) {
  D3DRMIMAGE* image = nullptr;
  ASSERT_EQ(map.MGMallocNewDXImage(&image), 1);
  ASSERT_EQ(map.RBConvertText2DX("Hello", 32, 64, image), 1);
  EXPECT_EQ(image->width, 64);
  // Sides of 32 and 64 were asked for; the texture comes out square, on the longer one.
  EXPECT_EQ(image->height, 64);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  // Only the two blocks are freed here; the image itself is used again for the failing call and
  // freed at the end.
  std::free(image->buffer1);
  std::free(image->palette);

  RUSetGuiHooks(nullptr);  // without a GUI module nothing can be drawn
  EXPECT_EQ(map.RBConvertText2DX("Hello", 32, 64, image), 0);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  HBITMAP bitmap = nullptr;
  EXPECT_EQ(map.RBCreateBitmapFromText("x", 0, 10, &bitmap), 0);
  std::free(image);
}

}  // namespace
