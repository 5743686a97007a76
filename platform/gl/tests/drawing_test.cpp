/*
 * Drives the drawing layer through memory contexts, bitmaps and views, and checks results pixel by
 * pixel. Test pictures are written straight into a section's memory, moved with CopyArea or
 * StretchArea, and read back from another section, from the frame a view hands its presenter, or
 * from a ReadDibBits buffer. Sections store their bottom row first while view frames come top row
 * first, so each kind has its own pixel reader, both giving 0xRRGGBB. The remaining tests pin down
 * rules that callers depend on: which context holds a bitmap, how saved states are numbered, and
 * where a pixel format is offered.
 */
#include "platform/gl/drawing.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace pg = platform::gl;

namespace {

// A 32-bit section whose pixels the test writes directly (row y counted from the top).
struct Section {
  HDC dc = pg::CreateMemoryDC(nullptr);
  HBITMAP bitmap = nullptr;
  uint8_t* bits = nullptr;
  int w, h;
  int bytes;  // of a pixel
  int stride;

  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 words, so 16 bytes. The sum uses the member w, which is set by then because w is declared
  // before stride.
  Section(int width, int height, int depth = 32) : w(width), h(height), bytes(depth / 8), stride((w * depth + 31) / 32 * 4) {
    BITMAPINFO info{};
    // The positive height makes the section bottom-up, which is why Set and Get turn y over.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, static_cast<uint16_t>(depth), BI_RGB, 0, 0, 0, 0, 0};
    void* p = nullptr;
    bitmap = pg::CreateDibSection(dc, &info, DIB_RGB_COLORS, &p);
    bits = static_cast<uint8_t*>(p);
    pg::SelectBitmap(dc, bitmap);
  }
  ~Section() {
    // The bitmap has to leave the context first, since DeleteBitmap refuses one that is still
    // selected.
    pg::SelectBitmap(dc, nullptr);
    pg::DeleteBitmap(bitmap);
    pg::DeleteMemoryDC(dc);
  }
  void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    // In a 4x3 section of 32 bits the stride is 16, so (0, 0) starts at byte 32 and (3, 2) at byte
    // 12.
    uint8_t* p = bits + (h - 1 - y) * stride + x * bytes;
    p[0] = b, p[1] = g, p[2] = r;
  }
  // Leaves out the fourth byte of a 32-bit pixel, so values from 24-bit and 32-bit sections
  // compare directly.
  uint32_t Get(int x, int y) const {
    const uint8_t* p = bits + (h - 1 - y) * stride + x * bytes;
    return (p[2] << 16) | (p[1] << 8) | p[0];
  }
};

// Counts the frames a view presents and keeps the last one. The object's address travels as the
// presenter's user pointer, so it must stay in place while the view can still present.
struct Presented {
  int calls = 0;
  pg::ViewFrame last;
  static void Take(void* user, HWND, const pg::ViewFrame& f) {
    auto* self = static_cast<Presented*>(user);
    ++self->calls;
    self->last = f;
  }
};

uint32_t FramePixel(const pg::ViewFrame& f, int x, int y) {
  // No turning over of y here, unlike Section::Get: row 0 of a frame is the top one.
  const uint8_t* p = f.pixels + y * f.stride + x * 4;
  return (p[2] << 16) | (p[1] << 8) | p[0];
}

TEST(Drawing, CopyIntoAViewHandsThePictureToTheHost) {
  Section s(4, 3);
  s.Set(0, 0, 255, 0, 0);
  s.Set(3, 2, 0, 0, 255);
  HWND view = pg::CreateView(4, 3);
  Presented host;
  pg::SetViewPresenter(view, &Presented::Take, &host);
  HDC vdc = pg::GetViewDC(view);
  ASSERT_TRUE(pg::CopyArea(vdc, 0, 0, 4, 3, s.dc, 0, 0));
  EXPECT_EQ(host.calls, 1);
  ASSERT_EQ(host.last.width, 4);
  EXPECT_EQ(FramePixel(host.last, 0, 0), 0xFF0000u);  // top row first
  EXPECT_EQ(FramePixel(host.last, 3, 2), 0x0000FFu);
  // An offset copy goes through the general path and is clipped to the view.
  ASSERT_TRUE(pg::CopyArea(vdc, 1, 1, 4, 3, s.dc, 0, 0));
  // Source pixel (0, 0) lands at (1, 1). The area asked for reaches x = 4 and y = 3, one past the
  // view's last column and row, and the call still succeeds.
  EXPECT_EQ(FramePixel(host.last, 1, 1), 0xFF0000u);
  EXPECT_FALSE(pg::CopyArea(pg::GetViewDC(nullptr), 0, 0, 1, 1, s.dc, 0, 0));  // not the display
  pg::ReleaseViewDC(view, vdc);
  pg::DestroyView(view);
}

// Reading the display sees this process's views where they are shown, and nothing else.
TEST(Drawing, TheDisplayShowsOnlyViews) {
  Section s(2, 2);
  s.Set(0, 0, 10, 20, 30);
  s.Set(1, 1, 10, 20, 30);
  HWND view = pg::CreateView(2, 2);
  // Left, top, right, bottom, with the last two exclusive: the view covers screen pixels 100 to
  // 101 by 50 to 51.
  ASSERT_TRUE(pg::SetViewScreenRect(view, {100, 50, 102, 52}));
  HDC vdc = pg::GetViewDC(view);
  pg::CopyArea(vdc, 0, 0, 2, 2, s.dc, 0, 0);
  Section grab(4, 4);
  // Grabbing from (99, 49) puts the view's corner at (1, 1) of the grab and its last pixel, screen
  // (101, 51), at (2, 2). Grab pixels (0, 0) and (3, 3) fall just outside the view and read as
  // black.
  ASSERT_TRUE(pg::CopyArea(grab.dc, 0, 0, 4, 4, pg::GetViewDC(nullptr), 99, 49));
  EXPECT_EQ(grab.Get(0, 0), 0u);
  EXPECT_EQ(grab.Get(1, 1), 0x0A141Eu);
  EXPECT_EQ(grab.Get(2, 2), 0x0A141Eu);
  EXPECT_EQ(grab.Get(3, 3), 0u);
  pg::ReleaseViewDC(view, vdc);
  pg::DestroyView(view);
}

TEST(Drawing, HalftoneStretchAveragesAndPlainStretchSamples) {
  Section s(2, 2);
  s.Set(0, 0, 200, 0, 0);
  s.Set(1, 0, 0, 100, 0);
  s.Set(0, 1, 0, 0, 40);
  s.Set(1, 1, 100, 100, 100);
  Section half(1, 1);
  pg::SetStretchMode(half.dc, pg::StretchMode::Halftone);
  ASSERT_TRUE(pg::StretchArea(half.dc, 0, 0, 1, 1, s.dc, 0, 0, 2, 2));
  // Each channel is the mean of the four pixels: red (200 + 0 + 0 + 100) / 4 = 75, green (0 + 100
  // + 0 + 100) / 4 = 50, blue (0 + 0 + 40 + 100) / 4 = 35.
  EXPECT_EQ(half.Get(0, 0), (75u << 16) | (50u << 8) | 35u);
  Section plain(1, 1);
  ASSERT_TRUE(pg::StretchArea(plain.dc, 0, 0, 1, 1, s.dc, 0, 0, 2, 2));
  // With no mode set, the stretch takes one source pixel, here the top left, and the other three
  // leave no trace.
  EXPECT_EQ(plain.Get(0, 0), 200u << 16);
  Section up(4, 4);  // enlarging repeats source pixels
  pg::SetStretchMode(up.dc, pg::StretchMode::Halftone);
  ASSERT_TRUE(pg::StretchArea(up.dc, 0, 0, 4, 4, s.dc, 0, 0, 2, 2));
  // At twice the size, target (1, 1) still falls in source pixel (0, 0), and (3, 3) in source
  // pixel (1, 1), whose 100s are 0x64.
  EXPECT_EQ(up.Get(1, 1), 200u << 16);
  EXPECT_EQ(up.Get(3, 3), 0x646464u);
}

// A halftone stretch from a bitmap makes the pixels the same stretch makes from a view showing
// that bitmap, whatever the depths (24 or 32 bits), sizes, offsets and clipping.
TEST(Drawing, AHalftoneStretchFromABitmapIsThatFromAViewOfIt) {
  // The fixed seed repeats the same sequence on each run, so a round number reported by
  // SCOPED_TRACE can be reproduced. Adding or moving a pick changes the cases that follow it.
  std::mt19937 random(20261218);
  // Gives 0 to most - 1; most must be at least 1, as the remainder by zero is undefined.
  const auto pick = [&](int most) { return static_cast<int>(random() % static_cast<unsigned>(most)); };
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const int fromDepth = pick(2) ? 32 : 24, toDepth = pick(2) ? 32 : 24;
    Section from(1 + pick(40), 1 + pick(30), fromDepth);
    for (int y = 0; y < from.h; ++y)
      for (int x = 0; x < from.w; ++x) from.Set(x, y, uint8_t(pick(256)), uint8_t(pick(256)), uint8_t(pick(256)));
    HWND view = pg::CreateView(from.w, from.h);
    HDC viewDC = pg::GetViewDC(view);
    ASSERT_TRUE(pg::CopyArea(viewDC, 0, 0, from.w, from.h, from.dc, 0, 0));
    // The area taken lies inside the source; the target's may stand partly outside the target.
    const int sx = pick(from.w), sy = pick(from.h), sw = 1 + pick(from.w - sx), sh = 1 + pick(from.h - sy);
    // The offsets run from -5 to 14 and the sizes can exceed the target's, so clipping is met on
    // all four sides.
    const int tw = 1 + pick(50), th = 1 + pick(40), x = pick(20) - 5, y = pick(20) - 5, w = 1 + pick(60), h = 1 + pick(45);
    // Two targets alike in size and depth: byRows receives the stretch from the bitmap, byPixels
    // the one from the view.
    Section byRows(tw, th, toDepth), byPixels(tw, th, toDepth);
    for (int ty = 0; ty < th; ++ty)
      for (int tx = 0; tx < tw; ++tx) {
        const uint8_t r = uint8_t(pick(256)), g = uint8_t(pick(256)), b = uint8_t(pick(256));
        // Both targets start with the same random background, so the comparison also covers pixels
        // the stretch should leave alone.
        byRows.Set(tx, ty, r, g, b);
        byPixels.Set(tx, ty, r, g, b);
      }
    pg::SetStretchMode(byRows.dc, pg::StretchMode::Halftone);
    pg::SetStretchMode(byPixels.dc, pg::StretchMode::Halftone);
    ASSERT_TRUE(pg::StretchArea(byRows.dc, x, y, w, h, from.dc, sx, sy, sw, sh));
    ASSERT_TRUE(pg::StretchArea(byPixels.dc, x, y, w, h, viewDC, sx, sy, sw, sh));
    for (int ty = 0; ty < th; ++ty)
      for (int tx = 0; tx < tw; ++tx)
        ASSERT_EQ(byRows.Get(tx, ty), byPixels.Get(tx, ty)) << "at " << tx << "," << ty << " of " << sw << "x" << sh
                                                            << " into " << w << "x" << h << " at " << x << "," << y;
    pg::ReleaseViewDC(view, viewDC);
    pg::DestroyView(view);
  }
}

// A bitmap read out in whole-byte colour (24 or 32 bits) from one in either: each pixel's colour,
// rows bottom first or top first, black past the bitmap's width.
TEST(Drawing, ReadDibBitsBetweenWholeByteDepthsKeepsEachColour) {
  std::mt19937 random(20261219);
  for (const int fromDepth : {24, 32})
    for (const int toDepth : {24, 32})
      for (const int direction : {1, -1}) {
        SCOPED_TRACE(std::to_string(fromDepth) + " to " + std::to_string(toDepth) + (direction < 0 ? " top first" : ""));
        Section s(5, 3, fromDepth);
        for (int y = 0; y < s.h; ++y)
          for (int x = 0; x < s.w; ++x) s.Set(x, y, uint8_t(random()), uint8_t(random()), uint8_t(random()));
        BITMAPINFO256 info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 7;  // wider than the bitmap
        info.bmiHeader.biHeight = direction * s.h;
        info.bmiHeader.biBitCount = static_cast<uint16_t>(toDepth);
        info.bmiHeader.biCompression = BI_RGB;
        // Seven pixels take 24 bytes a row at 24 bits (168 bits, 6 words) and 28 at 32 bits.
        const int stride = (7 * toDepth + 31) / 32 * 4;
        // The 0xEE filling shows that black past the width and the zero fourth byte are really
        // written, not left over.
        std::vector<uint8_t> out(static_cast<size_t>(stride) * s.h, 0xEE);
        ASSERT_EQ(pg::ReadDibBits(s.dc, s.bitmap, 0, s.h, out.data(), reinterpret_cast<BITMAPINFO*>(&info),
                                  DIB_RGB_COLORS), s.h);
        for (int y = 0; y < s.h; ++y)
          for (int x = 0; x < 7; ++x) {
            // With a positive height the top row comes last: y = 0 of 3 rows is found in row 2.
            // With a negative one, row y is simply row y.
            const uint8_t* p = out.data() + (direction > 0 ? s.h - 1 - y : y) * stride + x * (toDepth / 8);
            const uint32_t read = (p[2] << 16) | (p[1] << 8) | p[0];
            EXPECT_EQ(read, x < s.w ? s.Get(x, y) : 0u) << "at " << x << "," << y;
            if (toDepth == 32) EXPECT_EQ(p[3], 0) << "at " << x << "," << y;
          }
      }
}

TEST(Drawing, ReadDibBitsDescribesAndConverts) {
  Section s(3, 2);
  s.Set(0, 0, 1, 2, 3);
  s.Set(2, 1, 4, 5, 6);
  BITMAPINFO256 info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  // With no buffer and a zero bit count, the call fills in the header to describe the bitmap
  // itself.
  ASSERT_TRUE(pg::ReadDibBits(s.dc, s.bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&info),
                              DIB_RGB_COLORS));
  EXPECT_EQ(info.bmiHeader.biBitCount, 32);
  EXPECT_EQ(info.bmiHeader.biCompression, BI_BITFIELDS);
  // 3 pixels * 4 bytes * 2 rows.
  EXPECT_EQ(info.bmiHeader.biSizeImage, 24u);
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  // Now the header names a format, so without a buffer the call works out the image size for that
  // format.
  ASSERT_TRUE(pg::ReadDibBits(s.dc, s.bitmap, 0, 2, nullptr, reinterpret_cast<BITMAPINFO*>(&info),
                              DIB_RGB_COLORS));
  EXPECT_EQ(info.bmiHeader.biSizeImage, 24u);  // 12-byte rows
  std::vector<uint8_t> out(24, 0xEE);
  ASSERT_EQ(pg::ReadDibBits(s.dc, s.bitmap, 0, 2, out.data(), reinterpret_cast<BITMAPINFO*>(&info),
                            DIB_RGB_COLORS), 2);
  // Bottom row first: (2, 1) is in the first row, (0, 0) in the second.
  EXPECT_EQ(out[6], 6);
  // The third pixel starts at byte 6 and is stored blue, green, red: 6, 5, 4.
  EXPECT_EQ(out[8], 4);
  // Three pixels fill bytes 0 to 8; bytes 9 to 11 pad the row to 12 and are cleared from 0xEE.
  EXPECT_EQ(out[9], 0);  // padding
  EXPECT_EQ(out[12], 3);
  EXPECT_EQ(out[14], 1);
}

TEST(Drawing, BitmapsInUseAreNotDeleted) {
  HDC dc = pg::CreateMemoryDC(nullptr);
  HBITMAP b = pg::CreateDeviceBitmap(dc, 2, 2);
  EXPECT_EQ(pg::SelectBitmap(dc, b), nullptr);
  EXPECT_FALSE(pg::DeleteBitmap(b));
  HDC other = pg::CreateMemoryDC(nullptr);
  EXPECT_EQ(pg::SelectBitmap(other, b), nullptr);  // held by dc
  // SelectBitmap also returns null when the context held nothing before, so this second look is
  // what proves the refusal.
  EXPECT_EQ(pg::SelectedBitmap(other), nullptr);
  EXPECT_EQ(pg::SelectBitmap(dc, nullptr), b);
  EXPECT_TRUE(pg::DeleteBitmap(b));
  pg::DeleteMemoryDC(other);
  pg::DeleteMemoryDC(dc);
}

TEST(Drawing, SavedStatesRestoreByNumberOrCountBack) {
  HDC dc = pg::CreateMemoryDC(nullptr);
  EXPECT_EQ(pg::RestoreDCState(dc, -1), 0);  // nothing saved
  // SaveDCState returns the number of the new save, which is also the count of saves held.
  for (int depth = 1; depth <= 3; ++depth) EXPECT_EQ(pg::SaveDCState(dc), depth);
  // The result is 1 for success and 0 for failure, not the depth; the number given by the next
  // save shows the depth.
  EXPECT_EQ(pg::RestoreDCState(dc, -1), 1);  // the latest save goes: depth 2
  EXPECT_EQ(pg::SaveDCState(dc), 3);
  EXPECT_EQ(pg::RestoreDCState(dc, 2), 1);  // back to before save 2: depth 1
  EXPECT_EQ(pg::SaveDCState(dc), 2);
  EXPECT_EQ(pg::RestoreDCState(dc, 3), 0);   // never made at this depth
  EXPECT_EQ(pg::RestoreDCState(dc, -3), 0);  // more than were saved
  // The two failed calls left both saves in place, so counting back two undoes them all and the
  // next save is number 1 again.
  EXPECT_EQ(pg::RestoreDCState(dc, -2), 1);
  EXPECT_EQ(pg::SaveDCState(dc), 1);
  pg::DeleteMemoryDC(dc);
}

TEST(Drawing, PixelFormatsDrawIntoBitmapsOnly) {
  HDC dc = pg::CreateMemoryDC(nullptr);
  EXPECT_EQ(pg::DescribePixelFormat(dc, 0, nullptr), 0);  // no bitmap yet
  HBITMAP b = pg::CreateDeviceBitmap(dc, 2, 2);
  pg::SelectBitmap(dc, b);
  PIXELFORMATDESCRIPTOR f{};
  ASSERT_EQ(pg::DescribePixelFormat(dc, 1, &f), 1);
  // The mask includes the window flag, so the comparison also fails if the format claims to draw
  // to windows.
  EXPECT_EQ(f.dwFlags & (PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW),
            PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL);
  EXPECT_EQ(f.cColorBits, 32);
  PIXELFORMATDESCRIPTOR wantWindow{};
  wantWindow.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  // Zero means no format fits: drawing to a window is asked for and the one format lacks it.
  EXPECT_EQ(pg::ProposePixelFormat(dc, &wantWindow), 0);
  HWND view = pg::CreateView(2, 2);
  EXPECT_EQ(pg::DescribePixelFormat(pg::GetViewDC(view), 0, nullptr), 0);
  EXPECT_TRUE(pg::SetPixelFormat(dc, 1));
  EXPECT_FALSE(pg::SetPixelFormat(dc, 2));
  pg::DestroyView(view);
  pg::SelectBitmap(dc, nullptr);
  pg::DeleteBitmap(b);
  pg::DeleteMemoryDC(dc);
}

}  // namespace
