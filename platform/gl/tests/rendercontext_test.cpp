/*
 * Checks OpenGL rendering off screen in two layers. OffscreenContext is used directly: it is
 * created, drawn into with plain GL calls and read back with ReadPicture. The handle-based calls
 * tie a rendering context to a memory context, where the order matters: select a bitmap, set a
 * pixel format, create the context, make it current, draw, then FinishRender to bring the picture
 * into the bitmap. GL calls act on whichever context is current, so the tests also check when one
 * becomes current and when it stops being so.
 */
#include "platform/gl/rendercontext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gl/drawing.h"

namespace pg = platform::gl;

namespace {

// A failed creation is recorded with its reason but does not stop the test, as EXPECT does not
// return; callers assert the pointer before using GL.
std::unique_ptr<pg::OffscreenContext> MakeContext(int w, int h) {
  std::string why;
  auto c = pg::OffscreenContext::Create(w, h, &why);
  EXPECT_TRUE(c) << why;
  return c;
}

TEST(OffscreenContext, IsACompatibilityContextThatClearsAndReadsBack) {
  auto c = MakeContext(8, 4);
  ASSERT_TRUE(c);
  // glGetString needs a current context, so this also relies on Create leaving the new one
  // current.
  const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  EXPECT_NE(version.find("Compatibility"), std::string::npos) << version;
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  std::vector<uint8_t> pixels(8 * 4 * 4);
  ASSERT_TRUE(c->ReadPicture(32, pixels.data()));
  EXPECT_EQ(pixels[0], 0);    // blue
  EXPECT_EQ(pixels[2], 255);  // red
  ASSERT_TRUE(c->ReadPicture(8, pixels.data()));
  EXPECT_EQ(pixels[0], 0x07);  // 3-3-2: red in the low three bits
}

// Fixed-function drawing through a display list, then selection picking of the same list.
TEST(OffscreenContext, DrawsDisplayListsAndPicksWithSelection) {
  auto c = MakeContext(64, 64);
  ASSERT_TRUE(c);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit per pixel with the origin at the bottom left, so the 32-unit quad covers the
  // bottom-left quarter of the picture.
  glOrtho(0, 64, 0, 64, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const GLuint list = glGenLists(1);
  // GL_COMPILE records without drawing; the quad first appears at glCallList.
  glNewList(list, GL_COMPILE);
  // Has no effect in normal rendering, but in selection mode it replaces the top of the name
  // stack, so one list serves both uses.
  glLoadName(7);
  glColor3f(0.0f, 1.0f, 0.0f);
  glBegin(GL_QUADS);
  glVertex2f(0, 0);
  glVertex2f(32, 0);
  glVertex2f(32, 32);
  glVertex2f(0, 32);
  glEnd();
  glEndList();

  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glCallList(list);
  std::vector<uint8_t> pixels(64 * 64 * 4);
  ASSERT_TRUE(c->ReadPicture(32, pixels.data()));
  // Rows come bottom first, 4 bytes a pixel; the + 1 picks green out of blue, green, red.
  EXPECT_EQ(pixels[(10 * 64 + 10) * 4 + 1], 255);  // green inside the quad (bottom-left)
  EXPECT_EQ(pixels[(50 * 64 + 50) * 4 + 1], 0);    // black outside

  // Returns the name of what lies at a pixel, or 0. A hit record holds the count of names, two
  // depths, then the names, so the top name is at 3 + count - 1: with one name, buffer[3]. The
  // projection stays narrowed afterwards, so normal drawing would have to set it again.
  auto pick = [&](int x, int y) {
    GLuint buffer[64] = {};
    // The buffer must be given before selection mode is entered; GL reports an error otherwise.
    glSelectBuffer(64, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    // glLoadName is an error on an empty stack, so a placeholder goes in first; the list replaces
    // 50 with 7.
    glPushName(50);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(x - 0.5, x + 0.5, y - 0.5, y + 0.5, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glCallList(list);
    // Leaving selection mode is what returns the number of hits.
    const GLint hits = glRenderMode(GL_RENDER);
    return hits > 0 ? buffer[3 + buffer[0] - 1] : 0u;
  };
  EXPECT_EQ(pick(10, 10), 7u);
  EXPECT_EQ(pick(50, 50), 0u);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(OffscreenContext, ResizeChangesTheBuffers) {
  auto c = MakeContext(4, 4);
  ASSERT_TRUE(c);
  ASSERT_TRUE(c->Resize(10, 3));
  EXPECT_EQ(c->Width(), 10);
  EXPECT_EQ(c->Height(), 3);
  // A side of zero is refused.
  EXPECT_FALSE(c->Resize(0, 3));
}

// A memory context with a bitmap, a pixel format and a rendering context: drawing lands in the
// bitmap's own format once finished.
struct BitmapTarget {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGLRC rc = nullptr;
  void* bits = nullptr;

  BitmapTarget(int w, int h, int depth) {
    BITMAPINFO256 info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<uint16_t>(depth);
    // Entries are blue, green, red: index 192 has blue bits 3, and 3 * 85 = 255, so it is pure
    // blue, while index 7 is pure red.
    for (int i = 0; i < 256; ++i)  // a 3-3-2 table for the 8-bit case
      info.bmiColors[i] = {uint8_t((i >> 6) * 85), uint8_t(((i >> 3) & 7) * 255 / 7),
                           uint8_t((i & 7) * 255 / 7), 0};
    dc = pg::CreateMemoryDC(nullptr);
    bitmap = pg::CreateDibSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits);
    pg::SelectBitmap(dc, bitmap);
    // Follows the selection of the bitmap and comes before the rendering context, which cannot be
    // created without a pixel format.
    pg::SetPixelFormat(dc, 1);
    rc = pg::CreateRenderContext(dc);
  }
  ~BitmapTarget() {
    pg::DeleteRenderContext(rc);
    pg::SelectBitmap(dc, nullptr);
    pg::DeleteBitmap(bitmap);
    pg::DeleteMemoryDC(dc);
  }
};

TEST(RenderContext, FinishPutsThePictureIntoTheBitmap) {
  for (int depth : {32, 24, 8}) {
    SCOPED_TRACE(depth);
    BitmapTarget t(5, 3, depth);
    ASSERT_TRUE(t.rc);
    EXPECT_EQ(pg::CurrentRenderContext(), nullptr);  // making one does not make it current
    ASSERT_TRUE(pg::MakeRenderCurrent(t.dc, t.rc));
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(pg::FinishRender(t.dc));
    HDC screen = pg::GetViewDC(nullptr);
    BITMAPINFO256 info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 5;
    info.bmiHeader.biHeight = 3;
    info.bmiHeader.biBitCount = 24;
    // Five pixels of 24 bits are padded from 15 to 16 bytes a row.
    std::vector<uint8_t> rgb(16 * 3);
    ASSERT_EQ(pg::ReadDibBits(screen, t.bitmap, 0, 3, rgb.data(),
                              reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 3);
    EXPECT_EQ(rgb[0], 255);  // blue
    EXPECT_EQ(rgb[2], 0);    // red
    // Lets go of the context before t is destroyed, and leaves none current for the check at the
    // start of the next round.
    pg::MakeRenderCurrent(nullptr, nullptr);
  }
}

TEST(RenderContext, NeedsAPixelFormatAndFollowsTheBitmapSize) {
  HDC dc = pg::CreateMemoryDC(nullptr);
  EXPECT_EQ(pg::CreateRenderContext(dc), nullptr);  // no bitmap
  HBITMAP small = pg::CreateDeviceBitmap(dc, 4, 4);
  pg::SelectBitmap(dc, small);
  EXPECT_EQ(pg::CreateRenderContext(dc), nullptr);  // no pixel format
  ASSERT_TRUE(pg::SetPixelFormat(dc, 1));
  HGLRC rc = pg::CreateRenderContext(dc);
  ASSERT_TRUE(rc);
  HBITMAP large = pg::CreateDeviceBitmap(dc, 9, 7);
  pg::SelectBitmap(dc, large);
  // The context was created over the 4x4 bitmap; making it current takes up the size of the one
  // selected now, seen in the 9x7 viewport.
  ASSERT_TRUE(pg::MakeRenderCurrent(dc, rc));
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 9);
  EXPECT_EQ(viewport[3], 7);
  EXPECT_TRUE(pg::FinishRender(dc));
  pg::DeleteRenderContext(rc);
  // Deleting the current context also leaves none current.
  EXPECT_EQ(pg::CurrentRenderContext(), nullptr);
  pg::SelectBitmap(dc, nullptr);
  pg::DeleteBitmap(small);
  pg::DeleteBitmap(large);
  pg::DeleteMemoryDC(dc);
}

}  // namespace
