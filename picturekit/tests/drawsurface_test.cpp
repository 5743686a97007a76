/*
 * Checks the pixel format wish and the memory surface that follows a window. Each surface test
 * initialises a stretch record and a pixel format, then passes both to Make, which creates the
 * memory context and notes what TearDown must free. MGSizeSurface is called directly and may
 * replace the section, so a test that resizes has to bring the fixture's list up to date itself.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "picturekit/imagebase.h"
#include "platform/gl/drawing.h"

namespace pg = platform::gl;

namespace {

TEST(PixelFormatDescriptor, KindsOneAndTwo) {
  CPicturekit kit;
  PIXELFORMATDESCRIPTOR pfd;
  ASSERT_EQ(kit.MGInitPixelFormatDescriptor(&pfd, 2), 1);
  EXPECT_EQ(pfd.nSize, 40);
  EXPECT_EQ(pfd.nVersion, 1);
  EXPECT_EQ(pfd.dwFlags, 0x25u);
  EXPECT_EQ(pfd.cColorBits, 24);
  EXPECT_EQ(pfd.cRedBits + pfd.cGreenBits + pfd.cBlueBits, 0);
  EXPECT_EQ(pfd.cDepthBits, 32);
  ASSERT_EQ(kit.MGInitPixelFormatDescriptor(&pfd, 1), 1);
  EXPECT_EQ(pfd.cColorBits, 8);
  // Three bits of red, three of green from bit 3 and two of blue from bit 6 fill the eight colour
  // bits.
  EXPECT_EQ(pfd.cRedBits, 3);
  EXPECT_EQ(pfd.cGreenShift, 3);
  EXPECT_EQ(pfd.cBlueBits, 2);
  EXPECT_EQ(pfd.cBlueShift, 6);
  EXPECT_EQ(pfd.cDepthBits, 16);
  // An unknown kind must fail without touching the record, so all its bytes are compared with this
  // copy.
  PIXELFORMATDESCRIPTOR before = pfd;
  EXPECT_EQ(kit.MGInitPixelFormatDescriptor(&pfd, 3), 0);
  EXPECT_EQ(std::memcmp(&before, &pfd, sizeof pfd), 0);
}

// A view and its device context for a surface to follow.
class Surface : public ::testing::Test {
 protected:
  void SetUp() override {
    view_ = pg::CreateView(640, 480);
    windowDC_ = pg::GetViewDC(view_);
  }
  void TearDown() override {
    // Sections are deselected and their contexts deleted before the sections themselves go. This
    // also runs after a failed assertion, so a changed display mode does not reach the next test.
    for (HDC memory : made_) {
      pg::SelectBitmap(memory, nullptr);
      pg::DeleteMemoryDC(memory);
    }
    for (HBITMAP section : sections_) pg::DeleteBitmap(section);
    pg::ReleaseViewDC(view_, windowDC_);
    pg::DestroyView(view_);
    pg::SetDisplayMode(1920, 1080, 32);
  }
  // Reads info->section even when the call fails, so that a section left behind is still freed.
  // For that reason info must have been through MGInitStretchInfo first.
  int Make(MGSTRETCHINFO* info, RECT client, PIXELFORMATDESCRIPTOR* pfd) {
    HDC memory = nullptr;
    const int made = kit_.MGCreateDCSurfaceInMemory(&memory, windowDC_, info, &client, pfd);
    if (made) made_.push_back(memory);
    if (info->section) sections_.push_back(info->section);
    return made;
  }
  CPicturekit kit_;
  HWND view_ = nullptr;
  HDC windowDC_ = nullptr;
  std::vector<HDC> made_;
  std::vector<HBITMAP> sections_;
};

TEST_F(Surface, SizeFollowsTheWindowByRatioAndMinimum) {
  struct Case {
    // With ratios the window is divided by 2, raised to the minimum and then cut to the window:
    // 300 x 200 gives 150 x 100, then 400 x 300, then 300 x 200.
    int ratioFlag, clientW, clientH, minW, minH, width, height;
  } cases[] = {
      {1, 640, 480, 100, 100, 320, 240},  // half the window
      {1, 640, 480, 400, 300, 400, 300},  // raised to the minimum
      {1, 300, 200, 400, 300, 300, 200},  // never beyond the window
      {0, 640, 480, 800, 600, 640, 480},  // without ratios, the minimum cut to the window
      {0, 640, 480, 320, 200, 320, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.clientW << "x" << c.clientH << " min " << c.minW);
    MGSTRETCHINFO info;
    kit_.MGInitStretchInfo(&info, c.minW, c.minH);
    info.ratioFlag = c.ratioFlag;
    // Set in every case, to show that the flag alone decides: with ratios the last case would be
    // 240 high instead of 200.
    info.xRatio = info.yRatio = 2.0f;
    PIXELFORMATDESCRIPTOR pfd;
    kit_.MGInitPixelFormatDescriptor(&pfd, 2);
    ASSERT_EQ(Make(&info, {0, 0, c.clientW, c.clientH}, &pfd), 1);
    EXPECT_EQ(info.currentWidth, c.width);
    EXPECT_EQ(info.currentHeight, c.height);
    pg::BitmapDesc section;
    ASSERT_TRUE(pg::DescribeBitmap(info.section, &section));
    EXPECT_EQ(section.width, c.width);
    EXPECT_EQ(section.height, c.height);
    EXPECT_EQ(section.bitsPerPixel, 32);  // the display's own format
    EXPECT_NE(section.pixels, nullptr);
    EXPECT_EQ(info.memory, made_.back());
    EXPECT_EQ(pg::SelectedBitmap(info.memory), info.section);
    // The format set draws into the bitmap with OpenGL, described back into the wish.
    EXPECT_EQ(pfd.dwFlags & (PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL),
              PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL);
    // Format numbers start at 1; 0 would mean that none was set.
    EXPECT_GE(pg::GetPixelFormat(info.memory), 1);
  }
}

TEST_F(Surface, TheSameSizeKeepsTheSectionAndANewSizeReplacesIt) {
  MGSTRETCHINFO info;
  kit_.MGInitStretchInfo(&info, 320, 240);
  PIXELFORMATDESCRIPTOR pfd;
  kit_.MGInitPixelFormatDescriptor(&pfd, 2);
  ASSERT_EQ(Make(&info, {0, 0, 640, 480}, &pfd), 1);
  HBITMAP first = info.section;
  HDC memory = info.memory;
  RECT same{0, 0, 640, 480};
  EXPECT_EQ(kit_.MGSizeSurface(windowDC_, memory, &info, &same), 1);
  EXPECT_EQ(info.section, first);
  // Smaller than the 320 x 240 minimum, so the window's own size wins.
  RECT smaller{0, 0, 200, 100};
  EXPECT_EQ(kit_.MGSizeSurface(windowDC_, memory, &info, &smaller), 1);
  EXPECT_NE(info.section, first);  // the first one is deleted
  // The list still holds the deleted first section. Swapping in the new one keeps TearDown from
  // deleting the old handle again and from missing the new one.
  sections_.clear();
  sections_.push_back(info.section);
  EXPECT_EQ(pg::SelectedBitmap(memory), info.section);
  EXPECT_EQ(info.currentWidth, 200);
  EXPECT_EQ(info.currentHeight, 100);
}

TEST_F(Surface, OnAnEightBitDisplayTheSectionTakesTheSystemColours) {
  // The mode must change before Make, because the section takes its format from the display.
  ASSERT_TRUE(pg::SetDisplayMode(1024, 768, 8));
  MGSTRETCHINFO info;
  kit_.MGInitStretchInfo(&info, 16, 16);
  PIXELFORMATDESCRIPTOR pfd;
  kit_.MGInitPixelFormatDescriptor(&pfd, 1);
  ASSERT_EQ(Make(&info, {0, 0, 640, 480}, &pfd), 1);
  EXPECT_EQ(pfd.cColorBits, 8);
  // Read through the memory context, so these are the colours of the section selected there.
  RGBQUAD colours[256];
  ASSERT_EQ(pg::GetDibColours(info.memory, 0, 256, colours), 256);
  PKDevice display;
  display.bitsPerPixel = 8;
  PALETTEENTRY system[256];
  ASSERT_EQ(PKGetSystemPaletteEntries(&display, 0, 256, system), 256);
  // Samples both ends, the middle and the borders of the first ten and last ten entries, where
  // Windows keeps its fixed system colours.
  for (int i : {0, 9, 10, 128, 246, 255}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(colours[i].rgbRed, system[i].red);
    EXPECT_EQ(colours[i].rgbGreen, system[i].green);
    EXPECT_EQ(colours[i].rgbBlue, system[i].blue);
  }
}

}  // namespace
